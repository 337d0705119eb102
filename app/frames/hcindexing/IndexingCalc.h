#pragma once

// Indexation of an awarded sum by the monthly consumer price indices (CPI):
// the first and the last month of the period count in proportion to their
// days, every other month in full. Money is exact (tv::Money); the factors are
// exact ratios and their product is kept exact (big integers), so an amount
// that is exactly half a kopeck is seen as one. Every month of the period must
// have its index; amounts are rounded once, from the exact values, to kopecks.

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <vector>

namespace tv::hcindexing {

// One CPI row: the month's index in percent of the previous month, kept in
// hundredths of a percent (100,40 % is 10040).
struct TIpcRow
{
    int year = 0;
    int month = 0;
    int64_t ipc = 0;
    friend bool operator==(const TIpcRow &, const TIpcRow &) = default;
};

// The limits of the CPI table. No month's index lies outside 50 to 200 percent.
inline constexpr int kMinYear = 2000;
inline constexpr int kMaxYear = 3000;
inline constexpr int64_t kMinIpc = 5000;  // 50,00 %
inline constexpr int64_t kMaxIpc = 20000; // 200,00 %
bool IsValidIpcRow(const TIpcRow &row);

// A non-negative fixed-point value with 18 decimals: factors, indices, percents.
class TFixed
{
public:
    static constexpr Int128 kScale = Int128(1000000000000000000LL); // 10^18

    static TFixed One() { return TFixed(kScale); }
    // The value raw / 10^18 as it stands.
    static TFixed FromRaw(Int128 raw) { return TFixed(raw); }
    // num / den, rounded half away from zero at the last decimal.
    static TFixed FromRatio(Int128 num, Int128 den);
    Int128 Raw() const { return FRaw; }

    // amount × this, rounded once to kopecks (half away from zero).
    Money Apply(Money amount) const;

    // Russian form with `decimals` decimals (0 to 18), half away from zero,
    // thousands grouped by no-break spaces: "1,007285", "100,33".
    QString Format(int decimals) const;

    friend bool operator==(const TFixed &, const TFixed &) = default;

private:
    explicit TFixed(Int128 raw) : FRaw(raw) {}
    Int128 FRaw = 0;
};

// One formula line of the document (dataset mt_out).
struct TOutLine
{
    Money fsum;                   // the sum the line starts from
    QDate ffrom;                  // first day covered
    QDate fto;                    // last day covered
    int fdays = 0;                // days covered
    TFixed fperc = TFixed::One(); // the month's CPI (partial lines) or the cumulative index in percent
    QString ffx;                  // the formula as text
    Money fdelta;                 // the increase the line produces
    int idrec = 0;                // 0 first month in part, 1 all full months, 2 last month in part
};

// One calendar year of the period with the CPI of its months (dataset mt_out_ipc).
struct TOutYear
{
    int fyear = 0;
    std::array<std::optional<int64_t>, 12> f{}; // hundredths of a percent; empty: not in the table
};

struct TIndexingResult
{
    Money sum;                    // the awarded sum
    std::vector<TOutLine> lines;  // in order of idrec
    std::vector<TOutYear> years;  // in order of year
    TFixed index = TFixed::One(); // the cumulative index
    QString details;              // "17 дней : 1,003300 × 10 дней"
    Money indexedSum;             // sum × index, rounded once to kopecks
    Money linesTotal;             // the lines' fdelta added up
    bool pricesRose = false;      // the period's index is above 1 (decided on the exact product)
    // The indexation sum. The months of a fall count inside the product, but a
    // period whose index is at most 1 is not indexed: indexation makes good a loss
    // of purchasing power, and there was none, so the sum is then 0.
    Money Increase() const { return pricesRose ? indexedSum - sum : Money(); }
    // The awarded sum with its indexation.
    Money IndexedTotal() const { return sum + Increase(); }
    // The lines, each rounded alone, add up to other than the indexation sum.
    bool LinesDifferFromTotal() const { return pricesRose && linesTotal != Increase(); }
};

// The reason a period cannot be computed, or an empty string.
QString CheckPeriod(const QDate &start, const QDate &stop);

// The months of start..stop that rows lack (or hold outside the limits), in order.
std::vector<std::pair<int, int>> MissingMonths(const QDate &start, const QDate &stop, const std::vector<TIpcRow> &rows);
// "Нет индексов потребительских цен за: 07.2025, 08.2025. Добавьте их в таблицу индексов."
QString MissingMonthsText(const std::vector<std::pair<int, int>> &months);

// Indexes sum over start..stop (both included) by rows (any order). Throws
// CalcError with the message of CheckPeriod for a period it refuses, for a sum
// that is not a positive number of kopecks, for a month without an index, and
// on overflow. Each line's increase is its own formula as printed (the sum it
// starts from, in kopecks, times its factor less one) rounded once to kopecks, so
// the lines may add up to a kopeck or so other than the total, rounded once.
TIndexingResult Calculate(Money sum, const QDate &start, const QDate &stop, std::vector<TIpcRow> rows);

// ---- Texts of the document ---------------------------------------------------

// The CPI in percent: "100,40".
QString FormatIpc(int64_t hundredths);

// A table handed to the template: field names and display texts per row.
struct TTextTable
{
    QString name;
    QStringList fields;
    QVector<QStringList> rows;
};

// What the period's index means for the sum: a rise is indexed, anything else is
// not; and, when the lines add up to other than the indexation sum, why.
QString ConclusionText(const TIndexingResult &result);

// The datasets of the template: mt_out, then mt_out_ipc. A period whose prices
// did not rise has one line over the whole period with an increase of 0,00 and
// the reason in its formula, so that no document shows a fall as a sum.
TTextTable OutTable(const TIndexingResult &result);
TTextTable OutIpcTable(const TIndexingResult &result);

} // namespace tv::hcindexing
