// Phrase engine of posts and offices: word rules, the walk to the head noun,
// numbered ordinals and punctuation, with and without a dictionary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>
#include <string>

#include "appointment.h"
#include "deklin_test_support.h"
#include "exceptdict.h"
#include "phrase.h"
#include "textutils.h"

namespace {

using namespace deklin;

using deklintest::U16;
using deklintest::U8;

// Declines a UTF-8 phrase as a post (third argument true) into case c and converts the result
// back, so expectations can be plain UTF-8 literals.
std::string Post(const char* text, int c) {
  return U8(DeclinePhrase(U16(text), c, true));
}

// No dictionary at all: only the general rules apply.
class PhraseNoDict : public deklintest::NoDictTest {};

// The small fixture dictionary of this folder.
class PhraseFixtureDict : public deklintest::FixtureDictTest {};

// One table row: the input phrase, true to decline it as a post or false as an office, the case
// number from 1 to 6, and the exact expected UTF-8 text.
struct Row {
  const char* text;
  bool isPost;
  int c;
  const char* expected;
};

// Uses EXPECT rather than ASSERT, so one mismatching row does not hide the rows after it; the
// message names the phrase, its kind and its case.
void CheckRows(std::initializer_list<Row> rows) {
  for (const Row& r : rows) {
    EXPECT_EQ(U8(DeclinePhrase(U16(r.text), r.c, r.isPost)), r.expected)
        << r.text << (r.isPost ? " (post)" : " (office)") << " case " << r.c;
  }
}

// Only the words up to the head noun change: in "начальник отдела кадров", case 3 alters the first
// word alone. "и" between two heads declines both of them, while "и" after the head ("отдела и
// склада") leaves the rest as written. A dotted word such as "и.о." or "зам." stays, and so does
// the genitive after it.
TEST_F(PhraseNoDict, HeadNounEndsTheDeclension) {
  CheckRows({
      {"начальник отдела кадров", true, 3, "начальнику отдела кадров"},
      {"главный специалист", true, 2, "главного специалиста"},
      {"начальник и главный бухгалтер", true, 2,
       "начальника и главного бухгалтера"},
      {"инспектор по кадрам", true, 2, "инспектора по кадрам"},
      {"инспектор по кадрам", true, 5, "инспектором по кадрам"},
      {"и.о. директора", true, 3, "и.о. директора"},
      {"зам. начальника", true, 5, "зам. начальника"},
      {"директор и учредитель", true, 3, "директору и учредителю"},
      {"начальник отдела и склада", true, 2, "начальника отдела и склада"},
      {"заместитель генерального директора", true, 5,
       "заместителем генерального директора"},
      {"специалист 1-й категории", true, 2, "специалиста 1-й категории"},
  });
}

// Case 1 returns the normalised text: repeated and outer blanks go, a space follows a comma and
// precedes a bracket, the blank after a hyphen is removed, and a comma between digits gets no
// space.
TEST_F(PhraseNoDict, NominativeIsTheNormalisedText) {
  CheckRows({
      {"  главный   специалист,отдела(филиала) ", true, 1,
       "главный специалист, отдела (филиала)"},
      {"вице- президент", true, 1, "вице-президент"},
      {"ставка 0,5 ед.", true, 1, "ставка 0,5 ед."},
  });
}

// Words written wholly in capitals stay unchanged in every case, whether they stand alone as an
// office or follow a declined head.
TEST_F(PhraseNoDict, AbbreviationsCapitalsAndNumbersAreKept) {
  CheckRows({
      {"ООО", false, 2, "ООО"},
      {"инспектор ГИБДД", true, 2, "инспектора ГИБДД"},
      {"МВД", false, 5, "МВД"},
      {"ГУ МВД", false, 3, "ГУ МВД"},
  });
}

// A number before the head, as in "2 заместитель", also stays as written while the head declines.
TEST_F(PhraseNoDict, NumberAfterHeadClosesThePhrase) {
  // The number is kept as written and still ends the declension.
  CheckRows({
      {"советник 2 класса", true, 2, "советника 2 класса"},
      {"советник 2 класса", true, 5, "советником 2 класса"},
      {"специалист 1 разряда по кадрам", true, 3,
       "специалисту 1 разряда по кадрам"},
      {"2 заместитель", true, 3, "2 заместителю"},
  });
}

// Oblique cases of "третий" take the soft sign ("третьего", "третьим"), while the office
// accusative of a masculine noun stays equal to the nominative.
TEST_F(PhraseNoDict, ThirdDeclinesWithSoftSign) {
  CheckRows({
      {"третий отдел", false, 4, "третий отдел"},
      {"третий отдел", false, 2, "третьего отдела"},
      {"третий заместитель", true, 2, "третьего заместителя"},
      {"третий заместитель", true, 5, "третьим заместителем"},
  });
}

// Digits are kept and only the ending after the hyphen changes, chosen from the last digits: "3-й"
// gives "3-его" and "23-й" gives "23-ем", but "13-й" and "113-й" take the hard endings
// "-ого"/"-ому". Case 4 follows animacy: the office "2-й отдел" is unchanged and the post "2-й
// заместитель" becomes "2-ого заместителя".
TEST_F(PhraseNoDict, NumberedOrdinals) {
  CheckRows({
      {"2-й заместитель", true, 3, "2-ому заместителю"},
      {"3-я", true, 2, "3-ей"},
      {"3-й", true, 2, "3-его"},
      {"23-й отдел", false, 6, "23-ем отделе"},
      {"3-я", true, 4, "3-ю"},
      {"2-я бригада", false, 4, "2-ую бригаду"},
      {"13-й", true, 2, "13-ого"},
      {"13-я", true, 2, "13-ой"},
      {"113-й", true, 3, "113-ому"},
      {"113-я", true, 5, "113-ой"},
      {"2-й отдел", false, 4, "2-й отдел"},
      {"2-й заместитель", true, 4, "2-ого заместителя"},
      {"3-е отделение", false, 4, "3-е отделение"},
      {"3-е отделение", false, 2, "3-его отделения"},
  });
  // Accepted: digits, one hyphen and a lowercase ending. Rejected: an ending such as "-ти", a
  // missing or non-digit number, a missing ending, or an upper-case ending.
  EXPECT_TRUE(IsNumberedOrdinal(u"12-ый"));
  EXPECT_TRUE(IsNumberedOrdinal(u"5-ая"));
  EXPECT_TRUE(IsNumberedOrdinal(u"5-го"));
  EXPECT_FALSE(IsNumberedOrdinal(u"5-ти"));
  EXPECT_FALSE(IsNumberedOrdinal(u"x-й"));
  EXPECT_FALSE(IsNumberedOrdinal(u"-й"));
  EXPECT_FALSE(IsNumberedOrdinal(u"5-"));
  EXPECT_FALSE(IsNumberedOrdinal(u"5-Й"));
  EXPECT_FALSE(
      IsNumberedOrdinal(u"1234567890123456789-й"));  // too long to be a number
}

// For an office, case 4 of a masculine noun equals case 1 while feminine nouns change ("главную
// бухгалтерию"). For a post, case 4 takes the genitive form, as for animate nouns.
TEST_F(PhraseNoDict, OfficeAccusativeIsInanimate) {
  CheckRows({
      {"главный отдел", false, 4, "главный отдел"},
      {"главная бухгалтерия", false, 4, "главную бухгалтерию"},
      {"главный специалист", true, 4, "главного специалиста"},
      {"руководитель", true, 4, "руководителя"},
      {"исполнительный комитет", false, 4, "исполнительный комитет"},
      {"участок", false, 4, "участок"},
      {"участок", false, 2, "участка"},
  });
}

// A neuter adjective with a neuter noun keeps case 4 equal to case 1 even as a post, so
// "ответственное лицо" is unchanged; the other cases decline normally.
TEST_F(PhraseNoDict, NeuterAdjectivesKeepTheirAccusative) {
  CheckRows({
      {"ответственное лицо", true, 4, "ответственное лицо"},
      {"ответственное лицо", false, 4, "ответственное лицо"},
      {"ответственное лицо", true, 2, "ответственного лица"},
      {"должностное лицо", true, 5, "должностным лицом"},
      {"крайнее управление", false, 4, "крайнее управление"},
      {"крайнее управление", false, 3, "крайнему управлению"},
      {"главное управление", false, 6, "главном управлении"},
  });
}

// A noun in "-й" becomes animate in case 4 only as a post ("казначей" gives "казначея"); as an
// office "санаторий" stays, and case 6 of "-ий" gives "-ии".
TEST_F(PhraseNoDict, PostAccusativeIsAnimateForWordsInYot) {
  CheckRows({
      {"казначей", true, 4, "казначея"},
      {"казначей", true, 2, "казначея"},
      {"викарий", true, 4, "викария"},
      {"викарий", true, 6, "викарии"},
      {"санаторий", false, 4, "санаторий"},
      {"санаторий", false, 2, "санатория"},
      {"музей", false, 4, "музей"},
  });
}

// In noun pairs joined by a hyphen, such as "пристав-исполнитель" or "специалист-эксперт", both
// halves decline; "вице-" before a head stays as written.
TEST_F(PhraseNoDict, HyphenatedHeads) {
  CheckRows({
      {"вице-президент", true, 2, "вице-президента"},
      {"вице-президент и главный бухгалтер", true, 2,
       "вице-президента и главного бухгалтера"},
      {"судебный пристав-исполнитель", true, 5,
       "судебным приставом-исполнителем"},
      {"главный специалист-эксперт отдела", true, 3,
       "главному специалисту-эксперту отдела"},
      // The first half of such compounds stays as written, dictionary or not.
      {"генерал-майор", true, 3, "генерал-майору"},
      {"пресс-секретарь", true, 5, "пресс-секретарем"},
  });
}

// Heads or adjectives listed before the first comma all decline in the requested case.
TEST_F(PhraseNoDict, CommaWordsFollowTheFirstComma) {
  CheckRows({
      {"начальник, главный бухгалтер", true, 2,
       "начальника, главного бухгалтера"},
      {"главный, ведущий специалист", true, 2,
       "главного, ведущего специалиста"},
      // The first comma word is a head: the second comma word ends the walk.
      {"заместитель, советник, референт", true, 3,
       "заместителю, советнику, референт"},
  });
}

// Single-word rules: a fleeting vowel drops in "продавец" and "боец" but not in "кузнец"; "бюро"
// is indeclinable; "ясли" takes a plural genitive; "учащийся" keeps "-ся" after the new ending; an
// adverb before an adjective stays.
TEST_F(PhraseNoDict, WordRules) {
  CheckRows({
      {"продавец", true, 5, "продавцом"},
      {"боец", true, 2, "бойца"},
      {"кузнец", true, 5, "кузнецом"},
      {"судья", true, 4, "судью"},
      {"судья", true, 5, "судьей"},
      {"комиссия", false, 6, "комиссии"},
      {"секция", false, 4, "секцию"},
      {"ведущая", true, 2, "ведущей"},
      {"главная", true, 2, "главной"},
      {"летняя школа", false, 5, "летней школой"},
      {"училище", false, 5, "училищем"},
      {"часть", false, 5, "частью"},
      {"начальство", false, 2, "начальства"},
      {"улица", false, 5, "улицей"},
      {"бюро", false, 2, "бюро"},
      {"ясли", false, 2, "яслей"},
      {"учащийся", true, 3, "учащемуся"},
      {"преподавательница", true, 5, "преподавательницей"},
      {"вновь избранный председатель", true, 2,
       "вновь избранного председателя"},
  });
}

// A participle that governs an object ("заведующий отделом", "дежурный по части") declines, but
// its object stays. Before a noun ("дежурный врач") it declines with the noun, and last in the
// phrase ("конкурсный управляющий") it declines as the head.
TEST_F(PhraseNoDict, GoverningParticiplesKeepTheirObject) {
  CheckRows({
      {"заведующий отделом кадров", true, 2, "заведующего отделом кадров"},
      {"управляющий филиалом банка", true, 3, "управляющему филиалом банка"},
      {"управляющий делами президента", true, 5,
       "управляющим делами президента"},
      {"дежурный по части", true, 2, "дежурного по части"},
      {"исполняющий обязанности директора", true, 2,
       "исполняющего обязанности директора"},
      {"заведующая складом", true, 3, "заведующей складом"},
      {"дежурный врач", true, 2, "дежурного врача"},
      {"дежурная медсестра", true, 3, "дежурной медсестре"},
      {"управляющая компания", false, 2, "управляющей компании"},
      {"управляющая делами", true, 5, "управляющей делами"},
      {"уполномоченный по правам человека", true, 2,
       "уполномоченного по правам человека"},
      {"конкурсный управляющий", true, 5, "конкурсным управляющим"},
      {"временно исполняющий обязанности директора", true, 3,
       "временно исполняющему обязанности директора"},
      {"специально уполномоченный представитель", true, 2,
       "специально уполномоченного представителя"},
      {"бюро переводов", false, 2, "бюро переводов"},
  });
}

// The comma state belongs to one call: phrases declined at the same time in
// other threads do not change each other's result.
TEST_F(PhraseNoDict, ConcurrentCallsKeepTheirOwnCommaState) {
  // Even threads repeat the three-comma phrase and odd threads the two-adjective phrase, 300 times
  // each; each thread writes only its own slot of wrong, so the counters need no lock.
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int k = 0; k < 300; ++k) {
        if (t % 2 == 0) {
          if (DeclinePhrase(u"заместитель, советник, референт", 3, true) !=
              u"заместителю, советнику, референт")
            ++wrong[t];
        } else if (DeclinePhrase(u"главный, ведущий специалист", 2, true) !=
                   u"главного, ведущего специалиста") {
          ++wrong[t];
        }
      }
    });
  }
  // All threads must finish before their counters are read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Case numbers outside 1 to 6 throw EDeclenError with ErrorCode -1; FAIL is reached only when the
// call returns normally.
TEST_F(PhraseNoDict, BadCaseRaises) {
  for (int c : {0, 7, -1}) {
    try {
      DeclinePhrase(u"директор", c, true);
      FAIL() << "case " << c;
    } catch (const EDeclenError& e) {
      EXPECT_EQ(e.ErrorCode, -1);
    }
  }
}

// Empty text, lone punctuation, bare endings that select word rules, broken ordinals and a control
// character must not throw in any case or kind; then two exact results are checked: empty stays
// empty, and the blank before a closing bracket is dropped.
TEST_F(PhraseNoDict, OddInputNeverBreaks) {
  for (const char16_t* t :
       {u"", u" ", u"-", u"--", u",", u".", u"(", u"а-", u"-а", u"а,,", u"й",
        u"ец", u"ок", u"ь", u"1-", u"1-й-", u". )", u"x\u0001y"}) {
    for (int c = 1; c <= 6; ++c) {
      EXPECT_NO_THROW(DeclinePhrase(t, c, true));
      EXPECT_NO_THROW(DeclinePhrase(t, c, false));
    }
  }
  EXPECT_EQ(Post("", 3), "");
  EXPECT_EQ(Post("(отдел . )", 1), "(отдел .)");
}

// A comma or dot gains a following space, and an opening bracket a leading one, except between
// digits. "ед.," gains a space after the final comma, while the final dot of "а." gets none.
TEST(PhraseUtils, SpacePunctuation) {
  EXPECT_EQ(U8(SpacePunctuation(u"отдел,сектор")), "отдел, сектор");
  EXPECT_EQ(U8(SpacePunctuation(u"отдел(сектор)")), "отдел (сектор)");
  EXPECT_EQ(U8(SpacePunctuation(u"и.о.директора")), "и.о. директора");
  EXPECT_EQ(U8(SpacePunctuation(u"ставка 2,5")), "ставка 2,5");
  EXPECT_EQ(U8(SpacePunctuation(u"ставка 2.5")), "ставка 2.5");
  EXPECT_EQ(U8(SpacePunctuation(u"ед.,")), "ед., ");
  EXPECT_EQ(U8(SpacePunctuation(u"а.")), "а.");
}

// With a blank, runs collapse and the ends are trimmed. With a hyphen, blanks after each hyphen go
// but the blank before it stays ("президент - х" gives "президент -х"). "---" comes back
// unchanged.
TEST(PhraseUtils, TrimAfterChar) {
  EXPECT_EQ(U8(TrimAfterChar(u"  а   б  в ", u' ')), "а б в");
  EXPECT_EQ(U8(TrimAfterChar(u"вице-  президент - х", u'-')),
            "вице-президент -х");
  EXPECT_EQ(U8(TrimAfterChar(u"", u'-')), "");
  EXPECT_EQ(U8(TrimAfterChar(u"---", u'-')), "---");
}

// Recognised: adjective endings, including plurals, feminine forms and "-ье". Rejected: nouns in
// "-ие" and "-ий" such as "санаторий", the name "Василий", "директор", "и" and the empty string.
TEST_F(PhraseNoDict, AdjectiveTest) {
  for (const char16_t* w :
       {u"главный", u"ведущий", u"старший", u"последний", u"прочие", u"третий",
        u"иные", u"русские", u"главная", u"летняя", u"божье", u"рабочий",
        u"учащиеся"})
    EXPECT_TRUE(IsAdjective(w)) << U8(w);
  for (const char16_t* w : {u"управление", u"здание", u"развитие", u"гений",
                            u"санаторий", u"Василий", u"директор", u"и", u""})
    EXPECT_FALSE(IsAdjective(w)) << U8(w);
}

// Without a dictionary, capitals, a decimal number and quoted capitals count as abbreviations; a
// capitalised word, a numbered ordinal and "и.о." do not.
TEST_F(PhraseNoDict, AbbreviationTest) {
  EXPECT_TRUE(IsAbbreviation(u"ООО"));
  EXPECT_TRUE(IsAbbreviation(u"12,5"));
  EXPECT_TRUE(IsAbbreviation(u""));
  EXPECT_TRUE(IsAbbreviation(u"\"МВД\""));
  EXPECT_FALSE(IsAbbreviation(u"Отдел"));
  EXPECT_FALSE(IsAbbreviation(u"3-й"));
  EXPECT_FALSE(IsAbbreviation(u"и.о."));
}

// ---- with the fixture dictionary ----

TEST_F(PhraseFixtureDict, SectionsChangeTheRules) {
  // With the dictionary, short forms such as "нач-к" and "зав-щий" are replaced by full words in
  // oblique cases but stay as written in case 1. "кадры" takes the plural genitive and keeps case
  // 4 equal to case 1, "Герой" declines as animate, and "конвой" stays inanimate as an office.
  CheckRows({
      {"генерал-майор", true, 3, "генерал-майору"},
      {"генерал-лейтенант полиции", true, 5, "генерал-лейтенантом полиции"},
      {"нач-к отдела", true, 2, "начальника отдела"},
      {"нач-к отдела", true, 1, "нач-к отдела"},
      {"зав-щий отделом кадров", true, 3, "заведующему отделом кадров"},
      {"и.о. директора", true, 3, "и.о. директора"},
      {"ст. инспектор отдела", true, 2, "ст. инспектора отдела"},
      {"гл. специалист", true, 5, "гл. специалистом"},
      {"рабочий склада", true, 2, "рабочего склада"},
      {"большая", true, 3, "большой"},
      {"ведущая", true, 3, "ведущей"},
      {"кадры", false, 2, "кадров"},
      {"кадры", false, 4, "кадры"},
      {"Герой", true, 5, "Героем"},
      {"Герой труда", true, 4, "Героя труда"},
      {"конвой", false, 4, "конвой"},
      {"конвой", false, 2, "конвоя"},
      {"главный конвой", false, 6, "главном конвое"},
  });
  // The dictionary makes "ст." an abbreviation and takes "рабочий" out of the adjectives, the
  // reverse of the results without it.
  EXPECT_TRUE(IsAbbreviation(u"ст."));
  EXPECT_FALSE(IsAdjective(u"рабочий"));
}

// Pieces that reach every rule: endings, hyphens, commas, numbers, dots.
TEST_F(PhraseFixtureDict, RandomPhrasesNeverBreak) {
  // Fragments that select word rules, form ordinals and hyphenated or comma lists, add blanks,
  // tabs, brackets, quotes and capitals, and reach dictionary entries.
  const std::u16string pieces[] = {
      u"а",       u"ец",  u"ок",    u"ий",   u"ый",  u"ой",      u"ая", u"яя",
      u"ие",      u"ье",  u"овь",   u"ть",   u"ь",   u"й",       u"я",  u"о",
      u"ии",      u"ся",  u"-",     u" ",    u"  ",  u",",       u".",  u"(",
      u")",       u"3",   u"13",    u"-й",   u"-я",  u"и",       u"\t", u"Г",
      u"ГУ",      u"нач", u"-к",    u"кадр", u"ы",   u"л",       u"е",  u"\"",
      u"генерал", u"по",  u"больш", u"и.о.", u"ст.", u"заведующ"};
  // A fixed seed makes every run produce the same 4000 inputs, so a failing iteration repeats.
  std::mt19937 rng(20261217);
  for (int iter = 0; iter < 4000; ++iter) {
    std::u16string a, b;
    // a gets 0 to 11 pieces and b 0 to 5, so empty strings are among the inputs.
    for (int k = rng() % 12; k > 0; --k) a += pieces[rng() % std::size(pieces)];
    for (int k = rng() % 6; k > 0; --k) b += pieces[rng() % std::size(pieces)];
    const int c = 1 + static_cast<int>(rng() % 6);
    // ASSERT stops at the first input that throws and prints a, b and the case; each a also goes
    // through both appointment functions, with b as the second argument of DeclineFullAppointment.
    ASSERT_NO_THROW({
      DeclinePhrase(a, c, iter % 2 == 0);
      DeclineAppointment(a, c);
      DeclineFullAppointment(a, b, c);
    }) << U8(a)
       << " / " << U8(b) << " case " << c;
  }
}

}  // namespace
