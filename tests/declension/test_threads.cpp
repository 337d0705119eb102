// Many callers and one reloader: a reload never frees what a reader is using.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "deklin.h"
#include "deklin_test_support.h"
#include "exceptdict.h"

using namespace deklin;

namespace {

using deklintest::PrivateDir;
using deklintest::WriteFile;

// Six reader threads compete with the single reloading main thread.
constexpr int kReaders = 6;
// 200 SetFileName swaps; UpdateExceptions then runs kReloads / 4 = 50 more times.
constexpr int kReloads = 200;

}  // namespace

TEST(DictThreads, ReadersSeeOneWholeDictionaryWhileAnotherThreadReloads) {
  // The two dictionaries differ in every section read below, so any mixed answer counts as torn.
  const std::string dir = PrivateDir();
  // Two files that differ in every look-up: a reader must see one or the other.
  WriteFile(dir + "a.dic",
            "[LastName]\nДюма\n*ко\n[Accent]\nкузн\"ец\n["
            "FirstNameParallelForms]\nПетро=Петр\n");
  WriteFile(dir + "b.dic",
            "[LastName]\nЗоля\n*ых\n[Accent]\nвлад\"елец\n["
            "FirstNameParallelForms]\nПетро=Петрусь\n");
  // With '"' as the accent marker, кузн"ец and влад"елец carry accent data in their files.
  SetAccentSettings(u'"', false);
  TExceptionDict dict(dir + "a.dic");
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    // The lambda captures dict, stop and the counters by reference; all are shared with the main
    // thread.
    readers.emplace_back([&] {
      while (!stop.load()) {
        // There is never a moment without a whole dictionary.
        (void)dict.Present(u"Шевченко", u"LastName");
        const std::u16string v =
            dict.GetRightPart(u"Петро", u"FirstNameParallelForms");
        // Each file maps Петро to a different form; anything else means a half-built dictionary.
        if (v != u"Петр" && v != u"Петрусь") ++torn;
        const int k = dict.AccentInfo(u"кузнец"),
                  w = dict.AccentInfo(u"владелец");
        // A word is either absent from the loaded file (0) or carries that file's value: 1 for
        // кузнец from a.dic, 2 for владелец from b.dic.
        if ((k != 0 && k != 1) || (w != 0 && w != 2)) ++torn;
        // Both files have exactly three sections.
        if (dict.GetNameSections().size() != 3) ++torn;
        ++reads;
      }
    });
  }
  // Odd i loads a.dic and even i loads b.dic, so i = 0 loads b.dic and i = 199 leaves a.dic in
  // place.
  for (int i = 0; i < kReloads; ++i)
    dict.SetFileName(dir + (i % 2 ? "a.dic" : "b.dic"));
  for (int i = 0; i < kReloads / 4; ++i) dict.UpdateExceptions();
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn.load(), 0);
  // Guards against a pass where no reader got to run before stop was raised.
  EXPECT_GT(reads.load(), 0);
}

TEST(DictThreads, ExportsCalledWhileTheDictionaryIsReplaced) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "a.dic", "[LastName]\nДюма\n");
  WriteFile(dir + "b.dic", "[LastName]\nЗоля\n");
  // Both variables are set before dlopen, so they are already in place when the library is loaded.
  WriteFile(dir + "deklin.conf", "ExceptionDicDir=" + dir + "a.dic\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  setenv("DEKLIN_DATA_DIR", (dir + "none").c_str(), 1);
  // RTLD_NOW resolves every symbol at load time; RTLD_LOCAL keeps them out of the global
  // namespace.
  void* h = dlopen(DEKLIN_SO_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  const auto lib = deklintest::Exports::Load(h);
  const auto fs = lib.GetFIODeklinFS;
  const auto forming = lib.FormingFIO;
  const auto sex = lib.GetSex;
  const auto fileName = lib.GetExceptionsFileName;
  const auto setDict = lib.SetDictionary;
  const auto update = lib.UpdateExceptions;
  // Stops the test here if any export is missing, before any thread calls a null pointer.
  ASSERT_TRUE(fs && forming && sex && fileName && setDict && update);

  const std::u16string a16 = deklintest::U16(dir + "a.dic");
  const std::u16string b16 = deklintest::U16(dir + "b.dic");
  std::atomic<bool> stop{false};
  std::atomic<long> bad{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kReaders; ++t) {
    callers.emplace_back([&] {
      char16_t buf[256];
      while (!stop.load()) {
        // n is in-out: capacity going in, written length coming out, so it is reset before each
        // call.
        int32_t n = 256;
        const int32_t r = fs(u"Дюма Александр Александрович", 1, 2, buf, &n);
        if (r != 0) ++bad;
        n = 256;
        // The name must come back reordered with the last name first.
        if (forming(u"Иван Иванович Петров", buf, &n) != 0 ||
            std::u16string(buf, n) != u"Петров Иван Иванович")
          ++bad;
        if (sex(u"Ивановна") != 0) ++bad;
        n = 256;
        if (fileName(buf, &n) != 0) ++bad;
        const std::u16string name(buf, n);
        // The reported file must be one whole path, never a mix of the two.
        if (name != a16 && name != b16) ++bad;
      }
    });
  }
  for (int i = 0; i < kReloads; ++i) {
    // Odd i sets a.dic and even i sets b.dic; each call must return 1.
    if (setDict(i % 2 ? a16.c_str() : b16.c_str()) != 1) ++bad;
    // Runs at i = 0, 10, …, 190: twenty updates in total.
    if (i % 10 == 0 && update() != 1) ++bad;
  }
  stop = true;
  for (auto& c : callers) c.join();
  EXPECT_EQ(bad.load(), 0);
  // The library is unloaded only after every caller thread has joined.
  dlclose(h);
}
