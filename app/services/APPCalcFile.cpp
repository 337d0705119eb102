#include "services/APPCalcFile.h"

#include "services/CalcKinds.h"
#include "services/FILEHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tv {

namespace {

std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// What SQLite's failure means for the user, in Russian; reading names a file that is
// not a calculation file, writing names what keeps the file from being written.
QString DbError(const std::exception &e, bool reading)
{
    const auto *sq = dynamic_cast<const SQLite::Exception *>(&e);
    if (!sq)
        return QString::fromUtf8(e.what());
    switch (sq->getErrorCode() & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return QStringLiteral("Файл не является файлом расчета или поврежден");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("Файл занят другой программой");
    case SQLITE_FULL: return QStringLiteral("Недостаточно места на диске");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return reading ? QStringLiteral("Не удалось открыть файл") : QStringLiteral("Нет доступа к файлу на запись");
    case SQLITE_IOERR: return QStringLiteral("Ошибка чтения или записи файла");
    case SQLITE_TOOBIG:
    case SQLITE_ERROR:
        // A missing table or column: some other SQLite file; a value over the limit:
        // no file this program wrote.
        if (reading)
            return QStringLiteral("Файл не является файлом расчета");
        break;
    default: break;
    }
    return QStringLiteral("Ошибка базы данных (код %1)").arg(sq->getErrorCode());
}

// Significant digits of a plain decimal text ("-0.0120" has 3).
int SignificantDigits(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (text.contains(QLatin1Char('.')))
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return int(digits.size());
}

QString Grouped(qint64 n)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(n);
}

// Length of UTF-8 text in UTF-16 units, as a QString would hold it.
qsizetype Utf16Length(const std::string &utf8)
{
    qsizetype units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The longest string (value or member name) of a parsed list, in UTF-16 units.
qsizetype LongestString(const nlohmann::json &v)
{
    qsizetype longest = 0;
    if (v.is_string())
        return Utf16Length(v.get_ref<const std::string &>());
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            longest = std::max({longest, Utf16Length(it.key()), LongestString(it.value())});
    else if (v.is_array())
        for (const nlohmann::json &item : v)
            longest = std::max(longest, LongestString(item));
    return longest;
}

} // namespace

// ---- Bounds ----------------------------------------------------------------------

std::optional<QString> CheckCalcValue(const QString &key, const QString &value, bool list)
{
    if (!list) {
        if (value.size() <= kMaxCalcTextChars)
            return std::nullopt;
        return QStringLiteral("Значение «%1» длиннее %2 знаков (его длина %3).")
            .arg(key, Grouped(kMaxCalcTextChars), Grouped(value.size()));
    }
    if (value.isEmpty())
        return std::nullopt; // stored as NULL, as every empty value
    const std::string json = value.toStdString();
    if (qsizetype(json.size()) > kMaxCalcListBytes)
        return QStringLiteral("Список «%1» больше %2 байт (его размер %3 байт).")
            .arg(key, Grouped(kMaxCalcListBytes), Grouped(qint64(json.size())));
    nlohmann::json parsed;
    try {
        parsed = ParseJsonBounded(json, kCalcListJsonLimits);
    } catch (const JsonLimitError &e) {
        return QStringLiteral("Список «%1» слишком велик: %2").arg(key, QString::fromUtf8(e.what()));
    } catch (const std::exception &) {
        return QStringLiteral("Список «%1» не является текстом JSON.").arg(key);
    }
    const qsizetype longest = LongestString(parsed);
    if (longest > kMaxCalcTextChars)
        return QStringLiteral("Текст в списке «%1» длиннее %2 знаков (его длина %3).")
            .arg(key, Grouped(kMaxCalcTextChars), Grouped(longest));
    return std::nullopt;
}

namespace {

QString TextTooLongText(const char *table)
{
    return QStringLiteral("В файле расчета есть текст длиннее %1 знаков (таблица %2).")
        .arg(Grouped(kMaxCalcTextChars), QString::fromLatin1(table));
}

QString TableTextsTooLongText(const char *table)
{
    return QStringLiteral("Тексты таблицы %1 файла расчета вместе длиннее %2 знаков.")
        .arg(QString::fromLatin1(table), Grouped(kMaxCalcTableTextChars));
}

} // namespace

void CheckCalcTableTexts(SQLite::Database &db, const char *table)
{
    const auto quoted = [](std::string name) {
        for (std::size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2))
            name.insert(at, 1, '"');
        return '"' + name + '"';
    };
    // texts and blobs only: a number takes a few bytes whatever it is
    std::string longest = "0", all = "0";
    {
        SQLite::Statement columns(db, "SELECT name FROM pragma_table_info(?)");
        columns.bind(1, table);
        while (columns.executeStep()) {
            const std::string c = quoted(columns.getColumn(0).getString());
            const std::string bytes =
                "(CASE WHEN typeof(" + c + ") IN ('text', 'blob') THEN length(CAST(" + c + " AS BLOB)) ELSE 0 END)";
            longest += ", " + bytes;
            all += " + " + bytes;
        }
    }
    SQLite::Statement measure(db, "SELECT max(m), total(t) FROM (SELECT max(" + longest + ", 0) AS m, " + all +
                                      " AS t FROM " + quoted(table) + ")");
    if (!measure.executeStep())
        return;
    // a character takes at most three bytes of UTF-8 for each of its UTF-16 units
    constexpr qint64 kBytesPerChar = 3;
    if (measure.getColumn(0).getInt64() > kBytesPerChar * kMaxCalcTextChars)
        throw EAppError(TextTooLongText(table));
    if (measure.getColumn(1).getDouble() > double(kBytesPerChar * kMaxCalcTableTextChars))
        throw EAppError(TableTextsTooLongText(table));
}

QString TCalcTableTexts::Take(const SQLite::Column &value)
{
    if (value.isNull())
        return QString();
    const QString text = QString::fromUtf8(static_cast<const char *>(value.getBlob()), value.getBytes());
    if (text.size() > kMaxCalcTextChars)
        throw EAppError(TextTooLongText(FTable));
    FTaken += text.size();
    if (FTaken > kMaxCalcTableTextChars)
        throw EAppError(TableTextsTooLongText(FTable));
    return text;
}

// ---- Value encodings -------------------------------------------------------------

QString EncodeCalcNumber(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'g', 15);
}

QString EncodeCalcMoney(Money value)
{
    QString text = QString::fromStdString(value.toPlainString());
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (SignificantDigits(text) > 15)
        return EncodeCalcNumber(double(value.raw()) / double(Money::kScale));
    return text;
}

QString EncodeCalcInt(qint64 value)
{
    return QString::number(value);
}

QString EncodeCalcDate(const QDate &value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString EncodeCalcFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<double> DecodeCalcNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Money> DecodeCalcMoney(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // read exactly or not at all: a figure finer than money keeps is never rounded into one
    const std::string plain = t.toStdString();
    if (const auto down = Money::parse(plain, Rounding::Floor))
        return down == Money::parse(plain, Rounding::Ceiling) ? down : std::nullopt;
    // Exponent forms of very large sums.
    if (auto d = DecodeCalcNumber(t)) {
        if (std::fabs(*d) < 9.2e14)
            return Money::fromDouble(*d);
    }
    return std::nullopt;
}

std::optional<qint64> DecodeCalcInt(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> DecodeCalcDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *fmt : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<bool> DecodeCalcFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// ---- Reading values --------------------------------------------------------------

QString TCalcFileContent::ReadFileParam(const QString &key, const QString &def) const
{
    const auto it = Params.constFind(key);
    if (it == Params.constEnd() || it->isEmpty())
        return def;
    return *it;
}

bool TCalcFileContent::HasValue(const QString &key) const
{
    const auto it = Params.constFind(key);
    return it != Params.constEnd() && !it->isEmpty();
}

double TCalcFileContent::ReadNumber(const QString &key, double def) const
{
    return HasValue(key) ? DecodeCalcNumber(Params.value(key)).value_or(def) : def;
}

Money TCalcFileContent::ReadMoney(const QString &key, Money def) const
{
    return HasValue(key) ? DecodeCalcMoney(Params.value(key)).value_or(def) : def;
}

qint64 TCalcFileContent::ReadInt(const QString &key, qint64 def) const
{
    return HasValue(key) ? DecodeCalcInt(Params.value(key)).value_or(def) : def;
}

QDate TCalcFileContent::ReadDate(const QString &key, const QDate &def) const
{
    return HasValue(key) ? DecodeCalcDate(Params.value(key)).value_or(def) : def;
}

bool TCalcFileContent::ReadFlag(const QString &key, bool def) const
{
    return HasValue(key) ? DecodeCalcFlag(Params.value(key)).value_or(def) : def;
}

// ---- The file --------------------------------------------------------------------

QByteArray TCalcFile::SchemaScript()
{
    QFile script(QStringLiteral(":/db/calc_file.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("Не найден встроенный шаблон файла расчета"));
    return script.readAll();
}

namespace {

// How long a save or a load waits for another program's lock on a calculation file.
constexpr int kLockWaitMs = 2000;

void RemoveDbFiles(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

bool IsBusy(const SQLite::Exception &e)
{
    const int code = e.getErrorCode() & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString BusyText(const QString &path)
{
    return QStringLiteral("Файл %1 занят другой программой. Повторите попытку позже.")
        .arg(QDir::toNativeSeparators(path));
}

// Temporary files of saves of fileName: "." + name + "." + 8 hex digits + ".tmp".
QString TempPrefix(const QString &fileName)
{
    return QStringLiteral(".") + fileName + QLatin1Char('.');
}

// A save in progress keeps its temporary file locked (flock); one that was cut off
// (killed, power lost) left it unlocked. Those leftovers of the same file go.
void RemoveLeftovers(const QString &folder, const QString &fileName)
{
    const QRegularExpression re(QStringLiteral("^%1[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?$")
                                    .arg(QRegularExpression::escape(TempPrefix(fileName))));
    const QStringList entries =
        QDir(folder).entryList({TempPrefix(fileName) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    QStringList companions;
    for (const QString &e : entries) {
        const QRegularExpressionMatch m = re.match(e);
        if (!m.hasMatch())
            continue;
        if (!m.captured(1).isEmpty()) {
            companions << e;
            continue;
        }
        const QString path = folder + QLatin1Char('/') + e;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
        }
        ::close(fd);
    }
    // A journal whose temporary file is gone belongs to no save any more.
    for (const QString &e : companions) {
        const QString path = folder + QLatin1Char('/') + e;
        if (!QFileInfo::exists(path.left(path.lastIndexOf(QLatin1Char('-')))))
            QFile::remove(path);
    }
}

// The temporary file of this save, created and locked before SQLite writes it, so that
// no other save takes it for a leftover. The lock ends with the object.
class TTempFile
{
public:
    explicit TTempFile(const QString &folder, const QString &fileName)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = folder + QLatin1Char('/') + TempPrefix(fileName) +
                                      QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
            const QByteArray native = QFile::encodeName(candidate);
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                throw EAppError(QStringLiteral("Не удалось создать файл в папке %1: %2")
                                    .arg(QDir::toNativeSeparators(folder), SystemErrorText(errno)));
            }
            struct stat byPath
            {
            }, byFd{};
            // Another save's clean-up may have removed the name between creation and lock.
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 && ::stat(native.constData(), &byPath) == 0 &&
                byFd.st_ino == byPath.st_ino && byFd.st_dev == byPath.st_dev) {
                FFd = fd;
                FPath = candidate;
                return;
            }
            ::close(fd);
        }
        throw EAppError(
            QStringLiteral("Не удалось создать временный файл в папке %1").arg(QDir::toNativeSeparators(folder)));
    }
    ~TTempFile()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;
    const QString &Path() const { return FPath; }

private:
    int FFd = -1;
    QString FPath;
};

// The file's own first bytes say whether it is in WAL mode.
bool IsWalMode(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith("SQLite format 3") && head[18] == 2 && head[19] == 2;
}

// A calculation file is read only as it is written: plain tables, values and rows of
// bounded size. A file built to take memory without bound (a view reading itself, values
// of hundreds of megabytes) is refused before any row is read.
constexpr int kMaxValueBytes = int(std::max<qint64>(kMaxCalcDocumentBytes, kMaxCalcListBytes));
constexpr int kMaxSchemaEntries = 1000;

[[noreturn]] void NotACalcFile()
{
    throw EAppError(QStringLiteral("Файл не является файлом расчета"));
}

void GuardReading(SQLite::Database &db)
{
    sqlite3 *h = db.getHandle();
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(h, SQLITE_LIMIT_SQL_LENGTH, 1024 * 1024);
    db.exec("PRAGMA trusted_schema = OFF");
    // Only tables and their indexes: a view or trigger is nothing this program writes,
    // and a virtual table runs foreign code on every read.
    // Nor a column computed on reading (a generated column can make any value).
    SQLite::Statement q(db, "SELECT type, name, coalesce(sql, '') FROM sqlite_schema");
    std::vector<std::string> tables;
    while (q.executeStep()) {
        if (static_cast<int>(tables.size()) >= kMaxSchemaEntries)
            NotACalcFile();
        const std::string type = q.getColumn(0).getString();
        const QString sql = QString::fromUtf8(q.getColumn(2).getText()).simplified();
        if (type == "index")
            continue;
        if (type != "table" || sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            NotACalcFile();
        tables.push_back(q.getColumn(1).getString());
    }
    for (const std::string &table : tables) {
        SQLite::Statement computed(db, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden <> 0");
        computed.bind(1, table);
        if (computed.executeStep() && computed.getColumn(0).getInt() != 0)
            NotACalcFile();
    }
}

// Refuses a calculation file, or a journal beside it, larger than a calculation file can
// be: it is neither read nor copied.
void CheckFileSize(const QString &file, const QString &path, const char *journal = nullptr)
{
    struct stat st
    {};
    const QString name = journal ? file + QLatin1String(journal) : file;
    if (::stat(QFile::encodeName(name).constData(), &st) != 0 || st.st_size <= kMaxCalcFileBytes)
        return;
    if (!journal)
        throw EAppError(QStringLiteral("Файл %1 больше предельного размера файла расчета %2 байт (его размер %3 "
                                       "байт). Файл не прочитан.")
                            .arg(QDir::toNativeSeparators(path), Grouped(kMaxCalcFileBytes), Grouped(st.st_size)));
    throw EAppError(QStringLiteral("Журнал %1 файла расчета %2 больше предельного размера файла расчета %3 байт (его "
                                   "размер %4 байт). Файл не прочитан.")
                        .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(path), Grouped(kMaxCalcFileBytes),
                             Grouped(st.st_size)));
}

// Runs body on the calculation file opened for reading, never writing into the user's
// folder. A file that SQLite could only read by writing (a journal left by a cut-off
// write, which must be rolled back; WAL mode, which needs files beside it) is copied aside
// with its journal and read there; the file and its journals are each bounded by the size
// a calculation file can have, checked before a byte is copied. A write lock of another
// program is waited for briefly, then refused; a journal of a write in progress is that
// program's, not hot.
template <typename Body>
auto WithFileForReading(const QString &path, Body body)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    CheckFileSize(file, path);
    try {
        if (!IsWalMode(file)) {
            try {
                SQLite::Database db(Std(file), SQLite::OPEN_READONLY);
                db.setBusyTimeout(kLockWaitMs);
                GuardReading(db);
                return body(db);
            } catch (const SQLite::Exception &e) {
                const int code = e.getErrorCode() & 0xFF;
                if (IsBusy(e))
                    throw EAppError(BusyText(path));
                if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_IOERR)
                    throw;
                // A journal to roll back, or a file that turned to WAL mode meanwhile: copy.
            }
        }
        constexpr const char *kJournals[] = {"-journal", "-wal"};
        for (const char *suffix : kJournals)
            CheckFileSize(file, path, suffix);
        QTemporaryDir aside;
        if (!aside.isValid())
            throw EAppError(QStringLiteral("Не удалось подготовить временную папку для чтения файла %1")
                                .arg(QDir::toNativeSeparators(path)));
        const QString copy = aside.filePath(QStringLiteral("calc.tvx"));
        const auto copied = [&](const QString &from, const QString &to) {
            // Bounded again while copying: a file may grow after it was measured.
            const QString failed = CopyFileBounded(from, to, kMaxCalcFileBytes);
            if (!failed.isEmpty())
                throw EAppError(QStringLiteral("Не удалось скопировать файл расчета %1 для чтения: %2")
                                    .arg(QDir::toNativeSeparators(path), failed));
        };
        copied(file, copy);
        for (const char *suffix : kJournals)
            if (QFileInfo::exists(file + QLatin1String(suffix)))
                copied(file + QLatin1String(suffix), copy + QLatin1String(suffix));
        // Read-write on the copy: SQLite rolls back the journal or takes in the WAL there.
        SQLite::Database db(Std(copy), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(kLockWaitMs);
        GuardReading(db);
        return body(db);
    } catch (const SQLite::Exception &e) {
        if (IsBusy(e))
            throw EAppError(BusyText(path));
        throw EAppError(DbError(e, true));
    }
}

// Refuses, before anything is written, what the reader would refuse.
void CheckBounds(const QString &guid, const TCalcParams &params, const std::optional<QByteArray> &document)
{
    qint64 bytes = QByteArrayLiteral("CALC_GUID").size() + guid.toUtf8().size();
    int rows = 1;
    for (const TCalcParam &p : params.Items()) {
        if (p.name == QLatin1String("CALC_GUID"))
            continue;
        if (const std::optional<QString> error = CheckCalcValue(p.name, p.value, p.list))
            throw EAppError(*error + QStringLiteral(" Расчет не сохранен."));
        bytes += p.name.toUtf8().size() + p.value.toUtf8().size();
        ++rows;
    }
    if (rows > kMaxCalcParams || bytes > kMaxCalcParamsBytes)
        throw EAppError(QStringLiteral("Исходные данные расчета больше %1 байт или %2 значений (их размер %3 байт, "
                                       "значений %4). Расчет не сохранен.")
                            .arg(Grouped(kMaxCalcParamsBytes), Grouped(kMaxCalcParams), Grouped(bytes), Grouped(rows)));
    if (document && document->size() > kMaxCalcDocumentBytes)
        throw EAppError(QStringLiteral("Документ расчета больше %1 байт (его размер %2 байт). Расчет не сохранен.")
                            .arg(Grouped(kMaxCalcDocumentBytes), Grouped(document->size())));
}

} // namespace

void TCalcFile::Write(const QString &path, const QString &guid, const TCalcParams &params,
                      const std::optional<QByteArray> &document, const TCalcFileExtraWriter &extra)
{
    if (path.trimmed().isEmpty())
        throw EAppError(QStringLiteral("Не указан файл расчета"));
    const QByteArray schema = SchemaScript();
    CheckBounds(guid, params, document);

    // Saving over a link (or a chain of links) replaces the file at its end, not a link.
    const QFileInfo target(ResolveLinks(path));
    if (target.isDir())
        throw EAppError(QStringLiteral("%1 является папкой").arg(QDir::toNativeSeparators(path)));
    const QString finalPath = target.absoluteFilePath();
    // A file marked read-only is not replaced behind the user's back.
    if (target.exists()) {
        const QFile::Permissions perms = QFile::permissions(finalPath);
        if (!target.isWritable() || !(perms & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
            throw EAppError(QStringLiteral("Файл %1 доступен только для чтения").arg(QDir::toNativeSeparators(path)));
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw EAppError(QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder)));

    RemoveLeftovers(folder, target.fileName());
    std::optional<TTempFile> temp;
    temp.emplace(folder, target.fileName());
    const QString tmp = temp->Path();

    try {
        {
            SQLite::Database db(Std(tmp), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(schema.constData());
            SQLite::Transaction transaction(db);

            SQLite::Statement upsert(db, "INSERT INTO CALC_PARAMS (PARAM_NAME, PARAM_VALUE) "
                                         "VALUES (:PARAM_NAME, :PARAM_VALUE) "
                                         "ON CONFLICT (PARAM_NAME) DO UPDATE SET PARAM_VALUE = excluded.PARAM_VALUE");
            auto put = [&upsert](const QString &name, const QString &value) {
                upsert.reset();
                upsert.clearBindings();
                upsert.bind(1, name.toStdString());
                if (value.isEmpty())
                    upsert.bind(2); // NULL
                else
                    upsert.bind(2, value.toStdString());
                upsert.exec();
            };
            put(QStringLiteral("CALC_GUID"), guid);
            for (const TCalcParam &p : params.Items()) {
                if (p.name == QLatin1String("CALC_GUID"))
                    continue; // the kind is the frame's, never an input
                put(p.name, p.value);
            }

            if (extra)
                extra(db);

            if (document) {
                SQLite::Statement ins(db, "INSERT INTO CALC_PREVIEW_DATA (PREVIEW_CONTENT) VALUES(:PREVIEW_CONTENT)");
                ins.bind(1, static_cast<const void *>(document->constData()), int(document->size()));
                ins.exec();
            }
            transaction.commit();
        }

        // Another program writing the old file finishes its commit first: the file is
        // replaced only under its write lock, waited for briefly, or not at all.
        std::optional<SQLite::Database> guard;
        if (QFileInfo::exists(finalPath)) {
            try {
                guard.emplace(Std(finalPath), SQLite::OPEN_READWRITE);
                guard->setBusyTimeout(kLockWaitMs);
                guard->exec("BEGIN EXCLUSIVE");
            } catch (const SQLite::Exception &e) {
                guard.reset();
                if (IsBusy(e))
                    throw EAppError(BusyText(path) + QStringLiteral(" Расчет не сохранен."));
                // Not a database at all: nobody can be writing it.
            }
        }
        // The new file takes the place (and the access rights) of the old one.
        if (QFileInfo::exists(finalPath))
            QFile::setPermissions(tmp, QFile::permissions(finalPath));
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(finalPath).constData()) != 0)
            throw EAppError(QStringLiteral("Не удалось заменить файл %1: %2")
                                .arg(QDir::toNativeSeparators(finalPath), SystemErrorText(errno)));
        if (guard) {
            try {
                guard->exec("ROLLBACK");
            } catch (const std::exception &) {
                // The file is already replaced; closing the guard ends the lock all the same.
            }
        }
    } catch (const EAppError &) {
        RemoveDbFiles(tmp);
        throw;
    } catch (const std::exception &e) {
        RemoveDbFiles(tmp);
        throw EAppError(DbError(e, false));
    }
}

TCalcFileContent TCalcFile::Read(const QString &path, const TCalcFileExtraReader &extra, const QString &extraGuid)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty() || !fi.isFile())
        throw EAppError(QStringLiteral("Файл расчета не найден: %1").arg(QDir::toNativeSeparators(path)));

    try {
        return WithFileForReading(path, [&](SQLite::Database &db) {
            TCalcFileContent content;
            {
                SQLite::Statement q(db, "SELECT PARAM_VALUE FROM CALC_PARAMS where PARAM_NAME='CALC_GUID'");
                // A NULL or empty value names no kind either.
                if (q.executeStep() && !q.getColumn(0).isNull() && *q.getColumn(0).getText() != '\0')
                    content.Guid = QString::fromUtf8(q.getColumn(0).getText());
            }
            if (!content.Guid)
                return content;
            {
                SQLite::Statement q(db, "SELECT PARAM_NAME, PARAM_VALUE FROM CALC_PARAMS");
                int rows = 0;
                qint64 bytes = 0;
                while (q.executeStep()) {
                    const SQLite::Column value = q.getColumn(1);
                    bytes += q.getColumn(0).getBytes() + value.getBytes();
                    if (++rows > kMaxCalcParams || bytes > kMaxCalcParamsBytes)
                        NotACalcFile();
                    const QString name = QString::fromUtf8(q.getColumn(0).getText());
                    const QString text = value.isNull() ? QString() : QString::fromUtf8(value.getText());
                    // Only a list may be longer than a text; which keys hold lists is the kind's.
                    if (text.size() > kMaxCalcTextChars) {
                        const bool list = text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('{'));
                        if (const std::optional<QString> error = CheckCalcValue(name, text, list))
                            throw EAppError(QStringLiteral("Файл не является файлом расчета: ") + *error);
                    }
                    content.Params.insert(name, text);
                }
            }
            {
                SQLite::Statement q(db, "SELECT PREVIEW_CONTENT FROM CALC_PREVIEW_DATA");
                if (q.executeStep()) {
                    const SQLite::Column blob = q.getColumn(0);
                    content.PreviewContent =
                        blob.isNull() ? QByteArray()
                                      : QByteArray(static_cast<const char *>(blob.getBlob()), blob.getBytes());
                }
            }
            if (extra && (extraGuid.isEmpty() || *content.Guid == extraGuid))
                extra(db);
            return content;
        });
    } catch (const EAppError &) {
        throw;
    } catch (const std::exception &e) {
        throw EAppError(DbError(e, true));
    }
}

std::optional<QString> TCalcFile::ReadGuid(const QString &path)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty() || !fi.isFile())
        throw EAppError(QStringLiteral("Файл расчета не найден: %1").arg(QDir::toNativeSeparators(path)));
    try {
        return WithFileForReading(path, [](SQLite::Database &db) -> std::optional<QString> {
            SQLite::Statement q(db, "SELECT PARAM_VALUE FROM CALC_PARAMS where PARAM_NAME='CALC_GUID'");
            if (q.executeStep() && !q.getColumn(0).isNull() && *q.getColumn(0).getText() != '\0')
                return QString::fromUtf8(q.getColumn(0).getText());
            return std::nullopt;
        });
    } catch (const EAppError &) {
        throw;
    } catch (const std::exception &e) {
        throw EAppError(DbError(e, true));
    }
}
} // namespace tv
