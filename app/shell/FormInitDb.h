#pragma once

#include "services/ReferenceData.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace tv {

// Progress window shown while a reference file is parsed: borderless, on top
// of the other windows, centred on the screen.
class TformInitDb : public QWidget, public tv::IReferenceProgress
{
    Q_OBJECT
public:
    // pumpEvents: the load runs on the window's thread (at start, before any calculation
    // is open), so the window is kept painted by handling pending events, user input
    // excepted. Off when the load runs elsewhere and progress comes as events.
    explicit TformInitDb(QWidget *parent = nullptr, bool pumpEvents = true);

    void showLabel(const QString &text) override;
    void setFileProgress(int value, int maximum) override;
    void setFilesProgress(int value, int maximum) override;

    QLabel *lbl_info = nullptr;
    QProgressBar *prg1 = nullptr; // within the current file
    QProgressBar *prg2 = nullptr; // files done

private:
    void pump(bool force);
    QElapsedTimer FSincePump;
    bool FPumpEvents = true;
};

// The progress of a load on another thread, handed to a progress window on the window's
// thread (a window that is gone by then gets nothing). File progress goes at most every
// few hundredths of a second.
class TProgressToWindow : public tv::IReferenceProgress
{
public:
    explicit TProgressToWindow(TformInitDb *form) : FForm(form) {}

    void showLabel(const QString &text) override;
    void setFileProgress(int value, int maximum) override;
    void setFilesProgress(int value, int maximum) override;

private:
    QPointer<TformInitDb> FForm;
    QElapsedTimer FSincePost;
};

// Runs InitReferenceDB with a progress window that exists only for the call
// and is shown only while a shipped file is parsed.
bool InitReferenceDBWithProgress(tv::TReferenceData &data, QWidget *parent = nullptr);
} // namespace tv
