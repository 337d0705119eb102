// The library as its users see it: loaded by path, functions looked up by name.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "common.h"
#include "deklin.h"
#include "deklin_test_support.h"

namespace {

// The 25 names the library must export; the first test compares this list with the dynamic symbol
// table in both directions.
const char* const kExports[] = {"GetFIODeklin",
                                "GetFIODeklinAS",
                                "GetFIODeklinFS",
                                "GetFIODeklinFSAS",
                                "GetIFDeklin",
                                "GetIFDeklinFS",
                                "GetNominativeDeklin",
                                "GetAppointmentDeklin",
                                "GetOfficeDeklin",
                                "GetSex",
                                "GetDeklinID",
                                "GetFIOParts",
                                "FormingFIO",
                                "GetFullAppointmentDeklin",
                                "NumberToString",
                                "SumInWords",
                                "DoubleToVerbal",
                                "DeclCurrency",
                                "DeclNumeral",
                                "UpdateExceptions",
                                "GetExceptionsFileName",
                                "SetDictionary",
                                "GetCurrencyFile",
                                "CatalogISO",
                                "NameCurrency"};

using deklintest::PrivateDir;
using deklintest::ShippedDic;
using deklintest::U16;
using deklintest::WriteFile;

// Points the machine configuration at the shipped dictionary, with no
// currency catalogue and no user configuration.
void ConfigureShippedDictionary() {
  // Each call gets a fresh private folder; the user configuration and the data folder named there
  // are not written here, so only the machine configuration is read.
  const std::string dir = PrivateDir();
  WriteFile(dir + "deklin.conf",
            std::string("ExceptionDicDir=") + DEKLIN_DATA_DIR_SRC + "\n");
  // Overwrites whatever an earlier test set; the library reads these variables when it loads, so
  // this has to run before a Lib is made.
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  setenv("DEKLIN_USER_CONFIG", (dir + "user.conf").c_str(), 1);
  setenv("DEKLIN_DATA_DIR", (dir + "nodata").c_str(), 1);
}

// The library, loaded by path; the process dictionary is created at load.
class Lib {
 public:
  Lib() {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here; RTLD_LOCAL keeps
    // the library's symbols out of later global lookups.
    h_ = dlopen(DEKLIN_SO_PATH, RTLD_NOW | RTLD_LOCAL);
    // A failed load is recorded as a test failure and leaves h_ null.
    if (!h_) ADD_FAILURE() << dlerror();
  }
  ~Lib() {
    // Closing the handle lets the library unload, so the next Lib makes a new load.
    if (h_) dlclose(h_);
  }
  void* handle() const { return h_; }
  template <class F>
  F* fn(const char* name) const {
    // Looks the name up in this library only; a null handle or a missing symbol is recorded as a
    // failure and yields null.
    void* p = h_ ? dlsym(h_, name) : nullptr;
    if (!p) ADD_FAILURE() << "missing export " << name;
    // Cast to the export's own function type, taken with decltype from the header.
    return reinterpret_cast<F*>(p);
  }

 private:
  void* h_ = nullptr;
};

// A buffer with guard units on both sides; checks that nothing is written
// outside the capacity.
class Guarded {
 public:
  // The value filled around the buffer; any other value found there after a call means the export
  // wrote outside its capacity.
  static constexpr char16_t kGuard = 0xBEEF;
  static constexpr int kPad = 8;
  // Allocates cap usable units with kPad guard units on each side; a zero or negative cap gets no
  // usable units, only the 16 guards.
  explicit Guarded(int cap, char16_t fill = u'x')
      : cap_(cap),
        data_(static_cast<size_t>(cap > 0 ? cap : 0) + 2 * kPad, kGuard) {
    // Filled with fill so a test can tell units the export left alone from units it wrote.
    for (int i = 0; i < cap; ++i) data_[kPad + i] = fill;
    // len starts at the capacity, ready to pass as the in/out length.
    len = cap;
  }
  char16_t* dest() { return data_.data() + kPad; }
  bool GuardsIntact() const {
    for (int i = 0; i < kPad; ++i)
      if (data_[i] != kGuard) return false;
    // The back guards start right after the cap usable units, or right after the front guards when
    // cap is not positive.
    const size_t after = kPad + static_cast<size_t>(cap_ > 0 ? cap_ : 0);
    for (size_t i = after; i < data_.size(); ++i)
      if (data_[i] != kGuard) return false;
    return true;
  }
  std::u16string Stored() const {
    // Reads as many units as len now says, the length the export reported; a negative len gives an
    // empty string.
    return std::u16string(data_.data() + kPad, len > 0 ? len : 0);
  }
  char16_t At(int i) const { return data_[kPad + i]; }
  // True when every unit from from up to the capacity is zero, the fill expected after a result.
  bool ZeroFrom(int from) const {
    for (int i = from; i < cap_; ++i)
      if (At(i) != 0) return false;
    return true;
  }
  // In/out length: the capacity on entry, the length stored on return.
  int32_t len;

 private:
  int cap_;
  std::vector<char16_t> data_;
};

using TextFn = int32_t(char16_t*, int32_t*);  // after the bound arguments

// Every export that writes text, with fixed sensible arguments, as a call
// taking (case, dest, destLen); exports without a case ignore it.
struct TextExport {
  const char* name;
  // Whether the export takes a case at all; EveryCaseIsChecked tries bad cases only on these.
  bool takesCase;
  // Binds the export's fixed arguments and forwards the case, the destination and the length
  // pointer.
  std::function<int32_t(const Lib&, int32_t, char16_t*, int32_t*)> call;
};

// One entry for each of the 20 exports that write text; the lambdas copy only the pointer, so the
// text it points to must outlive the calls.
std::vector<TextExport> TextExports(const char16_t* text) {
  std::vector<TextExport> v;
  v.push_back({"GetFIODeklin", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetFIODeklin)>("GetFIODeklin")(
                     text, text, text, 1, c, d, n);
               }});
  v.push_back({"GetFIODeklinAS", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetFIODeklinAS)>("GetFIODeklinAS")(
                     text, text, text, c, d, n);
               }});
  v.push_back({"GetFIODeklinFS", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS")(
                     text, 0, c, d, n);
               }});
  v.push_back({"GetFIODeklinFSAS", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetFIODeklinFSAS)>("GetFIODeklinFSAS")(
                     text, c, d, n);
               }});
  v.push_back({"GetIFDeklin", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetIFDeklin)>("GetIFDeklin")(text, text,
                                                                   1, c, d, n);
               }});
  v.push_back({"GetIFDeklinFS", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetIFDeklinFS)>("GetIFDeklinFS")(text, 0,
                                                                       c, d, n);
               }});
  v.push_back({"GetNominativeDeklin", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetNominativeDeklin)>(
                     "GetNominativeDeklin")(text, d, n);
               }});
  v.push_back({"GetAppointmentDeklin", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetAppointmentDeklin)>(
                     "GetAppointmentDeklin")(text, c, d, n);
               }});
  v.push_back({"GetOfficeDeklin", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetOfficeDeklin)>("GetOfficeDeklin")(
                     text, c, d, n);
               }});
  v.push_back({"FormingFIO", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(FormingFIO)>("FormingFIO")(text, d, n);
               }});
  v.push_back({"GetFullAppointmentDeklin", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetFullAppointmentDeklin)>(
                     "GetFullAppointmentDeklin")(text, text, c, d, n);
               }});
  // Exports that take a number get fixed values instead of the text, so only the buffer handling
  // varies.
  v.push_back({"NumberToString", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(NumberToString)>("NumberToString")(
                     1234.5L, 1, 2, 0, 0, d, n);
               }});
  v.push_back({"SumInWords", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(SumInWords)>("SumInWords")(text, 1, 2, 0,
                                                                 0, d, n);
               }});
  v.push_back({"DoubleToVerbal", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(DoubleToVerbal)>("DoubleToVerbal")(-0.75L,
                                                                         d, n);
               }});
  v.push_back({"DeclCurrency", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(DeclCurrency)>("DeclCurrency")(
                     12345678, text, c, 1, d, n);
               }});
  v.push_back({"DeclNumeral", true,
               [=](const Lib& l, int32_t c, char16_t* d, int32_t* n) {
                 return l.fn<decltype(DeclNumeral)>("DeclNumeral")(text, c, 1,
                                                                   0, 0, d, n);
               }});
  // Exports with no input only fill the buffer; they are listed so every writer is checked under
  // the same rules.
  v.push_back({"GetExceptionsFileName", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetExceptionsFileName)>(
                     "GetExceptionsFileName")(d, n);
               }});
  v.push_back({"GetCurrencyFile", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(GetCurrencyFile)>("GetCurrencyFile")(d,
                                                                           n);
               }});
  v.push_back({"CatalogISO", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(CatalogISO)>("CatalogISO")(d, n);
               }});
  v.push_back({"NameCurrency", false,
               [=](const Lib& l, int32_t, char16_t* d, int32_t* n) {
                 return l.fn<decltype(NameCurrency)>("NameCurrency")(text, d,
                                                                     n);
               }});
  return v;
}

int32_t CallFormingFIO(const Lib& lib, const char16_t* text, Guarded& buf) {
  // Passes the buffer's own length field, so the length the export stores lands in buf.len.
  return lib.fn<decltype(FormingFIO)>("FormingFIO")(text, buf.dest(), &buf.len);
}

}  // namespace

TEST(Exports, OnlyTheTwentyFiveNamesAreVisible) {
  Lib lib;
  ASSERT_NE(lib.handle(), nullptr);
  for (const char* name : kExports)
    EXPECT_NE(dlsym(lib.handle(), name), nullptr) << name;
  // Internal functions of the engine are not reachable.
  for (const char* name :
       {"_ZN6deklin13ExceptionDictEv", "_ZN6deklin19CreateExceptionDictEv",
        "DeklinLoad",
        "_ZN6deklin8SplitFIOESt17basic_string_viewIDsSt11char_traitsIDsEERNSt7_"
        "_cxx1112basic_stringIDsS2_SaIDsEEES8_S8_"})
    EXPECT_EQ(dlsym(lib.handle(), name), nullptr) << name;

  // The dynamic symbol table holds exactly the 25 names.
  FILE* p = popen("nm -D --defined-only " DEKLIN_SO_PATH " 2>/dev/null", "r");
  // nm lists the defined dynamic symbols, run through the shell with its error output dropped.
  ASSERT_NE(p, nullptr);
  std::set<std::string> defined;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[900];
    // A line that does not yield all three fields is skipped; the widths 63, 7 and 899 keep each
    // field inside its array.
    if (sscanf(line, "%63s %7s %899s", addr, type, name) == 3)
      defined.insert(name);
  }
  pclose(p);
  const std::set<std::string> expected(std::begin(kExports),
                                       std::end(kExports));
  // Set equality fails on a missing export and on an extra one alike.
  EXPECT_EQ(defined, expected);
}

TEST(Exports, DictionaryCreatedAtLoadFromConfiguration) {
  ConfigureShippedDictionary();
  Lib lib;
  auto getName =
      lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName");
  Guarded buf(512);
  // Without any reload, the name is already that of the file the configuration named at load.
  ASSERT_EQ(getName(buf.dest(), &buf.len), 0);
  EXPECT_EQ(buf.Stored(), U16(ShippedDic()));
  EXPECT_TRUE(buf.GuardsIntact());
}

TEST(Exports, DictionaryFreedAtUnload) {
  ConfigureShippedDictionary();
  {
    Lib lib;
    Guarded buf(512);
    lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName")(buf.dest(),
                                                                     &buf.len);
    EXPECT_EQ(buf.Stored(), U16(ShippedDic()));
  }
  // After unloading, a new load reads the configuration again.
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  Lib lib;
  Guarded buf(16);
  EXPECT_EQ(lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName")(
                buf.dest(), &buf.len),
            0);
  // No file name: length 0 and a zero in the first unit.
  EXPECT_EQ(buf.len, 0);
  EXPECT_EQ(buf.At(0), 0);
}

TEST(Exports, BufferProtocolExactFitAndOneMore) {
  Lib lib;
  // 20 units: FormingFIO moves the last name to the front.
  const std::u16string expected = u"Петров Иван Иванович";
  const int32_t n = static_cast<int32_t>(expected.size());
  {
    // Capacity equal to the length: all 20 units are used, no terminator fits, and the call still
    // answers 0.
    Guarded buf(n);
    EXPECT_EQ(CallFormingFIO(lib, u"Иван Иванович Петров", buf), 0);
    EXPECT_EQ(buf.len, n);
    EXPECT_EQ(buf.Stored(), expected);  // full buffer, no terminator
    EXPECT_TRUE(buf.GuardsIntact());
  }
  {
    // One unit more, and the terminator goes into unit 20.
    Guarded buf(n + 1);
    EXPECT_EQ(CallFormingFIO(lib, u"Иван Иванович Петров", buf), 0);
    EXPECT_EQ(buf.len, n);
    EXPECT_EQ(buf.Stored(), expected);
    EXPECT_EQ(buf.At(n), 0);
    EXPECT_TRUE(buf.GuardsIntact());
  }
  {
    // The rest of the buffer is zero-filled.
    Guarded buf(n + 20);
    EXPECT_EQ(CallFormingFIO(lib, u"Иван Иванович Петров", buf), 0);
    // Every unit after the text is zeroed, not only the one right after it.
    EXPECT_TRUE(buf.ZeroFrom(n));
    EXPECT_TRUE(buf.GuardsIntact());
  }
}

TEST(Exports, BufferProtocolTruncation) {
  Lib lib;
  const std::u16string expected = u"Петров Иван Иванович";
  const int32_t n = static_cast<int32_t>(expected.size());
  // One unit short: the first 19 units are written, len reports 19 and the call answers -3.
  Guarded buf(n - 1);
  EXPECT_EQ(CallFormingFIO(lib, u"Иван Иванович Петров", buf), -3);
  EXPECT_EQ(buf.len, n - 1);
  EXPECT_EQ(buf.Stored(), expected.substr(0, n - 1));
  EXPECT_TRUE(buf.GuardsIntact());
}

TEST(Exports, BufferProtocolZeroAndNegativeCapacity) {
  Lib lib;
  {
    // Capacity 0 with a result that is not empty: -3, and len stays 0.
    Guarded buf(0);
    EXPECT_EQ(CallFormingFIO(lib, u"Петров Иван", buf), -3);
    EXPECT_EQ(buf.len, 0);
    EXPECT_TRUE(buf.GuardsIntact());
  }
  {
    // Capacity 0 is enough when the result is empty, here for input of spaces only.
    Guarded buf(0);
    EXPECT_EQ(CallFormingFIO(lib, u"   ", buf), 0);
    EXPECT_EQ(buf.len, 0);
    EXPECT_TRUE(buf.GuardsIntact());
  }
  for (int32_t negative : {-1, -1000, INT32_MIN}) {
    // A negative capacity is refused before anything is written: -3, len left as passed, and all
    // four units still x; INT32_MIN is the far end of the range.
    Guarded buf(4);
    buf.len = negative;
    EXPECT_EQ(CallFormingFIO(lib, u"Петров Иван", buf), -3);
    EXPECT_EQ(buf.len, negative);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buf.At(i), u'x');
    EXPECT_TRUE(buf.GuardsIntact());
  }
}

TEST(Exports, NullOutputPointersWriteNothing) {
  Lib lib;
  for (const auto& e : TextExports(u"Петров Иван Иванович")) {
    // A null destination answers -3 and leaves the length at 10.
    int32_t len = 10;
    EXPECT_EQ(e.call(lib, 2, nullptr, &len), -3) << e.name;
    EXPECT_EQ(len, 10) << e.name;
    Guarded buf(10);
    // A null length pointer answers -3 and leaves the buffer untouched.
    EXPECT_EQ(e.call(lib, 2, buf.dest(), nullptr), -3) << e.name;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buf.At(i), u'x') << e.name;
    EXPECT_TRUE(buf.GuardsIntact()) << e.name;
  }
}

TEST(Exports, EveryCaseIsChecked) {
  Lib lib;
  for (const auto& e : TextExports(u"Петров Иван Иванович")) {
    if (!e.takesCase) continue;
    // 0 and 7 lie just outside 1 to 6, -1 and INT32_MAX far outside; each must answer -1 with len
    // set to 0 and the whole buffer zeroed, unlike -3, which writes nothing.
    for (int32_t bad : {0, 7, -1, INT32_MAX}) {
      Guarded buf(40);
      EXPECT_EQ(e.call(lib, bad, buf.dest(), &buf.len), -1)
          << e.name << " case " << bad;
      EXPECT_EQ(buf.len, 0) << e.name;
      EXPECT_TRUE(buf.ZeroFrom(0)) << e.name;
      EXPECT_TRUE(buf.GuardsIntact()) << e.name;
    }
  }
}

// Every text export with the text, the capacity and the case: a result code
// of the protocol and nothing written outside the capacity.
void CheckStaysInBuffer(const Lib& lib, const std::u16string& in, int32_t cap,
                        int32_t c) {
  for (const auto& e : TextExports(in.c_str())) {
    // Each export gets a new buffer of the same capacity.
    Guarded buf(cap);
    const int32_t r = e.call(lib, c, buf.dest(), &buf.len);
    // Only 0 and -3 are allowed: odd text must give a result or a truncation, never another code.
    EXPECT_TRUE(r == 0 || r == -3) << e.name << " gave " << r;
    EXPECT_GE(buf.len, 0) << e.name;
    EXPECT_LE(buf.len, cap) << e.name;
    // When the result fitted with room to spare, the unit after it must be zero.
    if (r == 0 && buf.len < cap) {
      EXPECT_EQ(buf.At(buf.len), 0) << e.name;
    }
    EXPECT_TRUE(buf.GuardsIntact()) << e.name;
  }
}

TEST(Exports, BadInputNeverWritesOutsideTheBuffer) {
  ConfigureShippedDictionary();
  Lib lib;
  // A high and a low surrogate, each alone between letters, so neither forms a pair.
  const std::u16string lone{
      u'И', char16_t(0xD800), u'в', char16_t(0xDC01), u'а', u'н'};
  const std::u16string inputs[] = {u"",         u"   ",   u"John Smith Junior",
                                   u"12345,67", u"И.О.",  u"-",
                                   u"...",      u"Ъ Ь Ы", lone};
  // Capacities 0, 1 and 7 force truncation on most exports, and 64 mostly fits; cases 1 and 6 are
  // the ends of the valid range and 2 lies within it.
  for (const auto& in : inputs)
    for (int32_t cap : {0, 1, 7, 64})
      for (int32_t c : {1, 2, 6}) CheckStaysInBuffer(lib, in, cap, c);
  // A null text reads as empty.
  for (const auto& e : TextExports(nullptr)) {
    Guarded buf(64);
    const int32_t r = e.call(lib, 1, buf.dest(), &buf.len);
    EXPECT_TRUE(r == 0 || r == -3) << e.name << " gave " << r;
    EXPECT_TRUE(buf.GuardsIntact()) << e.name;
  }
}

// Very long inputs of every kind, through every text export: many words, one
// very long word, and the separators that are read one after another
// (hyphens, dashes between posts, commas, trailing particles, digits).
TEST(Exports, LongInputsNeverWriteOutsideTheBuffer) {
  ConfigureShippedDictionary();
  Lib lib;
  std::u16string words;
  // 100 hyphenated double names, 1400 units.
  for (int i = 0; i < 100; ++i) words += u"Петров-Водкин ";
  std::u16string hyphens = u"Ан";
  // One word of 1001 parts joined by hyphens.
  for (int i = 0; i < 1000; ++i) hyphens += u"-Ан";
  std::u16string posts = u"директор";
  // 101 posts joined by spaced dashes.
  for (int i = 0; i < 100; ++i) posts += u" - директор";
  std::u16string particles = u"Ли Мамед";
  // A name followed by 200 particles.
  for (int i = 0; i < 200; ++i) particles += u" оглы";
  CheckStaysInBuffer(lib, words, 4096, 5);
  // A 10000-letter word into 16 units forces truncation for nearly every export.
  CheckStaysInBuffer(lib, std::u16string(10000, u'ы'), 16, 3);
  CheckStaysInBuffer(lib, hyphens, 4096, 2);
  CheckStaysInBuffer(lib, posts, 4096, 2);
  // One word followed by 500 commas.
  CheckStaysInBuffer(lib, u"отдел" + std::u16string(500, u','), 4096, 5);
  CheckStaysInBuffer(lib, particles, 4096, 2);
  // 3000 digits, read by the number exports as well as the text ones.
  CheckStaysInBuffer(lib, std::u16string(3000, u'7'), 4096, 2);
}

// Joins n copies of piece with sep between them, none before the first or after the last; n of 0
// gives an empty string.
std::u16string Repeat(std::u16string_view piece, int n,
                      std::u16string_view sep) {
  std::u16string r;
  for (int i = 0; i < n; ++i) {
    if (i) r += sep;
    r += piece;
  }
  return r;
}

// Names and posts far longer than any real one are declined in full, each
// part by its rule, however many hyphens or dashes they hold.
TEST(Exports, LongInputsDeclinedInFull) {
  ConfigureShippedDictionary();
  Lib lib;
  // 3000 parts, far past any real name, so any limit on the number of parts would show up as a
  // wrong result.
  constexpr int kParts = 3000;
  // Checks that the export answered 0 and returns what it wrote, so each block stays one
  // expression.
  const auto text = [](int32_t r, const Guarded& buf) {
    EXPECT_EQ(r, 0);
    return buf.Stored();
  };
  // Compared without printing texts of this size on a failure.
  const auto same = [](const std::u16string& got, const std::u16string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    // Finds the first unit where the two strings differ; the message gives that index and both
    // lengths.
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure()
           << "lengths " << got.size() << " and " << want.size()
           << ", first difference at " << i;
  };
  {
    // Case 2: every part of the last name and both given names take their own endings.
    const std::u16string in =
        Repeat(u"Петров", kParts, u"-") + u" Иван Иванович";
    Guarded buf(1 << 18);
    EXPECT_TRUE(same(text(lib.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS")(
                              in.c_str(), 1, 2, buf.dest(), &buf.len),
                          buf),
                     Repeat(u"Петрова", kParts, u"-") + u" Ивана Ивановича"));
  }
  {
    // Case 5: Петрова becomes Петровой in every part, Анна Анной and Ивановна Ивановной.
    const std::u16string last = Repeat(u"Петрова", kParts, u"-");
    Guarded buf(1 << 18);
    EXPECT_TRUE(same(text(lib.fn<decltype(GetFIODeklin)>("GetFIODeklin")(
                              last.c_str(), u"Анна", u"Ивановна", 0, 5,
                              buf.dest(), &buf.len),
                          buf),
                     Repeat(u"Петровой", kParts, u"-") + u" Анной Ивановной"));
  }
  {
    // GetNominativeDeklin goes the other way, turning the case 2 forms back part by part.
    const std::u16string in =
        Repeat(u"Петрова", kParts, u"-") + u" Ивана Ивановича";
    Guarded buf(1 << 18);
    EXPECT_TRUE(
        same(text(lib.fn<decltype(GetNominativeDeklin)>("GetNominativeDeklin")(
                      in.c_str(), buf.dest(), &buf.len),
                  buf),
             Repeat(u"Петров", kParts, u"-") + u" Иван Иванович"));
  }
  {
    // 3000 hyphenated first names in case 3, each one becoming Анне.
    const std::u16string first = Repeat(u"Анна", kParts, u"-");
    Guarded buf(1 << 18);
    EXPECT_TRUE(
        same(text(lib.fn<decltype(GetIFDeklin)>("GetIFDeklin")(
                      first.c_str(), u"Петрова", 0, 3, buf.dest(), &buf.len),
                  buf),
             Repeat(u"Анне", kParts, u"-") + u" Петровой"));
  }
  {
    // 750 posts joined by spaced dashes; each takes case 2 and the separators stay as they were.
    const std::u16string post = Repeat(u"директор", kParts / 4, u" - ");
    Guarded buf(1 << 18);
    EXPECT_TRUE(same(
        text(lib.fn<decltype(GetAppointmentDeklin)>("GetAppointmentDeklin")(
                 post.c_str(), 2, buf.dest(), &buf.len),
             buf),
        Repeat(u"директора", kParts / 4, u" - ")));
  }
  {
    // The commas come back one space apart, the first right after отделом.
    const std::u16string office = u"отдел" + std::u16string(kParts, u',');
    Guarded buf(1 << 18);
    EXPECT_TRUE(same(text(lib.fn<decltype(GetOfficeDeklin)>("GetOfficeDeklin")(
                              office.c_str(), 5, buf.dest(), &buf.len),
                          buf),
                     u"отделом" + Repeat(u",", kParts, u" ")));
  }
  {
    // A post followed by 750 office words; only the start of the result, the declined post, is
    // compared.
    const std::u16string office = Repeat(u"отдел", kParts / 4, u" ");
    const std::u16string post = u"начальник " + office;
    Guarded buf(1 << 18);
    const int32_t r =
        lib.fn<decltype(GetFullAppointmentDeklin)>("GetFullAppointmentDeklin")(
            post.c_str(), office.c_str(), 3, buf.dest(), &buf.len);
    EXPECT_EQ(r, 0);
    // 11 units: начальнику and the space after it.
    EXPECT_EQ(buf.Stored().substr(0, 11), u"начальнику ");
  }
  {
    // A number of many thousand digits is beyond the numeral words: an answer, not a crash
    // or an internal failure.
    const std::u16string digits(kParts, u'9');
    Guarded buf(4096);
    const int32_t r = lib.fn<decltype(SumInWords)>("SumInWords")(
        digits.c_str(), 1, 2, 0, 0, buf.dest(), &buf.len);
    EXPECT_TRUE(r == 0 || r == -3) << r;
    EXPECT_TRUE(buf.GuardsIntact());
    Guarded num(4096);
    // 750 copies of сто for DeclNumeral.
    const std::u16string words = Repeat(u"сто", kParts / 4, u" ");
    const int32_t n = lib.fn<decltype(DeclNumeral)>("DeclNumeral")(
        words.c_str(), 2, 1, 0, 0, num.dest(), &num.len);
    EXPECT_TRUE(n == 0 || n == -3) << n;
    EXPECT_TRUE(num.GuardsIntact());
  }
}

TEST(Exports, GetSex) {
  Lib lib;
  auto getSex = lib.fn<decltype(GetSex)>("GetSex");
  // 1 for a male patronymic, in any case form and any letter case, and for one ending in оглы; 0
  // for a female one and for one ending in кызы.
  EXPECT_EQ(getSex(u"Иванович"), 1);
  EXPECT_EQ(getSex(u"ИВАНОВИЧЕМ"), 1);
  EXPECT_EQ(getSex(u"Мамед оглы"), 1);
  EXPECT_EQ(getSex(u"Ивановна"), 0);
  EXPECT_EQ(getSex(u"Рашид кызы"), 0);
  // -1 when the sex cannot be told: empty or null text, an initial, or a Latin name.
  EXPECT_EQ(getSex(u""), -1);
  EXPECT_EQ(getSex(nullptr), -1);
  EXPECT_EQ(getSex(u"И."), -1);
  EXPECT_EQ(getSex(u"Smith"), -1);
}

TEST(Exports, GetDeklinIDAnswersACaseOrZero) {
  Lib lib;
  auto id = lib.fn<decltype(GetDeklinID)>("GetDeklinID");
  for (const char16_t* s : {u"", static_cast<const char16_t*>(nullptr),
                            u"12345", u"Иванову Ивану"}) {
    const int32_t r = id(s);
    // Whatever the input, the answer is 0 or a case number up to 6, never below 0.
    EXPECT_TRUE(r >= 0 && r <= 6) << r;
  }
}

namespace {

// Three guarded buffers wired into a TFIOParts record, with their capacities as the Len fields;
// the export rewrites those fields with the lengths it stored.
struct PartsBuf {
  Guarded last, first, middle;
  TFIOParts rec{};
  PartsBuf(int l, int f, int m) : last(l), first(f), middle(m) {
    rec.LastName = last.dest();
    rec.FirstName = first.dest();
    rec.MiddleName = middle.dest();
    rec.LastNameLen = static_cast<uint32_t>(l);
    rec.FirstNameLen = static_cast<uint32_t>(f);
    rec.MiddleNameLen = static_cast<uint32_t>(m);
  }
  bool Guards() const {
    return last.GuardsIntact() && first.GuardsIntact() && middle.GuardsIntact();
  }
  // Reads as many units as the Len field now says.
  std::u16string L() const {
    return std::u16string(rec.LastName, rec.LastNameLen);
  }
  std::u16string F() const {
    return std::u16string(rec.FirstName, rec.FirstNameLen);
  }
  std::u16string M() const {
    return std::u16string(rec.MiddleName, rec.MiddleNameLen);
  }
};

}  // namespace

TEST(Exports, GetFIOParts) {
  Lib lib;
  auto parts = lib.fn<decltype(GetFIOParts)>("GetFIOParts");
  {
    PartsBuf b(20, 20, 20);
    // The particle оглы stays with the middle name.
    EXPECT_EQ(parts(u"Алиев Рашид Мамед оглы", &b.rec), 0);
    EXPECT_EQ(b.L(), u"Алиев");
    EXPECT_EQ(b.F(), u"Рашид");
    EXPECT_EQ(b.M(), u"Мамед оглы");
    // The unit after Алиев is zeroed.
    EXPECT_EQ(b.last.At(5), 0);
    EXPECT_TRUE(b.Guards());
  }
  {
    // Capacities of exactly 6, 2 and 2.
    PartsBuf b(6, 2, 2);
    EXPECT_EQ(parts(u"Петров И.О.", &b.rec),
              0);  // exact fits carry no terminator
    EXPECT_EQ(b.L(), u"Петров");
    EXPECT_EQ(b.F(), u"И.");
    EXPECT_EQ(b.M(), u"О.");
    EXPECT_TRUE(b.Guards());
  }
  {
    PartsBuf b(20, 3,
               3);  // first and middle name too long: the middle name's code
    EXPECT_EQ(parts(u"Петров Иван Иванович", &b.rec), -5);
    // Each part is still written up to its capacity, three units each.
    EXPECT_EQ(b.F(), u"Ива");
    EXPECT_EQ(b.M(), u"Ива");
    EXPECT_TRUE(b.Guards());
  }
  {
    // Only the first name overflows: -4.
    PartsBuf b(20, 3, 20);
    EXPECT_EQ(parts(u"Петров Иван Иванович", &b.rec), -4);
    EXPECT_TRUE(b.Guards());
  }
  {
    // Only the last name overflows: -3, and the first name is still written in full.
    PartsBuf b(2, 20, 20);
    EXPECT_EQ(parts(u"Петров Иван Иванович", &b.rec), -3);
    EXPECT_EQ(b.L(), u"Пе");
    EXPECT_EQ(b.F(), u"Иван");
    EXPECT_TRUE(b.Guards());
  }
  {
    // Zero capacities fit empty and null input; a last name that is not empty does not fit.
    PartsBuf b(0, 0, 0);
    EXPECT_EQ(parts(u"", &b.rec), 0);
    EXPECT_EQ(parts(nullptr, &b.rec), 0);
    EXPECT_EQ(parts(u"Петров", &b.rec), -3);
    EXPECT_TRUE(b.Guards());
  }
  // A null record answers -3.
  EXPECT_EQ(parts(u"Петров", nullptr), -3);
  {
    // A capacity that is a negative number passed as unsigned writes nothing.
    PartsBuf b(8, 8, 8);
    // All three capacities are checked before any write: the last name, which would fit in 8, is
    // left untouched and its Len unchanged.
    b.rec.FirstNameLen = 0xFFFFFFFFu;
    EXPECT_EQ(parts(u"Петров Иван Иванович", &b.rec), -3);
    EXPECT_EQ(b.last.At(0), u'x');
    EXPECT_EQ(b.rec.LastNameLen, 8u);
    EXPECT_TRUE(b.Guards());
  }
  {
    PartsBuf b(8, 8, 8);
    // A null middle buffer also stops the call before anything is written.
    b.rec.MiddleName = nullptr;
    EXPECT_EQ(parts(u"Петров Иван Иванович", &b.rec), -3);
    EXPECT_EQ(b.last.At(0), u'x');
  }
}

TEST(Exports, FormingFIOExamples) {
  Lib lib;
  struct {
    const char16_t* in;
    std::u16string out;
  } rows[] = {
      {u"Иван Иванович Петров", u"Петров Иван Иванович"},
      {u"Рашид Мамед оглы Алиев", u"Алиев Рашид Мамед оглы"},
      {u"  Петров Иван ", u"Петров Иван"},
      {u"Иван Иванович", u"Иван Иванович"},
      {nullptr, u""},
  };
  // The rows cover moving the last word to the front, keeping оглы with the middle name, dropping
  // outer spaces, leaving a two-word input as it is, and null giving empty output.
  for (const auto& r : rows) {
    Guarded buf(100);
    EXPECT_EQ(CallFormingFIO(lib, r.in, buf), 0);
    EXPECT_EQ(buf.Stored(), r.out);
    EXPECT_TRUE(buf.GuardsIntact());
  }
}

TEST(Exports, UpdateExceptionsAndSetDictionary) {
  ConfigureShippedDictionary();
  Lib lib;
  auto update = lib.fn<decltype(UpdateExceptions)>("UpdateExceptions");
  auto setDict = lib.fn<decltype(SetDictionary)>("SetDictionary");
  auto getName =
      lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName");
  const auto name = [&] {
    Guarded buf(1024);
    EXPECT_EQ(getName(buf.dest(), &buf.len), 0);
    return buf.Stored();
  };
  // 1 for success: the configured shipped dictionary reloads.
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(name(), U16(ShippedDic()));

  // A missing file keeps the current dictionary, which is reloaded.
  EXPECT_EQ(setDict(u"/nonexistent/except.dic"), 1);
  EXPECT_EQ(name(), U16(ShippedDic()));
  // Null and empty names act like a missing file: the current dictionary is kept and reloaded.
  EXPECT_EQ(setDict(nullptr), 1);
  EXPECT_EQ(setDict(u""), 1);

  const std::string dir = PrivateDir();
  WriteFile(dir + "mine.dic", "[LastName]\nДюма\n");
  // SetDictionary takes a UTF-16 path; U16 converts the UTF-8 path the file was written under.
  EXPECT_EQ(setDict(U16(dir + "mine.dic").c_str()), 1);
  EXPECT_EQ(name(), U16(dir + "mine.dic"));

  // A file that fails to load: false, and the dictionary in use keeps its name.
  WriteFile(dir + "bad.dic", "entry before any section\n");
  EXPECT_EQ(setDict(U16(dir + "bad.dic").c_str()), 0);
  EXPECT_EQ(name(), U16(dir + "mine.dic"));

  // The file disappears: the reload fails and the dictionary has no file.
  std::remove((dir + "bad.dic").c_str());
  std::remove((dir + "mine.dic").c_str());
  // With no configuration to search either, the reload has nothing to fall back on.
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(name(), u"");
  // With nothing to find, SetDictionary of a missing file also fails.
  EXPECT_EQ(setDict(u"/nonexistent/x.dic"), 0);

  // The name of an existing file in UTF-16 with non-ASCII letters.
  const std::string cyr = dir +
                          "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1"
                          "\x8C.dic";  // словарь
  // The file is written under the UTF-8 bytes of the name and then given to SetDictionary in
  // UTF-16; the name read back is the UTF-16 one passed in.
  WriteFile(cyr, "[LastName]\nЗоля\n");
  const std::u16string cyr16 = U16(dir) + u"словарь.dic";
  EXPECT_EQ(setDict(cyr16.c_str()), 1);
  EXPECT_EQ(name(), cyr16);
}

TEST(Exports, DictionariesThatLoadNothingAnswerFalse) {
  ConfigureShippedDictionary();
  Lib lib;
  auto update = lib.fn<decltype(UpdateExceptions)>("UpdateExceptions");
  auto setDict = lib.fn<decltype(SetDictionary)>("SetDictionary");
  auto fs = lib.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS");
  const auto genitive = [&](const char16_t* name) {
    Guarded buf(64);
    EXPECT_EQ(fs(name, 1, 2, buf.dest(), &buf.len), 0);
    return buf.Stored();
  };
  const std::string dir = PrivateDir();
  // Listed last names do not decline.
  WriteFile(dir + "good.dic", "[LastName]\nПетров\n");
  ASSERT_EQ(setDict(U16(dir + "good.dic").c_str()), 1);
  // Case 2 of Петров Иван: the listed last name stays, the first name declines.
  ASSERT_EQ(genitive(u"Петров Иван"), u"Петров Ивана");

  WriteFile(dir + "headers.dic", "[LastName]\n[FirstNameM]\n");
  // A mask of 301 characters, over the 256 limit.
  WriteFile(dir + "mask.dic",
            "[LastName]\nПетров\n*" + std::string(300, '?') + "\n");
  WriteFile(dir + "big.dic", "[LastName]\nПетров\n");
  // One byte past 16 MiB, the zeros after the entry making up the size.
  ASSERT_EQ(truncate((dir + "big.dic").c_str(), (off_t(16) << 20) + 1), 0);
  // Three files that load nothing: headers with no entries, an overlong mask, and an oversized
  // file.
  for (const char* name : {"headers.dic", "mask.dic", "big.dic"}) {
    EXPECT_EQ(setDict(U16(dir + name).c_str()), 0) << name;
    // The dictionary loaded before stays, and a reload reads it again: its
    // names keep their forms.
    EXPECT_EQ(update(), 1) << name;
    EXPECT_EQ(genitive(u"Петров Иван"), u"Петров Ивана") << name;
  }
  std::remove((dir + "big.dic").c_str());
}

TEST(Exports, GetExceptionsFileNameWithoutDictionary) {
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  Lib lib;
  // No configuration and no file: the reload answers 0.
  EXPECT_EQ(lib.fn<decltype(UpdateExceptions)>("UpdateExceptions")(), 0);
  Guarded buf(0);
  // With no name to write, capacity 0 is enough and the call answers 0.
  EXPECT_EQ(lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName")(
                buf.dest(), &buf.len),
            0);
  EXPECT_EQ(buf.len, 0);
  EXPECT_TRUE(buf.GuardsIntact());
}

// The frame shared by the exports, driven with failures no export produces yet.
TEST(ExportFrame, DeclenErrorCodeZeroesTheBufferOtherFailuresWriteNothing) {
  {
    // A thrown EDeclenError gives its own code, -2 for kResBadSex, with len set to 0 and the
    // buffer zeroed.
    Guarded buf(6);
    const int32_t r =
        deklin::RunExport(buf.dest(), &buf.len, []() -> std::u16string {
          throw deklin::CreateDeclenError(deklin::kResBadSex, u"'x'");
        });
    EXPECT_EQ(r, -2);
    EXPECT_EQ(buf.len, 0);
    EXPECT_TRUE(buf.ZeroFrom(0));
    EXPECT_TRUE(buf.GuardsIntact());
  }
  {
    // Any other exception, here bad_alloc, gives -6 and leaves len and every unit as they were.
    Guarded buf(6);
    const int32_t r =
        deklin::RunExport(buf.dest(), &buf.len,
                          []() -> std::u16string { throw std::bad_alloc(); });
    EXPECT_EQ(r, -6);
    EXPECT_EQ(buf.len, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buf.At(i), u'x');
    EXPECT_TRUE(buf.GuardsIntact());
  }
  {
    // A negative capacity is refused before the producer runs, so ran stays false and len keeps
    // -2.
    Guarded buf(3);
    buf.len = -2;
    bool ran = false;
    EXPECT_EQ(deklin::RunExport(buf.dest(), &buf.len,
                                [&] {
                                  ran = true;
                                  return std::u16string(u"abc");
                                }),
              -3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(buf.len, -2);
  }
}

// A configured dictionary over the size limit is reported, not dropped
// silently: the library keeps its name, so that a host can tell a refused
// dictionary from none, and every reload answers failure.
TEST(Exports, ConfiguredDictionaryOverTheLimitIsReported) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "except.dic", "[LastName]\nСова\n");
  // Made one byte over 16 MiB after the entry was written.
  ASSERT_EQ(truncate((dir + "except.dic").c_str(), (off_t(16) << 20) + 1), 0);
  WriteFile(dir + "deklin.conf", "ExceptionDicDir=" + dir + "\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  setenv("DEKLIN_USER_CONFIG", (dir + "user.conf").c_str(), 1);
  setenv("DEKLIN_DATA_DIR", (dir + "nodata").c_str(), 1);
  {
    // The library loads while the configured file is over the limit.
    Lib lib;
    auto update = lib.fn<decltype(UpdateExceptions)>("UpdateExceptions");
    auto fileName =
        lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName");
    auto fs = lib.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS");
    Guarded name(512);
    ASSERT_EQ(fileName(name.dest(), &name.len), 0);
    EXPECT_EQ(name.Stored(), U16(dir + "except.dic"));
    // Each reload of the oversized file answers 0.
    EXPECT_EQ(update(), 0);
    // Declension goes on without it, as the reload said.
    Guarded buf(64);
    // Case 3 with Сова not listed: it declines to Сове.
    EXPECT_EQ(fs(u"Сова Александр", 1, 3, buf.dest(), &buf.len), 0);
    EXPECT_EQ(buf.Stored(), u"Сове Александру");
    // Within the limit again, the reload succeeds.
    WriteFile(dir + "except.dic", "[LastName]\nСова\n");
    // Within the limit the file loads: Сова is listed and stays as written.
    EXPECT_EQ(update(), 1);
    Guarded again(64);
    EXPECT_EQ(fs(u"Сова Александр", 1, 3, again.dest(), &again.len), 0);
    EXPECT_EQ(again.Stored(), u"Сова Александру");
  }
  std::remove((dir + "except.dic").c_str());
  // Points the configuration away so later tests do not find this folder.
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
}

// A dictionary refused for its size leaves the one loaded before: the
// listed names keep their forms and the refusal is answered with 0.
TEST(Exports, DictionaryRefusedForItsSizeKeepsThePreviousOne) {
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  Lib lib;
  auto update = lib.fn<decltype(UpdateExceptions)>("UpdateExceptions");
  auto setDict = lib.fn<decltype(SetDictionary)>("SetDictionary");
  auto fs = lib.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS");
  const auto dative = [&](const char16_t* name) {
    Guarded buf(64);
    EXPECT_EQ(fs(name, 1, 3, buf.dest(), &buf.len), 0);
    EXPECT_TRUE(buf.GuardsIntact());
    return buf.Stored();
  };
  const std::string dir = PrivateDir();
  WriteFile(dir + "first.dic", "[LastName]\nСова\n");
  // Сова is listed, so its dative stays Сова.
  ASSERT_EQ(setDict(U16(dir + "first.dic").c_str()), 1);
  EXPECT_EQ(dative(u"Сова Александр"), u"Сова Александру");

  WriteFile(dir + "big.dic", "[LastName]\nКваша\n");
  ASSERT_EQ(truncate((dir + "big.dic").c_str(), (off_t(16) << 20) + 1), 0);
  // The refusal answers 0, and Сова keeps its listed form.
  EXPECT_EQ(setDict(U16(dir + "big.dic").c_str()), 0);
  EXPECT_EQ(dative(u"Сова Александр"), u"Сова Александру");
  // A reload reads the dictionary in use, not the refused one.
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(dative(u"Сова Александр"), u"Сова Александру");
  // Nothing of the refused file is read.
  EXPECT_EQ(dative(u"Кваша Эмиль"), u"Кваше Эмилю");
  // Removes the oversized file so it does not stay on disk.
  std::remove((dir + "big.dic").c_str());
}

// The dictionary named is the one in use: a refused file (17 MiB, an entry
// before the first header, nothing listed) leaves the name of the dictionary
// before it, and so does the reload after it.
TEST(Exports, ARefusedDictionaryLeavesTheNameOfTheOneInUse) {
  setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
  Lib lib;
  auto update = lib.fn<decltype(UpdateExceptions)>("UpdateExceptions");
  auto setDict = lib.fn<decltype(SetDictionary)>("SetDictionary");
  auto fileName =
      lib.fn<decltype(GetExceptionsFileName)>("GetExceptionsFileName");
  auto fs = lib.fn<decltype(GetFIODeklinFS)>("GetFIODeklinFS");
  const auto named = [&] {
    Guarded buf(512);
    EXPECT_EQ(fileName(buf.dest(), &buf.len), 0);
    EXPECT_TRUE(buf.GuardsIntact());
    return buf.Stored();
  };
  const std::string dir = PrivateDir();
  const std::string first = dir + "first.dic";
  WriteFile(first, "[LastName]\nСова\n");
  ASSERT_EQ(setDict(U16(first).c_str()), 1);
  ASSERT_EQ(named(), U16(first));

  struct Refused {
    const char* file;
    std::string text;
    off_t size;  // 0: as written
  };
  // Three ways to be refused: 17 MiB, an entry before the first header, and a section whose only
  // word is in a comment.
  const Refused refused[] = {
      {"big.dic", "[LastName]\nКваша\n", off_t(17) << 20},
      {"headless.dic", "Кваша\n[LastName]\nГюго\n", 0},
      {"nothing.dic", "[LastName]\n; Кваша\n", 0},
  };
  for (const Refused& r : refused) {
    const std::string path = dir + r.file;
    WriteFile(path, r.text);
    // A size of 0 keeps the file as written; otherwise truncate extends it with zeros.
    if (r.size) {
      ASSERT_EQ(truncate(path.c_str(), r.size), 0);
    }
    // The refusal answers 0 and the name stays that of first.dic.
    EXPECT_EQ(setDict(U16(path).c_str()), 0) << r.file;
    EXPECT_EQ(named(), U16(first)) << r.file;
    // The reload rereads first.dic, not the refused file, and the name stays with it.
    EXPECT_EQ(update(), 1) << r.file;
    EXPECT_EQ(named(), U16(first)) << r.file;
    Guarded buf(64);
    EXPECT_EQ(fs(u"Сова Александр", 1, 3, buf.dest(), &buf.len), 0);
    // Сова is still listed after each refusal and reload, so its dative stays Сова.
    EXPECT_EQ(buf.Stored(), u"Сова Александру") << r.file;
    std::remove(path.c_str());
  }
  std::remove(first.c_str());
}
