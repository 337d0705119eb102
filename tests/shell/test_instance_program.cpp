// Starts the real program twice: the second start hands its file over and ends.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(InstanceProgram, SecondStartHandsItsFileToTheFirst)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/TarventoRidazu");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    QDir().mkpath(dir.path() + QStringLiteral("/run"));
    QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));

    const QString sock = dir.path() + QStringLiteral("/run/TarventoRidazu.sock");
    const QString db = dir.path() + QStringLiteral("/data/TarventoRidazu/TarventoRidazu.db");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(sock) && QFileInfo::exists(db); }, 15000));
    QThread::msleep(200);
    EXPECT_EQ(first.state(), QProcess::Running);

    const QString file = dir.path() + QStringLiteral("/дело.tvx");
    QFile(file).open(QIODevice::WriteOnly);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {file});
    ASSERT_TRUE(second.waitForStarted(5000));
    const bool ended = second.waitForFinished(8000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(2000);
    }

    SQLite::Database database(QFile::encodeName(db).toStdString());
    EXPECT_EQ(database.execAndGet("SELECT count(*) FROM IPC").getInt(), 186);
    EXPECT_EQ(database.execAndGet("SELECT VALUE FROM APP_DATA WHERE NAME = 'BASE_VERSION'").getString(), "9.2.1");
}
