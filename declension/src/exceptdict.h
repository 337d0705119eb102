// The exception dictionary "except.dic": words that break the general rules.
//
// Look-ups work on an immutable snapshot of the sections, so a reload in one
// thread never frees data that another thread is reading.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common.h"

namespace deklin {

// Section names used by the engines (headers must spell them this way).
namespace sect {
inline constexpr std::u16string_view Accent = u"Accent";
inline constexpr std::u16string_view FirstPartLastName = u"FirstPartLastName";
inline constexpr std::u16string_view BaseNonRussian = u"BaseNonRussian";
inline constexpr std::u16string_view LastName = u"LastName";
inline constexpr std::u16string_view LastNameW = u"LastNameW";
inline constexpr std::u16string_view FirstNameM = u"FirstNameM";
inline constexpr std::u16string_view FirstNameW = u"FirstNameW";
inline constexpr std::u16string_view NonLeaveVocalic = u"NonLeaveVocalic";
inline constexpr std::u16string_view DependedLastNameW = u"DependedLastNameW";
inline constexpr std::u16string_view NoDeclFirstName = u"NoDeclFirstName";
inline constexpr std::u16string_view FirstNameParallelForms =
    u"FirstNameParallelForms";
inline constexpr std::u16string_view PointAbbreviation = u"PointAbbreviation";
inline constexpr std::u16string_view HyphenAbbreviation = u"HyphenAbbreviation";
inline constexpr std::u16string_view NonDeclBeforeHyphen =
    u"NonDeclBeforeHyphen";
inline constexpr std::u16string_view Plural = u"Plural";
inline constexpr std::u16string_view NonAdjective = u"NonAdjective";
inline constexpr std::u16string_view OfficeNoLowerCase = u"OfficeNoLowerCase";
}  // namespace sect

// Process-wide accent settings (read from the machine configuration by
// FindExceptionDic): the mark next to the stressed vowel in section Accent,
// and whether it stands after (true) or before (false) the vowel.
char16_t AccentSymbol();
bool AccentPosition();
void SetAccentSettings(char16_t symbol, bool after);

struct TBrace {
  char16_t Open = u'[';
  char16_t Close = u']';
};

// One section: its name and its entries sorted ignoring case.
struct TSections {
  std::u16string NameSection;
  std::vector<std::u16string>
      Params;  // sorted ignoring case, no duplicates ignoring case
  std::vector<std::u16string> Lowered;  // Params lower-cased, same order
  std::vector<std::u16string> Exact;    // Params sorted case-sensitively
  std::vector<std::u16string>
      Masks;          // lower-cased entries starting with '*', in list order
  size_t MaxLen = 0;  // the longest entry: longer words are found by masks only
  // A quick "not listed" for most words: the lengths of the entries (bit 63:
  // 63 or more), their last letters (bit k: U+0430 + k, bit 32: any other),
  // and whether a mask is more than "*ending".
  uint64_t Lengths = 0;
  uint64_t LastLetters = 0;
  bool OtherMasks = false;
  std::vector<std::u16string> Endings;   // the masks "*ending", without the '*'
  std::vector<std::u16string> Patterns;  // the other masks
};

// Hash of section names that also takes a view, so a look-up builds no string.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const {
    return std::hash<std::u16string_view>{}(s);
  }
};

class TExceptionDict {
 public:
  TExceptionDict();
  // Stores the name and loads the file when it exists.
  explicit TExceptionDict(const std::string& fileName);
  TExceptionDict(const TExceptionDict&) = delete;
  TExceptionDict& operator=(const TExceptionDict&) = delete;

  // The path of the dictionary file named by the machine configuration, or
  // "". Also sets the accent settings when the configuration is readable.
  static std::string FindExceptionDic();

  // Rebuilds the sections from lines; nullopt, lines that fail to parse and
  // lines without a single entry give false and no sections.
  bool SetSections(const std::optional<std::vector<std::u16string>>& lines);
  void FreeSections();
  // Reloads from FileName (searched anew when empty); false when no file
  // could be loaded: none found, unreadable, over 16 MiB, kept changing while
  // it was read, malformed, or without a single entry. Only when no file is
  // found is the dictionary dropped; a refused file keeps the one before,
  // and its name.
  bool UpdateExceptions();
  // Lines of the file (searched when FileName is empty); nullopt when none
  // or unreadable. *missing tells whether no file was there at all, *readFrom
  // which file was read; the name is not taken here.
  std::optional<std::vector<std::u16string>> ReadFromFile(
      bool* missing = nullptr, std::string* readFrom = nullptr);

  // The file of the dictionary in use; when none is in use, the file last
  // refused (empty when there was none).
  std::string FileName() const;
  // Takes a non-empty name of an existing file and reloads; ignores others.
  void SetFileName(const std::string& fileName);
  // SetFileName followed by UpdateExceptions, loading the file once.
  bool AssignAndUpdate(const std::string& fileName);
  TBrace Brace() const { return TBrace{}; }

  bool FindSection(std::u16string_view nameSection) const;
  // Entries of the first section of that exact name; nullopt when none.
  std::optional<std::vector<std::u16string>> GetParams(
      std::u16string_view nameSection) const;
  std::vector<std::u16string> GetNameSections() const;

  // The word is listed in the section (ignoring case), directly or by a mask
  // entry starting with '*' ('*' any run, '?' one character).
  bool Present(std::u16string_view anyWord, std::u16string_view nameSection,
               bool exactMatch = false) const;
  // Value of the key=value entry whose key equals leftPart ignoring case; the
  // lower-cased leftPart when there is none.
  std::u16string GetRightPart(std::u16string_view leftPart,
                              std::u16string_view nameSection) const;
  // 1 when the stress is listed on the last vowel, 2 on an earlier one, 0 when
  // the word is not in section Accent.
  int AccentInfo(std::u16string_view anyWord) const;

  struct Snapshot {
    std::vector<TSections> Sections;  // file order
    // exact name -> first index
    std::unordered_map<std::u16string, size_t, TNameHash, std::equal_to<>>
        FirstByName;
    const TSections* Find(std::u16string_view name) const;
    // Indices of the sections the engines read (-1: none), found once when
    // the file is parsed.
    int Known[17] = {-1, -1, -1, -1, -1, -1, -1, -1, -1,
                     -1, -1, -1, -1, -1, -1, -1, -1};
  };

  // The sections and whether the dictionary has a file (only then are its
  // words listed), taken under one lock.
  void Acquire(std::shared_ptr<const Snapshot>& sections, bool& named) const;

  // The look-ups over sections already taken; null sections list nothing.
  static bool PresentIn(const Snapshot* sections, std::u16string_view anyWord,
                        std::u16string_view nameSection, bool exactMatch);
  static std::u16string RightPartIn(const Snapshot* sections,
                                    std::u16string_view leftPart,
                                    std::u16string_view nameSection);
  static int AccentIn(const Snapshot* sections, std::u16string_view anyWord);

 private:
  // Reads the chosen file (FileName when empty) and takes its sections and
  // its name together, or keeps both; the caller holds reload_.
  bool Reload(const std::string& chosen);
  std::shared_ptr<const Snapshot> snapshot() const;
  // The sections, or null when the dictionary has no file name (nothing is
  // listed then), taken under one lock.
  std::shared_ptr<const Snapshot> listedSnapshot() const;
  void setSnapshot(std::shared_ptr<const Snapshot> s);

  mutable std::mutex m_;  // guards fileName_ and snap_
  std::mutex reload_;     // one reload at a time
  std::string fileName_;
  std::shared_ptr<const Snapshot> snap_;
};

// The longest mask entry a dictionary may hold.
inline constexpr size_t kMaxMaskLength = 256;

// Parses the lines of a dictionary file; nullopt when an entry comes before
// the first section header or a mask entry is longer than kMaxMaskLength.
std::optional<TExceptionDict::Snapshot> ParseDictionary(
    const std::vector<std::u16string>& lines);

// Matches a file-name mask ('*', '?') against the whole word, ignoring case.
bool MatchesMask(std::u16string_view word, std::u16string_view mask);

// The process dictionary as one export call sees it: its sections are taken
// once when the call begins, so the look-ups of the call take no lock and all
// read the same sections; a reload meanwhile frees the old ones only after the
// call ends. A call inside another one uses the outer one's sections.
class TDictCall {
 public:
  TDictCall();
  ~TDictCall();
  TDictCall(const TDictCall&) = delete;
  TDictCall& operator=(const TDictCall&) = delete;

 private:
  friend struct TDictLookup;
  bool outer_ = false;
  bool exists_ = false;  // there is a process dictionary
  bool named_ = false;
  std::shared_ptr<const TExceptionDict::Snapshot> sections_;
};

// Look-ups in the process dictionary (through the current TDictCall when
// there is one): nothing is listed without a dictionary.
bool DictPresent(std::u16string_view word, std::u16string_view nameSection);
int DictAccent(std::u16string_view word);
// GetRightPart of the process dictionary; false when there is none.
bool DictRightPart(std::u16string_view leftPart,
                   std::u16string_view nameSection, std::u16string& value);

// The process's one dictionary; null before the library is loaded (or, in
// unit tests, before CreateExceptionDict) and after it is unloaded.
TExceptionDict* ExceptionDict();
// Creates it (finding the file through the configuration) unless it exists.
void CreateExceptionDict();
// Replaces it by one loaded from the given file (tests and embedding hosts).
void CreateExceptionDictFrom(const std::string& fileName);
void FreeExceptionDict();

}  // namespace deklin
