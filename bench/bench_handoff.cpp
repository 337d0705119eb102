// A flood of hand-offs: batches of senders at once, each handing over a path of many
// characters that names no file, to a running main window (offscreen) whose failures
// go to its one box. The senders are threads of a child process, so that the memory
// measured is the window's own. Per batch: how long until every sender has its answer,
// the slowest and the median answer, and how long until the box says every failure so
// far; then the window's resident memory and the size of the box against the screen.
//
//   QT_QPA_PLATFORM=offscreen bench_handoff [batches=4] [senders=250] [chars=30000]

#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "services/SingleInstance.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

QMessageBox *OpenBox()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// The number of failures the box says, 1 for a box of one failure, 0 for none.
int FailuresShown()
{
    QMessageBox *box = OpenBox();
    if (!box)
        return 0;
    static const QRegularExpression count(QStringLiteral("\\((\\d+)\\):"));
    const QRegularExpressionMatch m = count.match(box->text());
    return m.hasMatch() ? m.captured(1).toInt() : 1;
}

// Runs the event loop until done() holds, or for timeoutMs at most.
void RunUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

// Child: `senders` threads at once, each sending stem-<first + i>.tvx; prints how many
// were answered 33, then each answer's time in milliseconds.
int RunSenders(const QString &socket, const QString &stem, int first, int senders)
{
    std::vector<double> latency(senders, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        const QByteArray text = tv::HandOffOpenText(stem + QStringLiteral("-%1.tvx").arg(first + i));
        threads.emplace_back([&, i, text] {
            QElapsedTimer t;
            t.start();
            if (tv::SendHandOff(socket, 33, text, 60000) == 33)
                latency[i] = t.nsecsElapsed() / 1e6;
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::vector<double> got;
    for (double l : latency)
        if (l >= 0)
            got.push_back(l);
    std::sort(got.begin(), got.end());
    std::printf("%zu\n", got.size());
    for (double l : got)
        std::printf("%.1f\n", l);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && QByteArray(argv[1]) == "--senders") {
        QCoreApplication app(argc, argv);
        return RunSenders(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                          std::atoi(argv[5]));
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QApplication app(argc, argv);
    const int batches = argc > 1 ? std::atoi(argv[1]) : 4;
    const int senders = argc > 2 ? std::atoi(argv[2]) : 250;
    const int chars = argc > 3 ? std::atoi(argv[3]) : 30000;
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    tv::InitAppConfig();
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString());
    QDir(home.path()).mkpath(QStringLiteral("prog/data"));
    for (const char *name : {"erz.json", "kn.json"}) {
        QFile f(home.path() + QStringLiteral("/prog/data/") + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly))
            f.write("[]");
    }

    std::int64_t growth = 0;
    {
        tv::TformMain w(nullptr, home.path() + QStringLiteral("/prog/"));
        w.show();
        tv::TInstanceServer server;
        if (!server.Listen(home.path() + QStringLiteral("/bench.sock"))) {
            std::fprintf(stderr, "cannot listen\n");
            return 1;
        }
        QObject::connect(&server, &tv::TInstanceServer::activateRequested, &w, &tv::TformMain::ActivateFromHandOff);
        QObject::connect(&server, &tv::TInstanceServer::openRequested, &w, &tv::TformMain::OpenFromHandOff);
        QObject::connect(&server, &tv::TInstanceServer::pathsDropped, &w, &tv::TformMain::HandOffsDropped);
        server.SetReceiverReady();
        RunUntil([] { return false; }, 200);

        const QString stem = home.path() + QLatin1Char('/') + QString(chars, QLatin1Char('x'));
        std::printf("%d batches of %d senders at once, paths of %lld characters\n", batches, senders,
                    static_cast<long long>(stem.size() + 10));
        std::printf("batch  answered  all answered ms  slowest ms  median ms  box up to date ms\n");
        const std::int64_t before = tvtest::ResidentBytes();
        growth = tvtest::PeakGrowthDuring([&] {
            int taken = 0;
            for (int b = 0; b < batches; ++b) {
                QElapsedTimer batch;
                batch.start();
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--senders"), server.SocketPath(), stem, QString::number(b * senders),
                             QString::number(senders)});
                RunUntil([&] { return child.state() == QProcess::NotRunning; }, 120000);
                const double allAnswered = batch.nsecsElapsed() / 1e6;
                const QList<QByteArray> out = child.readAllStandardOutput().split('\n');
                const int answered = out.value(0).toInt();
                taken += answered;
                RunUntil([&] { return FailuresShown() >= taken; }, 300000);
                const double upToDate = batch.nsecsElapsed() / 1e6;
                const double slowest = answered > 0 ? out.value(answered).toDouble() : -1;
                const double median = answered > 0 ? out.value(1 + answered / 2).toDouble() : -1;
                std::printf("%5d  %8d  %15.0f  %10.0f  %9.0f  %17.0f\n", b + 1, answered, allAnswered, slowest, median,
                            upToDate);
                std::fflush(stdout);
            }
        });
        std::printf("resident memory of the window: %.1f MB before the flood, %.1f MB after it, %.1f MB more at "
                    "most\n",
                    before / 1e6, tvtest::ResidentBytes() / 1e6, growth / 1e6);
        QSize boxSize;
        if (QMessageBox *box = OpenBox()) {
            boxSize = box->frameGeometry().size();
            std::printf("box says %d failures in %lld characters\n", FailuresShown(),
                        static_cast<long long>(box->text().size() + box->detailedText().size()));
        }
        const QSize screen = QApplication::primaryScreen()->availableSize();
        std::printf("box %dx%d px on a screen of %dx%d px\n", boxSize.width(), boxSize.height(), screen.width(),
                    screen.height());
    }
    tv::DoneAppConfig();
    return 0;
}
