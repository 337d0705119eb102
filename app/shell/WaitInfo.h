#pragma once

#include <QWidget>

class QLabel;

namespace tv {

// One-line notice shown while something slow runs on the interface thread.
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

// Shows the notice and lets it paint before the caller goes on.
void ShowWaitInfo(const QString &text);
void HideWaitInfo();
} // namespace tv
