#include "appointment.h"

#include <algorithm>
#include <vector>

#include "exceptdict.h"
#include "phrase.h"
#include "textutils.h"

namespace deklin {

namespace {

std::u16string JoinWords(const std::vector<std::u16string>& words, size_t from,
                         size_t to) {
  std::u16string out;
  for (size_t i = from; i < to && i < words.size(); ++i) {
    if (!out.empty()) out += u' ';
    out += words[i];
  }
  return out;
}

// Blanks and tabs collapsed to single blanks, ends trimmed.
std::u16string NormaliseBlanks(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\t', u' ');
  return TrimAfterChar(text, u' ');
}

// How many of the post's last words repeat the first words of the office in
// `tailCase` («начальник отдела кадров» + «отдел кадров» → 2); 0 when none.
// The longest such overlap is a border of "office words | post words": the
// prefix function finds every border in one pass.
size_t MatchOfficeTail(std::u16string_view office,
                       const std::vector<std::u16string>& postWords,
                       size_t maxWords, TCaseNumber tailCase) {
  const std::vector<std::u16string> declined =
      SplitWords(DeclineOffice(office, tailCase), kBlankTab);
  const size_t limit = std::min({maxWords, postWords.size(), declined.size()});
  if (limit == 0) return 0;
  std::vector<const std::u16string*> seq;  // null separates the two lists
  seq.reserve(declined.size() + 1 + postWords.size());
  for (const auto& w : declined) seq.push_back(&w);
  seq.push_back(nullptr);
  for (const auto& w : postWords) seq.push_back(&w);
  const auto same = [&](size_t a, size_t b) {
    return seq[a] && seq[b] && *seq[a] == *seq[b];
  };
  std::vector<size_t> border(seq.size(), 0);
  for (size_t i = 1; i < seq.size(); ++i) {
    size_t k = border[i - 1];
    while (k > 0 && !same(i, k)) k = border[k - 1];
    if (same(i, k)) ++k;
    border[i] = k;
  }
  size_t i = border.back();
  while (i > limit) i = border[i - 1];
  return i;
}

// «заведующий», «управляющий», «командующий» (any form): the office follows
// in the instrumental («управляющий филиалом»).
bool GovernsInstrumental(std::u16string_view word) {
  const std::u16string lw = ToLower(word);
  for (std::u16string_view stem : {u"заведующ", u"управляющ", u"командующ"})
    if (lw.rfind(stem, 0) == 0) return true;
  return false;
}

// An office written as a proper name: its first letter is a capital, and it
// names a body (see IsNamedBody) or a later word, before any quoted name, is
// a name written with a capital
// («Арбитражный суд города Москвы», «Управление Росреестра по Новосибирской
// области», «Отдел МВД России»). Abbreviations and quoted names of
// organisations do not count («Отдел кадров ООО «Ромашка»»).
// Bodies whose name, written with a capital, is a proper name: the head
// noun, after the adjectives that start it, names such a body («Приморский
// краевой суд», «Балтийский флот», «Фонд социального страхования»).
bool IsNamedBody(const std::vector<std::u16string>& words) {
  static constexpr std::u16string_view kBodies[] = {
      u"суд",       u"флот",        u"фонд",         u"агентство",
      u"служба",    u"комитет",     u"министерство", u"казначейство",
      u"инспекция", u"прокуратура", u"округ",        u"банк",
      u"совет",     u"трибунал",    u"дума",         u"палата",
      u"армия",     u"академия",    u"университет",  u"департамент"};
  size_t i = 0;
  while (i < words.size() && IsAdjective(words[i])) ++i;
  // A body named by its noun alone needs a complement («Фонд социального
  // страхования»).
  if (i >= words.size() || (i == 0 && words.size() < 2)) return false;
  const std::u16string head = ToLower(words[i]);
  for (auto b : kBodies)
    if (head == b) return true;
  return false;
}

bool IsProperName(std::u16string_view office) {
  if (office.empty() || ToUpperChar(office[0]) != office[0] ||
      ToLowerChar(office[0]) == office[0])
    return false;
  const std::vector<std::u16string> words = SplitWords(office, kBlankTab);
  if (IsNamedBody(words)) return true;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::u16string& w = words[i];
    const char16_t c = w[0];
    if (c == u'"' || c == u'\u00AB' || c == u'\u201C' || c == u'\u201E')
      return false;
    if (ToUpperChar(c) != c || ToLowerChar(c) == c) continue;
    for (size_t k = 1; k < w.size(); ++k)
      if (ToUpperChar(w[k]) != w[k])
        return true;  // a capital and small letters
  }
  return false;
}

}  // namespace

std::u16string DeclineAppointment(std::u16string_view post,
                                  TCaseNumber caseNum) {
  // Posts held together: a hyphen or a dash between blanks. Each dash's next
  // place is remembered, so a long list of posts is read once.
  static constexpr std::u16string_view kDashes[] = {u" - ", u" \u2013 ",
                                                    u" \u2014 "};
  size_t next[3];
  for (size_t d = 0; d < 3; ++d) next[d] = post.find(kDashes[d]);
  std::u16string out;
  size_t start = 0;
  for (;;) {
    size_t sep = std::u16string_view::npos;
    for (size_t d = 0; d < 3; ++d) {
      if (next[d] != std::u16string_view::npos && next[d] < start)
        next[d] = post.find(kDashes[d], start);
      sep = std::min(sep, next[d]);
    }
    if (sep == std::u16string_view::npos || sep == start) {
      out += DeclinePhrase(post.substr(start), caseNum, true);
      return out;
    }
    out += DeclinePhrase(post.substr(start, sep - start), caseNum, true);
    out += post.substr(sep, 3);
    start = sep + 3;
  }
}

std::u16string DeclineOffice(std::u16string_view office, TCaseNumber caseNum) {
  return DeclinePhrase(office, caseNum, false);
}

std::u16string DeclineFullAppointment(std::u16string_view postIn,
                                      std::u16string_view officeIn,
                                      TCaseNumber caseNum) {
  CheckCase(caseNum);

  // Inside the appointment the office starts with a small letter, unless its
  // first word is an abbreviation or a name that keeps its capital.
  std::u16string office = NormaliseBlanks(std::u16string(officeIn));
  if (!office.empty()) {
    const std::u16string first = WordByIndex(1, office, kBlankTab);
    const bool keepsCapital =
        DictPresent(first, sect::OfficeNoLowerCase) || IsProperName(office);
    if (!IsAbbreviation(first) && !keepsCapital)
      office[0] = ToLowerChar(office[0]);
  }

  // A blank after each dot separates glued abbreviations («г.Москвы»).
  std::u16string post;
  for (char16_t ch : postIn) {
    post += ch;
    if (ch == u'.') post += u' ';
  }
  std::vector<std::u16string> postWords =
      SplitWords(NormaliseBlanks(post), kBlankTab);
  const std::vector<std::u16string> officeWords = SplitWords(office, kBlankTab);

  // Office words already written at the end of the post are written once.
  const size_t maxWords = std::min(postWords.size(), officeWords.size());
  size_t repeated = MatchOfficeTail(office, postWords, maxWords, kGenitive);
  if (repeated == 0)
    repeated = MatchOfficeTail(office, postWords, maxWords, kInstrumental);
  if (repeated > 0) postWords.resize(postWords.size() - repeated);

  // The post's last word may be an office word in its governed form.
  size_t n = postWords.size();
  TCaseNumber officeCase = 0;
  if (n >= 1) {
    const std::u16string& lastPostWord = postWords[n - 1];
    for (const auto& w : officeWords) {
      if (DeclineOffice(w, kGenitive) == lastPostWord) {
        officeCase = kGenitive;
        break;
      }
      if (DeclineOffice(w, kInstrumental) == lastPostWord) {
        officeCase = kInstrumental;
        break;
      }
    }
  }
  if (officeCase != 0)
    --n;
  else
    officeCase = kGenitive;

  if (n >= 1 && GovernsInstrumental(postWords[n - 1]))
    officeCase = kInstrumental;

  std::u16string result;
  if (n >= 1)
    result = DeclineAppointment(JoinWords(postWords, 0, n), caseNum) + u" " +
             DeclineOffice(office, officeCase);
  else
    result = DeclineOffice(office, officeCase);
  return Trim(result);
}

}  // namespace deklin
