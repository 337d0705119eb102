// Work off the window's thread: the wait window keeps the event loop running and
// «Отмена» ends a stalled request at once; background answers reach live receivers only;
// the internet watcher never holds whoever deletes it.

#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "shell/APPHelpers.h"
#include "shell/BackgroundTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <thread>

#include "../common/WaitUntil.h"

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Listens on 127.0.0.1 and never accepts: the kernel completes each connection, the
// request is sent and no answer ever comes. Usable from any thread, no event loop needed.
class TStallingServer
{
public:
    TStallingServer()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(FFd, 16) != 0 ||
            ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        FPort = ntohs(a.sin_port);
    }
    ~TStallingServer()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TStallingServer(const TStallingServer &) = delete;
    TStallingServer &operator=(const TStallingServer &) = delete;

    bool Ok() const { return FPort != 0; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPort); }

private:
    int FFd = -1;
    int FPort = 0;
};

using tvtest::WaitUntil;

// Ends every case with no work left behind for the next one.
class BackgroundTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Ok()); }
    void TearDown() override
    {
        EXPECT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }, 20000));
        QCoreApplication::processEvents();
    }
    TStallingServer server;
};

} // namespace

TEST_F(BackgroundTaskTest, TheWaitWindowKeepsTheLoopRunningAndCancelEndsAStalledRequestAtOnce)
{
    QWidget window;
    window.show();
    // The request on its own would stall for a minute.
    auto response = std::make_shared<std::promise<THttpResponse>>();
    auto answered = response->get_future();
    const QString url = server.Url();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);

    QString shownText;
    bool cancelPressed = false;
    QElapsedTimer sinceCancel;
    QTimer::singleShot(300, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->objectName(), QStringLiteral("formWaitCancel"));
        if (auto *label = modal->findChild<QLabel *>(QStringLiteral("lbl_info"))) {
            shownText = label->text();
            // Whole text, and a window of fixed size: no resize strip of a window manager below.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
        EXPECT_EQ(modal->minimumSize(), modal->maximumSize());
        auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
        cancelPressed = true;
        sinceCancel.start();
        cancel->click();
    });

    const std::optional<int> result =
        RunWithWait<int>(&window, QStringLiteral("Получение ключевой ставки ЦБ РФ…"), [url, response] {
            THttpClient client;
            client.SetConnectTimeout(60000);
            client.SetTotalTimeout(60000);
            response->set_value(client.Get(QUrl(url)));
            return 1;
        });
    const qint64 cancelMs = sinceCancel.elapsed();
    std::printf("[ figures ] «Отмена» to return: %lld ms, timer ticks during 300 ms wait: %d\n",
                static_cast<long long>(cancelMs), ticks);

    ASSERT_TRUE(cancelPressed);
    EXPECT_FALSE(result.has_value());
    // The figures are printed above; the bounds only tell "at once" from "after the
    // request's own 60 s time-out", so that a loaded machine cannot fail them.
    EXPECT_LT(cancelMs, 2000);
    EXPECT_GE(ticks, 5); // the window's own timers ran during the wait
    EXPECT_EQ(shownText, QStringLiteral("Получение ключевой ставки ЦБ РФ…"));
    // The request itself ended as cancelled, at once, not by its time-out.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const qint64 requestEndMs = sinceCancel.elapsed();
    std::printf("[ figures ] «Отмена» to the request's end: at most %lld ms\n", static_cast<long long>(requestEndMs));
    EXPECT_LT(requestEndMs, 5000);
    const THttpResponse r = answered.get();
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.transportOk);
    EXPECT_FALSE(r.timedOut);
}

TEST_F(BackgroundTaskTest, NothingClickedOrTypedDuringTheWaitIsTakenOrReplayed)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Выполнить"), &window);
    auto *edit = new QLineEdit(&window);
    edit->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    bool tried = false;
    // Through the window system, as the user's clicks and keys come.
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint onButton = button->geometry().center();
    QTimer::singleShot(100, [&] {
        tried = QApplication::activeModalWidget() != nullptr;
        QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
        for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
            QTest::keyClick(handle, k);
        QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    });
    const std::optional<int> result = RunWithWait<int>(&window, QStringLiteral("Расчет…"), [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return 5;
    });
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(tried);
    EXPECT_EQ(result, std::optional<int>(5));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());
    // The same input after the wait reaches the window.
    QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    edit->setFocus();
    QTest::keyClick(handle, Qt::Key_A);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(BackgroundTaskTest, TheWaitGivesTheResultOrThrowsTheWorksError)
{
    QWidget window;
    EXPECT_EQ(RunWithWait<int>(&window, QStringLiteral("Расчет…"), [] { return 42; }), std::optional<int>(42));
    EXPECT_EQ(RunWithWait<QString>(&window, QStringLiteral("Расчет…"),
                                   [] {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                       return QStringLiteral("готово");
                                   }),
              std::optional<QString>(QStringLiteral("готово")));
    try {
        RunWithWait<int>(&window, QStringLiteral("Расчет…"), []() -> int { throw std::runtime_error("сбой"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "сбой");
    }
}

TEST_F(BackgroundTaskTest, BackgroundAnswersReachALiveReceiverOnItsThreadOnly)
{
    const std::thread::id windowThread = std::this_thread::get_id();
    struct TCase
    {
        bool deleteReceiver;
        bool cancel;
        bool throws;
    };
    for (const TCase c : {TCase{false, false, false}, TCase{true, false, false}, TCase{false, true, false},
                          TCase{false, false, true}, TCase{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.deleteReceiver << c.cancel << c.throws);
        auto receiver = std::make_unique<QObject>();
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        std::optional<int> got;
        QString failure;
        std::thread::id doneThread;
        auto flag = RunInBackground<int>(
            receiver.get(),
            [released, throws = c.throws] {
                released.wait();
                if (throws)
                    throw std::runtime_error("нет ответа");
                return 7;
            },
            [&](int v) {
                got = v;
                doneThread = std::this_thread::get_id();
            },
            [&](const QString &text) { failure = text; });
        if (c.deleteReceiver)
            receiver.reset();
        if (c.cancel)
            flag->store(true);
        release->set_value();
        ASSERT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }, 5000));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const bool delivered = !c.deleteReceiver && !c.cancel;
        EXPECT_EQ(got.has_value(), delivered && !c.throws);
        EXPECT_EQ(!failure.isEmpty(), delivered && c.throws);
        if (got) {
            EXPECT_EQ(*got, 7);
            EXPECT_EQ(doneThread, windowThread);
        }
        if (!failure.isEmpty()) {
            EXPECT_EQ(failure, QStringLiteral("нет ответа"));
        }
    }
}

TEST_F(BackgroundTaskTest, TheInternetWatcherNeverWaitsForAStalledProbe)
{
    tv::InitAppConfig();
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, server.Url());
    auto watcher = std::make_unique<TInternetWatcher>();
    bool answered = false;
    QObject::connect(watcher.get(), &TInternetWatcher::answered, [&] { answered = true; });
    watcher->Request();
    ASSERT_TRUE(watcher->Pending());
    EXPECT_EQ(BackgroundWorksRunning(), 1);
    // Let the probe connect and send its request.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QElapsedTimer t;
    t.start();
    watcher.reset();
    const qint64 deleteMs = t.elapsed();
    // Cancelled, the probe ends well before its own time-outs (1.5 s and 0.5 s).
    EXPECT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }, 1000));
    const qint64 endMs = t.elapsed();
    std::printf("[ figures ] deleting a watcher with a stalled probe: %lld ms, probe gone after %lld ms\n",
                static_cast<long long>(deleteMs), static_cast<long long>(endMs));
    EXPECT_LT(deleteMs, 300); // waiting for the probe took its 500 ms response time-out
    EXPECT_FALSE(answered);
    tv::DoneAppConfig();
}

// Works run on the program's own pool, inside the cancel scope of their flag, so that the
// HTTP client inside them ends at once when the flag is set.
TEST_F(BackgroundTaskTest, WorksRunOnTheProgramsPoolInsideTheirCancelScope)
{
    QObject receiver;
    auto seen = std::make_shared<std::promise<std::pair<bool, bool>>>();
    std::future<std::pair<bool, bool>> answer = seen->get_future();
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> running = started->get_future();
    auto flag = RunInBackground<int>(
        &receiver,
        [seen, started] {
            const bool onPool = WorkPool()->contains(QThread::currentThread());
            started->set_value();
            // Waits for the cancel the way the HTTP client does.
            while (!TCancelScope::Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seen->set_value({onPool, TCancelScope::Cancelled()});
            return 1;
        },
        [](int) { ADD_FAILURE() << "a cancelled work answered"; });
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_GE(WorkPool()->activeThreadCount(), 1);
    EXPECT_EQ(BackgroundWorksRunning(), 1);
    flag->store(true);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), std::make_pair(true, true));
    // Outside a work no scope is left behind on the pool's thread or this one.
    EXPECT_FALSE(TCancelScope::Cancelled());
}
