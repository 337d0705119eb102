#include "services/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tv {

namespace {

QString XdgDataHome()
{
    // Relative values are invalid under the XDG rules and are ignored.
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

QString WithSlash(const QString &p)
{
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

} // namespace

QString GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: {
        const QString dir = XdgDataHome();
        if (dir.isEmpty())
            return QString();
        if (!QDir(dir).exists()) {
            if (!QDir().mkpath(dir))
                return QString();
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        return WithSlash(dir);
    }
    case CSIDL_PERSONAL: {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return dir.isEmpty() ? QString() : WithSlash(dir);
    }
    default:
        return QString();
    }
}

QString GetAppDataFolder(const QString &name)
{
    const QString path = GetSpecialFolderPath(CSIDL_APPDATA) + name + QLatin1Char('/');
    QDir dir(path);
    if (!dir.exists())
        QDir().mkdir(path); // one level only; a failure shows later where files are written
    return path;
}
} // namespace tv
