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
inline constexpr std::u16string_view FirstNameParallelForms = u"FirstNameParallelForms";
inline constexpr std::u16string_view PointAbbreviation = u"PointAbbreviation";
inline constexpr std::u16string_view HyphenAbbreviation = u"HyphenAbbreviation";
inline constexpr std::u16string_view NonDeclBeforeHyphen = u"NonDeclBeforeHyphen";
inline constexpr std::u16string_view Plural = u"Plural";
inline constexpr std::u16string_view NonAdjective = u"NonAdjective";
inline constexpr std::u16string_view OfficeNoLowerCase = u"OfficeNoLowerCase";
} // namespace sect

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
  std::vector<std::u16string> Params;    // sorted ignoring case, no duplicates ignoring case
  std::vector<std::u16string> Lowered;   // Params lower-cased, same order
  std::vector<std::u16string> Exact;     // Params sorted case-sensitively
  std::vector<std::u16string> Masks;     // lower-cased entries starting with '*', in list order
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

  // Rebuilds the sections from lines; nullopt gives false and no sections.
  bool SetSections(const std::optional<std::vector<std::u16string>>& lines);
  void FreeSections();
  // Reloads from FileName (searched anew when empty); false when no file
  // could be loaded.
  bool UpdateExceptions();
  // Lines of the file (searched when FileName is empty); nullopt when none.
  std::optional<std::vector<std::u16string>> ReadFromFile();

  std::string FileName() const;
  // Takes a non-empty name of an existing file and reloads; ignores others.
  void SetFileName(const std::string& fileName);
  // SetFileName followed by UpdateExceptions, loading the file once.
  bool AssignAndUpdate(const std::string& fileName);
  TBrace Brace() const { return TBrace{}; }

  bool FindSection(std::u16string_view nameSection) const;
  // Entries of the first section of that exact name; nullopt when none.
  std::optional<std::vector<std::u16string>> GetParams(std::u16string_view nameSection) const;
  std::vector<std::u16string> GetNameSections() const;

  // The word is listed in the section (ignoring case), directly or by a mask
  // entry starting with '*' ('*' any run, '?' one character).
  bool Present(std::u16string_view anyWord, std::u16string_view nameSection,
               bool exactMatch = false) const;
  // Value of the key=value entry whose key equals leftPart ignoring case; the
  // lower-cased leftPart when there is none.
  std::u16string GetRightPart(std::u16string_view leftPart, std::u16string_view nameSection) const;
  // 1 when the stress is listed on the last vowel, 2 on an earlier one, 0 when
  // the word is not in section Accent.
  int AccentInfo(std::u16string_view anyWord) const;

  struct Snapshot {
    std::vector<TSections> Sections;                         // file order
    std::unordered_map<std::u16string, size_t> FirstByName;  // exact name -> first index
    const TSections* Find(std::u16string_view name) const;
  };

private:
  std::shared_ptr<const Snapshot> snapshot() const;
  // The sections, or null when the dictionary has no file name (nothing is
  // listed then), taken under one lock.
  std::shared_ptr<const Snapshot> listedSnapshot() const;
  void setSnapshot(std::shared_ptr<const Snapshot> s);

  mutable std::mutex m_;      // guards fileName_ and snap_
  std::mutex reload_;         // one reload at a time
  std::string fileName_;
  std::shared_ptr<const Snapshot> snap_;
};

// Parses the lines of a dictionary file; nullopt when an entry comes before
// the first section header.
std::optional<TExceptionDict::Snapshot> ParseDictionary(const std::vector<std::u16string>& lines);

// Matches a file-name mask ('*', '?') against the whole word, ignoring case.
bool MatchesMask(std::u16string_view word, std::u16string_view mask);

// The process's one dictionary; null before the library is loaded (or, in
// unit tests, before CreateExceptionDict) and after it is unloaded.
TExceptionDict* ExceptionDict();
// Creates it (finding the file through the configuration) unless it exists.
void CreateExceptionDict();
// Replaces it by one loaded from the given file (tests and embedding hosts).
void CreateExceptionDictFrom(const std::string& fileName);
void FreeExceptionDict();

} // namespace deklin
