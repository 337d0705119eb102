#pragma once

// Inclusive ranges of whole days, used to take the periods without penalty
// out of a period of delay.

#include <QDate>
#include <QList>
#include <QString>

namespace tv::dailyfine {

class TDateTimeRanges;

class TDateTimeRange
{
public:
    TDateTimeRange() = default;
    TDateTimeRange(QDate left, QDate right) : fLeft(left), fRight(right) {}

    QDate Left() const { return fLeft; }
    QDate Right() const { return fRight; }
    void SetLeft(QDate d) { fLeft = d; }
    void SetRight(QDate d) { fRight = d; }

    // Both ends counted: a range of one day has 1.
    int Days() const;
    // "[ 01.03.2020 - 02.04.2020 ] (33)"
    QString AsString() const;

    bool Contains(const TDateTimeRange &pTestRange) const;
    bool IsEqual(const TDateTimeRange &pTestRange) const;
    bool HaveCross(const TDateTimeRange &pTestRange) const;
    // The parts of this range that lie outside pTestRange, in date order.
    TDateTimeRanges Minus(const TDateTimeRange &pTestRange) const;

private:
    QDate fLeft;
    QDate fRight;
};

class TDateTimeRanges
{
public:
    const QList<TDateTimeRange> &Ranges() const { return fRanges; }
    void Add(const TDateTimeRange &pDateTimeRange) { fRanges.append(pDateTimeRange); }
    void Clear() { fRanges.clear(); }

    int Days() const;
    // Every range on its own line (CR LF), then "Всего дней - N";
    // "Интервалов не найдено" when empty.
    QString AsString() const;

    TDateTimeRanges Minus(const TDateTimeRange &pTestRange) const;

private:
    QList<TDateTimeRange> fRanges;
};

// The days of [start, finish] that lie in none of the excluded periods, as ranges
// in date order; the same errors as DaysExcludingRanges. n log n in the periods.
TDateTimeRanges RangesExcluding(const QList<QDate> &pairs, QDate start, QDate finish);

// Number of days of [start, finish] that lie in none of the excluded periods.
// pairs holds the periods as (first day, last day), one after the other; a
// trailing odd date is ignored. A period with an empty date or ending before
// it starts, or a finish before the start, throws tv::CalcError.
int DaysExcludingRanges(const QList<QDate> &pairs, QDate start, QDate finish);
} // namespace tv::dailyfine
