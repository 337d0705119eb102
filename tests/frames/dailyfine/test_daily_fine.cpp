/*
 * Checks the daily late-delivery penalty calculation, from its input record to its result. Each
 * case builds a TDailyFineInput through the helpers below, runs CalculateFine and compares the
 * delay days, the penalty, the daily rate, the cap flag and the excluded-day runs against worked
 * figures. The delay counts both Start and Finish. Used excluded periods are cut out of the delay.
 * The daily rate is the key rate over 150 for a person and over 300 for a legal entity. Invalid or
 * pointless inputs must throw tv::CalcError with the exact Russian message, so any change to that
 * wording has to be mirrored here.
 */
#include "frames/dailyfine/DailyFineCalc.h"

#include "core/CalcError.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::dailyfine;

using tv::Money;

namespace tv {
// gtest finds this through argument-dependent lookup, which is why it sits in namespace tv. It
// makes failure output show a Money as its plain decimal text instead of raw bytes.
void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

// Dates are written day.month.year, the way the calculator's messages print them. A text that does
// not fit the pattern gives an invalid QDate.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}
// The parse result is dereferenced unchecked, so every literal passed here must be a readable
// amount. The comma is the decimal separator, as in 7,5.
Money rub(const char *text)
{
    return *Money::parse(text);
}

// Fills every field the calculation reads. The key rate is a Money in percent a year, so 7,5 means
// 7.5 %. Periods default to none and the 5 % cap to off.
TDailyFineInput input(const char *price, const char *rate, int status, const char *start, const char *finish,
                      QList<TExcludedPeriod> periods = {}, bool cap = false)
{
    TDailyFineInput in;
    in.Price = rub(price);
    in.KeyRate = rub(rate);
    in.LawStatus = status;
    in.Start = d(start);
    in.Finish = d(finish);
    in.Periods = periods;
    in.FivePercentLimit = cap;
    return in;
}

// A used period is cut out of the delay. The rows below show that an unused one is skipped
// entirely, even with empty or reversed dates.
TExcludedPeriod used(const char *a, const char *b)
{
    return {true, d(a), d(b)};
}
TExcludedPeriod unused(const char *a, const char *b)
{
    return {false, d(a), d(b)};
}

// Zero marks a legal entity; the table shows that any status above zero is treated as a person.
const int kLegal = 0;
const int kPerson = 1;

} // namespace

TEST(CalculateFine, Table)
{
    // Worked figures for the main rows: 1 000 000 × 100 days × 7,5 % / 150 = 50 000 for a person,
    // and / 300 = 25 000 for a legal entity. The cap is 5 % of the price, 50 000, and capApplied
    // is true once the fine reaches it, equality included. That is why 100 days reports the cap
    // and 99 days (49 500) does not. A same-day delay is still one day.
    struct Row
    {
        const char *name;
        TDailyFineInput in;
        int days;
        const char *fine;
        bool capApplied;
    };
    // 01.01.2021 + 99 days = 10.04.2021: a delay of 100 days
    const Row rows[] = {
        {"natural person, 100 days", input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021"), 100, "50000", false},
        {"legal entity, 100 days", input("1000000", "7,5", kLegal, "01.01.2021", "10.04.2021"), 100, "25000", false},
        {"any status above 0 is a person", input("1000000", "7,5", 2, "01.01.2021", "10.04.2021"), 100, "50000", false},
        {"cap binds at 200 days", input("1000000", "7,5", kPerson, "01.01.2021", "19.07.2021", {}, true), 200, "50000",
         true},
        {"cap equal to the fine", input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {}, true), 100, "50000",
         true},
        {"cap above the fine", input("1000000", "7,5", kPerson, "01.01.2021", "09.04.2021", {}, true), 99, "49500",
         false},
        {"no cap without the box", input("1000000", "7,5", kPerson, "01.01.2021", "19.07.2021"), 200, "100000", false},
        {"same day", input("1000000", "7,5", kPerson, "01.03.2021", "01.03.2021"), 1, "500", false},
        {"excluded period from the middle of the delay",
         input("3000000", "7,5", kPerson, "01.03.2020", "30.04.2020", {used("03.04.2020", "01.01.2021")}), 33, "49500",
         false},
        {"excluded period inside splits the delay",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("11.01.2021", "20.01.2021")}), 90, "45000",
         false},
        {"excluded period starting on the start date",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.01.2021", "10.01.2021")}), 90, "45000",
         false},
        {"excluded period overlapping the start",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.12.2020", "10.01.2021")}), 90, "45000",
         false},
        {"excluded period ending the day before the start",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.12.2020", "31.12.2020")}), 100, "50000",
         false},
        {"excluded period touching the start day",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.12.2020", "01.01.2021")}), 99, "49500",
         false},
        {"excluded period touching the last day",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("10.04.2021", "30.04.2021")}), 99, "49500",
         false},
        {"the same period twice counts once",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {used("11.01.2021", "20.01.2021"), used("11.01.2021", "20.01.2021")}),
         90, "45000", false},
        {"overlapping periods",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {used("11.01.2021", "20.01.2021"), used("15.01.2021", "30.01.2021")}),
         80, "40000", false},
        {"unused period is ignored, bad dates and all",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {unused("11.01.2021", "20.01.2021"), {0, QDate(), QDate()}, unused("20.01.2021", "11.01.2021")}),
         100, "50000", false},
        {"cap with excluded days",
         input("1000000", "7,5", kPerson, "01.01.2021", "19.07.2021", {used("01.01.2021", "10.04.2021")}, true), 100,
         "50000", true},
        {"daily rate that does not terminate (legal)", input("100000", "16", kLegal, "01.01.2021", "01.01.2021"), 1,
         "53,33", false},
        {"daily rate that does not terminate (person)", input("100000", "16", kPerson, "01.01.2021", "01.01.2021"), 1,
         "106,67", false},
        {"price counted in kopecks, half up", input("1000000,005", "7,5", kPerson, "01.01.2021", "01.01.2021"), 1,
         "500", false},
        {"half a kopeck goes up", input("100", "1,5", kLegal, "01.01.2021", "01.01.2021"), 1, "0,01", false},
        {"less than half a kopeck goes down", input("0,01", "450", kLegal, "01.01.2021", "01.01.2021"), 1, "0", false},
        // exact 4 229 443,04496: rounding to ten-thousandths first would end in ,05
        {"rounded once from the exact value", input("5459694,12", "20", kPerson, "01.01.2021", "04.08.2022"), 581,
         "4229443,04", false},
        {"cap rounded to kopecks", input("0,09", "7,5", kPerson, "01.01.2021", "19.07.2021", {}, true), 200, "0", true},
        {"cap of an odd kopeck sum", input("100,10", "7,5", kPerson, "01.01.2021", "19.07.2021", {}, true), 200, "5,01",
         true},
    };
    // Rounding rows, traced. 100 × 1,5 % / 300 = 0,005, which rounds up to 0,01. 0,01 × 450 % /
    // 300 = 0,00015, which rounds down to 0. For the caps, 5 % of 0,09 is 0,0045, giving 0, and 5
    // % of 100,10 is 5,005, giving 5,01. Overlapping periods 11–20.01 and 15–30.01 merge into 20
    // days, leaving 80.
    for (const Row &row : rows) {
        // Failures are tagged with the row name, so the failing case can be found in the table.
        SCOPED_TRACE(row.name);
        const TDailyFineResult res = CalculateFine(row.in);
        EXPECT_TRUE(res.Calculated);
        EXPECT_EQ(res.Days, row.days);
        // Money compares exactly, so the expected text must already be the kopeck-rounded value.
        // The streamed plain string shows the actual value when the check fails.
        EXPECT_EQ(res.Fine, rub(row.fine)) << res.Fine.toPlainString();
        EXPECT_EQ(res.CapApplied, row.capApplied);
    }
}

// ContractSum is the price rounded to kopecks, half away from zero, before it is multiplied.
TEST(CalculateFine, PriceRoundedToKopecks)
{
    TDailyFineResult res = CalculateFine(input("1000000,005", "7,5", kPerson, "01.01.2021", "01.01.2021"));
    // 1 000 000,005 becomes 1 000 000,01.
    EXPECT_EQ(res.ContractSum, rub("1000000,01"));
    // 1 000 000,01 × 0,05 % = 500,000005 -> 500,00
    EXPECT_EQ(res.Fine, rub("500"));
    // A negative half kopeck also rounds away from zero: −10,005 becomes −10,01, not −10,00.
    res = CalculateFine(input("-10,005", "7,5", kPerson, "01.01.2021", "01.01.2021"));
    EXPECT_EQ(res.ContractSum, rub("-10,01"));
}

// A finish before the start is not an error. The result comes back uncalculated, with zero days,
// rate and fine.
TEST(CalculateFine, FinishBeforeStartOwesNothing)
{
    // This reversed used period raises no error here, although the same kind of period throws in
    // BadInputsAreClearErrors. The cap flag set here changes nothing either.
    TDailyFineInput in =
        input("1000000", "7,5", kPerson, "11.04.2021", "10.04.2021", {used("20.01.2021", "11.01.2021")}, true);
    const TDailyFineResult res = CalculateFine(in);
    EXPECT_FALSE(res.Calculated);
    EXPECT_EQ(res.Days, 0);
    EXPECT_EQ(res.DailyRate, 0.0);
    EXPECT_EQ(res.Fine, Money());
}

// DailyRate is the daily percentage as a double. DailyRateText prints it with a decimal comma and
// up to 15 significant digits, so 16 / 300 reads 0,0533333333333333 and 0,0001 / 300 keeps its
// leading zeros.
TEST(CalculateFine, DailyRate)
{
    struct Row
    {
        const char *rate;
        int status;
        const char *text;
        double value;
    };
    const Row rows[] = {
        {"7,5", kPerson, "0,05", 0.05},
        {"7,5", kLegal, "0,025", 0.025},
        {"16", kLegal, "0,0533333333333333", 16.0 / 300},
        {"16", kPerson, "0,106666666666667", 16.0 / 150},
        {"21", kPerson, "0,14", 0.14},
        {"1500", kPerson, "10", 10.0},
        {"0,0001", kLegal, "0,000000333333333333333", 0.0001 / 300},
    };
    for (const Row &row : rows) {
        // Price and dates do not enter the rate. A one-day delay is simply the shortest valid
        // input.
        const TDailyFineResult res = CalculateFine(input("1000", row.rate, row.status, "01.01.2021", "01.01.2021"));
        EXPECT_EQ(DailyRateText(res), QString::fromUtf8(row.text)) << row.rate;
        EXPECT_DOUBLE_EQ(res.DailyRate, row.value) << row.rate;
    }
}

// Days left out of the delay are known as runs with their dates, wherever they fall.
TEST(CalculateFine, ExcludedDaysOfTheDelay)
{
    using Runs = QList<std::pair<QDate, QDate>>;
    // excluded holds the runs of used days inside the delay, with overlaps merged and ends clipped
    // to Start and Finish; excludedDays is their total. For example, 22.03.2024–31.12.2025 is
    // clipped to 01.07.2024, giving 184 + 365 = 549 days. Likewise 01.04–05.04 and 03.04–30.04
    // merge and are cut at 10.04, giving 10 days.
    struct Row
    {
        const char *name;
        TDailyFineInput in;
        Runs excluded;
        int excludedDays;
    };
    const Row rows[] = {
        {"none",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.01.2022", "31.12.2022")}),
         {},
         0},
        // 02.01.2020–01.02.2021: 397 days, of them 03.04–31.12.2020 (273) left out
        {"inside",
         input("1000000", "4,25", kPerson, "02.01.2020", "01.02.2021", {used("03.04.2020", "31.12.2020")}),
         {{d("03.04.2020"), d("31.12.2020")}},
         273},
        {"at the start, cut to the delay",
         input("1000000", "7,5", kPerson, "01.07.2024", "31.01.2026", {used("22.03.2024", "31.12.2025")}),
         {{d("01.07.2024"), d("31.12.2025")}},
         549},
        {"at the end, overlapping and unused periods",
         input(
             "1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
             {used("01.04.2021", "05.04.2021"), used("03.04.2021", "30.04.2021"), unused("01.02.2021", "28.02.2021")}),
         {{d("01.04.2021"), d("10.04.2021")}},
         10},
        {"two runs",
         input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {used("11.01.2021", "20.01.2021"), used("01.03.2021", "01.03.2021")}),
         {{d("11.01.2021"), d("20.01.2021")}, {d("01.03.2021"), d("01.03.2021")}},
         11},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TDailyFineResult res = CalculateFine(row.in);
        EXPECT_EQ(res.Excluded, row.excluded);
        EXPECT_EQ(res.ExcludedDays, row.excludedDays);
        // Every calendar day of the delay is either counted or excluded. For 01.01–10.04.2021,
        // daysTo gives 99, so Days plus ExcludedDays must equal 100.
        EXPECT_EQ(res.Days + res.ExcludedDays, row.in.Start.daysTo(row.in.Finish) + 1);
    }
}

// No claim is made for nothing: a rate of none, or a delay the excluded periods cover
// whole, is refused with the reason.
TEST(CalculateFine, NothingOwedIsRefusedWithTheReason)
{
    // One message covers a rate written as 0 and one written as 0,0000, with or without periods
    // and the cap.
    const char *const noRate = "Не указана ключевая ставка: в поле «Ключевая ставка» пусто или 0, а по нулевой ставке "
                               "неустойка не начисляется. Укажите ключевую ставку ЦБ РФ.";
    struct Row
    {
        TDailyFineInput in;
        const char *message;
    };
    // Only used periods that overlap the delay are named. They are sorted by start and listed once
    // each. Adjacent periods stay as separate ranges rather than merging, and the wording turns
    // plural when more than one is named.
    const Row rows[] = {
        {input("1000000", "0", kPerson, "01.01.2021", "10.04.2021"), noRate},
        {input("1000000", "0,0000", kLegal, "01.01.2021", "10.04.2021", {used("01.02.2021", "02.02.2021")}, true),
         noRate},
        {input("1000000", "-7,5", kPerson, "01.01.2021", "10.04.2021"), "Ключевая ставка не может быть отрицательной."},
        // due 30.06.2024, handed over 30.12.2024: inside the 2024–2025 moratorium
        {input("1000000", "16", kPerson, "01.07.2024", "30.12.2024",
               {used("03.04.2020", "31.12.2020"), used("29.03.2022", "30.06.2023"), used("22.03.2024", "31.12.2025")}),
         "Вся просрочка с 01.07.2024 по 30.12.2024 приходится на период, в который неустойка не начисляется: с "
         "22.03.2024 по 31.12.2025 (таблица «Исключаемые периоды»). Неустойка за эту просрочку не начисляется."},
        {input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021", {used("01.01.2021", "10.04.2021")}),
         "Вся просрочка с 01.01.2021 по 10.04.2021 приходится на период, в который неустойка не начисляется: с "
         "01.01.2021 по 10.04.2021 (таблица «Исключаемые периоды»). Неустойка за эту просрочку не начисляется."},
        // covered by two periods together, listed twice and out of order; the unused one is not named
        {input("1000000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {used("01.03.2021", "30.06.2021"), unused("01.01.2021", "10.04.2021"), used("01.12.2020", "28.02.2021"),
                used("01.03.2021", "30.06.2021")},
               true),
         "Вся просрочка с 01.01.2021 по 10.04.2021 приходится на периоды, в которые неустойка не начисляется: с "
         "01.12.2020 по 28.02.2021 и с 01.03.2021 по 30.06.2021 (таблица «Исключаемые периоды»). Неустойка за эту "
         "просрочку не начисляется."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        // A call that returns instead of throwing counts as a failure. Any exception other than
        // tv::CalcError escapes and fails the test as well.
        try {
            CalculateFine(row.in);
            ADD_FAILURE() << "no error";
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(row.message));
        }
    }
    // the input check refuses the rate before anything is computed
    EXPECT_THROW(CheckInput(input("1000000", "0", kPerson, "01.01.2021", "10.04.2021")), tv::CalcError);
}

// Each malformed field throws tv::CalcError naming it. For periods, the row number is the 1-based
// position in Periods with unused rows counted, so a reversed period after an unused one is row 2.
// The last row pairs a very large price with a delay of almost eight thousand years and expects
// the overflow message.
TEST(CalculateFine, BadInputsAreClearErrors)
{
    struct Row
    {
        TDailyFineInput in;
        const char *message;
    };
    // The date is blanked after building, so the missing date is the only thing that differs from
    // a valid input.
    TDailyFineInput noStart = input("1000", "7,5", kPerson, "01.01.2021", "10.04.2021");
    noStart.Start = QDate();
    TDailyFineInput noFinish = input("1000", "7,5", kPerson, "01.01.2021", "10.04.2021");
    noFinish.Finish = QDate();
    const Row rows[] = {
        {noStart, "Не указана дата передачи квартиры по договору."},
        {noFinish, "Не указана дата фактической передачи квартиры."},
        {input("1000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {used("01.02.2021", "02.02.2021"), {true, QDate(), d("02.02.2021")}}),
         "Исключаемый период в строке 2: не указана дата начала периода."},
        {input("1000", "7,5", kPerson, "01.01.2021", "10.04.2021", {{true, d("02.02.2021"), QDate()}}),
         "Исключаемый период в строке 1: не указана дата окончания периода."},
        {input("1000", "7,5", kPerson, "01.01.2021", "10.04.2021",
               {unused("01.02.2021", "02.02.2021"), used("05.02.2021", "04.02.2021")}),
         "Исключаемый период в строке 2: дата окончания (04.02.2021) раньше даты начала (05.02.2021)."},
        {input("922337203685477", "7,5", kPerson, "01.01.0100", "31.12.9999"),
         "Сумма слишком велика для расчета (переполнение)."},
    };
    for (const Row &row : rows) {
        try {
            CalculateFine(row.in);
            ADD_FAILURE() << "no error for: " << row.message;
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(row.message));
        }
    }
}
