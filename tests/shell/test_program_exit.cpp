// Closing the last window ends the program at once, whatever check or request still runs.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Accepts nothing itself: the kernel completes connections, no answer ever comes.
struct TSilentPort
{
    TSilentPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~TSilentPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    int port = 0;
};

long long SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TEST(ProgramExit, TheLastWindowClosedEndsTheProgramWhileACheckStalls)
{
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/tv_exit_helper");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    TSilentPort silent;
    ASSERT_NE(silent.port, 0);
    struct TCase
    {
        const char *extra;  // what runs beside the stalled check
        bool normalEnd;     // ends through main's return, its works ended by the exit's cancel
        const char *figure; // what the printed figure is about
    };
    const TCase cases[] = {
        {"", true, "stalled check"},
        // A request nobody cancels but the exit: it ends at once, not after its 30 s.
        {"request", true, "stalled check and a stalled request"},
        // A work that ignores its cancel is not waited for beyond the bound.
        {"stuck", false, "stalled check and a stuck work"},
    };
    for (const TCase &c : cases) {
        const QString extra = QString::fromLatin1(c.extra);
        SCOPED_TRACE(c.extra);
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{QStringLiteral("http://127.0.0.1:%1/").arg(silent.port)};
        if (!extra.isEmpty())
            args << extra;
        p.start(helper, args);
        ASSERT_TRUE(p.waitForStarted(5000));
        QByteArray line;
        while (!line.contains('\n') && p.waitForReadyRead(20000))
            line += p.readAllStandardOutput();
        const long long closedAt = line.trimmed().split(' ').value(1).toLongLong();
        ASSERT_TRUE(line.startsWith("closing ")) << line.toStdString();
        ASSERT_TRUE(p.waitForFinished(20000));
        const long long exitMs = SteadyMs() - closedAt;
        std::printf("[ figures ] last window closed to process gone (%s): %lld ms\n", c.figure, exitMs);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        // Printed above; with the stuck work the bound tells "at once" from "after its 30 s",
        // without failing on a loaded machine.
        EXPECT_LT(exitMs, 1500);
        // No thread torn from under a running work.
        const QByteArray errors = p.readAllStandardError();
        EXPECT_FALSE(errors.contains("QThread: Destroyed") || errors.contains("terminate called"))
            << errors.toStdString();
        // The stalled check and request are cancelled and end within the bounded wait, so the
        // program ends normally; a work that ignores its cancel is not waited for beyond the
        // bound, and the process ends without static destructors under it.
        const QByteArray out = line + p.readAllStandardOutput();
        EXPECT_EQ(out.contains("static destructors"), c.normalEnd) << out.toStdString();
        // What was written after the window closed is in the settings file.
        QFile ini(dir.path() + QStringLiteral("/TarventoRidazu/TarventoRidazu.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("ExitHelper=written"));
    }
}
