// The program's ending, as main runs it, for the exit test: the main window with its
// internet check stalled on the address given, closed as soon as the check runs.
// Prints "closing <steady clock ms>" just before closing the last window, and
// "static destructors" when the process ends through them (not ended at once).
// Second argument "stuck": also a background work that never ends by itself; "request":
// also a background request to the same address whose flag nobody keeps, with time-outs
// of half a minute, so that only the exit's cancel ends it at once.

#include "net/HttpClient.h"
#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "shell/APPMain.h"
#include "shell/BackgroundTask.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
// Tells whether the process ended through main's return (static destructors run).
struct TEndMarker
{
    ~TEndMarker()
    {
        std::printf("static destructors\n");
        std::fflush(stdout);
    }
} gEndMarker;
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    if (argc < 2 || !tv::InitAppConfig())
        return 2;
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString::fromLocal8Bit(argv[1]));
    const bool stuck = argc > 2 && qstrcmp(argv[2], "stuck") == 0;
    const bool request = argc > 2 && qstrcmp(argv[2], "request") == 0;
    const QUrl address(QString::fromLocal8Bit(argv[1]));
    int rc = 0;
    {
        tv::TformMain window;
        window.show();
        if (stuck)
            tv::RunInBackground<int>(
                &window,
                [] {
                    std::this_thread::sleep_for(std::chrono::seconds(30));
                    return 0;
                },
                [](int) {});
        if (request)
            tv::RunInBackground<int>(
                &window,
                [address] {
                    tv::THttpClient client;
                    client.SetConnectTimeout(30000);
                    client.SetTotalTimeout(30000);
                    client.Get(address);
                    return 0;
                },
                [](int) {});
        QTimer::singleShot(100, &window, [&] {
            if (!window.InternetCheckPending()) {
                app.exit(3);
                return;
            }
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::printf("closing %lld\n", static_cast<long long>(now.count()));
            std::fflush(stdout);
            window.close();
        });
        rc = app.exec();
    }
    tv::AppSettings->SetString(QStringLiteral("formMain"), QStringLiteral("ExitHelper"), QStringLiteral("written"));
    tv::DoneAppConfig();
    tv::EndProcessIfWorksRun(rc);
    return rc;
}
