// Building the reference caches from a large register and loading them again.
// The register (5 000 developers, 30 000 objects) is generated into a temporary
// folder when the benchmark starts.

#include "services/ReferenceData.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace tv;

namespace {

// Points at main's temporary folder, whose data subfolder holds the generated register; both
// benchmarks pass its path as the program folder, so they rely on main having set it before
// RunSpecifiedBenchmarks.
QTemporaryDir *g_prog = nullptr;

struct MemStore
{
    std::map<QString, QString> values;
    tv::TReferenceSizeStore store()
    {
        // The reader checks count first so that an unknown name yields an empty QString without
        // inserting an entry, and a new MemStore reports nothing stored for every name.
        return {[this](const QString &n) { return values.count(n) ? values[n] : QString(); },
                [this](const QString &n, const QString &v) { values[n] = v; }};
    }
};

void BM_BuildCaches(benchmark::State &state)
{
    QTemporaryDir data;
    int rows = 0;
    // Every iteration builds with a new, empty MemStore, and the check below requires both tables
    // to come from Json each time, so each timed pass parses the register.
    for (auto _ : state) {
        MemStore mem; // nothing stored: both tables are parsed and cached
        tv::TReferenceData rd(g_prog->path(), data.path(), mem.store());
        if (!rd.InitReferenceDB() || rd.developers().source != tv::TTableSource::Json ||
            rd.objects().source != tv::TTableSource::Json) {
            state.SkipWithError("build failed");
            break;
        }
        // Only the last iteration's count is kept; every pass reads the same register, so any
        // iteration gives the same number.
        rows = rd.developerCount() + rd.objectCount();
    }
    state.counters["rows"] = rows;
    // kIsIterationInvariantRate multiplies rows by the iteration count and divides by the elapsed
    // time: 35 000 rows over 10 iterations in 2 s reports 175 000 rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadFromCaches(benchmark::State &state)
{
    QTemporaryDir data;
    MemStore mem;
    {
        // One untimed build fills mem and the data folder; the inner scope ends this instance
        // before the loop, so every timed instance must find the caches.
        tv::TReferenceData rd(g_prog->path(), data.path(), mem.store());
        rd.InitReferenceDB();
    }
    int rows = 0;
    for (auto _ : state) {
        tv::TReferenceData rd(g_prog->path(), data.path(), mem.store());
        if (!rd.InitReferenceDB() || rd.developers().source != tv::TTableSource::Cache ||
            rd.objects().source != tv::TTableSource::Cache) {
            state.SkipWithError("caches were not used");
            break;
        }
        rows = rd.developerCount() + rd.objectCount();
    }
    state.counters["rows"] = rows;
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BuildCaches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadFromCaches)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir prog;
    g_prog = &prog;
    const QString out = QDir(prog.path()).filePath("data");
    // Both paths are put in single quotes for the shell, and the generator writes erz.json and
    // kn.json into the data subfolder.
    const QString cmd = QStringLiteral("python3 '%1' --developers 5000 --objects 30000 --out '%2'")
                            .arg(QStringLiteral(TV_REGISTER_GENERATOR), out);
    // Any nonzero status, including a failure to start python3, ends the run before any benchmark
    // starts.
    if (std::system(cmd.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "cannot generate the register\n");
        return 1;
    }
    std::fprintf(stderr, "register: erz.json %lld bytes, kn.json %lld bytes\n", QFileInfo(out + "/erz.json").size(),
                 QFileInfo(out + "/kn.json").size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
