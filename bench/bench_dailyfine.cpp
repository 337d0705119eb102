// Days of delay less many excluded periods, and the whole late-delivery penalty with
// the decrees' rate caps, at 50, 500 and 5 000 periods scattered over thirty years.

#include "frames/dailyfine/DailyFineCalc.h"
#include "frames/dailyfine/DateTimeRanges.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tv::dailyfine;

namespace {

// One span serves both as the range the periods are scattered over and as the calculation's start
// and finish.
const QDate kStart(2000, 1, 1);
const QDate kFinish(2030, 12, 31);

QList<TExcludedPeriod> Periods(int count)
{
    // A fixed seed gives every run and every size the same periods, so timings compare.
    std::mt19937 random(12345);
    const int span = int(kStart.daysTo(kFinish));
    std::uniform_int_distribution<int> day(0, span), length(0, 60);
    QList<TExcludedPeriod> periods;
    for (int i = 0; i < count; ++i) {
        const QDate from = kStart.addDays(day(random));
        // Starts fall anywhere in the span and lengths run from 0 to 60 days, so periods overlap
        // and some end after kFinish.
        periods.append({true, from, from.addDays(length(random))});
    }
    return periods;
}

void DaysExcluding(benchmark::State &state)
{
    QList<QDate> pairs;
    // Flattens the periods into start and finish pairs, the form DaysExcludingRanges takes.
    for (const TExcludedPeriod &p : Periods(int(state.range(0))))
        pairs << p.start << p.finish;
    for (auto _ : state)
        benchmark::DoNotOptimize(DaysExcludingRanges(pairs, kStart, kFinish));
}
// Each benchmark runs at 50, 500 and 5 000 periods and reports microseconds.
BENCHMARK(DaysExcluding)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void PenaltyWithCaps(benchmark::State &state)
{
    TDailyFineInput in;
    in.Price = *tv::Money::parse("5000000");
    in.KeyRate = *tv::Money::parse("16");
    in.Start = kStart;
    in.Finish = kFinish;
    in.Periods = Periods(int(state.range(0)));
    in.RateCaps = DefaultRateCaps();
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateFine(in));
}
BENCHMARK(PenaltyWithCaps)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
