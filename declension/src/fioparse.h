// What the decliners need to know about a full name before declining it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common.h"

namespace deklin {

// Last name word 1, first name word 2, patronymic word 3 (+ word 4 when it is
// "оглы"/"кызы"); a first name such as "И.О." is cut after its first dot.
void SplitFIO(std::u16string_view fullName, std::u16string& lastName,
              std::u16string& firstName, std::u16string& middleName);
// The same parts as views of the given text; only a patronymic with a
// separate "оглы"/"кызы" is put together in `own`.
struct TFIOViews {
  std::u16string_view last, first, middle;
  std::u16string own;
  TFIOViews() = default;
  TFIOViews(const TFIOViews&) = delete;
  TFIOViews& operator=(const TFIOViews&) = delete;
};
void SplitFIOViews(std::u16string_view fullName, TFIOViews& parts);

// u'м', u'ж', or 0 when the sex cannot be read. Reads any case form.
char16_t SexByPatronymic(std::u16string_view patronymic);
// The Turkic particle of a patronymic, a word in lower case: "м" for оглы,
// оглу, угли (son of), "ж" for кызы, гызы, кизи (daughter of), 0 for any
// other word.
char16_t ParticleSex(std::u16string_view lw);
// Where a particle that ends the lower-case text starts, or npos.
size_t TrailingParticle(std::u16string_view lw);
// The last particle anywhere in the lower-case text, or npos.
size_t LastParticle(std::u16string_view lw);

// 0 "оглы"/"кызы", 1 male patronymic, 2 female patronymic, -1 otherwise.
int PatronymicKind(std::u16string_view word);

// "Иван Иванович Петров" -> "Петров Иван Иванович"; the trimmed text when no
// patronymic is found.
std::u16string FormFIOOrder(std::u16string_view text);

// Blank, tab, hyphen, dot and any apostrophe-like mark (', `, U+2018,
// U+2019, U+02BC): each starts a new piece of a name that is written with a
// capital (Д'Артаньян, О'Нил).
inline bool IsNamePieceSeparator(char16_t c) {
  constexpr uint64_t kMask = (uint64_t(1) << u' ') | (uint64_t(1) << u'\t') |
                             (uint64_t(1) << u'-') | (uint64_t(1) << u'.') |
                             (uint64_t(1) << u'\'');
  if (c < 64) return ((kMask >> c) & 1) != 0;
  return c == u'`' || c == u'\u2019' || c == u'\u2018' || c == u'\u02BC';
}

// Each piece between blank, tab, hyphen, dot and apostrophe capitalised; "фон" and "де"
// stay in lower case.
std::u16string CapitalizeName(std::u16string_view name);

// A name built of short syllables (Chinese, Korean, Vietnamese names written
// in Cyrillic). Never true when a part is an initial.
bool IsShortForeignName(std::u16string_view lastName,
                        std::u16string_view firstName,
                        std::u16string_view middleName);

// The word ends in а, я, у, ю, е or in "ом", "ем" (any case).
bool HasCaseEnding(std::u16string_view word);

int PartVowels(std::u16string_view part);

// Text as it arrives from documents: every Unicode space separator becomes a
// blank and runs of blanks one; byte-order marks, zero-width characters and
// soft hyphens are dropped. For a name (`isName`) dashes become hyphens and
// blanks around a hyphen go («Петров - Водкин» -> «Петров-Водкин»). Returns
// the text itself when nothing changes, else a view of `buffer`.
std::u16string_view CleanInputText(std::u16string_view text,
                                   std::u16string& buffer, bool isName);

// A name inside quotes or brackets and followed by a comma or a full stop:
// the declinable core and what stands around it, kept as written. The dot of
// a final initial belongs to the core.
struct TNameWrap {
  std::u16string_view prefix, core, suffix;
};
TNameWrap SplitNameWrap(std::u16string_view text);

// A bracketed part inside a name, such as a former last name («Иванов
// (Сидоров) Петр Олегович»): the name without it, the part as written, and
// how many words of the name stand before it. False when there is none.
struct TBracketPart {
  std::u16string rest;
  std::u16string_view part;
  size_t wordsBefore = 0;
};
bool SplitBracketPart(std::u16string_view name, TBracketPart& out);
// Puts the part back after that many words of the declined name.
std::u16string InsertBracketPart(std::u16string_view declined,
                                 const TBracketPart& bracket);

// Score limit of a short foreign name.
constexpr int64_t kShortNameScoreLimit = 4300;
// Score of one syllable at position k (from 1); a syllable of more than four
// letter classes scores above the limit at once.
int64_t AddSyllableScore(std::u16string_view syllable, int64_t k);
// Score of one name part; skipLast leaves its last syllable unscored.
int64_t WordSyllableScore(std::u16string_view part, bool skipLast);

}  // namespace deklin
