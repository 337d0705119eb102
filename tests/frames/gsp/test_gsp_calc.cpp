/*
 * Checks CalcStateDuty against tables of expected duty figures for general and arbitration courts,
 * at first and higher instances. It also covers the court-order and consumer reductions, band
 * bounds, the caps, rounding, bad court or instance codes, extreme sums, and whether the input
 * record is left unchanged. claim builds each input, Row pairs it with the expected figure as
 * text, and check runs the rows and prints the input on any mismatch.
 */
#include "frames/gsp/GspCalc.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tv;
using namespace tv::gsp;

using tv::Money;

namespace tv {
// gtest finds PrintTo by argument-dependent lookup in Money's namespace. This way a failed
// EXPECT_EQ shows plain amounts.
void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

// The parse result is dereferenced unchecked, so rub must only be given text that parses.
Money rub(const char *text)
{
    return *Money::parse(text);
}

enum Court {
    General = 0,
    Arbitration = 1
};
enum Payer {
    Entity = 0,
    Person = 1
};

// The defaults are first instance 0, payer Person, no court order and no consumer protection. The
// unnamed payer parameter is an int, which lets the fixed-duty test pass 7.
TGSPInputData claim(Court court, const char *sum, bool order = false, bool consumer = false, int instance = 0,
                    int payer = Person)
{
    TGSPInputData d;
    d.CourtType = court;
    d.Instance = instance;
    d.PayerType = payer;
    d.IsCourtCommand = order;
    d.IsConsumerProtection = consumer;
    d.DebtSum = rub(sum);
    return d;
}

struct Row
{
    TGSPInputData in;
    const char *duty;
};

// check walks a half-open range of rows. Each expected text is parsed by rub when the row is
// checked.
void check(const Row *begin, const Row *end)
{
    for (const Row *r = begin; r != end; ++r)
        EXPECT_EQ(CalcStateDuty(r->in), rub(r->duty))
            << "court " << r->in.CourtType << " instance " << r->in.Instance << " sum " << r->in.DebtSum.toPlainString()
            << " order " << r->in.IsCourtCommand << " consumer " << r->in.IsConsumerProtection;
}

} // namespace

TEST(StateDuty, GeneralCourtsFirstInstance)
{
    // For example, 150 000 gives 4 000 plus 3 % of 50 000, which is 5 500. At 300 001 the rate is
    // 2,5 %, giving 10 000,025, which ties to the even 10 000,02. A negative sum still pays the
    // minimum of 4 000.
    const Row rows[] = {
        {claim(General, "0"), "4000"},           {claim(General, "100000"), "4000"},
        {claim(General, "100000,01"), "4000"},   {claim(General, "150000"), "5500"},
        {claim(General, "300000"), "10000"},     {claim(General, "1000000"), "25000"},
        {claim(General, "2000000"), "35000"},    {claim(General, "10000000"), "87000"},
        {claim(General, "200000000"), "464000"}, {claim(General, "500000000"), "900000"},
        {claim(General, "-5"), "4000"},          {claim(General, "100000,3333"), "4000,01"}, // 4000,009999 -> 4000,0100
        {claim(General, "300001"), "10000,02"},                                              // 10000,025: ties to even
        {claim(General, "300003"), "10000,08"},                                              // 10000,075: ties to even
    };
    check(std::begin(rows), std::end(rows));
}

// Each bound, one ten-thousandth above it, and a thousand roubles above it
// (the last shows the rate of the next band).
TEST(StateDuty, GeneralBandBounds)
{
    // The thousand-rouble rows give the band rates: 3, 2,5, 2, 1, 0,7, 0,35, 0,3, 0,2 and 0,15 %.
    // For the cap, 314 000 plus 0,15 % of 390 666 666,67 equals 900 000. The last row is the
    // largest raw Money value.
    const Row rows[] = {
        {claim(General, "100000"), "4000"},
        {claim(General, "100000,0001"), "4000"},
        {claim(General, "101000"), "4030"},
        {claim(General, "300000"), "10000"},
        {claim(General, "300000,0001"), "10000"},
        {claim(General, "301000"), "10025"},
        {claim(General, "500000"), "15000"},
        {claim(General, "500000,0001"), "15000"},
        {claim(General, "501000"), "15020"},
        {claim(General, "1000000"), "25000"},
        {claim(General, "1000000,0001"), "25000"},
        {claim(General, "1001000"), "25010"},
        {claim(General, "3000000"), "45000"},
        {claim(General, "3000000,0001"), "45000"},
        {claim(General, "3001000"), "45007"},
        {claim(General, "8000000"), "80000"},
        {claim(General, "8000000,0001"), "80000"},
        {claim(General, "8001000"), "80003,5"},
        {claim(General, "24000000"), "136000"},
        {claim(General, "24000000,0001"), "136000"},
        {claim(General, "24001000"), "136003"},
        {claim(General, "50000000"), "214000"},
        {claim(General, "50000000,0001"), "214000"},
        {claim(General, "50001000"), "214002"},
        {claim(General, "100000000"), "314000"},
        {claim(General, "100000000,0001"), "314000"},
        {claim(General, "100001000"), "314001,5"},
        // the cap of 900 000 binds above 490 666 666,67
        {claim(General, "490666000"), "899999"},
        {claim(General, "490666666"), "900000"},      // 899 999,999 -> kopecks
        {claim(General, "490666666,6666"), "900000"}, // 899 999,9999 -> kopecks
        {claim(General, "490666666,67"), "900000"},
        {claim(General, "490666666,6667"), "900000"},
        {claim(General, "922337203685477,5807"), "900000"},
    };
    check(std::begin(rows), std::end(rows));
}

TEST(StateDuty, GeneralReductions)
{
    // The consumer reduction of 25 000 comes before halving. For example, (35 000 − 25 000) / 2 =
    // 5 000. The result never drops below zero, even for a negative sum.
    const Row rows[] = {
        {claim(General, "1000000", false, true), "0"},
        {claim(General, "1000000,0001", false, true), "0"}, // 25 000,0000 less 25 000
        {claim(General, "999999", false, true), "0"},
        {claim(General, "2000000", false, true), "10000"},
        {claim(General, "500000000", false, true), "875000"}, // cap first, then the reduction
        {claim(General, "2000000", true, true), "5000"},
        {claim(General, "100000", true), "2000"},
        {claim(General, "450000", true), "6875"},
        {claim(General, "750000", true), "10000"},
        {claim(General, "1000000", true), "12500"},
        {claim(General, "500000000", true), "450000"},
        {claim(General, "100000,3333", true), "2000"}, // 2000,0049995
        {claim(General, "100000,5", true), "2000,01"}, // 4000,015 / 2 = 2000,0075
        {claim(General, "-100", true, true), "0"},
    };
    check(std::begin(rows), std::end(rows));
}

// The duty is rounded once, from the exact value: a figure rounded to four
// decimals first could land on a half kopeck and go the wrong way.
TEST(StateDuty, RoundedOnceFromTheExactValue)
{
    // Each row keeps digits past the fourth decimal. Only an exact half kopeck rounds to even.
    const Row rows[] = {
        // 214 000 + 0,2 % of 15 060 157,49 = 244 120,31498
        {claim(General, "65060157,49"), "244120,31"},
        // 80 000 + 0,35 % of 1,43 = 80 000,005005 (four decimals would give the tie 80 000,0050)
        {claim(General, "8000001,43"), "80000,01"},
        // half of 4 000 + 3 % of 0,3368 = 2 000,005052 (four decimals first: 2 000,0050, a tie)
        {claim(General, "100000,3368", true), "2000,01"},
        // 325 000 + 1 % of 0,5001 = 325 000,005001; of 0,5 exactly a tie, to even
        {claim(Arbitration, "10000000,5001"), "325000,01"},
        {claim(Arbitration, "10000000,5"), "325000"},
        // 136 000 + 0,3 % of 1,5 = 136 000,0045; 214 000 + 0,2 % of 2,25 = 214 000,0045
        {claim(General, "24000001,5"), "136000"},
        {claim(General, "50000002,25"), "214000"},
        // half of 55 000 + 3 % of 0,17 = 27 500,00255
        {claim(Arbitration, "1000000,17", true), "27500"},
        // half of 55 000 + 3 % of 0,5 = 27 500,0075
        {claim(Arbitration, "1000000,5", true), "27500,01"},
        // half of 4 000 + 3 % of 1 = 2 000,015: a tie, to even; of 3: 2 000,045
        {claim(General, "100001", true), "2000,02"},
        {claim(General, "100003", true), "2000,04"},
    };
    check(std::begin(rows), std::end(rows));
}

TEST(StateDuty, ArbitrationFirstInstance)
{
    // The rates are 5 % above 100 000, 3 % above 1 000 000, 1 % above 10 000 000 and 0,5 % above
    // 50 000 000. For the cap, 725 000 plus 0,5 % of 1 855 000 000 equals 10 000 000. For a court
    // order at 219 000, the duty is 10 000 + 5 % of 119 000 = 15 950, whose half of 7 975 is
    // raised to 8 000.
    const Row rows[] = {
        {claim(Arbitration, "0"), "10000"},
        {claim(Arbitration, "-1"), "10000"},
        {claim(Arbitration, "100000"), "10000"},
        {claim(Arbitration, "100000,0001"), "10000"},
        {claim(Arbitration, "101000"), "10050"},
        {claim(Arbitration, "160000"), "13000"},
        {claim(Arbitration, "1000000"), "55000"},
        {claim(Arbitration, "1000000,0001"), "55000"},
        {claim(Arbitration, "1001000"), "55030"},
        {claim(Arbitration, "10000000"), "325000"},
        {claim(Arbitration, "10000000,0001"), "325000"},
        {claim(Arbitration, "10001000"), "325010"},
        {claim(Arbitration, "20000000"), "425000"},
        {claim(Arbitration, "50000000"), "725000"},
        {claim(Arbitration, "50000000,0001"), "725000"},
        {claim(Arbitration, "50001000"), "725005"},
        // the cap of 10 000 000 binds above 1 905 000 000
        {claim(Arbitration, "1905000000"), "10000000"},
        {claim(Arbitration, "1904999000"), "9999995"},
        {claim(Arbitration, "2000000000"), "10000000"},
        // consumer protection does not apply in arbitration courts
        {claim(Arbitration, "100000", false, true), "10000"},
        {claim(Arbitration, "2000000", false, true), "85000"},
        // court order: half, but not less than 8 000
        {claim(Arbitration, "100000", true), "8000"},
        {claim(Arbitration, "1000000", true), "27500"},
        {claim(Arbitration, "220000", true), "8000"}, // half of 16 000 is exactly the minimum
        {claim(Arbitration, "219000", true), "8000"}, // half of 15 950
        {claim(Arbitration, "222000", true), "8050"},
        {claim(Arbitration, "2000000000", true), "5000000"},
    };
    check(std::begin(rows), std::end(rows));
}

TEST(StateDuty, HigherInstancesAreFixed)
{
    // Here the sum and flags do not matter, and the duty depends only on court, instance and
    // payer. Entity is 0, and any other payer value is charged as a person.
    const Row rows[] = {
        {claim(General, "1000000", false, false, 1, Person), "3000"},
        {claim(General, "1000000", false, false, 1, Entity), "15000"},
        {claim(General, "1", true, true, 1, Person), "3000"},
        {claim(General, "0", false, false, 1, 7), "3000"}, // any non-zero payer is a person
        {claim(General, "5", false, false, 2, Person), "5000"},
        {claim(General, "5", false, false, 2, Entity), "20000"},
        {claim(General, "5", false, false, 3, Person), "7000"},
        {claim(General, "5", false, false, 3, Entity), "25000"},
        {claim(Arbitration, "5", false, false, 1, Person), "10000"},
        {claim(Arbitration, "5", true, false, 1, Entity), "30000"},
        {claim(Arbitration, "5", false, false, 2, Person), "20000"},
        {claim(Arbitration, "5", false, false, 2, Entity), "50000"},
        {claim(Arbitration, "5", false, false, 3, Person), "30000"},
        {claim(Arbitration, "5", false, false, 3, Entity), "80000"},
    };
    check(std::begin(rows), std::end(rows));
}

TEST(StateDuty, UnknownCourtOrInstanceGivesZero)
{
    // A court code other than 0 or 1, or an instance outside 0 to 3, yields zero Money at any
    // instance.
    TGSPInputData d = claim(General, "1000000");
    d.CourtType = 2;
    EXPECT_EQ(CalcStateDuty(d), Money());
    d.Instance = 1;
    EXPECT_EQ(CalcStateDuty(d), Money());
    d.CourtType = -1;
    d.Instance = 0;
    EXPECT_EQ(CalcStateDuty(d), Money());
    d = claim(General, "1000000");
    d.Instance = 4;
    EXPECT_EQ(CalcStateDuty(d), Money());
    d.Instance = -1;
    EXPECT_EQ(CalcStateDuty(d), Money());
}

TEST(StateDuty, ExtremeClaimsDoNotFail)
{
    // Both int64 extremes are tried under all eight combinations of court, order and consumer
    // flags. Only the absence of a throw is checked, not the figure.
    for (int court : {0, 1}) {
        for (bool order : {false, true}) {
            for (bool consumer : {false, true}) {
                TGSPInputData d = claim(Court(court), "0", order, consumer);
                d.DebtSum = Money::fromRaw(std::numeric_limits<int64_t>::max());
                EXPECT_NO_THROW(CalcStateDuty(d));
                d.DebtSum = Money::fromRaw(std::numeric_limits<int64_t>::min());
                EXPECT_NO_THROW(CalcStateDuty(d));
            }
        }
    }
}

TEST(StateDuty, RecordIsNotChanged)
{
    // The call runs on a copy, and then the sum and the court-order flag are compared with the
    // original.
    const TGSPInputData d = claim(General, "450000", true, true);
    TGSPInputData copy = d;
    CalcStateDuty(copy);
    EXPECT_EQ(copy.DebtSum, d.DebtSum);
    EXPECT_EQ(copy.IsCourtCommand, d.IsCourtCommand);
}
