// GetAppointmentDeklin, GetOfficeDeklin and GetFullAppointmentDeklin through
// the shared library, once with the shipped except.dic and once without any
// dictionary. Each run loads its own copy of the library, so the dictionary
// found at load time belongs to that run alone.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "deklin_test_support.h"
#include "textutils.h"

namespace {

namespace fs = std::filesystem;

using AppointmentFn = int32_t (*)(const char16_t*, int32_t, char16_t*,
                                  int32_t*);
using FullFn = int32_t (*)(const char16_t*, const char16_t*, int32_t, char16_t*,
                           int32_t*);
using FileNameFn = int32_t (*)(char16_t*, int32_t*);

using deklintest::U16;
using deklintest::U8;

// Read once when the program starts. The Shipped instantiation skips every case when this file is
// absent.
const fs::path kShippedDic = deklintest::ShippedDic();

// Sets an environment variable for the lifetime of the object, then puts back the earlier value,
// or unsets the variable when there was none.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied rather than pointed to, because the setenv that follows may
    // invalidate the pointer getenv returned. A variable set to an empty string still counts as
    // present.
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not owned: the caller's string must outlive the object, which string literals do.
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

// Loads its own copy of the library from a fresh temporary folder. A file at a new path is mapped
// afresh rather than handed back as an already loaded library, so whatever dictionary this copy
// picks up at load time belongs to it alone.
class DeklinCopy {
 public:
  explicit DeklinCopy(bool withShippedDic) {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/deklin-post-XXXXXX";
    dir_ = mkdtemp(pattern);
    const fs::path so = dir_ / "libDeklinUC.so";
    // Without options copy_file fails if the target already exists; the folder was only just
    // created, so it cannot.
    fs::copy_file(DEKLIN_SO_PATH, so);
    // An empty data folder is handed to the library, so none of the machine's data folders is
    // read.
    fs::create_directories(dir_ / "shared");
    const fs::path conf = dir_ / "deklin.conf";
    // Without the shipped dictionary the configuration file is never written, and DEKLIN_CONFIG
    // then names a file that does not exist. The user configuration is never created in either
    // case.
    if (withShippedDic) {
      std::ofstream(conf) << "ExceptionDicDir=" << DEKLIN_DATA_DIR_SRC << "\n";
    }
    // The library reads its configuration when it is loaded; the variables
    // are restored afterwards so that other tests of the process see theirs.
    const ScopedEnv config("DEKLIN_CONFIG", conf.string());
    const ScopedEnv user("DEKLIN_USER_CONFIG", (dir_ / "user.conf").string());
    const ScopedEnv shared("DEKLIN_DATA_DIR", (dir_ / "shared").string());
    // The three ScopedEnv objects live until the end of the constructor, so they are still set
    // while dlopen runs. RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps this copy's
    // symbols from serving other loaded libraries.
    handle_ = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    // On failure all four pointers stay null and Loaded() reports false; SetUp then prints
    // dlerror().
    if (!handle_) return;
    appointment =
        reinterpret_cast<AppointmentFn>(dlsym(handle_, "GetAppointmentDeklin"));
    office = reinterpret_cast<AppointmentFn>(dlsym(handle_, "GetOfficeDeklin"));
    full = reinterpret_cast<FullFn>(dlsym(handle_, "GetFullAppointmentDeklin"));
    fileName =
        reinterpret_cast<FileNameFn>(dlsym(handle_, "GetExceptionsFileName"));
  }
  // The library is closed before its folder is removed, and any error from the removal is ignored.
  ~DeklinCopy() {
    if (handle_) dlclose(handle_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // True only when the library loaded and all four exports were found.
  bool Loaded() const {
    return handle_ && appointment && office && full && fileName;
  }

  AppointmentFn appointment = nullptr;
  AppointmentFn office = nullptr;
  FullFn full = nullptr;
  FileNameFn fileName = nullptr;

 private:
  fs::path dir_;
  void* handle_ = nullptr;
};

// Holds the export's return code, the length it left in DestLen, and the text when the code allows
// it.
struct Out {
  int32_t code;
  int32_t len;
  std::u16string text;
};

// Fills a buffer of the given capacity with '#' and passes the capacity as the in/out length. Text
// is copied only for code 0 or -3 (truncated), with a negative length read as zero. For a capacity
// of 0 or less a one-unit buffer is still allocated so that data() is valid, while DestLen carries
// the capacity as given.
template <class Call>
Out CallExport(Call call, int32_t capacity = 512) {
  std::u16string buf(static_cast<size_t>(capacity > 0 ? capacity : 1), u'#');
  int32_t len = capacity;
  const int32_t code = call(buf.data(), &len);
  Out out{code, len, {}};
  if (code == 0 || code == -3)
    out.text.assign(buf.data(), static_cast<size_t>(len < 0 ? 0 : len));
  return out;
}

// The parameter is true when the shipped dictionary is configured and false when none is. Each
// case loads a new copy in SetUp, and lib_ unloads it when the fixture is destroyed.
class PostExports : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !fs::exists(kShippedDic))
      GTEST_SKIP() << "no shipped " << kShippedDic;
    lib_ = std::make_unique<DeklinCopy>(GetParam());
    ASSERT_TRUE(lib_->Loaded()) << dlerror();
    // Confirms which dictionary the copy picked up: a path ending in except.dic, or an empty name
    // when there is none.
    const Out name = CallExport(
        [&](char16_t* d, int32_t* l) { return lib_->fileName(d, l); });
    ASSERT_EQ(name.code, 0);
    if (GetParam())
      ASSERT_EQ(fs::path(U8(name.text)).filename(), "except.dic");
    else
      ASSERT_EQ(name.text, u"");
  }

  // The UTF-16 text is kept in a local so it stays alive during the call. A nonzero code is
  // reported, but the text is still returned so that both failures show.
  std::string Post(const char* post, int c) {
    const std::u16string p = U16(post);
    const Out o = CallExport([&](char16_t* d, int32_t* l) {
      return lib_->appointment(p.c_str(), c, d, l);
    });
    EXPECT_EQ(o.code, 0) << post << " case " << c;
    return U8(o.text);
  }
  std::string Office(const char* office, int c) {
    const std::u16string p = U16(office);
    const Out o = CallExport([&](char16_t* d, int32_t* l) {
      return lib_->office(p.c_str(), c, d, l);
    });
    EXPECT_EQ(o.code, 0) << office << " case " << c;
    return U8(o.text);
  }
  std::string Full(const char* post, const char* office, int c) {
    const std::u16string p = U16(post), f = U16(office);
    const Out o = CallExport([&](char16_t* d, int32_t* l) {
      return lib_->full(p.c_str(), f.c_str(), c, d, l);
    });
    EXPECT_EQ(o.code, 0) << post << " / " << office << " case " << c;
    return U8(o.text);
  }

  std::unique_ptr<DeklinCopy> lib_;
};

// Names the two runs Shipped and None, so each case appears once per dictionary setting.
INSTANTIATE_TEST_SUITE_P(Dictionary, PostExports,
                         ::testing::Values(true, false), [](const auto& info) {
                           return info.param ? "Shipped" : "None";
                         });

// Each row gives the six forms in case order 1 to 6. Form 0 is both the input and the expected
// nominative. These posts are animate, so the accusative (4) repeats the genitive.
TEST_P(PostExports, CommonPostsInAllCases) {
  struct Forms {
    const char* forms[6];
  };
  const Forms table[] = {
      {{"генеральный директор", "генерального директора",
        "генеральному директору", "генерального директора",
        "генеральным директором", "генеральном директоре"}},
      {{"главный бухгалтер", "главного бухгалтера", "главному бухгалтеру",
        "главного бухгалтера", "главным бухгалтером", "главном бухгалтере"}},
      {{"индивидуальный предприниматель", "индивидуального предпринимателя",
        "индивидуальному предпринимателю", "индивидуального предпринимателя",
        "индивидуальным предпринимателем", "индивидуальном предпринимателе"}},
      {{"начальник отдела кадров", "начальника отдела кадров",
        "начальнику отдела кадров", "начальника отдела кадров",
        "начальником отдела кадров", "начальнике отдела кадров"}},
      {{"заместитель генерального директора",
        "заместителя генерального директора",
        "заместителю генерального директора",
        "заместителя генерального директора",
        "заместителем генерального директора",
        "заместителе генерального директора"}},
      {{"судебный пристав-исполнитель", "судебного пристава-исполнителя",
        "судебному приставу-исполнителю", "судебного пристава-исполнителя",
        "судебным приставом-исполнителем", "судебном приставе-исполнителе"}},
      {{"конкурсный управляющий", "конкурсного управляющего",
        "конкурсному управляющему", "конкурсного управляющего",
        "конкурсным управляющим", "конкурсном управляющем"}},
      {{"председатель правления", "председателя правления",
        "председателю правления", "председателя правления",
        "председателем правления", "председателе правления"}},
  };
  for (const Forms& f : table)
    for (int c = 1; c <= 6; ++c)
      EXPECT_EQ(Post(f.forms[0], c), f.forms[c - 1]) << "case " << c;
}

// Offices are inanimate, so the accusative repeats the nominative, including «третий отдел». A
// feminine office does change, and «ООО» stays as written.
TEST_P(PostExports, CommonOfficesInAllCases) {
  const char* forms[6] = {"отдел кадров", "отдела кадров",  "отделу кадров",
                          "отдел кадров", "отделом кадров", "отделе кадров"};
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Office(forms[0], c), forms[c - 1]) << "case " << c;
  const char* forms2[6] = {"районный суд", "районного суда", "районному суду",
                           "районный суд", "районным судом", "районном суде"};
  for (int c = 1; c <= 6; ++c)
    EXPECT_EQ(Office(forms2[0], c), forms2[c - 1]) << "case " << c;
  EXPECT_EQ(Office("главная бухгалтерия", 4), "главную бухгалтерию");
  EXPECT_EQ(Office("третий отдел", 4), "третий отдел");
  EXPECT_EQ(Office("ООО", 2), "ООО");
}

// Both posts joined by «и» decline, while «по кадрам» and «ГИБДД» stay. A digit ordinal takes its
// new ending after the hyphen («2-ому»). Blanks are collapsed and trimmed, and a space is added
// after the comma.
TEST_P(PostExports, PhraseExamples) {
  EXPECT_EQ(Post("начальник отдела кадров", 3), "начальнику отдела кадров");
  EXPECT_EQ(Post("главный специалист", 2), "главного специалиста");
  EXPECT_EQ(Post("начальник и главный бухгалтер", 2),
            "начальника и главного бухгалтера");
  EXPECT_EQ(Post("инспектор по кадрам", 3), "инспектору по кадрам");
  EXPECT_EQ(Post("третий заместитель", 2), "третьего заместителя");
  EXPECT_EQ(Post("вице-президент", 2), "вице-президента");
  EXPECT_EQ(Post("2-й заместитель", 3), "2-ому заместителю");
  EXPECT_EQ(Post("3-я", 2), "3-ей");
  EXPECT_EQ(Post("инспектор ГИБДД", 5), "инспектором ГИБДД");
  EXPECT_EQ(Post(" главный  специалист,отдела ", 1),
            "главный специалист, отдела");
  EXPECT_EQ(Post("начальник отдела - главный бухгалтер", 2),
            "начальника отдела - главного бухгалтера");
  EXPECT_EQ(Post("начальник-инспектор", 3), "начальнику-инспектору");
}

// A digit ordinal's ending follows how its last digits are read: 3 gives «-его» and 23 gives
// «-ей», but 13 and 113 read as «тринадцатый» and take «-ого» and «-ой». A neuter «лицо» is
// unchanged in the accusative, while the animate «казначей» and «викарий» take the genitive form
// there.
TEST_P(PostExports, MendedFaults) {
  EXPECT_EQ(Post("советник 2 класса", 2), "советника 2 класса");
  EXPECT_EQ(Post("3-й заместитель", 2), "3-его заместителя");
  EXPECT_EQ(Post("13-й заместитель", 2), "13-ого заместителя");
  EXPECT_EQ(Office("113-я бригада", 3), "113-ой бригаде");
  EXPECT_EQ(Office("23-я бригада", 3), "23-ей бригаде");
  EXPECT_EQ(Post("ответственное лицо", 4), "ответственное лицо");
  EXPECT_EQ(Office("ответственное лицо", 4), "ответственное лицо");
  EXPECT_EQ(Post("казначей", 4), "казначея");
  EXPECT_EQ(Post("викарий", 4), "викария");
  EXPECT_EQ(Post("вице-президент и главный бухгалтер", 2),
            "вице-президента и главного бухгалтера");
  EXPECT_EQ(Full("начальник   отдела  кадров", "отдел кадров", 2),
            "начальника отдела кадров");
}

// Runs the same joins as the direct engine tests, but through the export. «Областное» is not
// listed, so it is lower-cased whichever dictionary is loaded.
TEST_P(PostExports, FullAppointmentExamples) {
  EXPECT_EQ(Full("главный специалист", "Отдел кадров", 3),
            "главному специалисту отдела кадров");
  EXPECT_EQ(Full("заведующий", "отдел кадров", 1), "заведующий отделом кадров");
  EXPECT_EQ(Full("заведующий", "отдел кадров", 2),
            "заведующего отделом кадров");
  EXPECT_EQ(Full("начальник отдела кадров", "отдел кадров", 2),
            "начальника отдела кадров");
  EXPECT_EQ(Full("начальник отдела", "отдел кадров", 2),
            "начальника отдела кадров");
  // The shipped dictionary lists «Главное» among offices that keep their capital.
  EXPECT_EQ(Full("начальник управления", "Главное управление", 2),
            GetParam() ? "начальника Главного управления"
                       : "начальника главного управления");
  EXPECT_EQ(Full("начальник управления", "Областное управление", 2),
            "начальника областного управления");
  EXPECT_EQ(Full("начальник", "ГУ МВД", 5), "начальником ГУ МВД");
  EXPECT_EQ(Full("прокурор г.Москвы", "", 3), "прокурору г. Москвы");
  EXPECT_EQ(Full("", "отдел кадров", 3), "отдела кадров");
  EXPECT_EQ(Full("главный бухгалтер", "", 3), "главному бухгалтеру");
  EXPECT_EQ(Full("генеральный директор", "Общество", 5),
            "генеральным директором общества");
}

// Every case outside 1 to 6 is tried on all three exports.
TEST_P(PostExports, BadCaseAndBuffers) {
  const std::u16string post = u"директор";
  for (int c : {0, 7, -5}) {
    // The buffer is filled with '#' so that any write by the export can be seen.
    std::u16string buf(16, u'#');
    int32_t len = 16;
    EXPECT_EQ(lib_->appointment(post.c_str(), c, buf.data(), &len), -1);
    EXPECT_EQ(len, 0);
    // After an invalid case the whole buffer of 16 units is zeroed, not just its first unit, and
    // the length is set to 0.
    EXPECT_EQ(buf, std::u16string(16, u'\0'));
    len = 16;
    EXPECT_EQ(lib_->office(post.c_str(), c, buf.data(), &len), -1);
    EXPECT_EQ(len, 0);
    len = 16;
    EXPECT_EQ(lib_->full(post.c_str(), post.c_str(), c, buf.data(), &len), -1);
    EXPECT_EQ(len, 0);
  }
  // Null texts read as empty.
  Out o = CallExport([&](char16_t* d, int32_t* l) {
    return lib_->full(nullptr, nullptr, 2, d, l);
  });
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, u"");
  o = CallExport([&](char16_t* d, int32_t* l) {
    return lib_->appointment(nullptr, 2, d, l);
  });
  EXPECT_EQ(o.code, 0);
  // Truncated to the capacity: «директора» has 9 units.
  o = CallExport(
      [&](char16_t* d, int32_t* l) {
        return lib_->appointment(post.c_str(), 2, d, l);
      },
      4);
  EXPECT_EQ(o.code, -3);
  EXPECT_EQ(o.len, 4);
  EXPECT_EQ(o.text, u"дире");
  o = CallExport(
      [&](char16_t* d, int32_t* l) {
        return lib_->appointment(post.c_str(), 2, d, l);
      },
      9);
  // A capacity exactly equal to the 9 units succeeds, so the export needs no room for a
  // terminating null.
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, u"директора");
  // Negative capacity: nothing written.
  std::u16string buf(4, u'#');
  // Called directly rather than through CallExport, so the untouched buffer and length can be
  // checked.
  int32_t len = -1;
  EXPECT_EQ(lib_->office(post.c_str(), 2, buf.data(), &len), -3);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(buf, u"####");
}

}  // namespace

// Whether the vowel drops is set per word: «едок», «ходок», «игрок» and «знаток» keep their «о»,
// while «стрелок» loses it. «боец» turns its «е» into «й» (бойцом), and after «ц» or «ль» the
// instrumental ending is «-ем».
TEST_P(PostExports, PostNounsWithTheirOwnFleetingVowel) {
  struct Row {
    const char* post;
    int c;
    const char* expected;
  };
  const Row rows[] = {
      {"едок", 2, "едока"},
      {"едок", 5, "едоком"},
      {"старший едок", 3, "старшему едоку"},
      {"ходок", 2, "ходока"},
      {"игрок", 5, "игроком"},
      {"знаток", 6, "знатоке"},
      {"стрелок", 2, "стрелка"},
      {"купец", 2, "купца"},
      {"купец", 5, "купцом"},
      {"боец", 5, "бойцом"},
      {"продавец", 5, "продавцом"},
      {"торговец", 5, "торговцем"},
      {"владелец", 5, "владельцем"},
      {"уроженец", 5, "уроженцем"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Post(r.post, r.c), r.expected) << r.post << " case " << r.c;
}

// The noun after «И.О.» or «ЗАМ.» is a genitive complement, so in the cases tried the whole post
// stays exactly as written, in capitals or in lower case.
TEST_P(PostExports, ShortenedNounsGovernTheRestAlsoInCapitals) {
  struct Row {
    const char* post;
    int c;
    const char* expected;
  };
  const Row rows[] = {
      {"И.О. РЕКТОРА", 2, "И.О. РЕКТОРА"},
      {"И.О. РЕКТОРА", 5, "И.О. РЕКТОРА"},
      {"ЗАМ. НАЧАЛЬНИКА УПРАВЛЕНИЯ", 3, "ЗАМ. НАЧАЛЬНИКА УПРАВЛЕНИЯ"},
      {"зам. начальника управления", 3, "зам. начальника управления"},
      // A noun of any gender after the abbreviation stays in the genitive.
      {"и.о. заведующей отделением", 2, "и.о. заведующей отделением"},
      {"и.о. начальницы отдела", 5, "и.о. начальницы отдела"},
      {"зам. главы администрации", 3, "зам. главы администрации"},
      {"И.О. ГЛАВЫ РАЙОНА", 3, "И.О. ГЛАВЫ РАЙОНА"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Post(r.post, r.c), r.expected) << r.post << " case " << r.c;
}

// «вице-», «унтер-», «обер-», «штабс-» and «капитан-» stay fixed and only the last half declines.
// Abbreviations ending in a dot («гл.», «ст.», «вед.») stay as written before the declining noun.
TEST_P(PostExports, InvariableFirstHalvesAndAbbreviatedAdjectives) {
  struct Row {
    const char* post;
    int c;
    const char* expected;
  };
  const Row rows[] = {
      {"вице-адмирал", 2, "вице-адмирала"},
      {"унтер-офицер", 3, "унтер-офицеру"},
      {"обер-прокурор", 5, "обер-прокурором"},
      {"штабс-капитан", 3, "штабс-капитану"},
      {"капитан-лейтенант", 2, "капитан-лейтенанта"},
      {"капитан-лейтенант", 5, "капитан-лейтенантом"},
      {"гл. специалист", 2, "гл. специалиста"},
      {"гл. специалист", 5, "гл. специалистом"},
      {"ст. инспектор", 3, "ст. инспектору"},
      {"вед. инженер", 2, "вед. инженера"},
      {"вед. специалист-эксперт", 3, "вед. специалисту-эксперту"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Post(r.post, r.c), r.expected) << r.post << " case " << r.c;
}

// In a proper name every adjective declines along with its noun and keeps its capital, as long as
// the office is the whole name.
TEST_P(PostExports, NamedBodiesKeepTheirCapitals) {
  struct Row {
    const char* post;
    const char* office;
    int c;
    const char* expected;
  };
  const Row rows[] = {
      {"председатель", "Приморский краевой суд", 2,
       "председателя Приморского краевого суда"},
      {"командующий", "Балтийский флот", 5, "командующим Балтийским флотом"},
      {"директор", "Фонд социального страхования", 3,
       "директору Фонда социального страхования"},
      {"руководитель", "Федеральное агентство по делам молодежи", 2,
       "руководителя Федерального агентства по делам молодежи"},
      // A unit of an organisation is no proper name.
      {"главный специалист", "Отдел кадров", 3,
       "главному специалисту отдела кадров"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Full(r.post, r.office, r.c), r.expected) << r.post;
  // An office already written into the post in the instrumental keeps its capitals there, and a
  // named body declined alone keeps them too.
  EXPECT_EQ(Post("командующий Балтийским флотом", 5),
            "командующим Балтийским флотом");
  EXPECT_EQ(Office("Приморский краевой суд", 5), "Приморским краевым судом");
}

// Whether a noun drops its vowel is a fact about the word: посол -> посла,
// гонец -> гонца, but чтец -> чтеца, жрец -> жреца, новосел -> новосела.
TEST_P(PostExports, FleetingVowelsOfListedNouns) {
  struct Forms {
    const char* forms[6];
  };
  const Forms table[] = {
      {{"посол", "посла", "послу", "посла", "послом", "после"}},
      {{"гонец", "гонца", "гонцу", "гонца", "гонцом", "гонце"}},
      {{"чтец", "чтеца", "чтецу", "чтеца", "чтецом", "чтеце"}},
      {{"жрец", "жреца", "жрецу", "жреца", "жрецом", "жреце"}},
      {{"мудрец", "мудреца", "мудрецу", "мудреца", "мудрецом", "мудреце"}},
      {{"новосел", "новосела", "новоселу", "новосела", "новоселом",
        "новоселе"}},
      {{"чрезвычайный и полномочный посол",
        "чрезвычайного и полномочного посла",
        "чрезвычайному и полномочному послу",
        "чрезвычайного и полномочного посла",
        "чрезвычайным и полномочным послом",
        "чрезвычайном и полномочном после"}},
      // The first half stays: флигель-адъютанта.
      {{"флигель-адъютант", "флигель-адъютанта", "флигель-адъютанту",
        "флигель-адъютанта", "флигель-адъютантом", "флигель-адъютанте"}},
  };
  // Both adjectives joined by «и» decline along with the noun.
  for (const Forms& f : table)
    for (int c = 1; c <= 6; ++c)
      EXPECT_EQ(Post(f.forms[0], c), f.forms[c - 1]) << "case " << c;
}

// After an abbreviated body or organisational form, its genitive complement
// («ТУ Росимущества») or its name, quoted or not («ПАО Сбербанк»), stays as
// written in every case; words before it still decline.
TEST_P(PostExports, NamesAfterAnAbbreviationStayAsWritten) {
  // Each of these offices must come back identical in all six cases.
  for (const char* kept :
       {"ТУ Росимущества",
        "МТУ Росимущества в городе Москве и Московской области",
        "ТУ Росимущества в Новосибирской области", "ПАО Сбербанк",
        "АО Тинькофф Банк", "ООО Ромашка", "ПАО «Сбербанк России»",
        "АО «Альфа-Банк»"})
    for (int c = 1; c <= 6; ++c)
      EXPECT_EQ(Office(kept, c), kept) << "case " << c;
  // «Межрайонная» declines while «ИФНС России № 5» stays; for this feminine adjective the genitive
  // and the instrumental forms coincide.
  EXPECT_EQ(Office("Межрайонная ИФНС России № 5", 2),
            "Межрайонной ИФНС России № 5");
  EXPECT_EQ(Office("Межрайонная ИФНС России № 5", 5),
            "Межрайонной ИФНС России № 5");
  // The post declines, and the office after it stays exactly as written.
  EXPECT_EQ(Full("руководитель", "ТУ Росимущества в Московской области", 3),
            "руководителю ТУ Росимущества в Московской области");
  // A number is no abbreviation: the head after it still declines.
  EXPECT_EQ(Post("2 заместитель", 3), "2 заместителю");
}
