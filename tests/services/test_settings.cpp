#include "../common/FileSizeLimit.h"
#include "services/APPConfig.h"
#include "services/INISettings.h"
#include "services/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <QThread>

#include <functional>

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
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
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

// A file that cannot be written is told with the reason, once until a write succeeds
// again. The places fail for root too (no permission bits involved).
TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReportedWithTheReason)
{
    QStringList reported;
    const TErrorReporter previous = SetErrorReporter([&](const QString &text) { reported << text; });
    QFile plain(dir.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir().mkpath(path)); // the settings file's name taken by a folder
    struct TCase
    {
        const char *name;
        QString file;
    };
    const TCase cases[] = {
        {"missing folder", dir.path() + QStringLiteral("/no/such/folder/x.ini")},
        {"folder that is a regular file", dir.path() + QStringLiteral("/plain/x.ini")},
        {"the file's name is a folder", path},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        TINISettings s(c.file);
        EXPECT_FALSE(s.SetString("a", "b", "c"));
        EXPECT_EQ(s.GetString("a", "b", "def"), QStringLiteral("def"));
        ASSERT_EQ(reported.size(), 1);
        const QString start = QStringLiteral("Не удалось сохранить настройки программы в файл %1: ").arg(c.file);
        EXPECT_TRUE(reported[0].startsWith(start)) << reported[0].toStdString();
        EXPECT_GT(reported[0].size(), start.size()) << "no reason given";
        // The next writes fail too, without a box each.
        EXPECT_FALSE(s.SetInteger("a", "n", 1));
        EXPECT_FALSE(s.SetBoolean("a", "f", true));
        EXPECT_EQ(reported.size(), 1);
    }
    // Once writable the file is written, and a later failure is told again.
    TINISettings s(path);
    EXPECT_FALSE(s.SetString("a", "b", "c"));
    ASSERT_TRUE(QDir(path).removeRecursively());
    reported.clear();
    EXPECT_TRUE(s.SetString("a", "b", "c"));
    EXPECT_EQ(s.GetString("a", "b", "def"), QStringLiteral("c"));
    EXPECT_TRUE(reported.isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(s.SetString("a", "b", "d"));
    EXPECT_EQ(reported.size(), 1);
    SetErrorReporter(previous);
}

// A settings file that is there but cannot be read is never replaced by a write of one
// key (the service addresses and the token in it would be gone): the write fails, says why
// once, and the file stays byte for byte; reads give the defaults meanwhile. Every reason
// here fails for root too.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    QStringList reported;
    const TErrorReporter previous = SetErrorReporter([&](const QString &text) { reported << text; });
    const QByteArray kept = "[Services]\nParseServiceUrl=https://parse.example/\nParseServiceToken=secret\n";
    const QString gone = dir.path() + QStringLiteral("/unmounted/TarventoRidazu.ini");
    struct TCase
    {
        const char *name;
        std::function<void()> make;
        QString reason;
    };
    const TCase cases[] = {
        {"larger than 16 MiB",
         [&] {
             WriteFile(kept);
             ASSERT_TRUE(QFile::resize(path, 16 * 1024 * 1024 + 1));
         },
         QStringLiteral("файл слишком велик (больше 16777216 байт)")},
        {"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("не является обычным файлом")},
        {"a link to a drive not mounted", [&] { ASSERT_TRUE(QFile::link(gone, path)); },
         QStringLiteral("Файл или каталог не существует")},
        {"a link to itself", [&] { ASSERT_TRUE(QFile::link(path, path)); },
         QStringLiteral("Слишком много уровней символических ссылок")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QFileInfo was(path);
        // (a FIFO is never opened here: that would wait for a writer)
        const QByteArray before = was.isFile() ? ReadFile() : QByteArray();
        reported.clear();

        TINISettings s(path);
        EXPECT_EQ(s.GetString("Services", "ParseServiceToken", "default"), QStringLiteral("default"));
        EXPECT_FALSE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/Расчеты/")));
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported[0].toStdString(),
                  QStringLiteral("Не удалось сохранить настройки программы в файл %1: файл не прочитан — %2. Он "
                                 "оставлен без изменений, программа работает с настройками по умолчанию")
                      .arg(path, c.reason)
                      .toStdString());
        // Later writes fail without a box each.
        EXPECT_FALSE(s.SetInteger("formMain", "n", 1));
        EXPECT_EQ(reported.size(), 1);

        const QFileInfo now(path);
        EXPECT_EQ(now.isSymLink(), was.isSymLink());
        EXPECT_EQ(now.isFile(), was.isFile());
        EXPECT_EQ(now.size(), was.size());
        if (was.isFile()) {
            EXPECT_TRUE(ReadFile() == before) << "the file was changed";
        }
        EXPECT_FALSE(QFileInfo::exists(gone));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("TarventoRidazu.ini")});
        ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    }
    // The oversize file cut back to its settings: read and written again, its keys kept.
    WriteFile(kept);
    TINISettings s(path);
    EXPECT_TRUE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/")));
    EXPECT_EQ(s.GetString("Services", "ParseServiceToken", QString()), QStringLiteral("secret"));
    SetErrorReporter(previous);
}

// Opening the new file works but its content cannot be written in full (the file size
// limit of the process, which binds root too, as a full disk would): the write reports
// failure with the reason and the old file stays as it was, never cut short.
TEST_F(SettingsTest, AWriteThatCannotBeCommittedFailsAndKeepsTheFile)
{
    QStringList reported;
    const TErrorReporter previous = SetErrorReporter([&](const QString &text) { reported << text; });
    WriteFile("[Services]\nParseServiceToken=secret\n");
    const QByteArray before = ReadFile();

    TINISettings s(path);
    bool written = true;
    {
        const tvtest::TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        written = s.SetString("sec", "long", QString(4000, QLatin1Char('x')));
    }

    EXPECT_FALSE(written);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].toStdString(), QStringLiteral("Не удалось сохранить настройки программы в файл %1: файл "
                                                        "записан не полностью: Превышен допустимый размер файла")
                                             .arg(path)
                                             .toStdString());
    EXPECT_EQ(ReadFile(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("TarventoRidazu.ini")});
    SetErrorReporter(previous);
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

// A settings file is read in its own encoding and a write never loses its Cyrillic values:
// a file in the Windows code page stays in it while every value fits, and turns into
// UTF-8 (read back as such) only for a value the code page cannot hold.
TEST_F(SettingsTest, FileIsReadAndKeptInItsOwnEncoding)
{
    const QString folder = QStringLiteral("C:\\Документы\\Расчеты\\");
    const QString name = QStringLiteral("Ёлкин «Щит» №5");
    // "[formMain]\nLastOpenFolder=C:\Документы\Расчеты\\nOwner=Ёлкин «Щит» №5\n" in Windows-1251.
    const QByteArray cp1251 = QByteArray("[formMain]\r\nLastOpenFolder=C:\\") +
                              QByteArray("\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB") + "\\" +
                              QByteArray("\xD0\xE0\xF1\xF7\xE5\xF2\xFB") +
                              "\\\r\nOwner=" + QByteArray("\xA8\xEB\xEA\xE8\xED \xAB\xD9\xE8\xF2\xBB \xB9") + "5\r\n";
    const QString text16 = QStringLiteral("[formMain]\r\nLastOpenFolder=") + folder + QStringLiteral("\r\nOwner=") +
                           name + QStringLiteral("\r\n");
    struct Row
    {
        const char *what;
        QByteArray bytes;
        QByteArray bomAfterWrite; // what the file starts with after a write
    };
    const Row rows[] = {
        {"Windows-1251", cp1251, QByteArray()},
        {"UTF-8",
         (QStringLiteral("[formMain]\nLastOpenFolder=") + folder + QStringLiteral("\nOwner=") + name + '\n').toUtf8(),
         QByteArray()},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF" +
             (QStringLiteral("[formMain]\nLastOpenFolder=") + folder + QStringLiteral("\nOwner=") + name + '\n')
                 .toUtf8(),
         "\xEF\xBB\xBF"},
        {"UTF-16 with a mark",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text16.utf16()), text16.size() * 2),
         "\xFF\xFE"},
        {"UTF-16 big-endian with a mark",
         "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text16)), "\xFE\xFF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(row.bytes);
        TINISettings s(path);
        EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", QString()), folder);
        EXPECT_EQ(s.GetString("formMain", "Owner", QString()), name);

        s.SetString("frameCalc_Gsp", "LastSavePath", QStringLiteral("C:\\Госпошлина\\"));
        EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", QString()), folder);
        EXPECT_EQ(s.GetString("formMain", "Owner", QString()), name);
        EXPECT_EQ(s.GetString("frameCalc_Gsp", "LastSavePath", QString()), QStringLiteral("C:\\Госпошлина\\"));
        const QByteArray after = ReadFile();
        EXPECT_FALSE(after.contains("\xEF\xBF\xBD")); // no replacement character
        EXPECT_TRUE(after.startsWith(row.bomAfterWrite));
        // Read back in the same encoding by another reader.
        EXPECT_EQ(TINISettings(path).GetString("formMain", "Owner", QString()), name);
        if (row.bytes == cp1251) {
            EXPECT_TRUE(
                after.contains("\xC3\xEE\xF1\xEF\xEE\xF8\xEB\xE8\xED\xE0")); // "Госпошлина", still one byte a letter
        }
    }

    // A value outside the code page: the whole file becomes UTF-8, every value intact.
    WriteFile(cp1251);
    TINISettings s(path);
    s.SetString("formMain", "Greek", QStringLiteral("Ωμέγα"));
    EXPECT_EQ(s.GetString("formMain", "Greek", QString()), QStringLiteral("Ωμέγα"));
    EXPECT_EQ(s.GetString("formMain", "Owner", QString()), name);
    EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", QString()), folder);
    EXPECT_TRUE(ReadFile().contains(name.toUtf8()));
}

// A file that is not valid in the encoding its byte-order mark names cannot be read: its
// values would come back with U+FFFD, or without a byte, from the next write. It gives the
// defaults, is never written, and says why once, whatever is read and written meanwhile.
TEST_F(SettingsTest, AFileNotInTheEncodingItsMarkNamesIsNeverWritten)
{
    QStringList reported;
    const TErrorReporter previous = SetErrorReporter([&](const QString &text) { reported << text; });
    // «Name=Петров И.И.» saved by another editor in Windows-1251 after a UTF-8 mark.
    const QByteArray cp1251Name = "Name=\xCF\xE5\xF2\xF0\xEE\xE2 \xC8.\xC8.\r\n";
    const QString text16 = QStringLiteral("[Services]\r\nParseServiceToken=secret\r\n[Owner]\r\nName=Петров И.И.\r\n");
    const QByteArray le = "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text16));
    const QByteArray be = "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text16));
    struct TCase
    {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    const QString oddBytes = QStringLiteral("файл начинается с метки кодировки UTF-16, но число байт в нем нечетное: "
                                            "последний байт не является частью текста в этой кодировке");
    const TCase cases[] = {
        {"Windows-1251 after a UTF-8 mark",
         "\xEF\xBB\xBF[Services]\r\nParseServiceToken=secret\r\n[Owner]\r\n" + cp1251Name,
         QStringLiteral("файл начинается с метки кодировки UTF-8, но его 56-й байт не является частью текста в этой "
                        "кодировке")},
        {"UTF-16 with a stray last byte", le + 'x', oddBytes},
        {"UTF-16 big-endian with a stray last byte", be + 'x', oddBytes},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        reported.clear();
        {
            TINISettings s(path);
            EXPECT_EQ(s.GetString("Owner", "Name", "def"), QStringLiteral("def"));
            EXPECT_EQ(s.GetString("Services", "ParseServiceToken", "def"), QStringLiteral("def"));
            EXPECT_FALSE(s.SetString("frameCalc_DailyFine", "LastSavePath", QStringLiteral("/home/user/Расчеты/")));
            EXPECT_FALSE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/")));
            EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", "def"), QStringLiteral("def"));
        }
        EXPECT_EQ(ReadFile(), c.bytes) << "the file was changed";
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported[0].toStdString(),
                  QStringLiteral("Не удалось сохранить настройки программы в файл %1: файл не прочитан — %2. Он "
                                 "оставлен без изменений, программа работает с настройками по умолчанию")
                      .arg(path, c.reason)
                      .toStdString());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("TarventoRidazu.ini")});
    }
    // The same file in UTF-8, as the mark says, is read and written.
    WriteFile("\xEF\xBB\xBF[Owner]\r\nName=" + QStringLiteral("Петров И.И.").toUtf8() + "\r\n");
    TINISettings s(path);
    EXPECT_EQ(s.GetString("Owner", "Name", "def"), QStringLiteral("Петров И.И."));
    EXPECT_TRUE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/")));
    EXPECT_TRUE(ReadFile().startsWith("\xEF\xBB\xBF"));
    SetErrorReporter(previous);
}

// The file is read once, and again only when it changed: by another program in place
// (same size), by one that puts another file in its place, or when it changed right as it
// was read. The program's own write needs no read. Large files make every read costly.
TEST_F(SettingsTest, TheFileIsReadOncePerChange)
{
    // Just below the largest file read, the key the program wants at its end.
    QByteArray big = "[Padding]\n";
    while (big.size() < kMaxSettingsBytes - 200)
        big += "Key" + QByteArray::number(big.size()) + '=' + QByteArray(100, 'x') + '\n';
    big += "[Services]\nKeyRateUrl=https://one.example/\n";
    WriteFile(big);
    // Older than the tick of the clock that stamps file times.
    const auto settle = [] { QThread::msleep(120); };
    settle();

    TINISettings s(path);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://one.example/"));
        EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", "def"), QStringLiteral("def"));
        EXPECT_EQ(s.GetInteger("Padding", "Key10", 7), 7);
    }
    EXPECT_EQ(s.FileReads(), 1);

    // Its own write: what it wrote is what it reads.
    EXPECT_TRUE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/")));
    EXPECT_TRUE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/Расчеты/")));
    EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", "def"), QStringLiteral("/home/user/Расчеты/"));
    EXPECT_EQ(s.FileReads(), 1);
    settle();

    // Another program changes a value in place, the size staying the same.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        const qsizetype at = all.indexOf("https://one.example/");
        ASSERT_GE(at, 0);
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write("https://two.example/"), 20);
    }
    settle();
    EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://two.example/"));
    EXPECT_EQ(s.GetString("formMain", "LastOpenFolder", "def"), QStringLiteral("/home/user/Расчеты/"));
    EXPECT_EQ(s.FileReads(), 2);

    // Another file put in its place, its times and size those of the old one.
    {
        const QString other = dir.path() + QStringLiteral("/other.ini");
        QFile::remove(other);
        ASSERT_TRUE(QFile::copy(path, other));
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        ASSERT_TRUE(f.seek(all.indexOf("https://two.example/")));
        ASSERT_EQ(f.write("https://new.example/"), 20);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime));
        f.close();
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    }
    settle();
    EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://new.example/"));
    EXPECT_EQ(s.FileReads(), 3);

    // Changed as it was read: read again until its times are older than the read.
    WriteFile("[Services]\nKeyRateUrl=https://small.example/\n");
    EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://small.example/"));
    settle();
    EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://small.example/"));
    const qint64 reads = s.FileReads();
    EXPECT_EQ(reads, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.GetString("Services", "KeyRateUrl", QString()), QStringLiteral("https://small.example/"));
    EXPECT_EQ(s.FileReads(), reads);
}

// A file that cannot be read is not read again either until it changes.
TEST_F(SettingsTest, AFileThatCannotBeReadIsReadOncePerChange)
{
    QStringList reported;
    const TErrorReporter previous = SetErrorReporter([&](const QString &text) { reported << text; });
    QByteArray bad = "\xEF\xBB\xBF[Owner]\nName=\xCF\xE5\xF2\xF0\xEE\xE2\n[Padding]\n";
    while (bad.size() < kMaxSettingsBytes - 200)
        bad += "Key" + QByteArray::number(bad.size()) + '=' + QByteArray(100, 'x') + '\n';
    WriteFile(bad);
    QThread::msleep(120);
    TINISettings s(path);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.GetString("Owner", "Name", "def"), QStringLiteral("def"));
        EXPECT_FALSE(s.SetString("formMain", "LastOpenFolder", QStringLiteral("/home/user/")));
    }
    EXPECT_EQ(s.FileReads(), 1);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(ReadFile(), bad);
    SetErrorReporter(previous);
}
