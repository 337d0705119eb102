// Posts, offices and full appointments through the engine, with the fixture
// dictionary of this folder and without any.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "appointment.h"
#include "deklin_test_support.h"
#include "exceptdict.h"
#include "textutils.h"

namespace {

using namespace deklin;

using deklintest::U16;
using deklintest::U8;

// Declines post and office together into case c, converting to and from UTF-16 so that the
// expectations can stay plain UTF-8 literals.
std::string Full(const char* post, const char* office, int c) {
  return U8(DeclineFullAppointment(U16(post), U16(office), c));
}

// NoDictTest frees any dictionary before each case, while FixtureDictTest loads the small fixture
// dictionary of posts and offices, so the same calls can be checked with and without listed words.
class AppointmentNoDict : public deklintest::NoDictTest {};
class AppointmentFixtureDict : public deklintest::FixtureDictTest {};

// After most posts the office follows in the genitive, but after «заведующий» it takes the
// instrumental. An office whose head word already ends the post («начальник отдела» + «отдел
// кадров») adds only its remaining words. Ordinary offices lose their capital, abbreviations such
// as «ГУ МВД» stay, and «г.Москвы» gains a space after the dot.
TEST_F(AppointmentNoDict, FullAppointmentJoinsPostAndOffice) {
  EXPECT_EQ(Full("главный специалист", "Отдел кадров", 3),
            "главному специалисту отдела кадров");
  EXPECT_EQ(Full("заведующий", "отдел кадров", 1), "заведующий отделом кадров");
  EXPECT_EQ(Full("заведующий", "отдел кадров", 2),
            "заведующего отделом кадров");
  EXPECT_EQ(Full("заведующая", "Склад", 3), "заведующей складом");
  EXPECT_EQ(Full("начальник отдела кадров", "отдел кадров", 2),
            "начальника отдела кадров");
  EXPECT_EQ(Full("начальник отдела", "отдел кадров", 2),
            "начальника отдела кадров");
  EXPECT_EQ(Full("начальник управления", "Главное управление", 2),
            "начальника главного управления");
  EXPECT_EQ(Full("начальник", "ГУ МВД", 3), "начальнику ГУ МВД");
  EXPECT_EQ(Full("начальник", "Росреестр", 2), "начальника росреестра");
  EXPECT_EQ(Full("прокурор г.Москвы", "", 2), "прокурора г. Москвы");
  EXPECT_EQ(Full("начальник отдела - главный бухгалтер", "Филиал", 2),
            "начальника отдела - главного бухгалтера филиала");
}

// The post already ends with the office in the instrumental, so the shared tail is written once:
// «отделом кадров» is kept as is, and «заведующий отделом» gets only «кадров» appended.
TEST_F(AppointmentNoDict, RepeatedTailInTheInstrumental) {
  EXPECT_EQ(Full("заведующий отделом кадров", "отдел кадров", 3),
            "заведующему отделом кадров");
  EXPECT_EQ(Full("заведующий отделом", "отдел кадров", 5),
            "заведующим отделом кадров");
}

// Doubled spaces, tabs and leading or trailing blanks in either part do not stop the tail from
// matching, and the result has single spaces.
TEST_F(AppointmentNoDict, BlanksOfThePostAreNormalisedBeforeMatching) {
  EXPECT_EQ(Full("начальник  отдела \t кадров ", "отдел  кадров", 2),
            "начальника отдела кадров");
  EXPECT_EQ(Full("  начальник   отдела", "отдел кадров", 3),
            "начальнику отдела кадров");
}

// An empty post leaves the office alone in the genitive, an empty office leaves the post alone,
// and two empty parts give an empty result in any case.
TEST_F(AppointmentNoDict, EmptyParts) {
  EXPECT_EQ(Full("", "отдел кадров", 3), "отдела кадров");
  EXPECT_EQ(Full("главный бухгалтер", "", 5), "главным бухгалтером");
  EXPECT_EQ(Full("", "", 4), "");
}

// Each part between hyphens or dashes, with or without spaces and including the en dash, declines
// on its own, and the separator is kept as written. In the accusative an inanimate masculine
// office stays unchanged while a feminine one changes.
TEST_F(AppointmentNoDict, Appointment) {
  EXPECT_EQ(U8(DeclineAppointment(u"начальник отдела - главный бухгалтер", 2)),
            "начальника отдела - главного бухгалтера");
  EXPECT_EQ(U8(DeclineAppointment(u"начальник-инспектор", 2)),
            "начальника-инспектора");
  EXPECT_EQ(U8(DeclineAppointment(u"директор - главный бухгалтер - кассир", 3)),
            "директору - главному бухгалтеру - кассиру");
  EXPECT_EQ(U8(DeclineAppointment(u"директор \u2013 главный бухгалтер", 3)),
            "директору \u2013 главному бухгалтеру");
  EXPECT_EQ(U8(DeclineOffice(u"отдел кадров", 4)), "отдел кадров");
  EXPECT_EQ(U8(DeclineOffice(u"бухгалтерия", 4)), "бухгалтерию");
}

// Cases 0 and 7 raise EDeclenError with ErrorCode -1 from all three functions, even for empty
// texts, so the case is checked before anything is read.
TEST_F(AppointmentNoDict, BadCaseRaisesFirst) {
  for (int c : {0, 7}) {
    try {
      DeclineFullAppointment(u"", u"", c);
      FAIL() << "case " << c;
    } catch (const EDeclenError& e) {
      EXPECT_EQ(e.ErrorCode, -1);
    }
    EXPECT_THROW(DeclineAppointment(u"директор", c), EDeclenError);
    EXPECT_THROW(DeclineOffice(u"отдел", c), EDeclenError);
  }
}

// With the fixture dictionary, «Росреестр» keeps its capital, unlike the lower-cased result
// without a dictionary above.
TEST_F(AppointmentFixtureDict, ListedOfficeKeepsItsCapital) {
  EXPECT_EQ(Full("специалист", "Росреестр", 2), "специалиста Росреестра");
  EXPECT_EQ(Full("генерал-майор", "Полиция", 3), "генерал-майору полиции");
}

}  // namespace
