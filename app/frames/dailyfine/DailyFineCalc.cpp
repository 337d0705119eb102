#include "frames/dailyfine/DailyFineCalc.h"

#include "core/CalcError.h"
#include "frames/dailyfine/DateTimeRanges.h"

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

} // namespace

void CheckInput(const TDailyFineInput &input)
{
    CheckDates(input);
    CheckPeriods(input);
}

TDailyFineResult CalculateFine(const TDailyFineInput &input)
{
    TDailyFineResult result;
    CheckDates(input);
    if (input.Finish < input.Start)
        return result;
    CheckPeriods(input);

    QList<QDate> pairs;
    for (const TExcludedPeriod &p : input.Periods)
        if (p.used)
            pairs << p.start << p.finish;

    result.Calculated = true;
    result.Days = DaysExcludingRanges(pairs, input.Start, input.Finish);

    // 1/300 of the key rate a day for a legal entity, 1/150 for a natural person.
    const qint64 divisor = input.LawStatus == 0 ? 300 : 150;
    result.DailyRateNum = input.KeyRate.raw();
    result.DailyRateDen = tv::Money::kScale * divisor;
    result.DailyRate = double(result.DailyRateNum) / double(result.DailyRateDen);

    // The price counts in whole kopecks, rounded as the contract states it (half up).
    result.ContractSum = input.Price.rounded(2, tv::Rounding::HalfAwayFromZero);

    // fine in ten-thousandths = days × sum × rate / 100
    //   = days × sumRaw × keyRaw / (divisor × 10^6)
    const Int128 num =
        tv::checkedMul(tv::checkedMul(Int128(result.Days), result.ContractSum.raw()), input.KeyRate.raw());
    const Int128 den = Int128(divisor) * 1000000;

    // Rounded once, from the exact value straight to kopecks, half away from zero
    // as lawyers write it: the figure and its words in the document then agree.
    const Int128 kopeck = tv::Money::kScale / 100;
    if (input.FivePercentLimit) {
        // cap = sum × 5 / 100, compared exactly with the exact penalty
        const Int128 capNum = tv::checkedMul(result.ContractSum.raw(), 5);
        if (tv::checkedMul(capNum, den) <= tv::checkedMul(num, 100)) {
            result.CapApplied = true;
            result.Fine = tv::Money::fromKopecks(tv::roundDiv(capNum, 100 * kopeck, tv::Rounding::HalfAwayFromZero));
            return result;
        }
    }
    result.Fine =
        tv::Money::fromKopecks(tv::roundDiv(num, tv::checkedMul(den, kopeck), tv::Rounding::HalfAwayFromZero));
    return result;
}

QString DailyRateText(const TDailyFineResult &result)
{
    try {
        return formatGeneral(result.DailyRateNum, result.DailyRateDen, 15);
    } catch (const tv::CalcError &) {
        return QString::number(result.DailyRate, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
}
} // namespace tv::dailyfine
