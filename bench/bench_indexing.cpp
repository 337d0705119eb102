// Indexation with the exact product of the monthly factors: periods of one,
// ten, fifty and two hundred years, each starting and ending inside a month.

#include "frames/hcindexing/IndexingCalc.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tv::hcindexing;

namespace {

std::vector<TIpcRow> Rows(int years)
{
    std::mt19937 random(2718);
    std::uniform_int_distribution<int> ipc(9970, 10040);
    std::vector<TIpcRow> rows;
    for (int y = 2000; y < 2000 + years; ++y)
        for (int m = 1; m <= 12; ++m)
            rows.push_back({y, m, ipc(random)});
    return rows;
}

void IndexedSum(benchmark::State &state)
{
    const int years = int(state.range(0));
    const std::vector<TIpcRow> rows = Rows(years);
    const tv::Money sum = *tv::Money::parse("3879650");
    const QDate start(2000, 3, 10), stop(2000 + years - 1, 11, 17);
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate(sum, start, stop, rows));
}
BENCHMARK(IndexedSum)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
