/*
 * Tests the day-range arithmetic. A single range reports its inclusive day count and its text.
 * Ranges answer containment, equality and overlap questions, and subtracting one range from
 * another yields a set of ranges. DaysExcludingRanges and RangesExcluding take excluded periods as
 * a flat start, end, start, end list and count or list the delay days left outside them. Small
 * helpers build dates from dd.MM.yyyy text or from day offsets around a leap day. The last two
 * tests check the functions against a day-by-day count and against subtracting the periods one at
 * a time.
 */
#include "frames/dailyfine/DateTimeRanges.h"

#include "core/CalcError.h"

#include <gtest/gtest.h>

#include <random>

#include <set>

using namespace tv;
using namespace tv::dailyfine;

namespace {

// Parses text in dd.MM.yyyy form; text that does not match gives an invalid QDate.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}
TDateTimeRange r(const char *a, const char *b)
{
    return TDateTimeRange(d(a), d(b));
}

// at(2) is 29.02.2024 and at(3) is 01.03.2024, so offset-based spans include the leap day.
const QDate base(2024, 2, 27); // crosses the leap day
QDate at(int offset)
{
    return base.addDays(offset);
}

} // namespace

TEST(DateTimeRange, DaysAndText)
{
    EXPECT_EQ(r("01.03.2020", "01.03.2020").Days(), 1);
    // Both ends count: the 31 days of March plus 1 and 2 April give 33.
    EXPECT_EQ(r("01.03.2020", "02.04.2020").Days(), 33);
    // The range covers 28.02, 29.02 and 01.03 of the leap year, giving 3.
    EXPECT_EQ(r("28.02.2024", "01.03.2024").Days(), 3);
    EXPECT_EQ(r("02.04.2020", "01.03.2020").Days(), 33); // absolute difference
    // A default-constructed range is expected to count zero days.
    EXPECT_EQ(TDateTimeRange().Days(), 0);
    EXPECT_EQ(r("01.03.2020", "02.04.2020").AsString(), QStringLiteral("[ 01.03.2020 - 02.04.2020 ] (33)"));
}

TEST(DateTimeRange, Relations)
{
    const TDateTimeRange a = r("10.01.2021", "20.01.2021");
    struct Row
    {
        TDateTimeRange t;
        bool contains, equal, cross;
    };
    // Sharing a single boundary day already counts as a cross, and an equal range is also
    // contained.
    const Row rows[] = {
        {r("10.01.2021", "20.01.2021"), true, true, true},
        {r("12.01.2021", "15.01.2021"), true, false, true},
        {r("10.01.2021", "10.01.2021"), true, false, true},
        {r("01.01.2021", "10.01.2021"), false, false, true},  // touches the first day
        {r("20.01.2021", "25.01.2021"), false, false, true},  // touches the last day
        {r("01.01.2021", "31.01.2021"), false, false, true},  // covers
        {r("01.01.2021", "09.01.2021"), false, false, false}, // ends the day before
        {r("21.01.2021", "25.01.2021"), false, false, false}, // starts the day after
    };
    for (const Row &row : rows) {
        EXPECT_EQ(a.Contains(row.t), row.contains) << row.t.AsString().toStdString();
        EXPECT_EQ(a.IsEqual(row.t), row.equal) << row.t.AsString().toStdString();
        EXPECT_EQ(a.HaveCross(row.t), row.cross) << row.t.AsString().toStdString();
        EXPECT_EQ(row.t.HaveCross(a), row.cross) << row.t.AsString().toStdString();
    }
}

TEST(DateTimeRange, MinusCases)
{
    const TDateTimeRange a = r("10.01.2021", "20.01.2021");
    struct Row
    {
        TDateTimeRange t;
        QString expected;
    };
    // Each row removes t from a; the expected text lists what is left. For example, removing 12–15
    // from 10–20 leaves 10–11 (2 days) and 16–20 (5 days), for a total of 7. When nothing is left,
    // the result is the empty-set text.
    const Row rows[] = {
        {r("01.02.2021", "05.02.2021"), "[ 10.01.2021 - 20.01.2021 ] (11)\r\nВсего дней - 11"},
        {r("10.01.2021", "20.01.2021"), "Интервалов не найдено"},
        {r("01.01.2021", "31.01.2021"), "Интервалов не найдено"},
        {r("12.01.2021", "15.01.2021"),
         "[ 10.01.2021 - 11.01.2021 ] (2)\r\n[ 16.01.2021 - 20.01.2021 ] (5)\r\nВсего дней - 7"},
        {r("10.01.2021", "15.01.2021"), "[ 16.01.2021 - 20.01.2021 ] (5)\r\nВсего дней - 5"},
        {r("15.01.2021", "20.01.2021"), "[ 10.01.2021 - 14.01.2021 ] (5)\r\nВсего дней - 5"},
        {r("15.01.2021", "31.01.2021"), "[ 10.01.2021 - 14.01.2021 ] (5)\r\nВсего дней - 5"},
        {r("01.01.2021", "12.01.2021"), "[ 13.01.2021 - 20.01.2021 ] (8)\r\nВсего дней - 8"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(a.Minus(row.t).AsString(), row.expected) << row.t.AsString().toStdString();
}

TEST(DateTimeRanges, EmptyAndMinusOfSet)
{
    TDateTimeRanges set;
    EXPECT_EQ(set.AsString(), QStringLiteral("Интервалов не найдено"));
    EXPECT_EQ(set.Days(), 0);
    set.Add(r("01.01.2021", "10.01.2021"));
    set.Add(r("20.01.2021", "31.01.2021"));
    // 01–10 minus 05–25 leaves 01–04 (4 days), and 20–31 leaves 26–31 (6 days), for a total of 10.
    const TDateTimeRanges rest = set.Minus(r("05.01.2021", "25.01.2021"));
    EXPECT_EQ(rest.AsString(),
              QStringLiteral("[ 01.01.2021 - 04.01.2021 ] (4)\r\n[ 26.01.2021 - 31.01.2021 ] (6)\r\nВсего дней - 10"));
    set.Clear();
    EXPECT_TRUE(set.Ranges().isEmpty());
}

TEST(DaysExcludingRanges, Examples)
{
    EXPECT_EQ(DaysExcludingRanges({}, d("01.03.2020"), d("01.03.2020")), 1);
    // March and April 2020 give 31 + 30 = 61 days.
    EXPECT_EQ(DaysExcludingRanges({}, d("01.03.2020"), d("30.04.2020")), 61);
    // The period 03.04.2020–01.01.2021 cuts 03.04–30.04 (28 days) from the delay, so 61 − 28
    // leaves 33.
    EXPECT_EQ(DaysExcludingRanges({d("03.04.2020"), d("01.01.2021")}, d("01.03.2020"), d("30.04.2020")), 33);
    // the same period twice counts once
    EXPECT_EQ(DaysExcludingRanges({d("03.04.2020"), d("01.01.2021"), d("03.04.2020"), d("01.01.2021")}, d("01.03.2020"),
                                  d("30.04.2020")),
              33);
    // a trailing odd date is ignored
    EXPECT_EQ(DaysExcludingRanges({d("03.04.2020")}, d("01.03.2020"), d("30.04.2020")), 61);
    // covering the whole delay leaves nothing, and later periods find nothing to cut
    EXPECT_EQ(DaysExcludingRanges({d("01.01.2020"), d("31.12.2020"), d("01.03.2020"), d("02.03.2020")}, d("01.03.2020"),
                                  d("30.04.2020")),
              0);
}

TEST(DaysExcludingRanges, BadPeriodsAreErrors)
{
    // Each call is expected to throw: a period ending before it starts, an invalid date on either
    // side of a period, a reversed or invalid delay, and a delay spanning an enormous number of
    // years.
    EXPECT_THROW(DaysExcludingRanges({d("10.01.2021"), d("01.01.2021")}, d("01.01.2021"), d("31.01.2021")),
                 tv::CalcError);
    EXPECT_THROW(DaysExcludingRanges({QDate(), d("01.01.2021")}, d("01.01.2021"), d("31.01.2021")), tv::CalcError);
    EXPECT_THROW(DaysExcludingRanges({d("01.01.2021"), QDate()}, d("01.01.2021"), d("31.01.2021")), tv::CalcError);
    EXPECT_THROW(DaysExcludingRanges({}, d("31.01.2021"), d("01.01.2021")), tv::CalcError);
    EXPECT_THROW(DaysExcludingRanges({}, QDate(), d("01.01.2021")), tv::CalcError);
    EXPECT_THROW(DaysExcludingRanges({}, QDate(1, 1, 1), QDate(6000000, 1, 1)), tv::CalcError);
    // Periods are numbered from 1 in the message, so the second pair, 10.01 to 01.01, is reported
    // as period 2.
    try {
        DaysExcludingRanges({d("01.01.2021"), d("02.01.2021"), d("10.01.2021"), d("01.01.2021")}, d("01.01.2021"),
                            d("31.01.2021"));
        FAIL() << "no error";
    } catch (const tv::CalcError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Исключаемый период 2: дата окончания (01.01.2021) раньше даты начала (10.01.2021)."));
    }
}

// Every arrangement of a delay and up to two excluded periods on a small
// stretch of days, checked against counting the days one by one.
TEST(DaysExcludingRanges, AgreesWithDayByDayCount)
{
    // All 45 spans with −1 ≤ a ≤ b ≤ 7. Offsets −1 and 6..7 fall outside every delay of 0..5, so
    // periods can start before or end after the delay.
    std::vector<std::pair<int, int>> spans;
    for (int a = -1; a <= 7; ++a)
        for (int b = a; b <= 7; ++b)
            spans.push_back({a, b});
    for (int s = 0; s <= 5; ++s) {
        for (int f = s; f <= 5; ++f) {
            for (const auto &p1 : spans) {
                // k reaches 45, which equals spans.size(); that case adds no second period and
                // tests p1 alone.
                for (size_t k = 0; k <= spans.size(); k += 3) {
                    QList<QDate> pairs{at(p1.first), at(p1.second)};
                    // out collects every excluded offset, so the expected count is the number of
                    // delay days not in it.
                    std::set<int> out;
                    for (int x = p1.first; x <= p1.second; ++x)
                        out.insert(x);
                    if (k < spans.size()) {
                        pairs << at(spans[k].first) << at(spans[k].second);
                        for (int x = spans[k].first; x <= spans[k].second; ++x)
                            out.insert(x);
                    }
                    int expected = 0;
                    for (int x = s; x <= f; ++x)
                        expected += out.count(x) ? 0 : 1;
                    ASSERT_EQ(DaysExcludingRanges(pairs, at(s), at(f)), expected)
                        << "delay " << s << ".." << f << " excluded " << p1.first << ".." << p1.second << " and #" << k;
                }
            }
        }
    }
}

// Many overlapping periods in any order: the sweep gives what subtracting them one
// after the other gives, and the ranges left are in order and apart.
TEST(DaysExcludingRanges, SweepAgreesWithSubtractingOneByOne)
{
    // The fixed seed makes every round reproducible.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> day(0, 400), length(0, 30);
    for (int round = 0; round < 20; ++round) {
        QList<QDate> pairs;
        for (int i = 0; i < 60; ++i) {
            const int from = day(random);
            pairs << at(from) << at(from + length(random));
        }
        // start lies at offset 0..200 and finish at 200..600, so the delay is never reversed.
        const QDate start = at(day(random) / 2), finish = at(200 + day(random));
        TDateTimeRanges rest;
        rest.Add(TDateTimeRange(start, finish));
        // The reference result comes from subtracting each pair in list order.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            rest = rest.Minus(TDateTimeRange(pairs[i], pairs[i + 1]));
        ASSERT_EQ(DaysExcludingRanges(pairs, start, finish), rest.Days()) << round;
        const TDateTimeRanges swept = RangesExcluding(pairs, start, finish);
        EXPECT_EQ(swept.Days(), rest.Days());
        // Each range must end at least two days before the next one starts, so consecutive ranges
        // neither overlap nor touch.
        for (qsizetype i = 1; i < swept.Ranges().size(); ++i)
            EXPECT_LT(swept.Ranges()[i - 1].Right().addDays(1), swept.Ranges()[i].Left()) << round;
    }
}
