#include "services/APPTemplates.h"

#include "services/APPConfig.h"
#include "services/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tv {

namespace {

// Why the last install could not put a template at a path (absent: it did, or never tried).
QHash<QString, QString> &InstallFailures()
{
    static QHash<QString, QString> failures;
    return failures;
}

// Creates the folder with its parents; the reason when that cannot be done.
QString MakeFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        return QString();
    // The deepest level that is there: it is in the way, or the next level cannot be made in it.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString next;
    while (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            break;
        next = path;
        path = up;
    }
    if (!QFileInfo(path).isDir())
        return QStringLiteral("%1 не является каталогом").arg(QDir::toNativeSeparators(path));
    if (!next.isEmpty() && ::mkdir(QFile::encodeName(next).constData(), 0755) != 0)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(next),
                                            QString::fromLocal8Bit(std::strerror(errno)));
    return QDir().mkpath(folder)
               ? QString()
               : QStringLiteral("не удалось создать каталог %1").arg(QDir::toNativeSeparators(folder));
}

// Copies one template through a temporary name, so that a broken copy never looks like
// a template. The reason when it could not.
QString CopyTemplate(const QString &source, const QString &dest)
{
    const QString tmp = dest + QStringLiteral(".part");
    if (QFileInfo::exists(tmp) || QFileInfo(tmp).isSymLink()) {
        QFile stale(tmp);
        if (!stale.remove())
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(tmp), stale.errorString());
    }
    QFile in(source);
    if (!in.copy(tmp))
        return in.errorString();
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther);
    QFile copy(tmp);
    if (copy.rename(dest))
        return QString();
    const QString why = copy.errorString();
    QFile::remove(tmp);
    return why;
}

} // namespace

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
    QStringList failed;
    const QDir src(source);
    if (!src.exists())
        return copied;
    const QStringList names = src.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QString folderFailure;
    bool folderTried = false;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString dest = target + name;
        // Anything already there stays, whatever it holds.
        if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink()) {
            InstallFailures().remove(dest);
            continue;
        }
        if (!folderTried) {
            folderTried = true;
            folderFailure = MakeFolder(target);
        }
        const QString why = folderFailure.isEmpty() ? CopyTemplate(src.filePath(name), dest) : folderFailure;
        if (why.isEmpty()) {
            InstallFailures().remove(dest);
            copied << name;
            continue;
        }
        // Said once: every new calculation installs again, and would say it again.
        const auto known = InstallFailures().constFind(dest);
        if (known == InstallFailures().constEnd() || *known != why)
            failed << QStringLiteral("%1: %2").arg(name, why);
        InstallFailures().insert(dest, why);
    }
    if (!failed.isEmpty())
        ReportError(QStringLiteral("Не удалось скопировать шаблоны документов в каталог %1:\n")
                        .arg(QDir::toNativeSeparators(target)) +
                    failed.join(QLatin1Char('\n')) +
                    QStringLiteral("\nДокументы по этим шаблонам не будут построены."));
    return copied;
}

QString TemplateMissingText(const QString &templateName)
{
    QString text = QStringLiteral("Шаблон \"%1\" не найден.").arg(templateName);
    const QString why = InstallFailures().value(TemplatePath(templateName));
    if (!why.isEmpty())
        text += QStringLiteral("\nЕго не удалось скопировать в каталог %1: %2")
                    .arg(QDir::toNativeSeparators(TemplatesFolder()), why);
    return text;
}
} // namespace tv
