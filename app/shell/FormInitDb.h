#pragma once

#include "services/ReferenceData.h"

#include <QElapsedTimer>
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
    explicit TformInitDb(QWidget *parent = nullptr);

    void showLabel(const QString &text) override;
    void setFileProgress(int value, int maximum) override;
    void setFilesProgress(int value, int maximum) override;

    QLabel *lbl_info = nullptr;
    QProgressBar *prg1 = nullptr; // within the current file
    QProgressBar *prg2 = nullptr; // files done

private:
    void pump(bool force);
    QElapsedTimer FSincePump;
};

// Runs InitReferenceDB with a progress window that exists only for the call
// and is shown only while a shipped file is parsed.
bool InitReferenceDBWithProgress(tv::TReferenceData &data, QWidget *parent = nullptr);
} // namespace tv
