// Files in the user's folders that are not what they claim: a FIFO (reading it would
// wait for a writer for ever) or a link to a device (reading it would fill memory).
// Only regular files of bounded size are read.

#include "services/FILEHelper.h"
#include "services/INISettings.h"

#include "../common/FileSizeLimit.h"
#include "../common/PeakMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tv;

namespace {

class SpecialFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // What each kind of entry is made as; the name stands for the file the program reads.
    QString Make(const QString &kind, const QString &name)
    {
        const QString path = Path(name);
        if (kind == QLatin1String("fifo")) {
            EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            EXPECT_TRUE(QDir().mkpath(path));
        } else {
            QFile f(path + (kind == QLatin1String("link") ? QStringLiteral(".target") : QString()));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kind == QLatin1String("big") ? QByteArray(2000, 'x') : QByteArray("[Main]\nKey=Value\n"));
            f.close();
            if (kind == QLatin1String("link")) {
                EXPECT_TRUE(QFile::link(path + QStringLiteral(".target"), path));
            }
        }
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SpecialFilesTest, OnlyRegularFilesWithinTheBoundAreRead)
{
    struct TCase
    {
        const char *kind;
        bool read;
        const char *reason;
    };
    const TCase cases[] = {
        {"plain", true, ""},
        {"link", true, ""}, // a link to a regular file is that file
        {"fifo", false, "не является обычным файлом"},
        {"zero", false, "не является обычным файлом"},
        {"folder", false, "не является обычным файлом"},
        {"big", false, "файл слишком велик (больше 1000 байт)"},
        {"missing", false, "Файл или каталог не существует"}, // the system's reason, in Russian
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = c.kind == std::string("missing")
                                 ? Path(QStringLiteral("нет"))
                                 : Make(QString::fromLatin1(c.kind), QStringLiteral("файл"));
        QString error;
        std::optional<QByteArray> bytes;
        const std::int64_t growth = tvtest::PeakGrowthDuring([&] { bytes = ReadRegularFile(path, 1000, &error); });
        EXPECT_LT(growth, tvtest::kHostileFileMemoryBound);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, QByteArray("[Main]\nKey=Value\n"));
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.reason))) << error.toStdString();
        }
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".target"));
        QDir(path).removeRecursively();
    }
}

TEST_F(SpecialFilesTest, ASettingsFileThatIsAFifoOrADeviceGivesDefaults)
{
    for (const QString &kind : {QStringLiteral("fifo"), QStringLiteral("zero")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = Make(kind, kind + QStringLiteral(".ini"));
        QString value;
        const std::int64_t growth = tvtest::PeakGrowthDuring([&] {
            TINISettings s(path);
            value = s.GetString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("по умолчанию"));
        });
        std::printf("[ figures ] settings file as %s: memory grew by %lld KiB\n", kind.toUtf8().constData(),
                    static_cast<long long>(growth / 1024));
        EXPECT_EQ(value, QStringLiteral("по умолчанию"));
        EXPECT_LT(growth, tvtest::kHostileFileMemoryBound);
    }
}

// A copy made to be read: a file up to the bound is copied whole; a larger one, one that is
// no plain file, or one whose copy cannot be written fails with the reason in Russian and
// leaves no copy; a file already at the copy's place is never replaced.
TEST_F(SpecialFilesTest, CopiesAreBoundedAndSayWhyTheyFailed)
{
    const QByteArray bytes(1000, 'x');
    const QString plain = Path(QStringLiteral("файл"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString fifo = Make(QStringLiteral("fifo"), QStringLiteral("канал"));
    const QString taken = Path(QStringLiteral("занято"));
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("чужое");
    }
    struct TCase
    {
        const char *name;
        QString source, dest;
        qint64 bound;
        qint64 sizeLimit; // of the process's writes; 0: none
        QString reason;   // empty: copied
    };
    const TCase cases[] = {
        {"at the bound", plain, Path(QStringLiteral("копия1")), 1000, 0, QString()},
        {"one byte beyond", plain, Path(QStringLiteral("копия2")), 999, 0,
         plain + QStringLiteral(": файл больше 999 байт")},
        {"a FIFO", fifo, Path(QStringLiteral("копия3")), 1000, 0,
         fifo + QStringLiteral(": не является обычным файлом")},
        {"a missing file", Path(QStringLiteral("нет")), Path(QStringLiteral("копия4")), 1000, 0,
         Path(QStringLiteral("нет")) + QStringLiteral(": Файл или каталог не существует")},
        {"a file at the copy's place", plain, taken, 1000, 0,
         QStringLiteral("Не удалось создать файл %1: Файл уже существует").arg(taken)},
        {"a write beyond the file size limit", plain, Path(QStringLiteral("копия5")), 1000, 100,
         QStringLiteral("Не удалось записать файл %1: Превышен допустимый размер файла")
             .arg(Path(QStringLiteral("копия5")))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const bool wasThere = QFileInfo::exists(c.dest);
        QString why;
        {
            std::optional<tvtest::TFileSizeLimit> limit;
            if (c.sizeLimit > 0) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->Set());
            }
            why = CopyFileBounded(c.source, c.dest, c.bound);
        }
        EXPECT_EQ(why.toStdString(), c.reason.toStdString());
        if (c.reason.isEmpty()) {
            QFile f(c.dest);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        } else if (wasThere) {
            QFile f(c.dest);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("чужое"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(c.dest));
        }
    }
}

// Whatever the system answers, its reason reads in Russian: no English word inside a
// Russian message.
TEST(SystemErrorTextTest, EveryReasonIsInRussian)
{
    for (int err = 1; err < 134; ++err) {
        const QString text = SystemErrorText(err);
        SCOPED_TRACE(err);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
    }
}
