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

// A word in lower case (ё or е alike); a compound is known by the listed word
// it ends in (стрелок, but пророк keeps its vowel).
Fleeting FleetingVowel(std::u16string_view lw);

// Women's names in -ия stressed on the ending (Зульфия, Алия): dative and
// prepositional in -ие. Every other name in -ия takes -ии.
bool IsEndStressedIyaName(std::u16string_view lw);

// Women's first names in -ь (Любовь, Асель, Айгуль) and men's first names
// in -ль (Рамиль, Марсель, Шарль): the ending tells neither sex.
bool IsWomansNameInSoftSign(std::u16string_view lw);
bool IsMansNameInSoftSign(std::u16string_view lw);

// Last names in a husher stressed on the last syllable (Кумач, Ткач): the
// instrumental is -ом, not -ем.
bool IsEndStressedName(std::u16string_view lw);

}  // namespace deklin

#pragma GCC visibility pop
