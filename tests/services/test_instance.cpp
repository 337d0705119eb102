/*
 * Checks how one running program instance takes hand-offs over a local socket. TInstanceServer
 * listens on a path, and SendHandOff or SendToRunningInstance connect to it, send a number with
 * data, and get back an integer answer. The server answers 33 to number 33 and -1 to other
 * numbers. It turns "/o|path" texts into openRequested with activateRequested, and holds requests
 * until SetReceiverReady marks the window ready. Senders block, so they run on worker threads
 * while this thread pumps Qt events for the server; Spin then lets queued deliveries reach the
 * slots. Broken clients, crowds of senders, stale or live socket files and the default socket
 * location are covered too.
 */
#include "services/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// The sender blocks, so it runs in a thread while this one serves.
template <typename F>
auto RunBeside(F f) -> decltype(f())
{
    // std::launch::async puts f on its own thread. This thread polls without waiting and processes
    // events for up to 20 ms at a time until f is done or 10 s pass; fut.get() then blocks if f
    // still isn't done.
    auto fut = std::async(std::launch::async, f);
    QDeadlineTimer deadline(10000);
    while (fut.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fut.get();
}

void Spin(int ms)
{
    // Keeps the event loop running for ms milliseconds so socket reads and queued signals get
    // through. The fixed waits used below assume delivery within that time.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class InstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The socket lives in the temporary folder. Slots are connected before Listen so no
        // request can arrive unobserved. SetReceiverReady() with no argument marks the window
        // ready, as the later SetReceiverReady(false) calls show.
        path = dir.path() + QStringLiteral("/test.sock");
        QObject::connect(&server, &TInstanceServer::openRequested, [this](const QString &p) { opened << p; });
        QObject::connect(&server, &TInstanceServer::activateRequested, [this] { ++activations; });
        ASSERT_TRUE(server.Listen(path));
        server.SetReceiverReady();
    }

    int Send(qint32 number, const QByteArray &data)
    {
        // Path, number and data are copied into the lambda, so the worker thread never touches the
        // fixture.
        const QString p = path;
        const int answer = RunBeside([p, number, data] { return tv::SendHandOff(p, number, data); });
        Spin(50); // let the queued requests through
        return answer;
    }

    // An existing file in the test folder.
    QString Make(const QString &name)
    {
        // Creates parent folders and an empty file; QFile closes it when it leaves scope.
        const QString p = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }

    QTemporaryDir dir;
    QString path;
    TInstanceServer server;
    QStringList opened;
    int activations = 0;
};

} // namespace

TEST_F(InstanceTest, OpenRequestIsAnswered33AndDelivered)
{
    // Cyrillic letters, spaces, '№' and parentheses check that the path comes through the socket
    // unchanged.
    const QString file = Make(QStringLiteral("Расчеты/дело №1 (копия).tvx"));
    const QString p = path;
    EXPECT_TRUE(RunBeside([p, file] { return tv::SendToRunningInstance(file, p); }));
    Spin(50);
    EXPECT_EQ(opened, QStringList{file});
    // One accepted open request gives one activation.
    EXPECT_EQ(activations, 1);
}

TEST_F(InstanceTest, WireFormatIsTheOpenTextWithItsZero)
{
    // The expected bytes are "/o|", the UTF-8 path and a closing zero: 3 + 3 + 2 (the two-byte
    // Cyrillic letter) + 4 + 1 = 13.
    EXPECT_EQ(tv::HandOffOpenText(QStringLiteral("/a/б.tvx")), QByteArray("/o|/a/\xD0\xB1.tvx\0", 13));
    const QString file = Make(QStringLiteral("y.tvx"));
    EXPECT_EQ(Send(33, tv::HandOffOpenText(file)), 33);
    EXPECT_EQ(opened, QStringList{file});
}

TEST_F(InstanceTest, AMissingFileIsHandedOnForTheWindowToSayWhy)
{
    const QString p = path;
    const QString missing = dir.path() + QStringLiteral("/no such.tvx");
    // The sender does not check whether the file exists. It is handed on so the window can report
    // it.
    EXPECT_TRUE(RunBeside([p, missing] { return tv::SendToRunningInstance(missing, p); }));
    Spin(50);
    EXPECT_EQ(opened, QStringList{missing});
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder is no calculation file either: the window reports it.
    EXPECT_EQ(Send(33, tv::HandOffOpenText(dir.path())), 33);
    EXPECT_EQ(opened, (QStringList{missing, dir.path()}));
    // Without a path there is nothing to open.
    EXPECT_EQ(Send(33, QByteArray("/o|", 4)), 33);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(InstanceTest, OtherDataNumberIsAnsweredMinusOneAndChangesNothing)
{
    // Numbers 34, 0 and -33 are all answered -1 and neither open nor activate anything, so the
    // number is checked before the content.
    EXPECT_EQ(Send(34, tv::HandOffOpenText(QStringLiteral("/x/y.tvx"))), -1);
    EXPECT_EQ(Send(0, QByteArray()), -1);
    EXPECT_EQ(Send(-33, tv::HandOffOpenText(QStringLiteral("/x/y.tvx"))), -1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(activations, 0);
}

TEST_F(InstanceTest, TextWithoutBarOpensNothingButIsTaken)
{
    // A text without '|', and an empty one, are answered 33. Each still activates the window,
    // giving two activations for two sends made while it was ready.
    EXPECT_EQ(Send(33, QByteArray("/o/x/y.tvx\0", 11)), 33);
    EXPECT_EQ(Send(33, QByteArray()), 33);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(activations, 2);
}

TEST_F(InstanceTest, EmptyPathOrOtherCommandOpensNothing)
{
    EXPECT_EQ(Send(33, QByteArray("/o|\0", 4)), 33);
    // An unknown command before the bar activates the window but opens nothing.
    EXPECT_EQ(Send(33, QByteArray("/x|/a.tvx\0", 10)), 33);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(activations, 2);
    // Only the first bar splits: the path may hold more.
    const QString file = Make(QStringLiteral("a|b.tvx"));
    // The file name holds a second '|'. Because only the first bar splits, the whole path is
    // opened.
    EXPECT_EQ(Send(33, (QStringLiteral("/o|") + file).toUtf8()), 33);
    EXPECT_EQ(opened, QStringList{file});
}

TEST_F(InstanceTest, RequestsWaitUntilTheWindowIsReady)
{
    const QString a = Make(QStringLiteral("a.tvx")), b = Make(QStringLiteral("b.tvx"));
    server.SetReceiverReady(false);
    // While the window is not ready, senders are answered at once and their requests are held.
    EXPECT_EQ(Send(33, tv::HandOffOpenText(a)), 33);
    EXPECT_EQ(Send(33, tv::HandOffOpenText(b)), 33);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(activations, 0);
    server.SetReceiverReady();
    Spin(50);
    EXPECT_EQ(opened, (QStringList{a, b}));
    // Held requests come out in arrival order, with one activation for the whole batch.
    EXPECT_EQ(activations, 1);
}

// While the window is not ready (or busy with a question), hand-offs wait, but no more
// than 256 of them: the others are counted and told once, and a path already waiting is
// kept once. Every sender is still answered 33, so none starts a window of its own.
TEST_F(InstanceTest, WaitingHandOffsAreBounded)
{
    QList<int> dropped;
    QObject::connect(&server, &TInstanceServer::pathsDropped, [&](int n) { dropped << n; });
    server.SetReceiverReady(false);
    const QString p = path;
    // 300 different paths plus a repeat of /x/7 make 301 sends. All must be answered 33 even
    // though not all are kept.
    const int answered = RunBeside([p] {
        int taken = 0;
        for (int i = 0; i < 300; ++i)
            taken += tv::SendHandOff(p, 33, tv::HandOffOpenText(QStringLiteral("/x/%1.tvx").arg(i))) == 33;
        taken += tv::SendHandOff(p, 33, tv::HandOffOpenText(QStringLiteral("/x/7.tvx"))) == 33;
        return taken;
    });
    EXPECT_EQ(answered, 301);
    Spin(50);
    EXPECT_TRUE(opened.isEmpty());
    server.SetReceiverReady();
    Spin(50);
    ASSERT_EQ(opened.size(), 256);
    EXPECT_EQ(opened.first(), QStringLiteral("/x/0.tvx"));
    EXPECT_EQ(opened.last(), QStringLiteral("/x/255.tvx"));
    EXPECT_EQ(opened.count(QStringLiteral("/x/7.tvx")), 1);
    // Kept are /x/0 to /x/255, the first 256. The repeated /x/7 is already waiting and doesn't
    // count as dropped, so 300 − 256 = 44 are reported, in a single signal.
    EXPECT_EQ(dropped, QList<int>{44});
    EXPECT_EQ(activations, 1);
}

// A hand-off that comes while a slot still runs (a question of the previous file, with
// its own loop) is given out once that slot has returned, never inside it: boxes of one
// file cannot pile up over those of another.
TEST_F(InstanceTest, AHandOffThatComesWhileASlotRunsWaitsUntilItReturns)
{
    const QString a = QStringLiteral("/x/a.tvx");
    const QString b = QStringLiteral("/x/b.tvx");
    bool inside = false;
    // Connected after the fixture's slot, which has already added p to opened. Send from inside
    // the slot runs nested event loops, in which the server must not deliver b.
    QObject::connect(&server, &TInstanceServer::openRequested, [&](const QString &p) {
        EXPECT_FALSE(inside) << "given out inside the slot: " << p.toStdString();
        if (p != a)
            return;
        inside = true;
        EXPECT_EQ(Send(33, tv::HandOffOpenText(b)), 33);
        inside = false;
    });
    EXPECT_EQ(Send(33, tv::HandOffOpenText(a)), 33);
    Spin(50);
    EXPECT_EQ(opened, (QStringList{a, b}));
}

// Opening files takes time (each one here 100 ms, without a loop of its own): a sender
// that comes meanwhile is answered between two of them, not after the last, so that it
// never waits for all of them and gives up.
TEST_F(InstanceTest, SendersAreAnsweredBetweenTheFilesBeingOpened)
{
    constexpr int kWaiting = 10;
    std::atomic<int> done{0};
    std::future<int> late;
    QObject::connect(&server, &TInstanceServer::openRequested, [&](const QString &p) {
        if (p == QStringLiteral("/x/0.tvx")) {
            const QString socket = path;
            // The late sender starts while the first file is being handled. Its result is the
            // number of files finished when its answer came, or -1 if it was refused.
            late = std::async(std::launch::async, [socket, &done] {
                const int answer = tv::SendHandOff(socket, 33, tv::HandOffOpenText(QStringLiteral("/x/late.tvx")));
                return answer == 33 ? done.load() : -1;
            });
        }
        // Sleeping blocks this thread's event loop, the way a long file open without its own loop
        // would.
        QThread::msleep(100);
        ++done;
    });
    server.SetReceiverReady(false);
    const QString p = path;
    EXPECT_EQ(RunBeside([p] {
                  int taken = 0;
                  for (int i = 0; i < kWaiting; ++i)
                      taken += tv::SendHandOff(p, 33, tv::HandOffOpenText(QStringLiteral("/x/%1.tvx").arg(i))) == 33;
                  return taken;
              }),
              kWaiting);
    server.SetReceiverReady();
    // Ten files at 100 ms each, plus 500 ms to spare.
    Spin(100 * kWaiting + 500);
    ASSERT_TRUE(late.valid());
    const int openedBeforeTheAnswer = late.get();
    // At least /x/0 has finished before the answer, and fewer than all ten. The server replied
    // between two deliveries, not after the last.
    EXPECT_GE(openedBeforeTheAnswer, 1);
    EXPECT_LT(openedBeforeTheAnswer, kWaiting);
    EXPECT_EQ(opened.size(), kWaiting + 1);
    // The late path queues behind the ten that were waiting.
    EXPECT_EQ(opened.last(), QStringLiteral("/x/late.tvx"));
}

// Hundreds of senders at once (a folder of files given to the program) wait in the
// queue of the system until each is taken; none is refused and left to retry until it
// gives up and opens a window of its own.
TEST_F(InstanceTest, HundredsOfSendersAtOnceAreAllAnswered)
{
    constexpr int kSenders = 300;
    std::atomic<int> answered{0}, finished{0};
    std::vector<std::thread> senders;
    const QString socket = path;
    // 300 threads connect at about the same moment. The window is ready, so the 256 bound on
    // waiting hand-offs doesn't apply.
    for (int i = 0; i < kSenders; ++i)
        senders.emplace_back([&, i] {
            answered += tv::SendHandOff(socket, 33, tv::HandOffOpenText(QStringLiteral("/x/%1.tvx").arg(i))) == 33;
            ++finished;
        });
    QDeadlineTimer deadline(30000);
    // Events are pumped until every sender has finished or 30 s pass, and only then are the
    // threads joined; joining first would block the server they wait on.
    while (finished < kSenders && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::thread &t : senders)
        t.join();
    EXPECT_EQ(answered, kSenders);
    Spin(50);
    EXPECT_EQ(opened.size(), kSenders);
}

TEST_F(InstanceTest, RelativePathIsMadeAbsolute)
{
    const QString file = Make(QStringLiteral("sub/file.tvx"));
    const QString oldCurrent = QDir::currentPath();
    // The sender resolves a relative path against its own current folder at the time it sends.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString p = path;
    const bool taken = RunBeside([p] { return tv::SendToRunningInstance(QStringLiteral("sub/file.tvx"), p); });
    // The folder is restored straight after the call, before any check can end the test early.
    QDir::setCurrent(oldCurrent);
    EXPECT_TRUE(taken);
    Spin(50);
    EXPECT_EQ(opened, QStringList{file});
}

TEST_F(InstanceTest, BrokenSendersDoNotDisturbTheServer)
{
    const QString p = path;
    RunBeside([p] {
        { // half a header, then gone
            QLocalSocket s;
            s.connectToServer(p);
            s.waitForConnected(1000);
            // Only part of a header, then the socket closes when s leaves scope.
            s.write(QByteArray("\x21\0", 2));
            s.waitForBytesWritten(1000);
        }
        { // a promised size far beyond any path
            QLocalSocket s;
            s.connectToServer(p);
            s.waitForConnected(1000);
            s.write(QByteArray("\x21\0\0\0\xff\xff\xff\x7f", 8));
            s.waitForBytesWritten(1000);
            // Gives the server time to reply or drop the connection before the client goes away.
            s.waitForReadyRead(1000);
        }
        return 0;
    });
    Spin(50);
    EXPECT_TRUE(opened.isEmpty());
    const QString file = Make(QStringLiteral("ok.tvx"));
    // A normal request still gets through afterwards, so the server is not left waiting for bytes
    // it was promised.
    EXPECT_EQ(Send(33, tv::HandOffOpenText(file)), 33);
    EXPECT_EQ(opened, QStringList{file});
}

TEST_F(InstanceTest, LiveSocketIsNotTakenOver)
{
    TInstanceServer second;
    // While a server is listening, a second Listen on its path fails, and the first keeps getting
    // requests.
    EXPECT_FALSE(second.Listen(path));
    EXPECT_EQ(Send(33, tv::HandOffOpenText(Make(QStringLiteral("a.tvx")))), 33);
    EXPECT_EQ(opened.size(), 1);
}

TEST(InstanceNoServer, NothingListensOrNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/none.sock");
    // With nothing listening, both a file and an empty path give false.
    EXPECT_FALSE(tv::SendToRunningInstance(QStringLiteral("/a.tvx"), path));
    EXPECT_FALSE(tv::SendToRunningInstance(QString(), path));
    // Without a server, SendHandOff returns the NoHandOffAnswer constant instead of an answer.
    EXPECT_EQ(tv::SendHandOff(path, 33, QByteArray()), tv::NoHandOffAnswer);
}

TEST(InstanceNoServer, StaleSocketFileIsReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/stale.sock");
    {
        // A plain file at the socket path stands for one left behind by an earlier run; Listen
        // replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(path));
    server.SetReceiverReady();
    QStringList opened;
    QObject::connect(&server, &TInstanceServer::openRequested, [&](const QString &p) { opened << p; });
    const QString file = dir.path() + QStringLiteral("/s.tvx");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(RunBeside([path, file] { return tv::SendToRunningInstance(file, path); }));
    Spin(50);
    EXPECT_EQ(opened, QStringList{file});
    // Only its owner can reach it.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::WriteOther | QFileDevice::WriteGroup), 0);
}

TEST(InstanceNoServer, DefaultSocketIsInTheRuntimeFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        GTEST_SKIP() << "no runtime folder";
    // cleanPath removes a trailing slash or doubled separators that XDG_RUNTIME_DIR may contain.
    EXPECT_EQ(TInstanceServer::DefaultSocketPath(), QDir::cleanPath(runtime) + QStringLiteral("/TarventoRidazu.sock"));
}

TEST(InstanceNoServer, WithoutARuntimeFolderTheSocketLivesInAPrivateFolderOfTheUser)
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QString cache = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(tmp);
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // Without a runtime folder the socket folder is named after the user id. It is placed under
    // TMPDIR when usable, otherwise under XDG_CACHE_HOME.
    const QString name = QStringLiteral("/TarventoRidazu-%1").arg(::getuid());
    const QString inTmp = tmp + name;
    const QString inCache = cache + name;

    struct TCase
    {
        const char *what;
        // A false return skips the case with a printed note; changing a folder's owner, for
        // example, works only for root.
        std::function<bool()> prepare; // false: the case cannot be made here
        QString folder;                // where the socket must live
    };
    const TCase cases[] = {
        {"nothing there yet", [] { return true; }, inTmp},
        {"the user's own folder left open to others",
         [&] { return QDir().mkpath(inTmp) && QFile::setPermissions(inTmp, QFileDevice::Permissions(0x7777)); }, inTmp},
        {"a link in place of the folder",
         [&] {
             QDir().mkpath(dir.path() + QStringLiteral("/elsewhere"));
             return QFile::link(dir.path() + QStringLiteral("/elsewhere"), inTmp);
         },
         inCache},
        // Only root can give a folder to another user.
        {"another user's folder",
         [&] {
             return QDir().mkpath(inTmp) && ::getuid() == 0 && ::chown(QFile::encodeName(inTmp), 65534, 65534) == 0;
         },
         inCache},
        {"a plain file in place of the folder", [&] { return QFile(inTmp).open(QIODevice::WriteOnly); }, inCache},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts clean: no file or link at inTmp and neither folder present.
        QFile::remove(inTmp);
        QDir(inTmp).removeRecursively();
        QDir(inCache).removeRecursively();
        if (!c.prepare()) {
            std::printf("case not made here: %s\n", c.what);
            continue;
        }
        const QString path = TInstanceServer::DefaultSocketPath();
        EXPECT_EQ(path, c.folder + QStringLiteral("/TarventoRidazu.sock"));
        const QFileInfo folder(c.folder);
        EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
        EXPECT_EQ(folder.ownerId(), ::getuid());
        // 0700: the owner only.
        EXPECT_EQ(folder.permissions() & 0x0077, QFileDevice::Permissions());
        EXPECT_EQ(folder.permissions() & 0x7000,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TInstanceServer server;
        // Listen() without a path uses DefaultSocketPath, and the socket file is created there.
        EXPECT_TRUE(server.Listen());
        EXPECT_EQ(server.SocketPath(), path);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}
