// The inputs of the expense distribution as a plain model: validation with
// messages that name the field, the calculation and the result text, all
// without a window.

#include "frames/rashod/RashodInputs.h"

#include "services/Texts.h"

#include <gtest/gtest.h>

#include <functional>

using tv::Money;
using tv::Ratio;
using namespace tv::rashod;

// Google Test looks for a PrintTo overload in the namespace of the printed type, so defining it
// between the Qt namespace macros makes failed QString comparisons show the text in quotes instead
// of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

Money rub(const char *text)
{
    // Money::parse accepts what the cases below need: comma decimals, a minus sign (see "-1") and
    // more than two places (see "13200,005"), so validation, not parsing, is what rejects
    // fractions of a kopeck.
    return *Money::parse(text);
}

// The partly satisfied claim of a review: 600 000 of 1 000 000; the plaintiff
// spent 63 200 (duty and a representative), the defendant 40 000, all accepted.
TRashodInputs PartialCase()
{
    // Worked numbers for this case under share 0,6: the defendant owes 0,6 of the plaintiff's 63
    // 200, which is 37 920, and the plaintiff owes 0,4 of the defendant's 40 000, which is 16 000.
    // Set off, that leaves 21 920 from defendant to plaintiff. The calculation test checks exactly
    // these figures.
    TRashodInputs in;
    // The third participant bears no expense and has a role that neither pays nor receives, so the
    // result text must still list it with zeros.
    in.Participants = {{"P", "Истец", prPlaintiff}, {"D", "Ответчик 1", prDefendant}, {"O", "Третье лицо", prOther}};
    // Expenses name their bearer by participant ID, and the IDs "duty", "lawyer" and "d" are what
    // the assessments below refer to.
    in.Expenses = {
        {"duty", "P", rub("13200"), "", 1}, {"lawyer", "P", rub("50000"), "", 2}, {"d", "D", rub("40000"), "", 1}};
    // Each assessment accepts the full amount of its expense, so nothing is reduced and the shares
    // alone decide the payments.
    in.Assessments = {
        {"duty", asAccepted, rub("13200")}, {"lawyer", asAccepted, rub("50000")}, {"d", asAccepted, rub("40000")}};
    in.CaseResult = crPartialSatisfaction;
    // The share stays text in the model, with a comma as in the form, and is parsed only by
    // validation and the calculation.
    in.SatisfiedProportion = QStringLiteral("0,6");
    return in;
}

} // namespace

// Each case changes one thing in the valid partial case and expects one error. Row is zero-based,
// while the message counts rows from 1, and -1 marks an error that belongs to the whole field
// rather than to a row.
TEST(RashodInputs, ValidationNamesTheFieldAndTheRow)
{
    struct Case
    {
        const char *name;
        std::function<void(TRashodInputs &)> change;
        TInputField field;
        int row;
        const char *message;
    };
    const Case cases[] = {
        {"a share that is no number", [](TRashodInputs &in) { in.SatisfiedProportion = "половина"; },
         TInputField::SatisfiedProportion, -1,
         "«Доля иска»: «половина» — это не число: пишутся цифры и одна десятичная запятая, например 0,5."},
        // 16 places is a share all the same: what is wrong is said
        {"a share of more places than are read",
         [](TRashodInputs &in) { in.SatisfiedProportion = "0,1234567890123456"; }, TInputField::SatisfiedProportion, -1,
         "«Доля иска»: «0,1234567890123456» — не больше 15 знаков после запятой."},
        {"a share above 1, whatever the result",
         [](TRashodInputs &in) {
             // A settlement does not use the share, yet 1,5 is still refused: the range 0 to 1 is
             // checked whatever the case result.
             in.CaseResult = crSettlement;
             in.SatisfiedProportion = "1,5";
         },
         TInputField::SatisfiedProportion, -1, "«Доля иска»: «1,5» — нужно число от 0 до 1, например 0,5."},
        {"a case result outside the list", [](TRashodInputs &in) { in.CaseResult = 6; }, TInputField::CaseResult, -1,
         "Выберите результат дела из списка «Результат дела»."},
        {"a role outside the list", [](TRashodInputs &in) { in.Participants[2].Role = 3; }, TInputField::Participants,
         2, "Участники, строка 3: укажите роль участника (столбец «Роль»)."},
        {"two participants with one identifier", [](TRashodInputs &in) { in.Participants[2].ID = "P"; },
         TInputField::Participants, 2, "Участники, строка 3: участник с тем же идентификатором уже указан в строке 1."},
        {"an expense nobody bore", [](TRashodInputs &in) { in.Expenses[1].IncurredBy.clear(); }, TInputField::Expenses,
         1, "Расходы, строка 2: укажите участника, который понес расход (столбец «Понес участник»)."},
        {"a negative expense", [](TRashodInputs &in) { in.Expenses[2].Amount = rub("-1"); }, TInputField::Expenses, 2,
         "Расходы, строка 3: сумма не может быть отрицательной (столбец «Сумма»)."},
        {"an assessment of no expense",
         [](TRashodInputs &in) {
             // Appending makes this the fourth assessment, so it is reported on row 3, and as
             // "строка 4" in the message.
             in.Assessments.append({"", asNotReviewed, {}});
         },
         TInputField::Assessments, 3, "Оценки, строка 4: выберите оцениваемый расход (столбец «ID расхода»)."},
        {"a status outside the list", [](TRashodInputs &in) { in.Assessments[0].Status = 4; }, TInputField::Assessments,
         0, "Оценки, строка 1: укажите статус оценки (столбец «Статус»)."},
        {"an expense assessed twice would count twice",
         [](TRashodInputs &in) {
             // The duplicate is reported on the later row (3), and the message names the earlier
             // one by its 1-based number (2), so the first assessment stays the one that counts.
             in.Assessments.append({"lawyer", asReduced, rub("100")});
         },
         TInputField::Assessments, 3, "Оценки, строка 4: этот расход уже оценен в строке 2 (столбец «ID расхода»)."},
        {"more accepted than spent", [](TRashodInputs &in) { in.Assessments[2].AcceptedAmount = rub("40000,01"); },
         TInputField::Assessments, 2, "Оценки, строка 3: принятая сумма больше суммы расхода (столбец «Принято»)."},
        {"a negative accepted amount",
         [](TRashodInputs &in) {
             // The status is set to reduced here so that the negative amount itself is what fails,
             // not the accepted status.
             in.Assessments[1].Status = asReduced;
             in.Assessments[1].AcceptedAmount = rub("-5");
         },
         TInputField::Assessments, 1,
         "Оценки, строка 2: принятая сумма не может быть отрицательной (столбец «Принято»)."},
        // a zero where nothing can be zero
        {"a participant without a name", [](TRashodInputs &in) { in.Participants[1].Name = "  "; },
         TInputField::Participants, 1, "Участники, строка 2: укажите имя участника (столбец «Имя»)."},
        {"an expense of nothing", [](TRashodInputs &in) { in.Expenses[1].Amount = Money(); }, TInputField::Expenses, 1,
         "Расходы, строка 2: укажите сумму расхода (столбец «Сумма»)."},
        {"an expense with a fraction of a kopeck", [](TRashodInputs &in) { in.Expenses[0].Amount = rub("13200,005"); },
         TInputField::Expenses, 0, "Расходы, строка 1: сумма указывается в рублях и копейках (столбец «Сумма»)."},
        {"an expense reduced to nothing",
         [](TRashodInputs &in) {
             // A reduced amount of zero is refused, and the message points to the rejected status,
             // which the pass test below accepts with zero.
             in.Assessments[2].Status = asReduced;
             in.Assessments[2].AcceptedAmount = Money();
         },
         TInputField::Assessments, 2,
         "Оценки, строка 3: укажите принятую сумму или выберите статус «Отклонен» (столбец «Принято»)."},
        {"an accepted amount with a fraction of a kopeck",
         [](TRashodInputs &in) {
             // 100,001 is below the expense, so only the sub-kopeck fraction can cause this error.
             in.Assessments[2].Status = asReduced;
             in.Assessments[2].AcceptedAmount = rub("100,001");
         },
         TInputField::Assessments, 2,
         "Оценки, строка 3: принятая сумма указывается в рублях и копейках (столбец «Принято»)."},
        {"a partial satisfaction of nothing", [](TRashodInputs &in) { in.SatisfiedProportion = "0"; },
         TInputField::SatisfiedProportion, -1,
         "При частичном удовлетворении иска доля иска должна быть больше 0, например 0,5; если в иске отказано, "
         "выберите «В иске отказано»."},
        {"a negative share", [](TRashodInputs &in) { in.SatisfiedProportion = "-0,5"; },
         TInputField::SatisfiedProportion, -1, "«Доля иска»: «-0,5» — значение не может быть отрицательным."},
        {"the plaintiff's expenses and no defendant", [](TRashodInputs &in) { in.Participants[1].Role = prOther; },
         TInputField::Participants, -1,
         "Участники: нет ни одного ответчика, с которого взыскать расходы истца (столбец «Роль»)."},
        {"the defendant's expenses and no plaintiff",
         [](TRashodInputs &in) {
             // The mirror case needs a rejection, under which the defendant's expenses are
             // recovered, and so a plaintiff is required.
             in.Participants[0].Role = prOther;
             in.CaseResult = crRejection;
         },
         TInputField::Participants, -1,
         "Участники: нет ни одного истца, с которого взыскать расходы ответчика (столбец «Роль»)."},
    };
    // Each case starts from a fresh partial case, so no change carries over into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRashodInputs in = PartialCase();
        c.change(in);
        const std::optional<TInputError> e = ValidateInputs(in);
        // ASSERT returns from the whole test, so the first case that validation lets through ends
        // the loop before the field, row and message checks.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(int(e->Field), int(c.field));
        EXPECT_EQ(e->Row, c.row);
        EXPECT_EQ(e->Message, QString::fromUtf8(c.message));
        // the calculation refuses them with the same words
        try {
            // The calculation must refuse the same input by throwing tv::CalcError. If it returns,
            // the case fails here. An exception of any other type escapes the try block, and
            // Google Test reports it as an error in the test.
            CalculateInputs(in);
            ADD_FAILURE() << "calculated";
        } catch (const tv::CalcError &error) {
            // what() holds the message as UTF-8 bytes, so it is converted back before it is
            // compared with the expected text.
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.message));
        }
    }
}

TEST(RashodInputs, WhatValidationLetsThrough)
{
    struct Case
    {
        const char *name;
        std::function<void(TRashodInputs &)> change;
    };
    const Case cases[] = {
        {"the case as it stands", [](TRashodInputs &) {}},
        {"nothing typed at all", [](TRashodInputs &in) { in = TRashodInputs(); }},
        // nothing moves, so nobody need be on the other side
        {"a settlement without a defendant",
         [](TRashodInputs &in) {
             in.Participants[1].Role = prOther;
             in.CaseResult = crSettlement;
         }},
        // the plaintiffs win everything, so the defendant recovers nothing
        {"a defendant's expenses without a plaintiff under full satisfaction",
         [](TRashodInputs &in) {
             // The former plaintiff's two expenses are rejected, so only the defendant's 40 000
             // stays accepted, and full satisfaction leaves the defendant nothing to recover.
             in.Participants[0].Role = prOther;
             in.Assessments[0].Status = asRejected;
             in.Assessments[1].Status = asRejected;
             in.CaseResult = crFullSatisfaction;
         }},
        {"an unreviewed or rejected amount above the expense",
         [](TRashodInputs &in) {
             // An accepted amount above the expense is allowed once the status is rejected,
             // because that amount is then not counted.
             in.Assessments[0].Status = asRejected;
             in.Assessments[0].AcceptedAmount = rub("99999");
         }},
        {"the share typed with a point", [](TRashodInputs &in) { in.SatisfiedProportion = "0.6"; }},
        // a share of 0 means something only where the share is not used
        {"a share of 0 under a rejection",
         [](TRashodInputs &in) {
             in.CaseResult = crRejection;
             in.SatisfiedProportion = "0";
         }},
        {"a rejected expense of nothing accepted",
         [](TRashodInputs &in) {
             in.Assessments[2].Status = asRejected;
             in.Assessments[2].AcceptedAmount = Money();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRashodInputs in = PartialCase();
        c.change(in);
        const std::optional<TInputError> e = ValidateInputs(in);
        // On failure the stream prints the unexpected message, so the log shows which rule fired.
        EXPECT_FALSE(e.has_value()) << (e ? e->Message.toStdString() : std::string());
    }
}

TEST(RashodInputs, TheCalculationAndItsTextFromTheModel)
{
    TRashodInputs in = PartialCase();
    // The share is taken from the model's text "0,6", and the text call below is given the same
    // share as Ratio{3, 5}, which it prints as "0,6".
    const TFinalDistribution d = CalculateInputs(in);
    // Two payments, one in each direction: the third party takes part in none.
    ASSERT_EQ(d.PersonalizedPayments.size(), 2);
    EXPECT_EQ(d.PersonalizedPayments[0].Amount, rub("37920"));
    EXPECT_EQ(d.PersonalizedPayments[1].Amount, rub("16000"));
    // The total counts every accepted expense: 13 200 + 50 000 + 40 000 = 103 200.
    EXPECT_EQ(d.TotalExpenses, rub("103200"));
    // The line Итог is received minus paid minus spent. For the plaintiff: 37 920 − 16 000 − 63
    // 200 = −41 280. For the defendant: 16 000 − 37 920 − 40 000 = −61 920.
    EXPECT_EQ(DistributionText(d, TCaseResult(in.CaseResult), Ratio{3, 5}),
              QStringLiteral(
                  "Результат дела: Иск удовлетворен частично, доля иска 0,6.\n"
                  "\n"
                  "Итоговые суммы по участникам:\n"
                  "Участник: Истец, Получить: 37\u00A0920,00, Заплатить: 16\u00A0000,00, Итог: -41\u00A0280,00\n"
                  "Участник: Ответчик 1, Получить: 16\u00A0000,00, Заплатить: 37\u00A0920,00, Итог: -61\u00A0920,00\n"
                  "Участник: Третье лицо, Получить: 0,00, Заплатить: 0,00, Итог: 0,00\n"
                  "\n"
                  "Персонифицированные платежи:\n"
                  "Ответчик 1 → Истец: 37\u00A0920,00\n"
                  "Истец → Ответчик 1: 16\u00A0000,00\n"
                  "\n"
                  "После зачета встречных платежей:\n"
                  "Истец: получить 21\u00A0920,00\n"
                  "Ответчик 1: заплатить 21\u00A0920,00\n"
                  "Третье лицо: ничего не платит и не получает\n"
                  "\n"
                  "Платежи после зачета:\n"
                  "Ответчик 1 → Истец: 21\u00A0920,00\n"));
}

TEST(RashodInputs, SatisfiedProportionIsADecisionFromZeroToOne)
{
    struct Case
    {
        const char *text;
        std::optional<Ratio> share;
    };
    // Both separators are read and surrounding spaces are dropped. 0,333 stays exact as 333/1000.
    // The text is refused when it is above 1 (1.0001), negative, empty, has trailing words, or has
    // two separators.
    const Case cases[] = {
        {"1.0", Ratio{1, 1}},  {"1,0", Ratio{1, 1}},      {"1", Ratio{1, 1}},      {"0,5", Ratio{1, 2}},
        {"0.5", Ratio{1, 2}},  {" 0,75 ", Ratio{3, 4}},   {"0", Ratio{0, 1}},      {"0,333", Ratio{333, 1000}},
        {"1,5", std::nullopt}, {"2", std::nullopt},       {"-0,1", std::nullopt},  {"abc", std::nullopt},
        {"", std::nullopt},    {"0,5 руб", std::nullopt}, {"0,5,1", std::nullopt}, {"1.0001", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Ratio> got = ParseSatisfiedProportion(QString::fromUtf8(c.text));
        // The presence check is an ASSERT, so the dereference below runs only when both results
        // hold a value.
        ASSERT_EQ(got.has_value(), c.share.has_value());
        if (got) {
            // The case gives Ratio{1, 2} for "0,5", and the two are compared with the Ratio's own
            // ==.
            EXPECT_TRUE(*got == *c.share);
        }
    }
}

TEST(RashodInputs, ResultTextListsPaymentsAndTheBalanceAfterSetOff)
{
    TFinalDistribution d;
    // The four amounts in each row are spent, paid, received and total, as the expected lines
    // show: 16 000 is printed as Заплатить and 37 920 as Получить.
    d.Distributions = {{"P", "Истец", Money::fromRoubles(63200), Money::fromRoubles(16000), Money::fromRoubles(37920),
                        Money::fromRoubles(-41280)},
                       {"D", "Ответчик 1", Money::fromRoubles(40000), Money::fromRoubles(37920),
                        Money::fromRoubles(16000), Money::fromRoubles(-61920)},
                       {"D2", "", Money(), Money(), Money(), Money()}};
    d.PersonalizedPayments = {{"D", "P", Money::fromRoubles(37920)},
                              {"P", "D", Money::fromRoubles(16000)},
                              {"D2", "P", Money::fromKopecks(123456789)},
                              {"P", "D2", Money::fromKopecks(123456789)}};
    const QString text = DistributionText(d, crPartialSatisfaction, Ratio{3, 5});
    // The text ends with a newline, so the split leaves a last empty element, which the expected
    // list includes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList want = {
        QStringLiteral("Результат дела: Иск удовлетворен частично, доля иска 0,6."),
        QString(),
        QStringLiteral("Итоговые суммы по участникам:"),
        QStringLiteral("Участник: Истец, Получить: 37\u00A0920,00, Заплатить: 16\u00A0000,00, Итог: -41\u00A0280,00"),
        QStringLiteral(
            "Участник: Ответчик 1, Получить: 16\u00A0000,00, Заплатить: 37\u00A0920,00, Итог: -61\u00A0920,00"),
        // a participant without a name is called by its place, never by an empty text or its identifier
        QStringLiteral("Участник: Участник №3, Получить: 0,00, Заплатить: 0,00, Итог: 0,00"),
        QString(),
        QStringLiteral("Персонифицированные платежи:"),
        QStringLiteral("Ответчик 1 → Истец: 37\u00A0920,00"),
        QStringLiteral("Истец → Ответчик 1: 16\u00A0000,00"),
        QStringLiteral("Участник №3 → Истец: 1\u00A0234\u00A0567,89"),
        QStringLiteral("Истец → Участник №3: 1\u00A0234\u00A0567,89"),
        QString(),
        QStringLiteral("После зачета встречных платежей:"),
        QStringLiteral("Истец: получить 21\u00A0920,00"),
        QStringLiteral("Ответчик 1: заплатить 21\u00A0920,00"),
        QStringLiteral("Участник №3: ничего не платит и не получает"),
        QString(),
        QStringLiteral("Платежи после зачета:"),
        QStringLiteral("Ответчик 1 → Истец: 21\u00A0920,00"),
        QStringLiteral("Участник №3 и Истец ничего не должны друг другу"),
        QString(),
    };
    EXPECT_EQ(lines, want);
}

TEST(RashodInputs, ResultTextWithoutPaymentsAndForAWithdrawnClaim)
{
    TFinalDistribution d;
    d.Distributions = {{"P", "Истец", Money(), Money(), Money(), Money()}};
    // Called without a share: a settlement prints "не применяется" instead of a number, "Платежей
    // нет." stands for an empty payment list, and the section after set-off is replaced by the
    // note on settlements.
    EXPECT_EQ(DistributionText(d, crSettlement),
              QStringLiteral("Результат дела: Мировое соглашение, доля иска не применяется.\n"
                             "\n"
                             "Итоговые суммы по участникам:\n"
                             "Участник: Истец, Получить: 0,00, Заплатить: 0,00, Итог: 0,00\n"
                             "\n"
                             "Персонифицированные платежи:\n"
                             "Платежей нет.\n"
                             "\n"
                             "При мировом соглашении, если стороны не предусмотрели в нем иной порядок, судебные "
                             "расходы не распределяются и остаются на тех, кто их понес (ч.\u00A02 ст.\u00A0101 "
                             "ГПК РФ).\n"));
    EXPECT_TRUE(DistributionText(d, crDiscontinuation)
                    .startsWith(QStringLiteral("Результат дела: Производство прекращено, доля иска не применяется.")));
    // The share 1/2 passed here is not printed: a withdrawal shows a share of 0, as the first line
    // checks, and ends with its own note in place of the set-off.
    const QStringList withdrawn = DistributionText(d, crWithdrawal, Ratio{1, 2}).split(QLatin1Char('\n'));
    ASSERT_EQ(withdrawn.size(), 10);
    EXPECT_EQ(withdrawn[0], QStringLiteral("Результат дела: Истец отказался от иска, доля иска 0."));
    EXPECT_EQ(withdrawn[7], QString());
    EXPECT_EQ(withdrawn[8], QStringLiteral("Если истец отказался от иска потому, что ответчик добровольно удовлетворил "
                                           "требование после предъявления иска, расходы истца возмещает ответчик "
                                           "(ч.\u00A01 ст.\u00A0101 ГПК РФ), а не истец расходы ответчика."));
}

// Three defendants pay the plaintiff, who pays one of them back: after set-off
// every participant's net and every payment that settles it are shown, not
// only the pair that owes each other.
TEST(RashodInputs, SetOffShowsEveryNetAndEveryPaymentThatSettlesIt)
{
    TFinalDistribution d;
    // The figures for the set-off section follow from the payments. The plaintiff receives 3 × 25
    // 000 − 6 250 = 68 750, and Ответчик 1 pays 25 000 − 6 250 = 18 750.
    d.Distributions = {{"P", "Истец", Money(), Money::fromRoubles(6250), Money::fromRoubles(75000), Money()},
                       {"D1", "Ответчик 1", Money(), Money::fromRoubles(25000), Money::fromRoubles(6250), Money()},
                       {"D2", "Ответчик 2", Money(), Money::fromRoubles(25000), Money(), Money()},
                       {"D3", "Ответчик 3", Money(), Money::fromRoubles(25000), Money(), Money()},
                       {"O", "Третье лицо", Money(), Money(), Money(), Money()}};
    d.PersonalizedPayments = {{"D1", "P", Money::fromRoubles(25000)},
                              {"D2", "P", Money::fromRoubles(25000)},
                              {"D3", "P", Money::fromRoubles(25000)},
                              {"P", "D1", Money::fromRoubles(6250)}};
    const QStringList lines = DistributionText(d, crPartialSatisfaction, Ratio{75, 100}).split(QLatin1Char('\n'));
    // indexOf gives -1 when the heading is missing. The check requires an index above 0, and on
    // failure it prints every line joined by "|".
    const qsizetype at = lines.indexOf(QStringLiteral("После зачета встречных платежей:"));
    ASSERT_GT(at, 0) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Результат дела: Иск удовлетворен частично, доля иска 0,75."));
    const QStringList want = {
        QStringLiteral("После зачета встречных платежей:"),
        QStringLiteral("Истец: получить 68\u00A0750,00"),
        QStringLiteral("Ответчик 1: заплатить 18\u00A0750,00"),
        QStringLiteral("Ответчик 2: заплатить 25\u00A0000,00"),
        QStringLiteral("Ответчик 3: заплатить 25\u00A0000,00"),
        QStringLiteral("Третье лицо: ничего не платит и не получает"),
        QString(),
        QStringLiteral("Платежи после зачета:"),
        QStringLiteral("Ответчик 1 → Истец: 18\u00A0750,00"),
        QStringLiteral("Ответчик 2 → Истец: 25\u00A0000,00"),
        QStringLiteral("Ответчик 3 → Истец: 25\u00A0000,00"),
        QString(),
    };
    // mid(at) takes everything from the heading to the end, including the trailing empty element
    // left by the final newline.
    EXPECT_EQ(lines.mid(at), want);
}

TEST(RashodInputs, ShareTexts)
{
    EXPECT_EQ(ShareText(Ratio{1, 1}), QStringLiteral("1"));
    EXPECT_EQ(ShareText(Ratio{0, 1}), QStringLiteral("0"));
    // An unreduced 5/10 is printed as 0,5, so the text does not depend on how the ratio is
    // written.
    EXPECT_EQ(ShareText(Ratio{5, 10}), QStringLiteral("0,5"));
    EXPECT_EQ(ShareText(Ratio{333, 1000}), QStringLiteral("0,333"));
    // the share the figures use, every decimal of it
    EXPECT_EQ(ShareText(*Ratio::parse("0,3333335")), QStringLiteral("0,3333335"));
    EXPECT_EQ(ShareText(*Ratio::parse("0,123456789012345")), QStringLiteral("0,123456789012345"));
    EXPECT_EQ(ShareText(Ratio{1, 3}), QStringLiteral("1/3")); // no decimal fraction: never rounded either
    // ShareUsed gives no share for a settlement, the given share for partial satisfaction, 1 for
    // full satisfaction and 0 for a rejection, whatever share is passed in.
    EXPECT_FALSE(ShareUsed(crSettlement, Ratio{1, 2}));
    EXPECT_TRUE(*ShareUsed(crPartialSatisfaction, Ratio{1, 2}) == (Ratio{1, 2}));
    EXPECT_TRUE(*ShareUsed(crFullSatisfaction, Ratio{1, 2}) == (Ratio{1, 1}));
    EXPECT_TRUE(*ShareUsed(crRejection, Ratio{1, 2}) == (Ratio{0, 1}));
}
