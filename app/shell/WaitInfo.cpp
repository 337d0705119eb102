#include "shell/WaitInfo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

namespace {
QPointer<TformWaitInfo> g_waitInfo;
}

TformWaitInfo::TformWaitInfo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("formWaitInfo");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setStyleSheet("QFrame#frame { border: 1px solid gray; background: white; }");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(frame);
    auto *lay = new QVBoxLayout(frame);
    lay->setContentsMargins(10, 10, 10, 10);
    lbl_info = new QLabel(frame);
    lbl_info->setObjectName("lbl_info");
    lbl_info->setAlignment(Qt::AlignCenter);
    lbl_info->setWordWrap(true);
    lbl_info->setFixedWidth(230);
    QFont f(QStringLiteral("Open Sans"));
    f.setPixelSize(11);
    lbl_info->setFont(f);
    lbl_info->setStyleSheet("color: black; border: none;");
    lay->addWidget(lbl_info);
}

TformWaitInfo *TformWaitInfo::instance()
{
    if (!g_waitInfo)
        g_waitInfo = new TformWaitInfo;
    return g_waitInfo;
}

void TformWaitInfo::release()
{
    delete g_waitInfo.data();
}

void TformWaitInfo::setInfo(const QString &text)
{
    lbl_info->setText(text);
    // Top-level layouts ignore height-for-width, so the wrapped height is set here; then
    // both layouts are computed anew at once, so that the window takes exactly the
    // frame's size, growing or shrinking with the text: no border cut off, no empty strip.
    // The label's height-for-width never goes below its minimum height: the height of the
    // previous text is dropped first, or a shorter text would keep the longer one's height.
    lbl_info->setMinimumHeight(0);
    lbl_info->setMaximumHeight(QWIDGETSIZE_MAX);
    lbl_info->setFixedHeight(std::max(lbl_info->heightForWidth(lbl_info->width()), lbl_info->fontMetrics().height()));
    QLayout *inner = lbl_info->parentWidget()->layout();
    inner->invalidate();
    layout()->invalidate();
    inner->activate();
    layout()->activate();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void ShowWaitInfo(const QString &text)
{
    TformWaitInfo *w = TformWaitInfo::instance();
    w->setInfo(text);
    w->show();
    w->raise();
    // Painted now where the window system already shows it; the event loop is never run
    // from here (answers of other work must not come in under the caller).
    w->repaint();
}

void HideWaitInfo()
{
    if (g_waitInfo)
        g_waitInfo->hide();
}
} // namespace tv
