// Debt statements read by the document-parse service, turned into premise rows.

#include "frames/hcpenalties/HCStatement.h"

#include "HCTestSupport.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

TEST(HCStatement, RepliesBecomeDebtsThenPayments)
{
    const auto reply = nlohmann::json::parse(R"({"status": "ok", "data": {
        "organization": "УК", "debts": [
            {"start": "10.02.2021", "amount": "1 234,56", "part": "1/2"},
            {"start": "10.01.2021", "amount": 100, "part": "1/1"}],
        "payments": [{"payment_date": "15.02.2021", "amount": "50.5", "part": "1/3"}]}})");
    const QList<TOperationRow> rows = StatementRows(reply);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, QDate(2021, 2, 10));
    EXPECT_EQ(rows[0].debt, *Money::parse("1234.56"));
    EXPECT_EQ(rows[0].part, QStringLiteral("1/2"));
    EXPECT_EQ(rows[1].debt, Money::fromRoubles(100));
    EXPECT_EQ(rows[2].pay, *Money::parse("50.5"));
    EXPECT_FALSE(rows[2].debt);
    EXPECT_EQ(rows[2].part, QStringLiteral("1/1")); // whatever the statement says
    for (const TOperationRow &r : rows) {
        EXPECT_EQ(r.srvcType, 0);
        EXPECT_EQ(r.guid.size(), 38);
    }
    EXPECT_NE(rows[0].guid, rows[1].guid);

    EXPECT_TRUE(StatementRows(nlohmann::json::parse(R"({"status":"ok","data":{"debts":[],"payments":[]}})")).isEmpty());
}

TEST(HCStatement, FailedRepliesAndBadElements)
{
    struct Case
    {
        const char *reply;
        const char *says;
    } cases[] = {
        {R"({"status": "error", "message": "Плохо", "code": "unsupported_file"})", "Файл не поддерживается"},
        {R"({"status": "error", "message": "Плохо", "code": "E42"})", "Плохо\r\nE42"},
        {R"({"status": "OK", "data": {}})", "не смог прочитать"},
        {R"([1])", "неверный формат"},
        {R"({"status": "ok"})", "нет данных"},
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": 1}]}})", "пустые значения"},
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": 1, "part": "1"}]}})", "N/N"},
        {R"({"status": "ok", "data": {"debts": [{"start": "31.02.2021", "amount": 1, "part": "1/1"}]}})", "неверная дата"},
        {R"({"status": "ok", "data": {"payments": [{"payment_date": "01.02.2021", "amount": "сто"}]}})", "неверная сумма"},
    };
    for (const Case &c : cases) {
        try {
            StatementRows(nlohmann::json::parse(c.reply));
            ADD_FAILURE() << c.reply;
        } catch (const THCError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(StatementFailureText(nlohmann::json::parse(R"({"status":"x"})")), QString());
    EXPECT_EQ(StatementFailureText(nlohmann::json::parse(R"({"code":"E1"})")), QStringLiteral("\r\nE1"));
}

TEST(HCStatement, ReaderIsReplaceable)
{
    const TStatementReader old = SetStatementReader({});
    EXPECT_THROW(ReadStatement(QStringLiteral("/tmp/x.xls")), THCError);
    SetStatementReader([](const QString &path) { return nlohmann::json{{"path", path.toStdString()}}; });
    EXPECT_EQ(ReadStatement(QStringLiteral("a.xls"))["path"], "a.xls");
    SetStatementReader(old);
}
