// The inputs of a housing-penalty calculation without a window: what is refused and
// why, the file kept by an earlier version read as it was written, and amounts taken
// from received JSON.

#include "frames/hcpenalties/HCPenaltiesFile.h"
#include "frames/hcpenalties/HCPenaltiesInputs.h"
#include "frames/hcpenalties/TarvPackage.h"

#include "HCTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Builds one operation row with a fresh guid and service type 0; debt and pay are optional, so
// either may be left out.
TOperationRow Row(QDate date, std::optional<Money> debt, std::optional<Money> pay, const QString &part)
{
    TOperationRow r;
    r.guid = NewGuid();
    r.date = date;
    r.debt = debt;
    r.pay = pay;
    r.part = part;
    r.srvcType = 0;
    return r;
}

THCPenaltiesInputs Premises(const QList<TOperationRow> &rows)
{
    // The mode is set explicitly after Defaults, so each case starts in premises mode whatever
    // Defaults picks.
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    // The single premise bears the name that every expected row message quotes, and an empty
    // address.
    in.premises = {{NewGuid(), QStringLiteral("Квартира 5"), QString(), rows}};
    return in;
}

// A missing key and a NULL value both come back as an empty string, so the two cannot be told
// apart by the caller.
QString ParamOf(SQLite::Database &db, const QString &key)
{
    SQLite::Statement q(db, "SELECT PARAM_VALUE FROM CALC_PARAMS WHERE PARAM_NAME = ?");
    q.bind(1, key.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return QString();
    return QString::fromStdString(q.getColumn(0).getString());
}

// Each operation becomes one string of its seven columns, each followed by "|", and rows are
// ordered by GUID and then DK so that two files can be compared whatever order they were written
// in.
std::vector<std::string> Operations(SQLite::Database &db)
{
    std::vector<std::string> rows;
    SQLite::Statement q(db, "SELECT GUID, OPERATION_DATE, AMOUNT, DK, PART, CALC_OBJECT_GUID, SRVC_TYPE "
                            "FROM CALC_OPERATIONS ORDER BY GUID, DK");
    while (q.executeStep()) {
        std::string r;
        // Seven is the number of columns in the SELECT above; adding a column means changing both.
        for (int i = 0; i < 7; ++i)
            r += q.getColumn(i).getString() + "|";
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST(HCInputs, ValidationNamesTheField)
{
    const Money m100 = Money::fromRoubles(100);
    const QDate d(2021, 1, 10);
    // fastSum builds a change that switches to fast mode and puts the given text into the sum
    // field as if typed.
    const auto fastSum = [](const char *typed) {
        return [typed](THCPenaltiesInputs &in) {
            in.mode = THCMode::Fast;
            in.fastSum = QString::fromUtf8(typed);
        };
    };
    // customRate builds a change that selects the custom rate and puts the given text into the
    // rate field, since the typed rate is checked only when the custom rate is chosen.
    const auto customRate = [](const char *typed) {
        return [typed](THCPenaltiesInputs &in) {
            in.params.rate = kRateCustom;
            in.customRate = QString::fromUtf8(typed);
        };
    };
    // The tail shared by every refusal of a sum with too many decimal places.
    const char *const places = "не больше двух знаков после запятой (рубли и копейки).";
    struct Case
    {
        const char *name;
        std::function<void(THCPenaltiesInputs &)> change;
        QString says; // empty: accepted
    } cases[] = {
        {"fast, a sum and a date", fastSum("15 000,50"), ""},
        {"fast, the largest sum the file keeps", fastSum("9 999 999 999 999,99"), ""},
        // a debt of nothing has no penalty to claim
        {"fast, the new calculation's zero sum", [](THCPenaltiesInputs &in) { in.mode = THCMode::Fast; },
         "«Сумма долга»: «0» — сумма должна быть больше нуля."},
        // read as typed, never rounded first and checked after
        {"fast, a fraction of a kopeck", fastSum("1000,005"), QStringLiteral("«Сумма долга»: «1000,005» — ") + places},
        {"fast, 99,999999", fastSum("99,999999"), QStringLiteral("«Сумма долга»: «99,999999» — ") + places},
        {"fast, 100,00001", fastSum("100,00001"), QStringLiteral("«Сумма долга»: «100,00001» — ") + places},
        {"fast, 0,00004", fastSum("0,00004"), QStringLiteral("«Сумма долга»: «0,00004» — ") + places},
        {"fast, more digits than the file keeps", fastSum("12 345 678 901 234,56"),
         "«Сумма долга»: «12 345 678 901 234,56» — не больше 15 значащих цифр: больше расчет не сохраняет точно."},
        {"fast, stray blanks", fastSum("1 0 0 0"),
         "«Сумма долга»: «1 0 0 0» — пробел ставится только между группами из трех цифр, например 1 000 000."},
        {"fast, negative sum", fastSum("-1"), "«Сумма долга»: «-1» — значение не может быть отрицательным."},
        {"fast, a plus sign", fastSum("+1"), "«Сумма долга»: «+1» — значение пишется без знака «+»."},
        {"fast, sum no number", fastSum("сто"),
         "«Сумма долга»: «сто» — это не число: пишутся цифры и одна десятичная запятая, например 12 500,50."},
        {"fast, no sum", fastSum(" "), "«Сумма долга»: значение не указано."},
        {"fast, no date",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastFrom = QDate();
         },
         "Укажите дату в поле «Дата возникновения долга»."},
        {"premises, defaults", [](THCPenaltiesInputs &) {}, ""},
        {"premises, no stop date", [](THCPenaltiesInputs &in) { in.params.stop = QDate(); },
         "Укажите конечную дату расчета."},
        {"premises, given date missing", [](THCPenaltiesInputs &in) { in.params.rate = kRateExactDate; },
         "Укажите дату, на которую применяется ставка."},
        {"premises, custom rate no number", customRate("9,5%"),
         "«Значение ставки»: «9,5%» — это не число: пишутся цифры и одна десятичная запятая, например 7,5."},
        {"premises, custom rate ignored for other rates",
         [](THCPenaltiesInputs &in) { in.customRate = QStringLiteral("x"); }, ""},
        {"premises, custom rate negative", customRate("-9,5"),
         "«Значение ставки»: «-9,5» — значение не может быть отрицательным."},
        {"premises, custom rate zero", customRate("0"), "«Значение ставки»: «0» — ставка должна быть больше нуля."},
        {"premises, custom rate to four places", customRate("7,1255"), ""},
        {"premises, custom rate finer than four places", customRate("9,50004"),
         "«Значение ставки»: «9,50004» — не больше четырех знаков после запятой."},
        {"premises, a row without a share",
         [d, m100](THCPenaltiesInputs &in) { in.premises[0].rows.push_back(Row(d, m100, {}, QString())); },
         "Помещение «Квартира 5», запись от 10.01.2021: Запись не может содержать пустые значения."},
        {"premises, a row without a date",
         [m100](THCPenaltiesInputs &in) { in.premises[0].rows.push_back(Row(QDate(), m100, {}, "1/1")); },
         "Помещение «Квартира 5», запись от : Запись не может содержать пустые значения."},
    };
    // every amount and share of a row, by the field it stands in: rows of files, statements
    // and packages are held to what a typed row is
    const struct
    {
        // Each row is checked both on its own and inside a full set of inputs, where the same
        // message must appear after the premise and row prefix.
        std::optional<Money> debt, pay;
        const char *part;
        const char *says; // empty: accepted
    } rows[] = {
        {Money::fromRoubles(-100), {}, "1/1", "«Начислено»: «-100» — значение не может быть отрицательным."},
        {{}, *Money::parse("-0,01"), "1/1", "«Оплачено»: «-0,01» — значение не может быть отрицательным."},
        {*Money::parse("100,005"),
         {},
         "1/1",
         "«Начислено»: «100,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {{},
         *Money::parse("0,0001"),
         "1/1",
         "«Оплачено»: «0,0001» — не больше двух знаков после запятой (рубли и копейки)."},
        {*Money::parse("12345678901234,56"),
         {},
         "1/1",
         "«Начислено»: «12345678901234,56» — не больше 15 значащих цифр: больше расчет не сохраняет точно."},
        {*Money::parse("7036874417766,41"), {}, "1/1", ""},
        {Money(), {}, "1/1", ""}, // a month of nothing accrued, as statements list it
        // a share is a whole fraction of digits, read as a whole
        {m100, {}, "1/2", ""},
        {m100, {}, "12/12", ""},
        {m100, {}, "099/100", ""},
        {m100, {}, " 1/3 ", ""},
        {m100, {}, "-1/2", "«Доля»: «-1/2» — доля не может быть отрицательной."},
        {m100, {}, "\u22121/2", "«Доля»: «\u22121/2» — доля не может быть отрицательной."},
        {m100, {}, "0/1", "«Доля»: «0/1» — доля должна быть больше нуля."},
        {m100, {}, "000/12", "«Доля»: «000/12» — доля должна быть больше нуля."},
        {m100, {}, "1/0", "«Доля»: «1/0» — знаменатель доли не может быть равен нулю."},
        {m100, {}, "3/2", "«Доля»: «3/2» — доля не может быть больше 1/1."},
        {m100,
         {},
         "1000000000000000001/1000000000000000000",
         "«Доля»: «1000000000000000001/1000000000000000000» — доля не может быть больше 1/1."},
        {m100, {}, "1/2/3", "«Доля»: «1/2/3» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "x1/2", "«Доля»: «x1/2» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "1/3,5", "«Доля»: «1/3,5» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "1/2 и 1/3", "«Доля»: «1/2 и 1/3» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "1/2\uFFFD", "«Доля»: «1/2\uFFFD» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "доля 1/3", "«Доля»: «доля 1/3» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "1 / 2", "«Доля»: «1 / 2» — доля пишется дробью N/M из цифр, например 1/2."},
        {m100, {}, "\u0661/\u0662", "«Доля»: «\u0661/\u0662» — доля пишется дробью N/M из цифр, например 1/2."},
    };
    // The row dated the 10th of January 2021 is the only row of its premise, so the prefix built
    // from that date is the one expected whenever the row is refused.
    for (const auto &r : rows) {
        TOperationRow row = Row(d, r.debt, r.pay, QString::fromUtf8(r.part));
        EXPECT_EQ(ValidateRow(row), QString::fromUtf8(r.says)) << r.part;
        const THCPenaltiesInputs in = Premises({row});
        const QString why = ValidateInputs(in, in.premises);
        // An empty message means the row is accepted, and then the whole inputs must validate
        // without error too.
        EXPECT_EQ(why,
                  *r.says ? QStringLiteral("Помещение «Квартира 5», запись от 10.01.2021: ") + QString::fromUtf8(r.says)
                          : QString())
            << r.part;
    }
    for (const Case &c : cases) {
        // Every case starts from one valid row of 100 roubles with the full share 1/1, so a
        // refusal can only come from the change the case makes.
        THCPenaltiesInputs in = Premises({Row(d, m100, {}, QStringLiteral("1/1"))});
        c.change(in);
        EXPECT_EQ(ValidateInputs(in, in.premises), c.says) << c.name;
    }
}

TEST(HCInputs, WaitTextNamesThePremise)
{
    // The wait text quotes the premise name in guillemets and ends in an ellipsis character.
    EXPECT_EQ(PremiseWaitText(QStringLiteral("Квартира 5")), QStringLiteral("Расчет по помещению «Квартира 5»…"));
}

// A file written by the program before the inputs became a model reads as it was
// written, and writing what was read gives the same keys and rows.
TEST(HCInputs, FileOfTheEarlierVersionReadsAndWritesTheSame)
{
    // The fixture is opened read-only, so nothing done in this test can change the file every
    // later run compares against.
    const QString fixture = QStringLiteral(TV_HC_FIXTURE_DIR "two_premises.tvx");
    SQLite::Database old(fixture.toStdString(), SQLite::OPEN_READONLY);
    // ParamsFromFile asks for each parameter through the given lookup, which here reads
    // CALC_PARAMS of the fixture, and starts from the defaults for values the file does not
    // override.
    const TCalcParamsData params = ParamsFromFile([&](const QString &key) { return ParamOf(old, key); },
                                                  TCalcParamsData::Defaults(QDate(2024, 6, 1)));
    // Each expected value is what the fixture stores; comparing the whole struct also catches any
    // parameter read into the wrong field.
    TCalcParamsData expected;
    expected.type = 2;
    expected.correctDebtDates = true;
    expected.rate = kRateCustom;
    expected.customRate = *Money::parse("9.5");
    expected.method = 1;
    expected.stop = QDate(2024, 5, 31);
    expected.zeroPenalty = true;
    expected.zeroStart = QDate(2020, 4, 6);
    expected.zeroStop = QDate(2021, 1, 1);
    expected.statuteOfLimit = QDate(2021, 1, 1);
    expected.specialRate = false;
    EXPECT_EQ(params, expected);

    // ReadPremises is expected to keep the premises and their rows in the order the file holds
    // them, since the checks below index them by position.
    const QList<TPremise> premises = ReadPremises(old);
    ASSERT_EQ(premises.size(), 2);
    EXPECT_EQ(premises[0].name, QStringLiteral("Квартира 5"));
    EXPECT_EQ(premises[0].address, QStringLiteral("г. Москва, ул. Мира, д. 1, кв. 5"));
    ASSERT_EQ(premises[0].rows.size(), 2);
    EXPECT_EQ(premises[0].rows[0].debt, *Money::parse("1234.56"));
    EXPECT_EQ(premises[0].rows[1].pay, *Money::parse("500.5"));
    EXPECT_EQ(premises[0].rows[1].part, QStringLiteral("1/2"));
    EXPECT_EQ(premises[0].rows[1].srvcType, 1);
    EXPECT_EQ(premises[1].name, QStringLiteral("Кладовая"));
    ASSERT_EQ(premises[1].rows.size(), 1);
    EXPECT_EQ(premises[1].rows[0].debt, *Money::parse("99999.99"));
    EXPECT_EQ(premises[1].rows[0].date, QDate(2020, 12, 1));

    // The temporary directory and the new file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.tvx"));
    SQLite::Database again(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The schema must be applied before anything is inserted, or the INSERTs below would find no
    // CALC_PARAMS table.
    QFile schema(QStringLiteral(TV_CALC_FILE_SCHEMA));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    again.exec(schema.readAll().toStdString());
    SQLite::Statement put(again, "INSERT INTO CALC_PARAMS (PARAM_NAME, PARAM_VALUE) VALUES (?, ?)");
    // Each written key and text is also compared with the text the fixture holds under the same
    // key, so the round trip must reproduce the stored text exactly, not just an equal value.
    for (const auto &[key, text] : ParamsToFile(params)) {
        // Resetting lets the one prepared statement be rebound and run again for every parameter.
        put.reset();
        put.bind(1, key.toStdString());
        put.bind(2, text.toStdString());
        put.exec();
        EXPECT_EQ(text, ParamOf(old, key)) << key.toStdString();
    }
    WritePremises(again, premises);
    // Both sides are read through Operations, sorted by GUID and DK, so rows written in a
    // different order still compare equal while any changed column does not.
    EXPECT_EQ(Operations(again), Operations(old));
}

// JsonMoney must either give the exact amount or refuse; an integer past the range of a 64-bit
// type, an exponent, a bool, null or an array is refused rather than turned into some other
// number.
TEST(HCInputs, AmountsFromReceivedJsonAreNeverWrapped)
{
    struct Case
    {
        const char *json;
        bool comma;
        // The expected amount is parsed with Money::parse, so a point is its decimal separator
        // here.
        const char *amount; // null: refused
    } cases[] = {
        {"1234.56", false, "1234.56"},
        {"100000", false, "100000"},
        {"\"1234.5\"", false, "1234.5"},
        {"\"1234,5\"", false, nullptr},
        {"\"1234,5\"", true, "1234.5"},
        {"18446744073709551615", true, nullptr},
        {"9223372036854775807", true, nullptr},
        {"-9223372036854775808", true, nullptr},
        {"1e300", true, nullptr},
        {"\"99999999999999999999\"", true, nullptr},
        {"true", true, nullptr},
        {"null", true, nullptr},
        {"[1]", true, nullptr},
        {"-5", true, "-5"},
    };
    for (const Case &c : cases) {
        // Every case is valid JSON, so any refusal comes from JsonMoney and not from the parser.
        const std::optional<Money> m = JsonMoney(nlohmann::json::parse(c.json), c.comma);
        if (c.amount) {
            ASSERT_TRUE(m.has_value()) << c.json;
            EXPECT_EQ(*m, *Money::parse(c.amount)) << c.json;
        } else {
            EXPECT_FALSE(m.has_value()) << c.json << " read as " << m->toPlainString();
        }
    }
}

// Reading and writing stay linear: 20 000 premises of one debtor from a package, and a
// file of 20 000 premises written and read back.
TEST(HCInputs, PremisesUpToTheLimitAreReadAndWrittenAndMoreAreRefused)
{
    // Every entry repeats the same name and debtor account with one debt of 1 rouble, so
    // TarvDebtors finds a single debtor and each entry becomes one premise of that debtor.
    auto package = [](int premises) {
        std::string text = "[";
        for (int p = 0; p < premises; ++p)
            text += std::string(p ? "," : "") +
                    R"({"name":"Иванов","debtor_account":"1001","debts":[{"debt_date":"2021-01-10","amount":1}]})";
        return nlohmann::json::parse(text + "]");
    };
    // Exactly the limit must still be accepted by the import, the writer and the reader.
    const nlohmann::json data = package(kMaxPremises);
    const QList<TTarvDebtor> debtors = TarvDebtors(data);
    ASSERT_EQ(debtors.size(), 1);
    const TTarvImport im = ImportTarvDebtor(data, debtors[0], TCalcParamsData::Defaults(QDate(2024, 6, 1)));
    ASSERT_EQ(im.premises.size(), kMaxPremises);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.tvx"));
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    QFile schema(QStringLiteral(TV_CALC_FILE_SCHEMA));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    db.exec(schema.readAll().toStdString());
    {
        // All premises are written in one transaction and committed before being read back, so the
        // read sees every row.
        SQLite::Transaction t(db);
        WritePremises(db, im.premises);
        t.commit();
    }
    const QList<TPremise> back = ReadPremises(db);
    ASSERT_EQ(back.size(), kMaxPremises);
    // Matching the guid of the last premise shows the read keeps the written order and loses
    // nothing at the end.
    EXPECT_EQ(back.last().guid, im.premises.last().guid);
    ASSERT_EQ(back.last().rows.size(), 1);
    EXPECT_EQ(back.last().rows[0].debt, Money::fromRoubles(1));

    // one more is refused by the import and the writer alike, naming the limit
    const nlohmann::json over = package(kMaxPremises + 1);
    // One entry past the limit must make the import throw THCError; reaching the next line means
    // it did not.
    try {
        ImportTarvDebtor(over, TarvDebtors(over)[0], TCalcParamsData::Defaults(QDate(2024, 6, 1)));
        ADD_FAILURE() << "imported past the limit";
    } catch (const THCError &e) {
        // Only the phrase naming the limit is checked, not the whole message.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("не больше 1\u00a0000 помещений")))
            << e.Message().toStdString();
    }
    // The extra premise is a copy of the first, so the list is one over the limit while every
    // premise in it is otherwise valid.
    QList<TPremise> more = im.premises;
    more.push_back(im.premises.first());
    // The transaction is never committed; SQLiteCpp rolls it back when it is destroyed, so
    // whatever the refused write managed to insert is discarded.
    SQLite::Transaction t(db);
    EXPECT_THROW(WritePremises(db, more), THCError);
}

// WithCase takes the current inputs and the parameters and premises read from a case, and must
// replace only those, along with the mode and the typed rate that depends on the parameters.
TEST(HCInputs, ACaseReadReplacesParametersAndPremisesOnly)
{
    THCPenaltiesInputs fast = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    fast.fastFrom = QDate(2023, 1, 1);
    fast.fastSum = QStringLiteral("500");
    fast.customRate = QStringLiteral("9,5");
    // The fast inputs get a premise list of their own, so that WithCase replacing it is visible.
    fast.premises = Premises({Row(QDate(2024, 1, 1), Money::fromRoubles(1), {}, QStringLiteral("1/1"))}).premises;
    TCalcParamsData params = TCalcParamsData::Defaults(QDate(2020, 2, 2));
    // A changed method makes the new parameters differ from the defaults that fast already holds.
    params.method = 1;
    const QList<TPremise> premises =
        Premises({Row(QDate(2024, 2, 1), Money::fromRoubles(2), {}, QStringLiteral("1/2"))}).premises;
    const THCPenaltiesInputs in = WithCase(fast, params, premises);
    // Reading a case always switches to premises mode, even from fast mode.
    EXPECT_EQ(in.mode, THCMode::Premises);
    EXPECT_EQ(in.params, params);
    EXPECT_EQ(in.premises, premises);
    // The fast-mode date and sum are left as they were typed.
    EXPECT_EQ(in.fastFrom, fast.fastFrom);
    EXPECT_EQ(in.fastSum, fast.fastSum);
    // the typed rate follows the parameters read
    EXPECT_EQ(in.customRate, QStringLiteral("0"));
    // Passing an empty list still replaces the premises, leaving none, rather than keeping those
    // already there.
    EXPECT_EQ(WithCase(in, fast.params, {}).premises, QList<TPremise>{});
}
