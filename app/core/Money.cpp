/*
 * Turns decimal text into exact amounts and fractions, and does the arithmetic and formatting of
 * Money with no floating point except in fromDouble. Text is first trimmed by trimBlanks. It is
 * then split either by splitDecimal, a lenient reader for files and services that answers only yes
 * or no, or by readTypedDecimal, a strict reader for user input that names the fault. Every
 * division and rounding goes through roundDiv. Results are narrowed to 64 bits by toInt64 or by
 * the checked operators, so any overflow throws CalcError instead of wrapping.
 */
#include "core/Money.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <numeric>

namespace tv {

namespace {

const char *const kOverflow = "Сумма слишком велика для расчета (переполнение).";
const char *const kDivZero = "Деление на ноль при расчете суммы.";

// The most negative Int128, whose negation does not fit; roundDiv refuses it before it flips
// signs.
constexpr Int128 kInt128Min = Int128(1) << 127;

// Callers keep n within 0..18, because 10^19 no longer fits in int64_t.
constexpr int64_t pow10i(int n)
{
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The single narrowing point for 128-bit results: a value out of range throws instead of being
// truncated.
int64_t toInt64(Int128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        throw CalcError(kOverflow);
    return int64_t(v);
}

// Blanks that may separate digit groups or surround a number. Returns the
// length in bytes of the blank at text[i], or 0.
size_t blankAt(std::string_view text, size_t i)
{
    // The caller guarantees i < text.size(); the follow-up bytes are bounds-checked here before
    // they are read.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ')
        return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0)
        return 2; // U+00A0 no-break space
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        unsigned char c2 = static_cast<unsigned char>(text[i + 2]);
        if (c2 == 0xAF || c2 == 0x89)
            return 3; // U+202F narrow no-break space, U+2009 thin space
    }
    return 0;
}

// Tab, CR and LF are trimmed as well as the four blanks. At the back, one-byte characters are
// tested directly, then a 2- or 3-byte blank ending exactly at the end, so "12\xC2\xA0" loses its
// last two bytes.
std::string_view trimBlanks(std::string_view text)
{
    for (;;) {
        if (text.empty())
            return text;
        char c = text.front();
        if (c == '\t' || c == '\r' || c == '\n') {
            text.remove_prefix(1);
            continue;
        }
        size_t n = blankAt(text, 0);
        if (n == 0)
            break;
        text.remove_prefix(n);
    }
    for (;;) {
        if (text.empty())
            return text;
        char c = text.back();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            text.remove_suffix(1);
            continue;
        }
        bool cut = false;
        for (size_t n : {size_t(2), size_t(3)}) {
            if (text.size() >= n && blankAt(text, text.size() - n) == n) {
                text.remove_suffix(n);
                cut = true;
                break;
            }
        }
        if (!cut)
            break;
    }
    return text;
}

// A decimal number split into its parts; digits only, no value limits beyond
// the ones given.
struct DecimalText
{
    bool negative = false;
    Int128 mantissa = 0; // all digits, integer and fraction, as one integer
    int fractionDigits = 0;
};

// The mantissa is capped at 10^36, so mantissa*10+digit stays far below the Int128 maximum (about
// 1.7·10^38). More fraction digits than maxFractionDigits reject the text outright rather than
// rounding it.
std::optional<DecimalText> splitDecimal(std::string_view text, int maxFractionDigits)
{
    text = trimBlanks(text);
    DecimalText d;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        d.negative = text[i] == '-';
        ++i;
    }
    int digits = 0;
    int group = 0; // digits since the last blank (or the start)
    bool grouped = false;
    const Int128 limit = Int128(pow10i(18)) * pow10i(18); // far beyond any amount
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            d.mantissa = d.mantissa * 10 + (c - '0');
            if (d.mantissa > limit)
                return std::nullopt;
            ++digits;
            ++group;
            ++i;
            continue;
        }
        size_t blank = blankAt(text, i);
        if (blank > 0) {
            // only between groups of three digits of the integer part
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
            i += blank;
            continue;
        }
        break;
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (d.fractionDigits >= maxFractionDigits)
                return std::nullopt;
            d.mantissa = d.mantissa * 10 + (text[i] - '0');
            if (d.mantissa > limit)
                return std::nullopt;
            ++d.fractionDigits;
            ++digits;
            ++i;
        }
    }
    // Leftover text ("1,2,3", letters) or no digit at all ("-", ",") fails. "5," and ",5" are
    // accepted.
    if (i != text.size() || digits == 0)
        return std::nullopt;
    // Negation is safe because the mantissa is at most 10^36.
    if (d.negative)
        d.mantissa = -d.mantissa;
    return d;
}

// A typed figure taken apart: its digits and places, or why it is not one.
struct TypedDecimal
{
    TypedFault fault = TypedFault::None;
    Int128 mantissa = 0; // all digits as one integer, trailing zeros of the fraction dropped
    int fractionDigits = 0;
};

// Faults are checked in a fixed order: a foreign character or a second separator (NotANumber)
// first, then the sign, then blanks, places, significant digits and range. So "-5" gives Negative,
// but "-5x" gives NotANumber.
TypedDecimal readTypedDecimal(std::string_view text, int maxDecimals)
{
    text = trimBlanks(text);
    if (text.empty())
        return {TypedFault::Empty};
    TypedFault sign = TypedFault::None;
    if (text.front() == '-' || text.front() == '+') {
        sign = text.front() == '-' ? TypedFault::Negative : TypedFault::Sign;
        text.remove_prefix(1);
    } else if (text.substr(0, 3) == "\xE2\x88\x92") { // U+2212 minus sign
        sign = TypedFault::Negative;
        text.remove_prefix(3);
    }
    // Blanks between the sign and the digits are trimmed, so "- 5" is reported as Negative rather
    // than as a bad blank.
    if (sign != TypedFault::None)
        text = trimBlanks(text);
    std::string whole, fraction;
    bool separator = false, grouped = false, blanksRight = true;
    int group = 0; // digits of the integer part since the last blank (or the start)
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (separator ? fraction : whole) += c;
            ++group;
        } else if (const size_t blank = blankAt(text, i)) {
            // a blank stands only between groups of three digits of the integer part
            if (separator || group == 0 || group > 3 || (grouped && group != 3))
                blanksRight = false;
            grouped = true;
            group = 0;
            // The for loop adds the last byte itself, so a 3-byte blank advances i by 2 here.
            i += blank - 1;
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
            // The separator closes the integer part, so its last group must be complete. Clearing
            // grouped keeps the check after the loop from judging fraction digits.
            if (grouped && group != 3)
                blanksRight = false;
            grouped = false;
        } else {
            return {TypedFault::NotANumber};
        }
    }
    if (grouped && group != 3)
        blanksRight = false;
    if (whole.empty() && fraction.empty())
        return {TypedFault::NotANumber};
    if (sign != TypedFault::None)
        return {sign};
    if (!blanksRight)
        return {TypedFault::Blanks};
    // Trailing fraction zeros do not count as places: with 2 decimals allowed, "1,500" becomes
    // fraction "5" and passes.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (int(fraction.size()) > maxDecimals)
        return {TypedFault::Decimals};
    std::string digits = whole + fraction;
    // For an all-zero text, find_first_not_of gives npos and min clamps it to the size, so
    // everything is erased and the mantissa is 0.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const size_t last = digits.find_last_not_of('0');
    // Only digits up to the last non-zero one count, so "1000000000000000000" has one significant
    // digit and passes.
    if (last != std::string::npos && int(last + 1) > kTypedDigits)
        return {TypedFault::Digits};
    // At most 30 digits keep the mantissa below 10^30, well inside Int128.
    if (digits.size() > 30) // zeros of the integer part far beyond any figure
        return {TypedFault::Range};
    TypedDecimal d;
    for (const char c : digits)
        d.mantissa = d.mantissa * 10 + (c - '0');
    // The mantissa and the scale match: "12,50" gives digits "125" with 1 fraction digit, that is
    // 125/10.
    d.fractionDigits = int(fraction.size());
    return d;
}

// The first group takes size % 3 digits, or 3 when that is 0: "1234567" gives head 1, hence "1 234
// 567".
std::string groupDigits(const std::string &digits, Thousands grouping)
{
    if (grouping == Thousands::None || digits.size() <= 3)
        return digits;
    const char *sep = grouping == Thousands::Space ? " " : "\xC2\xA0";
    std::string out;
    size_t head = digits.size() % 3;
    if (head == 0)
        head = 3;
    out.append(digits, 0, head);
    for (size_t i = head; i < digits.size(); i += 3) {
        out += sep;
        out.append(digits, i, 3);
    }
    return out;
}

// Digits are produced lowest first and inserted at the front; the value must be non-negative or
// the loop yields nothing.
std::string uint128ToString(Int128 v)
{ // v >= 0
    if (v == 0)
        return "0";
    std::string s;
    while (v > 0) {
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

Int128 checkedMul(Int128 a, Int128 b)
{
    Int128 r;
    // The compiler builtin reports overflow of the exact product instead of letting it wrap.
    if (__builtin_mul_overflow(a, b, &r))
        throw CalcError(kOverflow);
    return r;
}

Int128 checkedAdd(Int128 a, Int128 b)
{
    Int128 r;
    if (__builtin_add_overflow(a, b, &r))
        throw CalcError(kOverflow);
    return r;
}

int64_t roundDiv(Int128 num, Int128 den, Rounding mode)
{
    if (den == 0)
        throw CalcError(kDivZero);
    // The denominator is made positive, so the sign of num alone decides the direction. Negating
    // the minimum Int128 would overflow, hence the check.
    if (den < 0) {
        if (den == kInt128Min || num == kInt128Min)
            throw CalcError(kOverflow);
        num = -num;
        den = -den;
    }
    // Division truncates toward zero and r keeps the sign of num. For -7/2: q=-3, r=-1, a tie.
    // HalfEven sees odd q and moves it to -4, and so does HalfAwayFromZero. Floor gives -4 and
    // Ceiling -3. For 5/2 HalfEven keeps the even 2.
    Int128 q = num / den;
    Int128 r = num % den; // same sign as num
    if (r != 0) {
        const int sign = num < 0 ? -1 : 1;
        const Int128 ar = r < 0 ? -r : r;
        bool away = false;
        switch (mode) {
        case Rounding::TowardZero: break;
        case Rounding::Floor: away = sign < 0; break;
        case Rounding::Ceiling: away = sign > 0; break;
        case Rounding::HalfAwayFromZero:
        case Rounding::HalfEven: {
            const Int128 rest = den - ar; // compare 2*ar with den without overflow
            if (ar > rest)
                away = true;
            else if (ar == rest)
                away = mode == Rounding::HalfAwayFromZero || (q % 2 != 0);
            break;
        }
        }
        if (away)
            q += sign;
    }
    return toInt64(q);
}

std::optional<Ratio> Ratio::parse(std::string_view text)
{
    auto d = splitDecimal(text, 15);
    if (!d)
        return std::nullopt;
    // A numerator beyond int64 is refused rather than reduced; the denominator 10^k with k ≤ 15
    // always fits.
    if (d->mantissa > std::numeric_limits<int64_t>::max() || d->mantissa < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    int64_t num = int64_t(d->mantissa);
    int64_t den = pow10i(d->fractionDigits);
    // Reducing by the gcd gives the lowest terms: "0,75" → 75/100 → 3/4. Zero gives gcd 1 and
    // stays 0/1.
    int64_t g = std::gcd(num < 0 ? -num : num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return Ratio{num, den};
}

Typed<Ratio> Ratio::readTyped(std::string_view text, int decimals)
{
    const TypedDecimal d = readTypedDecimal(text, std::clamp(decimals, 0, 18));
    if (d.fault != TypedFault::None)
        return {std::nullopt, d.fault};
    // readTypedDecimal already rejected signs, so the mantissa is non-negative and only the upper
    // bound matters. gcd(0, den) is den, so zero becomes 0/1, and "1,50" becomes 15/10 → 3/2.
    if (d.mantissa > std::numeric_limits<int64_t>::max())
        return {std::nullopt, TypedFault::Range};
    int64_t num = int64_t(d.mantissa);
    int64_t den = pow10i(d.fractionDigits);
    const int64_t g = std::gcd(num, den);
    return {Ratio{num / g, den / g}, TypedFault::None};
}

Money Money::fromRoubles(int64_t roubles)
{
    // The product is formed in 128 bits, so it cannot wrap before toInt64 checks it.
    return Money(toInt64(Int128(roubles) * kScale));
}

Money Money::fromKopecks(int64_t kopecks)
{
    // One kopeck is 100 ten-thousandths of a rouble.
    return Money(toInt64(Int128(kopecks) * 100));
}

Money Money::fromRatio(Int128 num, Int128 den, Rounding mode)
{
    return Money(roundDiv(num, den, mode));
}

Money Money::fromDouble(double roubles, Rounding mode)
{
    if (!std::isfinite(roubles))
        throw CalcError(kOverflow);
    long double v = static_cast<long double>(roubles) * kScale;
    long double r = 0;
    switch (mode) {
    // nearbyint rounds by the current floating-point mode, so it is set to nearest (ties to even)
    // for the call and then restored.
    case Rounding::HalfEven: {
        const int old = std::fegetround();
        std::fesetround(FE_TONEAREST);
        r = std::nearbyint(v);
        std::fesetround(old);
        break;
    }
    case Rounding::HalfAwayFromZero: r = std::round(v); break;
    case Rounding::TowardZero: r = std::trunc(v); break;
    case Rounding::Floor: r = std::floor(v); break;
    case Rounding::Ceiling: r = std::ceil(v); break;
    }
    // 2^63 is exact in long double; anything at or beyond it does not fit.
    if (r >= 9223372036854775808.0L || r < -9223372036854775808.0L)
        throw CalcError(kOverflow);
    return Money(static_cast<int64_t>(r));
}

Money Money::rounded(int decimals, Rounding mode) const
{
    if (decimals >= kDecimals)
        return *this;
    if (decimals < 0)
        decimals = 0;
    // For decimals 2 the step is 100. Raw 12345 (1,2345) with HalfEven gives roundDiv 123
    // (remainder 45 < 55), which scales back to 12300, that is 1,23.
    const int64_t step = pow10i(kDecimals - decimals);
    return Money(toInt64(Int128(roundDiv(FRaw, step, mode)) * step));
}

Money Money::operator-() const
{
    // The minimum int64_t has no positive counterpart; abs() inherits this throw.
    if (FRaw == std::numeric_limits<int64_t>::min())
        throw CalcError(kOverflow);
    return Money(-FRaw);
}

Money Money::operator+(Money other) const
{
    int64_t r;
    if (__builtin_add_overflow(FRaw, other.FRaw, &r))
        throw CalcError(kOverflow);
    return Money(r);
}

Money Money::operator-(Money other) const
{
    int64_t r;
    if (__builtin_sub_overflow(FRaw, other.FRaw, &r))
        throw CalcError(kOverflow);
    return Money(r);
}

Money Money::operator*(int64_t factor) const
{
    int64_t r;
    if (__builtin_mul_overflow(FRaw, factor, &r))
        throw CalcError(kOverflow);
    return Money(r);
}

Money Money::abs() const
{
    return FRaw < 0 ? -*this : *this;
}

Money Money::mulRatio(int64_t num, int64_t den, Rounding mode) const
{
    // A 64×64-bit product always fits in 128 bits, so only the rounded quotient is range-checked.
    // A zero den throws in roundDiv.
    return Money(roundDiv(Int128(FRaw) * num, den, mode));
}

Money Money::mulDecimal(int64_t mantissa, int scale, Rounding mode) const
{
    // The scale is bounded because pow10i cannot go past 10^18. For 3 % of 1000 roubles: raw 10
    // 000 000 × 3 / 100 = 300 000, that is 30 roubles.
    if (scale < 0 || scale > 18)
        throw CalcError(kOverflow);
    return Money(roundDiv(Int128(FRaw) * mantissa, pow10i(scale), mode));
}

Money Money::divide(int64_t divisor, Rounding mode) const
{
    return Money(roundDiv(FRaw, divisor, mode));
}

std::string Money::format(int decimals, Thousands grouping, Rounding mode) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > kDecimals)
        decimals = kDecimals;
    const int64_t step = pow10i(kDecimals - decimals);
    // Raw 12345678 (1234,5678) with 2 decimals and HalfAwayFromZero gives units 123457, whole 1234
    // and fraction 57, hence "1 234,57". An amount that rounds to 0 prints without a minus sign.
    Int128 units = roundDiv(FRaw, step, mode); // count of 10^-decimals
    const bool negative = units < 0;
    if (negative)
        units = -units;
    const int64_t fracScale = pow10i(decimals);
    std::string out;
    if (negative)
        out += '-';
    out += groupDigits(uint128ToString(units / fracScale), grouping);
    if (decimals > 0) {
        std::string frac = uint128ToString(units % fracScale);
        out += ',';
        // A fraction 5 with 2 decimals is padded to "05".
        out.append(size_t(decimals) - frac.size(), '0');
        out += frac;
    }
    return out;
}

std::string Money::toPlainString() const
{
    // Widening before negation keeps the minimum int64_t representable.
    Int128 v = FRaw;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    std::string out;
    if (negative)
        out += '-';
    out += uint128ToString(v / kScale);
    Int128 frac = v % kScale;
    if (frac != 0) {
        std::string f = uint128ToString(frac);
        // The fraction is padded to four digits before trailing zeros are dropped: 50 → "0050" →
        // "005", and 5000 → "5".
        f.insert(f.begin(), size_t(kDecimals) - f.size(), '0');
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        out += ',';
        out += f;
    }
    return out;
}

std::optional<Money> Money::parse(std::string_view text, Rounding mode)
{
    auto d = splitDecimal(text, 18);
    if (!d)
        return std::nullopt;
    try {
        // Up to four decimals are scaled up exactly. More are rounded: "1,23456" gives
        // roundDiv(123456, 10) = 12346. An overflow in either path becomes nullopt.
        if (d->fractionDigits <= kDecimals)
            return Money(toInt64(checkedMul(d->mantissa, pow10i(kDecimals - d->fractionDigits))));
        return Money(roundDiv(d->mantissa, pow10i(d->fractionDigits - kDecimals), mode));
    } catch (const CalcError &) {
        return std::nullopt;
    }
}

Typed<Money> Money::readTyped(std::string_view text, int decimals)
{
    const TypedDecimal d = readTypedDecimal(text, std::clamp(decimals, 0, kDecimals));
    if (d.fault != TypedFault::None)
        return {std::nullopt, d.fault};
    // Decimals are clamped to 0..4, so the exponent is never negative. A mantissa below 10^30
    // times at most 10^4 fits Int128, and without a sign only the upper bound needs checking.
    const Int128 raw = d.mantissa * pow10i(kDecimals - d.fractionDigits);
    if (raw > std::numeric_limits<int64_t>::max())
        return {std::nullopt, TypedFault::Range};
    return {Money(int64_t(raw)), TypedFault::None};
}
} // namespace tv
