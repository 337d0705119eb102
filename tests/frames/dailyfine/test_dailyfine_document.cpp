// The lines of the late-delivery document as a court reads them: the defendant typed
// by hand, the object, the cap lines, the daily rate, the cases with no delay or a
// date that is no date; and the lists of a file that do not read.

#include "TestText.h"
#include "frames/dailyfine/DailyFineModel.h"

#include "core/CalcError.h"
#include "services/APPCalcFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tv;
using namespace tv::dailyfine;

using dailyfinetest::d;

namespace {

// The literals in this file hold Cyrillic text saved as UTF-8; reading them with fromLatin1 would
// garble them.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// These are form inputs as typed on the page, not the calculator's record: price and rate are
// strings, and ValidatedInput turns them into a TDailyFineInput. Due 31.12.2025 and delivered
// 31.03.2026 give a delay of 01.01–31.03.2026, which is 90 days. The penalty is then 5 000 000 ×
// 90 × 16 % / 150 = 480 000,00, the figure several rows expect.
TDailyFineInputs Base()
{
    TDailyFineInputs in;
    in.Price = QStringLiteral("5000000");
    in.KeyRate = QStringLiteral("16");
    in.ContractDate = d("31.12.2025");
    in.ActualDate = d("31.03.2026");
    in.LastName = QStringLiteral("Иванов");
    in.FirstName = QStringLiteral("Иван");
    return in;
}

// A developer as the register holds it, with trailing spaces in two fields. The expected document
// lines show those fields trimmed and joined with commas.
const TDevRecordData kDevRecord{1, QStringLiteral("ООО \"СЗ Северный берег\" "), QStringLiteral("ИНН 7701234567 "),
                                QStringLiteral("ОГРН 1027700000001"), QStringLiteral("г. Москва, ул. Тверская, д. 1")};

// The document's text for a name: a variable, or "Table:Field" of the first row
// ("" when the table has no row).
QString Line(const TDailyFineInputs &in, const TDocumentContext &context, const QString &name)
{
    // Each lookup reruns validation and calculation from scratch, so a row only has to change the
    // inputs or the context.
    const TDailyFineInput calc = ValidatedInput(in);
    const TDailyFineResult result = CalculateFine(calc);
    if (!name.contains(QLatin1Char(':'))) {
        for (const auto &[key, value] : DocumentVariables(in, calc, result, context))
            if (key == name)
                return value;
        // A name that matches neither a variable nor a table returns this marker. No expected text
        // equals it, so a misspelt name fails instead of passing as empty.
        return QStringLiteral("<missing>");
    }
    const QString table = name.section(QLatin1Char(':'), 0, 0);
    const QString field = name.section(QLatin1Char(':'), 1);
    // The column is found by the field's position in t.fields, so the name must be a field the
    // table declares.
    for (const TDocumentTable &t : DocumentTables(in, calc, result, context))
        if (t.name == table)
            return t.rows.isEmpty() ? QString() : t.rows.first().at(t.fields.indexOf(field));
    return QStringLiteral("<missing>");
}

} // namespace

TEST(DailyFineDocumentLines, EachLineAsTheCourtReadsIt)
{
    // Each row starts from Base() and an empty context, applies change, then compares one document
    // line. The expected texts use no-break spaces after ИНН, ОГРН, г., ул., д. and №, inside
    // thousands, and around % and /. A plain space in any of those places fails the match.
    struct Row
    {
        const char *what;
        std::function<void(TDailyFineInputs &, TDocumentContext &)> change;
        const char *line;
        const char *expected;
    };
    const Row rows[] = {
        // the defendant
        {"developer typed with its numbers",
         [](TDailyFineInputs &in, TDocumentContext &) {
             // Typed text is split into name, ИНН and ОГРН. The details line rejoins them with
             // commas and ends with a full stop.
             in.DevTitle = u("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
         },
         "DeveloperDetails", "ООО \"СЗ Северный берег\", ИНН\u00a07701234567, ОГРН\u00a01027700000001."},
        {"developer typed with its address",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.DevTitle = u("АО \"Дом\" ИНН 7707654321 ОГРН 1027700000002, г. Москва, ул. Арбат, д. 2");
         },
         "DeveloperDetails",
         "АО \"Дом\", ИНН\u00a07707654321, ОГРН\u00a01027700000002, адрес: г.\u00a0Москва, ул.\u00a0Арбат, д.\u00a02."},
        {"developer typed: its name",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.DevTitle = u("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
         },
         "Developer", "ООО \"СЗ Северный берег\""},
        {"developer typed: its ОГРН",
         [](TDailyFineInputs &in, TDocumentContext &) { in.DevTitle = u("ООО \"Берег\" ОГРН 1027700000001"); },
         "DeveloperOgrn", "ОГРН\u00a01027700000001"},
        {"developer typed as a name only",
         [](TDailyFineInputs &in, TDocumentContext &) { in.DevTitle = u("  ООО \"Ромашка\"  "); }, "DeveloperDetails",
         "ООО \"Ромашка\"."},
        {"developer of the register",
         [](TDailyFineInputs &in, TDocumentContext &c) {
             // The register record goes into the context, and DevTitle holds its Entry() text.
             in.DevTitle = kDevRecord.Entry();
             c.developer = kDevRecord;
         },
         "DeveloperDetails",
         "ООО \"СЗ Северный берег\", ИНН\u00a07701234567, ОГРН\u00a01027700000001, адрес: г.\u00a0Москва, "
         "ул.\u00a0Тверская, д.\u00a01."},
        {"no developer", [](TDailyFineInputs &, TDocumentContext &) {}, "DeveloperDetails", ""},
        // the object
        {"object typed",
         [](TDailyFineInputs &in, TDocumentContext &) { in.ObjAddress = u("ЖК «Новый», г. Москва, ул. Новая, 1"); },
         "ObjectLine:Details", "ЖК «Новый», г.\u00a0Москва, ул.\u00a0Новая, 1."},
        {"object typed: the variable",
         [](TDailyFineInputs &in, TDocumentContext &) { in.ObjAddress = u("ЖК «Новый», г. Москва"); }, "Object",
         "ЖК «Новый», г.\u00a0Москва"},
        {"object of the register without a completion date",
         [](TDailyFineInputs &, TDocumentContext &c) {
             // The final QDate is the completion date; a null one leaves the completion clause out
             // of the line.
             c.object = TObjRecordData{12, 2, u("ЖК «Юг», корпус 2"), u("г. Москва, ул. Полевая, д. 9"), QDate()};
         },
         "ObjectLine:Details", "ЖК «Юг», корпус 2, адрес: г.\u00a0Москва, ул.\u00a0Полевая, д.\u00a09."},
        {"object of the register with its completion date",
         [](TDailyFineInputs &, TDocumentContext &c) {
             c.object = TObjRecordData{10, 1, u("ЖК «Берег»"), u("г. Москва, ул. Лесная, д. 5"), d("10.03.2023")};
         },
         "ObjectLine:Details",
         "ЖК «Берег», адрес: г.\u00a0Москва, ул.\u00a0Лесная, д.\u00a05; дата завершения строительства: 10.03.2023."},
        {"no object", [](TDailyFineInputs &, TDocumentContext &) {}, "ObjectLine:Details", ""},
        // the caps
        {"a cap without a decree says it is a cap",
         [](TDailyFineInputs &in, TDocumentContext &) {
             // A RateCaps entry is start, end, capped annual rate and decree text. An empty decree
             // leaves only the rate in Basis.
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), QString()}};
         },
         "Parts:Basis", "ставка не выше 5\u00a0% годовых"},
        {"a cap with its decree",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), u("постановление № 1")}};
         },
         "Parts:Basis", "ставка не выше 5\u00a0% годовых, постановление №\u00a01"},
        {"the rest of a capped delay at the key rate",
         [](TDailyFineInputs &in, TDocumentContext &) {
             // Moving delivery to 28.02.2026 splits the delay into a capped January and a February
             // at the key rate. Line reads the first Parts row: 5 000 000 × 31 × 5 % / 150 = 51
             // 666,67.
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), QString()}};
             in.ActualDate = d("28.02.2026");
         },
         "Parts:Calc", "5\u00a0000\u00a0000,00 × 31 × 5\u00a0%\u00a0/\u00a0150 = 51\u00a0666,67"},
        {"a cap above the key rate does not bite",
         [](TDailyFineInputs &in, TDocumentContext &) {
             // A 20 % cap over a 16 % key rate changes nothing. The delay stays in the one-rate
             // layout, and OneRate carries the full 480 000,00.
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("20"), u("постановление № 2")}};
         },
         "OneRate:Calc", "5\u00a0000\u00a0000,00 × 90 × 16\u00a0%\u00a0/\u00a0150 = 480\u00a0000,00"},
        // the daily rate
        {"daily rate of a natural person", [](TDailyFineInputs &, TDocumentContext &) {}, "DailyRate",
         "16\u00a0%\u00a0/\u00a0150"},
        {"rounded daily rate is marked", [](TDailyFineInputs &, TDocumentContext &) {}, "DailyRateValue",
         "≈\u00a00,1067\u00a0%"},
        {"exact daily rate is not",
         [](TDailyFineInputs &in, TDocumentContext &) { in.KeyRate = QStringLiteral("7,5"); }, "DailyRateValue",
         "0,05\u00a0%"},
        {"daily rate of a legal entity",
         [](TDailyFineInputs &in, TDocumentContext &) {
             // A legal entity divides by 300 instead of 150.
             in.LawStatus = kLegalEntity;
             in.OrgTitle = u("ООО \"Ромашка\"");
         },
         "DailyRate", "16\u00a0%\u00a0/\u00a0300"},
        {"one multiplication sign", [](TDailyFineInputs &, TDocumentContext &) {}, "KeyRateRaschet", "16 × 1/150"},
        {"the computation at one rate", [](TDailyFineInputs &, TDocumentContext &) {}, "OneRate:Calc",
         "5\u00a0000\u00a0000,00 × 90 × 16\u00a0%\u00a0/\u00a0150 = 480\u00a0000,00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TDailyFineInputs in = Base();
        TDocumentContext context;
        // The row edits both the inputs and the context before the line is built.
        row.change(in, context);
        EXPECT_EQ(Line(in, context, QString::fromLatin1(row.line)), u(row.expected));
    }
}

// ValidatedInput throws for inputs that can give no document. The cases are delivery on the due
// day, delivery before it, a date typed but not parsed, and no date at all. For an unparsed date
// the message quotes the typed text, such as 31.02.2025; with nothing typed, it says the date is
// missing.
TEST(DailyFineDocumentLines, InputsThatGiveNoDocumentSayWhy)
{
    struct Row
    {
        std::function<void(TDailyFineInputs &)> change;
        const char *message;
    };
    // The delay starts the day after the due date. Delivery on the due date therefore leaves no
    // delay, while CalculateFine alone counts Start equal to Finish as one day.
    const Row rows[] = {
        {[](TDailyFineInputs &in) { in.ActualDate = in.ContractDate; },
         "Квартира передана в день, указанный в договоре (31.12.2025): просрочки нет, неустойка не начисляется."},
        {[](TDailyFineInputs &in) { in.ActualDate = d("30.12.2025"); },
         "Дата фактической передачи квартиры (30.12.2025) раньше даты передачи квартиры по договору (31.12.2025)."},
        {[](TDailyFineInputs &in) {
             in.ActualDate = QDate();
             in.ActualDateTyped = QStringLiteral("28.13.2022");
         },
         "Дата фактической передачи квартиры «28.13.2022» не является датой."},
        {[](TDailyFineInputs &in) {
             in.ContractDate = QDate();
             in.ContractDateTyped = QStringLiteral("31.02.2025");
         },
         "Дата передачи квартиры по договору «31.02.2025» не является датой."},
        {[](TDailyFineInputs &in) { in.ActualDate = QDate(); }, "Не указана дата фактической передачи квартиры."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        TDailyFineInputs in = Base();
        row.change(in);
        try {
            // Only validation runs here; CalculateFine is never reached.
            ValidatedInput(in);
            ADD_FAILURE() << "accepted";
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), u(row.message));
        }
    }
}

// ParseTypedParty splits typed text into name, ИНН, ОГРН or ОГРНИП, and address. Labels are
// normalised, so ИНН: and lower-case инн both become ИНН. Separating commas and a final full stop
// are dropped. The address is what follows the numbers or an адрес: label. ИННОВАЦИЯ inside a name
// is not taken as a label, and ИНН followed by a three-digit number stays in the name.
TEST(DailyFineDocumentLines, PartyTypedByHandSplitsIntoItsParts)
{
    struct Row
    {
        const char *text, *name, *inn, *ogrn, *address;
    };
    const Row rows[] = {
        {"ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001", "ООО \"СЗ Северный берег\"", "ИНН 7701234567",
         "ОГРН 1027700000001", ""},
        {"ООО \"Берег\", ИНН: 7701234567, ОГРН: 1027700000001, г. Москва, ул. Тверская, д. 1.", "ООО \"Берег\"",
         "ИНН 7701234567", "ОГРН 1027700000001", "г. Москва, ул. Тверская, д. 1"},
        {"ООО \"Берег\", адрес: г. Москва, ул. Тверская, д. 1, ИНН 7701234567", "ООО \"Берег\"", "ИНН 7701234567", "",
         "г. Москва, ул. Тверская, д. 1"},
        {"ИП Петров Петр Петрович ОГРНИП 304770000000012 инн 770100000012", "ИП Петров Петр Петрович",
         "ИНН 770100000012", "ОГРНИП 304770000000012", ""},
        {"ООО \"ИННОВАЦИЯ\"", "ООО \"ИННОВАЦИЯ\"", "", "", ""},
        // a number of the wrong length is no ИНН: the text stays the name
        {"ООО \"Берег\" ИНН 123", "ООО \"Берег\" ИНН 123", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // The whole TTypedParty is compared, so every part must match, empty ones included.
        EXPECT_EQ(ParseTypedParty(u(row.text)), (TTypedParty{u(row.name), u(row.inn), u(row.ogrn), u(row.address)}));
    }
}

// Round-trips the inputs through a .tvx file with the two JSON lists replaced by broken text. Each
// unreadable list adds one warning and falls back to its defaults; the periods warning comes first
// and the caps warning second. [] for the caps reads as an empty list and raises no warning.
TEST(DailyFineDocumentLines, UnreadableListsOfAFileAreReported)
{
    // The directory and the file written into it are removed when dir goes out of scope at the end
    // of the test. Every row rewrites the same path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.tvx"));
    // The file is written with a fixed identifier; its value plays no part in the checks.
    const QString guid = QStringLiteral("{0D545592-9B23-4344-9593-2A4AC6C1A1C6}");
    struct Row
    {
        const char *periods, *caps;
        int warnings;
    };
    const Row rows[] = {
        {"не JSON", "[{\"start\":", 2},
        {"не JSON", nullptr, 1},
        {nullptr, "[]", 0},
        {nullptr, nullptr, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.warnings));
        TCalcParams params;
        // The parameters a file stores are copied in order. Only the two list parameters are
        // replaced, and only when the row gives text for them.
        WriteInputs(Base(), params);
        TCalcParams edited;
        for (const TCalcParam &p : params.Items()) {
            if (p.name == QLatin1String("CALC_JSONPERIODS") && row.periods)
                edited.AddText(p.name, u(row.periods));
            else if (p.name == QLatin1String("CALC_RATECAPS") && row.caps)
                edited.AddText(p.name, u(row.caps));
            else
                edited.AddText(p.name, p.value);
        }
        ASSERT_NO_THROW(TCalcFile::Write(path, guid, edited));
        QStringList warnings;
        // Read warnings are appended to the list passed by pointer; the inputs are still returned.
        const TDailyFineInputs in = ReadInputs(TCalcFile::Read(path), &warnings);
        ASSERT_EQ(warnings.size(), row.warnings) << warnings.join('\n').toStdString();
        if (row.periods) {
            EXPECT_EQ(in.Periods, DefaultPeriods());
            EXPECT_EQ(warnings.first(), QStringLiteral("Список исключаемых периодов в файле не читается; взяты периоды "
                                                       "по умолчанию. Проверьте их: от них зависит размер неустойки."));
        }
        // The caps message is checked only when both lists are broken, because only then is it the
        // last of two warnings.
        if (row.caps && row.warnings == 2) {
            EXPECT_EQ(warnings.last(),
                      QStringLiteral("Список ограничений ставки в файле не читается; взяты ограничения "
                                     "по умолчанию. Проверьте их: от них зависит размер неустойки."));
        }
    }
}

// Each part's line is its own product rounded to kopecks, as a reader checks it; the
// penalty is rounded once from the exact sum, and the document says so when the two differ.
TEST(DailyFineDocumentLines, PartsReadAsComputedAndTheRoundingIsSaid)
{
    // A cap on 01–10.01.2026 splits the end of the delay into a 10-day part at 5 % and a 5-day
    // part at 16 % (11–15.01). Each part's line is rounded on its own: 16 666,666… to 16 666,67
    // and 26 666,666… to 26 666,67. With the first part's 662 500,00, the lines add to 705 833,34,
    // but the penalty rounds the exact sum once to 705 833,33. RoundingNote then carries the sum
    // of the lines.
    TDailyFineInputs in = Base();
    in.ContractDate = d("30.06.2023");
    in.ActualDate = d("15.01.2026");
    in.RateCaps.append({d("01.01.2026"), d("10.01.2026"), *Money::parse("5"), QString()});
    const TDocumentContext context;
    TDailyFineInput calc = ValidatedInput(in);
    TDailyFineResult result = CalculateFine(calc);
    // The lambda captures in, calc and result by reference. After they are reassigned below, it
    // builds the tables from the new values.
    auto table = [&](const char *name) {
        for (const TDocumentTable &t : DocumentTables(in, calc, result, context))
            if (t.name == QLatin1String(name))
                return t;
        return TDocumentTable{};
    };
    ASSERT_EQ(table("Parts").rows.size(), 3);
    // 662 500 + 16 666,666… + 26 666,666… = 705 833,333…
    EXPECT_EQ(result.Fine, *Money::parse("705833.33"));
    // Column 5 of a Parts row holds its computation line.
    EXPECT_EQ(table("Parts").rows[1].at(5),
              u("5\u00a0000\u00a0000,00 × 10 × 5\u00a0%\u00a0/\u00a0150 = 16\u00a0666,67"));
    EXPECT_EQ(table("Parts").rows[2].at(5),
              u("5\u00a0000\u00a0000,00 × 5 × 16\u00a0%\u00a0/\u00a0150 = 26\u00a0666,67"));
    EXPECT_EQ(table("RoundingNote").rows, (QList<QStringList>{{u("705\u00a0833,34")}}));

    // parts that add up: no note
    in.RateCaps = DefaultRateCaps();
    calc = ValidatedInput(in);
    result = CalculateFine(calc);
    // Without the extra January cap, the delay reads in two parts instead of three.
    EXPECT_EQ(table("Parts").rows.size(), 2);
    EXPECT_TRUE(table("RoundingNote").rows.isEmpty());
}

namespace {
// Returns an empty table when no table has the name, so a misspelt name reads as having no rows.
TDocumentTable Table(const TDailyFineInputs &in, const TDocumentContext &context, const char *name)
{
    const TDailyFineInput calc = ValidatedInput(in);
    for (const TDocumentTable &t : DocumentTables(in, calc, CalculateFine(calc), context))
        if (t.name == QLatin1String(name))
            return t;
    return TDocumentTable{};
}
} // namespace

// A part whose dates span excluded days names them: the figures stay as they are.
TEST(DailyFineDocumentLines, APartSpanningExcludedDaysNamesThem)
{
    // due 01.01.2020, delivered 15.01.2026, the decrees' periods and caps
    TDailyFineInputs in = Base();
    // At a price of 1 000 000, a counted day is worth 1 000 000 × 16 % / 150 = 1 066,66…. With the
    // default periods and caps, the delay reads in four parts.
    in.Price = QStringLiteral("1000000");
    in.ContractDate = d("01.01.2020");
    in.ActualDate = d("15.01.2026");
    const TDocumentTable parts = Table(in, TDocumentContext(), "Parts");
    ASSERT_EQ(parts.rows.size(), 4);
    // 02.01–02.04.2020: 92 days, 01.01.2021–24.02.2022: 420 days; 03.04–31.12.2020 left out: 273 days
    EXPECT_EQ(parts.rows[0].at(0), u("с 02.01.2020 по 24.02.2022"));
    // The days cell gives the counted days, then «без», then each excluded run inside the part's
    // dates with its own count. The figures use only the counted days.
    EXPECT_EQ(parts.rows[0].at(1), u("512, без 273 дней периода с 03.04.2020 по 31.12.2020"));
    // 1 000 000 × 512 × 16 % / 150 = 546 133,33…
    EXPECT_EQ(parts.rows[0].at(5), u("1\u00a0000\u00a0000,00 × 512 × 16\u00a0%\u00a0/\u00a0150 = 546\u00a0133,33"));
    // the parts without excluded days keep their bare count
    EXPECT_EQ(parts.rows[1].at(0), u("с 25.02.2022 по 28.03.2022"));
    EXPECT_EQ(parts.rows[1].at(1), u("32"));
    EXPECT_EQ(parts.rows[2].at(1), u("265"));
    EXPECT_EQ(parts.rows[3].at(1), u("15"));

    // the word after «без» agrees with the number; two runs are joined by «и»
    struct Row
    {
        QList<TExcludedPeriod> periods;
        const char *days;
    };
    // Each delay runs 01.01–19.01.2026 at the key rate, 19 days, before the cap from 20.01.
    // Excluding 10.01 leaves 18, and 05–15.01 takes 11, leaving 8. A run reaching past 19.01 is
    // cut there: 02–18.01 takes 17, leaving 2, and the unused 19.01 period is not named.
    // Overlapping 07–16 and 15–17 merge into one 11-day run. Three runs are joined by commas with
    // a final «и».
    const Row rows[] = {
        {{{true, d("10.01.2026"), d("10.01.2026")}}, "18, без 1 дня периода с 10.01.2026 по 10.01.2026"},
        {{{true, d("05.01.2026"), d("15.01.2026")}}, "8, без 11 дней периода с 05.01.2026 по 15.01.2026"},
        {{{true, d("02.01.2026"), d("18.01.2026")}, {false, d("19.01.2026"), d("19.01.2026")}},
         "2, без 17 дней периода с 02.01.2026 по 18.01.2026"},
        {{{true, d("05.01.2026"), d("05.01.2026")},
          {true, d("07.01.2026"), d("16.01.2026")},
          {true, d("15.01.2026"), d("17.01.2026")}},
         "7, без 1 дня периода с 05.01.2026 по 05.01.2026 и 11 дней периода с 07.01.2026 по 17.01.2026"},
        {{{true, d("02.01.2026"), d("02.01.2026")},
          {true, d("04.01.2026"), d("04.01.2026")},
          {true, d("06.01.2026"), d("18.01.2026")}},
         "4, без 1 дня периода с 02.01.2026 по 02.01.2026, 1 дня периода с 04.01.2026 по 04.01.2026 и 13 дней "
         "периода с 06.01.2026 по 18.01.2026"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.days);
        TDailyFineInputs gaps = Base();
        gaps.ActualDate = d("31.01.2026");
        gaps.Periods = row.periods;
        // a cap at the end makes the delay read in parts: 01.01–19.01.2026 at the key rate
        gaps.RateCaps = {{d("20.01.2026"), d("31.01.2026"), *Money::parse("5"), QString()}};
        const TDocumentTable t = Table(gaps, TDocumentContext(), "Parts");
        ASSERT_EQ(t.rows.size(), 2);
        EXPECT_EQ(t.rows[0].at(0), u("с 01.01.2026 по 19.01.2026"));
        // Column 1 of a Parts row holds the counted days and any excluded runs.
        EXPECT_EQ(t.rows[0].at(1), u(row.days));
    }
}

// The days left out of the delay are named whatever the layout, and only when there are any.
TEST(DailyFineDocumentLines, ExcludedDaysAreNamedInEveryLayout)
{
    // one rate across the 2020 moratorium: 02.01.2020–01.02.2021 is 397 days, 273 of them left out
    TDailyFineInputs in = Base();
    in.KeyRate = QStringLiteral("4,25");
    in.ContractDate = d("01.01.2020");
    in.ActualDate = d("01.02.2021");
    const TDocumentContext none;
    EXPECT_EQ(Line(in, none, QStringLiteral("DateRangeSummarySize")),
              u("124, без 273 дней периода с 03.04.2020 по 31.12.2020"));
    // 5 000 000 × 124 × 4,25 % / 150 = 175 666,666…
    EXPECT_EQ(Line(in, none, QStringLiteral("OneRate:Calc")), u("5 000 000,00 × 124 × 4,25 % / 150 = 175 666,67"));
    EXPECT_EQ(Line(in, none, QStringLiteral("FineValue")), u("175 666,67"));
    // In the one-rate layout Parts stays empty, but the excluded days still appear in the
    // ExcludedDays table.
    EXPECT_TRUE(Table(in, none, "Parts").rows.isEmpty());
    // The run text agrees with its number in the nominative: 273 дня here, 549 дней and 1 день
    // below. After «без» the genitive is used instead: 1 дня, 21 дня.
    EXPECT_EQ(Table(in, none, "ExcludedDays").rows,
              (QList<QStringList>{{u("273"), u("273 дня (с 03.04.2020 по 31.12.2020)")}}));

    struct Row
    {
        const char *name;
        const char *contract, *actual;
        QList<TExcludedPeriod> periods;
        const char *summary;            // DateRangeSummarySize
        const char *days, *periodsText; // nullptr: no row
    };
    // A null days value expects a table with no rows. A delay from 01.07.2024 to 31.01.2026 keeps
    // only January 2026, 31 days, after the 549-day run. The split layout sums three runs, 273 +
    // 459 + 650 = 1382, and «всего» appears only when more than one run is listed. The run
    // 10–20.01.2026 is cut at the delay's last day to 1 day. Over 01.01–28.02.2026, removing 11
    // and 21 of 59 days leaves 27.
    const Row rows[] = {
        {"no day left out", "31.12.2025", "31.03.2026", DefaultPeriods(), "90", nullptr, nullptr},
        // the delay starts inside the moratorium: the days before the first counted one
        {"at the start", "30.06.2024", "31.01.2026", DefaultPeriods(),
         "31, без 549 дней периода с 01.07.2024 по 31.12.2025", "549", "549 дней (с 01.07.2024 по 31.12.2025)"},
        {"one day at the end",
         "31.12.2025",
         "10.01.2026",
         {{true, d("10.01.2026"), d("20.01.2026")}},
         "9, без 1 дня периода с 10.01.2026 по 10.01.2026",
         "1",
         "1 день (с 10.01.2026 по 10.01.2026)"},
        {"runs in the split layout, with their sum", "01.01.2020", "15.01.2026", DefaultPeriods(),
         "824, без 273 дней периода с 03.04.2020 по 31.12.2020, 459 дней периода с 29.03.2022 по 30.06.2023 и 650 "
         "дней периода с 22.03.2024 по 31.12.2025",
         "1382",
         "273 дня (с 03.04.2020 по 31.12.2020), 459 дней (с 29.03.2022 по 30.06.2023) и 650 дней (с 22.03.2024 по "
         "31.12.2025), всего 1382 дня"},
        {"eleven and twenty-one",
         "31.12.2025",
         "28.02.2026",
         {{true, d("01.01.2026"), d("11.01.2026")}, {true, d("01.02.2026"), d("21.02.2026")}},
         "27, без 11 дней периода с 01.01.2026 по 11.01.2026 и 21 дня периода с 01.02.2026 по 21.02.2026",
         "32",
         "11 дней (с 01.01.2026 по 11.01.2026) и 21 день (с 01.02.2026 по 21.02.2026), всего 32 дня"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TDailyFineInputs r = Base();
        r.ContractDate = d(row.contract);
        r.ActualDate = d(row.actual);
        r.Periods = row.periods;
        EXPECT_EQ(Line(r, none, QStringLiteral("DateRangeSummarySize")), u(row.summary));
        const TDocumentTable t = Table(r, none, "ExcludedDays");
        // The table declares Days and Periods whether or not it has a row.
        EXPECT_EQ(t.fields, (QStringList{u("Days"), u("Periods")}));
        if (!row.days) {
            EXPECT_TRUE(t.rows.isEmpty());
            continue;
        }
        EXPECT_EQ(t.rows, (QList<QStringList>{{u(row.days), u(row.periodsText)}}));
    }
}

// A party's line, and the author's, only with something after the caption; the name
// under the signature line or a line to write it by hand; the page told what is missing.
TEST(DailyFineDocumentLines, EmptyPartiesLeaveNoEmptyLine)
{
    // Compares the payer and developer lines, the author name, the signature name and the note
    // from MissingPartiesNote. Without a surname and first name, the payer line and author name
    // are empty and the signature becomes a blank underscore line. The note names the pages to
    // fill, both in one sentence when both parties are missing. The author name comes from
    // payerShortTP in the context.
    struct Row
    {
        const char *what;
        std::function<void(TDailyFineInputs &, TDocumentContext &)> change;
        const char *payerLine, *developerLine, *author, *signature, *note;
    };
    // SignatureName is the short form Иванов И. for a person and the organisation title for a
    // legal entity. Lines ending in a quote still get exactly one closing full stop, while the
    // signature gets none.
    const Row rows[] = {
        {"both parties",
         [](TDailyFineInputs &in, TDocumentContext &c) {
             in.PayerAddress = u("г. Москва, д. 64, кв. 2");
             in.DevTitle = u("ООО \"Дом\"");
             c.payerShortTP = u("Ивановым И.");
         },
         "Иванов Иван, адрес: г.\u00a0Москва, д.\u00a064, кв.\u00a02.", "ООО \"Дом\".", "Ивановым И.", "Иванов И.", ""},
        {"no defendant", [](TDailyFineInputs &, TDocumentContext &c) { c.payerShortTP = u("Ивановым И."); },
         "Иванов Иван.", "", "Ивановым И.", "Иванов И.",
         "В документе не указан ответчик: заполните страницу «Застройщик (ответчик)»."},
        {"no plaintiff",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.LastName.clear();
             in.FirstName.clear();
             in.DevTitle = u("ООО \"Дом\"");
         },
         "", "ООО \"Дом\".", "", "________________",
         "В документе не указан истец: заполните страницу «Дольщик (истец)»."},
        {"neither",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.LastName.clear();
             in.FirstName.clear();
         },
         "", "", "", "________________",
         "В документе не указаны истец и ответчик: заполните страницы «Дольщик (истец)» и «Застройщик (ответчик)»."},
        {"a legal entity: its name ends the sentence with a full stop",
         [](TDailyFineInputs &in, TDocumentContext &c) {
             in.LawStatus = kLegalEntity;
             in.OrgTitle = u("ООО \"Ромашка\"");
             in.DevTitle = u("ООО \"Дом\"");
             c.payerShortTP = in.OrgTitle;
         },
         "ООО \"Ромашка\".", "ООО \"Дом\".", "ООО \"Ромашка\".", "ООО \"Ромашка\"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TDailyFineInputs in = Base();
        TDocumentContext context;
        row.change(in, context);
        EXPECT_EQ(Line(in, context, QStringLiteral("PayerLine:Details")), u(row.payerLine));
        EXPECT_EQ(Line(in, context, QStringLiteral("DeveloperLine:Details")), u(row.developerLine));
        EXPECT_EQ(Line(in, context, QStringLiteral("AuthorLine:Name")), u(row.author));
        EXPECT_EQ(Line(in, context, QStringLiteral("SignatureName")), u(row.signature));
        // The note is empty when both parties are present.
        EXPECT_EQ(MissingPartiesNote(in, context), u(row.note));
    }
}

// The addresses the courts are looked up by: a developer or an object typed by hand is
// looked up by the address the document prints for it.
TEST(DailyFineDocumentLines, CourtsAreLookedUpByTheAddressesTheDocumentPrints)
{
    // CourtAddresses returns the payer's address, then the developer's, then the object's, each
    // trimmed. Register records take precedence over typed text. A typed developer gives the part
    // after its numbers or after адрес:, and an empty string when it has neither. A typed object
    // is taken whole unless it has адрес:, in which case only what follows that label is kept.
    struct Row
    {
        const char *what;
        const char *dev, *obj;
        bool registerDev, registerObj;
        const char *devAddress, *objAddress;
    };
    const Row rows[] = {
        {"register", "", "", true, true, "г. Москва, ул. Тверская, д. 1", "г. Москва, ул. Лесная, д. 5"},
        {"typed with an address after the numbers",
         "АО \"Дом\" ИНН 7707654321 ОГРН 1027700000002, г. Москва, ул. Арбат, д. 2",
         "ЖК «Новый», г. Москва, ул. Новая, 1", false, false, "г. Москва, ул. Арбат, д. 2",
         "ЖК «Новый», г. Москва, ул. Новая, 1"},
        {"typed with «адрес:»", "ООО \"Берег\", адрес: г. Москва, ул. Тверская, д. 1, ИНН 7701234567",
         "  ЖК «Новый»,  адрес: г. Москва, ул. Новая, 1 ", false, false, "г. Москва, ул. Тверская, д. 1",
         "г. Москва, ул. Новая, 1"},
        {"typed without an address", "ООО \"Берег\"", "", false, false, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TDailyFineInputs in = Base();
        in.PayerAddress = u("  г. Москва, ул. Мира, д. 1 ");
        in.DevTitle = u(row.dev);
        in.ObjAddress = u(row.obj);
        // An absent optional means no register record, so the typed text is parsed instead.
        const std::optional<TDevRecordData> dev = row.registerDev ? std::optional(kDevRecord) : std::nullopt;
        const std::optional<TObjRecordData> obj =
            row.registerObj
                ? std::optional(TObjRecordData{10, 1, u("ЖК «Берег»"), u("г. Москва, ул. Лесная, д. 5"), QDate()})
                : std::nullopt;
        const std::array<QString, 3> addresses = CourtAddresses(in, dev, obj);
        EXPECT_EQ(addresses[0], u("г. Москва, ул. Мира, д. 1"));
        EXPECT_EQ(addresses[1], u(row.devAddress));
        EXPECT_EQ(addresses[2], u(row.objAddress));
    }
}
