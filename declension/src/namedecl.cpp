#include "namedecl.h"

#include "common.h"
#include "exceptdict.h"
#include "fiodecl.h"
#include "fioparse.h"
#include "textutils.h"
#include "wordfacts.h"

namespace deklin {

using namespace fiodetail;

namespace {

// A double first name: both halves are declined unless the dictionary keeps
// the left one as it is. The rest after a hyphen is read as a name of its
// own (an initial or the particle stays); a loop, as a name may hold any
// number of hyphens.
template <class Decliner>
std::u16string DeclineDoubleFirstName(std::u16string_view name, int caseNo,
                                      Decliner decline) {
  std::u16string out;
  out.reserve(name.size() + 8);
  std::u16string_view rest = name;
  for (;;) {
    const size_t hy = rest.find(u'-');
    const std::u16string_view left = TrimView(rest.substr(0, hy));
    const std::u16string_view right = TrimView(rest.substr(hy + 1));
    out += Listed(left, sect::NoDeclFirstName) ? Capitalized(left)
                                               : decline(left, caseNo);
    out += u'-';
    if (IsParticle(right)) {
      out += ToLower(right);
      break;
    }
    if (IsInitial(right) || right.find(u'-') == std::u16string_view::npos) {
      out += decline(right, caseNo);
      break;
    }
    rest = right;
  }
  return out;
}

// The steps every first name takes before the rules of its sex: an initial
// stays as written, a double name is declined half by half.
template <class Self, class Rules>
std::u16string DeclineFirstName(std::u16string_view firstName, int caseNo,
                                Self self, Rules rules) {
  const std::u16string_view src = TrimView(firstName);
  if (IsInitial(src)) return std::u16string(src);
  if (src.find(u'-') != std::u16string_view::npos)
    return DeclineDoubleFirstName(src, caseNo, self);
  return rules(src, caseNo);
}

// A Turkic patronymic "Мамед оглы" / "Мамед-оглы": the particle with its
// separator is set aside and added back in lower case.
void SplitParticle(std::u16string_view middle, std::u16string_view& head,
                   std::u16string& tail) {
  head = middle;
  tail.clear();
  if (middle.find_first_of(u" -") == std::u16string_view::npos ||
      WordCount(middle, u" -") < 2)
    return;
  const LowerWord lw(middle);
  const size_t pos = LastParticle(lw.view());
  if (pos == std::u16string_view::npos || pos == 0) return;
  tail = LowerParticles(std::u16string(middle.substr(pos - 1)));
  head = middle.substr(0, pos - 1);
}

}  // namespace

namespace {

// A Russian diminutive in -ёк/-ек that drops its vowel (Игорёк, Санёк); any
// other name in -ек keeps it (Алибек, Марек, Абхишек).
bool IsDiminutiveInEk(std::u16string_view lw) {
  return lw.size() >= 4 && lw.back() == u'к' &&
         IsCharIn(FromEnd(lw, 2), u"её") &&
         FleetingVowel(lw) == Fleeting::Drops;
}

// A man's first name that is neither an initial nor a double name.
std::u16string FirstNameRulesM(std::u16string_view src, int caseNo) {
  NameText given(src);
  if (caseNo >= 2 && given.view() == u"Пётр") given.assign(u"Петр");
  if (caseNo == 1) return given.str();

  // A name in -о declines from its parallel form, when the dictionary has one.
  std::u16string_view name = given.view();
  std::u16string parallel;
  if (ToLowerChar(name.back()) == u'о') {
    parallel = ParallelForm(name);
    if (!parallel.empty()) {
      parallel = CapitalizeName(parallel);
      name = parallel;
    }
  }
  const LowerWord lw(name);
  if (IsIndeclinableLower(name, lw, true, false, false)) return given.str();

  const char16_t x1 = FromEnd(lw, 1);
  const char16_t x2 = FromEnd(lw, 2);
  TEndings e;
  size_t cut = 0;
  if (lw.view() == u"лев") {
    e.SetEndings(u"ев", u"а", u"у", u"а", u"ом", u"е");
    return u"Льв" + e.GetEnd(caseNo);
  }
  if (lw.view() == u"павел") {
    e.SetEndings(u"ел", u"а", u"у", u"а", u"ом", u"е");
    return u"Павл" + e.GetEnd(caseNo);
  }
  if (x1 == u'й' || x1 == u'ь') {
    e.SetEndings(lw.view().substr(lw.view().size() - 1), u"я", u"ю", u"я",
                 u"ем", u"е");
    // Василии, but Пий -> о Пие: a name of one syllable keeps -е.
    if (x2 == u'и' && VowelsOfLower(lw.view()) > 1) e.SetEnd(6, u"и");
    cut = 1;
  } else if (IsDiminutiveInEk(lw.view())) {
    // Игорек -> Игорька: the vowel drops, the consonant before it stays soft.
    e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
    if (caseNo == 1) return std::u16string(name);
    std::u16string stem(name.substr(0, name.size() - 2));
    if (!IsCharIn(FromEnd(lw.view(), 3), u"жшчщцй")) stem += u'ь';
    stem += name.back();
    return stem + e.GetEnd(caseNo);
  } else if (x1 == u'а' && IsCharIn(x2, kConsonants)) {
    e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
    if (IsCharIn(x2, kVelarsHushers)) e.SetEnd(2, u"и");
    if (IsCharIn(x2, kHushersTs)) e.SetEnd(5, u"ей");
    cut = lw.view().size() > 2 ? 1 : 0;
  } else if (x1 == u'я' && (IsCharIn(x2, kConsonants) || x2 == u'ь')) {
    e.SetEndings(u"я", u"и", u"е", u"ю", u"ей", u"е");
    cut = lw.view().size() > 2 ? 1 : 0;
  } else if (x1 == u'я' && x2 == u'и' && lw.view().size() > 2) {
    // Захария, Иеремия decline as the nouns in -ия.
    e.SetEndings(u"я", u"и", u"и", u"ю", u"ей", u"и");
    cut = 1;
  } else if (IsCharIn(x1, kConsonants)) {
    e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
    if (IsCharIn(x1, kHushersTs)) e.SetEnd(5, u"ем");
  } else {
    return std::u16string(name);
  }
  return Apply(name, cut, e, caseNo);
}

}  // namespace

std::u16string DeclineFirstNameM(std::u16string_view firstName, int caseNo) {
  return DeclineFirstName(firstName, caseNo, DeclineFirstNameM,
                          FirstNameRulesM);
}

namespace {

// A woman's first name that is neither an initial nor a double name.
std::u16string FirstNameRulesW(std::u16string_view src, int caseNo) {
  const NameText given(src);
  const std::u16string_view name = given.view();
  if (caseNo == 1) return given.str();
  const LowerWord lw(name);
  if (IsIndeclinableLower(name, lw, false, false, false)) return given.str();

  const char16_t x1 = FromEnd(lw, 1);
  const char16_t x2 = FromEnd(lw, 2);
  TEndings e;
  // A vowel before -а (Андреа, Леа, Мариа): a foreign name that keeps its form.
  if (x1 == u'а' && IsCharIn(x2, kVowels)) return given.str();
  if (x1 == u'а') {
    e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
    if (IsCharIn(x2, kVelarsHushers)) e.SetEnd(2, u"и");
    if (IsCharIn(x2, kHushersTs)) e.SetEnd(5, u"ей");
  } else if (x1 == u'я') {
    e.SetEndings(u"я", u"и", u"е", u"ю", u"ей", u"е");
    if ((caseNo == 3 || caseNo == 6) && x2 == u'и' && Stress(name) != 1 &&
        !IsEndStressedIyaName(lw.view())) {
      e.SetEnd(3, u"и");
      e.SetEnd(6, u"и");
    }
  } else if (x1 == u'ь') {
    e.SetEndings(u"ь", u"и", u"и", u"ь", u"ью", u"и");
  } else {
    return given.str();
  }
  return Apply(name, 1, e, caseNo);
}

}  // namespace

std::u16string DeclineFirstNameW(std::u16string_view firstName, int caseNo) {
  return DeclineFirstName(firstName, caseNo, DeclineFirstNameW,
                          FirstNameRulesW);
}

namespace {

// The steps every patronymic takes: an initial stays as written, a Turkic
// particle is set aside and added back in lower case, and the nominative is
// the name as written.
template <class Rules>
std::u16string DeclineMiddleName(std::u16string_view middleName, int caseNo,
                                 Rules rules) {
  const std::u16string_view src = TrimView(middleName);
  if (IsInitial(src)) return std::u16string(src);
  std::u16string_view head;
  std::u16string tail;
  SplitParticle(src, head, tail);
  NameText given(head);
  if (!tail.empty()) given.assign(given.str() + tail);
  if (caseNo == 1) return given.str();
  return rules(src, given);
}

// Patronymics stressed on the ending take -ом in the instrumental: Ильичом,
// Кузьмичом, Лукичом, Фомичом (but Никитичем, Саввичем).
bool StressedIch(std::u16string_view name) {
  const LowerWord lw(name);
  for (std::u16string_view p : {u"ильич", u"кузьмич", u"лукич", u"фомич"})
    if (lw.view() == p) return true;
  return Stress(name) == 1;
}

}  // namespace

std::u16string DeclineMiddleNameM(std::u16string_view middleName, int caseNo) {
  const auto rules = [caseNo](std::u16string_view src, const NameText& given) {
    const std::u16string_view name = given.view();
    if (name.back() == u'.') return given.str();
    if (SexByPatronymic(src) == kSexMaleChar) {
      TEndings e;
      if (ToLowerChar(name.back()) == u'ч')
        e.SetEndings(u"", u"а", u"у", u"а",
                     caseNo == 5 && StressedIch(name) ? u"ом" : u"ем", u"е");
      else
        e.ClearEndings();
      return Apply(name, 0, e, caseNo);
    }
    return LowerParticles(DeclineFirstNameM(src, caseNo));
  };
  return DeclineMiddleName(middleName, caseNo, rules);
}

std::u16string DeclineMiddleNameW(std::u16string_view middleName, int caseNo) {
  const auto rules = [caseNo](std::u16string_view src, const NameText& given) {
    const std::u16string_view name = given.view();
    if (SexByPatronymic(src) == kSexFemaleChar) {
      if (ToLowerChar(name.back()) != u'а') return given.str();
      TEndings e;
      e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
      return Apply(name, 1, e, caseNo);
    }
    return LowerParticles(DeclineFirstNameW(src, caseNo));
  };
  return DeclineMiddleName(middleName, caseNo, rules);
}

}  // namespace deklin
