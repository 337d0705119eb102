#include "fioparse.h"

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

bool IsMalePatronymic(std::u16string_view lw) {
  return FromEnd(lw, 1) == u'ч' || FromEnd(lw, 2) == u'ч' || EndsWith(lw, u"чем");
}

bool IsFemalePatronymic(std::u16string_view lw) {
  if (lw.size() < 3) return false;
  return IsCharIn(FromEnd(lw, 1), u"аыеуй") && IsCharIn(FromEnd(lw, 2), u"но") &&
         IsCharIn(FromEnd(lw, 3), u"бвгджзйклмнпрстфхцчшщ");
}

// A name part written as an initial: it holds a dot.
bool IsInitialPart(std::u16string_view part) { return part.find(u'.') != std::u16string_view::npos; }

} // namespace

void SplitFIO(std::u16string_view fullName, std::u16string& lastName, std::u16string& firstName,
              std::u16string& middleName) {
  const std::u16string text = Trim(fullName);
  std::vector<std::u16string> words;
  SplitToList(text, kBlankTab, words);
  const auto word = [&](size_t n) { return n <= words.size() ? words[n - 1] : std::u16string(); };
  lastName = word(1);
  firstName = word(2);
  middleName = word(3);
  const std::u16string fourth = ToLower(word(4));
  if (fourth == u"оглы" || fourth == u"кызы") middleName = word(3) + u" " + word(4);
  const size_t dot = firstName.find(u'.');
  if (dot != std::u16string::npos && dot + 1 < firstName.size()) {
    middleName = firstName.substr(dot + 1);
    firstName.resize(dot + 1);
  }
}

char16_t SexByPatronymic(std::u16string_view patronymic) {
  const std::u16string lw = ToLower(Trim(patronymic));
  if (lw.empty()) return 0;
  if (IsMalePatronymic(lw)) return kSexMaleChar;
  if (EndsWith(lw, u"оглы")) return kSexMaleChar;
  if (IsFemalePatronymic(lw)) return kSexFemaleChar;
  if (EndsWith(lw, u"кызы")) return kSexFemaleChar;
  return 0;
}

int PatronymicKind(std::u16string_view word) {
  const std::u16string lw = ToLower(word);
  if (lw.empty()) return -1;
  if (lw == u"оглы" || lw == u"кызы") return 0;
  if (IsMalePatronymic(lw)) return 1;
  if (IsFemalePatronymic(lw)) return 2;
  return -1;
}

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
    if (kind == 0 && i >= 2) return w[i + 1] + u" " + w[i - 2] + u" " + w[i - 1] + u" " + w[i];
  }
  return trimmed;
}

std::u16string CapitalizeName(std::u16string_view name) {
  std::u16string r = Trim(name);
  const std::u16string lower = ToLower(r);
  if (lower == u"фон" || lower == u"де") return lower;
  bool pieceStart = true;
  for (auto& c : r) {
    if (IsCharIn(c, u" \t-.")) {
      pieceStart = true;
      continue;
    }
    c = pieceStart ? ToUpperChar(c) : ToLowerChar(c);
    pieceStart = false;
  }
  return r;
}

bool HasCaseEnding(std::u16string_view word) {
  const std::u16string lw = ToLower(word);
  if (lw.empty()) return false;
  return IsCharIn(lw.back(), u"аяуюе") || EndsWith(lw, u"ом") || EndsWith(lw, u"ем");
}

int PartVowels(std::u16string_view part) { return CountVowels(part); }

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

int64_t WordSyllableScore(std::u16string_view part, bool skipLast) {
  if (part.empty()) return 0;
  const std::u16string syl = SplitSyllables(part);
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t h = syl.find(u'-', start);
    pieces.push_back(std::u16string_view(syl).substr(
        start, h == std::u16string::npos ? std::u16string::npos : h - start));
    if (h == std::u16string::npos) break;
    start = h + 1;
  }
  if (skipLast) pieces.pop_back();
  int64_t sum = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    sum += AddSyllableScore(pieces[k], static_cast<int64_t>(k) + 1);
    if (sum > kShortNameScoreLimit) return kShortNameScoreLimit + 1;
  }
  return sum;
}

bool IsShortForeignName(std::u16string_view lastName, std::u16string_view firstName,
                        std::u16string_view middleName) {
  // An initial is never part of a short foreign name (its dot must stay).
  if (IsInitialPart(lastName) || IsInitialPart(firstName) || IsInitialPart(middleName))
    return false;
  const std::u16string la = ToLower(lastName);
  if (la.size() > 2) {
    const std::u16string_view t2 = std::u16string_view(la).substr(la.size() - 2);
    if (t2 == u"ов" || t2 == u"ев" || t2 == u"ёв" || t2 == u"ин" || t2 == u"ая" || t2 == u"яя")
      return false;
  }
  if (la.size() > 3) {
    const std::u16string_view t3 = std::u16string_view(la).substr(la.size() - 3);
    if (t3 == u"ова" || t3 == u"ева" || t3 == u"ёва" || t3 == u"ина" || t3 == u"ска" ||
        t3 == u"цка")
      return false;
  }
  const int va = PartVowels(lastName), vb = PartVowels(firstName), vc = PartVowels(middleName);
  if (vb == 0) return false;
  if (!lastName.empty() && va == 0) return false;
  if (!middleName.empty() && vc == 0) return false;
  const bool caseEnding = !middleName.empty() ? HasCaseEnding(middleName)
                                              : (!firstName.empty() && HasCaseEnding(firstName));
  if (va + vb + vc - (caseEnding ? 1 : 0) > 6) return false;

  std::u16string a, b, c;
  SplitFIO(std::u16string(lastName) + u" " + std::u16string(firstName) + u" " +
               std::u16string(middleName),
           a, b, c);
  if (c.empty()) {
    const std::u16string syl = SplitSyllables(b);
    const size_t p = syl.find(u'-');
    if (p != std::u16string::npos) {
      // p is the index of the hyphen in the split text, which is also the
      // length of the first syllable in the word.
      c = b.substr(p);
      b.resize(p);
    }
  }
  int64_t sum = WordSyllableScore(a, caseEnding);
  if (sum <= kShortNameScoreLimit) sum += WordSyllableScore(b, caseEnding);
  if (sum <= kShortNameScoreLimit) sum += WordSyllableScore(c, caseEnding);
  return sum <= kShortNameScoreLimit;
}

} // namespace deklin
