#pragma once

// The page «Суды» of the late-delivery frame: the three court fields with their choice,
// the page's notes, and the court look-up started off the window's thread. Whose each
// court is and what the fields hold is the book's (TCourtsBook); the page shows it and
// tells the book what the user typed and chose.

#include "frames/dailyfine/DailyFineCourts.h"
#include "frames/dailyfine/DailyFineLookups.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace tv::dailyfine {

class TCourtsView : public QWidget
{
    Q_OBJECT
public:
    explicit TCourtsView(QWidget *parent = nullptr);
    ~TCourtsView() override;

    TCourtsBook &Book() { return FBook; }
    const TCourtsBook &Book() const { return FBook; }

    // The fields and the chosen court as the book holds them (no change is reported).
    void ShowBook();
    // The page's note: the look-up's state, failures, courts not found or kept.
    void SetNote(const QString &text);
    QString Note() const;
    // The caption of a court choice: its base text, then the detail in brackets.
    void SetCaptionDetail(int index, const QString &detail);

    // The look-up of the addresses in the background: done(results, addresses) when its
    // answer is the current one, failed(why) when the work failed.
    using TDone = std::function<void(const QList<TCourtResult> &, const std::array<QString, TCourtsBook::kCount> &)>;
    void Ask(const TLookupSetup &setup, const std::array<QString, TCourtsBook::kCount> &addresses,
             const TInternetCheck &online, TDone done, std::function<void(const QString &)> failed);
    // The answer shown; true when an input of the document changed.
    bool ShowAnswer(const QList<TCourtResult> &results, const std::array<QString, TCourtsBook::kCount> &addresses,
                    const TCourtClaim &claim);
    // The look-up's courts take the level of the claim; true when a field changed.
    bool Follow(const TCourtClaim &claim);
    void ShowFailure(const QString &why);

signals:
    // The user changed a court field; emptied: it takes the next court found.
    void typed(bool emptied);
    // The user chose the court of the document.
    void chosen();

private:
    TCourtsBook FBook;
    QLabel *lblNoInternetForAutoCourt = nullptr;
    std::array<QRadioButton *, TCourtsBook::kCount> FRadios{};
    std::array<QPlainTextEdit *, TCourtsBook::kCount> FMemos{};
    bool FShowing = false; // the page shows the book: the change handlers stay quiet
};

} // namespace tv::dailyfine
