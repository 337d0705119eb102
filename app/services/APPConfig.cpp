/*
 * Sets up and tears down the process-wide configuration. InitAppConfig takes the program folder
 * from the running executable, finds or creates the per-user data folder, builds the settings
 * object over an .ini file in it and reads the version string. DoneAppConfig undoes all of this.
 * The settings object is owned by g_settings and only borrowed through AppSettings, so
 * DoneAppConfig nulls that pointer before the object is freed.
 */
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

QString NoDataFolderText()
{
    return QStringLiteral("Не удалось найти или создать папку для данных программы: домашняя папка пользователя "
                          "не задана или недоступна для записи (переменные HOME и XDG_DATA_HOME).\r\n"
                          "Программа не может быть запущена.");
}

bool InitAppConfig()
{
    const QString exe = ProgramFilePath();
    // An unknown executable path leaves AppPath empty rather than deriving a folder from an empty
    // path.
    AppPath = exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
    AppDataPath = GetAppDataFolder(QStringLiteral("TarventoRidazu"));
    // Without a data folder there is no settings file either (reads give the defaults,
    // writes go nowhere): nothing lands in the working directory.
    g_settings = std::make_unique<TINISettings>(
        AppDataPath.isEmpty() ? QString() : AppDataPath + QStringLiteral("TarventoRidazu.ini"));
    AppSettings = g_settings.get();
    AppVersion = GetFileVersionStr(exe, true);
    return !AppDataPath.isEmpty();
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
