/*
 * Implements the data module. The constructor registers the first instance as tv::dm, installs the
 * Russian locale and Qt translations, and opens the application database. A missing database file
 * is made from the template. A damaged one is renamed aside and made anew. An older one is backed
 * up, upgraded by the scripted steps in order, and restored from the backup when a step fails.
 * Every failure path reports the error, clears FMainDBPath and leaves FMainDB null, so MainDB()
 * and MainDBPath() tell the rest of the program whether a usable database exists. It also holds
 * the built-in tables of calculation kinds, groups and service types.
 */
#include "services/APPDm.h"

#include "services/CalcKinds.h"
#include "services/APPConfig.h"
#include "services/UserMessages.h"
#include "services/FILEHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace tv {

Tdm *dm = nullptr;

Tdm::Tdm(QObject *parent, const QString &dbPath) : QObject(parent)
{
    // Only the first Tdm becomes the global one. A later instance leaves it alone, and the
    // destructor clears it only when it is this instance.
    if (!tv::dm)
        tv::dm = this;
    // An explicit dbPath is used even without a data folder; only the default path depends on
    // AppDataPath.
    if (dbPath.isEmpty() && tv::AppDataPath.isEmpty()) {
        // No data folder: no database, rather than one in the working directory.
        InstallTranslations();
        return;
    }
    DataModuleCreate(dbPath.isEmpty() ? tv::AppDataPath + QStringLiteral("TarventoRidazu.db") : dbPath);
}

Tdm::~Tdm()
{
    Disconnect();
    // Each translator is removed from the application before it is deleted, so Qt keeps no pointer
    // to a freed translator.
    for (QTranslator *t : FTranslators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    if (tv::dm == this)
        tv::dm = nullptr;
}

void Tdm::InstallTranslations()
{
    // The interface in Russian, Qt's own dialogs and buttons included.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The default locale is set even without an application object; translators can only be
    // installed when one exists.
    if (!QCoreApplication::instance())
        return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_ru"}) {
        auto *t = new QTranslator;
        // Qt's own translations folder is tried first, then a fixed system folder. A translator
        // found in neither is deleted, not installed.
        if (t->load(QLatin1String(name), dir) ||
            t->load(QLatin1String(name), QStringLiteral("/usr/share/qt6/translations"))) {
            QCoreApplication::installTranslator(t);
            FTranslators.append(t);
        } else {
            delete t;
        }
    }
}

bool Tdm::Connect(const QString &path, QString *reason)
{
    // The old connection is dropped first, so a failed open leaves FMainDB null rather than still
    // pointing at the previous database.
    FMainDB.reset();
    try {
        // OPEN_READWRITE without the create flag makes a missing file fail here. New files come
        // only from ExtractDbTemplate.
        FMainDB = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        return true;
    } catch (const std::exception &e) {
        FMainDB.reset();
        if (reason)
            *reason = ExceptionText(e);
        return false;
    }
}

void Tdm::Disconnect()
{
    FMainDB.reset();
}

void Tdm::DataModuleCreate(const QString &dbPath)
{
    InstallTranslations();

    FMainDBPath = dbPath;
    // Through a link, the template is written to the file the link names, so the link keeps
    // working.
    if (!QFileInfo::exists(dbPath)) {
        try {
            // A link to a file not made yet gets its file; the link stays.
            tv::ExtractDbTemplate(ResolveLinks(dbPath));
        } catch (const EAppError &e) {
            ReportError(e.Message() + QStringLiteral("\r\nНормальное функционирование приложения невозможно."));
            FMainDBPath.clear();
            return;
        }
    }
    QString unopened;
    if (!Connect(dbPath, &unopened)) {
        ReportError(QStringLiteral("Не удалось открыть файл с данными программы %1: %2")
                        .arg(QDir::toNativeSeparators(dbPath), unopened) +
                    QStringLiteral("\r\nНормальное функционирование приложения невозможно."));
        FMainDBPath.clear();
        return;
    }
    // The damage check runs only on a regular file, so anything else at this path is never moved
    // aside.
    if (QFileInfo(dbPath).isFile() && IsDamaged()) {
        // Moved aside once under a name that says so; the fresh file makes the next
        // start a normal one, so no copy piles up per start.
        Disconnect();
        QString reason;
        // Through a link, the file itself goes aside and is made anew; the link stays.
        QString file;
        try {
            file = ResolveLinks(dbPath);
        } catch (const EAppError &e) {
            reason = e.Message();
        }
        // When resolving the link failed, file is empty, nothing is moved, and reason already
        // holds the resolver's message.
        const QString aside = file.isEmpty() ? QString() : MoveDamagedAside(file, &reason);
        if (aside.isEmpty()) {
            ReportError(QStringLiteral("Файл с данными программы %1 поврежден, и переместить его не удалось: %2")
                            .arg(QDir::toNativeSeparators(dbPath), reason) +
                        QStringLiteral("\r\nНормальное функционирование приложения невозможно.") +
                        QStringLiteral("\r\nОбратитесь к разработчикам программы"));
            FMainDBPath.clear();
            return;
        }
        QString failure;
        try {
            tv::ExtractDbTemplate(file);
            // Connect's result is not tested here: FMainDB stays null on failure, which the check
            // below catches, with failure holding either Connect's or the template's message.
            Connect(dbPath, &failure);
        } catch (const EAppError &e) {
            failure = e.Message();
        }
        if (!FMainDB) {
            ReportError(QStringLiteral("Файл с данными программы был поврежден и перемещен в ") +
                        QDir::toNativeSeparators(aside) +
                        QStringLiteral("\r\nНовый файл с данными создать не удалось: ") + failure +
                        QStringLiteral("\r\nНормальное функционирование приложения невозможно."));
            FMainDBPath.clear();
            return;
        }
        // Even a successful recovery is reported, so the user learns where the damaged file now
        // lies.
        ReportError(QStringLiteral("Файл с данными программы был поврежден и перемещен в ") +
                    QDir::toNativeSeparators(aside) + QStringLiteral("\r\nСоздан новый файл с данными."));
    }

    const QString stored = GetFileParam(QStringLiteral("BASE_VERSION"), QString());
    const QString program = DbVersion();
    // Example: stored "9.1" against program "9.2.1" gives -1, so the upgrade below runs. A stored
    // "9.2.1" or later returns here untouched.
    if (tv::CompareVersions(stored, program) != -1)
        return; // as new as the program's database, or newer: used as it is

    QString uncopied;
    // The copy is taken before any step runs, so a failed upgrade can be undone from it.
    const QString backup = tv::BackupDbFile(dbPath, &uncopied);
    if (backup.isEmpty()) {
        // Without a copy a failed step could not be undone: the file is left as it is.
        ReportError(QStringLiteral("Не удалось сделать резервную копию файла с данными %1 перед его преобразованием "
                                   "%2 -> %3: %4")
                        .arg(QDir::toNativeSeparators(dbPath), stored, program, uncopied) +
                    QStringLiteral("\r\nПреобразование не выполнено, файл оставлен без изменений.") +
                    QStringLiteral("\r\nНормальное функционирование приложения невозможно."));
        Disconnect();
        FMainDBPath.clear();
        return;
    }
    QString failures;
    // On success the connection stays open on the upgraded file.
    if (UpgradeAppDb(stored, program, &failures))
        return;
    QString unrestored;
    // RestoreDbFile reconnects only when the content was put back. FMainDB is therefore non-null
    // exactly when the restore worked, and only then is the backup deleted below; otherwise it is
    // kept as the remaining copy.
    if (!backup.isEmpty() && !RestoreDbFile(backup, dbPath, &unrestored))
        failures += QStringLiteral("\r\nНе удалось восстановить файл из копии %1: %2")
                        .arg(QDir::toNativeSeparators(backup), unrestored);
    // The restored file is the backup itself: one copy is enough, or each start would add one.
    if (FMainDB && !backup.isEmpty())
        QFile::remove(backup);
    ReportError(UpgradeFailureText(stored, program, failures));
    // Even a restored file is closed, because the program does not run on a database older than
    // its own.
    Disconnect();
    FMainDBPath.clear();
}

bool Tdm::IsDamaged() const
{
    // A file that cannot be opened at all (no permission) is not damaged: it is left alone.
    if (!FMainDB)
        return false;
    try {
        // Another instance of the program may be writing it for a moment.
        FMainDB->setBusyTimeout(2000);
        SQLite::Statement check(*FMainDB, "PRAGMA quick_check");
        // quick_check returns a single "ok" row when it finds nothing wrong; any other first row
        // describes a problem.
        if (!check.executeStep() || check.getColumn(0).getString() != "ok")
            return true;
        // No table of any layout of ours: nothing to upgrade from.
        SQLite::Statement tables(*FMainDB, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                           "AND upper(name) IN ('IPC', 'APP_DATA')");
        return !tables.executeStep() || tables.getColumn(0).getInt() == 0;
    } catch (const SQLite::Exception &e) {
        // The extended error code is masked to its primary code. Only "not a database" and
        // "corrupt" count as damage; other errors, such as a busy file, leave the file alone.
        const int code = e.getErrorCode() & 0xFF;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    } catch (const std::exception &) {
        return false;
    }
}

QString Tdm::MoveDamagedAside(const QString &path, QString *reason)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_damaged_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Example: ".../base.db" becomes ".../base_damaged_<time>.db", then "..._<time>_2.db",
    // "..._<time>_3.db" while those names already exist.
    QString aside = stem + suffix;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('_') + QString::number(n) + suffix;
    // errno is read right after rename, before other calls can change it.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return QString();
    }
    // Its journal goes with it: it belongs to that file, and would spoil the fresh one.
    for (const char *companion : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(companion)))
            std::rename(QFile::encodeName(path + QLatin1String(companion)).constData(),
                        QFile::encodeName(aside + QLatin1String(companion)).constData());
    return aside;
}

QString Tdm::UpgradeFailureText(const QString &stored, const QString &program, const QString &failures)
{
    return QStringLiteral("Не удалось преобразовать файл с данными ") + stored + QStringLiteral(" -> ") + program +
           (failures.isEmpty() ? QString() : QStringLiteral("\r\n") + failures) +
           QStringLiteral("\r\nНормальное функционирование приложения невозможно.") +
           QStringLiteral("\r\nОбратитесь к разработчикам программы");
}

QString Tdm::GetFileParam(const QString &AParam, const QString &ADefault) const
{
    if (!FMainDB)
        return ADefault;
    try {
        // IfNull(:AName, Name) turns a NULL binding into Name = Name, which matches every row
        // whose Name is not NULL.
        SQLite::Statement q(*FMainDB, "select Name, Value from APP_DATA where Name = IfNull(:AName, Name)");
        if (AParam.isNull())
            q.bind(":AName");
        else
            q.bind(":AName", AParam.toStdString());
        QString value;
        int rows = 0;
        // Every row is stepped so the rows can be counted. Any count other than one gives the
        // default, so a missing or duplicated name never yields an arbitrary value.
        while (q.executeStep()) {
            if (++rows == 1)
                value = QString::fromStdString(q.getColumn(1).getString());
        }
        return rows == 1 ? value : ADefault;
    } catch (const std::exception &) {
        return ADefault;
    }
}

const QStringList &Tdm::UpgradeSteps()
{
    // The steps must stay in ascending order, and the last one is what DbVersion reports.
    static const QStringList steps = {QStringLiteral("1.1"), QStringLiteral("9.1"), QStringLiteral("9.2"),
                                      QStringLiteral("9.2.1")};
    return steps;
}

QString Tdm::DbVersion()
{
    return UpgradeSteps().constLast();
}

bool Tdm::UpgradeAppDb(const QString &fromVersion, const QString &toVersion, QString *failures)
{
    bool result = true;
    auto fail = [&](const QString &step, const QString &why) {
        result = false;
        if (failures)
            *failures += (failures->isEmpty() ? QString() : QStringLiteral("\r\n")) +
                         QStringLiteral("Шаг %1: %2").arg(step, why);
    };
    for (const QString &step : UpgradeSteps()) {
        // Compared with the version stored before the upgrade, not with what each step writes.
        if (!(tv::CompareVersions(fromVersion, step) == -1 && tv::CompareVersions(toVersion, step) >= 0))
            continue;
        if (!FMainDB) {
            fail(step, QStringLiteral("файл с данными не открыт"));
            continue;
        }
        // Each step's script is a Qt resource named after its version.
        QFile script(QStringLiteral(":/db/upgrade_%1.sql").arg(step));
        if (!script.open(QIODevice::ReadOnly)) {
            fail(step, QStringLiteral("не найден сценарий преобразования"));
            continue;
        }
        try {
            // A failing statement undoes its whole step.
            SQLite::Transaction tx(*FMainDB);
            FMainDB->exec(script.readAll().toStdString());
            tx.commit();
        } catch (const std::exception &e) {
            fail(step, ExceptionText(e));
        }
    }
    return result;
}

bool Tdm::RestoreDbFile(const QString &backup, const QString &target, QString *reason)
{
    // The database is closed before its content is replaced, so no open connection refers to the
    // old file.
    Disconnect();
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (backup.isEmpty() || !QFileInfo(backup).isFile())
        return fail(QStringLiteral("нет резервной копии"));
    try {
        // Through links to the file itself; the new content goes beside it first.
        ReplaceFileContent(ResolveLinks(target), backup);
    } catch (const EAppError &e) {
        return fail(e.Message());
    }
    QString unopened;
    if (!Connect(target, &unopened))
        return fail(unopened);
    return true;
}

QString BackupDbFile(const QString &path, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QString();
    };
    const QFileInfo fi(path);
    if (!fi.isFile())
        return fail(QStringLiteral("файл не найден"));
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    const QString copy = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + suffix;
    // An existing file of the copy's name is deleted first; ENOENT only means there was none. Two
    // backups within the same second share a name, and the later one replaces the earlier.
    if (::unlink(QFile::encodeName(copy).constData()) != 0 && errno != ENOENT)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(copy), SystemErrorText(errno)));
    // Whole, whatever its size: it is the program's own file.
    const QString failed = CopyFileBounded(path, copy, std::numeric_limits<qint64>::max());
    if (!failed.isEmpty())
        return fail(failed);
    return copy;
}

const QList<TCalcTypeRow> &Tdm::CalcTypes()
{
    // Fields follow TCalcTypeRow: id, title, description, image index, group id, image name. The
    // group ids refer to rows of CalcGroups.
    static const QList<TCalcTypeRow> rows = {
        {1, QStringLiteral("Расчет неустойки"),
         QStringLiteral("Неустойка за просрочку сдачи квартиры (ст. 6 закона 214-ФЗ)"), 0, 2,
         QStringLiteral("CalcTypes\\calc1-tst")},
        {2, QStringLiteral("Расчет госпошлины"), QStringLiteral("Расчет госпошлины"), 1, 3,
         QStringLiteral("CalcTypes\\calc2-tst")},
        {3, QStringLiteral("Извлечение данных из Excel"),
         QStringLiteral("Проверка загрузки файла Excel в веб-сервис Тарвенто: извлечение начислений и оплат"), 2, 4,
         QStringLiteral("CalcTypes\\calc3-tst")},
        {4, QStringLiteral("Расчет пеней по ЖКХ"),
         QStringLiteral("Расчет пеней за несвоевременную оплату жилищно-коммунальных услуг (ч. 14 ст. 155 ЖК РФ)"), 3,
         4, QStringLiteral("CalcTypes\\calc4-tst")},
        {5, QStringLiteral("Расчет индексации"),
         QStringLiteral("Калькулятор расчета индексации присужденных денежных сумм по ст. 208 ГПК РФ или 183 АПК РФ"),
         4, 4, QStringLiteral("CalcTypes\\calc5-tst")},
        {6, QStringLiteral("Расчет распределения расходов"), QStringLiteral("Расчет распределения судебных расходов"),
         5, 5, QStringLiteral("CalcTypes\\calc6-tst")},
    };
    return rows;
}

const QList<TCalcGroupRow> &Tdm::CalcGroups()
{
    // Row 1 is the root (parent -1), and every other group hangs directly under it.
    static const QList<TCalcGroupRow> rows = {
        {1, QStringLiteral("Все расчеты"), -1},
        {2, QStringLiteral("Неустойка"), 1},
        {3, QStringLiteral("Госпошлина"), 1},
        {4, QStringLiteral("Сервисы Тарвенто"), 1},
        {5, QStringLiteral("Расчет распределения расходов"), 1},
    };
    return rows;
}

const QList<TSrvcTypeRow> &Tdm::SrvcTypes()
{
    // The ids 0 and 1 are the service type values of the housing penalties grids.
    static const QList<TSrvcTypeRow> rows = {
        {0, QStringLiteral("ЖКУ")},
        {1, QStringLiteral("Капремонт")},
    };
    return rows;
}
} // namespace tv
