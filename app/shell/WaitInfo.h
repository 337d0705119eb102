#pragma once

#include <QWidget>

class QLabel;

namespace tv {

// A short notice (wrapped to a fixed width) shown while something slow runs.
class TformWaitInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TformWaitInfo(QWidget *parent = nullptr);

    // The one window of the process, created on first use.
    static TformWaitInfo *instance();
    // Frees the window (before the application object goes away).
    static void release();

    void setInfo(const QString &text);

    QLabel *lbl_info = nullptr;
};

// Shows the notice (painted at once where the window system already shows the window;
// the event loop is not run).
void ShowWaitInfo(const QString &text);
void HideWaitInfo();
} // namespace tv
