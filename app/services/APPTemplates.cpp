#include "services/APPTemplates.h"

#include "services/APPConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv {

QString TemplatesFolder()
{
    return AppDataPath + QStringLiteral("Шаблоны/");
}

QString TemplatePath(const QString &templateName)
{
    return TemplatesFolder() + templateName;
}

QStringList InstallTemplates(const QString &sourceDir, const QString &targetDir)
{
    const QString source = sourceDir.isEmpty() ? QStringLiteral(":/templates") : sourceDir;
    QString target = targetDir.isEmpty() ? TemplatesFolder() : targetDir;
    if (target.isEmpty())
        return {};
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');

    QStringList copied;
    const QDir src(source);
    if (!src.exists())
        return copied;
    const QStringList names = src.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString dest = target + name;
        // Anything already there stays, whatever it holds.
        if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
            continue;
        if (!QDir().mkpath(target))
            return copied;
        // Copied through a temporary name, so that a broken copy never looks like a template.
        const QString tmp = dest + QStringLiteral(".part");
        QFile::remove(tmp);
        if (!QFile::copy(src.filePath(name), tmp))
            continue;
        QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
        if (QFile::rename(tmp, dest))
            copied << name;
        else
            QFile::remove(tmp);
    }
    return copied;
}
} // namespace tv
