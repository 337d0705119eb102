#include "frames/hcindexing/IndexingCalc.h"

#include "services/Texts.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <compare>
#include <map>
#include <set>

namespace tv::hcindexing {

namespace {

// " день", " дня" or " дней" after a count of days.
QString DaysWord(int n)
{
    const int tens = n % 100, ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return QStringLiteral(" дней");
    if (ones == 1)
        return QStringLiteral(" день");
    if (ones >= 2 && ones <= 4)
        return QStringLiteral(" дня");
    return QStringLiteral(" дней");
}

// A non-negative integer of any size: the exact product of a period's factors
// has a digit for every month, far beyond 128 bits.
class TBig
{
public:
    TBig() = default;
    explicit TBig(Int128 v)
    {
        if (v < 0)
            throw CalcError("Отрицательное значение при точном расчете индекса.");
        for (; v > 0; v >>= 32)
            FLimbs.push_back(uint32_t(v & 0xFFFFFFFFu));
    }

    bool IsZero() const { return FLimbs.empty(); }

    TBig &MulSmall(uint32_t m)
    {
        uint64_t carry = 0;
        for (uint32_t &l : FLimbs) {
            const uint64_t t = uint64_t(l) * m + carry;
            l = uint32_t(t);
            carry = t >> 32;
        }
        if (carry)
            FLimbs.push_back(uint32_t(carry));
        Trim();
        return *this;
    }

    friend TBig operator*(const TBig &a, const TBig &b)
    {
        TBig r;
        if (a.IsZero() || b.IsZero())
            return r;
        r.FLimbs.assign(a.FLimbs.size() + b.FLimbs.size(), 0);
        for (size_t i = 0; i < a.FLimbs.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < b.FLimbs.size(); ++j) {
                const uint64_t t = uint64_t(a.FLimbs[i]) * b.FLimbs[j] + r.FLimbs[i + j] + carry;
                r.FLimbs[i + j] = uint32_t(t);
                carry = t >> 32;
            }
            r.FLimbs[i + b.FLimbs.size()] = uint32_t(carry);
        }
        r.Trim();
        return r;
    }

    friend TBig operator+(TBig a, const TBig &b)
    {
        a.FLimbs.resize(std::max(a.FLimbs.size(), b.FLimbs.size()) + 1, 0);
        uint64_t carry = 0;
        for (size_t i = 0; i < a.FLimbs.size(); ++i) {
            const uint64_t t = uint64_t(a.FLimbs[i]) + (i < b.FLimbs.size() ? b.FLimbs[i] : 0) + carry;
            a.FLimbs[i] = uint32_t(t);
            carry = t >> 32;
        }
        a.Trim();
        return a;
    }

    // a − b for a >= b.
    friend TBig operator-(TBig a, const TBig &b)
    {
        int64_t borrow = 0;
        for (size_t i = 0; i < a.FLimbs.size(); ++i) {
            int64_t t = int64_t(a.FLimbs[i]) - (i < b.FLimbs.size() ? int64_t(b.FLimbs[i]) : 0) - borrow;
            borrow = t < 0;
            if (borrow)
                t += int64_t(1) << 32;
            a.FLimbs[i] = uint32_t(t);
        }
        a.Trim();
        return a;
    }

    friend std::strong_ordering operator<=>(const TBig &a, const TBig &b)
    {
        if (a.FLimbs.size() != b.FLimbs.size())
            return a.FLimbs.size() <=> b.FLimbs.size();
        for (size_t i = a.FLimbs.size(); i-- > 0;)
            if (a.FLimbs[i] != b.FLimbs[i])
                return a.FLimbs[i] <=> b.FLimbs[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const TBig &a, const TBig &b) { return a.FLimbs == b.FLimbs; }

    // this / d and this % d; the quotient must stay below 2^100.
    std::pair<Int128, TBig> DivMod(const TBig &d) const
    {
        if (d.IsZero())
            throw CalcError("Деление на ноль при расчете индекса.");
        TBig r = *this;
        Int128 q = 0;
        const int shiftMax = int(BitLength()) - int(d.BitLength());
        if (shiftMax > 100)
            throw CalcError("Результат индексации выходит за пределы допустимых сумм.");
        for (int s = std::max(shiftMax, 0); s >= 0; --s) {
            const TBig part = d.Shifted(s);
            if (part <= r) {
                r = r - part;
                q |= Int128(1) << s;
            }
        }
        return {q, r};
    }

private:
    size_t BitLength() const
    {
        if (FLimbs.empty())
            return 0;
        return (FLimbs.size() - 1) * 32 + (32 - size_t(std::countl_zero(FLimbs.back())));
    }
    TBig Shifted(int bits) const
    {
        TBig r;
        r.FLimbs.assign(size_t(bits / 32), 0);
        const int b = bits % 32;
        uint32_t carry = 0;
        for (uint32_t l : FLimbs) {
            r.FLimbs.push_back(b ? (l << b) | carry : l);
            carry = b ? l >> (32 - b) : 0;
        }
        r.FLimbs.push_back(carry);
        r.Trim();
        return r;
    }
    void Trim()
    {
        while (!FLimbs.empty() && FLimbs.back() == 0)
            FLimbs.pop_back();
    }

    std::vector<uint32_t> FLimbs; // least significant first
};

// An exact non-negative ratio of big integers.
struct TExact
{
    TBig num, den;

    // Rounded half away from zero to an integer (must stay below 2^100).
    Int128 Rounded() const
    {
        const auto [q, r] = num.DivMod(den);
        return r + r >= den ? q + 1 : q;
    }
};

// Kopecks that fit money, or CalcError.
Money KopecksOf(Int128 kopecks)
{
    if (kopecks > Int128(INT64_MAX / 100) || kopecks < -Int128(INT64_MAX / 100))
        throw CalcError("Результат индексации выходит за пределы допустимых сумм.");
    return Money::fromKopecks(int64_t(kopecks));
}

// a / b for a >= 0, b > 0, half away from zero.
Int128 DivRound(Int128 a, Int128 b)
{
    if (b <= 0 || a < 0)
        throw CalcError("Деление на ноль при расчете индекса.");
    Int128 q = a / b;
    if ((a % b) * 2 >= b)
        ++q;
    return q;
}

Int128 Pow10(int n)
{
    Int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

QString DigitsOf(Int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

QString Grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits[i];
    }
    return out;
}

// The factor of a whole month: ipc / 100 %.
TFixed MonthFactor(int64_t ipc)
{
    return TFixed::FromRatio(ipc, 10000);
}

} // namespace

bool IsValidIpcRow(const TIpcRow &row)
{
    return row.year >= kMinYear && row.year <= kMaxYear && row.month >= 1 && row.month <= 12 && row.ipc >= kMinIpc &&
           row.ipc <= kMaxIpc;
}

// ---- TFixed ------------------------------------------------------------------------

TFixed TFixed::FromRatio(Int128 num, Int128 den)
{
    return TFixed(DivRound(checkedMul(num, kScale), den));
}

Money TFixed::Apply(Money amount) const
{
    // ten-thousandths × 10^18 → kopecks: one rounding from the exact product
    return Money::fromKopecks(roundDiv(checkedMul(amount.raw(), FRaw), kScale * 100, Rounding::HalfAwayFromZero));
}

QString TFixed::Format(int decimals) const
{
    decimals = std::clamp(decimals, 0, 18);
    const Int128 units = DivRound(FRaw, Pow10(18 - decimals));
    const Int128 fracScale = Pow10(decimals);
    QString out = Grouped(DigitsOf(units / fracScale));
    if (decimals > 0) {
        const QString frac = DigitsOf(units % fracScale);
        out += QLatin1Char(',') + QString(decimals - frac.size(), QLatin1Char('0')) + frac;
    }
    return out;
}

// ---- Texts ---------------------------------------------------------------------------

QString FormatIpc(int64_t hundredths)
{
    return QString::fromStdString(Money::fromKopecks(hundredths).format(2));
}

// ---- Calculation -----------------------------------------------------------------

QString CheckPeriod(const QDate &start, const QDate &stop)
{
    if (!start.isValid())
        return QStringLiteral("Укажите дату начала периода индексации.");
    if (!stop.isValid())
        return QStringLiteral("Укажите дату окончания периода индексации.");
    if (start > stop)
        return QStringLiteral("Дата начала периода индексации позже даты его окончания.");
    return QString();
}

std::vector<std::pair<int, int>> MissingMonths(const QDate &start, const QDate &stop, const std::vector<TIpcRow> &rows)
{
    std::set<std::pair<int, int>> have;
    for (const TIpcRow &r : rows)
        if (IsValidIpcRow(r))
            have.insert({r.year, r.month});
    std::vector<std::pair<int, int>> missing;
    if (!start.isValid() || !stop.isValid())
        return missing;
    for (int y = start.year(), m = start.month(); y < stop.year() || (y == stop.year() && m <= stop.month());) {
        if (!have.count({y, m}))
            missing.push_back({y, m});
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return missing;
}

QString MissingMonthsText(const std::vector<std::pair<int, int>> &months)
{
    // A long gap is named by its first months: the message must fit a box.
    constexpr size_t kNamed = 24;
    QStringList names;
    for (size_t i = 0; i < months.size() && i < kNamed; ++i)
        names << QStringLiteral("%1.%2").arg(months[i].second, 2, 10, QLatin1Char('0')).arg(months[i].first);
    QString list = names.join(QStringLiteral(", "));
    if (months.size() > kNamed)
        list += QStringLiteral(" и еще %1 мес").arg(months.size() - kNamed);
    return QStringLiteral("Нет индексов потребительских цен за: ") + list +
           QStringLiteral(". Добавьте их в таблицу индексов.");
}

namespace {

// A line and the number of the period's factors before and after it; its
// money is worked out at the end from the exact products.
struct TLineSpan
{
    TOutLine line;
    size_t before = 0;
    size_t after = 0;
    int64_t ipc = 0; // of a month in part
};

// The 18-decimal form of an exact ratio: cut, and an inexact value marked by a
// last decimal that is not 0, so that rounding it to fewer decimals gives what
// rounding the exact value would.
TFixed FixedOf(const TExact &v)
{
    const TBig scaled = v.num * TBig(TFixed::kScale);
    const auto [q, r] = scaled.DivMod(v.den);
    return TFixed::FromRaw(!r.IsZero() && q % 10 == 0 ? q + 1 : q);
}

} // namespace

TIndexingResult Calculate(Money sum, const QDate &start, const QDate &stop, std::vector<TIpcRow> rows)
{
    const QString refused = CheckPeriod(start, stop);
    if (!refused.isEmpty())
        throw CalcError(refused.toStdString());
    if (sum.isNegative())
        throw CalcError("Размер присужденной суммы не может быть отрицательным.");
    if (sum.isZero())
        throw CalcError("Размер присужденной суммы должен быть больше нуля.");
    if (sum.raw() % 100 != 0)
        throw CalcError("Размер присужденной суммы указывается в рублях и копейках.");

    std::erase_if(rows, [](const TIpcRow &r) { return !IsValidIpcRow(r); });
    std::stable_sort(rows.begin(), rows.end(), [](const TIpcRow &a, const TIpcRow &b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const TIpcRow &a, const TIpcRow &b) { return a.year == b.year && a.month == b.month; }),
               rows.end());
    // A month without its index would count as no rise at all: nothing is produced.
    const auto missing = MissingMonths(start, stop, rows);
    if (!missing.empty())
        throw CalcError(MissingMonthsText(missing).toStdString());

    const int y1 = start.year(), m1 = start.month(), d1 = start.day();
    const int y2 = stop.year(), m2 = stop.month(), d2 = stop.day();
    const int D1 = start.daysInMonth(), D2 = stop.daysInMonth();
    const QDate E1(y1, m1, D1); // last day of the first month
    const QDate B2(y2, m2, 1);  // first day of the last month
    const bool sameMonth = y1 == y2 && m1 == m2;
    // A period inside one month takes that month's share of days.
    const bool partFirst = sameMonth ? (d2 - d1 + 1) != D1 : d1 != 1;
    const bool partLast = !sameMonth && d2 != D2;
    const QDate fullFrom = partFirst ? E1.addDays(1) : start;
    const QDate fullTo = partLast ? B2.addDays(-1) : stop;

    TIndexingResult result;
    result.sum = sum;
    std::map<int, TOutYear> years;
    std::vector<std::pair<uint32_t, uint32_t>> factors; // the period's factors in order: num / den
    std::vector<TLineSpan> spans;                       // in the order of the period
    int full = -1;                                      // the span of the whole months

    for (const TIpcRow &row : rows) {
        if (row.year >= y1 && row.year <= y2) {
            TOutYear &y = years[row.year];
            y.fyear = row.year;
            y.f[row.month - 1] = row.ipc;
        }
        const QDate first(row.year, row.month, 1);
        const QDate last(row.year, row.month, first.daysInMonth());
        if (last < start || first > stop)
            continue;

        const bool isFirst = row.year == y1 && row.month == m1;
        const bool isLast = row.year == y2 && row.month == m2;
        if (isFirst || isLast) {
            const int c = sameMonth ? d2 - d1 + 1 : (isFirst ? D1 - d1 + 1 : d2);
            const int D = isFirst ? D1 : D2;
            result.details += QString::number(c) + DaysWord(c) + QStringLiteral(" : ");
            if (c != D) {
                // r = (ipc/100 % − 1) × c/D + 1
                TLineSpan span;
                TOutLine &line = span.line;
                line.idrec = isFirst ? 0 : 2;
                line.ffrom = isFirst ? start : B2;
                line.fto = isFirst && !sameMonth ? E1 : stop;
                line.fdays = c;
                line.fperc = TFixed::FromRatio(row.ipc, 100);
                span.ipc = row.ipc;
                span.before = factors.size();
                factors.push_back({uint32_t(10000 * D + (row.ipc - 10000) * c), uint32_t(10000 * D)});
                span.after = factors.size();
                spans.push_back(span);
                continue;
            }
        }

        // A whole month.
        const QString factor = MonthFactor(row.ipc).Format(4);
        if (full < 0) {
            TLineSpan span;
            TOutLine &line = span.line;
            line.idrec = 1;
            line.ffx = QStringLiteral(" × (%1").arg(factor);
            line.ffrom = fullFrom;
            line.fto = fullTo;
            line.fdays = int(fullFrom.daysTo(fullTo)) + 1;
            span.before = factors.size();
            full = int(spans.size());
            spans.push_back(span);
        } else {
            spans[size_t(full)].line.ffx += QStringLiteral(" × ") + factor;
        }
        factors.push_back({uint32_t(row.ipc), 10000u});
        spans[size_t(full)].after = factors.size();
        result.details += MonthFactor(row.ipc).Format(6) + QStringLiteral(" × ");
    }
    result.details.chop(3);

    // Every index of the period over one denominator, the product of all the
    // factors' denominators: P(j) = num(1..j) × den(j+1..n).
    std::map<size_t, TBig> prefix, suffix; // at the spans' ends only
    for (size_t j : {size_t(0), factors.size()})
        prefix[j] = suffix[j] = TBig();
    for (const TLineSpan &s : spans)
        prefix[s.before] = suffix[s.before] = prefix[s.after] = suffix[s.after] = TBig();
    {
        TBig p(1);
        for (size_t j = 0;; ++j) {
            if (prefix.count(j))
                prefix[j] = p;
            if (j == factors.size())
                break;
            p.MulSmall(factors[j].first);
        }
        TBig q(1);
        for (size_t j = factors.size();; --j) {
            if (suffix.count(j))
                suffix[j] = q;
            if (j == 0)
                break;
            q.MulSmall(factors[j - 1].second);
        }
    }
    const TBig den = suffix.at(0);
    const auto indexAt = [&](size_t j) { return prefix.at(j) * suffix.at(j); };
    const TBig kopecks(sum.raw() / 100);
    const auto moneyAt = [&](size_t j) { return KopecksOf(TExact{kopecks * indexAt(j), den}.Rounded()); };

    // The total is the exact product rounded once. Each line is its own formula
    // as printed: the sum it starts from (in kopecks) times its factor less one,
    // rounded once to kopecks; where the lines so rounded add up to other than the
    // total, the document says so.
    const TBig last = indexAt(factors.size());
    result.index = FixedOf({last, den});
    result.pricesRose = last > den;
    result.indexedSum = moneyAt(factors.size());
    for (TLineSpan &span : spans) {
        TOutLine &line = span.line;
        line.fsum = moneyAt(span.before);
        // the line's factor as an exact ratio: a month in part (ipc/100 % − 1) × c/D + 1,
        // the whole months the product of theirs
        TExact factor{TBig(1), TBig(1)};
        for (size_t j = span.before; j < span.after; ++j) {
            factor.num.MulSmall(factors[j].first);
            factor.den.MulSmall(factors[j].second);
        }
        if (line.idrec == 1) {
            // the whole months' index in percent: the product of their factors × 100
            line.fperc = FixedOf({factor.num * TBig(100), factor.den});
            line.ffx = QStringLiteral("+ %1").arg(tv::MoneyText(line.fsum)) + line.ffx + QStringLiteral(" − 1)");
        } else {
            // a month of falling prices takes its share off the sum
            line.ffx = QStringLiteral("%1 %2\u00A0% × (%3/%4) × %5")
                           .arg(span.ipc < 10000 ? QStringLiteral("−") : QStringLiteral("+"))
                           .arg(FormatIpc(span.ipc < 10000 ? 10000 - span.ipc : span.ipc - 10000))
                           .arg(line.fdays)
                           .arg(factors[span.before].second / 10000)
                           .arg(tv::MoneyText(line.fsum));
        }
        // fsum × (factor − 1), half a kopeck away from zero
        const bool fall = factor.num < factor.den;
        const TBig start(line.fsum.raw() / 100);
        const Int128 delta =
            TExact{start * (fall ? factor.den - factor.num : factor.num - factor.den), factor.den}.Rounded();
        line.fdelta = KopecksOf(fall ? -delta : delta);
        result.linesTotal += line.fdelta;
        result.lines.push_back(line);
    }
    for (auto &[year, y] : years)
        result.years.push_back(y);
    return result;
}

// ---- Template data ---------------------------------------------------------------

QString ConclusionText(const TIndexingResult &result)
{
    if (!result.pricesRose)
        return QStringLiteral("Цены за период не выросли (индекс за период не больше\u00A01), поэтому присужденная "
                              "сумма не индексируется.");
    QString text =
        QStringLiteral("Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется.");
    // said beside the total, where a reader who adds up the lines looks
    if (result.LinesDifferFromTotal())
        text += QStringLiteral(" Каждая строка расчета округлена до копеек отдельно, а сумма индексации округлена один "
                               "раз, от точного произведения индексов, поэтому она отличается от суммы строк (") +
                tv::MoneyText(result.linesTotal) + QStringLiteral("\u00A0руб.).");
    return text;
}

TTextTable OutTable(const TIndexingResult &result)
{
    TTextTable t;
    t.name = QStringLiteral("mt_out");
    t.fields = {QStringLiteral("fsum"),  QStringLiteral("ffrom"), QStringLiteral("fto"),    QStringLiteral("fdays"),
                QStringLiteral("fperc"), QStringLiteral("ffx"),   QStringLiteral("fdelta"), QStringLiteral("idrec")};
    // a fall is written with the minus sign of the formulas
    const auto amount = [](Money m) {
        return m.isNegative() ? QStringLiteral("−") + tv::MoneyText(m.abs()) : tv::MoneyText(m);
    };
    if (!result.pricesRose && !result.lines.empty()) {
        const TOutLine &first = result.lines.front(), &last = result.lines.back();
        const TFixed percent = TFixed::FromRaw(result.index.Raw() * 100);
        t.rows.push_back({tv::MoneyText(result.sum), tv::DateText(first.ffrom), tv::DateText(last.fto),
                          QString::number(first.ffrom.daysTo(last.fto) + 1), percent.Format(2),
                          QStringLiteral("Индекс за период ") + result.index.Format(6) +
                              QStringLiteral(" не больше\u00A01: цены не выросли, сумма не индексируется"),
                          tv::MoneyText(result.Increase()), QStringLiteral("1")});
        return t;
    }
    for (const TOutLine &l : result.lines)
        t.rows.push_back({tv::MoneyText(l.fsum), tv::DateText(l.ffrom), tv::DateText(l.fto), QString::number(l.fdays),
                          l.fperc.Format(2), l.ffx, amount(l.fdelta), QString::number(l.idrec)});
    return t;
}

TTextTable OutIpcTable(const TIndexingResult &result)
{
    TTextTable t;
    t.name = QStringLiteral("mt_out_ipc");
    t.fields << QStringLiteral("fyear");
    for (int m = 1; m <= 12; ++m)
        t.fields << QStringLiteral("f%1").arg(m);
    for (const TOutYear &y : result.years) {
        QStringList row{QString::number(y.fyear)};
        for (const auto &v : y.f)
            row << (v ? FormatIpc(*v) : QString());
        t.rows.push_back(row);
    }
    return t;
}

} // namespace tv::hcindexing
