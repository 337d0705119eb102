// Debt statements read by the document-parse service, turned into premise rows.

#include "frames/hcpenalties/HCStatement.h"

#include "HCTestSupport.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {
// Reads the body as a parse reply, passing 200 as the second argument as every test here does, and
// turns it into premise rows. A refused reply or row leaves this call as a THCError, which the
// failure tests catch.
QList<TOperationRow> Rows(const char *body)
{
    return StatementRows(ReadParseReply(QByteArray(body), 200));
}
} // namespace

// Rows keep the statement's own order, debts before payments. The February debt is listed first
// and stays row 0, so rows are not sorted by date. Amounts written as text accept a space between
// digit groups and a decimal comma; a JSON number is taken as whole roubles.
TEST(HCStatement, RepliesBecomeDebtsThenPayments)
{
    const QList<TOperationRow> rows = Rows(R"({"status": "ok", "data": {
        "organization": "УК", "debts": [
            {"start": "10.02.2021", "amount": "1 234,56", "part": "1/2"},
            {"start": "10.01.2021", "amount": 100, "part": "1/1"}],
        "payments": [{"payment_date": "15.02.2021", "amount": "50,5", "part": "1/3"}]}})");
    // Two debts and one payment give exactly three rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, QDate(2021, 2, 10));
    EXPECT_EQ(rows[0].debt, *Money::parse("1234.56"));
    EXPECT_EQ(rows[0].part, QStringLiteral("1/2"));
    // "amount": 100 is a JSON number and is read as 100 roubles.
    EXPECT_EQ(rows[1].debt, Money::fromRoubles(100));
    EXPECT_EQ(rows[2].pay, *Money::parse("50.5"));
    // A payment row carries its amount in pay and holds no debt.
    EXPECT_FALSE(rows[2].debt);
    EXPECT_EQ(rows[2].part, QStringLiteral("1/1")); // whatever the statement says
    // Every row, debt or payment, gets service type 0 and an identifier of 38 characters, and the
    // two debt rows get different identifiers.
    for (const TOperationRow &r : rows) {
        EXPECT_EQ(r.srvcType, 0);
        EXPECT_EQ(r.guid.size(), 38);
    }
    EXPECT_NE(rows[0].guid, rows[1].guid);

    // Empty debt and payment lists give no rows and raise no error.
    EXPECT_TRUE(Rows(R"({"status":"ok","data":{"debts":[],"payments":[]}})").isEmpty());
}

// Each reply must throw a THCError whose message contains the case's text. A reply that yields
// rows fails the test instead.
TEST(HCStatement, FailedRepliesAndRowsThatFailTheCheck)
{
    struct Case
    {
        const char *reply;
        // A fragment the message must contain. Error replies are matched by a short piece; row
        // errors are matched by their full wording, which names the list, the row number from 1,
        // the column and the value.
        const char *says;
    } cases[] = {
        {R"({"status": "error", "message": "Плохо", "code": "unsupported_file"})", "Файл не поддерживается"},
        {R"({"status": "error", "message": "Плохо", "code": "E42"})", "Плохо\r\nE42"},
        {R"({"status": "error"})", "не смог прочитать"},
        {R"([1])", "JSON"},
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": 1}], "payments": []}})",
         "пустые значения"},
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": 1, "part": "2"}], "payments": []}})",
         "Выписка, начисление № 1: «Доля»: «2» — доля пишется дробью N/M из цифр, например 1/2."},
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": "-1", "part": "1/1"}],
             "payments": []}})",
         "Выписка, начисление № 1: «Начислено»: «-1» — значение не может быть отрицательным."},
        {R"({"status": "ok", "data": {"debts": [], "payments": [{"payment_date": "10.01.2021", "amount": "-5"}]}})",
         "Выписка, платеж № 1: «Оплачено»: «-5» — значение не может быть отрицательным."},
        // a share is read as a whole, a character the service sent beside it included
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": 1, "part": "1/2\ufffd"}],
             "payments": []}})",
         "Выписка, начисление № 1: «Доля»: «1/2\uFFFD» — доля пишется дробью N/M из цифр, например 1/2."},
        // a fraction of a kopeck is refused, never rounded
        {R"({"status": "ok", "data": {"debts": [{"start": "10.01.2021", "amount": "500,005", "part": "1/1"}],
             "payments": []}})",
         "Выписка, начисление № 1: «Начислено»: «500,005» — не больше двух знаков после запятой (рубли и копейки)."},
        {R"({"status": "ok", "data": {"debts": [], "payments": [{"amount": "5"}]}})", "платеж № 1"},
    };
    for (const Case &c : cases) {
        try {
            Rows(c.reply);
            // Reached only when Rows returned instead of throwing; the reply that was wrongly
            // taken is printed.
            ADD_FAILURE() << c.reply;
        } catch (const THCError &e) {
            // The expected fragment is UTF-8 text and is converted before the comparison.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
    }
}

// A share of "1", with or without surrounding spaces, is stored as "1/1". A real fraction is kept
// as written.
TEST(HCStatement, AShareWrittenAsOneIsTheWholeShare)
{
    const QList<TOperationRow> rows = Rows(R"({"status": "ok", "data": {"debts": [
        {"start": "10.01.2021", "amount": 1, "part": "1"}, {"start": "10.02.2021", "amount": 2, "part": " 1 "},
        {"start": "10.03.2021", "amount": 3, "part": "1/2"}], "payments": []}})");
    QStringList parts;
    for (const TOperationRow &r : rows)
        parts << r.part;
    EXPECT_EQ(parts, (QStringList{QStringLiteral("1/1"), QStringLiteral("1/1"), QStringLiteral("1/2")}));
}

// A control character is replaced by U+FFFD before the share is checked, so the share fails with
// the same wording as any malformed share.
TEST(HCStatement, ControlCharactersOfTheServiceNeverReachARow)
{
    // a right-to-left override would show the share reversed in the table, the file and a
    // request: cleaned, it is no share at all
    try {
        Rows(R"({"status": "ok", "data": {"debts": [
            {"start": "10.01.2021", "amount": 1, "part": "1/2\u202e"}], "payments": []}})");
        // Reached only if the share carrying the override was accepted.
        ADD_FAILURE() << "taken";
    } catch (const THCError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Выписка, начисление № 1: «Доля»: «1/2\uFFFD» — доля пишется дробью N/M из "
                                 "цифр, например 1/2."));
    }
}

// The opening balance is no row of a date: the user is told it was not imported, with its
// amount as money when it is one, as received otherwise; a zero or no balance says nothing.
TEST(HCStatement, TheOpeningBalanceIsSaidWithItsAmount)
{
    // The no-break space the notice puts between digit groups, as in 1 850,40.
    const QString n(QChar(0x00A0));
    const struct
    {
        // Spliced verbatim after "startBalance": so the member can be a JSON string, a JSON
        // number, or left out.
        const char *balance; // the member's JSON text; null: none
        // The formatted amount expected inside the notice.
        QString amount;      // empty: no notice
    } cases[] = {
        {R"("1 850,40")", "1" + n + "850,40"},
        {"1850.4", "1" + n + "850,40"},
        {R"("1850.40")", "1" + n + "850,40"},
        {R"("долг 1850")", QStringLiteral("долг 1850")},
        {R"("1850,405")", QStringLiteral("1850,405")}, // never a rounded figure
        {R"("-1 850,40")", "-1" + n + "850,40"},       // an overpaid account
        {"-1850.4", "-1" + n + "850,40"},
        {R"("0,00")", {}},
        {"0", {}},
        {R"("")", {}},
        {nullptr, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance ? c.balance : "none");
        // With a null balance the member is omitted from the body, which must read like a zero
        // balance.
        const std::string body = std::string(R"({"status": "ok", "data": {)") +
                                 (c.balance ? std::string(R"("startBalance": )") + c.balance + ", " : std::string()) +
                                 R"("debts": [], "payments": []}})";
        const TParseReply reply = ReadParseReply(QByteArray::fromStdString(body), 200);
        // The reply must parse as ok before its notice is checked; otherwise its problem text is
        // printed.
        ASSERT_TRUE(reply.Ok()) << reply.problem.toStdString();
        // The notice wraps the amount in a fixed sentence saying the balance was not imported. An
        // empty expected amount means StartBalanceNotice returns a null QString.
        EXPECT_EQ(StartBalanceNotice(reply),
                  c.amount.isEmpty() ? QString()
                                     : QStringLiteral("Начальный баланс выписки (%1) не импортирован: в таблицу вошли "
                                                      "только начисления и платежи.")
                                           .arg(c.amount));
    }
}
