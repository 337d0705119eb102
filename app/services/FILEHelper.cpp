#include "services/FILEHelper.h"

#include "services/CalcKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef TV_APP_VERSION
#error "TV_APP_VERSION must be defined by the build"
#endif

namespace tv {

QString ProgramFilePath()
{
    // Known before the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool VersionNumbersOf(const QString &fileName, int parts[4])
{
    if (fileName.isEmpty())
        return false;
    const QString target = QFileInfo(fileName).canonicalFilePath();
    const QString self = ProgramFilePath();
    if (target.isEmpty() || self.isEmpty() || target != self)
        return false;
    const QStringList v = QStringLiteral(TV_APP_VERSION).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        parts[i] = i < v.size() ? v[i].toInt() : 0;
    return true;
}

QString GetFileVersionStr(const QString &fileName, bool shortVersion)
{
    int p[4] = {0, 0, 0, 0};
    if (!VersionNumbersOf(fileName, p))
        return QString();
    QString s = QString::number(p[0]) + QLatin1Char('.') + QString::number(p[1]);
    if (!shortVersion)
        s += QLatin1Char('.') + QString::number(p[2]) + QLatin1Char('.') + QString::number(p[3]);
    return s;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const int n = std::max(pa.size(), pb.size());
    auto valueAt = [](const QStringList &parts, int i) -> qlonglong {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const qlonglong v = parts[i].trimmed().toLongLong(&ok);
        return ok ? v : 0;
    };
    for (int i = 0; i < n; ++i) {
        const qlonglong va = valueAt(pa, i);
        const qlonglong vb = valueAt(pb, i);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return std::nullopt;
    };
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct TCloser
    {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat st
    {};
    if (::fstat(fd, &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("не является обычным файлом"));
    if (st.st_size > maxBytes)
        return fail(QStringLiteral("файл слишком велик (больше %1 байт)").arg(maxBytes));
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qint64 done = 0;
    // One byte more than allowed tells a file that grew while being read.
    char extra = 0;
    for (;;) {
        char *to = done < bytes.size() ? bytes.data() + done : &extra;
        const size_t want = done < bytes.size() ? static_cast<size_t>(bytes.size() - done) : 1;
        const ssize_t n = ::read(fd, to, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        if (to == &extra)
            return fail(QStringLiteral("файл изменился во время чтения"));
        done += n;
    }
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

QString ResolveLinks(const QString &path)
{
    QFileInfo fi(path);
    for (int hops = 0; fi.isSymLink(); ++hops) {
        if (hops >= 40)
            throw EAppError(QStringLiteral("Ссылки на файл %1 замкнуты в круг или слишком длинны")
                                .arg(QDir::toNativeSeparators(path)));
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            break;
        fi = QFileInfo(next);
    }
    return fi.absoluteFilePath();
}

void ReplaceFileContent(const QString &target, const QString &source)
{
    auto failed = [&](const QString &what) {
        return EAppError(
            QStringLiteral("%1 %2: %3")
                .arg(what, QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))));
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EAppError(
            QStringLiteral("Не удалось прочитать файл %1: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
    const QFileInfo fi(target);
    QByteArray temp =
        QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw failed(QStringLiteral("Не удалось создать файл рядом с"));
    bool ok = true;
    QByteArray chunk;
    while (ok && !(chunk = in.read(1 << 20)).isEmpty()) {
        for (qsizetype done = 0; ok && done < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += n > 0 ? n : 0;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        ::close(fd);
        ::unlink(temp.constData());
        throw EAppError(
            QStringLiteral("Не удалось прочитать файл %1: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
    }
    struct stat old
    {};
    if (ok && ::stat(QFile::encodeName(target).constData(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int why = ok ? errno : savedErrno;
        ::unlink(temp.constData());
        errno = why;
        throw failed(QStringLiteral("Не удалось записать файл"));
    }
}

QString SaveFileBytes(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (permissions)
        out.setPermissions(*permissions);
    // QSaveFile buffers a small write and commits whatever of it reached the disk: the
    // written size is checked before the swap.
    if (out.write(bytes) != bytes.size() || !out.flush() || out.size() != bytes.size()) {
        out.cancelWriting();
        return QStringLiteral("файл записан не полностью: на диске нет места или превышен допустимый размер файла");
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace tv
