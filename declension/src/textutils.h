// Letter classes, syllables and general string operations over UTF-16 text.
// A character is one UTF-16 unit; positions count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deklin {

// ---- Letter sets ----
inline constexpr std::u16string_view kVowels = u"аяиыоуэеёю";
inline constexpr std::u16string_view kAlphabet =
    u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя";
inline constexpr std::u16string_view kSigns = u"ъь";
// Separator that SplitToList puts in place of delimiters.
inline constexpr char16_t kWordSeparator = u'\u2063';
// Blank and tab: the delimiters of name parts.
inline constexpr std::u16string_view kBlankTab = u" \t";

// ---- Case mapping (Latin, Latin-1, Latin Extended-A, Greek, Cyrillic;
// one unit maps to one unit; independent of the process locale) ----
// Russian and ASCII letters are mapped inline; the other scripts out of line.
char16_t ToLowerCharTable(char16_t c);
char16_t ToUpperCharTable(char16_t c);
inline char16_t ToLowerChar(char16_t c) {
  if (c >= 0x0430 && c <= 0x044F) return c;
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c < 0x80)
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return ToLowerCharTable(c);
}
inline char16_t ToUpperChar(char16_t c) {
  if (c >= 0x0410 && c <= 0x042F) return c;
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c < 0x80)
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return ToUpperCharTable(c);
}
std::u16string ToLower(std::u16string_view s);
std::u16string ToUpper(std::u16string_view s);

// A lower-case copy of a word, kept on the stack for ordinary word lengths.
class LowerWord {
 public:
  explicit LowerWord(std::u16string_view s) {
    if (s.size() <= kSmall) {
      for (char16_t c : s) buf_[n_++] = ToLowerChar(c);
    } else {
      big_.reserve(s.size() + 1);
      for (char16_t c : s) big_ += ToLowerChar(c);
    }
  }
  LowerWord(const LowerWord&) = delete;
  LowerWord& operator=(const LowerWord&) = delete;
  std::u16string_view view() const {
    return big_.empty() ? std::u16string_view(buf_, n_) : big_;
  }
  operator std::u16string_view() const { return view(); }
  void push_back(char16_t c) {
    if (big_.empty() && n_ < kSmall) {
      buf_[n_++] = c;
      return;
    }
    if (big_.empty()) big_.assign(buf_, n_);
    big_ += c;
  }

 private:
  static constexpr size_t kSmall = 40;
  char16_t buf_[kSmall];
  size_t n_ = 0;
  std::u16string big_;
};

// Removes blanks and control characters (every unit up to U+0020) at both ends.
std::u16string Trim(std::u16string_view s);
// The same as a view of the given text.
inline std::u16string_view TrimView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= 0x20) ++b;
  while (e > b && s[e - 1] <= 0x20) --e;
  return s.substr(b, e - b);
}
std::u16string TrimLeft(std::u16string_view s);
std::u16string TrimRight(std::u16string_view s);

// ---- Syllables ----
// Number of vowels (ё counts) in the lower-cased word.
int CountVowels(std::u16string_view word);
// '3' vowel, '2' sonorant, '1' other consonant, '^' ъ/ь, '0' anything else
// (including ё and all capitals).
char16_t LetterClass(char16_t letter);
// One class per Cyrillic letter of the lower-cased word (ё read as е); signs
// and non-letters give nothing.
std::u16string WordClasses(std::u16string_view word);
// The lower-cased probe occurs in setText (setText taken as written); an
// empty probe is never found.
bool IsTextIn(std::u16string_view probe, std::u16string_view setText);
bool IsCharIn(char16_t ch, std::u16string_view setText);
// The word with "-" between its syllables; parts of a hyphenated word are
// joined by "--". Every character of the word appears once, in order.
std::u16string SplitSyllables(std::u16string_view word);

// ---- General string operations ----
// Root of the file system: the base of the shared fallback data folder.
std::string SystemDriveRoot();
// Shared fallback data folder: $DEKLIN_DATA_DIR or /var/lib/deklin/, always
// ending in '/'.
std::string DeklinDataDir();
// The trimmed text is a number written the Russian way (decimal comma).
bool IsFloatRu(std::u16string_view text);
// Appends the non-empty, trimmed words of the trimmed text to `list`;
// returns the list's size.
int SplitToList(std::u16string_view text, std::u16string_view delimiters,
                std::vector<std::u16string>& list);
std::vector<std::u16string> SplitWords(std::u16string_view text,
                                       std::u16string_view delimiters);
// The words as SplitToList finds them, as views of the text; at most
// `limit` of them.
void SplitViews(std::u16string_view text, std::u16string_view delimiters,
                std::vector<std::u16string_view>& list,
                size_t limit = SIZE_MAX);
int WordCount(std::u16string_view text, std::u16string_view delimiters);
// N from 1; "" when there are fewer words.
std::u16string WordByIndex(int n, std::u16string_view text,
                           std::u16string_view delimiters);
// Position (from 1) of the first character of the N-th maximal run of
// non-delimiters; 0 when there are fewer.
int WordPosition(int n, std::u16string_view text,
                 std::u16string_view delimiters);
// The N-th field; empty fields count, a trailing delimiter opens no field.
std::u16string ExtractField(int n, std::u16string_view text,
                            std::u16string_view delimiters);
// Words with the first character upper-cased and the rest lower-cased, joined
// by CR LF (keepBreaks) or by single blanks.
std::u16string ProperCaseWords(std::u16string_view text,
                               std::u16string_view delimiters, bool keepBreaks);
// Pads with padChar on the left (side -1) or the right (side 1) up to width.
std::u16string PadText(std::u16string_view text, int width, int side,
                       char16_t padChar);

// ---- Encodings ----
bool IsValidUtf8(std::string_view bytes);
// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Cp1251ToUtf16(std::string_view bytes);
// Characters without a CP1251 code become '?'.
std::string Utf16ToCp1251(std::u16string_view text);
// Text file contents: by byte-order mark (UTF-8, UTF-16 LE/BE); without one,
// UTF-16 when the bytes read as such, else line by line UTF-8 when the line
// reads as UTF-8 (a stray invalid byte becomes U+FFFD), else CP1251. The mark
// is not part of the result, and neither is any zero character.
std::u16string DecodeText(std::string_view bytes);
// Lines split at CR, LF or CR LF; a final line break opens no empty line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// The largest dictionary, catalogue or configuration file that is read.
inline constexpr size_t kMaxTextFileBytes = size_t(16) << 20;

enum class ReadStatus {
  Ok,
  Missing,     // no such file
  Unreadable,  // not a regular file, or reading failed
  TooLarge,    // more than the limit
  Changing     // kept being rewritten while it was read
};

// Reads one whole version of a regular file of at most maxBytes. A file that
// changed while it was read, or only a moment before, is read again once it
// keeps still, so a file being rewritten is read whole or not at all.
// `afterPart`, when given, runs after each part of the file is read.
ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes,
                         std::string& bytes,
                         const std::function<void()>& afterPart = {});
// ReadWholeFile followed by DecodeText.
ReadStatus LoadTextFile(const std::string& path, std::u16string& text,
                        size_t maxBytes = kMaxTextFileBytes);
// A short English description of a failed read, for error messages.
const char* ReadStatusText(ReadStatus status);
// LoadTextFile that only tells whether the file was read.
bool ReadTextFile(const std::string& path, std::u16string& text);
bool FileExists(const std::string& path);  // a regular file (or a link to one)
bool DirExists(const std::string& path);

// ---- Configuration (key=value files standing for the two registry roots) ----
// Machine: $DEKLIN_CONFIG or /etc/deklin/deklin.conf.
// User: $DEKLIN_USER_CONFIG or $XDG_CONFIG_HOME/deklin/deklin.conf
//       (~/.config/deklin/deklin.conf when XDG_CONFIG_HOME is unset).
enum class ConfigRoot { Machine, User };
std::string ConfigPath(ConfigRoot root);
// The values of the file, keys lower-cased; nullopt when the file cannot be
// read (the "key cannot be opened" case). Lines: key=value; blank lines,
// lines starting with '#' or ';' and [section] headers are skipped.
std::optional<std::map<std::u16string, std::u16string>> ReadConfig(
    ConfigRoot root);
// One value (key matched ignoring case); nullopt when the file or the key is missing.
std::optional<std::u16string> ReadConfigValue(ConfigRoot root,
                                              std::u16string_view key);

}  // namespace deklin
