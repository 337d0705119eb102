// Currency amounts in words and the currency catalogue, through the exported
// C interface of libDeklinUC.so. Every test points the configuration files
// and the shared data folder at a private temporary folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "currency.h"
#include "deklin.h"
#include "deklin_test_support.h"
#include "textutils.h"

namespace {

namespace fs = std::filesystem;
using deklin::Utf16ToUtf8;
using deklin::Utf8ToUtf16;

using deklintest::Call;
using deklintest::Result;
using deklintest::WriteFile;

const deklintest::Exports& Lib() { return deklintest::Exports::Get(); }

// Converts UTF-8 text to UTF-16 code units and writes each unit as two bytes, low byte first when
// le is true and high byte first otherwise; for example 'A' (0x0041) becomes "\x41\x00" or
// "\x00\x41". No byte order mark is added, so callers prepend one when a variant needs it.
std::string Utf16(const std::string& utf8, bool le) {
  std::string bytes;
  for (char16_t ch : Utf8ToUtf16(utf8)) {
    const char lo = static_cast<char>(ch & 0xFF),
               hi = static_cast<char>(ch >> 8);
    bytes += le ? lo : hi;
    bytes += le ? hi : lo;
  }
  return bytes;
}

// Reads the whole file as raw bytes, with no newline translation; if the file cannot be opened,
// the stream yields nothing and the result is an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// Ten-thousandths of a unit, as the interface passes money.
constexpr int64_t Money(double units) {
  // Scales to ten-thousandths and adds or subtracts a half before truncating, so rounding is half
  // away from zero and small binary errors vanish: 21.01 may be 210099.9999… before the half and
  // becomes 210100; -0.5 gives -5000.5, which truncates to -5000.
  return static_cast<int64_t>(units * 10000 + (units < 0 ? -0.5 : 0.5));
}

// Each test gets a fresh temporary folder and has all three environment variables pointed into it,
// so no test sees a catalogue or configuration left by another; TearDown removes the folder.
class CurrencyApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp stops the test body from running; dlerror supplies the loader's
    // reason when the library failed to load.
    ASSERT_NE(Lib().handle, nullptr) << dlerror();
    ASSERT_NE(Lib().DeclCurrency, nullptr);
    ASSERT_NE(Lib().CatalogISO, nullptr);
    ASSERT_NE(Lib().NameCurrency, nullptr);
    ASSERT_NE(Lib().GetCurrencyFile, nullptr);
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/deklin_currency_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The two configuration files are only named here, not created, so a test that writes neither
    // gets the catalogue from the data folder or none at all.
    machineConf_ = dir_ / "machine.conf";
    userConf_ = dir_ / "user.conf";
    dataDir_ = dir_ / "data";
    fs::create_directories(dataDir_);
    setenv("DEKLIN_CONFIG", machineConf_.c_str(), 1);
    setenv("DEKLIN_USER_CONFIG", userConf_.c_str(), 1);
    setenv("DEKLIN_DATA_DIR", dataDir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing if the folder cannot be removed.
    fs::remove_all(dir_, ec);
  }

  // The shipped sample catalogue in the shared data folder.
  void UseSampleCatalogue() {
    // Copies the sample catalogue byte for byte under the name Currency.txt, which is the file
    // name CurrencyFile reports for the data folder.
    WriteFile(dataDir_ / "Currency.txt",
              ReadFile(fs::path(DEKLIN_DATA_DIR_SRC) / "Currency.txt"));
  }
  // Returns the path so a test can later rewrite, truncate or delete the same catalogue.
  fs::path UseCatalogue(const std::string& bytes) {
    const fs::path path = dataDir_ / "Currency.txt";
    WriteFile(path, bytes);
    return path;
  }

  // Defaults to case 1 and mode 3, which NumberModes shows is the words-only form. A nonzero
  // return code is recorded as a non-fatal failure tagged with the code, and the text is still
  // returned so the caller's comparison reports as well.
  static std::string Amount(int64_t value, const std::string& iso,
                            int32_t caseNum = 1, uint8_t mode = 3) {
    const std::u16string code = Utf8ToUtf16(iso);
    const Result r =
        Call(Lib().DeclCurrency, value, code.c_str(), caseNum, mode);
    EXPECT_EQ(r.code, 0) << iso;
    return r.text;
  }
  static std::string Name(const std::string& iso) {
    const std::u16string code = Utf8ToUtf16(iso);
    const Result r = Call(Lib().NameCurrency, code.c_str());
    EXPECT_EQ(r.code, 0) << iso;
    return r.text;
  }
  // The expected lists end every code with "\r\n", including the last one.
  static std::string Codes() {
    const Result r = Call(Lib().CatalogISO);
    EXPECT_EQ(r.code, 0);
    return r.text;
  }
  // An empty string means no catalogue file is in use.
  static std::string CurrencyFile() {
    const Result r = Call(Lib().GetCurrencyFile);
    EXPECT_EQ(r.code, 0);
    return r.text;
  }

  // A test may point dataDir_ at another folder, but always one inside dir_, so TearDown still
  // removes it.
  fs::path dir_, machineConf_, userConf_, dataDir_;
};

// ----------------------------------------------------- built-in currencies

TEST_F(CurrencyApi, RoublesInEveryCase) {
  // Rows are indexed by case number minus one, from nominative at 1 to prepositional at 6. 1234
  // ends in 4, so the nominative and accusative take рубля, while the other cases use the plural.
  const char* expected[] = {
      "одна тысяча двести тридцать четыре рубля 50 копеек",
      "одной тысячи двухсот тридцати четырех рублей 50 копеек",
      "одной тысяче двумстам тридцати четырем рублям 50 копейкам",
      "одну тысячу двести тридцать четыре рубля 50 копеек",
      "одной тысячей двумястами тридцатью четырьмя рублями 50 копейками",
      "одной тысяче двухстах тридцати четырех рублях 50 копейках",
  };
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Amount(Money(1234.50), "RUB", c), expected[c - 1]) << c;

  // For 21.01 the last word один agrees with a singular рубль, and 01 takes the singular копейка
  // in each case.
  const char* one[] = {
      "двадцать один рубль 01 копейка",     "двадцати одного рубля 01 копейки",
      "двадцати одному рублю 01 копейке",   "двадцать один рубль 01 копейку",
      "двадцатью одним рублем 01 копейкой", "двадцати одном рубле 01 копейке",
  };
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Amount(Money(21.01), "RUB", c), one[c - 1]) << c;

  // A whole amount still writes its coins as 00, in the genitive plural for cases 1 and 4.
  const char* five[] = {
      "пять рублей 00 копеек",      "пяти рублей 00 копеек",
      "пяти рублям 00 копейкам",    "пять рублей 00 копеек",
      "пятью рублями 00 копейками", "пяти рублях 00 копейках",
  };
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Amount(Money(5), "RUB", c), five[c - 1]) << c;
}

// Mode 0 gives digits only, mode 1 gives digits followed by words in parentheses, mode 2 gives the
// words in parentheses without digits, and mode 3 gives words only. The case number also governs
// the words inside the parentheses.
TEST_F(CurrencyApi, NumberModes) {
  const int64_t v = Money(1234.50);
  EXPECT_EQ(Amount(v, "RUB", 1, 0), "1234 рубля 50 копеек");
  EXPECT_EQ(Amount(v, "RUB", 1, 1),
            "1234 (одна тысяча двести тридцать четыре) рубля 50 копеек");
  EXPECT_EQ(Amount(v, "RUB", 2, 1),
            "1234 (одной тысячи двухсот тридцати четырех) рублей 50 копеек");
  EXPECT_EQ(Amount(v, "RUB", 1, 2),
            "(одна тысяча двести тридцать четыре) рубля 50 копеек");
  EXPECT_EQ(Amount(v, "RUB", 1, 3),
            "одна тысяча двести тридцать четыре рубля 50 копеек");
  // Modes above 3, checked here with 4 and 255, give the same digits-only text as mode 0.
  EXPECT_EQ(Amount(v, "RUB", 1, 4), "1234 рубля 50 копеек");
  EXPECT_EQ(Amount(v, "RUB", 1, 255), "1234 рубля 50 копеек");
}

// The coin noun follows the two-digit number: 01 takes копейка, 02 takes копейки, and 11 is a teen
// and takes копеек. In case 4, 21 takes копейку.
TEST_F(CurrencyApi, KopecksTakeTheirOwnForm) {
  EXPECT_EQ(Amount(Money(0.01), "RUB"), "ноль рублей 01 копейка");
  EXPECT_EQ(Amount(Money(0.02), "RUB"), "ноль рублей 02 копейки");
  EXPECT_EQ(Amount(Money(0.11), "RUB"), "ноль рублей 11 копеек");
  EXPECT_EQ(Amount(Money(0.21), "RUB", 4), "ноль рублей 21 копейку");
  // After ноль the roubles stay in the genitive plural in every case.
  EXPECT_EQ(Amount(Money(0.24), "RUB", 3), "нолю рублей 24 копейкам");
  // The rouble form is chosen from the whole part only, so 2.99 gives рубля.
  EXPECT_EQ(Amount(Money(2.99), "RUB"), "два рубля 99 копеек");
}

// Raw ten-thousandths are passed here. 10050 is exactly half a kopeck above one rouble, and it
// rounds to the even kopeck: 100.5 gives 100, 101.5 gives 102, 102.5 gives 102 and 103.5 gives
// 104.
TEST_F(CurrencyApi, HalfKopecksRoundToEven) {
  EXPECT_EQ(Amount(10050, "RUB", 1, 0), "1 рубль 00 копеек");   // 1.005
  EXPECT_EQ(Amount(10250, "RUB", 1, 0), "1 рубль 02 копейки");  // 1.025
  EXPECT_EQ(Amount(10150, "RUB", 1, 0), "1 рубль 02 копейки");  // 1.015
  EXPECT_EQ(Amount(10350, "RUB", 1, 0), "1 рубль 04 копейки");  // 1.035
  EXPECT_EQ(Amount(10051, "RUB", 1, 0),
            "1 рубль 01 копейка");  // above the half
  EXPECT_EQ(Amount(10049, "RUB", 1, 0), "1 рубль 00 копеек");
  // 9950 is 99.5 kopecks, which rounds to the even 100 and carries into one whole rouble.
  EXPECT_EQ(Amount(9950, "RUB", 1, 0), "1 рубль 00 копеек");  // 0.995 carries
  // A negative amount rounds its magnitude the same way, so -101.5 kopecks gives -1 rouble 02.
  EXPECT_EQ(Amount(-10150, "RUB", 1, 0), "-1 рубль 02 копейки");
  EXPECT_EQ(Amount(-10050, "RUB", 1, 0), "-1 рубль 00 копеек");
}

// In words the sign becomes минус, declined with the rest. In mode 1 the digits carry "-" and the
// words carry минус, even when the whole part is zero, as with -0.5.
TEST_F(CurrencyApi, NegativeAmountsKeepTheMinus) {
  EXPECT_EQ(Amount(Money(-5), "RUB"), "минус пять рублей 00 копеек");
  EXPECT_EQ(Amount(Money(-5), "RUB", 2), "минус пяти рублей 00 копеек");
  EXPECT_EQ(Amount(Money(-1234.5), "RUB", 1, 1),
            "-1234 (минус одна тысяча двести тридцать четыре) рубля 50 копеек");
  EXPECT_EQ(Amount(Money(-0.5), "RUB", 1, 1),
            "-0 (минус ноль) рублей 50 копеек");
  // -40 is -0.004 units; it rounds to zero kopecks, and then neither the sign nor минус appears.
  EXPECT_EQ(Amount(-40, "RUB", 1, 1),
            "0 (ноль) рублей 00 копеек");  // rounds to zero
}

TEST_F(CurrencyApi, ExtremeValues) {
  // INT64_MAX is 922337203685477.5807 units, and its .5807 rounds to 58 kopecks. INT64_MIN has the
  // magnitude …5808 and gives the same digits with a minus.
  EXPECT_EQ(Amount(INT64_MAX, "RUB", 1, 0), "922337203685477 рублей 58 копеек");
  EXPECT_EQ(Amount(INT64_MIN, "RUB", 1, 0),
            "-922337203685477 рублей 58 копеек");
  // rfind(prefix, 0) == 0 checks only that the genitive words start with the expected prefix,
  // without spelling out the whole number.
  EXPECT_EQ(Amount(INT64_MAX, "RUB", 2, 3)
                .rfind("девятисот двадцати двух триллионов", 0),
            0u);
}

TEST_F(CurrencyApi, BuiltInDollarsAndEuros) {
  // With no catalogue, USD and EUR are built in next to RUB, and евро keeps one form in every case
  // while its cent noun still declines.
  EXPECT_EQ(Amount(Money(2), "USD"), "два доллара 00 центов");
  EXPECT_EQ(Amount(Money(1), "USD", 5), "одним долларом 00 центами");
  EXPECT_EQ(Amount(Money(21.01), "EUR", 5), "двадцатью одним евро 01 центом");
  EXPECT_EQ(Amount(Money(3), "EUR", 2), "трех евро 00 центов");
  EXPECT_EQ(Amount(Money(1.02), "EUR", 3), "одному евро 02 центам");
  // Every other code is a rouble when there is no catalogue.
  EXPECT_EQ(Amount(Money(2), "GBP"), "два рубля 00 копеек");
}

// The export is called directly so the buffer can be inspected. It is filled with '#' and len
// starts at its capacity of 16. A case of 0 or 7 must return -1, set len to 0 and zero all 16
// units.
TEST_F(CurrencyApi, CaseOutsideOneToSix) {
  const std::u16string code = u"RUB";
  for (int32_t c : {0, 7}) {
    char16_t buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    int32_t len = 16;
    EXPECT_EQ(Lib().DeclCurrency(Money(5), code.c_str(), c, 3, buf, &len), -1);
    EXPECT_EQ(len, 0);
    for (char16_t ch : buf) EXPECT_EQ(ch, 0);
  }
}

// The fresh folder holds no configuration and no catalogue, so the three built-ins are listed in
// the order RUB, EUR, USD. Any other code, the empty one included, is named рубль.
TEST_F(CurrencyApi, WithoutCatalogue) {
  EXPECT_EQ(CurrencyFile(), "");
  EXPECT_EQ(Codes(), "RUB\r\nEUR\r\nUSD\r\n");
  EXPECT_EQ(Name("USD"), "доллар");
  EXPECT_EQ(Name("EUR"), "евро");
  EXPECT_EQ(Name("GBP"), "рубль");
  EXPECT_EQ(Name(""), "рубль");
}

// ------------------------------------------------------- sample catalogue

TEST_F(CurrencyApi, SampleCatalogueNames) {
  // Codes are listed in file order, numeric and '#' codes included. Blanks around a requested code
  // are ignored, and once a catalogue is loaded an unknown code has an empty name rather than
  // рубль.
  UseSampleCatalogue();
  EXPECT_EQ(CurrencyFile(), (dataDir_ / "Currency.txt").string());
  EXPECT_EQ(Codes(),
            "RUB\r\nEUR\r\nUSD\r\nGBP\r\nCHF\r\nCNY\r\nJPY\r\nBYN\r\nKGS\r\nKZT"
            "\r\nCZK\r\n"
            "SEK\r\nINR\r\nCAD\r\nAUD\r\n006\r\n055\r\n112\r\n166\r\n168\r\n796"
            "\r\n#HA\r\n");
  EXPECT_EQ(Name("USD"), "доллар США");
  EXPECT_EQ(Name(" USD "), "доллар США");
  EXPECT_EQ(Name("RUB"), "рубль");
  EXPECT_EQ(Name("CHF"), "швейцарский франк");
  EXPECT_EQ(Name("BYN"), "белорусский рубль");
  EXPECT_EQ(Name("JPY"), "японская иена");
  EXPECT_EQ(Name("GBP"), "фунт стерлингов");
  EXPECT_EQ(Name("055"), "квадратный метр");
  EXPECT_EQ(Name("XXX"), "");
}

TEST_F(CurrencyApi, SampleCatalogueAmounts) {
  UseSampleCatalogue();
  // value is given in units and goes through Money, so 1.01 reaches the library as 10100.
  struct Case {
    double value;
    const char* iso;
    int32_t caseNum;
    uint8_t mode;
    const char* expected;
  };
  // The CNY and JPY rows get no coin part. Currencies such as JPY and INR make один and два take
  // their feminine forms. Unit codes such as 006 and 166 show up to four decimals after a comma.
  const Case cases[] = {
      {1234.5, "RUB", 2, 3,
       "одной тысячи двухсот тридцати четырех рублей 50 копеек"},
      {2, "USD", 1, 3, "два доллара США 00 центов"},
      {1, "USD", 3, 3, "одному доллару США 00 центам"},
      {5, "GBP", 1, 3, "пять фунтов стерлингов 00 пенсов"},
      {1, "CHF", 5, 3, "одним швейцарским франком 00 сантимами"},
      {2, "CHF", 1, 3, "два швейцарских франка 00 сантимов"},
      {2, "CHF", 5, 3, "двумя швейцарскими франками 00 сантимами"},
      {1, "CNY", 3, 3, "одному китайскому юаню"},
      {1, "CNY", 5, 3, "одним китайским юанем"},
      {3, "CNY", 3, 3, "трем китайским юаням"},
      {21, "JPY", 1, 3, "двадцать одна японская иена"},
      {21, "JPY", 4, 3, "двадцать одну японскую иену"},
      {2, "JPY", 1, 3, "две японские иены"},
      {2, "JPY", 2, 3, "двух японских иен"},
      {5, "JPY", 5, 3, "пятью японскими иенами"},
      {1, "BYN", 6, 3, "одном белорусском рубле 00 копейках"},
      {1.01, "KGS", 1, 3, "один киргизский сом 01 тыйын"},
      {2, "KGS", 5, 3, "двумя киргизскими сомами 00 тыйынами"},
      // One and two before a power word agree with it, not with the currency.
      {1000000, "JPY", 1, 3, "один миллион японских иен"},
      {2000001, "JPY", 5, 3, "двумя миллионами одной японской иеной"},
      {2002000, "JPY", 1, 3, "два миллиона две тысячи японских иен"},
      {1001001, "INR", 1, 1,
       "1001001 (один миллион одна тысяча одна) индийская рупия 00 пайс"},
      {3, "KZT", 2, 3, "трех казахстанских тенге 00 тиынов"},
      {1, "KZT", 5, 3, "одним казахстанским тенге 00 тиынами"},
      {2, "CZK", 1, 3, "две чешские кроны 00 геллеров"},
      {1.01, "CZK", 5, 3, "одной чешской кроной 01 геллером"},
      {1.02, "SEK", 5, 3, "одной шведской кроной 02 эре"},
      {1, "INR", 1, 3, "одна индийская рупия 00 пайс"},
      {1, "INR", 3, 3, "одной индийской рупии 00 пайсам"},
      {1, "INR", 5, 3, "одной индийской рупией 00 пайсами"},
      {2, "INR", 2, 3, "двух индийских рупий 00 пайс"},
      {5, "INR", 3, 3, "пяти индийским рупиям 00 пайсам"},
      {1.01, "INR", 5, 3, "одной индийской рупией 01 пайсой"},
      {10, "AUD", 1, 0, "10 австралийских долларов 00 центов"},
      // Money without coins is written in whole units, halves to even.
      {1.5, "JPY", 1, 1, "2 (две) японские иены"},
      {2.5, "JPY", 1, 1, "2 (две) японские иены"},
      {3.5, "JPY", 1, 0, "4 японские иены"},
      // Units of measure keep four decimals; a fraction takes the genitive.
      {3, "006", 1, 3, "три метра"},
      {3, "006", 5, 3, "тремя метрами"},
      {2.5, "006", 1, 1, "2,5 (два и пять десятых) метра"},
      {2.5, "006", 1, 0, "2,5 метра"},
      {1.2345, "166", 1, 0, "1,2345 килограмма"},
      {1, "055", 2, 3, "одного квадратного метра"},
      {2, "055", 3, 3, "двум квадратным метрам"},
      {5, "055", 1, 3, "пять квадратных метров"},
      {1, "168", 4, 3, "одну тонну"},
      {21, "796", 1, 3, "двадцать одна штука"},
      {21, "796", 3, 3, "двадцати одной штуке"},
      {5, "796", 2, 3, "пяти штук"},
      {12, "#HA", 6, 1, "12 (двенадцати) гектарах"},
      {12, "112", 1, 2, "(двенадцать) литров"},
  };
  // The streamed code, value and case identify which of the many rows failed.
  for (const auto& c : cases)
    EXPECT_EQ(Amount(Money(c.value), c.iso, c.caseNum, c.mode), c.expected)
        << c.iso << " " << c.value << " case " << c.caseNum;
}

// ------------------------------------------------ catalogue search and format

TEST_F(CurrencyApi, SearchOrderMachineThenUserThenDataFolder) {
  // Each of the three catalogues names AAA differently (франк, фунт, доллар), so the returned name
  // shows which file was read.
  const fs::path machineCat = dir_ / "m" / "cat.txt";
  const fs::path userCat = dir_ / "u" / "cat.txt";
  WriteFile(machineCat, "AAA,м,,,,,франк,,а,ов,,,,,\n");
  WriteFile(userCat, "AAA,м,,,,,фунт,,а,ов,,,,,\n");
  UseCatalogue("AAA,м,,,,,доллар,,а,ов,,,,,\n");

  // The machine value names a missing file: the user value is used.
  WriteFile(machineConf_,
            "CurrencyDic=" + (dir_ / "missing.txt").string() + "\n");
  // The machine configuration names a file that does not exist, so the search moves on to the user
  // configuration.
  WriteFile(userConf_, "CurrencyDic=" + userCat.string() + "\n");
  EXPECT_EQ(CurrencyFile(), userCat.string());
  EXPECT_EQ(Name("AAA"), "фунт");

  // An existing machine value wins.
  WriteFile(machineConf_,
            "[Deklin]\ncurrencydic=" + machineCat.string() + "\n");
  // This machine configuration has a section header and a lower-case key, yet it is still honoured
  // and now takes precedence over the user one.
  EXPECT_EQ(CurrencyFile(), machineCat.string());
  EXPECT_EQ(Name("AAA"), "франк");

  // Neither names an existing file: the shared data folder.
  WriteFile(machineConf_, "CurrencyDic=\n");
  // With an empty machine value and no user configuration, the search falls back to Currency.txt
  // in the data folder.
  fs::remove(userConf_);
  EXPECT_EQ(CurrencyFile(), (dataDir_ / "Currency.txt").string());
  EXPECT_EQ(Name("AAA"), "доллар");

  // Once that file is gone too, no catalogue is left: the path is empty and AAA gets the built-in
  // rouble name.
  fs::remove(dataDir_ / "Currency.txt");
  EXPECT_EQ(CurrencyFile(), "");
  EXPECT_EQ(Name("AAA"), "рубль");
}

TEST_F(CurrencyApi, FileFormatCommentsBlankLinesAndLineBreaks) {
  UseCatalogue(
      "; comment\r\n"
      "\r\n"
      "   \r\n"
      "AAA,м,,,,,франк,,а,ов,,,,,\r"
      " ;BBB,м,,,,,фунт,,а,ов,,,,,\n"
      "CCC,Ж,,,,,крон,а,ы,,,,,,\r\n"
      "DDD,м,,ий,их,их,франк,,а,ов,,,,,\n"
      " EEE ,м,,,,,доллар,,а,ов,,,,,\n"
      "FFF,,,,,,доллар,,а,ов,,,,,\n"
      "GGGG,м,,,,,лев,,а,ов,,,,,\n"
      "GG,м,,,,,динар,,а,ов,,,,,\n"
      "HHH,x,,,,,штук,а,и,,,,,,\n");
  // An indented ';' is no comment; blank lines and comments are dropped.
  EXPECT_EQ(
      Codes(),
      "AAA\r\n ;BBB\r\nCCC\r\nDDD\r\n EEE \r\nFFF\r\nGGGG\r\nGG\r\nHHH\r\n");
  // The AAA line ends in a lone carriage return and is still read as a line of its own.
  EXPECT_EQ(Name("AAA"), "франк");
  // The gender is read in either case of letters.
  EXPECT_EQ(Amount(Money(2), "CCC"), "две кроны");
  // Country endings without a country root are ignored.
  EXPECT_EQ(Name("DDD"), "франк");
  // A code with blanks around it in the file never matches.
  EXPECT_EQ(Name("EEE"), "");
  // A line without gender is unusable: the amount comes without a name.
  EXPECT_EQ(Name("FFF"), "");
  // FFF has no gender, so its amount is only the number words, with no name and no coin part.
  EXPECT_EQ(Amount(Money(2), "FFF"), "два");
  // The first line that merely contains the code hides the code's own line.
  EXPECT_EQ(Name("GG"), "");
  EXPECT_EQ(Name("GGGG"), "лев");
  // An unknown gender reads as masculine.
  EXPECT_EQ(Amount(Money(2), "HHH"), "два штуки");
}

// With a catalogue loaded, an unknown code gives the bare number, unlike the rouble used when
// there is no catalogue. A fraction is written as "и пять десятых" in words and with a comma in
// digits.
TEST_F(CurrencyApi, CodeMissingFromCatalogueGivesTheNumberAlone) {
  UseSampleCatalogue();
  EXPECT_EQ(Amount(Money(1234.5), "XYZ", 1, 3),
            "одна тысяча двести тридцать четыре и пять десятых");
  EXPECT_EQ(Amount(Money(1234.5), "XYZ", 2, 1),
            "1234,5 (одной тысячи двухсот тридцати четырех и пяти десятых)");
  EXPECT_EQ(Amount(Money(1234.5), "XYZ", 1, 0), "1234,5");
  EXPECT_EQ(Amount(Money(21), "XYZ", 5, 1), "21 (двадцатью одним)");
  // An empty code behaves like an unknown one.
  EXPECT_EQ(Amount(Money(7), "", 1, 3), "семь");
}

TEST_F(CurrencyApi, CatalogueEncodings) {
  const std::string text =
      "; "
      "Валюты\nPLN,м,польск,ий,их,их,злот,,а,ых,,грош,,а,ей\nRON,м,румынск,ий,"
      "их,их,ле,й,я,ев,,бан,,а,ов\n";
  // ron is the text from the RON line to the end, and it is appended in UTF-8 after a CP1251 head
  // in one of the mixed variants.
  const std::string ron = text.substr(text.find("RON"));
  // The variants are UTF-8 with and without a byte order mark, UTF-16 in both byte orders with and
  // without a mark, CP1251, a comment line of stray bytes, CP1251 and UTF-8 lines mixed, and zero
  // bytes inside a name and after the end. Every variant must yield the same codes, name and
  // amount.
  const std::string encodings[] = {
      text,
      "\xEF\xBB\xBF" + text,
      "\xFF\xFE" + Utf16(text, true),
      "\xFE\xFF" + Utf16(text, false),
      Utf16(text, true),   // no mark
      Utf16(text, false),  // no mark
      deklin::Utf16ToCp1251(Utf8ToUtf16(text)),
      // A stray byte in one line leaves the others in UTF-8.
      "; \xC2\xE0\xEB\xFE\xF2\xFB \xFF\n" + text.substr(text.find("PLN")),
      // A line in CP1251 among UTF-8 lines.
      deklin::Utf16ToCp1251(Utf8ToUtf16(text.substr(0, text.find("RON")))) +
          ron,
      // Zero characters never reach a name.
      std::string(text).insert(text.find("ле,"), 3, '\0') +
          std::string(100, '\0'),
  };
  // n numbers the folders from 1 and tags each failed expectation with its variant.
  int n = 0;
  for (const std::string& bytes : encodings) {
    // A folder of its own for each encoding, so that nothing read before counts.
    dataDir_ = dir_ / ("data" + std::to_string(++n));
    // The variable is set again so the library looks in the new folder;
    // ChangedCatalogueIsReadAgain shows such a change is seen at once, with no wait for a
    // re-check.
    setenv("DEKLIN_DATA_DIR", dataDir_.c_str(), 1);
    UseCatalogue(bytes);
    EXPECT_EQ(Codes(), "PLN\r\nRON\r\n") << n;
    EXPECT_EQ(Name("RON"), "румынский лей") << n;
    // Mode 0 keeps the coin part in view, which checks the declined coin noun банов.
    EXPECT_EQ(Amount(Money(2), "RON", 1, 0), "2 румынских лея 00 банов") << n;
  }
}

// A catalogue rewritten in place while other threads list its codes: every
// answer is one whole version of the file, never a failure or a torn list.
TEST_F(CurrencyApi, CodesWhileTheCatalogueIsRewritten) {
  // a holds 70 masculine codes, A100 to A169, and b holds 50 feminine codes, B100 to B149. codesA
  // and codesB are the exact lists a reader may accept.
  std::string a, b, codesA, codesB;
  for (int i = 0; i < 70; ++i) {
    const std::string code = "A" + std::to_string(100 + i);
    a += code + ",м,,,,,франк,,а,ов,,,,,\n";
    codesA += code + "\r\n";
  }
  for (int i = 0; i < 50; ++i) {
    const std::string code = "B" + std::to_string(100 + i);
    b += code + ",ж,,,,,марк,а,и,,,,,,,\n";
    codesB += code + "\r\n";
  }
  const fs::path path = UseCatalogue(a);
  // The file keeps still a moment before the first list is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // ASSERT, because the concurrent part means nothing if the first version is not listed.
  ASSERT_EQ(Codes(), codesA);

  // wrong counts any answer that is not exactly one of the two lists, or that has a nonzero code.
  // Only the thread whose increment saw 0 writes firstWrong, and it is read only after all joins.
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0}, wrong{0};
  std::string firstWrong;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const Result r = Call(Lib().CatalogISO);
        if (r.code != 0 || (r.text != codesA && r.text != codesB)) {
          if (wrong++ == 0) firstWrong = std::to_string(r.code) + " " + r.text;
        }
        ++calls;
      }
    });
  }
  // Rewritten in place, in parts, now quickly, now after a pause.
  for (int i = 0; i < 16; ++i) {
    // Even passes write b and odd passes write a, so the last pass, i = 15, leaves a, which the
    // final checks expect.
    const std::string& text = i % 2 ? a : b;
    {
      // trunc empties the file first; then one half is written and flushed, so the file can be
      // seen half-written, and the rest is written when the stream closes at the end of the block.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(text.data(), std::streamsize(text.size() / 2));
      out.flush();
      out.write(text.data() + text.size() / 2,
                std::streamsize(text.size() - text.size() / 2));
    }
    // The pause is 160 ms when i is a multiple of 4 and 5 ms otherwise, so some versions sit still
    // longer than the re-check interval and others change again almost at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 ? 5 : 160));
  }
  // The last version, once it keeps still, is the one listed.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // Waiting for eight more calls after the final pause ensures the readers have asked again after
  // the last version settled.
  const long before = calls.load();
  while (calls.load() < before + 8) std::this_thread::yield();
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0)
      << calls.load() << " calls, first wrong: " << firstWrong;
  EXPECT_EQ(Codes(), codesA);
  // The amounts read the same version.
  EXPECT_EQ(Amount(Money(2), "A100"), "два франка");
}

TEST_F(CurrencyApi, CatalogueOver16MiBIsRefused) {
  const fs::path path = UseCatalogue("AAA,м,,,,,франк,,а,ов,,,,,\n");
  EXPECT_EQ(Amount(Money(2), "AAA"), "два франка");
  // 16 MiB is 16 << 20 = 16777216 bytes; truncate grows the file one byte past that, and the added
  // bytes read as zeros.
  ASSERT_EQ(truncate(path.c_str(), (off_t(16) << 20) + 1), 0);
  std::this_thread::sleep_for(
      std::chrono::milliseconds(150));  // amounts check it again
  // Neither the file's currencies nor the built-in ones: an internal failure,
  // with nothing written.
  for (const Result& r :
       {Call(Lib().CatalogISO), Call(Lib().NameCurrency, u"AAA"),
        Call(Lib().DeclCurrency, Money(2), u"AAA", 1, uint8_t(3))}) {
    // Catalogue listing, naming and amounts all fail with the same code once the file is oversize.
    EXPECT_EQ(r.code, -6);
    EXPECT_EQ(r.text, std::string(512, '#'));
  }
  // The path is still reported, so the file is found but its contents are refused.
  EXPECT_EQ(CurrencyFile(), path.string());
  // Within the limit again, it is read again.
  UseCatalogue("AAA,ж,,,,,марк,а,и,,,,,,,\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Amount(Money(2), "AAA"), "две марки");
}

TEST_F(CurrencyApi, SampleCatalogueIsValid) {
  // Every line of the shipped catalogue has 15 fields and a known gender.
  const std::string bytes =
      ReadFile(fs::path(DEKLIN_DATA_DIR_SRC) / "Currency.txt");
  ASSERT_FALSE(bytes.empty());
  // Blank lines and lines whose first character is ';' are skipped, the same lines
  // FileFormatCommentsBlankLinesAndLineBreaks shows are dropped as comments.
  for (const auto& line : deklin::SplitLines(deklin::DecodeText(bytes))) {
    if (deklin::Trim(line).empty() || line[0] == u';') continue;
    // 13 or 14 commas means 14 or 15 fields, so a line may omit its last empty field.
    EXPECT_LE(std::count(line.begin(), line.end(), u','), 14)
        << Utf16ToUtf8(line);
    EXPECT_GE(std::count(line.begin(), line.end(), u','), 13)
        << Utf16ToUtf8(line);
    // Field 2, trimmed, must give a positive gender index, since the library itself reads an
    // unknown gender as masculine without complaint.
    EXPECT_GT(
        deklin::GenderIndex(deklin::Trim(deklin::ExtractField(2, line, u","))),
        0)
        << Utf16ToUtf8(line);
  }
}

TEST_F(CurrencyApi, ChangedCatalogueIsReadAgain) {
  UseCatalogue("AAA,м,,,,,франк,,а,ов,,,,,\n");
  EXPECT_EQ(Amount(Money(2), "AAA"), "два франка");
  // Amounts check the catalogue again within a tenth of a second.
  UseCatalogue("AAA,ж,,,,,марк,а,и,,,,,,,\n");
  // The wait exceeds the tenth of a second within which amounts check the catalogue again.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Amount(Money(2), "AAA"), "две марки");
  fs::remove(dataDir_ / "Currency.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // With the file removed, AAA becomes the built-in rouble, coins included.
  EXPECT_EQ(Amount(Money(2), "AAA"), "два рубля 00 копеек");
  // Another folder in the environment is seen at once.
  const fs::path other = dir_ / "other";
  WriteFile(other / "Currency.txt", "AAA,м,,,,,фунт,,а,ов,,,,,\n");
  setenv("DEKLIN_DATA_DIR", other.c_str(), 1);
  EXPECT_EQ(Amount(Money(2), "AAA"), "два фунта");
}

TEST_F(CurrencyApi, AmountsFromSeveralThreads) {
  UseSampleCatalogue();
  // The reference answers are computed on one thread before any concurrency starts.
  const std::string expected[] = {Amount(Money(1234.5), "CHF", 5, 1),
                                  Amount(Money(21.01), "RUB", 2, 3),
                                  Amount(Money(2), "JPY", 3, 3)};
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    // Four threads each make 70 calls and rotate through the three requests with offset t, so
    // different threads ask different things at the same moment.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 70; ++i) {
        const int k = (i + t) % 3;
        const char16_t* codes[] = {u"CHF", u"RUB", u"JPY"};
        const int64_t values[] = {Money(1234.5), Money(21.01), Money(2)};
        const int32_t cases[] = {5, 2, 3};
        const uint8_t modes[] = {1, 3, 3};
        const Result r =
            Call(Lib().DeclCurrency, values[k], codes[k], cases[k], modes[k]);
        if (r.code != 0 || r.text != expected[k]) ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Pinning the first reference to a literal checks that the single-threaded answer was itself
  // right.
  EXPECT_EQ(expected[0],
            "1234 (одной тысячей двумястами тридцатью четырьмя) швейцарскими "
            "франками 50 сантимами");
}

// --------------------------------------------------------------- engine

TEST(CurrencyEngine, RecordsAndUnits) {
  // A record built from an empty string with code XXX comes back as the rouble, with coins
  // present.
  deklin::TCurrency rub(std::string(), u"XXX");
  EXPECT_EQ(rub.ISO(), u"RUB");
  EXPECT_TRUE(rub.CoinPresent());
  EXPECT_EQ(rub.GetNameCurrency(2), u"рубля");
  EXPECT_EQ(rub.GetEndsCoin(3), u"ек");
  EXPECT_EQ(rub.GetEndsCoin(4), u"");

  deklin::TCurrency unit;
  // "#M", "006", "0" and "+5" are not currencies, while "RUB", "-5", the empty code, "1A" and
  // "99999999999" are.
  for (const char16_t* code : {u"#M", u"006", u"0", u"+5"}) {
    unit.FISO = code;
    EXPECT_FALSE(unit.IsCurrency()) << Utf16ToUtf8(code);
  }
  for (const char16_t* code : {u"RUB", u"-5", u"", u"1A", u"99999999999"}) {
    unit.FISO = code;
    EXPECT_TRUE(unit.IsCurrency()) << Utf16ToUtf8(code);
  }
  EXPECT_EQ(deklin::FindCurrencyLine({u"AB", u"XAB"}, u"AB"), 0);
  EXPECT_EQ(deklin::FindCurrencyLine({u"AB"}, u"ab"), -1);
  EXPECT_EQ(deklin::FindCurrencyLine({u"AB"}, u""), -1);
  // For 2.5 the text is the digit after the decimal point, 5.
  EXPECT_EQ(deklin::FractionDigitsText(2.5L), u"5");
  EXPECT_EQ(deklin::FractionDigitsText(2.0L), u"2");
}

}  // namespace
