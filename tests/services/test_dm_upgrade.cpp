// A failed upgrade of the application database: its SQLite error is told, and the
// restore from the backup keeps a linked database linked, its target holding the old content.

#include "services/APPDm.h"
#include "services/CalcKinds.h"
#include "services/FILEHelper.h"
#include "services/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Converts through QFile::encodeName, the byte form Qt uses for file names, so SQLiteCpp opens the
// same file that Qt names and gtest messages print bytes rather than a QString.
std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

QString Value(SQLite::Database &db, const char *name)
{
    SQLite::Statement q(db, "SELECT VALUE FROM APP_DATA WHERE NAME = ?");
    q.bind(1, name);
    return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QStringLiteral("<none>");
}

class DmUpgradeTest : public ::testing::Test
{
protected:
    // The store folder must exist before Real() can be written. Every message sent to the error
    // reporter lands in texts, in order, so each test can count them. TearDown clears the reporter
    // so it never writes into a destroyed fixture's list.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("store")));
        SetErrorReporter([this](const QString &text) { texts << text; });
    }
    void TearDown() override { SetErrorReporter({}); }

    // Real() sits in store while Link() sits one folder up. Files left beside the link and files
    // left beside the target therefore show up in different directory listings.
    QString Real() const { return dir.path() + QStringLiteral("/store/data.db"); }
    QString Link() const { return dir.path() + QStringLiteral("/TarventoRidazu.db"); }

    // Version 9.1 that already holds the sizes: the step "9.2", which inserts them, fails.
    void MakeFailingDatabase(const QString &path)
    {
        // The database records version 9.1, holds one IPC row and already has DBERZ_SIZE. Any
        // upgrade step that inserts that name hits the NAME primary key and fails with SQLite's
        // UNIQUE error, which the tests match.
        SQLite::Database db(Std(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE IPC (YEAR INTEGER, MONTH INTEGER, IPC REAL, CONSTRAINT IPC_PK PRIMARY KEY (YEAR, MONTH));"
                "INSERT INTO IPC VALUES (2010, 1, 101.64);"
                "CREATE TABLE [APP_DATA] ([NAME] TEXT(100) NOT NULL, [VALUE] TEXT,"
                " CONSTRAINT [sqlite_autoindex_APP_DATA_1] PRIMARY KEY ([NAME]));"
                "INSERT INTO APP_DATA VALUES ('BASE_VERSION', '9.1');"
                "INSERT INTO APP_DATA VALUES ('DBERZ_SIZE', '5');");
    }

    // Removed with all its contents when the fixture is destroyed, links included.
    QTemporaryDir dir;
    QStringList texts;
};

} // namespace

TEST_F(DmUpgradeTest, FailedUpgradeOfALinkedDatabaseRestoresTheTargetAndKeepsTheLink)
{
    MakeFailingDatabase(Real());
    // Group read is an unusual bit. Finding it again after the restore shows that the target kept
    // its own mode rather than taking a new file's default.
    ASSERT_TRUE(QFile::setPermissions(Real(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(Real(), Link()));
    {
        // The inner scope destroys Tdm, closing its connection, before the file is reopened below.
        // A null MainDB is how a failed upgrade shows.
        Tdm dm(nullptr, Link());
        EXPECT_EQ(dm.MainDB(), nullptr);
    }
    // Exactly one message is expected: the restore that follows the failed step adds none of its
    // own.
    ASSERT_EQ(texts.size(), 1);
    // SQLite's own words about the failed step follow the first line.
    EXPECT_TRUE(
        texts[0].startsWith(QStringLiteral("Не удалось преобразовать файл с данными 9.1 -> 9.2.1\r\nШаг 9.2: ")))
        << Std(texts[0]);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("UNIQUE constraint failed"))) << Std(texts[0]);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Обратитесь к разработчикам программы")));

    const QFileInfo link(Link());
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), Real());
    // The ...User bits describe the current user's access, which here matches the owner's, so they
    // are masked out before comparing with what was set.
    EXPECT_EQ(QFile::permissions(Real()) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    SQLite::Database db(Std(Real()));
    // The version stays 9.1, DBERZ_SIZE keeps 5, DBKN_SIZE is absent and IPC still has its one
    // row. Nothing of the failed steps remains and the old content is back.
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.1"));
    EXPECT_EQ(Value(db, "DBERZ_SIZE"), QStringLiteral("5"));
    EXPECT_EQ(Value(db, "DBKN_SIZE"), QStringLiteral("<none>"));
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM IPC").getInt(), 1);
    // Nothing left beside either: no half-written file, no second copy.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/store")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("data.db")});
    // System lists broken links and special files too. The only entry allowed in the test folder
    // is the link itself.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("TarventoRidazu.db")});
}

TEST_F(DmUpgradeTest, EachFailedStepIsToldWithSQLitesMessage)
{
    const QString path = dir.path() + QStringLiteral("/fresh.db");
    Tdm dm(nullptr, path);
    // A new file is created and upgraded without a message.
    ASSERT_NE(dm.MainDB(), nullptr);
    ASSERT_TRUE(texts.isEmpty());
    // From an empty version with APP_DATA present: "1.1" fails as its table exists, "9.2"
    // as its rows exist; "9.1" and "9.2.1" do their work.
    QString failures;
    // An empty start version runs every step. Failures don't stop the run; each adds its own line,
    // and the lines are joined by CRLF.
    EXPECT_FALSE(dm.UpgradeAppDb(QString(), Tdm::DbVersion(), &failures));
    const QStringList lines = failures.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << Std(failures);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Шаг 1.1: "))) << Std(lines[0]);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("already exists"))) << Std(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Шаг 9.2: "))) << Std(lines[1]);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("UNIQUE constraint failed"))) << Std(lines[1]);

    failures.clear();
    // With equal start and end versions no step runs, so the result is true and no text is added.
    EXPECT_TRUE(dm.UpgradeAppDb(Tdm::DbVersion(), Tdm::DbVersion(), &failures));
    EXPECT_TRUE(failures.isEmpty());
    // Worked case: from "9.1" to "9.2" with steps "Шаг 9.2: x" gives the header line, then the
    // steps text, then two fixed closing lines, all joined by CRLF with none at the end.
    EXPECT_EQ(Tdm::UpgradeFailureText(QStringLiteral("9.1"), QStringLiteral("9.2"), QStringLiteral("Шаг 9.2: x")),
              QStringLiteral("Не удалось преобразовать файл с данными 9.1 -> 9.2\r\nШаг 9.2: x\r\n"
                             "Нормальное функционирование приложения невозможно.\r\n"
                             "Обратитесь к разработчикам программы"));
}

TEST_F(DmUpgradeTest, RestoringThroughALinkWritesTheTargetAndReconnects)
{
    const QString backup = dir.path() + QStringLiteral("/backup.db");
    MakeFailingDatabase(backup);
    {
        // Bytes that are not a database stand for a target left half-written by an upgrade.
        QFile f(Real());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("upgraded half way");
    }
    // A relative link resolves against its own folder. The restore has to write through it to
    // store/data.db, not replace the link with a file.
    ASSERT_TRUE(QFile::link(QStringLiteral("store/data.db"), Link())); // a relative link
    // Connected to an unrelated file, so the restore must switch the connection to the restored
    // database.
    Tdm dm(nullptr, dir.path() + QStringLiteral("/other.db"));
    QString reason;
    ASSERT_TRUE(dm.RestoreDbFile(backup, Link(), &reason)) << Std(reason);
    ASSERT_NE(dm.MainDB(), nullptr);
    // GetFileParam reads through the new connection, which shows that the reconnect happened.
    EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBERZ_SIZE"), QString()), QStringLiteral("5"));
    EXPECT_TRUE(QFileInfo(Link()).isSymLink());
    SQLite::Database db(Std(Real()));
    EXPECT_EQ(Value(db, "BASE_VERSION"), QStringLiteral("9.1"));

    // No backup: nothing is touched, and the reason is given.
    EXPECT_FALSE(dm.RestoreDbFile(dir.path() + QStringLiteral("/missing.db"), Link(), &reason));
    // After a failed restore, MainDB is null even though a connection was open before.
    EXPECT_EQ(dm.MainDB(), nullptr);
    EXPECT_EQ(reason, QStringLiteral("нет резервной копии"));
    EXPECT_TRUE(QFileInfo(Link()).isSymLink());
}

TEST_F(DmUpgradeTest, ADamagedOrMissingLinkedDatabaseIsMadeAnewBehindTheLink)
{
    {
        QFile f(Real());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' carry no SQLite header, so opening them counts as damage.
        f.write(QByteArray(8192, 'x'));
    }
    ASSERT_TRUE(QFile::link(Real(), Link()));
    const QString missing = dir.path() + QStringLiteral("/store/new.db");
    const QString dangling = dir.path() + QStringLiteral("/dangling.db");
    // A link whose target does not exist yet: the database must be created at store/new.db.
    ASSERT_TRUE(QFile::link(missing, dangling));
    {
        Tdm dm(nullptr, Link());
        ASSERT_NE(dm.MainDB(), nullptr);
        Tdm fresh(nullptr, dangling);
        ASSERT_NE(fresh.MainDB(), nullptr);
    }
    // Only the damaged file produces a message; creating the missing target says nothing.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Файл с данными программы был поврежден и перемещен в ") +
                                    dir.path() + QStringLiteral("/store/data_damaged_")))
        << Std(texts[0]);
    for (const QString &link : {Link(), dangling})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << Std(link);
    // Sorted by name: "data.db" comes before "data_damaged_…" because '.' (0x2E) sorts below '_'
    // (0x5F), and both come before "new.db".
    const QStringList store = QDir(dir.path() + QStringLiteral("/store")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(store.size(), 3) << Std(store.join('|'));
    EXPECT_EQ(store[0], QStringLiteral("data.db"));
    EXPECT_TRUE(store[1].startsWith(QStringLiteral("data_damaged_")));
    EXPECT_EQ(store[2], QStringLiteral("new.db"));
    for (const QString &file : {Real(), missing}) {
        SQLite::Database db(Std(file));
        // Both new databases carry the current DbVersion.
        EXPECT_EQ(Value(db, "BASE_VERSION"), Tdm::DbVersion()) << Std(file);
    }
}
