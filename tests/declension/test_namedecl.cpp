// Declension of first names and patronymics.
#include "test_fiodecl_support.h"

#include "namedecl.h"

using namespace fiotest;

namespace {

struct Paradigm {
  const char16_t* name;
  const char16_t* forms[6];  // cases 1..6
};

// A first name alone through the first-names-and-last-name export.
std::u16string FirstName(const char16_t* name, bool male, int caseNo) {
  Result r = CallText(Lib::Get().GetIFDeklin, name, u"", uint8_t(male ? 1 : 0),
                      caseNo);
  EXPECT_EQ(r.code, 0);
  return r.text;
}

// A patronymic alone through the three-part export.
std::u16string Patronymic(const char16_t* name, bool male, int caseNo) {
  Result r = CallText(Lib::Get().GetFIODeklin, u"", u"", name,
                      uint8_t(male ? 1 : 0), caseNo);
  EXPECT_EQ(r.code, 0);
  return r.text;
}

void CheckParadigms(const Paradigm* rows, size_t n, bool male,
                    bool patronymic) {
  for (size_t i = 0; i < n; ++i)
    for (int c = 1; c <= 6; ++c) {
      if (!rows[i].forms[c - 1]) continue;
      std::u16string got = patronymic ? Patronymic(rows[i].name, male, c)
                                      : FirstName(rows[i].name, male, c);
      EXPECT_EQ(U8(got), U8(rows[i].forms[c - 1]))
          << U8(rows[i].name) << ", case " << c;
    }
}

}  // namespace

TEST(NameDeclC, MensFirstNames) {
  const Paradigm rows[] = {
      {u"Иван", {u"Иван", u"Ивана", u"Ивану", u"Ивана", u"Иваном", u"Иване"}},
      {u"Василий",
       {u"Василий", u"Василия", u"Василию", u"Василия", u"Василием",
        u"Василии"}},
      {u"Николай",
       {nullptr, u"Николая", u"Николаю", nullptr, u"Николаем", u"Николае"}},
      {u"Игорь", {u"Игорь", u"Игоря", u"Игорю", u"Игоря", u"Игорем", u"Игоре"}},
      {u"Никита",
       {u"Никита", u"Никиты", u"Никите", u"Никиту", u"Никитой", u"Никите"}},
      {u"Миша", {nullptr, u"Миши", nullptr, nullptr, u"Мишей", nullptr}},
      {u"Кузьма",
       {nullptr, u"Кузьмы", nullptr, u"Кузьму", u"Кузьмой", nullptr}},
      {u"Илья", {u"Илья", u"Ильи", u"Илье", u"Илью", u"Ильей", u"Илье"}},
      {u"Лев", {u"Лев", u"Льва", u"Льву", u"Льва", u"Львом", u"Льве"}},
      {u"Павел", {u"Павел", u"Павла", u"Павлу", u"Павла", u"Павлом", u"Павле"}},
      {u"Пётр", {u"Пётр", u"Петра", u"Петру", u"Петра", u"Петром", u"Петре"}},
      {u"Жорж", {nullptr, u"Жоржа", nullptr, nullptr, u"Жоржем", nullptr}},
      {u"Анри", {u"Анри", u"Анри", u"Анри", u"Анри", u"Анри", u"Анри"}},
      {u"иван", {u"Иван", u"Ивана", nullptr, nullptr, nullptr, nullptr}},
      {u"Жан-Поль",
       {nullptr, u"Жана-Поля", nullptr, nullptr, u"Жаном-Полем", nullptr}},
  };
  CheckParadigms(rows, std::size(rows), true, false);
}

TEST(NameDeclC, WomensFirstNames) {
  const Paradigm rows[] = {
      {u"Анна", {u"Анна", u"Анны", u"Анне", u"Анну", u"Анной", u"Анне"}},
      {u"Мария", {u"Мария", u"Марии", u"Марии", u"Марию", u"Марией", u"Марии"}},
      {u"Ольга", {nullptr, u"Ольги", u"Ольге", nullptr, u"Ольгой", nullptr}},
      {u"Маша", {nullptr, u"Маши", nullptr, nullptr, u"Машей", nullptr}},
      {u"Наталья",
       {nullptr, u"Натальи", u"Наталье", u"Наталью", u"Натальей", u"Наталье"}},
      {u"Любовь",
       {u"Любовь", u"Любови", u"Любови", u"Любовь", u"Любовью", u"Любови"}},
      {u"Кармен",
       {u"Кармен", u"Кармен", u"Кармен", u"Кармен", u"Кармен", u"Кармен"}},
      {u"Анна-Мария",
       {nullptr, u"Анны-Марии", u"Анне-Марии", nullptr, nullptr, nullptr}},
  };
  CheckParadigms(rows, std::size(rows), false, false);
}

TEST(NameDeclC, Patronymics) {
  const Paradigm men[] = {
      {u"Иванович",
       {u"Иванович", u"Ивановича", u"Ивановичу", u"Ивановича", u"Ивановичем",
        u"Ивановиче"}},
      {u"Мамед оглы",
       {u"Мамед оглы", u"Мамед оглы", u"Мамед оглы", u"Мамед оглы",
        u"Мамед оглы", u"Мамед оглы"}},
      {u"Али оглы",
       {nullptr, u"Али оглы", nullptr, nullptr, u"Али оглы", nullptr}},
      {u"Ли оглы",
       {nullptr, u"Ли оглы", u"Ли оглы", nullptr, nullptr, nullptr}},
      {u"мамед оглы",
       {u"Мамед оглы", u"Мамед оглы", nullptr, nullptr, nullptr, nullptr}},
      {u"Мамед-оглы",
       {u"Мамед-оглы", u"Мамед-оглы", nullptr, nullptr, u"Мамед-оглы",
        nullptr}},
      // Not a patronymic: declined as a first name.
      {u"Ахмед", {nullptr, u"Ахмеда", nullptr, nullptr, u"Ахмедом", nullptr}},
  };
  CheckParadigms(men, std::size(men), true, true);

  const Paradigm women[] = {
      {u"Ивановна",
       {u"Ивановна", u"Ивановны", u"Ивановне", u"Ивановну", u"Ивановной",
        u"Ивановне"}},
      {u"Ильинична",
       {nullptr, u"Ильиничны", nullptr, nullptr, u"Ильиничной", nullptr}},
      {u"Лейла кызы",
       {u"Лейла кызы", u"Лейла кызы", u"Лейла кызы", nullptr, u"Лейла кызы",
        nullptr}},
      {u"Мария", {nullptr, u"Марии", u"Марии", u"Марию", nullptr, nullptr}},
  };
  CheckParadigms(women, std::size(women), false, true);
}

TEST_F(FioNoDict, FirstNameDeclinersDirectly) {
  using namespace deklin;
  // Initials come back as written, lower case included.
  EXPECT_EQ(DeclineFirstNameM(u"и.", 2), u"и.");
  EXPECT_EQ(DeclineFirstNameW(u"а.", 5), u"а.");
  EXPECT_EQ(DeclineFirstNameM(u"", 3), u"");
  // Two-letter names in а/я keep all their letters.
  EXPECT_EQ(DeclineFirstNameM(u"Ра", 2), u"Раы");
  EXPECT_EQ(DeclineFirstNameM(u"Ря", 3), u"Ряе");
  // Without a parallel form a name in о keeps its form.
  EXPECT_EQ(DeclineFirstNameM(u"Данило", 2), u"Данило");
  // Hyphenated: a particle on the right is never declined.
  EXPECT_EQ(DeclineFirstNameM(u"Мамед-Оглы", 2), u"Мамеда-оглы");
}

TEST_F(FioNoDict, PatronymicDeclinersDirectly) {
  using namespace deklin;
  // The driver removes such a dot first; the decliner leaves it alone.
  EXPECT_EQ(DeclineMiddleNameM(u"Иванович.", 2), u"Иванович.");
  EXPECT_EQ(DeclineMiddleNameM(u"О.", 2), u"О.");
  EXPECT_EQ(DeclineMiddleNameW(u"О", 5), u"О");
  EXPECT_EQ(DeclineMiddleNameM(u"Мамед ОГЛЫ", 3), u"Мамед оглы");
  EXPECT_EQ(DeclineMiddleNameW(u"лейла КЫЗЫ", 1), u"Лейла кызы");
}

TEST_F(FioNoDict, ParticleOfTheOtherSexStaysInLowerCase) {
  using namespace deklin;
  EXPECT_EQ(DeclineMiddleNameW(u"Мамед оглы", 1), u"Мамед оглы");
  EXPECT_EQ(DeclineMiddleNameW(u"Мамед оглы", 3), u"Мамед оглы");
  EXPECT_EQ(DeclineMiddleNameM(u"Гейдар КЫЗЫ", 2), u"Гейдар кызы");
}
