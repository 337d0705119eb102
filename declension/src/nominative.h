// The nominative of a full name found in some case, and the detection of that
// case. Nothing here raises an error: what no rule recognises stays as given.
#pragma once

#include <string>
#include <string_view>

// Internal to the library: only the exported C functions are visible.
#pragma GCC visibility push(hidden)

namespace deklin {

// The full name in the nominative.
std::u16string NominativeFIO(std::u16string_view fullName);
// The case (1..6, 0 when it cannot be told) of a declined full name; sex
// receives "м", "ж" or the null character.
int DetectCase(std::u16string_view lastName, std::u16string_view firstName,
               std::u16string_view middleName, char16_t& sex);

// A last name with a first name or initials only: the sex and case whose
// nominative declines back to the name as given, and that nominative. False
// when no reading does, or when there is a patronymic.
struct TShortName {
  char16_t sex = 0;
  int caseNo = 0;
  std::u16string last, first;
};
bool ReadShortName(std::u16string_view last, std::u16string_view first,
                   std::u16string_view middle, TShortName& out);

int DetectCaseMiddle(std::u16string_view middleName, char16_t sex,
                     int& alternative);
int DetectCaseFirst(std::u16string_view firstName, char16_t sex,
                    int& alternative);
int RefineCase(std::u16string_view word, int caseNo, int& alternative);

std::u16string NominativeLastNameM(std::u16string_view lastName, int caseNo,
                                   bool isFirstPart);
std::u16string NominativeLastNameW(std::u16string_view lastName, int caseNo,
                                   bool isFirstPart);
std::u16string NominativeFirstNameM(std::u16string_view firstName, int caseNo);
std::u16string NominativeFirstNameW(std::u16string_view firstName, int caseNo);
std::u16string NominativeMiddleNameM(std::u16string_view middleName,
                                     int caseNo);
std::u16string NominativeMiddleNameW(std::u16string_view middleName,
                                     int caseNo);
// The second word of a two-word short foreign name.
std::u16string NominativeForeignName(std::u16string_view part, int caseNo);
// Last names that are treated as indeclinable (takes a lower-case name).
bool IsNonRussianEnding(std::u16string_view lastName);

}  // namespace deklin

#pragma GCC visibility pop
