// Numbers and sums in words, declined numerals: through the exported C
// interface of libDeklinUC.so, and the engine's helpers directly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "deklin.h"
#include "deklin_test_support.h"
#include "numerals.h"
#include "textutils.h"

namespace {

using deklin::Utf16ToUtf8;
using deklin::Utf8ToUtf16;

using deklintest::Call;
using deklintest::Result;

// All calls in this file reach the library's exported functions through this accessor; the
// NumeralsApi fixture checks its handle and function pointers before any API test runs.
const deklintest::Exports& Lib() { return deklintest::Exports::Get(); }

// Wraps SumInWords for the table tests. The number goes to UTF-16, and the gender (M, F or N), the
// count of fraction digits kept and the strip and inWords flags go along with it. The function
// expects code 0 and returns the text as UTF-8. The tables show what the flags do: strip drops
// trailing fraction zeros, so "1,05" with 3 digits reads "5 сотых", and inWords writes the kept
// fraction in words instead of digits.
std::string Sum(const std::string& number, int8_t gender, uint8_t fracDigits,
                bool strip = false, bool inWords = false) {
  const std::u16string n = Utf8ToUtf16(number);
  // The bool flags are passed as bytes of 0 or 1, the same form the buffer test uses when it calls
  // the export directly.
  const Result r = Call(Lib().SumInWords, n.c_str(), gender, fracDigits,
                        uint8_t(strip), uint8_t(inWords));
  // EXPECT rather than ASSERT, so a bad code still returns the text and a table loop goes on to
  // its next row; the streamed number names the failing input.
  EXPECT_EQ(r.code, 0) << number;
  return r.text;
}

// Wraps DeclNumeral. caseNum runs from 1 to 6, in the order the forms arrays below show:
// nominative, genitive, dative, accusative, instrumental, prepositional. The gender defaults to
// masculine. The ordinal flag turns the numeral into an ordinal, and the animate flag picks the
// genitive-like accusative where the tables show it.
std::string Decl(const std::string& numeral, int32_t caseNum, int8_t gender = 1,
                 bool ordinal = false, bool animate = false) {
  const std::u16string n = Utf8ToUtf16(numeral);
  const Result r = Call(Lib().DeclNumeral, n.c_str(), caseNum, gender,
                        uint8_t(ordinal), uint8_t(animate));
  EXPECT_EQ(r.code, 0) << numeral;
  return r.text;
}

class NumeralsApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // dlerror() is streamed so that, when the library failed to load, the failure message shows
    // the loader's reason.
    ASSERT_NE(Lib().handle, nullptr) << dlerror();
    ASSERT_NE(Lib().SumInWords, nullptr);
    ASSERT_NE(Lib().NumberToString, nullptr);
    ASSERT_NE(Lib().DoubleToVerbal, nullptr);
    ASSERT_NE(Lib().DeclNumeral, nullptr);
  }
};

// The gender codes the C interface takes. The tables tie them to forms: 1 gives "двадцать один", 0
// gives "двадцать одна", -1 gives "двадцать одно".
constexpr int8_t M = 1, F = 0, N = -1;

// ---------------------------------------------------------------- SumInWords

struct SumCase {
  const char* number;
  int8_t gender;
  // How many fraction digits are kept. Extra digits are cut, never rounded, and short fractions
  // are padded with zeros: "1234,5" with 2 gives "50 сотых".
  uint8_t fracDigits;
  bool strip;
  bool inWords;
  const char* expected;
};

TEST_F(NumeralsApi, SumInWordsTable) {
  // Both ',' and '.' act as the separator, and a lone ",5" reads as zero point five. The
  // denominator word comes from the number of kept digits and agrees with their last digits: "001
  // тысячная", "02 сотые", "00 сотых". At most fourteen fraction digits are kept even when 20 are
  // asked for, which gives "стотриллионные". "-0" loses its sign, while "-0,5" keeps "минус".
  const SumCase cases[] = {
      {"1234,5", M, 2, false, false,
       "одна тысяча двести тридцать четыре и 50 сотых"},
      {"1234.5", M, 2, false, false,
       "одна тысяча двести тридцать четыре и 50 сотых"},
      {"1234,5", M, 2, true, true,
       "одна тысяча двести тридцать четыре и пять десятых"},
      {"0", M, 0, false, false, "ноль"},
      {"-0,5", M, 1, false, false, "минус ноль и 5 десятых"},
      {"-0", M, 0, false, false, "ноль"},
      {"-17", M, 0, false, false, "минус семнадцать"},
      {"21", F, 0, false, false, "двадцать одна"},
      {"21", N, 0, false, false, "двадцать одно"},
      {"21", M, 0, false, false, "двадцать один"},
      {"2", F, 0, false, false, "две"},
      {"2", N, 0, false, false, "два"},
      {"2000", M, 0, false, false, "две тысячи"},
      {"1000000", M, 0, false, false, "один миллион"},
      {"1001", M, 0, false, false, "одна тысяча один"},
      {"5000", M, 0, false, false, "пять тысяч"},
      {"11000", M, 0, false, false, "одиннадцать тысяч"},
      {"21000", M, 0, false, false, "двадцать одна тысяча"},
      {"2000000", M, 0, false, false, "два миллиона"},
      {"5000000000", M, 0, false, false, "пять миллиардов"},
      {"1000000000000", M, 0, false, false, "один триллион"},
      {"1000001", M, 0, false, false, "один миллион один"},
      {"112", M, 0, false, false, "сто двенадцать"},
      {"40", M, 0, false, false, "сорок"},
      {"10", M, 0, false, false, "десять"},
      {"007", M, 0, false, false, "семь"},
      {"999999999999999", M, 0, false, false,
       "девятьсот девяносто девять триллионов девятьсот девяносто девять "
       "миллиардов девятьсот "
       "девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот "
       "девяносто девять"},
      // The fraction is cut, never rounded.
      {"1,5", M, 0, false, false, "один"},
      {"1,99", M, 1, false, false, "один и 9 десятых"},
      {"1,05", M, 3, true, false, "один и 5 сотых"},
      {"1,05", M, 3, true, true, "один и пять сотых"},
      {"1,11", M, 2, false, true, "один и одиннадцать сотых"},
      {"1,21", M, 2, false, true, "один и двадцать одна сотая"},
      {"1,02", M, 2, false, false, "один и 02 сотые"},
      {"1,00", M, 2, false, false, "один и 00 сотых"},
      {"1,00", M, 2, true, false, "один"},
      {"0,001", M, 3, false, false, "ноль и 001 тысячная"},
      {"0,5", M, 4, false, false, "ноль и 5000 десятитысячных"},
      {"0,5", M, 5, false, false, "ноль и 50000 стотысячных"},
      {"0,5", M, 6, false, false, "ноль и 500000 миллионных"},
      {"0,5", M, 9, true, true, "ноль и пять десятых"},
      {"0,12345678901234567", M, 20, false, false,
       "ноль и 12345678901234 стотриллионные"},
      {"0,00000000000001", M, 14, true, true, "ноль и одна стотриллионная"},
      {",5", M, 1, false, false, "ноль и 5 десятых"},
  };
  // int() makes the uint8_t digit count print as a number, not as a character.
  for (const auto& c : cases)
    EXPECT_EQ(Sum(c.number, c.gender, c.fracDigits, c.strip, c.inWords),
              c.expected)
        << c.number << " digits " << int(c.fracDigits);
}

TEST_F(NumeralsApi, SumInWordsGivesBackWhatIsNotAWordableNumber) {
  // Not numbers: unchanged (the first '.' already read as the separator).
  EXPECT_EQ(Sum("abc", M, 2), "abc");
  EXPECT_EQ(Sum("12,3,4", M, 2), "12,3,4");
  // The first '.' has already been turned into ',' when the text is found not to be a number, so
  // the echo differs from the input.
  EXPECT_EQ(Sum("1.2.3", M, 2), "1,2.3");
  EXPECT_EQ(Sum("", M, 2), "");
  EXPECT_EQ(Sum("-", M, 2), "-");
  // An inner blank makes the text a non-number, although leading and trailing blanks are trimmed,
  // as the next test shows.
  EXPECT_EQ(Sum("1 000", M, 0), "1 000");
  // Exponent notation stays in digits.
  EXPECT_EQ(Sum("1E5", M, 0), "1E5");
  EXPECT_EQ(Sum("-1.5E3", M, 0), "-1,5E3");
  EXPECT_EQ(Sum("1e5", M, 0), "1e5");
  // More than fifteen digits: no words above the trillions, so digits.
  EXPECT_EQ(Sum("1000000000000000000", M, 0), "1000000000000000000");
  // A whole part above fifteen digits stays in digits, but the sign and the fraction are still
  // handled around it.
  EXPECT_EQ(Sum("-1234567890123456,25", M, 2),
            "минус 1234567890123456 и 25 сотых");
  // Leading zeros do not count toward the fifteen-digit limit.
  EXPECT_EQ(Sum("0001000", M, 0), "одна тысяча");
}

TEST_F(NumeralsApi, SumInWordsReadsBlanksAndPlusSign) {
  EXPECT_EQ(Sum(" 12 ", M, 0), "двенадцать");
  EXPECT_EQ(Sum("+5", M, 0), "пять");
  EXPECT_EQ(Sum("\t3,25\n", F, 2, false, true), "три и двадцать пять сотых");
}

// The buffer protocol: len comes in as the capacity. For "21" the masculine words need 13
// characters. With a capacity of 4, the call returns -3, writes only the first 4 characters,
// writes no terminator and leaves len as it was. A negative capacity also returns -3 and leaves
// len untouched. A null number gives code 0 and length 0.
TEST_F(NumeralsApi, SumInWordsBufferProtocol) {
  const std::u16string n = u"21";
  char16_t buf[8];
  // Filling with '#' shows which slots the call wrote.
  std::fill(std::begin(buf), std::end(buf), u'#');
  int32_t len = 4;  // "двадцать один" does not fit
  EXPECT_EQ(Lib().SumInWords(n.c_str(), M, 0, 0, 0, buf, &len), -3);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(std::u16string(buf, 4), u"двад");
  EXPECT_EQ(buf[4], u'#');
  len = -1;
  EXPECT_EQ(Lib().SumInWords(n.c_str(), M, 0, 0, 0, buf, &len), -3);
  EXPECT_EQ(len, -1);
  len = 8;
  EXPECT_EQ(Lib().SumInWords(nullptr, M, 0, 0, 0, buf, &len), 0);
  EXPECT_EQ(len, 0);
}

// ------------------------------------------------------------ NumberToString

TEST_F(NumeralsApi, NumberToStringWritesTheValueInTheGeneralFormat) {
  // NumberToString takes a long double. The expected results (the exponent forms, and 0.1 + 0.2
  // reading as three tenths) match the value being written in the general format below and then
  // read like SumInWords input.
  auto words = [](long double v, int8_t g, uint8_t d, bool strip,
                  bool inWords) {
    const Result r =
        Call(Lib().NumberToString, v, g, d, uint8_t(strip), uint8_t(inWords));
    EXPECT_EQ(r.code, 0);
    return r.text;
  };
  EXPECT_EQ(words(1234.5L, M, 2, false, false),
            "одна тысяча двести тридцать четыре и 50 сотых");
  EXPECT_EQ(words(2.5L, F, 1, false, false), "две и 5 десятых");
  // The binary error of 0.1 + 0.2 disappears at fifteen significant digits, so the 2 kept digits
  // are "30", and strip leaves "3".
  EXPECT_EQ(words(0.1L + 0.2L, M, 2, true, true), "ноль и три десятые");
  EXPECT_EQ(words(-3.0L, N, 0, false, false), "минус три");
  EXPECT_EQ(words(1e20L, M, 2, false, false), "1E20");
  EXPECT_EQ(words(0.00001L, M, 2, false, false), "1E-5");
  // 1e15 has sixteen digits, so the general format gives "1E15", and that text is returned
  // unchanged instead of being worded.
  EXPECT_EQ(words(1e15L, M, 0, false, false), "1E15");
  EXPECT_EQ(words(999999999999999.0L, M, 0, false, false)
                .rfind("девятьсот девяносто девять триллионов", 0),
            0u);
}

// FormatGeneral writes fifteen significant digits, rounded (2/3 ends in 7), with ',' as the
// separator and no trailing zeros. It switches to an exponent when the value needs more than
// fifteen integer digits or is below 1e-4: 0.0001 and 0.00012 stay plain, but 0.000012 becomes
// "1,2E-5".
TEST(NumeralsEngine, GeneralFormat) {
  using deklin::FormatGeneral;
  EXPECT_EQ(FormatGeneral(0), u"0");
  EXPECT_EQ(FormatGeneral(1234.5L), u"1234,5");
  EXPECT_EQ(FormatGeneral(-0.25L), u"-0,25");
  EXPECT_EQ(FormatGeneral(0.0001L), u"0,0001");
  EXPECT_EQ(FormatGeneral(0.00012L), u"0,00012");
  EXPECT_EQ(FormatGeneral(0.000012L), u"1,2E-5");
  EXPECT_EQ(FormatGeneral(123456789012345.0L), u"123456789012345");
  EXPECT_EQ(FormatGeneral(1e15L), u"1E15");
  EXPECT_EQ(FormatGeneral(1.5e20L), u"1,5E20");
  EXPECT_EQ(FormatGeneral(1.0L / 3), u"0,333333333333333");
  EXPECT_EQ(FormatGeneral(2.0L / 3), u"0,666666666666667");
  EXPECT_EQ(FormatGeneral(100.0L), u"100");
}

// ------------------------------------------------------------ DoubleToVerbal

TEST_F(NumeralsApi, DoubleToVerbalTable) {
  // DoubleToVerbal puts the whole part in the feminine and adds a form of "целая" that agrees with
  // it (одна целая, две целые, пять целых). It writes the fraction in words, and a value with no
  // fraction comes out as a plain masculine cardinal. Exponent forms come back as digits.
  const std::pair<long double, const char*> cases[] = {
      {1.5L, "одна целая и пять десятых"},
      {2.25L, "две целые и двадцать пять сотых"},
      {3.0L, "три"},
      {21.0L, "двадцать один"},
      {0.5L, "ноль целых и пять десятых"},
      {5.5L, "пять целых и пять десятых"},
      {21.5L, "двадцать одна целая и пять десятых"},
      {0.001L, "ноль целых и одна тысячная"},
      {-1.5L, "минус одна целая и пять десятых"},
      {1e20L, "1E20"},
      {0.00001L, "1E-5"},
  };
  for (const auto& [value, expected] : cases) {
    const Result r = Call(Lib().DoubleToVerbal, value);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, expected) << static_cast<double>(value);
  }
}

// --------------------------------------------------------------- DeclNumeral

struct DeclCase {
  const char* numeral;
  int32_t caseNum;
  int8_t gender;
  bool ordinal;
  bool animate;
  const char* expected;
};

TEST_F(NumeralsApi, DeclNumeralCardinalsInEveryCase) {
  const char* forms[] = {
      "одна тысяча двести тридцать четыре",
      "одной тысячи двухсот тридцати четырех",
      "одной тысяче двумстам тридцати четырем",
      "одну тысячу двести тридцать четыре",
      "одной тысячей двумястами тридцатью четырьмя",
      "одной тысяче двухстах тридцати четырех",
  };
  // forms[0] is the nominative; each case must give forms[c - 1], so the nominative row also
  // checks that case 1 keeps the text as it is.
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(Decl(forms[0], c), forms[c - 1]) << c;

  const char* fives[] = {
      "пятьсот пятьдесят пять",        "пятисот пятидесяти пяти",
      "пятистам пятидесяти пяти",      "пятьсот пятьдесят пять",
      "пятьюстами пятьюдесятью пятью", "пятистах пятидесяти пяти"};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(Decl(fives[0], c), fives[c - 1]) << c;

  // A power word declines together with its count. In the nominative and accusative, "три
  // миллиона" keeps the genitive singular of the power word.
  const char* millions[] = {
      "три миллиона сорок восемь",       "трех миллионов сорока восьми",
      "трем миллионам сорока восьми",    "три миллиона сорок восемь",
      "тремя миллионами сорока восьмью", "трех миллионах сорока восьми"};
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Decl(millions[0], c), millions[c - 1]) << c;
}

TEST_F(NumeralsApi, DeclNumeralTable) {
  // Declension is checked word by word. The animate accusative takes the genitive only for a lone
  // один, два or три; "двадцать два" keeps its nominative form. The gender argument overrides the
  // written gender of "один". Capitals, "минус" and digit fractions are kept, while the fraction's
  // denominator is declined ("50 сотым"). "1E20" and the empty string come back unchanged.
  const DeclCase cases[] = {
      {"двадцать один", 5, M, false, false, "двадцатью одним"},
      {"двадцать один", 4, M, false, true, "двадцать одного"},
      {"двадцать один", 4, M, false, false, "двадцать один"},
      {"восемьсот", 2, M, false, false, "восьмисот"},
      {"восемьсот", 5, M, false, false, "восьмьюстами"},
      {"восемьсот", 4, M, false, false, "восемьсот"},
      {"два", 4, M, false, true, "двух"},
      {"двадцать два", 4, M, false, true, "двадцать два"},
      {"две", 4, F, false, true, "двух"},
      {"три", 4, M, false, true, "трех"},
      {"четыре", 5, M, false, false, "четырьмя"},
      {"триста", 2, M, false, false, "трехсот"},
      {"триста", 5, M, false, false, "тремястами"},
      {"четыреста", 5, M, false, false, "четырьмястами"},
      {"четыреста", 2, M, false, false, "четырехсот"},
      {"двести", 3, M, false, false, "двумстам"},
      {"сто", 2, M, false, false, "ста"},
      {"девяносто", 5, M, false, false, "девяноста"},
      {"сорок", 6, M, false, false, "сорока"},
      {"восемьдесят", 5, M, false, false, "восьмьюдесятью"},
      {"восемь", 2, M, false, false, "восьми"},
      {"одиннадцать", 5, M, false, false, "одиннадцатью"},
      {"ноль", 5, M, false, false, "нолем"},
      {"ноль", 2, M, false, false, "ноля"},
      {"один", 1, N, false, false, "одно"},
      {"один", 2, N, false, false, "одного"},
      {"один", 1, F, false, false, "одна"},
      {"один", 4, F, false, false, "одну"},
      {"одна", 5, F, false, false, "одной"},
      {"одно", 6, N, false, false, "одном"},
      {"один миллион", 5, M, false, false, "одним миллионом"},
      {"пять миллионов", 2, M, false, false, "пяти миллионов"},
      {"две тысячи", 2, M, false, false, "двух тысяч"},
      {"пять тысяч", 3, M, false, false, "пяти тысячам"},
      {"минус пять", 3, M, false, false, "минус пяти"},
      {"Пять", 2, M, false, false, "Пяти"},
      {"одна целая и пять десятых", 2, F, false, false,
       "одной целой и пяти десятых"},
      {"две целые и двадцать пять сотых", 5, F, false, false,
       "двумя целыми и двадцатью пятью сотыми"},
      {"пять и 50 сотых", 3, M, false, false, "пяти и 50 сотым"},
      {"1E20", 2, M, false, false, "1E20"},
      {"", 2, M, false, false, ""},
      // The accusative of the feminine stays inanimate: одну, две.
      {"один", 4, F, false, true, "одну"},
      {"два", 4, F, false, false, "две"},
      // One and two before a power word agree with it.
      {"один миллион", 1, F, false, false, "один миллион"},
      {"два миллиона", 5, F, false, false, "двумя миллионами"},
      {"одна тысяча одна", 3, F, false, false, "одной тысяче одной"},
      {"один миллион один", 1, N, false, false, "один миллион одно"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decl(c.numeral, c.caseNum, c.gender, c.ordinal, c.animate),
              c.expected)
        << c.numeral << " case " << c.caseNum;
}

// Only the last word becomes an ordinal, and the words before it stay cardinal ("сто двадцать
// третьего"). When the last word is a power word, its own group fuses with it into one word built
// on the genitive stems ("двадцатипятитысячный", "стотысячный"), and the lone "одна" before
// "тысяча" is dropped. Earlier groups are kept ("один миллион двухсоттысячный"). A fraction gives
// the ordinal of its whole part.
TEST_F(NumeralsApi, DeclNumeralOrdinals) {
  const DeclCase cases[] = {
      {"сто двадцать три", 2, M, true, false, "сто двадцать третьего"},
      {"один", 1, M, true, false, "первый"},
      {"одна", 2, F, true, false, "первой"},
      {"один", 1, N, true, false, "первое"},
      {"один", 4, M, true, false, "первый"},
      {"один", 4, M, true, true, "первого"},
      {"три", 1, F, true, false, "третья"},
      {"три", 4, F, true, false, "третью"},
      {"три", 5, N, true, false, "третьим"},
      {"три", 4, N, true, true, "третье"},
      {"два", 6, M, true, false, "втором"},
      {"сорок", 1, M, true, false, "сороковой"},
      {"сорок", 5, M, true, false, "сороковым"},
      {"ноль", 1, M, true, false, "нулевой"},
      {"ноль", 1, F, true, false, "нулевая"},
      {"ноль", 4, N, true, false, "нулевое"},
      {"одиннадцать", 1, M, true, false, "одиннадцатый"},
      {"пятьсот", 3, M, true, false, "пятисотому"},
      {"пять", 4, M, true, true, "пятого"},
      {"пять", 4, M, true, false, "пятый"},
      {"две тысячи двадцать пять", 6, M, true, false,
       "две тысячи двадцать пятом"},
      {"две тысячи", 1, M, true, false, "двухтысячный"},
      {"две тысячи", 2, F, true, false, "двухтысячной"},
      {"одна тысяча", 1, M, true, false, "тысячный"},
      {"сто тысяч", 1, M, true, false, "стотысячный"},
      {"девяносто тысяч", 1, M, true, false, "девяностотысячный"},
      {"сорок тысяч", 1, M, true, false, "сорокатысячный"},
      {"двадцать пять тысяч", 1, M, true, false, "двадцатипятитысячный"},
      {"двадцать одна тысяча", 1, M, true, false, "двадцатиоднотысячный"},
      {"три миллиона", 2, M, true, false, "трехмиллионного"},
      {"один миллион двести тысяч", 1, M, true, false,
       "один миллион двухсоттысячный"},
      {"одна целая и пять десятых", 1, M, true, false, "первый"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decl(c.numeral, c.caseNum, c.gender, c.ordinal, c.animate),
              c.expected)
        << c.numeral << " case " << c.caseNum;
}

// A case of 0, 7 or -1 returns -1, sets len to 0 and zeroes every one of the 16 buffer slots,
// which the inner loop checks against the '#' fill.
TEST_F(NumeralsApi, DeclNumeralRejectsACaseOutsideOneToSix) {
  const std::u16string n = u"пять";
  for (int32_t c : {0, 7, -1}) {
    char16_t buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    int32_t len = 16;
    EXPECT_EQ(Lib().DeclNumeral(n.c_str(), c, M, 0, 0, buf, &len), -1) << c;
    EXPECT_EQ(len, 0);
    for (char16_t ch : buf) EXPECT_EQ(ch, 0);
  }
}

// -------------------------------------------------------------- word helpers

TEST(NumeralsEngine, NumeralForm) {
  using deklin::NumeralForm;
  // The arguments act as the tens and units digits: (1, 1) is eleven and gives 3. Form 1 is the
  // singular of "одна тысяча", form 2 the paucal of "две тысячи" (units 2 to 4 outside the teens),
  // and form 3 the plural of "пять тысяч" for 0, for 5 to 9 and for 11 to 19.
  EXPECT_EQ(NumeralForm(0, 1), 1);
  EXPECT_EQ(NumeralForm(2, 1), 1);
  EXPECT_EQ(NumeralForm(1, 1), 3);
  EXPECT_EQ(NumeralForm(0, 2), 2);
  EXPECT_EQ(NumeralForm(3, 4), 2);
  EXPECT_EQ(NumeralForm(1, 4), 3);
  EXPECT_EQ(NumeralForm(0, 0), 3);
  EXPECT_EQ(NumeralForm(0, 5), 3);
  EXPECT_EQ(NumeralForm(9, 9), 3);
}

TEST(NumeralsEngine, GenderAndWordIndexes) {
  // GenderIndex ignores letter case, as "Ж" gives 2, and returns -1 for anything else, including
  // an empty string. GenderRow falls back to 1 for an unknown letter.
  EXPECT_EQ(deklin::GenderIndex(u"м"), 1);
  EXPECT_EQ(deklin::GenderIndex(u"Ж"), 2);
  EXPECT_EQ(deklin::GenderIndex(u"с"), 3);
  EXPECT_EQ(deklin::GenderIndex(u"x"), -1);
  EXPECT_EQ(deklin::GenderIndex(u""), -1);
  EXPECT_EQ(deklin::GenderRow(u"x"), 1);
  EXPECT_EQ(deklin::UnitWordIndex(u"девять", deklin::UnitWords), 9);
  EXPECT_EQ(deklin::UnitWordIndex(u"первый", deklin::UnitWords), 0);
  EXPECT_EQ(deklin::UnitWordIndex(u"сорок", deklin::TenWords), 4);
  // PowerWordIndex matches any inflected form of a power word, counting from thousands at 0 to
  // trillions at 3, and returns -1 for other words.
  EXPECT_EQ(deklin::PowerWordIndex(u"тысячами"), 0);
  EXPECT_EQ(deklin::PowerWordIndex(u"миллиардов"), 2);
  EXPECT_EQ(deklin::PowerWordIndex(u"триллион"), 3);
  EXPECT_EQ(deklin::PowerWordIndex(u"сто"), -1);
  EXPECT_EQ(deklin::PowerWordIndex(u""), -1);
}

// An unknown or empty gender writes the masculine. The form output is the NumeralForm of the
// number: 22 gives 2 and 1 gives 1. With a fraction, the form is that of the whole part, not the
// fraction's.
TEST(NumeralsEngine, UnknownGenderWritesMasculine) {
  int form = 0;
  EXPECT_EQ(deklin::NumberTextToWords(u"22", u"x", 0, false, false, form),
            u"двадцать два");
  EXPECT_EQ(form, 2);
  EXPECT_EQ(deklin::NumberTextToWords(u"1", u"", 0, false, false, form),
            u"один");
  EXPECT_EQ(form, 1);
  EXPECT_EQ(deklin::NumberTextToWords(u"1,5", u"м", 2, false, false, form),
            u"один и 50 сотых");
  EXPECT_EQ(form, 1);  // of the whole part
}

// AppendDeclinedWholeWords builds the declined words straight from the digits. For every gender
// and case, its result must equal the words from NumberTextToWords passed through DeclineNumeral,
// and it must report the same form. The fixed seed 7 keeps the random numbers the same on each
// run.
TEST(NumeralsEngine, DeclinedWholeWordsAgreeWithDecliningTheWords) {
  std::mt19937_64 rng(7);
  // The fixed list covers zero, the one/two gender changes, a teen, powers with counts of one and
  // two, groups of all zeros inside a number, the fifteen-digit maximum and an all-zero "000".
  std::vector<std::u16string> numbers = {u"0",
                                         u"1",
                                         u"2",
                                         u"11",
                                         u"21",
                                         u"100",
                                         u"1000",
                                         u"2000",
                                         u"1001002",
                                         u"21000000001",
                                         u"999999999999999",
                                         u"000"};
  for (int i = 0; i < 300; ++i) {
    // Odd steps draw below a million and even steps below 1e15, so both short numbers and numbers
    // that use every power group are covered.
    const std::string digits =
        std::to_string(rng() % (i % 2 ? 1000000ULL : 1000000000000000ULL));
    numbers.emplace_back(digits.begin(), digits.end());
  }
  for (const auto& n : numbers) {
    for (const char16_t* gender : {u"м", u"ж", u"с"}) {
      int form = 0;
      const std::u16string words =
          deklin::NumberTextToWords(n, gender, 0, false, false, form);
      for (int c = 1; c <= 6; ++c) {
        std::u16string fast;
        int fastForm = 0;
        deklin::AppendDeclinedWholeWords(fast, n, gender, c, fastForm);
        // Trim is applied because the appended text may carry blanks at its ends; the comparison
        // goes through UTF-8 so a failure prints readable text.
        EXPECT_EQ(
            Utf16ToUtf8(deklin::Trim(fast)),
            Utf16ToUtf8(deklin::DeclineNumeral(words, c, gender, false, false)))
            << Utf16ToUtf8(n) << " case " << c;
        EXPECT_EQ(fastForm, form);
      }
    }
  }
}

}  // namespace
