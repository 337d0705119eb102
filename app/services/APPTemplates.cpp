#include "services/APPTemplates.h"

#include "services/APPConfig.h"
#include "services/FILEHelper.h"
#include "services/UserMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace tv {

namespace {

// Why the last install could not put a template at a path (absent: it did, or never tried).
QHash<QString, QString> &InstallFailures()
{
    static QHash<QString, QString> failures;
    return failures;
}

// The failure the user has been told of, by path: what failed and the system's error
// number, never its words (they change when Qt's translations load).
QHash<QString, QString> &ToldFailures()
{
    static QHash<QString, QString> told;
    return told;
}

// What an install failure is, whatever the words of its reason.
QString FailureIdentity(const char *step, int err)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(step)).arg(err);
}

// Creates the folder with its parents; the reason when that cannot be done.
QString MakeFolder(const QString &folder, QString &identity)
{
    if (QDir().mkpath(folder))
        return QString();
    identity = FailureIdentity("folder", 0);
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
    if (!QFileInfo(path).isDir()) {
        identity = FailureIdentity("folder", ENOTDIR);
        return QStringLiteral("%1 не является каталогом").arg(QDir::toNativeSeparators(path));
    }
    if (!next.isEmpty() && ::mkdir(QFile::encodeName(next).constData(), 0755) != 0) {
        identity = FailureIdentity("folder", errno);
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(next), SystemErrorText(errno));
    }
    return QDir().mkpath(folder)
               ? QString()
               : QStringLiteral("не удалось создать каталог %1").arg(QDir::toNativeSeparators(folder));
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The bytes of a template: a resource of the program, or a file of a folder given.
std::optional<QByteArray> TemplateBytes(const QString &source, QString &why)
{
    if (!source.startsWith(QLatin1Char(':')))
        return ReadRegularFile(source, kMaxTemplateBytes, &why);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("встроенный шаблон %1 не найден").arg(source);
        return std::nullopt;
    }
    return in.readAll();
}

// Copies one template through a temporary name, so that a broken copy never looks like
// a template, and never over a file that appeared at dest meanwhile; or, given the access
// rights of an earlier copy at dest, in one rename over it. The reason when it could not,
// naming the step that failed.
QString CopyTemplate(const QString &source, const QString &dest, QString &identity,
                     std::optional<mode_t> replaceMode = std::nullopt)
{
    QString why;
    const std::optional<QByteArray> bytes = TemplateBytes(source, why);
    if (!bytes) {
        identity = FailureIdentity("read", 0);
        return why;
    }
    const auto failed = [&](const char *step, const char *what, const QString &file, const QString &to = QString()) {
        identity = FailureIdentity(step, errno);
        return QStringLiteral("не удалось %1 файл %2%3: %4")
            .arg(QString::fromUtf8(what), Native(file), to.isEmpty() ? QString() : QStringLiteral(" в ") + Native(to),
                 SystemErrorText(errno));
    };
    const QString tmp = dest + QStringLiteral(".part");
    const QByteArray tmpName = QFile::encodeName(tmp);
    // Left by a start cut short.
    if (::unlink(tmpName.constData()) != 0 && errno != ENOENT)
        return failed("remove", "удалить", tmp);
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return failed("create", "создать", tmp);
    // Writable by the user, so that it can be edited; a copy replaced keeps its rights.
    bool ok = ::fchmod(fd, replaceMode.value_or(0644)) == 0;
    for (qsizetype done = 0; ok && done < bytes->size();) {
        const ssize_t n = ::write(fd, bytes->constData() + done, size_t(bytes->size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        why = failed("write", "записать", tmp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = failed("write", "записать", tmp);
    }
    bool moved = false;
    if (ok) {
        const QByteArray destName = QFile::encodeName(dest);
        moved = replaceMode
                    ? ::rename(tmpName.constData(), destName.constData()) == 0
                    : ::renameat2(AT_FDCWD, tmpName.constData(), AT_FDCWD, destName.constData(), RENAME_NOREPLACE) == 0;
        // A file system without the no-replace rename: a new link fails as well when dest is there.
        if (!moved && !replaceMode && (errno == EINVAL || errno == ENOSYS) &&
            ::link(tmpName.constData(), destName.constData()) == 0)
            ::unlink(tmpName.constData());
        else if (!moved)
            why = failed("rename", "переименовать", tmp, dest);
        moved = why.isEmpty();
    }
    if (!moved)
        ::unlink(tmpName.constData());
    return why;
}

// The access rights of the file at dest when it is a regular file (no link) that is byte
// for byte one of the versions earlier; nothing for anything else there, read or not.
std::optional<mode_t> EarlierCopy(const QString &dest, const QSet<QByteArray> &earlier)
{
    struct stat st
    {};
    if (earlier.isEmpty() || ::lstat(QFile::encodeName(dest).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    struct stat read
    {};
    const std::optional<QByteArray> bytes = ReadRegularFile(dest, kMaxTemplateBytes, nullptr, &read);
    // Not the file looked at: something took its place meanwhile.
    if (!bytes || read.st_dev != st.st_dev || read.st_ino != st.st_ino)
        return std::nullopt;
    if (!earlier.contains(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex()))
        return std::nullopt;
    return st.st_mode & 0777;
}

TShippedTemplateDigests ReadDigests()
{
    TShippedTemplateDigests digests;
    QFile in(QStringLiteral(":/template-digests.txt"));
    if (!in.open(QIODevice::ReadOnly))
        return digests;
    // Lines "current|earlier <sha-256 in hex> <file name>"; '#' starts a comment.
    for (const QByteArray &raw : in.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3 || parts[1].size() != 64)
            continue;
        const QString name = QString::fromUtf8(parts[2]);
        if (parts[0] == "current")
            digests.current.insert(name, parts[1].toLower());
        else if (parts[0] == "earlier")
            digests.earlier[name].insert(parts[1].toLower());
    }
    return digests;
}

} // namespace

const TShippedTemplateDigests &ShippedTemplateDigests()
{
    static const TShippedTemplateDigests digests = ReadDigests();
    return digests;
}

QString TemplatesFolder()
{
    return AppDataPath + QStringLiteral("Шаблоны/");
}

QString TemplatePath(const QString &templateName)
{
    return TemplatesFolder() + templateName;
}

QStringList InstallTemplates(const QString &sourceDir, const QString &targetDir, const TTemplateDigests *earlier)
{
    if (!earlier)
        earlier = &ShippedTemplateDigests().earlier;
    const QString source = sourceDir.isEmpty() ? QStringLiteral(":/templates") : sourceDir;
    QString target = targetDir.isEmpty() ? TemplatesFolder() : targetDir;
    if (target.isEmpty())
        return {};
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');

    QStringList copied;
    QStringList failed;
    QStringList notReplaced;
    const QDir src(source);
    if (!src.exists())
        return copied;
    const QStringList names = src.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QString folderFailure, folderIdentity;
    bool folderTried = false;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString dest = target + name;
        // Anything already there stays, unless it is an earlier version never edited.
        if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink()) {
            InstallFailures().remove(dest);
            const std::optional<mode_t> mode = EarlierCopy(dest, earlier->value(name));
            QString identity;
            const QString why = mode ? CopyTemplate(src.filePath(name), dest, identity, mode) : QString();
            if (why.isEmpty()) {
                ToldFailures().remove(dest);
                if (mode)
                    copied << name;
                continue;
            }
            identity = QStringLiteral("replace:") + identity;
            if (ToldFailures().value(dest) != identity)
                notReplaced << QStringLiteral("%1: %2").arg(name, why);
            ToldFailures().insert(dest, identity);
            continue;
        }
        if (!folderTried) {
            folderTried = true;
            folderFailure = MakeFolder(target, folderIdentity);
        }
        QString identity = folderIdentity;
        const QString why = folderFailure.isEmpty() ? CopyTemplate(src.filePath(name), dest, identity) : folderFailure;
        if (why.isEmpty()) {
            InstallFailures().remove(dest);
            ToldFailures().remove(dest);
            copied << name;
            continue;
        }
        // Said once: every new calculation installs again, and would say it again.
        if (ToldFailures().value(dest) != identity)
            failed << QStringLiteral("%1: %2").arg(name, why);
        ToldFailures().insert(dest, identity);
        InstallFailures().insert(dest, why);
    }
    if (!failed.isEmpty())
        ReportError(QStringLiteral("Не удалось скопировать шаблоны документов в каталог %1:\n")
                        .arg(QDir::toNativeSeparators(target)) +
                    failed.join(QLatin1Char('\n')) +
                    QStringLiteral("\nДокументы по этим шаблонам не будут построены."));
    if (!notReplaced.isEmpty())
        ReportError(QStringLiteral("Не удалось обновить шаблоны документов в каталоге %1:\n")
                        .arg(QDir::toNativeSeparators(target)) +
                    notReplaced.join(QLatin1Char('\n')) +
                    QStringLiteral("\nДокументы по этим шаблонам будут построены по их прежним версиям."));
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
