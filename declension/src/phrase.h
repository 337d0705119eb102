// Declension of noun phrases that name a post or an office: the phrase is
// declined from its first word up to its head noun (or heads joined by "и");
// what follows the head stays as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"

namespace deklin {

// Working state of one phrase. Every DeclinePhrase call owns one, so calls
// from different threads (or nested calls) never share it.
struct TPhraseContext {
  bool IsPost = false;       // a post names a person: animate accusative
  bool CommaSeen = false;    // a word ending in "," has been met
  bool CommaStop = false;    // the stop decision of that first comma word
  bool NumeralStop = false;  // a numeral after the head closes the declension
  std::vector<std::u16string> Words;
};

// Throws EDeclenError -1 for a case outside 1..6.
std::u16string DeclinePhrase(std::u16string_view text, TCaseNumber caseNum,
                             bool isPost);

// One word; `stop` is set when the word is a head noun.
std::u16string DeclinePhraseWord(TPhraseContext& ctx, std::u16string_view word,
                                 TCaseNumber caseNum, bool& stop,
                                 bool inHyphen);

// True when the declension ends after word `index` (0-based) of ctx.Words.
bool StopsDeclension(const TPhraseContext& ctx, size_t index);

bool IsAdjective(std::u16string_view word);
// Listed with dots, or written without lower-case letters (capitals, numbers).
bool IsAbbreviation(std::u16string_view word);
// A number, a hyphen and an ordinal ending: «3-й», «2-я», «5-ое».
bool IsNumberedOrdinal(std::u16string_view word);
std::u16string DeclineNumberedOrdinal(std::u16string_view word,
                                      TCaseNumber caseNum, bool isPost);
bool IsNumeralWord(std::u16string_view word);

// Blanks after "," and "." (not inside decimal numbers) and before "(".
std::u16string SpacePunctuation(std::u16string_view text);
// The trimmed text without the blanks that follow each `ch`.
std::u16string TrimAfterChar(std::u16string_view text, char16_t ch);

}  // namespace deklin
