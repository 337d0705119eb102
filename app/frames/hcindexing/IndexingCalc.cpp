#include "frames/hcindexing/IndexingCalc.h"

#include "services/Texts.h"

#include <QStringList>

#include <algorithm>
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

TFixed TFixed::MulRatio(Int128 num, Int128 den) const
{
    return TFixed(DivRound(checkedMul(FRaw, num), den));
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

// a / b rounded toward minus infinity (b > 0).
Int128 FloorDiv(Int128 a, Int128 b)
{
    Int128 q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// A line and the index before and after it; its money is worked out at the end.
struct TLineSpan
{
    TOutLine line;
    TFixed before = TFixed::One();
    TFixed after = TFixed::One();
};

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
    TFixed index = TFixed::One();
    std::map<int, TOutYear> years;
    std::vector<TLineSpan> spans; // in the order of the period
    int full = -1;                // the span of the whole months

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
                const TFixed next = index.MulRatio(Int128(10000) * D + Int128(row.ipc - 10000) * c, Int128(10000) * D);
                TLineSpan span;
                TOutLine &line = span.line;
                line.idrec = isFirst ? 0 : 2;
                line.fsum = index.Apply(sum);
                line.ffrom = isFirst ? start : B2;
                line.fto = isFirst && !sameMonth ? E1 : stop;
                line.fdays = c;
                line.fperc = TFixed::FromRatio(row.ipc, 100);
                line.ffx = QStringLiteral("+ %1% x (%2/%3) x %4")
                               .arg(FormatIpc(row.ipc - 10000))
                               .arg(c)
                               .arg(D)
                               .arg(tv::MoneyText(line.fsum));
                span.before = index;
                span.after = next;
                spans.push_back(span);
                index = next;
                continue;
            }
        }

        // A whole month.
        const TFixed next = index.MulRatio(row.ipc, 10000);
        const QString factor = MonthFactor(row.ipc).Format(4);
        if (full < 0) {
            TLineSpan span;
            TOutLine &line = span.line;
            line.idrec = 1;
            line.fsum = index.Apply(sum);
            line.fperc = TFixed::FromRatio(row.ipc, 100);
            line.ffx = QStringLiteral("+ %1 x (%2").arg(tv::MoneyText(line.fsum), factor);
            line.ffrom = fullFrom;
            line.fto = fullTo;
            line.fdays = int(fullFrom.daysTo(fullTo)) + 1;
            span.before = index;
            full = int(spans.size());
            spans.push_back(span);
        } else {
            TOutLine &l = spans[size_t(full)].line;
            l.fperc = l.fperc.MulRatio(row.ipc, 10000);
            l.ffx += QStringLiteral(" x ") + factor;
        }
        spans[size_t(full)].after = next;
        result.details += MonthFactor(row.ipc).Format(6) + QStringLiteral(" * ");
        index = next;
    }
    if (full >= 0)
        spans[size_t(full)].line.ffx += QStringLiteral(" - 1)");
    result.details.chop(3);

    // The total is the exact product rounded once; each line takes its exact
    // increase rounded down, and the kopecks left go to the largest remainders.
    result.index = index;
    result.indexedSum = index.Apply(sum);
    const Int128 kopeck = TFixed::kScale * 100; // in ten-thousandths × 10^18
    const Int128 target = (result.indexedSum - sum).raw() / 100;
    Int128 floors = 0;
    std::vector<std::pair<Int128, size_t>> remainders;
    std::vector<Int128> kopecks;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Int128 exact = checkedMul(sum.raw(), spans[i].after.Raw() - spans[i].before.Raw());
        const Int128 k = FloorDiv(exact, kopeck);
        kopecks.push_back(k);
        floors += k;
        remainders.push_back({exact - k * kopeck, i});
    }
    const Int128 left = target - floors;
    if (left < 0 || left > Int128(spans.size()))
        throw CalcError("Не удалось разложить сумму индексации по строкам расчета.");
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (Int128 n = 0; n < left; ++n)
        ++kopecks[remainders[size_t(n)].second];
    for (size_t i = 0; i < spans.size(); ++i) {
        spans[i].line.fdelta = Money::fromKopecks(int64_t(kopecks[i]));
        result.lines.push_back(spans[i].line);
    }
    for (auto &[year, y] : years)
        result.years.push_back(y);
    return result;
}

// ---- Template data ---------------------------------------------------------------

TTextTable OutTable(const TIndexingResult &result)
{
    TTextTable t;
    t.name = QStringLiteral("mt_out");
    t.fields = {QStringLiteral("fsum"),  QStringLiteral("ffrom"), QStringLiteral("fto"),    QStringLiteral("fdays"),
                QStringLiteral("fperc"), QStringLiteral("ffx"),   QStringLiteral("fdelta"), QStringLiteral("idrec")};
    for (const TOutLine &l : result.lines)
        t.rows.push_back({tv::MoneyText(l.fsum), tv::DateText(l.ffrom), tv::DateText(l.fto), QString::number(l.fdays),
                          l.fperc.Format(2), l.ffx, tv::MoneyText(l.fdelta), QString::number(l.idrec)});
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
