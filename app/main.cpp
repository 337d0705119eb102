// Start-up: configuration, hand-off to a running instance, data module, main window,
// message loop.

#include "shell/APPConfig.h"
#include "shell/APPDm.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// Placeholder main window until the real one is wired in.
void ShowWindowOnTop(QMainWindow &w)
{
    if (!w.isVisible())
        w.show();
    if (w.isMinimized())
        w.showNormal();
    w.raise();
    w.activateWindow();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    tv::InitAppConfig();

    const QString fileArg = QApplication::arguments().value(1);
    if (tv::SendToRunningInstance(fileArg)) {
        tv::DoneAppConfig();
        return 0;
    }

    // Second instances without a file, or with one nobody took, run on their own;
    // the first one keeps the socket.
    TInstanceServer instanceServer;
    instanceServer.Listen();

    int rc = 0;
    {
        Tdm dm;

        QMainWindow w;
        w.setObjectName(QStringLiteral("formMain"));
        w.setWindowTitle(tv::AppTitle());
        w.statusBar();
        QObject::connect(&instanceServer, &TInstanceServer::activateRequested, &w, [&w] { ShowWindowOnTop(w); });
        QObject::connect(&instanceServer, &TInstanceServer::openRequested, &w, [&w](const QString &path) {
            w.statusBar()->showMessage(path);
        });
        w.show();
        if (!fileArg.isEmpty() && QFileInfo(fileArg).isFile())
            w.statusBar()->showMessage(QFileInfo(fileArg).absoluteFilePath());
        instanceServer.SetReceiverReady();

        rc = app.exec();
    }
    tv::DoneAppConfig();
    return rc;
}
