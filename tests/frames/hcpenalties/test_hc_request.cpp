// The requests to the calculation service (compared with golden files), the reading
// of its replies and the call against a local service.

#include "frames/hcpenalties/HCPenaltiesRequest.h"

#include "HCTestSupport.h"
#include "../../parseclient/ParseTestServer.h"

#include <QElapsedTimer>
#include <nlohmann/json.hpp>
#include <QFile>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Whitespace around the file is trimmed, so a trailing newline does not matter. On an open failure
// the test goes on and meets an empty array in the comparison.
QByteArray Golden(const char *name)
{
    QFile f(QStringLiteral(TV_HC_GOLDEN_DIR) + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().trimmed();
}

TOperationRow Row(QDate date, std::optional<Money> debt, std::optional<Money> pay,
                  const QString &part = QStringLiteral("1/1"))
{
    TOperationRow r;
    // Every row gets a fresh guid, and the share is "1/1" unless one is given.
    r.guid = NewGuid();
    r.date = date;
    r.debt = debt;
    r.pay = pay;
    r.part = part;
    return r;
}

// Every parameter is set away from its default, so premise_full.json shows each one as it is sent.
TCalcParamsData FullParams()
{
    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    p.type = 1;
    p.correctDebtDates = true;
    p.rate = kRateCustom;
    p.exactDate = QDate(2024, 1, 1); // not sent with this rate
    p.customRate = *Money::parse("9.5");
    p.method = 0;
    p.statuteOfLimit = QDate(2021, 2, 1);
    p.specialRate = false;
    return p;
}

} // namespace

TEST(HCRequest, PremiseRequestsMatchGoldenFiles)
{
    // rows given out of date order; a row with both amounts is in both arrays
    const QList<TOperationRow> rows = {
        Row(QDate(2021, 3, 15), {}, Money::fromRoubles(500)),
        Row(QDate(2021, 2, 10), Money::fromRoubles(100000), Money::fromKopecks(5)),
        Row(QDate(2021, 1, 10), *Money::parse("1234,56"), {}, QStringLiteral("1/2 доли")),
    };
    EXPECT_EQ(BuildCalcRequest(FullParams(), rows), Golden("premise_full.json"));

    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    p.rate = kRateExactDate;
    p.exactDate = QDate(2024, 3, 1);
    p.customRate = Money::fromRoubles(7); // not sent with this rate
    p.zeroStop = QDate();                 // an empty end: no period sent
    // Only a payment, with no debt rows.
    EXPECT_EQ(BuildCalcRequest(p, {Row(QDate(2021, 3, 15), {}, Money::fromRoubles(500))}),
              Golden("premise_payments_only.json"));

    TCalcParamsData off = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    off.zeroPenalty = false; // the period is not sent whatever the edits hold
    EXPECT_EQ(BuildCalcRequest(off, {}), Golden("premise_empty.json"));

    // The fast request is built from one sum and two dates alone, without any TCalcParamsData.
    EXPECT_EQ(BuildFastCalcRequest(Money::fromRoubles(100000), QDate(2021, 1, 15), QDate(2024, 6, 1)),
              Golden("fast.json"));
}

TEST(HCRequest, TextIsAsciiWithEscapes)
{
    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    const QByteArray body = BuildCalcRequest(
        p, {Row(QDate(2021, 1, 1), Money::fromRoubles(1), {}, QStringLiteral("1/2 \"к\"\\\t\u00a0😀"))});
    for (char c : body)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
    EXPECT_TRUE(body.contains(R"("part":"1/2 \"\u043a\"\\\u0009\u00a0\ud83d\ude00")")) << body.constData();
    // and it is JSON that reads back to the same text
    const auto j = nlohmann::json::parse(body.constData());
    // The escapes must read back to the original text exactly.
    EXPECT_EQ(QString::fromStdString(j["debts"][0]["part"].get<std::string>()), QStringLiteral("1/2 \"к\"\\\t\u00a0😀"));
}

// Trailing zeros are dropped ("-12.30" → "-12.3"), and more than 15 significant digits are
// rounded. 999999999999.99995 rounds up through every nine and carries to 1000000000000.
TEST(HCRequest, NumbersHaveAPointAndAtMost15Digits)
{
    struct Case
    {
        Money value;
        const char *text;
    } cases[] = {
        {Money(), "0"},
        {Money::fromRoubles(100000), "100000"},
        {*Money::parse("9.5"), "9.5"},
        {*Money::parse("0.0001"), "0.0001"},
        {*Money::parse("-12.30"), "-12.3"},
        {*Money::parse("12345678901.2345"), "12345678901.2345"},  // 15 digits
        {*Money::parse("123456789012.3456"), "123456789012.346"}, // 16 -> 15
        {*Money::parse("999999999999.99995"), "1000000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JsonNumber(c.value), c.text);
}

TEST(HCReply, TotalsAreReadByValue)
{
    struct Case
    {
        const char *body;
        const char *debt;
        const char *penalty;
    } cases[] = {
        {R"({"total_debt_amount": 1234.56, "total_penalty": 78.9})", "1234.56", "78.9"},
        {R"({"total_debt_amount": "1234,56", "total_penalty": "1 078,90", "x": [1]})", "1234.56", "1078.9"},
        {R"({"total_debt_amount": "1234.56", "total_penalty": 0})", "1234.56", "0"},
        {R"({"total_debt_amount": 100000, "total_penalty": 1e2})", "100000", "100"},
    };
    for (const Case &c : cases) {
        // Numbers, exponents (1e2 → 100) and strings with a decimal comma or space-grouped
        // thousands ("1 078,90" → 1078.9) are all read; unknown members are ignored.
        const TCalcTotals t = ParseCalcReply(200, c.body);
        EXPECT_EQ(t.debt, *Money::parse(c.debt)) << c.body;
        EXPECT_EQ(t.penalty, *Money::parse(c.penalty)) << c.body;
    }
}

TEST(HCReply, DeepOrHugeRepliesAreRefusedAndNeverQuotedWhole)
{
    // 100 000 nested arrays inside a member, 200 000 empty objects, and a 5 000-digit number. Each
    // must be refused with a message under 400 characters, so the body is never quoted whole.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string nested = R"({"total_debt_amount": )" + deep + R"(, "total_penalty": 1})";
    std::string many = R"({"total_debt_amount": 1, "total_penalty": 1, "debts": [)";
    for (int i = 0; i < 200000; ++i)
        many += i ? ",{}" : "{}";
    many += "]}";
    const std::string wide = R"({"total_debt_amount": [)" + std::string(5000, '1') + R"(], "total_penalty": 1})";
    for (const std::string &body : {nested, many, wide}) {
        try {
            ParseCalcReply(200, QByteArray::fromStdString(body));
            ADD_FAILURE() << "accepted a reply of " << body.size() << " bytes";
        } catch (const THCError &e) {
            EXPECT_LT(e.Message().size(), 400) << e.Message().left(200).toStdString();
        }
    }
}

// Each reply is refused with a message holding the given fragment.
TEST(HCReply, BadRepliesSayWhatIsWrong)
{
    struct Case
    {
        int status;
        const char *body;
        const char *says;
    } cases[] = {
        {200, R"({"total_penalty": 1})", "total_debt_amount"},
        {200, R"({"total_debt_amount": 1, "total_penalty": null})", "total_penalty"},
        {200, R"({"total_debt_amount": "много", "total_penalty": 1})", "не является суммой"},
        {200, R"({"total_debt_amount": true, "total_penalty": 1})", "не является суммой"},
        {200, "<html>oops</html>", "не является JSON"},
        {200, "", "не является JSON"},
        {200, R"([{"total_debt_amount": 1, "total_penalty": 1}])", "неверный формат"},
        {500, R"({"message": "Внутренняя ошибка", "total_debt_amount": 1, "total_penalty": 1})",
         "ошибкой 500.\nВнутренняя ошибка"},
        {404, "not found", "ошибкой 404"},
        {200, R"({"status":"error","message":"Неверные параметры расчета"})", "Неверные параметры расчета"},
        {200, R"({"total_debt_amount": 18446744073709551615, "total_penalty": 1})", "не является суммой"},
        {200, R"({"total_debt_amount": -1, "total_penalty": 1})", "отрицательно: -1"},
        {200, R"({"total_debt_amount": 1, "total_penalty": "-616"})", "отрицательно"},
    };
    for (const Case &c : cases) {
        try {
            ParseCalcReply(c.status, c.body);
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const THCError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
    }
}

TEST(HCService, OnlyHttpsOrThisComputer)
{
    EXPECT_EQ(CalcServiceEndpoint(QStringLiteral("https://calc.example.ru")).toString(),
              QStringLiteral("https://calc.example.ru/api/v1/"));
    EXPECT_EQ(CalcServiceEndpoint(QStringLiteral(" https://calc.example.ru/base/ ")).toString(),
              QStringLiteral("https://calc.example.ru/base/api/v1/"));
    EXPECT_EQ(CalcServiceEndpoint(QStringLiteral("http://127.0.0.1:8080")).toString(),
              QStringLiteral("http://127.0.0.1:8080/api/v1/"));
    EXPECT_EQ(CalcServiceEndpoint(QStringLiteral("http://localhost:9")).toString(),
              QStringLiteral("http://localhost:9/api/v1/"));
    for (const char *bad : {"", "   ", "http://calc.example.ru", "ftp://calc.example.ru", "file:///etc/passwd",
                            "https://", "calc.example.ru", "https://calc.example.ru/?q=1", "http://10.0.0.1"}) {
        // Refused: empty or blank, other schemes, no host, no scheme, a query, and http to any
        // other address.
        EXPECT_THROW(CalcServiceEndpoint(QString::fromLatin1(bad)), THCError) << bad;
    }
}

TEST(HCService, PostsTheBodyAndReadsTheAnswer)
{
    hctest::TPenaltyServer server;
    server.fixed.body = R"({"total_debt_amount": "1234,56", "total_penalty": 10.5})";
    // A trailing slash on the base is accepted too.
    TPenaltyService service(server.Base() + QStringLiteral("/"));
    const QByteArray request = BuildFastCalcRequest(Money::fromRoubles(100000), QDate(2021, 1, 15), QDate(2024, 6, 1));
    const TCalcTotals t = service.Calculate(request);
    EXPECT_EQ(t.debt, *Money::parse("1234.56"));
    EXPECT_EQ(t.penalty, *Money::parse("10.5"));
    ASSERT_EQ(server.Bodies().size(), 1u);
    // The body the server received is byte for byte the golden fast request, sent as
    // application/json.
    EXPECT_EQ(QByteArray::fromStdString(server.Bodies()[0]), Golden("fast.json"));
    EXPECT_EQ(server.contentTypes[0], "application/json");
}

TEST(HCService, FailuresOfTheServiceAreErrors)
{
    hctest::TPenaltyServer server;
    TPenaltyService service(server.Base());
    const QByteArray request = "{}";
    struct Case
    {
        hctest::TAnswer answer;
        const char *says;
    } cases[] = {
        {{200, R"({"total_debt_amount": 1})", 0}, "total_penalty"},
        {{200, "not json", 0}, "не является JSON"},
        {{200, "[1,2]", 0}, "неверный формат"},
        {{500, R"({"message":"сбой"})", 0}, "ошибкой 500"},
    };
    for (const Case &c : cases) {
        // The same service object is reused for every answer in turn.
        server.fixed = c.answer;
        try {
            service.Calculate(request);
            ADD_FAILURE() << c.answer.body;
        } catch (const THCError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
    }

    // a service that stalls past the time-out
    server.fixed = {200, R"({"total_debt_amount": 1, "total_penalty": 1})", 1500};
    service.SetTimeouts(500, 400);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(service.Calculate(request), THCError);
    EXPECT_LT(timer.elapsed(), 1400);

    // nobody listening
    TPenaltyService closed(QStringLiteral("http://127.0.0.1:1"));
    // Port 1 on this computer has no listener, so the connection fails.
    EXPECT_THROW(closed.Calculate(request), THCError);
}

TEST(HCService, OneServiceKeepsOneConnectionForAllItsCalculations)
{
    hctest::TPenaltyServer server;
    const QByteArray request = BuildFastCalcRequest(Money::fromRoubles(100), QDate(2021, 1, 15), QDate(2024, 6, 1));
    {
        TPenaltyService service(server.Base());
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(service.Calculate(request).penalty, *Money::parse("20.25"));
    }
    // Twenty calls over one service reuse a single connection.
    EXPECT_EQ(server.Bodies().size(), 20u);
    EXPECT_EQ(server.Connections(), 1u);
    // a service per calculation is a connection per calculation: what a Run must not do
    for (int i = 0; i < 3; ++i)
        TPenaltyService(server.Base()).Calculate(request);
    // Three more services open three more connections, one each: 1 + 3 = 4.
    EXPECT_EQ(server.Connections(), 4u);
}

TEST(HCService, ThePremisesOfARunGoOverOneConnectionAndAFailureStaysWithItsPremise)
{
    hctest::TPenaltyServer server;
    // Only the request whose share is "9/9" gets a 500, so exactly one of the four fails.
    server.answer = [](const std::string &body) {
        if (body.find("\"9/9\"") != std::string::npos)
            return hctest::TAnswer{500, R"({"message":"сбой расчета"})", 0};
        return hctest::TAnswer{};
    };
    auto request = [](const char *part) {
        TOperationRow r;
        r.date = QDate(2021, 1, 10);
        r.debt = Money::fromRoubles(100);
        r.part = QString::fromLatin1(part);
        return BuildCalcRequest(TCalcParamsData::Defaults(QDate(2024, 6, 1)), {r});
    };
    const QList<QByteArray> requests = {request("1/1"), request("9/9"), request("1/2"), request("1/3")};
    QList<qsizetype> progress;
    const QList<TPremiseOutcome> all = CalculatePremises(
        server.Base(), requests, [&](qsizetype i) { progress << i; }, [] { return false; });
    ASSERT_EQ(all.size(), 4);
    // Four requests give the progress callback three calls, with 1, 2 and 3.
    EXPECT_EQ(progress, QList<qsizetype>({1, 2, 3}));
    EXPECT_TRUE(all[0].totals && all[2].totals && all[3].totals);
    // The failure stays in its own outcome, with the service's message, while the premises after
    // it are still calculated over the same single connection.
    EXPECT_FALSE(all[1].totals);
    EXPECT_TRUE(all[1].failure.contains(QStringLiteral("сбой расчета"))) << all[1].failure.toStdString();
    EXPECT_EQ(server.Connections(), 1u);

    // cancelled after the second: no third request is sent
    int asked = 0;
    // The predicate returns true on its third call, so only two requests go out: 4 + 2 = 6 bodies
    // on the server in all.
    const QList<TPremiseOutcome> some = CalculatePremises(server.Base(), requests, {}, [&] { return ++asked > 2; });
    EXPECT_EQ(some.size(), 2);
    EXPECT_EQ(server.Bodies().size(), 6u);
}

TEST(HCService, ACutPackedAnswerIsADamagedAnswerNotAMissingService)
{
    tvtest::CutPackedReplyServer raw;
    TPenaltyService service(raw.BaseUrl());
    try {
        service.Calculate("{}");
        ADD_FAILURE() << "a cut answer was taken";
    } catch (const THCError &e) {
        // The error must say the answer is damaged and must not say the service is unavailable.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ответ сервиса расчета пеней поврежден")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("недоступен")));
    }
}

TEST(HCReply, ControlCharactersOfTheServiceAreReplaced)
{
    const QChar mark(0xFFFD);
    struct Case
    {
        int status;
        const char *body;
    } cases[] = {
        {500, "{\"message\":\"\\u001b[2Jсбой\\u202eтекст\\u0000конец\"}"},
        {200, "{\"status\":\"error\",\"message\":\"\\u001b[2Jсбой\\u202eтекст\\u0000конец\"}"},
    };
    for (const Case &c : cases) {
        try {
            ParseCalcReply(c.status, c.body);
            ADD_FAILURE() << c.body;
        } catch (const THCError &e) {
            // ESC and U+202E become U+FFFD, and NUL is removed ("текстконец"), on both the 500
            // path and the "error" status path.
            EXPECT_TRUE(
                e.Message().contains(QString(mark) + QStringLiteral("[2Jсбой") + mark + QStringLiteral("текстконец")))
                << e.Message().toStdString();
            for (QChar ch : e.Message())
                EXPECT_TRUE(ch == QLatin1Char('\n') || ch.unicode() >= 0x20) << int(ch.unicode());
            EXPECT_FALSE(e.Message().contains(QChar(0x202E)));
        }
    }
    // a status that is no "ok", quoted: no override either
    try {
        // A status other than "ok" is quoted in the error, and is cleaned the same way.
        ParseCalcReply(200, "{\"status\":\"\\u202eerr\"}");
        ADD_FAILURE();
    } catch (const THCError &e) {
        EXPECT_FALSE(e.Message().contains(QChar(0x202E))) << e.Message().toStdString();
    }
}

TEST(HCDocument, VariablesAndLinesOfBothDocuments)
{
    const QString n(QChar(0x00A0));
    // 1 234 567,80 + 0,35 gives the Долг of 1 234 568,15: thousands grouped by a no-break space,
    // with a decimal comma.
    const TCalcTotals t{*Money::parse("1234567.8"), *Money::parse("0.35")};
    const THCDocumentData d = PremiseDocumentData(QStringLiteral("Кв. 5"), QStringLiteral("ул. Ленина, д. 1"), t);
    // abbreviations of the premise's name and address keep their number on their line
    const TDocVariables expected = {{QStringLiteral("ПомещениеИмя"), "Кв." + n + "5"},
                                    {QStringLiteral("ПомещениеАдрес"), "ул." + n + "Ленина, д." + n + "1"},
                                    {QStringLiteral("ЖкуДолг"), "1" + n + "234" + n + "567,80"},
                                    {QStringLiteral("ЖкуПени"), QStringLiteral("0,35")},
                                    {QStringLiteral("Долг"), "1" + n + "234" + n + "568,15"}};
    EXPECT_EQ(d.variables, expected);
    // a line stands with its value, or not at all
    const struct
    {
        const char *name;
        THCDocumentData data;
        QList<QStringList> nameRows, addressRows;
    } cases[] = {
        {"a premise", d, {{"Кв." + n + "5"}}, {{"ул." + n + "Ленина, д." + n + "1"}}},
        {"a premise without an address",
         PremiseDocumentData(QStringLiteral("Кв. 5"), QStringLiteral("  "), t),
         {{"Кв." + n + "5"}},
         {}},
        {"a premise without a name", PremiseDocumentData(QString(), QStringLiteral("Тверь"), t), {}, {{"Тверь"}}},
        {"the fast mode: no premise address", FastDocumentData(t, QDate(2024, 6, 1)), {{"Быстрый расчет"}}, {}},
    };
    for (const auto &c : cases) {
        // Each document has a name line and an address line. A line has one row when its value is
        // present and none when it is empty or blank ("  ").
        ASSERT_EQ(c.data.lines.size(), 2) << c.name;
        EXPECT_EQ(c.data.lines[0].name, QStringLiteral("СтрокаПомещение")) << c.name;
        EXPECT_EQ(c.data.lines[0].fields, QStringList{QStringLiteral("Имя")}) << c.name;
        EXPECT_EQ(QList<QStringList>(c.data.lines[0].rows.begin(), c.data.lines[0].rows.end()), c.nameRows) << c.name;
        EXPECT_EQ(c.data.lines[1].name, QStringLiteral("СтрокаАдрес")) << c.name;
        EXPECT_EQ(c.data.lines[1].fields, QStringList{QStringLiteral("Адрес")}) << c.name;
        EXPECT_EQ(QList<QStringList>(c.data.lines[1].rows.begin(), c.data.lines[1].rows.end()), c.addressRows)
            << c.name;
    }
    const TDocVariables f = FastDocumentData(t, QDate(2024, 6, 1)).variables;
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f[0].second, QStringLiteral("Быстрый расчет"));
    // The second variable of the fast document is "-".
    EXPECT_EQ(f[1].second, QStringLiteral("-")); // as templates edited by users print it
    EXPECT_EQ(f[2].first, QStringLiteral("ПараметрыРасчета"));
    // The parameters text lists each setting on its own line, each starting with " - ", with dates
    // as dd.MM.yyyy and the article number joined by a no-break space.
    EXPECT_EQ(f[2].second, " - тип расчета: ст." + n +
                               "395 ГК РФ\n"
                               " - автоматически корректировать дату начала просрочки с учетом выходных и "
                               "праздничных дней\n"
                               " - порядок применения ставок рефинансирования: на 01.06.2024\n"
                               " - метод расчета: Применять 1/300 только до 01.01.2016 и редакцию от 01.01.2016 "
                               "после. ");
}
