#pragma once

// The periods without penalty (the government's moratoria) and the rate caps of the
// late-delivery penalty, as lists the user edits, and their stored forms.

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tv::dailyfine {

// One row of the table of periods without penalty.
struct TExcludedPeriod
{
    bool used = true; // false: the row stays in the table but is not taken out
    QDate start;      // first day of the period
    QDate finish;     // last day of the period
    bool operator==(const TExcludedPeriod &) const = default;
};

// The moratoria on penalties under the shared-construction law.
QList<TExcludedPeriod> DefaultPeriods();

// The periods as JSON text in the in-memory table storage envelope ({"FDBS": {...}}),
// rows with fUsed (number 1/0), fStart and fFinish ("yyyyMMdd"). ASCII only.
QString EncodeExcludedPeriods(const QList<TExcludedPeriod> &periods);
// Reads that text back; nullopt when it is not such a table (no JSON, no "FDBS", a
// row without readable dates, beyond the size limits).
std::optional<QList<TExcludedPeriod>> DecodeExcludedPeriods(const QString &json);

// A window of days in which the rate of the penalty may not exceed a cap (a
// government decree fixes the window and the cap).
struct TRateCap
{
    QDate start;    // first day of the window
    QDate finish;   // last day of the window
    tv::Money rate; // the cap, per cent a year
    QString decree; // the decree, as the document names it
    bool operator==(const TRateCap &) const = default;
};

// Decree No. 479 (25.02.2022–30.06.2023, 9,5 %) and decree No. 326 (01.07.2023–31.12.2025, 7,5 %).
QList<TRateCap> DefaultRateCaps();

// The caps as JSON text: an array of {"start": "yyyyMMdd", "finish": "yyyyMMdd",
// "rate": number text, "decree": text}. ASCII only.
QString EncodeRateCaps(const QList<TRateCap> &caps);
// nullopt for text that is no such list.
std::optional<QList<TRateCap>> DecodeRateCaps(const QString &json);

} // namespace tv::dailyfine
