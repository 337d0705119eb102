// The nominative of a declined full name, and the detection of its case.
#include "test_fiodecl_support.h"

#include "nominative.h"

using namespace fiotest;

namespace {

// One row of a nominative table: the text as it might stand in a sentence, the case GetDeklinID
// should report for it, and the nominative that Nominative should return. The two are checked
// separately, so a row can expect case 0 and still expect a changed nominative, as "Ким Чена"
// does.
struct NomCase {
  const char16_t* given;
  int caseNo;  // what GetDeklinID reports (it reads the three words as they stand)
  const char16_t* nominative;
};

// Runs every row through both Nominative and GetDeklinID, with the library object fetched once for
// all rows. A failed EXPECT does not stop the loop, so one run reports every wrong row, each
// tagged with its input.
void CheckNominative(const NomCase* rows, size_t n) {
  const auto& lib = Lib::Get();
  for (size_t i = 0; i < n; ++i) {
    const NomCase& c = rows[i];
    // Nominative returns a status code beside the text; every row here expects code 0, including
    // the empty and the blank-padded inputs.
    Result r = Nominative(c.given);
    EXPECT_EQ(r.code, 0);
    // Both sides go through U8 so that gtest prints a mismatch as readable UTF-8 rather than as
    // char16_t code units.
    EXPECT_EQ(U8(r.text), U8(c.nominative)) << U8(c.given);
    // The case is read from the original input, not from the nominative just produced, so this
    // checks detection on the declined text itself.
    EXPECT_EQ(lib.GetDeklinID(c.given), c.caseNo) << U8(c.given);
  }
}

}  // namespace

// Covers each oblique case for men and women, adjectival last names (Петровской to Петровская,
// Горького to Горький), names in -ей and -ий, fleeting vowels (Огурца to Огурец, Бойца to Боец),
// both halves of a hyphenated last name, and last names that stay (Джугашвили, Гарсиа, Ли) while
// the other words return. In "Кузьмина Кузьму Ивановича" the last name and patronymic also read as
// genitive, but Кузьму only fits the accusative, so 4 is expected.
TEST(NominativeC, RussianFullNames) {
  const NomCase rows[] = {
      {u"Иванов Иван Иванович", 1, u"Иванов Иван Иванович"},
      {u"Иванова Ивана Ивановича", 2, u"Иванов Иван Иванович"},
      {u"Иванову Ивану Ивановичу", 3, u"Иванов Иван Иванович"},
      {u"Ивановым Иваном Ивановичем", 5, u"Иванов Иван Иванович"},
      {u"Иванове Иване Ивановиче", 6, u"Иванов Иван Иванович"},
      {u"Кузьмина Кузьму Ивановича", 4, u"Кузьмин Кузьма Иванович"},
      {u"Петровой Анны Сергеевны", 2, u"Петрова Анна Сергеевна"},
      {u"Петровой Анне Сергеевне", 3, u"Петрова Анна Сергеевна"},
      {u"Петрову Анну Сергеевну", 4, u"Петрова Анна Сергеевна"},
      {u"Петровской Анной Сергеевной", 5, u"Петровская Анна Сергеевна"},
      {u"Толстой Марией Сергеевной", 5, u"Толстая Мария Сергеевна"},
      {u"Ивановой Любовью Петровной", 5, u"Иванова Любовь Петровна"},
      {u"Горького Максима Алексеевича", 2, u"Горький Максим Алексеевич"},
      {u"Кочубея Василия Петровича", 2, u"Кочубей Василий Петрович"},
      {u"Крайнему Игорю Петровичу", 3, u"Крайний Игорь Петрович"},
      {u"Гоголем Николаем Васильевичем", 5, u"Гоголь Николай Васильевич"},
      {u"Кузнецом Ильей Петровичем", 5, u"Кузнец Илья Петрович"},
      {u"Огурца Льва Петровича", 2, u"Огурец Лев Петрович"},
      {u"Шульца Павла Петровича", 2, u"Шульц Павел Петрович"},
      {u"Бойца Никиту Петровича", 4, u"Боец Никита Петрович"},
      {u"Римского-Корсакова Николая Андреевича", 2,
       u"Римский-Корсаков Николай Андреевич"},
      {u"Петровой-Водкиной Анне Сергеевне", 3,
       u"Петрова-Водкина Анна Сергеевна"},
      {u"Джугашвили Иосифа Виссарионовича", 2,
       u"Джугашвили Иосиф Виссарионович"},
      {u"Шеварднадзе Эдуарду Амвросиевичу", 3,
       u"Шеварднадзе Эдуард Амвросиевич"},
      {u"Гарсиа Марии Петровны", 2, u"Гарсиа Мария Петровна"},
      {u"Ли Ивану Петровичу", 3, u"Ли Иван Петрович"},
  };
  // std::size counts the array at compile time, so rows can be added or removed without touching
  // this call.
  CheckNominative(rows, std::size(rows));
}

// Edge inputs: surrounding and doubled blanks are trimmed ("  Иванова  " gives "Иванова"), the
// empty string gives empty text with code 0 and case 0, and all-lowercase input comes back
// capitalised even though no case is found. A particle typed in capitals (ОГЛЫ) comes back in
// lower case.
TEST(NominativeC, TurkicForeignAndIncompleteNames) {
  const NomCase rows[] = {
      // The patronymic gives no case; the first name does.
      {u"Мамедова Али Гейдар оглы", 2, u"Мамедов Али Гейдар оглы"},
      {u"Алиева Рашида Мамед ОГЛЫ", 2, u"Алиев Рашид Мамед оглы"},
      {u"Алиевой Лейлы Гейдар кызы", 2, u"Алиева Лейла Гейдар кызы"},
      // A hyphenated particle is never taken for a declined ending.
      {u"Мамед-оглы Рашида Алиевича", 2, u"Мамед-оглы Рашид Алиевич"},
      // Two short words: a first name and a second name, or a last name
      // and a woman's first name in the dative.
      {u"Ким Анне", 3, u"Ким Анна"},
      {u"Ким Чена", 0, u"Ким Чен"},
      // An initial as patronymic keeps its dot; the last name tells the case.
      {u"Иванова И. И.", 1, u"Иванова И. И."},
      // A first name only: a common name decides between a woman's name
      // in the nominative and a man's in the genitive.
      {u"Иванова Ивана", 2, u"Иванов Иван"},
      {u"Иванова Анна", 1, u"Иванова Анна"},
      {u"  Иванова  ", 0, u"Иванова"},
      {u"", 0, u""},
      // No case can be told.
      {u"ким ир сен", 0, u"Ким Ир Сен"},
  };
  // The same check as the other tables, so a failure here is reported under this test's own name.
  CheckNominative(rows, std::size(rows));
}

// The accusative is chosen only where the first name separates it from the genitive: Илью and
// Кузьму give 4, and the last name is then read back from its -я form (Гоголя to Гоголь, Зозуля to
// Зозуль). With Ивана, whose genitive and accusative coincide, the same last name yields 2.
TEST(NominativeC, AccusativeOfMensLastNamesInYa) {
  const NomCase rows[] = {
      {u"Гоголя Илью Петровича", 4, u"Гоголь Илья Петрович"},
      {u"Кочубея Илью Петровича", 4, u"Кочубей Илья Петрович"},
      {u"Зозуля Кузьму Петровича", 4, u"Зозуль Кузьма Петрович"},
      {u"Гоголя Ивана Петровича", 2, u"Гоголь Иван Петрович"},
  };
  CheckNominative(rows, std::size(rows));
}

TEST_F(FioNoDict, CaseDetection) {
  using namespace deklin;
  // Starts at a value DetectCase does not produce, so the checks below show that it overwrites sex
  // on every call: 'м' or 'ж' when it finds a case, 0 when it finds none.
  char16_t sex = 1;
  EXPECT_EQ(DetectCase(u"Иванова", u"Ивана", u"Ивановича", sex), 2);
  EXPECT_EQ(sex, u'м');
  EXPECT_EQ(DetectCase(u"Петровой", u"Анне", u"Сергеевне", sex), 3);
  EXPECT_EQ(sex, u'ж');
  EXPECT_EQ(DetectCase(u"Ким", u"Ир", u"Сен", sex), 0);
  EXPECT_EQ(sex, 0);

  // DetectCaseMiddle returns the case of a patronymic and writes a second possible case into alt:
  // Ивановича gives 2 with alt 4, Сергеевне 3 with alt 6, and the nominative Сергеевна 1 with alt
  // 0, that is, no second reading.
  int alt = -1;
  EXPECT_EQ(DetectCaseMiddle(u"Ивановича", u'м', alt), 2);
  EXPECT_EQ(alt, 4);
  EXPECT_EQ(DetectCaseMiddle(u"Сергеевне", u'ж', alt), 3);
  EXPECT_EQ(alt, 6);
  EXPECT_EQ(DetectCaseMiddle(u"Сергеевна", u'ж', alt), 1);
  EXPECT_EQ(alt, 0);
  // A Turkic patronymic has no case ending, so 0 is expected; alt is not checked after this call.
  EXPECT_EQ(DetectCaseMiddle(u"Мамед оглы", u'м', alt), 0);
  // DetectCaseFirst fills the same out parameter: Любовь reads as 1 with 4 as the alternative,
  // since a woman's name in -ь has one form for both. The rows below fix how each ending is read,
  // including Андрей as 5 against Николай as 1, and 0 for a bare stem (Петр) or an empty word.
  EXPECT_EQ(DetectCaseFirst(u"Любовь", u'ж', alt), 1);
  EXPECT_EQ(alt, 4);
  EXPECT_EQ(DetectCaseFirst(u"Любовью", u'ж', alt), 5);
  EXPECT_EQ(DetectCaseFirst(u"Василии", u'м', alt), 6);
  EXPECT_EQ(DetectCaseFirst(u"Сергеем", u'м', alt), 5);
  EXPECT_EQ(DetectCaseFirst(u"Андрей", u'м', alt), 5);
  EXPECT_EQ(DetectCaseFirst(u"Николай", u'м', alt), 1);
  EXPECT_EQ(DetectCaseFirst(u"Петр", u'м', alt), 0);
  EXPECT_EQ(DetectCaseFirst(u"", u'м', alt), 0);

  // Genitive or accusative: a first name in -у after a consonant decides.
  alt = 4;
  // RefineCase narrows a genitive/accusative choice by the first name: Кузьму, an -у after a
  // consonant, turns 2 into 4 and clears alt; Ильи keeps 2 and clears alt; Ивана cannot tell the
  // two apart, so 2 stays and alt keeps 4. alt is reset before each call because the function
  // writes it.
  EXPECT_EQ(RefineCase(u"Кузьму", 2, alt), 4);
  EXPECT_EQ(alt, 0);
  alt = 4;
  EXPECT_EQ(RefineCase(u"Ильи", 2, alt), 2);
  EXPECT_EQ(alt, 0);
  alt = 4;
  EXPECT_EQ(RefineCase(u"Ивана", 2, alt), 2);
  EXPECT_EQ(alt, 4);
  alt = 6;
  // A dative with a prepositional alternative stays 3 even though the name ends in -у after a
  // consonant.
  EXPECT_EQ(RefineCase(u"Кузьму", 3, alt), 3);
}

// Each per-part rule takes a word and a case number and returns that word's nominative. A case
// that does not fit the ending returns the word with only its capital fixed: Ивана with 1 stays,
// ивана with 0 becomes Ивана, Анне with 6 stays, and Хою gives Хой with 3 but stays with 4. Words
// that never change (Нелли, Сяо, the Turkic patronymics) pass through in any case.
TEST_F(FioNoDict, PerPartRules) {
  using namespace deklin;
  struct R {
    // A plain function pointer lets one table mix every rule that shares the (word, case)
    // signature.
    std::u16string (*rule)(std::u16string_view, int);
    const char16_t* given;
    int caseNo;
    const char16_t* expected;
  } rows[] = {
      {NominativeFirstNameM, u"Игоря", 2, u"Игорь"},
      {NominativeFirstNameM, u"Ильи", 2, u"Илья"},
      {NominativeFirstNameM, u"Миши", 2, u"Миша"},
      {NominativeFirstNameM, u"Льву", 3, u"Лев"},
      {NominativeFirstNameM, u"Павлом", 5, u"Павел"},
      {NominativeFirstNameM, u"Сергеем", 5, u"Сергей"},
      {NominativeFirstNameM, u"Мишей", 5, u"Миша"},
      {NominativeFirstNameM, u"Игоре", 6, u"Игорь"},
      {NominativeFirstNameM, u"Сергее", 6, u"Сергей"},
      {NominativeFirstNameM, u"Илье", 6, u"Илья"},
      {NominativeFirstNameM, u"Ивана", 1, u"Ивана"},
      {NominativeFirstNameM, u"ивана", 0, u"Ивана"},
      {NominativeFirstNameW, u"Марии", 2, u"Мария"},
      {NominativeFirstNameW, u"Любови", 2, u"Любовь"},
      {NominativeFirstNameW, u"Ольги", 2, u"Ольга"},
      {NominativeFirstNameW, u"Натальи", 2, u"Наталья"},
      {NominativeFirstNameW, u"Наталье", 3, u"Наталья"},
      {NominativeFirstNameW, u"Любовь", 4, u"Любовь"},
      {NominativeFirstNameW, u"Машей", 5, u"Маша"},
      {NominativeFirstNameW, u"Анне", 6, u"Анне"},
      {NominativeFirstNameW, u"Нелли", 2, u"Нелли"},
      {NominativeMiddleNameM, u"Ивановичем", 5, u"Иванович"},
      {NominativeMiddleNameM, u"Ивановича", 2, u"Иванович"},
      {NominativeMiddleNameM, u"Мамед оглы", 3, u"Мамед оглы"},
      {NominativeMiddleNameW, u"Ивановной", 5, u"Ивановна"},
      {NominativeMiddleNameW, u"Ивановну", 4, u"Ивановна"},
      {NominativeMiddleNameW, u"Лейла кызы", 2, u"Лейла кызы"},
      {NominativeForeignName, u"Чена", 2, u"Чен"},
      {NominativeForeignName, u"Сяо", 2, u"Сяо"},
      {NominativeForeignName, u"Ину", 3, u"Ин"},
      {NominativeForeignName, u"Хою", 3, u"Хой"},
      {NominativeForeignName, u"Хою", 4, u"Хою"},
      {NominativeForeignName, u"", 2, u""},
  };
  // Every row runs even after a failure; the given word is streamed so the failure names its row.
  for (const R& r : rows)
    EXPECT_EQ(U8(r.rule(r.given, r.caseNo)), U8(r.expected)) << U8(r.given);

  // Last-name rules take a third flag; every row here passes false, so only that path is pinned.
  // The rows cover adjectival -ого returning to -ой or -ый (Лесного to Лесной, Красного to
  // Красный), fleeting vowels (Пирожка to Пирожок, Стрельца to Стрелец), -а and -я nouns as men's
  // last names (Сковороде to Сковорода), hyphenated and foreign names, and case 0 or 6 returning
  // the word unchanged.
  struct L {
    std::u16string (*rule)(std::u16string_view, int, bool);
    const char16_t* given;
    int caseNo;
    const char16_t* expected;
  } last[] = {
      {NominativeLastNameM, u"Друцкого", 2, u"Друцкой"},
      {NominativeLastNameM, u"Донского", 2, u"Донской"},
      {NominativeLastNameM, u"Лесного", 2, u"Лесной"},
      {NominativeLastNameM, u"Красного", 2, u"Красный"},
      {NominativeLastNameM, u"Кузнеца", 2, u"Кузнец"},
      {NominativeLastNameM, u"Огурца", 2, u"Огурец"},
      {NominativeLastNameM, u"Кравца", 2, u"Кравец"},
      {NominativeLastNameM, u"Шульца", 2, u"Шульц"},
      {NominativeLastNameM, u"Бойца", 2, u"Боец"},
      {NominativeLastNameM, u"Стрельца", 2, u"Стрелец"},
      {NominativeLastNameM, u"Пирожка", 2, u"Пирожок"},
      {NominativeLastNameM, u"Горькому", 3, u"Горький"},
      {NominativeLastNameM, u"Кочубею", 3, u"Кочубей"},
      {NominativeLastNameM, u"Сковороде", 3, u"Сковорода"},
      {NominativeLastNameM, u"Зозуле", 3, u"Зозуля"},
      {NominativeLastNameM, u"Гоголя", 4, u"Гоголь"},
      {NominativeLastNameM, u"Гайдая", 4, u"Гайдай"},
      {NominativeLastNameM, u"Пушкиным", 5, u"Пушкин"},
      {NominativeLastNameM, u"Бойцем", 5, u"Боец"},
      {NominativeLastNameM, u"Огурцом", 5, u"Огурец"},
      {NominativeLastNameM, u"Сковородой", 5, u"Сковорода"},
      {NominativeLastNameM, u"Горьком", 6, u"Горький"},
      {NominativeLastNameM, u"Кочубее", 6, u"Кочубей"},
      {NominativeLastNameM, u"Крайнем", 6, u"Крайний"},
      {NominativeLastNameM, u"Тер-Петросяна", 2, u"Тер-Петросян"},
      {NominativeLastNameM, u"Ли", 2, u"Ли"},
      {NominativeLastNameM, u"Иванова", 0, u"Иванова"},
      {NominativeLastNameW, u"Петровской", 5, u"Петровская"},
      {NominativeLastNameW, u"Толстой", 5, u"Толстая"},
      {NominativeLastNameW, u"Ивановой", 5, u"Иванова"},
      {NominativeLastNameW, u"Лисицыной", 2, u"Лисицына"},
      {NominativeLastNameW, u"Рыжей", 2, u"Рыжая"},
      {NominativeLastNameW, u"Синей", 3, u"Синяя"},
      {NominativeLastNameW, u"Толстую", 4, u"Толстая"},
      {NominativeLastNameW, u"Синюю", 4, u"Синяя"},
      {NominativeLastNameW, u"Петровой", 6, u"Петровой"},
      {NominativeLastNameW, u"Мамед-кызы", 2, u"Мамед-кызы"},
  };
  for (const L& l : last)
    EXPECT_EQ(U8(l.rule(l.given, l.caseNo, false)), U8(l.expected))
        << U8(l.given);

  // IsNonRussianEnding is given lower-case words: the foreign endings here answer true and a
  // Russian -ова name false.
  EXPECT_TRUE(IsNonRussianEnding(u"ли"));
  EXPECT_TRUE(IsNonRussianEnding(u"джугашвили"));
  EXPECT_TRUE(IsNonRussianEnding(u"гарсиа"));
  EXPECT_FALSE(IsNonRussianEnding(u"иванова"));
}
