#pragma once

// The courts of a late-delivery claim, without widgets: the three court fields of the
// page «Суды» (by the payer's, the developer's and the object's address), the one chosen
// for the document, whose each court is, and the bookkeeping of the court look-up.
//
// Whose the court is decides everything else, and is decided here only:
// - A court the look-up put in is the program's. The book keeps what the service gave
//   for the address at both levels, and the field shows the level the claim calls for
//   (the court itself up to the magistrate's limit, its higher court above it) on every
//   Run, after Save and reopening, offline too.
// - A court the user typed is the user's and stays; the page names the court the look-up
//   found instead. A field the user empties takes the next court found.
// - A file written before the origin was kept does not say whose its courts are: a court
//   text that is exactly what the service gives for that address at either level is the
//   look-up's, any other text the user's.
// - A legal entity's claim against the developer is an economic dispute for the
//   arbitration court (АПК РФ ст. 27), which the look-up of general courts does not
//   know: for it the look-up is not asked and its courts fill no field.

#include "core/Money.h"
#include "frames/dailyfine/DailyFineLookups.h"
#include "frames/dailyfine/DailyFineModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tv::dailyfine {

// Texts of the page «Суды».
extern const char *const kCourtsNoInternet;
extern const char *const kCourtsNotConfigured;
extern const char *const kCourtsUpdating;
extern const char *const kCourtsLegalEntity;

// What the courts are chosen for: the penalty and who claims it.
struct TCourtClaim
{
    Money fine;
    int lawStatus = kNaturalPerson;
};

// Whether the court look-up is asked for a claim of this payer (not for a legal entity).
bool CourtLookupAsked(int lawStatus);
// The text a court of the look-up is shown with for the claim: name and address of the
// level the claim calls for; empty for a legal entity, and when the service gave no
// name or no address for that level.
QString CourtLevelText(const TCourtData &court, const TCourtClaim &claim);

class TCourtsBook
{
public:
    static constexpr int kCount = 3;

    ~TCourtsBook();

    // ---- What the page shows ----
    QString Text(int index) const;
    TCourtSource Source(int index) const;
    int Selected() const { return FSelected; }
    bool ChosenByUser() const { return FChosenByUser; }

    // ---- The user ----
    // The user changed the text of a field: the court is the user's.
    void Typed(int index, const QString &text);
    // The user chose the court of the document: it stays chosen through every look-up.
    void Chosen(int index);

    // ---- Inputs and files ----
    // The courts of inputs shown or read from a file; the chosen court counts as the
    // user's choice. atLoad: the claim of the inputs as the file holds them (none when
    // they give no penalty), for a court of unknown origin (see DocumentNote).
    void Load(const TDailyFineInputs &in, const std::optional<TCourtClaim> &atLoad = std::nullopt);
    // Texts, chosen court and origins into the inputs (what the file keeps).
    void Store(TDailyFineInputs &in) const;

    // ---- The claim ----
    // The look-up's courts take the level of the claim. True when a text changed.
    bool Follow(const TCourtClaim &claim);

    // ---- The look-up ----
    // A new look-up: the one before is cancelled and its answer will be late.
    quint64 StartLookup();
    void SetLookupCancel(quint64 generation, TCancelFlag cancel);
    // True when the answer is the current one (to be applied). When every address was
    // asked, the courts need no new look-up until an input changes.
    bool LookupAnswered(quint64 generation, const QList<TCourtResult> &results);
    bool LookupFailed(quint64 generation);
    void CancelLookup();
    bool LookupWaiting() const { return FCancel != nullptr; }
    // An input changed: an answer on its way belongs to the inputs before it, and the
    // courts are looked up again before the next document.
    void InputsEdited();
    bool AddressesChanged() const { return FAddressesChanged; }
    void SetAddressesChanged(bool changed) { FAddressesChanged = changed; }

    // What an answer did to the page.
    struct TApplied
    {
        bool changed = false; // a text or the chosen court changed (an input of the document)
        QString note;         // what the page says: failures, addresses without a court, courts kept
    };
    // The courts found for the addresses asked (in order, as LookupCourts gives them)
    // go into the fields that are the look-up's or empty, at the level of the claim; a
    // court the user typed stays and the court found is named. Then every court of the
    // look-up follows the claim.
    TApplied Apply(const QList<TCourtResult> &results, const std::array<QString, kCount> &addresses,
                   const TCourtClaim &claim);

    // What the document of the claim should be read with, empty when nothing: the chosen
    // court comes from a file that does not say whose it is, and the claim is now on the
    // other side of the magistrate's limit than when the file was opened.
    QString DocumentNote(const TCourtClaim &claim) const;

    // A file is loaded or the inputs reset: an answer on its way is late, every field
    // empty and the user's.
    void Reset();

private:
    struct TSlot
    {
        QString text;
        TCourtOrigin origin;
        // Unknown origin: whether the claim when the file was opened was the magistrate's.
        std::optional<bool> magistrateAtLoad;
    };

    std::array<TSlot, kCount> FSlots;
    int FSelected = 0;
    bool FChosenByUser = false;
    quint64 FGeneration = 0;
    TCancelFlag FCancel;
    bool FAddressesChanged = false;
};

} // namespace tv::dailyfine
