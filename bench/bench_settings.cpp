// CPU time of a start that opens one calculation (data module, main window, the file's tab
// with its inputs), with a small settings file and with one of 16 MiB (the largest read):
// every setting the start and the tab read comes from that file. Each run is a process of
// its own; the internet probe points at a local address that accepts and never answers.
//
//   bench_settings [runs]      prints the median and the extremes of each, in milliseconds

#include "frames/dailyfine/DailyFineModel.h"
#include "services/APPCalcFile.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/APPTemplates.h"
#include "services/CalcKinds.h"
#include "services/INISettings.h"
#include "services/UserMessages.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double CpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Child: starts as the program does, opens the file, prints its CPU time and ends.
int RunChild(int argc, char **argv, const QString &calcFile)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    tv::InitAppConfig();
    // Any box would wait for a click: its text goes to the log instead.
    tv::SetMessageSink([](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return int(QMessageBox::Ok);
    });
    tv::SetErrorReporter([](const QString &text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    int rc = 0;
    {
        tv::Tdm dm;
        tv::InstallTemplates();
        tv::TformMain w;
        w.show();
        QTimer::singleShot(0, &w, [&] {
            if (!w.OpenCalculationReported(calcFile))
                rc = 1;
            std::printf("cpu %.1f\n", CpuMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        app.exec();
    }
    tv::DoneAppConfig();
    return rc;
}

double RunOnce(const QProcessEnvironment &env, const QString &calcFile)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), calcFile});
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    // What the start told (Qt's own notes of the offscreen platform left out).
    for (const QByteArray &line : p.readAllStandardError().split('\n'))
        if (line.startsWith("box: ") || line.startsWith("error: "))
            std::fprintf(stderr, "%s\n", line.constData());
    const qsizetype at = out.indexOf("cpu ");
    if (p.exitCode() != 0 || at < 0)
        return -1;
    return out.mid(at + 4).trimmed().toDouble();
}

struct TStats
{
    double median, min, max;
};

TStats Stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return RunChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost))
        return 1;

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString data = home.path() + QStringLiteral("/data/TarventoRidazu/");
    QDir().mkpath(data);
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile(home.path() + QStringLiteral("/run")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A late-delivery calculation as the program saves it.
    const QString calcFile = home.path() + QStringLiteral("/calc.tvx");
    {
        tv::dailyfine::TDailyFineInputs in;
        in.Price = QStringLiteral("4500000");
        in.KeyRate = QStringLiteral("7,5");
        in.ContractDate = QDate(2019, 12, 31);
        in.ActualDate = QDate(2021, 6, 30);
        in.LastName = QStringLiteral("Иванов");
        in.FirstName = QStringLiteral("Иван");
        in.MiddleName = QStringLiteral("Иванович");
        tv::TCalcParams params;
        tv::dailyfine::WriteInputs(in, params);
        tv::TCalcFile::Write(calcFile, QString::fromLatin1(tv::CalcTypeGUIDs[1]), params);
    }

    const QByteArray services =
        QStringLiteral("[Services]\nInternetProbeUrl=http://127.0.0.1:%1/\n").arg(silent.serverPort()).toUtf8();
    // Keys of no use to the program up to just below the largest file it reads.
    QByteArray large = services + "[Padding]\n";
    for (int i = 0; large.size() < tv::kMaxSettingsBytes - 200; ++i)
        large += "Key" + QByteArray::number(i) + '=' + QByteArray(100, 'x') + '\n';
    const QString ini = data + QStringLiteral("TarventoRidazu.ini");

    std::printf("CPU time of a start that opens one calculation, %d runs each\n", runs);
    for (const auto &[name, bytes] :
         {std::pair{"small settings file", services}, std::pair{"16 MiB settings file", large}}) {
        if (!WriteFile(ini, bytes))
            return 1;
        RunOnce(env, calcFile); // first start: database and register caches
        std::vector<double> cpu;
        for (int i = 0; i < runs; ++i) {
            // The file as it was: a start may write a setting.
            if (!WriteFile(ini, bytes))
                return 1;
            const double ms = RunOnce(env, calcFile);
            if (ms < 0) {
                std::printf("  %s: the start failed\n", name);
                return 1;
            }
            cpu.push_back(ms);
        }
        const TStats s = Stats(cpu);
        std::printf("  %-22s median %7.1f ms CPU (%.1f .. %.1f), file %lld bytes\n", name, s.median, s.min, s.max,
                    static_cast<long long>(bytes.size()));
    }
    return 0;
}
