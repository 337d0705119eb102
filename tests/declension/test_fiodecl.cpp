// Declension of full names, last names, initials and undeclined parts.
#include "test_fiodecl_support.h"

#include "common.h"
#include "fiodecl.h"

using namespace fiotest;

namespace {

// One table row: the input text, the sex flag passed to FS, the case number from 1 to 6, and the
// exact text the call must return.
struct FsCase {
  const char16_t* name;
  bool male;
  int caseNo;
  const char16_t* expected;
};

// Checks both the return code, which must be 0, and the text. Both strings are converted with U8
// so a failed expectation prints readable text. Each message names the input and the case, so a
// failing row in a long table can be found.
void CheckFS(const FsCase& c) {
  Result r = FS(c.name, c.male, c.caseNo);
  EXPECT_EQ(r.code, 0) << U8(c.name) << ", case " << c.caseNo;
  EXPECT_EQ(U8(r.text), U8(c.expected)) << U8(c.name) << ", case " << c.caseNo;
}

}  // namespace

// Full names through the export the program uses for court documents.
TEST(FioDeclC, FullNamesOfMenAndWomen) {
  // Case 1 is not a plain echo. The last row shows that outer and repeated spaces collapse to
  // single spaces and each part is capitalised: "  иванов   иван  " in case 1 gives "Иванов Иван".
  // The other rows put declining and non-declining last names inside full names, so each part is
  // declined on its own.
  const FsCase cases[] = {
      {u"Иванов Иван Иванович", true, 1, u"Иванов Иван Иванович"},
      {u"Иванов Иван Иванович", true, 2, u"Иванова Ивана Ивановича"},
      {u"Иванов Иван Иванович", true, 3, u"Иванову Ивану Ивановичу"},
      {u"Иванов Иван Иванович", true, 4, u"Иванова Ивана Ивановича"},
      {u"Иванов Иван Иванович", true, 5, u"Ивановым Иваном Ивановичем"},
      {u"Иванов Иван Иванович", true, 6, u"Иванове Иване Ивановиче"},
      {u"Петрова Анна Сергеевна", false, 2, u"Петровой Анны Сергеевны"},
      {u"Петрова Анна Сергеевна", false, 3, u"Петровой Анне Сергеевне"},
      {u"Петрова Анна Сергеевна", false, 4, u"Петрову Анну Сергеевну"},
      {u"Петрова Анна Сергеевна", false, 5, u"Петровой Анной Сергеевной"},
      {u"Петрова Анна Сергеевна", false, 6, u"Петровой Анне Сергеевне"},
      {u"Толстой Лев Николаевич", true, 2, u"Толстого Льва Николаевича"},
      {u"Толстой Лев Николаевич", true, 5, u"Толстым Львом Николаевичем"},
      {u"Гоголь Николай Васильевич", true, 3, u"Гоголю Николаю Васильевичу"},
      {u"Шевченко Тарас Григорьевич", true, 5,
       u"Шевченко Тарасом Григорьевичем"},
      {u"Черных Илья Петрович", true, 2, u"Черных Ильи Петровича"},
      {u"Ковальска Мария Петровна", false, 2, u"Ковальской Марии Петровны"},
      {u"Лисицына Ольга Ивановна", false, 2, u"Лисицыной Ольги Ивановны"},
      {u"Ильина Любовь Петровна", false, 5, u"Ильиной Любовью Петровной"},
      {u"  иванов   иван  ", true, 1, u"Иванов Иван"},
  };
  // EXPECT_EQ is non-fatal, so a failing row does not stop the remaining rows from being checked.
  for (const FsCase& c : cases) CheckFS(c);
}

// Rows are grouped by ending. Adjectival -ой/-ий decline as adjectives, and a fleeting vowel drops
// (Лев to Льва, Боец to Бойца) while Кузнец keeps its е. Male names in -а/-я decline like nouns.
// Some endings stay fixed: -ко, -их/-ых, Ковальски, Гарсиа, and a vowel ending after a short stem
// as in Ли. In a hyphenated name each declinable half changes, but Тер stays. The last row
// re-cases the particle to "Мамед-оглы" even in case 5.
TEST(FioDeclC, MensLastNamesByRow) {
  const FsCase cases[] = {
      {u"Толстой", true, 2, u"Толстого"},
      {u"Трубецкой", true, 5, u"Трубецким"},
      {u"Гой", true, 2, u"Гоя"},
      {u"Горький", true, 2, u"Горького"},
      {u"Горький", true, 5, u"Горьким"},
      {u"Крайний", true, 2, u"Крайнего"},
      {u"Крайний", true, 6, u"Крайнем"},
      {u"Кочубей", true, 2, u"Кочубея"},
      {u"Кочубей", true, 5, u"Кочубеем"},
      {u"Лев", true, 2, u"Льва"},
      {u"Лев", true, 5, u"Львом"},
      {u"Львов", true, 5, u"Львовым"},
      {u"Пушкин", true, 5, u"Пушкиным"},
      {u"Шин", true, 5, u"Шином"},
      {u"Рабинович", true, 5, u"Рабиновичем"},
      {u"Гудок", true, 2, u"Гудка"},
      {u"Боец", true, 2, u"Бойца"},
      {u"Боец", true, 5, u"Бойцем"},
      {u"Стрелец", true, 2, u"Стрельца"},
      {u"Стрелец", true, 5, u"Стрельцом"},
      {u"Песец", true, 2, u"Песца"},
      {u"Песец", true, 5, u"Песцом"},
      {u"Кузнец", true, 2, u"Кузнеца"},
      {u"Сковорода", true, 2, u"Сковороды"},
      {u"Сковорода", true, 5, u"Сковородой"},
      {u"Пасека", true, 2, u"Пасеки"},
      {u"Лапша", true, 5, u"Лапшей"},
      {u"Зозуля", true, 3, u"Зозуле"},
      {u"Гоголь", true, 2, u"Гоголя"},
      {u"Бондарь", true, 5, u"Бондарем"},
      {u"Петросян", true, 6, u"Петросяне"},
      {u"Шульц", true, 5, u"Шульцем"},
      {u"Марш", true, 5, u"Маршем"},
      {u"Ковальски", true, 2, u"Ковальски"},
      {u"Ковальский", true, 2, u"Ковальского"},
      {u"Задорны", true, 2, u"Задорного"},
      {u"Шевченко", true, 2, u"Шевченко"},
      {u"Черных", true, 2, u"Черных"},
      {u"Долгих", true, 3, u"Долгих"},
      {u"Ли", true, 2, u"Ли"},
      {u"Ким", true, 2, u"Кима"},
      {u"Гарсиа", true, 2, u"Гарсиа"},
      {u"Берия", true, 2, u"Берии"},
      {u"Гулиа", true, 2, u"Гулиа"},
      {u"Руставели", true, 3, u"Руставели"},
      {u"Гюго", true, 5, u"Гюго"},
      {u"Римский-Корсаков", true, 2, u"Римского-Корсакова"},
      {u"Тер-Петросян", true, 2, u"Тер-Петросяна"},
      {u"Тер-Петросян", true, 5, u"Тер-Петросяном"},
      {u"Мамед-оглы", true, 2, u"Мамед-оглы"},
      {u"мамед-ОГЛЫ", true, 5, u"Мамед-оглы"},
  };
  for (const FsCase& c : cases) CheckFS(c);
}

// Women's -ова/-ина and -ая/-яя names take adjectival endings, and -а nouns decline as nouns.
// Polish -ска gets the oblique ending -ской but stays as is in case 1. Names ending in a consonant
// or a soft sign (Гоголь, Петросян) stay fixed for women, unlike the men's rows above. Both halves
// of Петрова-Водкина decline.
TEST(FioDeclC, WomensLastNamesByRow) {
  const FsCase cases[] = {
      {u"Лисицына", false, 4, u"Лисицыну"},
      {u"Петрова", false, 4, u"Петрову"},
      {u"Ильина", false, 6, u"Ильиной"},
      {u"Толстая", false, 2, u"Толстой"},
      {u"Толстая", false, 4, u"Толстую"},
      {u"Светлая", false, 5, u"Светлой"},
      {u"Рыжая", false, 2, u"Рыжей"},
      {u"Рыжая", false, 4, u"Рыжую"},
      {u"Синяя", false, 2, u"Синей"},
      {u"Синяя", false, 4, u"Синюю"},
      {u"Сковорода", false, 2, u"Сковороды"},
      {u"Лапша", false, 5, u"Лапшей"},
      {u"Зозуля", false, 5, u"Зозулей"},
      {u"Ковальска", false, 2, u"Ковальской"},
      {u"Ковальска", false, 1, u"Ковальска"},
      {u"Островска", false, 3, u"Островской"},
      {u"Грабовецка", false, 2, u"Грабовецкой"},
      {u"Гоголь", false, 2, u"Гоголь"},
      {u"Петросян", false, 3, u"Петросян"},
      {u"Черных", false, 3, u"Черных"},
      {u"Шевченко", false, 3, u"Шевченко"},
      {u"Гарсиа", false, 5, u"Гарсиа"},
      {u"Петрова-Водкина", false, 2, u"Петровой-Водкиной"},
      {u"Мамед-кызы", false, 3, u"Мамед-кызы"},
  };
  for (const FsCase& c : cases) CheckFS(c);
}

// Initials are joined with no space between them: "И. О." comes back as "И.О." in every case. Only
// the last name is declined, and a full stop after the whole name stays after the declined form.
TEST(FioDeclC, InitialsKeepTheirDots) {
  const FsCase cases[] = {
      {u"Бондарь И. О.", true, 5, u"Бондарем И.О."},
      {u"Бондарь И.", true, 5, u"Бондарем И."},
      {u"Бондарь И.О.", true, 2, u"Бондаря И.О."},
      {u"Иванов И.О.", true, 2, u"Иванова И.О."},
      {u"Иванов И. О.", true, 3, u"Иванову И.О."},
      {u"Ким И. О.", true, 2, u"Кима И.О."},
      {u"Ли И.", true, 5, u"Ли И."},
      {u"Петрова А. С.", false, 5, u"Петровой А.С."},
      // A full stop after the name stays in place.
      {u"Иванов Иван Иванович.", true, 2, u"Иванова Ивана Ивановича."},
  };
  for (const FsCase& c : cases) CheckFS(c);

  // Without a sex, initials tell nothing: the last name's ending decides, and
  // when it tells nothing either, nothing is declined.
  EXPECT_EQ(FSAS(u"Иванов И.О.", 1).text, u"Иванов И.О.");
  EXPECT_EQ(FSAS(u"Иванов И.О.", 5).text, u"Ивановым И.О.");
  // All six cases are checked, including case 1, to show that no case declines Бондарь when no sex
  // is given.
  for (int caseNo = 1; caseNo <= 6; ++caseNo) {
    EXPECT_EQ(FSAS(u"Бондарь И. О.", caseNo).text, u"Бондарь И.О.");
    EXPECT_EQ(FSAS(u"Бондарь И.", caseNo).text, u"Бондарь И.");
  }
}

// FSAS takes no sex argument. Here the patronymic ending -ович/-овна, or the particle оглы/кызы,
// sets the sex. With a particle, the particle and the word before it stay undeclined while the
// last and first names change.
TEST(FioDeclC, SexFromThePatronymic) {
  EXPECT_EQ(FSAS(u"Иванов Иван Иванович", 2).text, u"Иванова Ивана Ивановича");
  EXPECT_EQ(FSAS(u"Петрова Анна Сергеевна", 3).text,
            u"Петровой Анне Сергеевне");
  EXPECT_EQ(FSAS(u"Алиев Рашид Мамед оглы", 2).text,
            u"Алиева Рашида Мамед оглы");
  EXPECT_EQ(FSAS(u"Алиева Лейла Гейдар кызы", 5).text,
            u"Алиевой Лейлой Гейдар кызы");
  // An unknown patronymic: the parts come back capitalised, undeclined.
  EXPECT_EQ(FSAS(u"ким ир сен", 2).text, u"Ким Ир Сен");
  // No patronymic: the first name tells the sex.
  EXPECT_EQ(FSAS(u"Иванов Иван", 2).text, u"Иванова Ивана");

  // GetFIODeklinAS takes the three parts separately and infers the sex like FSAS. So "Иванов И.
  // О." declines while "Бондарь И. О." does not. GetFIODeklin takes the sex as a uint8_t: 1
  // declines as male and 0 as female in these calls, and with 1 Бондарь declines. The last call
  // shows that spaces around a part are trimmed.
  const auto& lib = Lib::Get();
  Result r = CallText(lib.GetFIODeklinAS, u"Иванов", u"Иван", u"Иванович", 3);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, u"Иванову Ивану Ивановичу");
  r = CallText(lib.GetFIODeklinAS, u"Иванов", u"И.", u"О.", 2);
  EXPECT_EQ(r.text, u"Иванова И.О.");
  r = CallText(lib.GetFIODeklinAS, u"Бондарь", u"И.", u"О.", 2);
  EXPECT_EQ(r.text, u"Бондарь И.О.");
  r = CallText(lib.GetFIODeklin, u"Иванов", u"И.", u"О.", uint8_t(1), 2);
  EXPECT_EQ(r.text, u"Иванова И.О.");
  r = CallText(lib.GetFIODeklin, u"Петрова", u"Анна", u"Сергеевна", uint8_t(0),
               5);
  EXPECT_EQ(r.text, u"Петровой Анной Сергеевной");
  r = CallText(lib.GetFIODeklin, u" Бондарь ", u"И.", u"О.", uint8_t(1), 5);
  EXPECT_EQ(r.text, u"Бондарем И.О.");
}

// Whatever its input casing, оглы/кызы is written in lower case. This holds standing alone, after
// a hyphen, and also when the hyphenated form sits in the last-name position.
TEST(FioDeclC, TurkicParticlesStayInLowerCase) {
  EXPECT_EQ(FS(u"Алиев Рашид Мамед ОГЛЫ", true, 1).text,
            u"Алиев Рашид Мамед оглы");
  EXPECT_EQ(FS(u"Алиев Рашид Мамед Оглы", true, 3).text,
            u"Алиеву Рашиду Мамед оглы");
  EXPECT_EQ(FS(u"Алиева Лейла Гейдар КЫЗЫ", false, 2).text,
            u"Алиевой Лейлы Гейдар кызы");
  EXPECT_EQ(FS(u"Алиев Рашид Мамед-оглы", true, 5).text,
            u"Алиевым Рашидом Мамед-оглы");
  EXPECT_EQ(FS(u"Мамед-Оглы Рашид Алиевич", true, 2).text,
            u"Мамед-оглы Рашида Алиевича");
  // The particle makes the name male, so Ким and Ир decline. Сен is read as the word before the
  // particle and stays as is.
  EXPECT_EQ(FSAS(u"Ким Ир Сен Оглы", 2).text, u"Кима Ира Сен оглы");
}

TEST(FioDeclC, ShortForeignNames) {
  // Two words of short syllables are a first name and a second name.
  EXPECT_EQ(FS(u"Ли Сяо", true, 2).text, u"Ли Сяо");
  // With the sex given, Ким Чен declines as two masculine nouns. Ли ends in a vowel, so it stays
  // fixed in the row above.
  EXPECT_EQ(FS(u"Ким Чен", true, 3).text, u"Киму Чену");
  EXPECT_EQ(FSAS(u"Ли Сяо", 2).text, u"Ли Сяо");
  // Russian last names are never read that way.
  EXPECT_EQ(FS(u"Иванов Иван", true, 2).text, u"Иванова Ивана");
  EXPECT_EQ(FS(u"Толстой Лев", true, 3).text, u"Толстому Льву");
}

// GetIFDeklinFS reads one string with the first names or initials and the last name in either
// order. Initials glued to the last name are split off and written back as "И.О." followed by one
// space. A string of only spaces gives an empty result with code 0.
TEST(FioDeclC, FirstNamesAndLastName) {
  const auto& lib = Lib::Get();
  struct C {
    const char16_t* text;
    bool male;
    int caseNo;
    const char16_t* expected;
  } cases[] = {
      {u"Иван Петров", true, 2, u"Ивана Петрова"},
      {u"И.О.Петров", true, 3, u"И.О. Петрову"},
      {u"И. О. Петров", true, 5, u"И.О. Петровым"},
      {u"Петров И.О.", true, 2, u"Петрова И.О."},
      {u"Анна Мария Петрова", false, 2, u"Анны Марии Петровой"},
      {u"Петров", true, 3, u"Петрову"},
      {u"  ", true, 3, u""},
  };
  for (const C& c : cases) {
    Result r =
        CallText(lib.GetIFDeklinFS, c.text, uint8_t(c.male ? 1 : 0), c.caseNo);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, std::u16string(c.expected));
  }
  // GetIFDeklin takes the first name or initials and the last name as separate arguments and joins
  // them in that order with one space.
  Result r = CallText(lib.GetIFDeklin, u"И.О.", u"Петров", uint8_t(1), 3);
  EXPECT_EQ(r.text, u"И.О. Петрову");
  r = CallText(lib.GetIFDeklin, u"Анна", u"Петрова", uint8_t(0), 5);
  EXPECT_EQ(r.text, u"Анной Петровой");
}

// Case numbers 0, 7 and -1 make every export return -1. The raw call starts with a buffer full of
// 'x' and a capacity of 8. On refusal len becomes 0 and both the first and the last element become
// 0, so no earlier text is left readable.
TEST(FioDeclC, CaseOutsideOneToSixIsRefused) {
  const auto& lib = Lib::Get();
  for (int caseNo : {0, 7, -1}) {
    char16_t buf[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    int32_t len = 8;
    EXPECT_EQ(lib.GetFIODeklin(u"", u"", u"", 1, caseNo, buf, &len), -1);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[7], 0);
    // The range check applies even when the names themselves are valid.
    EXPECT_EQ(FS(u"Иванов Иван", true, caseNo).code, -1);
    EXPECT_EQ(FSAS(u"Иванов Иван", caseNo).code, -1);
    EXPECT_EQ(CallText(lib.GetFIODeklinAS, u"", u"", u"", caseNo).code, -1);
    EXPECT_EQ(
        CallText(lib.GetIFDeklin, u"Иван", u"Петров", uint8_t(1), caseNo).code,
        -1);
    EXPECT_EQ(
        CallText(lib.GetIFDeklinFS, u"Иван Петров", uint8_t(0), caseNo).code,
        -1);
  }
}

// len is in-out: on entry it is the buffer capacity in char16_t units, and on return it is the
// result length. A result that exactly fills the capacity is written with no terminator, so the
// one spare 'x' past it is untouched.
TEST(FioDeclC, BufferOfTheResultsLength) {
  const auto& lib = Lib::Get();
  const std::u16string expected = u"Иванова Ивана Ивановича";
  std::u16string buf(expected.size() + 1, u'x');
  int32_t len = static_cast<int32_t>(expected.size());
  EXPECT_EQ(lib.GetFIODeklinFS(u"Иванов Иван Иванович", 1, 2, buf.data(), &len),
            0);
  EXPECT_EQ(len, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(buf.substr(0, expected.size()), expected);
  EXPECT_EQ(buf.back(), u'x');  // no terminator past the capacity

  // With a capacity of 5 the call returns -3, writes the first 5 units "Ивано", and leaves len at
  // 5.
  len = 5;
  EXPECT_EQ(lib.GetFIODeklinFS(u"Иванов Иван Иванович", 1, 2, buf.data(), &len),
            -3);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(buf.substr(0, 5), u"Ивано");

  // A negative capacity gives -3 and len stays -1, and a null input with that negative len is also
  // -3. With a valid capacity, a null input counts as empty text: code 0 and length 0.
  len = -1;
  EXPECT_EQ(lib.GetFIODeklinFS(u"Иванов Иван Иванович", 1, 2, buf.data(), &len),
            -3);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(lib.GetFIODeklinFS(nullptr, 1, 2, buf.data(), &len), -3);
  len = 10;
  EXPECT_EQ(lib.GetFIODeklinFS(nullptr, 1, 2, buf.data(), &len), 0);
  EXPECT_EQ(len, 0);
}

// ---- Engine level: what the exports cannot reach ----

TEST_F(FioNoDict, SexTextsOfTheDrivers) {
  using deklin::DeclineFIO;
  // DeclineFIO takes the sex as text. "М" declines as male, and a string holding one NUL character
  // is accepted and still declines this name. "unknown" returns the parts capitalised but
  // undeclined.
  EXPECT_EQ(DeclineFIO(u"Иванов", u"Иван", u"Иванович", 2, u"М"),
            u"Иванова Ивана Ивановича");
  EXPECT_EQ(
      DeclineFIO(u"Иванов", u"Иван", u"Иванович", 2, std::u16string(1, u'\0')),
      u"Иванова Ивана Ивановича");
  EXPECT_EQ(DeclineFIO(u"ким", u"ир", u"сен", 3, u"unknown"), u"Ким Ир Сен");
  // An unknown sex text throws EDeclenError with ErrorCode -2. When both the case and the sex are
  // bad, the case error -1 is the one reported.
  try {
    DeclineFIO(u"Иванов", u"Иван", u"Иванович", 2, u"x");
    FAIL() << "sex x accepted";
  } catch (const deklin::EDeclenError& e) {
    EXPECT_EQ(e.ErrorCode, -2);
  }
  try {
    DeclineFIO(u"", u"", u"", 0, u"x");
    FAIL() << "case 0 accepted";
  } catch (const deklin::EDeclenError& e) {
    EXPECT_EQ(e.ErrorCode, -1);
  }
  // DeclineIF refuses "unknown" with -2, which DeclineFIO accepts. An empty sex text makes
  // DeclineIF return the parts capitalised and undeclined.
  try {
    deklin::DeclineIF(u"Иван", u"Петров", u"unknown", 2);
    FAIL() << "unknown accepted by the first-name driver";
  } catch (const deklin::EDeclenError& e) {
    EXPECT_EQ(e.ErrorCode, -2);
  }
  EXPECT_EQ(deklin::DeclineIF(u"иван", u"петров", u"", 2), u"Иван Петров");
}

// IsInitial accepts an empty string and a single Cyrillic letter with or without a dot, Ё
// included, but not two letters or a Latin letter. SpaceInitials puts a space after each dot and
// trims the outer spaces, but initials alone keep a trailing space. JoinUndeclined capitalises
// each part, drops empty parts, glues initials together and keeps оглы in lower case.
TEST_F(FioNoDict, InitialsAndJoining) {
  using namespace deklin;
  EXPECT_TRUE(IsInitial(u""));
  EXPECT_TRUE(IsInitial(u"И."));
  EXPECT_TRUE(IsInitial(u"и"));
  EXPECT_TRUE(IsInitial(u"Ё"));
  EXPECT_FALSE(IsInitial(u"Ив"));
  EXPECT_FALSE(IsInitial(u"J"));
  EXPECT_EQ(SpaceInitials(u"И.О."), u"И. О. ");
  EXPECT_EQ(SpaceInitials(u" И.О.Петров "), u"И. О. Петров");
  EXPECT_EQ(JoinUndeclined(u"иванов", u"и.", u"о."), u"Иванов И.О.");
  EXPECT_EQ(JoinUndeclined(u"иванов", u"", u"иванович"), u"Иванов Иванович");
  EXPECT_EQ(JoinUndeclined(u"", u"ким", u"анне"), u"Ким Анне");
  EXPECT_EQ(JoinUndeclined(u"алиев", u"рашид", u"мамед оглы"),
            u"Алиев Рашид Мамед оглы");
}

// The second argument acts as the sex, since Гоголь is fixed only when it is false. The third is
// true in the last-name rows and false in the first-name rows. Setting the fourth makes Тер
// indeclinable. Plural-looking -ы counts as fixed for Вагнеры but not for Задорны.
TEST_F(FioNoDict, PartsThatKeepTheirForm) {
  using deklin::IsIndeclinable;
  EXPECT_TRUE(IsIndeclinable(u"", true, true, false));
  EXPECT_FALSE(IsIndeclinable(u"Шевченко", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Ли", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Тер", true, true, true));
  EXPECT_FALSE(IsIndeclinable(u"Тер", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Гарсиа", false, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Руставели", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Ковальски", true, true, false));
  EXPECT_FALSE(IsIndeclinable(u"Данелия", true, true, false));
  EXPECT_FALSE(IsIndeclinable(u"Данелия", false, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Вагнеры", true, true, false));
  EXPECT_FALSE(IsIndeclinable(u"Задорны", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Седых", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Гоголь", false, true, false));
  EXPECT_FALSE(IsIndeclinable(u"Гоголь", true, true, false));
  EXPECT_TRUE(IsIndeclinable(u"Анри", true, false, false));
  EXPECT_TRUE(IsIndeclinable(u"Кармен", false, false, false));
  EXPECT_FALSE(IsIndeclinable(u"Любовь", false, false, false));
  EXPECT_FALSE(IsIndeclinable(u"Иван", true, false, false));
}

// Both decliners return empty for empty input and capitalise their result. Passing true as the
// third argument to DeclineLastNameM keeps Бут undeclined. Spaces around a hyphen are removed, as
// in "Мамед - оглы" becoming "Мамед-оглы".
TEST_F(FioNoDict, LastNameDeclinersDirectly) {
  using namespace deklin;
  EXPECT_EQ(DeclineLastNameM(u"", 2, false), u"");
  EXPECT_EQ(DeclineLastNameM(u"толстой", 1, false), u"Толстой");
  EXPECT_EQ(DeclineLastNameM(u"Бут", 2, true), u"Бут");
  EXPECT_EQ(DeclineLastNameM(u"Бут", 2, false), u"Бута");
  EXPECT_EQ(DeclineLastNameM(u"Бонч-Бруевич", 3, false), u"Бонч-Бруевичу");
  EXPECT_EQ(DeclineLastNameM(u"Мамед - оглы", 3, false), u"Мамед-оглы");
  EXPECT_EQ(DeclineLastNameW(u"", 2, false), u"");
  EXPECT_EQ(DeclineLastNameW(u"Ковальска", 5, false), u"Ковальской");
}

// фон and де are lower-cased even in case 1 and whatever the third argument is. A lower-case "м"
// is accepted as male, so Цой declines to Цою.
TEST_F(FioNoDict, ParticlesFonAndDeStayInLowerCase) {
  using namespace deklin;
  EXPECT_EQ(DeclineLastNameM(u"Фон", 1, true), u"фон");
  EXPECT_EQ(DeclineLastNameM(u"ДЕ", 1, false), u"де");
  EXPECT_EQ(DeclineFIO(u"Цой", u"Ким", u"", 3, u"м"), u"Цою Киму");
  EXPECT_EQ(DeclineFIO(u"цой", u"ким", u"", 1, u"м"), u"Цой Ким");
}
