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

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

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

const TDevRecordData kDevRecord{1, QStringLiteral("ООО \"СЗ Северный берег\" "), QStringLiteral("ИНН 7701234567 "),
                                QStringLiteral("ОГРН 1027700000001"), QStringLiteral("г. Москва, ул. Тверская, д. 1")};

// The document's text for a name: a variable, or "Table:Field" of the first row
// ("" when the table has no row).
QString Line(const TDailyFineInputs &in, const TDocumentContext &context, const QString &name)
{
    const TDailyFineInput calc = ValidatedInput(in);
    const TDailyFineResult result = CalculateFine(calc);
    if (!name.contains(QLatin1Char(':'))) {
        for (const auto &[key, value] : DocumentVariables(in, calc, result, context))
            if (key == name)
                return value;
        return QStringLiteral("<missing>");
    }
    const QString table = name.section(QLatin1Char(':'), 0, 0);
    const QString field = name.section(QLatin1Char(':'), 1);
    for (const TDocumentTable &t : DocumentTables(in, calc, result, context))
        if (t.name == table)
            return t.rows.isEmpty() ? QString() : t.rows.first().at(t.fields.indexOf(field));
    return QStringLiteral("<missing>");
}

} // namespace

TEST(DailyFineDocumentLines, EachLineAsTheCourtReadsIt)
{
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
             in.DevTitle = u("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
         },
         "DeveloperDetails", "ООО \"СЗ Северный берег\", ИНН 7701234567, ОГРН 1027700000001."},
        {"developer typed with its address",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.DevTitle = u("АО \"Дом\" ИНН 7707654321 ОГРН 1027700000002, г. Москва, ул. Арбат, д. 2");
         },
         "DeveloperDetails", "АО \"Дом\", ИНН 7707654321, ОГРН 1027700000002, адрес: г. Москва, ул. Арбат, д. 2."},
        {"developer typed: its name",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.DevTitle = u("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
         },
         "Developer", "ООО \"СЗ Северный берег\""},
        {"developer typed: its ОГРН",
         [](TDailyFineInputs &in, TDocumentContext &) { in.DevTitle = u("ООО \"Берег\" ОГРН 1027700000001"); },
         "DeveloperOgrn", "ОГРН 1027700000001"},
        {"developer typed as a name only",
         [](TDailyFineInputs &in, TDocumentContext &) { in.DevTitle = u("  ООО \"Ромашка\"  "); }, "DeveloperDetails",
         "ООО \"Ромашка\"."},
        {"developer of the register",
         [](TDailyFineInputs &in, TDocumentContext &c) {
             in.DevTitle = kDevRecord.Entry();
             c.developer = kDevRecord;
         },
         "DeveloperDetails",
         "ООО \"СЗ Северный берег\", ИНН 7701234567, ОГРН 1027700000001, адрес: г. Москва, ул. Тверская, д. 1."},
        {"no developer", [](TDailyFineInputs &, TDocumentContext &) {}, "DeveloperDetails", ""},
        // the object
        {"object typed",
         [](TDailyFineInputs &in, TDocumentContext &) { in.ObjAddress = u("ЖК «Новый», г. Москва, ул. Новая, 1"); },
         "ObjectLine:Details", "ЖК «Новый», г. Москва, ул. Новая, 1."},
        {"object typed: the variable",
         [](TDailyFineInputs &in, TDocumentContext &) { in.ObjAddress = u("ЖК «Новый», г. Москва"); }, "Object",
         "ЖК «Новый», г. Москва"},
        {"object of the register without a completion date",
         [](TDailyFineInputs &, TDocumentContext &c) {
             c.object = TObjRecordData{12, 2, u("ЖК «Юг», корпус 2"), u("г. Москва, ул. Полевая, д. 9"), QDate()};
         },
         "ObjectLine:Details", "ЖК «Юг», корпус 2, адрес: г. Москва, ул. Полевая, д. 9."},
        {"object of the register with its completion date",
         [](TDailyFineInputs &, TDocumentContext &c) {
             c.object = TObjRecordData{10, 1, u("ЖК «Берег»"), u("г. Москва, ул. Лесная, д. 5"), d("10.03.2023")};
         },
         "ObjectLine:Details",
         "ЖК «Берег», адрес: г. Москва, ул. Лесная, д. 5; дата завершения строительства: 10.03.2023."},
        {"no object", [](TDailyFineInputs &, TDocumentContext &) {}, "ObjectLine:Details", ""},
        // the caps
        {"a cap without a decree says it is a cap",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), QString()}};
         },
         "Parts:Basis", "ставка не выше 5 % годовых"},
        {"a cap with its decree",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), u("постановление № 1")}};
         },
         "Parts:Basis", "ставка не выше 5 % годовых, постановление № 1"},
        {"the rest of a capped delay at the key rate",
         [](TDailyFineInputs &in, TDocumentContext &) {
             in.RateCaps = {{d("01.01.2026"), d("31.01.2026"), *Money::parse("5"), QString()}};
             in.ActualDate = d("28.02.2026");
         },
         "Parts:Calc", "5\u00a0000\u00a0000,00 × 31 × 5\u00a0%\u00a0/\u00a0150 = 51\u00a0666,67"},
        {"a cap above the key rate does not bite",
         [](TDailyFineInputs &in, TDocumentContext &) {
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
        row.change(in, context);
        EXPECT_EQ(Line(in, context, QString::fromLatin1(row.line)), u(row.expected));
    }
}

TEST(DailyFineDocumentLines, InputsThatGiveNoDocumentSayWhy)
{
    struct Row
    {
        std::function<void(TDailyFineInputs &)> change;
        const char *message;
    };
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
            ValidatedInput(in);
            ADD_FAILURE() << "accepted";
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), u(row.message));
        }
    }
}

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
        EXPECT_EQ(ParseTypedParty(u(row.text)), (TTypedParty{u(row.name), u(row.inn), u(row.ogrn), u(row.address)}));
    }
}

TEST(DailyFineDocumentLines, UnreadableListsOfAFileAreReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.tvx"));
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
        const TDailyFineInputs in = ReadInputs(TCalcFile::Read(path), &warnings);
        ASSERT_EQ(warnings.size(), row.warnings) << warnings.join('\n').toStdString();
        if (row.periods) {
            EXPECT_EQ(in.Periods, DefaultPeriods());
            EXPECT_EQ(warnings.first(), QStringLiteral("Список исключаемых периодов в файле не читается; взяты периоды "
                                                       "по умолчанию. Проверьте их: от них зависит размер неустойки."));
        }
        if (row.caps && row.warnings == 2)
            EXPECT_EQ(warnings.last(),
                      QStringLiteral("Список ограничений ставки в файле не читается; взяты ограничения "
                                     "по умолчанию. Проверьте их: от них зависит размер неустойки."));
    }
}

// Each part's line is its own product rounded to kopecks, as a reader checks it; the
// penalty is rounded once from the exact sum, and the document says so when the two differ.
TEST(DailyFineDocumentLines, PartsReadAsComputedAndTheRoundingIsSaid)
{
    TDailyFineInputs in = Base();
    in.ContractDate = d("30.06.2023");
    in.ActualDate = d("15.01.2026");
    in.RateCaps.append({d("01.01.2026"), d("10.01.2026"), *Money::parse("5"), QString()});
    const TDocumentContext context;
    TDailyFineInput calc = ValidatedInput(in);
    TDailyFineResult result = CalculateFine(calc);
    auto table = [&](const char *name) {
        for (const TDocumentTable &t : DocumentTables(in, calc, result, context))
            if (t.name == QLatin1String(name))
                return t;
        return TDocumentTable{};
    };
    ASSERT_EQ(table("Parts").rows.size(), 3);
    // 662 500 + 16 666,666… + 26 666,666… = 705 833,333…
    EXPECT_EQ(result.Fine, *Money::parse("705833.33"));
    EXPECT_EQ(table("Parts").rows[1].at(5),
              u("5\u00a0000\u00a0000,00 × 10 × 5\u00a0%\u00a0/\u00a0150 = 16\u00a0666,67"));
    EXPECT_EQ(table("Parts").rows[2].at(5),
              u("5\u00a0000\u00a0000,00 × 5 × 16\u00a0%\u00a0/\u00a0150 = 26\u00a0666,67"));
    EXPECT_EQ(table("RoundingNote").rows, (QList<QStringList>{{u("705\u00a0833,34")}}));

    // parts that add up: no note
    in.RateCaps = DefaultRateCaps();
    calc = ValidatedInput(in);
    result = CalculateFine(calc);
    EXPECT_EQ(table("Parts").rows.size(), 2);
    EXPECT_TRUE(table("RoundingNote").rows.isEmpty());
}
