// Plumbing shared by the declension tests: text conversion, private folders
// and files, fixtures with and without a dictionary, and the library reached
// through its exported C functions.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "deklin.h"
#include "exceptdict.h"
#include "textutils.h"

namespace deklintest {

inline std::string U8(std::u16string_view s) { return deklin::Utf16ToUtf8(s); }
inline std::u16string U16(std::string_view s) { return deklin::Utf8ToUtf16(s); }

inline std::string ShippedDic() {
  return std::string(DEKLIN_DATA_DIR_SRC) + "/except.dic";
}

// The small dictionary of posts and offices kept next to these tests.
inline std::string FixtureDic() {
  return (std::filesystem::path(TV_SOURCE_DIR) / "tests" / "declension" /
          "fixtures_post" / "except.dic")
      .string();
}

// A private folder per test (with a trailing slash), so that tests never
// share files.
inline std::string PrivateDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = ::testing::TempDir() + "deklin_" + info->test_suite_name() +
                    "_" + info->name() + "_" + std::to_string(getpid()) + "/";
  // Parameterised tests carry slashes in their names.
  for (size_t i = ::testing::TempDir().size(); i + 1 < dir.size(); ++i)
    if (dir[i] == '/') dir[i] = '_';
  // A folder left by an earlier process of the same number (or an earlier
  // repeat) would hand this test its files: start empty.
  std::error_code ignored;  // a folder that is not there needs no removal
  std::filesystem::remove_all(dir, ignored);
  mkdir(dir.c_str(), 0700);
  return dir;
}

// Writes the bytes as they stand, creating the folder when it is missing.
// The file is dated a second back, as files are that were written a while
// before they are read (the library waits for files changed a moment ago to
// keep still); later writes still get later dates.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(),
                                      ec);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  --now.tv_sec;
  const struct timespec times[2] = {now, now};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The engine's process-wide state (the dictionary, the accent settings) is
// back at its start after every case, as if each case ran in a process of its
// own.
class ResetEngineAfterEveryCase : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    deklin::FreeExceptionDict();
    deklin::SetAccentSettings(u'"', false);
  }
};
inline const bool kEngineResetRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new ResetEngineAfterEveryCase);
  return true;
}();

// Engine calls made without any dictionary.
class NoDictTest : public ::testing::Test {
 protected:
  void SetUp() override { deklin::FreeExceptionDict(); }
};

// Engine calls made with the fixture dictionary of this folder.
class FixtureDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    deklin::FreeExceptionDict();
    setenv("DEKLIN_CONFIG", "/nonexistent/deklin-post-tests.conf", 1);
    deklin::CreateExceptionDict();
    ASSERT_NE(deklin::ExceptionDict(), nullptr);
    ASSERT_TRUE(deklin::ExceptionDict()->AssignAndUpdate(FixtureDic()))
        << FixtureDic();
  }
  void TearDown() override { deklin::FreeExceptionDict(); }
};

// The exported functions of the library, looked up by name.
struct Exports {
  void* handle = nullptr;
  decltype(&::GetFIODeklin) GetFIODeklin = nullptr;
  decltype(&::GetFIODeklinAS) GetFIODeklinAS = nullptr;
  decltype(&::GetFIODeklinFS) GetFIODeklinFS = nullptr;
  decltype(&::GetFIODeklinFSAS) GetFIODeklinFSAS = nullptr;
  decltype(&::GetIFDeklin) GetIFDeklin = nullptr;
  decltype(&::GetIFDeklinFS) GetIFDeklinFS = nullptr;
  decltype(&::GetNominativeDeklin) GetNominativeDeklin = nullptr;
  decltype(&::GetSex) GetSex = nullptr;
  decltype(&::GetDeklinID) GetDeklinID = nullptr;
  decltype(&::FormingFIO) FormingFIO = nullptr;
  decltype(&::SumInWords) SumInWords = nullptr;
  decltype(&::NumberToString) NumberToString = nullptr;
  decltype(&::DoubleToVerbal) DoubleToVerbal = nullptr;
  decltype(&::DeclNumeral) DeclNumeral = nullptr;
  decltype(&::DeclCurrency) DeclCurrency = nullptr;
  decltype(&::CatalogISO) CatalogISO = nullptr;
  decltype(&::NameCurrency) NameCurrency = nullptr;
  decltype(&::GetCurrencyFile) GetCurrencyFile = nullptr;
  decltype(&::UpdateExceptions) UpdateExceptions = nullptr;
  decltype(&::GetExceptionsFileName) GetExceptionsFileName = nullptr;
  decltype(&::SetDictionary) SetDictionary = nullptr;

  // A private copy of the library, loaded once per process: whatever
  // configuration the environment names at that moment is the one it reads.
  // Being a copy, it never keeps the library at its build path loaded, so
  // tests that load and unload that one see fresh loads.
  static const Exports& Get() {
    static const Exports e = [] {
      const std::string so = PrivateCopy();
      void* h = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
      // A loaded library stays mapped when its file is gone.
      if (so != DEKLIN_SO_PATH) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(so).parent_path(),
                                    ec);
      }
      return Load(h);
    }();
    return e;
  }

  static Exports Load(void* h) {
    Exports e;
    e.handle = h;
    if (!h) return e;
    Bind(h, e.GetFIODeklin, "GetFIODeklin");
    Bind(h, e.GetFIODeklinAS, "GetFIODeklinAS");
    Bind(h, e.GetFIODeklinFS, "GetFIODeklinFS");
    Bind(h, e.GetFIODeklinFSAS, "GetFIODeklinFSAS");
    Bind(h, e.GetIFDeklin, "GetIFDeklin");
    Bind(h, e.GetIFDeklinFS, "GetIFDeklinFS");
    Bind(h, e.GetNominativeDeklin, "GetNominativeDeklin");
    Bind(h, e.GetSex, "GetSex");
    Bind(h, e.GetDeklinID, "GetDeklinID");
    Bind(h, e.FormingFIO, "FormingFIO");
    Bind(h, e.SumInWords, "SumInWords");
    Bind(h, e.NumberToString, "NumberToString");
    Bind(h, e.DoubleToVerbal, "DoubleToVerbal");
    Bind(h, e.DeclNumeral, "DeclNumeral");
    Bind(h, e.DeclCurrency, "DeclCurrency");
    Bind(h, e.CatalogISO, "CatalogISO");
    Bind(h, e.NameCurrency, "NameCurrency");
    Bind(h, e.GetCurrencyFile, "GetCurrencyFile");
    Bind(h, e.UpdateExceptions, "UpdateExceptions");
    Bind(h, e.GetExceptionsFileName, "GetExceptionsFileName");
    Bind(h, e.SetDictionary, "SetDictionary");
    return e;
  }

 private:
  static std::string PrivateCopy() {
    const std::string dir = ::testing::TempDir() + "deklin_shared_lib_" +
                            std::to_string(getpid()) + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string so = dir + "libDeklinUC.so";
    std::filesystem::copy_file(
        DEKLIN_SO_PATH, so, std::filesystem::copy_options::overwrite_existing,
        ec);
    return ec ? std::string(DEKLIN_SO_PATH) : so;
  }

  template <class F>
  static void Bind(void* h, F& fn, const char* name) {
    fn = reinterpret_cast<F>(dlsym(h, name));
  }
};

// What an export wrote, in UTF-8.
struct Result {
  int32_t code;
  std::string text;
};

// Calls an export with a roomy buffer; the trailing (Dest, DestLen) pair is
// supplied here.
template <class F, class... Args>
Result Call(F fn, Args... args) {
  std::vector<char16_t> buf(512, u'#');
  int32_t len = static_cast<int32_t>(buf.size());
  const int32_t code = fn(args..., buf.data(), &len);
  if (len < 0 || len > static_cast<int32_t>(buf.size()))
    return {code, "<bad length>"};
  return {code, U8(std::u16string(buf.data(), static_cast<size_t>(len)))};
}

}  // namespace deklintest
