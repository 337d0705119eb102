#include "wordfacts.h"

#include <algorithm>
#include <iterator>

namespace deklin {

namespace {

// Compares with ё read as е: both spellings are written in documents.
bool EqualYo(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i] == u'ё' ? u'е' : a[i];
    const char16_t y = b[i] == u'ё' ? u'е' : b[i];
    if (x != y) return false;
  }
  return true;
}

bool EndsWithYo(std::u16string_view w, std::u16string_view tail) {
  return w.size() >= tail.size() &&
         EqualYo(w.substr(w.size() - tail.size()), tail);
}

template <size_t N>
bool EndsInAny(std::u16string_view lw, const std::u16string_view (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [lw](std::u16string_view w) { return EndsWithYo(lw, w); });
}

template <size_t N>
bool IsAny(std::u16string_view lw, const std::u16string_view (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [lw](std::u16string_view w) { return EqualYo(lw, w); });
}

// Words that keep the vowel before their last consonant. Written with е.
constexpr std::u16string_view kKeeps[] = {
    // -ец after two consonants, and the root -ец
    u"чтец", u"жрец", u"мудрец", u"хитрец", u"кузнец", u"льстец", u"беглец",
    u"чернец", u"жнец", u"швец",
    // -ел / -ол
    u"новосел", u"посел",
    // -ок stressed on the ending
    u"едок", u"ездок", u"ходок", u"седок", u"знаток", u"игрок", u"пророк",
    u"урок", u"порок", u"восток",
    // -ек: a root in names (Алибек, Улугбек), foreign names (Гашек, Чапек)
    u"бек"};

// Words that drop it.
constexpr std::u16string_view kDrops[] = {
    u"посол", u"осел", u"козел", u"орел", u"котел", u"узел", u"пепел", u"дятел",
    u"гонец", u"отец", u"купец", u"певец", u"боец", u"продавец", u"молодец",
    u"образец", u"жилец", u"делец", u"борец", u"ловец", u"пловец", u"гребец",
    u"писец", u"творец", u"глупец", u"слепец", u"стрелец", u"резец", u"истец",
    // Russian diminutives and nouns in -ёк
    u"игорек", u"санек", u"витек", u"мотылек", u"огонек", u"паренек", u"денек",
    u"пенек", u"конек", u"стебелек", u"уголек", u"ванек", u"васек", u"василек",
    u"виталек", u"женек", u"олежек", u"олешек", u"катек", u"натулек",
    u"натусек", u"валек"};

// Tatar and Bashkir women's names stressed on -ия́.
constexpr std::u16string_view kEndStressedIya[] = {
    u"зульфия", u"алия",    u"альфия",   u"гульфия",   u"рамзия",   u"фания",
    u"сания",   u"рания",   u"закия",    u"гульсия",   u"рафия",    u"шамсия",
    u"васфия",  u"нурия",   u"фаузия",   u"рузия",     u"фирдания", u"разия",
    u"кафия",   u"хадия",   u"суфия",    u"гульназия", u"асия",     u"галия",
    u"мадхия",  u"наркия",  u"таскирия", u"зюльфия",   u"зулфия",   u"зольфия",
    u"зельфия", u"гельфия", u"гелфия",   u"гулфия",    u"алфия",    u"асфия",
    u"вясьфия", u"лутфия",  u"лотфия",   u"кашфия",    u"магфия",   u"марзия",
    u"фавзия",  u"фявзия",  u"февзия",   u"гулзия",    u"гульзия",  u"нурзия",
    u"файзия",  u"фанзия",  u"фарзия",   u"ахметзия",  u"минзия",   u"ильзия"};

// Names in -ч stressed on the last syllable.
constexpr std::u16string_view kEndStressed[] = {
    u"кумач",  u"калач",   u"богач",  u"силач", u"усач",   u"бородач",
    u"рогач",  u"лихач",   u"трепач", u"ткач",  u"грач",   u"скрипач",
    u"трубач", u"москвич", u"палач",  u"пугач", u"басмач", u"врач"};

// Women's first names in -ь.
constexpr std::u16string_view kWomenInSoftSign[] = {
    u"любовь", u"рахиль",  u"нинель",   u"юдифь",    u"эсфирь", u"адель",
    u"ассоль", u"руфь",    u"жизель",   u"габриэль", u"асель",  u"гузель",
    u"гюзель", u"изабель", u"аннабель", u"мирабель", u"шанель", u"мюриэль",
    u"агарь",  u"нелль",   u"эстель"};

// Men's first names in -ль.
constexpr std::u16string_view kMenInSoftSign[] = {
    u"рамиль",  u"марсель",  u"шарль",   u"камиль",    u"наиль",    u"раиль",
    u"эмиль",   u"даниэль",  u"даниель", u"михаэль",   u"михаель",  u"рафаэль",
    u"рафаель", u"самуэль",  u"мануэль", u"эммануэль", u"эмануэль", u"рауль",
    u"пауль",   u"джамиль",  u"жамиль",  u"шамиль",    u"халиль",   u"джалиль",
    u"абдель",  u"фазиль",   u"адиль",   u"акиль",     u"нафиль",   u"набиль",
    u"рамзиль", u"аксель",   u"лионель", u"мигель",    u"анхель",   u"абель",
    u"жюль",    u"гавриэль", u"ансель",  u"фаиль"};

}  // namespace

bool IsMansNameInSoftSign(std::u16string_view lw) {
  return IsAny(lw, kMenInSoftSign);
}

bool IsWomansNameInSoftSign(std::u16string_view lw) {
  // -гуль is "flower" in women's Turkic names: Айгуль, Гуль, Бибигуль.
  return IsAny(lw, kWomenInSoftSign) || EndsWithYo(lw, u"гуль");
}

Fleeting FleetingVowel(std::u16string_view lw) {
  // Every listed word ends in -ц, -л or -к.
  if (lw.size() < 3 ||
      (lw.back() != u'ц' && lw.back() != u'л' && lw.back() != u'к'))
    return Fleeting::Unlisted;
  if (EndsInAny(lw, kKeeps)) return Fleeting::Keeps;
  if (EndsInAny(lw, kDrops)) return Fleeting::Drops;
  return Fleeting::Unlisted;
}

bool IsEndStressedIyaName(std::u16string_view lw) {
  return IsAny(lw, kEndStressedIya);
}

bool IsEndStressedName(std::u16string_view lw) {
  return IsAny(lw, kEndStressed);
}

}  // namespace deklin
