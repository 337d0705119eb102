// Declension of full names: the drivers behind the name exports, initials,
// the "keep unchanged" test and the last-name decliners.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "textutils.h"

// Internal to the library: only the exported C functions are visible.
#pragma GCC visibility push(hidden)

namespace deklin {

struct TEndings;

// The full name in the given case. Sex is "м", "ж", "unknown" or empty (read
// it from the patronymic); throws EDeclenError -1 for a bad case, -2 for a
// sex text it does not know.
std::u16string DeclineFIO(std::u16string_view lastName,
                          std::u16string_view firstName,
                          std::u16string_view middleName, int caseNo,
                          std::u16string_view sex);
// The same for a full name in one string, last name first.
std::u16string DeclineFIOString(std::u16string_view fullName,
                                std::u16string_view sex, int caseNo);
// One or more first names (or initials) followed by a last name.
std::u16string DeclineIF(std::u16string_view firstNames,
                         std::u16string_view lastName, std::u16string_view sex,
                         int caseNo);
std::u16string DeclineIFString(std::u16string_view text,
                               std::u16string_view sex, int caseNo);

// An empty part, a part ending in a dot or a single Cyrillic letter.
bool IsInitial(std::u16string_view part);
// «И.О.» -> «И. О. »: every dot is followed by one blank.
std::u16string SpaceInitials(std::u16string_view text);
// The three parts joined, capitalised and undeclined.
std::u16string JoinUndeclined(std::u16string_view lastName,
                              std::u16string_view firstName,
                              std::u16string_view middleName);
// The sex a first name shows: "м", "ж" or 0 when it does not tell. A name
// in a consonant or in -ль is a man's unless a list says otherwise.
char16_t SexByFirstName(std::u16string_view firstName);
// The sex of a person named without a patronymic, 0 when nothing tells it:
// the first name, unless only the long list of names or a man's ending tells
// it and the last name's ending says otherwise (Мамедова Айтен, Ким Айтен
// and Хабибуллин Ирек).
char16_t SexWithoutPatronymic(std::u16string_view firstName,
                              std::u16string_view lastName);
// The sex a list gives a first name (the word facts, then the list of
// names, or only its common names): "м", "ж", "в" for a name of either sex,
// 0 when it is unlisted.
char16_t ListedFirstNameSex(std::u16string_view firstName,
                            bool commonOnly = false);
char16_t SexByLastName(std::u16string_view lastName);
// A first name of more than one syllable whose ending tells its sex (Олег,
// Ольга): the two words before it are a last name and a first name, never a
// short foreign name.
bool IsTellingFirstName(std::u16string_view firstName);
// True when the name part keeps its form in every case.
bool IsIndeclinable(std::u16string_view word, bool isMale, bool isLastName,
                    bool isFirstPart);

std::u16string DeclineLastNameM(std::u16string_view lastName, int caseNo,
                                bool isFirstPart);
std::u16string DeclineLastNameW(std::u16string_view lastName, int caseNo,
                                bool isFirstPart);

// Small helpers shared by the name decliners and the nominative rules.
namespace fiodetail {

inline constexpr std::u16string_view kConsonants = u"бвгджзйклмнпрстфхцчшщ";
inline constexpr std::u16string_view kVelarsHushers = u"гкхчщжш";
inline constexpr std::u16string_view kHushersTs = u"чщцшж";

// The name without its last `cut` letters, followed by the ending of the case.
std::u16string Apply(std::u16string_view name, size_t cut, const TEndings& e,
                     int caseNo);

// The k-th letter from the end (1 = last), or 0 when the word is shorter.
inline char16_t FromEnd(std::u16string_view w, size_t k) {
  return (k >= 1 && k <= w.size()) ? w[w.size() - k] : char16_t(0);
}
inline bool EndsWith(std::u16string_view w, std::u16string_view tail) {
  return w.size() >= tail.size() && w.substr(w.size() - tail.size()) == tail;
}
inline bool StartsWith(std::u16string_view w, std::u16string_view head) {
  return w.size() >= head.size() && w.substr(0, head.size()) == head;
}
// The last letters of a word against a list of endings.
inline bool EndsWithAny(std::u16string_view w,
                        std::initializer_list<std::u16string_view> tails) {
  for (std::u16string_view t : tails)
    if (EndsWith(w, t)) return true;
  return false;
}
// Vowels of a word already in lower case.
inline int VowelsOfLower(std::u16string_view lw) {
  int n = 0;
  for (char16_t c : lw) n += kVowels.find(c) != std::u16string_view::npos;
  return n;
}

// CapitalizeName, skipped for a part that is already written that way.
std::u16string Capitalized(std::u16string_view s);

// A name part in capitalised form: a view of the given text when it is
// already written so, otherwise a capitalised copy.
class NameText {
 public:
  explicit NameText(std::u16string_view s);
  NameText(const NameText&) = delete;
  NameText& operator=(const NameText&) = delete;
  std::u16string_view view() const { return view_; }
  std::u16string str() const { return std::u16string(view_); }
  void assign(std::u16string s) {
    own_ = std::move(s);
    view_ = own_;
  }
  void push_back(char16_t c) {
    if (view_.data() != own_.data()) own_.assign(view_);
    own_ += c;
    view_ = own_;
  }

 private:
  std::u16string own_;
  std::u16string_view view_;
};
// IsIndeclinable with the lower-case form of the word already at hand.
bool IsIndeclinableLower(std::u16string_view word, std::u16string_view lw,
                         bool isMale, bool isLastName, bool isFirstPart);

// Exception dictionary look-ups; without a dictionary nothing is listed.
bool Listed(std::u16string_view word, std::u16string_view section);
int Stress(std::u16string_view word);
// The parallel form of a first name, or empty when the dictionary has none.
std::u16string ParallelForm(std::u16string_view name);

// A name written in quotes («Романов», or Романов» when the opening quote
// went with the whole full name): true with the quotes before and after it
// and the name inside them.
struct TQuoted {
  std::u16string_view open, inner, close;
  template <class F>
  std::u16string Around(F&& f) const {
    std::u16string r(open);
    r += f(inner);
    r += close;
    return r;
  }
};
bool SplitQuotes(std::u16string_view name, TQuoted& out);

// "оглы" / "кызы", whatever their capitals.
bool IsParticle(std::u16string_view word);
// Writes every separate оглы/кызы of the text in lower case, and "ибн"
// inside a name.
// Only the words that start at `from` or later are changed: a last name is
// never written in lower case.
std::u16string LowerParticles(std::u16string text, size_t from = 0);
// A last name of a name and a particle ("Мамед-оглы"), undeclined.
std::u16string ParticlePairName(std::u16string_view left,
                                std::u16string_view right);
// A hyphenated name read half by half from the left. The rest after each
// hyphen is a name of its own; this tells, in one pass over the whole name,
// whether such a rest is a Turkic "Мамед-оглы" (two parts, one of them the
// particle), which stays as written.
class HyphenTail {
 public:
  explicit HyphenTail(std::u16string_view name);
  // The text from `from` (0, or just after a hyphen) holds "оглы"/"кызы"
  // and exactly two parts.
  bool IsParticlePair(size_t from) const;

 private:
  size_t lastParticle_ = std::u16string_view::npos;
  std::vector<size_t> starts_;  // where each non-blank part starts
};

// The short-foreign-name test, which never takes an initial for a name part.
bool IsForeignName(std::u16string_view a, std::u16string_view b,
                   std::u16string_view c);

}  // namespace fiodetail
}  // namespace deklin

#pragma GCC visibility pop
