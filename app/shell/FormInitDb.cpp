/*
 * Shows the progress of a reference-data load in a small borderless window with a label and two
 * bars. TformInitDb takes the progress calls itself when the load runs on the window's thread,
 * handling pending non-input events so that it repaints. TProgressToWindow serves a load on
 * another thread: it posts each call to the window's thread and drops it there when the form is
 * gone. File progress is thinned twice: the forwarder posts at most once per 40 ms, and the form
 * handles events at most once per 30 ms for it. InitReferenceDBWithProgress keeps the form alive
 * only for the call.
 */
#include "shell/FormInitDb.h"

#include "shell/BackgroundTask.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tv {

// The outer layout has no margins, so the boxed frame fills the whole fixed 305×95 window; the
// inner layout gives the label and bars their padding.
TformInitDb::TformInitDb(QWidget *parent, bool pumpEvents)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FPumpEvents(pumpEvents)
{
    setObjectName("formInitDb");
    setWindowTitle(QStringLiteral("Инициализация базы данных"));
    setFixedSize(305, 95);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *lay = new QVBoxLayout(frame);
    lay->setContentsMargins(10, 8, 10, 8);
    lbl_info = new QLabel(frame);
    lbl_info->setObjectName("lbl_info");
    prg1 = new QProgressBar(frame);
    prg1->setObjectName("prg1");
    prg1->setTextVisible(false);
    prg2 = new QProgressBar(frame);
    prg2->setObjectName("prg2");
    prg2->setTextVisible(false);
    lay->addWidget(lbl_info);
    lay->addWidget(prg1);
    lay->addWidget(prg2);
    // Centring uses the fixed size set above, so it is right before the first show; without a
    // primary screen the window stays where the system puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TformInitDb::showLabel(const QString &text)
{
    lbl_info->setText(text);
    // Only the first label shows and raises the window; later labels just change the text.
    if (!isVisible()) {
        show();
        raise();
    }
    // Forced, so a new label is painted at once, however recent the last pump was.
    pump(true);
}

void TformInitDb::setFileProgress(int value, int maximum)
{
    prg1->setRange(0, maximum);
    // A maximum of 0 gives a 0..0 range, in which the value is pinned to 0.
    prg1->setValue(maximum > 0 ? value : 0);
    pump(false);
}

void TformInitDb::setFilesProgress(int value, int maximum)
{
    prg2->setRange(0, maximum);
    prg2->setValue(value);
    pump(true);
}

// Keeps the window painted during the load; user input waits until it ends.
void TformInitDb::pump(bool force)
{
    if (!FPumpEvents || !isVisible())
        return;
    // Unforced calls closer than 30 ms to the last pump return at once: calls 10 ms apart handle
    // events on about every third call.
    if (!force && FSincePump.isValid() && FSincePump.elapsed() < 30)
        return;
    FSincePump.start();
    // Clicks and keys stay queued and are handled only once the event loop runs normally again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressToWindow::showLabel(const QString &text)
{
    // The QPointer copy is tested on the window's thread, where the form can be deleted.
    detail::PostToWindowThread([form = FForm, text] {
        if (form)
            form->showLabel(text);
    });
}

void TProgressToWindow::setFileProgress(int value, int maximum)
{
    // Posts at most one update per 40 ms, but a value equal to the maximum always goes, so the bar
    // ends full: with updates every 10 ms toward 100, those at 0 and 40 ms are posted, and so is
    // the final 100.
    if (FSincePost.isValid() && FSincePost.elapsed() < 40 && value != maximum)
        return;
    FSincePost.start();
    detail::PostToWindowThread([form = FForm, value, maximum] {
        if (form)
            form->setFileProgress(value, maximum);
    });
}

void TProgressToWindow::setFilesProgress(int value, int maximum)
{
    // Not thinned: each finished file is posted.
    detail::PostToWindowThread([form = FForm, value, maximum] {
        if (form)
            form->setFilesProgress(value, maximum);
    });
}

bool InitReferenceDBWithProgress(tv::TReferenceData &data, QWidget *parent)
{
    // The form is a local; it is destroyed, and its window closed, when InitReferenceDB returns.
    TformInitDb form(parent);
    return data.InitReferenceDB(&form);
}
} // namespace tv
