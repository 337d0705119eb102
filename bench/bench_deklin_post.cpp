// GetAppointmentDeklin through the exported C interface: posts as they stand
// in court documents (plain, compound, with a genitive complement, in
// capitals, abbreviated), each in all six cases. Run first as the library
// starts (no dictionary unless the machine configuration names one), then
// with the dictionary that ships with the library.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "deklin.h"

namespace {

const std::vector<std::u16string> kPosts = {
    u"генеральный директор",
    u"главный бухгалтер",
    u"индивидуальный предприниматель",
    u"начальник отдела кадров",
    u"заместитель генерального директора",
    u"судебный пристав-исполнитель",
    u"конкурсный управляющий",
    u"председатель правления",
    u"старший инспектор по особым поручениям",
    u"вице-президент",
    u"ведущий специалист-эксперт",
    u"директор по экономической безопасности",
    u"начальник отдела - главный бухгалтер",
    u"ГЕНЕРАЛЬНЫЙ ДИРЕКТОР",
    u"и.о. ректора",
    u"зам. начальника управления",
    u"советник 2 класса",
    u"заведующий хозяйством",
    u"командир войсковой части",
    u"инспектор ГИБДД",
    u"председатель Приморского краевого суда",
    u"купец",
    u"капитан-лейтенант",
    u"гл. специалист",
};

void Run(benchmark::State &state)
{
    char16_t buf[256];
    size_t i = 0;
    int32_t caseNum = 1;
    for (auto _ : state) {
        int32_t len = 256;
        const int32_t rc = GetAppointmentDeklin(kPosts[i].c_str(), caseNum, buf, &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(buf);
        if (++caseNum > 6) {
            caseNum = 1;
            if (++i == kPosts.size())
                i = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetAppointmentDeklin(benchmark::State &state)
{
    char16_t file[1024];
    int32_t len = 1024;
    GetExceptionsFileName(file, &len);
    state.SetLabel(len == 0 ? "no dictionary" : "configured dictionary");
    Run(state);
}
BENCHMARK(BM_GetAppointmentDeklin);

void BM_GetAppointmentDeklin_ShippedDictionary(benchmark::State &state)
{
    if (!SetDictionary(DEKLIN_SHIPPED_DIC)) {
        state.SkipWithError("the shipped dictionary could not be loaded");
        return;
    }
    Run(state);
}
BENCHMARK(BM_GetAppointmentDeklin_ShippedDictionary);

} // namespace

BENCHMARK_MAIN();
