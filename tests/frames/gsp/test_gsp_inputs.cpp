// The state-duty inputs without a window: what is refused and why, the court
// order's limits, the calculation file's keys (files written by the earlier
// program read as before) and the result text.

#include "frames/gsp/GspInputs.h"

#include "services/APPCalcFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::gsp;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Builds the fixture path from TV_SOURCE_DIR rather than the current directory, so the test finds
// its files wherever it is run from.
QString fixture(const char *name)
{
    return QStringLiteral(TV_SOURCE_DIR "/tests/frames/gsp/fixtures/") + QLatin1String(name);
}

// What the earlier program stored with every input away from its default.
TGspInputs everyKey()
{
    // Every field here differs from its default, so a key that ReadInputs skips or WriteInputs
    // drops makes a comparison fail. MassClaims holds LF line ends here, while the fixture stores
    // CRLF.
    TGspInputs in;
    in.Claim = QStringLiteral("2000000");
    in.CourtOrder = true;
    in.CorrectCourtOptionFor500 = true;
    in.FirstInstance = false;
    in.SupremeCourt = true;
    in.NaturalPerson = false;
    in.LegalEntity = true;
    in.MassClaims = QStringLiteral("100000\n1000000\n\n750000,5");
    in.NonPropertyDuty = QStringLiteral("300");
    in.Add1 = QStringLiteral("1,5");
    in.Add2 = QStringLiteral("2,5");
    in.Add3 = QStringLiteral("3,5");
    in.Add4 = QStringLiteral("4,5");
    in.InitialClaim = QStringLiteral("2000000");
    in.ChangedClaim = QStringLiteral("500000");
    in.DistributionClaim = QStringLiteral("2000000");
    in.Satisfied = QStringLiteral("1500000");
    in.Denied = QStringLiteral("500000");
    return in;
}

} // namespace

// Every case starts from a default TGspInputs and sets one field, so at most one problem is
// expected. The first three cases show that an empty field, one decimal comma and spaces between
// digit groups are all accepted.
TEST(GspInputsValidation, EachFieldThatHoldsNoAmountIsNamed)
{
    struct Case
    {
        // A pointer to member lets one table drive every text field through the same assignment at
        // the loop.
        QString TGspInputs::*field;
        const char *text;
        TGspField problemField;
        // When the message is empty the case expects no problem, and problemField is not checked.
        const char *message; // empty: no problem
    } cases[] = {
        {&TGspInputs::Claim, "", TGspField::Claim, ""},
        {&TGspInputs::Claim, "12500,5", TGspField::Claim, ""},
        {&TGspInputs::Claim, "1 000 000", TGspField::Claim, ""},
        {&TGspInputs::Claim, "сто", TGspField::Claim,
         "«Цена иска»: «сто» — это не число: пишутся цифры и одна десятичная запятая, например 12 500,50."},
        {&TGspInputs::Claim, "-5", TGspField::Claim, "«Цена иска»: «-5» — значение не может быть отрицательным."},
        {&TGspInputs::Claim, "99999999999999999999", TGspField::Claim,
         "«Цена иска»: «99999999999999999999» — не больше 15 значащих цифр: больше расчет не сохраняет точно."},
        {&TGspInputs::NonPropertyDuty, "1,2,3", TGspField::NonPropertyDuty,
         "«Госпошлина (неимущественный характер)»: «1,2,3» — это не число: пишутся цифры и одна десятичная запятая, "
         "например 12 500,50."},
        {&TGspInputs::Add3, "-1", TGspField::Add3,
         "«Дополнительно прибавить (3)»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::InitialClaim, "-1", TGspField::InitialClaim,
         "«Цена иска (первоначально)»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::ChangedClaim, "-1", TGspField::ChangedClaim,
         "«Цена иска (измененная)»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::DistributionClaim, "-1", TGspField::DistributionClaim,
         "«Цена иска (распределение)»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::Satisfied, "-1", TGspField::Satisfied,
         "«Удовлетворено»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::Denied, "-1", TGspField::Denied, "«Отказано»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::NonPropertyDuty, "-300", TGspField::NonPropertyDuty,
         "«Госпошлина (неимущественный характер)»: «-300» — значение не может быть отрицательным."},
        {&TGspInputs::Add1, "-0,01", TGspField::Add1,
         "«Дополнительно прибавить (1)»: «-0,01» — значение не может быть отрицательным."},
        {&TGspInputs::Add2, "-1", TGspField::Add2,
         "«Дополнительно прибавить (2)»: «-1» — значение не может быть отрицательным."},
        {&TGspInputs::Add4, "-1", TGspField::Add4,
         "«Дополнительно прибавить (4)»: «-1» — значение не может быть отрицательным."},
        // a fraction of a kopeck in any amount field is refused, never rounded
        {&TGspInputs::Claim, "1000000,00495", TGspField::Claim,
         "«Цена иска»: «1000000,00495» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::NonPropertyDuty, "300,001", TGspField::NonPropertyDuty,
         "«Госпошлина (неимущественный характер)»: «300,001» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Add1, "1,005", TGspField::Add1,
         "«Дополнительно прибавить (1)»: «1,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Add2, "1,005", TGspField::Add2,
         "«Дополнительно прибавить (2)»: «1,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Add3, "1,005", TGspField::Add3,
         "«Дополнительно прибавить (3)»: «1,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Add4, "1,005", TGspField::Add4,
         "«Дополнительно прибавить (4)»: «1,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::InitialClaim, "150000,125", TGspField::InitialClaim,
         "«Цена иска (первоначально)»: «150000,125» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::ChangedClaim, "150000,125", TGspField::ChangedClaim,
         "«Цена иска (измененная)»: «150000,125» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::DistributionClaim, "150000,125", TGspField::DistributionClaim,
         "«Цена иска (распределение)»: «150000,125» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Satisfied, "0,125", TGspField::Satisfied,
         "«Удовлетворено»: «0,125» — не больше двух знаков после запятой (рубли и копейки)."},
        {&TGspInputs::Denied, "0,125", TGspField::Denied,
         "«Отказано»: «0,125» — не больше двух знаков после запятой (рубли и копейки)."},
    };
    for (const Case &c : cases) {
        TGspInputs in;
        // Only this field differs from the defaults, so any reported problem must belong to it.
        in.*c.field = QString::fromUtf8(c.text);
        const QList<TGspProblem> problems = ValidateInputs(in);
        // An empty message marks a case that must pass validation.
        if (*c.message == 0) {
            EXPECT_TRUE(problems.isEmpty()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, so problems[0] is never read from an empty list.
        ASSERT_EQ(problems.size(), 1) << c.text;
        EXPECT_EQ(problems[0].field, c.problemField) << c.text;
        EXPECT_EQ(problems[0].message, QString::fromUtf8(c.message)) << c.text;
        // FieldProblem, which checks a single field, must return the same problem that the full
        // ValidateInputs list holds for that field.
        EXPECT_EQ(FieldProblem(in, c.problemField), problems[0]) << c.text;
    }
    // several at once, in the order of the fields
    TGspInputs in;
    // Satisfied is set before Claim, yet Claim must come first: the order of the problems follows
    // the order of the fields, not the order of assignment.
    in.Satisfied = QStringLiteral("x");
    in.Claim = QStringLiteral("y");
    const QList<TGspProblem> problems = ValidateInputs(in);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0].field, TGspField::Claim);
    EXPECT_EQ(problems[1].field, TGspField::Satisfied);
}

TEST(GspInputsValidation, CourtOrderOnlyUpToTheLimitOfItsCourt)
{
    struct Case
    {
        bool arbitration;
        bool courtOrder;
        const char *claim;
        // An empty duty means the claim exceeds the court-order limit, so no duty is computed and
        // a problem is expected instead.
        const char *duty; // empty: refused
    } cases[] = {
        // general jurisdiction: up to 500 000 (art. 121 of the Civil Procedure Code)
        {false, true, "500000", "7500"},
        {false, true, "500000,01", ""},
        {false, true, "3000000", ""}, // once 22 500 without a word
        {false, false, "3000000", "45000"},
        // arbitration: up to 750 000 (art. 229.2 of the Arbitration Procedure Code)
        {true, true, "750000", "21250"},
        {true, true, "500000,01", "15000"},
        {true, true, "750000,01", ""},
        {true, false, "750000,01", "42500"},
    };
    for (const Case &c : cases) {
        TGspInputs in;
        // Both court flags are set explicitly, so a case never depends on which court the defaults
        // pick.
        in.GeneralCourt = !c.arbitration;
        in.ArbitrationCourt = c.arbitration;
        in.CourtOrder = c.courtOrder;
        in.Claim = QString::fromUtf8(c.claim);
        // On refusal SingleClaimDuty yields no value, and CourtOrderProblem gives the reason. The
        // two are checked together so that a duty never comes without its refusal message, or the
        // reverse.
        const std::optional<Money> duty = SingleClaimDuty(in);
        const std::optional<QString> problem = CourtOrderProblem(in);
        // Labels each failure with the court and the claim text, for example "general 500000,01".
        const std::string at = std::string(c.arbitration ? "arbitration " : "general ") + c.claim;
        if (*c.duty) {
            ASSERT_TRUE(duty.has_value()) << at;
            // The expected duty goes through Money::parse, so it is compared as money, not as
            // text.
            EXPECT_EQ(*duty, *Money::parse(c.duty)) << at;
            EXPECT_FALSE(problem.has_value()) << at;
            EXPECT_TRUE(ValidateInputs(in).isEmpty()) << at;
            continue;
        }
        EXPECT_FALSE(duty.has_value()) << at;
        ASSERT_TRUE(problem.has_value()) << at;
        // The limit in this message uses U+00A0 only as the thousands separator; the space before
        // «руб.» is an ordinary one. ResultReport later makes the others non-breaking as well.
        const QString expected =
            QStringLiteral("«Судебный приказ»: судебный приказ выдается, только если цена иска не больше ") +
            (c.arbitration ? QStringLiteral("750\u00A0000,00 руб. (ст. 229.2 АПК РФ)")
                           : QStringLiteral("500\u00A0000,00 руб. (ст. 121 ГПК РФ)")) +
            QStringLiteral("; требование на большую сумму рассматривается в исковом порядке");
        EXPECT_EQ(*problem, expected) << at;
        // The court-order refusal also reaches ValidateInputs, as the only problem, under
        // TGspField::CourtOrder with the same text.
        const QList<TGspProblem> problems = ValidateInputs(in);
        ASSERT_EQ(problems.size(), 1) << at;
        EXPECT_EQ(problems[0].field, TGspField::CourtOrder) << at;
        EXPECT_EQ(problems[0].message, *problem) << at;
    }

    // above the first instance the court order plays no part
    TGspInputs appeal;
    // With Appeal chosen, the court-order flag is ignored. A 3 000 000 claim that would be refused
    // at first instance gets a duty of 3 000 roubles.
    appeal.CourtOrder = true;
    appeal.Claim = QStringLiteral("3000000");
    appeal.FirstInstance = false;
    appeal.Appeal = true;
    EXPECT_FALSE(CourtOrderProblem(appeal).has_value());
    EXPECT_EQ(SingleClaimDuty(appeal), Money::fromRoubles(3000));
    // a claim that is no amount is the claim's problem, not the court order's
    appeal.Appeal = false;
    appeal.FirstInstance = true;
    // A claim that is not a number is reported only by the claim's own validation:
    // CourtOrderProblem stays silent and no duty is computed.
    appeal.Claim = QStringLiteral("много");
    EXPECT_FALSE(CourtOrderProblem(appeal).has_value());
    EXPECT_FALSE(SingleClaimDuty(appeal).has_value());
}

TEST(GspInputsRecord, OptionsGiveTheScaleRecord)
{
    // RecordOf turns the option flags into numeric codes. In everyKey, SupremeCourt gives Instance
    // 3 and LegalEntity gives PayerType 0. With no ArbitrationCourt set, CourtType is 0, and Claim
    // "2000000" becomes DebtSum.
    TGspInputs in = everyKey();
    TGSPInputData r = RecordOf(in);
    EXPECT_EQ(r.CourtType, 0);
    EXPECT_EQ(r.Instance, 3);
    EXPECT_EQ(r.PayerType, 0);
    EXPECT_TRUE(r.IsCourtCommand);
    EXPECT_FALSE(r.IsConsumerProtection);
    EXPECT_EQ(r.DebtSum, Money::fromRoubles(2000000));

    // a file may check no instance: the record keeps the one it had
    in.SupremeCourt = false;
    // SupremeCourt is cleared and FirstInstance is already false in everyKey, so no instance flag
    // is set. Instance is then taken from previous: 2 stays 2.
    TGSPInputData previous;
    previous.Instance = 2;
    EXPECT_EQ(RecordOf(in, previous).Instance, 2);
    // Switching to an arbitration court and a natural person gives CourtType 1 and PayerType 1.
    in.ArbitrationCourt = true;
    in.GeneralCourt = false;
    in.LegalEntity = false;
    in.NaturalPerson = true;
    r = RecordOf(in, previous);
    EXPECT_EQ(r.CourtType, 1);
    EXPECT_EQ(r.PayerType, 1);
}

TEST(GspInputsFile, FilesOfTheEarlierProgramReadAsBefore)
{
    // The fixture's GUID is checked first, so a wrong or misread file fails here rather than in
    // the field comparison.
    const tv::TCalcFileContent file = tv::TCalcFile::Read(fixture("duty-every-key.tvx"));
    EXPECT_EQ(file.Guid, QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"));
    // Default-constructed defaults are passed, so reaching everyKey exactly proves that every
    // field was read from the file.
    const TGspInputs in = ReadInputs(file, TGspInputs());
    EXPECT_EQ(in, everyKey());

    // written again, every key holds the text it held, in the order it had
    tv::TCalcParams params;
    // WriteInputs appends parameters to params in a fixed order; the table below is that order.
    WriteInputs(in, params);
    const char *const order[] = {
        "CALC_P1_Claim",
        "CALC_P1_CourtOrder",
        "CALC_P1_ConsumerProtection",
        "CALC_CorrectCourtOptionFor500",
        "CALC_P1_SOU",
        "CALC_P1_AS",
        "CALC_P1_FI",
        "CALC_P1_AK",
        "CALC_P1_NI",
        "CALC_P1_KN",
        "CALC_P1_FL",
        "CALC_P1_UL",
        "CALC_P1_MassCalc",
        "CALC_P2_StateDuty_n",
        "CALC_P2_Add1",
        "CALC_P2_Add2",
        "CALC_P2_Add3",
        "CALC_P2_Add4",
        "CALC_P3_Claim1",
        "CALC_P3_Claim2",
        "CALC_P4_Claim",
        "CALC_P4_Satisfied",
        "CALC_P4_Denied",
    };
    // The writer emits exactly these keys. The file holds one more, CALC_GUID, which travels
    // separately through TCalcFile::Write.
    ASSERT_EQ(params.Items().size(), qsizetype(std::size(order)));
    ASSERT_EQ(file.Params.size(), qsizetype(std::size(order)) + 1); // and CALC_GUID
    for (qsizetype i = 0; i < params.Items().size(); ++i) {
        const tv::TCalcParam &p = params.Items()[i];
        EXPECT_EQ(p.name, QLatin1String(order[i])) << i;
        // Values are compared as stored text, so flags and amounts must be written in the same
        // text form that the fixture holds.
        EXPECT_EQ(p.value, file.Params.value(p.name)) << order[i];
    }
    // The file stores CRLF while everyKey holds LF. WriteInputs therefore converts LF to CRLF, and
    // ReadInputs, checked at the equality above, converts it back.
    EXPECT_EQ(file.Params.value(QStringLiteral("CALC_P1_MassCalc")),
              QStringLiteral("100000\r\n1000000\r\n\r\n750000,5"));
}

TEST(GspInputsFile, EmptyAndMissingKeysKeepTheDefaults)
{
    // This fixture is for an appeal with an empty claim.
    const tv::TCalcFileContent file = tv::TCalcFile::Read(fixture("duty-appeal-empty-claim.tvx"));
    // the earlier program stored empty fields as NULL
    EXPECT_TRUE(file.Params.value(QStringLiteral("CALC_P1_Claim")).isNull());
    // Distinctive default texts show that a null key keeps the passed default rather than clearing
    // the field.
    TGspInputs defaults;
    defaults.Claim = QStringLiteral("def");
    defaults.InitialClaim = QStringLiteral("def1");
    const TGspInputs in = ReadInputs(file, defaults);
    EXPECT_EQ(in.Claim, QStringLiteral("def"));
    EXPECT_EQ(in.InitialClaim, QStringLiteral("def1"));
    // A key that is missing or null yields whatever the caller passed in, here a
    // default-constructed value.
    EXPECT_EQ(in.DistributionClaim, TGspInputs().DistributionClaim);
    EXPECT_TRUE(in.ArbitrationCourt);
    EXPECT_FALSE(in.GeneralCourt);
    EXPECT_TRUE(in.Appeal);
    EXPECT_FALSE(in.FirstInstance);
    EXPECT_TRUE(in.NaturalPerson);
    EXPECT_TRUE(in.MassClaims.isEmpty());

    // a file without the Supreme Court's key (written before it existed), and a
    // flag that is no flag
    tv::TCalcParams p;
    // Builds an old-style file by hand: no Supreme Court key, an explicit false for FI, and a text
    // that is not a flag for AS.
    p.AddText(QStringLiteral("CALC_P1_Claim"), QStringLiteral("150000"));
    p.AddFlag(QStringLiteral("CALC_P1_FI"), false);
    p.AddText(QStringLiteral("CALC_P1_AS"), QStringLiteral("да"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("old.tvx"));
    tv::TCalcFile::Write(path, QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"), p);
    // The defaults come from everyKey, so every key absent from this file keeps a known,
    // non-default value.
    TGspInputs mine = everyKey();
    mine.SupremeCourt = true;
    const TGspInputs old = ReadInputs(tv::TCalcFile::Read(path), mine);
    EXPECT_EQ(old.Claim, QStringLiteral("150000"));
    // An explicit false overrides the true that mine does not hold for FirstInstance anyway; the
    // read value must be false.
    EXPECT_FALSE(old.FirstInstance);
    EXPECT_TRUE(old.SupremeCourt);
    // The value «да» is not taken as true for ArbitrationCourt.
    EXPECT_FALSE(old.ArbitrationCourt);
    // Satisfied has no key in this file, so mine's 1500000 survives.
    EXPECT_EQ(old.Satisfied, mine.Satisfied);
}

TEST(GspInputsFile, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGspInputs in = everyKey();
    in.Claim.clear();
    // A set flag is written as the text "1".
    in.ConsumerProtection = true;
    in.MassClaims = QStringLiteral("1\n2,5");
    tv::TCalcParams params;
    WriteInputs(in, params);
    const QString path = dir.filePath(QStringLiteral("duty.tvx"));
    tv::TCalcFile::Write(path, QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"), params);
    const tv::TCalcFileContent file = tv::TCalcFile::Read(path);
    EXPECT_TRUE(file.Params.value(QStringLiteral("CALC_P1_Claim")).isNull());
    EXPECT_EQ(file.Params.value(QStringLiteral("CALC_P1_ConsumerProtection")), QStringLiteral("1"));
    // After a write and a read through a real file, every field compares equal, including the null
    // Claim and the two-line MassClaims.
    EXPECT_EQ(ReadInputs(file, TGspInputs()), in);
}

TEST(GspInputsReport, TheResultText)
{
    // The report takes its labels from the record's codes, but its two figures come from the text
    // arguments.
    TGSPInputData d;
    d.CourtType = 1;
    d.Instance = 3;
    d.PayerType = 0;
    d.IsCourtCommand = true;
    // DebtSum is 99, yet the line shows 2 750,50: the sum comes from the text "2750,50", formatted
    // with U+00A0 between groups and before «руб.».
    d.DebtSum = *Money::parse("99"); // the record's amount is not what the line shows
    EXPECT_EQ(ResultReport(d, QStringLiteral("2750,50"), QStringLiteral("80000")),
              QStringLiteral("Суд: Арбитражный суд\n"
                             "Инстанция: Кассационная или надзорная жалоба в ВС РФ, жалоба на определение ВС РФ\n"
                             "Плательщик ГП: Юридическое лицо\n"
                             "Судебный приказ: Да\n"
                             "Защита прав потребителей: Нет\n"
                             "Сумма: 2\u00A0750,50\u00A0руб.\n"
                             "Госпошлина: 80\u00A0000,00\u00A0руб."));

    TGSPInputData g;
    g.PayerType = 1;
    g.IsConsumerProtection = true;
    // A default record reads as a general court at first instance. An empty sum text is shown as
    // 0,00 руб., and the check stops before the duty line.
    const QString text = ResultReport(g, QString(), QStringLiteral("4000"));
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Суд: Суд общей юрисдикции или мировой судья\nИнстанция: Первая инстанция\n"
                                       "Плательщик ГП: Физическое лицо\nСудебный приказ: Нет\n"
                                       "Защита прав потребителей: Да\nСумма: 0,00\u00A0руб.\n")))
        << text.toStdString();

    // no figure without a word: the claim that is no amount, or the court order's limit
    const QString refused = ResultReport(g, QStringLiteral("1,2,3"), QString(), {QStringLiteral("«Цена иска»: нет")});
    EXPECT_FALSE(refused.contains(QStringLiteral("Сумма:")));
    EXPECT_FALSE(refused.contains(QStringLiteral("Госпошлина:")));
    EXPECT_TRUE(refused.endsWith(QStringLiteral("\n«Цена иска»: нет")));

    g.IsCourtCommand = true;
    // CourtOrderProblemFor works from the record and the claim text. At 600 000, the general-court
    // limit of 500 000 is exceeded.
    const std::optional<QString> why = CourtOrderProblemFor(g, QStringLiteral("600000"));
    ASSERT_TRUE(why.has_value());
    // in the document the limit, its «руб.» and its article stay on one line
    EXPECT_TRUE(ResultReport(g, QStringLiteral("600000"), QString(), {*why})
                    .endsWith(QStringLiteral("\n«Судебный приказ»: судебный приказ выдается, только если цена иска не "
                                             "больше 500\u00A0000,00\u00A0руб. (ст.\u00A0121 ГПК РФ); требование на "
                                             "большую сумму рассматривается в исковом порядке")));
    // A claim exactly at the limit, 500 000, is allowed.
    EXPECT_FALSE(CourtOrderProblemFor(g, QStringLiteral("500000")).has_value());
    // A claim that is not a number gives no court-order problem here either.
    EXPECT_FALSE(CourtOrderProblemFor(g, QStringLiteral("сто")).has_value());
}
