// The document-parse client: the failure texts, the shape checks of replies, the
// request the service receives and the refusals made before anything is sent.

#include "parseclient/ParseClient.h"

#include "ParseTestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;
using tvtest::ParseTestServer;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

TParseReply Read(const char *body, int http = 200)
{
    return ReadParseReply(QByteArray(body), http);
}

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ParseFailureTextTest, RuleOfMessageAndCode)
{
    struct Case
    {
        const char *body;
        const char *start;
        const char *expected;
    };
    const Case cases[] = {
        // the code "unsupported_file" wins over any message
        {R"({"status":"error","message":"Bad","code":"unsupported_file"})", "", "Файл не поддерживается"},
        {R"({"status":"error","code":"unsupported_file"})", "", "Файл не поддерживается"},
        // another code goes on the next line
        {R"({"status":"error","message":"Bad","code":"too_large"})", "", "Bad\r\ntoo_large"},
        {R"({"status":"error","code":"too_large"})", "", "\r\ntoo_large"},
        {R"({"status":"error","message":"Bad"})", "", "Bad"},
        {R"({"status":"error"})", "", ""},
        // the starting text stays unless the message replaces it
        {R"({"status":"error"})", "Ранее", "Ранее"},
        {R"({"status":"error","code":"x"})", "Ранее", "Ранее\r\nx"},
        {R"({"status":"error","message":"Bad"})", "Ранее", "Bad"},
        // scalar codes are read by value; an object of details explains nothing
        {R"({"status":"error","message":"Bad","code":42})", "", "Bad\r\n42"},
        {R"({"status":"error","message":{"file":["required"]},"code":"invalid"})", "", "\r\ninvalid"},
    };
    for (const Case &c : cases) {
        const TParseReply r = Read(c.body);
        EXPECT_FALSE(r.Ok()) << c.body;
        EXPECT_TRUE(r.problem.isEmpty()) << c.body;
        EXPECT_EQ(ParseFailureText(r, Text(c.start)), Text(c.expected)) << c.body;
    }
}

TEST(ParseReplyTest, UnsoundRepliesAreFailuresThatSayWhy)
{
    struct Case
    {
        const char *body;
        int http;
        const char *problemPart;
    };
    const Case cases[] = {
        {"<html>Bad Gateway</html>", 502, "не является JSON"},
        {"", 200, "не является JSON"},
        {R"({"status":"ok")", 200, "не является JSON"},
        {R"([{"status":"ok"}])", 200, "не является объектом JSON"},
        {R"("ok")", 200, "не является объектом JSON"},
        {R"({"data":{}})", 200, "нет поля status"},
        {R"({"status":1,"data":{}})", 200, "status в ответе сервиса имеет неверный тип"},
        {R"({"status":"ok"})", 200, "нет данных (data)"},
        {R"({"status":"ok","data":null})", 200, "нет данных (data)"},
        {R"({"status":"ok","data":[]})", 200, "data в ответе сервиса имеет неверный тип"},
        {R"({"status":"ok","data":{"payments":[]}})", 200, "нет поля data.debts"},
        {R"({"status":"ok","data":{"debts":[]}})", 200, "нет поля data.payments"},
        {R"({"status":"ok","data":{"debts":{},"payments":[]}})", 200, "data.debts в ответе"},
        {R"({"status":"ok","data":{"debts":[1],"payments":[]}})", 200, "data.debts[0] в ответе"},
        {R"({"status":"ok","data":{"debts":[{"amount":true}],"payments":[]}})", 200, "data.debts[0].amount"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":1},{"start":20240101}],"payments":[]}})", 200,
         "data.debts[1].start"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":1,"part":["1/2"]}],"payments":[]}})", 200,
         "data.debts[0].part"},
        // an accrual without its date or its sum
        {R"({"status":"ok","data":{"debts":[{}],"payments":[]}})", 200, "data.debts[0] ответа сервиса нет даты"},
        {R"({"status":"ok","data":{"debts":[{"amount":7,"part":"1/2"}],"payments":[]}})", 200,
         "data.debts[0] ответа сервиса нет даты начисления (start)"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":1},{"start":"1.2.2024","amount":null}],
            "payments":[]}})",
         200, "data.debts[1] ответа сервиса нет суммы начисления (amount)"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024"}],"payments":[]}})", 200, "нет суммы начисления"},
        // amounts beyond what a sum holds are refused, never wrapped
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":18446744073709551615}],"payments":[]}})", 200,
         "сумму «18446744073709551615» в поле data.debts[0].amount"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":-9223372036854775808}],"payments":[]}})", 200,
         "сумму «-9223372036854775808»"},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":"922337203685478"}],"payments":[]}})", 200,
         "сумму «922337203685478»"},
        {R"({"status":"ok","data":{"debts":[],"payments":[{"amount":18446744073709551615}]}})", 200,
         "data.payments[0].amount"},
        // too deep for a statement
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":1,"part":[[[[[[[[[[[[[[["x"]]]]]]]]]]]]]]]}],
            "payments":[]}})",
         200, "Ответ сервиса не принят: Данные вложены глубже допустимого"},
        {R"({"status":"ok","data":{"organization":{"name":"x"},"debts":[],"payments":[]}})", 200, "data.organization"},
        {R"({"status":"ok","data":{"debts":[],"payments":[{"payment_date":"1.1.2024","amount":[]}]}})", 200,
         "data.payments[0].amount"},
        // values that do not convert
        {R"({"status":"ok","data":{"debts":[{"start":"31.02.2024"}],"payments":[]}})", 200,
         "дату «31.02.2024» в поле data.debts[0].start"},
        {R"({"status":"ok","data":{"debts":[{"start":"2024-01-31T99:99","amount":1}],"payments":[]}})", 200,
         "дату «2024-01-31T99:99» в поле data.debts[0].start"},
        {R"({"status":"ok","data":{"debts":[{"start":"2024-01-31 25:00","amount":1}],"payments":[]}})", 200,
         "дату «2024-01-31 25:00»"},
        {R"({"status":"ok","data":{"debts":[{"start":"2024-01-31T10:61:00","amount":1}],"payments":[]}})", 200,
         "дату «2024-01-31T10:61:00»"},
        {R"({"status":"ok","data":{"debts":[{"start":"2024-02-30T00:00:00","amount":1}],"payments":[]}})", 200,
         "дату «2024-02-30T00:00:00»"},
        {R"({"status":"ok","data":{"debts":[{"start":"2024-01-31Tпозже","amount":1}],"payments":[]}})", 200,
         "дату «2024-01-31Tпозже»"},
        {R"({"status":"ok","data":{"debts":[],"payments":[{"payment_date":"2024-01-31T99:99"}]}})", 200,
         "data.payments[0].payment_date"},
        {R"({"status":"ok","data":{"debts":[{"amount":"12,34,5"}],"payments":[]}})", 200,
         "сумму «12,34,5» в поле data.debts[0].amount"},
        {R"({"status":"ok","data":{"debts":[],"payments":[{"amount":1e300}]}})", 200, "data.payments[0].amount"},
        // an error answer of the web server in front of the service
        {R"({"message":"Unauthenticated."})", 401, "Unauthenticated.\r\nКод ответа сервера: 401"},
        {R"({})", 500, "нет поля status\r\nКод ответа сервера: 500"},
    };
    for (const Case &c : cases) {
        const TParseReply r = Read(c.body, c.http);
        EXPECT_FALSE(r.Ok()) << c.body;
        EXPECT_FALSE(r.data.has_value()) << c.body;
        EXPECT_TRUE(r.problem.contains(Text(c.problemPart))) << c.body << " -> " << r.problem.toStdString();
        EXPECT_EQ(ParseFailureText(r), r.problem) << c.body;
    }
}

TEST(ParseReplyTest, StatusIsComparedExactly)
{
    for (const char *status : {"OK", "Ok", " ok", "ok ", "error"}) {
        const std::string body = std::string(R"({"status":")") + status + R"(","data":{"debts":[],"payments":[]}})";
        const TParseReply r = ReadParseReply(QByteArray::fromStdString(body), 200);
        EXPECT_FALSE(r.Ok()) << status;
        EXPECT_TRUE(r.problem.isEmpty()) << status; // a failure of the service, not of the shape
        EXPECT_FALSE(r.data.has_value()) << status; // data of a failed reply is never read
        EXPECT_EQ(ParseFailureText(r), QString()) << status;
    }
}

TEST(ParseReplyTest, HugeRepliesAreRefusedWithAMessage)
{
    // 10 million empty accruals in 30 MB: refused long before they are all built.
    std::string body = R"({"status":"ok","data":{"payments":[],"debts":[)";
    body.reserve(30 * 1024 * 1024 + 64);
    for (int i = 0; i < 10'000'000; ++i)
        body += i == 0 ? "{}" : ",{}";
    body += "]}}";
    ASSERT_GT(body.size(), 30'000'000u);
    const TParseReply r = ReadParseReply(QByteArray::fromStdString(body), 200);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.data.has_value());
    EXPECT_TRUE(r.problem.startsWith(Text("Ответ сервиса не принят: В данных больше значений, чем допустимо")))
        << r.problem.toStdString();
}

TEST(ParseReplyTest, MessagesQuoteReceivedValuesShortly)
{
    const std::string longText(1'000'000, 'x');
    struct Case
    {
        std::string body;
        int maxChars; // of the failure text
    };
    const Case cases[] = {
        {R"({"status":"ok","data":{"debts":[{"start":")" + longText + R"(","amount":1}],"payments":[]}})", 200},
        {R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":")" + longText + R"("}],"payments":[]}})",
         200},
        {R"({"status":"error","message":")" + longText + R"(","code":")" + longText + R"("})", 2100},
        {R"({"message":")" + longText + R"("})", 1100},
    };
    for (const Case &c : cases) {
        const TParseReply r = ReadParseReply(QByteArray::fromStdString(c.body), 200);
        EXPECT_FALSE(r.Ok());
        const QString text = ParseFailureText(r);
        EXPECT_FALSE(text.isEmpty()) << c.body.substr(0, 60);
        EXPECT_LE(text.size(), c.maxChars) << text.left(200).toStdString();
        EXPECT_LE(r.status.size(), 1001);
    }
}

TEST(ParseReplyTest, ZeroCharactersAreDropped)
{
    const TParseReply r = Read(R"({"status":"ok","data":{"organization":"ООО\u0000 «УК»","person":"\u0000Иванов",
        "period":"2024\u0000","address":"","startBalance":"1\u0000 000",
        "debts":[{"start":"01.02.2024","amount":"10","part":"1/\u00002"}],"payments":[]}})");
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    const TParseData &d = *r.data;
    EXPECT_EQ(d.organization, Text("ООО «УК»"));
    EXPECT_EQ(d.person, Text("Иванов"));
    EXPECT_EQ(d.period, Text("2024"));
    EXPECT_EQ(d.startBalance, Text("1 000"));
    ASSERT_EQ(d.debts.size(), 1u);
    EXPECT_EQ(d.debts[0].part, Text("1/2"));

    const TParseReply e = Read(R"({"status":"err\u0000or","message":"Плохой\u0000 файл","code":"E\u000042"})");
    EXPECT_EQ(e.status, Text("error"));
    EXPECT_EQ(ParseFailureText(e), Text("Плохой файл\r\nE42"));
}

TEST(ParseReplyTest, ValuesAreReadAsTextAndConverted)
{
    const TParseReply r = Read(R"({"status":"ok","data":{
        "organization":"ООО «Ромашка»","person":null,"period":"январь 2024","address":"",
        "startBalance":-1234.5,
        "debts":[{"start":"01.02.2024","amount":"1 234,56","part":"1/2"},
                 {"start":"2024-03-01","amount":1500.1},
                 {"start":"2024-04-01T00:00:00","amount":"99.99","part":" 1/3 "},
                 {"start":"05.05.2024","amount":7},
                 {"start":"2024-06-01 10:30","amount":1},
                 {"start":"2024-07-01T23:59:59.999Z","amount":1},
                 {"start":"2024-08-01T00:00:00+03:00","amount":1}],
        "payments":[{"payment_date":"5.3.2024","amount":"0,01"},{"payment_date":"15.03.2024"}]}})");
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    const TParseData &d = *r.data;
    EXPECT_EQ(d.organization, Text("ООО «Ромашка»"));
    EXPECT_FALSE(d.person.has_value());
    EXPECT_EQ(d.period, Text("январь 2024"));
    EXPECT_EQ(d.address, QString());
    EXPECT_EQ(d.startBalance, Text("-1234,5"));

    ASSERT_EQ(d.debts.size(), 7u);
    EXPECT_EQ(d.debts[0].start, QDate(2024, 2, 1));
    EXPECT_EQ(d.debts[0].amount, Money::fromKopecks(123456));
    EXPECT_EQ(d.debts[0].part, Text("1/2"));
    EXPECT_EQ(d.debts[1].start, QDate(2024, 3, 1));
    EXPECT_EQ(d.debts[1].amount, Money::fromKopecks(150010)); // a JSON number read by value, exactly
    EXPECT_EQ(d.debts[1].part, QString());
    EXPECT_EQ(d.debts[2].start, QDate(2024, 4, 1));
    EXPECT_EQ(d.debts[2].amount, Money::fromKopecks(9999));
    EXPECT_EQ(d.debts[2].part, Text("1/3"));
    EXPECT_EQ(d.debts[3].start, QDate(2024, 5, 5));
    EXPECT_EQ(d.debts[3].amount, Money::fromRoubles(7));
    // a time after an ISO date, when it is one, is dropped; the date stays as written
    EXPECT_EQ(d.debts[4].start, QDate(2024, 6, 1));
    EXPECT_EQ(d.debts[5].start, QDate(2024, 7, 1));
    EXPECT_EQ(d.debts[6].start, QDate(2024, 8, 1));

    ASSERT_EQ(d.payments.size(), 2u);
    EXPECT_EQ(d.payments[0].paymentDate, QDate(2024, 3, 5));
    EXPECT_EQ(d.payments[0].amount, Money::fromKopecks(1));
    EXPECT_FALSE(d.payments[1].amount.has_value());

    const TParseReply s = Read(R"({"status":"ok","data":{"startBalance":"1 000,50 руб.","debts":[],"payments":[]}})");
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.data->startBalance, Text("1 000,50 руб.")); // a string stays as written
    EXPECT_FALSE(s.data->organization.has_value());
}

// A file's bytes, with a zero byte inside.
constexpr char kFileBytes[] = "PK\x03\x04 sheet \0 bytes";

class ParseClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = WriteFile(QStringLiteral("начисления 2024.xlsx"), QByteArray(kFileBytes, sizeof kFileBytes - 1));
    }

    QString WriteFile(const QString &name, const QByteArray &content)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    TParseService Service(const QString &base) const
    {
        TParseService s;
        s.baseUrl = base;
        s.token = QString::fromLatin1(tvtest::kParseToken);
        return s;
    }

    QTemporaryDir FDir;
    QString FFile;
};

TEST_F(ParseClientTest, RequestCarriesTheFileAndTheToken)
{
    ParseTestServer server;
    // A trailing slash of the base address does not double the path's.
    const TParseReply r = ParseDocumentFile(FFile, Service(server.BaseUrl() + QStringLiteral("/")));
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(server.auth, std::string("Bearer ") + tvtest::kParseToken); // exactly one blank
    EXPECT_TRUE(server.hasFile);
    EXPECT_EQ(server.fileCount, 1u);
    EXPECT_EQ(server.fileName, "начисления 2024.xlsx");
    EXPECT_EQ(server.fileContent, std::string(kFileBytes, sizeof kFileBytes - 1));
}

TEST_F(ParseClientTest, RepliesOfTheService)
{
    ParseTestServer server;
    const TParseService service = Service(server.BaseUrl());

    server.scenario = ParseTestServer::TwoDebts;
    TParseReply r = ParseDocumentFile(FFile, service);
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    EXPECT_EQ(r.data->person, Text("Иванов Иван Иванович"));
    ASSERT_EQ(r.data->debts.size(), 2u);
    EXPECT_EQ(r.data->debts[1].amount, Money::fromKopecks(200010));
    ASSERT_EQ(r.data->payments.size(), 1u);
    EXPECT_EQ(r.data->payments[0].amount, Money::fromRoubles(500));

    server.scenario = ParseTestServer::Empty;
    r = ParseDocumentFile(FFile, service);
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.data->debts.empty());
    EXPECT_TRUE(r.data->payments.empty());

    struct Failure
    {
        ParseTestServer::Scenario scenario;
        const char *text;
    };
    const Failure failures[] = {
        {ParseTestServer::Unsupported, "Файл не поддерживается"},
        {ParseTestServer::CapitalOk, ""},
        {ParseTestServer::NotJson, "Ответ сервиса не является JSON\r\nКод ответа сервера: 502"},
        {ParseTestServer::Unauthorized, "Unauthenticated.\r\nКод ответа сервера: 401"},
    };
    for (const Failure &f : failures) {
        server.scenario = f.scenario;
        r = ParseDocumentFile(FFile, service);
        EXPECT_FALSE(r.Ok()) << int(f.scenario);
        EXPECT_EQ(ParseFailureText(r), Text(f.text)) << int(f.scenario);
    }
}

TEST_F(ParseClientTest, TheTokenNeverAppearsInATextEvenWhenEchoed)
{
    // Whatever its length: a long token and a short one.
    for (const std::string &token : {std::string(tvtest::kParseToken), std::string("Ab3-x_7")}) {
        ParseTestServer server;
        server.token = token;
        TParseService service = Service(server.BaseUrl());
        service.token = QString::fromStdString(token);
        const QString qtoken = service.token;

        server.scenario = ParseTestServer::EchoToken;
        TParseReply r = ParseDocumentFile(FFile, service);
        EXPECT_EQ(ParseFailureText(r), QStringLiteral("bad token ***"));

        // echoed in the status, the code, a value that does not convert
        server.scenario = ParseTestServer::Custom;
        const std::string replies[] = {
            R"({"status":"T"})",
            R"({"status":"error","code":"T"})",
            R"({"message":"no T"})",
            R"({"status":"ok","data":{"debts":[{"start":"T T","amount":1}],"payments":[]}})",
            R"({"status":"ok","data":{"debts":[{"start":"1.1.2024","amount":"T"}],"payments":[]}})",
        };
        for (std::string reply : replies) {
            for (std::size_t at; (at = reply.find('T')) != std::string::npos;)
                reply.replace(at, 1, token);
            server.customReply = reply;
            r = ParseDocumentFile(FFile, service);
            QStringList texts = {ParseFailureText(r), r.status, r.problem, r.message.value_or(QString()),
                                 r.code.value_or(QString())};
            if (r.data) {
                const TParseData &d = *r.data;
                for (const auto &t : {d.organization, d.person, d.period, d.address, d.startBalance})
                    texts << t.value_or(QString());
                for (const TParseDebt &debt : d.debts)
                    texts << debt.part;
            }
            for (const QString &text : texts)
                EXPECT_FALSE(text.contains(qtoken)) << token << ": " << text.toStdString();
            EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("***"))) << reply;
        }
    }
}

TEST_F(ParseClientTest, AShortTokenDoesNotSpoilAGoodReply)
{
    // The token's text inside dates, amounts and header data: the reply is read as it came.
    const std::string token = "202";
    ParseTestServer server;
    server.token = token;
    TParseService service = Service(server.BaseUrl());
    service.token = QString::fromStdString(token);
    server.scenario = ParseTestServer::Custom;
    server.customReply = R"({"status":"ok","data":{"organization":"ТСЖ 202","period":"01.2024 - 12.2024",
        "startBalance":"1202.00","debts":[{"start":"2024-01-10","amount":"2020.20","part":"1/2"}],
        "payments":[{"payment_date":"20.02.2024","amount":202}]}})";
    const TParseReply r = ParseDocumentFile(FFile, service);
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    const TParseData &d = *r.data;
    EXPECT_EQ(d.organization, QStringLiteral("ТСЖ 202"));
    EXPECT_EQ(d.period, QStringLiteral("01.2024 - 12.2024"));
    EXPECT_EQ(d.startBalance, QStringLiteral("1202.00"));
    ASSERT_EQ(d.debts.size(), 1u);
    EXPECT_EQ(d.debts[0].start, QDate(2024, 1, 10));
    EXPECT_EQ(d.debts[0].amount, Money::fromKopecks(202020));
    ASSERT_EQ(d.payments.size(), 1u);
    EXPECT_EQ(d.payments[0].paymentDate, QDate(2024, 2, 20));
    EXPECT_EQ(d.payments[0].amount, Money::fromRoubles(202));

    // a value that does not read is still quoted without the token
    server.customReply = R"({"status":"ok","data":{"debts":[{"start":"2024-13-01","amount":1}],"payments":[]}})";
    const TParseReply bad = ParseDocumentFile(FFile, service);
    EXPECT_FALSE(bad.Ok());
    EXPECT_FALSE(bad.problem.contains(QStringLiteral("202"))) << bad.problem.toStdString();
    EXPECT_TRUE(bad.problem.contains(QStringLiteral("***4-13-01"))) << bad.problem.toStdString();
}

TEST_F(ParseClientTest, ACutPackedReplyIsADamagedReplyNotAMissingService)
{
    tvtest::CutPackedReplyServer raw;
    try {
        ParseDocumentFile(FFile, Service(raw.BaseUrl()));
        ADD_FAILURE() << "a cut reply must fail";
    } catch (const EParseServiceError &e) {
        EXPECT_EQ(e.Kind(), EParseServiceError::DamagedReply);
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Ответ сервиса разбора документов поврежден")))
            << e.Text().toStdString();
        EXPECT_FALSE(e.Text().contains(QStringLiteral("недоступен"))) << e.Text().toStdString();
    }
}

TEST(ParseReplyTest, ControlCharactersOfTheServiceAreReplacedBeforeShowing)
{
    // ESC, right-to-left override, NUL, other C0 and C1 controls, bidi isolates and marks
    const TParseReply e = Read("{\"status\":\"error\",\"message\":\"\\u001b[31mфайл\\u202eпк\\u0000\\u0007"
                               "\\u0085\\u2066x\\u2069\\u200f\\tконец\\r\\nстрока\",\"code\":\"E\\u001b1\"}");
    const QString text = ParseFailureText(e);
    const QChar mark(0xFFFD);
    EXPECT_EQ(text, QString(mark) + QStringLiteral("[31mфайл") + mark + QStringLiteral("пк") + mark + mark + mark +
                        QStringLiteral("x") + mark + mark + QStringLiteral(" конец\r\nстрока\r\nE") + mark +
                        QStringLiteral("1"));
    for (QChar c : text)
        EXPECT_TRUE(c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() >= 0x20) << int(c.unicode());

    // the header data too, as the upload page shows it
    const TParseReply r = Read("{\"status\":\"ok\",\"data\":{\"organization\":\"ООО \\u202eКУ\","
                               "\"debts\":[],\"payments\":[]}}");
    ASSERT_TRUE(r.Ok()) << r.problem.toStdString();
    EXPECT_EQ(r.data->organization, QStringLiteral("ООО ") + mark + QStringLiteral("КУ"));
}

TEST(ParseReplyTest, ShownServiceTextKeepsOrdinaryText)
{
    const QString plain = QStringLiteral("Файл «начисления.xlsx» не прочитан: строка 12, 1/2 — ошибка.\r\nКод: E42");
    EXPECT_EQ(ShownServiceText(plain), plain);
}

TEST_F(ParseClientTest, RedirectToAnotherServerIsNotFollowed)
{
    ParseTestServer server, elsewhere;
    // Another origin: same machine, another name and port.
    server.redirectTo = "http://localhost:" + std::to_string(elsewhere.port) + "/api/v1/dashboard/parse";
    server.scenario = ParseTestServer::RedirectAway;
    try {
        ParseDocumentFile(FFile, Service(server.BaseUrl()));
        ADD_FAILURE() << "the redirect must fail";
    } catch (const EParseServiceError &e) {
        EXPECT_EQ(e.Kind(), EParseServiceError::Transport);
        EXPECT_TRUE(e.Text().contains(QStringLiteral("перенаправил запрос на другой сервер")))
            << e.Text().toStdString();
    }
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(elsewhere.requests, 0);
}

TEST_F(ParseClientTest, StallEndsWithATransportErrorAfterTheTimeout)
{
    ParseTestServer server;
    server.scenario = ParseTestServer::Stall;
    TParseService service = Service(server.BaseUrl());
    service.totalTimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    try {
        ParseDocumentFile(FFile, service);
        FAIL() << "a stalled request must fail";
    } catch (const EParseServiceError &e) {
        EXPECT_EQ(e.Kind(), EParseServiceError::Transport);
        EXPECT_TRUE(e.Text().contains(QStringLiteral("Истекло время ожидания"))) << e.Text().toStdString();
        EXPECT_FALSE(e.Text().contains(QString::fromLatin1(tvtest::kParseToken)));
    }
    EXPECT_LT(t.elapsed(), 1200);
}

TEST_F(ParseClientTest, RefusesBeforeSending)
{
    ParseTestServer server;
    const QString port = QString::number(server.port);
    struct Case
    {
        QString base;
        QString token;
        EParseServiceError::TKind kind;
        const char *textPart;
    };
    const QString token = QString::fromLatin1(tvtest::kParseToken);
    const Case cases[] = {
        {QString(), token, EParseServiceError::NotConfigured, "Адрес сервиса или ключ доступа не заданы в настройках"},
        {server.BaseUrl(), QString(), EParseServiceError::NotConfigured,
         "Адрес сервиса или ключ доступа не заданы в настройках"},
        {QStringLiteral("   "), QStringLiteral("  "), EParseServiceError::NotConfigured, "не заданы в настройках"},
        // the token goes over plain http only to this machine
        {QStringLiteral("http://192.0.2.10:") + port, token, EParseServiceError::UnsafeAddress,
         "только по защищенному соединению (https)"},
        {QStringLiteral("http://parse.example.test"), token, EParseServiceError::UnsafeAddress,
         "только по защищенному соединению"},
        {QStringLiteral("ftp://127.0.0.1:") + port, token, EParseServiceError::UnsafeAddress, "Неверный адрес"},
        {QStringLiteral("file:///tmp"), token, EParseServiceError::UnsafeAddress, "Неверный адрес"},
        {QStringLiteral("parse.example.test"), token, EParseServiceError::UnsafeAddress, "Неверный адрес"},
        // a token that would break the header
        {server.BaseUrl(), QStringLiteral("abc\r\nX-Evil: 1"), EParseServiceError::NotConfigured,
         "недопустимые символы"},
        {server.BaseUrl(), QStringLiteral("ключ-доступа"), EParseServiceError::NotConfigured, "недопустимые символы"},
    };
    for (const Case &c : cases) {
        try {
            ParseDocumentFile(FFile, TParseService{c.base, c.token});
            ADD_FAILURE() << "sent to " << c.base.toStdString();
        } catch (const EParseServiceError &e) {
            EXPECT_EQ(e.Kind(), c.kind) << c.base.toStdString();
            EXPECT_TRUE(e.Text().contains(Text(c.textPart))) << e.Text().toStdString();
            EXPECT_FALSE(e.Text().contains(token)) << e.Text().toStdString();
        }
    }
    EXPECT_EQ(server.requests, 0);

    // Loopback names and addresses may use plain http.
    for (const QString &base :
         {QStringLiteral("http://localhost:") + port, QStringLiteral("HTTP://127.0.0.1:") + port}) {
        EXPECT_TRUE(ParseDocumentFile(FFile, Service(base)).Ok()) << base.toStdString();
    }
    EXPECT_EQ(server.requests, 2);
}

TEST_F(ParseClientTest, AFileAboveTheLimitIsRefusedBeforeItIsReadAndTheMessageNamesTheLimit)
{
    ParseTestServer server;
    const struct
    {
        const char *name;
        qint64 size;
        const char *text;
    } cases[] = {
        {"big.xlsx", 60LL * 1024 * 1024,
         "Файл «big.xlsx» не отправлен сервису разбора документов: его размер 60 МБ, а допускается не больше 50 МБ."},
        {"limit+1.xls", 50LL * 1024 * 1024 + 1,
         "Файл «limit+1.xls» не отправлен сервису разбора документов: его размер 50,1 МБ, а допускается не больше "
         "50 МБ."},
    };
    for (const auto &c : cases) {
        // sparse: nothing of it is on the disk
        QFile f(FDir.filePath(Text(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        const TParseOutcome o = TryParseDocumentFile(f.fileName(), Service(server.BaseUrl()));
        EXPECT_FALSE(o.reply.has_value()) << c.name;
        EXPECT_EQ(o.error, Text(c.text));
        EXPECT_TRUE(o.errorBox) << c.name;
        try {
            ParseDocumentFile(f.fileName(), Service(server.BaseUrl()));
            ADD_FAILURE() << c.name;
        } catch (const EParseServiceError &e) {
            EXPECT_EQ(e.Kind(), EParseServiceError::FileTooLarge) << c.name;
        }
    }
    EXPECT_EQ(server.requests, 0);
}

TEST_F(ParseClientTest, UnreadableFileIsNotSent)
{
    ParseTestServer server;
    for (const QString &path : {FDir.filePath(QStringLiteral("нет такого.xls")), FDir.path()}) {
        try {
            ParseDocumentFile(path, Service(server.BaseUrl()));
            ADD_FAILURE() << path.toStdString();
        } catch (const EParseServiceError &e) {
            EXPECT_EQ(e.Kind(), EParseServiceError::FileUnreadable);
            EXPECT_TRUE(e.Text().contains(path));
        }
    }
    EXPECT_EQ(server.requests, 0);
}

} // namespace
