#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// A server on 127.0.0.1 in a thread of its own, on a free port.
class LocalServer
{
public:
    // Every route is registered before binding, then listening starts on a thread and the
    // constructor spins until is_running, so a test's first request never races the server start.
    LocalServer()
    {
        // Handlers run on the server's thread and record what they saw in the last* fields; tests
        // read them only after the client call has returned with the reply.
        svr.Get("/hello", [this](const httplib::Request &req, httplib::Response &res) {
            lastAuth = req.get_header_value("Authorization");
            lastCustom = req.get_header_value("X-Custom");
            res.set_header("X-Reply", "yes");
            res.set_content("Привет", "text/plain; charset=utf-8");
        });
        svr.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        // Redirects to /hello on the same host; RedirectIsFollowed expects the /hello body at the
        // end.
        svr.Get("/redirect", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/hello"); });
        // Sleeps 800 ms so the timeout tests, set to 200 ms and checking for under 700 ms, end
        // before this answer exists.
        svr.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        svr.Post("/echo", [this](const httplib::Request &req, httplib::Response &res) {
            lastContentType = req.get_header_value("Content-Type");
            res.set_content(req.body, "application/octet-stream");
        });
        svr.Post("/form", [this](const httplib::Request &req, httplib::Response &res) {
            lastName = req.get_param_value("name");
            lastAmp = req.get_param_value("amp");
            res.set_content("ok", "text/plain");
        });
        svr.Post("/upload", [this](const httplib::Request &req, httplib::Response &res) {
            if (req.has_file("token"))
                lastToken = req.get_file_value("token").content;
            if (req.has_file("file")) {
                const auto f = req.get_file_value("file");
                lastFileName = f.filename;
                lastFileType = f.content_type;
                lastFileContent = f.content;
            }
            res.set_content("uploaded", "text/plain");
        });
        // bind_to_any_port picks a free port, so no test depends on a fixed port being unused.
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        // stop must come before join, otherwise listen_after_bind never returns and the destructor
        // waits for ever.
        svr.stop();
        thread.join();
    }
    QUrl Url(const char *path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)));
    }

    httplib::Server svr;
    int port = 0;
    std::thread thread;
    std::string lastAuth, lastCustom, lastContentType, lastName, lastAmp;
    std::string lastToken, lastFileName, lastFileType, lastFileContent;
};

} // namespace

TEST(HttpClientTest, GetWithHeadersPerRequest)
{
    LocalServer server;
    THttpClient client;
    THttpResponse r = client.Get(server.Url("/hello"), {{"Authorization", "Bearer secret"}, {"X-Custom", "1"}});
    ASSERT_TRUE(r.transportOk) << r.errorText.toStdString();
    EXPECT_TRUE(r.Succeeded());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(QString::fromUtf8(r.body), QStringLiteral("Привет"));
    // The server sent "X-Reply" and the lookup uses "x-reply", so header names must match
    // regardless of case.
    EXPECT_EQ(r.Header("x-reply"), QByteArray("yes"));
    EXPECT_EQ(server.lastAuth, "Bearer secret");
    EXPECT_EQ(server.lastCustom, "1");

    // Nothing of the first request's headers stays on the client.
    r = client.Get(server.Url("/hello"));
    ASSERT_TRUE(r.Succeeded());
    // get_header_value gives an empty string for an absent header, so "" means the second request
    // sent neither header.
    EXPECT_EQ(server.lastAuth, "");
    EXPECT_EQ(server.lastCustom, "");
}

TEST(HttpClientTest, ErrorStatusIsStillAnAnswer)
{
    LocalServer server;
    THttpClient client;
    // A 404 is still transportOk, because connection and reply were whole; only Succeeded() turns
    // false.
    const THttpResponse r = client.Get(server.Url("/missing"));
    EXPECT_TRUE(r.transportOk);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, QByteArray("nope"));
}

TEST(HttpClientTest, RedirectIsFollowed)
{
    LocalServer server;
    THttpClient client;
    const THttpResponse r = client.Get(server.Url("/redirect"));
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(QString::fromUtf8(r.body), QStringLiteral("Привет"));
}

TEST(HttpClientTest, PostBodyAndForm)
{
    LocalServer server;
    THttpClient client;
    const QByteArray body("{\"a\":1}");
    THttpResponse r = client.Post(server.Url("/echo"), body, "application/json");
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(server.lastContentType, "application/json");

    // The values hold Cyrillic, a space, '&' and '=', so reading them back unchanged shows each is
    // escaped in the form body.
    r = client.PostForm(server.Url("/form"), {{QStringLiteral("name"), QStringLiteral("Иванов И.И.")},
                                              {QStringLiteral("amp"), QStringLiteral("a&b=c")}});
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(server.lastName, "Иванов И.И.");
    EXPECT_EQ(server.lastAmp, "a&b=c");
}

TEST(HttpClientTest, MultipartFormWithAFile)
{
    LocalServer server;
    THttpClient client;
    // The explicit length 19 keeps the embedded zero byte and what follows it; built from the
    // literal alone the array would stop at the zero.
    QByteArray content("PK\x03\x04 binary \0 data", 19);
    const THttpResponse r = client.PostMultipart(
        server.Url("/upload"),
        {THttpFormField{QStringLiteral("token"), QByteArray("abc"), QString(), QByteArray()},
         THttpFormField{QStringLiteral("file"), content, QStringLiteral("начисления.xlsx"), QByteArray()}});
    ASSERT_TRUE(r.Succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray("uploaded"));
    EXPECT_EQ(server.lastToken, "abc");
    EXPECT_EQ(server.lastFileName, "начисления.xlsx");
    // The file field passes an empty content type, and the server sees application/octet-stream.
    EXPECT_EQ(server.lastFileType, "application/octet-stream");
    EXPECT_EQ(server.lastFileContent, std::string(content.constData(), content.size()));
}

TEST(HttpClientTest, ResponseTimeoutEndsTheWait)
{
    LocalServer server;
    THttpClient client;
    // A 200 ms response timeout against an 800 ms handler: finishing under 700 ms leaves room for
    // scheduling yet proves the wait was cut short.
    client.SetResponseTimeout(200);
    QElapsedTimer t;
    t.start();
    const THttpResponse r = client.Get(server.Url("/slow"));
    EXPECT_LT(t.elapsed(), 700); // well before the server would answer
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.error, QNetworkReply::TimeoutError);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpClientTest, TotalTimeoutEndsTheWait)
{
    LocalServer server;
    THttpClient client;
    client.SetTotalTimeout(200);
    QElapsedTimer t;
    t.start();
    const THttpResponse r = client.Get(server.Url("/slow"));
    EXPECT_LT(t.elapsed(), 700);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.transportOk);
    // The client is usable again afterwards.
    client.SetTotalTimeout(THttpClient::DefaultTotalTimeoutMs);
    EXPECT_TRUE(client.Get(server.Url("/hello")).Succeeded());
}

TEST(HttpClientTest, RefusedConnectionIsATransportError)
{
    // Listening on a free port and then closing it gives a port that is now unbound, so connecting
    // is refused at once rather than timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    THttpClient client;
    const THttpResponse r = client.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    EXPECT_FALSE(r.transportOk);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpClientTest, AcceptedButSilentServerHitsTheResponseTimeout)
{
    // Accepts the connection (same thread: the client's loop serves it) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    THttpClient client;
    // The connect timeout is large and the response timeout small, so a timeout here can only come
    // from waiting for the answer, which errorText must say.
    client.SetConnectTimeout(2000);
    client.SetResponseTimeout(150);
    const THttpResponse r = client.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("ответа"))) << r.errorText.toStdString();
}

TEST(HttpClientTest, CutOffBodyIsNoAnswer)
{
    // Promises 100 bytes, sends 10 and hangs up.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // This runs on the test thread's event loop, which Get keeps turning while it waits, as in the
    // silent-server case.
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            // Content-Length 100 with only 10 body bytes, then close: the client must report an
            // error and drop the 10 bytes rather than return them.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            s->flush();
            s->close();
        });
    });
    THttpClient client;
    const THttpResponse r = client.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    EXPECT_FALSE(r.transportOk);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpClientTest, OnlyWebAddressesAreRequested)
{
    THttpClient client;
    // A file URL, a data URL, an empty URL and a relative path must each fail with an empty body
    // and a message.
    for (const char *address : {"file:///etc/hostname", "data:text/plain,abc", "", "relative/path"}) {
        const THttpResponse r = client.Get(QUrl(QString::fromLatin1(address)));
        EXPECT_FALSE(r.transportOk) << address;
        EXPECT_TRUE(r.body.isEmpty()) << address;
        EXPECT_FALSE(r.errorText.isEmpty()) << address;
    }
    EXPECT_FALSE(client.Post(QUrl(QStringLiteral("file:///tmp/x")), "a", "text/plain").transportOk);
    // Even with an empty field list the file URL fails on the address alone.
    EXPECT_FALSE(client.PostMultipart(QUrl(QStringLiteral("file:///tmp/x")), {}).transportOk);
}

TEST(HttpClientTest, WebAddresses)
{
    EXPECT_TRUE(tv::IsWebAddress(QStringLiteral("http://ya.ru/")));
    EXPECT_TRUE(tv::IsWebAddress(QStringLiteral("https://www.cbr.ru/hd_base/KeyRate/?a=1")));
    // Surrounding spaces and an uppercase scheme are still accepted.
    EXPECT_TRUE(tv::IsWebAddress(QStringLiteral(" HTTPS://example.test ")));
    EXPECT_FALSE(tv::IsWebAddress(QString()));
    EXPECT_FALSE(tv::IsWebAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(tv::IsWebAddress(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(tv::IsWebAddress(QStringLiteral("ftp://example.test/")));
    EXPECT_FALSE(tv::IsWebAddress(QStringLiteral("example.test/page")));
    // A scheme with an empty host is rejected.
    EXPECT_FALSE(tv::IsWebAddress(QStringLiteral("http:///nohost")));
}

TEST(HttpClientTest, UntrustedCertificateIsRefused)
{
    QTemporaryDir dir;
    const QString cert = dir.path() + QStringLiteral("/cert.pem");
    const QString key = dir.path() + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1")});
    if (!openssl.waitForStarted(3000) || !openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl is not available to make a certificate";

    // The paths go through toLocal8Bit because httplib takes narrow file names.
    httplib::SSLServer svr(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(svr.is_valid());
    svr.Get("/", [](const httplib::Request &, httplib::Response &res) { res.set_content("secret", "text/plain"); });
    const int port = svr.bind_to_any_port("127.0.0.1");
    std::thread th([&] { svr.listen_after_bind(); });
    while (!svr.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    THttpClient client;
    // The client keeps its default trust, so the self-signed certificate must make the handshake
    // fail.
    const THttpResponse r = client.Get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)));
    // The server is stopped and joined before any check, so no assertion runs while the server
    // thread is still live.
    svr.stop();
    th.join();
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.error, QNetworkReply::SslHandshakeFailedError) << r.errorText.toStdString();
}
