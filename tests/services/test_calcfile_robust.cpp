// Calculation files against what other programs and cut-off saves leave behind:
// leftovers, links, journals, WAL mode and locks of another process; files built as traps.

#include "services/APPCalcFile.h"
#include "services/CalcKinds.h"

#include "../common/FileSizeLimit.h"
#include "../common/PeakMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

using namespace tv;

namespace {

const QString kGuid5 = QString::fromLatin1(CalcTypeGUIDs[5]);

std::string Std(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QStringList FolderEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Another program working on the file: a child process that runs work and reports
// through the pipe when it holds what it should (a lock, a written journal).
class OtherProcess
{
public:
    explicit OtherProcess(const std::function<void(int ready)> &work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(fds[0]);
            try {
                work(fds[1]);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        char c = 0;
        FReady = ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
    }
    ~OtherProcess() { Wait(); }
    bool Ready() const { return FReady; }
    int Wait()
    {
        int status = 0;
        if (FPid > 0) {
            ::waitpid(FPid, &status, 0);
            FPid = -1;
        }
        return status;
    }
    static void Signal(int ready)
    {
        const char c = 1;
        (void)!::write(ready, &c, 1);
    }

private:
    pid_t FPid = -1;
    bool FReady = false;
};

class CalcFileRobustTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    static void Save(const QString &path, const QString &value)
    {
        TCalcParams p;
        p.AddText(QStringLiteral("CALC_A"), value);
        TCalcFile::Write(path, kGuid5, p);
    }
    static QString Value(const QString &path) { return TCalcFile::Read(path).ReadFileParam(QStringLiteral("CALC_A")); }
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cut off");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CalcFileRobustTest, NextSaveRemovesLeftoversOfCutOffSavesOfThatFile)
{
    const QString file = Path(QStringLiteral("calc.tvx"));
    Save(file, QStringLiteral("первый"));
    // Cut-off saves of calc.tvx, with and without their journal, and a lone journal.
    for (const char *name : {".calc.tvx.0123abcd.tmp", ".calc.tvx.0123abcd.tmp-journal", ".calc.tvx.4567cdef.tmp",
                             ".calc.tvx.89abcdef.tmp-journal"})
        Touch(Path(QLatin1String(name)));
    // What is not such a leftover stays: another file's, a user's file, a save in progress.
    for (const char *name : {".other.tvx.0123abcd.tmp", ".calc.tvx.notes", "calc.tvx.0123abcd.tmp"})
        Touch(Path(QLatin1String(name)));
    const QString inProgress = Path(QStringLiteral(".calc.tvx.fedcba98.tmp"));
    Touch(inProgress);
    const int held = ::open(QFile::encodeName(inProgress).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    Save(file, QStringLiteral("второй"));
    ::close(held);
    EXPECT_EQ(Value(file), QStringLiteral("второй"));
    EXPECT_EQ(FolderEntries(dir.path()),
              (QStringList{QStringLiteral(".calc.tvx.fedcba98.tmp"), QStringLiteral(".calc.tvx.notes"),
                           QStringLiteral(".other.tvx.0123abcd.tmp"), QStringLiteral("calc.tvx"),
                           QStringLiteral("calc.tvx.0123abcd.tmp")}));
}

TEST_F(CalcFileRobustTest, ACutOffSaveInAnotherProcessIsCleanedUpByTheNext)
{
    const QString file = Path(QStringLiteral("calc.tvx"));
    Save(file, QStringLiteral("первый"));
    // A save killed while it writes: its temporary file stays behind, unlocked once it is dead.
    OtherProcess killed([&](int ready) {
        TCalcParams p;
        p.AddText(QStringLiteral("CALC_A"), QStringLiteral("убит"));
        TCalcFile::Write(file, kGuid5, p, std::nullopt, [ready](SQLite::Database &) {
            OtherProcess::Signal(ready);
            ::_exit(9); // dies in the middle of the save
        });
    });
    ASSERT_TRUE(killed.Ready());
    killed.Wait();
    ASSERT_EQ(FolderEntries(dir.path()).size(), 3); // the file, the temporary file and its journal
    Save(file, QStringLiteral("второй"));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("calc.tvx")});
    EXPECT_EQ(Value(file), QStringLiteral("второй"));
}

TEST_F(CalcFileRobustTest, SavingThroughAChainOfLinksWritesTheFinalFile)
{
    const QString real = Path(QStringLiteral("real.tvx"));
    const QString middle = Path(QStringLiteral("middle.tvx"));
    const QString first = Path(QStringLiteral("first.tvx"));
    Save(real, QStringLiteral("старое"));
    ASSERT_TRUE(QFile::link(real, middle));
    ASSERT_TRUE(QFile::link(middle, first));
    Save(first, QStringLiteral("через две ссылки"));
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(Value(real), QStringLiteral("через две ссылки"));

    // Links in a circle are refused, and nothing is written.
    const QString a = Path(QStringLiteral("a.tvx"));
    const QString b = Path(QStringLiteral("b.tvx"));
    ASSERT_TRUE(QFile::link(b, a));
    ASSERT_TRUE(QFile::link(a, b));
    const QStringList before = FolderEntries(dir.path());
    EXPECT_THROW(Save(a, QStringLiteral("x")), EAppError);
    EXPECT_EQ(FolderEntries(dir.path()), before);
}

// A journal left by a program cut off in its write, and a file in WAL mode whose last
// commit is still in its WAL: both read as committed, without a byte written beside them.
TEST_F(CalcFileRobustTest, LeftoverJournalAndWalModeAreReadAsCommitted)
{
    const QString journaled = Path(QStringLiteral("journal.tvx"));
    Save(journaled, QStringLiteral("зафиксировано"));
    {
        OtherProcess cut([&](int ready) {
            SQLite::Database db(Std(journaled), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA cache_size = 1");
            db.exec("BEGIN");
            db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE = 'не зафиксировано' WHERE PARAM_NAME = 'CALC_A'");
            // Enough rows that pages go to the file before the commit.
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                    "INSERT INTO CALC_PARAMS SELECT 'K' || i, hex(randomblob(200)) FROM n");
            OtherProcess::Signal(ready);
            ::_exit(0); // no commit, no rollback
        });
        ASSERT_TRUE(cut.Ready());
    }
    ASSERT_TRUE(QFileInfo(journaled + QStringLiteral("-journal")).size() > 0);

    const QString wal = Path(QStringLiteral("wal.tvx"));
    Save(wal, QStringLiteral("старое"));
    {
        OtherProcess writer([&](int ready) {
            SQLite::Database db(Std(wal), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA journal_mode = WAL");
            db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE = 'в журнале WAL' WHERE PARAM_NAME = 'CALC_A'");
            OtherProcess::Signal(ready);
            ::_exit(0); // the WAL is never checkpointed into the file
        });
        ASSERT_TRUE(writer.Ready());
    }
    ASSERT_TRUE(QFileInfo(wal + QStringLiteral("-wal")).size() > 0);

    const QStringList before = FolderEntries(dir.path());
    QFile jf(journaled);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QByteArray journaledBytes = jf.readAll();
    jf.close();

    EXPECT_EQ(Value(journaled), QStringLiteral("зафиксировано"));
    EXPECT_EQ(TCalcFile::ReadGuid(journaled), kGuid5);
    EXPECT_EQ(Value(wal), QStringLiteral("в журнале WAL"));
    EXPECT_EQ(TCalcFile::ReadGuid(wal), kGuid5);
    EXPECT_EQ(FolderEntries(dir.path()), before);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    EXPECT_EQ(jf.readAll(), journaledBytes);

    // In a folder nobody may write to, the same holds (not testable as root, who may write anyway).
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(Value(wal), QStringLiteral("в журнале WAL"));
        EXPECT_EQ(Value(journaled), QStringLiteral("зафиксировано"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A file, or a journal beside it, larger than a calculation file can be is refused with
// the bound named before a byte of it is copied aside to be read (sparse files take no
// room on the disk, and a copy would write all of their size).
TEST_F(CalcFileRobustTest, AFileOrJournalBeyondTheBoundIsRefusedBeforeAnythingIsCopied)
{
    const QString aside = Path(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(aside));
    qputenv("TMPDIR", QFile::encodeName(aside));
    const auto grouped = [](qint64 n) { return QLocale(QLocale::Russian).toString(n); };
    const qint64 beyond = kMaxCalcFileBytes + 1;

    const QString wal = Path(QStringLiteral("wal.tvx"));
    Save(wal, QStringLiteral("старое"));
    {
        OtherProcess writer([&](int ready) {
            SQLite::Database db(Std(wal), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA journal_mode = WAL");
            db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE = 'в журнале WAL' WHERE PARAM_NAME = 'CALC_A'");
            OtherProcess::Signal(ready);
            ::_exit(0); // the WAL is never checkpointed into the file
        });
        ASSERT_TRUE(writer.Ready());
    }
    const QString journaled = Path(QStringLiteral("journal.tvx"));
    Save(journaled, QStringLiteral("зафиксировано"));
    {
        OtherProcess cut([&](int ready) {
            SQLite::Database db(Std(journaled), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA cache_size = 1");
            db.exec("BEGIN");
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                    "INSERT INTO CALC_PARAMS SELECT 'K' || i, hex(randomblob(200)) FROM n");
            OtherProcess::Signal(ready);
            ::_exit(0); // no commit, no rollback
        });
        ASSERT_TRUE(cut.Ready());
    }
    const QString large = Path(QStringLiteral("large.tvx"));
    Save(large, QStringLiteral("большой"));
    // The file at the bound is read (in place: a copy would write all of it).
    ASSERT_TRUE(QFile::resize(large, kMaxCalcFileBytes));
    EXPECT_EQ(Value(large), QStringLiteral("большой"));
    EXPECT_TRUE(FolderEntries(aside).isEmpty());

    struct TCase
    {
        const char *name;
        QString file, grown;
        QString message;
    };
    const auto journalText = [&](const QString &file, const char *suffix) {
        return QStringLiteral("Журнал %1%2 файла расчета %1 больше предельного размера файла расчета %3 байт (его "
                              "размер %4 байт). Файл не прочитан.")
            .arg(file, QLatin1String(suffix), grouped(kMaxCalcFileBytes), grouped(beyond));
    };
    const TCase cases[] = {
        {"a WAL beyond the bound", wal, wal + QStringLiteral("-wal"), journalText(wal, "-wal")},
        {"a journal beyond the bound", journaled, journaled + QStringLiteral("-journal"),
         journalText(journaled, "-journal")},
        {"the file beyond the bound", large, large,
         QStringLiteral("Файл %1 больше предельного размера файла расчета %2 байт (его размер %3 байт). Файл не "
                        "прочитан.")
             .arg(large, grouped(kMaxCalcFileBytes), grouped(beyond))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::resize(c.grown, beyond));
        const QStringList before = FolderEntries(dir.path());
        for (const bool guidOnly : {true, false}) {
            QString message;
            {
                // A copy of the first megabyte would already fail here.
                const tvtest::TFileSizeLimit limit(1024 * 1024);
                ASSERT_TRUE(limit.Set());
                try {
                    if (guidOnly)
                        TCalcFile::ReadGuid(c.file);
                    else
                        TCalcFile::Read(c.file);
                } catch (const EAppError &e) {
                    message = e.Message();
                }
            }
            EXPECT_EQ(message.toStdString(), c.message.toStdString());
            EXPECT_TRUE(FolderEntries(aside).isEmpty()) << "copied aside";
            EXPECT_EQ(FolderEntries(dir.path()), before);
        }
        EXPECT_EQ(QFileInfo(c.grown).size(), beyond);
    }
}

// Another program holding the file's write lock: a short hold is waited for, a long one
// refused with a message; a save never replaces the file under the other's transaction.
TEST_F(CalcFileRobustTest, LocksOfAnotherProcessAreWaitedForBrieflyThenRefused)
{
    const QString file = Path(QStringLiteral("calc.tvx"));
    Save(file, QStringLiteral("наше"));
    auto holdLock = [&](int ms, const char *value) {
        return [&file, ms, value](int ready) {
            SQLite::Database db(Std(file), SQLite::OPEN_READWRITE);
            db.exec("BEGIN EXCLUSIVE");
            db.exec(std::string("UPDATE CALC_PARAMS SET PARAM_VALUE = '") + value + "' WHERE PARAM_NAME = 'CALC_A'");
            OtherProcess::Signal(ready);
            ::usleep(useconds_t(ms) * 1000);
            db.exec("COMMIT");
        };
    };
    struct Row
    {
        const char *what;
        int holdMs;
        bool save; // save over the file, else read it
    };
    for (const Row &row : {Row{"short lock, read", 500, false}, Row{"long lock, read", 4000, false},
                           Row{"short lock, save", 500, true}, Row{"long lock, save", 4000, true}}) {
        SCOPED_TRACE(row.what);
        Save(file, QStringLiteral("наше"));
        OtherProcess other(holdLock(row.holdMs, "чужое"));
        ASSERT_TRUE(other.Ready());
        QElapsedTimer t;
        t.start();
        const bool waitsIt = row.holdMs < 1000;
        if (row.save) {
            if (waitsIt) {
                EXPECT_NO_THROW(Save(file, QStringLiteral("после чужого")));
                EXPECT_GE(t.elapsed(), 300);
            } else {
                try {
                    Save(file, QStringLiteral("поверх чужого"));
                    ADD_FAILURE() << "saved over a file locked by another process";
                } catch (const EAppError &e) {
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("занят"))) << e.Message().toStdString();
                }
            }
            other.Wait();
            // Either the save came after the other's commit, or the other's commit stands.
            EXPECT_EQ(Value(file), waitsIt ? QStringLiteral("после чужого") : QStringLiteral("чужое"));
        } else {
            if (waitsIt) {
                EXPECT_EQ(Value(file), QStringLiteral("чужое"));
            } else {
                try {
                    Value(file);
                    ADD_FAILURE() << "read a file locked by another process";
                } catch (const EAppError &e) {
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("занят"))) << e.Message().toStdString();
                }
            }
            other.Wait();
        }
        EXPECT_LT(t.elapsed(), 4500);
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("calc.tvx")}) << "nothing left beside the file";
    }
}

namespace {

// A file that looks like a calculation file at a glance but is built to take memory
// or time without bound when read naively.
struct THostileFile
{
    const char *name;
    const char *sql;
};

const THostileFile kHostileFiles[] = {
    {"a view that reads itself without end",
     "CREATE VIEW CALC_PARAMS AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
     "SELECT CASE n WHEN 1 THEN 'CALC_GUID' ELSE 'K' || n END AS PARAM_NAME, "
     "printf('%.*c', 1000, 'x') AS PARAM_VALUE FROM r"},
    {"a view of huge values",
     "CREATE VIEW CALC_PARAMS AS SELECT 'CALC_GUID' AS PARAM_NAME, printf('%.*c', 400000000, 'x') AS PARAM_VALUE "
     "UNION ALL SELECT 'CALC_A', printf('%.*c', 400000000, 'y')"},
    {"a table whose value is computed huge",
     "CREATE TABLE CALC_PARAMS (PARAM_NAME TEXT, PARAM_VALUE TEXT GENERATED ALWAYS AS "
     "(printf('%.*c', 400000000, 'x'))); INSERT INTO CALC_PARAMS (PARAM_NAME) VALUES ('CALC_GUID')"},
    {"a trigger beside the tables", "CREATE TABLE CALC_PARAMS (PARAM_NAME TEXT PRIMARY KEY, PARAM_VALUE TEXT); "
                                    "INSERT INTO CALC_PARAMS VALUES ('CALC_GUID', '{5}'); CREATE TABLE LOG (A); "
                                    "CREATE TRIGGER T AFTER INSERT ON LOG BEGIN DELETE FROM CALC_PARAMS; END"},
    {"a virtual table", "CREATE VIRTUAL TABLE CALC_PARAMS USING rtree(id, a, b)"},
    {"a view beside plain tables", "CREATE TABLE CALC_PARAMS (PARAM_NAME TEXT PRIMARY KEY, PARAM_VALUE TEXT); "
                                   "INSERT INTO CALC_PARAMS VALUES ('CALC_GUID', '{5}'); "
                                   "CREATE VIEW CALC_PREVIEW_DATA AS SELECT zeroblob(1) AS PREVIEW_CONTENT"},
};

} // namespace

TEST_F(CalcFileRobustTest, FilesBuiltAsTrapsAreRefusedWithinBoundedMemory)
{
    for (const THostileFile &h : kHostileFiles) {
        SCOPED_TRACE(h.name);
        const QString path = Path(QString::fromUtf8(h.name) + QStringLiteral(".tvx"));
        {
            SQLite::Database db(Std(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(QString::fromUtf8(h.sql).replace(QStringLiteral("{5}"), kGuid5).toStdString());
        }
        for (const bool guidOnly : {true, false}) {
            QString message;
            const std::int64_t growth = tvtest::PeakGrowthDuring([&] {
                try {
                    if (guidOnly)
                        TCalcFile::ReadGuid(path);
                    else
                        TCalcFile::Read(path);
                } catch (const EAppError &e) {
                    message = e.Message();
                }
            });
            std::printf("[ figures ] %s (%s): memory grew by %lld KiB\n", h.name, guidOnly ? "kind" : "whole",
                        static_cast<long long>(growth / 1024));
            EXPECT_EQ(message, QStringLiteral("Файл не является файлом расчета"));
            EXPECT_LT(growth, tvtest::kHostileFileMemoryBound);
        }
    }
}

TEST_F(CalcFileRobustTest, RowsAndBytesReadAreBounded)
{
    struct TCase
    {
        const char *name;
        int rows;
        int valueBytes;
        bool refused;
    };
    // The bounds: 100 000 rows, 32 MiB of names and values.
    const TCase cases[] = {
        {"many rows", 100001, 1, true},
        {"rows at the bound", 100000, 1, false},
        {"many bytes", 40, 1024 * 1024, true},
        {"bytes below the bound", 30, 1024 * 1024, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromUtf8(c.name) + QStringLiteral(".tvx"));
        // A file as the program writes it, with the rows added.
        TCalcFile::Write(path, kGuid5, TCalcParams());
        {
            SQLite::Database db(Std(path), SQLite::OPEN_READWRITE);
            ASSERT_EQ(db.execAndGet("SELECT count(*) FROM CALC_PARAMS").getInt(), 1);
            // Values longer than a text are lists of texts (["aa…","aa…",…], as many bytes).
            std::string value = "[";
            if (c.valueBytes > kMaxCalcTextChars) {
                const std::string item = '"' + std::string(size_t(kMaxCalcTextChars / 2), 'a') + "\",";
                while (size_t(c.valueBytes) - value.size() - 3 > size_t(kMaxCalcTextChars))
                    value += item;
                value += '"' + std::string(size_t(c.valueBytes) - value.size() - 3, 'a') + "\"]";
            } else {
                value = std::string(size_t(c.valueBytes), 'v');
            }
            ASSERT_EQ(value.size(), size_t(c.valueBytes));
            SQLite::Statement ins(db, "WITH RECURSIVE r(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                                          std::to_string(c.rows) +
                                          ") INSERT INTO CALC_PARAMS SELECT 'K' || n, ? FROM r");
            ins.bind(1, value);
            ins.exec();
        }
        if (c.refused) {
            try {
                TCalcFile::Read(path);
                ADD_FAILURE() << "read";
            } catch (const EAppError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Файл не является файлом расчета"));
            }
        } else {
            const TCalcFileContent content = TCalcFile::Read(path);
            EXPECT_EQ(content.ReadFileParam(QStringLiteral("K2")).size(), c.valueBytes);
        }
    }
}
