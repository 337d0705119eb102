// Calculation files without any window: value forms, the write protocol (complete file
// or nothing), reading and the excluded-periods table.

#include "services/APPCalcFile.h"
#include "services/CalcKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <functional>

#include <limits>
#include <map>

using namespace tv;

namespace {

// The kind GUID used for every write and check in this file except the extra-rows test.
const QString kGuid5 = QString::fromLatin1(CalcTypeGUIDs[5]);

std::string Std(const QString &path)
{
    // SQLiteCpp takes std::string paths; QFile::encodeName gives the local file-name encoding, so
    // Cyrillic names such as Расчет.tvx open the same file Qt sees.
    return QFile::encodeName(path).toStdString();
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened; the tests compare these bytes before
    // and after a failed save.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FolderEntries(const QString &dir)
{
    // Hidden entries are included, so a leftover temporary or journal file next to the calculation
    // file makes a folder comparison fail.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Rows of CALC_PARAMS in insertion order: name -> (is null, text).
struct TRow
{
    QString name;
    // Tells a NULL value from an empty text, since getText gives an empty string for both.
    bool isNull;
    QString value;
};

// Reads CALC_PARAMS straight through SQLite rather than TCalcFile::Read, so the tests see the
// stored order, NULLs and text forms as they are.
std::vector<TRow> RawParams(const QString &path)
{
    std::vector<TRow> rows;
    SQLite::Database db(Std(path), SQLite::OPEN_READONLY);
    // Ordering by rowid follows insertion order in these freshly written tables, which lets the
    // tests check that CALC_GUID comes first.
    SQLite::Statement q(db, "SELECT PARAM_NAME, PARAM_VALUE FROM CALC_PARAMS ORDER BY rowid");
    while (q.executeStep())
        rows.push_back({QString::fromUtf8(q.getColumn(0).getText()), q.getColumn(1).isNull(),
                        QString::fromUtf8(q.getColumn(1).getText())});
    return rows;
}

class CalcFileTest : public ::testing::Test
{
protected:
    // Every test writes only inside this temporary folder, which goes away with the fixture.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
};

} // namespace

// Each case gives a double, its expected text and the value that text decodes to; the text differs
// from the input where fifteen digits round it.
TEST(CalcFileValues, NumbersUseAPointAndAtMostFifteenDigits)
{
    const struct
    {
        double value;
        const char *text;
        double back;
    } cases[] = {
        {1500000, "1500000", 1500000},
        {7.5, "7.5", 7.5},
        {-12.25, "-12.25", -12.25},
        {0.1 + 0.2, "0.3", 0.3},
        {1.0 / 3.0, "0.333333333333333", 0.333333333333333},
        {123456789012345.0, "123456789012345", 123456789012345.0},
        {0.0, "0", 0},
        {-0.0, "0", 0},
        {1e20, "1e+20", 1e20},
        {0.00001, "1e-05", 0.00001},
    };
    // 0.1 + 0.2 is 0.30000000000000004 and becomes 0.3 at fifteen significant digits; -0.0 loses
    // its sign; 1e20 and 0.00001 show large and small magnitudes switching to exponent form.
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeCalcNumber(c.value), QLatin1String(c.text)) << c.value;
        const auto back = DecodeCalcNumber(QLatin1String(c.text));
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*back, c.back);
    }
    // NaN has no text form and encodes as a null string.
    EXPECT_TRUE(EncodeCalcNumber(std::numeric_limits<double>::quiet_NaN()).isNull());
    EXPECT_FALSE(DecodeCalcNumber(QStringLiteral("7,5")).has_value()); // never the user's comma
    EXPECT_FALSE(DecodeCalcNumber(QStringLiteral("abc")).has_value());
    // Empty text is no number either, so a NULL column never decodes to 0.
    EXPECT_FALSE(DecodeCalcNumber(QString()).has_value());
}

TEST(CalcFileValues, MoneyIsExactWithAPoint)
{
    EXPECT_EQ(EncodeCalcMoney(Money::fromRoubles(1500000)), QStringLiteral("1500000"));
    EXPECT_EQ(EncodeCalcMoney(Money::fromRaw(27505000)), QStringLiteral("2750.5"));
    EXPECT_EQ(EncodeCalcMoney(Money::fromRaw(18333315)), QStringLiteral("1833.3315"));
    EXPECT_EQ(EncodeCalcMoney(Money::fromRaw(-100)), QStringLiteral("-0.01"));
    // More than fifteen significant digits are rounded to fifteen.
    EXPECT_EQ(EncodeCalcMoney(Money::fromRaw(1234567890123456789LL)), QStringLiteral("123456789012346"));
    EXPECT_EQ(DecodeCalcMoney(QStringLiteral("2750.5")), Money::fromRaw(27505000));
    EXPECT_EQ(DecodeCalcMoney(QStringLiteral("1500000")), Money::fromRoubles(1500000));
    EXPECT_FALSE(DecodeCalcMoney(QStringLiteral("x")).has_value());
    // never rounded into an amount
    EXPECT_EQ(DecodeCalcMoney(QStringLiteral("99.9999")), Money::fromRaw(999999));
    // Six decimals exceed the four that Money holds, so the text is refused rather than rounded to
    // 100.
    EXPECT_FALSE(DecodeCalcMoney(QStringLiteral("99.999999")).has_value());
    // The comma form is refused even though a point there would still give too many decimals.
    EXPECT_FALSE(DecodeCalcMoney(QStringLiteral("100,00001")).has_value());
}

// Dates are written as dd.MM.yyyy with leading zeros but also read without them; a day that does
// not exist, such as 31 February, and the ISO form are refused.
TEST(CalcFileValues, DatesFlagsAndPositions)
{
    EXPECT_EQ(EncodeCalcDate(QDate(2022, 1, 12)), QStringLiteral("12.01.2022"));
    // An invalid QDate has no text and encodes as a null string.
    EXPECT_TRUE(EncodeCalcDate(QDate()).isNull());
    EXPECT_EQ(DecodeCalcDate(QStringLiteral("12.01.2022")), QDate(2022, 1, 12));
    EXPECT_EQ(DecodeCalcDate(QStringLiteral("3.4.2020")), QDate(2020, 4, 3));
    EXPECT_FALSE(DecodeCalcDate(QStringLiteral("31.02.2022")).has_value());
    EXPECT_FALSE(DecodeCalcDate(QStringLiteral("2022-01-12")).has_value());

    EXPECT_EQ(EncodeCalcFlag(true), QStringLiteral("1"));
    EXPECT_EQ(EncodeCalcFlag(false), QStringLiteral("0"));
    EXPECT_EQ(DecodeCalcFlag(QStringLiteral("1")), true);
    EXPECT_EQ(DecodeCalcFlag(QStringLiteral("0")), false);
    // Flags accept only 1 and 0; any other text gives no value, so a reader's default applies.
    EXPECT_FALSE(DecodeCalcFlag(QStringLiteral("yes")).has_value());

    EXPECT_EQ(EncodeCalcInt(2), QStringLiteral("2"));
    EXPECT_EQ(DecodeCalcInt(QStringLiteral("2")), 2);
    // A text with a fraction is no int, not a truncated 2.
    EXPECT_FALSE(DecodeCalcInt(QStringLiteral("2.5")).has_value());
}

// Writes one parameter of every form, plus quotes, a line break, an SQL-like text and both kinds
// of empty text, then checks the stored rows and reads them back.
TEST_F(CalcFileTest, EveryValueFormSurvivesARoundTrip)
{
    const QString periods = QStringLiteral("{\"FDBS\":{\"Version\":15}}");
    TCalcParams p;
    p.AddText(QStringLiteral("CALC_PAYER"), QStringLiteral("О'Брайен Патрик \"младший\""));
    p.AddText(QStringLiteral("CALC_ADDRESS"), QStringLiteral("г. Москва, ул. Ленина, д. 1; кв. 2\nвторая строка"));
    p.AddText(QStringLiteral("CALC_INJECT"), QStringLiteral("x'); DELETE FROM CALC_PARAMS; --"));
    p.AddText(QStringLiteral("CALC_EMPTY"), QString());
    p.AddText(QStringLiteral("CALC_EMPTY2"), QStringLiteral(""));
    p.AddNumber(QStringLiteral("CALC_RATE"), 7.5);
    p.AddMoney(QStringLiteral("CALC_DGSUM"), Money::fromRaw(15000005000));
    p.AddInt(QStringLiteral("CALC_LAWSTATUS"), 1);
    p.AddDate(QStringLiteral("CALC_START"), QDate(2022, 1, 12));
    p.AddDate(QStringLiteral("CALC_NODATE"), QDate());
    p.AddFlag(QStringLiteral("CALC_ON"), true);
    p.AddFlag(QStringLiteral("CALC_OFF"), false);
    p.AddText(QStringLiteral("CALC_JSONPERIODS"), periods);
    const QByteArray doc = QByteArrayLiteral("{\\rtf1\\ansi \\u1044?\\u1086?\\u1082? \\'e4\\par}");

    // A Cyrillic file name exercises the path encoding in both Std and the writer.
    const QString path = Path(QStringLiteral("Расчет.tvx"));
    TCalcFile::Write(path, kGuid5, p, doc);

    // Stored as text (or NULL), the kind first.
    const auto rows = RawParams(path);
    // 13 added parameters plus the CALC_GUID row the writer adds itself make 14.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0].name, QStringLiteral("CALC_GUID"));
    EXPECT_EQ(rows[0].value, kGuid5);
    // The remaining checks go by name, so row order beyond the first row is not checked here.
    std::map<QString, TRow> byName;
    for (const TRow &r : rows)
        byName[r.name] = r;
    EXPECT_TRUE(byName[QStringLiteral("CALC_EMPTY")].isNull);
    // Both a null QString and an empty one are stored as NULL.
    EXPECT_TRUE(byName[QStringLiteral("CALC_EMPTY2")].isNull);
    EXPECT_TRUE(byName[QStringLiteral("CALC_NODATE")].isNull);
    // 15000005000 raw is 1500000.5000, written without its trailing zeros.
    EXPECT_EQ(byName[QStringLiteral("CALC_DGSUM")].value, QStringLiteral("1500000.5"));
    EXPECT_EQ(byName[QStringLiteral("CALC_RATE")].value, QStringLiteral("7.5"));
    EXPECT_EQ(byName[QStringLiteral("CALC_START")].value, QStringLiteral("12.01.2022"));
    EXPECT_EQ(byName[QStringLiteral("CALC_ON")].value, QStringLiteral("1"));
    EXPECT_EQ(byName[QStringLiteral("CALC_OFF")].value, QStringLiteral("0"));
    EXPECT_EQ(byName[QStringLiteral("CALC_LAWSTATUS")].value, QStringLiteral("1"));

    const TCalcFileContent c = TCalcFile::Read(path);
    ASSERT_TRUE(c.Guid.has_value());
    EXPECT_EQ(*c.Guid, kGuid5);
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_PAYER")), QStringLiteral("О'Брайен Патрик \"младший\""));
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_ADDRESS")),
              QStringLiteral("г. Москва, ул. Ленина, д. 1; кв. 2\nвторая строка"));
    // The SQL-like text reads back verbatim, and the 14 rows counted after the write show the
    // table lost nothing.
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_INJECT")), QStringLiteral("x'); DELETE FROM CALC_PARAMS; --"));
    // A NULL value reads as the given default, just like an absent key.
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_EMPTY"), QStringLiteral("по умолчанию")),
              QStringLiteral("по умолчанию"));
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_MISSING"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_DOUBLE_EQ(c.ReadNumber(QStringLiteral("CALC_RATE"), 0), 7.5);
    EXPECT_EQ(c.ReadMoney(QStringLiteral("CALC_DGSUM"), Money()), Money::fromRaw(15000005000));
    EXPECT_EQ(c.ReadInt(QStringLiteral("CALC_LAWSTATUS"), 0), 1);
    EXPECT_EQ(c.ReadDate(QStringLiteral("CALC_START"), QDate()), QDate(2022, 1, 12));
    // CALC_NODATE is NULL, so the default date comes back.
    EXPECT_EQ(c.ReadDate(QStringLiteral("CALC_NODATE"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_TRUE(c.ReadFlag(QStringLiteral("CALC_ON"), false));
    EXPECT_FALSE(c.ReadFlag(QStringLiteral("CALC_OFF"), true));
    EXPECT_EQ(c.ReadFileParam(QStringLiteral("CALC_JSONPERIODS")), periods);
    // Values of the wrong form fall back to the default.
    EXPECT_DOUBLE_EQ(c.ReadNumber(QStringLiteral("CALC_PAYER"), 3), 3);
    EXPECT_TRUE(c.ReadFlag(QStringLiteral("CALC_PAYER"), true));
    ASSERT_TRUE(c.PreviewContent.has_value());
    EXPECT_EQ(*c.PreviewContent, doc);
}

// Writes empty parameters and no document, then inspects the database directly: table order, page
// size, encoding and the empty tables.
TEST_F(CalcFileTest, TheFileHasTheCalculationSchema)
{
    const QString path = Path(QStringLiteral("a.tvx"));
    TCalcFile::Write(path, kGuid5, {});
    SQLite::Database db(Std(path), SQLite::OPEN_READONLY);
    std::vector<std::string> tables;
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
    while (q.executeStep())
        tables.push_back(q.getColumn(0).getString());
    EXPECT_EQ(tables, (std::vector<std::string>{"CALC_OPERATION_PURPOSE", "CALC_PREVIEW_DATA", "CALC_OBJECT",
                                                "CALC_OPERATIONS", "CALC_PARAMS"}));
    EXPECT_EQ(db.execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(db.execAndGet("PRAGMA encoding").getString(), "UTF-8");
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CALC_PREVIEW_DATA").getInt(), 0); // no document given
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CALC_OBJECT").getInt(), 0);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CALC_OPERATIONS").getInt(), 0);
    // The operations' defaults.
    const std::string ddl = db.execAndGet("SELECT sql FROM sqlite_master WHERE name='CALC_OPERATIONS'").getString();
    EXPECT_NE(ddl.find("DK INTEGER DEFAULT 1"), std::string::npos);
    EXPECT_NE(ddl.find("SRVC_TYPE INTEGER DEFAULT 0"), std::string::npos);
}

// The second write replaces the file instead of merging into it, so CALC_OLD from the first write
// must be gone.
TEST_F(CalcFileTest, ASecondSaveStartsAfreshWithOneRowPerKey)
{
    const QString path = Path(QStringLiteral("twice.tvx"));
    TCalcParams first;
    first.AddText(QStringLiteral("CALC_A"), QStringLiteral("один"));
    first.AddText(QStringLiteral("CALC_OLD"), QStringLiteral("старый"));
    TCalcFile::Write(path, kGuid5, first, QByteArray("{\\rtf1 first}"));

    TCalcParams second;
    second.AddText(QStringLiteral("CALC_A"), QStringLiteral("два"));
    second.AddText(QStringLiteral("CALC_B"), QStringLiteral("x"));
    second.AddText(QStringLiteral("CALC_B"), QStringLiteral("y")); // the upsert keeps the last
    // A CALC_GUID among the parameters does not override the kind argument: the first row keeps
    // kGuid5 and no fourth row appears.
    second.AddText(QStringLiteral("CALC_GUID"), QStringLiteral("{forged}"));
    TCalcFile::Write(path, kGuid5, second, QByteArray("{\\rtf1 second}"));

    const auto rows = RawParams(path);
    // Three rows: CALC_GUID, CALC_A and a single CALC_B.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, QStringLiteral("CALC_GUID"));
    EXPECT_EQ(rows[0].value, kGuid5);
    EXPECT_EQ(rows[1].name, QStringLiteral("CALC_A"));
    EXPECT_EQ(rows[1].value, QStringLiteral("два"));
    EXPECT_EQ(rows[2].name, QStringLiteral("CALC_B"));
    EXPECT_EQ(rows[2].value, QStringLiteral("y"));
    SQLite::Database db(Std(path), SQLite::OPEN_READONLY);
    // One preview row, holding the second document.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CALC_PREVIEW_DATA").getInt(), 1);
    EXPECT_EQ(TCalcFile::Read(path).PreviewContent, QByteArray("{\\rtf1 second}"));
    // No temporary file is left beside the saved one.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("twice.tvx")});
}

// Saves once, then makes a second save fail in two ways, checking the first file's bytes and the
// folder after each.
TEST_F(CalcFileTest, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile)
{
    const QString path = Path(QStringLiteral("keep.tvx"));
    TCalcParams p;
    p.AddText(QStringLiteral("CALC_A"), QStringLiteral("исходный"));
    TCalcFile::Write(path, kGuid5, p, QByteArray("{\\rtf1 doc}"));
    const QByteArray before = Bytes(path);
    ASSERT_FALSE(before.isEmpty());

    // Failing in the middle of the write (after the parameters, before the document).
    TCalcParams changed;
    changed.AddText(QStringLiteral("CALC_A"), QStringLiteral("новый"));
    try {
        // The fifth argument runs inside the write, after the parameters and before the document;
        // an EAppError thrown there aborts the write and reaches the caller with its message
        // unchanged.
        TCalcFile::Write(path, kGuid5, changed, QByteArray("{\\rtf1 new}"),
                         [](SQLite::Database &) { throw EAppError(QStringLiteral("диск заполнен")); });
        FAIL() << "the write should fail";
    } catch (const EAppError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("диск заполнен"));
    }
    // The earlier file must be byte for byte the same and no temporary file may remain.
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("keep.tvx")});

    // A database error inside the write is reported with SQLite's text.
    EXPECT_THROW(TCalcFile::Write(path, kGuid5, changed, std::nullopt,
                                  [](SQLite::Database &db) { db.exec("INSERT INTO NO_SUCH_TABLE VALUES (1)"); }),
                 EAppError);
    // The SQLite exception from the missing table comes out as EAppError, and again the file is
    // untouched.
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("keep.tvx")});
}

// Four targets that must each fail: a parent that is a plain file, a parent folder that does not
// exist, the temporary folder itself and an empty path.
TEST_F(CalcFileTest, APathThatCannotBeWrittenFailsWithTheReason)
{
    // A "folder" that is a regular file, and a folder that does not exist.
    QFile plain(Path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("x");
    plain.close();
    for (const QString &target :
         {Path(QStringLiteral("plain/a.tvx")), Path(QStringLiteral("missing/a.tvx")), dir.path(), QString()}) {
        try {
            TCalcFile::Write(target, kGuid5, {});
            ADD_FAILURE() << target.toStdString();
        } catch (const EAppError &e) {
            // Only a non-empty reason is required, since its wording differs per target.
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // The failed writes leave the blocking file's contents and the folder as they were.
    EXPECT_EQ(Bytes(Path(QStringLiteral("plain"))), QByteArray("x"));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("plain")});
}

// Removes every write permission from a saved file; the next save must refuse it and keep the old
// bytes.
TEST_F(CalcFileTest, AReadOnlyFileIsNotReplaced)
{
    const QString path = Path(QStringLiteral("locked.tvx"));
    TCalcParams p;
    p.AddText(QStringLiteral("CALC_A"), QStringLiteral("старое"));
    TCalcFile::Write(path, kGuid5, p);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = Bytes(path);
    TCalcParams q;
    q.AddText(QStringLiteral("CALC_A"), QStringLiteral("новое"));
    try {
        TCalcFile::Write(path, kGuid5, q);
        FAIL() << "a read-only file was replaced";
    } catch (const EAppError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("только для чтения")));
    }
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("locked.tvx")});
    // Writable again: the new file keeps the old one's rights.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Once the file is writable again the save succeeds, and the new file takes the old file's
    // permissions.
    TCalcFile::Write(path, kGuid5, q);
    EXPECT_EQ(TCalcFile::Read(path).ReadFileParam(QStringLiteral("CALC_A")), QStringLiteral("новое"));
    // With rights set to ReadOwner, WriteOwner and ReadGroup, masking by ReadOther, WriteOwner and
    // ReadGroup must leave WriteOwner and ReadGroup, so no ReadOther was added.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOwner | QFile::ReadGroup),
              QFile::WriteOwner | QFile::ReadGroup);
}

// Writing through a symbolic link must update the file it points to and leave the link in place
// rather than turning it into a regular file.
TEST_F(CalcFileTest, SavingOverALinkReplacesTheLinkedFile)
{
    const QString real = Path(QStringLiteral("real.tvx"));
    const QString link = Path(QStringLiteral("link.tvx"));
    TCalcFile::Write(real, kGuid5, {});
    ASSERT_TRUE(QFile::link(real, link));
    TCalcParams p;
    p.AddText(QStringLiteral("CALC_A"), QStringLiteral("через ссылку"));
    TCalcFile::Write(link, kGuid5, p);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TCalcFile::Read(real).ReadFileParam(QStringLiteral("CALC_A")), QStringLiteral("через ссылку"));
}

TEST_F(CalcFileTest, ReadingRefusesWhatIsNoCalculationFile)
{
    // A missing file, an empty path and a folder each fail with EAppError, and reading never
    // creates the missing file.
    EXPECT_THROW(TCalcFile::Read(Path(QStringLiteral("none.tvx"))), EAppError);
    EXPECT_THROW(TCalcFile::Read(QString()), EAppError);
    EXPECT_THROW(TCalcFile::Read(dir.path()), EAppError);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.tvx")))); // never created by reading

    const QString text = Path(QStringLiteral("text.tvx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, just some text long enough to have a header........");
    f.close();
    const QByteArray before = Bytes(text);
    // The user reads why in Russian, never SQLite's own English text.
    const auto message = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const EAppError &e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    // A file that is no SQLite database gets the longer message that also mentions damage, from
    // both Read and ReadGuid.
    EXPECT_EQ(message([&] { TCalcFile::Read(text); }), QStringLiteral("Файл не является файлом расчета или поврежден"));
    EXPECT_EQ(message([&] { TCalcFile::ReadGuid(text); }),
              QStringLiteral("Файл не является файлом расчета или поврежден"));
    // The rejected file is not rewritten by the failed attempts.
    EXPECT_EQ(Bytes(text), before);

    // An SQLite file without the parameters table.
    const QString other = Path(QStringLiteral("other.tvx"));
    {
        SQLite::Database db(Std(other), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE T (A TEXT)");
    }
    // A valid SQLite file lacking CALC_PARAMS gets the shorter message, without the damage clause.
    EXPECT_EQ(message([&] { TCalcFile::Read(other); }), QStringLiteral("Файл не является файлом расчета"));
    EXPECT_EQ(message([&] { TCalcFile::ReadGuid(other); }), QStringLiteral("Файл не является файлом расчета"));
}

// A file with the calculation schema but no usable CALC_GUID row reads without error and reports
// no kind.
TEST_F(CalcFileTest, AFileWithoutItsKindHasNoGuid)
{
    const QString path = Path(QStringLiteral("nokind.tvx"));
    {
        SQLite::Database db(Std(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // SchemaScript creates the same tables the writer does, so only the missing CALC_GUID row
        // sets this file apart.
        db.exec(TCalcFile::SchemaScript().constData());
        db.exec("INSERT INTO CALC_PARAMS VALUES ('CALC_A', 'x')");
    }
    EXPECT_FALSE(TCalcFile::Read(path).Guid.has_value());
    EXPECT_FALSE(TCalcFile::ReadGuid(path).has_value());
    {
        SQLite::Database db(Std(path), SQLite::OPEN_READWRITE);
        // A CALC_GUID row whose value is NULL also counts as no kind.
        db.exec("INSERT INTO CALC_PARAMS VALUES ('CALC_GUID', NULL)");
    }
    EXPECT_FALSE(TCalcFile::Read(path).Guid.has_value());
}

// Read and ReadGuid must leave the file alone: same bytes, same modification time, and no journal
// or lock file in the folder.
TEST_F(CalcFileTest, ReadingLeavesTheFileUntouched)
{
    const QString path = Path(QStringLiteral("ro.tvx"));
    TCalcParams p;
    p.AddText(QStringLiteral("CALC_A"), QStringLiteral("a"));
    TCalcFile::Write(path, kGuid5, p, QByteArray("{\\rtf1 d}"));
    const QByteArray before = Bytes(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    TCalcFile::Read(path);
    TCalcFile::ReadGuid(path);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("ro.tvx")});
}

TEST_F(CalcFileTest, ExtraRowsAreWrittenInTheSaveAndReadWhileTheFileIsOpen)
{
    const QString path = Path(QStringLiteral("hc.tvx"));
    // Kind [4] with a write hook that inserts an object and an operation, later joined by a read
    // hook while the file is open.
    TCalcFile::Write(path, QString::fromLatin1(CalcTypeGUIDs[4]), {}, QByteArray(), [](SQLite::Database &db) {
        SQLite::Statement obj(db, "INSERT INTO CALC_OBJECT (GUID, OBJECT_NAME, OBJECT_ADDRESS) VALUES (?, ?, ?)");
        obj.bind(1, "{1}");
        obj.bind(2, "Квартира 5");
        obj.bind(3, "ул. О'Коннора");
        obj.exec();
        // DK and SRVC_TYPE are left out of the insert, so the table defaults supply them.
        SQLite::Statement op(db, "INSERT INTO CALC_OPERATIONS (GUID, OPERATION_DATE, AMOUNT, CALC_OBJECT_GUID) "
                                 "VALUES ('{2}', '01.02.2023', 1500.5, '{1}')");
        op.exec();
    });
    QStringList seen;
    TCalcFile::Read(path, [&seen](SQLite::Database &db) {
        SQLite::Statement q(db, "SELECT o.OBJECT_ADDRESS, p.OPERATION_DATE, p.DK, p.SRVC_TYPE FROM CALC_OPERATIONS p "
                                "JOIN CALC_OBJECT o ON o.GUID = p.CALC_OBJECT_GUID");
        while (q.executeStep())
            seen << QString::fromUtf8(q.getColumn(0).getText()) << QString::fromUtf8(q.getColumn(1).getText())
                 << QString::number(q.getColumn(2).getInt()) << QString::number(q.getColumn(3).getInt());
    });
    // The address and the date, then DK 1 and SRVC_TYPE 0 from the defaults.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ул. О'Коннора"), QStringLiteral("01.02.2023"), QStringLiteral("1"),
                                 QStringLiteral("0")}));
    // A file of another kind never reaches the extra reader.
    bool ran = false;
    // When the third argument names another kind, Read returns without running the hook and
    // without throwing; with the file's own kind the hook runs.
    TCalcFile::Read(
        path, [&ran](SQLite::Database &) { ran = true; }, QString::fromLatin1(CalcTypeGUIDs[1]));
    EXPECT_FALSE(ran);
    TCalcFile::Read(
        path, [&ran](SQLite::Database &) { ran = true; }, QString::fromLatin1(CalcTypeGUIDs[4]));
    EXPECT_TRUE(ran);
}
