#include "RestoreEnvironment.h"

#ifdef TV_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
// Tests of widget-free libraries: a widget call inside one fails to link.
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every case gets data, config and runtime folders of its own and finds the
// environment as the previous case found it, as when each case runs in a
// process of its own: no settings file, database or variable leaks from one
// case to the next, however the program is run.
class FreshFoldersPerCase : public tvtest::RestoreEnvironment
{
public:
    explicit FreshFoldersPerCase(bool redirect) : FRedirect(redirect) {}

    void OnTestStart(const ::testing::TestInfo &info) override
    {
        RestoreEnvironment::OnTestStart(info);
        NewFolders();
    }

    // Also before the first case, for the QApplication.
    void NewFolders()
    {
        if (!FRedirect)
            return;
        const QString home = FHome.path() + QLatin1Char('/') + QString::number(FCount++);
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    bool FRedirect;
    QTemporaryDir FHome;
    int FCount = 0;
};

} // namespace

// A Qt application on the offscreen platform; tests never touch the user's files.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *fresh = new FreshFoldersPerCase(!qEnvironmentVariableIsSet("TV_TEST_KEEP_XDG"));
    fresh->NewFolders();
    ::testing::InitGoogleTest(&argc, argv);
    TTestApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(fresh);
    return RUN_ALL_TESTS();
}
