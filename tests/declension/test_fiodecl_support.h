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

#include "exceptdict.h"
#include "textutils.h"

namespace fiotest {

namespace fs = std::filesystem;

// A private folder for configuration files of one test.
inline fs::path TempFolder()
{
    fs::path p = fs::temp_directory_path()
        / ("fio_test_" + std::to_string(::getpid()) + "_"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(p);
    return p;
}

// The machine configuration names `dicDir` as the dictionary folder (or
// nothing when it is empty).
inline void PointConfigAt(const fs::path& folder, const std::string& dicDir)
{
    fs::path conf = folder / "deklin.conf";
    std::ofstream(conf) << (dicDir.empty() ? std::string() : "ExceptionDicDir=" + dicDir + "\n");
    ::setenv("DEKLIN_CONFIG", conf.c_str(), 1);
}

// The exported functions, loaded once per process without any dictionary.
struct Lib {
    using FioFn = int32_t (*)(const char16_t*, const char16_t*, const char16_t*, uint8_t, int32_t,
                              char16_t*, int32_t*);
    using FioAsFn = int32_t (*)(const char16_t*, const char16_t*, const char16_t*, int32_t,
                                char16_t*, int32_t*);
    using FioFsFn = int32_t (*)(const char16_t*, uint8_t, int32_t, char16_t*, int32_t*);
    using FioFsAsFn = int32_t (*)(const char16_t*, int32_t, char16_t*, int32_t*);
    using IfFn = int32_t (*)(const char16_t*, const char16_t*, uint8_t, int32_t, char16_t*,
                             int32_t*);
    using NomFn = int32_t (*)(const char16_t*, char16_t*, int32_t*);
    using IdFn = int32_t (*)(const char16_t*);
    using BoolFn = uint8_t (*)();

    FioFn GetFIODeklin = nullptr;
    FioAsFn GetFIODeklinAS = nullptr;
    FioFsFn GetFIODeklinFS = nullptr;
    FioFsAsFn GetFIODeklinFSAS = nullptr;
    IfFn GetIFDeklin = nullptr;
    FioFsFn GetIFDeklinFS = nullptr;
    NomFn GetNominativeDeklin = nullptr;
    IdFn GetDeklinID = nullptr;
    BoolFn UpdateExceptions = nullptr;

    static Lib& Get()
    {
        static Lib lib = Load();
        return lib;
    }

private:
    static Lib Load()
    {
        // No machine configuration: the library starts without a dictionary.
        ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
        void* h = ::dlopen(DEKLIN_SO_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << ::dlerror();
        Lib l;
        if (!h)
            return l;
        auto sym = [h](const char* name) { return ::dlsym(h, name); };
        l.GetFIODeklin = reinterpret_cast<FioFn>(sym("GetFIODeklin"));
        l.GetFIODeklinAS = reinterpret_cast<FioAsFn>(sym("GetFIODeklinAS"));
        l.GetFIODeklinFS = reinterpret_cast<FioFsFn>(sym("GetFIODeklinFS"));
        l.GetFIODeklinFSAS = reinterpret_cast<FioFsAsFn>(sym("GetFIODeklinFSAS"));
        l.GetIFDeklin = reinterpret_cast<IfFn>(sym("GetIFDeklin"));
        l.GetIFDeklinFS = reinterpret_cast<FioFsFn>(sym("GetIFDeklinFS"));
        l.GetNominativeDeklin = reinterpret_cast<NomFn>(sym("GetNominativeDeklin"));
        l.GetDeklinID = reinterpret_cast<IdFn>(sym("GetDeklinID"));
        l.UpdateExceptions = reinterpret_cast<BoolFn>(sym("UpdateExceptions"));
        return l;
    }
};

inline std::string Utf8(std::u16string_view s)
{
    return deklin::Utf16ToUtf8(s);
}

struct Result {
    int32_t code;
    std::u16string text;
};

template <class F, class... A>
Result CallText(F fn, A... args)
{
    char16_t buf[512];
    int32_t len = 512;
    int32_t code = fn(args..., buf, &len);
    return {code, std::u16string(buf, static_cast<size_t>(len))};
}

inline Result FS(const char16_t* fullName, bool male, int caseNo)
{
    return CallText(Lib::Get().GetFIODeklinFS, fullName, uint8_t(male ? 1 : 0), caseNo);
}
inline Result FSAS(const char16_t* fullName, int caseNo)
{
    return CallText(Lib::Get().GetFIODeklinFSAS, fullName, caseNo);
}
inline Result Nominative(const char16_t* fullName)
{
    return CallText(Lib::Get().GetNominativeDeklin, fullName);
}

// Engine calls made without any dictionary.
class FioNoDict : public ::testing::Test {
protected:
    void SetUp() override { deklin::FreeExceptionDict(); }
};

// Engine calls made with the dictionary that ships with the library, found
// the way an installation finds it: through the machine configuration.
class FioDict : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TempFolder();
        PointConfigAt(folder_, DEKLIN_DATA_DIR_SRC);
        deklin::FreeExceptionDict();
        deklin::CreateExceptionDict();
        ASSERT_NE(deklin::ExceptionDict(), nullptr);
        ASSERT_FALSE(deklin::ExceptionDict()->FileName().empty())
            << "except.dic not found in " DEKLIN_DATA_DIR_SRC;
    }
    void TearDown() override
    {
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
    void SetUp() override
    {
        Lib& lib = Lib::Get();
        ASSERT_NE(lib.UpdateExceptions, nullptr);
        folder_ = TempFolder();
        fs::copy_file(fs::path(DEKLIN_DATA_DIR_SRC) / "except.dic", folder_ / "except.dic",
                      fs::copy_options::overwrite_existing);
        PointConfigAt(folder_, folder_.string());
        ASSERT_EQ(lib.UpdateExceptions(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove(folder_ / "except.dic", ec);
        Lib::Get().UpdateExceptions();
        ::setenv("DEKLIN_CONFIG", "/nonexistent/deklin.conf", 1);
        fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

} // namespace fiotest
