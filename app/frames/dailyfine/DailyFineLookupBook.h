#pragma once

// The bookkeeping of the late-delivery frame's key-rate look-up: which request is the
// current one, which answer comes too late, what a cancelled or failed request leaves,
// and what the key-rate label says. No widgets and no threads: the frame starts the
// work, hands the book its cancel flag and asks the book what an answer means before it
// shows anything. The courts keep their own book (DailyFineCourts.h).

#include "core/Money.h"
#include "frames/dailyfine/DailyFineLookups.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace tv::dailyfine {

// Texts of the key-rate label.
extern const char *const kKeyRateAsking;
extern const char *const kKeyRateNoInternet;
extern const char *const kKeyRateNotConfigured;
extern const char *const kKeyRateFailed;
extern const char *const kKeyRateCancelled;
extern const char *const kKeyRateTyped;
extern const char *const kKeyRateNoDate;

class TLookupBook
{
public:
    // Who asked for the key rate.
    enum class TAsker {
        Start,      // the new frame: the answer marks nothing modified
        Background, // the actual date changed, the internet came back
        User        // the button: a failure is told in a message, not only in the label
    };

    // What the frame does with a key-rate answer. Nothing at all when late.
    struct TKeyRateStep
    {
        bool late = false;
        std::optional<tv::Money> rate; // the field takes it
        bool quiet = false;            // the frame's first answer: not a change of the user's
        bool user = false;             // the user asked (the frame waits for this answer)
        QString label;                 // the label's new text
        QString message;               // told in a message box (the user asked and got no rate)
    };

    ~TLookupBook();

    // ---- Key rate ----
    // A new request: the one before is cancelled and its answer will be late.
    quint64 StartKeyRate(TAsker asker);
    void SetKeyRateCancel(quint64 generation, TCancelFlag cancel);
    // shown: the rate the field holds now; a fetched rate that replaces another one
    // names both in the label.
    TKeyRateStep KeyRateAnswered(quint64 generation, const TKeyRateResult &result, const QString &shown = QString());
    // The work threw (it should not): a failure like a transport error.
    TKeyRateStep KeyRateFailed(quint64 generation, const QString &error);
    // The user typed a rate: it wins over an answer still on its way.
    void KeyRateTyped();
    // «Отмена» of the user's request: the field keeps its rate.
    void CancelKeyRate();
    bool KeyRateWaiting() const { return FKeyRateCancel != nullptr; }
    // The last answer said there is no internet: ask again when it is back.
    bool KeyRateWaitsForInternet() const { return FKeyRateWaitsForInternet; }
    QString KeyRateLabel() const { return FKeyRateLabel; }

    // A file is loaded or the inputs reset: an answer on its way is late.
    void Reset();

private:
    quint64 FKeyRateGeneration = 0;
    TAsker FKeyRateAsker = TAsker::Background;
    TCancelFlag FKeyRateCancel;
    bool FKeyRateWaitsForInternet = false;
    QString FKeyRateLabel;
};

} // namespace tv::dailyfine
