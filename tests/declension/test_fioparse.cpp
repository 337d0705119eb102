#include <gtest/gtest.h>

#include <string>

#include "deklin_test_support.h"
#include "fioparse.h"
#include "textutils.h"

using namespace deklin;

namespace {

using deklintest::U8;

struct Parts {
  std::u16string l, f, m;
};

Parts Split(std::u16string_view s) {
  Parts p;
  SplitFIO(s, p.l, p.f, p.m);
  return p;
}

}  // namespace

TEST(SplitFIO, Examples) {
  struct {
    std::u16string in, l, f, m;
  } rows[] = {
      {u"Алиев Рашид Мамед оглы", u"Алиев", u"Рашид", u"Мамед оглы"},
      {u"Алиев Рашид Мамед ОГЛЫ", u"Алиев", u"Рашид", u"Мамед ОГЛЫ"},
      {u"Алиева Лейла Рашид кызы", u"Алиева", u"Лейла", u"Рашид кызы"},
      {u"Алиев Рашид Мамед бей", u"Алиев", u"Рашид", u"Мамед"},
      {u"Петров И.О.", u"Петров", u"И.", u"О."},
      {u"Петров И. О.", u"Петров", u"И.", u"О."},
      {u"Петров И.", u"Петров", u"И.", u""},
      {u"  Петров   Иван  ", u"Петров", u"Иван", u""},
      {u"Петров\tИван\tИванович", u"Петров", u"Иван", u"Иванович"},
      {u"Петров Иван Иванович лишнее слово", u"Петров", u"Иван", u"Иванович"},
      {u"Петров И.О. Сидорович", u"Петров", u"И.", u"О."},
      {u"", u"", u"", u""},
      {u"Петров", u"Петров", u"", u""},
  };
  for (const auto& r : rows) {
    const Parts p = Split(r.in);
    EXPECT_EQ(p.l, r.l) << U8(r.in);
    EXPECT_EQ(p.f, r.f) << U8(r.in);
    EXPECT_EQ(p.m, r.m) << U8(r.in);
  }
}

TEST(SexByPatronymic, Examples) {
  struct {
    std::u16string in;
    char16_t sex;
  } rows[] = {
      {u"ИВАНОВИЧ", u'м'},
      {u"Ивановича", u'м'},
      {u"Ивановичу", u'м'},
      {u"Ивановиче", u'м'},
      {u"Ивановичем", u'м'},
      {u"Ильич", u'м'},
      {u"Мамед оглы", u'м'},
      {u"Ивановна", u'ж'},
      {u"Ивановны", u'ж'},
      {u"Ивановне", u'ж'},
      {u"Ивановну", u'ж'},
      {u"Ивановной", u'ж'},
      {u"Ильинична", u'ж'},
      {u"Лейла кызы", u'ж'},
      {u"Анна", u'ж'},
      {u"  Петровна  ", u'ж'},
      {u"И.", 0},
      {u"", 0},
      {u"   ", 0},
      {u"Марина", 0},
      {u"на", 0},
      {u"Smith", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(SexByPatronymic(r.in), r.sex) << U8(r.in);
}

TEST(PatronymicKind, Examples) {
  EXPECT_EQ(PatronymicKind(u"оглы"), 0);
  EXPECT_EQ(PatronymicKind(u"КЫЗЫ"), 0);
  EXPECT_EQ(PatronymicKind(u"Мамед оглы"), -1);
  EXPECT_EQ(PatronymicKind(u"Мамедоглы"), -1);
  EXPECT_EQ(PatronymicKind(u"Петрович"), 1);
  EXPECT_EQ(PatronymicKind(u"Петровичем"), 1);
  EXPECT_EQ(PatronymicKind(u"Петровна"), 2);
  EXPECT_EQ(PatronymicKind(u"Петров"), -1);
  EXPECT_EQ(PatronymicKind(u""), -1);
}

TEST(FormFIOOrder, Examples) {
  struct {
    std::u16string in, out;
  } rows[] = {
      {u"Иван Иванович Петров", u"Петров Иван Иванович"},
      {u"  Анна\tПетровна  Сидорова ", u"Сидорова Анна Петровна"},
      {u"Рашид Мамед оглы Алиев", u"Алиев Рашид Мамед оглы"},
      {u"Лейла Рашид кызы Алиева", u"Алиева Лейла Рашид кызы"},
      {u"Петров Иван", u"Петров Иван"},
      {u"Иван Иванович", u"Иван Иванович"},
      {u"Петров Иван Иванович", u"Петров Иван Иванович"},
      // Words before the first name and after the last name are dropped.
      {u"гражданин Иван Иванович Петров проживающий", u"Петров Иван Иванович"},
      // "оглы" as the second word has no father's name before it: the search goes on.
      {u"Мамед оглы Алиев", u"Мамед оглы Алиев"},
      {u"", u""},
  };
  for (const auto& r : rows) EXPECT_EQ(FormFIOOrder(r.in), r.out) << U8(r.in);
}

TEST(CapitalizeName, Examples) {
  struct {
    std::u16string in, out;
  } rows[] = {
      {u"фон", u"фон"},     {u"ФОН", u"фон"},
      {u" Де ", u"де"},     {u"петров-водкин", u"Петров-Водкин"},
      {u"и.о.", u"И.О."},   {u"иванов  и.и.", u"Иванов  И.И."},
      {u"И.", u"И."},       {u"ПЕТРОВ", u"Петров"},
      {u"ёлкин", u"Ёлкин"}, {u"", u""},
      {u"o'нил", u"O'Нил"}, {u"д\u2019артаньян", u"Д\u2019Артаньян"},
  };
  for (const auto& r : rows) EXPECT_EQ(CapitalizeName(r.in), r.out) << U8(r.in);
}

TEST(HasCaseEnding, Examples) {
  for (const char16_t* w : {u"Ивана", u"Марию", u"Ивану", u"Анне", u"Петя",
                            u"Иваном", u"Сергеем", u"КОЛЕ"})
    EXPECT_TRUE(HasCaseEnding(w)) << U8(w);
  for (const char16_t* w : {u"Иван", u"Ли", u"Ким", u"Сяо", u"Анной"})
    EXPECT_FALSE(HasCaseEnding(w)) << U8(w);
}

TEST(IsShortForeignName, WorkedScores) {
  // Ли 23, Ся 13, о 3.
  EXPECT_EQ(WordSyllableScore(u"Ли", false), 23);
  EXPECT_EQ(WordSyllableScore(u"Ким", false), 132);
  // Тол 132, стой 1132 * 8.
  EXPECT_GT(WordSyllableScore(u"Толстой", false), kShortNameScoreLimit);
  EXPECT_EQ(AddSyllableScore(u"стой", 2),
            kShortNameScoreLimit + 1);  // 1132 * 8
  EXPECT_EQ(AddSyllableScore(u"Тол", 1), 132);
  EXPECT_EQ(WordSyllableScore(u"Сяо", false), 13 + 3 * 8);
  EXPECT_EQ(WordSyllableScore(u"Сяо", true), 13);
  EXPECT_EQ(WordSyllableScore(u"", false), 0);
  EXPECT_EQ(AddSyllableScore(u"Ли", 2), 23 * 8);
  EXPECT_EQ(AddSyllableScore(u"", 5), 0);

  EXPECT_TRUE(IsShortForeignName(u"Ли", u"Сяо", u""));
  EXPECT_TRUE(IsShortForeignName(u"Ким", u"Чен", u""));
  EXPECT_TRUE(IsShortForeignName(u"Ким", u"Чен", u"Ир"));
  EXPECT_FALSE(IsShortForeignName(u"Толстой", u"Лев", u""));
  EXPECT_FALSE(IsShortForeignName(u"Иванов", u"Иван", u""));
}

TEST(IsShortForeignName, RussianEndingsAndVowelRules) {
  EXPECT_TRUE(
      IsShortForeignName(u"Ска", u"Ли", u""));  // 3 letters: not "more than 3"
  EXPECT_FALSE(IsShortForeignName(u"Маска", u"Ли", u""));
  EXPECT_FALSE(IsShortForeignName(u"Ляя", u"Ли", u""));
  EXPECT_FALSE(IsShortForeignName(u"Мин", u"Ли", u""));
  EXPECT_FALSE(
      IsShortForeignName(u"Ли", u"Бвг", u""));  // no vowel in the first name
  EXPECT_FALSE(
      IsShortForeignName(u"Пн", u"Ли", u""));  // a last name without a vowel
  EXPECT_FALSE(IsShortForeignName(u"Ли", u"", u""));
  // More than 6 vowels is never short.
  EXPECT_FALSE(IsShortForeignName(u"Аоу", u"Аоу", u"Ао"));
}

TEST(IsShortForeignName, InitialsNeverCount) {
  EXPECT_TRUE(IsShortForeignName(u"Ли", u"Ян", u""));
  EXPECT_FALSE(IsShortForeignName(u"Ли", u"Я.", u""));
  EXPECT_FALSE(IsShortForeignName(u"Ли", u"Я.", u"О."));
  EXPECT_FALSE(IsShortForeignName(u"Ли", u"Ян", u"О."));
}

TEST(IsShortForeignName, LongAndOddInputStayBounded) {
  // A consonant cluster of many classes would overflow a number; it is not short.
  EXPECT_FALSE(IsShortForeignName(u"Вздрстрпктрма", u"Ли", u""));
  std::u16string hyphens = u"Ли";
  for (int i = 0; i < 5000; ++i) hyphens += u"-";
  hyphens += u"а";
  EXPECT_FALSE(IsShortForeignName(hyphens, u"Ли", u""));
  std::u16string longWord(100000, u'б');
  longWord += u"а";
  EXPECT_FALSE(IsShortForeignName(longWord, u"Ли", u""));
  EXPECT_FALSE(IsShortForeignName(u"Smith", u"John", u""));
}

TEST(TEndings, SixEndingsByCase) {
  TEndings e;
  e.SetEndings(u"а", u"ы", u"е", u"у", u"ой", u"е");
  EXPECT_EQ(e.GetEnd(1), u"а");
  EXPECT_EQ(e.GetEnd(5), u"ой");
  e.SetEnd(5, u"ей");
  EXPECT_EQ(e.GetEnd(5), u"ей");
  // Indices outside 1..6 read as empty and are not written.
  e.SetEnd(0, u"x");
  e.SetEnd(7, u"x");
  EXPECT_EQ(e.GetEnd(0), u"");
  EXPECT_EQ(e.GetEnd(7), u"");
  EXPECT_EQ(e.GetEnd(-100), u"");
  e.ClearEndings();
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(e.GetEnd(c), u"");
}
