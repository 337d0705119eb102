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

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tv {

namespace {
std::atomic<int> gRunning{0};
// How often the wait window looks whether the work is done.
constexpr int FinishPollMs = 10;
} // namespace

int BackgroundWorksRunning()
{
    return gRunning.load();
}

void EndProcessIfWorksRun(int rc)
{
    if (gRunning.load() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(rc);
}

namespace detail {

void StartWorker(std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> work)
{
    ++gRunning;
    // Detached: closing the program never waits for a request that hangs.
    std::thread([cancel = std::move(cancel), work = std::move(work)]() mutable {
        {
            TCancelScope scope(cancel);
            work();
            // What the work holds goes while it still counts as running.
            work = nullptr;
        }
        --gRunning;
    }).detach();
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
