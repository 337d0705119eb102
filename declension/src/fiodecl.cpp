#include "fiodecl.h"

#include "common.h"
#include "exceptdict.h"
#include "fioparse.h"
#include "namedecl.h"
#include "textutils.h"
#include "wordfacts.h"

#include <string>

namespace deklin {

using namespace fiodetail;

// ---------------------------------------------------------------------------
// Shared helpers

namespace fiodetail {

namespace {

// Every piece between blanks, tabs, hyphens and dots already starts with a
// capital and goes on in lower case.
bool IsWrittenAsName(std::u16string_view t) {
  if (t.empty()) return false;
  // "фон" and "де" keep their lower case.
  if (t.size() <= 3) {
    const LowerWord lw(t);
    if (lw.view() == u"фон" || lw.view() == u"де") return false;
  }
  // An apostrophe counts as a letter here: a capital after it sends the name
  // to CapitalizeName, which keeps that capital.
  bool pieceStart = true;
  for (char16_t c : t) {
    if (c == u' ' || c == u'\t' || c == u'-' || c == u'.') {
      pieceStart = true;
      continue;
    }
    if (c != (pieceStart ? ToUpperChar(c) : ToLowerChar(c))) return false;
    pieceStart = false;
  }
  return true;
}

}  // namespace

std::u16string Capitalized(std::u16string_view s) {
  const std::u16string_view t = TrimView(s);
  return IsWrittenAsName(t) ? std::u16string(t) : CapitalizeName(t);
}

NameText::NameText(std::u16string_view s) {
  const std::u16string_view t = TrimView(s);
  if (IsWrittenAsName(t)) {
    view_ = t;
  } else {
    own_ = CapitalizeName(t);
    view_ = own_;
  }
}

bool Listed(std::u16string_view word, std::u16string_view section) {
  return DictPresent(word, section);
}

int Stress(std::u16string_view word) { return DictAccent(word); }

std::u16string ParallelForm(std::u16string_view name) {
  std::u16string value;
  if (!DictRightPart(name, sect::FirstNameParallelForms, value) ||
      value.empty())
    return {};
  if (value.size() == name.size() && LowerWord(name).view() == value) return {};
  return value;
}

bool SplitQuotes(std::u16string_view name, TQuoted& out) {
  const auto quote = [](char16_t c) {
    return c == u'"' || c == u'«' || c == u'»' || (c >= 0x201C && c <= 0x201E);
  };
  if (name.empty() || (!quote(name.front()) && !quote(name.back())))
    return false;
  constexpr std::u16string_view kOpen = u"«\"\u201C\u201E";
  constexpr std::u16string_view kClose = u"»\"\u201C\u201D";
  size_t b = 0, e = name.size();
  while (b < e && kOpen.find(name[b]) != std::u16string_view::npos) ++b;
  while (e > b && kClose.find(name[e - 1]) != std::u16string_view::npos) --e;
  if ((b == 0 && e == name.size()) || b == e) return false;
  out.open = name.substr(0, b);
  out.inner = name.substr(b, e - b);
  out.close = name.substr(e);
  return true;
}

bool IsParticle(std::u16string_view word) {
  if (word.size() != 4) return false;
  switch (word[3]) {  // every particle ends in ы, у or и
    case u'ы':
    case u'у':
    case u'и':
    case u'Ы':
    case u'У':
    case u'И':
      break;
    default:
      return false;
  }
  const char16_t lw[4] = {ToLowerChar(word[0]), ToLowerChar(word[1]),
                          ToLowerChar(word[2]), ToLowerChar(word[3])};
  return ParticleSex(std::u16string_view(lw, 4)) != 0;
}

std::u16string LowerParticles(std::u16string text, size_t from) {
  // Blank, tab, hyphen and dot are the only separators at or below '.'.
  const auto isSep = [](char16_t c) {
    return c <= u'.' && (c == u' ' || c == u'\t' || c == u'-' || c == u'.');
  };
  const size_t n = text.size();
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && !isSep(text[i])) continue;
    if (start < from) {
      start = i + 1;
      continue;
    }
    const std::u16string_view word =
        std::u16string_view(text).substr(start, i - start);
    if (word.size() == 4 && IsParticle(word)) {
      for (size_t k = start; k < i; ++k) text[k] = ToLowerChar(text[k]);
    } else if (word.size() == 3 && start > 0 && word[0] == u'И' &&
               ToLowerChar(word[1]) == u'б' && ToLowerChar(word[2]) == u'н') {
      text[start] = u'и';  // "ибн" inside a name: Абу Али ибн Сина
    }
    start = i + 1;
  }
  return text;
}

HyphenTail::HyphenTail(std::u16string_view name) {
  const LowerWord lw(name);
  lastParticle_ = LastParticle(lw.view());
  // Parts as WordCount(text, "-") sees them: blank parts do not count.
  // Each part is known by its first non-blank letter.
  bool blank = true;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'-' || name[i] == kWordSeparator) {
      blank = true;
    } else if (blank && name[i] > 0x20) {
      starts_.push_back(i);
      blank = false;
    }
  }
}

bool HyphenTail::IsParticlePair(size_t from) const {
  if (lastParticle_ == std::u16string_view::npos || lastParticle_ < from)
    return false;
  size_t k = 0;
  while (k < starts_.size() && starts_[starts_.size() - 1 - k] >= from && k < 3)
    ++k;
  return k == 2;
}

std::u16string ParticlePairName(std::u16string_view left,
                                std::u16string_view right) {
  std::u16string pair = ProperCaseWords(left, u" ", false);
  pair += u'-';
  // After a father's name the particle is written in lower case (Мамед-оглы);
  // after any other word it is a name of its own (Каракурт-Оглу).
  if (ListedFirstNameSex(left) != 0)
    pair += LowerParticles(std::u16string(right));
  else
    pair += right;
  return pair;
}

bool IsForeignName(std::u16string_view a, std::u16string_view b,
                   std::u16string_view c) {
  // Initials are written in full names of every origin: they say nothing
  // about the syllables of the name.
  for (std::u16string_view part : {a, b, c})
    if (!part.empty() && IsInitial(part)) return false;
  // Endings of Slavic last names: Бондарь Анна, Шевчук Никита are a last
  // name and a first name, never a short foreign name.
  if (a.size() >= 4) {
    const LowerWord la(a);
    if (EndsWithAny(la.view(), {u"ь", u"ук", u"юк", u"ич", u"енко", u"ец",
                                u"ий", u"ый", u"ой", u"ых", u"их"}))
      return false;
  }
  return IsShortForeignName(a, b, c);
}

std::u16string Apply(std::u16string_view name, size_t cut, const TEndings& e,
                     int caseNo) {
  if (cut > name.size()) cut = name.size();
  const std::u16string& ending = e.GetEnd(caseNo);
  std::u16string r;
  r.reserve(name.size() - cut + ending.size());
  r.append(name.substr(0, name.size() - cut));
  r += ending;
  return r;
}

}  // namespace fiodetail

namespace {

bool IsOneOf(std::u16string_view lw,
             std::initializer_list<std::u16string_view> words) {
  for (std::u16string_view w : words)
    if (lw == w) return true;
  return false;
}

}  // namespace

namespace {

// The sex the word facts give a first name in lower case: 'в' for a short
// form of either sex, 0 when no list holds it.
char16_t FactListedSex(std::u16string_view lw) {
  if (IsIndeclinableMansName(lw)) return kSexMaleChar;
  if (IsIndeclinableWomansName(lw)) return kSexFemaleChar;
  const char16_t x1 = lw.back();
  if (x1 == u'а' || x1 == u'я') {
    if (IsOneOf(lw, {u"никита",  u"илья",    u"фома",   u"кузьма", u"лука",
                     u"савва",   u"гаврила", u"данила", u"иона",   u"фока",
                     u"иеремия", u"захария", u"исайя",  u"илия",   u"ермила",
                     u"зосима",  u"муса",    u"иса",    u"хамза",  u"гамза",
                     u"мустафа", u"яхья",    u"аса",    u"мирза",  u"таха",
                     u"ваха",    u"сина",    u"шота",   u"магома"}) ||
        EndsWith(lw, u"улла"))  // Абдулла, Хабибулла, Нурулла
      return kSexMaleChar;
    if (IsOneOf(lw, {u"паша", u"ваня"})) return kSexMaleChar;
    if (IsOneOf(lw, {u"саша", u"женя", u"валя", u"шура", u"слава", u"сима",
                     u"стася", u"юля"}))
      return u'в';
  } else if (x1 == u'ь') {
    if (IsWomansNameInSoftSign(lw)) return kSexFemaleChar;
    if (IsOneOf(lw, {u"игорь", u"лазарь", u"ярополь"}) ||
        IsMansNameInSoftSign(lw))
      return kSexMaleChar;
    // A man's name that is given to women too.
    if (IsOneOf(lw, {u"ринель", u"ринэль"})) return u'в';
  } else if (IsWomansNameInConsonant(lw)) {
    return kSexFemaleChar;
  } else if (IsMansNameInConsonant(lw)) {
    return kSexMaleChar;
  }
  return 0;
}

char16_t SexOfListedName(std::u16string_view lw, bool commonOnly) {
  const TListedName listed = ListedName(lw);
  if (commonOnly && !listed.common) return 0;
  switch (listed.sex) {
    case NameSex::Male:
      return kSexMaleChar;
    case NameSex::Female:
      return kSexFemaleChar;
    case NameSex::Both:
      return u'в';
    default:
      return 0;
  }
}

}  // namespace

char16_t ListedFirstNameSex(std::u16string_view firstName, bool commonOnly) {
  const LowerWord lower(TrimView(firstName));
  const std::u16string_view lw = lower.view();
  if (lw.size() < 2) return 0;
  const char16_t fact = FactListedSex(lw);
  return fact != 0 ? fact : SexOfListedName(lw, commonOnly);
}

namespace {

// How a first name tells its sex: a word fact, the dictionary or a common
// name (sure); the long list of names, gathered from lists of every origin
// (a last name of the other sex outranks it); or only a man's ending, a
// consonant or -ль (a last name of a woman outranks it).
enum class SexSource { None, Ending, List, Sure };

char16_t FirstNameSex(std::u16string_view firstName, SexSource& source) {
  source = SexSource::None;
  const std::u16string_view t = TrimView(firstName);
  if (t.size() < 2 || IsInitial(t) || t.find(u'-') != std::u16string_view::npos)
    return 0;
  const LowerWord lower(t);
  const std::u16string_view lw = lower.view();
  const char16_t x1 = lw.back();
  // Names in a consonant (-й too) or in -ль are men's unless a list says
  // otherwise: Фанзиль, Ильнель; but Айнур, Айдай are women's.
  const bool mansEnding =
      IsCharIn(x1, kConsonants) || (x1 == u'ь' && FromEnd(lw, 2) == u'л');
  // Men's names in -а/-я and women's names in a consonant or -ь are listed:
  // the ending alone does not tell their sex.
  const char16_t fact = FactListedSex(lw);
  if (fact != 0 && fact != u'в') {
    source = SexSource::Sure;
    return fact;
  }
  if (fact == 0) {
    if (x1 == u'я' || (x1 == u'а' && !IsCharIn(FromEnd(lw, 2), kVowels))) {
      source = SexSource::Sure;
      return kSexFemaleChar;
    }
    // The ending tells no sex, or only a man's: the dictionary's names come
    // first, then the list of names.
    const bool man = Listed(t, sect::FirstNameM);
    if (man != Listed(t, sect::FirstNameW)) {
      source = SexSource::Sure;
      return man ? kSexMaleChar : kSexFemaleChar;
    }
    const TListedName listed = ListedName(lw);
    if (listed.sex == NameSex::Male || listed.sex == NameSex::Female) {
      source = listed.common || !mansEnding ? SexSource::Sure : SexSource::List;
      return listed.sex == NameSex::Male ? kSexMaleChar : kSexFemaleChar;
    }
  }
  // A name of either sex, or one no list holds.
  if (!mansEnding) return 0;
  source = SexSource::Ending;
  return kSexMaleChar;
}

}  // namespace

char16_t SexByFirstName(std::u16string_view firstName) {
  SexSource source;
  return FirstNameSex(firstName, source);
}

char16_t SexWithoutPatronymic(std::u16string_view firstName,
                              std::u16string_view lastName) {
  SexSource source;
  const char16_t byFirst = FirstNameSex(firstName, source);
  if (source == SexSource::Sure) return byFirst;
  const char16_t byLast = SexByLastName(lastName);
  if (byLast != 0 && (source == SexSource::List || byLast == kSexFemaleChar))
    return byLast;
  return byFirst != 0 ? byFirst : byLast;
}

namespace {

char16_t SexByLastNamePart(std::u16string_view part) {
  const LowerWord lower(TrimView(part));
  const std::u16string_view lw = lower.view();
  if (lw.size() < 4) return 0;
  if (EndsWithAny(lw, {u"ова", u"ева", u"ёва", u"ина", u"ына", u"ая", u"яя"}))
    return kSexFemaleChar;
  // Adjectival names (Горький, Лановой, Белый) are men's: a woman's ends
  // in -ая/-яя.
  if (EndsWithAny(lw, {u"ов", u"ев", u"ёв", u"ин", u"ын", u"ий", u"ой", u"ый"}))
    return kSexMaleChar;
  return 0;
}

}  // namespace

char16_t SexByLastName(std::u16string_view lastName) {
  std::u16string_view t = TrimView(lastName);
  if (TQuoted q; SplitQuotes(t, q)) t = q.inner;
  // The last half of a double name that tells decides (Новиков-Прибой).
  std::u16string_view rest = t;
  for (;;) {
    const size_t hy = rest.rfind(u'-');
    const char16_t s = SexByLastNamePart(
        hy == std::u16string_view::npos ? rest : rest.substr(hy + 1));
    if (s != 0 || hy == std::u16string_view::npos) return s;
    rest = rest.substr(0, hy);
  }
}

bool IsTellingFirstName(std::u16string_view firstName) {
  // A name in a consonant or in -ль tells a sex whatever the lists say (a
  // man's where none holds it): it needs no look-up here.
  const std::u16string_view t = TrimView(firstName);
  const char16_t x1 = t.empty() ? char16_t(0) : ToLowerChar(t.back());
  const bool tells = (IsCharIn(x1, kConsonants) ||
                      (x1 == u'ь' && ToLowerChar(FromEnd(t, 2)) == u'л'))
                         ? t.size() >= 2 && !IsInitial(t) &&
                               t.find(u'-') == std::u16string_view::npos
                         : SexByFirstName(t) != 0;
  // Names of one syllable (Чен, Мин, Ин) may be a short foreign name's,
  // unless a list knows them (Шарль, Руфь, Глеб).
  return tells && (CountVowels(t) >= 2 || ListedFirstNameSex(t, true) != 0);
}

namespace {

std::u16string NormalisedSex(std::u16string_view sex) {
  if (sex.size() == 1 && sex[0] == 0) return {};
  return ToLower(sex);
}

// A double last name: "Мамед-оглы" stays as written, any other is declined
// half by half. Every half but the last is a first part; the rest after a
// hyphen is read again as a name of its own. A loop, not recursion: a name
// may hold any number of hyphens.
template <class Decliner>
std::u16string DeclineDoubleLastName(std::u16string_view name, int caseNo,
                                     Decliner decline) {
  const HyphenTail tail(name);
  std::u16string out;
  out.reserve(name.size() + 8);
  std::u16string_view rest = name;
  size_t from = 0;
  for (;;) {
    const size_t hy = rest.find(u'-');
    const std::u16string_view left = TrimView(rest.substr(0, hy));
    const std::u16string_view right = TrimView(rest.substr(hy + 1));
    if (tail.IsParticlePair(from)) {
      std::u16string pair = ParticlePairName(left, right);
      if (from == 0) return pair;
      out += pair;
      break;
    }
    out += decline(left, caseNo, true);
    out += u'-';
    if (right.find(u'-') == std::u16string_view::npos) {
      out += decline(right, caseNo, false);
      break;
    }
    from = static_cast<size_t>(right.data() - name.data());
    rest = right;
  }
  return out;
}

// A last name of either sex in -а after a consonant or in -я takes the
// endings of the nouns in -а/-я; false for any other name.
bool SetEndingsInAOrYa(TEndings& e, char16_t x1, char16_t x2, int caseNo,
                       std::u16string_view name) {
  if (x1 == u'а' && IsCharIn(x2, kConsonants)) {
    e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
    if (IsCharIn(x2, kVelarsHushers)) e.SetEnd(2, u"и");
    if (caseNo == 5 && IsCharIn(x2, kHushersTs) && Stress(name) != 1)
      e.SetEnd(5, u"ей");
    return true;
  }
  if (x1 == u'я' && (IsCharIn(x2, kConsonants) || x2 == u'ь')) {
    e.SetEndings(u"я", u"и", u"е", u"ю", u"ей", u"е");
    return true;
  }
  // Бокерия, Данелия decline as the nouns in -ия.
  if (x1 == u'я' && x2 == u'и') {
    e.SetEndings(u"я", u"и", u"и", u"ю", u"ей", u"и");
    return true;
  }
  return false;
}

// The steps every last name takes before the rules of its sex: a double name
// is declined half by half; the nominative and a name that never changes are
// returned as written.
template <class Self, class Rules>
std::u16string DeclineLastName(std::u16string_view lastName, int caseNo,
                               bool isMale, bool isFirstPart, Self self,
                               Rules rules) {
  const std::u16string_view src = TrimView(lastName);
  if (src.empty()) return {};
  // A name in quotes declines inside them.
  if (TQuoted q; SplitQuotes(src, q))
    return q.Around(
        [&](std::u16string_view n) { return self(n, caseNo, isFirstPart); });
  if (src.find(u'-') != std::u16string_view::npos)
    return DeclineDoubleLastName(src, caseNo, self);

  NameText name(src);
  if (caseNo == 1) return name.str();
  LowerWord lw(name.view());
  if (IsIndeclinableLower(name.view(), lw, isMale, true, isFirstPart))
    return name.str();
  return rules(name, lw, caseNo);
}

}  // namespace

// ---------------------------------------------------------------------------
// Initials and undeclined names

bool IsInitial(std::u16string_view part) {
  if (part.empty() || part.back() == u'.') return true;
  return part.size() == 1 && IsCharIn(part[0], kAlphabet);
}

std::u16string SpaceInitials(std::u16string_view text) {
  std::u16string_view rest = TrimView(text);
  std::u16string result;
  result.reserve(rest.size() + 8);
  for (;;) {
    const size_t dot = rest.find(u'.');
    if (dot == std::u16string_view::npos) {
      result += rest;
      break;
    }
    result += TrimView(rest.substr(0, dot));
    result += u". ";
    rest = TrimView(rest.substr(dot + 1));
  }
  return result;
}

std::u16string JoinUndeclined(std::u16string_view lastName,
                              std::u16string_view firstName,
                              std::u16string_view middleName) {
  std::u16string s(lastName);
  if (firstName.empty()) {
    s += u' ';
    s += middleName;
  } else {
    s += u' ';
    s += firstName;
    if (firstName.back() != u'.') s += u' ';
    s += middleName;
  }
  // Only a particle after the father's name is written in lower case, never
  // a last name (Оглу, Каракурт-Оглу).
  return LowerParticles(Trim(CapitalizeName(Trim(s))),
                        lastName.empty() ? 0 : TrimView(lastName).size());
}

// ---------------------------------------------------------------------------
// Parts that keep their form

bool IsIndeclinable(std::u16string_view word, bool isMale, bool isLastName,
                    bool isFirstPart) {
  return IsIndeclinableLower(word, LowerWord(word), isMale, isLastName,
                             isFirstPart);
}

bool fiodetail::IsIndeclinableLower(std::u16string_view word,
                                    std::u16string_view lw, bool isMale,
                                    bool isLastName, bool isFirstPart) {
  if (word.empty()) return true;
  const char16_t x1 = FromEnd(lw, 1);
  const char16_t x2 = FromEnd(lw, 2);
  if (IsCharIn(x1, u"оуэеёю")) return false;
  // "ибн" (son of) of an Arabic name never changes: Ибн Сины.
  if (x1 == u'н' && lw == u"ибн") return true;

  if (isLastName) {
    // A man's name of a vowel and a consonant declines like any other
    // (Юн -> Юну, Ус -> Уса).
    if (lw.size() <= 2 && !(isMale && lw.size() == 2 &&
                            IsCharIn(x1, kConsonants) && IsCharIn(x2, kVowels)))
      return true;
    if (isFirstPart) {
      for (std::u16string_view p :
           {u"Бут", u"Тер", u"Аскер", u"Кара", u"Бонч", u"Куй"})
        if (word == p) return true;
      if (Listed(word, sect::FirstPartLastName)) return true;
    }
    // Georgian names in -иа never change; those in -ия decline (Бокерии,
    // Данелии).
    if (EndsWith(lw, u"иа")) return true;
    if (isMale) {
      // A name in -и, Ковальски too: only the written -ский declines.
      if (x1 == u'и') return true;
      if (x1 == u'ы' && x2 != u'н') return true;
      if (EndsWithAny(lw, {u"их", u"ых"}) &&
          !Listed(word, sect::BaseNonRussian))
        return true;
    } else {
      if (IsCharIn(x1, kConsonants) || x1 == u'ь' || x1 == u'и' || x1 == u'ы')
        return true;
      if (Listed(word, sect::LastNameW)) return true;
    }
    return IsFrenchEndStressedName(lw) || Listed(word, sect::LastName);
  }

  if (x1 == u'и' || x1 == u'ы') return true;
  if (isMale)
    return IsFrenchEndStressedFirstName(lw) || IsIndeclinableMansName(lw) ||
           Listed(word, sect::FirstNameM);
  if (IsCharIn(x1, kConsonants)) return true;
  return Listed(word, sect::FirstNameW);
}

// ---------------------------------------------------------------------------
// Last names

namespace {

// A man's last name once the common steps have not settled it.
std::u16string LastNameRulesM(NameText& name, LowerWord& lw, int caseNo) {
  if (EndsWith(lw, u"ны")) {
    name.push_back(u'й');
    lw.push_back(u'й');
  }

  const char16_t x1 = FromEnd(lw, 1);
  const char16_t x2 = FromEnd(lw, 2);
  const char16_t x3 = FromEnd(lw, 3);
  TEndings e;
  std::u16string stem;
  size_t cut = 0;

  if (EndsWith(lw, u"ый")) {
    e.SetEndings(u"ый", u"ого", u"ому", u"ого", u"ым", u"ом");
    cut = 2;
  } else if (EndsWith(lw, u"ой") &&
             (x3 == u'р' || VowelsOfLower(lw) == 1 ||
              // Nouns, not adjectives: Новиков-Прибой -> Новикову-Прибою.
              IsOneOf(lw, {u"прибой", u"разбой", u"отбой", u"покой"}))) {
    e.SetEndings(u"й", u"я", u"ю", u"я", u"ем", u"е");
    cut = 1;
  } else if (EndsWith(lw, u"ой")) {
    e.SetEndings(u"ой", u"ого", u"ому", u"ого", u"ым", u"ом");
    if (IsCharIn(x3, u"гкхчщ")) e.SetEnd(5, u"им");
    cut = 2;
  } else if (EndsWithAny(lw, {u"ий", u"ей", u"ай", u"яй", u"уй", u"эй"}) &&
             Listed(name.view(), sect::BaseNonRussian)) {
    e.SetEndings(u"й", u"я", u"ю", u"я", u"ем", u"е");
    cut = 1;
  } else if (EndsWith(lw, u"ий") && IsCharIn(x3, u"гкх")) {
    e.SetEndings(u"ий", u"ого", u"ому", u"ого", u"им", u"ом");
    cut = 2;
  } else if (EndsWith(lw, u"ий") && IsCharIn(x3, u"чщцшчжнж")) {
    e.SetEndings(u"ий", u"его", u"ему", u"его", u"им", u"ем");
    cut = 2;
  } else if (EndsWithAny(lw, {u"ий", u"ей", u"ай", u"яй", u"уй", u"эй"})) {
    e.SetEndings(u"й", u"я", u"ю", u"я", u"ем", u"е");
    cut = 1;
  } else if (EndsWithAny(lw, {u"ын", u"ин", u"ев", u"ёв", u"ов"})) {
    e.SetEndings(u"", u"а", u"у", u"а", u"ым", u"е");
    if (lw.view() == u"лев") stem = u"Льв";
    // The rest only changes the instrumental.
    if (caseNo == 5) {
      if (VowelsOfLower(lw) == 1) e.SetEnd(5, u"ом");
      if (lw.view() == u"львов") e.SetEnd(5, u"ым");
      if (Listed(name.view(), sect::BaseNonRussian)) e.SetEnd(5, u"ом");
    }
  } else if (EndsWithAny(lw, {u"ич", u"ач"})) {
    // Stressed on the last syllable: Кумачом, Ткачом.
    e.SetEndings(u"", u"а", u"у", u"а",
                 caseNo == 5 && (IsEndStressedName(lw.view()) ||
                                 Stress(name.view()) == 1)
                     ? u"ом"
                     : u"ем",
                 u"е");
  } else if (EndsWith(lw, u"ок")) {
    e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
    // Fleeting о: Гудок -> Гудка.
    if (VowelsOfLower(lw) >= 2 && x3 != u'к' &&
        !IsCharIn(FromEnd(lw, 4), kConsonants) &&
        FleetingVowel(lw.view()) != Fleeting::Keeps &&
        !Listed(name.view(), sect::NonLeaveVocalic))
      stem =
          std::u16string(name.view().substr(0, name.view().size() - 2)) + u"к";
  } else if (EndsWithAny(lw, {u"ёк", u"ек"}) && IsCharIn(x3, kConsonants) &&
             FleetingVowel(lw.view()) == Fleeting::Drops &&
             !Listed(name.view(), sect::NonLeaveVocalic)) {
    // Fleeting е of the listed Russian nouns: Мотылек -> Мотылька. Every
    // other name keeps it (Гашек, Новачек, Алибек).
    e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
    stem = std::u16string(name.view().substr(0, name.view().size() - 2));
    if (!IsCharIn(x3, u"жшчщцй")) stem += u'ь';
    stem += u'к';
  } else if (EndsWith(lw, u"ец")) {
    e.SetEndings(u"", u"а", u"у", u"а", u"ем", u"е");
    const char16_t x4 = FromEnd(lw, 4);
    const bool fleeting =
        lw.view().size() >= 4 && FleetingVowel(lw.view()) != Fleeting::Keeps &&
        !Listed(name.view(), sect::NonLeaveVocalic) &&
        (IsCharIn(x3, kVowels) ||
         (IsCharIn(x3, kConsonants) && (IsCharIn(x4, kVowels) || x4 == u'й')));
    if (fleeting) {
      std::u16string base(name.view().substr(0, name.view().size() - 2));
      e.SetEnd(5, u"ом");
      if (IsCharIn(x3, kVowels)) {
        stem = base + u"йц";  // Боец -> Бойца
        e.SetEnd(5, u"ем");
      } else if (x3 == u'л' && IsCharIn(x4, kVowels)) {
        stem = base + u"ьц";  // Стрелец -> Стрельца
      } else if (x3 == u'л' && x4 == u'й') {
        stem = name.str();
      } else {
        stem = base + u"ц";  // Песец -> Песца
      }
      if (caseNo == 5 && Stress(name.view()) == 2) e.SetEnd(5, u"ем");
    }
  } else if (SetEndingsInAOrYa(e, x1, x2, caseNo, name.view())) {
    cut = 1;
  } else if (x1 == u'ь') {
    e.SetEndings(u"ь", u"я", u"ю", u"я", u"ем", u"е");
    cut = 1;
  } else if (IsCharIn(x1, kConsonants)) {
    e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
    if (x1 == u'ц' || x1 == u'ш') e.SetEnd(5, u"ем");
  } else {
    return name.str();
  }

  if (!stem.empty()) return stem + e.GetEnd(caseNo);
  return Apply(name.view(), cut, e, caseNo);
}

}  // namespace

std::u16string DeclineLastNameM(std::u16string_view lastName, int caseNo,
                                bool isFirstPart) {
  return DeclineLastName(lastName, caseNo, true, isFirstPart, DeclineLastNameM,
                         LastNameRulesM);
}

namespace {

// A woman's last name once the common steps have not settled it.
std::u16string LastNameRulesW(NameText& name, LowerWord& lw, int caseNo) {
  TEndings e;
  size_t cut = 0;

  if (EndsWith(lw, u"цына")) {
    e.SetEndings(u"а", u"ой", u"ой", u"у", u"ой", u"ой");
    return Apply(name.view(), 1, e, caseNo);
  }
  // Polish-style names decline as adjectives: Ковальска -> Ковальской.
  if ((EndsWith(lw, u"ска") && IsCharIn(FromEnd(lw, 4), u"ьв")) ||
      EndsWith(lw, u"цка")) {
    name.push_back(u'я');
    lw.push_back(u'я');
  }

  const char16_t x1 = FromEnd(lw, 1);
  const char16_t x2 = FromEnd(lw, 2);
  const char16_t x3 = FromEnd(lw, 3);
  // Both paradigms agree in the accusative and the instrumental.
  if (EndsWithAny(lw, {u"ова", u"ева", u"ёва", u"ина"}) && caseNo != 4 &&
      caseNo != 5 && Listed(name.view(), sect::DependedLastNameW)) {
    e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
    cut = 1;
  } else if (EndsWithAny(lw, {u"ова", u"ева", u"ёва", u"ина"})) {
    e.SetEndings(u"а", u"ой", u"ой", u"у", u"ой", u"ой");
    cut = 1;
  } else if (EndsWith(lw, u"ая") && IsCharIn(x3, kHushersTs)) {
    e.SetEndings(u"ая", u"ей", u"ей", u"ую", u"ей", u"ей");
    cut = 2;
  } else if (EndsWith(lw, u"ая")) {
    e.SetEndings(u"ая", u"ой", u"ой", u"ую", u"ой", u"ой");
    cut = 2;
  } else if (EndsWith(lw, u"яя")) {
    e.SetEndings(u"яя", u"ей", u"ей", u"юю", u"ей", u"ей");
    cut = 2;
  } else if (SetEndingsInAOrYa(e, x1, x2, caseNo, name.view())) {
    cut = 1;
  } else {
    return name.str();
  }
  return Apply(name.view(), cut, e, caseNo);
}

}  // namespace

std::u16string DeclineLastNameW(std::u16string_view lastName, int caseNo,
                                bool isFirstPart) {
  return DeclineLastName(lastName, caseNo, false, isFirstPart, DeclineLastNameW,
                         LastNameRulesW);
}

// ---------------------------------------------------------------------------
// Drivers

std::u16string DeclineFIO(std::u16string_view lastName,
                          std::u16string_view firstName,
                          std::u16string_view middleName, int caseNo,
                          std::u16string_view sex) {
  const std::u16string_view last = TrimView(lastName);
  const std::u16string_view first = TrimView(firstName);
  std::u16string_view middle = TrimView(middleName);
  std::u16string sx =
      (sex.size() == 1 && sex[0] == 0) ? std::u16string() : std::u16string(sex);
  CheckCase(caseNo);

  if (!middle.empty() && middle.back() == u'.') {
    const std::u16string_view bare = middle.substr(0, middle.size() - 1);
    if (SexByPatronymic(bare) != 0 || IsForeignName(last, first, bare))
      middle = bare;
  }

  if (sx.empty()) {
    if (middle.empty() || IsInitial(middle)) {
      // No patronymic: the first and the last name tell the sex; when
      // neither does, nothing is declined.
      const char16_t s = SexWithoutPatronymic(first, last);
      if (s == 0) return JoinUndeclined(last, first, middle);
      sx.assign(1, s);
    } else {
      char16_t s = SexByPatronymic(middle);
      sx = s != 0 ? std::u16string(1, s) : std::u16string(u"unknown");
    }
  }
  sx = ToLower(sx);

  const bool male = sx == u"м";
  if (!male && sx != u"ж") {
    if (sx == u"unknown") return JoinUndeclined(last, first, middle);
    throw CreateDeclenError(-2, u"'" + std::u16string(sex) + u"'");
  }

  std::u16string result = male ? DeclineLastNameM(last, caseNo, false)
                               : DeclineLastNameW(last, caseNo, false);
  const size_t lastEnd = result.size();
  result.reserve(result.size() + first.size() + middle.size() + 16);
  result += u' ';
  result += male ? DeclineFirstNameM(first, caseNo)
                 : DeclineFirstNameW(first, caseNo);
  while (!result.empty() && result.back() <= 0x20) result.pop_back();
  if (!middle.empty()) {
    if (!(!first.empty() && first.back() == u'.' && IsInitial(middle)))
      result += u' ';
    result += male ? DeclineMiddleNameM(middle, caseNo)
                   : DeclineMiddleNameW(middle, caseNo);
  }
  const std::u16string_view trimmed = TrimView(result);
  if (trimmed.size() != result.size()) result = std::u16string(trimmed);
  return LowerParticles(std::move(result), lastEnd == 0 ? 0 : lastEnd + 1);
}

namespace {

// «И.И. Иванов», «И. И. Иванов»: initials before the last name. Only the last
// name is declined; the initials stay as written.
bool DeclineInitialsFirst(std::u16string_view fullName, std::u16string_view sex,
                          int caseNo, std::u16string& out) {
  const std::u16string_view t = TrimView(fullName);
  const size_t cut = t.find_last_of(u" \t.");
  if (cut == std::u16string_view::npos || cut + 1 >= t.size()) return false;
  const std::u16string_view head = TrimView(t.substr(0, cut + 1));
  const std::u16string_view last = t.substr(cut + 1);
  if (head.empty() || head.back() != u'.' ||
      last.find(u'.') != std::u16string_view::npos)
    return false;
  // Every piece of the head is an initial: one letter and its dot.
  size_t letters = 0;
  for (char16_t c : head) {
    if (c == u'.') {
      if (letters != 1) return false;
      letters = 0;
    } else if (c != u' ' && c != u'\t') {
      ++letters;
    }
  }
  CheckCase(caseNo);
  std::u16string sx = NormalisedSex(sex);
  if (sx.empty()) {
    const char16_t s = SexByLastName(last);
    if (s != 0) sx.assign(1, s);
  }
  out.assign(head);
  out += u' ';
  if (sx == u"м")
    out += DeclineLastNameM(last, caseNo, false);
  else if (sx == u"ж")
    out += DeclineLastNameW(last, caseNo, false);
  else
    out += Capitalized(last);
  return true;
}

}  // namespace

std::u16string DeclineFIOString(std::u16string_view fullName,
                                std::u16string_view sex, int caseNo) {
  std::u16string initialsFirst;
  if (DeclineInitialsFirst(fullName, sex, caseNo, initialsFirst))
    return initialsFirst;
  TFIOViews parts;
  SplitFIOViews(fullName, parts);
  if (parts.middle.empty() && !IsTellingFirstName(parts.first) &&
      IsForeignName(parts.last, parts.first, parts.middle))
    return DeclineFIO({}, parts.last, parts.first, caseNo, sex);
  return DeclineFIO(parts.last, parts.first, parts.middle, caseNo, sex);
}

std::u16string DeclineIF(std::u16string_view firstNames,
                         std::u16string_view lastName, std::u16string_view sex,
                         int caseNo) {
  std::u16string first = Trim(firstNames);
  std::u16string last = Trim(lastName);
  std::u16string sx = NormalisedSex(sex);
  CheckCase(caseNo);

  if (first.find(u'.') != std::u16string::npos)
    first = Trim(SpaceInitials(first));

  const bool male = sx == u"м";
  std::u16string result;
  if (male || sx == u"ж") {
    std::u16string names;
    for (const std::u16string& word : SplitWords(first, u" \t")) {
      if (IsInitial(word)) {
        names += Capitalized(word);
      } else {
        names += male ? DeclineFirstNameM(word, caseNo)
                      : DeclineFirstNameW(word, caseNo);
        names += u' ';
      }
    }
    result = Trim(names);
  } else if (sx.empty()) {
    result = CapitalizeName(first);
  } else {
    throw CreateDeclenError(-2, std::u16string(sex));
  }
  // The last name comes last; a particle in it stays as written.
  result = LowerParticles(Trim(result));
  result += u' ';
  result += male         ? DeclineLastNameM(last, caseNo, false)
            : sx.empty() ? CapitalizeName(last)
                         : DeclineLastNameW(last, caseNo, false);
  return Trim(result);
}

std::u16string DeclineIFString(std::u16string_view text,
                               std::u16string_view sex, int caseNo) {
  std::u16string t = Trim(text);
  std::u16string first, last;
  if (WordCount(t, u" \t.") < 2) {
    last = t;
  } else {
    size_t cut = t.find_last_of(u" \t.");
    first = t.substr(0, cut + 1);
    last = t.substr(cut + 1);
  }
  return DeclineIF(first, last, sex, caseNo);
}

}  // namespace deklin
