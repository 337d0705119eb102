// Forms that the norms of Russian grammar require in court documents, through
// the C interface, each table once without a dictionary and once with the
// dictionary that ships with the library.
#include "test_fiodecl_support.h"

#include <dlfcn.h>

#include <iterator>
#include <regex>

using namespace fiotest;

namespace {

// Runs with the shipped dictionary when the parameter is true.
class Norms : public ::testing::TestWithParam<bool> {
 protected:
  // Every run needs UpdateExceptions exported. The dictionary run copies the shipped except.dic
  // into a fresh temporary folder, points the configuration at it through PointConfigAt, and
  // requires the reload to return 1 before any row runs; the run without a dictionary returns
  // early and changes nothing.
  void SetUp() override {
    const auto& lib = Lib::Get();
    ASSERT_NE(lib.UpdateExceptions, nullptr);
    if (!GetParam()) return;
    folder_ = TempFolder();
    fs::copy_file(fs::path(DEKLIN_DATA_DIR_SRC) / "except.dic",
                  folder_ / "except.dic", fs::copy_options::overwrite_existing);
    PointConfigAt(folder_, folder_.string());
    ASSERT_EQ(lib.UpdateExceptions(), 1);
  }
  // Undoes SetUp in an order that matters: the dictionary file goes first so that the next
  // UpdateExceptions reloads without it, then DEKLIN_CONFIG points at a path that does not exist
  // so later tests cannot find this folder's configuration, and only then is the folder deleted.
  // The error_code overloads keep a failed removal from throwing out of TearDown.
  void TearDown() override {
    if (!GetParam()) return;
    std::error_code ec;
    fs::remove(folder_ / "except.dic", ec);
    Lib::Get().UpdateExceptions();
    ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
    fs::remove_all(folder_, ec);
  }
  // Set only in the dictionary run; a test that copies more files into it checks GetParam first.
  fs::path folder_;
};

// The name generator appends /None or /Shipped to each test name, so the two runs of one table are
// told apart in reports and in test filters.
INSTANTIATE_TEST_SUITE_P(Dictionary, Norms, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Shipped" : "None";
                         });

// Looks up an exported function by name in the handle that Lib holds and casts it to F; callers
// pass decltype(&::Name) so the call signature comes from the declaration. dlsym gives a null
// pointer for a name the library does not export.
template <class F>
F Fn(const char* name) {
  return reinterpret_cast<F>(::dlsym(Lib::Get().handle, name));
}

// One row for a person's name: the nominative text, the case to produce and the expected result.
struct Row {
  const char16_t* given;
  int caseNo;
  const char16_t* expected;
};

// sex: 1 man, 0 woman, -1 found by the library.
void CheckNames(const Row* rows, size_t n, int sex) {
  for (size_t i = 0; i < n; ++i) {
    const Row& c = rows[i];
    // A negative sex calls FSAS, which finds the sex itself; 0 or 1 calls FS, with the male flag
    // set only for 1. So CheckNames(rows, -1) on "Бондарь Иван" relies on Иван alone to choose a
    // man's forms.
    Result r =
        sex < 0 ? FSAS(c.given, c.caseNo) : FS(c.given, sex == 1, c.caseNo);
    // Every row expects status 0, including rows whose text comes back unchanged.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(U8(r.text), U8(c.expected))
        << U8(c.given) << ", case " << c.caseNo;
  }
}

// Deduces N from an array reference, so callers can pass a named array or a braced list such as
// {{"Юн Анна", 3, "Юн Анне"}}, which binds as a temporary one-element array.
template <size_t N>
void CheckNames(const Row (&rows)[N], int sex) {
  CheckNames(rows, N, sex);
}

}  // namespace

// Patronymics in -ич stressed on the ending (Ильич, Кузьмич, Лукич, Фомич) take -ом in the
// instrumental, while Никитич, Саввич and Иванович keep -ем; the genitive row shows the stressed
// ending changes only case 5.
TEST_P(Norms, PatronymicsStressedOnTheEnding) {
  const Row men[] = {
      {u"Ленин Владимир Ильич", 5, u"Лениным Владимиром Ильичом"},
      {u"Петров Иван Кузьмич", 5, u"Петровым Иваном Кузьмичом"},
      {u"Сидоров Пётр Лукич", 5, u"Сидоровым Петром Лукичом"},
      {u"Фомин Олег Фомич", 5, u"Фоминым Олегом Фомичом"},
      {u"Фомин Олег Фомич", 2, u"Фомина Олега Фомича"},
      // Stressed before the ending: -ем stays.
      {u"Петров Иван Никитич", 5, u"Петровым Иваном Никитичем"},
      {u"Петров Иван Саввич", 5, u"Петровым Иваном Саввичем"},
      {u"Петров Иван Иванович", 5, u"Петровым Иваном Ивановичем"},
  };
  CheckNames(men, 1);
  // The -ичом form must also be recognised as instrumental on its own, beside a first name still
  // in the nominative, and read back to -ич by Nominative.
  for (const char16_t* given :
       {u"Ленин Владимир Ильичом", u"Фомин Олег Фомичом"}) {
    EXPECT_EQ(Lib::Get().GetDeklinID(given), 5) << U8(given);
  }
  EXPECT_EQ(U8(Nominative(u"Лениным Владимиром Ильичом").text),
            U8(u"Ленин Владимир Ильич"));
  EXPECT_EQ(U8(Nominative(u"Петровым Иваном Кузьмичом").text),
            U8(u"Петров Иван Кузьмич"));
}

TEST_P(Norms, MensFirstNamesInIya) {
  // Захария and Иеремия take -ии in the genitive, dative and prepositional and -ию, -ией in the
  // accusative and instrumental, as nouns in -ия do; the last row shows Илья still giving Илье.
  const Row rows[] = {
      {u"Петров Захария Иванович", 2, u"Петрова Захарии Ивановича"},
      {u"Петров Захария Иванович", 3, u"Петрову Захарии Ивановичу"},
      {u"Петров Захария Иванович", 4, u"Петрова Захарию Ивановича"},
      {u"Петров Захария Иванович", 5, u"Петровым Захарией Ивановичем"},
      {u"Петров Иеремия Иванович", 6, u"Петрове Иеремии Ивановиче"},
      // Other men's names in -я keep their endings.
      {u"Петров Илья Иванович", 3, u"Петрову Илье Ивановичу"},
  };
  CheckNames(rows, 1);
}

TEST_P(Norms, ForeignFirstNamesWithAVowelBeforeA) {
  // Names with a vowel before the final -а (Андреа, Леа, Мариа) come back unchanged in every case
  // tried, while Анна and Майя decline; the man's row shows Андреа stays for either sex.
  const Row rows[] = {
      {u"Росси Андреа", 2, u"Росси Андреа"},
      {u"Петрова Леа Ивановна", 5, u"Петровой Леа Ивановной"},
      {u"Каллас Мариа", 3, u"Каллас Мариа"},
      {u"Петрова Анна Ивановна", 2, u"Петровой Анны Ивановны"},
      {u"Петрова Майя Ивановна", 3, u"Петровой Майе Ивановне"},
  };
  CheckNames(rows, 0);
  CheckNames({{u"Росси Андреа", 5, u"Росси Андреа"}}, 1);
}

TEST_P(Norms, TwoLetterLastNames) {
  // For men, two-letter last names in a consonant decline (Юн to Юну, Ус to Уса and Усом) and
  // those in a vowel (Ли, Ко) stay.
  const Row men[] = {
      {u"Юн Иван", 3, u"Юну Ивану"},   {u"Ус Пётр", 2, u"Уса Петра"},
      {u"Ус Пётр", 5, u"Усом Петром"}, {u"Ли Иван", 2, u"Ли Ивана"},
      {u"Ко Иван", 3, u"Ко Ивану"},
  };
  CheckNames(men, 1);
  // Women's last names in a consonant stay as written.
  CheckNames({{u"Юн Анна", 3, u"Юн Анне"}, {u"Ус Анна", 2, u"Ус Анны"}}, 0);
}

TEST_P(Norms, InitialsOnlyWithTheSexFoundByTheLibrary) {
  // With the sex left to FSAS, initials after the last name come back without inner blanks
  // ("Иванов И. И." gives "Иванову И.И."), initials before it keep their spacing, and the first
  // name outranks a last name such as Бондарь that fits either sex. A feminine patronymic decides
  // even over Саша; where nothing decides, the text is returned as given.
  const Row rows[] = {
      {u"Иванов И.И.", 2, u"Иванова И.И."},
      {u"Иванов И. И.", 3, u"Иванову И.И."},
      {u"Петрова А.С.", 5, u"Петровой А.С."},
      {u"Петрова А. С.", 2, u"Петровой А.С."},
      {u"Семенов Д.", 6, u"Семенове Д."},
      {u"Достоевский Ф.М.", 2, u"Достоевского Ф.М."},
      {u"Толстая С.А.", 3, u"Толстой С.А."},
      {u"Петров-Водкин К.С.", 2, u"Петрова-Водкина К.С."},
      // Initials before the last name stay as written.
      {u"И.И. Иванов", 2, u"И.И. Иванова"},
      {u"И. И. Иванов", 5, u"И. И. Ивановым"},
      {u"А.С. Петрова", 3, u"А.С. Петровой"},
      // The first name tells the sex, whatever the last name.
      {u"Бондарь Иван", 2, u"Бондаря Ивана"},
      {u"Бондарь Анна", 2, u"Бондарь Анны"},
      {u"Иванов Иван", 5, u"Ивановым Иваном"},
      {u"Шевчук Никита", 3, u"Шевчуку Никите"},
      {u"Шевчук Любовь И.", 3, u"Шевчук Любови И."},
      // The patronymic first.
      {u"Бондарь Саша Ивановна", 2, u"Бондарь Саши Ивановны"},
      // Nothing tells the sex: the text comes back as given.
      {u"Бондарь И.О.", 2, u"Бондарь И.О."},
      {u"Ким И.", 3, u"Ким И."},
      {u"Шевчук Саша", 2, u"Шевчук Саша"},
  };
  CheckNames(rows, -1);
  // A given sex still decides.
  CheckNames({{u"И.И. Иванова", 2, u"И.И. Ивановой"}}, 0);
  // With the male flag given, the same "Бондарь И.О." that FSAS left unchanged declines as a
  // man's.
  CheckNames({{u"Бондарь И.О.", 2, u"Бондаря И.О."}}, 1);
}

TEST_P(Norms, ApostropheKeepsTheCapital) {
  // After an apostrophe the next letter is capitalised even when the whole name was typed in lower
  // case (д'артаньян gives Д'Артаньяном); the typographic apostrophe U+2019 is kept as written and
  // treated the same way.
  const Row rows[] = {
      {u"Д'Артаньян Шарль", 2, u"Д'Артаньяна Шарля"},
      {u"д'артаньян", 5, u"Д'Артаньяном"},
      {u"О'Нил Юджин", 3, u"О'Нилу Юджину"},
      {u"О\u2019Нил", 2, u"О\u2019Нила"},
  };
  CheckNames(rows, 1);
}

namespace {

// Ten-thousandths of a unit, as the interface passes money.
constexpr int64_t Money(int64_t units, int64_t cents = 0) {
  // Converts whole units and hundredths to the interface's ten-thousandths: Money(1000, 50) is
  // 1000 times 10000 plus 50 times 100, that is 10 005 000, and Money(21, 1) is 210 100, which the
  // expected text writes as 21 and 01.
  return units * 10000 + cents * 100;
}

std::string Amount(int64_t value, const char16_t* iso, int caseNo) {
  // Calls DeclCurrency through dlsym with the amount, the ISO code and the case, plus one fixed
  // last argument shared by every row; a nonzero status fails the row and the text is still
  // returned for comparison.
  Result r = CallText(Fn<decltype(&::DeclCurrency)>("DeclCurrency"), value, iso,
                      caseNo, uint8_t(3));
  EXPECT_EQ(r.code, 0);
  return U8(r.text);
}

std::string Numeral(const char16_t* words, int caseNo) {
  // The same pattern for DeclNumeral, which takes a number already written in words, the case and
  // fixed trailing arguments.
  Result r = CallText(Fn<decltype(&::DeclNumeral)>("DeclNumeral"), words,
                      caseNo, int8_t(1), uint8_t(0), uint8_t(0));
  EXPECT_EQ(r.code, 0);
  return U8(r.text);
}

}  // namespace

// After тысяча, миллион, миллиард and ноль the currency noun stays in the genitive plural (рублей)
// whatever the case asked for, while the numerals and the minor unit follow it; where the last
// numeral word is another one, the noun takes the case too (одному рублю, пятью рублями). Every
// row writes the minor part with two digits (00, 01, 50).
TEST_P(Norms, CountedNounAfterThousandsMillionsAndZero) {
  // The shipped currency catalogue too, when the dictionary is in use.
  if (GetParam()) {
    // The catalogue goes into the folder SetUp created and DEKLIN_DATA_DIR points the library
    // there; the variable is unset again below so later tests do not inherit it.
    fs::copy_file(fs::path(DEKLIN_DATA_DIR_SRC) / "Currency.txt",
                  folder_ / "Currency.txt",
                  fs::copy_options::overwrite_existing);
    ::setenv("DEKLIN_DATA_DIR", folder_.c_str(), 1);
  }
  struct C {
    int64_t value;
    const char16_t* iso;
    int caseNo;
    const char* expected;
  } cases[] = {
      {Money(1000), u"RUB", 3, "одной тысяче рублей 00 копейкам"},
      {Money(1000), u"RUB", 5, "одной тысячей рублей 00 копейками"},
      {Money(1000), u"RUB", 4, "одну тысячу рублей 00 копеек"},
      {Money(1000000), u"RUB", 5, "одним миллионом рублей 00 копейками"},
      {Money(2000), u"RUB", 6, "двух тысячах рублей 00 копейках"},
      {Money(5000000000), u"RUB", 3, "пяти миллиардам рублей 00 копейкам"},
      {Money(0), u"RUB", 5, "нолем рублей 00 копейками"},
      {Money(1000, 50), u"RUB", 3, "одной тысяче рублей 50 копейкам"},
      // Other numbers keep the case of the sentence.
      {Money(1001), u"RUB", 3, "одной тысяче одному рублю 00 копейкам"},
      {Money(1005), u"RUB", 5, "одной тысячей пятью рублями 00 копейками"},
      {Money(21, 1), u"RUB", 5, "двадцатью одним рублем 01 копейкой"},
      {Money(2), u"EUR", 3, "двум евро 00 центам"},
      {Money(3000), u"EUR", 5, "тремя тысячами евро 00 центами"},
  };
  // Each row is tagged with the raw amount and the case, so a failure points at its row.
  for (const C& c : cases)
    EXPECT_EQ(Amount(c.value, c.iso, c.caseNo), c.expected)
        << c.value << ", case " << c.caseNo;
  if (GetParam()) {
    // These currency names are asserted only with the catalogue present; the run without it leaves
    // them unchecked.
    EXPECT_EQ(Amount(Money(1000), u"CHF", 3),
              "одной тысяче швейцарских франков 00 сантимам");
    EXPECT_EQ(Amount(Money(3000), u"USD", 3),
              "трем тысячам долларов США 00 центам");
    EXPECT_EQ(Amount(Money(2), u"USD", 3), "двум долларам США 00 центам");
    ::unsetenv("DEKLIN_DATA_DIR");
  }

  // DeclNumeral declines a fractional phrase word by word: ноль becomes нолем or нолю while целых
  // stays, пять десятых follows the case, and after две the word целых itself becomes целыми.
  EXPECT_EQ(Numeral(u"ноль целых и пять десятых", 5),
            "нолем целых и пятью десятыми");
  EXPECT_EQ(Numeral(u"ноль целых и пять десятых", 3),
            "нолю целых и пяти десятым");
  EXPECT_EQ(Numeral(u"две целых и пять десятых", 5),
            "двумя целыми и пятью десятыми");
  EXPECT_EQ(Numeral(u"одна тысяча", 3), "одной тысяче");
}

namespace {

// Either text may be empty; which one is empty selects the entry point in CheckPosts.
struct PostRow {
  const char16_t* post;    // empty: an office alone
  const char16_t* office;  // empty: a post alone
  int caseNo;
  const char16_t* expected;
};

// Looks up the three entry points on each call. An empty office sends the post alone to
// GetAppointmentDeklin, an empty post sends the office to GetOfficeDeklin, and both filled go to
// GetFullAppointmentDeklin, whose result the rows expect as post and office joined by a blank. If
// both are empty the post function is called.
void CheckPosts(std::initializer_list<PostRow> rows) {
  const auto post =
      Fn<decltype(&::GetAppointmentDeklin)>("GetAppointmentDeklin");
  const auto office = Fn<decltype(&::GetOfficeDeklin)>("GetOfficeDeklin");
  const auto full =
      Fn<decltype(&::GetFullAppointmentDeklin)>("GetFullAppointmentDeklin");
  for (const PostRow& c : rows) {
    // The views serve only to test for emptiness; the original pointers are passed on.
    const std::u16string_view p(c.post), o(c.office);
    Result r = o.empty()   ? CallText(post, c.post, c.caseNo)
               : p.empty() ? CallText(office, c.office, c.caseNo)
                           : CallText(full, c.post, c.office, c.caseNo);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(U8(r.text), U8(c.expected))
        << U8(c.post) << " | " << U8(c.office) << ", case " << c.caseNo;
  }
}

}  // namespace

TEST_P(Norms, QuotedNamesAndPrepositionalPhrasesStayAsWritten) {
  // Text in «» or straight quotes and abbreviations such as ПАО, ООО and УФССП stay as written,
  // while a common noun before the quotes declines (завод gives завода, акционерное общество gives
  // акционерным обществом). A phrase after по stays; only the head word before it changes.
  CheckPosts({
      {u"", u"ПАО «Сбербанк России»", 2, u"ПАО «Сбербанк России»"},
      {u"", u"ПАО «Сбербанк России»", 5, u"ПАО «Сбербанк России»"},
      {u"", u"ООО \"Ромашка\"", 3, u"ООО \"Ромашка\""},
      {u"", u"ГБУЗ «Городская больница № 1»", 6,
       u"ГБУЗ «Городская больница № 1»"},
      {u"", u"завод «Красный пролетарий»", 2, u"завода «Красный пролетарий»"},
      {u"", u"акционерное общество «Газпром»", 5,
       u"акционерным обществом «Газпром»"},
      {u"", u"УФССП России по Новосибирской области", 2,
       u"УФССП России по Новосибирской области"},
      {u"", u"управление по делам молодежи", 3,
       u"управлению по делам молодежи"},
      {u"генеральный директор", u"ООО «Ромашка»", 2,
       u"генерального директора ООО «Ромашка»"},
      {u"директор", u"МУП «Водоканал»", 5, u"директором МУП «Водоканал»"},
      {u"директор", u"ФГУП «Почта России»", 3,
       u"директору ФГУП «Почта России»"},
      {u"начальник", u"отдел по работе с обращениями", 2,
       u"начальника отдела по работе с обращениями"},
  });
}

TEST_P(Norms, PostsThatGovernTheInstrumental) {
  // These posts govern the instrumental: a separate office is put into it even for case 1
  // (управляющий with филиал gives управляющий филиалом), and a post that already contains the
  // instrumental word declines only its head.
  CheckPosts({
      {u"управляющий", u"филиал", 1, u"управляющий филиалом"},
      {u"управляющий", u"филиал", 2, u"управляющего филиалом"},
      {u"управляющая", u"отделение банка", 3, u"управляющей отделением банка"},
      {u"управляющий филиалом", u"", 5, u"управляющим филиалом"},
      {u"командующий", u"округ", 2, u"командующего округом"},
      {u"заведующий", u"отдел кадров", 2, u"заведующего отделом кадров"},
  });
}

TEST_P(Norms, ProperNamesOfOfficesKeepTheirCapitals) {
  // Offices that are proper names keep their capitals after declining, while a common noun such as
  // Отдел or Юридический отдел is written in lower case. The dictionary run adds names that only
  // except.dic marks as proper.
  CheckPosts({
      {u"председатель", u"Арбитражный суд города Москвы", 2,
       u"председателя Арбитражного суда города Москвы"},
      {u"начальник", u"Управление Росреестра по Новосибирской области", 2,
       u"начальника Управления Росреестра по Новосибирской области"},
      {u"начальник", u"Отдел МВД России по району Хамовники", 3,
       u"начальнику Отдела МВД России по району Хамовники"},
      // A common noun still starts with a small letter, also before the
      // name of its organisation.
      {u"главный специалист", u"Отдел кадров", 3,
       u"главному специалисту отдела кадров"},
      {u"начальник", u"Отдел кадров ООО «Ромашка»", 2,
       u"начальника отдела кадров ООО «Ромашка»"},
      {u"начальник", u"Юридический отдел АО «Газ»", 5,
       u"начальником юридического отдела АО «Газ»"},
  });
  // Names that only the shipped dictionary knows as proper names.
  if (GetParam())
    CheckPosts({
        {u"председатель", u"Суд по интеллектуальным правам", 2,
         u"председателя Суда по интеллектуальным правам"},
        {u"председатель", u"Девятый арбитражный апелляционный суд", 2,
         u"председателя Девятого арбитражного апелляционного суда"},
        {u"прокурор", u"Прокуратура района", 3,
         u"прокурору Прокуратуры района"},
        {u"руководитель", u"Управление делами", 2,
         u"руководителя Управления делами"},
    });
}

TEST_P(Norms, PostsTypedInCapitals) {
  // Posts typed in capitals decline in capitals, and ГИБДД and the quoted name stay. Short
  // all-capital words are kept as abbreviations, so ГУ МВД and УФССП come back unchanged.
  CheckPosts({
      {u"ГЕНЕРАЛЬНЫЙ ДИРЕКТОР", u"", 2, u"ГЕНЕРАЛЬНОГО ДИРЕКТОРА"},
      {u"ГЕНЕРАЛЬНЫЙ ДИРЕКТОР", u"", 5, u"ГЕНЕРАЛЬНЫМ ДИРЕКТОРОМ"},
      {u"ГЛАВНЫЙ БУХГАЛТЕР", u"", 3, u"ГЛАВНОМУ БУХГАЛТЕРУ"},
      {u"НАЧАЛЬНИК ОТДЕЛА ГИБДД", u"", 2, u"НАЧАЛЬНИКА ОТДЕЛА ГИБДД"},
      {u"ДИРЕКТОР", u"ООО «РОМАШКА»", 3, u"ДИРЕКТОРУ ООО «РОМАШКА»"},
      {u"", u"ОТДЕЛ КАДРОВ", 6, u"ОТДЕЛЕ КАДРОВ"},
      // Short words in capitals are abbreviations.
      {u"", u"ГУ МВД", 2, u"ГУ МВД"},
      {u"", u"УФССП", 5, u"УФССП"},
  });
}

TEST_P(Norms, PersonsNameInsideAnOffice) {
  // A person's name after ИП or индивидуальный предприниматель declines with the phrase and keeps
  // its spacing of initials. The post глава with a separate office governs it in the genitive
  // (главе КФХ Петрова), while the same words given as one office put the name in the dative
  // (главе КФХ Петрову). A name after судьи, governed by that word, stays as written.
  CheckPosts({
      {u"", u"ИП Иванов И.И.", 2, u"ИП Иванова И.И."},
      {u"", u"ИП Иванов И.И.", 5, u"ИП Ивановым И.И."},
      {u"", u"ИП Петрова А. С.", 3, u"ИП Петровой А. С."},
      {u"", u"индивидуальный предприниматель Иванов И.И.", 2,
       u"индивидуального предпринимателя Иванова И.И."},
      {u"", u"ИП Сидоров Пётр Ильич", 5, u"ИП Сидоровым Петром Ильичом"},
      {u"", u"ИП Иванов И.И.", 1, u"ИП Иванов И.И."},
      {u"глава", u"КФХ Петров И.И.", 3, u"главе КФХ Петрова И.И."},
      {u"", u"глава КФХ Петров И.И.", 3, u"главе КФХ Петрову И.И."},
      // A name that the word before it governs stays as written.
      {u"помощник судьи Иванова И.И.", u"", 3, u"помощнику судьи Иванова И.И."},
      {u"помощник судьи Иванова И.И.", u"", 1, u"помощник судьи Иванова И.И."},
      {u"помощник судьи Петровой Анны Сергеевны", u"", 5,
       u"помощником судьи Петровой Анны Сергеевны"},
  });
}

TEST_P(Norms, FirstHalvesOfCompoundPosts) {
  // In hyphenated posts only the second half declines; the first half and a following genitive
  // such as полиции stay.
  CheckPosts({
      {u"генерал-майор", u"", 2, u"генерал-майора"},
      {u"генерал-лейтенант полиции", u"", 5, u"генерал-лейтенантом полиции"},
      {u"пресс-секретарь", u"", 3, u"пресс-секретарю"},
      {u"вице-президент", u"", 5, u"вице-президентом"},
      {u"штаб-сержант", u"", 2, u"штаб-сержанта"},
  });
}

TEST_P(Norms, TextAsItArrivesFromDocuments) {
  // The same table runs twice, with the sex given and with the sex found, so the cleanup of
  // spaces, marks, dashes and surrounding punctuation must hold on both paths; a woman's row then
  // checks it with the sex given as 0.
  const Row men[] = {
      // Space separators of every kind read as one blank.
      {u"Иванов\u00A0Иван\u00A0Иванович", 2, u"Иванова Ивана Ивановича"},
      {u"Иванов\u202FИван\u2002Иванович", 3, u"Иванову Ивану Ивановичу"},
      {u"Иванов\u00A0\u00A0 Иван\u3000Иванович", 5,
       u"Ивановым Иваном Ивановичем"},
      // Marks that have no place in a name are dropped.
      {u"\uFEFFИванов Иван Иванович", 2, u"Иванова Ивана Ивановича"},
      {u"Ива\u200Bнов Ив\u00ADан Иванович\u200D", 2,
       u"Иванова Ивана Ивановича"},
      // Dashes and blanks around a hyphen in a double last name.
      {u"Петров\u2013Водкин Кузьма Сергеевич", 2,
       u"Петрова-Водкина Кузьмы Сергеевича"},
      {u"Петров\u2014Водкин Кузьма Сергеевич", 5,
       u"Петровым-Водкиным Кузьмой Сергеевичем"},
      {u"Петров - Водкин Кузьма Сергеевич", 3,
       u"Петрову-Водкину Кузьме Сергеевичу"},
      {u"Петров -Водкин Кузьма Сергеевич", 2,
       u"Петрова-Водкина Кузьмы Сергеевича"},
      // Punctuation after the name stays in place.
      {u"Иванов Иван Иванович,", 2, u"Иванова Ивана Ивановича,"},
      {u"Иванов Иван Иванович.", 3, u"Иванову Ивану Ивановичу."},
      {u"Иванов И.И.,", 5, u"Ивановым И.И.,"},
      {u"Иванов И.", 2, u"Иванова И."},
      // Quotes and brackets around the name.
      {u"«Иванов Иван Иванович»", 2, u"«Иванова Ивана Ивановича»"},
      {u"\"Иванов Иван Иванович\"", 5, u"\"Ивановым Иваном Ивановичем\""},
      {u"(Иванов Иван Иванович)", 3, u"(Иванову Ивану Ивановичу)"},
      {u"(Иванов И.И.),", 2, u"(Иванова И.И.),"},
  };
  CheckNames(men, 1);
  CheckNames(men, -1);
  CheckNames(
      {{u"Петрова\u00A0Анна\u00A0Сергеевна.", 2, u"Петровой Анны Сергеевны."}},
      0);

  const auto& lib = Lib::Get();
  // GetDeklinID and Nominative clean their input the same way; quotes and a trailing comma survive
  // the reading back.
  EXPECT_EQ(lib.GetDeklinID(u"Иванова\u00A0Ивана\u00A0Ивановича"), 2);
  EXPECT_EQ(lib.GetDeklinID(u"«Ивановым Иваном Ивановичем»"), 5);
  EXPECT_EQ(U8(Nominative(u"«Иванова\u00A0Ивана Ивановича»,").text),
            U8(u"«Иванов Иван Иванович»,"));
  // GetFIODeklin takes the last name, first name and patronymic separately, each with its own
  // stray marks, then the male flag and the case, and returns them joined by blanks; GetIFDeklinFS
  // takes the first name before the last name and keeps the trailing comma.
  Result r = CallText(lib.GetFIODeklin, u"Петров\u2013Водкин", u"Кузьма\u00A0",
                      u"\uFEFFСергеевич", uint8_t(1), 2);
  EXPECT_EQ(U8(r.text), U8(u"Петрова-Водкина Кузьмы Сергеевича"));
  r = CallText(lib.GetIFDeklinFS, u"Иван\u00A0Петров,", uint8_t(1), 3);
  EXPECT_EQ(U8(r.text), U8(u"Ивану Петрову,"));

  // The post and office entry points clean their input too.
  CheckPosts({
      {u"главный\u00A0бухгалтер", u"", 2, u"главного бухгалтера"},
      {u"\uFEFFначальник", u"отдел\u202Fкадров", 3,
       u"начальнику отдела кадров"},
  });
}

// The build puts the shipped dictionary and currency catalogue next to the
// library with a configuration that names them, which the launcher uses when
// the machine has none of its own.
namespace {

std::string ReadAll(const fs::path& path) {
  // Reads the file as raw bytes; a missing or unreadable file yields an empty string, which the
  // notices test turns into a failed ASSERT.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The name lists compiled into the library come with their notices beside
// it: each licence whole, with the versions the list was made from.
TEST(NormsShippedNextToTheProgram, NoticesOfTheListOfNamesBesideTheLibrary) {
  // The notices file beside the built library must exist and match the copy in the source tree
  // byte for byte. The versions are then read from the header of firstnames.inc with a regex, and
  // each must appear in the notices on a line of its own.
  const std::string name = "DeklinUC-THIRD-PARTY-NOTICES.txt";
  const std::string notices =
      ReadAll(fs::path(DEKLIN_SO_PATH).parent_path() / name);
  ASSERT_FALSE(notices.empty()) << "no " << name << " beside the library";
  EXPECT_EQ(notices, ReadAll(fs::path(DEKLIN_SOURCE_DIR) / name));

  const std::string list =
      ReadAll(fs::path(DEKLIN_SOURCE_DIR) / "src" / "firstnames.inc");
  std::smatch versions;
  ASSERT_TRUE(std::regex_search(
      list, versions,
      std::regex(
          R"(russian_name (\S+) \(ISC\) and @faker-js/faker (\S+) \(MIT\))")));
  // The newline on both sides keeps a version from matching as part of a longer line.
  EXPECT_NE(notices.find("\nrussian_name " + versions[1].str() + "\n"),
            std::string::npos);
  EXPECT_NE(notices.find("\n@faker-js/faker " + versions[2].str() + "\n"),
            std::string::npos);

  // Each of these passages of the licence texts must appear somewhere in the notices.
  for (const char* whole : {
           "Copyright (c) Vadim Konchik",
           "OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.",
           "Faker - Copyright (c) 2022-2025",
           "faker.js was inspired by and has used data definitions from:",
           "Copyright (c) 2007-2010 Benjamin Curtis",
           "Copyright 2004-2005 by Jason Kohles",
       })
    EXPECT_NE(notices.find(whole), std::string::npos) << whole;
  // The MIT text twice: faker's and faker.js's.
  const std::string mitEnd =
      "WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.";
  // Searching again from one past the first match proves the closing sentence of the MIT text
  // occurs at least twice.
  const size_t first = notices.find(mitEnd);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(notices.find(mitEnd, first + 1), std::string::npos);
}

TEST(NormsShippedNextToTheProgram, ConfigurationBesideTheLibrary) {
  // Points both environment variables at the deklin folder built beside the library and requires
  // the reload to succeed; the library must then report the exceptions file and currency catalogue
  // from that folder, and decline the names that need the dictionary.
  const auto& lib = Lib::Get();
  ASSERT_NE(lib.UpdateExceptions, nullptr);
  const fs::path folder = fs::path(DEKLIN_SO_PATH).parent_path() / "deklin";
  ASSERT_TRUE(fs::exists(folder / "deklin.conf"));
  ASSERT_TRUE(fs::exists(folder / "Currency.txt"));
  ::setenv("DEKLIN_CONFIG", (folder / "deklin.conf").c_str(), 1);
  ::setenv("DEKLIN_DATA_DIR", folder.c_str(), 1);
  ASSERT_EQ(lib.UpdateExceptions(), 1);

  Result r = CallText(lib.GetExceptionsFileName);
  EXPECT_EQ(U8(r.text), (folder / "except.dic").string());
  r = CallText(lib.GetCurrencyFile);
  EXPECT_EQ(U8(r.text), (folder / "Currency.txt").string());
  // Forms that only the dictionary gets right.
  EXPECT_EQ(U8(FS(u"Дюма Александр", true, 3).text), U8(u"Дюма Александру"));
  EXPECT_EQ(U8(FS(u"Лапша Ольга Ивановна", false, 5).text),
            U8(u"Лапшой Ольгой Ивановной"));
  EXPECT_EQ(U8(FS(u"Чаплин Чарльз", true, 5).text), U8(u"Чаплином Чарльзом"));

  // The library remembers the file it read: hand it a private one and
  // remove that, so that it ends without a dictionary.
  ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  ::unsetenv("DEKLIN_DATA_DIR");
  // TempFolder gives a fresh folder, and the one-entry dictionary written there does not hold the
  // last name checked below.
  const fs::path own = TempFolder() / "except.dic";
  deklintest::WriteFile(own.string(), "[LastName]\nЪъъъ\n");
  ASSERT_NE(lib.SetDictionary, nullptr);
  // SetDictionary takes the path as UTF-16 and must return 1 for this file.
  ASSERT_EQ(lib.SetDictionary(deklintest::U16(own.string()).c_str()), 1);
  std::error_code ec;
  fs::remove_all(own.parent_path(), ec);
  // Reloads after the file has been deleted, so its status is not checked; the library must then
  // report an empty file name and decline Лапша by the general rules, Лапшей instead of the
  // dictionary's Лапшой.
  lib.UpdateExceptions();
  EXPECT_EQ(U8(CallText(lib.GetExceptionsFileName).text), "");
  EXPECT_EQ(U8(FS(u"Лапша Ольга Ивановна", false, 5).text),
            U8(u"Лапшей Ольгой Ивановной"));
}

namespace {

// The same layout as the nominative table of the other test file; caseNo is compared with
// GetDeklinID on the declined input.
struct NomRow {
  const char16_t* given;
  int caseNo;  // what GetDeklinID reports
  const char16_t* nominative;
};

// Unlike CheckNames, the status code is not checked here, only the nominative text and the
// detected case.
void CheckNominatives(std::initializer_list<NomRow> rows) {
  for (const NomRow& c : rows) {
    EXPECT_EQ(U8(Nominative(c.given).text), U8(c.nominative)) << U8(c.given);
    EXPECT_EQ(Lib::Get().GetDeklinID(c.given), c.caseNo) << U8(c.given);
  }
}

}  // namespace

TEST_P(Norms, NominativeOfIndeclinableForeignNames) {
  // Parts that never change stay in every case while the others read back: Церетели, Гиви, Мэри,
  // Али, Хосе and Гарсиа are unchanged, and the case comes from the patronymic or last name. Both
  // Шоты and Шота read back to Шота.
  CheckNominatives({
      {u"Церетели Зураба Константиновича", 2, u"Церетели Зураб Константинович"},
      {u"Церетели Гиви Ивановичу", 3, u"Церетели Гиви Иванович"},
      {u"Смит Мэри Ивановны", 2, u"Смит Мэри Ивановна"},
      {u"Смит Мэри Ивановне", 3, u"Смит Мэри Ивановна"},
      {u"Алиеву Али Ивановичу", 3, u"Алиев Али Иванович"},
      {u"Гарсиа Хосе Ивановичу", 3, u"Гарсиа Хосе Иванович"},
      {u"Гарсиа Хосе Ивановичем", 5, u"Гарсиа Хосе Иванович"},
      // Шота declines (Шоты Руставели); the form kept as written still
      // reads back.
      {u"Руставели Шоты Ивановича", 2, u"Руставели Шота Иванович"},
      {u"Руставели Шота Ивановича", 2, u"Руставели Шота Иванович"},
  });
}

TEST_P(Norms, NominativeOfFirstNamesByTheirEndings) {
  // First names read back by their ending: -е gives -а, -я or a consonant by name (Никите to
  // Никита, Илье to Илья, Павле to Павел with its vowel back, Игоре to Игорь), -и gives -ь for
  // women's names in -ь, names in -ия keep it, and each half of a double first name returns on its
  // own.
  CheckNominatives({
      // Men's names in -а/-я and -ль in the prepositional.
      {u"Петрове Никите Ивановиче", 6, u"Петров Никита Иванович"},
      {u"Петрове Илье Ивановиче", 6, u"Петров Илья Иванович"},
      {u"Петрове Кузьме Ивановиче", 6, u"Петров Кузьма Иванович"},
      {u"Петрове Павле Ивановиче", 6, u"Петров Павел Иванович"},
      {u"Петрове Михаиле Ивановиче", 6, u"Петров Михаил Иванович"},
      {u"Петрове Игоре Ивановиче", 6, u"Петров Игорь Иванович"},
      {u"Петрове Емельяне Ивановиче", 6, u"Петров Емельян Иванович"},
      // Women's names in -ь.
      {u"Петровой Рахили Ивановны", 2, u"Петрова Рахиль Ивановна"},
      {u"Петровой Любови Ивановны", 2, u"Петрова Любовь Ивановна"},
      {u"Петровой Рахилью Ивановной", 5, u"Петрова Рахиль Ивановна"},
      // A vowel before -я.
      {u"Петровой Майе Ивановне", 3, u"Петрова Майя Ивановна"},
      {u"Петровой Майи Ивановны", 2, u"Петрова Майя Ивановна"},
      {u"Петровой Марии Ивановны", 2, u"Петрова Мария Ивановна"},
      {u"Петровой Эмилии Ивановны", 2, u"Петрова Эмилия Ивановна"},
      {u"Петровой Агари Ивановны", 2, u"Петрова Агарь Ивановна"},
      {u"Петровой Анне Ивановне", 3, u"Петрова Анна Ивановна"},
      // Both halves of a double first name.
      {u"Петровой Анне-Марии Ивановне", 3, u"Петрова Анна-Мария Ивановна"},
      {u"Петрова Жан-Поля Ивановича", 2, u"Петров Жан-Поль Иванович"},
      {u"Петровым Жан-Полем Ивановичем", 5, u"Петров Жан-Поль Иванович"},
  });
}

TEST_P(Norms, NominativeOfTurkicNamesInEveryCase) {
  // Declines the Turkic names into each case with FS and reads them back with Nominative, which
  // must return the nominative unchanged. GetDeklinID on the man's forms must report the case
  // used, except that the accusative, identical to the genitive for a man, is reported as 2.
  for (int caseNo = 1; caseNo <= 6; ++caseNo) {
    Result m = FS(u"Алиев Рашид Мамед оглы", true, caseNo);
    EXPECT_EQ(U8(Nominative(m.text.c_str()).text),
              U8(u"Алиев Рашид Мамед оглы"))
        << U8(m.text);
    Result w = FS(u"Алиева Лейла Гейдар кызы", false, caseNo);
    EXPECT_EQ(U8(Nominative(w.text.c_str()).text),
              U8(u"Алиева Лейла Гейдар кызы"))
        << U8(w.text);
    EXPECT_EQ(Lib::Get().GetDeklinID(m.text.c_str()), caseNo == 4 ? 2 : caseNo)
        << U8(m.text);
  }
}

TEST_P(Norms, NominativeRestoresTheFleetingVowel) {
  // The fleeting е or о comes back in the nominative: Немца to Немец, Бойцу to Боец, Гудка to
  // Гудок.
  CheckNominatives({
      {u"Немца Ивана Петровича", 2, u"Немец Иван Петрович"},
      {u"Немцом Иваном Петровичем", 5, u"Немец Иван Петрович"},
      {u"Бойцу Ивану Петровичу", 3, u"Боец Иван Петрович"},
      {u"Песцом Иваном Петровичем", 5, u"Песец Иван Петрович"},
      {u"Гудка Ивана Петровича", 2, u"Гудок Иван Петрович"},
  });
}

TEST_P(Norms, NominativeRoundTripOfReviewedNames) {
  // Every case of these names comes back to the nominative.
  struct N {
    const char16_t* name;
    bool male;
  } names[] = {
      {u"Петров Никита Ильич", true},
      {u"Ленин Владимир Ильич", true},
      {u"Сидоров Фома Лукич", true},
      {u"Петрова Майя Ивановна", false},
      {u"Петрова Рахиль Ивановна", false},
      {u"Сидоров Эмиль Фомич", true},
      {u"Петров-Водкин Кузьма Сергеевич", true},
      {u"Немец Пётр Кузьмич", true},
  };
  // Each name is declined into cases 2 to 6 with FS and read back with Nominative; case 1 is not
  // part of the loop. The expected text is the input with ё turned to е, so the row with Пётр
  // expects Петр.
  for (const N& n : names)
    for (int caseNo = 2; caseNo <= 6; ++caseNo) {
      const Result d = FS(n.name, n.male, caseNo);
      std::u16string expected(n.name);
      // The nominative restores ё nowhere: Петра gives Петр.
      for (auto& c : expected)
        if (c == u'ё') c = u'е';
      EXPECT_EQ(U8(Nominative(d.text.c_str()).text), U8(expected))
          << U8(d.text);
    }
  // Захарии is also the prepositional of Захарий: only the other cases tell.
  CheckNominatives({
      {u"Сидорова Захарии Лукича", 2, u"Сидоров Захария Лукич"},
      {u"Сидорову Захарии Лукичу", 3, u"Сидоров Захария Лукич"},
      {u"Сидоровым Захарией Лукичом", 5, u"Сидоров Захария Лукич"},
  });
}

TEST_P(Norms, SexOfTheLastNameWithInitialsOrAFirstNameOnly) {
  // With the sex left to FSAS, an adjectival last name tells a man (Горький, Лановой, Толстой)
  // even beside initials, and in a double last name the half with a sexed ending decides. A last
  // name in a consonant declines only beside a man's first name; -ых last names stay, and two
  // short foreign words stay as given.
  const Row rows[] = {
      // Adjectival men's names.
      {u"Горький А.М.", 3, u"Горькому А.М."},
      {u"Лановой В.С.", 2, u"Ланового В.С."},
      {u"Белый А.Б.", 5, u"Белым А.Б."},
      {u"Толстой Л.Н.", 6, u"Толстом Л.Н."},
      {u"Крайний Петр", 3, u"Крайнему Петру"},
      // A double name: the half that tells.
      {u"Новиков-Прибой А.С.", 3, u"Новикову-Прибою А.С."},
      {u"Новиков-Прибой Алексей", 5, u"Новиковым-Прибоем Алексеем"},
      {u"Петрова-Водкина А.С.", 2, u"Петровой-Водкиной А.С."},
      // A last name in a consonant with a man's first name declines...
      {u"Браун Олег", 3, u"Брауну Олегу"},
      {u"Хан Игорь", 3, u"Хану Игорю"},
      {u"Пак Олег", 5, u"Паком Олегом"},
      {u"Браун Олег Петрович", 2, u"Брауна Олега Петровича"},
      // ...and stays with a woman's.
      {u"Браун Ольга", 3, u"Браун Ольге"},
      {u"Ким Ирина", 5, u"Ким Ириной"},
      {u"Браун Ольга Петровна", 2, u"Браун Ольги Петровны"},
      // Russian last names in -ых never make a short foreign name.
      {u"Белых Лев", 3, u"Белых Льву"},
      // Short foreign names stay as they were.
      {u"Ли Сяо", 2, u"Ли Сяо"},
      {u"Ким Чен", 3, u"Ким Чен"},
  };
  CheckNames(rows, -1);
}

TEST_P(Norms, BracketedPartOfANameIsKept) {
  // A part in brackets, before or after the name or inside quotes, is carried over unchanged while
  // the rest declines; Nominative and GetDeklinID read the declined form through it.
  const Row rows[] = {
      {u"Иванов (Сидоров) Петр Олегович", 2,
       u"Иванова (Сидоров) Петра Олеговича"},
      {u"Иванов (Сидоров) Петр Олегович", 5,
       u"Ивановым (Сидоров) Петром Олеговичем"},
      {u"Иванова (Петрова) Анна Олеговна", 3,
       u"Ивановой (Петрова) Анне Олеговне"},
      {u"Иванов (Сидоров) П.О.", 3, u"Иванову (Сидоров) П.О."},
      // After the name, and inside quotes.
      {u"Иванов И.И. (Сидоров)", 3, u"Иванову И.И. (Сидоров)"},
      {u"Иванов Петр (Сидоров)", 5, u"Ивановым Петром (Сидоров)"},
      {u"«Иванов (Сидоров) Петр»", 2, u"«Иванова (Сидоров) Петра»"},
  };
  CheckNames(rows, -1);
  EXPECT_EQ(U8(FS(u"Иванов (Сидоров) Петр Олегович", true, 3).text),
            U8(u"Иванову (Сидоров) Петру Олеговичу"));
  EXPECT_EQ(U8(Nominative(u"Иванову (Сидоров) Петру Олеговичу").text),
            U8(u"Иванов (Сидоров) Петр Олегович"));
  EXPECT_EQ(Lib::Get().GetDeklinID(u"Иванову (Сидоров) Петру Олеговичу"), 3);
}

TEST_P(Norms, EveryApostropheKeepsTheCapital) {
  // The other apostrophe marks, U+2018, U+02BC and the backtick, are kept as written and
  // capitalise the following letter just as the plain apostrophe does.
  const Row rows[] = {
      {u"Д\u2018Артаньян Шарль", 2, u"Д\u2018Артаньяна Шарля"},
      {u"Д\u02BCАртаньян Шарль", 3, u"Д\u02BCАртаньяну Шарлю"},
      {u"Д`Артаньян Шарль", 5, u"Д`Артаньяном Шарлем"},
      {u"о\u02BCнил", 2, u"О\u02BCНила"},
      {u"д`артаньян", 6, u"Д`Артаньяне"},
  };
  CheckNames(rows, 1);
}

TEST_P(Norms, NominativeOfALastNameWithAFirstNameOnly) {
  // Two words only: a last name and first name in the same oblique case read back together, and a
  // consonant last name comes back as a man's or a woman's by the first name (Брауну Олегу against
  // Браун Ольге). Петровой Мари is taken as genitive with Мари unchanged.
  CheckNominatives({
      {u"Федорову Антону", 3, u"Федоров Антон"},
      {u"Федоровой Анне", 3, u"Федорова Анна"},
      {u"Федоровым Антоном", 5, u"Федоров Антон"},
      {u"Федоровой Анной", 5, u"Федорова Анна"},
      {u"Федоров Антон", 1, u"Федоров Антон"},
      {u"Брауну Олегу", 3, u"Браун Олег"},
      {u"Браун Ольге", 3, u"Браун Ольга"},
      {u"Хану Игорю", 3, u"Хан Игорь"},
      {u"Петровой Мари", 2, u"Петрова Мари"},
  });
}

TEST_P(Norms, NominativeOfTurkicNamesInObliqueCases) {
  // With a Turkic patronymic the first name gives the case, and where it ends in a consonant and
  // stays (Айгюн) the last name decides, so Алиевой gives 2 and Алиева gives 1.
  CheckNominatives({
      {u"Гулиевым Теймуром Эльдар оглы", 5, u"Гулиев Теймур Эльдар оглы"},
      {u"Гулиеву Теймуру Эльдар оглы", 3, u"Гулиев Теймур Эльдар оглы"},
      {u"Гулиеве Теймуре Эльдар оглы", 6, u"Гулиев Теймур Эльдар оглы"},
      // A woman's first name in a consonant: the last name tells the case.
      {u"Алиевой Айгюн Гейдар кызы", 2, u"Алиева Айгюн Гейдар кызы"},
      {u"Алиева Айгюн Гейдар кызы", 1, u"Алиева Айгюн Гейдар кызы"},
  });
}

TEST_P(Norms, NominativeOfMensNamesInAAndOfIndeclinableNames) {
  // Men's names in -а read back from -е with or without a patronymic (Абдулле to Абдулла, in cases
  // 3 and 6 alike), and Мари stays in every case.
  CheckNominatives({
      {u"Ибрагимове Абдулле", 6, u"Ибрагимов Абдулла"},
      {u"Ибрагимову Абдулле", 3, u"Ибрагимов Абдулла"},
      {u"Ибрагимове Абдулле Рашидовиче", 6, u"Ибрагимов Абдулла Рашидович"},
      {u"Ибрагимовым Абдуллой Рашидовичем", 5, u"Ибрагимов Абдулла Рашидович"},
      {u"Петровой Мари Ивановне", 3, u"Петрова Мари Ивановна"},
      {u"Петровой Мари Ивановной", 5, u"Петрова Мари Ивановна"},
  });
  // Абдулла is a man's name wherever it stands.
  CheckNames({{u"Ибрагимов Абдулла", 3, u"Ибрагимову Абдулле"}}, -1);
}

TEST_P(Norms, NominativeRestoresFleetingE) {
  // Fleeting е in -ек: Мотыльку reads back as Мотылек and Игорьку as Игорек.
  CheckNominatives({
      {u"Мотыльку Ивану", 3, u"Мотылек Иван"},
      {u"Мотыльком Иваном Петровичем", 5, u"Мотылек Иван Петрович"},
      {u"Мотылька Ивана Петровича", 2, u"Мотылек Иван Петрович"},
      {u"Петрову Игорьку Ивановичу", 3, u"Петров Игорек Иванович"},
      {u"Петровым Игорьком", 5, u"Петров Игорек"},
  });
  // The other direction: the nominative Мотылек must drop its е in the genitive and instrumental.
  const Row rows[] = {
      {u"Мотылек Иван", 2, u"Мотылька Ивана"},
      {u"Мотылек Иван", 5, u"Мотыльком Иваном"},
  };
  CheckNames(rows, 1);
}

TEST_P(Norms, InitialsComeBackAsWritten) {
  // Initials read back exactly as written, blanks between them included, unlike the declined
  // forms, which write them unspaced after the last name.
  CheckNominatives({
      {u"Иванову Р.О.", 3, u"Иванов Р.О."},
      {u"Иванову Р. О.", 3, u"Иванов Р. О."},
      {u"Ивановым Р.О.", 5, u"Иванов Р.О."},
      {u"Петровой А.С.", 2, u"Петрова А.С."},
      {u"Горькому А.М.", 3, u"Горький А.М."},
      {u"Ланового В.С.", 2, u"Лановой В.С."},
      {u"Новикову-Прибою А.С.", 3, u"Новиков-Прибой А.С."},
      // A last name that tells no sex: as given, initials unspaced.
      {u"Зозули Ю.В.", 0, u"Зозули Ю.В."},
  });
}

TEST_P(Norms, TatarNamesDiminutivesAndPii) {
  // Listed Tatar names in -ия take -ие in the dative and prepositional (Зульфие), other names in
  // -ия take -ии (Марии, Софии, Лилии). The men's rows cover diminutives dropping the vowel
  // (Игорька, Саньку), Марек keeping it, and Пий giving Пие against Василий giving Василии.
  const Row women[] = {
      {u"Галиева Зульфия Ринатовна", 3, u"Галиевой Зульфие Ринатовне"},
      {u"Галиева Альфия Ринатовна", 6, u"Галиевой Альфие Ринатовне"},
      {u"Галиева Рамзия", 3, u"Галиевой Рамзие"},
      // Stressed before -ия: -ии.
      {u"Петрова Мария Ивановна", 3, u"Петровой Марии Ивановне"},
      {u"Петрова София Ивановна", 6, u"Петровой Софии Ивановне"},
      {u"Петрова Лилия", 3, u"Петровой Лилии"},
  };
  CheckNames(women, 0);
  const Row men[] = {
      {u"Петров Игорек", 2, u"Петрова Игорька"},
      {u"Петров Игорек", 5, u"Петровым Игорьком"},
      {u"Петров Санёк", 3, u"Петрову Саньку"},
      // Of two syllables it keeps its vowel.
      {u"Петров Марек", 2, u"Петрова Марека"},
      {u"Петров Пий", 6, u"Петрове Пие"},
      {u"Петров Василий", 6, u"Петрове Василии"},
  };
  CheckNames(men, 1);
  CheckNominatives({
      {u"Галиевой Зульфие Ринатовне", 3, u"Галиева Зульфия Ринатовна"},
      {u"Петрове Пие Ивановиче", 6, u"Петров Пий Иванович"},
  });
}

// -бек is a root and foreign -ек keeps its vowel; only the listed Russian
// diminutives in -ёк/-ек drop it. Read back to the same nominative.
TEST_P(Norms, NamesInEkKeepTheirVowel) {
  // Names in -бек and foreign names in -ек keep the е (Алибека, Гашека, Абхишеку), while the
  // listed diminutives drop it (Игорька, Витьку); the reverse rows below must return to the same
  // nominative.
  const Row men[] = {
      {u"Иванов Алибек Петрович", 2, u"Иванова Алибека Петровича"},
      {u"Иванов Асланбек", 5, u"Ивановым Асланбеком"},
      {u"Каримов Улугбек", 3, u"Каримову Улугбеку"},
      {u"Шарма Абхишек", 3, u"Шарме Абхишеку"},
      {u"Новачек Иржи", 2, u"Новачека Иржи"},
      {u"Томашек Ян", 5, u"Томашеком Яном"},
      {u"Гашек Ярослав", 2, u"Гашека Ярослава"},
      {u"Чапек Карел", 3, u"Чапеку Карелу"},
      {u"Петров Игорёк", 2, u"Петрова Игорька"},
      {u"Петров Витёк", 3, u"Петрову Витьку"},
      {u"Мотылек Иван", 6, u"Мотыльке Иване"},
  };
  CheckNames(men, 1);
  // A first name before the last name behaves the same.
  CheckNames({{u"Асланбек Иванов", 2, u"Асланбека Иванова"}}, -1);
  CheckNominatives({
      {u"Иванова Алибека Петровича", 2, u"Иванов Алибек Петрович"},
      {u"Иванову Асланбеку", 3, u"Иванов Асланбек"},
      {u"Ивановым Асланбеком", 5, u"Иванов Асланбек"},
      {u"Новачеку Иржи Петровичу", 3, u"Новачек Иржи Петрович"},
      {u"Петрову Игорьку Ивановичу", 3, u"Петров Игорек Иванович"},
  });
}

// End-stressed Tatar and Bashkir names take -ие; every other name in -ия -ии.
TEST_P(Norms, WomensNamesInIya) {
  // Гортензия and Алойзия take -ии in both the dative and the prepositional; Зульфия, Алия,
  // Гульфия and Сания take -ие, and the reverse rows read both kinds back to -ия.
  const Row women[] = {
      {u"Иванова Гортензия Петровна", 3, u"Ивановой Гортензии Петровне"},
      {u"Иванова Гортензия Петровна", 6, u"Ивановой Гортензии Петровне"},
      {u"Иванова Алойзия", 3, u"Ивановой Алойзии"},
      {u"Галиева Зульфия Ринатовна", 6, u"Галиевой Зульфие Ринатовне"},
      {u"Галиева Алия Ринатовна", 3, u"Галиевой Алие Ринатовне"},
      {u"Галиева Гульфия", 3, u"Галиевой Гульфие"},
      {u"Галиева Сания", 6, u"Галиевой Сание"},
  };
  CheckNames(women, 0);
  CheckNominatives({
      {u"Ивановой Гортензии Петровне", 3, u"Иванова Гортензия Петровна"},
      {u"Галиевой Алие Ринатовне", 3, u"Галиева Алия Ринатовна"},
  });
}

// After a stressed last syllable the instrumental is -ом.
TEST_P(Norms, StressedEndingInTheInstrumental) {
  // Кумач and Ткач take -ом, also as the second half of a double last name, while Рабинович keeps
  // -ем; the double name reads back from its instrumental.
  const Row men[] = {
      {u"Лебедев-Кумач Василий Иванович", 5,
       u"Лебедевым-Кумачом Василием Ивановичем"},
      {u"Лебедев-Кумач Василий Иванович", 2,
       u"Лебедева-Кумача Василия Ивановича"},
      {u"Ткач Иван", 5, u"Ткачом Иваном"},
      {u"Рабинович Иван", 5, u"Рабиновичем Иваном"},
  };
  CheckNames(men, 1);
  CheckNominatives({{u"Лебедевым-Кумачом Василием Ивановичем", 5,
                     u"Лебедев-Кумач Василий Иванович"}});
}

// угли, кизи, гызы and оглу are kept, in lower case, and read as оглы/кызы.
TEST_P(Norms, EveryTurkicParticleIsKept) {
  // The particles stay in every case and come back in lower case even when typed with a capital
  // (Угли gives угли), and the father's name before them stays too. Короглу is one word, so it is
  // treated as a last name and stays while the rest declines.
  const Row rows[] = {
      {u"Рахимов Бобур Алишер угли", 1, u"Рахимов Бобур Алишер угли"},
      {u"Рахимов Бобур Алишер угли", 2, u"Рахимова Бобура Алишер угли"},
      {u"Рахимов Бобур Алишер Угли", 5, u"Рахимовым Бобуром Алишер угли"},
      {u"Рахимова Дилноза Алишер кизи", 3, u"Рахимовой Дилнозе Алишер кизи"},
      {u"Алиева Айнур Вагиф гызы", 2, u"Алиевой Айнур Вагиф гызы"},
      {u"Гасанов Эльчин Вагиф оглу", 6, u"Гасанове Эльчине Вагиф оглу"},
      // A last name that merely ends in those letters is a name of its own.
      {u"Короглу Эльчин Вагифович", 2, u"Короглу Эльчина Вагифовича"},
  };
  CheckNames(rows, -1);
  CheckNominatives({
      {u"Рахимову Бобуру Алишер угли", 3, u"Рахимов Бобур Алишер угли"},
      {u"Рахимовой Дилнозой Алишер кизи", 5, u"Рахимова Дилноза Алишер кизи"},
      {u"Мамедовым Али Тофик оглы", 5, u"Мамедов Али Тофик оглы"},
      {u"Мамедову Али Тофик оглы", 3, u"Мамедов Али Тофик оглы"},
  });
  // GetSex reads the sex from a father's name with its particle: 1 for угли, 0 for гызы.
  EXPECT_EQ(Lib::Get().GetSex(u"Алишер угли"), 1);
  EXPECT_EQ(Lib::Get().GetSex(u"Вагиф гызы"), 0);
}

// Men's names in -ль tell their sex without a patronymic; women's are listed.
TEST_P(Norms, MensNamesInSoftL) {
  // Without a patronymic, men's names in -ль decline as men's and the last name with them (Коху
  // Рамилю, Тена Марселя); listed women's names in -ль leave Ким unchanged and decline as women's
  // (Асели, Айгулью).
  const Row rows[] = {
      {u"Кох Рамиль", 3, u"Коху Рамилю"},
      {u"Кох Рамиль", 5, u"Кохом Рамилем"},
      {u"Тен Марсель", 2, u"Тена Марселя"},
      {u"Шмидт Шарль", 3, u"Шмидту Шарлю"},
      {u"Ким Асель", 3, u"Ким Асели"},
      {u"Ким Айгуль", 5, u"Ким Айгулью"},
  };
  CheckNames(rows, -1);
  CheckNominatives({
      {u"Коху Рамилю", 3, u"Кох Рамиль"},
      {u"Ким Айгулью", 5, u"Ким Айгуль"},
  });
}

// A last name in quotes declines inside them; ибн stays lower case.
TEST_P(Norms, QuotedLastNamesAndIbn) {
  // A last name in quotes of its own declines inside them, and quotes around the whole name
  // enclose the declined name. Ибн in the middle of a name is written in lower case, while at the
  // start it keeps its capital and the name after it declines.
  const Row rows[] = {
      {u"«Романов» Глеб Олегович", 2, u"«Романова» Глеба Олеговича"},
      {u"«Романов» Глеб Олегович", 5, u"«Романовым» Глебом Олеговичем"},
      {u"«Романов Глеб Олегович»", 3, u"«Романову Глебу Олеговичу»"},
      {u"Ибн Сина", 2, u"Ибн Сины"},
      {u"Ибн Сина", 5, u"Ибн Синой"},
      {u"Абу Али Ибн Сина", 1, u"Абу Али ибн Сина"},
  };
  CheckNames(rows, 1);
  CheckNames({{u"\"Петрова\" Анна Олеговна", 3, u"\"Петровой\" Анне Олеговне"}},
             0);
  CheckNominatives(
      {{u"«Романова» Глеба Олеговича", 2, u"«Романов» Глеб Олегович"}});
}

// Back to the nominative: names in -а with a patronymic, women's names in -ь,
// indeclinable names and the fleeting о.
TEST_P(Norms, BackToTheNominative) {
  // Readbacks of men's names in -а from -е (Хамзе to Хамза, Исе to Иса), women's names in -ль from
  // -и (Асели to Асель), names that never change (Этери, Алсу, Андре, Джузеппе) and the fleeting о
  // (Волчку to Волчок). Марку reads back as Марк and Омелька as Омельк, with no vowel inserted.
  CheckNominatives({
      {u"Алиеве Хамзе Магомедовиче", 6, u"Алиев Хамза Магомедович"},
      {u"Алиеве Исе Магомедовиче", 6, u"Алиев Иса Магомедович"},
      {u"Алиеве Мусе Магомедовиче", 6, u"Алиев Муса Магомедович"},
      {u"Алиеве Мирзе Магомедовиче", 6, u"Алиев Мирза Магомедович"},
      {u"Ивановой Асели Маратовны", 2, u"Иванова Асель Маратовна"},
      {u"Ивановой Айгули Маратовне", 3, u"Иванова Айгуль Маратовна"},
      {u"Ивановой Этери Петровне", 3, u"Иванова Этери Петровна"},
      {u"Ивановой Алсу Петровне", 3, u"Иванова Алсу Петровна"},
      {u"Иванове Андре Петровиче", 6, u"Иванов Андре Петрович"},
      {u"Иванову Джузеппе Петровичу", 3, u"Иванов Джузеппе Петрович"},
      {u"Волчку Ивану Петровичу", 3, u"Волчок Иван Петрович"},
      {u"Волчке Иване Петровиче", 6, u"Волчок Иван Петрович"},
      {u"Марку Ивану Петровичу", 3, u"Марк Иван Петрович"},
      {u"Омелька Ивана Петровича", 2, u"Омельк Иван Петрович"},
  });
}

// Every word fact of the library, one row per entry: the word declines as
// its list says, and a longer word that merely ends in a listed one is not
// listed (урок keeps its vowel, шнурок does not). Only an entry written as an
// ending (-гуль, -чечек) reaches longer words.
TEST_P(Norms, EveryListedNounKeepsOrDropsItsVowel) {
  // Each listed noun in -ец, -ел or -ок keeps its vowel in the genitive; the last five rows are
  // longer words that merely end in a listed one (шнурок, летописец), which the general rules
  // decline with the vowel dropped.
  CheckPosts({
      {u"чтец", u"", 2, u"чтеца"},
      {u"жрец", u"", 2, u"жреца"},
      {u"мудрец", u"", 2, u"мудреца"},
      {u"хитрец", u"", 2, u"хитреца"},
      {u"храбрец", u"", 2, u"храбреца"},
      {u"кузнец", u"", 2, u"кузнеца"},
      {u"льстец", u"", 2, u"льстеца"},
      {u"беглец", u"", 2, u"беглеца"},
      {u"чернец", u"", 2, u"чернеца"},
      {u"жнец", u"", 2, u"жнеца"},
      {u"швец", u"", 2, u"швеца"},
      {u"новосел", u"", 2, u"новосела"},
      {u"посел", u"", 2, u"посела"},
      {u"едок", u"", 2, u"едока"},
      {u"ездок", u"", 2, u"ездока"},
      {u"ходок", u"", 2, u"ходока"},
      {u"седок", u"", 2, u"седока"},
      {u"знаток", u"", 2, u"знатока"},
      {u"игрок", u"", 2, u"игрока"},
      {u"пророк", u"", 2, u"пророка"},
      {u"урок", u"", 2, u"урока"},
      {u"порок", u"", 2, u"порока"},
      {u"восток", u"", 2, u"востока"},
      {u"челнок", u"", 2, u"челнока"},
      // Longer words are not listed: the rules of their ending decide.
      {u"шнурок", u"", 2, u"шнурка"},
      {u"сурок", u"", 2, u"сурка"},
      {u"ледок", u"", 2, u"ледка"},
      {u"летописец", u"", 2, u"летописца"},
      {u"миротворец", u"", 2, u"миротворца"},
  });
  // Words that lose the vowel: -ол and -ел give -ла, -ец gives -ца, a vowel before -ец gives й
  // (боец to бойца), and л before -ец softens (жилец to жильца, стрелец to стрельца).
  CheckPosts({
      {u"посол", u"", 2, u"посла"},      {u"осел", u"", 2, u"осла"},
      {u"козел", u"", 2, u"козла"},      {u"орел", u"", 2, u"орла"},
      {u"котел", u"", 2, u"котла"},      {u"узел", u"", 2, u"узла"},
      {u"пепел", u"", 2, u"пепла"},      {u"дятел", u"", 2, u"дятла"},
      {u"гонец", u"", 2, u"гонца"},      {u"отец", u"", 2, u"отца"},
      {u"купец", u"", 2, u"купца"},      {u"певец", u"", 2, u"певца"},
      {u"боец", u"", 2, u"бойца"},       {u"продавец", u"", 2, u"продавца"},
      {u"молодец", u"", 2, u"молодца"},  {u"образец", u"", 2, u"образца"},
      {u"жилец", u"", 2, u"жильца"},     {u"делец", u"", 2, u"дельца"},
      {u"борец", u"", 2, u"борца"},      {u"ловец", u"", 2, u"ловца"},
      {u"пловец", u"", 2, u"пловца"},    {u"гребец", u"", 2, u"гребца"},
      {u"писец", u"", 2, u"писца"},      {u"творец", u"", 2, u"творца"},
      {u"глупец", u"", 2, u"глупца"},    {u"слепец", u"", 2, u"слепца"},
      {u"стрелец", u"", 2, u"стрельца"}, {u"резец", u"", 2, u"резца"},
      {u"истец", u"", 2, u"истца"},
  });
  // Listed diminutives in -ек put where a last name stands, with a man's first name beside them,
  // drop the е; Ковалек, which only ends in валек, keeps it in every case tried.
  const Row names[] = {
      {u"Игорек Иван", 2, u"Игорька Ивана"},
      {u"Санек Иван", 2, u"Санька Ивана"},
      {u"Витек Иван", 2, u"Витька Ивана"},
      {u"Мотылек Иван", 2, u"Мотылька Ивана"},
      {u"Огонек Иван", 2, u"Огонька Ивана"},
      {u"Паренек Иван", 2, u"Паренька Ивана"},
      {u"Денек Иван", 2, u"Денька Ивана"},
      {u"Пенек Иван", 2, u"Пенька Ивана"},
      {u"Конек Иван", 2, u"Конька Ивана"},
      {u"Стебелек Иван", 2, u"Стебелька Ивана"},
      {u"Уголек Иван", 2, u"Уголька Ивана"},
      {u"Ванек Иван", 2, u"Ванька Ивана"},
      {u"Васек Иван", 2, u"Васька Ивана"},
      {u"Василек Иван", 2, u"Василька Ивана"},
      {u"Виталек Иван", 2, u"Виталька Ивана"},
      {u"Женек Иван", 2, u"Женька Ивана"},
      {u"Олежек Иван", 2, u"Олежка Ивана"},
      {u"Олешек Иван", 2, u"Олешка Ивана"},
      {u"Катек Иван", 2, u"Катька Ивана"},
      {u"Натулек Иван", 2, u"Натулька Ивана"},
      {u"Натусек Иван", 2, u"Натуська Ивана"},
      {u"Валек Иван", 2, u"Валька Ивана"},
      // Ковалек is not валек.
      {u"Ковалек Петр Иванович", 2, u"Ковалека Петра Ивановича"},
      {u"Ковалек Петр Иванович", 5, u"Ковалеком Петром Ивановичем"},
  };
  CheckNames(names, -1);
}

TEST_P(Norms, EveryListedEndStressedIyaName) {
  // Every listed end-stressed name in -ия must take -ие in the dative; Наталия, whose ending
  // matches Алия, takes -ии.
  const Row rows[] = {
      {u"Галиева Зульфия", 3, u"Галиевой Зульфие"},
      {u"Галиева Алия", 3, u"Галиевой Алие"},
      {u"Галиева Альфия", 3, u"Галиевой Альфие"},
      {u"Галиева Гульфия", 3, u"Галиевой Гульфие"},
      {u"Галиева Рамзия", 3, u"Галиевой Рамзие"},
      {u"Галиева Фания", 3, u"Галиевой Фание"},
      {u"Галиева Сания", 3, u"Галиевой Сание"},
      {u"Галиева Рания", 3, u"Галиевой Рание"},
      {u"Галиева Закия", 3, u"Галиевой Закие"},
      {u"Галиева Гульсия", 3, u"Галиевой Гульсие"},
      {u"Галиева Рафия", 3, u"Галиевой Рафие"},
      {u"Галиева Шамсия", 3, u"Галиевой Шамсие"},
      {u"Галиева Васфия", 3, u"Галиевой Васфие"},
      {u"Галиева Нурия", 3, u"Галиевой Нурие"},
      {u"Галиева Фаузия", 3, u"Галиевой Фаузие"},
      {u"Галиева Рузия", 3, u"Галиевой Рузие"},
      {u"Галиева Фирдания", 3, u"Галиевой Фирдание"},
      {u"Галиева Разия", 3, u"Галиевой Разие"},
      {u"Галиева Кафия", 3, u"Галиевой Кафие"},
      {u"Галиева Хадия", 3, u"Галиевой Хадие"},
      {u"Галиева Суфия", 3, u"Галиевой Суфие"},
      {u"Галиева Гульназия", 3, u"Галиевой Гульназие"},
      {u"Галиева Асия", 3, u"Галиевой Асие"},
      {u"Галиева Галия", 3, u"Галиевой Галие"},
      {u"Галиева Мадхия", 3, u"Галиевой Мадхие"},
      {u"Галиева Наркия", 3, u"Галиевой Наркие"},
      {u"Галиева Таскирия", 3, u"Галиевой Таскирие"},
      {u"Галиева Зюльфия", 3, u"Галиевой Зюльфие"},
      {u"Галиева Зулфия", 3, u"Галиевой Зулфие"},
      {u"Галиева Зольфия", 3, u"Галиевой Зольфие"},
      {u"Галиева Зельфия", 3, u"Галиевой Зельфие"},
      {u"Галиева Гельфия", 3, u"Галиевой Гельфие"},
      {u"Галиева Гелфия", 3, u"Галиевой Гелфие"},
      {u"Галиева Гулфия", 3, u"Галиевой Гулфие"},
      {u"Галиева Алфия", 3, u"Галиевой Алфие"},
      {u"Галиева Асфия", 3, u"Галиевой Асфие"},
      {u"Галиева Вясьфия", 3, u"Галиевой Вясьфие"},
      {u"Галиева Лутфия", 3, u"Галиевой Лутфие"},
      {u"Галиева Лотфия", 3, u"Галиевой Лотфие"},
      {u"Галиева Кашфия", 3, u"Галиевой Кашфие"},
      {u"Галиева Магфия", 3, u"Галиевой Магфие"},
      {u"Галиева Марзия", 3, u"Галиевой Марзие"},
      {u"Галиева Фавзия", 3, u"Галиевой Фавзие"},
      {u"Галиева Фявзия", 3, u"Галиевой Фявзие"},
      {u"Галиева Февзия", 3, u"Галиевой Февзие"},
      {u"Галиева Гулзия", 3, u"Галиевой Гулзие"},
      {u"Галиева Гульзия", 3, u"Галиевой Гульзие"},
      {u"Галиева Нурзия", 3, u"Галиевой Нурзие"},
      {u"Галиева Файзия", 3, u"Галиевой Файзие"},
      {u"Галиева Фанзия", 3, u"Галиевой Фанзие"},
      {u"Галиева Фарзия", 3, u"Галиевой Фарзие"},
      {u"Галиева Ахметзия", 3, u"Галиевой Ахметзие"},
      {u"Галиева Минзия", 3, u"Галиевой Минзие"},
      {u"Галиева Ильзия", 3, u"Галиевой Ильзие"},
      {u"Галиева Эльфия", 3, u"Галиевой Эльфие"},
      // Наталия ends in the letters of Алия and is no listed name.
      {u"Галиева Наталия", 3, u"Галиевой Наталии"},
  };
  CheckNames(rows, -1);
}

TEST_P(Norms, EveryListedNameStressedOnTheLastSyllable) {
  // Listed names in -ач and -ич stressed on the last syllable take -ом in the instrumental. The
  // second table holds names stressed on the final -а, which stay whether the first name beside
  // them is a man's or a woman's.
  const Row stressed[] = {
      {u"Кумач Иван", 5, u"Кумачом Иваном"},
      {u"Калач Иван", 5, u"Калачом Иваном"},
      {u"Богач Иван", 5, u"Богачом Иваном"},
      {u"Силач Иван", 5, u"Силачом Иваном"},
      {u"Усач Иван", 5, u"Усачом Иваном"},
      {u"Бородач Иван", 5, u"Бородачом Иваном"},
      {u"Рогач Иван", 5, u"Рогачом Иваном"},
      {u"Лихач Иван", 5, u"Лихачом Иваном"},
      {u"Трепач Иван", 5, u"Трепачом Иваном"},
      {u"Ткач Иван", 5, u"Ткачом Иваном"},
      {u"Грач Иван", 5, u"Грачом Иваном"},
      {u"Скрипач Иван", 5, u"Скрипачом Иваном"},
      {u"Трубач Иван", 5, u"Трубачом Иваном"},
      {u"Москвич Иван", 5, u"Москвичом Иваном"},
      {u"Палач Иван", 5, u"Палачом Иваном"},
      {u"Пугач Иван", 5, u"Пугачом Иваном"},
      {u"Басмач Иван", 5, u"Басмачом Иваном"},
      {u"Врач Иван", 5, u"Врачом Иваном"},
      {u"Лебедев-Кумач Иван", 5, u"Лебедевым-Кумачом Иваном"},
  };
  CheckNames(stressed, -1);
  const Row french[] = {
      {u"Дюма Иван", 2, u"Дюма Ивана"}, {u"Петипа Иван", 2, u"Петипа Ивана"},
      {u"Дега Иван", 2, u"Дега Ивана"}, {u"Люка Иван", 2, u"Люка Ивана"},
      {u"Золя Иван", 2, u"Золя Ивана"}, {u"Бенуа Иван", 2, u"Бенуа Ивана"},
      {u"Труа Иван", 2, u"Труа Ивана"}, {u"Франсуа Иван", 2, u"Франсуа Ивана"},
      {u"Дюма Анна", 3, u"Дюма Анне"},  {u"Золя Анна", 5, u"Золя Анной"},
  };
  CheckNames(french, -1);
}

TEST_P(Norms, EveryListedFirstNameTellsItsSex) {
  // Men's rows pair each first name with Кох, which tells no sex, so Коха or Коху in the result
  // shows the name was read as a man's; women's rows pair it with Ким and expect Ким unchanged.
  // Names in -ль are checked in the dative, the other men's names in the genitive, and names that
  // never change expect only Кох to decline.
  const Row men[] = {
      {u"Кох Рамиль", 3, u"Коху Рамилю"},
      {u"Кох Марсель", 3, u"Коху Марселю"},
      {u"Кох Шарль", 3, u"Коху Шарлю"},
      {u"Кох Камиль", 3, u"Коху Камилю"},
      {u"Кох Наиль", 3, u"Коху Наилю"},
      {u"Кох Раиль", 3, u"Коху Раилю"},
      {u"Кох Эмиль", 3, u"Коху Эмилю"},
      {u"Кох Даниэль", 3, u"Коху Даниэлю"},
      {u"Кох Даниель", 3, u"Коху Даниелю"},
      {u"Кох Михаэль", 3, u"Коху Михаэлю"},
      {u"Кох Михаель", 3, u"Коху Михаелю"},
      {u"Кох Рафаэль", 3, u"Коху Рафаэлю"},
      {u"Кох Рафаель", 3, u"Коху Рафаелю"},
      {u"Кох Самуэль", 3, u"Коху Самуэлю"},
      {u"Кох Мануэль", 3, u"Коху Мануэлю"},
      {u"Кох Эммануэль", 3, u"Коху Эммануэлю"},
      {u"Кох Эмануэль", 3, u"Коху Эмануэлю"},
      {u"Кох Рауль", 3, u"Коху Раулю"},
      {u"Кох Пауль", 3, u"Коху Паулю"},
      {u"Кох Джамиль", 3, u"Коху Джамилю"},
      {u"Кох Жамиль", 3, u"Коху Жамилю"},
      {u"Кох Шамиль", 3, u"Коху Шамилю"},
      {u"Кох Халиль", 3, u"Коху Халилю"},
      {u"Кох Джалиль", 3, u"Коху Джалилю"},
      {u"Кох Абдель", 3, u"Коху Абделю"},
      {u"Кох Фазиль", 3, u"Коху Фазилю"},
      {u"Кох Адиль", 3, u"Коху Адилю"},
      {u"Кох Акиль", 3, u"Коху Акилю"},
      {u"Кох Нафиль", 3, u"Коху Нафилю"},
      {u"Кох Набиль", 3, u"Коху Набилю"},
      {u"Кох Рамзиль", 3, u"Коху Рамзилю"},
      {u"Кох Аксель", 3, u"Коху Акселю"},
      {u"Кох Лионель", 3, u"Коху Лионелю"},
      {u"Кох Мигель", 3, u"Коху Мигелю"},
      {u"Кох Анхель", 3, u"Коху Анхелю"},
      {u"Кох Абель", 3, u"Коху Абелю"},
      {u"Кох Жюль", 3, u"Коху Жюлю"},
      {u"Кох Гавриэль", 3, u"Коху Гавриэлю"},
      {u"Кох Ансель", 3, u"Коху Анселю"},
      {u"Кох Фаиль", 3, u"Коху Фаилю"},
      {u"Кох Михель", 3, u"Коху Михелю"},
      {u"Кох Исмаиль", 3, u"Коху Исмаилю"},
      // Men's names that the list of names gives as women's.
      {u"Кох Азад", 2, u"Коха Азада"},
      {u"Кох Азиз", 2, u"Коха Азиза"},
      {u"Кох Акрам", 2, u"Коха Акрама"},
      {u"Кох Алмаз", 2, u"Коха Алмаза"},
      {u"Кох Аман", 2, u"Коха Амана"},
      {u"Кох Амджад", 2, u"Коха Амджада"},
      {u"Кох Арен", 2, u"Коха Арена"},
      {u"Кох Армин", 2, u"Коха Армина"},
      {u"Кох Асет", 2, u"Коха Асета"},
      {u"Кох Ахат", 2, u"Коха Ахата"},
      {u"Кох Ашраф", 2, u"Коха Ашрафа"},
      {u"Кох Бадал", 2, u"Коха Бадала"},
      {u"Кох Байрам", 2, u"Коха Байрама"},
      {u"Кох Бакар", 2, u"Коха Бакара"},
      {u"Кох Бахруз", 2, u"Коха Бахруза"},
      {u"Кох Бурхан", 2, u"Коха Бурхана"},
      {u"Кох Гадир", 2, u"Коха Гадира"},
      {u"Кох Гумаюн", 2, u"Коха Гумаюна"},
      {u"Кох Давлат", 2, u"Коха Давлата"},
      {u"Кох Даниш", 2, u"Коха Даниша"},
      {u"Кох Джабран", 2, u"Коха Джабрана"},
      {u"Кох Джудас", 2, u"Коха Джудаса"},
      {u"Кох Джэксон", 2, u"Коха Джэксона"},
      {u"Кох Дин", 2, u"Коха Дина"},
      {u"Кох Дэкстер", 2, u"Коха Дэкстера"},
      {u"Кох Жан", 2, u"Коха Жана"},
      {u"Кох Жон", 2, u"Коха Жона"},
      {u"Кох Жюльен", 2, u"Коха Жюльена"},
      {u"Кох Зайн", 2, u"Коха Зайна"},
      {u"Кох Ильхам", 2, u"Коха Ильхама"},
      {u"Кох Иоганнес", 2, u"Коха Иоганнеса"},
      {u"Кох Иргаш", 2, u"Коха Иргаша"},
      {u"Кох Ирек", 2, u"Коха Ирека"},
      {u"Кох Иренеуш", 2, u"Коха Иренеуша"},
      {u"Кох Иринеус", 2, u"Коха Иринеуса"},
      {u"Кох Ихаб", 2, u"Коха Ихаба"},
      {u"Кох Калидас", 2, u"Коха Калидаса"},
      {u"Кох Камал", 2, u"Коха Камала"},
      {u"Кох Камран", 2, u"Коха Камрана"},
      {u"Кох Колин", 2, u"Коха Колина"},
      {u"Кох Кристос", 2, u"Коха Кристоса"},
      {u"Кох Куаныш", 2, u"Коха Куаныша"},
      {u"Кох Лоран", 2, u"Коха Лорана"},
      {u"Кох Люсьен", 2, u"Коха Люсьена"},
      {u"Кох Маруф", 2, u"Коха Маруфа"},
      {u"Кох Махаррам", 2, u"Коха Махаррама"},
      {u"Кох Мейрам", 2, u"Коха Мейрама"},
      {u"Кох Мехрожидин", 2, u"Коха Мехрожидина"},
      {u"Кох Муамар", 2, u"Коха Муамара"},
      {u"Кох Муаммар", 2, u"Коха Муаммара"},
      {u"Кох Муштаг", 2, u"Коха Муштага"},
      {u"Кох Навруз", 2, u"Коха Навруза"},
      {u"Кох Наврус", 2, u"Коха Навруса"},
      {u"Кох Нисар", 2, u"Коха Нисара"},
      {u"Кох Предслав", 2, u"Коха Предслава"},
      {u"Кох Райан", 2, u"Коха Райана"},
      {u"Кох Рахмат", 2, u"Коха Рахмата"},
      {u"Кох Рийад", 2, u"Коха Рийада"},
      {u"Кох Рифат", 2, u"Коха Рифата"},
      {u"Кох Самрат", 2, u"Коха Самрата"},
      {u"Кох Сарвар", 2, u"Коха Сарвара"},
      {u"Кох Саят", 2, u"Коха Саята"},
      {u"Кох Сахиб", 2, u"Коха Сахиба"},
      {u"Кох Серик", 2, u"Коха Серика"},
      {u"Кох Сигитас", 2, u"Коха Сигитаса"},
      {u"Кох Сигфрид", 2, u"Коха Сигфрида"},
      {u"Кох Соруш", 2, u"Коха Соруша"},
      {u"Кох Ураз", 2, u"Коха Ураза"},
      {u"Кох Учкун", 2, u"Коха Учкуна"},
      {u"Кох Фаршад", 2, u"Коха Фаршада"},
      {u"Кох Хамдан", 2, u"Коха Хамдана"},
      {u"Кох Ханох", 2, u"Коха Ханоха"},
      {u"Кох Хатим", 2, u"Коха Хатима"},
      {u"Кох Хикмат", 2, u"Коха Хикмата"},
      {u"Кох Хуан", 2, u"Коха Хуана"},
      {u"Кох Шараф", 2, u"Коха Шарафа"},
      {u"Кох Шон", 2, u"Коха Шона"},
      {u"Кох Шохрат", 2, u"Коха Шохрата"},
      {u"Кох Шухрат", 2, u"Коха Шухрата"},
      {u"Кох Эван", 2, u"Коха Эвана"},
      {u"Кох Элмурод", 2, u"Коха Элмурода"},
      {u"Кох Элнур", 2, u"Коха Элнура"},
      {u"Кох Юзбек", 2, u"Коха Юзбека"},
      {u"Кох Ярик", 2, u"Коха Ярика"},
      {u"Кох Утарбай", 2, u"Коха Утарбая"},
      {u"Кох Итай", 2, u"Коха Итая"},
      {u"Кох Тургай", 2, u"Коха Тургая"},
      {u"Кох Липатий", 2, u"Коха Липатия"},
      {u"Кох Конрой", 2, u"Коха Конроя"},
      {u"Кох Абдурасуль", 3, u"Коху Абдурасулю"},
      {u"Кох Абдюль", 3, u"Коху Абдюлю"},
      {u"Кох Акмаль", 3, u"Коху Акмалю"},
      {u"Кох Амиль", 3, u"Коху Амилю"},
      {u"Кох Аурель", 3, u"Коху Аурелю"},
      {u"Кох Вакиль", 3, u"Коху Вакилю"},
      {u"Кох Гадель", 3, u"Коху Гаделю"},
      {u"Кох Еммануэль", 3, u"Коху Еммануэлю"},
      {u"Кох Емануель", 3, u"Коху Емануелю"},
      {u"Кох Камаль", 3, u"Коху Камалю"},
      {u"Кох Леонель", 3, u"Коху Леонелю"},
      {u"Кох Паскаль", 3, u"Коху Паскалю"},
      {u"Кох Рузиль", 3, u"Коху Рузилю"},
      {u"Кох Фадель", 3, u"Коху Фаделю"},
      {u"Кох Ямиль", 3, u"Коху Ямилю"},
      // Either sex; a man's without a woman's last name beside it.
      {u"Кох Ринель", 2, u"Коха Ринеля"},
      {u"Кох Ринэль", 2, u"Коха Ринэля"},
      {u"Кох Шота", 2, u"Коха Шоты"},
      {u"Кох Магома", 2, u"Коха Магомы"},
      {u"Кох Хосе", 2, u"Коха Хосе"},
      {u"Кох Рене", 2, u"Коха Рене"},
      {u"Кох Жозе", 2, u"Коха Жозе"},
      {u"Кох Гиви", 2, u"Коха Гиви"},
      {u"Кох Али", 2, u"Коха Али"},
      {u"Кох Анри", 2, u"Коха Анри"},
      {u"Кох Луи", 2, u"Коха Луи"},
      {u"Кох Андре", 2, u"Коха Андре"},
      {u"Кох Джузеппе", 2, u"Коха Джузеппе"},
      {u"Кох Пьетро", 2, u"Коха Пьетро"},
      {u"Кох Паоло", 2, u"Коха Паоло"},
  };
  CheckNames(men, -1);
  // Women's names in a soft consonant decline, giving -и in the dative, while those in a hard
  // consonant or a vowel stay as written.
  const Row women[] = {
      {u"Ким Любовь", 3, u"Ким Любови"},
      {u"Ким Рахиль", 3, u"Ким Рахили"},
      {u"Ким Нинель", 3, u"Ким Нинели"},
      {u"Ким Юдифь", 3, u"Ким Юдифи"},
      {u"Ким Эсфирь", 3, u"Ким Эсфири"},
      {u"Ким Адель", 3, u"Ким Адели"},
      {u"Ким Ассоль", 3, u"Ким Ассоли"},
      {u"Ким Руфь", 3, u"Ким Руфи"},
      {u"Ким Жизель", 3, u"Ким Жизели"},
      {u"Ким Габриэль", 3, u"Ким Габриэли"},
      {u"Ким Асель", 3, u"Ким Асели"},
      {u"Ким Гузель", 3, u"Ким Гузели"},
      {u"Ким Гюзель", 3, u"Ким Гюзели"},
      {u"Ким Изабель", 3, u"Ким Изабели"},
      {u"Ким Аннабель", 3, u"Ким Аннабели"},
      {u"Ким Мирабель", 3, u"Ким Мирабели"},
      {u"Ким Шанель", 3, u"Ким Шанели"},
      {u"Ким Мюриэль", 3, u"Ким Мюриэли"},
      {u"Ким Агарь", 3, u"Ким Агари"},
      {u"Ким Нелль", 3, u"Ким Нелли"},
      {u"Ким Эстель", 3, u"Ким Эстели"},
      {u"Ким Бибигуль", 3, u"Ким Бибигули"},
      {u"Ким Айгюль", 3, u"Ким Айгюли"},
      {u"Ким Кармен", 2, u"Ким Кармен"},
      {u"Ким Элизабет", 2, u"Ким Элизабет"},
      {u"Ким Ирен", 2, u"Ким Ирен"},
      {u"Ким Мэрилин", 2, u"Ким Мэрилин"},
      {u"Ким Эстер", 2, u"Ким Эстер"},
      {u"Ким Рут", 2, u"Ким Рут"},
      {u"Ким Агнес", 2, u"Ким Агнес"},
      {u"Ким Гульнар", 2, u"Ким Гульнар"},
      {u"Ким Гульшат", 2, u"Ким Гульшат"},
      {u"Ким Айгерим", 2, u"Ким Айгерим"},
      {u"Ким Гульчечек", 2, u"Ким Гульчечек"},
      {u"Ким Нелли", 2, u"Ким Нелли"},
      {u"Ким Нэлли", 2, u"Ким Нэлли"},
      {u"Ким Лали", 2, u"Ким Лали"},
      {u"Ким Тели", 2, u"Ким Тели"},
      {u"Ким Мари", 2, u"Ким Мари"},
      {u"Ким Мери", 2, u"Ким Мери"},
      {u"Ким Шери", 2, u"Ким Шери"},
      {u"Ким Жюли", 2, u"Ким Жюли"},
      {u"Ким Натали", 2, u"Ким Натали"},
      {u"Ким Софи", 2, u"Ким Софи"},
      {u"Ким Люси", 2, u"Ким Люси"},
      {u"Ким Наоми", 2, u"Ким Наоми"},
      {u"Ким Кери", 2, u"Ким Кери"},
      {u"Ким Этери", 2, u"Ким Этери"},
      {u"Ким Алсу", 2, u"Ким Алсу"},
  };
  CheckNames(women, -1);
}

// The noun that a post governs stays as written; only the head and the
// words that agree with it decline.
TEST_P(Norms, NounsGovernedByThePostStayAsWritten) {
  // The head of the post and the words that agree with it decline, while the governed noun and its
  // dependents stay; an office given separately as лаборатория is put into the instrumental.
  CheckPosts({
      {u"заведующий лабораторией", u"", 2, u"заведующего лабораторией"},
      {u"заведующий лабораторией", u"", 3, u"заведующему лабораторией"},
      {u"заведующий лабораторией судебной экспертизы", u"", 5,
       u"заведующим лабораторией судебной экспертизы"},
      {u"заведующий лабораторией судебной экспертизы", u"", 6,
       u"заведующем лабораторией судебной экспертизы"},
      {u"управляющий компанией", u"", 5, u"управляющим компанией"},
      {u"командующий армией", u"", 5, u"командующим армией"},
      {u"командующий армией", u"", 2, u"командующего армией"},
      {u"заведующая канцелярией", u"", 5, u"заведующей канцелярией"},
      {u"заведующая канцелярией", u"", 4, u"заведующую канцелярией"},
      {u"начальник лаборатории судебной экспертизы", u"", 3,
       u"начальнику лаборатории судебной экспертизы"},
      {u"председатель комиссии", u"", 5, u"председателем комиссии"},
      {u"заведующий", u"лаборатория", 2, u"заведующего лабораторией"},
  });
}

TEST_P(Norms, OrdinalAdjectivesDeclineInAPhrase) {
  // The expected forms are indexed by case minus one for cases 1 to 6; each phrase is checked as
  // an office and as a post, and the accusative of третье лицо is the same as its nominative.
  const char16_t* person[] = {u"третье лицо",   u"третьего лица",
                              u"третьему лицу", u"третье лицо",
                              u"третьим лицом", u"третьем лице"};
  const char16_t* side[] = {u"третья сторона",   u"третьей стороны",
                            u"третьей стороне",  u"третью сторону",
                            u"третьей стороной", u"третьей стороне"};
  for (int c = 1; c <= 6; ++c)
    CheckPosts({{u"", u"третье лицо", c, person[c - 1]},
                {u"третье лицо", u"", c, person[c - 1]},
                {u"", u"третья сторона", c, side[c - 1]}});
  // A non-ordinal adjective, and an ordinal before a post, decline the same way.
  CheckPosts({{u"", u"должностное лицо", 2, u"должностного лица"},
              {u"третий заместитель", u"", 2, u"третьего заместителя"}});
}

// Where neither a patronymic nor the ending tells the sex, the lists of
// first names do.
TEST_P(Norms, TheListOfNamesTellsTheSex) {
  // Names whose ending leaves the sex open take it from the lists, and a name read as a man's
  // declines the last name too (Кима Равиля, Киму Гиви). In the reverse rows Коха Анастасия reads
  // as a man's genitive unless the last name is a woman's, and forms of other names (Линой,
  // Мишелью) are not taken for listed names.
  const Row rows[] = {
      {u"Ким Равиль", 2, u"Кима Равиля"},
      {u"Ким Равиль", 5, u"Кимом Равилем"},
      {u"Тен Фидель", 3, u"Тену Фиделю"},
      {u"Шмидт Михель", 2, u"Шмидта Михеля"},
      {u"Пак Исмаиль", 6, u"Паке Исмаиле"},
      {u"Гросс Даниль", 4, u"Гросса Даниля"},
      {u"Ким Гиви", 3, u"Киму Гиви"},
  };
  CheckNames(rows, -1);
  CheckNominatives({
      {u"Гасанове Тахе Алиевиче", 6, u"Гасанов Таха Алиевич"},
      {u"Гасанове Вахе Алиевиче", 6, u"Гасанов Ваха Алиевич"},
      {u"Гасанове Гамзе Алиевиче", 6, u"Гасанов Гамза Алиевич"},
      {u"Комарова Тимура", 2, u"Комаров Тимур"},
      {u"Петрова Сергея", 2, u"Петров Сергей"},
      {u"Киму Равилю", 3, u"Ким Равиль"},
      // A name of the long list in -ь is no name in -ья.
      {u"Кох Мишелью", 5, u"Кох Мишель"},
      // A last name that tells no sex: a man's genitive, not a woman.
      {u"Гашека Ярослава", 2, u"Гашек Ярослав"},
      // A first name that never changes: the last name tells the case.
      {u"Коха Хосе", 2, u"Кох Хосе"},
      {u"Кохе Хосе", 6, u"Кох Хосе"},
      {u"Кохом Жоао", 5, u"Кох Жоао"},
      // A woman's name that is a man's name in the genitive: her last name
      // decides (Петрова), or a man's reading comes first (Коха, Коху).
      {u"Коха Анастасия", 2, u"Кох Анастасий"},
      {u"Коху Богуславу", 3, u"Кох Богуслав"},
      {u"Петрова Анастасия", 1, u"Петрова Анастасия"},
      // Case forms of other names are no names of the list (Линой).
      {u"Ким Линой", 5, u"Ким Лина"},
      {u"Иванове Исмаиле Петровиче", 6, u"Иванов Исмаил Петрович"},
      {u"Комарова Анна", 1, u"Комарова Анна"},
      {u"Ким Анне", 3, u"Ким Анна"},
  });
}

// A particle is written in lower case only after a father's name; the
// last names Оглу and Каракурт-Оглу keep their capitals.
TEST_P(Norms, ParticlesAfterAFathersNameAndReadBacks) {
  // Оглу and Каракурт-Оглу as last names keep their capitals and stay; a particle after a father's
  // name goes to lower case even when hyphenated to it (Мамед-Оглы gives Мамед-оглы). Accusatives
  // in -ью read back as -ья.
  const Row women[] = {
      {u"Оглу Анна Петровна", 1, u"Оглу Анна Петровна"},
      {u"Оглу Анна Петровна", 3, u"Оглу Анне Петровне"},
  };
  CheckNames(women, -1);
  const Row men[] = {
      {u"Каракурт-Оглу Иван Петрович", 1, u"Каракурт-Оглу Иван Петрович"},
      {u"Каракурт-Оглу Иван Петрович", 2, u"Каракурт-Оглу Ивана Петровича"},
      {u"Мамед-Оглы Рашид Алиевич", 5, u"Мамед-оглы Рашидом Алиевичем"},
      {u"Алиев Рашид Мамед Оглы", 3, u"Алиеву Рашиду Мамед оглы"},
  };
  CheckNames(men, -1);
  CheckNominatives({
      {u"Оглу Анне Петровне", 3, u"Оглу Анна Петровна"},
      {u"Каракурт-Оглу Ивану Петровичу", 3, u"Каракурт-Оглу Иван Петрович"},
      {u"Иванову Агарью Петровну", 4, u"Иванова Агарья Петровна"},
      {u"Иванову Аделью Петровну", 4, u"Иванова Аделья Петровна"},
      {u"Иванову Рахилью Петровну", 4, u"Иванова Рахилья Петровна"},
      {u"Ибн Сину", 4, u"Ибн Сина"},
      {u"Ким Алсу", 1, u"Ким Алсу"},
      {u"Керимовой Айсель Намик кызы", 2, u"Керимова Айсель Намик кызы"},
      {u"Керимову Айсель Намик кызы", 4, u"Керимова Айсель Намик кызы"},
  });
}

// ИП names a person: the name after it declines. After ООО, АО, ПАО it
// stays as written.
TEST_P(Norms, PersonAfterIP) {
  // A person after ИП or its full form declines with the case asked for, a last name alone
  // included; after ООО, АО and ПАО the name is left as written, and case 1 returns the text
  // unchanged.
  CheckPosts({
      {u"", u"ИП Соколов Игорь", 2, u"ИП Соколова Игоря"},
      {u"", u"ИП Соколов Игорь", 5, u"ИП Соколовым Игорем"},
      {u"", u"ИП Иванов", 2, u"ИП Иванова"},
      {u"", u"ИП Иванов", 3, u"ИП Иванову"},
      {u"", u"ИП Петрова Анна", 2, u"ИП Петровой Анны"},
      {u"", u"индивидуальный предприниматель Иванов", 2,
       u"индивидуального предпринимателя Иванова"},
      {u"индивидуальный предприниматель Иванов", u"", 5,
       u"индивидуальным предпринимателем Ивановым"},
      {u"", u"ИП Иванов", 1, u"ИП Иванов"},
      {u"", u"ООО Иванов", 2, u"ООО Иванов"},
      {u"", u"АО Соколов Игорь", 3, u"АО Соколов Игорь"},
      {u"", u"ПАО Сбербанк", 5, u"ПАО Сбербанк"},
  });
}

// Forms decided by the reference books: Tatar names in -ия are stressed
// on the ending (Эльфия like Зельфия), women's names in -чечек are women's
// names in a consonant and do not decline, French names stressed on the
// final -а do not decline.
TEST_P(Norms, FormsDecidedByTheReferenceBooks) {
  // Эльфия takes -ие like Зельфия and reads back to -ия, Гульчечек stays while the last name
  // declines as a woman's, and Дюма stays while the first name declines.
  const Row rows[] = {
      {u"Галиева Зельфия Ринатовна", 3, u"Галиевой Зельфие Ринатовне"},
      {u"Галиева Эльфия Ринатовна", 3, u"Галиевой Эльфие Ринатовне"},
      {u"Галиева Эльфия Ринатовна", 6, u"Галиевой Эльфие Ринатовне"},
      {u"Галиева Гульчечек Ринатовна", 2, u"Галиевой Гульчечек Ринатовны"},
      {u"Ким Гульчечек", 5, u"Ким Гульчечек"},
      {u"Дюма Александр", 3, u"Дюма Александру"},
  };
  CheckNames(rows, -1);
  CheckNominatives(
      {{u"Галиевой Эльфие Ринатовне", 3, u"Галиева Эльфия Ринатовна"}});
}

// A woman whose first name ends in a consonant, named without a patronymic:
// the list of names tells her sex, or her last name's ending does. Her
// first name stays as written and her last name declines as a woman's.
TEST_P(Norms, WomansFirstNameInAConsonantWithoutPatronymic) {
  // Without a patronymic, a woman's first name in a consonant stays; her last name declines as a
  // woman's where its ending allows (Алиевой, Сулейманову) and stays otherwise (Шмидт, Ким, Пак,
  // Ли).
  const Row rows[] = {
      {u"Алиева Патимат", 2, u"Алиевой Патимат"},
      {u"Алиева Патимат", 5, u"Алиевой Патимат"},
      {u"Омарова Айшат", 3, u"Омаровой Айшат"},
      {u"Мамедова Айтен", 2, u"Мамедовой Айтен"},
      {u"Шмидт Ингрид", 2, u"Шмидт Ингрид"},
      {u"Ким Айнур", 3, u"Ким Айнур"},
      {u"Кузнецова Ингрид", 5, u"Кузнецовой Ингрид"},
      {u"Бекова Жанар", 6, u"Бековой Жанар"},
      {u"Ким Эвелин", 3, u"Ким Эвелин"},
      {u"Сулейманова Зумрат", 4, u"Сулейманову Зумрат"},
      {u"Пак Ботагоз", 5, u"Пак Ботагоз"},
      {u"Ли Гаухар", 2, u"Ли Гаухар"},
      {u"Тен Салтанат", 3, u"Тен Салтанат"},
      {u"Ким Айдай", 2, u"Ким Айдай"},
      {u"Цой Бегимай", 5, u"Цой Бегимай"},
      {u"Асанова Куралай", 3, u"Асановой Куралай"},
      {u"Закирова Гульнур", 5, u"Закировой Гульнур"},
      // No list holds the name: the last name tells a woman.
      {u"Юсупова Шахсанам", 2, u"Юсуповой Шахсанам"},
      {u"Абдуллаева Дильбэр", 3, u"Абдуллаевой Дильбэр"},
  };
  CheckNames(rows, -1);
  // Her last name tells the case where it declines: the first case whose
  // forms agree is reported.
  CheckNominatives({
      {u"Алиевой Патимат", 2, u"Алиева Патимат"},
      {u"Омаровой Айшат", 2, u"Омарова Айшат"},
      {u"Юсуповой Шахсанам", 2, u"Юсупова Шахсанам"},
  });
  // Where nothing declines, the name reads back as it stands.
  for (const char16_t* given : {u"Ким Эвелин", u"Ким Ботагоз", u"Ли Гаухар"})
    EXPECT_EQ(U8(Nominative(given).text), U8(given));
}

// A man's name in a consonant stays a man's: the word facts hold those the
// list of names gives as women's, and a man's last name outranks the list.
TEST_P(Norms, MansFirstNameInAConsonantStaysAMans) {
  // A man's first name in a consonant declines, with the last name, even where the name list gives
  // it as a woman's (Ирек, Алмаз, Ахтар); an -ов last name outranks the list, and an unlisted name
  // beside a last name that tells nothing is taken as a man's.
  const Row rows[] = {
      {u"Хабибуллин Ирек", 2, u"Хабибуллина Ирека"},
      {u"Ахметов Серик", 3, u"Ахметову Серику"},
      {u"Ким Ирек", 5, u"Кимом Иреком"},
      {u"Кох Алмаз", 2, u"Коха Алмаза"},
      {u"Пак Байрам", 6, u"Паке Байраме"},
      // The list gives Ахтар as a woman's name only.
      {u"Нуриев Ахтар", 2, u"Нуриева Ахтара"},
      // No list holds the name, and the last name tells nothing: a man.
      {u"Кох Шамсутдин", 2, u"Коха Шамсутдина"},
  };
  CheckNames(rows, -1);
  CheckNominatives({
      {u"Хабибуллина Ирека", 2, u"Хабибуллин Ирек"},
      {u"Коху Алмазу", 3, u"Кох Алмаз"},
  });
}

// Men's names in -ль are men's unless a list says otherwise; Ринель is a
// name of either sex.
TEST_P(Norms, MensNamesInSoftLOutsideTheLists) {
  // Unlisted names in -ль decline as men's with the last name; Ринель declines as a woman's after
  // Ахметова, and Ли stays while the first name still declines.
  const Row rows[] = {
      {u"Пак Фанзиль", 2, u"Пака Фанзиля"},
      {u"Тен Ильнель", 3, u"Тену Ильнелю"},
      {u"Хан Фидаиль", 5, u"Ханом Фидаилем"},
      {u"Кох Фанзиль", 6, u"Кохе Фанзиле"},
      {u"Цой Радиль", 2, u"Цоя Радиля"},
      {u"Ли Разиль", 3, u"Ли Разилю"},
      {u"Кох Ринель", 3, u"Коху Ринелю"},
      {u"Ахметова Ринель", 2, u"Ахметовой Ринели"},
      {u"Ахметова Ринель", 5, u"Ахметовой Ринелью"},
      // Listed women's names in -ль stay women's.
      {u"Ким Асель", 2, u"Ким Асели"},
  };
  CheckNames(rows, -1);
  CheckNominatives({
      {u"Паку Фанзилю", 3, u"Пак Фанзиль"},
      {u"Тена Ильнеля", 2, u"Тен Ильнель"},
      {u"Цою Радилю", 3, u"Цой Радиль"},
  });
}

// Georgian last names in -ия decline as the nouns in -ия (Берии, Данелии,
// as gramota.ru gives them); those in -иа do not.
TEST_P(Norms, GeorgianLastNamesInIyaDecline) {
  // Last names in -ия decline whatever the first name's sex (Бокерии, Данелией, Шенгелией) and
  // take -ию in the accusative, while last names in -иа (Гулиа, Гарсиа) stay; the reverse rows
  // recover -ия from each form.
  const Row men[] = {
      {u"Бокерия Давид Георгиевич", 2, u"Бокерии Давида Георгиевича"},
      {u"Бокерия Давид Георгиевич", 3, u"Бокерии Давиду Георгиевичу"},
      {u"Бокерия Давид Георгиевич", 4, u"Бокерию Давида Георгиевича"},
      {u"Бокерия Давид Георгиевич", 5, u"Бокерией Давидом Георгиевичем"},
      {u"Бокерия Давид Георгиевич", 6, u"Бокерии Давиде Георгиевиче"},
      {u"Данелия Георгий", 2, u"Данелии Георгия"},
      {u"Данелия Георгий", 5, u"Данелией Георгием"},
      {u"Шенгелия Нодар Гивиевич", 3, u"Шенгелии Нодару Гивиевичу"},
      {u"Берия Лаврентий Павлович", 2, u"Берии Лаврентия Павловича"},
      {u"Гулиа Дмитрий Иосифович", 2, u"Гулиа Дмитрия Иосифовича"},
  };
  CheckNames(men, -1);
  const Row women[] = {
      {u"Данелия Софико Георгиевна", 2, u"Данелии Софико Георгиевны"},
      {u"Шенгелия Нино Гивиевна", 5, u"Шенгелией Нино Гивиевной"},
      {u"Гарсиа Анна", 3, u"Гарсиа Анне"},
  };
  CheckNames(women, -1);
  CheckNominatives({
      {u"Бокерии Давида Георгиевича", 2, u"Бокерия Давид Георгиевич"},
      {u"Бокерию Давида Георгиевича", 4, u"Бокерия Давид Георгиевич"},
      {u"Шенгелией Нодаром Гивиевичем", 5, u"Шенгелия Нодар Гивиевич"},
      {u"Шенгелии Нодаре Гивиевиче", 6, u"Шенгелия Нодар Гивиевич"},
      {u"Данелии Софико Георгиевне", 3, u"Данелия Софико Георгиевна"},
      {u"Данелию Софико Георгиевну", 4, u"Данелия Софико Георгиевна"},
      {u"Данелией Софико Георгиевной", 5, u"Данелия Софико Георгиевна"},
      {u"Данелию Георгия", 4, u"Данелия Георгий"},
  });
}

// A man's last name in -ски is a foreign name that does not decline; only
// the written -ский declines.
TEST_P(Norms, LastNamesInSkiStayAsWritten) {
  // Last names in -ски stay in every case while the first name declines; -ский declines as an
  // adjective, and the feminine -ска gives -ской.
  const Row rows[] = {
      {u"Ковальски Адам", 2, u"Ковальски Адама"},
      {u"Ковальски Адам", 5, u"Ковальски Адамом"},
      {u"Левандовски Роберт", 3, u"Левандовски Роберту"},
      {u"Вишневски Ян", 6, u"Вишневски Яне"},
      {u"Ковальский Адам", 2, u"Ковальского Адама"},
  };
  CheckNames(rows, -1);
  CheckNames({{u"Ковальска Анна", 2, u"Ковальской Анны"}}, -1);
  CheckNominatives({
      {u"Ковальски Адама", 2, u"Ковальски Адам"},
      {u"Левандовски Роберту", 3, u"Левандовски Роберт"},
      {u"Ковальского Адама", 2, u"Ковальский Адам"},
  });
}

// After ИП the person is declined as without it, a Turkic patronymic too.
TEST_P(Norms, TurkicPatronymicAfterIP) {
  // After ИП, КФХ or the full phrase, a Turkic name declines as it would alone: last and first
  // names change where they can (Айтен stays), and the father's name and particle stay as written.
  CheckPosts({
      {u"", u"ИП Мамедова Айтен Рамиз кызы", 2,
       u"ИП Мамедовой Айтен Рамиз кызы"},
      {u"", u"ИП Мамедова Айтен Рамиз кызы", 5,
       u"ИП Мамедовой Айтен Рамиз кызы"},
      {u"", u"ИП Юлдашев Бобур Алишер угли", 3,
       u"ИП Юлдашеву Бобуру Алишер угли"},
      {u"", u"ИП Гасанов Эльчин Вагиф оглу", 5,
       u"ИП Гасановым Эльчином Вагиф оглу"},
      {u"", u"ИП Рахимова Дилноза Алишер кизи", 2,
       u"ИП Рахимовой Дилнозы Алишер кизи"},
      {u"", u"индивидуальный предприниматель Мамедов Али Тофик оглы", 2,
       u"индивидуального предпринимателя Мамедова Али Тофик оглы"},
      {u"", u"глава КФХ Алиева Лейла Тофик гызы", 3,
       u"главе КФХ Алиевой Лейле Тофик гызы"},
      {u"", u"ИП Мамедова Айтен Рамиз кызы", 1,
       u"ИП Мамедова Айтен Рамиз кызы"},
  });
}

// Read back to the nominative: the forms the library gives name the person
// it was given.
TEST_P(Norms, ReadBacksOfListedAndUnchangingFirstNames) {
  // Readbacks of listed names: men's names that never change come back as given, with the case
  // taken from the last name; a listed name in -ья read from its -ью form comes back in -ья; men's
  // names in -а are read from -е.
  CheckNominatives({
      // Men's names that never change.
      {u"Коху Абади", 3, u"Кох Абади"},
      {u"Кохом Абади", 5, u"Кох Абади"},
      {u"Коху Абасали", 3, u"Кох Абасали"},
      {u"Коху Абдельзаде", 3, u"Кох Абдельзаде"},
      {u"Кохе Абдельзаде", 6, u"Кох Абдельзаде"},
      {u"Иванове Абади Петровиче", 6, u"Иванов Абади Петрович"},
      // A name of the list in -ья, declined as a woman's.
      {u"Кох Ананью", 4, u"Кох Ананья"},
      {u"Коха Ананью", 4, u"Кох Ананья"},
      // Men's names in -а beside listed names without it.
      {u"Иванове Магоме Петровиче", 6, u"Иванов Магома Петрович"},
      {u"Кохе Магоме", 6, u"Кох Магома"},
      {u"Иванове Халифе Петровиче", 6, u"Иванов Халифа Петрович"},
      {u"Иванове Саше Петровиче", 6, u"Иванов Саша Петрович"},
      // Али is a man's name that never changes, far more often met than the
      // genitive of Аля.
      {u"Ким Али", 1, u"Ким Али"},
  });
  // A woman's name in -у never changes: it is no accusative of Айсыла.
  EXPECT_EQ(U8(Nominative(u"Ким Айсылу").text), U8(u"Ким Айсылу"));
  // After Пак as well, the whole text must come back as it was given.
  EXPECT_EQ(U8(Nominative(u"Пак Айсылу").text), U8(u"Пак Айсылу"));
}

// Usage is split on Шота (Шоты Руставели, Шота Руставели); a name in an
// unstressed -а declines (Розенталь's handbook), and gramota.ru declines
// Шота too. Тома: the French first name Тома́, stressed on the -а, stays;
// the Moldovan last name То́ма declines.
TEST_P(Norms, ShotaAndTomaByTheReferenceBooks) {
  // Шота declines both after Руставели and after Кох; Тома as a last name declines (Томы, Томой)
  // while Тома as a first name stays, and Люка as a last name stays. The woman's row expects both
  // Тома and Анна to decline.
  const Row rows[] = {
      {u"Руставели Шота Иванович", 2, u"Руставели Шоты Ивановича"},
      {u"Кох Шота", 3, u"Коху Шоте"},
      {u"Тома Иван", 2, u"Томы Ивана"},
      {u"Тома Иван", 5, u"Томой Иваном"},
      {u"Иванов Тома Петрович", 2, u"Иванова Тома Петровича"},
      {u"Люка Иван", 2, u"Люка Ивана"},
  };
  CheckNames(rows, -1);
  CheckNames({{u"Тома Анна Петровна", 2, u"Томы Анны Петровны"}}, -1);
  CheckNominatives({
      {u"Томы Ивана", 2, u"Тома Иван"},
      {u"Коху Шоте", 3, u"Кох Шота"},
  });
}
