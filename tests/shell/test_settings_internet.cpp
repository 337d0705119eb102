// The internet probe: its address is a setting, any HTTP answer means online.

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/INISettings.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Answers every request with a fixed status; served by the probe's own event loop.
class TinyHttpServer : public QTcpServer
{
public:
    explicit TinyHttpServer(QByteArray statusLine, bool silent = false)
        : FStatus(std::move(statusLine)), FSilent(silent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The server counts each readyRead rather than each request, so a request that
                    // arrives in two pieces would count twice; the tests below expect exactly one.
                    ++requests;
                    s->readAll();
                    // In silent mode the server reads the request but never answers or closes, so
                    // the probe can only end by giving up on its own.
                    if (FSilent)
                        return;
                    // Content-Length 0 together with Connection: close tells the client there is
                    // no body to wait for.
                    s->write("HTTP/1.1 " + FStatus + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
                // Sockets from nextPendingConnection are children of the server; deleteLater frees
                // each one as soon as its peer goes away.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 is the default, so the system picks a free loopback port, which serverPort and
        // Url then report.
        listen(QHostAddress::LocalHost);
    }
    // The address is the IPv4 loopback, matching the LocalHost listen above.
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    int requests = 0;

private:
    QByteArray FStatus;
    bool FSilent;
};

class InternetProbeTest : public ::testing::Test
{
protected:
    // Each test starts with fresh settings, so a probe address from one test does not reach the
    // next.
    void SetUp() override { tv::InitAppConfig(); }
    void TearDown() override { tv::DoneAppConfig(); }
    void SetProbe(const QString &url) { tv::AppSettings->SetString("Services", "InternetProbeUrl", url); }
};

} // namespace

TEST_F(InternetProbeTest, AnyAnswerMeansOnline)
{
    // Error statuses are included on purpose: any status line at all must count as online.
    for (const QByteArray &status : {QByteArray("200 OK"), QByteArray("404 Not Found"), QByteArray("500 Error")}) {
        TinyHttpServer server(status);
        SetProbe(server.Url());
        // Starting offline shows that CheckInternet updates the shared state that NoInternet then
        // reads.
        tv::InternetState()->Set(false);
        EXPECT_TRUE(tv::CheckInternet()) << status.constData();
        EXPECT_FALSE(tv::NoInternet());
        EXPECT_EQ(server.requests, 1);
    }
}

TEST_F(InternetProbeTest, NoServerMeansOffline)
{
    quint16 port = 0;
    {
        // Destroying the server at the end of this block closes its listener, leaving a port that
        // was in use a moment ago but now has no server.
        TinyHttpServer gone("200 OK");
        port = gone.serverPort();
    }
    SetProbe(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    tv::InternetState()->Set(true);
    EXPECT_FALSE(tv::CheckInternet());
    EXPECT_TRUE(tv::NoInternet());
}

TEST_F(InternetProbeTest, SilentServerTimesOutAsOffline)
{
    TinyHttpServer server("200 OK", true);
    SetProbe(server.Url());
    // A request count of one shows the request did reach the server, so the offline result comes
    // from the missing answer alone.
    EXPECT_FALSE(tv::CheckInternet());
    EXPECT_TRUE(tv::NoInternet());
    EXPECT_EQ(server.requests, 1);
}

TEST_F(InternetProbeTest, EmptyOrNonWebAddressIsOffline)
{
    // These cover an empty setting, a non-HTTP scheme and text that does not parse as an address.
    for (const char *address : {"", "file:///etc/hostname", "not an address"}) {
        SetProbe(QString::fromLatin1(address));
        tv::InternetState()->Set(true);
        EXPECT_FALSE(tv::CheckInternet()) << address;
        EXPECT_TRUE(tv::NoInternet());
    }
}

// A probe address pointed at a server that floods an endless body from its own thread:
// the probe ends at once on its small limit, counts the answer as online and never
// holds more than that limit.
TEST_F(InternetProbeTest, FloodingServerCannotFillMemory)
{
    // A raw socket served from its own thread keeps sending while CheckInternet blocks the test
    // thread.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The zeroed port asks the kernel for a free one, which getsockname then reads back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        // A 100 ms send timeout makes a blocked send return, so the loop can see stop and end.
        timeval tv{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        char buf[4096];
        ::recv(fd, buf, sizeof buf, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        const std::string chunk(64 * 1024, 'x');
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        while (!stop) {
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            // A timeout (EAGAIN) or interrupt retries; any other error, such as the probe closing
            // its end, ends the flood.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
        }
        ::close(fd);
    });
    SetProbe(QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(addr.sin_port)));
    QElapsedTimer t;
    t.start();
    const bool online = tv::CheckInternet();
    const qint64 elapsed = t.elapsed();
    // Shutting down the listener makes an accept that is still waiting return, so join cannot hang
    // when the probe never connected.
    stop = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    flood.join();
    EXPECT_TRUE(online);
    // Finishing within one second shows the probe stopped reading instead of draining an endless
    // body.
    EXPECT_LT(elapsed, 1000);
}
