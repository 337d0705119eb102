// The CPI rows' storage: the shipped rows, the IPC table of the application
// database, and the local copy "ipc_local_data.tbl".

#include "frames/hcindexing/IpcStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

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

TEST(IpcStore, BuiltInRowsAreEveryMonthFrom2010To2022October)
{
    const auto &rows = BuiltInIpcRows();
    ASSERT_EQ(rows.size(), 154u);
    EXPECT_EQ(rows.front(), (TIpcRow{2010, 1, 10164}));
    EXPECT_EQ(rows.back(), (TIpcRow{2022, 10, 10018}));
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
    UpsertIpcRows(*db, {{2022, 11, 10037}, {2010, 1, 10100}, {1999, 1, 10100} /* outside the limits */});
    auto rows = ReadIpcRows(*db);
    EXPECT_EQ(rows.size(), 155u);
    EXPECT_EQ(Find(rows, 2022, 11), 10037);
    EXPECT_EQ(Find(rows, 2010, 1), 10100);
    EXPECT_FALSE(Find(rows, 1999, 1));
    EXPECT_EQ(rows.back(), (TIpcRow{2022, 11, 10037})); // in year and month order

    // a year and month that exist are not added twice
    EXPECT_FALSE(InsertIpcRow(*db, {2022, 11, 10099}));
    EXPECT_EQ(Find(ReadIpcRows(*db), 2022, 11), 10037);
    EXPECT_TRUE(InsertIpcRow(*db, {2022, 12, 10078}));
    EXPECT_FALSE(InsertIpcRow(*db, {2023, 13, 10000}));
    EXPECT_FALSE(InsertIpcRow(*db, {2023, 1, -1}));

    // editing may move a row to a free month only
    EXPECT_FALSE(UpdateIpcRow(*db, 2022, 12, {2022, 11, 10050}));
    EXPECT_TRUE(UpdateIpcRow(*db, 2022, 12, {2023, 1, 10084}));
    EXPECT_TRUE(UpdateIpcRow(*db, 2023, 1, {2023, 1, 10085}));
    EXPECT_FALSE(UpdateIpcRow(*db, 2040, 1, {2040, 1, 10085}));
    rows = ReadIpcRows(*db);
    EXPECT_FALSE(Find(rows, 2022, 12));
    EXPECT_EQ(Find(rows, 2023, 1), 10085);

    EXPECT_TRUE(DeleteIpcRow(*db, 2023, 1));
    EXPECT_FALSE(DeleteIpcRow(*db, 2023, 1));
    EXPECT_FALSE(Find(ReadIpcRows(*db), 2023, 1));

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

TEST(IpcStore, LocalCopyRoundTripAndDamagedFiles)
{
    const std::vector<TIpcRow> rows = {{2020, 1, 10040}, {2020, 2, 9946}, {2999, 12, 0}};
    const QByteArray data = EncodeIpcFile(rows);
    EXPECT_TRUE(data.contains("\"ipc\": \"99.46\"")) << data.constData();
    EXPECT_EQ(DecodeIpcFile(data), rows);

    struct Bad
    {
        const char *text;
        std::optional<size_t> rows; // nullopt: refused as a whole
    };
    const Bad cases[] = {
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"[]", std::nullopt},
        {R"({"format": "other", "rows": []})", std::nullopt},
        {R"({"format": "TarventoRidazu.IPC", "rows": {}})", std::nullopt},
        {R"({"format": "TarventoRidazu.IPC", "rows": []})", 0},
        // a row with a bad value is dropped, the others stay
        {R"({"format": "TarventoRidazu.IPC", "rows": [{"year": 2020, "month": 1, "ipc": "100.4"},
            {"year": 2020, "month": 13, "ipc": "100.00"}, {"year": 99999999999, "month": 1, "ipc": "1"},
            {"year": 2020, "month": 2, "ipc": "1e5"}, {"year": 2020, "month": 3, "ipc": "100.123"},
            {"year": 2020, "month": 4, "ipc": "-1.00"}, {"year": 2020, "month": 5}, 7]})",
         1},
    };
    for (const Bad &c : cases) {
        const auto decoded = DecodeIpcFile(QByteArray(c.text));
        EXPECT_EQ(decoded.has_value(), c.rows.has_value()) << c.text;
        if (decoded && c.rows) {
            EXPECT_EQ(decoded->size(), *c.rows) << c.text;
        }
    }
    EXPECT_EQ(DecodeIpcFile(QByteArray(cases[6].text))->front(), (TIpcRow{2020, 1, 10040}));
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

// A local copy written by an earlier version of the program reads the same.
TEST(IpcStore, LocalCopyWrittenEarlierReadsTheSame)
{
    const auto rows = LoadIpcFile(QStringLiteral(TV_SOURCE_DIR "/tests/frames/hcindexing/fixtures/ipc_local_data.tbl"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<TIpcRow>{{2010, 1, 10164}, {2017, 8, 9946}, {2022, 10, 10018}, {2023, 1, 10084}}));
}
