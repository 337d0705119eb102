// The housing-penalty frame at scale: a calculation file with N premises opened, a
// package with N premises of one debtor imported, Run over N premises against a local
// service that answers at once, and the calculation saved, for N up to the limit of
// premises in one calculation. Time should grow linearly. And the requests of a Run at
// the limit over one connection against a new connection per premise.
//
//   bench_hcpenalties [benchmark options]

#include "frames/hcpenalties/APPFrameCalc_HCPenalties.h"
#include "services/APPConfig.h"
#include "services/APPTemplates.h"
#include "services/INISettings.h"
#include "shell/APPHelpers.h"
#include "shell/TDocumentView.h"
#include "frames/hcpenalties/HCPenaltiesRequest.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <zip.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

constexpr int kRowsPerPremise = 6;

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// Answers every calculation at once.
class TInstantService
{
public:
    TInstantService()
    {
        FServer.Post("/api/v1/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"total_debt_amount": 1000.5, "total_penalty": 20.25})", "application/json");
        });
        // as a web server keeps a connection for many requests, and answers without
        // waiting for the client's delayed acknowledgement (nginx: tcp_nodelay on)
        FServer.set_keep_alive_max_count(1000000);
        FServer.set_tcp_nodelay(true);
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TInstantService()
    {
        FServer.stop();
        FThread.join();
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

private:
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
};

THCPenaltiesInputs Inputs(int premises)
{
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    for (int p = 0; p < premises; ++p) {
        TPremise premise{NewGuid(), QStringLiteral("Квартира %1").arg(p + 1), QStringLiteral("ул. Мира, 1"), {}};
        for (int r = 0; r < kRowsPerPremise; ++r) {
            TOperationRow row;
            row.guid = NewGuid();
            row.date = QDate(2021, 1 + r, 10);
            row.part = QStringLiteral("1/1");
            row.srvcType = 0;
            if (r % 3 == 2)
                row.pay = Money::fromRoubles(500);
            else
                row.debt = Money::fromKopecks(123456);
            premise.rows.push_back(row);
        }
        in.premises.push_back(premise);
    }
    return in;
}

std::unique_ptr<TframeCalc_HCPenalties> NewFrame()
{
    auto f = std::make_unique<TframeCalc_HCPenalties>();
    f->SetCalcActionEnabledPropNotify([](TCalcProcType, bool) {});
    f->resize(1366, 768);
    return f;
}

QString SavedFile(int premises)
{
    const QString path = Dir().filePath(QStringLiteral("premises_%1.tvx").arg(premises));
    if (!QFile::exists(path)) {
        auto f = NewFrame();
        f->ShowInputs(Inputs(premises));
        f->SetFilePath(path);
        f->SaveToFile();
    }
    return path;
}

QString Package(int premises)
{
    const QString path = Dir().filePath(QStringLiteral("package_%1.tarv").arg(premises));
    if (QFile::exists(path))
        return path;
    std::string data = "[";
    for (int p = 0; p < premises; ++p) {
        data += p ? "," : "";
        data += R"({"name":"Иванов И. И.","debtor_account":"1001","debtor_address":"ул. Мира, 1","debts":[)";
        for (int r = 0; r < kRowsPerPremise; ++r)
            data += (r ? "," : "") + std::string(R"({"debt_date":"2021-0)") + std::to_string(r + 1) +
                    R"(-10","amount":1234.56})";
        data += "]}";
    }
    data += "]";
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t *src = zip_source_buffer(z, data.data(), data.size(), 0);
    zip_file_add(z, "data.json", src, ZIP_FL_OVERWRITE);
    zip_close(z);
    return path;
}

void BM_Open(benchmark::State &state)
{
    const QString path = SavedFile(int(state.range(0)));
    for (auto _ : state) {
        auto f = NewFrame();
        // timing may not be paused after a skip: the benchmark ends here
        if (!f->LoadFromFile(path)) {
            state.SkipWithError("the file did not load");
            break;
        }
        benchmark::DoNotOptimize(f->Pages().size());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}

void BM_Import(benchmark::State &state)
{
    const QString path = Package(int(state.range(0)));
    HCDialogs().chooseDebtor = [](QWidget *, const QList<TTarvDebtor> &) { return 0; };
    for (auto _ : state) {
        auto f = NewFrame();
        f->ImportTARV(path);
        if (f->Pages().size() != state.range(0)) {
            state.SkipWithError("the package was not imported");
            break;
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}

void BM_Run(benchmark::State &state)
{
    TInstantService service;
    AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl),
                           service.Base());
    auto f = NewFrame();
    f->ShowInputs(Inputs(int(state.range(0))));
    for (auto _ : state) {
        // Run starts and returns; its continuation runs from the window's loop
        f->RunCalc();
        while (f->RunWaiting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (f->DocumentOutOfDate())
            state.SkipWithError("no document");
    }
}

// The requests of a Run at the limit, as Run makes them: one service, so one
// connection, for all premises (arg 1), or a new one per premise (arg 0).
void BM_RunRequests(benchmark::State &state)
{
    TInstantService server;
    const bool oneConnection = state.range(0) == 1;
    const THCPenaltiesInputs in = Inputs(kMaxPremises);
    QList<QByteArray> requests;
    for (const TPremise &p : in.premises)
        requests.push_back(BuildCalcRequest(in.params, p.rows));
    for (auto _ : state) {
        if (oneConnection) {
            benchmark::DoNotOptimize(CalculatePremises(server.Base(), requests, {}, [] { return false; }));
            continue;
        }
        for (const QByteArray &r : requests)
            benchmark::DoNotOptimize(TPenaltyService(server.Base()).Calculate(r));
    }
    state.SetLabel(oneConnection ? "one connection per Run" : "a connection per premise");
}

void BM_Save(benchmark::State &state)
{
    auto f = NewFrame();
    f->ShowInputs(Inputs(int(state.range(0))));
    f->SetFilePath(Dir().filePath(QStringLiteral("saved_%1.tvx").arg(state.range(0))));
    for (auto _ : state)
        if (!f->SaveToFile())
            state.SkipWithError("not saved");
}

#define TV_PREMISES(bm)                                                                                                \
    BENCHMARK(bm)->Arg(10)->Arg(100)->Arg(kMaxPremises)->Unit(benchmark::kMillisecond)->Iterations(3)
TV_PREMISES(BM_Open);
TV_PREMISES(BM_Import);
TV_PREMISES(BM_Run);
TV_PREMISES(BM_Save);
BENCHMARK(BM_RunRequests)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", Dir().filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", Dir().filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    InitAppConfig();
    InstallTemplates();
    InternetState()->Set(true);
    // every message answered at once and counted as a failure of the run
    SetMessageSink([](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text.left(200)));
        return int(QMessageBox::Yes);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneAppConfig();
    return 0;
}
