// The key-rate and court look-ups against local servers: the query, the parsing
// of replies good and bad, the time-outs, and the court threshold.

#include "frames/dailyfine/DailyFineLookups.h"

#include "LookupServer.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::dailyfine;
using lookuptest::TLookupServer;
using lookuptest::TRateReply;

// Lets GoogleTest print a failing QString as quoted text; it sits in Qt's namespace so
// argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tv {
// Prints a Money by toPlainString; argument-dependent lookup finds it in namespace tv.
inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

// Reads a day written as dd.MM.yyyy.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}
// The text must parse, because the optional is dereferenced without a check.
Money rub(const char *text)
{
    return *Money::parse(text);
}
// An internet check that always reports being online.
const TInternetCheck kOnline = [] { return true; };

} // namespace

TEST(KeyRate, WeekendsAskForTheFridayBefore)
{
    // A Saturday or a Sunday is asked as the Friday before it, and a weekday is asked as itself.
    EXPECT_EQ(KeyRateQueryDate(d("15.01.2022")), d("14.01.2022")); // Saturday
    EXPECT_EQ(KeyRateQueryDate(d("16.01.2022")), d("14.01.2022")); // Sunday
    EXPECT_EQ(KeyRateQueryDate(d("17.01.2022")), d("17.01.2022")); // Monday
    EXPECT_EQ(KeyRateQueryDate(d("14.01.2022")), d("14.01.2022"));
    // The query asks for a single day, with the same date as From and To, and Posted=True.
    EXPECT_EQ(
        KeyRateQuery(d("05.03.2021")),
        QStringLiteral("/hd_base/keyrate/?UniDbQuery.Posted=True&UniDbQuery.From=05.03.2021&UniDbQuery.To=05.03.2021"));
}

TEST(KeyRate, PageParsing)
{
    struct Row
    {
        const char *page;
        std::optional<const char *> rate;
    };
    // Comma or dot decimals, a line break between cells and uppercase TR tags all read, and only
    // the row of the asked day, 14.01.2022, counts, even when later rows hold other rates. A row
    // with a dash or with two rates, a page without the day, a bare "8" with no decimals, a day
    // with other separators and an empty page give no rate.
    const Row rows[] = {
        {"<tr><td>14.01.2022</td><td>8,50</td></tr>", "8,5"},
        {"<tr><td>14.01.2022</td><td>8.50</td></tr>", "8,5"},
        {"<tr><td>14.01.2022</td>\n<td>8,50</td></tr>", "8,5"},
        // the asked day's own row, never a rate of a row after it
        {"<td>14.01.2022</td><td>8,50</td></tr><tr><td>13.01.2022</td><td>7,25</td>", "8,5"},
        {"<tr><td>14.01.2022</td><td>16,50</td></tr>\n<tr><td>13.01.2022</td><td>21,00</td></tr>\n"
         "<tr><td>12.01.2022</td><td>7,50</td></tr>",
         "16,5"},
        {"<td>14.01.2022</td><td>8,50</td><td>13.01.2022</td><td>7,25</td>", "8,5"},
        {"<TR><td>14.01.2022</td><td>8,50</td></TR><TR><td>13.01.2022</td><td>7,25</td></TR>", "8,5"},
        // a row without its rate, or with two: not read
        {"<tr><td>14.01.2022</td><td>-</td></tr><tr><td>13.01.2022</td><td>7,25</td></tr>", std::nullopt},
        {"<tr><td>14.01.2022</td><td>8,50</td><td>9,50</td></tr>", std::nullopt},
        {"<td>13.01.2022</td><td>7,25</td>", std::nullopt},
        {"<td>14.01.2022</td><td>8</td>", std::nullopt},
        {"<td>14x01x2022</td><td>8,50</td>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.page);
        const std::optional<Money> rate = ParseKeyRatePage(QString::fromUtf8(row.page), d("14.01.2022"));
        // ASSERT stops this row when presence differs, so the value is compared only when both
        // sides hold one.
        ASSERT_EQ(rate.has_value(), row.rate.has_value());
        if (rate) {
            EXPECT_EQ(*rate, rub(*row.rate));
        }
    }
}

TEST(KeyRate, FetchAgainstLocalPages)
{
    TLookupServer server;
    THttpClient client;
    // A limit of 1500 ms lets the Stall reply fail well within the 4000 ms checked below.
    client.SetTotalTimeout(1500);

    struct Row
    {
        TRateReply reply;
        std::string cell;
        TLookupState state;
        const char *rate;
    };
    // A holiday page without the day's row gives NotFound, while a server error and a stalled
    // reply give Failed.
    const Row rows[] = {
        {TRateReply::Row, "8,50", TLookupState::Done, "8,5"},  {TRateReply::Row, "8.50", TLookupState::Done, "8,5"},
        {TRateReply::Row, "21,00", TLookupState::Done, "21"},  {TRateReply::Holiday, "", TLookupState::NotFound, "0"},
        {TRateReply::Error500, "", TLookupState::Failed, "0"}, {TRateReply::Stall, "", TLookupState::Failed, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.reply));
        server.rateReply = row.reply;
        server.rateCell = row.cell;
        QElapsedTimer timer;
        timer.start();
        // 15.01.2022 is a Saturday, so the server must see 14.01.2022 as both From and To, and
        // that is the day reported.
        const TKeyRateResult r = FetchKeyRate(client, server.Base(), d("15.01.2022"), kOnline);
        EXPECT_LT(timer.elapsed(), 4000);
        EXPECT_EQ(r.state, row.state);
        // A result without a rate compares equal to zero.
        EXPECT_EQ(r.rate, rub(row.rate));
        EXPECT_EQ(r.day, d("14.01.2022"));
        // Only a Failed result carries an error text.
        EXPECT_EQ(r.error.isEmpty(), row.state != TLookupState::Failed) << r.error.toStdString();
        // The server's fields are written on its own thread, so they are read under its mutex.
        std::lock_guard lock(server.mutex);
        EXPECT_EQ(server.lastFrom, "14.01.2022");
        EXPECT_EQ(server.lastTo, "14.01.2022");
        EXPECT_EQ(server.lastPosted, "True");
    }
    // the client keeps its own limits
    EXPECT_EQ(client.TotalTimeout(), 1500);
    EXPECT_EQ(client.ConnectTimeout(), THttpClient::DefaultConnectTimeoutMs);

    // A server that resets the connection gives Failed with a reason.
    const TKeyRateResult reset = FetchKeyRate(client, server.ResetBase(), d("14.01.2022"), kOnline);
    EXPECT_EQ(reset.state, TLookupState::Failed);
    EXPECT_FALSE(reset.error.isEmpty());
}

// A page that lists the asked day and then older days: the rate of the asked day; a row
// of the asked day that holds no one rate is a page that does not read.
TEST(KeyRate, TheRateOfTheAskedDaysOwnRow)
{
    TLookupServer server;
    THttpClient client;
    // The rate cell is followed by rows for older days, so the page lists the asked day first and
    // then the others.
    server.rateCell = "16,50</td>\n</tr>\n<tr>\n<td>03.08.2027</td>\n<td>21,00</td>\n</tr>\n<tr>\n"
                      "<td>02.08.2027</td>\n<td>7,50";
    TKeyRateResult r = FetchKeyRate(client, server.Base(), d("04.08.2027"), kOnline);
    EXPECT_EQ(r.state, TLookupState::Done);
    EXPECT_EQ(r.rate, rub("16,5"));
    // A dash in the asked day's row does not give NotFound, as a missing row does, but Failed with
    // a reason that names the day.
    server.rateCell = "—</td>\n</tr>\n<tr>\n<td>03.08.2027</td>\n<td>21,00";
    r = FetchKeyRate(client, server.Base(), d("04.08.2027"), kOnline);
    EXPECT_EQ(r.state, TLookupState::Failed);
    EXPECT_EQ(r.error, QStringLiteral("страница ставок не читается: в строке за 04.08.2027 нет одной ставки"));
}

TEST(KeyRate, NothingIsAskedOfflineOrWithoutAnAddress)
{
    TLookupServer server;
    THttpClient client;
    int checks = 0;
    // The check runs once and, by answering offline, stops the fetch before any request.
    const TKeyRateResult offline =
        FetchKeyRate(client, server.Base(), d("14.01.2022"), [&] { return ++checks, false; });
    EXPECT_EQ(offline.state, TLookupState::NoInternet);
    EXPECT_EQ(checks, 1);
    // An address made only of spaces counts as unset.
    EXPECT_EQ(FetchKeyRate(client, QStringLiteral("  "), d("14.01.2022"), kOnline).state, TLookupState::NotConfigured);
    // no day to ask for is not an address missing from the settings
    EXPECT_EQ(FetchKeyRate(client, server.Base(), QDate(), kOnline).state, TLookupState::NoDate);
    // The day is checked before the address, so an invalid day gives NoDate even when no address
    // is set.
    EXPECT_EQ(FetchKeyRate(client, QString(), QDate(), kOnline).state, TLookupState::NoDate);
    // A file URL is refused as Failed without any network request.
    EXPECT_EQ(FetchKeyRate(client, QStringLiteral("file:///etc"), d("14.01.2022"), kOnline).state,
              TLookupState::Failed);
    // None of the calls in this test reached the server.
    EXPECT_EQ(server.rateRequests, 0);
}

TEST(Court, RequestBodyIsAsciiWithEscapes)
{
    // The address holds a quote, a backslash, a line break, a tab and a character beyond U+FFFF.
    const QString address = QStringLiteral("Москва, ул. \"Тверская\"\\ д.1\n\t") + QString::fromUcs4(U"\U0001F3E0");
    const QByteArray body = CourtRequestBody(address);
    EXPECT_EQ(body, QByteArray("{\"address\":\"\\u041c\\u043e\\u0441\\u043a\\u0432\\u0430, \\u0443\\u043b. "
                               "\\\"\\u0422\\u0432\\u0435\\u0440\\u0441\\u043a\\u0430\\u044f\\\"\\\\ "
                               "\\u0434.1\\u000a\\u0009\\ud83c\\udfe0\"}"));
    // Every byte is printable ASCII, from 32 to 126.
    for (char c : body)
        EXPECT_TRUE(c >= 32 && c < 127);
    // and any JSON reader gets the address back
    EXPECT_EQ(QString::fromStdString(nlohmann::json::parse(body.toStdString())["address"].get<std::string>()), address);
}

TEST(Court, RepliesGoodAndBad)
{
    TLookupServer server;
    THttpClient client;
    client.SetTotalTimeout(1500);
    // Only the first suggestion in data is read, so the second, "второй", is ignored.
    const TCourtData full{QStringLiteral("Судебный участок № 1"), QStringLiteral("Москва, ул. А, 1"),
                          QStringLiteral("Пресненский районный суд"), QStringLiteral("Москва, ул. Б, 2")};
    struct Row
    {
        const char *name;
        int status;
        const char *reply;
        TLookupState state;
        TCourtData court;
    };
    // Missing or malformed parts of the first suggestion leave their fields empty but still give
    // Done. No usable first suggestion, a status other than ok, or a reply that is not a JSON
    // object gives NotFound, and only an HTTP error or a stall gives Failed.
    const Row rows[] = {
        {"ok", 200,
         R"({"status":"ok","data":[{"name":"Судебный участок № 1","address":"Москва, ул. А, 1",)"
         R"("parent":{"name":"Пресненский районный суд","address":"Москва, ул. Б, 2"}},{"name":"второй"}]})",
         TLookupState::Done, full},
        {"no parent",
         200,
         R"({"status":"ok","data":[{"name":"Судебный участок № 1","address":"Москва, ул. А, 1"}]})",
         TLookupState::Done,
         {full.title, full.address, {}, {}}},
        {"parent not an object",
         200,
         R"({"status":"ok","data":[{"name":"Суд","parent":"нет"}]})",
         TLookupState::Done,
         {QStringLiteral("Суд"), {}, {}, {}}},
        {"empty data", 200, R"({"status":"ok","data":[]})", TLookupState::NotFound, {}},
        {"no data", 200, R"({"status":"ok"})", TLookupState::NotFound, {}},
        {"data not a list", 200, R"({"status":"ok","data":{"name":"Суд"}})", TLookupState::NotFound, {}},
        {"first suggestion not an object", 200, R"({"status":"ok","data":["Суд"]})", TLookupState::NotFound, {}},
        {"error status", 200, R"({"status":"error","data":[{"name":"Суд"}]})", TLookupState::NotFound, {}},
        {"not JSON", 200, "<html>Bad gateway</html>", TLookupState::NotFound, {}},
        {"an array", 200, R"([{"name":"Суд"}])", TLookupState::NotFound, {}},
        {"HTTP 500", 500, R"({"status":"ok","data":[{"name":"Суд"}]})", TLookupState::Failed, {}},
        {"stall", 0, "", TLookupState::Failed, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.courtStatus = row.status;
        server.courtReply = row.reply;
        const TCourtResult r = LookupCourt(client, server.Base(), QStringLiteral("Москва, ул. Тверская, 1"), kOnline);
        EXPECT_EQ(r.state, row.state);
        EXPECT_EQ(r.court, row.court);
        std::lock_guard lock(server.mutex);
        // Every row also checks the request: the escaped body and the JSON and UTF-8 headers.
        EXPECT_EQ(server.lastBody, CourtRequestBody(QStringLiteral("Москва, ул. Тверская, 1")).toStdString());
        EXPECT_EQ(server.lastAccept, "application/json");
        EXPECT_EQ(server.lastContentType, "application/json; charset=utf-8");
        EXPECT_EQ(server.lastAcceptCharset, "UTF-8");
    }
    // A connection reset gives Failed, as it does for the key rate.
    EXPECT_EQ(LookupCourt(client, server.ResetBase(), QStringLiteral("x"), kOnline).state, TLookupState::Failed);

    // offline or not configured: nothing asked
    const int asked = server.courtRequests;
    EXPECT_EQ(LookupCourt(client, server.Base(), QStringLiteral("x"), [] { return false; }).state,
              TLookupState::NoInternet);
    EXPECT_EQ(LookupCourt(client, QString(), QStringLiteral("x"), kOnline).state, TLookupState::NotConfigured);
    // The count is unchanged, so neither the offline call nor the unconfigured one reached the
    // server.
    EXPECT_EQ(server.courtRequests, asked);
}

// A magistrate hears a natural person's (a consumer's) claim up to 100 000 roubles and a
// legal entity's up to 50 000; a kopeck above goes to the higher court.
TEST(Court, MagistrateLimitOfThePayer)
{
    const TCourtData c{QStringLiteral("участок"), QStringLiteral("адрес участка"), QStringLiteral("районный"),
                       QStringLiteral("адрес районного")};
    // The payer status passed to the court functions: 0 is a legal entity and 1 a natural person.
    constexpr int legal = 0, natural = 1;
    struct Row
    {
        const char *fine;
        int status;
        bool magistrate;
    };
    // Each limit is inclusive, so 100000 for a natural person and 50000 for a legal entity still
    // go to the magistrate. "100000,0001", a hundredth of a kopeck over, goes higher, so amounts
    // are compared without rounding to kopecks.
    const Row rows[] = {
        {"75000", natural, true},
        {"75000", legal, false},
        {"100000", natural, true},
        {"100000,01", natural, false},
        {"100000,0001", natural, false},
        {"50000", legal, true},
        {"50000,01", legal, false},
        {"0", legal, true},
        {"0", natural, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.fine) + (row.status == legal ? " legal entity" : " natural person"));
        // The title and the address always come from the same level.
        EXPECT_EQ(GetCourtTitle(c, rub(row.fine), row.status), row.magistrate ? c.title : c.parentTitle);
        EXPECT_EQ(GetCourtAddress(c, rub(row.fine), row.status), row.magistrate ? c.address : c.parentAddress);
    }
}

// What a service sends is cleaned or refused at the client: U+0000 and line breaks
// never reach the court texts, a page with a day that cannot be gives no rate.
TEST(Court, ZeroCharactersAndLineBreaksAreStripped)
{
    struct Row
    {
        const char *reply;
        TCourtData court;
    };
    // U+0000 is dropped, a line break, whether \n or \r\n, becomes one space, and the ends are
    // trimmed. In the second row nothing is left, not even the tab, so the court is empty and the
    // state is NotFound.
    const Row rows[] = {
        {R"({"status":"ok","data":[{"name":"Судебный\u0000 участок № 1\u0000","address":"Москва,\u0000\nул. А, 1",)"
         R"("parent":{"name":"\u0000Пресненский\r\nрайонный суд","address":"Москва, ул. Б, 2\u0000\u0000"}}]})",
         {QStringLiteral("Судебный участок № 1"), QStringLiteral("Москва, ул. А, 1"),
          QStringLiteral("Пресненский районный суд"), QStringLiteral("Москва, ул. Б, 2")}},
        {R"({"status":"ok","data":[{"name":"\u0000\u0000","address":"\t"}]})", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        const TCourtResult r = ParseCourtReply(QByteArray(row.reply));
        EXPECT_EQ(r.court, row.court);
        // The state follows the cleaned data: NotFound when every field came out empty.
        EXPECT_EQ(r.state, row.court.IsEmpty() ? TLookupState::NotFound : TLookupState::Done);
        for (const QString &text : {r.court.title, r.court.address, r.court.parentTitle, r.court.parentAddress})
            EXPECT_FALSE(text.contains(QChar(0)) || text.contains(QLatin1Char('\n')));
    }
    // a reply nested beyond the limits is no reply
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(ParseCourtReply(deep).state, TLookupState::NotFound);
}

// Bidi controls, C1 and the other control characters of a reply are shown as U+FFFD:
// nothing received can reorder the court's name in a field, a file or a document.
TEST(Court, ControlCharactersOfAReplyAreReplaced)
{
    // The right-to-left override, the pop and isolate marks, the right-to-left mark, NEL and BEL
    // each become one U+FFFD while the text around them stays; unlike U+0000 and line breaks, they
    // are not removed.
    const TCourtResult r = ParseCourtReply(
        QByteArray(R"({"status":"ok","data":[{"name":"Суд \u202eдус\u202c № 1","address":"Москва\u0085, ул.\u0007 А",)"
                   R"("parent":{"name":"\u2066Районный\u2069 суд","address":"Москва\u200f"}}]})"));
    EXPECT_EQ(r.state, TLookupState::Done);
    EXPECT_EQ(r.court,
              (TCourtData{QStringLiteral("Суд \uFFFDдус\uFFFD № 1"), QStringLiteral("Москва\uFFFD, ул.\uFFFD А"),
                          QStringLiteral("\uFFFDРайонный\uFFFD суд"), QStringLiteral("Москва\uFFFD")}));
}

TEST(KeyRate, PageWithAnImpossibleDateIsRefused)
{
    TLookupServer server;
    THttpClient client;
    client.SetTotalTimeout(1500);
    struct Row
    {
        const char *cell; // the rate cell, with more cells after it
        TLookupState state;
        const char *rate;
    };
    // The rate cell is followed by a cell holding a day. A day that cannot exist fails the whole
    // page even though the asked day's row reads, while a real day such as 28.02.2022 leaves the
    // result Done at 8,5.
    const Row rows[] = {
        {"8,50</td><td>31.02.2022", TLookupState::Failed, "0"},
        {"8,50</td><td>99.99.2022", TLookupState::Failed, "0"},
        {"8,50</td><td>00.01.2022", TLookupState::Failed, "0"},
        {"8,50</td><td>28.02.2022", TLookupState::Done, "8,5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cell);
        server.rateCell = row.cell;
        const TKeyRateResult r = FetchKeyRate(client, server.Base(), d("14.01.2022"), kOnline);
        EXPECT_EQ(r.state, row.state) << r.error.toStdString();
        EXPECT_EQ(r.rate, rub(row.rate));
        if (row.state == TLookupState::Failed) {
            // The reason names the impossible date.
            EXPECT_TRUE(r.error.contains(QStringLiteral("невозможную дату"))) << r.error.toStdString();
        }
    }
}
