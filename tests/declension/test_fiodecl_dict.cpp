// Name declension and the nominative with the dictionary that ships with the
// library: the words that break the general rules.
#include "test_fiodecl_support.h"

#include "fiodecl.h"
#include "namedecl.h"
#include "nominative.h"

using namespace fiotest;

TEST_F(FioDictC, LastNamesListedInTheDictionary) {
  struct C {
    const char16_t* name;
    bool male;
    int caseNo;
    const char16_t* expected;
  } cases[] = {
      // Foreign names in -ин take -ом; foreign -их is declined.
      {u"Дарвин Чарльз", true, 5, u"Дарвином Чарльзом"},
      {u"Дарвин", true, 2, u"Дарвина"},
      {u"Дитрих", true, 3, u"Дитриху"},
      // Never declined.
      {u"Дюма Александр", true, 3, u"Дюма Александру"},
      {u"Золя", true, 5, u"Золя"},
      {u"Дюма Александра Сергеевна", false, 5, u"Дюма Александрой Сергеевной"},
      // The vowel stays in these families.
      {u"Перец", true, 2, u"Переца"},
      {u"Белобок", true, 3, u"Белобоку"},
      {u"Кравец Иван", true, 2, u"Кравеца Ивана"},
      // Names that are nouns for a person decline as the nouns do.
      {u"Стрелец Иван Петрович", true, 2, u"Стрельца Ивана Петровича"},
      {u"Стрелец", true, 5, u"Стрельцом"},
      {u"Купец", true, 3, u"Купцу"},
      {u"Певец", true, 2, u"Певца"},
      {u"Борец", true, 6, u"Борце"},
      {u"Гонец", true, 4, u"Гонца"},
      {u"Ловец", true, 2, u"Ловца"},
      {u"Жнец", true, 2, u"Жнеца"},
      {u"Мудрец", true, 3, u"Мудрецу"},
      // The stress decides the instrumental.
      {u"Левша", true, 5, u"Левшой"},
      {u"Левша", false, 5, u"Левшой"},
      {u"Владелец", true, 5, u"Владельцем"},
      {u"Владелец", true, 2, u"Владельца"},
      // Nouns among women's names in -ина.
      {u"Калина Анна", false, 2, u"Калины Анны"},
      {u"Калина", false, 5, u"Калиной"},
      {u"Ильина", false, 2, u"Ильиной"},
      // First halves that never change.
      {u"Грумм-Гржимайло", true, 2, u"Грумм-Гржимайло"},
      {u"Бонч-Бруевич Владимир", true, 3, u"Бонч-Бруевичу Владимиру"},
  };
  for (const C& c : cases) {
    Result r = FS(c.name, c.male, c.caseNo);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(U8(r.text), U8(c.expected))
        << U8(c.name) << ", case " << c.caseNo;
  }
}

TEST_F(FioDictC, FirstNamesListedInTheDictionary) {
  const auto& lib = Lib::Get();
  struct C {
    const char16_t* names;
    bool male;
    int caseNo;
    const char16_t* expected;
  } cases[] = {
      {u"Петро Шевченко", true, 2, u"Петра Шевченко"},
      {u"Данило Галицкий", true, 5, u"Данилом Галицким"},
      {u"Жан-Поль Сартр", true, 3, u"Жан-Полю Сартру"},
      {u"Никола Тесла", true, 2, u"Никола Теслы"},
      {u"Мариа Каллас", false, 2, u"Мариа Каллас"},
  };
  for (const C& c : cases) {
    Result r =
        CallText(lib.GetIFDeklinFS, c.names, uint8_t(c.male ? 1 : 0), c.caseNo);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(U8(r.text), U8(c.expected))
        << U8(c.names) << ", case " << c.caseNo;
  }
}

TEST_F(FioDictC, NominativeOfListedNames) {
  EXPECT_EQ(Nominative(u"Дюма Александра Александровича").text,
            u"Дюма Александр Александрович");
  EXPECT_EQ(Nominative(u"Теслы Никола Милутиновича").text,
            u"Тесла Никола Милутинович");
}

TEST_F(FioDict, EngineRulesThatReadTheDictionary) {
  using namespace deklin;
  EXPECT_TRUE(IsIndeclinable(u"Дюма", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Грумм", true, true, true));
  EXPECT_FALSE(IsIndeclinable(u"Грумм", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Тома", true, false, false));
  EXPECT_FALSE(IsIndeclinable(u"Дитрих", true, true, false));
  EXPECT_EQ(DeclineFirstNameM(u"Жан-Поль", 2), u"Жан-Поля");
  EXPECT_EQ(DeclineFirstNameM(u"Данило", 1), u"Данило");
  EXPECT_EQ(DeclineFirstNameM(u"Петро", 3), u"Петру");
  // Stressed before the last vowel: the instrumental of the restored name.
  EXPECT_EQ(NominativeLastNameM(u"Уроженцем", 5, false), u"Уроженец");
  EXPECT_EQ(NominativeLastNameM(u"Дюма", 2, false), u"Дюма");
  EXPECT_EQ(NominativeFirstNameM(u"Никола", 2), u"Никола");
}

// A name in -ия stressed on its last vowel keeps е in the dative and the
// prepositional; that takes an entry in section Accent.
TEST(FioDeclAccent, StressedFinalYa) {
  fs::path folder = TempFolder();
  fs::path dic = folder / "except.dic";
  std::ofstream(dic) << "[Accent]\nли\"я\n";
  deklin::FreeExceptionDict();
  ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  deklin::CreateExceptionDict();
  ASSERT_TRUE(deklin::ExceptionDict()->AssignAndUpdate(dic.string()));
  EXPECT_EQ(deklin::DeclineFirstNameW(u"Лия", 3), u"Лие");
  EXPECT_EQ(deklin::DeclineFirstNameW(u"Лия", 6), u"Лие");
  EXPECT_EQ(deklin::DeclineFirstNameW(u"Лия", 2), u"Лии");
  EXPECT_EQ(deklin::DeclineFirstNameW(u"Мария", 3), u"Марии");
  deklin::FreeExceptionDict();
  std::error_code ec;
  fs::remove_all(folder, ec);
}
