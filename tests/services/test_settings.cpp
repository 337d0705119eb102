#include "services/APPConfig.h"
#include "services/INISettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/TarventoRidazu.ini");

    void WriteFile(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray ReadFile()
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SettingsTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    TINISettings s(path);
    EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", "/def/"), QStringLiteral("/def/"));
    EXPECT_EQ(s.GetInteger("a", "b", 42), 42);
    EXPECT_TRUE(s.GetBoolean("a", "b", true));
    EXPECT_EQ(s.GetDate("a", "b", QDate(2020, 2, 29)), QDate(2020, 2, 29));
    EXPECT_EQ(s.GetTime("a", "b", QTime(13, 5, 7)), QTime(13, 5, 7));
    EXPECT_FALSE(QFileInfo::exists(path));

    s.SetString("formMain", "LastOpenFolder", QStringLiteral("/дом/Расчеты/"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // Readable by its owner only: it may hold a service token.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              0);
    // Written through: a second object on the same file sees it at once.
    TINISettings other(path);
    EXPECT_EQ(other.GetString("formMain", "LastOpenFolder", QString()), QStringLiteral("/дом/Расчеты/"));
}

TEST_F(SettingsTest, TypedRoundTrips)
{
    TINISettings s(path);
    s.SetInteger("sec", "int", -123456);
    s.SetBoolean("sec", "yes", true);
    s.SetBoolean("sec", "no", false);
    s.SetDate("sec", "date", QDate(2024, 5, 1));
    s.SetTime("sec", "time", QTime(14, 3, 9));
    s.SetString("sec", "empty", QString());
    s.SetString("sec", "blanks", QStringLiteral("  padded  "));
    s.SetString("sec", "quoted", QStringLiteral("\"q\""));
    s.SetString("sec", "eq", QStringLiteral("a=b;c"));

    TINISettings r(path);
    EXPECT_EQ(r.GetInteger("sec", "int", 0), -123456);
    EXPECT_TRUE(r.GetBoolean("sec", "yes", false));
    EXPECT_FALSE(r.GetBoolean("sec", "no", true));
    EXPECT_EQ(r.GetDate("sec", "date", QDate()), QDate(2024, 5, 1));
    EXPECT_EQ(r.GetTime("sec", "time", QTime()), QTime(14, 3, 9));
    // An empty value is a value, not a missing key.
    EXPECT_EQ(r.GetString("sec", "empty", QStringLiteral("def")), QString());
    EXPECT_EQ(r.GetString("sec", "blanks", QString()), QStringLiteral("  padded  "));
    EXPECT_EQ(r.GetString("sec", "quoted", QString()), QStringLiteral("\"q\""));
    EXPECT_EQ(r.GetString("sec", "eq", QString()), QStringLiteral("a=b;c"));

    const QByteArray text = ReadFile();
    EXPECT_TRUE(text.contains("int=-123456\n"));
    EXPECT_TRUE(text.contains("yes=1\n"));
    EXPECT_TRUE(text.contains("no=0\n"));
    EXPECT_TRUE(text.contains("date=01.05.2024\n"));
    EXPECT_TRUE(text.contains("time=14:03:09\n"));
}

TEST_F(SettingsTest, OverwriteKeepsOtherSectionsAndKeys)
{
    TINISettings s(path);
    s.SetString("A", "k1", "1");
    s.SetString("B", "k1", "b1");
    s.SetString("A", "k2", "2");
    s.SetString("A", "k1", "one");
    EXPECT_EQ(s.GetString("A", "k1", ""), QStringLiteral("one"));
    EXPECT_EQ(s.GetString("A", "k2", ""), QStringLiteral("2"));
    EXPECT_EQ(s.GetString("B", "k1", ""), QStringLiteral("b1"));
    EXPECT_EQ(ReadFile().count("k1="), 2);
    // Names match without regard to case, as INI files always did.
    EXPECT_EQ(s.GetString("a", "K1", ""), QStringLiteral("one"));
    s.SetString("b", "K1", "B1");
    EXPECT_EQ(s.GetString("B", "k1", ""), QStringLiteral("B1"));
    EXPECT_EQ(ReadFile().count("[B]"), 1);
}

TEST_F(SettingsTest, GarbageValuesGiveDefaults)
{
    WriteFile("\xEF\xBB\xBF; comment\r\n"
              "[sec]\r\n"
              "int=12abc\r\n"
              "big=99999999999999\r\n"
              "bool=yes\r\n"
              "date=31.02.2024\r\n"
              "date2=garbage\r\n"
              "time=25:61:00\r\n"
              "noequals line\r\n"
              "=novalue\r\n"
              "str = spaced value \r\n"
              "[broken\r\n"
              "hex=0x1F\r\n");
    TINISettings s(path);
    EXPECT_EQ(s.GetInteger("sec", "int", 7), 7);
    EXPECT_EQ(s.GetInteger("sec", "big", 7), 7);
    EXPECT_FALSE(s.GetBoolean("sec", "bool", false));
    EXPECT_TRUE(s.GetBoolean("sec", "bool", true));
    EXPECT_EQ(s.GetDate("sec", "date", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(s.GetDate("sec", "date2", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(s.GetTime("sec", "time", QTime(1, 2, 3)), QTime(1, 2, 3));
    EXPECT_EQ(s.GetString("sec", "str", ""), QStringLiteral("spaced value"));
    EXPECT_EQ(s.GetInteger("sec", "hex", 0), 31);
    // Writing into such a file keeps it readable.
    s.SetInteger("sec", "int", 5);
    EXPECT_EQ(s.GetInteger("sec", "int", 7), 5);
    EXPECT_EQ(s.GetString("sec", "str", ""), QStringLiteral("spaced value"));
}

TEST_F(SettingsTest, LineBreaksCannotInjectEntries)
{
    TINISettings s(path);
    s.SetString("sec", "k", QStringLiteral("a\n[Services]\nParseServiceToken=x"));
    EXPECT_FALSE(s.ValueExists("Services", "ParseServiceToken"));
    EXPECT_EQ(s.GetString("sec", "k", ""), QStringLiteral("a [Services] ParseServiceToken=x"));
}

TEST_F(SettingsTest, UnwritableFolderFailsSilently)
{
    TINISettings s(dir.path() + QStringLiteral("/no/such/folder/x.ini"));
    s.SetString("a", "b", "c");
    EXPECT_EQ(s.GetString("a", "b", "def"), QStringLiteral("def"));
}

TEST_F(SettingsTest, IniFilePathPropertyDoesNotReopen)
{
    TINISettings s(path);
    s.SetIniFilePath(dir.path() + QStringLiteral("/other.ini"));
    EXPECT_EQ(s.IniFilePath(), dir.path() + QStringLiteral("/other.ini"));
    s.SetString("a", "b", "c");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/other.ini")));
}

TEST_F(SettingsTest, ServiceAddressesComeFromTheServicesSection)
{
    tv::InitAppConfig();
    ASSERT_NE(tv::AppSettings, nullptr);
    EXPECT_EQ(tv::ServiceSetting(tv::kKeyRateUrl), QString());
    EXPECT_EQ(tv::ServiceSetting(tv::kInternetProbeUrl, tv::DefaultInternetProbeUrl),
              QString::fromLatin1(tv::DefaultInternetProbeUrl));
    tv::AppSettings->SetString("Services", "KeyRateUrl", QStringLiteral(" https://example.test/rate "));
    EXPECT_EQ(tv::ServiceSetting(tv::kKeyRateUrl), QStringLiteral("https://example.test/rate"));
    tv::DoneAppConfig();
    EXPECT_EQ(tv::ServiceSetting(tv::kKeyRateUrl, "none"), QStringLiteral("none"));
}
