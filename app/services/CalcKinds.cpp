#include "services/CalcKinds.h"

#include "services/FILEHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <SQLiteCpp/Database.h>

namespace tv {

EAppError::EAppError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}

int CalcTypeByGUID(const QString &guid)
{
    for (int kind = 1; kind <= 6; ++kind)
        if (guid == QLatin1String(CalcTypeGUIDs[kind]))
            return kind;
    return 0;
}

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    int p[4] = {0, 0, 0, 0};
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
    if (exe.isEmpty() || !QFileInfo::exists(exe))
        return QString();
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(exe, major, minor, release, build);
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

void ExtractDbTemplate(const QString &path)
{
    QFile script(QStringLiteral(":/db/dbTemplate.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("Не найден встроенный шаблон базы данных"));
    const QByteArray sql = script.readAll();

    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    // Built beside the target and moved over it only when complete.
    const QString tmp = fi.absolutePath() + QLatin1Char('/') + fi.fileName() + QStringLiteral(".new");
    QFile::remove(tmp);
    try {
        SQLite::Database db(QFile::encodeName(tmp).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(sql.toStdString());
    } catch (const std::exception &e) {
        QFile::remove(tmp);
        throw EAppError(QStringLiteral("Не удалось создать базу данных %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(tmp);
        throw EAppError(QStringLiteral("Не удалось заменить файл %1").arg(path));
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw EAppError(QStringLiteral("Не удалось создать файл %1").arg(path));
    }
}
} // namespace tv
