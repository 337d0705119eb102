#include "services/APPConfig.h"

#include "services/UserFolders.h"
#include "services/FILEHelper.h"

#include <QFileInfo>

#include <memory>

namespace tv {

QString AppPath;
QString AppDataPath;
TINISettings *AppSettings = nullptr;
QString AppVersion;

namespace {
std::unique_ptr<TINISettings> g_settings;
}

QString AppTitle()
{
    return QStringLiteral("Тарвенто Zozaro");
}

void InitAppConfig()
{
    const QString exe = ProgramFilePath();
    AppPath = exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
    AppDataPath = GetAppDataFolder(QStringLiteral("TarventoRidazu"));
    g_settings = std::make_unique<TINISettings>(AppDataPath + QStringLiteral("TarventoRidazu.ini"));
    AppSettings = g_settings.get();
    AppVersion = GetFileVersionStr(exe, true);
}

void DoneAppConfig()
{
    AppSettings = nullptr;
    g_settings.reset();
    AppPath.clear();
    AppDataPath.clear();
    AppVersion.clear();
}
} // namespace tv
