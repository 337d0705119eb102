/*
 * Text helpers under the declension code: table-driven case mapping, Russian syllable splitting,
 * splitting text into words or fields, conversion among UTF-8, UTF-16 and CP1251, a whole-file
 * reader and a key=value configuration reader. A setting travels ReadConfigValue → ReadConfig →
 * ReadTextFile → LoadTextFile → ReadWholeFile, which hands back raw bytes only once the file
 * stayed unchanged while it was read, then DecodeText, which picks the encoding, and SplitLines.
 * SplitSyllables cuts a word at its hyphens and runs SyllableSplitter on each part; the splitter
 * walks the word and the class string from WordClasses side by side. WordByIndex, WordPosition and
 * ExtractField number words and fields from 1.
 */
#include "textutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace deklin {

// ---------------------------------------------------------------- case mapping

char16_t ToLowerCharTable(char16_t c) {
  // ASCII: only A..Z change, by 32; every other unit below 0x80 comes back as is.
  if (c < 0x80)
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0x0410 && c <= 0x042F)
    return static_cast<char16_t>(c + 0x20);  // А..Я
  // The capitals at 0x0400..0x040F sit 0x50 below their small letters, e.g. 0x0401 becomes 0x0451.
  if (c >= 0x0400 && c <= 0x040F)
    return static_cast<char16_t>(c + 0x50);  // Ѐ..Џ, Ё
  // Latin-1 capitals map by +0x20; 0x00D7 is the multiplication sign, not a letter, so it is left
  // out.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
    return static_cast<char16_t>(c + 0x20);
  // In Latin Extended-A capitals and small letters alternate: in the even-upper spans the capital
  // has the even code (0x0100 becomes 0x0101), in the odd-upper spans the odd one (0x0139 becomes
  // 0x013A); 0x0130 and 0x0178 pair outside that pattern and are handled first.
  if (c >= 0x0100 && c <= 0x017F) {
    if (c == 0x0130) return u'i';
    if (c == 0x0178) return 0x00FF;
    const bool evenUpper = (c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
    const bool oddUpper =
        (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (evenUpper && c % 2 == 0) return static_cast<char16_t>(c + 1);
    if (oddUpper && c % 2 == 1) return static_cast<char16_t>(c + 1);
    return c;
  }
  // Greek capitals map by +0x20; 0x03A2 is skipped because no capital has that code.
  if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2)
    return static_cast<char16_t>(c + 0x20);
  // These Cyrillic spans put the capital on the even code; 0x04C1..0x04CE put it on the odd code,
  // and 0x04C0 pairs with 0x04CF.
  if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) ||
      (c >= 0x04D0 && c <= 0x052F))
    return c % 2 == 0 ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x04C1 && c <= 0x04CE)
    return c % 2 == 1 ? static_cast<char16_t>(c + 1) : c;
  if (c == 0x04C0) return 0x04CF;
  return c;
}

// The inverse of ToLowerCharTable, range by range; 0x0131 and the final sigma 0x03C2 have capitals
// outside their spans, so they are tested before the pair rules.
char16_t ToUpperCharTable(char16_t c) {
  if (c < 0x80)
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7)
    return static_cast<char16_t>(c - 0x20);
  if (c == 0x00FF) return 0x0178;
  if (c >= 0x0100 && c <= 0x017F) {
    if (c == 0x0131) return u'I';
    const bool evenUpper = (c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
    const bool oddUpper =
        (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (evenUpper && c % 2 == 1 && c != 0x0131)
      return static_cast<char16_t>(c - 1);
    if (oddUpper && c % 2 == 0) return static_cast<char16_t>(c - 1);
    return c;
  }
  if (c == 0x03C2) return 0x03A3;
  if (c >= 0x03B1 && c <= 0x03CB) return static_cast<char16_t>(c - 0x20);
  if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) ||
      (c >= 0x04D0 && c <= 0x052F))
    return c % 2 == 1 ? static_cast<char16_t>(c - 1) : c;
  if (c >= 0x04C1 && c <= 0x04CE)
    return c % 2 == 0 ? static_cast<char16_t>(c - 1) : c;
  if (c == 0x04CF) return 0x04C0;
  return c;
}

// Works unit by unit on a copy, so the result always has the input's length.
std::u16string ToLower(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r) c = ToLowerChar(c);
  return r;
}

std::u16string ToUpper(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r) c = ToUpperChar(c);
  return r;
}

// Every unit at or below 0x20 counts as blank, control characters included; an all-blank input
// gives an empty string.
std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= 0x20) ++b;
  while (e > b && s[e - 1] <= 0x20) --e;
  return std::u16string(s.substr(b, e - b));
}

std::u16string TrimLeft(std::u16string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= 0x20) ++b;
  return std::u16string(s.substr(b));
}

std::u16string TrimRight(std::u16string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= 0x20) --e;
  return std::u16string(s.substr(0, e));
}

// ------------------------------------------------------------------ syllables

namespace {

bool InSet(char16_t c, std::u16string_view set) {
  return set.find(c) != std::u16string_view::npos;
}

// The syllables of a word without hyphens.
class SyllableSplitter {
 public:
  // The lower-cased copy and the class string are built once; w_ is a view, so the word passed in
  // must outlive the splitter.
  explicit SyllableSplitter(std::u16string_view word)
      : w_(word), lw_(ToLower(word)), cls_(WordClasses(word)) {}

  // The result is the word with "-" at the syllable breaks; at most CountVowels − 1 breaks are
  // made, and each break needs a vowel taken since the previous one.
  std::u16string Run() {
    const int vowels = CountVowels(w_);
    // A word with one vowel or none is a single syllable and comes back unchanged.
    if (vowels < 2) return std::u16string(w_);
    bounds_ = vowels - 1;
    while (lp_ <= len() && !InSet(at(lp_), kAlphabet)) Take();
    const int clen = static_cast<int>(cls_.size());
    // Each pass compares the classes a, b, c of the current letter and the next two; '3' (vowel)
    // ranks above '2' (й л м н р), which ranks above '1' (other letters), and past the end cls
    // gives 0, below all of them. The loop ends once no breaks are left or either position runs
    // off its string.
    while (bounds_ > 0 && lp_ <= len() && cp_ <= clen) {
      const char16_t a = cls(cp_), b = cls(cp_ + 1), c = cls(cp_ + 2);
      // Rising class, such as a consonant before a vowel: the letter stays in the current
      // syllable.
      if (b > a) {
        Take();
        ++cp_;
      } else if (b == a) {
        // Two class-'1' letters: at the word start the first stays with what follows; a doubled
        // letter is split between its copies; otherwise the break comes before the current letter
        // once the syllable holds a vowel.
        if (a == u'1') {
          if (cp_ == 1) {
            Take();
            ++cp_;
          } else if (at(lp_) == at(lp_ + 1)) {
            Take();
            Close();
          } else if (vowelSeen_) {
            Close();
            Take();
          } else {
            Take();
            ++cp_;
          }
        } else if (a == u'2') {
          // Two class-'2' letters break after the first only when the next pair rises; otherwise
          // only the class position moves on.
          if (b < c) {
            Take();
            Close();
          } else {
            ++cp_;
          }
        } else {
          // Two vowels in a row, or two class-'0' characters: the break goes between them.
          Take();
          Close();
        }
      } else {
        // Falling class: the current letter is taken first, then the next letter decides where the
        // break goes.
        Take();
        // A following й joins the current syllable and the break comes after it: "война" gives
        // "вой-на".
        if (at(lp_) == u'й') {
          Take();
          Close();
          ++cp_;
        } else if (c <= b) {
          ++cp_;
        } else if (at(lp_ + 1) == u'ь' && lp_ > 2 &&
                   !InSet(at(lp_ + 2), kVowels) && b != u'1') {
          // A non-'1' letter carrying ь before a non-vowel goes with the current syllable, sign
          // included, since Take swallows the signs after a letter; this needs lp_ > 2.
          Take();
          Close();
          ++cp_;
        } else if (vowelSeen_) {
          Close();
        } else {
          ++cp_;
        }
      }
      // A character outside kAlphabet after the step is copied into the current syllable.
      if (lp_ <= len() && !InSet(at(lp_), kAlphabet)) Take();
    }
    // Whatever the loop did not reach, including everything after the last break, is copied
    // unchanged.
    if (lp_ <= len()) out_.append(w_.substr(lp_ - 1));
    return out_;
  }

 private:
  int len() const { return static_cast<int>(w_.size()); }
  // Lower-cased character at a position from 1; 0 outside the word (0 is in no set).
  char16_t at(int p) const {
    return (p >= 1 && p <= len()) ? lw_[p - 1] : char16_t(0);
  }
  // Class at a position from 1; beyond the end lower than every class.
  char16_t cls(int p) const {
    return (p >= 1 && p <= static_cast<int>(cls_.size())) ? cls_[p - 1]
                                                          : char16_t(0);
  }
  // Copies one character in its original case, notes a vowel, and also swallows the signs that
  // follow, so a sign never starts a syllable; past the end it does nothing.
  void Take() {
    if (lp_ > len()) return;
    out_.push_back(w_[lp_ - 1]);
    if (InSet(at(lp_), kVowels)) vowelSeen_ = true;
    ++lp_;
    while (lp_ <= len() && InSet(at(lp_), kSigns)) {
      out_.push_back(w_[lp_ - 1]);
      ++lp_;
    }
  }
  // A break needs budget left and a vowel in the current syllable; otherwise the call does nothing
  // and cp_ stays put.
  void Close() {
    if (bounds_ > 0 && vowelSeen_) {
      out_.push_back(u'-');
      --bounds_;
      ++cp_;
      vowelSeen_ = false;
    }
  }

  // The word as given; lw_ is its lower-case copy, read through at().
  std::u16string_view w_;
  std::u16string lw_;
  // Classes of letters only, with signs and non-alphabet characters dropped, so cp_ can fall
  // behind lp_.
  std::u16string cls_;
  std::u16string out_;
  // Breaks still allowed; Run starts it at vowels − 1.
  int bounds_ = 0;
  // lp_ indexes w_ from 1 and cp_ indexes cls_ from 1.
  int lp_ = 1;
  int cp_ = 1;
  // Set by Take on a vowel and cleared by Close, so a syllable never closes without a vowel.
  bool vowelSeen_ = false;
};

}  // namespace

// Each unit is lowered before the lookup, so case does not matter.
int CountVowels(std::u16string_view word) {
  int n = 0;
  for (char16_t c : word)
    if (InSet(ToLowerChar(c), kVowels)) ++n;
  return n;
}

// Expects a lower-case letter; capitals, ё (0x0451) and every non-Cyrillic unit fall outside
// 0x0430..0x044F and get '0'.
char16_t LetterClass(char16_t letter) {
  if (letter < 0x0430 || letter > 0x044F) return u'0';
  if (InSet(letter, u"аеиоуыэюя")) return u'3';
  if (InSet(letter, u"йлмнр")) return u'2';
  if (InSet(letter, kSigns)) return u'^';
  return u'1';
}

// Lowers each unit and maps ё to е first, so both get real classes; signs and characters outside
// kAlphabet are dropped, so the class string can be shorter than the word.
std::u16string WordClasses(std::u16string_view word) {
  std::u16string r;
  for (char16_t c : word) {
    c = ToLowerChar(c);
    if (c == u'ё') c = u'е';
    if (!InSet(c, kAlphabet)) continue;
    const char16_t k = LetterClass(c);
    if (k != u'^') r.push_back(k);
  }
  return r;
}

// The lowered probe is searched as a substring of setText, so it also matches inside a longer
// entry or across two neighbouring ones; setText itself is not lowered. An empty probe never
// matches.
bool IsTextIn(std::u16string_view probe, std::u16string_view setText) {
  if (probe.empty()) return false;
  return setText.find(LowerWord(probe).view()) != std::u16string_view::npos;
}

bool IsCharIn(char16_t ch, std::u16string_view setText) {
  return setText.find(ToLowerChar(ch)) != std::u16string_view::npos;
}

// Parts are split independently and joined with "--"; an empty part (leading, trailing or doubled
// hyphen) adds nothing but its "--".
std::u16string SplitSyllables(std::u16string_view word) {
  // The parts of a hyphenated word are split on their own and joined by "--".
  std::u16string out;
  size_t start = 0;
  while (true) {
    const size_t h = word.find(u'-', start);
    const std::u16string_view part = word.substr(
        start,
        h == std::u16string_view::npos ? std::u16string_view::npos : h - start);
    out += SyllableSplitter(part).Run();
    if (h == std::u16string_view::npos) break;
    out += u"--";
    start = h + 1;
  }
  return out;
}

// ------------------------------------------------------------------- strings

std::string SystemDriveRoot() { return "/"; }

std::string DeklinDataDir() {
  const char* env = std::getenv("DEKLIN_DATA_DIR");
  // An unset or empty DEKLIN_DATA_DIR falls back to the default, so dir is never empty and back()
  // has a character to read.
  std::string dir = (env && *env) ? env : SystemDriveRoot() + "var/lib/deklin/";
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

// Blanks are trimmed and only a decimal comma is accepted: "3,14", "-,5" and "1,5E-3" pass, while
// "1.5", "," and "e5" fail.
bool IsFloatRu(std::u16string_view text) {
  const std::u16string t = Trim(text);
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i, ++digits;
  if (i < n && t[i] == u',') {
    ++i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i, ++digits;
  }
  if (digits == 0) return false;
  // An exponent needs at least one digit after its optional sign.
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    size_t exp = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

// kWordSeparator and every unit in delimiters cut the text; pieces are trimmed and empty ones
// dropped, so a run of delimiters counts once. The views point into text, which must outlive list.
// Splitting stops once list holds limit entries, counting those it held before.
void SplitViews(std::u16string_view text, std::u16string_view delimiters,
                std::vector<std::u16string_view>& list, size_t limit) {
  const std::u16string_view t = TrimView(text);
  size_t start = 0;
  // i reaches t.size() so the last piece is flushed at the end.
  for (size_t i = 0; i <= t.size() && list.size() < limit; ++i) {
    if (i == t.size() || t[i] == kWordSeparator || InSet(t[i], delimiters)) {
      const std::u16string_view piece = TrimView(t.substr(start, i - start));
      if (!piece.empty()) list.push_back(piece);
      start = i + 1;
    }
  }
}

// Appends rather than replaces; the count returned includes whatever list held before.
int SplitToList(std::u16string_view text, std::u16string_view delimiters,
                std::vector<std::u16string>& list) {
  std::vector<std::u16string_view> views;
  SplitViews(text, delimiters, views);
  list.reserve(list.size() + views.size());
  for (std::u16string_view v : views) list.emplace_back(v);
  return static_cast<int>(list.size());
}

std::vector<std::u16string> SplitWords(std::u16string_view text,
                                       std::u16string_view delimiters) {
  std::vector<std::u16string> list;
  SplitToList(text, delimiters, list);
  return list;
}

int WordCount(std::u16string_view text, std::u16string_view delimiters) {
  std::vector<std::u16string_view> views;
  SplitViews(text, delimiters, views);
  return static_cast<int>(views.size());
}

std::u16string WordByIndex(int n, std::u16string_view text,
                           std::u16string_view delimiters) {
  // n below 1 or past the last word gives an empty string; splitting stops after n words.
  if (n < 1) return {};
  std::vector<std::u16string_view> words;
  SplitViews(text, delimiters, words, static_cast<size_t>(n));
  if (n > static_cast<int>(words.size())) return {};
  return std::u16string(words[n - 1]);
}

// Only delimiters separate here, not kWordSeparator, and nothing is trimmed; the result is the
// 1-based position of the nth word's first unit, or 0. For "  ab cd" with a blank delimiter and n
// = 2 it is 6.
int WordPosition(int n, std::u16string_view text,
                 std::u16string_view delimiters) {
  int count = 0;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool delim = InSet(text[i], delimiters);
    if (!delim && !inWord && ++count == n) return static_cast<int>(i) + 1;
    inWord = !delim;
  }
  return 0;
}

// Fields are separated by single delimiter units and empty fields keep their number: in "a,,b"
// with "," field 2 is "" and field 3 is "b".
std::u16string ExtractField(int n, std::u16string_view text,
                            std::u16string_view delimiters) {
  if (text.empty() || n < 1) return {};
  size_t start = 0;
  for (int field = 1;; ++field) {
    size_t e = start;
    while (e < text.size() && !InSet(text[e], delimiters)) ++e;
    // e: index of the delimiter, or text.size() when the field runs to the end.
    if (field == n) return std::u16string(text.substr(start, e - start));
    // A delimiter as the last unit, or a field number past the last field, gives an empty string.
    if (e + 1 >= text.size()) return {};
    start = e + 1;
  }
}

std::u16string ProperCaseWords(std::u16string_view text,
                               std::u16string_view delimiters,
                               bool keepBreaks) {
  // SplitWords never yields an empty word, so w[0] always exists.
  const auto words = SplitWords(text, delimiters);
  std::u16string r;
  for (const auto& w : words) {
    if (!r.empty()) r += keepBreaks ? u"\r\n" : u" ";
    r.push_back(ToUpperChar(w[0]));
    r += ToLower(std::u16string_view(w).substr(1));
  }
  // With keepBreaks the words are joined by CR LF and not trimmed; otherwise by one blank.
  return keepBreaks ? r : Trim(r);
}

// side −1 pads on the left, 1 on the right; any other side, a width of zero or below, or a text at
// least width long comes back as is. "7" with width 3, side −1 and '0' gives "007".
std::u16string PadText(std::u16string_view text, int width, int side,
                       char16_t padChar) {
  if ((side != -1 && side != 1) || width <= 0 ||
      text.size() >= static_cast<size_t>(width))
    return std::u16string(text);
  const std::u16string pad(static_cast<size_t>(width) - text.size(), padChar);
  return side == -1 ? pad + std::u16string(text) : std::u16string(text) + pad;
}

// ----------------------------------------------------------------- encodings

namespace {

// Decodes one UTF-8 sequence at i; returns the code point or -1 when invalid
// (then `len` is 1).
long DecodeUtf8At(std::string_view b, size_t i, size_t& len) {
  const auto u = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char c = u(i);
  len = 1;
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 are rejected outright, since they could only start
  // overlong or out-of-range sequences.
  if (c < 0x80) return c;
  size_t need;
  long cp, min;
  if (c >= 0xC2 && c <= 0xDF)
    need = 1, cp = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
    need = 2, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4)
    need = 3, cp = c & 0x07, min = 0x10000;
  else
    return -1;
  // The last continuation byte sits at i + need, so that index must be inside b.
  if (i + need >= b.size()) return -1;
  for (size_t k = 1; k <= need; ++k) {
    if ((u(i + k) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (u(i + k) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the three-byte minimum 0x800), values
  // above 0x10FFFF and surrogate halves.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  len = need + 1;
  return cp;
}

// Code points above the basic plane become a surrogate pair: 0x1F600 gives 0xD83D 0xDE00.
void AppendCodePoint(std::u16string& out, long cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Indexed by byte − 0x80 for bytes 0x80..0xBF; bytes from 0xC0 up are computed, not looked up.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t len;
    if (DecodeUtf8At(bytes, i, len) < 0) return false;
    i += len;
  }
  return true;
}

// Each invalid byte becomes one U+FFFD and decoding resumes at the next byte.
std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t len;
    const long cp = DecodeUtf8At(bytes, i, len);
    AppendCodePoint(out, cp < 0 ? 0xFFFD : cp);
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long cp = text[i];
    // A high surrogate joins a following low one; a half standing alone is written as U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Cp1251ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes 0xC0..0xFF are the 64 letters А..я in order and map by offset to 0x0410..0x044F; only
    // 0x80..0xBF need the table.
    if (c < 0x80)
      out.push_back(c);
    else if (c >= 0xC0)
      out.push_back(static_cast<char16_t>(0x0410 + (c - 0xC0)));
    else
      out.push_back(kCp1251High[c - 0x80]);
  }
  return out;
}

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x0410 && c <= 0x044F) {
      out.push_back(static_cast<char>(0xC0 + (c - 0x0410)));
    } else {
      // Anything outside ASCII, А..я and the table becomes '?', and a surrogate pair becomes two.
      char b = '?';
      for (int k = 0; k < 64; ++k)
        if (kCp1251High[k] == c) {
          b = static_cast<char>(0x80 + k);
          break;
        }
      out.push_back(b);
    }
  }
  return out;
}

namespace {

// A character that text in Russian or a western language holds: tab, line
// breaks, printable ASCII, Latin, Greek, Cyrillic, and the dashes, quotes and
// signs of typed text.
bool PlausibleUnit(char16_t u) {
  if (u == u'\t' || u == u'\n' || u == u'\r') return true;
  if (u >= 0x20 && u <= 0x7E) return true;
  if (u >= 0xA0 && u <= 0x24F) return true;
  if (u >= 0x370 && u <= 0x52F) return true;
  switch (u) {
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2026:
    case 0x20AC:
    case 0x2116:
    case 0x2122:
      return true;
    default:
      return false;
  }
}

// le puts the first byte in the low half; the caller must keep i + 1 inside b.
char16_t Utf16Unit(std::string_view b, size_t i, bool le) {
  const auto u = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
  return le ? static_cast<char16_t>(u(i) | (u(i + 1) << 8))
            : static_cast<char16_t>((u(i) << 8) | u(i + 1));
}

std::u16string DecodeUtf16(std::string_view b, bool le) {
  std::u16string out;
  out.reserve(b.size() / 2);
  // An odd last byte has no partner and is dropped.
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(Utf16Unit(b, i, le));
  return out;
}

// Bytes without a mark that are UTF-16: text never holds the bytes 0 to 8,
// while UTF-16 of Latin and Cyrillic letters is full of them; and at least
// nine characters in ten (zero characters aside) are ones that text holds.
bool LooksLikeUtf16(std::string_view b, bool& le) {
  if (b.size() < 2) return false;
  bool low = false;
  for (char c : b)
    if (static_cast<unsigned char>(c) < 0x09) {
      low = true;
      break;
    }
  // Without a byte below 0x09 the input is taken for 8-bit text at once.
  if (!low) return false;
  size_t total[2] = {0, 0},
         plausible[2] = {0, 0};  // [0] little endian, [1] big endian
  // Both byte orders are scored; zero units are left out of both counts.
  for (int order = 0; order < 2; ++order) {
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
      const char16_t u = Utf16Unit(b, i, order == 0);
      if (u == 0) continue;
      ++total[order];
      if (PlausibleUnit(u)) ++plausible[order];
    }
  }
  // The order with more plausible units wins, little endian on a tie, and must reach nine in ten:
  // of 20 non-zero units, 18 plausible pass (180 ≥ 180) and 17 fail.
  const int best = plausible[1] > plausible[0] ? 1 : 0;
  if (total[best] == 0 || plausible[best] * 10 < total[best] * 9) return false;
  le = best == 0;
  return true;
}

// One line of 8-bit text: UTF-8 when it reads as UTF-8, or when its valid
// multi-byte sequences outnumber its invalid bytes (a stray byte in a UTF-8
// line); otherwise CP1251, where letters seldom form valid sequences.
void AppendEightBitLine(std::u16string& out, std::string_view line) {
  // A plain ASCII line has no invalid bytes and takes the UTF-8 path, which decodes it the same
  // way.
  size_t multi = 0, invalid = 0;
  for (size_t i = 0; i < line.size();) {
    size_t len;
    if (DecodeUtf8At(line, i, len) < 0)
      ++invalid;
    else if (len > 1)
      ++multi;
    i += len;
  }
  // Three valid multi-byte sequences and one invalid byte give UTF-8, the bad byte becoming
  // U+FFFD; one of each gives CP1251.
  out +=
      invalid == 0 || multi > invalid ? Utf8ToUtf16(line) : Cp1251ToUtf16(line);
}

}  // namespace

std::u16string DecodeText(std::string_view bytes) {
  const auto at = [&](size_t k) {
    return static_cast<unsigned char>(bytes[k]);
  };
  std::u16string out;
  bool le = true;
  // FF FE marks little endian and FE FF big endian; the mark itself is not decoded.
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    out = Utf8ToUtf16(bytes.substr(3));
  } else if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) ||
                                   (at(0) == 0xFE && at(1) == 0xFF))) {
    out = DecodeUtf16(bytes.substr(2), at(0) == 0xFF);
  } else if (LooksLikeUtf16(bytes, le)) {
    out = DecodeUtf16(bytes, le);
  } else {
    // Line breaks are the same bytes in both encodings.
    out.reserve(bytes.size());
    // Each line chooses its own encoding, so a file mixing UTF-8 and CP1251 lines decodes both.
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = bytes.size();
      AppendEightBitLine(out, bytes.substr(start, end - start));
      // The break byte is copied as is; CR LF takes two passes with an empty line between them,
      // which appends nothing.
      if (end < bytes.size()) out.push_back(static_cast<char16_t>(at(end)));
      start = end + 1;
    }
  }
  // A zero character would end the text at the callers' side of the exports.
  out.erase(std::remove(out.begin(), out.end(), u'\0'), out.end());
  return out;
}

// CR, LF and CR LF each end one line; a final break adds no empty line, so "a\n" gives one line
// and "a\n\nb" gives three.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

namespace {

// The file as stat sees it: a change of any of these during a read means the
// bytes read may mix two versions.
struct FileVersion {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileVersion&) const = default;
};

// Times are folded into nanoseconds so two stat results compare with ==.
FileVersion VersionOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// CLOCK_REALTIME is the clock file times are stamped with, so NowNs minus the modification time is
// the file's age.
int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A file changed less than this long ago may still be in the middle of being
// written (its time is set when a write begins); it is read once it has kept
// still this long.
constexpr int64_t kSettleNs = 100 * 1000000;
constexpr int kReadAttempts = 8;
// The most asked of one read call; afterPart runs after each chunk.
constexpr size_t kReadPart = 64 * 1024;

// Closes the descriptor when it leaves scope, so every early return releases it; copying is
// disabled so it is closed only once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes,
                         std::string& bytes,
                         const std::function<void()>& afterPart) {
  bytes.clear();
  // An empty path is reported Missing without touching the file system.
  if (path.empty()) return ReadStatus::Missing;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    // Non-blocking: opening a pipe put in the file's place must not hang.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // A missing file, or a path through a non-directory, is Missing; every other open failure is
    // Unreadable.
    if (fd.get() < 0)
      return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
                                                 : ReadStatus::Unreadable;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
      return ReadStatus::Unreadable;
    // Only regular files are read, and a size above maxBytes is refused before reading.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)
      return ReadStatus::TooLarge;
    const FileVersion before = VersionOf(st);
    const int64_t age = NowNs() - before.mtimeNs;
    // A file modified less than kSettleNs ago is not read yet; a modification time in the future
    // counts as settled. With an age of 30 ms it sleeps 70 ms and retries from open.
    if (age >= 0 && age < kSettleNs) {
      // The last attempt does not wait; the loop ends and reports Changing.
      if (attempt + 1 == kReadAttempts) break;
      const int64_t wait = kSettleNs - age;
      timespec ts{static_cast<time_t>(wait / 1000000000),
                  static_cast<long>(wait % 1000000000)};
      // An interrupted nanosleep leaves the remaining time in ts, so the loop sleeps out the rest.
      while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
      }
      continue;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(st.st_size) + 1);
    while (true) {
      // One byte more than the limit allows tells a file that grew past it.
      const size_t have = bytes.size();
      const size_t room = maxBytes - have;
      // bytes.size() never exceeds maxBytes here, so room cannot wrap. Near the limit one byte
      // more than room is asked for: with maxBytes 100 and an empty buffer want is 101, and a
      // 101st byte means the file grew past the limit.
      const size_t want = room >= kReadPart ? kReadPart : room + 1;
      bytes.resize(have + want);
      const ssize_t n = ::read(fd.get(), bytes.data() + have, want);
      // The buffer shrinks back to what read delivered before n is checked, so a failed or short
      // read leaves no stale bytes.
      bytes.resize(have + static_cast<size_t>(n > 0 ? n : 0));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.clear();
        return ReadStatus::Unreadable;
      }
      if (n == 0) break;
      if (bytes.size() > maxBytes) {
        bytes.clear();
        return ReadStatus::TooLarge;
      }
      // afterPart runs once per non-empty chunk, after the size check.
      if (afterPart) afterPart();
    }
    // The second fstat must match the first in device, inode, size and both times, and the byte
    // count must equal the size seen before; otherwise the next attempt reopens the path, so a
    // file replaced under the same name is read afresh.
    if (::fstat(fd.get(), &st) == 0 && VersionOf(st) == before &&
        bytes.size() == static_cast<size_t>(before.size))
      return ReadStatus::Ok;
    // Changed while it was read: the next attempt waits until it keeps still.
  }
  bytes.clear();
  return ReadStatus::Changing;
}

// Bytes are decoded only on Ok; on any other status text keeps its old contents.
ReadStatus LoadTextFile(const std::string& path, std::u16string& text,
                        size_t maxBytes) {
  std::string bytes;
  const ReadStatus status = ReadWholeFile(path, maxBytes, bytes);
  if (status == ReadStatus::Ok) text = DecodeText(bytes);
  return status;
}

const char* ReadStatusText(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok:
      return "read";
    case ReadStatus::Missing:
      return "no such file";
    case ReadStatus::Unreadable:
      return "cannot be read";
    case ReadStatus::TooLarge:
      return "larger than 16 MiB";
    case ReadStatus::Changing:
      return "kept changing while it was read";
  }
  // Reached only for a value outside the named enumerators.
  return "cannot be read";
}

// Drops the reason; LoadTextFile and ReadStatusText keep it.
bool ReadTextFile(const std::string& path, std::u16string& text) {
  return LoadTextFile(path, text) == ReadStatus::Ok;
}

// stat follows symbolic links, so a link to a regular file counts, while a directory or device
// does not.
bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ------------------------------------------------------------- configuration

std::string ConfigPath(ConfigRoot root) {
  const auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  // DEKLIN_CONFIG overrides the fixed machine path; an empty variable counts as unset.
  if (root == ConfigRoot::Machine) {
    const std::string p = env("DEKLIN_CONFIG");
    return p.empty() ? "/etc/deklin/deklin.conf" : p;
  }
  const std::string p = env("DEKLIN_USER_CONFIG");
  if (!p.empty()) return p;
  const std::string xdg = env("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when absolute; otherwise HOME decides.
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/deklin/deklin.conf";
  const std::string home = env("HOME");
  // Without HOME the path is empty, which ReadWholeFile reports as Missing, so ReadConfig gives
  // nullopt.
  if (home.empty()) return {};
  return home + "/.config/deklin/deklin.conf";
}

// nullopt when the file cannot be read for any reason; an empty map for a readable file without
// settings.
std::optional<std::map<std::u16string, std::u16string>> ReadConfig(
    ConfigRoot root) {
  std::u16string text;
  if (!ReadTextFile(ConfigPath(root), text)) return std::nullopt;
  std::map<std::u16string, std::u16string> values;
  for (const auto& raw : SplitLines(text)) {
    const std::u16string line = Trim(raw);
    // Lines starting with # or ; and section lines starting with [ are skipped, so keys from every
    // section land in one map.
    if (line.empty() || line[0] == u'#' || line[0] == u';' || line[0] == u'[')
      continue;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    // Only the first '=' splits, so a value may contain more. "  Mode = fast " gives key "mode"
    // and value "fast"; a later line with the same key replaces the earlier value.
    const std::u16string key =
        ToLower(Trim(std::u16string_view(line).substr(0, eq)));
    if (key.empty()) continue;
    values[key] = Trim(std::u16string_view(line).substr(eq + 1));
  }
  return values;
}

std::optional<std::u16string> ReadConfigValue(ConfigRoot root,
                                              std::u16string_view key) {
  const auto values = ReadConfig(root);
  if (!values) return std::nullopt;
  // The file is read again on every call; the key is trimmed and lowered like the file's keys, so
  // case and blanks do not matter.
  const auto it = values->find(ToLower(Trim(key)));
  if (it == values->end()) return std::nullopt;
  return it->second;
}

}  // namespace deklin
