// The internet probe: its address is a setting, any HTTP answer means online.

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/INISettings.h"

#include <QTcpServer>
#include <QTcpSocket>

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
                    ++requests;
                    s->readAll();
                    if (FSilent)
                        return;
                    s->write("HTTP/1.1 " + FStatus + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    int requests = 0;

private:
    QByteArray FStatus;
    bool FSilent;
};

class InternetProbeTest : public ::testing::Test
{
protected:
    void SetUp() override { tv::InitAppConfig(); }
    void TearDown() override { tv::DoneAppConfig(); }
    void SetProbe(const QString &url) { tv::AppSettings->SetString("Services", "InternetProbeUrl", url); }
};

} // namespace

TEST_F(InternetProbeTest, AnyAnswerMeansOnline)
{
    for (const QByteArray &status : {QByteArray("200 OK"), QByteArray("404 Not Found"), QByteArray("500 Error")}) {
        TinyHttpServer server(status);
        SetProbe(server.Url());
        tv::NoInternet = true;
        EXPECT_TRUE(tv::CheckInternet()) << status.constData();
        EXPECT_FALSE(tv::NoInternet);
        EXPECT_EQ(server.requests, 1);
    }
}

TEST_F(InternetProbeTest, NoServerMeansOffline)
{
    quint16 port = 0;
    {
        TinyHttpServer gone("200 OK");
        port = gone.serverPort();
    }
    SetProbe(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    tv::NoInternet = false;
    EXPECT_FALSE(tv::CheckInternet());
    EXPECT_TRUE(tv::NoInternet);
}

TEST_F(InternetProbeTest, SilentServerTimesOutAsOffline)
{
    TinyHttpServer server("200 OK", true);
    SetProbe(server.Url());
    EXPECT_FALSE(tv::CheckInternet());
    EXPECT_TRUE(tv::NoInternet);
    EXPECT_EQ(server.requests, 1);
}

TEST_F(InternetProbeTest, EmptyOrNonWebAddressIsOffline)
{
    for (const char *address : {"", "file:///etc/hostname", "not an address"}) {
        SetProbe(QString::fromLatin1(address));
        tv::NoInternet = false;
        EXPECT_FALSE(tv::CheckInternet()) << address;
        EXPECT_TRUE(tv::NoInternet);
    }
}
