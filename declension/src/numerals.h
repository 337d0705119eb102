// Numbers written in Russian words, and numerals in words declined by case.
//
// Numbers are handled as text: the whole part is cut into groups of three
// digits, each group is assembled from the word tables below, and the
// fraction is written as a numerator over a denominator (пять десятых).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common.h"

namespace deklin {

// Number form of a counted noun: 1 рубль, 2 рубля, 3 рублей.
using TRangeEnds = int;

using TWordTable = std::array<std::u16string_view, 18>;

// Cardinals 1..9 (index 0..8), then the matching ordinals (index 9..17).
inline constexpr TWordTable UnitWords = {
    u"один",      u"два",    u"три",    u"четыре",  u"пять",    u"шесть",
    u"семь",      u"восемь", u"девять", u"первый",  u"второй",  u"третий",
    u"четвертый", u"пятый",  u"шестой", u"седьмой", u"восьмой", u"девятый"};
inline constexpr TWordTable TenWords = {
    u"десять",        u"двадцать",    u"тридцать",     u"сорок",
    u"пятьдесят",     u"шестьдесят",  u"семьдесят",    u"восемьдесят",
    u"девяносто",     u"десятый",     u"двадцатый",    u"тридцатый",
    u"сороковой",     u"пятидесятый", u"шестидесятый", u"семидесятый",
    u"восьмидесятый", u"девяностый"};
inline constexpr TWordTable HundredWords = {
    u"сто",       u"двести",      u"триста",       u"четыреста", u"пятьсот",
    u"шестьсот",  u"семьсот",     u"восемьсот",    u"девятьсот", u"сотый",
    u"двухсотый", u"трехсотый",   u"четырехсотый", u"пятисотый", u"шестисотый",
    u"семисотый", u"восьмисотый", u"девятисотый"};

// Indexed by digit; every non-empty entry ends in a blank.
inline constexpr std::array<std::u16string_view, 10> HundredsSpaced = {
    u"",         u"сто ",      u"двести ",  u"триста ",    u"четыреста ",
    u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот "};
// Indexed by units digit + 1 (tens digit 1).
inline constexpr std::array<std::u16string_view, 11> TeensSpaced = {
    u"",
    u"десять ",
    u"одиннадцать ",
    u"двенадцать ",
    u"тринадцать ",
    u"четырнадцать ",
    u"пятнадцать ",
    u"шестнадцать ",
    u"семнадцать ",
    u"восемнадцать ",
    u"девятнадцать "};
inline constexpr std::array<std::u16string_view, 10> TensSpaced = {
    u"",
    u"десять ",
    u"двадцать ",
    u"тридцать ",
    u"сорок ",
    u"пятьдесят ",
    u"шестьдесят ",
    u"семьдесят ",
    u"восемьдесят ",
    u"девяносто "};
// Digits 1 and 2 depend on the gender: they come from GenderWords.
inline constexpr std::array<std::u16string_view, 10> UnitsSpaced = {
    u"",      u"од",     u"дв",    u"три ",    u"четыре ",
    u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
// Rows 1 м, 2 ж, 3 с (row 0 unused): (empty), one, two, the gender code.
inline constexpr std::array<std::array<std::u16string_view, 4>, 4> GenderWords =
    {{
        {u"", u"", u"", u""},
        {u"", u"один ", u"два ", u"м"},
        {u"", u"одна ", u"две ", u"ж"},
        {u"", u"одно ", u"два ", u"с"},
    }};
inline constexpr std::array<std::u16string_view, 4> PowerWords = {
    u"тысяч", u"миллион", u"миллиард", u"триллион"};
// Denominator prefixes by digit count mod 3 (десятитысячных, стомиллионных).
inline constexpr std::array<std::u16string_view, 3> FractionPrefixes = {
    u"", u"десяти", u"сто"};

// Row of GenderWords for a gender code (1 м, 2 ж, 3 с; letters of either
// case), -1 for any other text.
int GenderIndex(std::u16string_view gender);
// The row used for writing numbers: an unknown or empty code counts as "м".
int GenderRow(std::u16string_view gender);
// Form of the last group from its tens and units digits.
TRangeEnds NumeralForm(int tens, int units);
// 1..9 when the word equals one of the first nine entries of the table, else 0.
int UnitWordIndex(std::u16string_view word, const TWordTable& table);
// 0..3 for the first power word found inside the word, -1 for none.
int PowerWordIndex(std::u16string_view word);

// The platform's general floating-point format with a decimal comma:
// 15 significant digits, exponent notation ("1E20", "1,5E-5") from 10^15 up
// and below 0.0001.
std::u16string FormatGeneral(long double value);

// A number given as decimal text ('.' or ',' as separator) in words. Text that
// is not a number comes back unchanged; exponent notation comes back as
// digits; a whole part of more than 15 digits is written in digits. `form`
// receives the number form of the whole part's last group.
std::u16string NumberTextToWords(std::u16string_view number,
                                 std::u16string_view gender, int fracDigits,
                                 bool stripZeros, bool fracInWords,
                                 TRangeEnds& form);
// Appends the words of a whole number given as digits, declined to the case,
// each word followed by a blank: the same words as DeclineNumeral of
// NumberTextToWords, made from precomputed declined words. `form` receives
// the number form of the last group.
void AppendDeclinedWholeWords(std::u16string& out, std::u16string_view digits,
                              std::u16string_view gender, TCaseNumber caseNum,
                              TRangeEnds& form);
std::u16string NumberToWords(std::u16string_view gender, int fracDigits,
                             bool stripZeros, long double value,
                             bool fracInWords, TRangeEnds& form);
// A value with "целая" before its fraction: одна целая и пять десятых.
std::u16string FloatToWords(long double value);

// A numeral in words declined to a case (1..6; EDeclenError -1 otherwise),
// as a cardinal or as an ordinal.
std::u16string DeclineNumeral(std::u16string_view numeral, TCaseNumber caseNum,
                              std::u16string_view gender, bool ordinal,
                              bool animate);
// genderRow: 1 м, 2 ж, 3 с.
std::u16string DeclineOrdinal(std::u16string_view numeral, TCaseNumber caseNum,
                              int genderRow, bool animate);

}  // namespace deklin
