#pragma once

// Money of the whole program: a signed 64-bit count of ten-thousandths of a
// rouble. All arithmetic is exact integer arithmetic; every overflow and every
// division by zero throws tv::CalcError instead of giving a wrong figure.

#include "core/CalcError.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

using Int128 = __int128;

enum class Rounding {
    HalfEven,         // banker's rounding: ties go to the even digit
    HalfAwayFromZero, // school rounding: 0,125 -> 0,13; -0,125 -> -0,13
    TowardZero,       // truncation
    Floor,            // toward minus infinity
    Ceiling           // toward plus infinity
};

// num / den rounded to an integer; den must not be 0 (throws CalcError).
// The quotient must fit into 64 bits (throws CalcError otherwise).
int64_t roundDiv(Int128 num, Int128 den, Rounding mode);

// Exact 128-bit products and sums that throw CalcError on overflow.
Int128 checkedMul(Int128 a, Int128 b);
Int128 checkedAdd(Int128 a, Int128 b);

// How the integer part of a formatted amount is grouped by thousands.
enum class Thousands {
    None,        // 1000000,00
    Space,       // 1 000 000,00 with U+0020
    NoBreakSpace // 1 000 000,00 with U+00A0 (keeps the figure on one line)
};

// Why a figure typed by a user is not taken (Money::readTyped, Ratio::readTyped).
enum class TypedFault {
    None,
    Empty,      // nothing but blanks
    NotANumber, // no digit, a character no figure has, or a second decimal separator
    Blanks,     // a blank that does not stand between groups of three digits
    Negative,   // a minus sign
    Sign,       // a plus sign
    Decimals,   // more places after the separator than the field keeps
    Digits,     // more significant digits than a calculation file keeps
    Range       // beyond what the type holds
};

// The significant digits a calculation file keeps of a number exactly: no typed
// figure has more.
inline constexpr int kTypedDigits = 15;

// A typed figure read exactly, or why it is not taken.
template <class T>
struct Typed
{
    std::optional<T> value;
    TypedFault fault = TypedFault::None;
};

// An exact fraction num/den (den > 0), e.g. a share of a claim typed as
// "0,75". Used to multiply money without floating point.
struct Ratio
{
    int64_t num = 1;
    int64_t den = 1;

    // Decimal text with a comma or a point, optional sign, blanks between
    // groups of three digits: "0,5", "1.0", "33,3333". At most 15 decimals.
    static std::optional<Ratio> parse(std::string_view text);
    // A share as a user types it: read as Money::readTyped reads an amount, with at
    // most `decimals` places (trailing zeros aside).
    static Typed<Ratio> readTyped(std::string_view text, int decimals = 15);
    double toDouble() const { return double(num) / double(den); }
    friend bool operator==(const Ratio &a, const Ratio &b) { return Int128(a.num) * b.den == Int128(b.num) * a.den; }
};

class Money
{
public:
    static constexpr int64_t kScale = 10000; // units per rouble
    static constexpr int kDecimals = 4;

    constexpr Money() = default;

    static constexpr Money fromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromRoubles(int64_t roubles);
    static Money fromKopecks(int64_t kopecks);
    // value = num / den ten-thousandths, rounded as asked.
    static Money fromRatio(Int128 num, Int128 den, Rounding mode = Rounding::HalfEven);
    // The nearest amount to a floating-point value (NaN or out of range throws).
    static Money fromDouble(double roubles, Rounding mode = Rounding::HalfEven);

    constexpr int64_t raw() const { return FRaw; }
    double toDouble() const { return double(FRaw) / double(kScale); }

    constexpr bool isZero() const { return FRaw == 0; }
    constexpr bool isNegative() const { return FRaw < 0; }
    // Whole kopecks: no more than two decimals.
    constexpr bool isWholeKopecks() const { return FRaw % (kScale / 100) == 0; }

    // The amount rounded to 0..4 decimals (kept in ten-thousandths).
    Money rounded(int decimals, Rounding mode = Rounding::HalfEven) const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    Money operator*(int64_t factor) const;
    Money abs() const;

    // this × num / den, rounded to ten-thousandths.
    Money mulRatio(int64_t num, int64_t den, Rounding mode = Rounding::HalfEven) const;
    Money mulRatio(Ratio r, Rounding mode = Rounding::HalfEven) const { return mulRatio(r.num, r.den, mode); }
    // this × mantissa / 10^scale, e.g. 3 % is mulDecimal(3, 2).
    Money mulDecimal(int64_t mantissa, int scale, Rounding mode = Rounding::HalfEven) const;
    // this ÷ divisor, rounded to ten-thousandths.
    Money divide(int64_t divisor, Rounding mode = Rounding::HalfEven) const;

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

    // Russian form with exactly `decimals` decimals (0..4) and a decimal
    // comma: "1 000 000,00". Rounds half away from zero unless told otherwise.
    std::string format(int decimals = 2, Thousands grouping = Thousands::NoBreakSpace,
                       Rounding mode = Rounding::HalfAwayFromZero) const;
    // The shortest exact form, no grouping: "4000", "2750,5", "1833,3315", "-0,01".
    std::string toPlainString() const;

    // Decimal text with a comma or a point as the decimal separator, an
    // optional sign, and blanks (space, no-break space, narrow no-break or
    // thin space) between groups of three digits of the integer part. More
    // than four decimals are rounded as asked. Anything else, empty text or an
    // amount beyond the range gives nullopt. For texts of files and services;
    // what a user typed goes through readTyped.
    static std::optional<Money> parse(std::string_view text, Rounding mode = Rounding::HalfEven);
    // The one reader of a figure a user typed: exact, never rounded. Digits with
    // a comma or a point, blanks only between groups of three digits of the
    // integer part ("1 000 000,50"), blanks around; no sign; at most `decimals`
    // (0..4) places and kTypedDigits significant digits, trailing zeros aside.
    static Typed<Money> readTyped(std::string_view text, int decimals = 2);

private:
    constexpr explicit Money(int64_t raw) : FRaw(raw) {}
    int64_t FRaw = 0;
};
} // namespace tv
