// Shared by the name declension tests: the library loaded through its C
// interface, and fixtures that run with or without the shipped dictionary.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "deklin_test_support.h"
#include "exceptdict.h"
#include "textutils.h"

namespace fiotest {

namespace fs = std::filesystem;

// A private folder for configuration files of one test.
inline fs::path TempFolder() {
  return fs::path(deklintest::PrivateDir()).parent_path();
}

// The machine configuration names `dicDir` as the dictionary folder (or
// nothing when it is empty).
inline void PointConfigAt(const fs::path& folder, const std::string& dicDir) {
  fs::path conf = folder / "deklin.conf";
  std::ofstream(conf) << (dicDir.empty() ? std::string()
                                         : "ExceptionDicDir=" + dicDir + "\n");
  ::setenv("DEKLIN_CONFIG", conf.c_str(), 1);
}

// The exported functions, loaded once per process without any dictionary.
struct Lib {
  static const deklintest::Exports& Get() {
    static const deklintest::Exports& lib = Load();
    return lib;
  }

 private:
  static const deklintest::Exports& Load() {
    // No machine configuration: the library starts without a dictionary.
    ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
    const deklintest::Exports& lib = deklintest::Exports::Get();
    EXPECT_NE(lib.handle, nullptr) << ::dlerror();
    return lib;
  }
};

using deklintest::U8;

struct Result {
  int32_t code;
  std::u16string text;
};

template <class F, class... A>
Result CallText(F fn, A... args) {
  char16_t buf[512];
  int32_t len = 512;
  int32_t code = fn(args..., buf, &len);
  return {code, std::u16string(buf, static_cast<size_t>(len))};
}

inline Result FS(const char16_t* fullName, bool male, int caseNo) {
  return CallText(Lib::Get().GetFIODeklinFS, fullName, uint8_t(male ? 1 : 0),
                  caseNo);
}
inline Result FSAS(const char16_t* fullName, int caseNo) {
  return CallText(Lib::Get().GetFIODeklinFSAS, fullName, caseNo);
}
inline Result Nominative(const char16_t* fullName) {
  return CallText(Lib::Get().GetNominativeDeklin, fullName);
}

// Engine calls made without any dictionary.
class FioNoDict : public deklintest::NoDictTest {};

// Engine calls made with the dictionary that ships with the library, found
// the way an installation finds it: through the machine configuration.
class FioDict : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolder();
    PointConfigAt(folder_, DEKLIN_DATA_DIR_SRC);
    deklin::FreeExceptionDict();
    deklin::CreateExceptionDict();
    ASSERT_NE(deklin::ExceptionDict(), nullptr);
    ASSERT_FALSE(deklin::ExceptionDict()->FileName().empty())
        << "except.dic not found in " DEKLIN_DATA_DIR_SRC;
  }
  void TearDown() override {
    deklin::FreeExceptionDict();
    ::unsetenv("DEKLIN_CONFIG");
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

// The same through the C interface: the library reloads a copy of the shipped
// dictionary, which is removed again afterwards so that the library ends
// without a dictionary.
class FioDictC : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& lib = Lib::Get();
    ASSERT_NE(lib.UpdateExceptions, nullptr);
    folder_ = TempFolder();
    fs::copy_file(fs::path(DEKLIN_DATA_DIR_SRC) / "except.dic",
                  folder_ / "except.dic", fs::copy_options::overwrite_existing);
    PointConfigAt(folder_, folder_.string());
    ASSERT_EQ(lib.UpdateExceptions(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(folder_ / "except.dic", ec);
    Lib::Get().UpdateExceptions();
    ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

}  // namespace fiotest
