#include "net/HttpClient.h"

#include "RawServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace tv;
using tvtest::RawServer;

namespace {

// Peak resident memory of this process so far, in MiB.
long PeakMemoryMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return 0;
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const std::string kChunk(64 * 1024, 'x');

// Endless body without a length, as fast as the socket takes it.
void FloodBody(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n",
                         stop))
        return;
    while (RawServer::Send(fd, kChunk, stop)) {
    }
}

// Endless chunked body of one-byte chunks: much parsing for little data.
void FloodTinyChunks(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", stop))
        return;
    std::string chunks;
    for (int i = 0; i < 8192; ++i)
        chunks += "1\r\nx\r\n";
    while (RawServer::Send(fd, chunks, stop)) {
    }
}

// Endless interim answers: nothing for the body, never a final answer.
void FloodInterim(int fd, const std::atomic<bool> &stop)
{
    std::string interim;
    for (int i = 0; i < 2048; ++i)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    while (RawServer::Send(fd, interim, stop)) {
    }
}

// Endless header lines.
void FloodHeaders(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\n", stop))
        return;
    std::string lines;
    for (int i = 0; i < 2048; ++i)
        lines += "X-Flood-" + std::to_string(i) + ": " + std::string(20, 'y') + "\r\n";
    while (RawServer::Send(fd, lines, stop)) {
    }
}

// Headers that end, but hold 128 KiB (in few lines: the network layer keeps no more than 100).
void BigHeaders(int fd, const std::atomic<bool> &stop)
{
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    for (int i = 0; i < 64; ++i)
        head += "X-Big-" + std::to_string(i) + ": " + std::string(2000, 'h') + "\r\n";
    RawServer::Send(fd, head + "\r\nok", stop);
    Sleep(200);
}

// One header line that never ends.
void FloodOneHeader(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Long: ", stop))
        return;
    while (RawServer::Send(fd, kChunk, stop)) {
    }
}

// One byte every 50 ms: every byte restarts a per-read wait.
void Drip(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", stop))
        return;
    while (!stop && RawServer::Send(fd, "x", stop))
        Sleep(50);
}

// A steady 16 MiB per second, below the request's limit for the whole time-out.
void SteadyStream(int fd, const std::atomic<bool> &stop)
{
    if (!RawServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", stop))
        return;
    const std::string piece(1024 * 1024, 'z');
    for (;;) {
        if (!RawServer::Send(fd, piece, stop))
            return;
        Sleep(62);
    }
}

} // namespace

// Every hostile answer ends within the total time-out plus one second, holds no more
// than its limit, and the process's memory stays small. The figures go to the log.
TEST(HttpClientLimitsTest, HostileServersNeverStretchTheDeadlineNorFillMemory)
{
    enum Outcome {
        TooLarge,
        TimedOut,
        Either
    };
    struct Case
    {
        const char *name;
        RawServer::Handler handler;
        qint64 limit;
        Outcome outcome;
    };
    const qint64 big = 64 * 1024 * 1024;
    const std::vector<Case> cases = {
        {"endless body, default limit", FloodBody, THttpClient::DefaultMaxBodyBytes, TooLarge},
        // Whether 64 MiB arrive within the time-out depends on the machine.
        {"endless body, 64 MiB limit", FloodBody, big, Either},
        {"endless one-byte chunks", FloodTinyChunks, big, TimedOut},
        {"endless interim answers", FloodInterim, big, TimedOut},
        {"headers of 128 KiB", BigHeaders, big, TooLarge},
        {"endless header lines", FloodHeaders, big, TimedOut},
        {"one endless header line", FloodOneHeader, big, TimedOut},
        {"one byte every 50 ms", Drip, big, TimedOut},
        {"16 MiB/s under a 64 MiB limit", SteadyStream, big, TimedOut},
    };
    const int totalMs = 3000;
#if defined(__SANITIZE_ADDRESS__)
    // Instrumented code reads a flood several times slower and keeps freed memory in
    // quarantine; the deadline and the body limit themselves still hold.
    const int graceMs = 2000;
    const long memoryCapMiB = 1024;
#else
    const int graceMs = 1000;
    const long memoryCapMiB = 256;
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.handler);
        auto client = std::make_unique<THttpClient>();
        client->SetConnectTimeout(2000);
        client->SetTotalTimeout(totalMs); // no response time-out: the total one alone must hold
        QElapsedTimer t;
        t.start();
        const THttpResponse r = client->Get(server.Url(), {}, c.limit);
        client.reset(); // the caller goes on only once the client is gone: that counts too
        const qint64 elapsed = t.elapsed();
        std::printf("[ figures  ] %-32s %5lld ms, peak memory %ld MiB, tooLarge=%d timedOut=%d: %s\n", c.name,
                    static_cast<long long>(elapsed), PeakMemoryMiB(), r.tooLarge, r.timedOut, qPrintable(r.errorText));
        EXPECT_LE(elapsed, totalMs + graceMs);
        EXPECT_FALSE(r.transportOk);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.errorText.isEmpty());
        if (c.outcome != TimedOut) {
            EXPECT_EQ(r.tooLarge, c.outcome == TooLarge || !r.timedOut);
        }
        if (c.outcome != TooLarge) {
            EXPECT_EQ(r.timedOut, c.outcome == TimedOut || !r.tooLarge);
        }
        // The largest limit here is 64 MiB; a copy or two of it is all that may be held.
        EXPECT_LT(PeakMemoryMiB(), memoryCapMiB);
    }
}

TEST(HttpClientLimitsTest, BodyLimitIsPerRequest)
{
    httplib::Server svr;
    svr.Get("/kb", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(1000, 'a'), "text/plain");
    });
    svr.Get("/chunked", [](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink &sink) {
            const std::string part(400, 'b');
            for (int i = 0; i < 3; ++i)
                sink.write(part.data(), part.size());
            sink.done();
            return true;
        });
    });
    svr.set_keep_alive_max_count(1); // no connection left waiting when the server stops
    const int port = svr.bind_to_any_port("127.0.0.1");
    std::thread th([&] { svr.listen_after_bind(); });
    while (!svr.is_running())
        Sleep(1);
    auto url = [port](const char *path) {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)));
    };

    THttpClient client;
    struct Row
    {
        const char *path;
        qint64 limit;
        bool fits;
    };
    // Announced length (1000) and no length at all (chunked, 1200): exactly at the limit fits.
    for (const Row &row : {Row{"/kb", 1000, true}, Row{"/kb", 999, false}, Row{"/kb", 10, false},
                           Row{"/chunked", 1200, true}, Row{"/chunked", 1199, false}}) {
        SCOPED_TRACE(std::string(row.path) + " limit " + std::to_string(row.limit));
        const THttpResponse r = client.Get(url(row.path), {}, row.limit);
        EXPECT_EQ(r.transportOk, row.fits);
        EXPECT_EQ(r.tooLarge, !row.fits);
        EXPECT_EQ(r.status, 200); // the status is known either way
        if (row.fits)
            EXPECT_EQ(r.body.size(), row.limit);
        else
            EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.timedOut);
    }
    // The client takes the next request with its own (default) limit again.
    EXPECT_TRUE(client.Get(url("/kb")).Succeeded());
    svr.stop();
    th.join();
}

namespace {
// Two servers: "a" redirects to itself and to "b"; both record the headers they got.
struct RedirectPair
{
    httplib::Server a, b;
    int portA = 0, portB = 0;
    std::thread ta, tb;
    std::string authA, authB, customB, methodB, bodyB;

    RedirectPair()
    {
        a.Get("/same", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/final"); });
        a.Get("/final", [this](const httplib::Request &req, httplib::Response &res) {
            authA = req.get_header_value("Authorization");
            res.set_content("a", "text/plain");
        });
        a.Get("/other", [this](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("http://127.0.0.1:" + std::to_string(portB) + "/final");
        });
        a.Post("/other303", [this](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("http://127.0.0.1:" + std::to_string(portB) + "/final", 303);
        });
        a.Post("/other307", [this](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("http://127.0.0.1:" + std::to_string(portB) + "/final", 307);
        });
        a.Get("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
        a.Get("/to-https",
              [](const httplib::Request &, httplib::Response &res) { res.set_redirect("https://127.0.0.1:1/"); });
        auto final = [this](const httplib::Request &req, httplib::Response &res) {
            authB = req.get_header_value("Authorization");
            customB = req.get_header_value("X-Custom");
            methodB = req.method;
            bodyB = req.body;
            res.set_content("b", "text/plain");
        };
        b.Get("/final", final);
        b.Post("/final", final);
        a.set_keep_alive_max_count(1);
        b.set_keep_alive_max_count(1);
        portA = a.bind_to_any_port("127.0.0.1");
        portB = b.bind_to_any_port("127.0.0.1");
        ta = std::thread([this] { a.listen_after_bind(); });
        tb = std::thread([this] { b.listen_after_bind(); });
        while (!a.is_running() || !b.is_running())
            Sleep(1);
    }
    ~RedirectPair()
    {
        a.stop();
        b.stop();
        ta.join();
        tb.join();
    }
    QUrl Url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(portA).arg(QLatin1String(path)));
    }
};
} // namespace

TEST(HttpClientLimitsTest, RedirectToAnotherHostDropsTheRequestHeaders)
{
    RedirectPair s;
    THttpClient client;
    const THttpHeaders secret = {{"Authorization", "Bearer secret"}, {"X-Custom", "1"}};

    // Same host and port: the headers go on.
    THttpResponse r = client.Get(s.Url("/same"), secret);
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray("a"));
    EXPECT_EQ(s.authA, "Bearer secret");

    // Another host (here another port): the redirected request carries none of them.
    r = client.Get(s.Url("/other"), secret);
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray("b"));
    EXPECT_EQ(s.authB, "");
    EXPECT_EQ(s.customB, "");
    EXPECT_EQ(s.methodB, "GET");

    // 303 after a POST goes on as a GET; 307 repeats the POST with its body, still without the token.
    r = client.Post(s.Url("/other303"), "payload", "text/plain", secret);
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(s.methodB, "GET");
    EXPECT_EQ(s.authB, "");
    r = client.Post(s.Url("/other307"), "payload", "text/plain", secret);
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(s.methodB, "POST");
    EXPECT_EQ(s.bodyB, "payload");
    EXPECT_EQ(s.authB, "");

    // Endless redirects end with a message, within the limit of hops.
    r = client.Get(s.Url("/loop"));
    EXPECT_FALSE(r.transportOk);
    EXPECT_EQ(r.error, QNetworkReply::TooManyRedirectsError);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpClientLimitsTest, RedirectFromHttpsToHttpIsRefused)
{
    QTemporaryDir dir;
    const QString cert = dir.path() + QStringLiteral("/cert.pem");
    const QString key = dir.path() + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForStarted(3000) || !openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl is not available to make a certificate";

    // The test's certificate is trusted for this test only.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(cert, QSsl::Pem);
    QSslConfiguration::setDefaultConfiguration(trusting);
    struct Restore
    {
        QSslConfiguration conf;
        ~Restore() { QSslConfiguration::setDefaultConfiguration(conf); }
    } restore{saved};

    httplib::Server plain;
    std::atomic<int> plainHits{0};
    plain.Get("/final", [&](const httplib::Request &, httplib::Response &res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    plain.set_keep_alive_max_count(1);
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread tp([&] { plain.listen_after_bind(); });

    httplib::SSLServer tls(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/up", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/ok"); });
    tls.Get("/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("secure", "text/plain"); });
    tls.Get("/down", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/final");
    });
    tls.set_keep_alive_max_count(1);
    const int tlsPort = tls.bind_to_any_port("127.0.0.1");
    std::thread tt([&] { tls.listen_after_bind(); });
    while (!tls.is_running() || !plain.is_running())
        Sleep(1);

    THttpClient client;
    const THttpHeaders secret = {{"Authorization", "Bearer secret"}};
    const THttpResponse up = client.Get(QUrl(QStringLiteral("https://127.0.0.1:%1/up").arg(tlsPort)), secret);
    const THttpResponse down = client.Get(QUrl(QStringLiteral("https://127.0.0.1:%1/down").arg(tlsPort)), secret);
    tls.stop();
    plain.stop();
    tt.join();
    tp.join();

    ASSERT_TRUE(up.Succeeded()) << up.errorText.toStdString(); // https to https is followed
    EXPECT_EQ(up.body, QByteArray("secure"));
    EXPECT_FALSE(down.transportOk);
    EXPECT_EQ(down.error, QNetworkReply::InsecureRedirectError);
    EXPECT_FALSE(down.errorText.isEmpty());
    EXPECT_EQ(plainHits.load(), 0);
}
