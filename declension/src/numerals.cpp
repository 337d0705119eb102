/*
 * Turns numbers into Russian words and declines numeral phrases. A number comes in as text or as a
 * long double, which FormatGeneral writes with a comma separator. ParseNumberText splits it into
 * sign, whole part and fraction. AppendWholeWords speaks the whole part in groups of three digits,
 * and the fraction is read as a count over a power-of-ten denominator. AppendCardinalWord inflects
 * one word by its ending; DeclinedWords runs it once over every building block, so
 * AppendDeclinedWholeWords can build declined numbers straight from digits, while DeclineNumeral
 * and DeclineOrdinal re-inflect a phrase already written out. Case numbers index arrays directly
 * and are taken as 1..6; gender rows are 1 masculine, 2 feminine and 3 neuter.
 */
#include "numerals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "textutils.h"

namespace deklin {

namespace {

using Ends6 = std::array<std::u16string_view, 6>;

bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() &&
         s.substr(s.size() - suffix.size()) == suffix;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// s without its last n units (empty when shorter).
std::u16string CutRight(std::u16string_view s, size_t n) {
  return std::u16string(s.substr(0, s.size() > n ? s.size() - n : 0));
}

// Splits on the space character only. Runs of blanks collapse, so the result never holds an empty
// word, and text of blanks alone gives an empty vector.
std::vector<std::u16string> SplitBlanks(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != u' ') ++j;
    if (j > i) words.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// Form 1 picks e1 and form 2 picks e2; any other value, including out-of-range ones, falls to e3.
std::u16string_view FormEnding(TRangeEnds form, std::u16string_view e1,
                               std::u16string_view e2, std::u16string_view e3) {
  return form == 1 ? e1 : form == 2 ? e2 : e3;
}

// A number read from text: sign, digits of the whole part and of the fraction
// (views into the text).
struct NumberText {
  bool minus = false;
  // Set when an exponent part was read; its digits are checked but not kept, because such numbers
  // are returned as written and never spoken.
  bool exponent = false;
  std::u16string_view whole;
  std::u16string_view fraction;
};

// [+|-]digits[,digits][(E|e)[+|-]digits] with at least one mantissa digit.
// Blanks and control characters around the number are ignored; anything
// else is not a number.
bool ParseNumberText(std::u16string_view text, NumberText& out) {
  // The sign is taken before any digit is checked, so a lone "-" or "," still fails at the
  // emptiness test. "12,5e3" sets exponent, and "12abc" fails because parsing must end exactly at
  // the trimmed text's end.
  const std::u16string_view t = TrimView(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
    out.minus = t[i++] == u'-';
  size_t start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  out.whole = t.substr(start, i - start);
  if (i < t.size() && t[i] == u',') {
    start = ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    out.fraction = t.substr(start, i - start);
  }
  if (out.whole.empty() && out.fraction.empty()) return false;
  if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == start) return false;
    out.exponent = true;
  }
  return i == t.size();
}

// An all-zero string such as "000" becomes empty, and callers read that as zero.
std::u16string_view StripLeadingZeros(std::u16string_view digits) {
  size_t i = 0;
  while (i < digits.size() && digits[i] == u'0') ++i;
  return digits.substr(i);
}

std::u16string_view DropRight(std::u16string_view s, size_t n) {
  return s.substr(0, s.size() > n ? s.size() - n : 0);
}

// Appends a stem that loses its last letter outside the nominative and
// accusative; "восемь" becomes восьм- (восьмисот, восьмьюдесятью).
void AppendShortenedStem(std::u16string& out, std::u16string_view stem,
                         std::u16string_view lowerStem, TCaseNumber c) {
  // Example: for "пять" the stem loses one letter to "пят", which with the ending и gives пяти.
  // For "восемь" three letters go and ьм is added: "вос" + "ьм" = восьм.
  if (c == kNominative || c == kAccusative)
    out.append(stem);
  else if (lowerStem == u"восемь")
    out.append(DropRight(stem, 3)).append(u"ьм");
  else
    out.append(DropRight(stem, 1));
}

void AppendCardinalWord(std::u16string& out, std::u16string_view w,
                        TCaseNumber c, int row, bool animate, bool onlyWord,
                        bool afterPowerOrZero = false) {
  const LowerWord lower(w);
  const std::u16string_view lw = lower.view();
  // Index into the six-ending tables; c must be 1..6 or the access is out of range.
  const int k = c - 1;
  const size_t n = w.size();
  auto ends = [&](std::u16string_view s) { return EndsWith(lw, s); };
  // The word without its last `cut` letters, then the ending.
  auto put = [&](size_t cut, std::u16string_view ending) {
    out.append(DropRight(w, cut)).append(ending);
  };

  // "минус" and the conjunction between whole and fraction never inflect, so a whole phrase can be
  // fed through word by word.
  if (lw == u"минус" || lw == u"и") {
    out.append(w);
    return;
  }
  // Checked before the power words, so a fraction word such as десятая is declined as an adjective
  // even if it contains a power root.
  if (ends(u"ая")) {
    static constexpr Ends6 e = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
    put(2, e[k]);
    return;
  }
  if (ends(u"ые") || ends(u"ых")) {
    static constexpr Ends6 e = {u"", u"ых", u"ым", u"", u"ыми", u"ых"};
    // After тысяча, миллион ... and ноль the counted word stays in the
    // genitive plural in every case: нолем целых, тысячей целых.
    if (k == 0 || k == 3 || (afterPowerOrZero && ends(u"ых")))
      out.append(w);
    else
      put(2, e[k]);
    return;
  }
  // Power words rebuild the output from the PowerWords root rather than from w. The paradigm is
  // chosen by the last letter: а for the singular, и for the plural after two to four, and
  // anything else for the genitive plural. A word ending in и therefore gives the bare root in the
  // genitive.
  const int power = PowerWordIndex(lw);
  if (power >= 0) {
    static constexpr Ends6 kThousandA = {u"а", u"и", u"е", u"у", u"ей", u"е"};
    static constexpr Ends6 kThousandI = {u"и", u"", u"ам", u"и", u"ами", u"ах"};
    static constexpr Ends6 kThousands = {u"", u"", u"ам", u"", u"ами", u"ах"};
    static constexpr Ends6 kMillionA = {u"а", u"ов",  u"ам",
                                        u"а", u"ами", u"ах"};
    static constexpr Ends6 kMillionOv = {u"ов", u"ов",  u"ам",
                                         u"ов", u"ами", u"ах"};
    static constexpr Ends6 kMillion = {u"", u"а", u"у", u"", u"ом", u"е"};
    const Ends6* e;
    if (power == 0)
      e = ends(u"а") ? &kThousandA : ends(u"и") ? &kThousandI : &kThousands;
    else
      e = ends(u"а") ? &kMillionA : ends(u"в") ? &kMillionOv : &kMillion;
    out.append(PowerWords[power]).append((*e)[k]);
    return;
  }
  static constexpr Ends6 kFiveEnds = {u"", u"и", u"и", u"", u"ью", u"и"};
  // Traced: пятьсот genitive gives "пят" + "и" + "сот" = пятисот, and instrumental gives "пят" +
  // "ью" + "стами" = пятьюстами. Must come before the "сто" test, which "сот" would not match
  // anyway.
  if (ends(u"сот")) {  // пятьсот .. девятьсот
    static constexpr Ends6 e = {u"сот", u"сот",   u"стам",
                                u"сот", u"стами", u"стах"};
    AppendShortenedStem(out, DropRight(w, 3), DropRight(lw, 3), c);
    out.append(kFiveEnds[k]).append(e[k]);
    return;
  }
  if (ends(u"ста")) {  // триста, четыреста
    static constexpr Ends6 stemEnds = {u"", u"ех", u"ем", u"", u"мя", u"ех"};
    static constexpr Ends6 e = {u"ста", u"сот",   u"стам",
                                u"ста", u"стами", u"стах"};
    // Four letters go, leaving "тр" or "четыр". The linking vowel is then restored by case: тр +
    // ех + сот = трехсот, and четыр + ь + мя + стами = четырьмястами.
    out.append(DropRight(w, 4));
    if (lw == u"триста" || lw == u"четыреста") {
      const bool three = lw == u"триста";
      if (c == kNominative || c == kAccusative)
        out.append(three ? u"и" : u"е");
      else if (c == kInstrumental)
        out.append(three ? u"е" : u"ь");
    }
    out.append(stemEnds[k]).append(e[k]);
    return;
  }
  if (ends(u"сти")) {  // двести
    static constexpr Ends6 stemEnds = {u"е", u"ух", u"ум", u"е", u"умя", u"ух"};
    static constexpr Ends6 e = {u"сти", u"сот",   u"стам",
                                u"сти", u"стами", u"стах"};
    // "двести" loses four letters to "дв": genitive дв + ух + сот = двухсот, nominative дв + е +
    // сти = двести.
    out.append(DropRight(w, 4)).append(stemEnds[k]).append(e[k]);
    return;
  }
  if (ends(u"сто")) {  // сто, девяносто
    // сто and девяносто keep -сто only in the nominative and accusative; every other case takes
    // -ста.
    static constexpr Ends6 e = {u"сто", u"ста", u"ста", u"сто", u"ста", u"ста"};
    put(3, e[k]);
    return;
  }
  if (ends(u"сорок")) {
    static constexpr Ends6 e = {u"", u"а", u"а", u"", u"а", u"а"};
    out.append(w).append(e[k]);
    return;
  }
  // Both halves inflect: пятьдесят genitive is "пят" + "и" + "десят" + "и" = пятидесяти, and
  // восемьдесят instrumental becomes восьмьюдесятью.
  if (ends(u"десят")) {  // пятьдесят .. восемьдесят
    AppendShortenedStem(out, DropRight(w, 5), DropRight(lw, 5), c);
    out.append(kFiveEnds[k]).append(w.substr(n - 5)).append(kFiveEnds[k]);
    return;
  }
  // Digit strings pass through unchanged, since the ordinal and fraction texts may keep numbers in
  // digits.
  if (IsDigits(w)) {
    out.append(w);
    return;
  }

  // One agrees with the requested row, so "один" with row 2 comes out as одна-forms. The output is
  // "од" + "н" + ending, e.g. genitive masculine одного.
  if (lw == u"один") {
    Ends6 e;
    if (row == 2)
      e = {u"а", u"ой", u"ой", u"у", u"ой", u"ой"};
    else
      e = {u"о", u"ого", u"ому", u"о", u"им", u"ом"};
    if (row == 1) e[0] = e[3] = u"";
    // Only the masculine singular has an animate accusative.
    if (animate && row == 1) e[3] = e[1];
    if (row == 1 && (c == kNominative || (c == kAccusative && !animate)))
      out.append(w);
    else
      out.append(DropRight(w, 2)).append(u"н").append(e[k]);  // одн-
    return;
  }

  // Default for soft-sign numerals (пять .. двадцать, тридцать): the last letter becomes и, or ью
  // in the instrumental, giving пяти and пятью.
  Ends6 e = {u"ь", u"и", u"и", u"ь", u"ью", u"и"};
  bool animateAcc = false;
  if (lw == u"одна")
    e = {u"а", u"ой", u"ой", u"у", u"ой", u"ой"};
  else if (lw == u"одно")
    e = {u"о", u"ого", u"ому", u"о", u"им", u"ом"};
  else if (lw == u"ноль")
    e = {u"ь", u"я", u"ю", u"ь", u"ем", u"е"};
  else if (lw == u"две") {
    e = {u"е", u"ух", u"ум", u"е", u"умя", u"ух"};
    animateAcc = true;
  } else if (lw == u"два") {
    e = {u"а", u"ух", u"ум", u"а", u"умя", u"ух"};
    // Row 2 turns два into две in the nominative and accusative, which happens when it counts
    // thousands.
    if (row == 2) e[0] = e[3] = u"е";  // две in the nominative and accusative
    animateAcc = true;
  } else if (lw == u"три") {
    e = {u"и", u"ех", u"ем", u"и", u"емя", u"ех"};
    animateAcc = true;
  } else if (lw == u"четыре") {
    e = {u"е", u"ех", u"ем", u"е", u"ьмя", u"ех"};
    animateAcc = true;
  }
  // The animate accusative (двух, трех) is used only when the numeral is a single word; in
  // compound numbers it stays equal to the nominative.
  if (animateAcc && animate && onlyWord) e[3] = e[1];
  // The ending replaces the last letter; восемь becomes восьм- outside the
  // nominative and accusative.
  if (lw == u"восемь" && c != kNominative && c != kAccusative)
    out.append(DropRight(w, 3)).append(u"ьм").append(e[k]);
  else
    put(1, e[k]);
}

// Declines the blank-separated words of a cardinal, appending each with a blank.
// Next blank-separated word at or after `from`; empty at the end.
std::u16string_view NextWord(std::u16string_view text, size_t& from) {
  while (from < text.size() && text[from] == u' ') ++from;
  // from is left just past the word, so repeated calls walk the text; an empty view means nothing
  // is left.
  const size_t start = from;
  while (from < text.size() && text[from] != u' ') ++from;
  return text.substr(start, from - start);
}

// Declines the blank-separated words of a cardinal, appending each with a blank.
// One and two before a power word agree with it (одной тысячи, двумя
// миллионами) whatever the gender asked for.
void AppendCardinalWords(std::u16string& out, std::u16string_view text,
                         TCaseNumber c, int row, bool animate) {
  size_t pos = 0;
  std::u16string_view word = NextWord(text, pos);
  size_t probe = pos;
  // A second NextWord from a copy of the position tells whether the numeral is one word, without
  // moving the real cursor.
  const bool onlyWord = !word.empty() && NextWord(text, probe).empty();
  bool afterPowerOrZero = false;
  while (!word.empty()) {
    std::u16string_view next = NextWord(text, pos);
    int wordRow = row;
    // Words of at most four letters (one, two and the like) take the gender of a following power
    // word: feminine before the thousands, masculine before higher ones.
    if (!next.empty() && word.size() <= 4) {
      const LowerWord lowerNext(next);
      const int power = PowerWordIndex(lowerNext.view());
      if (power >= 0) wordRow = power == 0 ? 2 : 1;
    }
    AppendCardinalWord(out, word, c, wordRow, animate, onlyWord,
                       afterPowerOrZero);
    out += u' ';
    const LowerWord lowerWord(word);
    // Remembered for the next word only, so a counted word right after тысяча, миллион or ноль
    // stays in the genitive plural.
    afterPowerOrZero =
        lowerWord.view() == u"ноль" || PowerWordIndex(lowerWord.view()) >= 0;
    word = next;
  }
}

// Declined words of the numbers' building blocks, each followed by a blank,
// made once by the word rules above so that both ways of writing a declined
// number agree.
struct DeclinedWords {
  // Indexed [case][digit] with case 1..6, so index 0 is never filled. units skips 1 and 2, whose
  // forms depend on gender and live in the one-two tables.
  std::array<std::array<std::u16string, 10>, 7> hundreds, tens, units;
  // Indexed by units digit + 1, as AppendWholeWords and AppendDeclinedWholeWords both use it.
  std::array<std::array<std::u16string, 11>, 7> teens;
  std::array<std::array<std::array<std::u16string, 3>, 4>, 7>
      lastOneTwo;  // [case][row][digit]
  std::array<std::array<std::u16string, 3>, 7> thousandsOneTwo;  // одна, две
  std::array<std::array<std::u16string, 3>, 7> higherOneTwo;  // один, два
  std::array<std::array<std::array<std::u16string, 4>, 5>, 7>
      powers;  // [case][power][form]
  std::array<std::u16string, 7> zero;

  DeclinedWords() {
    // Built as inanimate, so these tables never give an animate accusative; the words are trimmed
    // first because the spaced tables are joined as they stand elsewhere.
    auto declined = [](std::u16string_view word, TCaseNumber c, int row) {
      std::u16string out;
      AppendCardinalWord(out, TrimView(word), c, row, false, false);
      out += u' ';
      return out;
    };
    for (TCaseNumber c = 1; c <= 6; ++c) {
      for (int d = 1; d <= 9; ++d) {
        hundreds[c][d] = declined(HundredsSpaced[d], c, 1);
        tens[c][d] = declined(TensSpaced[d], c, 1);
        if (d >= 3) units[c][d] = declined(UnitsSpaced[d], c, 1);
      }
      for (int d = 1; d <= 10; ++d)
        teens[c][d] = declined(TeensSpaced[d], c, 1);
      for (int d = 1; d <= 2; ++d) {
        for (int row = 1; row <= 3; ++row)
          lastOneTwo[c][row][d] = declined(GenderWords[row][d], c, row);
        thousandsOneTwo[c][d] = declined(GenderWords[2][d], c, 2);
        higherOneTwo[c][d] = declined(GenderWords[1][d], c, 1);
      }
      // Each power is prebuilt in its three count forms. For thousands, form 1 adds а, form 2 adds
      // и and form 3 adds nothing; for higher powers the endings are none, а and ов. The results
      // are then declined like any written word.
      for (int form = 1; form <= 3; ++form) {
        std::u16string word(PowerWords[0]);
        word += FormEnding(form, u"а", u"и", u"");
        powers[c][1][form] = declined(word, c, 1);
        for (int p = 2; p <= 4; ++p) {
          word.assign(PowerWords[p - 1]);
          word += FormEnding(form, u"", u"а", u"ов");
          powers[c][p][form] = declined(word, c, 1);
        }
      }
      zero[c] = declined(u"ноль", c, 1);
    }
  }
};

// Function-local static: the tables are built on first use and shared by later calls, and the
// language guarantees one thread-safe initialisation.
const DeclinedWords& Declined() {
  static const DeclinedWords words;
  return words;
}

// Adjective endings of an ordinal by its last two letters and gender row.
std::u16string DeclineOrdinalWord(const std::u16string& word, TCaseNumber c,
                                  int row, bool animate) {
  // Words shorter than two letters have no ending to replace and return unchanged.
  if (word.size() < 2) return word;
  const std::u16string own = word.substr(word.size() - 2);
  // A word ending in ий takes the soft paradigm (третий); all others take the hard one (пятый,
  // второй).
  const bool soft = ToLower(own) == u"ий";
  static constexpr std::array<Ends6, 3> kSoft = {{
      {u"ий", u"ьего", u"ьему", u"ьего", u"ьим", u"ьем"},
      {u"ья", u"ьей", u"ьей", u"ью", u"ьей", u"ьей"},
      {u"ье", u"ьего", u"ьему", u"ье", u"ьим", u"ьем"},
  }};
  static constexpr std::array<Ends6, 3> kHard = {{
      {u"", u"ого", u"ому", u"ого", u"ым", u"ом"},
      {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"},
      {u"ое", u"ого", u"ому", u"ое", u"ым", u"ом"},
  }};
  // row must be 1..3; DeclineOrdinal clamps it before calling.
  const Ends6& e = soft ? kSoft[row - 1] : kHard[row - 1];
  int k = c - 1;
  // The accusative equals the nominative except for an animate masculine.
  if (c == kAccusative && row != 2 && !(animate && row == 1)) k = 0;
  std::u16string ending(e[k]);
  // The hard masculine nominative keeps the word's own last two letters, so второй and пятый stay
  // as given.
  if (!soft && row == 1 && k == 0) ending = own;
  // Example: третий dative masculine gives "трет" + "ьему" = третьему, and пятый genitive gives
  // "пят" + "ого" = пятого.
  return CutRight(word, 2) + ending;
}

std::u16string JoinWords(const std::vector<std::u16string>& words, size_t from,
                         size_t to) {
  std::u16string s;
  for (size_t i = from; i < to; ++i) {
    if (!s.empty()) s += u' ';
    s += words[i];
  }
  return s;
}

}  // namespace

// Accepts only a single letter, case-insensitively: м is 1, ж is 2, с is 3, and anything else is
// -1.
int GenderIndex(std::u16string_view gender) {
  if (gender.size() != 1) return -1;
  switch (ToLowerChar(gender[0])) {
    case u'м':
      return 1;
    case u'ж':
      return 2;
    case u'с':
      return 3;
    default:
      return -1;
  }
}

int GenderRow(std::u16string_view gender) {
  const int row = GenderIndex(gender);
  // An unknown or empty gender counts as masculine.
  return row < 0 ? 1 : row;
}

// Gives the count form from the last two digits: 21 gives 1, 23 gives 2, while 25, 20 and every
// teen (tens 1, e.g. 12) give 3.
TRangeEnds NumeralForm(int tens, int units) {
  if (units == 0 || units > 4 || tens == 1) return 3;
  return units == 1 ? 1 : 2;
}

// Only the first nine entries are compared, giving 1..9 and 0 for no match. DeclineOrdinal reads
// the ordinal from entry index-1+9, so tables hold it nine entries on.
int UnitWordIndex(std::u16string_view word, const TWordTable& table) {
  for (int i = 0; i < 9; ++i)
    if (word == table[i]) return i + 1;
  return 0;
}

int PowerWordIndex(std::u16string_view word) {
  if (word.empty()) return -1;
  // Substring search, so inflected forms (тысячами) and derived words that contain a root all
  // match; the first root in table order wins.
  for (int i = 0; i < static_cast<int>(PowerWords.size()); ++i)
    if (word.find(PowerWords[i]) != std::u16string_view::npos) return i;
  return -1;
}

std::u16string FormatGeneral(long double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  char buf[64];
  // Fifteen significant digits in exponent form. snprintf does the rounding, and the rest only
  // moves the decimal point.
  std::snprintf(buf, sizeof buf, "%.14Le", value);
  // buf: [-]d.ddddddddddddddde[+-]xx
  std::string s(buf);
  std::u16string out;
  size_t i = 0;
  if (s[i] == '-') {
    out += u'-';
    ++i;
  }
  std::string digits;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') digits += s[i];
  const int exp = std::atoi(s.c_str() + i + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  auto put = [&](std::string_view d) {
    for (char ch : d) out += static_cast<char16_t>(ch);
  };
  // Example: 1e20 gives digits "1" and exp 20, written as "1E20"; 0.00001 gives exp -5 and is also
  // written with E.
  if (exp >= 15 || exp < -4) {
    put(digits.substr(0, 1));
    if (digits.size() > 1) {
      out += u',';
      put(digits.substr(1));
    }
    out += u'E';
    put(std::to_string(exp));
  } else if (exp >= 0) {
    const size_t wholeLen = static_cast<size_t>(exp) + 1;
    // 100 has digits "1" and exp 2, so wholeLen is 3 and the output is "1" + "00". 1234.5 has
    // digits "12345" and exp 3, so the output is "1234,5".
    if (digits.size() <= wholeLen) {
      put(digits);
      out.append(wholeLen - digits.size(), u'0');
    } else {
      put(digits.substr(0, wholeLen));
      out += u',';
      put(digits.substr(wholeLen));
    }
  } else {
    // 0.001 has exp -3, giving "0," + two zeros + "1" = "0,001".
    out += u"0,";
    out.append(static_cast<size_t>(-exp - 1), u'0');
    put(digits);
  }
  return out;
}

namespace {

// More than fifteen digits have no words above the trillions: they are
// appended as they stand, followed by a blank. False for a shorter number.
bool AppendInDigits(std::u16string& out, std::u16string_view whole,
                    TRangeEnds& form) {
  if (whole.size() <= 15) return false;
  out.append(whole).append(u" ");
  // The length is over fifteen, so at least two digits exist; the count form still comes from
  // them, so the following word agrees.
  form = NumeralForm(whole[whole.size() - 2] - u'0', whole.back() - u'0');
  return true;
}

// Calls group(i, groups, hundreds, tens, units) for each group of three digits
// of a whole number (digits without leading zeros), the highest first, i
// counting from 1.
template <class Group>
void ForEachGroup(std::u16string_view whole, Group group) {
  // Pads the front to a whole group: "12345" gets one virtual zero and gives groups (0,1,2) and
  // (3,4,5). An empty string makes no calls.
  const size_t pad = (3 - whole.size() % 3) % 3;
  const int groups = static_cast<int>((whole.size() + pad) / 3);
  auto digit = [&](size_t pos) {
    return pos < pad ? 0 : whole[pos - pad] - u'0';
  };
  for (int i = 1; i <= groups; ++i) {
    const int h = digit((i - 1) * 3);
    const int t = digit((i - 1) * 3 + 1);
    const int u = digit((i - 1) * 3 + 2);
    group(i, groups, h, t, u);
  }
}

// Appends the words of a whole number (digits without leading zeros), each
// followed by a blank; nothing for zero. `row` is the gender row of the last
// group.
void AppendWholeWords(std::u16string& out, std::u16string_view whole, int row,
                      TRangeEnds& form) {
  // The final form is the one left by the last group, i.e. by the lowest three digits.
  form = 3;
  if (AppendInDigits(out, whole, form)) return;
  ForEachGroup(whole, [&](int i, int groups, int h, int t, int u) {
    out.append(HundredsSpaced[h]);
    if (t == 1) {
      out.append(TeensSpaced[u + 1]);
    } else {
      out.append(TensSpaced[t]);
      if (u == 1 || u == 2) {
        // The group just above the last counts thousands and takes feminine одна and две. The last
        // group takes the requested gender, and higher groups take masculine.
        const int r = i == groups - 1 ? 2 : i == groups ? row : 1;
        out.append(GenderWords[r][u]);
      } else if (u >= 3) {
        out.append(UnitsSpaced[u]);
      }
    }
    form = NumeralForm(t, u);
    // An all-zero group (the middle of 1 000 000 000) adds no power word.
    if (h == 0 && t == 0 && u == 0) return;
    const int power = groups - i;
    if (power == 1) {
      out.append(PowerWords[0]).append(FormEnding(form, u"а ", u"и ", u" "));
    } else if (power >= 2 && power <= 4) {
      out.append(PowerWords[power - 1])
          .append(FormEnding(form, u" ", u"а ", u"ов "));
    }
  });
}

}  // namespace

std::u16string NumberTextToWords(std::u16string_view number,
                                 std::u16string_view gender, int fracDigits,
                                 bool stripZeros, bool fracInWords,
                                 TRangeEnds& form) {
  form = 3;
  std::u16string replaced;
  std::u16string_view text = number;
  // Only the first dot is turned into a comma, so "3.5" parses like "3,5".
  const size_t dot = number.find(u'.');
  if (dot != std::u16string_view::npos) {
    replaced.assign(number);
    replaced[dot] = u',';
    text = replaced;
  }
  NumberText num;
  // Unparsable text comes back as given, and text with an exponent comes back trimmed.
  if (!ParseNumberText(text, num)) return std::u16string(text);
  if (num.exponent) return std::u16string(TrimView(text));

  bool nonZero = false;
  // Used only so that a negative zero such as "-0,00" is not read as "минус".
  for (char16_t ch : num.whole) nonZero = nonZero || ch != u'0';
  for (char16_t ch : num.fraction) nonZero = nonZero || ch != u'0';
  const int row = GenderRow(gender);
  // The clamp keeps the fraction within the fourteen-unit fracBuf below.
  if (fracDigits > 14) fracDigits = 14;
  if (fracDigits < 0) fracDigits = 0;

  std::u16string out;
  out.reserve(160);
  if (num.minus && nonZero) out.append(u"минус ");
  const size_t wordsStart = out.size();
  AppendWholeWords(out, StripLeadingZeros(num.whole), row, form);
  if (out.size() == wordsStart) out.append(u"ноль ");

  // The fraction's digits are cut or padded, never rounded.
  char16_t fracBuf[14];
  const size_t given =
      std::min<size_t>(num.fraction.size(), static_cast<size_t>(fracDigits));
  for (size_t i = 0; i < static_cast<size_t>(fracDigits); ++i)
    fracBuf[i] = i < given ? num.fraction[i] : u'0';
  std::u16string_view frac(fracBuf, static_cast<size_t>(fracDigits));
  int count = fracDigits;
  // Example: "0,05" with three digits first becomes "050". Trailing zeros then go, with count
  // falling from 3 to 2, and the leading zero goes from the digits only, giving "5 сотых".
  if (stripZeros) {
    while (!frac.empty() && frac.back() == u'0') {
      frac.remove_suffix(1);
      --count;
    }
    frac = StripLeadingZeros(frac);
  }
  if (count > 0) {
    const std::u16string_view value = StripLeadingZeros(frac);
    // The count form of the numerator picks the denominator ending: one gives ая, two to four give
    // ые, and any other count, or an all-zero numerator, gives ых.
    const TRangeEnds fracForm =
        value.empty()
            ? 3
            : NumeralForm(value.size() > 1 ? value[value.size() - 2] - u'0' : 0,
                          value.back() - u'0');
    out.append(u"и ");
    if (fracInWords) {  // the numerator in feminine words (одна, две)
      const size_t at = out.size();
      TRangeEnds unused = 3;
      AppendWholeWords(out, value, 2, unused);
      if (out.size() == at) out.append(u"ноль ");
    } else {
      out.append(frac).append(u" ");
    }
    // One digit gives десят and two give сот. From three on, the word is built from a prefix
    // chosen by count % 3, the power root for count / 3, and н.
    if (count / 3 == 0) {
      out.append(count == 1 ? u"десят" : u"сот");
    } else {
      out.append(FractionPrefixes[count % 3])
          .append(PowerWords[count / 3 - 1])
          .append(u"н");
    }
    out.append(FormEnding(fracForm, u"ая", u"ые", u"ых"));
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// Appends to out without clearing it and leaves a trailing blank. Zero, all zeros or an empty
// string give the declined "ноль".
void AppendDeclinedWholeWords(std::u16string& out, std::u16string_view digits,
                              std::u16string_view gender, TCaseNumber caseNum,
                              TRangeEnds& form) {
  CheckCase(caseNum);
  form = 3;
  const DeclinedWords& dw = Declined();
  const int row = GenderRow(gender);
  const std::u16string_view whole = StripLeadingZeros(digits);
  const size_t start = out.size();
  if (!AppendInDigits(out, whole, form)) {
    ForEachGroup(whole, [&](int i, int groups, int h, int t, int u) {
      if (h) out.append(dw.hundreds[caseNum][h]);
      if (t == 1) {
        out.append(dw.teens[caseNum][u + 1]);
      } else {
        if (t) out.append(dw.tens[caseNum][t]);
        if (u == 1 || u == 2) {
          // Same gender choice as AppendWholeWords: feminine for the thousands group, the
          // requested row for the last group, and masculine above.
          out.append(i == groups - 1 ? dw.thousandsOneTwo[caseNum][u]
                     : i == groups   ? dw.lastOneTwo[caseNum][row][u]
                                     : dw.higherOneTwo[caseNum][u]);
        } else if (u >= 3) {
          out.append(dw.units[caseNum][u]);
        }
      }
      form = NumeralForm(t, u);
      if (h == 0 && t == 0 && u == 0) return;
      const int power = groups - i;
      // Groups above the trillions have no power word here; such long numbers are already written
      // in digits by AppendInDigits.
      if (power >= 1 && power <= 4) out.append(dw.powers[caseNum][power][form]);
    });
  }
  if (out.size() == start) out.append(dw.zero[caseNum]);
}

std::u16string NumberToWords(std::u16string_view gender, int fracDigits,
                             bool stripZeros, long double value,
                             bool fracInWords, TRangeEnds& form) {
  // Very large or very small values come back in the E notation of FormatGeneral, because
  // NumberTextToWords does not speak exponents.
  return NumberTextToWords(FormatGeneral(value), gender, fracDigits, stripZeros,
                           fracInWords, form);
}

std::u16string FloatToWords(long double value) {
  const std::u16string text = FormatGeneral(value);
  if (text.find(u'E') != std::u16string::npos) return text;
  const bool hasFraction = text.find(u',') != std::u16string::npos;
  TRangeEnds form = 3;
  // A fraction makes the whole part feminine (одна целая). Fourteen digits with trailing zeros
  // dropped are spoken in words.
  std::u16string words =
      NumberTextToWords(text, hasFraction ? u"ж" : u"м", 14, true, true, form);
  const size_t pos = words.find(u" и ");
  if (pos == std::u16string::npos) return words;
  // The "цел" word goes in after the whole part, with its ending from the whole part's count form:
  // 1,5 gives "одна целая и пять десятых".
  return words.substr(0, pos + 1) + u"цел" +
         std::u16string(FormEnding(form, u"ая", u"ые", u"ых")) + u" и " +
         Trim(std::u16string_view(words).substr(pos + 3));
}

std::u16string DeclineNumeral(std::u16string_view numeral, TCaseNumber caseNum,
                              std::u16string_view gender, bool ordinal,
                              bool animate) {
  CheckCase(caseNum);
  // Text with E or e is returned as it stands, as is empty text.
  if (numeral.empty() ||
      numeral.find_first_of(u"Ee") != std::u16string_view::npos)
    return std::u16string(numeral);
  const int index = GenderIndex(gender);
  // Neuter and feminine keep their rows; an unknown gender is treated as masculine.
  const int row = index == 2 || index == 3 ? index : 1;
  if (ordinal) return DeclineOrdinal(numeral, caseNum, row, animate);

  std::u16string out;
  out.reserve(numeral.size() + 48);
  const size_t pos = numeral.find(u" и ");
  AppendCardinalWords(out, numeral.substr(0, pos), caseNum, row, animate);
  // The fraction part starts at "и", which passes through unchanged, and is always declined as
  // inanimate.
  if (pos != std::u16string_view::npos)  // the fraction, always inanimate
    AppendCardinalWords(out, numeral.substr(pos + 1), caseNum, row, false);
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

std::u16string DeclineOrdinal(std::u16string_view numeral, TCaseNumber caseNum,
                              int genderRow, bool animate) {
  CheckCase(caseNum);
  if (genderRow < 1 || genderRow > 3) genderRow = 1;
  std::u16string_view text = numeral;
  // Only the whole part becomes ordinal; the fraction and a trailing цел- word are dropped.
  const size_t pos = text.find(u" и ");
  if (pos != std::u16string_view::npos) text = text.substr(0, pos);
  std::vector<std::u16string> words = SplitBlanks(text);
  if (!words.empty() && StartsWith(ToLower(words.back()), u"цел"))
    words.pop_back();
  if (words.empty()) return u"";

  const size_t last = words.size() - 1;
  const std::u16string lw = ToLower(words[last]);
  const int power = PowerWordIndex(lw);
  size_t keep = last;  // words kept as written before the ordinal
  std::u16string ordinalWord;
  // A number left in digits is returned as written, since there is no ordinal word to build.
  if (IsDigits(lw)) return JoinWords(words, 0, words.size());
  if (power < 0) {
    std::u16string base = lw;
    // Feminine and neuter forms of one and two are mapped to the masculine, which is how the word
    // tables list them.
    if (base == u"одна" || base == u"одно")
      base = u"один";
    else if (base == u"две")
      base = u"два";
    int idx = 0;
    for (const TWordTable* table : {&UnitWords, &TenWords, &HundredWords}) {
      idx = UnitWordIndex(base, *table);
      if (idx > 0) {
        ordinalWord = std::u16string((*table)[idx - 1 + 9]);
        break;
      }
    }
    // Neither a unit, a ten nor a hundred: ноль has its own ordinal, and any other word loses its
    // last letter and takes ый.
    if (idx == 0) {
      if (base == u"ноль")
        ordinalWord = u"нулевой";
      else
        ordinalWord = CutRight(words[last], 1) + u"ый";
    }
  } else {
    // Compound ordinal: the words since the previous power word, in the
    // genitive, glued to the power word (двухсоттысячный).
    size_t start = last;
    while (start > 0 && PowerWordIndex(ToLower(words[start - 1])) < 0) --start;
    // Words before the previous power word are kept as written; only the words since then are
    // glued into the ordinal.
    keep = start;
    std::u16string glue;
    for (size_t i = start; i < last; ++i) {
      const std::u16string w = ToLower(words[i]);
      if (w == u"одна" || w == u"один" || w == u"одно") {
        // A leading one is dropped (одна тысяча becomes тысячный); elsewhere one is glued as одно.
        if (i != 0) glue += u"одно";
      } else if (EndsWith(w, u"сто")) {
        glue += w;
      } else {
        // Other words go into the genitive, e.g. "двести" becomes двухсот, which gives двухсот-
        // plus the root and ный.
        glue += DeclineNumeral(w == u"две" ? u"два" : w, kGenitive, u"ж", false,
                               false);
      }
    }
    ordinalWord = glue + std::u16string(PowerWords[power]) + u"ный";
  }
  // The result is the kept words, then the declined ordinal. The glued part was lowered, so it
  // loses any capital letters of the input.
  std::u16string out = JoinWords(words, 0, keep);
  if (!out.empty()) out += u' ';
  out += DeclineOrdinalWord(ordinalWord, caseNum, genderRow, animate);
  return out;
}

}  // namespace deklin
