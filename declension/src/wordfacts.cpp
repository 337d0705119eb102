#include "wordfacts.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace deklin {

namespace {

#include "firstnames.inc"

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

bool IsLetterOf(char16_t c, std::u16string_view vowels) {
  return vowels.find(c) != std::u16string_view::npos;
}

// A listed word names the whole word, or the last part of a compound after
// its hyphen (флигель-адъютант); an entry that starts with "-" is an ending
// (-гуль of Айгуль, Бибигуль).
template <size_t N>
bool IsAny(std::u16string_view lw, const std::u16string_view (&words)[N]) {
  const size_t hyphen = lw.rfind(u'-');
  const std::u16string_view last =
      hyphen == std::u16string_view::npos ? lw : lw.substr(hyphen + 1);
  for (std::u16string_view w : words)
    if (w.front() == u'-' ? EndsWithYo(lw, w.substr(1)) : EqualYo(last, w))
      return true;
  return false;
}

// Words that keep the vowel before their last consonant. Written with е.
constexpr std::u16string_view kKeeps[] = {
    // -ец after two consonants, and the root -ец
    u"чтец", u"жрец", u"мудрец", u"хитрец", u"храбрец", u"кузнец", u"льстец",
    u"беглец", u"чернец", u"жнец", u"швец",
    // -ел / -ол
    u"новосел", u"посел",
    // -ок stressed on the ending
    u"едок", u"ездок", u"ходок", u"седок", u"знаток", u"игрок", u"пророк",
    u"урок", u"порок", u"восток", u"челнок"};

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
    u"файзия",  u"фанзия",  u"фарзия",   u"ахметзия",  u"минзия",   u"ильзия",
    u"эльфия"};

// Names in -ч stressed on the last syllable.
constexpr std::u16string_view kEndStressed[] = {
    u"кумач",  u"калач",   u"богач",  u"силач", u"усач",   u"бородач",
    u"рогач",  u"лихач",   u"трепач", u"ткач",  u"грач",   u"скрипач",
    u"трубач", u"москвич", u"палач",  u"пугач", u"басмач", u"врач"};

// First names in a vowel that never change: Хосе, Гиви; Алсу, Этери.
constexpr std::u16string_view kMenIndeclinable[] = {
    u"хосе", u"рене",  u"жозе",     u"гиви",   u"али",  u"анри",
    u"луи",  u"андре", u"джузеппе", u"пьетро", u"паоло"};
constexpr std::u16string_view kWomenIndeclinable[] = {
    u"нелли",  u"нэлли", u"лали", u"тели",  u"мари", u"мери",  u"шери", u"жюли",
    u"натали", u"софи",  u"люси", u"наоми", u"кери", u"этери", u"алсу"};

// French names stressed on the final -а/-я: they never decline (Дюма,
// Золя), as last names and as first names alike.
constexpr std::u16string_view kFrenchEndStressed[] = {
    u"дюма", u"петипа", u"дега", u"люка",
    u"золя", u"бенуа",  u"труа", u"франсуа"};
// Only as a man's first name: Тома (Thomas). The last name Тома is the
// Moldovan То́ма, stressed on the stem, which declines (Томы).
constexpr std::u16string_view kFrenchEndStressedFirstNames[] = {u"тома"};

// Women's first names in -ь.
constexpr std::u16string_view kWomenInSoftSign[] = {
    u"любовь", u"рахиль", u"нинель", u"юдифь", u"эсфирь", u"адель", u"ассоль",
    u"руфь", u"жизель", u"габриэль", u"асель", u"гузель", u"гюзель", u"изабель",
    u"аннабель", u"мирабель", u"шанель", u"мюриэль", u"агарь", u"нелль",
    u"эстель",
    // -гуль is "flower" in women's Turkic names: Айгуль, Гуль, Бибигуль.
    u"-гуль", u"-гюль"};

// Women's first names in a consonant: the ending tells no woman's name.
// -чечек is "flower" in Tatar and Bashkir women's names (Гульчечек).
constexpr std::u16string_view kWomenInConsonant[] = {
    u"кармен", u"элизабет", u"ирен",    u"мэрилин", u"эстер", u"рут",
    u"агнес",  u"гульнар",  u"гульшат", u"айгерим", u"-чечек"};

// Men's first names in a consonant. The long list of names, gathered from
// lists of every origin, gives these as women's names only.
constexpr std::u16string_view kMenInConsonant[] = {
    u"азад", u"азиз", u"акрам", u"алмаз", u"аман", u"амджад", u"арен", u"армин",
    u"асет", u"ахат", u"ашраф", u"бадал", u"байрам", u"бакар", u"бахруз",
    u"бурхан", u"гадир", u"гумаюн", u"давлат", u"даниш", u"джабран", u"джудас",
    u"джэксон", u"дин", u"дэкстер", u"жан", u"жон", u"жюльен", u"зайн",
    u"ильхам", u"иоганнес", u"иргаш", u"ирек", u"иренеуш", u"иринеус", u"ихаб",
    u"калидас", u"камал", u"камран", u"колин", u"кристос", u"куаныш", u"лоран",
    u"люсьен", u"маруф", u"махаррам", u"мейрам", u"мехрожидин", u"муамар",
    u"муаммар", u"муштаг", u"навруз", u"наврус", u"нисар", u"предслав",
    u"райан", u"рахмат", u"рийад", u"рифат", u"самрат", u"сарвар", u"саят",
    u"сахиб", u"серик", u"сигитас", u"сигфрид", u"соруш", u"ураз", u"учкун",
    u"фаршад", u"хамдан", u"ханох", u"хатим", u"хикмат", u"хуан", u"шараф",
    u"шон", u"шохрат", u"шухрат", u"эван", u"элмурод", u"элнур", u"юзбек",
    u"ярик",
    // In -й: the Kazakh Утарбай, Тургай; Итай, Липатий, Конрой.
    u"утарбай", u"итай", u"тургай", u"липатий", u"конрой"};

// Men's first names in -ль.
constexpr std::u16string_view kMenInSoftSign[] = {
    u"рамиль", u"марсель", u"шарль", u"камиль", u"наиль", u"раиль", u"эмиль",
    u"даниэль", u"даниель", u"михаэль", u"михаель", u"рафаэль", u"рафаель",
    u"самуэль", u"мануэль", u"эммануэль", u"эмануэль", u"рауль", u"пауль",
    u"джамиль", u"жамиль", u"шамиль", u"халиль", u"джалиль", u"абдель",
    u"фазиль", u"адиль", u"акиль", u"нафиль", u"набиль", u"рамзиль", u"аксель",
    u"лионель", u"мигель", u"анхель", u"абель", u"жюль", u"гавриэль", u"ансель",
    u"фаиль", u"михель", u"исмаиль",
    // The list of names gives these as women's names.
    u"абдурасуль", u"абдюль", u"акмаль", u"амиль", u"аурель", u"вакиль",
    u"гадель", u"еммануэль", u"емануель", u"камаль", u"леонель", u"паскаль",
    u"рузиль", u"фадель", u"ямиль"};

}  // namespace

bool IsMansNameInSoftSign(std::u16string_view lw) {
  return IsAny(lw, kMenInSoftSign);
}

bool IsWomansNameInSoftSign(std::u16string_view lw) {
  return IsAny(lw, kWomenInSoftSign);
}

bool IsWomansNameInConsonant(std::u16string_view lw) {
  return IsAny(lw, kWomenInConsonant);
}

bool IsMansNameInConsonant(std::u16string_view lw) {
  return IsAny(lw, kMenInConsonant);
}

Fleeting FleetingVowel(std::u16string_view lw) {
  // Every listed word ends in -ц, -л or -к.
  if (lw.size() < 3 ||
      (lw.back() != u'ц' && lw.back() != u'л' && lw.back() != u'к'))
    return Fleeting::Unlisted;
  if (IsAny(lw, kKeeps)) return Fleeting::Keeps;
  if (IsAny(lw, kDrops)) return Fleeting::Drops;
  return Fleeting::Unlisted;
}

namespace {

// Where each line of the list of names starts, built once.
const std::vector<uint32_t>& LineStarts() {
  static const std::vector<uint32_t> starts = [] {
    std::vector<uint32_t> v;
    const size_t n = std::size(kFirstNames) - 1;
    v.reserve(n / 8);
    for (size_t i = 0; i < n; ++i)
      if (i == 0 || kFirstNames[i - 1] == u'\n')
        v.push_back(static_cast<uint32_t>(i));
    return v;
  }();
  return starts;
}

}  // namespace

TListedName ListedName(std::u16string_view lw) {
  if (lw.empty() || lw.size() > 40) return {};
  char16_t buf[40];
  for (size_t i = 0; i < lw.size(); ++i) buf[i] = lw[i] == u'ё' ? u'е' : lw[i];
  const std::u16string_view key(buf, lw.size());
  const std::u16string_view text(kFirstNames, std::size(kFirstNames) - 1);
  // A line is the name and its mark; the generator sorts the lines by their
  // names, so they are searched by the name alone.
  const std::vector<uint32_t>& starts = LineStarts();
  const auto name = [&](uint32_t start) {
    const size_t end = text.find(u'\n', start);
    return text.substr(start, end - start - 1);
  };
  const auto it = std::lower_bound(
      starts.begin(), starts.end(), key,
      [&](uint32_t start, std::u16string_view k) { return name(start) < k; });
  if (it == starts.end() || name(*it) != key) return {};
  const char16_t mark = text[*it + key.size()];
  const bool common = mark < u'а';  // a capital letter
  switch (mark) {
    case u'м':
    case u'М':
      return {NameSex::Male, common};
    case u'ж':
    case u'Ж':
      return {NameSex::Female, common};
    default:
      return {NameSex::Both, common};
  }
}

bool IsMansNameInAToo(std::u16string_view lw) {
  // Халифа: an Arab man's name, and a Tatar woman's.
  return lw == u"халифа";
}

bool IsEndStressedIyaName(std::u16string_view lw) {
  return IsAny(lw, kEndStressedIya);
}

// These lists are asked about every name part: the last letter, which
// every entry ends in one of, answers most words at once.
bool IsIndeclinableMansName(std::u16string_view lw) {
  return !lw.empty() && IsLetterOf(lw.back(), u"еио") &&
         IsAny(lw, kMenIndeclinable);
}

bool IsIndeclinableWomansName(std::u16string_view lw) {
  return !lw.empty() && IsLetterOf(lw.back(), u"иу") &&
         IsAny(lw, kWomenIndeclinable);
}

bool IsFrenchEndStressedName(std::u16string_view lw) {
  return !lw.empty() && IsLetterOf(lw.back(), u"ая") &&
         IsAny(lw, kFrenchEndStressed);
}

bool IsFrenchEndStressedFirstName(std::u16string_view lw) {
  return IsFrenchEndStressedName(lw) ||
         (!lw.empty() && lw.back() == u'а' &&
          IsAny(lw, kFrenchEndStressedFirstNames));
}

bool IsEndStressedName(std::u16string_view lw) {
  return IsAny(lw, kEndStressed);
}

}  // namespace deklin
