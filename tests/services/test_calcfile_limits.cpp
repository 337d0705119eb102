// The bounds of a calculation file: what the writer takes at its bounds reads back the
// same; one step beyond, the writer refuses it naming the key and leaves the previous
// file, and the reader refuses a file that holds it.

#include "services/APPCalcFile.h"
#include "services/CalcKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <functional>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// The kind GUID used for every file in these tests.
const QString kGuid1 = QString::fromLatin1(CalcTypeGUIDs[1]);

std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

// Texts of n UTF-16 units that cost the most: 3 bytes of UTF-8 each ("€"), 6 bytes as a
// JSON escape (Cyrillic), a pair of escapes for two units (characters beyond the BMP).
QString Euros(qsizetype n)
{
    return QString(n, QChar(0x20AC));
}
QString Cyrillic(qsizetype n)
{
    return QString(n, QChar(0x0416));
}
QString Emoji(qsizetype pairs)
{
    return QString::fromUtf8("\xF0\x9F\x98\x80").repeated(pairs);
}

std::string Dump(const nlohmann::ordered_json &j)
{
    return j.dump(-1, ' ', true);
}

// A list of exactly `bytes` bytes of JSON, its strings as long and as costly as allowed.
QString ListOfBytes(qsizetype bytes)
{
    // Two quotes and kMaxCalcTextChars six-byte escapes; at the 10 000 bound that is 2 + 60 000 =
    // 60 002 bytes.
    const std::string longest = Dump(Cyrillic(kMaxCalcTextChars).toStdString()); // 60 002 bytes
    std::string text = "[";
    auto add = [&](const std::string &item) { text += (text.size() > 1 ? "," : "") + item; };
    // Adds longest strings while, after the comma and the string, the closing bracket and three
    // more bytes still fit; those three keep room for a comma and a pair of quotes.
    while (qsizetype(text.size() + 1 + longest.size() + 1 + 3) <= bytes)
        add(longest);
    // Fills the rest with strings of 'a', each at most kMaxCalcTextChars long. For bytes = 10 the
    // room is 10 − 1 − 0 − 2 − 1 = 6, giving ["aaaaaa"], ten bytes.
    while (qsizetype(text.size()) + 1 + 2 + 1 < bytes) {
        const qsizetype room = bytes - qsizetype(text.size()) - (text.size() > 1 ? 1 : 0) - 2 - 1;
        add('"' + std::string(size_t(std::min(room, kMaxCalcTextChars)), 'a') + '"');
    }
    text += "]";
    // Every bound test relies on the exact size, so it is checked here.
    EXPECT_EQ(qsizetype(text.size()), bytes);
    return QString::fromStdString(text);
}

// A list of exactly n JSON values (the array counting as one).
QString ListOfValues(int n)
{
    // The array itself counts as one value, so n − 1 zeros make n values.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 1; i < n; ++i)
        list.push_back(0);
    return QString::fromStdString(Dump(list));
}

QString Nested(int depth)
{
    // depth opening brackets and as many closing ones give empty arrays nested depth levels deep.
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// A message with its numbers' non-breaking spaces as plain ones.
QString Plain(QString message)
{
    return message.replace(QChar(0x00A0), QLatin1Char(' '));
}

qint64 Utf8Bytes(const QString &s)
{
    // The bound on the whole parameter set counts UTF-8 bytes, so a € counts as 3.
    return s.toUtf8().size();
}

class CalcFileLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path() const { return dir.path() + QStringLiteral("/limits.tvx"); }
    QTemporaryDir dir;
};

} // namespace

// Writes a value at each bound at once, including a parameter set filled to exactly
// kMaxCalcParamsBytes and a document of exactly kMaxCalcDocumentBytes, and expects every value
// back unchanged.
TEST_F(CalcFileLimitsTest, ValuesAtEveryBoundAreWrittenAndReadBack)
{
    // A rate-cap list whose decrees are as long as a text may be, escaped as the frame writes it.
    nlohmann::ordered_json caps = nlohmann::ordered_json::array();
    // Both decrees sit at the text bound: 10 000 Cyrillic letters, and 5 000 emoji of two UTF-16
    // units each.
    for (const QString &decree : {Cyrillic(kMaxCalcTextChars), Emoji(kMaxCalcTextChars / 2)})
        caps.push_back(
            {{"start", "20220225"}, {"finish", "20230630"}, {"rate", "9.5"}, {"decree", decree.toStdString()}});

    TCalcParams p;
    p.AddText(QStringLiteral("CALC_EURO"), Euros(kMaxCalcTextChars));
    p.AddText(QStringLiteral("CALC_CYRILLIC"), Cyrillic(kMaxCalcTextChars));
    p.AddText(QStringLiteral("CALC_EMOJI"), Emoji(kMaxCalcTextChars / 2));
    p.AddList(QStringLiteral("CALC_RATECAPS"), QString::fromStdString(Dump(caps)));
    p.AddList(QStringLiteral("CALC_VALUES"), ListOfValues(int(kCalcListJsonLimits.maxValues)));
    p.AddList(QStringLiteral("CALC_DEEP"), Nested(int(kCalcListJsonLimits.maxDepth)));
    p.AddList(QStringLiteral("CALC_NONE"), QString()); // NULL, as any empty value
    // Seven lists of 4 194 304 bytes make 29 360 128 bytes; an eighth full one would leave no room
    // under 33 554 432 for the names and the kind.
    for (int i = 0; i < 7; ++i)
        p.AddList(QStringLiteral("CALC_LIST%1").arg(i), ListOfBytes(kMaxCalcListBytes));
    // The last list fills what is left of the bound of the whole.
    qint64 used = Utf8Bytes(QStringLiteral("CALC_GUID")) + Utf8Bytes(kGuid1);
    for (const TCalcParam &item : p.Items())
        used += Utf8Bytes(item.name) + Utf8Bytes(item.value);
    const QString lastKey = QStringLiteral("CALC_LAST");
    // Subtracting the last key's own bytes lets its value fill the bound exactly.
    const qint64 left = kMaxCalcParamsBytes - used - Utf8Bytes(lastKey);
    ASSERT_GT(left, 0);
    ASSERT_LE(left, kMaxCalcListBytes);
    p.AddList(lastKey, ListOfBytes(left));
    QByteArray document(kMaxCalcDocumentBytes, 'r');

    ASSERT_NO_THROW(TCalcFile::Write(Path(), kGuid1, p, document));
    const TCalcFileContent content = TCalcFile::Read(Path());
    ASSERT_EQ(content.Guid, kGuid1);
    // One more than were added: the CALC_GUID row.
    EXPECT_EQ(content.Params.size(), p.Items().size() + 1);
    for (const TCalcParam &item : p.Items())
        EXPECT_TRUE(content.ReadFileParam(item.name) == item.value) << Std(item.name);
    EXPECT_TRUE(content.PreviewContent == document);
}

// Each case first saves a valid file. A save past a bound must then fail with a message that names
// the key and ends with the not-saved notice, leaving the first file readable and alone in the
// folder.
TEST_F(CalcFileLimitsTest, ValuesBeyondTheBoundsAreRefusedNamingTheKey)
{
    struct TCase
    {
        const char *name;
        std::function<void(TCalcParams &, std::optional<QByteArray> &)> fill;
        QString says;
    };
    const TCase cases[] = {
        {"a text one character too long",
         [](TCalcParams &p, auto &) { p.AddText(QStringLiteral("CALC_DEVTITLE"), Cyrillic(kMaxCalcTextChars + 1)); },
         QStringLiteral("Значение «CALC_DEVTITLE» длиннее 10 000 знаков (его длина 10 001).")},
        {"a decree of a million characters in a list",
         [](TCalcParams &p, auto &) {
             nlohmann::ordered_json caps = nlohmann::ordered_json::array();
             // The dump is [{"decree":" (12 bytes), 6 000 000 bytes of escapes and "}] (3 bytes):
             // 6 000 015. The list-size message comes out, not the text-length one.
             caps.push_back({{"decree", Cyrillic(1'000'000).toStdString()}});
             p.AddList(QStringLiteral("CALC_RATECAPS"), QString::fromStdString(Dump(caps)));
         },
         QStringLiteral("Список «CALC_RATECAPS» больше 4 194 304 байт (его размер 6 000 015 байт).")},
        {"a list a byte too long",
         [](TCalcParams &p, auto &) {
             p.AddList(QStringLiteral("CALC_JSONPERIODS"), ListOfBytes(kMaxCalcListBytes + 1));
         },
         QStringLiteral("Список «CALC_JSONPERIODS» больше 4 194 304 байт (его размер 4 194 305 байт).")},
        {"a string in a list one character too long",
         [](TCalcParams &p, auto &) {
             // 5 000 emoji are 10 000 units, and the extra x makes 10 001.
             p.AddList(QStringLiteral("CALC_RATECAPS"),
                       QString::fromStdString(Dump(nlohmann::ordered_json::array(
                           {{{"decree", Emoji(kMaxCalcTextChars / 2).toStdString() + "x"}}}))));
         },
         QStringLiteral("Текст в списке «CALC_RATECAPS» длиннее 10 000 знаков (его длина 10 001).")},
        {"a list of one value too many",
         [](TCalcParams &p, auto &) {
             p.AddList(QStringLiteral("CALC_JSONPERIODS"), ListOfValues(int(kCalcListJsonLimits.maxValues) + 1));
         },
         QStringLiteral("Список «CALC_JSONPERIODS» слишком велик: В данных больше значений")},
        {"a list nested one level too deep",
         [](TCalcParams &p, auto &) {
             p.AddList(QStringLiteral("CALC_JSONPERIODS"), Nested(int(kCalcListJsonLimits.maxDepth) + 1));
         },
         QStringLiteral("Список «CALC_JSONPERIODS» слишком велик: Данные вложены глубже")},
        {"a list that is no JSON",
         [](TCalcParams &p, auto &) { p.AddList(QStringLiteral("CALC_RATECAPS"), QStringLiteral("[1,")); },
         QStringLiteral("Список «CALC_RATECAPS» не является текстом JSON.")},
        {"lists beyond the bound of the whole",
         [](TCalcParams &p, auto &) {
             // Eight full lists alone reach 33 554 432 bytes, and their names and the kind push
             // past it, so the message is checked only up to the leading digits of the total.
             for (int i = 0; i < 8; ++i)
                 p.AddList(QStringLiteral("CALC_LIST%1").arg(i), ListOfBytes(kMaxCalcListBytes));
         },
         QStringLiteral("Исходные данные расчета больше 33 554 432 байт или 100 000 значений (их размер 33 554 5")},
        {"a document a byte too long",
         [](TCalcParams &, std::optional<QByteArray> &doc) { doc = QByteArray(kMaxCalcDocumentBytes + 1, 'r'); },
         QStringLiteral("Документ расчета больше 67 108 864 байт (его размер 67 108 865 байт).")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TCalcParams first;
        first.AddText(QStringLiteral("CALC_DEVTITLE"), QStringLiteral("ООО «Застройщик»"));
        TCalcFile::Write(Path(), kGuid1, first, QByteArray("{\\rtf1 }"));

        TCalcParams p;
        std::optional<QByteArray> document;
        c.fill(p, document);
        try {
            TCalcFile::Write(Path(), kGuid1, p, document);
            ADD_FAILURE() << "written";
        } catch (const EAppError &e) {
            // Plain turns the non-breaking spaces in the numbers into ordinary ones before the
            // prefix check.
            EXPECT_TRUE(Plain(e.Message()).startsWith(c.says)) << Std(e.Message());
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Расчет не сохранен."))) << Std(e.Message());
        }
        EXPECT_EQ(TCalcFile::Read(Path()).ReadFileParam(QStringLiteral("CALC_DEVTITLE")),
                  QStringLiteral("ООО «Застройщик»"));
        // Only the original file remains; the refused save left no temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("limits.tvx")});
    }
}

// Writes an empty file, then inserts CALC_X directly with SQLite, bypassing the writer's checks.
// Read must then either return the value at the bound or refuse the file naming CALC_X.
TEST_F(CalcFileLimitsTest, AFileHoldingMoreThanTheBoundsIsRefusedNamingTheKey)
{
    struct TCase
    {
        const char *name;
        QString value;
        QString says; // empty: read
    };
    // A one-element list whose decree is one letter over the text bound.
    const QString tooLongDecree = QString::fromStdString(
        Dump(nlohmann::ordered_json::array({{{"decree", Cyrillic(kMaxCalcTextChars + 1).toStdString()}}})));
    const TCase cases[] = {
        {"a text at the bound", Cyrillic(kMaxCalcTextChars), QString()},
        {"a list at the bound", ListOfBytes(kMaxCalcListBytes), QString()},
        {"a text one character too long", Cyrillic(kMaxCalcTextChars + 1),
         QStringLiteral(
             "Файл не является файлом расчета: Значение «CALC_X» длиннее 10 000 знаков (его длина 10 001).")},
        {"a decree in a list too long", tooLongDecree,
         QStringLiteral(
             "Файл не является файлом расчета: Текст в списке «CALC_X» длиннее 10 000 знаков (его длина 10 001).")},
        {"a list a byte too long", ListOfBytes(kMaxCalcListBytes + 1),
         QStringLiteral(
             "Файл не является файлом расчета: Список «CALC_X» больше 4 194 304 байт (его размер 4 194 305 байт).")},
        {"the decree of fifteen million characters", Cyrillic(15'000'000),
         QStringLiteral(
             "Файл не является файлом расчета: Значение «CALC_X» длиннее 10 000 знаков (его длина 15 000 000).")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting the file for each case leaves only that case's CALC_X row.
        TCalcFile::Write(Path(), kGuid1, TCalcParams());
        {
            SQLite::Database db(Std(Path()), SQLite::OPEN_READWRITE);
            SQLite::Statement ins(db, "INSERT INTO CALC_PARAMS VALUES ('CALC_X', ?)");
            // Bound as UTF-8 text through toStdString.
            ins.bind(1, c.value.toStdString());
            ins.exec();
        }
        try {
            const TCalcFileContent content = TCalcFile::Read(Path());
            // Only the cases without an expected message may read successfully.
            EXPECT_TRUE(c.says.isEmpty());
            EXPECT_TRUE(content.ReadFileParam(QStringLiteral("CALC_X")) == c.value);
        } catch (const EAppError &e) {
            // The whole message is compared. The reader puts its file-refusal text before the same
            // wording the writer uses, and the fifteen-million case reports the real length, not a
            // capped one.
            EXPECT_EQ(Std(Plain(e.Message())), Std(c.says));
        }
    }
}
