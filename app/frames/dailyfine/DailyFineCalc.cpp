#include "frames/dailyfine/DailyFineCalc.h"

#include "core/CalcError.h"
#include "frames/dailyfine/DateTimeRanges.h"

#include <algorithm>

namespace tv::dailyfine {

namespace {

using tv::Int128;

const char *const kDateFormat = "dd.MM.yyyy";

[[noreturn]] void fail(const QString &message)
{
    throw tv::CalcError(message.toStdString());
}

int digitCount(Int128 v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

Int128 pow10(int n)
{
    Int128 r = 1;
    while (n-- > 0)
        r = tv::checkedMul(r, 10);
    return r;
}

// num/den (den > 0) with up to `digits` significant digits, rounded half away
// from zero, trailing zeros dropped, decimal comma.
QString formatGeneral(Int128 num, Int128 den, int digits)
{
    if (num == 0)
        return QStringLiteral("0");
    const bool negative = num < 0;
    const Int128 a = negative ? -num : num;
    int decimals; // digits kept after the decimal point
    if (a >= den) {
        decimals = digits - digitCount(a / den);
    } else {
        int z = 1;
        while (tv::checkedMul(a, pow10(z)) < den)
            ++z;
        decimals = digits + z - 1;
    }
    if (decimals < 0)
        decimals = 0;
    const Int128 scale = pow10(decimals);
    const Int128 n = tv::roundDiv(tv::checkedMul(a, scale), den, tv::Rounding::HalfAwayFromZero);
    QString intPart = QString::number(qint64(n / scale));
    QString frac = QString::number(qint64(n % scale)).rightJustified(decimals, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    out += intPart;
    if (!frac.isEmpty())
        out += QLatin1Char(',') + frac;
    return out;
}

} // namespace

namespace {

void CheckDates(const TDailyFineInput &input)
{
    if (!input.Start.isValid())
        fail(QStringLiteral("Не указана дата передачи квартиры по договору."));
    if (!input.Finish.isValid())
        fail(QStringLiteral("Не указана дата фактической передачи квартиры."));
}

// A rate of 0 (an empty field, or what a look-up that got no rate leaves) owes
// nothing: no claim is made of it.
void CheckRate(const TDailyFineInput &input)
{
    if (input.KeyRate.isZero())
        fail(QStringLiteral("Не указана ключевая ставка: в поле «Ключевая ставка» пусто или 0, а по нулевой ставке "
                            "неустойка не начисляется. Укажите ключевую ставку ЦБ РФ."));
    if (input.KeyRate < tv::Money())
        fail(QStringLiteral("Ключевая ставка не может быть отрицательной."));
}

void CheckPeriods(const TDailyFineInput &input)
{
    for (qsizetype i = 0; i < input.Periods.size(); ++i) {
        const TExcludedPeriod &p = input.Periods[i];
        if (!p.used)
            continue;
        const qsizetype row = i + 1;
        if (!p.start.isValid())
            fail(QStringLiteral("Исключаемый период в строке %1: не указана дата начала периода.").arg(row));
        if (!p.finish.isValid())
            fail(QStringLiteral("Исключаемый период в строке %1: не указана дата окончания периода.").arg(row));
        if (p.finish < p.start)
            fail(QStringLiteral("Исключаемый период в строке %1: дата окончания (%2) раньше даты начала (%3).")
                     .arg(row)
                     .arg(p.finish.toString(QLatin1String(kDateFormat)), p.start.toString(QLatin1String(kDateFormat))));
    }
}

void CheckCaps(const TDailyFineInput &input)
{
    for (qsizetype i = 0; i < input.RateCaps.size(); ++i) {
        const TRateCap &c = input.RateCaps[i];
        const qsizetype row = i + 1;
        if (!c.start.isValid())
            fail(QStringLiteral("Ограничение ставки в строке %1: не указана дата начала.").arg(row));
        if (!c.finish.isValid())
            fail(QStringLiteral("Ограничение ставки в строке %1: не указана дата окончания.").arg(row));
        if (c.finish < c.start)
            fail(QStringLiteral("Ограничение ставки в строке %1: дата окончания (%2) раньше даты начала (%3).")
                     .arg(row)
                     .arg(c.finish.toString(QLatin1String(kDateFormat)), c.start.toString(QLatin1String(kDateFormat))));
        // A row added and left without its figure must not cap the penalty at nothing.
        if (c.rate.isZero())
            fail(QStringLiteral("Ограничение ставки в строке %1: не указана ставка.").arg(row));
        if (c.rate < tv::Money())
            fail(QStringLiteral("Ограничение ставки в строке %1: ставка не может быть отрицательной.").arg(row));
    }
}

// The counted days cut at the edges of the cap windows; each piece gets the lesser
// of the key rate and the caps over it, and neighbours at the same rate join.
QList<TFinePart> Parts(const TDateTimeRanges &counted, const TDailyFineInput &input)
{
    QList<qint64> edges; // first days of new stretches
    for (const TRateCap &c : input.RateCaps)
        edges << c.start.toJulianDay() << c.finish.toJulianDay() + 1;
    std::sort(edges.begin(), edges.end());
    QList<TFinePart> parts;
    for (const TDateTimeRange &r : counted.Ranges()) {
        qint64 from = r.Left().toJulianDay();
        const qint64 last = r.Right().toJulianDay();
        while (from <= last) {
            const auto next = std::upper_bound(edges.cbegin(), edges.cend(), from);
            const qint64 to = next == edges.cend() ? last : std::min(last, *next - 1);
            TFinePart piece;
            piece.First = QDate::fromJulianDay(from);
            piece.Last = QDate::fromJulianDay(to);
            piece.Days = int(to - from + 1);
            piece.Rate = input.KeyRate;
            for (const TRateCap &c : input.RateCaps)
                if (c.start.toJulianDay() <= from && from <= c.finish.toJulianDay() && c.rate < piece.Rate) {
                    piece.Rate = c.rate;
                    piece.Capped = true;
                    piece.Decree = c.decree;
                }
            if (!parts.isEmpty() && parts.last().Rate == piece.Rate && parts.last().Capped == piece.Capped &&
                parts.last().Decree == piece.Decree) {
                // joined across an excluded period: the part names the days it leaves out
                if (parts.last().Last.addDays(1) < piece.First)
                    parts.last().Excluded.append({parts.last().Last.addDays(1), piece.First.addDays(-1)});
                parts.last().Last = piece.Last;
                parts.last().Days += piece.Days;
            } else {
                parts << piece;
            }
            from = to + 1;
        }
    }
    return parts;
}

QString Day(const QDate &date)
{
    return date.toString(QLatin1String(kDateFormat));
}

// "с 22.03.2024 по 31.12.2025", several joined by "и".
QString PeriodsText(const QList<std::pair<QDate, QDate>> &periods)
{
    QStringList texts;
    for (const auto &[first, last] : periods)
        texts << QStringLiteral("с %1 по %2").arg(Day(first), Day(last));
    const QString lastText = texts.takeLast();
    return texts.isEmpty() ? lastText : texts.join(QStringLiteral(", ")) + QStringLiteral(" и ") + lastText;
}

// Nothing is owed for a delay whose every day lies in an excluded period: said with
// the periods in use that cover it, in date order.
[[noreturn]] void FailWhollyExcluded(const TDailyFineInput &input)
{
    QList<std::pair<QDate, QDate>> covering;
    for (const TExcludedPeriod &p : input.Periods)
        if (p.used && p.start <= input.Finish && p.finish >= input.Start && !covering.contains({p.start, p.finish}))
            covering.append({p.start, p.finish});
    std::sort(covering.begin(), covering.end());
    fail(QStringLiteral("Вся просрочка с %1 по %2 приходится на %3, в которы%4 неустойка не начисляется: %5 (таблица "
                        "«Исключаемые периоды»). Неустойка за эту просрочку не начисляется.")
             .arg(Day(input.Start), Day(input.Finish),
                  covering.size() == 1 ? QStringLiteral("период") : QStringLiteral("периоды"),
                  covering.size() == 1 ? QStringLiteral("й") : QStringLiteral("е"), PeriodsText(covering)));
}

// The runs of [start, finish] that the counted ranges leave out.
QList<std::pair<QDate, QDate>> Gaps(const TDateTimeRanges &counted, const QDate &start, const QDate &finish)
{
    QList<std::pair<QDate, QDate>> gaps;
    QDate next = start;
    for (const TDateTimeRange &r : counted.Ranges()) {
        if (next < r.Left())
            gaps.append({next, r.Left().addDays(-1)});
        next = r.Right().addDays(1);
    }
    if (next <= finish)
        gaps.append({next, finish});
    return gaps;
}

} // namespace

void CheckInput(const TDailyFineInput &input)
{
    CheckDates(input);
    CheckRate(input);
    CheckPeriods(input);
    CheckCaps(input);
}

TDailyFineResult CalculateFine(const TDailyFineInput &input)
{
    TDailyFineResult result;
    CheckDates(input);
    if (input.Finish < input.Start)
        return result;
    CheckRate(input);
    CheckPeriods(input);
    CheckCaps(input);

    QList<QDate> pairs;
    for (const TExcludedPeriod &p : input.Periods)
        if (p.used)
            pairs << p.start << p.finish;

    result.Calculated = true;
    const TDateTimeRanges counted = RangesExcluding(pairs, input.Start, input.Finish);
    if (counted.Ranges().isEmpty())
        FailWhollyExcluded(input);
    result.Days = counted.Days();
    result.Excluded = Gaps(counted, input.Start, input.Finish);
    for (const auto &[first, last] : result.Excluded)
        result.ExcludedDays += int(first.daysTo(last)) + 1;
    result.Parts = Parts(counted, input);

    // 1/300 of the key rate a day for a legal entity, 1/150 for a natural person.
    const qint64 divisor = input.LawStatus == 0 ? 300 : 150;
    result.DailyRateNum = input.KeyRate.raw();
    result.DailyRateDen = tv::Money::kScale * divisor;
    result.DailyRate = double(result.DailyRateNum) / double(result.DailyRateDen);

    // The price counts in whole kopecks, rounded as the contract states it (half up).
    result.ContractSum = input.Price.rounded(2, tv::Rounding::HalfAwayFromZero);

    // fine in ten-thousandths = Σ days × sum × rate / 100
    //   = Σ days × sumRaw × rateRaw / (divisor × 10^6)
    const Int128 den = Int128(divisor) * 1000000;
    const Int128 kopeck = tv::Money::kScale / 100;
    QList<Int128> partNums;
    Int128 num = 0;
    for (const TFinePart &part : result.Parts) {
        partNums << tv::checkedMul(tv::checkedMul(Int128(part.Days), result.ContractSum.raw()), part.Rate.raw());
        num = tv::checkedAdd(num, partNums.last());
        if (part.Rate != input.KeyRate)
            result.RateCapped = true;
    }

    // Rounded once, from the exact value straight to kopecks, half away from zero
    // as lawyers write it: the figure and its words in the document then agree.
    const Int128 unit = tv::checkedMul(den, kopeck);
    result.Uncapped = tv::Money::fromKopecks(tv::roundDiv(num, unit, tv::Rounding::HalfAwayFromZero));
    // The parts in kopecks that add up to the whole: each rounded down, the kopecks
    // left over go to the parts with the largest remainders.
    if (num >= 0) {
        Int128 left = result.Uncapped.raw() / kopeck;
        QList<std::pair<Int128, qsizetype>> remainders;
        for (qsizetype i = 0; i < partNums.size(); ++i) {
            const Int128 whole = partNums[i] / unit;
            result.Parts[i].Sum = tv::Money::fromKopecks(whole);
            left -= whole;
            remainders << std::pair<Int128, qsizetype>{partNums[i] % unit, i};
        }
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (qsizetype k = 0; k < remainders.size() && left > 0; ++k, --left)
            result.Parts[remainders[k].second].Sum += tv::Money::fromKopecks(1);
    } else {
        for (qsizetype i = 0; i < partNums.size(); ++i)
            result.Parts[i].Sum =
                tv::Money::fromKopecks(tv::roundDiv(partNums[i], unit, tv::Rounding::HalfAwayFromZero));
    }

    // cap = sum × 5 / 100, compared exactly with the exact penalty
    const Int128 capNum = tv::checkedMul(result.ContractSum.raw(), 5);
    result.Limit = tv::Money::fromKopecks(tv::roundDiv(capNum, 100 * kopeck, tv::Rounding::HalfAwayFromZero));
    if (input.FivePercentLimit && tv::checkedMul(capNum, den) <= tv::checkedMul(num, 100)) {
        result.CapApplied = true;
        result.Fine = result.Limit;
        return result;
    }
    result.Fine = result.Uncapped;
    return result;
}

QString DailyRateText(const TDailyFineResult &result)
{
    try {
        return formatGeneral(result.DailyRateNum, result.DailyRateDen, 15);
    } catch (const tv::CalcError &) {
        // beyond exact range (a rate of absurd size): the nearest double is as good a text
        return QString::number(result.DailyRate, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
}
} // namespace tv::dailyfine
