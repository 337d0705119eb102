#include "../../common/FileSizeLimit.h"
// The CPI rows' storage: the shipped rows, the IPC table of the application
// database, and the local copy "ipc_local_data.tbl".

#include "frames/hcindexing/IpcStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

using namespace tv;
using namespace tv::hcindexing;

namespace {

// An application database made from the shipped script.
std::unique_ptr<SQLite::Database> TemplateDb()
{
    auto db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    QFile script(QStringLiteral(":/db/dbTemplate.sql"));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    db->exec(script.readAll().toStdString());
    return db;
}

std::optional<int64_t> Find(const std::vector<TIpcRow> &rows, int year, int month)
{
    for (const TIpcRow &r : rows)
        if (r.year == year && r.month == month)
            return r.ipc;
    return std::nullopt;
}

} // namespace

TEST(IpcStore, BuiltInRowsAreEveryMonthFrom2010To2025June)
{
    const auto &rows = BuiltInIpcRows();
    ASSERT_EQ(rows.size(), 186u);
    EXPECT_EQ(rows.front(), (TIpcRow{2010, 1, 10164}));
    EXPECT_EQ(rows[153], (TIpcRow{2022, 10, 10018})); // the last of the first 154
    EXPECT_EQ(rows[154], (TIpcRow{2022, 11, 10037}));
    EXPECT_EQ(rows.back(), (TIpcRow{2025, 6, 10020}));
    EXPECT_EQ(Find(rows, 2024, 1), 10086);
    EXPECT_EQ(Find(rows, 2024, 12), 10132);
    for (size_t i = 1; i < rows.size(); ++i) {
        const int prev = rows[i - 1].year * 12 + rows[i - 1].month;
        EXPECT_EQ(rows[i].year * 12 + rows[i].month, prev + 1) << i;
    }
    EXPECT_EQ(Find(rows, 2017, 8), 9946);
    EXPECT_EQ(Find(rows, 2022, 3), 10761);
}

TEST(IpcStore, DatabaseRowsAreAddedReplacedAndDeleted)
{
    auto db = TemplateDb();
    EXPECT_EQ(ReadIpcRows(*db), BuiltInIpcRows());

    // upsert: a new month is added, an existing one replaced, the others stay
    UpsertIpcRows(*db, {{2025, 7, 10037}, {2010, 1, 10100}, {1999, 1, 10100} /* outside the limits */});
    auto rows = ReadIpcRows(*db);
    EXPECT_EQ(rows.size(), 187u);
    EXPECT_EQ(Find(rows, 2025, 7), 10037);
    EXPECT_EQ(Find(rows, 2010, 1), 10100);
    EXPECT_FALSE(Find(rows, 1999, 1));
    EXPECT_EQ(rows.back(), (TIpcRow{2025, 7, 10037})); // in year and month order

    // a year and month that exist are not added twice
    EXPECT_FALSE(InsertIpcRow(*db, {2025, 7, 10099}));
    EXPECT_EQ(Find(ReadIpcRows(*db), 2025, 7), 10037);
    EXPECT_TRUE(InsertIpcRow(*db, {2025, 8, 10078}));
    EXPECT_FALSE(InsertIpcRow(*db, {2025, 13, 10000}));
    // no month's index is below 50 or above 200 percent
    for (int64_t ipc : {int64_t(-1), int64_t(0), int64_t(4999), int64_t(20001)})
        EXPECT_FALSE(InsertIpcRow(*db, {2026, 1, ipc})) << ipc;
    EXPECT_TRUE(InsertIpcRow(*db, {2026, 1, 5000}));
    EXPECT_TRUE(DeleteIpcRow(*db, 2026, 1));

    // editing may move a row to a free month only
    EXPECT_FALSE(UpdateIpcRow(*db, 2025, 8, {2025, 7, 10050}));
    EXPECT_TRUE(UpdateIpcRow(*db, 2025, 8, {2025, 9, 10084}));
    EXPECT_TRUE(UpdateIpcRow(*db, 2025, 9, {2025, 9, 10085}));
    EXPECT_FALSE(UpdateIpcRow(*db, 2040, 1, {2040, 1, 10085}));
    rows = ReadIpcRows(*db);
    EXPECT_FALSE(Find(rows, 2025, 8));
    EXPECT_EQ(Find(rows, 2025, 9), 10085);

    EXPECT_TRUE(DeleteIpcRow(*db, 2025, 9));
    EXPECT_FALSE(DeleteIpcRow(*db, 2025, 9));
    EXPECT_FALSE(Find(ReadIpcRows(*db), 2025, 9));

    // the stored value is REAL with two decimals; text with a comma is read too
    db->exec("INSERT INTO IPC (YEAR, MONTH, IPC) VALUES (2030, 1, '101,27'), (2030, 2, 100.1)");
    SQLite::Statement q(*db, "SELECT typeof(IPC), IPC FROM IPC WHERE YEAR = 2010 AND MONTH = 1");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "real");
    EXPECT_DOUBLE_EQ(q.getColumn(1).getDouble(), 101.0);
    rows = ReadIpcRows(*db);
    EXPECT_EQ(Find(rows, 2030, 1), 10127);
    EXPECT_EQ(Find(rows, 2030, 2), 10010);
}

TEST(IpcStore, LocalCopyRoundTrip)
{
    const std::vector<TIpcRow> rows = {{2020, 1, 10040}, {2020, 2, 9946}, {2999, 12, 5000}, {2000, 1, 20000}};
    const QByteArray data = EncodeIpcFile(rows);
    EXPECT_TRUE(data.contains("\"ipc\": \"99.46\"")) << data.constData();
    EXPECT_EQ(DecodeIpcFile(data), rows);
    // rows that no month can have are not written
    EXPECT_EQ(DecodeIpcFile(EncodeIpcFile({{2020, 1, 10040}, {2020, 2, 0}})), (std::vector<TIpcRow>{{2020, 1, 10040}}));
}

// A copy with anything but months of the table and indices from 50 to 200 is
// refused as a whole, and the reason names the month.
TEST(IpcStore, DamagedLocalCopyIsRefusedWithItsReason)
{
    auto file = [](const char *rows) {
        return QByteArray(R"({"format": "TarventoRidazu.IPC", "version": 1, "rows": [)") + rows + "]}";
    };
    const struct
    {
        QByteArray text;
        const char *error; // empty: read, with one row per object
    } cases[] = {
        {file(""), ""},
        {file(R"({"year": 2020, "month": 1, "ipc": "100.4"}, {"year": 2020, "month": 2, "ipc": 101})"), ""},
        {"", "это не таблица индексов"},
        {"not json", "это не таблица индексов"},
        {"[]", "это не таблица индексов"},
        {R"({"format": "other", "rows": []})", "это не таблица индексов"},
        {R"({"format": "TarventoRidazu.IPC", "rows": {}})", "это не таблица индексов"},
        {file(R"({"year": 2020, "month": 13, "ipc": "100.00"})"),
         R"(строка 1 неверна: {"ipc":"100.00","month":13,"year":2020})"},
        {file(R"({"year": 2020, "month": 1, "ipc": "100.00"}, 7)"), "строка 2 неверна: 7"},
        {file(R"({"year": 99999999999, "month": 1, "ipc": "1"})"),
         R"(строка 1 неверна: {"ipc":"1","month":1,"year":99999999999})"},
        {file(R"({"year": 2020, "month": 5})"), R"(строка 1 неверна: {"month":5,"year":2020})"},
        {file(R"({"year": 2020, "month": 2, "ipc": "1e5"})"), R"(индекс за 02.2020 указан неверно: "1e5")"},
        {file(R"({"year": 2020, "month": 3, "ipc": "100.123"})"), R"(индекс за 03.2020 указан неверно: "100.123")"},
        {file(R"({"year": 2020, "month": 3, "ipc": [100]})"), R"(индекс за 03.2020 указан неверно: [100])"},
        {file(R"({"year": 2020, "month": 4, "ipc": "-1.00"})"),
         "индекс за 04.2020 равен -1,00, а индекс месяца бывает только от 50 до 200"},
        {file(R"({"year": 2020, "month": 4, "ipc": "49.99"})"),
         "индекс за 04.2020 равен 49,99, а индекс месяца бывает только от 50 до 200"},
        {file(R"({"year": 2020, "month": 4, "ipc": "200.01"})"),
         "индекс за 04.2020 равен 200,01, а индекс месяца бывает только от 50 до 200"},
        // the extremes of a 64-bit integer: refused before any arithmetic
        {file(R"({"year": 2021, "month": 5, "ipc": 9223372036854775807})"),
         "индекс за 05.2021 равен 9223372036854775807, а индекс месяца бывает только от 50 до 200"},
        {file(R"({"year": 2021, "month": 6, "ipc": -9223372036854775807})"),
         "индекс за 06.2021 равен -9223372036854775807, а индекс месяца бывает только от 50 до 200"},
        {file(R"({"year": 2021, "month": 7, "ipc": "9223372036854775807"})"),
         R"(индекс за 07.2021 указан неверно: "9223372036854775807")"},
    };
    for (const auto &c : cases) {
        QString error;
        const auto decoded = DecodeIpcFile(c.text, &error);
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text.constData();
        EXPECT_EQ(decoded.has_value(), !*c.error) << c.text.constData();
        if (decoded) {
            EXPECT_EQ(qsizetype(decoded->size()), c.text.count("\"year\"")) << c.text.constData();
        }
    }
    EXPECT_EQ(DecodeIpcFile(cases[1].text), (std::vector<TIpcRow>{{2020, 1, 10040}, {2020, 2, 10100}}));
}

namespace {

// The peak memory of the process so far, in KiB.
long PeakRssKiB()
{
    struct rusage ru = {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

} // namespace

// Only a regular file of bounded size is read: a FIFO does not hang, a link to a
// device is not read, a huge file is not taken into memory.
TEST(IpcStore, OnlyARegularFileOfBoundedSizeIsRead)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.tbl"));
    ASSERT_TRUE(SaveIpcFile(good, {{2020, 1, 10040}}));
    const QString linkToGood = dir.filePath(QStringLiteral("link.tbl"));
    ASSERT_TRUE(QFile::link(good, linkToGood));
    const QString fifo = dir.filePath(QStringLiteral("fifo.tbl"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.tbl"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.tbl"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString big = dir.filePath(QStringLiteral("big.tbl"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxIpcFileBytes + 1)); // sparse: no disk taken
    }
    const QString justRight = dir.filePath(QStringLiteral("right.tbl"));
    {
        QByteArray data = EncodeIpcFile({{2020, 1, 10040}});
        data.append(QByteArray(qsizetype(kMaxIpcFileBytes) - data.size(), ' '));
        QFile f(justRight);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), kMaxIpcFileBytes);
    }

    const long before = PeakRssKiB();
    const struct
    {
        QString path;
        const char *why; // empty: read
    } cases[] = {
        {good, ""},
        {linkToGood, ""},
        {justRight, ""},
        {fifo, "это не обычный файл"},
        {zero, "это не обычный файл"},
        {folder, "это не обычный файл"},
        {big, "файл больше 4194304 байт"},
    };
    for (const auto &c : cases) {
        QString error;
        const auto rows = LoadIpcFile(c.path, &error);
        if (*c.why) {
            EXPECT_FALSE(rows) << c.path.toStdString();
            EXPECT_EQ(error, QStringLiteral("Файл индексов %1 не прочитан: %2.")
                                 .arg(QDir::toNativeSeparators(c.path), QString::fromUtf8(c.why)));
        } else {
            EXPECT_EQ(rows, (std::vector<TIpcRow>{{2020, 1, 10040}})) << c.path.toStdString();
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
    // a missing file is no copy yet, and says nothing
    QString error = QStringLiteral("x");
    EXPECT_FALSE(LoadIpcFile(dir.filePath(QStringLiteral("none.tbl")), &error));
    EXPECT_TRUE(error.isEmpty());
    // nothing above the bound was taken into memory (a few file buffers at most)
    EXPECT_LT(PeakRssKiB() - before, 64 * 1024);
}

TEST(IpcStore, LocalCopyIsReplacedOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kIpcLocalFileName));
    EXPECT_FALSE(LoadIpcFile(path));
    ASSERT_TRUE(SaveIpcFile(path, BuiltInIpcRows()));
    EXPECT_EQ(LoadIpcFile(path), BuiltInIpcRows());
    ASSERT_TRUE(SaveIpcFile(path, {{2020, 1, 10040}}));
    EXPECT_EQ(LoadIpcFile(path)->size(), 1u);

    // a folder that cannot be written: the old file stays, no stray file appears
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable(); // root writes anyway
    if (!writable) {
        EXPECT_FALSE(SaveIpcFile(path, BuiltInIpcRows()));
        EXPECT_EQ(LoadIpcFile(path)->size(), 1u);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A copy that cannot be written says why, in the system's words; these places fail for root too.
TEST(IpcStore, AFailedWriteOfTheLocalCopyGivesTheReason)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString folder = dir.filePath(QString::fromLatin1(kIpcLocalFileName));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        // the data folder's place is taken by a regular file
        {file + QStringLiteral("/") + QString::fromLatin1(kIpcLocalFileName),
         QStringLiteral("не удалось создать папку ") + QDir::toNativeSeparators(file) +
             QStringLiteral(": Не является каталогом")},
        // a folder stands where the copy goes (the system's reasons, in Russian)
        {folder, QStringLiteral("Имя файла ссылается на каталог")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString why;
        EXPECT_FALSE(SaveIpcFile(c.path, {{2020, 1, 10040}}, &why));
        EXPECT_EQ(why, c.reason);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QString none;
    EXPECT_FALSE(SaveIpcFile(QString(), {}, &none));
    EXPECT_EQ(none, QStringLiteral("не задана папка данных программы"));
}

// A write cut short (a full disk, a file size limit) fails and leaves the copy there as it
// was: a copy small enough for one buffer is the one QSaveFile would swap in cut short.
TEST(IpcStore, AShortWriteOfTheLocalCopyKeepsTheCopyItWouldReplace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kIpcLocalFileName));
    const std::vector<TIpcRow> kept = {{2020, 1, 10040}};
    ASSERT_TRUE(SaveIpcFile(path, kept));
    std::vector<TIpcRow> many;
    for (int year = 2000; year < 2010; ++year)
        for (int month = 1; month <= 12; ++month)
            many.push_back({year, month, 10000 + month});
    ASSERT_GT(EncodeIpcFile(many).size(), 2048); // more than the limit, less than a buffer
    QString why;
    bool saved = true;
    {
        const tvtest::TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        saved = SaveIpcFile(path, many, &why);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(why.toStdString(), "файл записан не полностью: Превышен допустимый размер файла");
    EXPECT_EQ(LoadIpcFile(path), kept);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromLatin1(kIpcLocalFileName)});
}

// A local copy written by an earlier version of the program reads the same.
TEST(IpcStore, LocalCopyWrittenEarlierReadsTheSame)
{
    const auto rows = LoadIpcFile(QStringLiteral(TV_SOURCE_DIR "/tests/frames/hcindexing/fixtures/ipc_local_data.tbl"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<TIpcRow>{{2010, 1, 10164}, {2017, 8, 9946}, {2022, 10, 10018}, {2023, 1, 10084}}));
}

// The IPC table is read only when it is a plain table with bounded rows and
// values: an endless view, a virtual table, a flood of rows or a huge value is
// refused with its reason, at once and without taking memory.
TEST(IpcStore, OnlyAPlainBoundedIpcTableIsRead)
{
    const char *plain = "CREATE TABLE IPC (YEAR INTEGER, MONTH INTEGER, IPC REAL);";
    const struct
    {
        const char *name;
        std::string script;
        const char *error; // empty: read
    } cases[] = {
        {"plain", std::string(plain) + "INSERT INTO IPC VALUES (2020, 1, 100.4), (2020, 2, '100,33');", ""},
        {"no table", "CREATE TABLE OTHER (A);", "В файле с данными программы нет таблицы индексов IPC."},
        {"endless view",
         "CREATE VIEW IPC AS WITH RECURSIVE r(YEAR, MONTH, IPC) AS (SELECT 2020, 1, 100.4 UNION ALL "
         "SELECT YEAR, MONTH, IPC FROM r) SELECT * FROM r;",
         "Таблица индексов IPC в файле с данными программы не является обычной таблицей."},
        {"view of large values",
         "CREATE VIEW ipc AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
         "SELECT 2020 AS YEAR, 1 AS MONTH, zeroblob(400000000) AS IPC FROM r;",
         "Таблица индексов IPC в файле с данными программы не является обычной таблицей."},
        {"virtual table", "CREATE VIRTUAL TABLE IPC USING fts5(YEAR, MONTH, RATE);",
         "Таблица индексов IPC в файле с данными программы не является обычной таблицей."},
        {"too many rows",
         std::string(plain) + "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r LIMIT 12013) "
                              "INSERT INTO IPC SELECT 2000 + n / 12, n % 12 + 1, 100 FROM r;",
         "В таблице индексов IPC больше 12012 строк."},
        {"every month of the table's years",
         std::string(plain) + "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r LIMIT 12012) "
                              "INSERT INTO IPC SELECT 2000 + n / 12, n % 12 + 1, 100 FROM r;",
         ""},
        {"huge value", std::string(plain) + "INSERT INTO IPC VALUES (2020, 1, zeroblob(50000000));",
         "string or blob too big"},
        {"huge text", std::string(plain) + "INSERT INTO IPC VALUES (2020, 1, printf('%.*c', 30000000, 'x'));",
         "string or blob too big"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        const std::string path = QFile::encodeName(dir.filePath(QStringLiteral("app%1.db").arg(++n))).toStdString();
        // Made by a child process: the memory it takes is not this process's peak.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                SQLite::Database make(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                make.exec(c.script);
            } catch (const std::exception &) {
                _exit(1); // the parent sees the exit code
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        const long before = PeakRssKiB();
        std::string error;
        std::vector<TIpcRow> rows;
        try {
            rows = ReadIpcRows(db);
        } catch (const std::exception &e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_LT(PeakRssKiB() - before, 16 * 1024) << c.name; // KiB
        if (!*c.error && std::string(c.name) == "plain") {
            EXPECT_EQ(rows, (std::vector<TIpcRow>{{2020, 1, 10040}, {2020, 2, 10033}}));
        }
        // the connection's own length limit is as it was
        EXPECT_EQ(sqlite3_limit(db.getHandle(), SQLITE_LIMIT_LENGTH, -1), 1000000000) << c.name;
    }
}

// A write the database refuses gives a message with the database's reason and
// leaves the table as it was.
TEST(IpcStore, RefusedWriteIsToldWithTheReason)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE IPC (YEAR INTEGER, MONTH INTEGER, IPC REAL, PRIMARY KEY (YEAR, MONTH));"
            "INSERT INTO IPC VALUES (2020, 1, 100.4);"
            "CREATE TRIGGER frozen BEFORE INSERT ON IPC BEGIN SELECT RAISE(ABORT, 'table is frozen'); END;");
    const QString failed = WriteIpcRows(db, {{2020, 1, 10040}, {2020, 2, 10033}});
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Не удалось записать таблицу индексов"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("table is frozen"))) << failed.toStdString();
    EXPECT_EQ(ReadIpcRows(db), (std::vector<TIpcRow>{{2020, 1, 10040}}));
    db.exec("DROP TRIGGER frozen");
    EXPECT_EQ(WriteIpcRows(db, {{2020, 2, 10033}}), QString());
    EXPECT_EQ(ReadIpcRows(db).size(), 2u);
}
