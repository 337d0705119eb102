#include "frames/hcindexing/IndexingCalc.h"

#include "services/Texts.h"

#include <algorithm>
#include <map>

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
    return row.year >= kMinYear && row.year <= kMaxYear && row.month >= 1 && row.month <= 12 && row.ipc >= 0;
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
    return Money::fromRatio(checkedMul(amount.raw(), FRaw), kScale, Rounding::HalfAwayFromZero);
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

TIndexingResult Calculate(Money sum, const QDate &start, const QDate &stop, std::vector<TIpcRow> rows)
{
    const QString refused = CheckPeriod(start, stop);
    if (!refused.isEmpty())
        throw CalcError(refused.toStdString());
    if (sum.isNegative())
        throw CalcError("Размер присужденной суммы не может быть отрицательным.");

    std::stable_sort(rows.begin(), rows.end(), [](const TIpcRow &a, const TIpcRow &b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const TIpcRow &a, const TIpcRow &b) { return a.year == b.year && a.month == b.month; }),
               rows.end());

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
    Money S = sum;
    TFixed index = TFixed::One();
    std::map<int, TOutYear> years;
    std::vector<TOutLine> lines;
    int full = -1; // the line of the whole months

    for (const TIpcRow &row : rows) {
        if (row.month < 1 || row.month > 12 || row.ipc < 0)
            continue;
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
                const Money nextS = next.Apply(sum);
                TOutLine line;
                line.idrec = isFirst ? 0 : 2;
                line.fsum = S;
                line.ffrom = isFirst ? start : B2;
                line.fto = isFirst && !sameMonth ? E1 : stop;
                line.fdays = c;
                line.fperc = TFixed::FromRatio(row.ipc, 100);
                line.ffx = QStringLiteral("+ %1% x (%2/%3) x %4")
                               .arg(FormatIpc(row.ipc - 10000))
                               .arg(c)
                               .arg(D)
                               .arg(tv::MoneyText(S));
                line.fdelta = nextS - S;
                lines.push_back(line);
                index = next;
                S = nextS;
                continue;
            }
        }

        // A whole month.
        const TFixed next = index.MulRatio(row.ipc, 10000);
        const Money nextS = next.Apply(sum);
        const QString factor = MonthFactor(row.ipc).Format(4);
        if (full < 0) {
            TOutLine line;
            line.idrec = 1;
            line.fsum = S;
            line.fperc = TFixed::FromRatio(row.ipc, 100);
            line.ffx = QStringLiteral("+ %1 x (%2").arg(tv::MoneyText(S), factor);
            full = int(lines.size());
            lines.push_back(line);
        } else {
            TOutLine &l = lines[size_t(full)];
            l.fperc = l.fperc.MulRatio(row.ipc, 10000);
            l.ffx += QStringLiteral(" x ") + factor;
        }
        TOutLine &l = lines[size_t(full)];
        l.ffrom = fullFrom;
        l.fto = fullTo;
        l.fdays = int(fullFrom.daysTo(fullTo)) + 1;
        l.fdelta += nextS - S;
        result.details += MonthFactor(row.ipc).Format(6) + QStringLiteral(" * ");
        index = next;
        S = nextS;
    }

    for (TOutLine &l : lines)
        if (l.idrec == 1)
            l.ffx += QStringLiteral(" - 1)");
    result.details.chop(3);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TOutLine &a, const TOutLine &b) { return a.idrec < b.idrec; });
    result.lines = std::move(lines);
    for (auto &[year, y] : years)
        result.years.push_back(y);
    result.index = index;
    result.indexedSum = S;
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
