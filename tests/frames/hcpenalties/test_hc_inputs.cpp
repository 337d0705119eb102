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
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    in.premises = {{NewGuid(), QStringLiteral("Квартира 5"), QString(), rows}};
    return in;
}

QString ParamOf(SQLite::Database &db, const QString &key)
{
    SQLite::Statement q(db, "SELECT PARAM_VALUE FROM CALC_PARAMS WHERE PARAM_NAME = ?");
    q.bind(1, key.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return QString();
    return QString::fromStdString(q.getColumn(0).getString());
}

std::vector<std::string> Operations(SQLite::Database &db)
{
    std::vector<std::string> rows;
    SQLite::Statement q(db, "SELECT GUID, OPERATION_DATE, AMOUNT, DK, PART, CALC_OBJECT_GUID, SRVC_TYPE "
                            "FROM CALC_OPERATIONS ORDER BY GUID, DK");
    while (q.executeStep()) {
        std::string r;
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
    struct Case
    {
        const char *name;
        std::function<void(THCPenaltiesInputs &)> change;
        const char *says; // empty: accepted
    } cases[] = {
        {"fast, a sum and a date",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastSum = Money::fromKopecks(1500050);
         },
         ""},
        // a debt of nothing has no penalty to claim
        {"fast, the new calculation's zero sum", [](THCPenaltiesInputs &in) { in.mode = THCMode::Fast; },
         "Сумма в поле «Сумма долга» должна быть больше нуля."},
        {"fast, a fraction of a kopeck",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastSum = *Money::parse("1000,005");
         },
         "Сумма в поле «Сумма долга» указывается в рублях и копейках: не больше двух знаков после запятой."},
        {"fast, no date",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastFrom = QDate();
         },
         "«Дата возникновения долга»"},
        {"fast, sum no number",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastSum.reset();
         },
         "«Сумма долга»"},
        {"fast, negative sum",
         [](THCPenaltiesInputs &in) {
             in.mode = THCMode::Fast;
             in.fastSum = Money::fromRoubles(-1);
         },
         "«Сумма долга»"},
        {"premises, defaults", [](THCPenaltiesInputs &) {}, ""},
        {"premises, no stop date", [](THCPenaltiesInputs &in) { in.params.stop = QDate(); }, "конечную дату"},
        {"premises, given date missing", [](THCPenaltiesInputs &in) { in.params.rate = kRateExactDate; }, "дату"},
        {"premises, custom rate no number",
         [](THCPenaltiesInputs &in) {
             in.params.rate = kRateCustom;
             in.customRateReadable = false;
         },
         "«Указать значение ставки»"},
        {"premises, custom rate ignored for other rates", [](THCPenaltiesInputs &in) { in.customRateReadable = false; },
         ""},
        {"premises, custom rate negative",
         [](THCPenaltiesInputs &in) {
             in.params.rate = kRateCustom;
             in.params.customRate = *Money::parse("-9,5");
         },
         "Ставка («Указать значение ставки») не может быть отрицательной."},
        {"premises, custom rate zero", [](THCPenaltiesInputs &in) { in.params.rate = kRateCustom; },
         "Ставка («Указать значение ставки») должна быть больше нуля."},
        {"premises, custom rate of many decimals",
         [](THCPenaltiesInputs &in) {
             in.params.rate = kRateCustom;
             in.params.customRate = *Money::parse("7,125");
         },
         ""},
        {"premises, a row without a share",
         [d, m100](THCPenaltiesInputs &in) { in.premises[0].rows.push_back(Row(d, m100, {}, QString())); },
         "Помещение «Квартира 5», запись от 10.01.2021: Запись не может содержать пустые значения."},
        {"premises, a row without a date",
         [m100](THCPenaltiesInputs &in) { in.premises[0].rows.push_back(Row(QDate(), m100, {}, "1/1")); },
         "пустые значения"},
    };
    // every amount and share of a row, by the field it stands in
    const struct
    {
        std::optional<Money> debt, pay;
        const char *part;
        const char *says; // empty: accepted
    } rows[] = {
        {Money::fromRoubles(-100), {}, "1/1", "Сумма в поле \"Начислено\" не может быть отрицательной."},
        {{}, *Money::parse("-0,01"), "1/1", "Сумма в поле \"Оплачено\" не может быть отрицательной."},
        {*Money::parse("100,005"),
         {},
         "1/1",
         "Сумма в поле \"Начислено\" указывается в рублях и копейках: не больше двух знаков после запятой."},
        {{},
         *Money::parse("0,0001"),
         "1/1",
         "Сумма в поле \"Оплачено\" указывается в рублях и копейках: не больше двух знаков после запятой."},
        {Money(), {}, "1/1", ""}, // a month of nothing accrued, as statements list it
        {m100, {}, "-1/2", "Доля в поле \"Доля\" не может быть отрицательной."},
        {m100, {}, "\u22121/2", "Доля в поле \"Доля\" не может быть отрицательной."},
        {m100, {}, "0/1", "Доля в поле \"Доля\" должна быть больше нуля."},
        {m100, {}, "000/12", "Доля в поле \"Доля\" должна быть больше нуля."},
        {m100, {}, "1/0", "Знаменатель доли в поле \"Доля\" не может быть равен нулю."},
        {m100, {}, "3/2", "Доля в поле \"Доля\" не может быть больше 1/1."},
        {m100, {}, "100000000000000000001/100000000000000000000", "Доля в поле \"Доля\" не может быть больше 1/1."},
        {m100, {}, "1/2", ""},
        {m100, {}, "12/12", ""},
        {m100, {}, "099/100", ""},
        {m100, {}, "доля 1/3", ""},
    };
    for (const auto &r : rows) {
        TOperationRow row = Row(d, r.debt, r.pay, QString::fromUtf8(r.part));
        EXPECT_EQ(ValidateRow(row), QString::fromUtf8(r.says)) << r.part;
        const THCPenaltiesInputs in = Premises({row});
        const QString why = ValidateInputs(in, in.premises);
        EXPECT_EQ(why,
                  *r.says ? QStringLiteral("Помещение «Квартира 5», запись от 10.01.2021: ") + QString::fromUtf8(r.says)
                          : QString())
            << r.part;
    }
    for (const Case &c : cases) {
        THCPenaltiesInputs in = Premises({Row(d, m100, {}, QStringLiteral("1/1"))});
        c.change(in);
        const QString why = ValidateInputs(in, in.premises);
        if (*c.says == 0)
            EXPECT_TRUE(why.isEmpty()) << c.name << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.name << ": " << why.toStdString();
    }
}

TEST(HCInputs, WaitTextNamesThePremise)
{
    EXPECT_EQ(PremiseWaitText(QStringLiteral("Квартира 5")), QStringLiteral("Расчет по помещению «Квартира 5»…"));
}

// A file written by the program before the inputs became a model reads as it was
// written, and writing what was read gives the same keys and rows.
TEST(HCInputs, FileOfTheEarlierVersionReadsAndWritesTheSame)
{
    const QString fixture = QStringLiteral(TV_HC_FIXTURE_DIR "two_premises.tvx");
    SQLite::Database old(fixture.toStdString(), SQLite::OPEN_READONLY);
    const TCalcParamsData params = ParamsFromFile([&](const QString &key) { return ParamOf(old, key); },
                                                  TCalcParamsData::Defaults(QDate(2024, 6, 1)));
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

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.tvx"));
    SQLite::Database again(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    QFile schema(QStringLiteral(TV_CALC_FILE_SCHEMA));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    again.exec(schema.readAll().toStdString());
    SQLite::Statement put(again, "INSERT INTO CALC_PARAMS (PARAM_NAME, PARAM_VALUE) VALUES (?, ?)");
    for (const auto &[key, text] : ParamsToFile(params)) {
        put.reset();
        put.bind(1, key.toStdString());
        put.bind(2, text.toStdString());
        put.exec();
        EXPECT_EQ(text, ParamOf(old, key)) << key.toStdString();
    }
    WritePremises(again, premises);
    EXPECT_EQ(Operations(again), Operations(old));
}

TEST(HCInputs, AmountsFromReceivedJsonAreNeverWrapped)
{
    struct Case
    {
        const char *json;
        bool comma;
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
    auto package = [](int premises) {
        std::string text = "[";
        for (int p = 0; p < premises; ++p)
            text += std::string(p ? "," : "") +
                    R"({"name":"Иванов","debtor_account":"1001","debts":[{"debt_date":"2021-01-10","amount":1}]})";
        return nlohmann::json::parse(text + "]");
    };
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
        SQLite::Transaction t(db);
        WritePremises(db, im.premises);
        t.commit();
    }
    const QList<TPremise> back = ReadPremises(db);
    ASSERT_EQ(back.size(), kMaxPremises);
    EXPECT_EQ(back.last().guid, im.premises.last().guid);
    ASSERT_EQ(back.last().rows.size(), 1);
    EXPECT_EQ(back.last().rows[0].debt, Money::fromRoubles(1));

    // one more is refused by the import and the writer alike, naming the limit
    const nlohmann::json over = package(kMaxPremises + 1);
    try {
        ImportTarvDebtor(over, TarvDebtors(over)[0], TCalcParamsData::Defaults(QDate(2024, 6, 1)));
        ADD_FAILURE() << "imported past the limit";
    } catch (const THCError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("не больше 1\u00a0000 помещений")))
            << e.Message().toStdString();
    }
    QList<TPremise> more = im.premises;
    more.push_back(im.premises.first());
    SQLite::Transaction t(db);
    EXPECT_THROW(WritePremises(db, more), THCError);
}

TEST(HCInputs, ACaseReadReplacesParametersAndPremisesOnly)
{
    THCPenaltiesInputs fast = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    fast.fastFrom = QDate(2023, 1, 1);
    fast.fastSum = Money::fromRoubles(500);
    fast.premises = Premises({Row(QDate(2024, 1, 1), Money::fromRoubles(1), {}, QStringLiteral("1/1"))}).premises;
    TCalcParamsData params = TCalcParamsData::Defaults(QDate(2020, 2, 2));
    params.method = 1;
    const QList<TPremise> premises =
        Premises({Row(QDate(2024, 2, 1), Money::fromRoubles(2), {}, QStringLiteral("1/2"))}).premises;
    const THCPenaltiesInputs in = WithCase(fast, params, premises);
    EXPECT_EQ(in.mode, THCMode::Premises);
    EXPECT_EQ(in.params, params);
    EXPECT_EQ(in.premises, premises);
    EXPECT_EQ(in.fastFrom, fast.fastFrom);
    EXPECT_EQ(in.fastSum, fast.fastSum);
    EXPECT_EQ(in.customRateReadable, fast.customRateReadable);
    EXPECT_EQ(WithCase(in, fast.params, {}).premises, QList<TPremise>{});
}
