#include "shell/BackgroundTask.h"

#include "services/APPConfig.h"

#include <QCoreApplication>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace tv {

namespace {
// How often the wait window looks whether the work is done.
constexpr int FinishPollMs = 10;
// Works mostly wait on the network, so more of them run at once than there are cores;
// a bound still keeps a flood of stalled requests from making threads without end.
constexpr int kMaxWorkThreads = 32;

// The works started and not ended, with their cancel flags, so that the exit can end them.
struct TWorks
{
    std::mutex lock;
    std::map<quint64, std::shared_ptr<std::atomic<bool>>> cancels;
    quint64 next = 0;
    std::atomic<int> running{0};
};

TWorks &Works()
{
    // Never destroyed: a work may end after main has returned.
    static TWorks *works = new TWorks;
    return *works;
}

// Held by the work's function: the work counts as running until the function is gone,
// whether it ran or was dropped from the queue unrun.
class TWorkToken
{
public:
    explicit TWorkToken(std::shared_ptr<std::atomic<bool>> cancel)
    {
        TWorks &w = Works();
        const std::lock_guard<std::mutex> guard(w.lock);
        FId = w.next++;
        w.cancels.emplace(FId, std::move(cancel));
        ++w.running;
    }
    ~TWorkToken()
    {
        TWorks &w = Works();
        const std::lock_guard<std::mutex> guard(w.lock);
        w.cancels.erase(FId);
        --w.running;
    }
    TWorkToken(const TWorkToken &) = delete;
    TWorkToken &operator=(const TWorkToken &) = delete;

private:
    quint64 FId = 0;
};
} // namespace

QThreadPool *WorkPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("WorkPool"));
        p->setMaxThreadCount(kMaxWorkThreads);
        return p;
    }();
    return pool;
}

int BackgroundWorksRunning()
{
    return Works().running.load();
}

void EndProcessIfWorksRun(int rc, int waitMs)
{
    {
        TWorks &w = Works();
        const std::lock_guard<std::mutex> guard(w.lock);
        for (const auto &entry : w.cancels)
            entry.second->store(true);
    }
    QThreadPool *pool = WorkPool();
    pool->clear(); // queued works never start
    if (pool->waitForDone(waitMs) && BackgroundWorksRunning() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(rc);
}

namespace detail {

void StartWorker(std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> work)
{
    auto token = std::make_shared<TWorkToken>(cancel);
    WorkPool()->start([token = std::move(token), cancel = std::move(cancel), work = std::move(work)]() mutable {
        {
            TCancelScope scope(cancel);
            work();
            // What the work holds goes while it still counts as running.
            work = nullptr;
        }
        token.reset();
    });
}

bool WaitModal(QWidget *parent, const QString &text, const std::shared_ptr<std::atomic<bool>> &cancel,
               const std::shared_ptr<std::atomic<bool>> &finished)
{
    if (finished->load())
        return true;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("formWaitCancel"));
    dialog.setWindowTitle(AppTitle());
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    auto *layout = new QVBoxLayout(&dialog);
    // Sized by its text and not resizable: no window manager adds a resize strip below.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("lbl_info"));
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    layout->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), &dialog);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (finished->load())
            dialog.accept();
    });
    poll.start(FinishPollMs);
    // Escape and the window's close button cancel too.
    const bool done = dialog.exec() == QDialog::Accepted || finished->load();
    if (!done)
        cancel->store(true);
    return done;
}

void PostToWindowThread(std::function<void()> fn)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}
} // namespace detail
} // namespace tv
