/*
 * Implements the shared error type, the lookup of a calculation kind by its identifier, GUID
 * creation, the program's version helpers and the building of the application database. The
 * version helpers rest on VersionNumbersOf, so only the running program's own file yields a
 * version. ExtractDbTemplate runs the embedded SQL script in an in-memory SQLite database,
 * serializes that database to bytes and hands them to SaveFileBytes. SaveFileBytes writes the
 * bytes beside the target and swaps them in. Every failure is raised as EAppError.
 */
#include "services/CalcKinds.h"

#include "services/FILEHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tv {

// The text is kept twice: as UTF-8 for what() and as a QString for Message().
EAppError::EAppError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}

int CalcTypeByGUID(const QString &guid)
{
    // Index 0 holds the empty string and is skipped, so an empty guid finds no kind and falls
    // through to 0.
    for (int kind = 1; kind <= 6; ++kind)
        if (guid == QLatin1String(CalcTypeGUIDs[kind]))
            return kind;
    return 0;
}

QString NewGUIDString()
{
    // Qt prints the hex digits in lower case; they are upper-cased here to match the stored
    // identifiers.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    int p[4] = {0, 0, 0, 0};
    // Any file other than the running program fails here, so it throws rather than returning
    // zeros.
    if (!VersionNumbersOf(fileName, p))
        throw EAppError(QStringLiteral("Can't get file version information for ") + fileName);
    major = p[0];
    minor = p[1];
    release = p[2];
    build = p[3];
}

QString GetAppVersion()
{
    const QString exe = ProgramFilePath();
    // Checked first, so that an unresolvable program path gives an empty string instead of
    // GetFileVersion's exception.
    if (exe.isEmpty() || !QFileInfo::exists(exe))
        return QString();
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(exe, major, minor, release, build);
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

namespace {

// The bytes of a database file built in memory by the script; the reason when it fails.
std::optional<QByteArray> BuildDatabase(const QByteArray &sql, QString &why)
{
    sqlite3 *db = nullptr;
    // The database is built in memory, so nothing touches the disk until the finished image is
    // saved.
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    std::optional<QByteArray> bytes;
    if (rc == SQLITE_OK) {
        sqlite3_int64 size = 0;
        // With flags 0, SQLite returns its own copy, which must be freed with sqlite3_free; a null
        // result is treated as out of memory.
        if (unsigned char *image = sqlite3_serialize(db, "main", &size, 0)) {
            bytes = QByteArray(reinterpret_cast<const char *>(image), qsizetype(size));
            sqlite3_free(image);
        } else {
            rc = SQLITE_NOMEM;
        }
    }
    // The mask takes the primary result code out of an extended one, so every kind of NOMEM maps
    // to the memory text.
    if (!bytes)
        why = (rc & 0xFF) == SQLITE_NOMEM ? SystemErrorText(ENOMEM)
                                          : QStringLiteral("ошибка встроенного шаблона (код %1)").arg(rc);
    // Reached on every path, because even a failed open can leave a handle to release.
    sqlite3_close(db);
    return bytes;
}

} // namespace

void ExtractDbTemplate(const QString &path)
{
    QFile script(QStringLiteral(":/db/dbTemplate.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("Не найден встроенный шаблон базы данных"));
    const auto failed = [&](const QString &why) {
        return EAppError(
            QStringLiteral("Не удалось создать базу данных %1: %2").arg(QDir::toNativeSeparators(path), why));
    };
    const QString folder = QFileInfo(path).absolutePath();
    std::error_code made;
    // The error_code overload reports failure instead of throwing, and a folder that already
    // exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        throw failed(QStringLiteral("не удалось создать папку %1: %2")
                         .arg(QDir::toNativeSeparators(folder), SystemErrorText(made.value())));
    QString why;
    const std::optional<QByteArray> bytes = BuildDatabase(script.readAll(), why);
    if (!bytes)
        throw failed(why);
    // Written beside the target and renamed over it only when complete: the old file stays
    // until the new one takes its place in one step.
    why = SaveFileBytes(path, *bytes);
    if (!why.isEmpty())
        throw failed(why);
}
} // namespace tv
