#pragma once

// Penalty of a developer for handing over a flat late: days of delay less the
// periods without penalty, times the contract price, times a daily share of the
// key rate (1/300 for a legal entity, 1/150 for a natural person), optionally
// capped at five per cent of the price. Exact integer arithmetic throughout.

#include "core/Money.h"
#include "frames/dailyfine/DailyFinePeriods.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace tv::dailyfine {

struct TDailyFineInput
{
    tv::Money Price;                // contract price (price of the flat)
    tv::Money KeyRate;              // central bank key rate, per cent a year, four decimals
    int LawStatus = 1;              // payer status position: 0 legal entity, otherwise natural person
    QDate Start;                    // hand-over date by the contract
    QDate Finish;                   // actual hand-over date
    QList<TExcludedPeriod> Periods; // in table order
    bool FivePercentLimit = false;  // "Не более 5% от суммы договора"
    QList<TRateCap> RateCaps;       // each day's rate is the lesser of KeyRate and the caps of that day
};

// One stretch of the delay at one rate.
struct TFinePart
{
    QDate First;  // first day counted
    QDate Last;   // last day counted
    int Days = 0; // days counted (excluded days left out)
    // The excluded days between First and Last, as first and last day of each run.
    QList<std::pair<QDate, QDate>> Excluded;
    tv::Money Rate;      // the rate of these days, per cent a year
    bool Capped = false; // a cap gave the rate, not the key rate
    QString Decree;      // the decree of that cap, as the list names it (may be empty)
    tv::Money Sum;       // the part's penalty in kopecks; the parts add up to the whole
    bool operator==(const TFinePart &) const = default;
};

struct TDailyFineResult
{
    // False when the actual date is before the contract date: nothing is owed
    // and the other fields keep their zero values.
    bool Calculated = false;
    int Days = 0; // days of delay less the excluded days
    // Daily rate in per cent, exactly DailyRateNum / DailyRateDen
    // (the key rate in ten-thousandths over 10 000 × 300 or 10 000 × 150).
    qint64 DailyRateNum = 0;
    qint64 DailyRateDen = 1;
    double DailyRate = 0;    // the same, for display only
    tv::Money ContractSum;   // the price rounded to kopecks, as used in the formula
    bool CapApplied = false; // the five-per-cent cap gave the result
    tv::Money Fine;          // the penalty, rounded once to kopecks (half away from zero)
    // The stretches of the delay in date order; more than one, or one with a decree,
    // when a rate cap bit.
    QList<TFinePart> Parts;
    bool RateCapped = false; // some days counted at a cap below the key rate
    tv::Money Uncapped;      // the penalty before the five-per-cent limit
    tv::Money Limit;         // five per cent of the price
    // The days of the delay left out (excluded periods), as first and last day of
    // each run, in date order; empty when every day of the delay counts.
    QList<std::pair<QDate, QDate>> Excluded;
    int ExcludedDays = 0; // their number
};

// Throws tv::CalcError with a Russian message when a date is missing, the key rate
// is none (0 or empty) or negative, or an excluded period in use or a rate cap has
// an empty date or ends before it starts.
void CheckInput(const TDailyFineInput &input);

// Throws tv::CalcError with a Russian message for what CheckInput refuses, for a
// delay that lies wholly inside the excluded periods (nothing is owed for it, and
// the message names the periods), and for figures beyond range.
TDailyFineResult CalculateFine(const TDailyFineInput &input);

// The daily rate as a general number: up to 15 significant digits, decimal
// comma, no trailing zeros ("0,05", "0,0533333333333333").
QString DailyRateText(const TDailyFineResult &result);
} // namespace tv::dailyfine
