/*
 * File and version helpers: finding the program's own file, version numbers fixed by the build,
 * comparing version strings, Russian texts for system error numbers, bounded reading and copying
 * of regular files, and replacing a file in one rename. SaveFileBytes and ReplaceFileContent both
 * go through WriteBesideAndSwap. It gets a hidden, randomly named file in the target's folder from
 * CreateBeside and fills it through a callback, usually WriteAll. It then sets the file's rights,
 * syncs it and renames it over the target. Failures come back as, or are thrown with, Russian text
 * built by SystemErrorText.
 */
#include "services/FILEHelper.h"

#include "services/CalcKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#ifndef TV_APP_VERSION
#error "TV_APP_VERSION must be defined by the build"
#endif

namespace tv {

// Relies on the Linux /proc entry; canonicalFilePath resolves the link and gives an empty string
// when it cannot.
QString ProgramFilePath()
{
    // Known before the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Only the running program has a version. Paths are compared after canonicalization, so a symlink
// to the program still matches. A build version of "1.4" fills 1, 4, 0, 0, and a part that is not
// a number becomes 0.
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

// Compares number by number, counting a missing or non-numeric part as 0. So "1.10" against "1.9"
// gives 1, and "2" against "2.0.0" gives 0. The result is only ever -1, 0 or 1.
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
namespace {

// Pairs a system error number with the Russian text shown for it.
struct TErrnoText
{
    int err;
    const char *russian;
};

// Our own words for what Qt leaves in English.
constexpr TErrnoText kErrnoTexts[] = {
    {EPERM, "Операция не разрешена"},
    {ENOTDIR, "Не является каталогом"},
    {EISDIR, "Это каталог"},
    {EEXIST, "Файл уже существует"},
    {EFBIG, "Превышен допустимый размер файла"},
    {EDQUOT, "Превышена дисковая квота"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EIO, "Ошибка ввода-вывода"},
    {ELOOP, "Слишком много уровней символических ссылок"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EBUSY, "Устройство или ресурс заняты"},
    {ETXTBSY, "Файл занят"},
    {EXDEV, "Файлы находятся на разных устройствах"},
    {EINVAL, "Недопустимый аргумент"},
    {ENOMEM, "Недостаточно памяти"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENXIO, "Нет такого устройства или адреса"},
    {ENODEV, "Нет такого устройства"},
    {EMLINK, "Слишком много ссылок"},
    {ENOTEMPTY, "Каталог не пуст"},
    {ESTALE, "Файл на сетевом диске больше недоступен"},
    {ENOLCK, "Нет доступных блокировок"},
    {EOVERFLOW, "Значение слишком велико для типа данных"},
    {EINTR, "Операция прервана"},
    {EBADF, "Неверный дескриптор файла"},
    {ETIMEDOUT, "Время ожидания истекло"},
    {ENOTCONN, "Нет соединения"},
};

// A file beside path, created for this write only (umask applies to its rights).
int CreateBeside(const QString &path, QByteArray &name)
{
    const QFileInfo fi(path);
    // O_EXCL makes a name that is already taken fail with EEXIST, and only that case retries with
    // a new random name. Any other error returns -1 at once, with errno left as the system set it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "/d/a.rtf" the name is "/d/.a.rtf.<hex>.tmp": it is in the same folder, so the later
        // rename never crosses devices, and the leading dot hides it.
        name = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.') +
                                 QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes all of bytes; false with errno set when it could not (a write cut short gets EFBIG
// or ENOSPC from the system on the next try, or 0 bytes written).
bool WriteAll(int fd, const char *data, qint64 size, bool *cutShort = nullptr)
{
    for (qint64 done = 0; done < size;) {
        // Each call writes at most 1 MiB.
        const ssize_t n = ::write(fd, data + done, size_t(std::min<qint64>(size - done, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that stores nothing is reported as a full disk, so the loop cannot spin forever.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            if (cutShort)
                *cutShort = done > 0 || errno == EFBIG || errno == ENOSPC || errno == EDQUOT;
            return false;
        }
        done += n;
    }
    return true;
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString QtTextInRussian(const char *context, const char *source, const QString &russian)
{
    const QString translated = QCoreApplication::translate(context, source);
    // translate returns its source text unchanged when no translation is loaded, and then the
    // built-in Russian text is used.
    return translated == QLatin1String(source) ? russian : translated;
}

QString SystemErrorText(int err)
{
    // The texts Qt's own translation holds.
    switch (err) {
    // These four errors take their text from Qt's translation catalogue; all others come from the
    // table, and an unknown number gets a generic text with its code.
    case EACCES: return QtTextInRussian("QIODevice", "Permission denied", QStringLiteral("Доступ запрещён"));
    case EMFILE:
        return QtTextInRussian("QIODevice", "Too many open files", QStringLiteral("Слишком много открытых файлов"));
    case ENOENT:
        return QtTextInRussian("QIODevice", "No such file or directory",
                               QStringLiteral("Файл или каталог не существует"));
    case ENOSPC:
        return QtTextInRussian("QIODevice", "No space left on device",
                               QStringLiteral("Нет свободного места на устройстве"));
    default: break;
    }
    for (const TErrnoText &t : kErrnoTexts)
        if (t.err == err)
            return QString::fromUtf8(t.russian);
    return QStringLiteral("Системная ошибка с кодом %1").arg(err);
}

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes, QString *error, struct stat *read)
{
    auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(Native(path), why);
        return std::nullopt;
    };
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(SystemErrorText(errno));
    struct TCloser
    {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat st
    {};
    // The checks run on the opened descriptor, not on the path, so they apply to the very file
    // that is read.
    if (::fstat(fd, &st) != 0)
        return fail(SystemErrorText(errno));
    if (read)
        *read = st;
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
        // Once the buffer is full, reads go into one extra byte. With st_size 10 and a file now 12
        // bytes long, the eleventh byte lands there and the read fails.
        char *to = done < bytes.size() ? bytes.data() + done : &extra;
        const size_t want = done < bytes.size() ? static_cast<size_t>(bytes.size() - done) : 1;
        const ssize_t n = ::read(fd, to, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(SystemErrorText(errno));
        if (n == 0)
            break;
        if (to == &extra)
            return fail(QStringLiteral("файл изменился во время чтения"));
        done += n;
    }
    // Trims the buffer when the file shrank and end of file came early.
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

// Refuses anything that is not a regular file, as well as files over maxBytes. The size is checked
// both from fstat and while copying, since the file may grow meanwhile.
QString CopyFileBounded(const QString &source, const QString &dest, qint64 maxBytes)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return QStringLiteral("%1: %2").arg(Native(source), SystemErrorText(errno));
    struct TCloser
    {
        int fd;
        ~TCloser() { ::close(fd); }
    } closeIn{in};
    struct stat st
    {};
    if (::fstat(in, &st) != 0)
        return QStringLiteral("%1: %2").arg(Native(source), SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1: не является обычным файлом").arg(Native(source));
    const auto tooLarge = [&] {
        return QStringLiteral("%1: файл больше %2 байт")
            .arg(Native(source), QLocale(QLocale::Russian).toString(maxBytes));
    };
    if (st.st_size > maxBytes)
        return tooLarge();
    const QByteArray to = QFile::encodeName(dest);
    // O_EXCL with mode 0600 means an existing file at dest is never overwritten, and the copy
    // starts private to the owner.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return QStringLiteral("Не удалось создать файл %1: %2").arg(Native(dest), SystemErrorText(errno));
    QString why;
    {
        TCloser closeOut{out};
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 copied = 0; why.isEmpty();) {
            const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = QStringLiteral("%1: %2").arg(Native(source), SystemErrorText(errno));
                break;
            }
            if (n == 0)
                break;
            copied += n;
            // The limit is checked before each chunk is written, so no more than maxBytes ever
            // reaches dest.
            if (copied > maxBytes)
                why = tooLarge(); // it grew meanwhile
            else if (!WriteAll(out, chunk.constData(), n))
                why = QStringLiteral("Не удалось записать файл %1: %2").arg(Native(dest), SystemErrorText(errno));
        }
    }
    if (!why.isEmpty())
        ::unlink(to.constData());
    return why;
}

QString ResolveLinks(const QString &path)
{
    QFileInfo fi(path);
    // Links are followed one hop at a time, up to 40, so that a write goes to the link's final
    // target rather than replacing the link itself. A dangling link resolves to the path it names.
    for (int hops = 0; fi.isSymLink(); ++hops) {
        if (hops >= 40)
            throw EAppError(QStringLiteral("Ссылки на файл %1 замкнуты в круг или слишком длинны").arg(Native(path)));
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            break;
        fi = QFileInfo(next);
    }
    return fi.absoluteFilePath();
}

namespace {

// Puts what write gives into a new file beside target and swaps it in by a rename: a
// failure or a crash on the way leaves target as it was. The new file gets permissions,
// else target's. write returns false with errno set, saying when the write was cut short
// (cutShortText leads the reason then). The reason in Russian, else empty.
QString WriteBesideAndSwap(const QString &target, std::optional<mode_t> permissions,
                           const std::function<bool(int fd, bool *cutShort)> &write,
                           const QString &cutShortText = QString(), struct stat *written = nullptr)
{
    QByteArray temp;
    const int fd = CreateBeside(target, temp);
    if (fd < 0)
        return SystemErrorText(errno);
    bool cutShort = false;
    // The callback fills the file first; its result decides whether the remaining steps run.
    bool ok = write(fd, &cutShort);
    struct stat old
    {};
    // Explicit rights win. Otherwise an existing target's mode is copied, including its special
    // bits, and a new target keeps the umask-reduced 0666 it was created with.
    if (ok && permissions)
        ok = ::fchmod(fd, *permissions) == 0;
    else if (ok && ::stat(QFile::encodeName(target).constData(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data is synced before the rename, so the new name never points at content that is not
    // yet on disk.
    ok = ok && ::fsync(fd) == 0;
    if (ok && written)
        ok = ::fstat(fd, written) == 0;
    // errno is saved before close can overwrite it.
    int why = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    // A rename within one folder replaces the target in one step, so a reader sees either the old
    // file or the new one.
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        why = errno;
    }
    if (ok)
        return QString();
    ::unlink(temp.constData());
    // The cut-short prefix is added only when the callback reported that the write was cut short.
    return cutShort && !cutShortText.isEmpty() ? cutShortText + SystemErrorText(why) : SystemErrorText(why);
}

} // namespace

void ReplaceFileContent(const QString &target, const QString &source)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw EAppError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(Native(source), SystemErrorText(errno)));
    // Set only by a read failure, so that a read error can be told apart from a write error.
    QString unread;
    const QString failed = WriteBesideAndSwap(target, std::nullopt, [&](int fd, bool *cutShort) {
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                unread = SystemErrorText(errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!WriteAll(fd, chunk.constData(), n, cutShort))
                return false;
        }
    });
    ::close(in);
    // A read error takes precedence, because the write then also failed, only as a consequence of
    // the read.
    if (!unread.isEmpty())
        throw EAppError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(Native(source), unread));
    if (!failed.isEmpty())
        throw EAppError(QStringLiteral("Не удалось записать файл %1: %2").arg(Native(target), failed));
}

QString SaveFileBytes(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions,
                      struct stat *written)
{
    QString target;
    try {
        // The target is resolved first, so that a link is kept and its target gets the new
        // content.
        target = ResolveLinks(path);
    } catch (const EAppError &e) {
        return e.Message();
    }
    const QFileInfo fi(target);
    if (fi.isDir())
        return QtTextInRussian("QSaveFile", "Filename refers to a directory",
                               QStringLiteral("Имя файла ссылается на каталог"));
    // This check is needed because rename needs only write access to the folder, and would
    // otherwise replace a write-protected file.
    if (fi.exists() && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return QtTextInRussian("QSaveFile", "Existing file %1 is not writable",
                               QStringLiteral("Существующий файл «%1» защищён от записи"))
            .arg(Native(path));
    std::optional<mode_t> mode;
    if (permissions) {
        // Qt's permission bits: owner 0x4000.., group 0x0040.., others 0x0004.. (read, write, exec).
        const auto p = *permissions;
        // Maps Qt's flags bit by bit: ReadOwner, WriteOwner, ReadGroup and ReadOther together give
        // 0644.
        mode = mode_t((p & QFileDevice::ReadOwner ? S_IRUSR : 0) | (p & QFileDevice::WriteOwner ? S_IWUSR : 0) |
                      (p & QFileDevice::ExeOwner ? S_IXUSR : 0) | (p & QFileDevice::ReadGroup ? S_IRGRP : 0) |
                      (p & QFileDevice::WriteGroup ? S_IWGRP : 0) | (p & QFileDevice::ExeGroup ? S_IXGRP : 0) |
                      (p & QFileDevice::ReadOther ? S_IROTH : 0) | (p & QFileDevice::WriteOther ? S_IWOTH : 0) |
                      (p & QFileDevice::ExeOther ? S_IXOTH : 0));
    }
    // written receives the new file's stat, taken before the rename.
    return WriteBesideAndSwap(
        target, mode, [&](int fd, bool *cutShort) { return WriteAll(fd, bytes.constData(), bytes.size(), cutShort); },
        QStringLiteral("файл записан не полностью: "), written);
}

} // namespace tv
