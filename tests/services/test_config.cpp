/*
 * Tests for the program's configuration globals, which tv::InitAppConfig fills and
 * tv::DoneAppConfig clears. The tests cover version comparison, reading version strings, and where
 * the data folder comes from. XDG_DATA_HOME, HOME and the working directory are changed per test
 * and put back by scoped objects. Because of this, each test must start from a cleared
 * configuration.
 */
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/UserFolders.h"
#include "services/FILEHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;

namespace {
// Points XDG_DATA_HOME somewhere for one test and puts it back afterwards.
class DataHome
{
public:
    explicit DataHome(const QString &value) : FOld(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", value.toUtf8());
    }
    // The destructor also calls tv::DoneAppConfig, so the globals a test filled are cleared before
    // the next test runs InitAppConfig against another folder.
    ~DataHome()
    {
        qputenv("XDG_DATA_HOME", FOld);
        tv::DoneAppConfig();
    }

private:
    // Holds the value read at construction; an unset variable reads as an empty array.
    QByteArray FOld;
};
} // namespace

TEST(ConfigTest, CompareVersionsTable)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    // The table expects numeric comparison per dot-separated part, so 9.2 < 9.10. Missing or empty
    // parts count as 0, so 9.2 = 9.2.0 and 9..2 = 9.0.2. A non-numeric part also counts as 0, so
    // 9.x = 9.0.
    const Case cases[] = {
        {"9.2", "9.10", -1}, {"9.2", "9.2.0", 0}, {"", "1.1", -1},       {"9.x", "9.0", 0},  {"10", "9.9", 1},
        {"9.2", "9.2", 0},   {"9.1", "9.2", -1},  {"9.3", "9.2", 1},     {"1.1", "9.1", -1}, {"9..2", "9.0.2", 0},
        {"", "", 0},         {"0", "", 0},        {"9.2.0.1", "9.2", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tv::CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
            << c.a << " vs " << c.b;
        // The comparison is antisymmetric.
        EXPECT_EQ(tv::CompareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(ConfigTest, FileVersionStrShortAndLong)
{
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(tv::GetFileVersionStr(self, true), QStringLiteral("9.2"));
    EXPECT_EQ(tv::GetFileVersionStr(self, false), QStringLiteral("9.2.0.0"));
    EXPECT_EQ(tv::GetFileVersionStr(QStringLiteral("/etc/hostname"), true), QString());
    EXPECT_EQ(tv::GetFileVersionStr(QStringLiteral("/no/such/file"), false), QString());
    EXPECT_EQ(tv::GetFileVersionStr(QString(), true), QString());
}

TEST(ConfigTest, ValuesOnTheXdgDataFolder)
{
    QTemporaryDir tmp;
    DataHome home(tmp.path());
    tv::InitAppConfig();
    // The data folder is the XDG base with the application folder appended, always ending in a
    // slash.
    EXPECT_EQ(tv::AppDataPath, tmp.path() + QStringLiteral("/TarventoRidazu/"));
    EXPECT_TRUE(QFileInfo(tv::AppDataPath).isDir());
    EXPECT_EQ(tv::AppPath, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(tv::AppVersion, QStringLiteral("9.2"));
    ASSERT_NE(tv::AppSettings, nullptr);
    EXPECT_EQ(tv::AppSettings->IniFilePath(), tv::AppDataPath + QStringLiteral("TarventoRidazu.ini"));
    // The settings file is written on the first stored setting only.
    EXPECT_FALSE(QFileInfo::exists(tv::AppSettings->IniFilePath()));

    tv::DoneAppConfig();
    EXPECT_EQ(tv::AppSettings, nullptr);
    EXPECT_TRUE(tv::AppDataPath.isEmpty());
    EXPECT_TRUE(tv::AppVersion.isEmpty());
}

TEST(ConfigTest, MissingXdgBaseIsCreatedThenOneLevel)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + QStringLiteral("/new/share");
    DataHome home(base);
    EXPECT_EQ(tv::GetSpecialFolderPath(tv::FolderAppData), base + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(base).isDir());
    // A base folder created here must not be readable by group or others.
    EXPECT_EQ(QFileInfo(base).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(tv::GetAppDataFolder(QStringLiteral("TarventoRidazu")), base + QStringLiteral("/TarventoRidazu/"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/TarventoRidazu")).isDir());
}

TEST(ConfigTest, RelativeOrEmptyXdgFallsBackToHome)
{
    {
        DataHome home(QStringLiteral("relative/dir"));
        // A relative XDG_DATA_HOME is ignored like an empty one, and the path falls back to
        // $HOME/.local/share.
        EXPECT_EQ(tv::GetSpecialFolderPath(tv::FolderAppData),
                  QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share")) + QLatin1Char('/'));
    }
    {
        DataHome home{QString()};
        EXPECT_EQ(tv::GetSpecialFolderPath(tv::FolderAppData),
                  QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share")) + QLatin1Char('/'));
    }
    // An unknown folder id yields an empty path rather than a guess.
    EXPECT_EQ(tv::GetSpecialFolderPath(12345), QString());
}

// Without a usable home folder the program writes nothing into the folder it was started
// from: it takes $HOME/.local/share when XDG_DATA_HOME cannot be used, and with neither
// it has no data folder at all and must not start.
TEST(ConfigTest, NoUsableHomeNeverMeansTheWorkingDirectory)
{
    QTemporaryDir tmp;
    const QString blocker = tmp.path() + QStringLiteral("/a-file");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString work = tmp.path() + QStringLiteral("/work");
    const QString home = tmp.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(work) && QDir().mkpath(home));
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldHome = qgetenv("HOME");
    ASSERT_TRUE(QDir::setCurrent(work));
    // Its destructor restores the working directory and HOME on every exit from the test,
    // including a failed ASSERT inside the loop.
    struct Restore
    {
        QString cwd;
        QByteArray home;
        ~Restore()
        {
            QDir::setCurrent(cwd);
            qputenv("HOME", home);
        }
    } restore{oldCwd, oldHome};

    struct Row
    {
        const char *what;
        QString xdg, home;
        QString expected; // empty: no data folder, the program refuses to start
    };
    // blocker is a plain file, so blocker/share cannot be created. Only the first row ends with a
    // data folder; a file or relative path as HOME leaves none.
    const Row rows[] = {
        {"unusable XDG folder, usable home", blocker + QStringLiteral("/share"), home,
         home + QStringLiteral("/.local/share/TarventoRidazu/")},
        {"no XDG folder, home is a file", QString(), blocker, QString()},
        {"relative XDG folder and home", QStringLiteral("data"), QStringLiteral("home"), QString()},
        {"no XDG folder, no home", QString(), QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Created per row, so each row's XDG value is put back and the configuration is cleared
        // before the next row.
        DataHome xdg(row.xdg);
        qputenv("HOME", row.home.toUtf8());
        EXPECT_EQ(tv::InitAppConfig(), !row.expected.isEmpty());
        EXPECT_EQ(tv::AppDataPath, row.expected);
        // Settings exist even without a data folder, so the SetString call below checks that
        // storing a setting then writes nowhere, in particular not into work.
        ASSERT_NE(tv::AppSettings, nullptr);
        tv::AppSettings->SetString(QStringLiteral("formMain"), QStringLiteral("LastOpenFolder"), QStringLiteral("/x/"));
        {
            Tdm dm; // on the data folder, if any
            EXPECT_EQ(dm.MainDB() != nullptr, !row.expected.isEmpty());
        }
        if (!row.expected.isEmpty())
            EXPECT_TRUE(QFileInfo::exists(row.expected + QStringLiteral("TarventoRidazu.ini")));
        else
            EXPECT_TRUE(tv::NoDataFolderText().contains(QStringLiteral("не может быть запущена")));
        // Every row must leave the working directory empty, whatever InitAppConfig decided.
        EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|').toStdString();
    }
}
