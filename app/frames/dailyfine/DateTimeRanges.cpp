/*
 * Holds inclusive ranges of whole days and takes excluded periods out of a calculation period. One
 * range counts its days and splits itself around another range through Minus, and a list of ranges
 * sums the days of its members and applies Minus to each of them. RangesExcluding checks the
 * period and every pair of dates, throwing tv::CalcError at the first problem. It then sorts the
 * excluded periods by first day and makes one sweep over them as Julian day numbers, collecting
 * the gaps between them. DaysExcludingRanges only counts the days of those gaps.
 */
#include "frames/dailyfine/DateTimeRanges.h"

#include "core/CalcError.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <limits>

namespace tv::dailyfine {

namespace {

const char *const kDateFormat = "dd.MM.yyyy";

[[noreturn]] void fail(const QString &message)
{
    // Every input error leaves through this throw, so a caller gets either a result or a
    // tv::CalcError and never a partial result.
    throw tv::CalcError(message.toStdString());
}

} // namespace

int TDateTimeRange::Days() const
{
    // A default-constructed range has invalid dates and counts 0 days, so it adds nothing to a
    // sum.
    if (!fLeft.isValid() || !fRight.isValid())
        return 0;
    // llabs makes the count the same whichever end is earlier, and +1 counts both ends: 01.03 to
    // 03.03 gives daysTo 2, so 3 days.
    return int(std::llabs(fLeft.daysTo(fRight))) + 1;
}

QString TDateTimeRange::AsString() const
{
    return QStringLiteral("[ %1 - %2 ] (%3)")
        .arg(fLeft.toString(QLatin1String(kDateFormat)), fRight.toString(QLatin1String(kDateFormat)))
        .arg(Days());
}

bool TDateTimeRange::Contains(const TDateTimeRange &t) const
{
    return fLeft <= t.fLeft && t.fRight <= fRight;
}

bool TDateTimeRange::IsEqual(const TDateTimeRange &t) const
{
    return fLeft == t.fLeft && fRight == t.fRight;
}

bool TDateTimeRange::HaveCross(const TDateTimeRange &t) const
{
    // Touching ends count as a cross, because every comparison is inclusive: [1..5] and [5..9]
    // share day 5.
    return (t.fLeft <= fLeft && fLeft <= t.fRight)       // t covers our first day
           || (t.fLeft <= fRight && t.fRight >= fRight)  // t covers our last day
           || (fLeft <= t.fLeft && t.fLeft <= fRight)    // t starts inside
           || (fLeft <= t.fRight && t.fRight <= fRight); // t ends inside
}

TDateTimeRanges TDateTimeRange::Minus(const TDateTimeRange &t) const
{
    TDateTimeRanges result;
    if (!HaveCross(t)) {
        result.Add(*this);
    } else if (IsEqual(t) || t.Contains(*this)) {
        // nothing left
    } else if (Contains(t)) {
        // An end that t shares leaves nothing on that side: [1..10] minus [4..6] gives [1..3] and
        // [7..10], while [1..10] minus [1..6] gives only [7..10].
        if (fLeft != t.fLeft)
            result.Add(TDateTimeRange(fLeft, t.fLeft.addDays(-1)));
        if (fRight != t.fRight)
            result.Add(TDateTimeRange(t.fRight.addDays(1), fRight));
    } else if (fLeft <= t.fLeft) {
        // Here t overlaps our last days but not our first: [1..10] minus [5..15] keeps [1..4].
        result.Add(TDateTimeRange(fLeft, t.fLeft.addDays(-1)));
    } else {
        // Here t covers our first days: [5..15] minus [1..10] keeps [11..15].
        result.Add(TDateTimeRange(t.fRight.addDays(1), fRight));
    }
    return result;
}

int TDateTimeRanges::Days() const
{
    int days = 0;
    for (const TDateTimeRange &r : fRanges)
        days += r.Days();
    return days;
}

QString TDateTimeRanges::AsString() const
{
    if (fRanges.isEmpty())
        return QStringLiteral("Интервалов не найдено");
    QStringList lines;
    for (const TDateTimeRange &r : fRanges)
        lines << r.AsString();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nВсего дней - %1").arg(Days());
}

TDateTimeRanges TDateTimeRanges::Minus(const TDateTimeRange &t) const
{
    TDateTimeRanges result;
    for (const TDateTimeRange &r : fRanges) {
        // Each range is split on its own and the parts keep the list order, so a list in date
        // order stays in date order.
        const TDateTimeRanges parts = r.Minus(t);
        for (const TDateTimeRange &part : parts.Ranges())
            result.Add(part);
    }
    return result;
}

TDateTimeRanges RangesExcluding(const QList<QDate> &pairs, QDate start, QDate finish)
{
    if (!start.isValid() || !finish.isValid())
        fail(QStringLiteral("Не указана дата начала или окончания периода расчета."));
    if (finish < start)
        fail(QStringLiteral("Дата окончания периода расчета (%1) раньше даты его начала (%2).")
                 .arg(finish.toString(QLatin1String(kDateFormat)), start.toString(QLatin1String(kDateFormat))));
    // Days returns an int, so a period that int cannot count is refused here, before any range is
    // built.
    if (start.daysTo(finish) >= std::numeric_limits<int>::max())
        fail(QStringLiteral("Период расчета слишком велик."));

    // Integer division drops a trailing unpaired date, so 5 dates give 2 periods.
    const qsizetype count = pairs.size() / 2;
    std::vector<std::pair<qint64, qint64>> excluded; // Julian days, both ends included
    excluded.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QDate from = pairs[2 * i];
        const QDate to = pairs[2 * i + 1];
        // The message names the missing end: when from is valid, the end date is the one that is
        // missing.
        if (!from.isValid() || !to.isValid())
            fail(QStringLiteral("Исключаемый период %1: не указана дата %2.")
                     .arg(i + 1)
                     .arg(from.isValid() ? QStringLiteral("окончания") : QStringLiteral("начала")));
        if (to < from)
            fail(QStringLiteral("Исключаемый период %1: дата окончания (%2) раньше даты начала (%3).")
                     .arg(i + 1)
                     .arg(to.toString(QLatin1String(kDateFormat)), from.toString(QLatin1String(kDateFormat))));
        excluded.emplace_back(from.toJulianDay(), to.toJulianDay());
    }

    // Sorted by first day, the periods are subtracted in one sweep: overlapping and
    // repeated periods merge on the way.
    std::sort(excluded.begin(), excluded.end());
    TDateTimeRanges rest;
    qint64 next = start.toJulianDay(); // first day not yet decided
    const qint64 last = finish.toJulianDay();
    // Example: start day 1, finish day 20, periods [3..5], [4..8] and [15..25]. [3..5] adds the
    // gap [1..2] and sets next to 6. [4..8] adds nothing and moves next to 9. [15..25] adds
    // [9..14] and moves next to 26, so no tail is left; the days add up to 2 + 6 = 8.
    for (const auto &[from, to] : excluded) {
        if (next > last)
            break;
        // A period that ends before next lies wholly inside days already covered, so skipping it
        // is how repeated and nested periods merge.
        if (to < next)
            continue;
        // The periods are sorted by first day, so once one starts after the finish, none of the
        // rest can touch the period.
        if (from > last)
            break;
        if (from > next)
            rest.Add(TDateTimeRange(QDate::fromJulianDay(next), QDate::fromJulianDay(from - 1)));
        // std::max keeps next from moving back when a period ends inside one seen before.
        next = std::max(next, to + 1);
    }
    // The days after the last excluded period, up to the finish, are the last gap.
    if (next <= last)
        rest.Add(TDateTimeRange(QDate::fromJulianDay(next), finish));
    return rest;
}

int DaysExcludingRanges(const QList<QDate> &pairs, QDate start, QDate finish)
{
    // Every validation error of RangesExcluding propagates from here unchanged.
    return RangesExcluding(pairs, start, finish).Days();
}
} // namespace tv::dailyfine
