/*
 * Tests of Money, a fixed-point amount held as a 64-bit count of ten-thousandths of a rouble
 * (fromRoubles(10) minus one kopeck is raw 99900), and of Ratio. Most tests pair inputs with
 * expected raw values in a table of rows and check each row, putting the input into the failure
 * message. They cover rounding division in every mode, checked arithmetic, exact multiplication,
 * conversion from double, Russian formatting, and the two readers: parse, which rounds extra
 * decimals, and readTyped, which refuses anything it cannot keep exactly and names the fault.
 */
#include "core/Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <variant>

using namespace tv;

using tv::CalcError;
using tv::Money;
using tv::Ratio;
using tv::Rounding;
using tv::Thousands;

namespace tv {
// Defined in namespace tv so Google Test finds it by argument-dependent lookup and prints a
// failing Money as its plain string.
void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

Money raw(int64_t v)
{
    return Money::fromRaw(v);
}

// The no-break space in UTF-8, as the NoBreakSpace grouping writes it and as parse accepts it.
const std::string NBSP = "\xC2\xA0";

} // namespace

TEST(Money, RoundDivAllModes)
{
    struct Row
    {
        int64_t num, den;
        Rounding mode;
        int64_t expected;
    };
    // HalfEven sends a tie to the even quotient (5/2 = 2,5 gives 2, 7/2 = 3,5 gives 4); a negative
    // denominator flips the sign first, so 5/-2 is -2,5 and rounds to -3; Floor and Ceiling go
    // toward minus and plus infinity.
    const Row rows[] = {
        {5, 2, Rounding::HalfEven, 2},
        {7, 2, Rounding::HalfEven, 4},
        {-5, 2, Rounding::HalfEven, -2},
        {-7, 2, Rounding::HalfEven, -4},
        {5, 2, Rounding::HalfAwayFromZero, 3},
        {-5, 2, Rounding::HalfAwayFromZero, -3},
        {5, -2, Rounding::HalfAwayFromZero, -3},
        {7, 3, Rounding::HalfEven, 2},
        {8, 3, Rounding::HalfEven, 3},
        {-8, 3, Rounding::HalfEven, -3},
        {7, 2, Rounding::TowardZero, 3},
        {-7, 2, Rounding::TowardZero, -3},
        {7, 2, Rounding::Floor, 3},
        {-7, 2, Rounding::Floor, -4},
        {7, 2, Rounding::Ceiling, 4},
        {-7, 2, Rounding::Ceiling, -3},
        {6, 2, Rounding::Ceiling, 3},
        {0, 5, Rounding::Floor, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(tv::roundDiv(r.num, r.den, r.mode), r.expected) << r.num << "/" << r.den << " mode " << int(r.mode);
}

TEST(Money, RoundDivFailsOnZeroAndOverflow)
{
    EXPECT_THROW(tv::roundDiv(1, 0, Rounding::HalfEven), CalcError);
    // Twice the int64 maximum fits the 128-bit numerator; dividing by 1 gives a result that does
    // not fit int64 and throws, while dividing by 2 gives exactly the maximum.
    EXPECT_THROW(tv::roundDiv(tv::Int128(std::numeric_limits<int64_t>::max()) * 2, 1, Rounding::HalfEven), CalcError);
    EXPECT_EQ(tv::roundDiv(tv::Int128(std::numeric_limits<int64_t>::max()) * 2, 2, Rounding::HalfEven),
              std::numeric_limits<int64_t>::max());
}

TEST(Money, RoundedToDecimals)
{
    struct Row
    {
        int64_t raw;
        int decimals;
        Rounding mode;
        int64_t expected;
    };
    // Rounding keeps the raw scale: 1250 is 0,1250, and to two places it becomes 1200, that is
    // 0,12.
    const Row rows[] = {
        {1250, 2, Rounding::HalfEven, 1200},         // 0,1250 -> 0,12
        {1350, 2, Rounding::HalfEven, 1400},         // 0,1350 -> 0,14
        {1250, 2, Rounding::HalfAwayFromZero, 1300}, // 0,1250 -> 0,13
        {-1250, 2, Rounding::HalfAwayFromZero, -1300}, {-1250, 2, Rounding::HalfEven, -1200},
        {1251, 2, Rounding::HalfEven, 1300},           {12345, 3, Rounding::HalfEven, 12340},
        {12355, 3, Rounding::HalfEven, 12360},         {15000, 0, Rounding::HalfEven, 20000}, // 1,5 -> 2
        {25000, 0, Rounding::HalfEven, 20000},                                                // 2,5 -> 2
        {19999, 0, Rounding::TowardZero, 10000},       {12345, 4, Rounding::HalfEven, 12345},
    };
    for (const Row &r : rows)
        EXPECT_EQ(raw(r.raw).rounded(r.decimals, r.mode).raw(), r.expected) << r.raw << " to " << r.decimals;
}

TEST(Money, CheckedArithmetic)
{
    const Money max = raw(std::numeric_limits<int64_t>::max());
    const Money min = raw(std::numeric_limits<int64_t>::min());
    EXPECT_THROW(max + raw(1), CalcError);
    EXPECT_THROW(min - raw(1), CalcError);
    // Negating the minimum throws because its magnitude is one more than the maximum.
    EXPECT_THROW(-min, CalcError);
    EXPECT_THROW(max * 2, CalcError);
    // fromRoubles scales by 10000, so a tenth of the maximum over a thousand still overflows.
    EXPECT_THROW(Money::fromRoubles(std::numeric_limits<int64_t>::max() / 1000), CalcError);
    EXPECT_THROW(raw(1).divide(0), CalcError);
    EXPECT_THROW(raw(1).mulRatio(1, 0), CalcError);
    EXPECT_EQ((Money::fromRoubles(10) - Money::fromKopecks(1)).raw(), 99900);
    EXPECT_EQ((Money::fromRoubles(3) * -2).raw(), -60000);
    EXPECT_EQ(raw(-5).abs().raw(), 5);
}

TEST(Money, ExactMultiplicationByRatesAndRatios)
{
    // 3 % of 200 000,00
    EXPECT_EQ(Money::fromRoubles(200000).mulDecimal(3, 2), Money::fromRoubles(6000));
    // 0,35 % of 1,0001 = 0,003500350 -> 0,0035
    EXPECT_EQ(raw(10001).mulDecimal(35, 4).raw(), 35);
    // 1/3 of 1,00 = 0,3333; 2/3 = 0,6667
    EXPECT_EQ(Money::fromRoubles(1).mulRatio(1, 3).raw(), 3333);
    EXPECT_EQ(Money::fromRoubles(1).mulRatio(2, 3).raw(), 6667);
    // ties: 0,0001 * 1/2 is 0,00005 -> 0 (even), 0,0003/2 -> 0,0002
    EXPECT_EQ(raw(1).mulRatio(1, 2).raw(), 0);
    // 0,0003 / 2 is a tie at 1,5 raw and goes to the even 2.
    EXPECT_EQ(raw(3).mulRatio(1, 2).raw(), 2);
    EXPECT_EQ(raw(1).mulRatio(1, 2, Rounding::HalfAwayFromZero).raw(), 1);
    // no loss for amounts where a double would lose digits
    const Money big = raw(900719925474099317); // beyond 2^53
    EXPECT_EQ(big.mulRatio(1, 1), big);
    EXPECT_EQ(big.mulRatio(Ratio{3, 3}), big);
    // 900719925474099317 * 11 is about 9,9e18, above the int64 maximum of about 9,22e18.
    EXPECT_THROW(big.mulRatio(11, 1), CalcError);
    // 10 / 3 = 3,33333… is cut to four places as raw 33333.
    EXPECT_EQ(Money::fromRoubles(10).divide(3).raw(), 33333);
    // fromRatio(num, den) is num / den in raw units: 100000 / 4 = 25000, that is 2,5.
    EXPECT_EQ(Money::fromRatio(tv::Int128(10) * 10000, 4).raw(), 25000);
}

TEST(Money, FromDouble)
{
    EXPECT_EQ(Money::fromDouble(1234.56).raw(), 12345600);
    EXPECT_EQ(Money::fromDouble(-0.1).raw(), -1000);
    // 1/32 and 3/32 are exact in binary: true ties at the fifth decimal
    EXPECT_EQ(Money::fromDouble(0.03125).raw(), 312);
    EXPECT_EQ(Money::fromDouble(0.09375).raw(), 938);
    EXPECT_EQ(Money::fromDouble(0.03125, Rounding::HalfAwayFromZero).raw(), 313);
    // Floor on -312,5 goes down to -313.
    EXPECT_EQ(Money::fromDouble(-0.03125, Rounding::Floor).raw(), -313);
    EXPECT_THROW(Money::fromDouble(1e300), CalcError);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), CalcError);
}

TEST(Money, FormatRussian)
{
    struct Row
    {
        int64_t raw;
        int decimals;
        Thousands grouping;
        std::string expected;
    };
    // format rounds the four raw places to the asked decimals: -123456789 is -12 345,6789 and
    // becomes -12 345,68.
    const Row rows[] = {
        {10000000000, 2, Thousands::NoBreakSpace, "1" + NBSP + "000" + NBSP + "000,00"},
        {10000000000, 2, Thousands::Space, "1 000 000,00"},
        {10000000000, 2, Thousands::None, "1000000,00"},
        {9990000, 2, Thousands::Space, "999,00"},
        {10000000, 2, Thousands::Space, "1 000,00"},
        {0, 2, Thousands::Space, "0,00"},
        {-123456789, 2, Thousands::Space, "-12 345,68"},
        {1250, 2, Thousands::Space, "0,13"}, // half away from zero by default
        {-1250, 2, Thousands::Space, "-0,13"},
        {-49, 2, Thousands::Space, "0,00"}, // no "-0,00"
        {123456789, 0, Thousands::Space, "12 346"},
        {123456789, 4, Thousands::Space, "12 345,6789"},
        {std::numeric_limits<int64_t>::max(), 4, Thousands::Space, "922 337 203 685 477,5807"},
        {std::numeric_limits<int64_t>::min(), 4, Thousands::None, "-922337203685477,5808"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(raw(r.raw).format(r.decimals, r.grouping), r.expected) << r.raw;
    // An explicit HalfEven sends the 0,125 tie down to 0,12.
    EXPECT_EQ(raw(1250).format(2, Thousands::None, Rounding::HalfEven), "0,12");
}

TEST(Money, PlainString)
{
    // No grouping, comma for the decimal point, trailing zeros dropped and no comma at all for a
    // whole amount.
    EXPECT_EQ(raw(40000000).toPlainString(), "4000");
    EXPECT_EQ(raw(27505000).toPlainString(), "2750,5");
    EXPECT_EQ(raw(18333315).toPlainString(), "1833,3315");
    EXPECT_EQ(raw(-100).toPlainString(), "-0,01");
    EXPECT_EQ(raw(0).toPlainString(), "0");
    EXPECT_EQ(raw(std::numeric_limits<int64_t>::min()).toPlainString(), "-922337203685477,5808");
}

TEST(Money, Parse)
{
    struct Row
    {
        std::string text;
        std::optional<int64_t> expected;
    };
    // Parse takes a comma or a dot, an optional sign and blanks of several kinds between groups of
    // three, and rounds beyond four places half to even: "0,00015" is 1,5 raw and gives 2,
    // "1,23456" gives 12346; one raw step above the int64 maximum is refused.
    const Row rows[] = {
        {"12500,5", 125005000},
        {"12500.5", 125005000},
        {"12 500", 125000000},
        {"1" + NBSP + "000" + NBSP + "000,00", 10000000000},
        {"1\xE2\x80\xAF"
         "000",
         10000000},
        {"  42 ", 420000},
        {"-3,25", -32500},
        {"+3,25", 32500},
        {",5", 5000},
        {"5,", 50000},
        {"0,00005", 0}, // tie to even
        {"0,00015", 2},
        {"0,000151", 2},
        {"1,23456", 12346},
        {"922337203685477,5807", std::numeric_limits<int64_t>::max()},
        {"922337203685477,5808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.000.000", std::nullopt},
        {"12 ,5", std::nullopt},
        {"1,5 0", std::nullopt},
        {"1e5", std::nullopt},
        {"- 5", std::nullopt},
        {"1 0 0 0", std::nullopt}, // blanks stand between groups of three only
        {"12 34", std::nullopt},
        {"1234 567", std::nullopt},
    };
    for (const Row &r : rows) {
        auto m = Money::parse(r.text);
        if (r.expected) {
            ASSERT_TRUE(m.has_value()) << r.text;
            EXPECT_EQ(m->raw(), *r.expected) << r.text;
        } else {
            EXPECT_FALSE(m.has_value()) << r.text;
        }
    }
    // The same tie rounds up to raw 1 when the mode is HalfAwayFromZero.
    EXPECT_EQ(Money::parse("0,00005", Rounding::HalfAwayFromZero)->raw(), 1);
}

// The one reader of typed figures: exact, never rounded; refused with the reason.
TEST(Money, ReadTyped)
{
    struct Row
    {
        std::string text;
        int decimals;
        std::variant<int64_t, TypedFault> expected;
    };
    using F = TypedFault;
    const std::string NNBSP = "\xE2\x80\xAF", THIN = "\xE2\x80\x89";
    // Unlike parse, trailing zeros beyond `decimals` pass, but any other extra digit is refused as
    // Decimals; 15 significant digits read and 16 are refused as Digits; a value within 15 digits
    // but above the int64 range of raw is Range; any minus, U+2212 and "-0" included, is Negative,
    // and a plus is Sign.
    const Row rows[] = {
        // exact
        {"1000000,00", 2, int64_t(10000000000)},
        {"1000000.5", 2, int64_t(10000005000)},
        {"1000000,0000000", 2, int64_t(10000000000)}, // trailing zeros are no precision
        {"  42 ", 2, int64_t(420000)},
        {",5", 2, int64_t(5000)},
        {"5,", 2, int64_t(50000)},
        {"0", 2, int64_t(0)},
        {"7,5", 4, int64_t(75000)},
        {"7,1234", 4, int64_t(71234)},
        {"12", 0, int64_t(120000)},
        {"9,50000", 4, int64_t(95000)},
        // thousands separators between groups of three only
        {"1 000", 2, int64_t(10000000)},
        {"1" + NBSP + "000" + NBSP + "000,50", 2, int64_t(10000005000)},
        {"12" + NNBSP + "345" + THIN + "678", 2, int64_t(123456780000)},
        {"1 0 0 0", 2, F::Blanks},
        {"10 00", 2, F::Blanks},
        {"1000 000", 2, F::Blanks},
        {"1  000", 2, F::Blanks},
        {"1 000 ,5", 2, F::Blanks},
        {"1,5 0", 2, F::Blanks},
        {"1 000,000 1", 4, F::Blanks},
        // too many decimals: never rounded
        {"99,999999", 2, F::Decimals},
        {"100,00001", 2, F::Decimals},
        {"1000000,00495", 2, F::Decimals},
        {"100,005", 2, F::Decimals},
        {"0,00004", 2, F::Decimals},
        {"0,00001", 4, F::Decimals}, // finer than money keeps: would round to 0
        {"9,50004", 4, F::Decimals},
        {"12,5", 0, F::Decimals},
        // digits a calculation file cannot keep
        {"123456789012345", 0, int64_t(1234567890123450000)},
        {"12 345 678 901 234,5", 2, int64_t(123456789012345000)},
        {"7 036 874 417 766,41", 2, int64_t(70368744177664100)},
        {"12 345 678 901 234,56", 2, F::Digits},
        {"1234567890123456", 2, F::Digits},
        {"0,1234567890123456", 4, F::Decimals},
        {"100000000000000", 2, int64_t(1000000000000000000)}, // one significant digit
        {"999 999 999 999 999", 2, F::Range},                 // beyond money
        {"1" + std::string(40, '0'), 2, F::Range},
        // signs
        {"-500,00", 2, F::Negative},
        {"-0", 2, F::Negative},
        {"- 5", 2, F::Negative},
        {"\xE2\x88\x92"
         "500",
         2, F::Negative}, // U+2212
        {"+3,25", 2, F::Sign},
        // not a number
        {"", 2, F::Empty},
        {"   ", 2, F::Empty},
        {"-", 2, F::NotANumber},
        {",", 2, F::NotANumber},
        {"abc", 2, F::NotANumber},
        {"12a", 2, F::NotANumber},
        {"1,2,3", 2, F::NotANumber},
        {"1.000.000", 2, F::NotANumber},
        {"1e5", 2, F::NotANumber},
        {"--5", 2, F::NotANumber},
        {"5%", 4, F::NotANumber},
    };
    for (const Row &r : rows) {
        const Typed<Money> t = Money::readTyped(r.text, r.decimals);
        if (const auto *raw = std::get_if<int64_t>(&r.expected)) {
            // An exact row must yield both a value and no fault.
            ASSERT_TRUE(t.value.has_value()) << r.text << " fault " << int(t.fault);
            EXPECT_EQ(t.value->raw(), *raw) << r.text;
            EXPECT_EQ(t.fault, TypedFault::None) << r.text;
        } else {
            // A refused row must yield no value and exactly the listed fault, which separates
            // Empty from NotANumber and Digits from Range.
            EXPECT_FALSE(t.value.has_value()) << r.text;
            EXPECT_EQ(t.fault, std::get<TypedFault>(r.expected)) << r.text << " to " << r.decimals;
        }
    }
}

// A share is read by the same rules, to 15 places.
TEST(Ratio, ReadTyped)
{
    EXPECT_EQ(*Ratio::readTyped("0,5").value, (Ratio{1, 2}));
    EXPECT_EQ(*Ratio::readTyped("1.0").value, (Ratio{1, 1}));
    // Fifteen places are kept as a reduced fraction: 123456789012345 / 10^15, both divided by 5.
    EXPECT_EQ(*Ratio::readTyped("0,123456789012345").value, (Ratio{24691357802469, 200000000000000}));
    EXPECT_EQ(*Ratio::readTyped("0,5000000000000000000").value, (Ratio{1, 2})); // zeros are no places
    EXPECT_EQ(Ratio::readTyped("0,1234567890123456").fault, TypedFault::Decimals);
    // readTyped refuses any negative share, while Ratio::parse below accepts one.
    EXPECT_EQ(Ratio::readTyped("-0,25").fault, TypedFault::Negative);
    EXPECT_EQ(Ratio::readTyped("0, 5").fault, TypedFault::Blanks);
    EXPECT_EQ(Ratio::readTyped("половина").fault, TypedFault::NotANumber);
    EXPECT_EQ(Ratio::readTyped("").fault, TypedFault::Empty);
}

TEST(Money, WholeKopecks)
{
    // A kopeck is 100 raw, so a raw value is whole kopecks exactly when it divides by 100: 12300
    // is, 12345 and 10000000001 are not.
    for (const int64_t raw : std::initializer_list<int64_t>{0, 100, -100, 12300, -12300, 10000000000})
        EXPECT_TRUE(Money::fromRaw(raw).isWholeKopecks()) << raw;
    for (const int64_t raw : std::initializer_list<int64_t>{1, -1, 50, -99, 12345, 10000000001})
        EXPECT_FALSE(Money::fromRaw(raw).isWholeKopecks()) << raw;
}

TEST(Money, FormatParseRoundTrip)
{
    for (int64_t v : {int64_t(0), int64_t(1), int64_t(-1), int64_t(123456789012), int64_t(-98765432100),
                      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        // At four decimals nothing is rounded away, so formatting and reading back return the same
        // raw value, both int64 extremes included.
        EXPECT_EQ(Money::parse(raw(v).format(4))->raw(), v);
        EXPECT_EQ(Money::parse(raw(v).toPlainString())->raw(), v);
    }
}

TEST(Ratio, Parse)
{
    EXPECT_EQ(*Ratio::parse("0,5"), (Ratio{1, 2}));
    EXPECT_EQ(*Ratio::parse("0.5"), (Ratio{1, 2}));
    EXPECT_EQ(*Ratio::parse("1.0"), (Ratio{1, 1}));
    // The fraction is kept reduced: 333333 and 10000 share no factor, while 0,5 becomes 1/2.
    EXPECT_EQ(*Ratio::parse("33,3333"), (Ratio{333333, 10000}));
    EXPECT_EQ(*Ratio::parse("-0,25"), (Ratio{-1, 4}));
    EXPECT_EQ(Ratio::parse("0,5")->den, 2);
    EXPECT_FALSE(Ratio::parse("").has_value());
    EXPECT_FALSE(Ratio::parse("половина").has_value());
    // Sixteen decimals are more than a Ratio keeps, so parse gives nothing rather than rounding.
    EXPECT_FALSE(Ratio::parse("0,1234567890123456").has_value()); // 16 decimals
}

// Shares of a duty split by the satisfied part of a claim: the share is a
// percentage kept to four decimals, the amount to ten-thousandths.
TEST(Money, SharesOfADuty)
{
    struct Row
    {
        const char *claim, *satisfied, *duty, *toPlaintiff, *toDefendant;
    };
    const Row rows[] = {
        {"200000", "150000", "7000", "5250", "1750"},
        {"300000", "100000", "10000", "3333,33", "6666,67"},
        {"150000", "50000", "5500", "1833,3315", "3666,6685"},
    };
    for (const Row &r : rows) {
        const Money c = *Money::parse(r.claim), s = *Money::parse(r.satisfied), g = *Money::parse(r.duty);
        // The share is a percentage held as Money: raw = s * 100 * kScale / c, so 50000 of 150000
        // gives raw 333333, 33,3333 %.
        const Money share = Money::fromRatio(tv::Int128(s.raw()) * 100 * Money::kScale, c.raw());
        const Money deniedShare = Money::fromRatio(tv::Int128((c - s).raw()) * 100 * Money::kScale, c.raw());
        // Multiplying by share.raw() / (100 * kScale) applies the percentage: 5500 * 0,333333 =
        // 1833,3315, and the denied 66,6667 % gives 3666,6685, which together make the whole 5500.
        EXPECT_EQ(g.mulRatio(share.raw(), 100 * Money::kScale), *Money::parse(r.toPlaintiff)) << r.claim;
        EXPECT_EQ(g.mulRatio(deniedShare.raw(), 100 * Money::kScale), *Money::parse(r.toDefendant)) << r.claim;
    }
}
