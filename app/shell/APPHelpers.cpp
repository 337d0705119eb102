/*
 * Implements the message boxes and the process-wide internet state. Every box goes through one
 * replaceable sink: when a sink is set, it gets the icon, caption, text and buttons and its answer
 * is returned as the pressed button; otherwise a real QMessageBox with Russian button texts is
 * shown. TInternetState belongs to the application thread, and Set called from another thread
 * re-posts itself there. TInternetWatcher runs one probe at a time on a worker and posts the
 * answer back to the window thread. A Request that comes while a probe runs makes exactly one more
 * probe follow it.
 */
#include "shell/APPHelpers.h"

#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "services/InternetProbe.h"
#include "services/UserMessages.h"
#include "shell/BackgroundTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace tv {

TInternetState *InternetState()
{
    // Lives as long as the process; it belongs to the window's thread whoever asks first.
    static TInternetState *state = [] {
        // Made without a parent and never deleted. Moving it to the application thread makes
        // queued Set calls and its changed signal run there, even when a worker asks first.
        auto *s = new TInternetState;
        if (QCoreApplication *app = QCoreApplication::instance())
            s->moveToThread(app->thread());
        return s;
    }();
    return state;
}

void TInternetState::Set(bool online)
{
    // A call from another thread is queued to the object's thread and returns at once. The
    // re-entry there takes the other branch, so FOnline is only read and written on that thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, online] { Set(online); }, Qt::QueuedConnection);
        return;
    }
    // An answer equal to the stored state emits nothing, so listeners redraw only on a real
    // change.
    if (FOnline == online)
        return;
    FOnline = online;
    emit changed(online);
}

namespace {

TMessageSink &Sink()
{
    // A function-local static exists on first use, whatever order static objects start in. Empty
    // means real boxes are shown.
    static TMessageSink sink;
    return sink;
}

// A button without a Russian text here (empty result) keeps Qt's own label.
QString RussianButtonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("ОК");
    case QMessageBox::Yes: return QStringLiteral("Да");
    case QMessageBox::No: return QStringLiteral("Нет");
    case QMessageBox::Cancel: return QStringLiteral("Отмена");
    case QMessageBox::Abort: return QStringLiteral("Прервать");
    case QMessageBox::Retry: return QStringLiteral("Повторить");
    case QMessageBox::Ignore: return QStringLiteral("Пропустить");
    case QMessageBox::Close: return QStringLiteral("Закрыть");
    default: return QString();
    }
}

void SetRussianButtonTexts(QMessageBox &box)
{
    for (QAbstractButton *b : box.buttons()) {
        const QString ru = RussianButtonText(box.standardButton(b));
        if (!ru.isEmpty())
            b->setText(ru);
    }
}
} // namespace

TMessageSink SetMessageSink(TMessageSink sink)
{
    // The current sink is moved out before being replaced, so a caller can restore it later by
    // passing the returned value back.
    TMessageSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

int MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
               QMessageBox::StandardButtons buttons, QWidget *parent)
{
    // With a sink set, no widget is created; the sink's int stands for the StandardButton pressed.
    if (Sink())
        return Sink()(icon, caption, text, buttons);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, caption, text, buttons, parent);
    SetRussianButtonTexts(box);
    // exec runs a nested event loop until a button is pressed and returns that button's
    // StandardButton value.
    return box.exec();
}

QMessageBox *OpenMessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text, QWidget *parent)
{
    if (Sink()) {
        // The sink's answer is ignored and null is returned, so a caller must check the pointer
        // before changing the box's text.
        Sink()(icon, caption, text, QMessageBox::Ok);
        return nullptr;
    }
    if (!parent)
        parent = QApplication::activeWindow();
    auto *box = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
    // Deleting on close together with open() means the caller owns nothing: the box frees itself
    // when dismissed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    SetRussianButtonTexts(*box);
    box->open();
    return box;
}

int ShowMsg(const QString &text, TMsgKind kind)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
    case TMsgKind::Warning: icon = QMessageBox::Warning; break;
    case TMsgKind::Error: icon = QMessageBox::Critical; break;
    case TMsgKind::Information: icon = QMessageBox::Information; break;
    case TMsgKind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case TMsgKind::QuestionOrCancel:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case TMsgKind::Plain: break;
    }
    // The caption is always the application title; only the icon and buttons depend on the kind.
    return MessageBox(icon, AppTitle(), text, buttons);
}

void ShowServiceErrorsAsBoxes()
{
    SetErrorReporter([](const QString &text) { ShowMsg(text, TMsgKind::Error); });
}

bool CheckInternet()
{
    // Waits on the caller's thread until the probe answers, unlike TInternetWatcher.
    const bool online = ProbeInternet(InternetProbeAddress());
    SetInternetState(online);
    return online;
}

void SetInternetState(bool online)
{
    InternetState()->Set(online);
    // From a worker, Set has only queued the change; widgets may be touched only on the GUI
    // thread, so the repaint is skipped there.
    if (QThread::currentThread() != qApp->thread())
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
}

TInternetWatcher::TInternetWatcher(QObject *parent) : QObject(parent) {}

TInternetWatcher::~TInternetWatcher()
{
    // The probe ends at once; its answer finds no watcher and is dropped.
    if (FCancel)
        FCancel->store(true);
}

void TInternetWatcher::Request()
{
    // Requests during a probe collapse into one flag: three requests while a probe runs give one
    // follow-up probe, not three.
    if (FCancel)
        FAgain = true;
    else
        Start();
}

void TInternetWatcher::Start()
{
    // Settings are read here, on the window's thread; the worker only asks the network.
    const QString address = InternetProbeAddress();
    // A new flag for each probe. The destructor sets the current one, and Finished drops it.
    FCancel = std::make_shared<std::atomic<bool>>(false);
    // The QPointer becomes null if the watcher is destroyed before the answer comes, so the posted
    // answer then does nothing.
    const QPointer<TInternetWatcher> self(this);
    detail::StartWorker(FCancel, [self, address] {
        const bool online = ProbeInternet(address);
        // The watcher is looked at on the window's thread only.
        detail::PostToWindowThread([self, online] {
            if (self)
                self->Finished(online);
        });
    });
}

void TInternetWatcher::Finished(bool online)
{
    // Cleared before announcing, so Pending() already reports false to the slots of answered.
    FCancel.reset();
    SetInternetState(online);
    emit answered(online);
    if (FAgain) {
        FAgain = false;
        Start();
    }
}

} // namespace tv
