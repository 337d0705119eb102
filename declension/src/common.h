// Vocabulary shared by every unit of the declension engine and by the exports.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "deklin.h"

namespace deklin {

// Case numbers: 1 nominative, 2 genitive, 3 dative, 4 accusative,
// 5 instrumental, 6 prepositional; 0 where a case could not be detected.
using TCaseNumber = int32_t;
constexpr TCaseNumber kCaseUnknown = 0;
constexpr TCaseNumber kNominative = 1;
constexpr TCaseNumber kGenitive = 2;
constexpr TCaseNumber kDative = 3;
constexpr TCaseNumber kAccusative = 4;
constexpr TCaseNumber kInstrumental = 5;
constexpr TCaseNumber kPrepositional = 6;

inline bool IsValidCase(TCaseNumber c) {
  return c >= kNominative && c <= kPrepositional;
}

// Sex or gender as text: "м", "ж", "с" (neuter: numerals and currencies only),
// "unknown" when a name's sex could not be read, empty when the sex is to be
// taken from the patronymic.
using TSexCode = std::u16string;
inline constexpr std::u16string_view kSexMale = u"м";
inline constexpr std::u16string_view kSexFemale = u"ж";
inline constexpr std::u16string_view kSexNeuter = u"с";
inline constexpr std::u16string_view kSexUnknown = u"unknown";
inline constexpr char16_t kSexMaleChar = u'м';
inline constexpr char16_t kSexFemaleChar = u'ж';

// A sex byte of the interface: any non-zero value is male.
inline TSexCode SexFromByte(uint8_t sex) {
  return TSexCode(sex ? kSexMale : kSexFemale);
}
// A gender byte of the numeral exports: -1 neuter, 0 feminine, anything else masculine.
inline TSexCode GenderFromByte(int8_t gender) {
  return TSexCode(gender == -1  ? kSexNeuter
                  : gender == 0 ? kSexFemale
                                : kSexMale);
}

// Result codes of the exports.
using TExportResult = int32_t;
constexpr TExportResult kResOk = 0;
constexpr TExportResult kResBadCase = -1;
constexpr TExportResult kResBadSex = -2;
constexpr TExportResult kResTruncated =
    -3;  // also: negative capacity, null output pointer
constexpr TExportResult kResFirstTruncated = -4;   // GetFIOParts only
constexpr TExportResult kResMiddleTruncated = -5;  // GetFIOParts only
constexpr TExportResult kResInternal =
    -6;  // any failure that is not EDeclenError

// The library's one exception class; ErrorCode is what the export returns.
// what() is UTF-8.
class EDeclenError : public std::runtime_error {
 public:
  EDeclenError(int32_t code, const std::string& messageUtf8)
      : std::runtime_error(messageUtf8), ErrorCode(code) {}
  int32_t ErrorCode;
};

// Builds the error of code -1 ("case") or -2 ("sex") with its standard text
// followed by " (" Detail ")". Defined in exceptdict.cpp.
EDeclenError CreateDeclenError(int32_t code, std::u16string_view detail);

// Throws EDeclenError -1 (detail: the case number) unless 1..6.
void CheckCase(TCaseNumber c);

// Six endings of one declension paradigm, indexed by case 1..6.
struct TEndings {
  using TEnds = std::array<std::u16string, 7>;  // [0] unused
  TEnds FEnds;

  void SetEndings(std::u16string_view c1, std::u16string_view c2,
                  std::u16string_view c3, std::u16string_view c4,
                  std::u16string_view c5, std::u16string_view c6) {
    FEnds[1] = c1;
    FEnds[2] = c2;
    FEnds[3] = c3;
    FEnds[4] = c4;
    FEnds[5] = c5;
    FEnds[6] = c6;
  }
  void ClearEndings() {
    for (auto& e : FEnds) e.clear();
  }
  // Out-of-range indices read as empty and are ignored on write.
  const std::u16string& GetEnd(int index) const {
    static const std::u16string empty;
    return IsValidCase(index) ? FEnds[index] : empty;
  }
  void SetEnd(int index, std::u16string_view value) {
    if (IsValidCase(index)) FEnds[index] = value;
  }
};

// Zero-terminated UTF-16 text of a caller, read in place; a null pointer
// reads as empty.
inline std::u16string_view FromCStr(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Writes `result` into the caller's buffer by the library's protocol:
// capacity read from *destLen; the whole buffer zero-filled; at most the
// capacity copied; a zero terminator only when there is room for it; *destLen
// gets the number of units stored. Returns 0, or -3 when truncated. The caller
// has already checked the pointers and a non-negative capacity.
inline TExportResult StoreResult(std::u16string_view result, char16_t* dest,
                                 int32_t* destLen) {
  const int32_t cap = *destLen;
  for (int32_t i = 0; i < cap; ++i) dest[i] = 0;
  const bool fits = result.size() <= static_cast<size_t>(cap);
  const int32_t n = fits ? static_cast<int32_t>(result.size()) : cap;
  for (int32_t i = 0; i < n; ++i) dest[i] = result[i];
  if (n < cap) dest[n] = 0;
  *destLen = n;
  return fits ? kResOk : kResTruncated;
}

// The frame of every export whose result is text. `core` returns the result
// text (std::u16string). Null output pointers and a negative capacity give -3
// with nothing written; EDeclenError gives its code with the buffer zeroed and
// *destLen 0; any other failure gives -6 with nothing written.
template <class Core>
TExportResult RunExport(char16_t* dest, int32_t* destLen,
                        Core&& core) noexcept {
  if (!destLen || !dest) return kResTruncated;
  if (*destLen < 0) return kResTruncated;
  try {
    std::u16string result = core();
    return StoreResult(result, dest, destLen);
  } catch (const EDeclenError& e) {
    for (int32_t i = 0, cap = *destLen; i < cap; ++i) dest[i] = 0;
    *destLen = 0;
    return e.ErrorCode;
  } catch (...) {
    return kResInternal;
  }
}

// GetFIOParts: stores the three parts by the same rule into the record's
// buffers. All buffers are checked before anything is written: a capacity
// above INT32_MAX (a negative number passed as unsigned) or a null buffer with
// a capacity gives -3 with nothing written. Otherwise 0, or the code of the
// last truncated part: -5 middle name, else -4 first name, else -3 last name.
inline TExportResult StoreFIOParts(std::u16string_view last,
                                   std::u16string_view first,
                                   std::u16string_view middle,
                                   TFIOParts& parts) {
  struct Slot {
    char16_t* buf;
    uint32_t* len;
    std::u16string_view text;
    TExportResult code;
  };
  Slot slots[3] = {
      {parts.LastName, &parts.LastNameLen, last, kResTruncated},
      {parts.FirstName, &parts.FirstNameLen, first, kResFirstTruncated},
      {parts.MiddleName, &parts.MiddleNameLen, middle, kResMiddleTruncated}};
  for (const Slot& s : slots) {
    if (*s.len > static_cast<uint32_t>(INT32_MAX)) return kResTruncated;
    if (*s.len > 0 && !s.buf) return kResTruncated;
  }
  TExportResult res = kResOk;
  for (const Slot& s : slots) {
    int32_t cap = static_cast<int32_t>(*s.len);
    if (cap == 0) {
      if (!s.text.empty()) res = s.code;
      continue;
    }
    if (StoreResult(s.text, s.buf, &cap) != kResOk) res = s.code;
    *s.len = static_cast<uint32_t>(cap);
  }
  return res;
}

// Raised by exports whose engine is not built in yet; reported as -6.
[[noreturn]] inline void NotImplemented() {
  throw std::logic_error("not implemented");
}

}  // namespace deklin
