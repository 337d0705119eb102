// Start-up to the first shown window: the program (data module, reference data, main
// window) against a minimal Qt Widgets program that shows an empty main window, in one
// run. The internet probe points at a local address that accepts and never answers,
// and the register shipped next to the program is loaded (caches warm after a first start).
//
//   bench_startup [runs]      prints the median and the extremes of each, in milliseconds

#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/APPTemplates.h"
#include "services/INISettings.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Child: builds the window, and says "shown" once the event loop has shown it.
int RunChild(int argc, char **argv, bool program)
{
    QApplication app(argc, argv);
    auto shown = [] {
        std::puts("shown");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    if (!program) {
        QMainWindow w;
        w.show();
        QTimer::singleShot(0, &w, shown);
        return app.exec();
    }
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    tv::InitAppConfig();
    tv::ShowServiceErrorsAsBoxes();
    int rc = 0;
    {
        tv::Tdm dm;
        tv::InstallTemplates();
        tv::TformMain w;
        w.show();
        QTimer::singleShot(0, &w, shown);
        rc = app.exec();
    }
    tv::DoneAppConfig();
    return rc;
}

double TimeChild(const QString &mode, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        if (p.canReadLine() && p.readLine().startsWith("shown"))
            break;
        p.waitForReadyRead(50);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(30000);
    return ms;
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

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return RunChild(argc, argv, QByteArray(argv[2]) == "program");

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;

    // Accepts connections (the kernel does, without accept) and never answers.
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
    QDir().mkpath(home.path() + QStringLiteral("/data/TarventoRidazu"));
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile(home.path() + QStringLiteral("/run")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile ini(home.path() + QStringLiteral("/data/TarventoRidazu/TarventoRidazu.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write(
            QStringLiteral("[Services]\nInternetProbeUrl=http://127.0.0.1:%1/\n").arg(silent.serverPort()).toUtf8());
    }

    TimeChild(QStringLiteral("program"), env); // first start: database and register caches
    std::vector<double> minimal, program;
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(TimeChild(QStringLiteral("minimal"), env));
        program.push_back(TimeChild(QStringLiteral("program"), env));
    }
    const TStats m = Stats(minimal), p = Stats(program);
    std::printf("start-up to the first shown window, %d runs, silent probe address, sample register\n", runs);
    std::printf("  minimal Qt Widgets program: median %7.1f ms (%.1f .. %.1f)\n", m.median, m.min, m.max);
    std::printf("  TarventoRidazu:             median %7.1f ms (%.1f .. %.1f)\n", p.median, p.min, p.max);
    std::printf("  ratio: %.2f (target: at most 2)\n", p.median / m.median);
    return 0;
}
