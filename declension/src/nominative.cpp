#include "nominative.h"

#include "common.h"
#include "exceptdict.h"
#include "fiodecl.h"
#include "fioparse.h"
#include "namedecl.h"
#include "textutils.h"
#include "wordfacts.h"

#include <algorithm>
#include <optional>

namespace deklin {

using namespace fiodetail;

namespace {

constexpr std::u16string_view kVowelsNoO = u"аяиыуэеёю";
constexpr std::u16string_view kVelars = u"гкх";

// The capitalised nominative; the Turkic particles stay in lower case.
std::u16string Cap(std::u16string_view lw) {
  return LowerParticles(CapitalizeName(lw));
}

// A lower-case part with its positional letters (X1 is the last one). A
// last name keeps a particle as a name of its own (Оглу).
struct Word {
  explicit Word(std::u16string_view text, bool lastName = false)
      : lw(ToLower(Trim(text))), lastName(lastName) {}
  std::u16string lw;
  bool lastName;
  size_t len() const { return lw.size(); }
  char16_t x(size_t k) const { return FromEnd(lw, k); }
  // Two letters at positions X(k+1), X(k), read left to right.
  std::u16string pair(size_t k) const {
    std::u16string p;
    if (x(k + 1)) p += x(k + 1);
    if (x(k)) p += x(k);
    return p;
  }
  bool ends(std::u16string_view t) const { return EndsWith(lw, t); }
  bool endsAny(std::initializer_list<std::u16string_view> t) const {
    return EndsWithAny(lw, t);
  }
  // The three letters before the last four (cut at the first letter).
  std::u16string_view before4() const {
    if (lw.size() <= 4) return {};
    size_t end = lw.size() - 4;
    size_t start = end >= 3 ? end - 3 : 0;
    return std::u16string_view(lw).substr(start, end - start);
  }
  // The stem (all but the last `cut` letters) with the ending, capitalised.
  std::u16string out(size_t cut, std::u16string_view ending) const {
    if (cut > lw.size()) cut = lw.size();
    std::u16string r = lw.substr(0, lw.size() - cut);
    r += ending;
    return lastName ? CapitalizeName(r) : Cap(r);
  }
  std::u16string same() const {
    return lastName ? CapitalizeName(lw) : Cap(lw);
  }
};

// A word ending in a separate "оглы"/"кызы" keeps the particle as it is; only
// the part before it is converted. Every trailing particle is set aside at
// once, so the rule runs on the head alone.
bool SplitTrailingParticles(std::u16string_view text, std::u16string_view& head,
                            std::u16string& tail) {
  std::u16string_view t = TrimView(text);
  std::vector<std::u16string_view> tails;  // from the last one
  for (;;) {
    if (t.size() < 6) break;
    const std::u16string_view last4 = t.substr(t.size() - 4);
    const char16_t sep = t[t.size() - 5];
    if (!IsParticle(last4) || (sep != u' ' && sep != u'-' && sep != u'\t'))
      break;
    const std::u16string_view h = TrimView(t.substr(0, t.size() - 5));
    if (h.empty()) break;
    tails.push_back(t.substr(t.size() - 5));
    t = h;
  }
  if (tails.empty()) return false;
  head = t;
  tail.clear();
  for (size_t i = tails.size(); i-- > 0;) {
    tail += tails[i][0];
    tail += ToLower(tails[i].substr(1));
  }
  return true;
}

// The rule applied to the part before trailing particles; nothing when there
// are none.
template <class Rule>
std::optional<std::u16string> KeepParticle(std::u16string_view text, int caseNo,
                                           Rule rule) {
  std::u16string_view head;
  std::u16string tail;
  if (!SplitTrailingParticles(text, head, tail)) return std::nullopt;
  return rule(head, caseNo) + tail;
}

// A double last name is converted half by half; "Мамед-оглы" stays. The rest
// after a hyphen is read as a name of its own, in a loop: a name may hold any
// number of hyphens.
template <class Rule>
std::u16string NominativeDoubleLastName(std::u16string_view name, int caseNo,
                                        Rule rule) {
  const HyphenTail tail(name);
  std::u16string out;
  std::u16string_view rest = name;
  size_t from = 0;
  for (;;) {
    if (tail.IsParticlePair(from)) {
      const size_t hy = rest.find(u'-');
      out += ParticlePairName(TrimView(rest.substr(0, hy)),
                              TrimView(rest.substr(hy + 1)));
      break;
    }
    const size_t hy = rest.find(u'-');
    const std::u16string_view right = TrimView(rest.substr(hy + 1));
    out += rule(TrimView(rest.substr(0, hy)), caseNo, true);
    out += u'-';
    if (right.find(u'-') == std::u16string_view::npos) {
      out += rule(right, caseNo, false);
      break;
    }
    from = static_cast<size_t>(right.data() - name.data());
    rest = right;
  }
  return out;
}

// Adjectival names in -ого / -ому.
std::u16string AdjectivalNominativeEnding(const Word& w) {
  const char16_t s = w.x(4);
  const char16_t p = w.x(5);
  const int vowels = CountVowels(w.lw);
  const std::u16string_view b4 = w.before4();
  std::u16string_view ending = IsCharIn(s, kVelars) ? u"ий" : u"ый";
  if (IsCharIn(s, kVelars)) {
    if (p == u'а') ending = u"ой";
    if ((b4 == u"руц" || b4 == u"онс") && vowels == 3) ending = u"ой";
  } else if (IsCharIn(s, u"бн")) {
    if (IsCharIn(p, u"иус")) ending = u"ой";
    if (b4 == u"лес" && vowels > 3) ending = u"ый";
    if (b4 == u"рас" && vowels == 3) ending = u"ый";
  } else if (IsCharIn(s, u"твд")) {
    ending = u"ой";
    if (IsCharIn(p, u"аися")) ending = u"ый";
  }
  return w.out(3, ending);
}

// Consonants after which a name cannot end in -ц or -к without a vowel
// before it: Немца -> Немец, Гудка -> Гудок (but Шварца -> Шварц, Марка ->
// Марк, Волка -> Волк).
constexpr std::u16string_view kNoFinalCluster = u"бвгдзкмпстфхчшщжц";

// The stem of a word before its case ending of `cut` letters, followed by
// "ец", is listed in the dictionary's stresses (н"емец, бор"ец).
bool ListedWithEts(const Word& w, size_t cut) {
  if (w.len() <= cut) return false;
  return Stress(w.lw.substr(0, w.len() - cut) + u"ец") != 0;
}

// Names in -ц- followed by one ending letter: Огурца -> Огурец.
std::u16string RestoreFleetingVowel(const Word& w) {
  const char16_t v = w.x(3);
  const int vowels = CountVowels(w.lw);
  if (IsCharIn(v, kVowels)) return w.out(1, u"");
  if (vowels != 2) return w.out(IsCharIn(v, u"ьй") ? 3 : 2, u"ец");
  if (IsCharIn(v, u"бв") || w.pair(3) == u"яр" || ListedWithEts(w, 2) ||
      (IsCharIn(v, kNoFinalCluster) && IsCharIn(w.x(4), kVowels)))
    return w.out(2, u"ец");
  if (IsCharIn(v, u"йь"))
    return IsCharIn(w.x(5), u"уо") ? w.out(1, u"") : w.out(3, u"ец");
  return w.out(1, u"");
}

// A stem in -ьк before the case ending had -ек in the nominative when the
// word is one that drops its vowel (Игорька -> Игорек, Мотыльку -> Мотылек);
// nothing for any other word.
std::optional<std::u16string> FleetingE(const Word& w, int caseNo) {
  size_t cut = 0;
  if ((caseNo == 2 || caseNo == 4) && w.ends(u"ька")) cut = 1;
  if (caseNo == 3 && w.ends(u"ьку")) cut = 1;
  if (caseNo == 5 && w.ends(u"ьком")) cut = 2;
  if (caseNo == 6 && w.ends(u"ьке")) cut = 1;
  if (cut == 0 || w.len() < cut + 4 ||
      CountVowels(std::u16string_view(w.lw).substr(0, w.len() - cut)) < 2)
    return std::nullopt;
  const std::u16string nominative = w.lw.substr(0, w.len() - cut - 2) + u"ек";
  if (FleetingVowel(nominative) != Fleeting::Drops) return std::nullopt;
  return Cap(nominative);
}

}  // namespace

namespace {

// Two words the same ignoring case and ё.
bool SameWord(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = ToLowerChar(a[i]), y = ToLowerChar(b[i]);
    if (x == u'ё') x = u'е';
    if (y == u'ё') y = u'е';
    if (x != y) return false;
  }
  return true;
}

// The first and second blank-separated words of a text.
void FirstTwoWords(std::u16string_view t, std::u16string_view& a,
                   std::u16string_view& b) {
  t = TrimView(t);
  const size_t sp = t.find_first_of(u" \t");
  a = t.substr(0, sp);
  b = sp == std::u16string_view::npos ? std::u16string_view()
                                      : TrimView(t.substr(sp + 1));
  b = b.substr(0, b.find_first_of(u" \t"));
}

}  // namespace

namespace {

// The case a last name of the given sex shows: the first whose nominative
// tells that sex and declines back to the name as given; 0 when none does.
int CaseByLastName(std::u16string_view lastName, char16_t sex) {
  const std::u16string_view last = TrimView(lastName);
  if (last.empty()) return 0;
  const bool male = sex == kSexMaleChar;
  for (int c = 1; c <= 6; ++c) {
    const std::u16string nom = male ? NominativeLastNameM(last, c, false)
                                    : NominativeLastNameW(last, c, false);
    if (SexByLastName(nom) != sex) continue;
    const std::u16string back = male ? DeclineLastNameM(nom, c, false)
                                     : DeclineLastNameW(nom, c, false);
    if (SameWord(back, last)) return c;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Case detection

int DetectCaseMiddle(std::u16string_view middleName, char16_t sex,
                     int& alternative) {
  alternative = 0;
  const Word w(middleName);
  if (TrailingParticle(w.lw) != std::u16string_view::npos) return 0;
  switch (w.x(1)) {
    case u'ч':
      return 1;
    case u'ы':
      return 2;
    case u'й':
    case u'м':
      return 5;
    case u'у':
      return sex == kSexMaleChar ? 3 : 4;
    case u'е':
      if (sex == kSexMaleChar) return 6;
      alternative = 6;
      return 3;
    case u'а':
      if (sex == kSexFemaleChar) return 1;
      alternative = 4;
      return 2;
    default:
      return 0;
  }
}

int DetectCaseFirst(std::u16string_view firstName, char16_t sex,
                    int& alternative) {
  alternative = 0;
  const Word w(firstName);
  if (w.len() == 0) return 0;
  const char16_t x1 = w.x(1);
  const char16_t x2 = w.x(2);
  if (sex == kSexFemaleChar) {
    switch (x1) {
      case u'а':
      case u'я':
        return 1;
      case u'ы':
        return 2;
      case u'у':
        return 4;
      case u'ю':
        return x2 == u'ь' ? 5 : 4;
      case u'й':
        return 5;
      case u'е':
        alternative = 6;
        return 3;
      case u'и':
        alternative = 3;
        return 2;
      case u'ь':
        alternative = 4;
        return 1;
      default:
        return 0;
    }
  }
  switch (x1) {
    case u'ь':
      return 1;
    case u'и':
      return x2 == u'и' ? 6 : 2;
    case u'ы':
      return 2;
    case u'м':
      return 5;
    case u'у':
    case u'ю':
      alternative = 4;
      return 3;
    case u'е':
      alternative = 6;
      return 3;
    case u'й':
      return (x2 == u'о' || x2 == u'е') ? 5 : 1;
    case u'а':
    case u'я':
      alternative = 4;
      return 2;
    default:
      return 0;
  }
}

int RefineCase(std::u16string_view word, int caseNo, int& alternative) {
  if (caseNo != 2 || alternative != 4) return caseNo;
  // Compared as written: the words come from the document as they stand.
  const char16_t x1 = FromEnd(word, 1);
  const char16_t x2 = FromEnd(word, 2);
  if ((x1 == u'у' && !IsCharIn(x2, kVowels)) || x1 == u'ю') {
    alternative = 0;
    return 4;
  }
  if (x1 == u'ы' || x1 == u'и') alternative = 0;
  return caseNo;
}

int DetectCase(std::u16string_view lastName, std::u16string_view firstName,
               std::u16string_view middleName, char16_t& sex) {
  TShortName shortName;
  if (ReadShortName(lastName, firstName, middleName, shortName)) {
    sex = shortName.sex;
    return shortName.caseNo;
  }
  sex = SexByPatronymic(middleName);
  int alternative = 0;
  if (sex == 0) return DetectCaseFirst(middleName, kSexMaleChar, alternative);
  int result = DetectCaseMiddle(middleName, sex, alternative);
  // «Тофик оглы» tells no case: a man's last name does (Мамедовым Али Тофик
  // оглы), a woman's when her first name never changes.
  if (result == 0 &&
      TrailingParticle(LowerWord(TrimView(middleName)).view()) !=
          std::u16string_view::npos &&
      (sex == kSexMaleChar ||
       (IsCharIn(FromEnd(LowerWord(TrimView(firstName)).view(), 1), kVowels) &&
        IsIndeclinable(TrimView(firstName), false, false, false))))
    result = CaseByLastName(lastName, sex);
  if (result == 0) {
    result = DetectCaseFirst(firstName, sex, alternative);
    // «Айсель Намик кызы» reads as a nominative and as an accusative alike:
    // her last name tells the case.
    if (result == 1 && alternative == 4 && sex == kSexFemaleChar &&
        TrailingParticle(LowerWord(TrimView(middleName)).view()) !=
            std::u16string_view::npos) {
      const int byLast = CaseByLastName(lastName, sex);
      if (byLast != 0) {
        result = byLast;
        alternative = 0;
      }
    }
  }
  // «Мамед оглы» tells no case, nor does a woman's name in a consonant
  // (Айгюн): the last name may.
  if (result == 0) result = CaseByLastName(lastName, sex);
  // Neither does: a first name in a consonant is a nominative.
  if (result == 0 &&
      IsCharIn(FromEnd(LowerWord(TrimView(firstName)).view(), 1), kConsonants))
    result = 1;
  // -ове, -еве, -ине can only be prepositional: Алиеве Рашиде.
  if (result == 3 && alternative == 6) {
    const LowerWord lw(TrimView(lastName));
    if (EndsWithAny(lw.view(), {u"ове", u"еве", u"ёве", u"ине", u"ыне"})) {
      result = 6;
      alternative = 0;
    }
  }
  if (sex == kSexMaleChar) {
    if (alternative != 0) result = RefineCase(firstName, result, alternative);
    if (alternative != 0) result = RefineCase(lastName, result, alternative);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Patronymics

std::u16string NominativeMiddleNameW(std::u16string_view middleName,
                                     int caseNo) {
  const Word w(middleName);
  if (TrailingParticle(w.lw) != std::u16string_view::npos || caseNo == 0 ||
      caseNo == 1)
    return w.same();
  return w.out(w.x(1) == u'й' ? 2 : 1, u"а");
}

std::u16string NominativeMiddleNameM(std::u16string_view middleName,
                                     int caseNo) {
  const Word w(middleName);
  if (TrailingParticle(w.lw) != std::u16string_view::npos || caseNo == 0 ||
      caseNo == 1)
    return w.same();
  if (w.x(1) == u'м') return w.out(2, u"");
  if (w.x(1) == u'ч') return w.same();
  return w.out(1, u"");
}

// ---------------------------------------------------------------------------
// First names

// Women's names in -ь: their other forms end in -и, like those of the names
// in -я.
bool IsWomansStemInSoftSign(std::u16string_view stem) {
  const std::u16string soft = std::u16string(stem) + u"ь";
  if (IsWomansNameInSoftSign(soft)) return true;
  // A woman's name in -ь of the list of names, unless the list also holds
  // a name in -я of that stem (Айгюни: Айгюнь).
  const NameSex listed = ListedName(soft).sex;
  return (listed == NameSex::Female || listed == NameSex::Both) &&
         ListedName(std::u16string(stem) + u"я").sex == NameSex::Unlisted;
}

// The nominative ending of a woman's name read in -и: -я, or -ь for Любовь,
// Рахиль (but not for a name in -ьи).
static std::u16string_view EndingBeforeI(const Word& w) {
  return w.x(2) != u'ь' && IsWomansStemInSoftSign(
                               std::u16string_view(w.lw).substr(0, w.len() - 1))
             ? u"ь"
             : u"я";
}

// A foreign woman's name in -и that never changes: Мэри, Бетти, Молли.
bool IsForeignNameInI(const Word& w) {
  // An э after the first letter, or a doubled consonant (Эмилии, Эли decline).
  return w.x(1) == u'и' &&
         (w.lw.find(u'э', 1) != std::u16string::npos || w.x(2) == w.x(3));
}

// Men's names in -а: their dative and prepositional end in -е like those of
// the names in a consonant (Никите -> Никита, Хамзе -> Хамза, not Никит).
bool IsMansNameInA(std::u16string_view stem) {
  if (stem.empty() || !IsCharIn(stem.back(), kConsonants)) return false;
  const std::u16string withA = std::u16string(stem) + u"а";
  // A name of either sex in -а is a man's name in -а too (Саша, Халифа).
  const char16_t listed = ListedFirstNameSex(withA);
  if (SexByFirstName(withA) == kSexMaleChar || listed == u'в' ||
      IsMansNameInAToo(withA))
    return true;
  // A man's name in -а that the list of names knows, when its stem is no
  // name of its own (Абдуле is Абдул's).
  return listed == kSexMaleChar && ListedFirstNameSex(stem) == 0;
}

// A double first name: each half is read on its own.
template <class Rule>
std::optional<std::u16string> EachHalf(std::u16string_view name, int caseNo,
                                       Rule rule) {
  const std::u16string_view t = TrimView(name);
  const size_t hy = t.find(u'-');
  if (hy == std::u16string_view::npos || hy == 0 || hy + 1 >= t.size())
    return std::nullopt;
  return rule(t.substr(0, hy), caseNo) + u"-" + rule(t.substr(hy + 1), caseNo);
}

std::u16string NominativeFirstNameW(std::u16string_view firstName, int caseNo) {
  if (auto r = KeepParticle(firstName, caseNo, NominativeFirstNameW))
    return std::move(*r);
  if (auto r = EachHalf(firstName, caseNo, NominativeFirstNameW))
    return std::move(*r);
  if (Listed(Trim(firstName), sect::FirstNameW)) caseNo = 1;
  const Word w(firstName);
  if (IsForeignNameInI(w)) caseNo = 1;
  if (IsIndeclinableWomansName(w.lw)) caseNo = 1;
  const char16_t x1 = w.x(1);
  const char16_t x2 = w.x(2);
  switch (caseNo) {
    case 2:
      if (x1 == u'ы') return w.out(1, u"а");
      if (x1 == u'и') {
        std::u16string_view ending = EndingBeforeI(w);
        if (IsCharIn(x2, kVelarsHushers)) ending = u"а";
        if (x2 == u'у') return w.same();
        if (x2 == u'т') ending = u"ь";
        return w.out(1, ending);
      }
      break;
    case 3:
      if (x1 == u'е') {
        std::u16string_view ending = u"а";
        if (w.lw == u"зульфие") ending = u"я";
        // Майе -> Майя, Зое -> Зоя.
        if (IsCharIn(x2, u"ьоаейиуюяэё")) ending = u"я";
        return w.out(1, ending);
      }
      if (x1 == u'и') {
        std::u16string_view ending = EndingBeforeI(w);
        return w.out(1, ending);
      }
      break;
    case 4:
      if (x1 == u'у') return w.out(1, u"а");
      // The accusative of Агарь is Агарь: Агарью here is a name in -ья.
      if (x1 == u'ю') return w.out(1, u"я");
      if (x1 == u'ь') return w.out(1, u"ь");
      break;
    case 5: {
      std::u16string_view ending;
      if (w.ends(u"ой"))
        ending = u"а";
      else if (w.ends(u"ей"))
        ending = u"я";
      else if (w.ends(u"ью"))
        ending = u"ь";
      else
        break;
      if (ending == u"я" && IsCharIn(w.x(3), kHushersTs)) ending = u"а";
      return w.out(2, ending);
    }
    default:
      break;
  }
  return w.same();
}

std::u16string NominativeFirstNameM(std::u16string_view firstName, int caseNo) {
  if (auto r = KeepParticle(firstName, caseNo, NominativeFirstNameM))
    return std::move(*r);
  if (auto r = EachHalf(firstName, caseNo, NominativeFirstNameM))
    return std::move(*r);
  if (Listed(Trim(firstName), sect::FirstNameM)) caseNo = 1;
  const Word w(firstName);
  if (IsIndeclinableMansName(w.lw) || IsFrenchEndStressedFirstName(w.lw))
    caseNo = 1;
  // No other form of a man's name in -а ends in -а: Шота kept as written
  // stays (Руставели Шота Ивановича), unless it is the genitive of a name
  // without it (Данила of Данил).
  if (w.x(1) == u'а' && SexByFirstName(w.lw) == kSexMaleChar &&
      ListedFirstNameSex(std::u16string_view(w.lw).substr(0, w.len() - 1)) == 0)
    caseNo = 1;
  if (caseNo == 0 || caseNo == 1) return w.same();
  if (auto r = FleetingE(w, caseNo)) return std::move(*r);
  if (StartsWith(w.lw, u"льв")) return u"Лев";
  if (StartsWith(w.lw, u"павл")) return u"Павел";

  const char16_t x1 = w.x(1);
  const char16_t x2 = w.x(2);
  const char16_t x3 = w.x(3);
  switch (caseNo) {
    case 2:
      if (x1 == u'я') return w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й");
      if (x1 == u'ы') return w.out(1, u"а");
      if (x1 == u'и') {
        std::u16string_view ending = u"и";
        if (IsCharIn(x2, kVelarsHushers)) ending = u"а";
        if (IsCharIn(x2, u"ьи")) ending = u"я";
        return w.out(1, ending);
      }
      if (x1 == u'а') return w.out(1, u"");
      break;
    case 3:
      if (x1 == u'ю') return w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й");
      if (x1 == u'е') return w.out(1, x2 == u'ь' ? u"я" : u"а");
      if (x1 == u'у') return w.out(1, u"");
      // Захарии: the dative of Захария (Захарий gives Захарию).
      if (x1 == u'и' && x2 == u'и') return w.out(1, u"я");
      break;
    case 4:
      if (x1 == u'а') return w.out(1, u"");
      if (x1 == u'я') return w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й");
      if (x1 == u'у') return w.out(1, u"а");
      if (x1 == u'ю') return w.out(1, u"я");
      break;
    case 5: {
      if (w.ends(u"ем")) {
        std::u16string_view ending = IsCharIn(x3, kHushersTs)    ? u""
                                     : IsCharIn(x3, kConsonants) ? u"ь"
                                                                 : u"й";
        return w.out(2, ending);
      }
      std::u16string_view ending;
      if (w.ends(u"ом"))
        ending = u"";
      else if (w.ends(u"ой"))
        ending = u"а";
      else if (w.ends(u"ей"))
        ending = u"я";
      else
        break;
      if (ending == u"я" && IsCharIn(x3, kHushersTs)) ending = u"а";
      return w.out(2, ending);
    }
    case 6:
      // Василии -> Василий; a name in a single -и is no such form (Абади).
      if (x1 == u'и' && x2 == u'и') return w.out(1, u"й");
      if (x1 == u'е') {
        std::u16string_view ending;
        if (IsCharIn(x2, kVowels)) ending = u"й";
        if (x2 == u'ь') ending = u"я";
        if (StartsWith(w.lw, u"игор")) ending = u"ь";
        // Никите -> Никита; Эмиле -> Эмиль, but Михаиле, Кирилле.
        if (IsMansNameInA(std::u16string_view(w.lw).substr(0, w.len() - 1)) ||
            w.ends(u"улле"))
          ending = u"а";
        if (x2 == u'л' &&
            !(x3 == u'л' || (x3 == u'и' && IsCharIn(w.x(4), kVowels))) &&
            IsCharIn(x3, u"еэи"))
          ending = u"ь";
        // Шарле -> Шарль, Наиле -> Наиль; but Исмаиле -> Исмаил,
        // Абделкхалиле -> Абделкхалил, names of the list of names, when the
        // list has no Исмаиль.
        const std::u16string stem = w.lw.substr(0, w.len() - 1);
        const bool listedWithoutSoftSign =
            ListedName(stem).sex == NameSex::Male &&
            ListedName(stem + u"ь").sex == NameSex::Unlisted;
        if (ending == u"ь" && listedWithoutSoftSign) ending = u"";
        if (IsMansNameInSoftSign(stem + u"ь") && !listedWithoutSoftSign)
          ending = u"ь";
        return w.out(1, ending);
      }
      break;
    default:
      break;
  }
  return w.same();
}

// ---------------------------------------------------------------------------
// Last names

bool IsNonRussianEnding(std::u16string_view lastName) {
  if (lastName.size() < 3) return true;
  return EndsWithAny(lastName, {u"швили", u"иани", u"иади", u"иаде", u"аджи",
                                u"кури", u"айте", u"еске", u"дзе", u"ене",
                                u"иди", u"ари", u"иа", u"ау", u"уа", u"ели"});
}

// A last name of either sex that is given in the nominative whatever its case.
static bool KeptAsGiven(const Word& w, bool isFirstPart) {
  return IsNonRussianEnding(w.lw) || IsFrenchEndStressedName(w.lw) ||
         (isFirstPart && Listed(w.lw, sect::FirstPartLastName)) ||
         Listed(w.lw, sect::LastName);
}

std::u16string NominativeLastNameW(std::u16string_view lastName, int caseNo,
                                   bool isFirstPart) {
  const std::u16string given = Trim(lastName);
  if (TQuoted q; SplitQuotes(given, q))
    return q.Around([&](std::u16string_view n) {
      return NominativeLastNameW(n, caseNo, isFirstPart);
    });
  if (given.find(u'-') != std::u16string::npos)
    return NominativeDoubleLastName(given, caseNo, NominativeLastNameW);

  const Word w(given, true);
  // Ковальски never declines (Ковальска takes -ой); Акопски is a form of
  // Акопска.
  if (KeptAsGiven(w, isFirstPart) || Listed(w.lw, sect::LastNameW) ||
      (w.ends(u"ски") && IsCharIn(w.x(4), u"ьв")))
    caseNo = 1;
  if (caseNo < 2 || caseNo > 5) return w.same();

  const char16_t x1 = w.x(1);
  const char16_t x2 = w.x(2);
  const char16_t x3 = w.x(3);
  const int vowels = CountVowels(w.lw);

  if ((caseNo == 2 || caseNo == 3) && w.ends(u"ой")) {
    if (vowels < 2) return w.same();
    const std::u16string p = w.pair(3);
    const bool possessive = (w.x(5) == u'ц' && w.x(4) == u'ы' && x3 == u'н') ||
                            p == u"ов" || p == u"ев" || p == u"ёв" ||
                            p == u"ин";
    return w.out(2, possessive ? u"а" : u"ая");
  }
  if ((caseNo == 2 || caseNo == 3) && w.ends(u"ей")) {
    if (IsCharIn(x3, kHushersTs)) return w.out(2, u"ая");
    if (x3 == u'н') return w.out(2, u"яя");
    return w.same();
  }
  if (caseNo == 2 && x1 == u'ы') return w.out(1, u"а");
  if (caseNo == 2 && x1 == u'и')
    return w.out(1, IsCharIn(x2, kVelarsHushers) ? u"а" : u"я");
  // Бокерии, Бокерию, Бокерией -> Бокерия.
  if (caseNo == 3 && w.ends(u"ии")) return w.out(1, u"я");
  if (caseNo == 4 && w.ends(u"ию")) return w.out(1, u"я");
  if (caseNo == 5 && w.ends(u"ией")) return w.out(2, u"я");
  if (caseNo == 3 && x1 == u'е' && w.len() > 3)
    return w.out(1, IsCharIn(x2, u"ьл") ? u"я" : u"а");
  if (caseNo == 4) {
    if (w.ends(u"ую")) return w.out(2, u"ая");
    if (w.ends(u"юю")) return w.out(2, u"яя");
    if (x1 == u'у' && !IsCharIn(x2, kVowels)) return w.out(1, u"а");
    if (x1 == u'ю' && !IsCharIn(x2, kVowels)) return w.out(1, u"я");
  }
  if (caseNo == 5 && w.ends(u"ой")) {
    if (vowels < 2) return w.same();
    static constexpr std::u16string_view kAdjectival[] = {
        u"ск", u"цк", u"сн", u"ст", u"чн", u"жн", u"рн", u"тн",
        u"шн", u"нн", u"ьк", u"ян", u"рх", u"бл", u"ат", u"дн",
        u"ьн", u"гл", u"бн", u"ул", u"ал", u"ел", u"пл", u"зл"};
    const std::u16string p = w.pair(3);
    std::u16string_view ending = u"а";
    for (std::u16string_view a : kAdjectival)
      if (p == a) {
        ending = u"ая";
        break;
      }
    if (w.len() == 5 && (StartsWith(w.lw, u"бел") || StartsWith(w.lw, u"лев") ||
                         StartsWith(w.lw, u"дик")))
      ending = u"ая";
    return w.out(2, ending);
  }
  if (caseNo == 5 && w.ends(u"ей")) {
    std::u16string_view ending;
    if (IsCharIn(x3, kHushersTs)) ending = u"ая";
    if (x3 == u'н') ending = u"яя";
    if (ending == u"ая" && IsCharIn(w.x(4), kVowelsNoO)) ending = u"а";
    static constexpr std::u16string_view kSoft[] = {
        u"ал", u"ан", u"ол", u"ер", u"ир", u"ул", u"др", u"ен",
        u"дь", u"ин", u"он", u"бн", u"ел", u"ун", u"пл", u"бь"};
    const std::u16string p = w.pair(3);
    for (std::u16string_view s : kSoft)
      if (p == s) {
        ending = u"я";
        break;
      }
    return ending.empty() ? w.same() : w.out(2, ending);
  }
  return w.same();
}

std::u16string NominativeLastNameM(std::u16string_view lastName, int caseNo,
                                   bool isFirstPart) {
  const std::u16string given = Trim(lastName);
  if (TQuoted q; SplitQuotes(given, q))
    return q.Around([&](std::u16string_view n) {
      return NominativeLastNameM(n, caseNo, isFirstPart);
    });
  if (given.find(u'-') != std::u16string::npos)
    return NominativeDoubleLastName(given, caseNo, NominativeLastNameM);

  Word w(given, true);
  // Ковальски never declines; Паски, Ласки are forms of Паска, Ласка.
  if (KeptAsGiven(w, isFirstPart) ||
      (w.ends(u"ски") && !IsCharIn(w.x(4), kVowels)))
    caseNo = 1;
  if (caseNo < 2 || caseNo > 6) return w.same();
  if (auto r = FleetingE(w, caseNo)) return std::move(*r);

  const int vowels = CountVowels(w.lw);
  char16_t x1 = w.x(1);
  char16_t x2 = w.x(2);
  char16_t x3 = w.x(3);

  switch (caseNo) {
    case 2:
      if (w.ends(u"ого")) return AdjectivalNominativeEnding(w);
      if (w.ends(u"его")) return w.out(3, u"ий");
      if (w.ends(u"кка")) return w.out(1, u"");
      if (w.endsAny({u"ея", u"оя", u"яя"})) return w.out(1, u"й");
      if (w.ends(u"ца")) return RestoreFleetingVowel(w);
      // Омелька -> Омельк: a vowel that drops is in -ёк/-ек words, which
      // FleetingE has read already.
      if (x1 == u'а' && x2 == u'к' && x3 != u'ь' && (vowels > 2 || x3 == u'п'))
        return w.out(2, IsCharIn(x3, kVowels) ? u"к" : u"ок");
      // Гудка -> Гудок: no name ends in -дк.
      if (x1 == u'а' && x2 == u'к' && IsCharIn(x3, kNoFinalCluster))
        return w.out(2, u"ок");
      if (x1 == u'а' && IsCharIn(x3, u"жш")) return w.out(2, u"ок");
      if (x1 == u'а') return w.out(1, u"");
      if (x1 == u'я') return w.out(1, IsCharIn(x2, kVowels) ? u"й" : u"ь");
      if (x1 == u'и')
        return w.out(1, IsCharIn(x2, kVelarsHushers) ? u"а" : u"я");
      if (x1 == u'ы') return w.out(1, u"а");
      break;
    case 3:
      if (w.ends(u"ому")) return AdjectivalNominativeEnding(w);
      if (w.ends(u"ему") && IsCharIn(w.x(4), u"чщцшжн")) return w.out(3, u"ий");
      if (w.ends(u"ыне")) return w.out(1, u"а");
      if (w.endsAny({u"ею", u"аю", u"ою"})) return w.out(1, u"й");
      if (w.ends(u"ку") && IsCharIn(x3, u"тнсдрблшчфпж")) {
        // Волчку -> Волчок: no name ends in -чк, -дк (but Марку -> Марк,
        // Курску -> Курск).
        if (vowels == 2 && !IsCharIn(x3, u"чшжщдб")) return w.out(1, u"");
        return w.out(2, u"ок");
      }
      if (w.ends(u"цу")) return RestoreFleetingVowel(w);
      // Бокерии -> Бокерия: no other name has a dative in -ии.
      if (w.ends(u"ии")) return w.out(1, u"я");
      if (x1 == u'ю') return w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й");
      if (x1 == u'я' && x2 == u'и') return w.same();
      if (x1 == u'я') return w.out(1, u"ь");
      if (x1 == u'у') return w.out(1, u"");
      if (x1 == u'е') return w.out(1, x2 == u'л' ? u"я" : u"а");
      break;
    case 4:
      if (w.ends(u"нцем")) return w.out(2, u"");
      if (w.ends(u"ого")) return AdjectivalNominativeEnding(w);
      if (w.ends(u"его")) return w.out(3, u"ий");
      if (w.ends(u"ца")) return RestoreFleetingVowel(w);
      if (x1 == u'у') return w.out(1, u"а");
      if (x1 == u'ю') return w.out(1, u"я");
      if (x1 == u'а') return w.out(1, u"");
      // Same test as in the genitive: Гоголя -> Гоголь, Гайдая -> Гайдай.
      if (x1 == u'я') return w.out(1, IsCharIn(x2, kVowels) ? u"й" : u"ь");
      break;
    case 5: {
      if (w.ends(u"цем")) {
        std::u16string probe = w.lw.substr(0, w.len() - 3) + u"ец";
        if (Stress(probe) == 2) {
          w.lw.replace(w.len() - 3, 3, u"цом");
          x1 = w.x(1);
          x2 = w.x(2);
          x3 = w.x(3);
        }
      }
      const char16_t x4 = w.x(4);
      if (w.ends(u"йцем")) return w.out(4, u"ец");
      if (w.endsAny({u"вцом", u"бцом"})) return w.out(3, u"ец");
      if (w.ends(u"шком")) return w.out(3, u"ок");
      if (w.endsAny({u"ыным", u"иным", u"вком", u"нцем"})) return w.out(2, u"");
      if (w.endsAny({u"ивым", u"явым"})) return w.out(1, u"й");
      if (w.endsAny(
              {u"отем", u"етем", u"утем", u"ызем", u"азем", u"язем", u"ютем"}))
        return w.out(2, u"ь");
      if (w.ends(u"ком") && IsCharIn(x4, kConsonants))
        return vowels > 2 || IsCharIn(x4, kNoFinalCluster) ? w.out(3, u"ок")
                                                           : w.out(2, u"");
      if (w.ends(u"вым")) return w.out(2, w.lw == u"левым" ? u"ый" : u"");
      if (w.endsAny({u"лем", u"нем", u"рем", u"дем", u"сем"}))
        return w.out(2, u"ь");
      if (w.endsAny({u"цом", u"цем"})) {
        if (w.pair(4) == u"ль")
          return vowels == 2 ? w.out(2, u"") : w.out(4, u"ец");
        // Немцом -> Немец, Песцом -> Песец.
        if (ListedWithEts(w, 3) ||
            (vowels == 2 && IsCharIn(x4, kNoFinalCluster) &&
             IsCharIn(w.x(5), kVowels)))
          return w.out(3, u"ец");
        if (vowels == 2 || IsCharIn(x4, kVowels)) return w.out(2, u"");
        return w.out(3, u"ец");
      }
      if (w.ends(u"ым"))
        return w.out(
            2, (w.len() == 6 && StartsWith(w.lw, u"лесн")) ? u"ой" : u"ый");
      if (w.ends(u"им")) return w.out(2, w.before4() == u"руц" ? u"ой" : u"ий");
      if (w.ends(u"ем")) {
        const std::u16string p = w.pair(3);
        if (p == u"дз") return w.out(2, u"ь");
        if (p == u"йц") return w.out(4, u"ец");
        return w.out(2, IsCharIn(x3, kVowels) ? u"й" : u"");
      }
      if (w.ends(u"ом")) return w.out(2, u"");
      if (w.ends(u"ей"))
        return w.out(2, (IsCharIn(x3, kHushersTs) && IsCharIn(x4, kVowels))
                            ? u"а"
                            : u"я");
      if (w.ends(u"ой")) return w.out(2, u"а");
      break;
    }
    case 6:
      if (w.ends(u"ии")) return w.out(1, u"я");  // Бокерии -> Бокерия
      if (w.endsAny({u"еле", u"аре", u"але", u"ене", u"зде", u"ыре"}))
        return w.out(1, u"ь");
      if (w.ends(u"це")) return RestoreFleetingVowel(w);
      if (w.ends(u"ке") && IsCharIn(x3, u"нстдбч")) return w.out(2, u"ок");
      if (w.ends(u"ом")) {
        std::u16string_view ending = u"ый";
        if (IsCharIn(x3, kVelars)) ending = u"ий";
        if (IsCharIn(x3, u"вд")) ending = u"ой";
        return w.out(2, ending);
      }
      if (w.ends(u"ем")) return w.out(2, u"ий");
      if (x1 == u'е') return w.out(1, IsCharIn(x2, u"аеои") ? u"й" : u"");
      break;
    default:
      break;
  }
  return w.same();
}

// ---------------------------------------------------------------------------
// Foreign names and the driver

std::u16string NominativeForeignName(std::u16string_view part, int caseNo) {
  if (auto r = KeepParticle(part, caseNo, NominativeForeignName))
    return std::move(*r);
  const Word w(part);
  if (w.len() == 0) return {};
  if (CountVowels(w.lw) < 2) return w.same();
  const char16_t x2 = w.x(2);
  switch (w.x(1)) {
    case u'а':
      return IsCharIn(x2, kConsonants) ? w.out(1, u"") : w.same();
    case u'е':
      return w.out(1, IsCharIn(x2, kVowels) ? u"й" : u"");
    case u'м':
      if (x2 == u'о') return w.out(2, u"");
      if (x2 == u'е')
        return w.out(2, IsCharIn(w.x(3), kConsonants) ? u"ь" : u"й");
      return w.same();
    case u'у':
      return caseNo == 3 ? w.out(1, u"") : w.same();
    case u'ю':
      return caseNo == 3 ? w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й")
                         : w.same();
    case u'я':
      return w.out(1, IsCharIn(x2, kConsonants) ? u"ь" : u"й");
    default:
      return w.same();
  }
}

namespace {

// A first name in lower case that some other listed name takes in an oblique
// case (Балу: the dative of Бал), a man's or a woman's name as asked.
bool IsCaseFormOfListedName(std::u16string_view lw, bool ofMan = true,
                            bool ofWoman = true) {
  for (int c = kGenitive; c <= kPrepositional; ++c)
    for (bool male : {true, false}) {
      if (!(male ? ofMan : ofWoman)) continue;
      const std::u16string nom =
          male ? NominativeFirstNameM(lw, c) : NominativeFirstNameW(lw, c);
      if (SameWord(nom, lw) || ListedFirstNameSex(nom) == 0) continue;
      if (SameWord(male ? DeclineFirstNameM(nom, c) : DeclineFirstNameW(nom, c),
                   lw))
        return true;
    }
  return false;
}

}  // namespace

bool ReadShortName(std::u16string_view last, std::u16string_view first,
                   std::u16string_view middle, TShortName& out) {
  if (last.empty() || first.empty() || !IsInitial(middle)) return false;
  const bool initials = IsInitial(first);
  // How well a reading is told, from 5 down to 1, doubled; one more when
  // the last name agrees: a man's name that tells no sex counts as agreeing
  // (Гашека Ярослава is Гашек Ярослав in the genitive, not a woman).
  //   5: a listed name in -ль or -ь (Коху Рамилю, Кохе Рамиле: not Рамила);
  //   4: a common name, or one a word fact lists (Комарова Тимура: Тимур);
  //   3: any name of the long list of names (Кох Мишелью: Мишель);
  //   2: the first name's ending tells the sex;
  //   1: the last name's does (Ибрагимове Абдулле).
  const auto strength = [&](char16_t sex, const std::u16string& lastNom,
                            const std::u16string& firstNom) {
    char16_t byLast = SexByLastName(lastNom);
    // Петровой, Ивановой are far more often a woman's name in another case
    // than a man's in the nominative.
    if (byLast == kSexMaleChar && SameWord(lastNom, last) &&
        EndsWithAny(LowerWord(lastNom).view(),
                    {u"овой", u"евой", u"ёвой", u"иной", u"ыной"}))
      return 0;
    // Ивановым, Петровым are never a nominative (Ивановым Асланбеком), nor
    // are the forms of Бокерия (Бокерию, Бокерией).
    if (SameWord(lastNom, last) &&
        EndsWithAny(
            LowerWord(lastNom).view(),
            {u"овым", u"евым", u"ёвым", u"иным", u"ыным", u"ию", u"ией"}))
      return 0;
    if (byLast != 0 && byLast != sex) return 0;
    const int agrees =
        byLast == sex ||
                (byLast == 0 && sex == kSexMaleChar && !lastNom.empty() &&
                 IsCharIn(ToLowerChar(lastNom.back()), kConsonants) &&
                 ToLowerChar(lastNom.back()) != u'й')
            ? 1
            : 0;
    if (initials) return 2 * (byLast == sex ? 1 : 0) + agrees;
    const LowerWord lf(firstNom);
    const std::u16string_view lw = lf.view();
    // A name in -е, -у, -и ... that only the long list of names holds may
    // be another listed name's case form (Балу of Бал): it then tells no sex
    // here. One that is no such form does (Абади, Айсылу).
    const bool vowelForm = !lw.empty() && IsCharIn(lw.back(), u"еиуыю") &&
                           IsCaseFormOfListedName(lw);
    // Nor does a woman's name in -а/-я that is a listed man's name in the
    // genitive, unless her last name tells a woman (Коха Анастасия is Кох
    // Анастасий, Коху Богуславу Кох Богуслав; Петрова Анастасия is a woman).
    bool mansForm = false;
    if (sex == kSexFemaleChar && byLast != sex && lw.size() > 2 &&
        (lw.back() == u'а' || lw.back() == u'я')) {
      const std::u16string_view stem = lw.substr(0, lw.size() - 1);
      for (const std::u16string& man :
           {std::u16string(stem), std::u16string(stem) + u"й",
            std::u16string(stem) + u"ь"}) {
        const char16_t listed = ListedFirstNameSex(man);
        mansForm = mansForm || listed == kSexMaleChar || listed == u'в';
      }
    }
    // The last name's ending outranks the long list of names, as it does
    // when the name is declined (Нуриеву Ахтару is Нуриев Ахтар).
    char16_t byFirst = vowelForm && ListedFirstNameSex(firstNom, true) == 0
                           ? char16_t(0)
                           : SexByFirstName(firstNom);
    if (byFirst != 0) byFirst = SexWithoutPatronymic(firstNom, lastNom);
    int level = byFirst == sex ? 2 : byLast == sex ? 1 : 0;
    if (byFirst == sex && lw.size() > 1 && lw.back() == u'ь' &&
        (IsMansNameInSoftSign(lw) || IsWomansNameInSoftSign(lw))) {
      level = 5;
    } else if (const char16_t common = ListedFirstNameSex(firstNom, true);
               (common == sex || common == u'в') && !mansForm) {
      level = 4;
    } else if (const char16_t listed = vowelForm || mansForm
                                           ? char16_t(0)
                                           : ListedFirstNameSex(firstNom);
               listed == sex || listed == u'в' ||
               // A listed name the library gives this sex by its ending
               // (Ананья, a man's name of the list, declines as a woman's).
               (listed != 0 && byFirst == sex)) {
      level = 3;
    }
    return level == 0 ? 0 : 2 * level + agrees;
  };
  // Two short words (Ким Чена) are read as a nominative only as a short
  // foreign name; a listed first name is no such name (Ким Алсу).
  const bool foreign = IsForeignName(last, first, middle) &&
                       (initials || ListedFirstNameSex(first, true) == 0);
  // A first name that never changes (Хосе, Алсу) tells no case: the last
  // name does, so a reading that changes it comes before the nominative
  // (Коха Хосе is Кох Хосе in the genitive).
  const auto fixedFirst = [&](bool male) {
    if (initials || !SameWord(male ? DeclineFirstNameM(first, kGenitive)
                                   : DeclineFirstNameW(first, kGenitive),
                              first))
      return false;
    // A listed name that is no other listed name's form (Абдельзаде: not
    // Абдельзада, which no list holds) ...
    const char16_t listed = ListedFirstNameSex(first);
    if ((listed == (male ? kSexMaleChar : kSexFemaleChar) || listed == u'в') &&
        !IsCaseFormOfListedName(LowerWord(first).view(), male, !male))
      return true;
    // ... and one that no case reads as another name's form (Абдулле:
    // Абдулла) never change.
    for (int c = kGenitive; c <= kPrepositional; ++c)
      if (!SameWord(male ? NominativeFirstNameM(first, c)
                         : NominativeFirstNameW(first, c),
                    first))
        return false;
    return true;
  };

  // Only where the last name looks like one in another case (Коха, Кохом,
  // Петровой; not Ким).
  const LowerWord lowLast(last);
  const bool fixed[2] = {
      fixedFirst(true) &&
          EndsWithAny(lowLast.view(),
                      {u"а", u"я", u"у", u"ю", u"ом", u"ем", u"ым", u"е"}),
      fixedFirst(false) &&
          EndsWithAny(lowLast.view(), {u"ой", u"ей", u"у", u"ю", u"е"})};
  enum class Pass { Main, FixedLate, FixedNominative };
  // Each case and sex is read once; the passes below only order the
  // readings.
  struct Reading {
    bool done = false;
    bool late = false;   // a man's last name in -а read from another case
    bool again = false;  // the same words as given, read from another case
    int strength = 0;
    std::u16string lastNom, firstNom;
  };
  Reading readings[kPrepositional + 1][2];
  const auto reading = [&](int caseNo, bool male) -> Reading& {
    Reading& r = readings[caseNo][male ? 0 : 1];
    if (r.done) return r;
    r.done = true;
    const char16_t sex = male ? kSexMaleChar : kSexFemaleChar;
    const bool isFixed = fixed[male ? 0 : 1];
    r.lastNom = male ? NominativeLastNameM(last, caseNo, false)
                     : NominativeLastNameW(last, caseNo, false);
    // A man's last name in -а read from another case comes after one in a
    // consonant (Коху Хосе: Кох, not Коха).
    r.late = isFixed && male && caseNo != 1 && !r.lastNom.empty() &&
             IsCharIn(ToLowerChar(r.lastNom.back()), u"ая");
    // A first name that never changes is its own nominative (Коху
    // Абдельзаде is Кох Абдельзаде, not Абдельзада).
    const int firstCase = isFixed ? kNominative : caseNo;
    r.firstNom = initials ? std::u16string(first)
                          : (male ? NominativeFirstNameM(first, firstCase)
                                  : NominativeFirstNameW(first, firstCase));
    // The same words again: the nominative reading comes later.
    r.again = isFixed && caseNo != 1 && SameWord(r.lastNom, last) &&
              SameWord(r.firstNom, first);
    if (!r.again) r.strength = strength(sex, r.lastNom, r.firstNom);
    return r;
  };
  const auto tryCase = [&](int level, int caseNo, Pass pass) {
    if (foreign && caseNo == 1) return false;
    for (char16_t sex : {kSexMaleChar, kSexFemaleChar}) {
      const bool male = sex == kSexMaleChar;
      const bool isFixed = fixed[male ? 0 : 1];
      if (caseNo == 1 && isFixed != (pass == Pass::FixedNominative)) continue;
      Reading& r = reading(caseNo, male);
      if (caseNo != 1 && r.late != (pass == Pass::FixedLate)) continue;
      if (r.again || r.strength != level) continue;
      // The nominative is right when it declines back to the name as given.
      const std::u16string back = DeclineFIO(
          r.lastNom, r.firstNom, middle, caseNo, std::u16string_view(&sex, 1));
      std::u16string_view a, b;
      FirstTwoWords(back, a, b);
      if (!SameWord(a, last) || (!initials && !SameWord(b, first))) continue;
      out.sex = sex;
      out.caseNo = caseNo;
      out.last = std::move(r.lastNom);
      out.first = std::move(r.firstNom);
      return true;
    }
    return false;
  };
  for (int level = 11; level >= 2; --level) {
    for (int c = 1; c <= 6; ++c)
      if (tryCase(level, c, Pass::Main)) return true;
    for (int c = kGenitive; c <= kPrepositional; ++c)
      if (tryCase(level, c, Pass::FixedLate)) return true;
    if (tryCase(level, 1, Pass::FixedNominative)) return true;
  }
  return false;
}

std::u16string NominativeFIO(std::u16string_view fullName) {
  std::u16string last, first, middle;
  SplitFIO(fullName, last, first, middle);
  // Initials stay as written.
  const auto initialsAsWritten = [&fullName]() {
    const std::u16string_view t = TrimView(fullName);
    return TrimView(t.substr(std::min(t.size(), t.find_first_of(u" \t"))));
  };
  TShortName shortName;
  if (ReadShortName(last, first, middle, shortName)) {
    std::u16string result = std::move(shortName.last);
    const size_t lastEnd = result.size();
    result += u' ';
    if (IsInitial(first)) {
      result += initialsAsWritten();
    } else {
      result += shortName.first;
      if (!middle.empty()) {
        result += u' ';
        result += middle;
      }
    }
    return LowerParticles(std::move(result), lastEnd + 1);
  }
  // Initials whose name tells no case: the name as given.
  if (!first.empty() && IsInitial(first) && IsInitial(middle)) {
    std::u16string result = CapitalizeName(ToLower(last));
    result += u' ';
    result += initialsAsWritten();
    return result;
  }
  const bool foreign = IsForeignName(last, first, middle);
  if (middle.empty() && foreign) {
    middle = first;
    first = last;
    last.clear();
  }
  if ((last.empty() || first.empty() || middle.empty()) && !foreign)
    return Trim(fullName);

  bool dot = false;
  if (!middle.empty() && middle.back() == u'.') {
    dot = true;
    middle.pop_back();
  }

  char16_t sex = 0;
  const int caseNo = DetectCase(last, first, middle, sex);
  // With «Алишер угли» the case comes from the last name, and the first name
  // may be one that never changes or an accusative beside a genitive: it is
  // read back only as far as it declines to the form given.
  const bool byLastName =
      TrailingParticle(LowerWord(TrimView(middle)).view()) !=
      std::u16string_view::npos;
  const auto firstNominative = [&](bool male) {
    if (!byLastName)
      return male ? NominativeFirstNameM(first, caseNo)
                  : NominativeFirstNameW(first, caseNo);
    for (int c : {caseNo, caseNo == 2 ? 4 : 0}) {
      if (c == 0) break;
      const std::u16string nom = male ? NominativeFirstNameM(first, c)
                                      : NominativeFirstNameW(first, c);
      const std::u16string back =
          male ? DeclineFirstNameM(nom, c) : DeclineFirstNameW(nom, c);
      if (SameWord(back, first)) return nom;
    }
    return Cap(ToLower(first));
  };
  std::u16string result;
  if (sex == kSexFemaleChar) {
    result = NominativeLastNameW(last, caseNo, false);
  } else if (sex == kSexMaleChar) {
    result = NominativeLastNameM(last, caseNo, false);
  } else {
    result = CapitalizeName(last);
    if (foreign) middle = NominativeForeignName(middle, caseNo);
  }
  // The last name keeps a particle as written; after it, a particle follows
  // the father's name and is written in lower case.
  const size_t lastEnd = result.size();
  result += u' ';
  if (sex == kSexFemaleChar) {
    result +=
        firstNominative(false) + u" " + NominativeMiddleNameW(middle, caseNo);
  } else if (sex == kSexMaleChar) {
    result +=
        firstNominative(true) + u" " + NominativeMiddleNameM(middle, caseNo);
  } else {
    result += CapitalizeName(Trim(first + u" " + middle));
  }
  result = LowerParticles(std::move(result), lastEnd == 0 ? 0 : lastEnd + 1);
  result = Trim(result);
  if (dot) result += u'.';
  return result;
}

}  // namespace deklin
