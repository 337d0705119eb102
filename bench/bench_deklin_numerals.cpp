// SumInWords and DeclCurrency through the exported C interface, over random
// amounts up to 10^12. DeclCurrency searches and reads the currency catalogue
// on every call, as callers get it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "deklin.h"

namespace {

constexpr size_t kSamples = 4096;

std::vector<int64_t> RandomAmounts()
{
    std::mt19937_64 rng(20261217);
    std::uniform_int_distribution<int64_t> dist(0, int64_t(1'000'000'000'000) * 10000);
    std::vector<int64_t> v(kSamples);
    for (auto &x : v)
        x = dist(rng);
    return v;
}

std::vector<std::u16string> RandomNumberTexts()
{
    std::vector<std::u16string> texts;
    for (int64_t v : RandomAmounts()) {
        const std::string s = std::to_string(v / 10000) + "," + std::to_string(v % 10000 / 100);
        texts.emplace_back(s.begin(), s.end());
    }
    return texts;
}

void BM_SumInWords(benchmark::State &state)
{
    const auto texts = RandomNumberTexts();
    char16_t buf[512];
    size_t i = 0;
    for (auto _ : state) {
        int32_t len = 512;
        const int32_t rc = SumInWords(texts[i++ % kSamples].c_str(), 1, 2, 0, 1, buf, &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_SumInWords);

void BM_DeclCurrency(benchmark::State &state)
{
    unsetenv("DEKLIN_DATA_DIR"); // built-in currencies (unless configured on this machine)
    const auto amounts = RandomAmounts();
    const int32_t caseNum = static_cast<int32_t>(state.range(0));
    char16_t buf[512];
    size_t i = 0;
    for (auto _ : state) {
        int32_t len = 512;
        const int32_t rc = DeclCurrency(amounts[i++ % kSamples], u"RUB", caseNum, 1, buf, &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_DeclCurrency)->Arg(1)->Arg(5);

// The same with the shipped sample catalogue and a currency with a country adjective.
void BM_DeclCurrencySampleCatalogue(benchmark::State &state)
{
    setenv("DEKLIN_DATA_DIR", DEKLIN_DATA_DIR_SRC, 1);
    const auto amounts = RandomAmounts();
    char16_t buf[512];
    size_t i = 0;
    for (auto _ : state) {
        int32_t len = 512;
        const int32_t rc = DeclCurrency(amounts[i++ % kSamples], u"CHF", 5, 1, buf, &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(buf);
    }
    unsetenv("DEKLIN_DATA_DIR");
}
BENCHMARK(BM_DeclCurrencySampleCatalogue);

} // namespace

BENCHMARK_MAIN();
