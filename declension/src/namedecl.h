// Declension of first names and patronymics. The caller has already refused
// a case outside 1..6.
#pragma once

#include <string>
#include <string_view>

// Internal to the library: only the exported C functions are visible.
#pragma GCC visibility push(hidden)

namespace deklin {

std::u16string DeclineFirstNameM(std::u16string_view firstName, int caseNo);
std::u16string DeclineFirstNameW(std::u16string_view firstName, int caseNo);
std::u16string DeclineMiddleNameM(std::u16string_view middleName, int caseNo);
std::u16string DeclineMiddleNameW(std::u16string_view middleName, int caseNo);

}  // namespace deklin

#pragma GCC visibility pop
