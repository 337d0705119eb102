/*
 * Parses an exceptions dictionary into an immutable snapshot and answers lookups against it. The
 * dictionary is made of "[section]" headers followed by entries, and each entry is either a word,
 * a mask, or a "left = right" pair. TExceptionDict holds the current snapshot and its file name
 * under m_. Readers copy the shared_ptr under that lock and then search without it. Reloads are
 * serialised by reload_ and swap in a whole new snapshot. TDictCall pins one snapshot per thread
 * for an outermost call, so the Dict* helpers see one dictionary throughout that call. The
 * process-wide instance sits in an atomic pointer that is created, replaced or freed under
 * g_dictLife.
 */
#include "exceptdict.h"

#include <algorithm>
#include <utility>

#include "textutils.h"

namespace deklin {

// ------------------------------------------------------------------ errors

EDeclenError CreateDeclenError(int32_t code, std::u16string_view detail) {
  // Only kResBadCase and kResBadSex get their own text; every other code gets the generic message,
  // and the detail always follows in parentheses.
  const char* ident = code == kResBadCase ? "Недопустимое значение падежа"
                      : code == kResBadSex ? "Недопустимое значение рода"
                                           : "Ошибка склонения";
  return EDeclenError(code,
                      std::string(ident) + " (" + Utf16ToUtf8(detail) + ")");
}

void CheckCase(TCaseNumber c) {
  if (!IsValidCase(c)) {
    // std::to_string yields only ASCII digits and a sign, so widening each char to char16_t
    // through the iterator constructor keeps the text exact.
    const std::string digits = std::to_string(c);
    throw CreateDeclenError(kResBadCase,
                            std::u16string(digits.begin(), digits.end()));
  }
}

// --------------------------------------------------------- accent settings

namespace {
// The accent mark defaults to a double quote, placed before the stressed vowel, until
// FindExceptionDic reads the configuration.
std::atomic<char16_t> g_accentSymbol{u'"'};
std::atomic<bool> g_accentAfter{false};
std::atomic<TExceptionDict*> g_dict{nullptr};
// Serialises creating, replacing and freeing the process dictionary; plain reads of g_dict do not
// take it.
std::mutex g_dictLife;
}  // namespace

char16_t AccentSymbol() { return g_accentSymbol.load(); }
bool AccentPosition() { return g_accentAfter.load(); }
void SetAccentSettings(char16_t symbol, bool after) {
  g_accentSymbol.store(symbol);
  g_accentAfter.store(after);
}

// ------------------------------------------------------------------- masks

bool MatchesMask(std::u16string_view word, std::u16string_view mask) {
  // Greedy match with one back-tracking point: linear in practice, never
  // exponential on long inputs.
  size_t w = 0, m = 0, starM = std::u16string_view::npos, starW = 0;
  // A '*' records a backtrack point; on a later mismatch the star absorbs one more word character
  // and matching resumes after it. Example: mask "*а" against "баба" fails at 'б' twice, retries
  // from w=1, then w=3, and ends with m at the mask's end, so it matches.
  while (w < word.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starW = w;
    } else if (m < mask.size() &&
               (mask[m] == u'?' ||
                ToLowerChar(mask[m]) == ToLowerChar(word[w]))) {
      ++m;
      ++w;
    } else if (starM != std::u16string_view::npos) {
      m = starM + 1;
      w = ++starW;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  // Trailing stars match an empty tail, so an empty word matches only an empty or all-star mask.
  return m == mask.size();
}

// ------------------------------------------------------------------ parsing

namespace {

// The section names of the engines, in the order of Snapshot::Known.
constexpr const std::u16string_view* kKnownSections[17] = {
    &sect::Accent,
    &sect::FirstPartLastName,
    &sect::BaseNonRussian,
    &sect::LastName,
    &sect::LastNameW,
    &sect::FirstNameM,
    &sect::FirstNameW,
    &sect::NonLeaveVocalic,
    &sect::DependedLastNameW,
    &sect::NoDeclFirstName,
    &sect::FirstNameParallelForms,
    &sect::PointAbbreviation,
    &sect::HyphenAbbreviation,
    &sect::NonDeclBeforeHyphen,
    &sect::Plural,
    &sect::NonAdjective,
    &sect::OfficeNoLowerCase};

// Bits 0..31 stand for the 32 lowercase letters U+0430..U+044F; every other character, including ё
// and Latin letters, shares bit 32, so the bit can only rule a word out, never confirm it.
uint64_t LastLetterBit(char16_t lower) {
  return (lower >= 0x0430 && lower <= 0x044F) ? uint64_t(1) << (lower - 0x0430)
                                              : uint64_t(1) << 32;
}

// Lengths of 63 and more share bit 63, which is why callers also check MaxLen.
uint64_t LengthBit(size_t n) { return uint64_t(1) << (n < 63 ? n : 63); }

}  // namespace

// A pointer comparison only hits when the caller passes a sect:: constant itself; equal text held
// elsewhere falls through to the map. Known[i] of -1 means the section is absent, which answers
// null without a map lookup.
const TSections* TExceptionDict::Snapshot::Find(
    std::u16string_view name) const {
  // The engines pass the names above: known by their address, no hashing.
  for (size_t i = 0; i < 17; ++i)
    if (name.data() == kKnownSections[i]->data() &&
        name.size() == kKnownSections[i]->size())
      return Known[i] < 0 ? nullptr : &Sections[static_cast<size_t>(Known[i])];
  const auto it = FirstByName.find(name);
  return it == FirstByName.end() ? nullptr : &Sections[it->second];
}

namespace {

void FinishSection(TSections& s, const std::vector<std::u16string>& entries) {
  // Sorted ignoring case; later duplicates (ignoring case) are dropped.
  std::vector<std::pair<std::u16string, std::u16string>>
      keyed;  // lowered, original
  keyed.reserve(entries.size());
  for (const auto& e : entries) keyed.emplace_back(ToLower(e), e);
  // The stable sort keeps the first of several case-insensitive duplicates in front, so unique
  // drops the later ones. Lowered and Params end up in lowered order, which PresentInSection's
  // binary search needs.
  std::stable_sort(
      keyed.begin(), keyed.end(),
      [](const auto& a, const auto& b) { return a.first < b.first; });
  keyed.erase(std::unique(keyed.begin(), keyed.end(),
                          [](const auto& a, const auto& b) {
                            return a.first == b.first;
                          }),
              keyed.end());
  for (auto& [low, orig] : keyed) {
    s.MaxLen = std::max(s.MaxLen, orig.size());
    s.Lengths |= LengthBit(low.size());
    if (!low.empty()) s.LastLetters |= LastLetterBit(low.back());
    // "*tail" with no further wildcard becomes a plain suffix test. A lone "*", or a mask with
    // more wildcards, becomes a pattern and sets OtherMasks, which turns off the last-letter
    // rejection because such a mask can end in any letter.
    if (!low.empty() && low[0] == u'*') {
      if (low.find_first_of(u"*?", 1) != std::u16string::npos ||
          low.size() == 1) {
        s.OtherMasks = true;
        s.Patterns.push_back(low);
      } else {
        s.Endings.push_back(low.substr(1));
      }
    }
    s.Params.push_back(orig);
    s.Lowered.push_back(low);
    if (!orig.empty() && orig[0] == u'*') s.Masks.push_back(low);
  }
  // Exact is a separate copy sorted by raw text, for case-sensitive binary search.
  s.Exact = s.Params;
  std::sort(s.Exact.begin(), s.Exact.end());
}

}  // namespace

std::optional<TExceptionDict::Snapshot> ParseDictionary(
    const std::vector<std::u16string>& lines) {
  TExceptionDict::Snapshot snap;
  std::vector<std::vector<std::u16string>> entries;
  for (const auto& raw : lines) {
    std::u16string line = Trim(raw);
    // A comment line or a trailing ";…" part is dropped before the header test, so brackets inside
    // a comment are ignored.
    if (line.empty() || line[0] == u';') continue;
    const size_t semi = line.find(u';');
    if (semi != std::u16string::npos)
      line = Trim(std::u16string_view(line).substr(0, semi));
    if (line.empty()) continue;
    // A '[' with no later ']' leaves the line an ordinary entry; "a[b]c" is taken as a header
    // named "b".
    const size_t open = line.find(u'[');
    const size_t close =
        open == std::u16string::npos ? open : line.find(u']', open + 1);
    if (close != std::u16string::npos) {
      TSections s;
      s.NameSection =
          Trim(std::u16string_view(line).substr(open + 1, close - open - 1));
      // emplace keeps the first index for a repeated section name, so Find always returns the
      // first such section, while GetNameSections still lists every copy.
      snap.FirstByName.emplace(s.NameSection, snap.Sections.size());
      snap.Sections.push_back(std::move(s));
      entries.emplace_back();
      continue;
    }
    // Any entry before the first header makes the whole file unparsable.
    if (snap.Sections.empty()) return std::nullopt;
    // Matching costs the mask's length times the word's, for every word.
    if (line[0] == u'*' && line.size() > kMaxMaskLength) return std::nullopt;
    entries.back().push_back(std::move(line));
  }
  for (size_t i = 0; i < snap.Sections.size(); ++i)
    FinishSection(snap.Sections[i], entries[i]);
  // Known is filled only after every section exists, mapping each engine section to the first
  // section of that name.
  for (size_t i = 0; i < 17; ++i) {
    const auto it = snap.FirstByName.find(*kKnownSections[i]);
    snap.Known[i] =
        it == snap.FirstByName.end() ? -1 : static_cast<int>(it->second);
  }
  return snap;
}

// -------------------------------------------------------------- dictionary

TExceptionDict::TExceptionDict() = default;

TExceptionDict::TExceptionDict(const std::string& fileName) {
  SetFileName(fileName);
}

// Callers search the returned copy without the lock; a concurrent reload does not free it under
// them.
std::shared_ptr<const TExceptionDict::Snapshot> TExceptionDict::snapshot()
    const {
  std::lock_guard<std::mutex> lock(m_);
  return snap_;
}

std::shared_ptr<const TExceptionDict::Snapshot> TExceptionDict::listedSnapshot()
    const {
  std::lock_guard<std::mutex> lock(m_);
  // Null while no file name is recorded, even if SetSections installed lines; Present and
  // AccentInfo then report nothing.
  return fileName_.empty() ? nullptr : snap_;
}

void TExceptionDict::Acquire(std::shared_ptr<const Snapshot>& sections,
                             bool& named) const {
  std::lock_guard<std::mutex> lock(m_);
  // Both values are read under one lock, so the snapshot and the flag always belong to the same
  // reload.
  sections = snap_;
  named = !fileName_.empty();
}

namespace {

bool PresentInSection(const TSections& s, std::u16string_view anyWord,
                      bool exactMatch) {
  // Every entry and every "*ending" mask ends in one of the letters noted.
  if (!s.OtherMasks && !anyWord.empty() &&
      !(s.LastLetters & LastLetterBit(ToLowerChar(anyWord.back()))))
    return false;
  // An entry of that length may be there.
  const bool sized = (s.Lengths & LengthBit(anyWord.size())) != 0 &&
                     anyWord.size() <= s.MaxLen;
  // Example: a section holds "петров" and "*ова", so Lengths has 6 and 4 and MaxLen is 6.
  // "Иванова" (7) is not sized, but masks exist, so the search continues and the "ова" ending
  // matches.
  if (!sized && s.Masks.empty()) return false;
  const auto less = [](std::u16string_view a, std::u16string_view b) {
    return a < b;
  };
  // The exact search compares the word as given against Exact; the inexact one compares its
  // lowered form against Lowered.
  if (exactMatch && sized &&
      std::binary_search(s.Exact.begin(), s.Exact.end(), anyWord, less))
    return true;
  const LowerWord lower(anyWord);
  const std::u16string_view lw = lower.view();
  if (!exactMatch && sized &&
      std::binary_search(s.Lowered.begin(), s.Lowered.end(), lw, less))
    return true;
  for (const auto& tail : s.Endings)
    if (lw.size() >= tail.size() && lw.substr(lw.size() - tail.size()) == tail)
      return true;
  for (const auto& mask : s.Patterns)
    if (MatchesMask(lw, mask)) return true;
  return false;
}

}  // namespace

bool TExceptionDict::PresentIn(const Snapshot* sections,
                               std::u16string_view anyWord,
                               std::u16string_view nameSection,
                               bool exactMatch) {
  const TSections* s = sections ? sections->Find(nameSection) : nullptr;
  return s && PresentInSection(*s, anyWord, exactMatch);
}

std::u16string TExceptionDict::RightPartIn(const Snapshot* sections,
                                           std::u16string_view leftPart,
                                           std::u16string_view nameSection) {
  const TSections* s = sections ? sections->Find(nameSection) : nullptr;
  const LowerWord key(leftPart);
  // With no section, or no matching entry, the lowered left part comes back unchanged.
  if (!s) return std::u16string(key.view());
  // Entries read "left = right [= …]", and the text between the first and second '=' is returned
  // trimmed. Since Params is in lowered order, "a=b" is found before "a=c". A matching entry
  // without '=' yields an empty string.
  for (const auto& entry : s->Params) {
    const std::u16string_view ev(entry);
    const size_t eq = ev.find(u'=');
    const std::u16string_view left = TrimView(ev.substr(0, eq));
    if (left.size() != key.view().size() ||
        LowerWord(left).view() != key.view())
      continue;
    if (eq == std::u16string_view::npos) return {};
    const size_t eq2 = ev.find(u'=', eq + 1);
    return Trim(ev.substr(eq + 1, eq2 == std::u16string_view::npos
                                      ? std::u16string_view::npos
                                      : eq2 - eq - 1));
  }
  return std::u16string(key.view());
}

int TExceptionDict::AccentIn(const Snapshot* sections,
                             std::u16string_view anyWord) {
  const TSections* s = sections ? sections->Find(sect::Accent) : nullptr;
  if (!s) return 0;
  // The marked word is one unit longer than the word.
  if (anyWord.size() + 1 > s->MaxLen && s->Masks.empty()) return 0;
  const LowerWord lower(anyWord);
  const std::u16string_view w = lower.view();
  const char16_t mark = AccentSymbol();
  const bool after = AccentPosition();
  std::u16string marked;
  marked.reserve(w.size() + 1);
  bool first = true;
  // Vowels are tried from the last one backward. Example (mark before the vowel): "замок" tries
  // "зам\"ок" first, giving 1 if listed, then "за\"мок", giving 2. The result is 0 when no marking
  // is listed.
  for (size_t i = w.size(); i-- > 0;) {
    if (kVowels.find(w[i]) == std::u16string_view::npos) continue;
    const size_t at = after ? i + 1 : i;
    marked.assign(w.substr(0, at));
    marked += mark;
    marked += w.substr(at);
    if (PresentInSection(*s, marked, false)) return first ? 1 : 2;
    first = false;
  }
  return 0;
}

// Replaces only the snapshot; fileName_ stays as it was.
void TExceptionDict::setSnapshot(std::shared_ptr<const Snapshot> s) {
  std::shared_ptr<const Snapshot> old;
  {
    std::lock_guard<std::mutex> lock(m_);
    old = std::move(snap_);
    snap_ = std::move(s);
  }
  // `old` is released here, outside the lock; readers holding it keep it alive.
}

std::string TExceptionDict::FindExceptionDic() {
  const auto config = ReadConfig(ConfigRoot::Machine);
  // With no configuration the accent settings are left untouched, since this return comes before
  // SetAccentSettings.
  if (!config) return {};
  const auto value = [&](const char16_t* key) -> std::u16string {
    const auto it = config->find(key);
    return it == config->end() ? std::u16string() : it->second;
  };
  const std::u16string dir = value(u"exceptiondicdir");
  const std::u16string pos = Trim(value(u"accentposition"));
  bool after = false;
  // "true" or "yes" in any case puts the mark after the vowel, and so does an optionally signed
  // digit string with a nonzero digit, such as "1" or "-02". "0", "+", "1.5" or other text puts it
  // before.
  if (!pos.empty()) {
    const std::u16string lp = ToLower(pos);
    if (lp == u"true" || lp == u"yes") {
      after = true;
    } else {
      bool digits = true, nonZero = false;
      for (size_t i = (pos[0] == u'-' || pos[0] == u'+') ? 1 : 0;
           i < pos.size(); ++i) {
        if (pos[i] < u'0' || pos[i] > u'9')
          digits = false;
        else if (pos[i] != u'0')
          nonZero = true;
      }
      after = digits && nonZero;
    }
  }
  const std::u16string sym = value(u"accentsymbol");
  SetAccentSettings(sym.empty() ? u'"' : sym[0], after);

  std::string result = Utf16ToUtf8(Trim(dir));
  if (result.empty()) return {};
  // A directory value looks for except.dic in it and then in the shared data folder; any other
  // value is taken as the file path itself.
  if (DirExists(result)) {
    if (result.back() != '/') result.push_back('/');
    result += "except.dic";
    if (!FileExists(result)) {
      result = DeklinDataDir() + "except.dic";
      if (!FileExists(result)) result.clear();
    }
    return result;
  }
  return FileExists(result) ? result : std::string();
}

std::optional<std::vector<std::u16string>> TExceptionDict::ReadFromFile(
    bool* missing, std::string* readFrom) {
  // The recorded name is preferred, so an update rereads the file in use; only without one is the
  // configuration searched.
  std::string name = FileName();
  if (name.empty()) name = FindExceptionDic();
  if (readFrom) *readFrom = name;
  if (missing) *missing = !FileExists(name);
  if (!FileExists(name)) return std::nullopt;
  std::u16string text;
  if (LoadTextFile(name, text) != ReadStatus::Ok) return std::nullopt;
  return SplitLines(text);
}

namespace {

// The sections of the lines, or null when they fail to parse or list nothing.
std::shared_ptr<const TExceptionDict::Snapshot> Listing(
    const std::optional<std::vector<std::u16string>>& lines) {
  if (!lines) return nullptr;
  auto parsed = ParseDictionary(*lines);
  // A file that lists nothing is no dictionary: most likely the wrong file,
  // or one in an encoding that was not recognised.
  const bool listsSomething =
      parsed &&
      std::any_of(parsed->Sections.begin(), parsed->Sections.end(),
                  [](const TSections& s) { return !s.Params.empty(); });
  if (!listsSomething) return nullptr;
  return std::make_shared<const TExceptionDict::Snapshot>(std::move(*parsed));
}

}  // namespace

// Installs the listing even when it is null; the file name is not changed.
bool TExceptionDict::SetSections(
    const std::optional<std::vector<std::u16string>>& lines) {
  auto listing = Listing(lines);
  const bool ok = listing != nullptr;
  setSnapshot(std::move(listing));
  return ok;
}

void TExceptionDict::FreeSections() { setSnapshot(nullptr); }

// Every shown caller holds reload_, so reloads never interleave. Reload takes m_ only at the end,
// because ReadFromFile's FileName takes it too.
bool TExceptionDict::Reload(const std::string& chosen) {
  bool missing = false;
  std::string name = chosen;
  std::shared_ptr<const Snapshot> listing;
  // Only a searched name can be found missing; a file chosen by name that fails to load falls to
  // the remaining branches.
  if (chosen.empty()) {
    listing = Listing(ReadFromFile(&missing, &name));
  } else {
    std::u16string text;
    if (LoadTextFile(name, text) == ReadStatus::Ok)
      listing = Listing(SplitLines(text));
  }
  const bool ok = listing != nullptr;
  std::shared_ptr<const Snapshot> old;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (ok) {
      fileName_ = name;
      old = std::exchange(snap_, std::move(listing));
    } else if (missing) {
      fileName_.clear();
      old = std::exchange(snap_, nullptr);
    } else if (fileName_.empty() || !snap_) {
      // Nothing was in use: the refused file is named (a host can tell it
      // from none), and the dictionary lists nothing.
      fileName_ = name;
      old = std::exchange(snap_, nullptr);
    }
    // Otherwise the dictionary in use stays, under its own name: without it
    // every listed name would take the wrong form.
  }
  // `old` is released here, outside the lock; readers holding it keep it.
  return ok;
}

bool TExceptionDict::UpdateExceptions() {
  std::lock_guard<std::mutex> reload(reload_);
  return Reload(std::string());
}

std::string TExceptionDict::FileName() const {
  std::lock_guard<std::mutex> lock(m_);
  return fileName_;
}

void TExceptionDict::SetFileName(const std::string& fileName) {
  // An empty or nonexistent name leaves the current dictionary as it is, where AssignAndUpdate
  // would search instead.
  if (fileName.empty() || !FileExists(fileName)) return;
  std::lock_guard<std::mutex> reload(reload_);
  Reload(fileName);
}

bool TExceptionDict::AssignAndUpdate(const std::string& fileName) {
  std::lock_guard<std::mutex> reload(reload_);
  return Reload(!fileName.empty() && FileExists(fileName) ? fileName
                                                          : std::string());
}

bool TExceptionDict::FindSection(std::u16string_view nameSection) const {
  const auto snap = snapshot();
  return snap && snap->Find(nameSection);
}

// Reads any snapshot, named or not, and returns the entries in lowered order with case-insensitive
// duplicates dropped.
std::optional<std::vector<std::u16string>> TExceptionDict::GetParams(
    std::u16string_view nameSection) const {
  const auto snap = snapshot();
  const TSections* s = snap ? snap->Find(nameSection) : nullptr;
  if (!s) return std::nullopt;
  return s->Params;
}

std::vector<std::u16string> TExceptionDict::GetNameSections() const {
  std::vector<std::u16string> names;
  if (const auto snap = snapshot())
    for (const auto& s : snap->Sections) names.push_back(s.NameSection);
  return names;
}

bool TExceptionDict::Present(std::u16string_view anyWord,
                             std::u16string_view nameSection,
                             bool exactMatch) const {
  const auto snap = listedSnapshot();
  return PresentIn(snap.get(), anyWord, nameSection, exactMatch);
}

std::u16string TExceptionDict::GetRightPart(
    std::u16string_view leftPart, std::u16string_view nameSection) const {
  const auto snap = snapshot();
  return RightPartIn(snap.get(), leftPart, nameSection);
}

int TExceptionDict::AccentInfo(std::u16string_view anyWord) const {
  const auto snap = listedSnapshot();
  return AccentIn(snap.get(), anyWord);
}

// ------------------------------------------------------------- export calls

namespace {
thread_local const TDictCall* t_call = nullptr;
}  // namespace

TDictCall::TDictCall() {
  // Only the outermost call on a thread pins a snapshot; nested ones read that same snapshot, and
  // their destructors leave t_call alone.
  if (t_call) {
    outer_ = true;
    return;
  }
  // exists_ records whether a process dictionary existed at construction; DictRightPart relies on
  // that even when no snapshot was loaded.
  if (const TExceptionDict* dict = ExceptionDict()) {
    exists_ = true;
    dict->Acquire(sections_, named_);
  }
  t_call = this;
}

TDictCall::~TDictCall() {
  // Objects must end in reverse order of creation, as stack objects do, or t_call would be cleared
  // while an outer call still runs.
  if (!outer_) t_call = nullptr;
}

struct TDictLookup {
  static const TDictCall* Current() { return t_call; }
  static bool Exists(const TDictCall& c) { return c.exists_; }
  static const TExceptionDict::Snapshot* Listed(const TDictCall& c) {
    return c.named_ ? c.sections_.get() : nullptr;
  }
  static const TExceptionDict::Snapshot* All(const TDictCall& c) {
    return c.sections_.get();
  }
};

// Inside a pinned call the pinned listed snapshot is used; otherwise the live process dictionary
// is consulted.
bool DictPresent(std::u16string_view word, std::u16string_view nameSection) {
  if (const TDictCall* c = TDictLookup::Current())
    return TExceptionDict::PresentIn(TDictLookup::Listed(*c), word, nameSection,
                                     false);
  const TExceptionDict* dict = ExceptionDict();
  return dict && dict->Present(word, nameSection, false);
}

int DictAccent(std::u16string_view word) {
  if (const TDictCall* c = TDictLookup::Current())
    return TExceptionDict::AccentIn(TDictLookup::Listed(*c), word);
  const TExceptionDict* dict = ExceptionDict();
  return dict ? dict->AccentInfo(word) : 0;
}

bool DictRightPart(std::u16string_view leftPart,
                   std::u16string_view nameSection, std::u16string& value) {
  // False only when there is no dictionary object; otherwise true, even when only the lowered left
  // part comes back.
  if (const TDictCall* c = TDictLookup::Current()) {
    if (!TDictLookup::Exists(*c)) return false;
    value = TExceptionDict::RightPartIn(TDictLookup::All(*c), leftPart,
                                        nameSection);
    return true;
  }
  const TExceptionDict* dict = ExceptionDict();
  if (!dict) return false;
  value = dict->GetRightPart(leftPart, nameSection);
  return true;
}

// ------------------------------------------------------ process dictionary

TExceptionDict* ExceptionDict() {
  // The acquire load pairs with the release store in CreateExceptionDict, so a reader that sees
  // the pointer sees a fully built dictionary.
  return g_dict.load(std::memory_order_acquire);
}

void CreateExceptionDict() {
  std::lock_guard<std::mutex> lock(g_dictLife);
  // Later calls do nothing once a dictionary exists, so the first call's search result stands.
  if (g_dict.load()) return;
  g_dict.store(new TExceptionDict(TExceptionDict::FindExceptionDic()),
               std::memory_order_release);
}

void CreateExceptionDictFrom(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(g_dictLife);
  // Replaces the dictionary unconditionally and deletes the previous object.
  delete g_dict.exchange(new TExceptionDict(fileName));
}

void FreeExceptionDict() {
  std::lock_guard<std::mutex> lock(g_dictLife);
  delete g_dict.exchange(nullptr);
}

}  // namespace deklin
