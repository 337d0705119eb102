#include "services/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStandardPaths>

namespace tv {

namespace {

// The data folders to try, best first: $XDG_DATA_HOME when absolute (relative values
// are invalid under the XDG rules), then $HOME/.local/share when HOME is an absolute
// path. Never a relative folder, which would put the user's data into whatever folder
// the program was started from.
QStringList XdgDataHomeCandidates()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        dirs << QDir::cleanPath(env);
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) {
        const QString share = QDir::cleanPath(home + QStringLiteral("/.local/share"));
        if (!dirs.contains(share))
            dirs << share;
    }
    return dirs;
}

// A folder that exists (created, owner only, when missing) and can be written.
bool UsableFolder(const QString &dir)
{
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            return false;
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

QString WithSlash(const QString &p)
{
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

} // namespace

QString GetSpecialFolderPath(int folder)
{
    switch (folder) {
    case FolderAppData:
    case FolderLocalAppData: {
        for (const QString &dir : XdgDataHomeCandidates())
            if (UsableFolder(dir))
                return WithSlash(dir);
        return QString();
    }
    case FolderDocuments: {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return dir.isEmpty() ? QString() : WithSlash(dir);
    }
    default: return QString();
    }
}

QString GetAppDataFolder(const QString &name)
{
    const QString base = GetSpecialFolderPath(FolderAppData);
    if (base.isEmpty())
        return QString();
    const QString path = base + name + QLatin1Char('/');
    if (!QFileInfo(path).isDir())
        QDir().mkdir(path); // one level only
    const QFileInfo fi(path);
    return fi.isDir() && fi.isWritable() ? path : QString();
}
} // namespace tv
