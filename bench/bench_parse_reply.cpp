// Reading replies of the document-parse service: a statement of many accruals, and a
// hostile reply of ten million empty accruals that is refused at the value limit.

#include "parseclient/ParseClient.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tv;

namespace {

// Builds a reply of the given number of accruals with unpadded dates and comma decimals. For
// example, i = 30 gives start "3.7.2020" and amount "130,25".
QByteArray Statement(int debts)
{
    std::string body = R"({"status":"ok","data":{"organization":"ООО «УК»","payments":[],"debts":[)";
    for (int i = 0; i < debts; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"start":")" + std::to_string(i % 28 + 1) + '.' + std::to_string(i % 12 + 1) +
                R"(.2020","amount":")" + std::to_string(i % 9000 + 100) + R"(,25","part":"1/2"})";
    }
    body += "]}}";
    return QByteArray::fromStdString(body);
}

void BM_ReadStatement(benchmark::State &state)
{
    const QByteArray body = Statement(int(state.range(0)));
    for (auto _ : state) {
        const TParseReply r = ReadParseReply(body, 200);
        // A refused reply skips the benchmark, because the timings would then not reflect reading
        // a full statement.
        if (!r.Ok())
            state.SkipWithError("reply refused");
        benchmark::DoNotOptimize(r);
    }
    // Items are accruals read, so rates compare across the three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadStatement)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_RefuseTenMillionEmptyDebts(benchmark::State &state)
{
    // The literal already holds the first empty accrual, and the loop adds 9,999,999 more for ten
    // million in all. At three characters each that is about thirty million characters, hence the
    // reservation.
    std::string text = R"({"status":"ok","data":{"payments":[],"debts":[{})";
    text.reserve(30'000'100);
    for (int i = 1; i < 10'000'000; ++i)
        text += ",{}";
    text += "]}}";
    const QByteArray body = QByteArray::fromStdString(text);
    for (auto _ : state) {
        const TParseReply r = ReadParseReply(body, 200);
        // Here refusal is the expected result, so an accepted reply is the error.
        if (r.Ok())
            state.SkipWithError("reply accepted");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RefuseTenMillionEmptyDebts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
