#include "numerals.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "textutils.h"

namespace deklin {

namespace {

using Ends6 = std::array<std::u16string_view, 6>;

bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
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

std::u16string_view FormEnding(TRangeEnds form, std::u16string_view e1, std::u16string_view e2,
                               std::u16string_view e3) {
  return form == 1 ? e1 : form == 2 ? e2 : e3;
}

// A number read from text: sign, digits of the whole part and of the fraction.
struct NumberText {
  bool minus = false;
  bool exponent = false;
  std::u16string whole;
  std::u16string fraction;
};

// [+|-]digits[,digits][(E|e)[+|-]digits] with at least one mantissa digit.
// Blanks and control characters around the number are ignored; anything
// else is not a number.
bool ParseNumberText(std::u16string_view text, NumberText& out) {
  const std::u16string t = Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out.minus = t[i++] == u'-';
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

std::u16string StripLeadingZeros(std::u16string_view digits) {
  size_t i = 0;
  while (i < digits.size() && digits[i] == u'0') ++i;
  return std::u16string(digits.substr(i));
}

// "восемь" loses more than its last letter before an ending (восьми, восьмью).
std::u16string StemBeforeEnding(std::u16string_view stem, TCaseNumber c) {
  if (c == kNominative || c == kAccusative) return std::u16string(stem);
  if (ToLower(stem) == u"восемь") return CutRight(stem, 3) + u"ьм";
  return CutRight(stem, 1);
}

std::u16string DeclineCardinalWord(const std::u16string& w, TCaseNumber c, int row, bool animate,
                                   bool onlyWord) {
  const std::u16string lw = ToLower(w);
  const int k = c - 1;
  auto ends = [&](std::u16string_view s) { return EndsWith(lw, s); };

  if (lw == u"минус" || lw == u"и") return w;
  if (ends(u"ая")) {
    static constexpr Ends6 e = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
    return CutRight(w, 2) + std::u16string(e[k]);
  }
  if (ends(u"ые") || ends(u"ых")) {
    const std::u16string own = w.substr(w.size() - 2);
    static constexpr Ends6 e = {u"", u"ых", u"ым", u"", u"ыми", u"ых"};
    return CutRight(w, 2) + (k == 0 || k == 3 ? own : std::u16string(e[k]));
  }
  const int power = PowerWordIndex(lw);
  if (power >= 0) {
    Ends6 e;
    if (power == 0) {
      if (ends(u"а")) e = {u"а", u"и", u"е", u"у", u"ей", u"е"};
      else if (ends(u"и")) e = {u"и", u"", u"ам", u"и", u"ами", u"ах"};
      else e = {u"", u"", u"ам", u"", u"ами", u"ах"};
    } else {
      if (ends(u"а")) e = {u"а", u"ов", u"ам", u"а", u"ами", u"ах"};
      else if (ends(u"в")) e = {u"ов", u"ов", u"ам", u"ов", u"ами", u"ах"};
      else e = {u"", u"а", u"у", u"", u"ом", u"е"};
    }
    return std::u16string(PowerWords[power]) + std::u16string(e[k]);
  }
  static constexpr Ends6 kFiveEnds = {u"", u"и", u"и", u"", u"ью", u"и"};
  if (ends(u"сот")) {  // пятьсот .. девятьсот
    static constexpr Ends6 e = {u"сот", u"сот", u"стам", u"сот", u"стами", u"стах"};
    return StemBeforeEnding(CutRight(w, 3), c) + std::u16string(kFiveEnds[k]) +
           std::u16string(e[k]);
  }
  if (ends(u"ста")) {  // триста, четыреста
    static constexpr Ends6 stemEnds = {u"", u"ех", u"ем", u"", u"мя", u"ех"};
    static constexpr Ends6 e = {u"ста", u"сот", u"стам", u"ста", u"стами", u"стах"};
    std::u16string stem = CutRight(w, 4);
    if (lw == u"триста" || lw == u"четыреста") {
      const bool three = lw == u"триста";
      if (c == kNominative || c == kAccusative) stem += three ? u"и" : u"е";
      else if (c == kInstrumental) stem += three ? u"е" : u"ь";
    }
    return stem + std::u16string(stemEnds[k]) + std::u16string(e[k]);
  }
  if (ends(u"сти")) {  // двести
    static constexpr Ends6 stemEnds = {u"е", u"ух", u"ум", u"е", u"умя", u"ух"};
    static constexpr Ends6 e = {u"сти", u"сот", u"стам", u"сти", u"стами", u"стах"};
    return CutRight(w, 4) + std::u16string(stemEnds[k]) + std::u16string(e[k]);
  }
  if (ends(u"сто")) {  // сто, девяносто
    static constexpr Ends6 e = {u"сто", u"ста", u"ста", u"сто", u"ста", u"ста"};
    return CutRight(w, 3) + std::u16string(e[k]);
  }
  if (ends(u"сорок")) {
    static constexpr Ends6 e = {u"", u"а", u"а", u"", u"а", u"а"};
    return w + std::u16string(e[k]);
  }
  if (ends(u"десят")) {  // пятьдесят .. восемьдесят
    return StemBeforeEnding(CutRight(w, 5), c) + std::u16string(kFiveEnds[k]) +
           w.substr(w.size() - 5) + std::u16string(kFiveEnds[k]);
  }
  if (IsDigits(w)) return w;

  if (lw == u"один") {
    Ends6 e;
    if (row == 2) e = {u"а", u"ой", u"ой", u"у", u"ой", u"ой"};
    else e = {u"о", u"ого", u"ому", u"о", u"им", u"ом"};
    if (row == 1) e[0] = e[3] = u"";
    // Only the masculine singular has an animate accusative.
    if (animate && row == 1) e[3] = e[1];
    if (row == 1 && (c == kNominative || (c == kAccusative && !animate))) return w;
    return CutRight(w, 2) + u"н" + std::u16string(e[k]);  // одн-
  }

  Ends6 e = {u"ь", u"и", u"и", u"ь", u"ью", u"и"};
  bool animateAcc = false;
  if (lw == u"одна") e = {u"а", u"ой", u"ой", u"у", u"ой", u"ой"};
  else if (lw == u"одно") e = {u"о", u"ого", u"ому", u"о", u"им", u"ом"};
  else if (lw == u"ноль") e = {u"ь", u"я", u"ю", u"ь", u"ем", u"е"};
  else if (lw == u"две") {
    e = {u"е", u"ух", u"ум", u"е", u"умя", u"ух"};
    animateAcc = true;
  } else if (lw == u"два") {
    e = {u"а", u"ух", u"ум", u"а", u"умя", u"ух"};
    if (row == 2) e[0] = e[3] = u"е";  // две in the nominative and accusative
    animateAcc = true;
  } else if (lw == u"три") {
    e = {u"и", u"ех", u"ем", u"и", u"емя", u"ех"};
    animateAcc = true;
  } else if (lw == u"четыре") {
    e = {u"е", u"ех", u"ем", u"е", u"ьмя", u"ех"};
    animateAcc = true;
  }
  if (animateAcc && animate && onlyWord) e[3] = e[1];
  // The ending replaces the last letter; восемь becomes восьм- outside the
  // nominative and accusative.
  if (lw == u"восемь" && c != kNominative && c != kAccusative)
    return CutRight(w, 3) + u"ьм" + std::u16string(e[k]);
  return CutRight(w, 1) + std::u16string(e[k]);
}

// Adjective endings of an ordinal by its last two letters and gender row.
std::u16string DeclineOrdinalWord(const std::u16string& word, TCaseNumber c, int row,
                                  bool animate) {
  if (word.size() < 2) return word;
  const std::u16string own = word.substr(word.size() - 2);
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
  const Ends6& e = soft ? kSoft[row - 1] : kHard[row - 1];
  int k = c - 1;
  // The accusative equals the nominative except for an animate masculine.
  if (c == kAccusative && row != 2 && !(animate && row == 1)) k = 0;
  std::u16string ending(e[k]);
  if (!soft && row == 1 && k == 0) ending = own;
  return CutRight(word, 2) + ending;
}

std::u16string JoinWords(const std::vector<std::u16string>& words, size_t from, size_t to) {
  std::u16string s;
  for (size_t i = from; i < to; ++i) {
    if (!s.empty()) s += u' ';
    s += words[i];
  }
  return s;
}

} // namespace

int GenderIndex(std::u16string_view gender) {
  const std::u16string g = ToLower(gender);
  if (g == u"м") return 1;
  if (g == u"ж") return 2;
  if (g == u"с") return 3;
  return -1;
}

int GenderRow(std::u16string_view gender) {
  const int row = GenderIndex(gender);
  return row < 0 ? 1 : row;
}

TRangeEnds NumeralForm(int tens, int units) {
  if (units == 0 || units > 4 || tens == 1) return 3;
  return units == 1 ? 1 : 2;
}

int UnitWordIndex(std::u16string_view word, const TWordTable& table) {
  for (int i = 0; i < 9; ++i)
    if (word == table[i]) return i + 1;
  return 0;
}

int PowerWordIndex(std::u16string_view word) {
  if (word.empty()) return -1;
  for (int i = 0; i < static_cast<int>(PowerWords.size()); ++i)
    if (word.find(PowerWords[i]) != std::u16string_view::npos) return i;
  return -1;
}

std::u16string FormatGeneral(long double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  char buf[64];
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
    if (digits.size() <= wholeLen) {
      put(digits);
      out.append(wholeLen - digits.size(), u'0');
    } else {
      put(digits.substr(0, wholeLen));
      out += u',';
      put(digits.substr(wholeLen));
    }
  } else {
    out += u"0,";
    out.append(static_cast<size_t>(-exp - 1), u'0');
    put(digits);
  }
  return out;
}

std::u16string NumberTextToWords(std::u16string_view number, std::u16string_view gender,
                                 int fracDigits, bool stripZeros, bool fracInWords,
                                 TRangeEnds& form) {
  std::u16string text(number);
  const size_t dot = text.find(u'.');
  if (dot != std::u16string::npos) text[dot] = u',';
  form = 3;
  NumberText num;
  if (!ParseNumberText(text, num)) return text;
  if (num.exponent) return Trim(text);

  bool nonZero = false;
  for (char16_t ch : num.whole + num.fraction) nonZero = nonZero || ch != u'0';
  const std::u16string_view sign = num.minus && nonZero ? u"минус " : u"";
  const int row = GenderRow(gender);
  if (fracDigits > 14) fracDigits = 14;
  if (fracDigits < 0) fracDigits = 0;

  std::u16string words;
  std::u16string whole = StripLeadingZeros(num.whole);
  if (whole.size() > 15) {
    // No power word above the trillions: such a whole part stays in digits.
    words = whole + u' ';
    form = NumeralForm(whole[whole.size() - 2] - u'0', whole.back() - u'0');
  } else {
    whole.insert(0, (3 - whole.size() % 3) % 3, u'0');
    const int groups = static_cast<int>(whole.size() / 3);
    for (int i = 1; i <= groups; ++i) {
      const int h = whole[(i - 1) * 3] - u'0';
      const int t = whole[(i - 1) * 3 + 1] - u'0';
      const int u = whole[(i - 1) * 3 + 2] - u'0';
      words += HundredsSpaced[h];
      if (t == 1) {
        words += TeensSpaced[u + 1];
      } else {
        words += TensSpaced[t];
        if (u == 1 || u == 2) {
          const int r = i == groups - 1 ? 2 : i == groups ? row : 1;
          words += GenderWords[r][u];
        } else if (u >= 3) {
          words += UnitsSpaced[u];
        }
      }
      form = NumeralForm(t, u);
      const bool present = h != 0 || t != 0 || u != 0;
      if (!present) continue;
      const int power = groups - i;
      if (power == 1) {
        words += PowerWords[0];
        words += FormEnding(form, u"а ", u"и ", u" ");
      } else if (power >= 2 && power <= 4) {
        words += PowerWords[power - 1];
        words += FormEnding(form, u" ", u"а ", u"ов ");
      }
    }
  }
  if (Trim(words).empty()) words = u"ноль ";

  std::u16string frac = num.fraction;
  if (static_cast<int>(frac.size()) > fracDigits) frac.resize(fracDigits);
  else frac.append(fracDigits - frac.size(), u'0');
  int count = fracDigits;
  if (stripZeros) {
    while (!frac.empty() && frac.back() == u'0') {
      frac.pop_back();
      --count;
    }
    frac = StripLeadingZeros(frac);
  }
  if (count > 0) {
    const std::u16string value = StripLeadingZeros(frac);
    TRangeEnds fracForm = 3;
    const std::u16string numerator =
        NumberTextToWords(value.empty() ? u"0" : value, u"ж", 0, true, false, fracForm);
    std::u16string stem;
    if (count / 3 == 0) {
      stem = count == 1 ? u"десят" : u"сот";
    } else {
      stem = std::u16string(FractionPrefixes[count % 3]) +
             std::u16string(PowerWords[count / 3 - 1]) + u"н";
    }
    words += u"и ";
    words += fracInWords ? numerator : frac;
    words += u' ';
    words += stem;
    words += FormEnding(fracForm, u"ая", u"ые", u"ых");
  }
  return std::u16string(sign) + Trim(words);
}

std::u16string NumberToWords(std::u16string_view gender, int fracDigits, bool stripZeros,
                             long double value, bool fracInWords, TRangeEnds& form) {
  return NumberTextToWords(FormatGeneral(value), gender, fracDigits, stripZeros, fracInWords,
                           form);
}

std::u16string FloatToWords(long double value) {
  const std::u16string text = FormatGeneral(value);
  if (text.find(u'E') != std::u16string::npos) return text;
  const bool hasFraction = text.find(u',') != std::u16string::npos;
  TRangeEnds form = 3;
  std::u16string words =
      NumberTextToWords(text, hasFraction ? u"ж" : u"м", 14, true, true, form);
  const size_t pos = words.find(u" и ");
  if (pos == std::u16string::npos) return words;
  return words.substr(0, pos + 1) + u"цел" +
         std::u16string(FormEnding(form, u"ая", u"ые", u"ых")) + u" и " +
         Trim(std::u16string_view(words).substr(pos + 3));
}

std::u16string DeclineNumeral(std::u16string_view numeral, TCaseNumber caseNum,
                              std::u16string_view gender, bool ordinal, bool animate) {
  CheckCase(caseNum);
  std::u16string text(numeral);
  if (text.empty() || text.find_first_of(u"Ee") != std::u16string::npos) return text;
  const std::u16string g = ToLower(gender);
  const int row = g == u"ж" ? 2 : g == u"с" ? 3 : 1;
  if (ordinal) return DeclineOrdinal(text, caseNum, row, animate);

  std::u16string fraction;
  const size_t pos = text.find(u" и ");
  if (pos != std::u16string::npos) {
    fraction = DeclineNumeral(std::u16string_view(text).substr(pos + 1), caseNum, gender, false,
                              false);
    text.resize(pos);
  }
  const std::vector<std::u16string> words = SplitBlanks(text);
  std::u16string out;
  for (const auto& w : words) {
    out += DeclineCardinalWord(w, caseNum, row, animate, words.size() == 1);
    out += u' ';
  }
  out += fraction;
  return Trim(out);
}

std::u16string DeclineOrdinal(std::u16string_view numeral, TCaseNumber caseNum, int genderRow,
                              bool animate) {
  CheckCase(caseNum);
  if (genderRow < 1 || genderRow > 3) genderRow = 1;
  std::u16string_view text = numeral;
  const size_t pos = text.find(u" и ");
  if (pos != std::u16string_view::npos) text = text.substr(0, pos);
  std::vector<std::u16string> words = SplitBlanks(text);
  if (!words.empty() && StartsWith(ToLower(words.back()), u"цел")) words.pop_back();
  if (words.empty()) return u"";

  const size_t last = words.size() - 1;
  const std::u16string lw = ToLower(words[last]);
  const int power = PowerWordIndex(lw);
  size_t keep = last;  // words kept as written before the ordinal
  std::u16string ordinalWord;
  if (IsDigits(lw)) return JoinWords(words, 0, words.size());
  if (power < 0) {
    std::u16string base = lw;
    if (base == u"одна" || base == u"одно") base = u"один";
    else if (base == u"две") base = u"два";
    int idx = 0;
    for (const TWordTable* table : {&UnitWords, &TenWords, &HundredWords}) {
      idx = UnitWordIndex(base, *table);
      if (idx > 0) {
        ordinalWord = std::u16string((*table)[idx - 1 + 9]);
        break;
      }
    }
    if (idx == 0) {
      if (base == u"ноль") ordinalWord = u"нулевой";
      else ordinalWord = CutRight(words[last], 1) + u"ый";
    }
  } else {
    // Compound ordinal: the words since the previous power word, in the
    // genitive, glued to the power word (двухсоттысячный).
    size_t start = last;
    while (start > 0 && PowerWordIndex(ToLower(words[start - 1])) < 0) --start;
    keep = start;
    std::u16string glue;
    for (size_t i = start; i < last; ++i) {
      const std::u16string w = ToLower(words[i]);
      if (w == u"одна" || w == u"один" || w == u"одно") {
        if (i != 0) glue += u"одно";
      } else if (EndsWith(w, u"сто")) {
        glue += w;
      } else {
        glue += DeclineNumeral(w == u"две" ? u"два" : w, kGenitive, u"ж", false, false);
      }
    }
    ordinalWord = glue + std::u16string(PowerWords[power]) + u"ный";
  }
  std::u16string out = JoinWords(words, 0, keep);
  if (!out.empty()) out += u' ';
  out += DeclineOrdinalWord(ordinalWord, caseNum, genderRow, animate);
  return out;
}

} // namespace deklin
