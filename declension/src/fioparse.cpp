/*
 * Prepares full-name text for declension: it cuts a full name into last, first and middle parts,
 * reads sex from a patronymic or a Turkic particle, moves a last name written at the end to the
 * front, capitalises parts and scores syllables to recognise a short foreign name. The input
 * helpers run first. CleanInputText rewrites unusual blanks and dashes only when a quick scan
 * finds them. SplitNameWrap peels quotes and punctuation off the ends. SplitBracketPart takes a
 * bracketed part out before declension, and InsertBracketPart puts it back after the same number
 * of words. No state is shared; returned views point into the caller's text or into a buffer the
 * caller owns.
 */
#include "fioparse.h"

#include <cstring>

#include "textutils.h"

namespace deklin {

namespace {

bool EndsWith(std::u16string_view w, std::u16string_view tail) {
  return w.size() >= tail.size() && w.substr(w.size() - tail.size()) == tail;
}

// Character k from the end (1 = last) of w, or 0 when w is shorter.
char16_t FromEnd(std::u16string_view w, size_t k) {
  return (k >= 1 && k <= w.size()) ? w[w.size() - k] : char16_t(0);
}

// Expects lower case. A ч in the last or next-to-last place covers -ич, -ича and -ичу; -ичем and
// -ичом end in two other letters and are tested on their own.
bool IsMalePatronymic(std::u16string_view lw) {
  // Ильичом, Кузьмичом: the instrumental of a patronymic stressed on the ending.
  return FromEnd(lw, 1) == u'ч' || FromEnd(lw, 2) == u'ч' ||
         EndsWith(lw, u"чем") || EndsWith(lw, u"чом");
}

// Needs three letters: a vowel or й, then н or о, then a consonant. For example «петровна» reads
// а, н, в and «петровной» reads й, о, н.
bool IsFemalePatronymic(std::u16string_view lw) {
  if (lw.size() < 3) return false;
  return IsCharIn(FromEnd(lw, 1), u"аыеуй") &&
         IsCharIn(FromEnd(lw, 2), u"но") &&
         IsCharIn(FromEnd(lw, 3), u"бвгджзйклмнпрстфхцчшщ");
}

// A name part written as an initial: it holds a dot.
bool IsInitialPart(std::u16string_view part) {
  return part.find(u'.') != std::u16string_view::npos;
}

}  // namespace

// Only the first four words are read, and missing ones stay empty. Blanks and tabs separate words,
// and kWordSeparator does too, though it is compared only above 0x20.
void SplitFIOViews(std::u16string_view fullName, TFIOViews& parts) {
  // The first four words, as SplitToList finds them.
  std::u16string_view w[4];
  size_t n = 0;
  const std::u16string_view text = TrimView(fullName);
  const auto isSeparator = [](char16_t c) {
    return c <= 0x20 ? (c == u' ' || c == u'\t') : c == kWordSeparator;
  };
  const size_t len = text.size();
  size_t i = 0;
  while (n < 4 && i < len) {
    while (i < len && isSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < len && !isSeparator(text[i])) ++i;
    const std::u16string_view piece = TrimView(text.substr(start, i - start));
    // A piece can come out empty after trimming, for example after a separator at the end; it does
    // not use up a slot.
    if (!piece.empty()) w[n++] = piece;
  }
  parts.last = w[0];
  parts.first = w[1];
  parts.middle = w[2];
  // «Алиев Гейдар Ализа оглы» gives the middle part «Ализа оглы», built in parts.own, so the
  // result depends on that buffer.
  if (n == 4) {
    const LowerWord fourth(w[3]);
    // "Мамед оглы", and "ибн Сина" of an Arabic name, are one part.
    if (ParticleSex(fourth.view()) != 0 || LowerWord(w[2]).view() == u"ибн") {
      parts.own.assign(w[2]);
      parts.own += u' ';
      parts.own += w[3];
      parts.middle = parts.own;
    }
  }
  // A first word with a dot before its end, such as «И.О.», splits into «И.» and «О.», and that
  // second piece replaces any third word.
  const size_t dot = parts.first.find(u'.');
  if (dot != std::u16string_view::npos && dot + 1 < parts.first.size()) {
    parts.middle = parts.first.substr(dot + 1);
    parts.first = parts.first.substr(0, dot + 1);
  }
}

// Owning copies of the views from SplitFIOViews.
void SplitFIO(std::u16string_view fullName, std::u16string& lastName,
              std::u16string& firstName, std::u16string& middleName) {
  TFIOViews parts;
  SplitFIOViews(fullName, parts);
  lastName.assign(parts.last);
  firstName.assign(parts.first);
  middleName.assign(parts.middle);
}

// Expects lower case. The length and last-letter test rejects most words before the six full
// comparisons.
char16_t ParticleSex(std::u16string_view lw) {
  if (lw.size() != 4 || (lw[3] != u'ы' && lw[3] != u'у' && lw[3] != u'и'))
    return 0;
  for (std::u16string_view p : {u"оглы", u"оглу", u"угли"})
    if (lw == p) return kSexMaleChar;
  for (std::u16string_view p : {u"кызы", u"гызы", u"кизи"})
    if (lw == p) return kSexFemaleChar;
  return 0;
}

// Returns the start of a particle in the last four letters, or npos. For «мамедоглы», p is 5 and
// the joined «оглы» is kept. For «короглу», «оглу» follows «р» and is rejected. For «мамед оглу»,
// p is 6.
size_t TrailingParticle(std::u16string_view lw) {
  if (lw.size() < 4) return std::u16string_view::npos;
  const size_t p = lw.size() - 4;
  const std::u16string_view tail = lw.substr(p);
  if (ParticleSex(tail) == 0) return std::u16string_view::npos;
  // Only оглы and кызы are also written joined to the name (Мамедоглы);
  // a word merely ending in the letters of the others is a name of its own
  // (Короглу).
  const bool apart =
      p == 0 || lw[p - 1] == u' ' || lw[p - 1] == u'-' || lw[p - 1] == u'\t';
  return apart || tail == u"оглы" || tail == u"кызы"
             ? p
             : std::u16string_view::npos;
}

// Tries end positions from the right and returns the start of the rightmost particle. It must end
// the text, be followed by a blank, hyphen or tab, or be the joined оглы/кызы. TrailingParticle on
// the prefix applies the same rule to what comes before it.
size_t LastParticle(std::u16string_view lw) {
  for (size_t i = lw.size(); i >= 4; --i)
    if ((lw[i - 1] == u'ы' || lw[i - 1] == u'у' || lw[i - 1] == u'и') &&
        ParticleSex(lw.substr(i - 4, 4)) != 0 &&
        TrailingParticle(lw.substr(0, i)) != std::u16string_view::npos &&
        (i == lw.size() || lw[i] == u' ' || lw[i] == u'-' || lw[i] == u'\t' ||
         lw.substr(i - 4, 4) == u"оглы" || lw.substr(i - 4, 4) == u"кызы"))
      return i - 4;
  return std::u16string_view::npos;
}

// Patronymic endings are tested before particles. Empty or unrecognised text gives 0.
char16_t SexByPatronymic(std::u16string_view patronymic) {
  const LowerWord lower(TrimView(patronymic));
  const std::u16string_view lw = lower.view();
  if (lw.empty()) return 0;
  if (IsMalePatronymic(lw)) return kSexMaleChar;
  if (IsFemalePatronymic(lw)) return kSexFemaleChar;
  const size_t p = TrailingParticle(lw);
  return p == std::u16string_view::npos ? char16_t(0)
                                        : ParticleSex(lw.substr(p));
}

// Returns -1 for none, 0 for a particle, 1 for male and 2 for female. A particle is tested first,
// so «оглы» never counts as a patronymic ending.
int PatronymicKind(std::u16string_view word) {
  const LowerWord lower(word);
  const std::u16string_view lw = lower.view();
  if (lw.empty()) return -1;
  if (ParticleSex(lw) != 0) return 0;
  if (IsMalePatronymic(lw)) return 1;
  if (IsFemalePatronymic(lw)) return 2;
  return -1;
}

// Finds the first patronymic from the second word to the next-to-last and takes the word after it
// as the last name. «Иван Петрович Сидоров» becomes «Сидоров Иван Петрович». Only the three or
// four words used are kept, joined by single spaces.
std::u16string FormFIOOrder(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  std::vector<std::u16string> w;
  SplitToList(trimmed, kBlankTab, w);
  const size_t n = w.size();
  if (n < 3) return trimmed;
  // w is 0-based here: index i is word i+1.
  for (size_t i = 1; i + 1 < n; ++i) {
    const int kind = PatronymicKind(w[i]);
    if (kind == 1 || kind == 2) return w[i + 1] + u" " + w[i - 1] + u" " + w[i];
    // With a particle the patronymic is two words: «Гейдар Ализа оглы Алиев» becomes «Алиев Гейдар
    // Ализа оглы».
    if (kind == 0 && i >= 2)
      return w[i + 1] + u" " + w[i - 2] + u" " + w[i - 1] + u" " + w[i];
  }
  return trimmed;
}

std::u16string CapitalizeName(std::u16string_view name) {
  std::u16string r = Trim(name);
  // The length test spares most names the lowering needed to compare with «фон» and «де».
  if (r.size() == 2 || r.size() == 3) {
    const LowerWord lower(r);
    if (lower.view() == u"фон" || lower.view() == u"де")
      return std::u16string(lower.view());
  }
  // Every piece after an IsNamePieceSeparator character starts with a capital, and every other
  // letter is lowered.
  bool pieceStart = true;
  for (auto& c : r) {
    if (IsNamePieceSeparator(c)) {
      pieceStart = true;
      continue;
    }
    c = pieceStart ? ToUpperChar(c) : ToLowerChar(c);
    pieceStart = false;
  }
  return r;
}

// A vowel of the oblique cases or -ом/-ем at the end. IsShortForeignName uses it to discount one
// vowel and the last syllable of each part.
bool HasCaseEnding(std::u16string_view word) {
  const LowerWord lower(word);
  const std::u16string_view lw = lower.view();
  if (lw.empty()) return false;
  return IsCharIn(lw.back(), u"аяуюе") || EndsWith(lw, u"ом") ||
         EndsWith(lw, u"ем");
}

int PartVowels(std::u16string_view part) { return CountVowels(part); }

// The class digits are read as a decimal number and weighted by the cube of the syllable's 1-based
// position. Classes «12» at k = 2 score 12 × 8 = 96. The result is capped at the limit plus one.
int64_t AddSyllableScore(std::u16string_view syllable, int64_t k) {
  const std::u16string cls = WordClasses(syllable);
  if (cls.empty()) return 0;
  // Four classes at most make a number up to 3333; a longer syllable is far
  // beyond any short name, and its number could overflow.
  if (cls.size() > 4) return kShortNameScoreLimit + 1;
  int64_t v = 0;
  for (char16_t c : cls) v = v * 10 + (c - u'0');
  // k^3 grows fast for long hyphenated parts: stop as soon as the limit is passed.
  if (k > 1000) return kShortNameScoreLimit + 1;
  const int64_t score = v * k * k * k;
  return score > kShortNameScoreLimit ? kShortNameScoreLimit + 1 : score;
}

// SplitSyllables marks syllable bounds with hyphens, so the pieces are syllables. With skipLast
// the last one, the case ending, is not scored. Each piece is scored by its position, and the loop
// stops once the limit is passed.
int64_t WordSyllableScore(std::u16string_view part, bool skipLast) {
  if (part.empty()) return 0;
  const std::u16string syl = SplitSyllables(part);
  const std::u16string_view sv(syl);
  // Pieces between hyphens (a doubled hyphen leaves an empty one).
  size_t count = 1;
  for (char16_t c : sv) count += c == u'-';
  if (skipLast) --count;
  int64_t sum = 0;
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t h = sv.find(u'-', start);
    const std::u16string_view piece = sv.substr(
        start,
        h == std::u16string_view::npos ? std::u16string_view::npos : h - start);
    sum += AddSyllableScore(piece, static_cast<int64_t>(k) + 1);
    if (sum > kShortNameScoreLimit) return kShortNameScoreLimit + 1;
    start = h + 1;
  }
  return sum;
}

// A typical Russian last-name ending rules the name out, but only when the name is longer than
// that ending. Then every non-empty part needs a vowel, and the first name must have one.
bool IsShortForeignName(std::u16string_view lastName,
                        std::u16string_view firstName,
                        std::u16string_view middleName) {
  // An initial is never part of a short foreign name (its dot must stay).
  if (IsInitialPart(lastName) || IsInitialPart(firstName) ||
      IsInitialPart(middleName))
    return false;
  const LowerWord lower(lastName);
  const std::u16string_view la = lower.view();
  if (la.size() > 2) {
    const std::u16string_view t2 = la.substr(la.size() - 2);
    if (t2 == u"ов" || t2 == u"ев" || t2 == u"ёв" || t2 == u"ин" ||
        t2 == u"ая" || t2 == u"яя")
      return false;
  }
  if (la.size() > 3) {
    const std::u16string_view t3 = la.substr(la.size() - 3);
    if (t3 == u"ова" || t3 == u"ева" || t3 == u"ёва" || t3 == u"ина" ||
        t3 == u"ска" || t3 == u"цка")
      return false;
  }
  const int va = PartVowels(lastName), vb = PartVowels(firstName),
            vc = PartVowels(middleName);
  if (vb == 0) return false;
  if (!lastName.empty() && va == 0) return false;
  if (!middleName.empty() && vc == 0) return false;
  const bool caseEnding =
      !middleName.empty() ? HasCaseEnding(middleName)
                          : (!firstName.empty() && HasCaseEnding(firstName));
  // «Ли Мин Хо» has 1 + 1 + 1 = 3 vowels and passes. A case ending on the middle name, or on the
  // first name when there is none, takes one vowel off.
  if (va + vb + vc - (caseEnding ? 1 : 0) > 6) return false;

  std::u16string joined;
  joined.reserve(lastName.size() + firstName.size() + middleName.size() + 2);
  joined += lastName;
  joined += u' ';
  joined += firstName;
  joined += u' ';
  joined += middleName;
  TFIOViews parts;
  // Splitting the joined text again folds a trailing particle into the middle part, as
  // SplitFIOViews does.
  SplitFIOViews(joined, parts);
  std::u16string_view a = parts.last, b = parts.first, c = parts.middle;
  // Without a middle name, the first name is cut after its first syllable, so three parts are
  // still scored.
  if (c.empty()) {
    const std::u16string syl = SplitSyllables(b);
    const size_t p = syl.find(u'-');
    if (p != std::u16string::npos) {
      // p is the index of the hyphen in the split text, which is also the
      // length of the first syllable in the word.
      c = b.substr(p);
      b = b.substr(0, p);
    }
  }
  int64_t sum = WordSyllableScore(a, caseEnding);
  if (sum <= kShortNameScoreLimit) sum += WordSyllableScore(b, caseEnding);
  if (sum <= kShortNameScoreLimit) sum += WordSyllableScore(c, caseEnding);
  return sum <= kShortNameScoreLimit;
}

namespace {

// 1 a space separator, 2 dropped, 3 a dash, 0 anything else.
int CharKind(char16_t c) {
  // In ASCII only blank and tab count as spaces; other control characters are kind 0.
  if (c < 0x80) return c == u' ' || c == u'\t' ? 1 : 0;
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0x2028:
    case 0x2029:
      return 1;
    case 0xFEFF:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0x00AD:
      return 2;
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return 3;
    default:
      // The typographic spaces of the General Punctuation block.
      return c >= 0x2000 && c <= 0x200A ? 1 : 0;
  }
}

bool IsWrapOpen(char16_t c) {
  return c == u'"' || c == u'\'' || c == u'(' || c == u'[' || c == u'\u00AB' ||
         c == u'\u201C' || c == u'\u201E';
}
// The closing set also holds «“», which closes „…“, and the comma, semicolon and dot that may
// follow a name.
bool IsWrapClose(char16_t c) {
  return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'\u00BB' ||
         c == u'\u201D' || c == u'\u201C' || c == u',' || c == u';' ||
         c == u'.';
}

}  // namespace

// Returns text itself when nothing needs changing, otherwise a view of buffer, so the result lives
// as long as the one it points into.
std::u16string_view CleanInputText(std::u16string_view text,
                                   std::u16string& buffer, bool isName) {
  // Most texts need nothing: one quick pass decides.
  bool needed = false;
  const size_t n = text.size();
  size_t i = 0;
  // Eight characters at a time while they are all ASCII below 0x80 or basic
  // Cyrillic and none is a hyphen: nothing to change there.
  constexpr uint64_t kOutside = 0xFB80FB80FB80FB80ull;
  constexpr uint64_t kOnes = 0x0001000100010001ull,
                     kHighs = 0x8000800080008000ull;
  constexpr uint64_t kHyphens = kOnes * u'-';
  // A block is skipped only while no unit is outside the mask and none is a hyphen. On a break,
  // the per-character loop resumes at that block without rescanning the clean ones.
  for (; i + 8 <= n; i += 8) {
    uint64_t w[2];
    std::memcpy(w, text.data() + i, sizeof w);
    const uint64_t h0 = w[0] ^ kHyphens, h1 = w[1] ^ kHyphens;
    // The standard zero-lane test on each 16-bit lane after XOR with the hyphen: a lane equal to
    // «-» becomes zero and sets its high bit.
    const uint64_t hyphens =
        (((h0 - kOnes) & ~h0) | ((h1 - kOnes) & ~h1)) & kHighs;
    if (((w[0] | w[1]) & kOutside) != 0 || hyphens != 0) break;
  }
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (c >= 0x0400 && c <= 0x04FF) continue;  // Cyrillic letters
    if (c < 0x80) {
      // Runs of blanks are read as one by every split: only a hyphen with a
      // blank beside it matters here.
      if (isName && c == u'-' &&
          ((i + 1 < n && text[i + 1] <= 0x20) ||
           (i > 0 && text[i - 1] <= 0x20))) {
        needed = true;
        break;
      }
      continue;
    }
    // Latin-1 and other letters are kept unchanged; only a blank, format or dash kind forces the
    // rewrite.
    if (CharKind(c) != 0) {
      needed = true;
      break;
    }
  }
  if (!needed) return text;
  buffer.clear();
  buffer.reserve(text.size());
  for (char16_t c : text) {
    const int kind = CharKind(c);
    if (kind == 2) continue;
    if (kind == 1) {
      if (c != u'\t') c = u' ';
      // Only doubled spaces collapse; a space next to a tab stays.
      if (!buffer.empty() && buffer.back() == u' ' && c == u' ') continue;
    } else if (kind == 3 && isName) {
      c = u'-';
    }
    // In names, blanks around a hyphen are dropped on both sides, so «Петров – Водкин» becomes
    // «Петров-Водкин».
    if (isName && c == u'-')
      while (!buffer.empty() &&
             (buffer.back() == u' ' || buffer.back() == u'\t'))
        buffer.pop_back();
    if (isName && (c == u' ' || c == u'\t') && !buffer.empty() &&
        buffer.back() == u'-')
      continue;
    buffer += c;
  }
  return buffer;
}

bool SplitBracketPart(std::u16string_view name, TBracketPart& out) {
  // Four characters at a time: almost no name holds a bracket.
  constexpr uint64_t kOnes = 0x0001000100010001ull,
                     kHighs = 0x8000800080008000ull;
  constexpr uint64_t kOpen = kOnes * u'(';
  size_t open = 0;
  // Same zero-lane test, four units per 64-bit word, against «(».
  for (; open + 4 <= name.size(); open += 4) {
    uint64_t w;
    std::memcpy(&w, name.data() + open, sizeof w);
    w ^= kOpen;
    if (((w - kOnes) & ~w & kHighs) != 0) break;
  }
  while (open < name.size() && name[open] != u'(') ++open;
  // Fails when there is no «(», when it opens the text, when there is no «)» after it, or when
  // only blanks come before it.
  if (open >= name.size() || open == 0) return false;
  const size_t close = name.find(u')', open);
  if (close == std::u16string_view::npos) return false;
  // For «Иванов (Петров) Иван», part is «(Петров)», wordsBefore is 1 and rest is «Иванов Иван».
  out.part = name.substr(open, close - open + 1);
  const std::u16string_view before = TrimView(name.substr(0, open));
  const std::u16string_view after = TrimView(name.substr(close + 1));
  if (before.empty()) return false;
  out.wordsBefore = 0;
  bool inWord = false;
  for (char16_t c : before) {
    const bool blank = c == u' ' || c == u'\t';
    if (!blank && !inWord) ++out.wordsBefore;
    inWord = !blank;
  }
  out.rest.assign(before);
  if (!after.empty()) {
    out.rest += u' ';
    out.rest += after;
  }
  return true;
}

std::u16string InsertBracketPart(std::u16string_view declined,
                                 const TBracketPart& bracket) {
  // Finds where word number wordsBefore starts, 0-based. With fewer words, i reaches the end and
  // the part is appended.
  size_t words = 0, i = 0;
  bool inWord = false;
  for (; i < declined.size(); ++i) {
    const bool blank = declined[i] == u' ' || declined[i] == u'\t';
    if (!blank && !inWord && words++ == bracket.wordsBefore) break;
    inWord = !blank;
  }
  // For «Иванова Ивана» and wordsBefore 1, this gives «Иванова (Петров) Ивана».
  std::u16string out(TrimView(declined.substr(0, i)));
  out += u' ';
  out += bracket.part;
  if (i < declined.size()) {
    out += u' ';
    out += declined.substr(i);
  }
  return out;
}

TNameWrap SplitNameWrap(std::u16string_view text) {
  TNameWrap w;
  const std::u16string_view t = TrimView(text);
  // Fast path: no opening sign at the front and no closing sign at the back.
  if (t.empty() || (!IsWrapOpen(t.front()) && !IsWrapClose(t.back()))) {
    w.core = t;
    return w;
  }
  size_t b = 0, e = t.size();
  while (b < e && (IsWrapOpen(t[b]) || t[b] <= 0x20)) ++b;
  while (e > b && (IsWrapClose(t[e - 1]) || t[e - 1] <= 0x20)) --e;
  // A final dot that closes an initial («Иванов И.И.», «Иванов И.») stays.
  if (e < t.size() && t[e] == u'.') {
    size_t s = e;
    while (s > b && t[s - 1] > 0x20 && t[s - 1] != u'.') --s;
    if (e - s == 1 || (s > b && t[s - 1] == u'.')) ++e;
  }
  // For «(Романов),», prefix is «(», core is «Романов» and suffix is «),».
  w.prefix = t.substr(0, b);
  w.core = t.substr(b, e - b);
  w.suffix = t.substr(e);
  return w;
}

}  // namespace deklin
