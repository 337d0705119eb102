// The inputs model of the late-delivery frame without a window: validation, the
// calculation file's keys (with a file written by the program before the model),
// the stored periods and the document's variables.

#include "TestText.h"
#include "frames/dailyfine/DailyFineModel.h"

#include "core/CalcError.h"
#include "services/APPCalcFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tv;
using namespace tv::dailyfine;

using dailyfinetest::d;

namespace {

// Identifier passed to every TCalcFile::Write in these tests; no test reads it back or checks it.
const QString kGuid = QStringLiteral("{0D545592-9B23-4344-9593-2A4AC6C1A1C6}");

// Expected text of the CalcError that ValidatedInput throws when the key rate is empty, blank or
// zero in any written form. Four rows of the validation table share it, so it is kept once here.
const char *const kNoRate = "Не указана ключевая ставка: в поле «Ключевая ставка» пусто или 0, а по нулевой ставке "
                            "неустойка не начисляется. Укажите ключевую ставку ЦБ РФ.";

// A natural person with every input set.
TDailyFineInputs Filled()
{
    // Starts from default-constructed inputs, whose Periods already hold three rows: the
    // validation row that appends a period expects it to be reported as row 4.
    TDailyFineInputs in;
    in.Price = QStringLiteral("5\u00A0459\u00A0694,12"); // as the field shows a price read
    in.KeyRate = QStringLiteral("16");
    in.ContractDate = d("31.12.2025");
    in.ActualDate = d("04.08.2027");
    in.LawStatus = kNaturalPerson;
    in.LastName = QStringLiteral("Иванов");
    in.FirstName = QStringLiteral("Иван");
    in.MiddleName = QStringLiteral("Иванович");
    in.PayerAddress = QStringLiteral("г. Москва, ул. Мира, д. 1, кв. 2");
    in.DevTitle = QStringLiteral("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
    in.ObjAddress = QStringLiteral("ЖК «Берег», корпус 1 г. Москва, ул. Лесная, д. 5");
    // Slot 1 of the three court slots is the developer's. The stored flags show CALC_COURTBYDEV as
    // "1", and DocumentVariables takes DeveloperCourt from this text. Its first line becomes the
    // name and the rest the address.
    in.SelectedCourt = 1;
    in.CourtTexts[1] = QStringLiteral("Тверской районный суд г. Москвы\nМосква, ул. Цветной бульвар, 25А");
    in.FivePercentLimit = true;
    // Switches off one stored period, so the round-trip equality also checks that each row's used
    // flag is kept, not just its dates.
    in.Periods[2].used = false;
    return in;
}

// Looks a variable up by name among the document's pairs, and the first match wins. An absent name
// gives "<missing>", so a failed expectation prints that marker instead of an empty string that
// could pass for a blank value.
QString Var(const TVariables &vars, const char *name)
{
    for (const auto &[key, value] : vars)
        if (key == QLatin1String(name))
            return value;
    return QStringLiteral("<missing>");
}

} // namespace

// Each row begins from Filled, spoils one input and requires ValidatedInput to throw a CalcError
// whose text equals the row's message exactly. The wording therefore names the field and quotes
// the raw typed text.
TEST(DailyFineInputs, ValidationNamesTheField)
{
    struct Row
    {
        std::function<void(TDailyFineInputs &)> change;
        const char *message;
    };
    const auto price = [](const char *typed) {
        return [typed](TDailyFineInputs &in) { in.Price = QString::fromUtf8(typed); };
    };
    const auto rate = [](const char *typed) {
        return [typed](TDailyFineInputs &in) { in.KeyRate = QString::fromUtf8(typed); };
    };
    // Rows cover malformed numbers, a sign, zero and blank values, too many decimals (two for the
    // price, four for the rate), more than 15 significant digits, misplaced group blanks, missing
    // dates and bad excluded periods. The dot row shows a point is read as a decimal separator,
    // since it fails only on the digit count.
    const Row rows[] = {
        {price("много"),
         "«Цена договора»: «много» — это не число: пишутся цифры и одна десятичная запятая, например 12 500,50."},
        {price("1 000,00,5"),
         "«Цена договора»: «1 000,00,5» — это не число: пишутся цифры и одна десятичная запятая, например "
         "12 500,50."},
        {rate("7,5%"),
         "«Ключевая ставка»: «7,5%» — это не число: пишутся цифры и одна десятичная запятая, например 7,5."},
        // no document carries a negative or zero price, nor a negative rate
        {price("-1000000"), "«Цена договора»: «-1000000» — значение не может быть отрицательным."},
        {price("+1000000"), "«Цена договора»: «+1000000» — значение пишется без знака «+»."},
        {price("0,00"), "«Цена договора»: «0,00» — цена должна быть больше нуля."},
        {price("  "), "«Цена договора»: значение не указано."},
        {rate("-16"), "«Ключевая ставка»: «-16» — значение не может быть отрицательным."},
        // no rate, or what a look-up that got none leaves, claims nothing: refused
        {[](TDailyFineInputs &in) { in.KeyRate.clear(); }, kNoRate},
        {[](TDailyFineInputs &in) { in.KeyRate = QStringLiteral("   "); }, kNoRate},
        {[](TDailyFineInputs &in) { in.KeyRate = QStringLiteral("0"); }, kNoRate},
        {[](TDailyFineInputs &in) { in.KeyRate = QStringLiteral("0,0000"); }, kNoRate},
        // a figure finer than the field keeps is refused, never rounded unseen
        {price("1000000,00495"),
         "«Цена договора»: «1000000,00495» — не больше двух знаков после запятой (рубли и копейки)."},
        {price("1 000 000.001"),
         "«Цена договора»: «1 000 000.001» — не больше двух знаков после запятой (рубли и копейки)."},
        {price("99,999999"), "«Цена договора»: «99,999999» — не больше двух знаков после запятой (рубли и копейки)."},
        {price("100,00001"), "«Цена договора»: «100,00001» — не больше двух знаков после запятой (рубли и копейки)."},
        {rate("7,12345"), "«Ключевая ставка»: «7,12345» — не больше четырех знаков после запятой."},
        {rate("9,50004"), "«Ключевая ставка»: «9,50004» — не больше четырех знаков после запятой."},
        // more digits than the file keeps
        {price("12 345 678 901 234,56"),
         "«Цена договора»: «12 345 678 901 234,56» — не больше 15 значащих цифр: больше расчет не сохраняет точно."},
        // blanks between groups of three only
        {price("1 0 0 0 000"),
         "«Цена договора»: «1 0 0 0 000» — пробел ставится только между группами из трех цифр, например 1 000 000."},
        {rate("1 6"), "«Ключевая ставка»: «1 6» — пробел ставится только между группами из трех цифр, например "
                      "1 000 000."},
        {[](TDailyFineInputs &in) { in.ContractDate = QDate(); }, "Не указана дата передачи квартиры по договору."},
        {[](TDailyFineInputs &in) { in.ActualDate = QDate(); }, "Не указана дата фактической передачи квартиры."},
        {[](TDailyFineInputs &in) {
             // Filled keeps three periods, so this appended one is reported as row 4. Its finish
             // lies a day before its start.
             in.Periods.append({true, d("05.02.2021"), d("04.02.2021")});
         },
         "Исключаемый период в строке 4: дата окончания (04.02.2021) раньше даты начала (05.02.2021)."},
        {[](TDailyFineInputs &in) {
             // Replacing the whole list makes this the first row. A period with no start date is
             // refused even though its finish is set.
             in.Periods = {{true, QDate(), d("04.02.2021")}};
         },
         "Исключаемый период в строке 1: не указана дата начала периода."},
    };
    // SCOPED_TRACE labels any failure with the row's message. Filled is rebuilt for each row, so
    // no change carries over to the next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        TDailyFineInputs in = Filled();
        row.change(in);
        // Reaching ADD_FAILURE means the spoiled input was accepted. Catching only CalcError lets
        // any other exception fail the test instead.
        try {
            ValidatedInput(in);
            ADD_FAILURE() << "accepted";
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(row.message));
        }
    }
}

// ValidatedInput turns the typed strings into the calculator's Money and date values and passes
// the periods and the five-percent flag through unchanged.
TEST(DailyFineInputs, ValidInputsGiveTheCalculatorsInput)
{
    TDailyFineInputs in = Filled();
    // Ordinary spaces between groups and blanks around the figure are accepted; the parsed price
    // equals 5459694.12.
    in.Price = QStringLiteral(" 5 459 694,12 ");
    const TDailyFineInput calc = ValidatedInput(in);
    EXPECT_EQ(calc.Price, *Money::parse("5459694.12"));
    EXPECT_EQ(calc.KeyRate, *Money::parse("16"));
    // the delay starts the day after the contract date
    EXPECT_EQ(calc.Start, d("01.01.2026"));
    EXPECT_EQ(calc.Finish, d("04.08.2027"));
    EXPECT_EQ(calc.Periods, in.Periods);
    EXPECT_TRUE(calc.FivePercentLimit);
    // zeros after the kopecks change nothing
    in.Price = QStringLiteral("1000000,5000");
    in.KeyRate = QStringLiteral("7,2500");
    EXPECT_EQ(ValidatedInput(in).Price, *Money::parse("1000000.5"));
    EXPECT_EQ(ValidatedInput(in).KeyRate, *Money::parse("7.25"));
    // a price is never 0
    in.Price.clear();
    EXPECT_THROW(ValidatedInput(in), tv::CalcError);
}

// Fixture giving each file test its own QTemporaryDir, which is removed with the fixture. Path
// only joins a file name onto it, so rows writing the same name overwrite one file.
class DailyFineFileTest : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return FDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir FDir;
};

// Each row changes Filled and writes the inputs to params. It checks that the keys appear exactly
// as FileKeys lists them, in name and order. It then writes a real file, reads it back and
// requires inputs equal to the ones written.
TEST_F(DailyFineFileTest, RoundTripKeepsEveryInput)
{
    struct Row
    {
        const char *name;
        std::function<void(TDailyFineInputs &)> change;
    };
    const Row rows[] = {
        {"natural person", [](TDailyFineInputs &) {}},
        {"legal entity, payer's court",
         [](TDailyFineInputs &in) {
             in.LawStatus = kLegalEntity;
             in.OrgTitle = QStringLiteral("ООО \"Ромашка\"");
             in.SelectedCourt = 0;
             // A legal entity with only the payer's court filled: the two empty court texts must
             // come back empty, not dropped.
             in.CourtTexts = {QStringLiteral("Суд\nадрес"), QString(), QString()};
         }},
        {"object's court, hidden dates, no periods",
         [](TDailyFineInputs &in) {
             in.SelectedCourt = 2;
             in.ExclMode = true;
             in.ExclStart = d("03.04.2020");
             in.ExclFinish = d("01.01.2021");
             in.ExclStart2 = d("29.03.2022");
             in.ExclFinish2 = d("31.12.2022");
             in.Periods.clear();
             in.FivePercentLimit = false;
         }},
        {"courts of the look-up, typed and of unknown origin",
         [](TDailyFineInputs &in) {
             in.CourtTexts = {QStringLiteral("Судебный участок № 370\nМосква, ул. Судебная, 5"),
                              QStringLiteral("Суд, указанный вручную"), QStringLiteral("Суд из старого файла")};
             // Slot 0 holds what the look-up returned as four strings, including quotes inside an
             // address, and must return unchanged. Slot 2 is marked Unknown, and slot 1 stays
             // typed.
             in.CourtOrigins[0] = {TCourtSource::LookUp,
                                   {QStringLiteral("Судебный участок № 370"), QStringLiteral("Москва, ул. Судебная, 5"),
                                    QStringLiteral("Тверской районный суд"),
                                    QStringLiteral("Москва, \"Цветной\" б-р")}};
             in.CourtOrigins[2].source = TCourtSource::Unknown;
         }},
        {"figures that do not read are kept as typed",
         [](TDailyFineInputs &in) {
             // ReadInputs does not validate: an unreadable price and rate and an empty contract
             // date come back as typed, so a refused calculation can still be saved and reopened.
             in.Price = QStringLiteral("много");
             in.KeyRate = QStringLiteral("7,5%");
             in.ContractDate = QDate();
         }},
        {"the largest price the file keeps",
         [](TDailyFineInputs &in) {
             // Thirteen digits of roubles and two of kopecks make 15 significant digits, the most
             // the file keeps exactly. A rate with four decimals is the finest the rate field
             // allows.
             in.Price = QStringLiteral("9\u00A0999\u00A0999\u00A0999\u00A0999,99");
             in.KeyRate = QStringLiteral("7,1234");
         }},
    };
    // Every row writes and reads the same file name, so each read sees only that row's data.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TDailyFineInputs in = Filled();
        row.change(in);
        TCalcParams params;
        WriteInputs(in, params);
        QStringList names;
        for (const TCalcParam &p : params.Items())
            names << p.name;
        EXPECT_EQ(names, FileKeys());
        const QString path = Path("fine.tvx");
        TCalcFile::Write(path, kGuid, params);
        // Equality covers every field, so any key that is written but not read, or is read into
        // the wrong field, fails here.
        EXPECT_EQ(ReadInputs(TCalcFile::Read(path)), in);
    }
}

// A price the field refuses is kept as typed, never cut to the 15 digits the file keeps
// of a number nor rounded to kopecks when it is read back.
TEST_F(DailyFineFileTest, ARefusedPriceIsKeptAsTyped)
{
    // Each case gives the text typed, the value expected in the first param, and the price
    // ReadInputs returns after reopening.
    const struct
    {
        const char *typed, *stored, *reopened;
    } cases[] = {
        {"12345678901234,56", "12345678901234,56", "12\u00A0345\u00A0678\u00A0901\u00A0234,56"},
        {"100,00001", "100,00001", "100,00001"},
        {"99,999999", "99,999999", "99,999999"},
    };
    for (const auto &c : cases) {
        TDailyFineInputs in = Filled();
        in.Price = QString::fromUtf8(c.typed);
        TCalcParams params;
        WriteInputs(in, params);
        // Items()[0] is CALC_DGSUM, first in FileKeys. A refused price is stored in its typed form
        // with the comma, unlike an accepted price, which is stored as 5459694.12.
        EXPECT_EQ(params.Items()[0].value, QString::fromUtf8(c.stored));
        TCalcFile::Write(Path("long.tvx"), kGuid, params);
        const TDailyFineInputs read = ReadInputs(TCalcFile::Read(Path("long.tvx")));
        // The 14-digit price comes back with non-breaking group spaces, but all its digits and
        // kopecks are intact. The fractions beyond kopecks come back digit for digit.
        EXPECT_EQ(read.Price, QString::fromUtf8(c.reopened));
        // Reopened, each price is still refused by ValidatedInput, so the file never turns a bad
        // figure into an accepted one.
        EXPECT_THROW(ValidatedInput(read), tv::CalcError) << c.typed;
    }
}

// Twenty-eight keys in a fixed order. RoundTripKeepsEveryInput also requires WriteInputs to emit
// exactly these keys in this order.
TEST_F(DailyFineFileTest, FileKeysInTheirOrder)
{
    const QStringList expected = {"CALC_DGSUM",
                                  "CALC_KEYRATE",
                                  "CALC_PERIODOPT",
                                  "CALC_PERIODSTART",
                                  "CALC_PERIODFINISH",
                                  "CALC_EXCLMODE",
                                  "CALC_PERIODSTARTEXCL",
                                  "CALC_PERIODFINISHEXCL",
                                  "CALC_PERIODSTARTEXCL2",
                                  "CALC_PERIODFINISHEXCL2",
                                  "CALC_LAWSTATUS",
                                  "CALC_ORGTITLE",
                                  "CALC_PAYERLASTNAME",
                                  "CALC_PAYERFIRSTNAME",
                                  "CALC_PAYERMIDDLENAME",
                                  "CALC_PAYERADDRESS",
                                  "CALC_DEVTITLE",
                                  "CALC_OBJADDRESS",
                                  "CALC_COURTBYPAYER",
                                  "CALC_COURTBYDEV",
                                  "CALC_COURTBYOBJ",
                                  "CALC_COURTBYPAYERNAME",
                                  "CALC_COURTBYDEVNAME",
                                  "CALC_COURTBYOBJNAME",
                                  "CALC_PERCLIMIT",
                                  "CALC_JSONPERIODS",
                                  "CALC_RATECAPS",
                                  "CALC_COURTORIGINS"};
    EXPECT_EQ(FileKeys(), expected);
    // the stored forms
    TCalcParams params;
    WriteInputs(Filled(), params);
    std::map<QString, QString> values;
    for (const TCalcParam &p : params.Items())
        values[p.name] = p.value;
    // An accepted price is stored with a point and without group blanks.
    EXPECT_EQ(values["CALC_DGSUM"], QStringLiteral("5459694.12"));
    EXPECT_EQ(values["CALC_KEYRATE"], QStringLiteral("16"));
    // CALC_PERIODSTART keeps the contract date itself, not the first day of delay that
    // ValidatedInput derives from it.
    EXPECT_EQ(values["CALC_PERIODSTART"], QStringLiteral("31.12.2025"));
    // A natural person is stored as "1".
    EXPECT_EQ(values["CALC_LAWSTATUS"], QStringLiteral("1"));
    // The selected court is stored as one 0/1 flag per slot. With SelectedCourt 1, the payer's
    // flag is 0 and the developer's is 1.
    EXPECT_EQ(values["CALC_COURTBYPAYER"], QStringLiteral("0"));
    EXPECT_EQ(values["CALC_COURTBYDEV"], QStringLiteral("1"));
    EXPECT_EQ(values["CALC_PERCLIMIT"], QStringLiteral("1"));
    // Courts never marked otherwise are stored as typed, one JSON object per slot, in slot order.
    EXPECT_EQ(values["CALC_COURTORIGINS"],
              QStringLiteral(R"([{"source":"typed"},{"source":"typed"},{"source":"typed"}])"));
}

// A file written by the program before the inputs had a model of their own.
TEST_F(DailyFineFileTest, FileOfTheEarlierProgramReadsAsBefore)
{
    // TV_DAILYFINE_FIXTURES is a path macro; the file read here is a saved calculation for a
    // natural person.
    const TCalcFileContent file =
        TCalcFile::Read(QStringLiteral(TV_DAILYFINE_FIXTURES "/dailyfine_natural_person.tvx"));
    // written before the courts' origins: whose its courts are is not known
    TDailyFineInputs expected = Filled();
    for (TCourtOrigin &o : expected.CourtOrigins)
        o.source = TCourtSource::Unknown;
    // Apart from the court origins, which read as Unknown, the old file gives exactly the Filled
    // inputs.
    EXPECT_EQ(ReadInputs(file), expected);
    // The preview part of the file must still be present after reading.
    ASSERT_TRUE(file.PreviewContent.has_value());
    // written before the caps: it computes with the decrees' caps
    EXPECT_FALSE(file.HasValue(QStringLiteral("CALC_RATECAPS")));
    // With no CALC_RATECAPS key, RateCaps falls back to DefaultRateCaps.
    EXPECT_EQ(ReadInputs(file).RateCaps, DefaultRateCaps());
}

// A file holding a single key, whose value is not JSON, still reads without an exception.
TEST_F(DailyFineFileTest, MissingKeysReadAsANewCalculation)
{
    TCalcParams params;
    params.AddText(QStringLiteral("CALC_JSONPERIODS"), QStringLiteral("не JSON"));
    TCalcFile::Write(Path("old.tvx"), kGuid, params);
    const TDailyFineInputs in = ReadInputs(TCalcFile::Read(Path("old.tvx")));
    TDailyFineInputs expected;
    // A missing key rate reads as "0", unlike the empty string of a default TDailyFineInputs.
    // ValidatedInput refuses that value with kNoRate.
    expected.KeyRate = QStringLiteral("0");
    for (TCourtOrigin &o : expected.CourtOrigins)
        o.source = TCourtSource::Unknown;
    EXPECT_EQ(in, expected);
    // Unreadable period JSON gives DefaultPeriods rather than an empty list or an error.
    EXPECT_EQ(in.Periods, DefaultPeriods());
}

// The origins of the court fields: what the look-up gave at both levels comes back
// exactly; a list that is not three origins reads as not known.
TEST(CourtOrigins, StoredAndReadBack)
{
    // Origins default to typed. Here slot 1 is a look-up with an empty fourth string, and slot 2
    // is Unknown.
    TCourtOrigins origins;
    origins[1] = {TCourtSource::LookUp,
                  {QStringLiteral("Мировой судья судебного участка № 370"), QStringLiteral("Москва, ул. Судебная, 5"),
                   QStringLiteral("Тверской районный суд"), QString()}};
    origins[2].source = TCourtSource::Unknown;
    // The encoded text is ASCII only, yet the Cyrillic strings must decode unchanged, so non-ASCII
    // characters are written in escaped form.
    const QString text = EncodeCourtOrigins(origins);
    // JSON of ASCII only, as every list of the file
    for (QChar c : text)
        EXPECT_LT(c.unicode(), 128);
    EXPECT_EQ(DecodeCourtOrigins(text), origins);
    // Refused: empty text, an empty list, two entries, an unknown source word, a bare string
    // entry, and a single object not in a list. Each gives nullopt rather than defaults.
    for (const char *bad : {"", "[]", R"([{"source":"typed"},{"source":"typed"}])",
                            R"([{"source":"typed"},{"source":"typed"},{"source":"found"}])",
                            R"([{"source":"typed"},{"source":"typed"},"typed"])", "{\"source\":\"typed\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeCourtOrigins(QString::fromUtf8(bad)).has_value());
    }
}

// Builds every variable from the inputs, the validated input, the computed fine and the document
// context, then compares only the listed names.
TEST(DailyFineDocument, VariablesOfTheInputs)
{
    TDailyFineInputs in = Filled();
    in.FivePercentLimit = false;
    TDocumentContext context;
    // The instrumental short form is taken from the context as given, not built from the names.
    context.payerShortTP = QStringLiteral("Ивановым И.И.");
    context.developer =
        TDevRecordData{1, QStringLiteral("ООО \"СЗ Северный берег\" "), QStringLiteral("ИНН 7701234567 "),
                       QStringLiteral("ОГРН 1027700000001"), QStringLiteral("г. Москва, ул. Тверская, д. 1")};
    // The object's name, address and completion date feed Object, ObjectAddress and
    // ObjectCompleteDate. DeveloperAddress can only come from the developer record above, and the
    // trailing blanks of its parts are dropped.
    context.object = TObjRecordData{10, 1, QStringLiteral("ЖК «Берег», корпус 1"),
                                    QStringLiteral("г. Москва, ул. Лесная, д. 5"), d("10.03.2023")};
    const TDailyFineInput calc = ValidatedInput(in);
    // KeyRate is expected as 0,106666666666667, which is 16/150 to 15 decimal places with the last
    // digit rounded up. DailyRateValue shows the same ratio to four places, 0,1067.
    const TVariables vars = DocumentVariables(in, calc, CalculateFine(calc), context);
    // 01.01.2026 to 04.08.2027: 581 days; 5 459 694,12 × 581 × 16/150 % = 3 383 554,44
    const std::map<std::string, QString> expected = {
        {"Payer", QStringLiteral("Иванов Иван Иванович")},
        {"PayerShort", QStringLiteral("Иванов И.И.")},
        {"PayerShortTP", QStringLiteral("Ивановым И.И.")},
        // no line breaks inside «д. 1», «кв. 2», «№ 5» and the like
        {"PayerAddress", QStringLiteral("г.\u00a0Москва, ул.\u00a0Мира, д.\u00a01, кв.\u00a02")},
        {"PayerDetails",
         QStringLiteral("Иванов Иван Иванович, адрес: г.\u00a0Москва, ул.\u00a0Мира, д.\u00a01, кв.\u00a02.")},
        {"SignatureName", QStringLiteral("Иванов И.И.")},
        {"ContractSum", QStringLiteral("5\u00a0459\u00a0694,12")},
        {"KeyRateRaschet", QStringLiteral("16 × 1/150")},
        {"KeyRateBase", QStringLiteral("16")},
        {"KeyRate", QStringLiteral("0,106666666666667")},
        {"DailyRate", QStringLiteral("16\u00a0%\u00a0/\u00a0150")},
        {"DailyRateValue", QStringLiteral("≈\u00a00,1067\u00a0%")},
        // nor between «ИНН», «ОГРН» and their numbers
        {"DeveloperDetails", QStringLiteral("ООО \"СЗ Северный берег\", ИНН\u00a07701234567, ОГРН\u00a01027700000001, "
                                            "адрес: г.\u00a0Москва, ул.\u00a0Тверская, д.\u00a01.")},
        {"FineValue", QStringLiteral("3\u00a0383\u00a0554,44")},
        {"DateRangeFrom", QStringLiteral("01.01.2026")},
        {"DateRangeTo", QStringLiteral("04.08.2027")},
        {"DateRangeSummarySize", QStringLiteral("581")},
        {"CalcMethodName", QStringLiteral("На день фактического исполнения")},
        {"DeveloperCourt", QStringLiteral("Тверской районный суд г.\u00a0Москвы")},
        {"DeveloperCourtAddress", QStringLiteral("Москва, ул.\u00a0Цветной бульвар, 25А")},
        {"Developer", QStringLiteral("ООО \"СЗ Северный берег\"")},
        {"DeveloperInn", QStringLiteral("ИНН\u00a07701234567")},
        {"DeveloperOgrn", QStringLiteral("ОГРН\u00a01027700000001")},
        {"DeveloperAddress", QStringLiteral("г.\u00a0Москва, ул.\u00a0Тверская, д.\u00a01")},
        {"Object", QStringLiteral("ЖК «Берег», корпус 1")},
        {"ObjectCompleteDate", QStringLiteral("10.03.2023")},
        {"ObjectAddress", QStringLiteral("г.\u00a0Москва, ул.\u00a0Лесная, д.\u00a05")},
    };
    // Extra variables in vars are ignored, and each missing one shows as "<missing>".
    for (const auto &[name, value] : expected)
        EXPECT_EQ(Var(vars, name.c_str()), value) << name;
}

// Checks PayerName, PayerShort and PayerDeclined for natural persons with some names absent and
// for a legal entity.
TEST(DailyFineDocument, PayerForms)
{
    struct Row
    {
        int status;
        const char *org, *last, *first, *middle;
        const char *payer, *shortName;
        bool declined;
    };
    // Initials come from the first name, or from the middle name when the first is empty. A
    // lowercase first name keeps its case in the full name but gives a capital initial. In these
    // rows, declined is true just where the last and first names are both given. A legal entity's
    // trimmed title serves as both forms, and its personal names are ignored.
    const Row rows[] = {
        {kNaturalPerson, "", "Иванов", "Иван", "Иванович", "Иванов Иван Иванович", "Иванов И.И.", true},
        {kNaturalPerson, "", "Иванова", "мария", "", "Иванова мария", "Иванова М.", true},
        {kNaturalPerson, "", "Сидоров", "", "Сидорович", "Сидоров Сидорович", "Сидоров С.", false},
        {kNaturalPerson, "", "", "Иван", "", "Иван", "И.", false},
        {kLegalEntity, " ООО \"Ромашка\" ", "Иванов", "Иван", "", "ООО \"Ромашка\"", "ООО \"Ромашка\"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.payer);
        TDailyFineInputs in;
        in.LawStatus = row.status;
        in.OrgTitle = QString::fromUtf8(row.org);
        in.LastName = QString::fromUtf8(row.last);
        in.FirstName = QString::fromUtf8(row.first);
        in.MiddleName = QString::fromUtf8(row.middle);
        EXPECT_EQ(PayerName(in), QString::fromUtf8(row.payer));
        EXPECT_EQ(PayerShort(in), QString::fromUtf8(row.shortName));
        EXPECT_EQ(PayerDeclined(in), row.declined);
    }
}

// SplitCourtText trims lines and skips blank ones. The first line becomes the name, and the others
// are joined into one address line. A single line gives an empty address, and empty or blank text
// gives both fields empty.
TEST(DailyFineDocument, CourtTextsSplitIntoNameAndAddress)
{
    struct Row
    {
        const char *text, *name, *address;
    };
    const Row rows[] = {
        {"Тверской районный суд\nМосква, ул. Цветной бульвар, 25А", "Тверской районный суд",
         "Москва, ул. Цветной бульвар, 25А"},
        {"  Мировой судья участка № 5  \n\n г. Москва,\nул. Судебная, 5 ", "Мировой судья участка № 5",
         "г. Москва, ул. Судебная, 5"},
        {"Тверской районный суд", "Тверской районный суд", ""},
        {"", "", ""},
        {"\n\n", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const TCourtText court = SplitCourtText(QString::fromUtf8(row.text));
        EXPECT_EQ(court.name, QString::fromUtf8(row.name));
        EXPECT_EQ(court.address, QString::fromUtf8(row.address));
    }
    // JoinCourtText followed by SplitCourtText returns the name and address unchanged.
    const TCourtText back = SplitCourtText(JoinCourtText(QStringLiteral("Суд"), QStringLiteral("Адрес")));
    EXPECT_EQ(back.name, QStringLiteral("Суд"));
    EXPECT_EQ(back.address, QStringLiteral("Адрес"));
}

// Periods are stored as JSON under an FDBS envelope, with yyyyMMdd date strings and the used flag
// as 1 or 0. The output must be ASCII only.
TEST(ExcludedPeriods, ExcludedPeriodsAreEightDigitDatesInTheStorageEnvelope)
{
    const QList<TExcludedPeriod> periods = {
        {true, QDate(2020, 4, 3), QDate(2021, 1, 1)},
        {false, QDate(2022, 3, 29), QDate(2022, 12, 31)},
    };
    const QString json = EncodeExcludedPeriods(periods);
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\"FDBS\":{\"Version\":")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"fStart\":\"20200403\"")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"fFinish\":\"20210101\"")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"fUsed\":1")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"fUsed\":0")));
    for (QChar c : json)
        ASSERT_LT(c.unicode(), 128) << "not ASCII";

    // Decoding the encoded list returns the same periods, flags included.
    const auto back = DecodeExcludedPeriods(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, periods);

    // An empty list encodes to a valid table and decodes to an empty list, which differs from the
    // nullopt given for refused text.
    const auto none = DecodeExcludedPeriods(EncodeExcludedPeriods({}));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

TEST(ExcludedPeriods, TextThatIsNoPeriodTableIsRefused)
{
    // Refused: empty text, non-JSON, a bare list or object, an FDBS value that is not an object,
    // and a table whose start date has only four digits.
    for (const char *text :
         {"", "not json", "[]", "{}", "{\"FDBS\":1}",
          "{\"FDBS\":{\"Version\":15,\"Manager\":{\"TableList\":[{\"RowList\":"
          "[{\"RowID\":0,\"Original\":{\"fUsed\":1,\"fStart\":\"2020\",\"fFinish\":\"20210101\"}}]}]}}}"})
        EXPECT_FALSE(DecodeExcludedPeriods(QString::fromUtf8(text)).has_value()) << text;
}

// When a row carries both Original and Current, Current wins. A row whose RowState is Deleted is
// left out.
TEST(ExcludedPeriods, EditedRowsReadTheirCurrentValues)
{
    const QString json =
        QStringLiteral("{\"FDBS\":{\"Version\":15,\"Manager\":{\"TableList\":[{\"RowList\":["
                       "{\"RowID\":0,\"Original\":{\"fUsed\":1,\"fStart\":\"20200403\",\"fFinish\":\"20210101\"},"
                       "\"Current\":{\"fUsed\":0,\"fStart\":\"20200405\",\"fFinish\":\"20210101\"}},"
                       "{\"RowID\":1,\"RowState\":\"Deleted\",\"Original\":{\"fUsed\":1,\"fStart\":\"20220101\","
                       "\"fFinish\":\"20220102\"}}"
                       "]}]}}}");
    const auto rows = DecodeExcludedPeriods(json);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    // Only the edited row survives, with its Current flag 0 and its Current start date.
    EXPECT_EQ(rows->at(0), (TExcludedPeriod{false, QDate(2020, 4, 5), QDate(2021, 1, 1)}));
}

TEST(DailyFineDocument, TablesOfTheRatesTheLimitAndTheObject)
{
    TDailyFineInputs in;
    in.Price = QStringLiteral("5000000");
    in.KeyRate = QStringLiteral("16");
    in.ContractDate = d("30.06.2023");
    in.ActualDate = d("15.01.2026");
    in.FivePercentLimit = true;
    TDocumentContext context;
    // The object record here has an address only, so ObjectLine lists just the address.
    context.object = TObjRecordData{10, 1, QString(), QStringLiteral("г. Москва, ул. Лесная, д. 5"), QDate()};
    TDailyFineInput calc = ValidatedInput(in);
    QList<TDocumentTable> tables = DocumentTables(in, calc, CalculateFine(calc), context);
    // byName is not cleared between calls, so a later call that omitted a table would leave the
    // earlier rows in place. The empty-row expectations below therefore also show that every table
    // is returned each time.
    std::map<QString, TDocumentTable> byName;
    for (const TDocumentTable &t : tables)
        byName[t.name] = t;
    // When a cap applies, the fine splits into Parts rows and the single-rate table stays empty.
    EXPECT_TRUE(byName["OneRate"].rows.isEmpty());
    // The first part applies the 7.5 % cap: 5 000 000 × 265 × 7.5 % / 150 = 662 500,00. The daily
    // rate 7,5 % / 150 is shown as 0,05 %.
    ASSERT_EQ(byName["Parts"].rows.size(), 2);
    EXPECT_EQ(
        byName["Parts"].rows[0],
        (QStringList{QStringLiteral("с 01.07.2023 по 21.03.2024"), QStringLiteral("265"), QStringLiteral("7,5"),
                     QStringLiteral("ставка не выше 7,5\u00a0% годовых, постановление Правительства РФ от "
                                    "18.03.2024 №\u00a0326"),
                     QStringLiteral("7,5\u00a0%\u00a0/\u00a0150 (0,05\u00a0%)"),
                     QStringLiteral("5\u00a0000\u00a0000,00 × 265 × 7,5\u00a0%\u00a0/\u00a0150 = 662\u00a0500,00"),
                     QStringLiteral("662\u00a0500,00")}));
    EXPECT_EQ(byName["Parts"].rows[1].at(3), QStringLiteral("ключевая ставка ЦБ РФ 16\u00a0% годовых"));
    // The second part runs at the full 16 %: 80 000,00 equals 5 000 000 × 15 × 16 % / 150, so it
    // covers 15 days.
    EXPECT_EQ(byName["Parts"].rows[1].at(6), QStringLiteral("80\u00a0000,00"));
    // Limit shows the parts' total, 662 500 + 80 000 = 742 500,00, beside 250 000,00, which is 5 %
    // of the 5 000 000 price.
    EXPECT_EQ(byName["Limit"].rows,
              (QList<QStringList>{{QStringLiteral("742\u00a0500,00"), QStringLiteral("250\u00a0000,00")}}));
    // an object without a name or a completion date: only what is known
    EXPECT_EQ(byName["ObjectLine"].rows,
              (QList<QStringList>{{QStringLiteral("адрес: г.\u00a0Москва, ул.\u00a0Лесная, д.\u00a05.")}}));

    // no cap bites, the limit is not reached, no object: one rate, nothing else
    in.ContractDate = d("31.12.2025");
    // Second call: a short delay with no cap and no object record.
    in.ActualDate = d("31.01.2026");
    // With no record and an empty typed object address, ObjectLine comes back empty.
    context.object.reset();
    calc = ValidatedInput(in);
    tables = DocumentTables(in, calc, CalculateFine(calc), context);
    for (const TDocumentTable &t : tables)
        byName[t.name] = t;
    // One rate over the whole delay: 5 000 000 × 31 × 16 % / 150 = 165 333,33, rounded to kopecks.
    EXPECT_EQ(byName["OneRate"].rows,
              (QList<QStringList>{
                  {QStringLiteral("31"),
                   QStringLiteral("5\u00a0000\u00a0000,00 × 31 × 16\u00a0%\u00a0/\u00a0150 = 165\u00a0333,33")}}));
    EXPECT_TRUE(byName["Parts"].rows.isEmpty());
    EXPECT_TRUE(byName["Limit"].rows.isEmpty());
    EXPECT_TRUE(byName["ObjectLine"].rows.isEmpty());
    // an object typed by hand: as typed
    in.ObjAddress = QStringLiteral("ЖК «Новый», г. Москва");
    // The typed object address is used when context.object is empty. calc is reused because only
    // the object changed.
    tables = DocumentTables(in, calc, CalculateFine(calc), context);
    for (const TDocumentTable &t : tables)
        byName[t.name] = t;
    // The typed text gains a non-breaking space after «г.» and a final point.
    EXPECT_EQ(byName["ObjectLine"].rows, (QList<QStringList>{{QStringLiteral("ЖК «Новый», г.\u00a0Москва.")}}));
}
