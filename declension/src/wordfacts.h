// Facts about single words that no ending tells: whether a word drops its
// fleeting vowel, and which words are stressed on their last syllable. Kept
// here, in one place, for the name decliners, the phrase engine and the
// nominative rules alike.
#pragma once

#include <string_view>

// Internal to the library: only the exported C functions are visible.
#pragma GCC visibility push(hidden)

namespace deklin {

enum class Fleeting {
  Unlisted,  // the rules of the word's ending decide
  Drops,  // посол -> посла, гонец -> гонца, Игорёк -> Игорька
  Keeps,  // чтец -> чтеца, новосел -> новосела, Алибек -> Алибека
};

// A word in lower case (ё or е alike). Every list names whole words, or the
// last part of a compound after its hyphen; a longer word that merely ends
// in a listed one is not listed (урок keeps its vowel, шнурок does not).
Fleeting FleetingVowel(std::u16string_view lw);

// Women's names in -ия stressed on the ending (Зульфия, Алия): dative and
// prepositional in -ие. Every other name in -ия takes -ии.
bool IsEndStressedIyaName(std::u16string_view lw);

// Women's first names in -ь (Любовь, Асель, Айгуль) and men's first names
// in -ль (Рамиль, Марсель, Шарль): the ending tells neither sex.
bool IsWomansNameInSoftSign(std::u16string_view lw);
bool IsMansNameInSoftSign(std::u16string_view lw);
// Women's first names in a consonant other than -ь (Кармен, Гульчечек).
bool IsWomansNameInConsonant(std::u16string_view lw);
// Men's first names in a consonant that the list of names gives as women's
// (Алмаз, Ирек, Серик).
bool IsMansNameInConsonant(std::u16string_view lw);

// The sex of a first name as the list of names gives it (a lower-case
// name, ё or е alike). The list is long and gathered from name lists of
// every origin: it decides only where neither a patronymic nor the ending
// tells the sex.
// Common names are those of the short lists of names in everyday use.
enum class NameSex { Unlisted, Male, Female, Both };
struct TListedName {
  NameSex sex = NameSex::Unlisted;
  bool common = false;
};
TListedName ListedName(std::u16string_view lw);

// Names in -а that men bear as well as women, beside a man's name without
// the -а (Халифа beside Халиф): a man's form in -е is read as the name in -а.
bool IsMansNameInAToo(std::u16string_view lw);

// First names in a vowel that never change, men's (Хосе, Гиви) and women's
// (Алсу, Этери).
bool IsIndeclinableMansName(std::u16string_view lw);
bool IsIndeclinableWomansName(std::u16string_view lw);

// French names stressed on the final -а/-я (Дюма, Золя, Франсуа): they
// keep their form in every case. A first name may be one where a last name
// of the same letters is not (Тома).
bool IsFrenchEndStressedName(std::u16string_view lw);
bool IsFrenchEndStressedFirstName(std::u16string_view lw);

// Last names in a husher stressed on the last syllable (Кумач, Ткач): the
// instrumental is -ом, not -ем.
bool IsEndStressedName(std::u16string_view lw);

}  // namespace deklin

#pragma GCC visibility pop
