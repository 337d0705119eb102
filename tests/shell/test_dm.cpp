/*
 * Tests Tdm, which opens, creates, upgrades, backs up and replaces the program's SQLite database,
 * together with the helpers BackupDbFile and ExtractDbTemplate. DmTest gives each test a temporary
 * folder, starts the app configuration and routes every message box into vectors so their texts
 * can be checked. The helpers build databases of older layouts or versions directly with
 * SQLiteCpp. A Tdm is then constructed on that path, and the file, its backups and the messages
 * are inspected. The tests show that constructing a Tdm sets tv::dm and destroying it clears it.
 */
#include "../common/FileSizeLimit.h"
#include "shell/APPCommon.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/UserMessages.h"
#include "shell/APPHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

using namespace tv;

namespace {

// Encodes a path the way QFile encodes file names, because SQLiteCpp takes paths as std::string.
std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

class DmTest : public ::testing::Test
{
protected:
    // Configuration comes first, then error display, then a sink that records each box and answers
    // Ok.
    void SetUp() override
    {
        tv::InitAppConfig();
        tv::ShowServiceErrorsAsBoxes();
        tv::SetMessageSink(
            [this](QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                icons.push_back(icon);
                captions.push_back(caption);
                texts.push_back(text);
                return int(QMessageBox::Ok);
            });
    }
    // The sink's lambda captures this, so it is cleared before the fixture and its vectors go
    // away.
    void TearDown() override
    {
        tv::SetMessageSink({});
        tv::SetErrorReporter({});
        tv::DoneAppConfig();
    }

    QString DbPath() const { return dir.path() + QStringLiteral("/TarventoRidazu.db"); }

    // The pattern requires an underscore after the base name. The database's own name has none, so
    // only the timestamped copies match.
    QStringList Backups() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("TarventoRidazu_*.db")}, QDir::Files);
    }

    // A database of an old layout: IPC only, indices kept as text with a decimal comma.
    void MakeLayout10()
    {
        // The first row stores the text '101,64': a decimal comma is not numeric to SQLite, so the
        // REAL column keeps it as text. The upgrade must turn it into a real. The second row is
        // numeric already.
        SQLite::Database db(Std(DbPath()), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE IPC (YEAR INTEGER, MONTH INTEGER, IPC REAL, CONSTRAINT IPC_PK PRIMARY KEY (YEAR, MONTH));"
                "INSERT INTO IPC VALUES (2010, 1, '101,64');"
                "INSERT INTO IPC VALUES (2010, 2, 100.86);");
    }

    // With withSizes, DBERZ_SIZE is present in advance, which makes the later 9.2 step fail on its
    // duplicate insert.
    void MakeVersion(const char *version, bool withSizes)
    {
        SQLite::Database db(Std(DbPath()), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE IPC (YEAR INTEGER, MONTH INTEGER, IPC REAL, CONSTRAINT IPC_PK PRIMARY KEY (YEAR, MONTH));"
                "CREATE TABLE [APP_DATA] ([NAME] TEXT(100) NOT NULL, [VALUE] TEXT,"
                " CONSTRAINT [sqlite_autoindex_APP_DATA_1] PRIMARY KEY ([NAME]));");
        SQLite::Statement ins(db, "INSERT INTO APP_DATA (NAME, VALUE) VALUES ('BASE_VERSION', ?)");
        ins.bind(1, version);
        ins.exec();
        if (withSizes)
            db.exec("INSERT INTO APP_DATA VALUES ('DBERZ_SIZE', '0');");
    }

    static QString Value(SQLite::Database &db, const char *name)
    {
        SQLite::Statement q(db, "SELECT VALUE FROM APP_DATA WHERE NAME = ?");
        q.bind(1, name);
        return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    std::vector<QMessageBox::Icon> icons;
    QStringList captions;
    QStringList texts;
};

} // namespace

// On a fresh path the template is put in place with version 9.2.1 and both size params at 0, with
// no message and no backup.
TEST_F(DmTest, FreshInstallCreatesTheDatabase)
{
    {
        Tdm dm(nullptr, DbPath());
        EXPECT_EQ(tv::dm, &dm);
        ASSERT_NE(dm.MainDB(), nullptr);
        EXPECT_EQ(dm.MainDBPath(), DbPath());
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("BASE_VERSION"), QString()), QStringLiteral("9.2.1"));
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBERZ_SIZE"), QString()), QStringLiteral("0"));
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBKN_SIZE"), QString()), QStringLiteral("0"));
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("NO_SUCH"), QStringLiteral("def")), QStringLiteral("def"));
        // Three rows: a null name matches them all, so the default comes back.
        EXPECT_EQ(dm.GetFileParam(QString(), QStringLiteral("def")), QStringLiteral("def"));
    }
    EXPECT_EQ(tv::dm, nullptr);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(Backups().isEmpty());

    // Opened only after the block, once Tdm has closed its connection.
    SQLite::Database db(Std(DbPath()));
    EXPECT_EQ(db.execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM IPC").getInt(), 186);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM APP_DATA").getInt(), 3);
    // Every month from 2010-01 to 2025-06, no gaps.
    EXPECT_EQ(db.execAndGet("SELECT count(DISTINCT YEAR * 12 + MONTH - 1) FROM IPC "
                            "WHERE YEAR * 12 + MONTH - 1 BETWEEN 2010 * 12 AND 2025 * 12 + 5")
                  .getInt(),
              186);
    struct Row
    {
        int y, m;
        double v;
    };
    // The sampled rows include the lowest and the highest index, and each must be stored as real,
    // not text.
    for (const Row r : {Row{2010, 1, 101.64}, Row{2010, 2, 100.86}, Row{2015, 1, 103.85}, Row{2017, 8, 99.46},
                        Row{2022, 3, 107.61}, Row{2022, 10, 100.18}, Row{2022, 11, 100.37}, Row{2024, 1, 100.86},
                        Row{2024, 12, 101.32}, Row{2025, 6, 100.20}}) {
        SQLite::Statement q(db, "SELECT IPC, typeof(IPC) FROM IPC WHERE YEAR = ? AND MONTH = ?");
        q.bind(1, r.y);
        q.bind(2, r.m);
        ASSERT_TRUE(q.executeStep()) << r.y << "-" << r.m;
        EXPECT_DOUBLE_EQ(q.getColumn(0).getDouble(), r.v);
        EXPECT_EQ(q.getColumn(1).getString(), "real");
    }
    EXPECT_DOUBLE_EQ(db.execAndGet("SELECT min(IPC) FROM IPC").getDouble(), 99.46);
    EXPECT_DOUBLE_EQ(db.execAndGet("SELECT max(IPC) FROM IPC").getDouble(), 107.61);
    // The primary key holds.
    EXPECT_THROW(db.exec("INSERT INTO IPC VALUES (2010, 1, 100)"), SQLite::Exception);
}

// A database without APP_DATA goes through every upgrade step. The backup taken before the upgrade
// must still lack APP_DATA.
TEST_F(DmTest, OldLayoutRunsEveryStepAndKeepsABackup)
{
    MakeLayout10();
    {
        Tdm dm(nullptr, DbPath());
        ASSERT_NE(dm.MainDB(), nullptr);
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("BASE_VERSION"), QString()), QStringLiteral("9.2.1"));
    }
    EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
    SQLite::Database db(Std(DbPath()));
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.2.1"));
    EXPECT_EQ(Value(db, "DBERZ_SIZE"), QStringLiteral("0"));
    EXPECT_EQ(Value(db, "DBKN_SIZE"), QStringLiteral("0"));
    // The text 101,64 became the number 101.64.
    EXPECT_EQ(db.execAndGet("SELECT typeof(IPC) FROM IPC WHERE YEAR = 2010 AND MONTH = 1").getString(), "real");
    EXPECT_DOUBLE_EQ(db.execAndGet("SELECT IPC FROM IPC WHERE YEAR = 2010 AND MONTH = 1").getDouble(), 101.64);
    EXPECT_DOUBLE_EQ(db.execAndGet("SELECT IPC FROM IPC WHERE YEAR = 2010 AND MONTH = 2").getDouble(), 100.86);

    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    // A backup's name is the base name plus a timestamp made only of digits, hyphens and
    // underscores.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TarventoRidazu_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.db$"))
                    .match(backups[0])
                    .hasMatch())
        << backups[0].toStdString();
    SQLite::Database old(Std(dir.path() + QLatin1Char('/') + backups[0]));
    EXPECT_FALSE(old.tableExists("APP_DATA"));
}

TEST_F(DmTest, Version91RunsOnlyTheLastStep)
{
    MakeVersion("9.1", false);
    Tdm dm(nullptr, DbPath());
    EXPECT_TRUE(texts.isEmpty());
    ASSERT_NE(dm.MainDB(), nullptr);
    EXPECT_EQ(Value(*dm.MainDB(), "BASE_VERSION"), QStringLiteral("9.2.1"));
    EXPECT_EQ(Value(*dm.MainDB(), "DBERZ_SIZE"), QStringLiteral("0"));
    EXPECT_EQ(Value(*dm.MainDB(), "DBKN_SIZE"), QStringLiteral("0"));
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    SQLite::Database old(Std(dir.path() + QLatin1Char('/') + backups[0]));
    EXPECT_EQ(Value(old, "BASE_VERSION"), QStringLiteral("9.1"));
    EXPECT_EQ(Value(old, "DBERZ_SIZE"), QStringLiteral("<none>"));
}

// A database of 9.2 holds the 154 months to October 2022 and what the user entered or
// changed. The upgrade adds the later months it lacks and keeps every row of the user.
TEST_F(DmTest, Version92GetsTheLaterIndicesAndKeepsTheUsersRows)
{
    // The reference rows come from a fresh database in another file, so the test does not
    // hard-code the shipped data.
    std::vector<std::tuple<int, int, double>> shipped;
    {
        // The shipped rows, as a fresh database has them.
        Tdm fresh(nullptr, dir.path() + QStringLiteral("/fresh.db"));
        ASSERT_NE(fresh.MainDB(), nullptr);
        SQLite::Statement q(*fresh.MainDB(), "SELECT YEAR, MONTH, IPC FROM IPC ORDER BY YEAR, MONTH");
        while (q.executeStep())
            shipped.emplace_back(q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getDouble());
    }
    ASSERT_EQ(shipped.size(), 186u);
    ASSERT_TRUE(QFile::copy(dir.path() + QStringLiteral("/fresh.db"), DbPath()));
    {
        SQLite::Database db(Std(DbPath()), SQLite::OPEN_READWRITE);
        // The delete keeps only keys up to 202210 (154 rows). The insert then reuses a deleted key
        // with a different value, giving 154 + 1 = 155 rows. The upgrade must add the missing keys
        // without overwriting this one or the changed row.
        db.exec("DELETE FROM IPC WHERE YEAR * 100 + MONTH > 202210;"
                "UPDATE APP_DATA SET VALUE = '9.2' WHERE NAME = 'BASE_VERSION';"
                "UPDATE IPC SET IPC = 101.00 WHERE YEAR = 2020 AND MONTH = 2;" // changed by the user
                "INSERT INTO IPC VALUES (2024, 1, 100.9);");                   // entered by the user
        ASSERT_EQ(db.execAndGet("SELECT count(*) FROM IPC").getInt(), 155);
    }
    Tdm dm(nullptr, DbPath());
    ASSERT_NE(dm.MainDB(), nullptr);
    EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
    EXPECT_EQ(Value(*dm.MainDB(), "BASE_VERSION"), QStringLiteral("9.2.1"));
    std::vector<std::tuple<int, int, double>> upgraded;
    SQLite::Statement q(*dm.MainDB(), "SELECT YEAR, MONTH, IPC FROM IPC ORDER BY YEAR, MONTH");
    while (q.executeStep())
        upgraded.emplace_back(q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getDouble());
    // The expected list is the shipped one with the user's two values in place.
    auto expected = shipped;
    for (auto &[y, m, v] : expected) {
        if (y == 2020 && m == 2)
            v = 101.00;
        if (y == 2024 && m == 1)
            v = 100.9;
    }
    EXPECT_EQ(upgraded, expected);
    // The database as it was is kept beside it.
    EXPECT_EQ(Backups().size(), 1);

    // The next start finds it up to date.
    Tdm again(nullptr, DbPath());
    // Still one backup: an up-to-date file is not copied again.
    EXPECT_EQ(Backups().size(), 1);
}

// A database newer than the program's version must stay byte for byte the same, with no backup and
// no message.
TEST_F(DmTest, NewerDatabaseIsLeftAlone)
{
    MakeVersion("9.3", false);
    QFile f(DbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        Tdm dm(nullptr, DbPath());
        ASSERT_NE(dm.MainDB(), nullptr);
        EXPECT_EQ(dm.GetFileParam(QStringLiteral("BASE_VERSION"), QString()), QStringLiteral("9.3"));
    }
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(Backups().isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A damaged database (not a database, cut short, without any table of ours) is moved
// aside once under a name that says so and when; a fresh one takes its place, and the
// message says where the old one is. The next start finds the fresh one and moves nothing.
TEST_F(DmTest, DamagedDatabaseIsMovedAsideOnceAndReplaced)
{
    // The template cut to 6000 bytes keeps its first 4096-byte page but loses the rest.
    QByteArray cutShort;
    {
        const QString full = dir.path() + QStringLiteral("/full.db");
        tv::ExtractDbTemplate(full);
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        cutShort = f.readAll().left(6000);
        f.close();
        QFile::remove(full);
    }
    struct Row
    {
        const char *what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"not a database", QByteArray("this is not a database") + QByteArray(5000, 'x')},
        {"cut short", cutShort},
        {"empty file", QByteArray()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The folder is emptied each round, so the lists of moved files start from nothing.
        for (const QString &e : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(e));
        texts.clear();
        icons.clear();
        {
            QFile f(DbPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.bytes);
        }
        // The empty journal must be moved along with the damaged file under the new name, as the
        // -journal check below shows.
        QFile(DbPath() + QStringLiteral("-journal")).open(QIODevice::WriteOnly); // its leftover journal
        {
            Tdm dm(nullptr, DbPath());
            ASSERT_NE(dm.MainDB(), nullptr);
            EXPECT_EQ(dm.GetFileParam(QStringLiteral("BASE_VERSION"), QString()), QStringLiteral("9.2.1"));
        }
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("TarventoRidazu_damaged_*.db")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("^TarventoRidazu_damaged_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.db$"))
                        .match(aside[0])
                        .hasMatch())
            << aside[0].toStdString();
        QFile moved(dir.filePath(aside[0]));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), row.bytes);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(aside[0]) + QStringLiteral("-journal")));
        ASSERT_EQ(texts.size(), 1);
        // The message names the moved file with native separators.
        EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(dir.filePath(aside[0])))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("поврежден")));
        EXPECT_EQ(captions[0], QStringLiteral("Тарвенто Zozaro"));

        // Later starts: nothing more is moved or copied, nothing is said.
        texts.clear();
        // Two more starts show that the damage check does not fire on the fresh file.
        for (int start = 0; start < 2; ++start) {
            Tdm again(nullptr, DbPath());
            ASSERT_NE(again.MainDB(), nullptr);
        }
        EXPECT_TRUE(texts.isEmpty());
        // Only the moved file and its journal carry the prefix; no backup has appeared.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("TarventoRidazu_*")}, QDir::Files),
                  (QStringList{aside[0], aside[0] + QStringLiteral("-journal")}));
    }
}

// Each of the three starts fails and reports it. No backup file is left, and the version stays
// 9.1.
TEST_F(DmTest, FailedUpgradeKeepsNoCopyPerStart)
{
    // Step 9.2 fails on this file every time: each start says so, and the file stays as it was.
    MakeVersion("9.1", true);
    for (int start = 0; start < 3; ++start) {
        Tdm dm(nullptr, DbPath());
        EXPECT_EQ(dm.MainDB(), nullptr);
    }
    EXPECT_EQ(texts.size(), 3);
    EXPECT_TRUE(Backups().isEmpty()) << Backups().join('|').toStdString();
    SQLite::Database db(Std(DbPath()));
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.1"));
}

TEST_F(DmTest, FailingStepIsRolledBack)
{
    // Step 9.2 inserts DBERZ_SIZE, which is already there: that step fails as a whole.
    MakeVersion("9.1", true);
    {
        Tdm dm(nullptr, DbPath());
        ASSERT_EQ(texts.size(), 1);
        // The message starts with the version pair and CRLF; the reason follows.
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Не удалось преобразовать файл с данными 9.1 -> 9.2.1\r\n")));
        EXPECT_EQ(dm.MainDB(), nullptr);
    }
    SQLite::Database db(Std(DbPath()), SQLite::OPEN_READWRITE);
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.1"));
    EXPECT_EQ(Value(db, "DBKN_SIZE"), QStringLiteral("<none>"));

    // The same directly, without the restore from the backup.
    texts.clear();
    // A separate Tdm on its own file, so UpgradeAppDb can be called directly. It returns false,
    // and BASE_VERSION stays 9.1 because the step's writes were rolled back.
    Tdm dm(nullptr, dir.path() + QStringLiteral("/fresh.db"));
    ASSERT_NE(dm.MainDB(), nullptr);
    dm.MainDB()->exec("UPDATE APP_DATA SET VALUE = '9.1' WHERE NAME = 'BASE_VERSION'");
    EXPECT_FALSE(dm.UpgradeAppDb(QStringLiteral("9.1"), QStringLiteral("9.2")));
    EXPECT_EQ(Value(*dm.MainDB(), "BASE_VERSION"), QStringLiteral("9.1"));
    // Nothing of a step that did not run, and no step when there is nothing to do.
    EXPECT_TRUE(dm.UpgradeAppDb(QStringLiteral("9.2"), QStringLiteral("9.2")));
    EXPECT_TRUE(dm.UpgradeAppDb(QStringLiteral("9.3"), QStringLiteral("9.2")));
}

TEST_F(DmTest, LaterStepsRunAfterAFailedOne)
{
    // From an empty version with APP_DATA present: 1.1 fails (table exists), 9.1 and 9.2 still run.
    Tdm dm(nullptr, dir.path() + QStringLiteral("/fresh.db"));
    ASSERT_NE(dm.MainDB(), nullptr);
    dm.MainDB()->exec("DELETE FROM APP_DATA");
    dm.MainDB()->exec("INSERT INTO APP_DATA VALUES ('BASE_VERSION', '1.0')");
    // The result is false because one step failed. Yet the version reaches 9.2 and DBKN_SIZE from
    // a later step is present, so one failure does not stop the chain.
    EXPECT_FALSE(dm.UpgradeAppDb(QString(), QStringLiteral("9.2")));
    EXPECT_EQ(Value(*dm.MainDB(), "BASE_VERSION"), QStringLiteral("9.2"));
    EXPECT_EQ(Value(*dm.MainDB(), "DBKN_SIZE"), QStringLiteral("0"));
}

TEST_F(DmTest, DatabasePathThatIsAFolderDoesNotCrash)
{
    // A folder at the database path makes the open fail. The folder itself must be left as it is.
    ASSERT_TRUE(QDir().mkpath(DbPath()));
    Tdm dm(nullptr, DbPath());
    ASSERT_EQ(texts.size(), 1);
    // told with the reason it cannot be opened, not as a failed conversion
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Не удалось открыть файл с данными программы ") + DbPath() +
                                    QStringLiteral(": ")))
        << Std(texts[0]);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Нормальное функционирование приложения невозможно.")));
    EXPECT_EQ(dm.MainDB(), nullptr);
    EXPECT_TRUE(QFileInfo(DbPath()).isDir());
}

// A database that cannot be created is told with its reason, not as a failed conversion.
TEST_F(DmTest, DatabaseThatCannotBeCreatedIsToldWithItsReason)
{
    // A regular file named file blocks making a folder of that name, so creation fails and
    // MainDBPath stays empty.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.path() + QStringLiteral("/file/TarventoRidazu.db");
    Tdm dm(nullptr, path);
    EXPECT_EQ(dm.MainDB(), nullptr);
    EXPECT_TRUE(dm.MainDBPath().isEmpty());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Не удалось создать базу данных ") + path)) << Std(texts[0]);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Нормальное функционирование приложения невозможно.")));
    EXPECT_FALSE(texts[0].contains(QStringLiteral("преобразовать")));
}

TEST_F(DmTest, MissingFolderIsCreatedForTheDatabase)
{
    const QString path = dir.path() + QStringLiteral("/a/b/TarventoRidazu.db");
    Tdm dm(nullptr, path);
    ASSERT_NE(dm.MainDB(), nullptr);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(texts.isEmpty());
}

// A missing source gives an empty result, with a Russian reason written through the optional
// pointer.
TEST_F(DmTest, BackupNamesAndFailures)
{
    QString reason;
    EXPECT_EQ(tv::BackupDbFile(dir.path() + QStringLiteral("/missing.db"), &reason), QString());
    EXPECT_EQ(reason, QStringLiteral("файл не найден"));
    const QString src = dir.path() + QStringLiteral("/data.file.db");
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    const QString copy = tv::BackupDbFile(src);
    ASSERT_FALSE(copy.isEmpty());
    // The copy keeps every dot of the base name and puts the timestamp before the last extension
    // only.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/data\\.file_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.db$"))
                    .match(copy)
                    .hasMatch())
        << copy.toStdString();
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), QByteArray("abc"));
}

// No backup, no upgrade: a step that failed could not be undone. The file stays as it was
// and the user learns why the program runs without it. (The file size limit of the process
// stops the copy and binds root too.)
TEST_F(DmTest, AFailedBackupStopsTheUpgradeAndSaysWhy)
{
    MakeVersion("9.1", false);
    QFile file(DbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_GT(before.size(), 1024);

    // optional lets Tdm be built while the size limit is in force, then inspected after the limit
    // is lifted at the end of the block.
    std::optional<Tdm> dm;
    {
        // 1024 bytes is below the size of the database checked above, so the backup copy cannot be
        // written.
        const tvtest::TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        dm.emplace(nullptr, DbPath());
    }

    EXPECT_EQ(dm->MainDB(), nullptr);
    EXPECT_TRUE(dm->MainDBPath().isEmpty());
    dm.reset();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(icons[0], QMessageBox::Critical);
    const QString start = QStringLiteral("Не удалось сделать резервную копию файла с данными %1 перед его "
                                         "преобразованием 9.1 -> 9.2.1: ")
                              .arg(DbPath());
    const QString end = QStringLiteral("\r\nПреобразование не выполнено, файл оставлен без изменений.\r\n"
                                       "Нормальное функционирование приложения невозможно.");
    EXPECT_TRUE(texts[0].startsWith(start)) << Std(texts[0]);
    EXPECT_TRUE(texts[0].endsWith(end)) << Std(texts[0]);
    // the step that failed and the system's reason, in Russian
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Не удалось записать файл .*/TarventoRidazu_[-_0-9]+\\.db: Превышен "
                                                  "допустимый размер файла$"))
                    .match(texts[0].mid(start.size(), texts[0].size() - start.size() - end.size()))
                    .hasMatch())
        << Std(texts[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before) << "the file was changed";
    // Hidden files are listed too, so no partial copy or journal may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TarventoRidazu.db")});
}

// Restoring from a backup copies it over and reconnects, so the changed DBKN_SIZE is 0 again. With
// an empty source nothing is copied and the connection stays closed.
TEST_F(DmTest, RestoreReconnectsOnlyAfterACopy)
{
    Tdm dm(nullptr, DbPath());
    ASSERT_NE(dm.MainDB(), nullptr);
    const QString backup = tv::BackupDbFile(DbPath());
    ASSERT_FALSE(backup.isEmpty());
    dm.MainDB()->exec("UPDATE APP_DATA SET VALUE = 'x' WHERE NAME = 'DBKN_SIZE'");
    dm.RestoreDbFile(backup, DbPath());
    ASSERT_NE(dm.MainDB(), nullptr);
    EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBKN_SIZE"), QString()), QStringLiteral("0"));
    dm.RestoreDbFile(QString(), DbPath());
    EXPECT_EQ(dm.MainDB(), nullptr);
}

TEST_F(DmTest, InterfaceIsInRussian)
{
    // Constructing a Tdm is enough for Russian button texts and a comma as the decimal point.
    Tdm dm(nullptr, DbPath());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
}

TEST_F(DmTest, ExtractDbTemplateReplacesAnyFile)
{
    {
        QFile f(DbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    tv::ExtractDbTemplate(DbPath());
    SQLite::Database db(Std(DbPath()));
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM IPC").getInt(), 186);
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.2.1"));
    // Only the database file remains; no temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("TarventoRidazu.db")});
}

// The old file is replaced in one step: it is never deleted before the new one is in its
// place (a crash between the two would leave no database), which the folder's events show.
TEST_F(DmTest, ExtractDbTemplateReplacesTheFileInOneStep)
{
    {
        QFile f(DbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // Nonblocking inotify: after the extract, read drains the queued events and then returns -1,
    // which ends the loop.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_DELETE | IN_MOVED_TO), 0);
    tv::ExtractDbTemplate(DbPath());
    QStringList deleted, movedIn;
    alignas(inotify_event) char buffer[16 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(at);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            (e->mask & IN_DELETE ? deleted : movedIn) << name;
            // Each record is the header plus len bytes of padded name, hence this step.
            at += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    EXPECT_FALSE(deleted.contains(QStringLiteral("TarventoRidazu.db"))) << deleted.join(u' ').toStdString();
    // The database name must arrive exactly once, by rename.
    EXPECT_EQ(movedIn, QStringList{QStringLiteral("TarventoRidazu.db")});
    SQLite::Database db(Std(DbPath()));
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.2.1"));
}

// A template that cannot be put in place says why, in Russian, and leaves what was there
// (and nothing else) as it was. Every reason fails for root too.
TEST_F(DmTest, ExtractDbTemplateSaysWhyItFailed)
{
    const QString plain = dir.path() + QStringLiteral("/файл");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    const QString folder = dir.path() + QStringLiteral("/папка");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/внутри")));
    std::optional<tvtest::TFileSizeLimit> limit;
    struct TCase
    {
        const char *name;
        QString path;
        std::function<void()> make;
        QString message;
    };
    // Each case gives a path, a setup and the exact Russian message, including the system's
    // reason.
    const TCase cases[] = {
        {"its folder cannot be made", plain + QStringLiteral("/база/TarventoRidazu.db"), [] {},
         QStringLiteral("Не удалось создать базу данных %1/база/TarventoRidazu.db: не удалось создать папку %1/база: "
                        "Не является каталогом")
             .arg(plain)},
        {"a folder in its place", folder, [] {},
         QStringLiteral("Не удалось создать базу данных %1: Имя файла ссылается на каталог").arg(folder)},
        {"beyond the file size limit", plain, [&] { limit.emplace(4096); },
         QStringLiteral("Не удалось создать базу данных %1: файл записан не полностью: Превышен допустимый размер "
                        "файла")
             .arg(plain)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder listing must be the same before and after: nothing is created or left behind.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString message;
        c.make();
        try {
            tv::ExtractDbTemplate(c.path);
        } catch (const tv::EAppError &e) {
            message = e.Message();
        }
        limit.reset();
        EXPECT_EQ(message.toStdString(), c.message.toStdString());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old contents"));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/внутри")));
    }
}

TEST(DmTables, BuiltInTables)
{
    // Six kinds numbered from 1 with image indexes from 0, five groups with the first as the root
    // (parent -1) and the rest under it, and two service types.
    const auto &kinds = Tdm::CalcTypes();
    ASSERT_EQ(kinds.size(), 6);
    // The group id of each kind, in order.
    const int groups[] = {2, 3, 4, 4, 4, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kinds[i].calc_type_id, i + 1);
        EXPECT_EQ(kinds[i].calc_type_img_idx, i);
        EXPECT_EQ(kinds[i].calc_type_group_id, groups[i]);
        EXPECT_EQ(kinds[i].calc_type_img_name, QStringLiteral("CalcTypes\\calc%1-tst").arg(i + 1));
        EXPECT_FALSE(kinds[i].calc_type_desc.isEmpty());
        // one spelling of "Расчет" in every title and description
        EXPECT_FALSE(kinds[i].calc_type_title.contains(QStringLiteral("ё"), Qt::CaseInsensitive)) << i;
        EXPECT_FALSE(kinds[i].calc_type_desc.contains(QStringLiteral("расчё"), Qt::CaseInsensitive)) << i;
    }
    EXPECT_EQ(kinds[3].calc_type_desc, QStringLiteral("Расчет пеней за несвоевременную оплату жилищно-коммунальных "
                                                      "услуг (ч. 14 ст. 155 ЖК РФ)"));
    EXPECT_EQ(kinds[0].calc_type_title, QStringLiteral("Расчет неустойки"));
    EXPECT_EQ(
        kinds[4].calc_type_desc,
        QStringLiteral("Калькулятор расчета индексации присужденных денежных сумм по ст. 208 ГПК РФ или 183 АПК РФ"));

    const auto &g = Tdm::CalcGroups();
    ASSERT_EQ(g.size(), 5);
    EXPECT_EQ(g[0].calc_group_title, QStringLiteral("Все расчеты"));
    EXPECT_EQ(g[0].calc_group_parent_id, -1);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(g[i].calc_group_id, i + 1);
        EXPECT_EQ(g[i].calc_group_parent_id, 1);
    }
    // Every kind belongs to a listed group.
    for (const auto &k : kinds)
        EXPECT_TRUE(std::any_of(g.begin(), g.end(),
                                [&](const TCalcGroupRow &r) { return r.calc_group_id == k.calc_type_group_id; }));

    const auto &s = Tdm::SrvcTypes();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].id, 0);
    EXPECT_EQ(s[0].name, QStringLiteral("ЖКУ"));
    EXPECT_EQ(s[1].id, 1);
    EXPECT_EQ(s[1].name, QStringLiteral("Капремонт"));
}

// Another instance writing the database for a moment is no damage: the file stays.
TEST_F(DmTest, DatabaseLockedForAMomentIsNotTakenForDamaged)
{
    {
        Tdm first(nullptr, DbPath());
    }
    // The pipe makes the parent wait until the child holds an exclusive lock and has written. The
    // second Tdm therefore opens while the lock is held for 700 ms.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    // The forked child leaves with _exit, so the parent's gtest state and exit handlers are not
    // run twice.
    if (child == 0) {
        ::close(fds[0]);
        {
            SQLite::Database db(Std(DbPath()), SQLite::OPEN_READWRITE);
            db.exec("BEGIN EXCLUSIVE");
            db.exec("UPDATE APP_DATA SET VALUE = '1' WHERE NAME = 'DBKN_SIZE'");
            const char c = 1;
            (void)!::write(fds[1], &c, 1);
            ::usleep(700 * 1000);
            db.exec("COMMIT");
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    char c = 0;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[0]);
    {
        // Tdm must wait for the lock instead of taking the busy file for damaged; it then reads
        // the committed value 1.
        Tdm second(nullptr, DbPath());
        EXPECT_NE(second.MainDB(), nullptr);
        EXPECT_EQ(second.GetFileParam(QStringLiteral("DBKN_SIZE"), QString()), QStringLiteral("1"));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files).isEmpty());
}
