#include "phrase.h"

#include <algorithm>
#include <cstdint>

#include "exceptdict.h"
#include "fiodecl.h"
#include "fioparse.h"
#include "textutils.h"
#include "wordfacts.h"

namespace deklin {

namespace {

constexpr std::u16string_view kVowelSet = u"аяиыоуэеёю";
constexpr std::u16string_view kConsonantSet = u"бвгджзйклмнпрстфхцчшщ";
constexpr std::u16string_view kVelarSet = u"гкх";
constexpr std::u16string_view kHushingSet = u"чщцшж";

bool InSet(char16_t ch, std::u16string_view set) {
  return ch != 0 && set.find(ch) != std::u16string_view::npos;
}
bool IsVowel(char16_t ch) { return InSet(ch, kVowelSet); }
bool IsConsonant(char16_t ch) { return InSet(ch, kConsonantSet); }
bool IsVelar(char16_t ch) { return InSet(ch, kVelarSet); }
bool IsHushing(char16_t ch) { return InSet(ch, kHushingSet); }
bool IsAsciiDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() &&
         s.substr(s.size() - suffix.size()) == suffix;
}

// k-th character from the end (1 = last); 0 when the word is shorter.
char16_t FromEnd(std::u16string_view s, size_t k) {
  return (k >= 1 && k <= s.size()) ? s[s.size() - k] : char16_t(0);
}

// The word without its last n characters.
std::u16string CutEnd(std::u16string_view s, size_t n) {
  return n >= s.size() ? std::u16string()
                       : std::u16string(s.substr(0, s.size() - n));
}

bool Listed(std::u16string_view word, std::u16string_view section) {
  return DictPresent(word, section);
}

// Words of a blank/tab-delimited text with the offset where each starts, so
// that the undeclined rest of a phrase can be copied as it stands.
struct TWordSpan {
  std::u16string Word;
  size_t Start;
};

std::vector<TWordSpan> SplitSpans(std::u16string_view text) {
  std::vector<TWordSpan> spans;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ' && text[i] != u'\t') ++i;
    if (i > start) {
      std::u16string w = Trim(text.substr(start, i - start));
      if (!w.empty()) spans.push_back({std::move(w), start});
    }
  }
  return spans;
}

// One pass: replacing in place would move the tail once per match.
void ReplaceAll(std::u16string& s, std::u16string_view from,
                std::u16string_view to) {
  size_t pos = s.find(from);
  if (pos == std::u16string::npos) return;
  std::u16string out;
  out.reserve(s.size());
  size_t done = 0;
  for (; pos != std::u16string::npos; pos = s.find(from, done)) {
    out.append(s, done, pos - done);
    out += to;
    done = pos + from.size();
  }
  out.append(s, done, std::u16string::npos);
  s = std::move(out);
}

// First halves of compound posts that stay as written (генерал-майор,
// пресс-секретарь), also when no dictionary is loaded.
bool KeptBeforeHyphen(std::u16string_view word) {
  static constexpr std::u16string_view kWords[] = {
      u"пресс", u"вице",    u"экс",  u"генерал", u"обер",  u"унтер",
      u"штаб",  u"штабс",   u"лейб", u"статс",   u"контр", u"камер",
      u"гоф",   u"премьер", u"шеф",  u"флигель"};
  if (word.size() >= 3 && word.size() <= 7) {
    const LowerWord lw(word);
    for (auto w : kWords)
      if (lw.view() == w) return true;
  }
  return Listed(word, sect::NonDeclBeforeHyphen);
}

// The instrumental ending of a noun in -ец: -ом when the stress falls on
// the ending (купцом, бойцом, продавцом), -ем when it does not (владельцем).
// The dictionary's stresses decide; without them a stem of one syllable and
// -авец are stressed on the ending, a longer stem in -ов is not (торговцем,
// толстовцем).
std::u16string_view InstrumentalOfEts(std::u16string_view word,
                                      std::u16string_view lw,
                                      std::u16string_view byLetters) {
  const int accent = DictAccent(word);
  if (accent == 1) return u"ом";
  if (accent == 2) return u"ем";
  const std::u16string_view stem = lw.substr(0, lw.size() - 2);
  if (CountVowels(stem) <= 1 || EndsWith(stem, u"ав")) return u"ом";
  if (EndsWith(stem, u"ов") || EndsWith(stem, u"ен") || EndsWith(stem, u"ан") ||
      EndsWith(stem, u"ел") || EndsWith(stem, u"ил") || EndsWith(stem, u"од") ||
      EndsWith(stem, u"ад"))
    return u"ем";
  return byLetters;
}

// First halves that stay only before a hyphen: капитан-лейтенанта, but
// штабс-капитана.
bool KeptOnlyAsFirstHalf(std::u16string_view word) {
  const LowerWord lw(word);
  return lw.view() == u"капитан";
}

// Abbreviations with a dot that agree with the next word (гл. специалист,
// ст. инспектор) and are never declined; any other dotted word is a
// shortened noun (зам., и.о., нач.) whose next word is governed.
bool IsAgreeingAbbreviation(std::u16string_view word) {
  static constexpr std::u16string_view kWords[] = {
      u"гл.",  u"ст.",   u"мл.",   u"вед.",  u"ген.",
      u"гос.", u"глав.", u"стар.", u"млад.", u"отв."};
  const LowerWord lw(word);
  for (auto w : kWords)
    if (lw.view() == w) return true;
  return Listed(word, sect::PointAbbreviation);
}

// The word reaches the comma rule of DeclinePhraseWord: nothing before that
// rule takes a word that ends in a comma, except a number («12,») and, inside
// a hyphenated word, a listed word. Two commas are never a number.
bool PeelsComma(std::u16string_view word, bool inHyphen) {
  if (word.size() <= 2 || word.back() != u',') return false;
  if (word[word.size() - 2] != u',' && IsNumeralWord(word)) return false;
  return !(inHyphen && KeptBeforeHyphen(word));
}

// Words used as nouns that govern the word after them («заведующий отделом»,
// «управляющий делами», «дежурный по части»): the declension ends after them
// when that word is already in a governed form.
bool IsGoverningParticiple(std::u16string_view lw) {
  static constexpr std::u16string_view kWords[] = {
      u"дежурный",    u"дежурная",   u"управляющий", u"управляющая",
      u"заведующий",  u"заведующая", u"исполняющий", u"исполняющая",
      u"командующий", u"командующая"};
  for (auto w : kWords)
    if (lw == w) return true;
  return false;
}

// An adjective followed by a preposition is used as a noun
// («уполномоченный по правам человека»): nothing after it agrees with it.
bool IsPreposition(std::u16string_view lw) {
  static constexpr std::u16string_view kWords[] = {
      u"по", u"на", u"в",  u"во",  u"при", u"за", u"для",
      u"от", u"с",  u"со", u"у",   u"к",   u"ко", u"из",
      u"до", u"о",  u"об", u"под", u"над", u"при"};
  for (auto w : kWords)
    if (lw == w) return true;
  return false;
}

// The word after such a participle is its object, not a noun it agrees with.
// After a feminine form a word in "а" is the noun («дежурная медсестра»).
bool IsGovernedForm(std::u16string_view next, bool feminine) {
  const std::u16string ln = ToLower(next);
  if (ln == u"по" || ln == u"на" || ln == u"в" || ln == u"обязанности")
    return true;
  if (IsNumeralWord(ln) || IsNumberedOrdinal(ln)) return true;
  if (!feminine && EndsWith(ln, u"а")) return true;
  // The instrumental of every noun (отделом, кафедрой, лабораторией,
  // частью, делами) and of adjectives before it.
  for (auto e :
       {u"ом", u"ой", u"ем", u"ей", u"ью", u"ами", u"ями", u"ым", u"им"})
    if (EndsWith(ln, e)) return true;
  return false;
}

// The word after `base` is governed by it, so the declension ends after
// `base` whatever follows: an adjective used as a noun before a preposition,
// or a participle such as «заведующий» before its object.
bool GovernsNext(std::u16string_view base, std::u16string_view next) {
  const std::u16string lb = ToLower(base);
  if (IsGoverningParticiple(lb) && IsGovernedForm(next, EndsWith(lb, u"ая")))
    return true;
  return IsPreposition(ToLower(next)) && IsAdjective(base);
}

// After a head noun: the declension goes on only when everything after it is
// adjectives, or when "и" and another head follow.
bool ScanKeepsStop(TPhraseContext& ctx, size_t head) {
  const size_t n = ctx.Words.size();
  int count = 0;
  for (size_t j = head + 1; j < n; ++j) {
    const std::u16string& w = ctx.Words[j];
    if (!IsAdjective(w)) ++count;
    if (ToLower(w) == u"и") {
      --count;
      if (j == head + 1) {
        count = 0;
        break;
      }
      if (count == 0 && j + 2 == n) break;
    }
    if (ctx.IsPost && IsNumeralWord(w)) {
      --count;
      if (count == 0) {
        ctx.NumeralStop = true;
        break;
      }
    }
  }
  return count != 0;
}

bool AdjectiveByEnding(std::u16string_view w) {
  // The ordinal «третий» and the possessives in -ий: the soft sign stands
  // before every other ending (третье лицо, третья сторона).
  for (auto a : {u"прочие", u"третий", u"третье", u"третья", u"божье", u"божья",
                 u"охотничье"})
    if (w == a) return true;
  auto e = [&](std::u16string_view s) { return EndsWith(w, s); };
  if (e(u"иеся")) return true;
  if (e(u"ие")) {
    if (e(u"щие") || e(u"шие")) return true;
    if (e(u"тие") || e(u"яние")) return false;
    if (e(u"нние")) return true;
    if (e(u"ение") || e(u"ание")) return false;
    if (e(u"ние") || e(u"ские") || e(u"кие")) return true;
    return false;
  }
  if (e(u"ий")) {
    if (e(u"щий") || e(u"ший") || e(u"чий")) return true;
    if (e(u"ций") || e(u"ытий") || e(u"яний") || e(u"оний")) return false;
    if (e(u"нний")) return true;
    if (e(u"ений") || e(u"аний")) return false;
    if (e(u"ний")) return true;
    if (e(u"илий")) return false;
    if (e(u"ский") || e(u"кий") || e(u"жий")) return true;
    return false;
  }
  for (auto s : {u"ый", u"ой", u"ее", u"ое", u"ые", u"ая", u"яя"})
    if (e(s)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

std::u16string SpacePunctuation(std::u16string_view text) {
  const size_t len = text.size();
  // Most posts hold no dot, comma or bracket: nothing to space.
  bool marks = false;
  for (size_t p = 2; p < len; ++p) {
    const char16_t c = text[p];
    marks |= c == u'.' || c == u',' || c == u'(';
  }
  if (!marks) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + 8);
  for (size_t p = 0; p < len; ++p) {
    const char16_t cur = text[p];
    out += cur;
    // The first two characters never get a blank, so that «и.о.» keeps its form.
    if (p < 2) continue;
    const char16_t next = p + 1 < len ? text[p + 1] : char16_t(0);
    const bool betweenDigits = IsAsciiDigit(text[p - 1]) && IsAsciiDigit(next);
    if (next == u'(')
      out += u' ';
    else if (cur == u'.' && next != u',' && !betweenDigits)
      out += u' ';
    else if (cur == u',' && !betweenDigits)
      out += u' ';
  }
  return out;
}

std::u16string TrimAfterChar(std::u16string_view text, char16_t ch) {
  std::u16string_view rest = TrimView(text);
  std::u16string out;
  out.reserve(rest.size());
  for (;;) {
    const size_t pos = rest.find(ch);
    if (pos == std::u16string_view::npos) {
      out += rest;
      return out;
    }
    out += rest.substr(0, pos + 1);
    rest = TrimView(rest.substr(pos + 1));
  }
}

bool IsNumeralWord(std::u16string_view word) { return IsFloatRu(word); }

bool IsAdjective(std::u16string_view word) {
  const std::u16string w = ToLower(Trim(word));
  return AdjectiveByEnding(w) && !Listed(w, sect::NonAdjective);
}

bool IsAbbreviation(std::u16string_view word) {
  if (Listed(word, sect::PointAbbreviation)) return true;
  static constexpr std::u16string_view kPunct = u" -.,'\"()";
  for (char16_t ch : word) {
    if (kPunct.find(ch) != std::u16string_view::npos) continue;
    if (ToUpperChar(ch) != ch) return false;
  }
  return true;
}

namespace {

// Splits «12-й» into its number and ending; false unless the first piece is
// an integer and the second a known ordinal ending.
bool SplitNumberedOrdinal(std::u16string_view word, uint64_t& number,
                          std::u16string& ending) {
  const size_t hyphen = word.find(u'-');
  if (hyphen == std::u16string_view::npos || hyphen == 0 || hyphen > 18)
    return false;
  uint64_t n = 0;
  for (size_t i = 0; i < hyphen; ++i) {
    if (!IsAsciiDigit(word[i])) return false;
    n = n * 10 + (word[i] - u'0');
  }
  const std::u16string_view s = word.substr(hyphen + 1);
  if (s.empty()) return false;
  const char16_t last = s.back();
  const char16_t before = s.size() >= 2 ? s[s.size() - 2] : char16_t(0);
  const bool single = s.size() == 1;
  bool ok = false;
  if (last == u'й')
    ok = single || InSet(before, u"ыио");
  else if (last == u'я')
    ok = single || before == u'а';
  else if (last == u'е')
    ok = single || before == u'о';
  else if (last == u'о')
    ok = single || before == u'г';
  if (!ok) return false;
  number = n;
  ending.assign(s);
  return true;
}

std::u16string ToDecimal(uint64_t n) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

}  // namespace

bool IsNumberedOrdinal(std::u16string_view word) {
  uint64_t n;
  std::u16string s;
  return SplitNumberedOrdinal(word, n, s);
}

std::u16string DeclineNumberedOrdinal(std::u16string_view word,
                                      TCaseNumber caseNum, bool isPost) {
  uint64_t n = 0;
  std::u16string s;
  if (!SplitNumberedOrdinal(word, n, s) || caseNum == kNominative)
    return std::u16string(word);
  const bool feminine = s.back() == u'я';
  const bool neuter = s.back() == u'е';
  // «третий» is the only soft ordinal: 3, 23, 103 ... but not 13, 113.
  const bool soft = n % 10 == 3 && n % 100 != 13;
  TEndings e;
  if (feminine) {
    if (soft)
      e.SetEndings(s, u"ей", u"ей", u"ю", u"ей", u"ей");
    else
      e.SetEndings(s, u"ой", u"ой", u"ую", u"ой", u"ой");
  } else {
    if (soft)
      e.SetEndings(s, u"его", u"ему", u"его", u"им", u"ем");
    else
      e.SetEndings(s, u"ого", u"ому", u"ого", u"ым", u"ом");
    // Inanimate: an office, and any neuter word.
    if (!isPost || neuter) e.SetEnd(kAccusative, s);
  }
  return ToDecimal(n) + u"-" + e.GetEnd(caseNum);
}

bool StopsDeclension(const TPhraseContext& ctx, size_t index) {
  if (index >= ctx.Words.size()) return false;
  if (!IsFloatRu(ctx.Words[index])) return false;
  if (index + 1 >= ctx.Words.size()) return true;
  const std::u16string next = ToLower(ctx.Words[index + 1]);
  if (next == u"по" || next == u"на" || next == u"в") return true;
  return ctx.NumeralStop;
}

// ---------------------------------------------------------------------------

std::u16string DeclinePhraseWord(TPhraseContext& ctx,
                                 std::u16string_view wordIn,
                                 TCaseNumber caseNum, bool& stop,
                                 bool inHyphen) {
  stop = false;
  if (caseNum == kNominative) return std::u16string(wordIn);
  // Commas after a word: the word is declined once and the commas follow it;
  // the first comma of the phrase decides whether the declension goes on.
  std::u16string_view bare = TrimView(wordIn);
  size_t commas = 0;
  while (PeelsComma(bare, inHyphen)) {
    bare = TrimView(bare.substr(0, bare.size() - 1));
    ++commas;
  }
  if (commas > 0) {
    bool inner = false;
    std::u16string r = DeclinePhraseWord(ctx, bare, caseNum, inner, inHyphen);
    r.append(commas, u',');
    for (size_t k = 0; k < commas; ++k) {
      if (!ctx.CommaSeen) {
        ctx.CommaStop = inner;
        ctx.CommaSeen = true;
        inner = false;
      } else {
        inner = ctx.CommaStop;
      }
    }
    stop = inner;
    return r;
  }
  const std::u16string word(bare);
  const std::u16string lw = ToLower(word);
  if (IsNumeralWord(lw)) return word;
  if (inHyphen && KeptBeforeHyphen(word)) {
    stop = true;
    return word;
  }
  const size_t len = lw.size();
  const char16_t x1 = FromEnd(lw, 1), x2 = FromEnd(lw, 2), x3 = FromEnd(lw, 3),
                 x4 = FromEnd(lw, 4);
  if (len <= 2 && x1 != u'.') return word;

  const bool post = ctx.IsPost;
  const bool office = !post;
  auto ends = [&](std::u16string_view s) { return EndsWith(lw, s); };
  auto cut = [&](size_t n) { return CutEnd(word, n); };
  // The word's own last n letters, as the nominative ending.
  auto own = [&](size_t n) {
    return std::u16string(word.substr(word.size() - std::min(n, word.size())));
  };
  TEndings e;
  std::u16string stem;
  auto result = [&]() { return stem + e.GetEnd(caseNum); };
  auto keep = [&]() { return word; };

  // Neuter nouns. Their accusative is the nominative, for posts too
  // («должностное лицо»).
  if (ends(u"во") || ends(u"ло") || ends(u"ено") || ends(u"цо")) {
    stem = cut(1);
    e.SetEndings(u"о", u"а", u"у", u"о", u"ом", u"е");
    stop = true;
    return result();
  }

  if (IsConsonant(x1) || x1 == u'ь' || x1 == u'.' || x1 == u',') {
    if (lw == u"вновь")
      return keep();  // an adverb, neither «любовь» nor a head noun
    if (ends(u"овь")) {
      stem = cut(3);
      e.SetEndings(u"овь", u"ви", u"ви", u"овь", u"овью", u"ви");
      stop = true;
    } else if ((ends(u"ый") || ends(u"ой")) && !IsAdjective(word)) {
      // A noun listed as no adjective («герой», «конвой») declines as one.
      stem = cut(1);
      e.SetEndings(own(1), u"я", u"ю", post ? u"я" : u"й", u"ем", u"е");
      stop = true;
    } else if (ends(u"ый") || ends(u"ой")) {
      stem = cut(2);
      e.SetEndings(own(2), u"ого", u"ому", u"ого", u"ым", u"ом");
      if (IsVelar(x3) || IsHushing(x3)) e.SetEnd(kInstrumental, u"им");
      stop = false;
    } else if (ends(u"ий") && !IsAdjective(word)) {
      if (IsHushing(x3)) {
        stem = cut(2);
        e.SetEndings(own(2), u"его", u"ему", u"его", u"им", u"ем");
      } else {
        stem = cut(1);
        // A post names a person: accusative as genitive.
        e.SetEndings(own(1), u"я", u"ю", post ? u"я" : u"й", u"ем", u"и");
      }
      stop = true;
    } else if (ends(u"ий")) {
      stem = cut(2);
      if (IsVelar(x3))
        e.SetEndings(own(2), u"ого", u"ому", u"ого", u"им", u"ом");
      else
        e.SetEndings(own(2), u"его", u"ему", u"его", u"им", u"ем");
      if (lw == u"третий") {
        for (int c = kGenitive; c <= kPrepositional; ++c)
          e.SetEnd(c, u"ь" + e.GetEnd(c));
      }
      stop = false;
    } else if (ends(u"ок")) {
      const bool fleeting = (post || caseNum != kAccusative) &&
                            CountVowels(lw) >= 2 &&
                            FleetingVowel(lw) != Fleeting::Keeps;
      stem = fleeting ? cut(2) + u"к" : word;
      e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
      stop = true;
    } else if (ends(u"ец")) {
      std::u16string_view instr = u"ом";
      const Fleeting listed = FleetingVowel(lw);
      if (listed == Fleeting::Keeps) {
        stem = word;  // чтеца, жреца, мудреца
      } else if (listed == Fleeting::Drops && !InSet(x3, u"аеиоул")) {
        stem = cut(2) + u"ц";  // гонца, купца, певца
      } else if (InSet(x3, u"аеиоу")) {
        stem = cut(2) + u"йц";
        instr = u"ем";
      } else if (x3 == u'л') {
        if (IsVowel(x4)) {
          stem = cut(2) + u"ьц";
          instr = u"ом";
        } else {
          stem = word;
          instr = x4 == u'й' ? u"ом" : u"ем";
        }
      } else if (x3 == u'д' || x3 == u'н') {
        if (IsVowel(x4) && CountVowels(lw) > 2)
          stem = cut(2) + u"ц";
        else
          stem = word;
        instr = u"ом";
      } else if (x3 == u'п') {
        if (len > 3 && IsVowel(x4)) {
          stem = cut(2) + u"ц";
          instr = u"ем";
        } else if (len <= 3) {
          stem = word;
          instr = u"ем";
        } else {
          stem = word;
          instr = u"ом";
        }
      } else {
        stem = cut(2) + u"ц";
      }
      if (caseNum == kInstrumental) instr = InstrumentalOfEts(word, lw, instr);
      e.SetEndings(u"", u"а", u"у", u"а", instr, u"е");
      stop = true;
      if (office && caseNum == kAccusative) return keep();
    } else if (ends(u"ть")) {
      stem = cut(1);
      e.SetEndings(u"ь", u"и", u"и", u"ь", u"ью", u"и");
      stop = true;
    } else if (x1 == u'й') {
      stem = cut(1);
      e.SetEndings(u"й", u"я", u"ю", post ? u"я" : u"й", u"ем", u"е");
      stop = true;
    } else if (x1 == u'.') {
      stem = word;
      stop = true;
    } else if (x1 == u'ь') {
      stem = cut(1);
      e.SetEndings(u"ь", u"я", u"ю", u"я", u"ем", u"е");
      stop = true;
    } else if (x1 == u'ж') {
      stem = word;
      e.SetEndings(u"", u"а", u"у", u"а", u"ем", u"е");
      stop = false;
    } else {
      stem = word;
      const Fleeting listed =
          x1 == u'л' ? FleetingVowel(lw) : Fleeting::Unlisted;
      if ((listed == Fleeting::Drops ||
           (listed == Fleeting::Unlisted &&
            (ends(u"зел") || ends(u"тёл") || ends(u"тел")) && IsVowel(x4))) &&
          (post || caseNum != kAccusative))
        stem = cut(2) + own(1);  // посла, козла, дятла
      e.SetEndings(u"", u"а", u"у", u"а", u"ом", u"е");
      stop = true;
    }
    if (office) e.SetEnd(kAccusative, e.GetEnd(kNominative));
    return result();
  }

  // Words ending in a vowel.
  bool officeAccAsNom = false;
  if (ends(u"иеся")) {
    stem = cut(3);
    e.SetEndings(u"е", u"х", u"м", u"е", u"ми", u"х");
    return result() + u"ся";
  }
  if (ends(u"ийся")) {
    stem = cut(4);
    e.SetEndings(u"ий", u"его", u"ему", u"его", u"им", u"ем");
    stop = true;
    return result() + u"ся";
  }
  if (ends(u"аяся")) {
    stem = cut(4);
    e.SetEndings(u"ая", u"ей", u"ей", u"ую", u"ей", u"ей");
    stop = true;
    return result() + u"ся";
  }
  const bool listedPlural = Listed(word, sect::Plural);
  const bool listedPluralHyphen =
      !listedPlural && Listed(word + u"-", sect::Plural);
  if (listedPlural || listedPluralHyphen) {
    if (ends(u"ии") || ends(u"ия")) {
      stem = cut(2);
      e.SetEndings(own(2), u"ий", u"иям", own(2), u"иями", u"иях");
    } else if (ends(u"ие")) {
      stem = cut(1);
      e.SetEndings(u"е", u"х", u"м", u"х", u"ми", u"х");
    } else if (ends(u"ли")) {
      stem = cut(1);
      e.SetEndings(u"и", u"ей", u"ям", u"ей", u"ями", u"ях");
    } else if (x1 == u'ы') {
      stem = cut(1);
      e.SetEndings(u"ы", listedPluralHyphen ? u"" : u"ов", u"ам", u"ов", u"ами",
                   u"ах");
    } else {
      stem = word;
    }
    stop = true;
    officeAccAsNom = true;
  } else if (ends(u"ое")) {
    stem = cut(2);
    // Neuter: the accusative is the nominative.
    e.SetEndings(u"ое", u"ого", u"ому", u"ое", IsVelar(x3) ? u"им" : u"ым",
                 u"ом");
    stop = false;
  } else if (ends(u"ее")) {
    stem = cut(2);
    e.SetEndings(u"ее", u"его", u"ему", u"ее", u"им", u"ем");
    stop = false;
  } else if (ends(u"ие") && !IsAdjective(word)) {
    stem = cut(1);
    e.SetEndings(u"е", u"я", u"ю", u"е", u"ем", u"и");
    stop = true;
  } else if (ends(u"ие")) {
    stem = cut(1);
    e.SetEndings(u"е", u"х", u"м", u"х", u"ми", u"х");
    stop = false;
    officeAccAsNom = true;
  } else if (ends(u"ые")) {
    stem = cut(1);
    e.SetEndings(u"е", u"х", u"м", u"х", u"ми", u"х");
    stop = false;
    officeAccAsNom = true;
  } else if (ends(u"ье")) {
    if (post && !IsAdjective(word)) {
      stem = word;
      stop = true;
    } else if (!IsAdjective(word)) {
      stem = cut(1);
      e.SetEndings(u"е", u"я", u"ю", u"е", u"ем", u"и");
      stop = true;
    } else {
      stem = cut(1);
      e.SetEndings(u"е", u"его", u"ему", u"е", u"им", u"ем");
      stop = false;
    }
  } else if (ends(u"ще")) {
    stem = cut(1);
    e.SetEndings(u"е", u"а", u"у", u"е", u"ем", u"е");
    stop = true;
  } else if (ends(u"ои")) {
    stem = cut(1);
    e.SetEndings(u"и", u"ев", u"ям", u"и", u"ями", u"ях");
    stop = true;
  } else if (x1 == u'а' && IsConsonant(x2)) {
    stem = cut(1);
    e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
    if (InSet(x2, u"гкхчщжш")) e.SetEnd(kGenitive, u"и");
    if (IsHushing(x2)) e.SetEnd(kInstrumental, u"ей");
    stop = true;
  } else if (x1 == u'я' && x2 == u'и') {
    stem = cut(1);
    e.SetEndings(u"я", u"и", u"и", u"ю", u"ей", u"и");
    stop = true;
  } else if (x1 == u'я' && x2 == u'а') {
    stem = cut(2);
    const int accent = DictAccent(word);
    if (IsHushing(x3) && accent == 0)
      e.SetEndings(u"ая", u"ей", u"ей", u"ую", u"ей", u"ей");
    else
      e.SetEndings(u"ая", u"ой", u"ой", u"ую", u"ой", u"ой");
    stop = !IsAdjective(word);
  } else if (x1 == u'я' && x2 == u'ь' && IsAdjective(word)) {
    stem = cut(1);
    e.SetEndings(u"я", u"ей", u"ей", u"ю", u"ей", u"ей");
    stop = false;
  } else if (x1 == u'я' && x2 == u'я') {
    stem = cut(2);
    e.SetEndings(u"яя", u"ей", u"ей", u"юю", u"ей", u"ей");
    stop = false;
  } else if (x1 == u'я') {
    stem = cut(1);
    e.SetEndings(u"я", u"и", u"е", u"ю", u"ей", u"е");
    stop = true;
  } else if (x1 == u'о') {
    stem = word;
    stop = true;
  } else if (word == u"ясли") {
    stem = cut(1);
    e.SetEndings(u"и", u"ей", u"ям", u"и", u"ями", u"ях");
    stop = true;
  } else {
    return keep();
  }
  if (office && officeAccAsNom) e.SetEnd(kAccusative, e.GetEnd(kNominative));
  return result();
}

// ---------------------------------------------------------------------------

namespace {

bool IsQuote(char16_t c) {
  return c == u'"' || c == u'\u00AB' || c == u'\u00BB' || c == u'\u201C' ||
         c == u'\u201D' || c == u'\u201E' || c == u'\'';
}

// A word in capitals that stays as written inside a phrase typed in capitals:
// a short word or one with fewer than two vowels (УФССП, ГИБДД, ООО).
bool IsCapsAbbreviation(std::u16string_view word) {
  size_t letters = 0;
  for (char16_t c : word)
    if (ToLowerChar(c) != ToUpperChar(c)) ++letters;
  return letters <= 3 || CountVowels(word) < 2 ||
         Listed(word, sect::PointAbbreviation);
}

// The whole phrase is typed in capitals and holds a word that is not an
// abbreviation («ГЕНЕРАЛЬНЫЙ ДИРЕКТОР»).
bool IsTypedInCapitals(const std::vector<std::u16string>& words) {
  bool word = false;
  for (const auto& w : words) {
    for (char16_t c : w)
      if (ToUpperChar(c) != c) return false;
    if (!word && !IsCapsAbbreviation(w)) word = true;
  }
  return word;
}

// A word written as a name: a capital followed by lower-case letters.
bool IsWrittenAsProperName(std::u16string_view w) {
  auto isLetter = [](char16_t c) { return ToLowerChar(c) != ToUpperChar(c); };
  if (w.size() < 2 || !isLetter(w[0]) || ToUpperChar(w[0]) != w[0])
    return false;
  for (size_t i = 1; i < w.size(); ++i) {
    if (w[i] == u'-' && i + 1 < w.size() && isLetter(w[i + 1])) continue;
    if (!isLetter(w[i]) || (ToLowerChar(w[i]) != w[i] && w[i - 1] != u'-'))
      return false;
  }
  return true;
}

// Initials as written: one letter and a dot, once or more, blanks allowed.
bool AreInitials(std::u16string_view t) {
  t = TrimView(t);
  if (t.empty() || t.back() != u'.') return false;
  size_t letters = 0;
  for (char16_t c : t) {
    if (c == u'.') {
      if (letters != 1) return false;
      letters = 0;
    } else if (c == u' ') {
      if (letters != 0) return false;
    } else if (ToLowerChar(c) != ToUpperChar(c) && ToUpperChar(c) == c) {
      ++letters;
    } else {
      return false;
    }
  }
  return true;
}

// A person's name that ends a post or an office («ИП Иванов И.И.»,
// «глава КФХ Петрова Анна Сергеевна»): where it starts, or npos.
size_t PersonNameStart(std::u16string_view text) {
  const std::vector<TWordSpan> spans = SplitSpans(text);
  const size_t n = spans.size();
  if (n < 2) return std::u16string_view::npos;
  // Last name and initials: «Иванов И.И.», «Иванов И. И.».
  for (size_t k = n - 1; k >= 1; --k) {
    if (!AreInitials(spans[k].Word)) break;
    if (IsWrittenAsProperName(spans[k - 1].Word) &&
        AreInitials(text.substr(spans[k].Start)))
      return k - 1 >= 1 ? spans[k - 1].Start : std::u16string_view::npos;
  }
  // A Turkic patronymic ends in оглы, кызы, угли... written in lower case
  // («ИП Мамедова Айтен Рамиз кызы»).
  const size_t named = fiodetail::IsParticle(spans[n - 1].Word) ? n - 1 : n;
  // After «ИП» or «предприниматель» a person is named: a last name alone, or
  // with a first name and a patronymic («ИП Соколов Игорь»).
  for (size_t k = named - 1; k >= 1 && named - k <= 3; --k) {
    if (!IsWrittenAsProperName(spans[k].Word)) break;
    const std::u16string& before = spans[k - 1].Word;
    constexpr std::u16string_view kEntrepreneur = u"предприниматель";
    if (before == u"ИП" || (before.size() == kEntrepreneur.size() &&
                            ToLower(before) == kEntrepreneur))
      return spans[k].Start;
  }
  // Last name, first name and patronymic.
  if (n >= 4 && SexByPatronymic(spans[n - 1].Word) != 0 &&
      spans[n - 1].Word.size() >= 5 &&
      IsWrittenAsProperName(spans[n - 1].Word) &&
      IsWrittenAsProperName(spans[n - 2].Word) &&
      IsWrittenAsProperName(spans[n - 3].Word))
    return spans[n - 3].Start;
  // The same with a father's name and its particle.
  if (named < n && named >= 4 && IsWrittenAsProperName(spans[n - 2].Word) &&
      IsWrittenAsProperName(spans[n - 3].Word) &&
      IsWrittenAsProperName(spans[n - 4].Word))
    return spans[n - 4].Start;
  return std::u16string_view::npos;
}

// The name at the end of a post or an office in the case of the phrase; the
// initials stay as written. Empty when its sex cannot be told.
std::u16string DeclinePersonName(std::u16string_view name,
                                 TCaseNumber caseNum) {
  const size_t blank = name.find(u' ');
  if (blank == std::u16string_view::npos)  // a last name alone: «ИП Иванов»
    return DeclineFIOString(name, u"", caseNum);
  const std::u16string_view last = name.substr(0, blank);
  const std::u16string_view rest = TrimView(name.substr(blank));
  if (AreInitials(rest)) {
    const char16_t sex = SexByLastName(last);
    if (sex == 0) return {};
    std::u16string out = sex == u'м' ? DeclineLastNameM(last, caseNum, false)
                                     : DeclineLastNameW(last, caseNum, false);
    out += u' ';
    out += rest;
    return out;
  }
  return DeclineFIOString(name, u"", caseNum);
}

}  // namespace

std::u16string DeclinePhrase(std::u16string_view textIn, TCaseNumber caseNum,
                             bool isPost) {
  CheckCase(caseNum);
  {
    const std::u16string_view trimmed = TrimView(textIn);
    const size_t nameAt = PersonNameStart(trimmed);
    if (nameAt != std::u16string_view::npos) {
      // The name stands beside the word before it («ИП Иванов», «предприниматель
      // Иванов») and takes its case; after a word that the declension does not
      // reach it is governed («помощник судьи Иванова») and stays as written.
      const std::u16string_view head = TrimView(trimmed.substr(0, nameAt));
      std::u16string out = DeclinePhrase(head, caseNum, isPost);
      const std::u16string_view headLast =
          head.substr(head.find_last_of(u" \t") + 1);
      const std::u16string_view outLast =
          std::u16string_view(out).substr(out.find_last_of(u" \t") + 1);
      std::u16string name;
      if (IsAbbreviation(headLast) || headLast != outLast)
        name = DeclinePersonName(trimmed.substr(nameAt), caseNum);
      if (name.empty()) name.assign(trimmed.substr(nameAt));
      return out + u" " + name;
    }
  }
  TPhraseContext ctx;
  ctx.IsPost = isPost;

  const std::u16string text = TrimAfterChar(SpacePunctuation(textIn), u'-');
  const std::vector<TWordSpan> spans = SplitSpans(text);
  ctx.Words.reserve(spans.size());
  for (const auto& s : spans) ctx.Words.push_back(s.Word);
  const size_t n = ctx.Words.size();
  // A phrase typed in capitals is declined in lower case and given back in
  // capitals; its short words are abbreviations.
  const bool caps = IsTypedInCapitals(ctx.Words);
  if (caps)
    for (auto& w : ctx.Words)
      if (!IsCapsAbbreviation(w)) w = ToLower(w);

  std::u16string result;
  size_t last = 0;  // number of words walked
  for (size_t i = 0; i < n; ++i) {
    const std::u16string& w = ctx.Words[i];
    // A quoted name («Сбербанк России») and a phrase opened by a preposition
    // («по Новосибирской области») stay as written.
    if (IsQuote(w[0]) || (i > 0 && IsPreposition(ToLower(w)))) {
      last = i;
      break;
    }
    last = i + 1;
    bool stop = false;

    // A dotted abbreviation: one that agrees stays as written and the phrase
    // goes on; a shortened noun («зам.», «И.О.») governs the rest, which
    // stays as written whatever its gender, also in capitals.
    if (w.size() >= 2 && w.back() == u'.' && !IsNumeralWord(w) &&
        caseNum != kNominative) {
      result += u' ';
      result += w;
      if (IsAgreeingAbbreviation(w)) continue;
      break;
    }

    if (IsAbbreviation(w)) {
      result += u' ';
      result += w;
      // A number kept as written may still close the phrase («2 класса»).
      if (StopsDeclension(ctx, i)) break;
      // What follows an abbreviated body or form is its complement
      // («ТУ Росимущества») or its name («ПАО Сбербанк»): it stays as written.
      const bool letters = std::any_of(w.begin(), w.end(), [](char16_t c) {
        return ToLowerChar(c) != ToUpperChar(c);
      });
      if (letters && i + 1 < n && !IsAbbreviation(ctx.Words[i + 1])) break;
      continue;
    }

    if (w.find(u'-') != std::u16string::npos) {
      if (IsNumberedOrdinal(w)) {
        result += u' ';
        result += DeclineNumberedOrdinal(w, caseNum, isPost);
      } else {
        const std::u16string lw = ToLower(w);
        std::u16string value;
        if (!DictRightPart(w, sect::HyphenAbbreviation, value)) value = lw;
        if (!value.empty() && value != lw) {
          // Written out in full when declined; the nominative stays as written.
          result += u' ';
          result += caseNum == kNominative
                        ? w
                        : DeclinePhraseWord(ctx, value, caseNum, stop, false);
          if (i + 1 < n && GovernsNext(value, ctx.Words[i + 1])) break;
        } else {
          result += u' ';
          size_t from = 0;
          for (;;) {
            const size_t hyphen = w.find(u'-', from);
            const std::u16string_view piece = std::u16string_view(w).substr(
                from, hyphen == std::u16string::npos ? std::u16string::npos
                                                     : hyphen - from);
            if (hyphen != std::u16string::npos && KeptOnlyAsFirstHalf(piece))
              result += piece;
            else
              result += DeclinePhraseWord(ctx, piece, caseNum, stop, true);
            if (hyphen == std::u16string::npos) break;
            result += u'-';
            from = hyphen + 1;
          }
        }
      }
      // A hyphenated head is followed by "и" or adjectives like any other.
      if (stop && ScanKeepsStop(ctx, i)) break;
      continue;
    }

    result += u' ';
    result += DeclinePhraseWord(ctx, w, caseNum, stop, false);
    // A word in "-но" before an adjective is an adverb («временно
    // исполняющий», «специально уполномоченный»), not a head noun.
    if (stop && i + 1 < n && w.size() >= 5 && EndsWith(ToLower(w), u"но") &&
        IsAdjective(ctx.Words[i + 1]))
      stop = false;
    if (StopsDeclension(ctx, i)) break;
    if (i + 1 < n && GovernsNext(w, ctx.Words[i + 1])) break;
    if (stop && ScanKeepsStop(ctx, i)) break;
  }

  if (caps) result = ToUpper(result);
  if (last < n) {
    result += u' ';
    result += std::u16string_view(text).substr(spans[last].Start);
  }
  result = TrimAfterChar(result, u' ');
  ReplaceAll(result, u". )", u".)");
  return result;
}

}  // namespace deklin
