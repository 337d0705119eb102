#pragma once

// The two web look-ups of the late-delivery penalty: the central bank's key rate
// on the day the flat was handed over (read from its public key-rate page) and the
// courts that serve an address (a court look-up service). No widgets: the frame
// shows the states these return. Every failure is a state, never an exception.

#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <QList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tv {
class THttpClient;
}

namespace tv::dailyfine {

// Set when the answer of a look-up still running is no longer wanted.
using TCancelFlag = std::shared_ptr<std::atomic<bool>>;
// Stops the look-up the slot holds, and forgets it.
inline void StopLookup(TCancelFlag &slot)
{
    if (slot)
        slot->store(true);
    slot.reset();
}
// Keeps the cancel flag of the look-up of `generation` in the slot while it is the current
// one; a look-up no longer current stops at once.
inline void AttachLookup(TCancelFlag &slot, quint64 current, quint64 generation, TCancelFlag cancel)
{
    if (generation == current)
        slot = std::move(cancel);
    else if (cancel)
        cancel->store(true);
}

// One court as the look-up service returns it.
struct TCourtData
{
    QString title;         // the court that serves the address
    QString address;       // its address
    QString parentTitle;   // its higher court
    QString parentAddress; // the higher court's address
    bool operator==(const TCourtData &) const = default;
    bool IsEmpty() const { return *this == TCourtData(); }
};

// Time-outs of both look-ups: the window never waits longer.
inline constexpr int LookupConnectTimeoutMs = 5000;
inline constexpr int LookupTotalTimeoutMs = 15000;

// The central bank's public site; the setting [Services] KeyRateUrl replaces it.
inline constexpr const char *DefaultKeyRateUrl = "https://www.cbr.ru";

// What a look-up on a thread of its own needs, copied on the window's thread.
struct TLookupSetup
{
    QString base;  // the service's address
    QString probe; // the internet check's address
    int connectTimeout = 0;
    int totalTimeout = 0;
};

// Answers whether the internet is reachable; asked before each request.
using TInternetCheck = std::function<bool()>;

// ---- Key rate --------------------------------------------------------------

// The day whose rate is asked: a Saturday goes back to Friday, a Sunday too.
QDate KeyRateQueryDate(const QDate &actual);
// "/hd_base/keyrate/?UniDbQuery.Posted=True&UniDbQuery.From=dd.mm.yyyy&UniDbQuery.To=dd.mm.yyyy"
QString KeyRateQuery(const QDate &day);
// The rate in the row of that day: the one cell of the form "8,50" or "8.50" between
// the cell with the date and the end of its row (or the next row, or the next cell with
// a date). nullopt when the page has no such row, or the row no rate or more than one.
std::optional<Money> ParseKeyRatePage(const QString &page, const QDate &day);

enum class TLookupState {
    Done,          // the service answered (a rate was read / a reply was understood)
    NotFound,      // the service answered, but without a rate or a court
    NoInternet,    // the internet check failed: nothing was asked
    NotConfigured, // no address in the settings
    NoDate,        // no day to ask the key rate of: nothing was asked
    Failed         // transport error, time-out, HTTP error status
};

struct TKeyRateResult
{
    TLookupState state = TLookupState::NotConfigured;
    QDate day;     // the day asked for
    Money rate;    // when Done
    QString error; // why it failed (Failed)
};

TKeyRateResult FetchKeyRate(THttpClient &client, const QString &baseUrl, const QDate &actual,
                            const TInternetCheck &online);
// The same on a client of its own (a thread of its own).
TKeyRateResult FetchKeyRate(const TLookupSetup &setup, const QDate &actual, const TInternetCheck &online);

// ---- Courts ----------------------------------------------------------------

// The largest penalty a magistrate hears (the court itself); above it the claim goes to
// its higher court. A participant who is a natural person claims as a consumer: up to
// 100 000 roubles (ГПК РФ ст. 23 ч. 1 п. 5); a legal entity up to 50 000 (п. 4).
inline constexpr Money MagistrateLimitNaturalPerson = Money::fromRaw(100000 * Money::kScale);
inline constexpr Money MagistrateLimitLegalEntity = Money::fromRaw(50000 * Money::kScale);
// lawStatus: 0 legal entity, otherwise natural person (as TDailyFineInput::LawStatus).
Money MagistrateLimit(int lawStatus);

// {"address":"..."} with every character above 127 and below 32 written as \uXXXX
// (surrogate pairs outside the basic plane); pure ASCII.
QByteArray CourtRequestBody(const QString &address);

struct TCourtResult
{
    TLookupState state = TLookupState::NotConfigured;
    TCourtData court; // when Done (empty when NotFound)
    QString error;    // Failed: why
};

// The court in a reply body: Done with the first suggestion of an "ok" reply,
// NotFound for another status, an empty or missing list, or a body that is not a
// JSON object.
TCourtResult ParseCourtReply(const QByteArray &body);

// POSTs the address to baseUrl + "/api/v1/suggest".
TCourtResult LookupCourt(THttpClient &client, const QString &baseUrl, const QString &address,
                         const TInternetCheck &online);

// The courts of the three addresses in order on a client of its own (an empty address
// finds none); stops at the first that could not be asked.
QList<TCourtResult> LookupCourts(const TLookupSetup &setup, const std::array<QString, 3> &addresses,
                                 const TInternetCheck &online);

// The court itself up to the payer's magistrate limit, its higher court above it.
QString GetCourtTitle(const TCourtData &court, Money fine, int lawStatus);
QString GetCourtAddress(const TCourtData &court, Money fine, int lawStatus);

} // namespace tv::dailyfine
