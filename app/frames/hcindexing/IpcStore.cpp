/*
 * Moves rows of the monthly price index between three places: the IPC table of a SQLite database,
 * the rows built into the program (read by running a bundled SQL script in a memory database), and
 * a local JSON copy on disk. An index is held as integer hundredths: the database keeps it as REAL
 * and the JSON as a two-decimal text, and each reader converts back to hundredths. Every reader
 * bounds what it loads (table kind, row count, value length, file size, JSON limits) and refuses
 * or skips what is out of range, while the writers skip any row IsValidIpcRow rejects.
 */
#include "frames/hcindexing/IpcStore.h"

#include "core/BoundedJson.h"
#include "services/FILEHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::hcindexing {

namespace {

const char *const kFormat = "TarventoRidazu.IPC";
// Every month of the table's thousand years fits many times over.
const TJsonLimits kIpcFileLimits{8, 200000};

// The database keeps the index as REAL with two decimals: read back to hundredths.
std::optional<int64_t> HundredthsOf(const SQLite::Column &c)
{
    // A NULL index gives nullopt, and ReadIpcRows then skips the whole row.
    if (c.isNull())
        return std::nullopt;
    if (c.isText()) {
        const auto m = Money::parse(c.getString());
        if (!m)
            return std::nullopt;
        return roundDiv(m->raw(), 100, Rounding::HalfAwayFromZero);
    }
    const double v = c.getDouble();
    // A value that is not finite or is beyond 1e12 is dropped before llround could overflow.
    if (!std::isfinite(v) || std::fabs(v) > 1e12)
        return std::nullopt;
    return std::llround(v * 100.0);
}

double StoredValue(int64_t hundredths)
{
    // Used only to bind the REAL column, so what is stored is the index with its two decimals,
    // e.g. 10164 is bound as 101.64.
    return double(hundredths) / 100.0;
}

QString IpcText(int64_t hundredths)
{
    // The fraction is padded to two digits: 10164 gives "101.64" and 10105 gives "101.05", so
    // ParseIpcText reads back the same hundredths.
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int64_t> ParseIpcText(const std::string &text)
{
    const auto m = Money::parse(text);
    // Money keeps four decimals here: "101.64" is raw 1016400 and gives 10164, while "101.645"
    // leaves a remainder and is refused rather than rounded.
    if (!m || m->raw() % 100 != 0)
        return std::nullopt; // more than two decimals is not a stored index
    return m->raw() / 100;
}

bool RowExists(SQLite::Database &db, int year, int month)
{
    SQLite::Statement q(db, "SELECT 1 FROM IPC WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, year);
    q.bind(2, month);
    return q.executeStep();
}

} // namespace

const std::vector<TIpcRow> &BuiltInIpcRows()
{
    // Read once, on the first call, and kept for the program's lifetime; a failure is logged and
    // leaves the list empty for good.
    static const std::vector<TIpcRow> rows = [] {
        std::vector<TIpcRow> out;
        QFile script(QStringLiteral(":/db/dbTemplate.sql"));
        if (!script.open(QIODevice::ReadOnly)) {
            qWarning("Встроенная таблица индексов не прочитана: %s", qPrintable(script.errorString()));
            return out;
        }
        try {
            SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The script runs in a memory database, so no file is touched, and its rows go through
            // the same checks of ReadIpcRows as a user's database.
            db.exec(script.readAll().toStdString());
            out = ReadIpcRows(db);
        } catch (const std::exception &e) {
            // the table then starts empty and says so; the reason goes to the log
            qWarning("Встроенная таблица индексов не прочитана: %s", e.what());
            // Whatever the read produced before the failure is dropped: the built-in rows are all
            // or nothing.
            out.clear();
        }
        return out;
    }();
    return rows;
}

std::vector<TIpcRow> ReadIpcRows(SQLite::Database &db)
{
    // Only a plain table of the main schema: a view (an endless recursive one
    // included) or a virtual table is never read.
    {
        // COLLATE NOCASE finds the table whatever the case of its name; only the main schema is
        // looked at, never an attached one.
        SQLite::Statement kind(db, "SELECT type, sql FROM main.sqlite_master WHERE name = 'IPC' COLLATE NOCASE");
        if (!kind.executeStep())
            throw CalcError("В файле с данными программы нет таблицы индексов IPC.");
        // A NULL sql is taken as empty, which never starts with CREATE VIRTUAL.
        const std::string sql = kind.getColumn(1).isNull() ? std::string() : kind.getColumn(1).getString();
        if (kind.getColumn(0).getString() != "table" ||
            QString::fromStdString(sql).simplified().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive))
            throw CalcError("Таблица индексов IPC в файле с данными программы не является обычной таблицей.");
    }
    // Bounded rows: no more than every month of the table's years.
    {
        // Counting over a LIMIT of the bound plus one stops the scan one row past the bound, so a
        // huge table is not read through only to be refused.
        SQLite::Statement count(db, "SELECT count(*) FROM (SELECT 1 FROM main.IPC LIMIT ?)");
        count.bind(1, int64_t(kMaxIpcRows) + 1);
        if (count.executeStep() && count.getColumn(0).getInt64() > int64_t(kMaxIpcRows))
            throw CalcError(QStringLiteral("В таблице индексов IPC больше %1 строк.").arg(kMaxIpcRows).toStdString());
    }
    // Bounded bytes: a value longer than any index could be is refused before it is loaded.
    sqlite3 *handle = db.getHandle();
    // sqlite3_limit returns the previous limit; with the lower one SQLite refuses, with an error,
    // a value longer than kMaxIpcValueBytes instead of loading it.
    const int oldLength = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxIpcValueBytes);
    struct Restore
    {
        sqlite3 *handle;
        int length;
        // Puts the previous limit back on every way out, normal or thrown, so the connection is
        // not left with the lower limit.
        ~Restore() { sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, length); }
    } restore{handle, oldLength};

    std::vector<TIpcRow> rows;
    // The ORDER BY gives the year and month order the callers rely on.
    SQLite::Statement q(db, "SELECT YEAR, MONTH, IPC FROM main.IPC ORDER BY YEAR, MONTH");
    while (q.executeStep()) {
        const auto ipc = HundredthsOf(q.getColumn(2));
        // A row with an unreadable index or a NULL year or month is skipped silently instead of
        // failing the whole read.
        if (!ipc || q.getColumn(0).isNull() || q.getColumn(1).isNull())
            continue;
        rows.push_back({q.getColumn(0).getInt(), q.getColumn(1).getInt(), *ipc});
    }
    return rows;
}

void UpsertIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows)
{
    // If any statement throws, the transaction is never committed and SQLiteCpp rolls it back, so
    // no row of the batch stays written.
    SQLite::Transaction tx(db);
    // SQLite takes ON CONFLICT (YEAR, MONTH) only when those columns carry a unique constraint,
    // and the conflict then turns the insert into an update of the index alone.
    SQLite::Statement q(db, "INSERT INTO IPC (YEAR, MONTH, IPC) VALUES (?, ?, ?) "
                            "ON CONFLICT (YEAR, MONTH) DO UPDATE SET IPC = excluded.IPC");
    for (const TIpcRow &r : rows) {
        if (!IsValidIpcRow(r))
            continue;
        // The one prepared statement is reset and rebound for each row.
        q.reset();
        q.bind(1, r.year);
        q.bind(2, r.month);
        q.bind(3, StoredValue(r.ipc));
        q.exec();
    }
    tx.commit();
}

QString WriteIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows)
{
    try {
        UpsertIpcRows(db, rows);
        return QString();
    } catch (const std::exception &e) {
        return QStringLiteral("Не удалось записать таблицу индексов в файл с данными программы: ") +
               QString::fromUtf8(e.what());
    }
}

bool InsertIpcRow(SQLite::Database &db, const TIpcRow &row)
{
    if (!IsValidIpcRow(row))
        return false;
    SQLite::Statement q(db, "INSERT OR IGNORE INTO IPC (YEAR, MONTH, IPC) VALUES (?, ?, ?)");
    q.bind(1, row.year);
    q.bind(2, row.month);
    q.bind(3, StoredValue(row.ipc));
    // exec returns the count of changed rows: 0 when INSERT OR IGNORE met an existing year and
    // month.
    return q.exec() == 1;
}

bool UpdateIpcRow(SQLite::Database &db, int year, int month, const TIpcRow &row)
{
    if (!IsValidIpcRow(row))
        return false;
    // The existence check and the update share one transaction; every early return leaves it
    // uncommitted, so it is rolled back.
    SQLite::Transaction tx(db);
    // The check is made only when the key changes; an update of the index alone under the same key
    // always goes ahead.
    if ((row.year != year || row.month != month) && RowExists(db, row.year, row.month))
        return false;
    SQLite::Statement q(db, "UPDATE IPC SET YEAR = ?, MONTH = ?, IPC = ? WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, row.year);
    q.bind(2, row.month);
    q.bind(3, StoredValue(row.ipc));
    q.bind(4, year);
    q.bind(5, month);
    // No row changed means the old year and month are no longer in the table.
    if (q.exec() != 1)
        return false;
    tx.commit();
    return true;
}

bool DeleteIpcRow(SQLite::Database &db, int year, int month)
{
    SQLite::Statement q(db, "DELETE FROM IPC WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, year);
    q.bind(2, month);
    // Any count above zero is a deletion, so the table needs no unique key for this.
    return q.exec() > 0;
}

// ---- The local copy --------------------------------------------------------------

QByteArray EncodeIpcFile(const std::vector<TIpcRow> &rows)
{
    // ordered_json keeps keys in insertion order, so format, version and rows come out in that
    // order and each row reads year, month, ipc.
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["version"] = 1;
    auto arr = nlohmann::ordered_json::array();
    for (const TIpcRow &r : rows) {
        if (!IsValidIpcRow(r))
            continue;
        nlohmann::ordered_json o;
        o["year"] = r.year;
        o["month"] = r.month;
        // Written as text so the two decimals go into the file exactly, with no floating point in
        // between.
        o["ipc"] = IpcText(r.ipc).toStdString();
        arr.push_back(std::move(o));
    }
    j["rows"] = std::move(arr);
    // dump(1) indents by one space per level.
    return QByteArray::fromStdString(j.dump(1));
}

std::optional<std::vector<TIpcRow>> DecodeIpcFile(const QByteArray &data, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<std::vector<TIpcRow>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString notTable = QStringLiteral("это не таблица индексов");
    nlohmann::json j;
    try {
        // The bounded parser's own limit message is shown to the user; any other parse failure
        // becomes the plain "not a table" text.
        j = ParseJsonBounded(std::string_view(data.constData(), size_t(data.size())), kIpcFileLimits);
    } catch (const JsonLimitError &e) {
        return refuse(QString::fromUtf8(e.what()));
    } catch (const nlohmann::json::exception &) {
        return refuse(notTable); // the parser's own text says nothing to a user
    }
    // Only the format is compared; the version key is not looked at.
    if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
        return refuse(notTable);
    const auto it = j.find("rows");
    if (it == j.end() || !it->is_array())
        return refuse(notTable);
    std::vector<TIpcRow> rows;
    int n = 0;
    for (const auto &o : *it) {
        ++n;
        // find is called only on an object; for any other element o.end() stands in, so the test
        // below refuses the row.
        const auto y = o.is_object() ? o.find("year") : o.end();
        const auto m = o.is_object() ? o.find("month") : o.end();
        const auto v = o.is_object() ? o.find("ipc") : o.end();
        // n counts from 1, so a message names the row as a user counts it, with an excerpt of the
        // JSON.
        if (!o.is_object() || y == o.end() || m == o.end() || v == o.end() || !y->is_number_integer() ||
            !m->is_number_integer() || y->get<int64_t>() < kMinYear || y->get<int64_t>() > kMaxYear ||
            m->get<int64_t>() < 1 || m->get<int64_t>() > 12)
            return refuse(QStringLiteral("строка %1 неверна: %2").arg(n).arg(QString::fromStdString(JsonExcerpt(o))));
        const int year = int(y->get<int64_t>()), month = int(m->get<int64_t>());
        // The month is named as MM.YYYY, e.g. month 3 of 2015 gives "03.2015".
        const QString when = QStringLiteral("%1.%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
        std::optional<int64_t> ipc;
        // The index may be a string with at most two decimals or a whole integer; any other kind
        // (a float, a boolean, null) leaves ipc empty and is refused below.
        if (v->is_string()) {
            ipc = ParseIpcText(v->get<std::string>());
        } else if (v->is_number_integer()) {
            // checked before it is scaled: a huge integer must not overflow
            const int64_t whole = v->get<int64_t>();
            // The integer is compared in whole units before it is multiplied, e.g. 101 passes and
            // becomes 10100 hundredths.
            if (whole >= kMinIpc / 100 && whole <= kMaxIpc / 100)
                ipc = whole * 100;
            else
                return refuse(QStringLiteral("индекс за %1 равен %2, а индекс месяца бывает только от %3 до %4")
                                  .arg(when, QString::fromStdString(JsonExcerpt(*v)))
                                  .arg(kMinIpc / 100)
                                  .arg(kMaxIpc / 100));
        }
        if (!ipc)
            return refuse(
                QStringLiteral("индекс за %1 указан неверно: %2").arg(when, QString::fromStdString(JsonExcerpt(*v))));
        // The range is checked in hundredths for a string and an integer alike.
        if (*ipc < kMinIpc || *ipc > kMaxIpc)
            return refuse(QStringLiteral("индекс за %1 равен %2, а индекс месяца бывает только от %3 до %4")
                              .arg(when, FormatIpc(*ipc))
                              .arg(kMinIpc / 100)
                              .arg(kMaxIpc / 100));
        rows.push_back({year, month, *ipc});
    }
    return rows;
}

std::optional<std::vector<TIpcRow>> LoadIpcFile(const QString &path, QString *error)
{
    // Cleared first, so a missing file leaves an empty error as the header promises.
    if (error)
        error->clear();
    // An empty path is taken as a copy that does not exist yet: nullopt with no error.
    if (path.isEmpty())
        return std::nullopt;
    auto refuse = [&](const QString &why) -> std::optional<std::vector<TIpcRow>> {
        if (error)
            *error = QStringLiteral("Файл индексов %1 не прочитан: %2.").arg(QDir::toNativeSeparators(path), why);
        return std::nullopt;
    };
    // Opened without waiting (a FIFO would block the open), then checked on the open file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt; // no copy yet
        return refuse(SystemErrorText(errno));
    }
    struct Closer
    {
        int fd;
        // Closes the descriptor on every return below.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names a moment later.
    if (::fstat(fd, &st) != 0)
        return refuse(SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("это не обычный файл"));
    if (st.st_size > kMaxIpcFileBytes)
        return refuse(QStringLiteral("файл больше %1 байт").arg(kMaxIpcFileBytes));
    // The size may grow while it is read: no more than the bound is read in any case.
    QByteArray data(qsizetype(kMaxIpcFileBytes + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        // A read cut short by a signal is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(SystemErrorText(errno));
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxIpcFileBytes)
        return refuse(QStringLiteral("файл больше %1 байт").arg(kMaxIpcFileBytes));
    // The buffer is cut to what was read, so its unused tail never reaches the parser.
    data.truncate(got);
    QString why;
    auto rows = DecodeIpcFile(data, &why);
    if (!rows)
        return refuse(why);
    return rows;
}

bool SaveIpcFile(const QString &path, const std::vector<TIpcRow> &rows, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("не задана папка данных программы"));
    // The folder is the absolute path of the file's parent, made first so that the save can create
    // the file in it.
    const QString folder = QFileInfo(path).absolutePath();
    std::error_code ec;
    // create_directories is not an error when the folder exists; a failure comes back through ec
    // instead of an exception.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("не удалось создать папку %1: %2")
                        .arg(QDir::toNativeSeparators(folder), SystemErrorText(ec.value())));
    const QString failed = SaveFileBytes(path, EncodeIpcFile(rows));
    // true when SaveFileBytes reports nothing; otherwise fail stores its text and gives false.
    return failed.isEmpty() || fail(failed);
}

std::vector<TIpcRow> IpcRowsOfYears(const std::vector<TIpcRow> &rows, int firstYear, int lastYear)
{
    std::vector<TIpcRow> out;
    // Both bounds are inclusive; a firstYear past lastYear gives an empty list.
    for (const TIpcRow &r : rows)
        if (r.year >= firstYear && r.year <= lastYear)
            out.push_back(r);
    return out;
}

} // namespace tv::hcindexing
