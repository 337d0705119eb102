/*
 * Tests the reference register loader. DetectValueType and ReadJsonArray turn a JSON array of
 * objects into typed columns. TReferenceData loads two JSON files from a program directory into
 * the SQLite tables fdt_dev and fdt_dev_obj under the schema calcs, and caches each as a database
 * file in a data directory. A TReferenceSizeStore records each JSON file's byte size after a good
 * load; a later start reads a cache only when the stored size, the file and the cache still agree,
 * and otherwise parses the JSON again. The fixture writes both files, backs the size store with a
 * map that can be set to throw, and records progress, so tests tell a parse from a cache read by
 * the labels shown and by each table's source.
 */
#include "shell/FormInitDb.h"
#include "services/ReferenceData.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>

#include "../common/PeakMemory.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace tv;

namespace {

struct TypeCase
{
    const char *text;
    TFieldType type;
};

// Integer needs plain digits inside the 32-bit signed range and no leading zero, with "0" itself
// allowed: 2147483647 is the largest int, and one more gives String. Date is yyyy-MM-dd of a real
// day, and DateTime is dd-MM-yyyy HH:mm of a real day and time. Any extra space, sign, other
// separator or seconds gives String.
TEST(RefDataTypes, DetectValueTypeTable)
{
    const TypeCase cases[] = {
        {"123", TFieldType::Integer},
        {"0", TFieldType::Integer},
        {"2147483647", TFieldType::Integer},
        {"2147483648", TFieldType::String}, // above 32 bits
        {"7701234567", TFieldType::String}, // a ten-digit tax number
        {"99999999999999999999", TFieldType::String},
        {"0274000001", TFieldType::String}, // leading zero must survive
        {"007", TFieldType::String},
        {"", TFieldType::String},
        {"-5", TFieldType::String},
        {"12a", TFieldType::String},
        {"1,5", TFieldType::String},
        {"1.5", TFieldType::String},
        {" 12", TFieldType::String},
        {"true", TFieldType::String},
        {"2021-06-30", TFieldType::Date},
        {"2024-02-29", TFieldType::Date},
        {"2023-02-29", TFieldType::String}, // no such day
        {"2021-6-30", TFieldType::String},
        {"2021-06-30 ", TFieldType::String},
        {"2021-06-30T00:00:00", TFieldType::String},
        {"30-06-2021 12:00", TFieldType::DateTime},
        {"30-06-2021 23:59", TFieldType::DateTime},
        {"30-06-2021 24:00", TFieldType::String},
        {"31-06-2021 12:00", TFieldType::String},
        {"30-06-2021", TFieldType::String},
        {"30-06-2021 12:00:00", TFieldType::String},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(DetectValueType(c.text)), int(c.type)) << "text: '" << c.text << "'";
}

// The first field with that name, or nullptr when the array never had the key.
const TFieldParam *field(const TJsonArrayData &d, const std::string &name)
{
    for (const auto &f : d.fields)
        if (f.fName == name)
            return &f;
    return nullptr;
}

TEST(RefDataJson, InferenceRulesOverWholeArray)
{
    const char *json = R"([
      {"id": 1, "firstEmpty": "",  "mixed": 5,     "dt": "2021-06-30", "dt2": "2021-06-30", "n": null, "later": 1},
      {"id": 2, "firstEmpty": 7,   "mixed": "12a", "dt": "2022-01-01", "dt2": "2021-6-30",  "n": 3},
      {"id": 3, "firstEmpty": 8,   "mixed": 123456,"dt": "",           "dt2": "2021-07-01", "n": 4, "later": 2, "extra": true}
    ])";
    TJsonArrayData d;
    QString err;
    ASSERT_TRUE(ReadJsonArray(json, d, &err)) << err.toStdString();
    ASSERT_EQ(d.rowCount, 3u);
    // Keys in order of first appearance.
    std::vector<std::string> names;
    for (const auto &f : d.fields)
        names.push_back(f.fName);
    // Keys come in order of first appearance: later is first seen in row 0, so it comes before
    // extra, first seen in row 2.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "firstEmpty", "mixed", "dt", "dt2", "n", "later", "extra"}));
    for (size_t i = 0; i < d.fields.size(); ++i)
        EXPECT_EQ(d.fields[i].fOrderIdx, int(i));

    EXPECT_EQ(field(d, "id")->fType, TFieldType::Integer);
    // firstEmpty, empty in row 0 and an integer after, is String, while dt below keeps Date past
    // its empty value in row 2.
    EXPECT_EQ(field(d, "firstEmpty")->fType, TFieldType::String);
    EXPECT_EQ(field(d, "mixed")->fType, TFieldType::String);
    // fSize is the length of the longest text: "123456" has 6 characters, against 1 for "5" and 3
    // for "12a".
    EXPECT_EQ(field(d, "mixed")->fSize, 6);             // longest text "123456"
    EXPECT_EQ(field(d, "dt")->fType, TFieldType::Date); // an empty value does not spoil the type
    // One date without zero padding, "2021-6-30", makes the column String.
    EXPECT_EQ(field(d, "dt2")->fType, TFieldType::String);
    // null reads as an empty value, never as the text "null"
    EXPECT_EQ(field(d, "n")->Text(0), "");
    // A null followed by integers still gives a String column.
    EXPECT_EQ(field(d, "n")->fType, TFieldType::String);
    // A missing key gives an empty value in that element.
    auto texts = [&d](const char *name) {
        std::vector<std::string> v;
        for (size_t row = 0; row < d.rowCount; ++row)
            v.push_back(field(d, name)->Text(row));
        return v;
    };
    // later is missing in row 1 and reads as empty text there.
    EXPECT_EQ(texts("later"), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(texts("extra"), (std::vector<std::string>{"", "", "true"}));
    // Only the elements that have a key keep a value for it.
    EXPECT_EQ(field(d, "extra")->fData.size(), 1u);
}

TEST(RefDataJson, NumberTexts)
{
    // Numbers are kept as text, digit for digit. 123456789012345678 is beyond 2^53 and would lose
    // digits through a double. 1.5 is written with a decimal comma and so is no Integer, and
    // 3000000000 is past the 32-bit range.
    const char *json = R"([{"a": 12, "b": 3000000000, "c": 1.5, "d": -7, "e": 123456789012345678, "f": false}])";
    TJsonArrayData d;
    ASSERT_TRUE(ReadJsonArray(json, d));
    EXPECT_EQ(field(d, "a")->Text(0), "12");
    EXPECT_EQ(field(d, "a")->fType, TFieldType::Integer);
    EXPECT_EQ(field(d, "b")->Text(0), "3000000000");
    EXPECT_EQ(field(d, "b")->fType, TFieldType::String);
    EXPECT_EQ(field(d, "c")->Text(0), "1,5");
    EXPECT_EQ(field(d, "c")->fType, TFieldType::String);
    EXPECT_EQ(field(d, "d")->Text(0), "-7");
    EXPECT_EQ(field(d, "e")->Text(0), "123456789012345678");
    EXPECT_EQ(field(d, "f")->Text(0), "false");
}

TEST(RefDataJson, BadInputsAreRefusedWhole)
{
    // Each of these is refused: no array, an empty array, an element that is not an object, a
    // member whose value is an object or an array, a cut-off or trailed document, bad UTF-8, and a
    // bare scalar.
    const char *bad[] = {
        "",
        "   ",
        "not json at all",
        "{\"devId\": 1}",
        "[]",
        "[1, 2, 3]",
        "[{\"devId\": 1}, 5]",
        "[{\"devId\": 1}, [1]]",
        "[{\"devId\": {\"x\": 1}}]",
        "[{\"devId\": [1, 2]}]",
        "[{\"devId\": 1}",
        "[{\"devId\": 1}] trailing",
        "[{\"devId\": \"\xC3\x28\"}]", // invalid UTF-8
        "\"text\"",
        "null",
    };
    for (const char *text : bad) {
        TJsonArrayData d;
        QString err;
        EXPECT_FALSE(ReadJsonArray(text, d, &err)) << "input: " << text;
        // A refusal always comes with a message.
        EXPECT_FALSE(err.isEmpty()) << "input: " << text;
        EXPECT_TRUE(d.fields.empty());
        EXPECT_EQ(d.rowCount, 0u);
    }
    TJsonArrayData d;
    // A UTF-8 byte order mark before the array is skipped.
    EXPECT_TRUE(ReadJsonArray("\xEF\xBB\xBF[{\"a\": \"б\"}]", d)) << "a byte-order mark is allowed";
}

// One new key per object (the hostile shape that once took gigabytes for a small file):
// up to the limit the file loads and holds one value per member; beyond it the file
// is refused with a message that says why.
TEST(RefDataJson, DistinctKeysAreLimitedAndMemoryFollowsTheFile)
{
    // Object i gets key "k" + (i % keys) with value i. Five objects and 2 keys give k0, k1, k0,
    // k1, k0, so the number of distinct keys is min(objects, keys).
    auto hostile = [](size_t objects, size_t keys) {
        std::string json = "[";
        for (size_t i = 0; i < objects; ++i) {
            if (i)
                json += ',';
            json += "{\"k" + std::to_string(i % keys) + "\": " + std::to_string(i) + "}";
        }
        return json + "]";
    };
    TJsonArrayData d;
    QString err;
    // Exactly at the limit, spread over many objects.
    ASSERT_TRUE(ReadJsonArray(hostile(20000, kMaxReferenceKeys), d, &err)) << err.toStdString();
    EXPECT_EQ(d.fields.size(), kMaxReferenceKeys);
    EXPECT_EQ(d.rowCount, 20000u);
    size_t stored = 0;
    for (const auto &f : d.fields)
        stored += f.fData.size();
    // One stored value per member: 20000 objects of one member each.
    EXPECT_EQ(stored, 20000u); // one per member, none for the keys an object lacks
    // Field 3 is k3, present in objects 3 and 3 + kMaxReferenceKeys and absent from object 4,
    // which holds k4.
    EXPECT_EQ(d.fields[3].Text(3), "3");
    EXPECT_EQ(d.fields[3].Text(4), "");
    EXPECT_EQ(d.fields[3].Text(3 + kMaxReferenceKeys), std::to_string(3 + kMaxReferenceKeys));

    // One key more, or a new key in each of 10 000 objects (a file of about 120 KB).
    for (const std::string &text : {hostile(kMaxReferenceKeys + 1, kMaxReferenceKeys + 1), hostile(10000, 10000)}) {
        EXPECT_FALSE(ReadJsonArray(text, d, &err));
        // The message names the limit and says that keys are the reason.
        EXPECT_TRUE(err.contains(QString::number(kMaxReferenceKeys))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("ключей"))) << err.toStdString();
        EXPECT_TRUE(d.fields.empty());
    }
}

// ---------------------------------------------------------------------------

struct MemStore
{
    // Both sizes start at "0", as in a freshly made database.
    std::map<QString, QString> values{{"DBERZ_SIZE", "0"}, {"DBKN_SIZE", "0"}};
    bool failWrites = false;
    // The callbacks capture this, so the MemStore must outlive every TReferenceData given the
    // store; as a fixture member it does.
    TReferenceSizeStore store()
    {
        // Reading an unknown name gives an empty QString without adding the name to the map.
        return {[this](const QString &n) { return values.count(n) ? values[n] : QString(); },
                [this](const QString &n, const QString &v) {
                    // With failWrites set, each write throws, as a locked database would.
                    if (failWrites)
                        throw std::runtime_error("database is locked");
                    values[n] = v;
                }};
    }
};

struct RecordingProgress : IReferenceProgress
{
    QStringList labels;
    // -1 until setFilesProgress is first called.
    int lastFilesValue = -1, lastFilesMax = -1;
    void showLabel(const QString &t) override { labels << t; }
    void setFileProgress(int, int) override {}
    void setFilesProgress(int v, int m) override
    {
        lastFilesValue = v;
        lastFilesMax = m;
    }
};

// Three developers: 11 lacks devLegalAddr and has a devInn with a leading zero, and 12 has a null
// shortForm.
const char *kErz = R"([
{"devId": 10, "shortForm": "ООО", "devFullCleanNm": "СЗ Северный квартал", "devInn": "7701234567", "devOgrn": "1027700132195", "devLegalAddr": "г. Москва, ул. Садовая, д. 1"},
{"devId": 11, "shortForm": "АО", "devFullCleanNm": "СЗ Речной берег", "devInn": "0274000001", "devOgrn": "1020202555555"},
{"devId": 12, "shortForm": null, "devFullCleanNm": "Гранит", "devInn": "5001000001", "devOgrn": "1035000000001", "devLegalAddr": "г. Химки"}
])";

// Three objects: 101 has a null ready date, 102 lacks handOver, and handOver is written as
// dd-MM-yyyy HH:mm.
const char *kKn = R"([
{"objId": 100, "devId": 10, "objAddr": "г. Москва, ул. Лесная, д. 5", "objCommercNm": "ЖК «Лесной»", "objReady100PercDt": "2021-06-30", "handOver": "30-06-2021 12:00"},
{"objId": 101, "devId": 10, "objAddr": "г. Москва, ул. Лесная, д. 7", "objReady100PercDt": null, "handOver": "01-07-2021 09:30"},
{"objId": 102, "devId": 11, "objAddr": "г. Уфа, ул. Мира, д. 2", "objCommercNm": "ЖК «Мир»", "objReady100PercDt": "2023-12-31"}
])";

class RefDataFixture : public ::testing::Test
{
protected:
    QTemporaryDir prog, data;
    MemStore mem;

    void SetUp() override
    {
        ASSERT_TRUE(prog.isValid() && data.isValid());
        // The JSON files live under data/ of the program directory; caches go to the separate data
        // directory.
        QDir(prog.path()).mkpath("data");
        write("data/erz.json", kErz);
        write("data/kn.json", kKn);
    }
    void write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(QDir(prog.path()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Each call builds a new loader over the same directories and store, which stands for a fresh
    // program start.
    std::unique_ptr<TReferenceData> make()
    {
        return std::make_unique<TReferenceData>(prog.path(), data.path(), mem.store());
    }
    // A row is its column values joined by "|", with <null> for NULL, so a null and an empty text
    // differ.
    static std::vector<std::string> dump(TReferenceData &rd, const std::string &table)
    {
        std::vector<std::string> rows;
        SQLite::Statement q(rd.localDb(), "select * from calcs." + table);
        while (q.executeStep()) {
            std::string row;
            for (int i = 0; i < q.getColumnCount(); ++i)
                row += (q.getColumn(i).isNull() ? std::string("<null>") : q.getColumn(i).getString()) + "|";
            rows.push_back(row);
        }
        return rows;
    }
    static std::string scalar(TReferenceData &rd, const std::string &sql)
    {
        SQLite::Statement q(rd.localDb(), sql);
        if (!q.executeStep())
            return "<none>";
        return q.getColumn(0).isNull() ? "<null>" : q.getColumn(0).getString();
    }
};

TEST_F(RefDataFixture, FirstStartBuildsBothTablesCachesAndStoresSizes)
{
    // The Russian locale shows that dates are read the same whatever the default locale; it is set
    // back to C at the end.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto rd = make();
    RecordingProgress pr;
    ASSERT_TRUE(rd->InitReferenceDB(&pr));
    // One label per register parsed, developers first.
    EXPECT_EQ(pr.labels, (QStringList{"Инициализация справочника застройщиков",
                                      "Инициализация справочника объектов строительства"}));
    EXPECT_EQ(pr.lastFilesValue, 2);
    EXPECT_EQ(pr.lastFilesMax, 2);
    EXPECT_TRUE(QFile::exists(rd->erzCachePath()));
    EXPECT_TRUE(QFile::exists(rd->knCachePath()));
    // The stored size is the byte size of the JSON file that was read.
    EXPECT_EQ(mem.values["DBERZ_SIZE"], QString::number(QFileInfo(rd->erzJsonPath()).size()));
    EXPECT_EQ(mem.values["DBKN_SIZE"], QString::number(QFileInfo(rd->knJsonPath()).size()));
    EXPECT_EQ(rd->developers().source, TTableSource::Json);
    EXPECT_EQ(rd->developerCount(), 3);
    EXPECT_EQ(rd->objectCount(), 3);
    EXPECT_FALSE(rd->isNotLoaded());
    EXPECT_EQ(rd->statusText(), "Застройщиков в БД: 3");

    // Typed columns, NULLs for null and missing members, leading zeros kept.
    EXPECT_EQ(scalar(*rd, "select typeof(devId) from calcs.fdt_dev where devId = 11"), "integer");
    // devInn is a String column, so its leading zero stays.
    EXPECT_EQ(scalar(*rd, "select devInn from calcs.fdt_dev where devId = 11"), "0274000001");
    EXPECT_EQ(scalar(*rd, "select devLegalAddr from calcs.fdt_dev where devId = 11"), "<null>");
    EXPECT_EQ(scalar(*rd, "select shortForm from calcs.fdt_dev where devId = 12"), "<null>");
    // No null value became the text "null".
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev where shortForm = 'null'"), "0");
    // Dates read as ISO dates whatever the locale, stored so that SQLite can compare them.
    EXPECT_EQ(scalar(*rd, "select objReady100PercDt from calcs.fdt_dev_obj where objId = 100"), "2021-06-30");
    EXPECT_EQ(scalar(*rd, "select objReady100PercDt from calcs.fdt_dev_obj where objId = 101"), "<null>");
    // "01-07-2021 09:30" is stored as "2021-07-01 09:30:00", which sorts as text in time order.
    EXPECT_EQ(scalar(*rd, "select handOver from calcs.fdt_dev_obj where objId = 101"), "2021-07-01 09:30:00");
    EXPECT_EQ(scalar(*rd, "select handOver from calcs.fdt_dev_obj where objId = 102"), "<null>");
    // Only objId 102, ready on 2023-12-31, is later, because ISO texts compare like the dates.
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev_obj where objReady100PercDt > '2022-01-01'"), "1");
    // The stored form and the source form both parse, and a bare date parses as midnight; a dotted
    // date does not parse.
    EXPECT_EQ(ParseReferenceDateTime("2021-07-01 09:30:00"), QDateTime(QDate(2021, 7, 1), QTime(9, 30)));
    EXPECT_EQ(ParseReferenceDateTime("2021-06-30"), QDateTime(QDate(2021, 6, 30), QTime(0, 0)));
    EXPECT_EQ(ParseReferenceDateTime("30-06-2021 12:00"), QDateTime(QDate(2021, 6, 30), QTime(12, 0)));
    EXPECT_FALSE(ParseReferenceDateTime("30.06.2021").isValid());
    QLocale::setDefault(QLocale::c());
}

TEST_F(RefDataFixture, ARegisterThatIsAFifoOrADeviceIsRefusedUnreadAndNothingWaits)
{
    // A fifo blocks a reader until a writer opens it, and /dev/zero never ends, so the loader must
    // refuse both without reading them.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "/dev/zero");
        for (const char *name : {"data/erz.json", "data/kn.json"}) {
            const QString path = QDir(prog.path()).filePath(QString::fromLatin1(name));
            QFile::remove(path);
            if (fifo)
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        std::unique_ptr<TReferenceData> rd;
        // The loader's construction and its load are measured together for peak memory growth.
        const std::int64_t growth = tvtest::PeakGrowthDuring([&] {
            rd = make();
            rd->InitReferenceDB();
        });
        EXPECT_LT(growth, tvtest::kHostileFileMemoryBound);
        // Each register is refused unread, with the reason, and left empty.
        for (const TTableInfo *info : {&rd->developers(), &rd->objects()}) {
            EXPECT_EQ(info->source, TTableSource::BadInput);
            EXPECT_TRUE(info->error.endsWith(QStringLiteral(": не является обычным файлом")))
                << info->error.toStdString();
            EXPECT_EQ(info->rowCount, 0);
        }
        EXPECT_EQ(rd->developerCount(), 0);
    }
}

TEST_F(RefDataFixture, SecondStartReadsCachesWithoutProgressWindow)
{
    std::vector<std::string> devRows, objRows;
    {
        auto rd = make();
        ASSERT_TRUE(rd->InitReferenceDB());
        devRows = dump(*rd, "fdt_dev");
        objRows = dump(*rd, "fdt_dev_obj");
    }
    auto rd = make();
    RecordingProgress pr;
    ASSERT_TRUE(rd->InitReferenceDB(&pr));
    // No label means nothing was parsed, so no progress was shown.
    EXPECT_TRUE(pr.labels.isEmpty());
    EXPECT_EQ(rd->developers().source, TTableSource::Cache);
    EXPECT_EQ(rd->objects().source, TTableSource::Cache);
    EXPECT_EQ(dump(*rd, "fdt_dev"), devRows);
    EXPECT_EQ(dump(*rd, "fdt_dev_obj"), objRows);
    // Field types and sizes survive the round trip.
    EXPECT_EQ(scalar(*rd, "select type from pragma_table_info('fdt_dev', 'calcs') where name = 'devId'"), "INTEGER");
    EXPECT_EQ(
        scalar(*rd, "select type from pragma_table_info('fdt_dev_obj', 'calcs') where name = 'objReady100PercDt'"),
        "DATE");
    EXPECT_EQ(scalar(*rd, "select type from pragma_table_info('fdt_dev', 'calcs') where name = 'devFullCleanNm'"),
              "VARCHAR(19)");
    EXPECT_EQ(rd->statusText(), "Застройщиков в БД: 3");
}

TEST_F(RefDataFixture, ChangedSizeRebuildsOnlyThatTable)
{
    make()->InitReferenceDB();
    // The new kn.json has another size, while erz.json keeps its stored size.
    write("data/kn.json", R"([{"objId": 1, "devId": 10, "objAddr": "г. Тула"}])");
    auto rd = make();
    RecordingProgress pr;
    ASSERT_TRUE(rd->InitReferenceDB(&pr));
    // Only the objects register is parsed again, under its reinitialisation label.
    EXPECT_EQ(pr.labels, QStringList{"Реинициализация справочника объектов строительства"});
    EXPECT_EQ(rd->developers().source, TTableSource::Cache);
    EXPECT_EQ(rd->objects().source, TTableSource::Json);
    EXPECT_EQ(rd->objectCount(), 1);
    EXPECT_EQ(mem.values["DBKN_SIZE"], QString::number(QFileInfo(rd->knJsonPath()).size()));
    // And the new cache is used next time.
    auto again = make();
    ASSERT_TRUE(again->InitReferenceDB());
    EXPECT_EQ(again->objects().source, TTableSource::Cache);
    EXPECT_EQ(again->objectCount(), 1);
}

TEST_F(RefDataFixture, CacheDecisions)
{
    make()->InitReferenceDB();
    const QString cache = QDir(data.path()).filePath("erz.jsdb");
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // The good cache is read once, so each case can start from its bytes.
    ASSERT_GT(good.size(), 4096);

    auto writeCache = [&](const QByteArray &b) {
        QFile::remove(cache);
        QFile o(cache);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(b);
    };
    struct Case
    {
        const char *what;
        std::function<void()> prepare;
        TTableSource expected;
    };
    // Only the untouched cache with a matching stored size is reused. A changed or unknown size,
    // any truncation, a file that is not a database, another user_version, a database without the
    // expected layout, or one row deleted from its rows table all send the loader back to the
    // JSON.
    const Case cases[] = {
        {"same size", [&] { writeCache(good); }, TTableSource::Cache},
        {"missing cache", [&] { QFile::remove(cache); }, TTableSource::Json},
        {"stored size differs",
         [&] {
             writeCache(good);
             mem.values["DBERZ_SIZE"] = "1";
         },
         TTableSource::Json},
        {"stored size unknown",
         [&] {
             writeCache(good);
             mem.values.erase("DBERZ_SIZE");
         },
         TTableSource::Json},
        {"truncated to half", [&] { writeCache(good.left(good.size() / 2)); }, TTableSource::Json},
        {"truncated by a page", [&] { writeCache(good.left(good.size() - 8192)); }, TTableSource::Json},
        {"truncated by a byte", [&] { writeCache(good.left(good.size() - 1)); }, TTableSource::Json},
        {"header only", [&] { writeCache(good.left(100)); }, TTableSource::Json},
        {"empty file", [&] { writeCache(QByteArray()); }, TTableSource::Json},
        {"not a database", [&] { writeCache(QByteArray(5000, 'x')); }, TTableSource::Json},
        {"other layout",
         [&] {
             writeCache(good);
             SQLite::Database db(cache.toStdString(), SQLite::OPEN_READWRITE);
             db.exec("PRAGMA user_version = 99");
         },
         TTableSource::Json},
        {"foreign database",
         [&] {
             QFile::remove(cache);
             SQLite::Database db(cache.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             db.exec("CREATE TABLE rows (a)");
         },
         TTableSource::Json},
        {"row count tampered",
         [&] {
             writeCache(good);
             SQLite::Database db(cache.toStdString(), SQLite::OPEN_READWRITE);
             db.exec("DELETE FROM rows WHERE rowid = 1");
         },
         TTableSource::Json},
    };
    for (const auto &c : cases) {
        // Each case starts from the true JSON size, so only its own damage differs.
        mem.values["DBERZ_SIZE"] = QString::number(QFileInfo(QDir(prog.path()).filePath("data/erz.json")).size());
        c.prepare();
        auto rd = make();
        ASSERT_TRUE(rd->InitReferenceDB()) << c.what;
        EXPECT_EQ(int(rd->developers().source), int(c.expected)) << c.what;
        EXPECT_EQ(rd->developerCount(), 3) << c.what;
        EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev"), "3") << c.what;
        // The objects cache is never touched and is read as before.
        EXPECT_EQ(rd->objects().source, TTableSource::Cache) << c.what;
        // Whatever happened, the cache left behind is good again.
        auto next = make();
        ASSERT_TRUE(next->InitReferenceDB()) << c.what;
        EXPECT_EQ(next->developers().source, TTableSource::Cache) << c.what;
        EXPECT_EQ(next->developerCount(), 3) << c.what;
    }
}

TEST_F(RefDataFixture, MissingShippedFileReturnsFalseAndKeepsTables)
{
    QFile::remove(QDir(prog.path()).filePath("data/kn.json"));
    auto rd = make();
    RecordingProgress pr;
    // A missing register makes the load fail before any parse: no label, no local SQL and nothing
    // counted.
    EXPECT_FALSE(rd->InitReferenceDB(&pr));
    EXPECT_TRUE(pr.labels.isEmpty());
    EXPECT_FALSE(rd->isLocalSqlReady());
    EXPECT_TRUE(rd->isNotLoaded());
    EXPECT_EQ(rd->statusText(), "База данных застройщиков не загружена");
    // No size is stored even for the register that was found.
    EXPECT_EQ(mem.values["DBERZ_SIZE"], "0");

    // Loaded once, then a file disappears before the rebuild: the tables stay.
    write("data/kn.json", kKn);
    ASSERT_TRUE(rd->InitReferenceDB());
    // Both caches are deleted, so the next load must parse the JSON.
    rd->DeleteCaches();
    EXPECT_FALSE(QFile::exists(rd->erzCachePath()));
    EXPECT_FALSE(QFile::exists(rd->knCachePath()));
    QFile::remove(QDir(prog.path()).filePath("data/erz.json"));
    // The load fails on the missing erz.json, but the tables from the earlier load still hold
    // three rows each.
    EXPECT_FALSE(rd->InitReferenceDB());
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev"), "3");
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev_obj"), "3");
}

TEST_F(RefDataFixture, UnusableDeveloperFileLeavesEmptyQueryableTable)
{
    // One object with 40000 distinct keys.
    QByteArray tooWide = "[{";
    for (int i = 0; i < 40000; ++i)
        tooWide += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\": 1";
    tooWide += "}]";
    // Each of these is refused: plain text, a lone object, an array of numbers, an element that is
    // not an object, an empty file, an empty array, and too many keys.
    const QByteArray bad[] = {"garbage", "{\"devId\": 1}", "[1,2]", "[{\"devId\": 1}, \"x\"]", "", "[]", tooWide};
    for (const QByteArray &b : bad) {
        write("data/erz.json", b);
        auto rd = make();
        // InitReferenceDB still succeeds, because one bad register does not fail the whole load.
        ASSERT_TRUE(rd->InitReferenceDB()) << b.left(40).constData();
        EXPECT_EQ(rd->developers().source, TTableSource::BadInput) << b.left(40).constData();
        EXPECT_TRUE(rd->isNotLoaded());
        EXPECT_EQ(rd->statusText(), "База данных застройщиков не загружена");
        EXPECT_EQ(rd->developerCount(), 0);
        // The frames' queries still run on the empty table.
        EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev where devId = 10"), "0");
        // kn.json is unchanged across iterations, so objects are parsed in the first iteration and
        // read from the cache after.
        EXPECT_EQ(rd->objects().source == TTableSource::Json || rd->objects().source == TTableSource::Cache, true);
        EXPECT_EQ(rd->objectCount(), 3);
        // Neither a cache nor a size is kept for the bad file: a fixed file is read next time.
        EXPECT_FALSE(QFile::exists(rd->erzCachePath()));
        EXPECT_EQ(mem.values["DBERZ_SIZE"], "0");
    }
    // A bad file after a good load replaces the table by an empty one, never a partial one.
    write("data/erz.json", kErz);
    // A good load comes first, so the table holds 3 rows before the bad file.
    auto rd = make();
    ASSERT_TRUE(rd->InitReferenceDB());
    EXPECT_EQ(rd->developerCount(), 3);
    int loaded = 0;
    write("data/erz.json", "[{\"devId\": 1}, {\"devId\": 2}, 7]");
    // The third element is a number. The call fails, reports 1 in loaded and leaves the table
    // empty rather than holding earlier or partial rows.
    EXPECT_FALSE(rd->LoadJsonArrayToMemTable(nullptr, rd->erzJsonPath(), "fdt_dev", loaded, 2));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev"), "0");
}

TEST_F(RefDataFixture, FileWithTooManyKeysIsRefusedWithItsReason)
{
    std::string json = "[";
    // kMaxReferenceKeys + 1 objects, each with devId and a key of its own, give kMaxReferenceKeys
    // + 2 distinct keys in all.
    for (size_t i = 0; i <= kMaxReferenceKeys; ++i)
        json += (i ? ",{\"devId\": 1, \"k" : "{\"devId\": 1, \"k") + std::to_string(i) + "\": 1}";
    write("data/erz.json", QByteArray::fromStdString(json + "]"));
    auto rd = make();
    ASSERT_TRUE(rd->InitReferenceDB());
    EXPECT_EQ(rd->developers().source, TTableSource::BadInput);
    EXPECT_TRUE(rd->developers().error.contains(QStringLiteral("ключей"))) << rd->developers().error.toStdString();
    EXPECT_EQ(scalar(*rd, "select count(*) from calcs.fdt_dev"), "0");
    EXPECT_EQ(rd->statusText(), QString::fromUtf8(kReferenceNotLoadedText));
    // Only the developers register is refused.
    EXPECT_EQ(rd->objectCount(), 3); // the other file is not affected
}

TEST_F(RefDataFixture, OddKeysStillGiveAUsableTable)
{
    // An empty key, a quote inside a key, keys that differ only by case, and a key written like
    // SQL.
    write("data/erz.json", R"([{"devId": 1, "": "x", "a\"b": 2, "DEVID": 3, "devid": 4, "Robert'); drop table x;--": 5},
                               {"devId": 2}])");
    auto rd = make();
    ASSERT_TRUE(rd->InitReferenceDB());
    EXPECT_EQ(rd->developers().source, TTableSource::Json);
    EXPECT_EQ(rd->developerCount(), 2);
    std::vector<QString> names;
    for (const auto &f : rd->developers().fields)
        names.push_back(f.name);
    // A key equal to an earlier one but for case gets its occurrence number: devId is the first,
    // DEVID is the second and becomes DEVID_2, and devid is the third and becomes devid_3. Other
    // keys keep their text.
    EXPECT_EQ(names, (std::vector<QString>{"devId", "", "a\"b", "DEVID_2", "devid_3", "Robert'); drop table x;--"}));
    // The quote is doubled inside a quoted identifier.
    EXPECT_EQ(scalar(*rd, "select \"a\"\"b\" from calcs.fdt_dev where devId = 1"), "2");
    EXPECT_EQ(scalar(*rd, "select devid_3 from calcs.fdt_dev where devId = 1"), "4");
    // The same columns come back from the cache.
    auto again = make();
    ASSERT_TRUE(again->InitReferenceDB());
    EXPECT_EQ(again->developers().source, TTableSource::Cache);
    // The cached table gives back the same field list.
    EXPECT_EQ(again->developers().fields, rd->developers().fields);
}

TEST_F(RefDataFixture, FailingSizeStoreStillLoads)
{
    mem.failWrites = true;
    auto rd = make();
    ASSERT_TRUE(rd->InitReferenceDB());
    EXPECT_EQ(rd->developerCount(), 3);
    // The failed write is kept as an error message while the tables still load.
    EXPECT_FALSE(rd->lastStoreError().isEmpty());
    // Without stored sizes every start rebuilds, which still works.
    auto again = make();
    ASSERT_TRUE(again->InitReferenceDB());
    // No size was stored, so the next start parses again.
    EXPECT_EQ(again->developers().source, TTableSource::Json);
    EXPECT_EQ(again->developerCount(), 3);
}

TEST_F(RefDataFixture, ProgressWindowShownOnlyWhileParsing)
{
    {
        auto rd = make();
        TformInitDb form;
        EXPECT_EQ(form.windowTitle(), "Инициализация базы данных");
        EXPECT_EQ(form.size(), QSize(305, 95));
        ASSERT_TRUE(rd->InitReferenceDB(&form));
        // After a parse the form is still shown, holding its last state.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.lbl_info->text(), "Инициализация справочника объектов строительства");
        EXPECT_EQ(form.prg2->maximum(), 2);
        EXPECT_EQ(form.prg2->value(), 2);
        EXPECT_EQ(form.prg1->value(), form.prg1->maximum());
        // Three passes over the three elements of the last file parsed give a maximum of 9.
        EXPECT_EQ(form.prg1->maximum(), 9); // three passes over three elements
    }
    auto rd = make();
    TformInitDb form;
    ASSERT_TRUE(rd->InitReferenceDB(&form));
    // Both registers come from the cache, so the form is never shown.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(InitReferenceDBWithProgress(*rd));
    EXPECT_EQ(rd->developerCount(), 3);
}

TEST_F(RefDataFixture, NeverBuiltSizeIsNotTrustedForEmptyFile)
{
    ASSERT_TRUE(make()->InitReferenceDB());
    write("data/erz.json", "");
    // A stored "0" equals the size of the empty file, yet the loader does not take that match as
    // proof of a cache and refuses the empty file.
    mem.values["DBERZ_SIZE"] = "0"; // as after a fresh database
    auto rd = make();
    ASSERT_TRUE(rd->InitReferenceDB());
    EXPECT_EQ(rd->developers().source, TTableSource::BadInput);
    EXPECT_EQ(rd->developerCount(), 0);
}

TEST_F(RefDataFixture, SampleMarkIsReadFromTheElementsAndSurvivesTheCache)
{
    struct Case
    {
        const char *what;
        QByteArray erz, kn;
        bool sample;
    };
    const Case cases[] = {
        {"no mark", kErz, kKn, false},
        {"every element marked",
         R"([{"devId": 1, "sample": true}, {"devId": 2, "sample": true}, {"devId": 3, "sample": true}])",
         R"([{"objId": 10, "devId": 1, "sample": true}])", true},
        {"marked objects only", R"([{"devId": 1}, {"devId": 2}, {"devId": 3}])",
         R"([{"objId": 10, "devId": 1, "sample": true}])", true},
        {"mark set to false", R"([{"devId": 1, "sample": false}, {"devId": 2}, {"devId": 3, "Sample": "no"}])",
         R"([{"objId": 10, "devId": 1, "sample": false}])", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("data/erz.json", c.erz);
        write("data/kn.json", c.kn);
        // No sizes are stored, so each case parses both files first.
        mem.values.clear();
        // A sample adds a suffix to the count text.
        const QString expected = c.sample ? "Застройщиков в БД: 3 (пример)" : "Застройщиков в БД: 3";
        {
            auto rd = make();
            // isSample is false until a load.
            EXPECT_FALSE(rd->isSample()); // nothing loaded yet
            ASSERT_TRUE(rd->InitReferenceDB());
            EXPECT_EQ(rd->developers().source, TTableSource::Json);
            // Marking every element, or only the objects, makes a sample; a mark set to false, a
            // key named Sample or no mark at all does not.
            EXPECT_EQ(rd->isSample(), c.sample);
            EXPECT_EQ(rd->developerCountText(), expected);
            EXPECT_EQ(rd->statusText(), expected);
        }
        auto rd = make();
        ASSERT_TRUE(rd->InitReferenceDB());
        EXPECT_EQ(rd->developers().source, TTableSource::Cache);
        // The mark survives the cache read.
        EXPECT_EQ(rd->isSample(), c.sample);
        EXPECT_EQ(rd->statusText(), expected);
    }
}

TEST(RefDataStore, AppDataSizeStore)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Without APP_DATA, a read gives an empty text and a write throws.
    TReferenceSizeStore noTable = AppDataSizeStore(db);
    EXPECT_EQ(noTable.read("DBERZ_SIZE"), QString());
    EXPECT_THROW(noTable.write("DBERZ_SIZE", "1"), std::exception);

    db.exec("CREATE TABLE [APP_DATA] ([NAME] TEXT(100) NOT NULL, [VALUE] TEXT, PRIMARY KEY ([NAME]))");
    db.exec("insert into APP_DATA values ('DBERZ_SIZE', '0')");
    TReferenceSizeStore s = AppDataSizeStore(db);
    EXPECT_EQ(s.read("DBERZ_SIZE"), "0");
    EXPECT_EQ(s.read("DBKN_SIZE"), QString());
    s.write("DBERZ_SIZE", "105345");
    // A value holding quotes and SQL is stored and read back as written, and the table remains.
    s.write("DBKN_SIZE", "x'); drop table APP_DATA; --");
    EXPECT_EQ(s.read("DBERZ_SIZE"), "105345");
    EXPECT_EQ(s.read("DBKN_SIZE"), "x'); drop table APP_DATA; --");
}

// The register shipped with the program loads and is consistent.
TEST(RefDataSample, ShippedRegisterLoads)
{
    // TV_SOURCE_DIR locates the resources directory, which serves as the program directory.
    const std::filesystem::path src(TV_SOURCE_DIR);
    const QString shipped = QString::fromStdString((src / "resources").string());
    QTemporaryDir data;
    // Two arguments: no size store is given.
    TReferenceData rd(shipped, data.path());
    ASSERT_TRUE(rd.InitReferenceDB());
    EXPECT_GE(rd.developerCount(), 200);
    EXPECT_GE(rd.objectCount(), 500);
    // A sample that says so: on screen, in every name and in every element.
    EXPECT_TRUE(rd.isSample());
    EXPECT_EQ(rd.statusText(), QStringLiteral("Застройщиков в БД: %1 (пример)").arg(rd.developerCount()));
    auto &db = rd.localDb();
    // Each expected developer column exists exactly once.
    for (const char *key : {"devId", "shortForm", "devFullCleanNm", "devInn", "devOgrn", "devLegalAddr"}) {
        SQLite::Statement q(
            db, std::string("select count(*) from pragma_table_info('fdt_dev','calcs') where name = '") + key + "'");
        q.executeStep();
        EXPECT_EQ(q.getColumn(0).getInt(), 1) << key;
    }
    // Every object's devId names a developer.
    SQLite::Statement orphans(db, "select count(*) from calcs.fdt_dev_obj o where not exists "
                                  "(select 1 from calcs.fdt_dev d where d.devId = o.devId)");
    orphans.executeStep();
    EXPECT_EQ(orphans.getColumn(0).getInt(), 0);
    SQLite::Statement dates(db, "select count(*) from calcs.fdt_dev_obj where objReady100PercDt is not null");
    dates.executeStep();
    EXPECT_GT(dates.getColumn(0).getInt(), 0);

    // IS NOT counts a NULL sample as unmarked too, so every row must say 'true'.
    for (const char *table : {"fdt_dev", "fdt_dev_obj"}) {
        SQLite::Statement unmarked(db,
                                   std::string("select count(*) from calcs.") + table + " where sample is not 'true'");
        unmarked.executeStep();
        EXPECT_EQ(unmarked.getColumn(0).getInt(), 0) << table;
    }

    // Tax numbers of region 00, which no tax office has, with valid check digits.
    SQLite::Statement q(db, "select devInn, devOgrn, devFullCleanNm from calcs.fdt_dev");
    int n = 0;
    while (q.executeStep()) {
        const std::string inn = q.getColumn(0).getString(), ogrn = q.getColumn(1).getString();
        EXPECT_TRUE(QString::fromStdString(q.getColumn(2).getString()).endsWith(QStringLiteral(" (пример)")))
            << q.getColumn(2).getString();
        ASSERT_EQ(inn.size(), 10u);
        EXPECT_EQ(inn.substr(0, 2), "00") << inn;
        // The check digit of a 10-digit tax number is the weighted sum of its first nine digits,
        // mod 11, mod 10. For 001234567 the sum is 10 + 6 + 15 + 36 + 20 + 36 + 56 = 179, and 179
        // mod 11 = 3, so the number ends in 3.
        const int w[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += (inn[i] - '0') * w[i];
        EXPECT_EQ(sum % 11 % 10, inn[9] - '0') << inn;
        ASSERT_EQ(ogrn.size(), 13u);
        // Characters 4 and 5 of the 13-digit number are "00". Its check digit is the first twelve
        // digits read as a number, mod 11, mod 10.
        EXPECT_EQ(ogrn.substr(3, 2), "00") << ogrn;
        EXPECT_EQ(std::stoll(ogrn.substr(0, 12)) % 11 % 10, ogrn[12] - '0') << ogrn;
        ++n;
    }
    // Every developer row was checked.
    EXPECT_EQ(n, rd.developerCount());
}

} // namespace
