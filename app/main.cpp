// Start-up: configuration, hand-off to a running instance, data module, main window,
// shared dialogs, message loop.

#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/APPTemplates.h"
#include "services/SingleInstance.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "shell/BackgroundTask.h"
#include "shell/SelectFromList.h"
#include "shell/WaitInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char **argv)
{
    using namespace tv;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarventoRidazu"));
    if (!tv::InitAppConfig()) {
        // Never the working directory instead: the user's data would end up anywhere.
        tv::ShowMsg(tv::NoDataFolderText(), tv::TMsgKind::Error);
        tv::DoneAppConfig();
        return 1;
    }

    const QString fileArg = QApplication::arguments().value(1);
    if (tv::SendToRunningInstance(fileArg)) {
        tv::DoneAppConfig();
        return 0;
    }

    int rc = 0;
    {
        // Second instances without a file, or with one nobody took, run on their own;
        // the first one keeps the socket. Messages that arrive before the window is
        // ready are kept by the server until SetReceiverReady.
        TInstanceServer instanceServer;
        instanceServer.Listen();

        // Failures of the windowless services are shown as error boxes.
        ShowServiceErrorsAsBoxes();

        {
            // Puts the interface into Russian first: what goes wrong from here on is told in it.
            Tdm dm;
            // The templates folder exists before any frame or the folder command needs it.
            tv::InstallTemplates();
            TformMain formMain;
            TformWaitInfo::instance(); // hidden until a frame needs it
            TformDLGSelectFromList formDLGSelectFromList(&formMain);

            QObject::connect(&instanceServer, &TInstanceServer::activateRequested, &formMain,
                             &TformMain::ActivateFromHandOff);
            QObject::connect(&instanceServer, &TInstanceServer::openRequested, &formMain, &TformMain::OpenFromHandOff);
            QObject::connect(&instanceServer, &TInstanceServer::pathsDropped, &formMain, &TformMain::HandOffsDropped);

            formMain.showMaximized();
            // Once the window is up: the command-line file, then whatever other
            // instances handed over meanwhile.
            QTimer::singleShot(0, &formMain, [&] {
                // A file that cannot be opened is reported, as for a hand-off.
                if (!fileArg.isEmpty())
                    formMain.OpenCalculationReported(fileArg);
                instanceServer.SetReceiverReady();
            });

            rc = app.exec();
            TformWaitInfo::release();
        }
    }
    // The settings are written by now (the frames wrote theirs when the window closed).
    tv::DoneAppConfig();
    // Works still running are cancelled and get a moment to end; one that does not never
    // holds the exit.
    tv::EndProcessIfWorksRun(rc);
    return rc;
}
