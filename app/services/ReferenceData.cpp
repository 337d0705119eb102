/*
 * Loads two shipped JSON registers (developers and construction objects) into tables of the
 * in-memory schema calcs. Each file is read through a SAX reader into column-wise, sparse
 * TJsonArrayData whose value types decide the column types, and then inserted row by row. Each
 * built table is also saved as an SQLite cache file in the data directory. A later start reuses
 * that cache when the file size recorded in the size store still matches and the cache passes its
 * checks. A rebuild can run on a separate TReferenceData whose size store only collects writes;
 * Adopt then copies its calcs schema into this connection and replays the sizes. A failed load
 * leaves an empty table with fixed fallback columns, so queries still run.
 */
#include "services/ReferenceData.h"

#include "services/FILEHelper.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

namespace tv {

const char *const kReferenceNotLoadedText = "База данных застройщиков не загружена";

namespace {

constexpr int kCacheAppId = 0x54565244; // marks our cache files
constexpr int kCacheLayout = 1;         // bump whenever the cache layout changes
// Progress is reported every 25 parsed elements and every 25 inserted rows.
constexpr size_t kProgressStep = 25;

// These are the names infoFor maps to FDev and FObj, and the names fallbackFields chooses columns
// by.
const char *const kDevTable = "fdt_dev";
const char *const kObjTable = "fdt_dev_obj";
// Member that marks an element of the fictitious sample register (JSON true reads as "true").
const char *const kSampleKey = "sample";

// Only ASCII '0' to '9'; bytes of multi-byte UTF-8 characters never match.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Does no checking: callers first confirm the digits through matchesPattern or DetectValueType.
// '2' and '5' at at give 25.
int twoDigits(std::string_view s, size_t at)
{
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// For "2024-03-05" at 0: 20 * 100 + 24 = 2024.
int fourDigits(std::string_view s, size_t at)
{
    return twoDigits(s, at) * 100 + twoDigits(s, at + 2);
}

// Example: "2024-03-05" matches "dddd-dd-dd"; "2024-3-05" fails at once on its length.
bool matchesPattern(std::string_view text, std::string_view pattern)
{
    // 'd' stands for one ASCII digit, anything else for itself.
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == 'd' ? !isDigit(text[i]) : text[i] != pattern[i])
            return false;
    }
    return true;
}

// Characters of a UTF-8 text (continuation bytes not counted).
int utf8Length(std::string_view s)
{
    // Counts the bytes that are not of the form 10xxxxxx, so a two-byte Cyrillic letter counts as
    // one character.
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Wraps the name in double quotes and doubles any quote inside it: a"b becomes "a""b", so any JSON
// key can serve as a column name.
QString quoteIdent(const std::string &name)
{
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return QString::fromStdString(q);
}

QString quoteIdent(const QString &name)
{
    return quoteIdent(name.toStdString());
}

// The size of a String column is its longest value in characters, but at least 1, so a column that
// only ever held empty values still gets VARCHAR(1).
QString sqlType(TFieldType t, int size)
{
    switch (t) {
    case TFieldType::Integer: return QStringLiteral("INTEGER");
    case TFieldType::Date: return QStringLiteral("DATE");
    case TFieldType::DateTime: return QStringLiteral("DATETIME");
    case TFieldType::String: break;
    }
    return QStringLiteral("VARCHAR(%1)").arg(std::max(size, 1));
}

// The caller passes a name already qualified and quoted, e.g. calcs."fdt_dev"; each column is
// written as "name" TYPE.
QString createTableSql(const QString &qualifiedName, const std::vector<TFieldDef> &fields)
{
    QStringList cols;
    for (const auto &f : fields)
        cols << quoteIdent(f.name) + ' ' + sqlType(f.type, f.size);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(qualifiedName, cols.join(", "));
}

// Columns of an empty table, so that the frames' queries still run when a
// shipped file could not be used.
std::vector<TFieldDef> fallbackFields(const QString &table)
{
    if (table == QLatin1String(kObjTable))
        return {{"objId", TFieldType::Integer, 0},
                {"devId", TFieldType::Integer, 0},
                {"objAddr", TFieldType::String, 1},
                {"objCommercNm", TFieldType::String, 1},
                {"objReady100PercDt", TFieldType::Date, 0}};
    // Any table name other than the object table gets the developer columns.
    return {{"devId", TFieldType::Integer, 0},         {"shortForm", TFieldType::String, 1},
            {"devFullCleanNm", TFieldType::String, 1}, {"devInn", TFieldType::String, 1},
            {"devOgrn", TFieldType::String, 1},        {"devLegalAddr", TFieldType::String, 1}};
}

// SQLite compares column names without regard to ASCII case; keys differing
// only in case get a numbered suffix instead of failing the whole table.
std::vector<TFieldDef> fieldDefsOf(const TJsonArrayData &data)
{
    std::vector<TFieldDef> defs;
    std::unordered_map<std::string, int> seen;
    for (const auto &p : data.fields) {
        QString name = QString::fromStdString(p.fName);
        QString base = name;
        // Keys Name, name and NAME become Name, name_2 and NAME_3: the lowered candidate is tested
        // again, so a suffix that itself collides moves on to the next number.
        for (int n = 2; seen.count(name.toLower().toStdString()); ++n)
            name = base + '_' + QString::number(n);
        seen[name.toLower().toStdString()] = 1;
        // Kept in the order of data.fields, so key c becomes insert parameter c + 1.
        defs.push_back({name, p.fType, p.fSize});
    }
    return defs;
}

// Only DateTime values are rewritten, into the yyyy-MM-dd form so they sort as text. The positions
// assume DetectValueType matched dd-dd-dddd dd:dd: "05-03-2024 14:30" becomes "2024-03-05
// 14:30:00".
std::string storedValue(TFieldType t, const std::string &text)
{
    if (t == TFieldType::DateTime) {
        // dd-MM-yyyy HH:mm -> yyyy-MM-dd HH:mm:00
        std::string s =
            text.substr(6, 4) + '-' + text.substr(3, 2) + '-' + text.substr(0, 2) + ' ' + text.substr(11, 5) + ":00";
        return s;
    }
    return text;
}

// SAX reader for an array of flat objects.
class ArrayReader : public nlohmann::json_sax<nlohmann::json>
{
public:
    // Keeps one TFieldParam per distinct key in first-seen order and stores, per key, (row, text)
    // pairs only for non-empty values. FDepth is 0 outside the array, 1 inside it and 2 inside an
    // element. The reader keeps references to out and progress, which must outlive the parse.
    ArrayReader(TJsonArrayData &out, const TElementProgress &progress) : FOut(out), FProgress(progress) {}

    // Holds the first failure only: each failing path sets it when still empty, and ReadJsonArray
    // passes it on.
    QString error;

    // A JSON null becomes empty text, which value does not store, so it is inserted later as SQL
    // NULL.
    bool null() override { return value(std::string()); }
    // The sample check looks for exactly this "true" text.
    bool boolean(bool v) override { return value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t &raw) override
    {
        // Fractions are shown with the decimal comma; anything else as written.
        std::string s = raw;
        // raw is the number as written, so 1.50 is stored as "1,50" and 1e5 stays "1e5"; neither
        // passes DetectValueType, so such a key becomes String.
        for (char &c : s)
            if (c == '.')
                c = ',';
        return value(std::move(s));
    }
    bool string(string_t &v) override { return value(std::move(v)); }
    bool binary(binary_t &) override { return fail("unexpected binary value"); }

    // Objects are allowed only directly inside the top array. FKey is cleared for each element.
    bool start_object(std::size_t) override
    {
        if (FDepth != 1)
            return fail(FDepth == 0 ? "the file is not a JSON array" : "nested values are not supported");
        FDepth = 2;
        FKey = nullptr;
        return true;
    }
    // A new key gets the next column index and the String type until its first value decides.
    // FIndex matches the exact text, so keys differing only in case stay separate columns here;
    // fieldDefsOf renames them.
    bool key(string_t &k) override
    {
        auto it = FIndex.find(k);
        if (it == FIndex.end()) {
            // Reaching the key limit stops the whole parse, not just this key.
            if (FOut.fields.size() >= kMaxReferenceKeys) {
                if (error.isEmpty())
                    error =
                        QStringLiteral("В файле больше %1 различных ключей; файл не загружен").arg(kMaxReferenceKeys);
                return false;
            }
            TFieldParam p;
            p.fName = k;
            p.fOrderIdx = int(FOut.fields.size());
            p.fType = TFieldType::String;
            it = FIndex.emplace(k, FOut.fields.size()).first;
            FOut.fields.push_back(std::move(p));
        }
        // FTyped grows along with fields, its new entries false, so this key's first value will
        // set its type.
        if (FTyped.size() < FOut.fields.size())
            FTyped.resize(FOut.fields.size(), false);
        FKey = &FOut.fields[it->second];
        FKeyIdx = it->second;
        return true;
    }
    // The row counter advances for each element, an empty {} too, which becomes a row of NULLs.
    bool end_object() override
    {
        FDepth = 1;
        ++FRow;
        // The total is unknown while parsing, so 0 is passed as the total.
        if (FProgress && FRow % kProgressStep == 0)
            FProgress(FRow, 0);
        return true;
    }
    // An array inside the top array fails as a non-object element; one inside an element fails as
    // nested.
    bool start_array(std::size_t) override
    {
        if (FDepth != 0)
            return fail(FDepth == 1 ? "an element is not an object" : "nested values are not supported");
        FDepth = 1;
        return true;
    }
    // ReadJsonArray treats a parse as complete only when the closing bracket has set FDone.
    bool end_array() override
    {
        FDepth = 0;
        FDone = true;
        return true;
    }
    // JSON syntax errors arrive here, with the byte offset the library reports; a reason already
    // set is kept.
    bool parse_error(std::size_t pos, const std::string &, const nlohmann::detail::exception &ex) override
    {
        if (error.isEmpty())
            error = QStringLiteral("JSON error at byte %1: %2").arg(pos).arg(QString::fromUtf8(ex.what()));
        return false;
    }

    bool finished() const { return FDone; }
    size_t rows() const { return FRow; }

private:
    bool fail(const char *why)
    {
        if (error.isEmpty())
            error = QString::fromUtf8(why);
        return false;
    }

    // Called for every scalar. At depth 2 a key has already been read, so FKey points at that
    // key's record.
    bool value(std::string text)
    {
        if (FDepth == 0)
            return fail("the file is not a JSON array");
        if (FDepth == 1)
            return fail("an element is not an object");
        TFieldParam &p = *FKey;
        if (!FTyped[FKeyIdx]) {
            // First value of a new key decides its type.
            p.fType = DetectValueType(text);
            FTyped[FKeyIdx] = true;
        } else if (!text.empty() && p.fType != TFieldType::String && DetectValueType(text) != p.fType) {
            p.fType = TFieldType::String;
        }
        // The longest value in characters, later used as the VARCHAR length.
        p.fSize = std::max(p.fSize, utf8Length(text));
        // Rows only grow, so a pair for the current row can only be the last one. A repeated key
        // replaces it, even with empty text, which is later inserted as NULL.
        if (!p.fData.empty() && p.fData.back().first == FRow)
            p.fData.back().second = std::move(text); // a repeated key: the last value holds
        else if (!text.empty())
            p.fData.emplace_back(FRow, std::move(text));
        return true;
    }

    TJsonArrayData &FOut;
    // A reference to the caller's function object, which must live as long as the reader.
    const TElementProgress &FProgress;
    std::unordered_map<std::string, size_t> FIndex;
    std::vector<bool> FTyped;
    TFieldParam *FKey = nullptr;
    size_t FKeyIdx = 0;
    int FDepth = 0;
    size_t FRow = 0;
    bool FDone = false;
};

// Decimal text of the byte size; QFileInfo gives 0 for a missing file, which InitReferenceDB
// treats as never built.
QString fileSizeText(const QString &path)
{
    return QString::number(QFileInfo(path).size());
}

} // namespace

// fData is sorted by row because rows are appended in increasing order, so a binary search finds
// the row. A row with no stored value, such as a null or an empty string, gives the shared empty
// string.
const std::string &TFieldParam::Text(size_t row) const
{
    static const std::string empty;
    const auto it = std::lower_bound(fData.begin(), fData.end(), row,
                                     [](const std::pair<size_t, std::string> &v, size_t r) { return v.first < r; });
    return it != fData.end() && it->first == row ? it->second : empty;
}

// Integer: 1 to 10 digits, no leading zero except "0" itself, at most 2147483647, so "007", "-5"
// and "2147483648" are String. Date: yyyy-MM-dd that is valid in the calendar, so "2023-02-30" is
// String. DateTime: dd-MM-yyyy HH:mm with an hour below 24 and minutes below 60. Anything else, ""
// included, is String.
TFieldType DetectValueType(std::string_view text)
{
    bool allDigits = !text.empty();
    for (char c : text)
        if (!isDigit(c)) {
            allDigits = false;
            break;
        }
    if (allDigits && (text.size() == 1 || text[0] != '0') && text.size() <= 10) {
        long long v = 0;
        for (char c : text)
            v = v * 10 + (c - '0');
        if (v <= 2147483647LL)
            return TFieldType::Integer;
    }
    if (matchesPattern(text, "dddd-dd-dd")) {
        if (QDate(fourDigits(text, 0), twoDigits(text, 5), twoDigits(text, 8)).isValid())
            return TFieldType::Date;
    } else if (matchesPattern(text, "dd-dd-dddd dd:dd")) {
        if (QDate(fourDigits(text, 6), twoDigits(text, 3), twoDigits(text, 0)).isValid() && twoDigits(text, 11) < 24 &&
            twoDigits(text, 14) < 60)
            return TFieldType::DateTime;
    }
    return TFieldType::String;
}

bool ReadJsonArray(std::string_view text, TJsonArrayData &out, QString *error, const TElementProgress &progress)
{
    // out is cleared first and again on failure, so a caller never keeps a partial result.
    out = TJsonArrayData();
    // A leading UTF-8 byte-order mark is dropped before parsing.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    ArrayReader reader(out, progress);
    bool ok = false;
    try {
        // sax_parse returns false when a handler or parse_error returns false; an exception thrown
        // inside it is turned into the error text.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception &ex) {
        reader.error = QString::fromUtf8(ex.what());
        ok = false;
    }
    if (ok && !reader.finished())
        ok = false;
    // An empty array is refused, so a loaded table holds at least one row.
    if (ok && reader.rows() == 0) {
        reader.error = QStringLiteral("the array is empty");
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = reader.error.isEmpty() ? QStringLiteral("the file is not a JSON array") : reader.error;
        out = TJsonArrayData();
        return false;
    }
    out.rowCount = reader.rows();
    return true;
}

// The returned functions hold appDb by reference, so the database must outlive them.
TReferenceSizeStore AppDataSizeStore(SQLite::Database &appDb)
{
    TReferenceSizeStore s;
    s.read = [&appDb](const QString &name) -> QString {
        try {
            SQLite::Statement q(appDb, "select VALUE from APP_DATA where NAME = ?");
            q.bind(1, name.toStdString());
            QString value;
            int rows = 0;
            while (q.executeStep()) {
                ++rows;
                value = QString::fromStdString(q.getColumn(0).getString());
            }
            // No row, or several rows with the name, give empty text. That never equals a file
            // size, so the table is rebuilt.
            return rows == 1 ? value : QString();
        } catch (const std::exception &) {
            // An unreadable size counts as unknown: the caller rebuilds the table.
            return QString();
        }
    };
    // Updates first and inserts only when no row changed, inside one transaction. An error is
    // thrown out of write, and the transaction, never committed, is rolled back.
    s.write = [&appDb](const QString &name, const QString &value) {
        SQLite::Transaction tr(appDb);
        SQLite::Statement u(appDb, "update APP_DATA set VALUE = ? where NAME = ?");
        u.bind(1, value.toStdString());
        u.bind(2, name.toStdString());
        if (u.exec() == 0) {
            SQLite::Statement i(appDb, "insert into APP_DATA (NAME, VALUE) values (?, ?)");
            i.bind(1, name.toStdString());
            i.bind(2, value.toStdString());
            i.exec();
        }
        tr.commit();
    };
    return s;
}

// Accepts yyyy-MM-dd (at midnight), dd-MM-yyyy HH:mm, and yyyy-MM-dd HH:mm:ss with a space or a T.
// The text is trimmed first; any other form gives an invalid QDateTime.
QDateTime ParseReferenceDateTime(const QString &text)
{
    const std::string s = text.trimmed().toStdString();
    if (DetectValueType(s) == TFieldType::Date)
        return QDateTime(QDate(fourDigits(s, 0), twoDigits(s, 5), twoDigits(s, 8)), QTime(0, 0));
    if (DetectValueType(s) == TFieldType::DateTime)
        return QDateTime(QDate(fourDigits(s, 6), twoDigits(s, 3), twoDigits(s, 0)),
                         QTime(twoDigits(s, 11), twoDigits(s, 14)));
    // The seconds must pass QTime's check, so a value of 60 gives an invalid result.
    if (matchesPattern(s, "dddd-dd-dd dd:dd:dd") || matchesPattern(s, "dddd-dd-ddTdd:dd:dd")) {
        QDate d(fourDigits(s, 0), twoDigits(s, 5), twoDigits(s, 8));
        QTime t(twoDigits(s, 11), twoDigits(s, 14), twoDigits(s, 17));
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    return QDateTime();
}

// ---------------------------------------------------------------------------

TReferenceData::TReferenceData(QString programDir, QString dataDir, TReferenceSizeStore store)
    : FProgramDir(std::move(programDir)), FDataDir(std::move(dataDir)), FStore(std::move(store))
{
    // Each object has its own private in-memory database. The tables live in the attached schema
    // calcs, which Adopt copies as a whole.
    FDb = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    FDb->exec("ATTACH DATABASE ':memory:' AS calcs");
    FDev.name = kDevTable;
    FObj.name = kObjTable;
}

TReferenceData::~TReferenceData() = default;

SQLite::Database &TReferenceData::localDb()
{
    return *FDb;
}

QString TReferenceData::erzJsonPath() const
{
    return QDir(FProgramDir).filePath("data/erz.json");
}
QString TReferenceData::knJsonPath() const
{
    return QDir(FProgramDir).filePath("data/kn.json");
}
QString TReferenceData::erzCachePath() const
{
    return QDir(FDataDir).filePath("erz.jsdb");
}
QString TReferenceData::knCachePath() const
{
    return QDir(FDataDir).filePath("kn.jsdb");
}

// BadInput on the developer table alone makes the data count as not loaded; a failed object table
// still leaves the developer count shown.
bool TReferenceData::isNotLoaded() const
{
    return !FReady || FDev.source == TTableSource::BadInput;
}

QString TReferenceData::statusText() const
{
    if (isNotLoaded())
        return QString::fromUtf8(kReferenceNotLoadedText);
    return developerCountText();
}

QString TReferenceData::developerCountText() const
{
    QString text = QStringLiteral("Застройщиков в БД: %1").arg(developerCount());
    if (isSample())
        text += QStringLiteral(" (пример)");
    return text;
}

bool TReferenceData::isSample() const
{
    return FReady && (holdsSample(FDev) || holdsSample(FObj));
}

bool TReferenceData::holdsSample(const TTableInfo &info) const
{
    for (const TFieldDef &f : info.fields) {
        // Only a column named sample in any case is checked; the loop returns at the first one, so
        // a renamed duplicate such as sample_2 is never asked.
        if (f.name.compare(QLatin1String(kSampleKey), Qt::CaseInsensitive) != 0)
            continue;
        try {
            SQLite::Statement q(*FDb, ("SELECT 1 FROM calcs." + quoteIdent(info.name) + " WHERE " + quoteIdent(f.name) +
                                       " = 'true' LIMIT 1")
                                          .toStdString());
            // True when at least one row holds the text true; LIMIT 1 stops at the first.
            return q.executeStep();
        } catch (const std::exception &) {
            // A table that cannot be asked counts as missing and is built again.
            return false;
        }
    }
    return false;
}

int TReferenceData::developerCount() const
{
    return FDev.rowCount;
}
int TReferenceData::objectCount() const
{
    return FObj.rowCount;
}

// Only the two fixed names map to a record; any other name gives null, and LoadJsonArrayToMemTable
// then fills a scratch record.
TTableInfo *TReferenceData::infoFor(const QString &table)
{
    if (table == QLatin1String(kDevTable))
        return &FDev;
    if (table == QLatin1String(kObjTable))
        return &FObj;
    return nullptr;
}

// Errors are ignored. With both caches gone, the next InitReferenceDB parses both files again.
void TReferenceData::DeleteCaches()
{
    QFile::remove(knCachePath());
    QFile::remove(erzCachePath());
}

// Reads both stored sizes here, before the rebuild runs, so the rebuild never touches the store. A
// failed read leaves the key out; it then reads back as empty and forces that table to be built.
TReferenceRebuild TReferenceData::PrepareRebuild() const
{
    TReferenceRebuild r;
    r.programDir = FProgramDir;
    r.dataDir = FDataDir;
    for (const char *key : {"DBERZ_SIZE", "DBKN_SIZE"}) {
        try {
            if (FStore.read)
                r.stored[QLatin1String(key)] = FStore.read(QLatin1String(key));
        } catch (const std::exception &) {
            // unknown: the table is rebuilt anyway
        }
    }
    return r;
}

void TReferenceRebuild::Run(IReferenceProgress *progress)
{
    // The owner's store is used on its own thread only: here the sizes are only kept.
    auto written = std::make_shared<std::vector<std::pair<QString, QString>>>();
    TReferenceSizeStore kept;
    // Answers from the copied map; a missing key gives empty text.
    kept.read = [known = stored](const QString &key) {
        const auto it = known.find(key);
        return it == known.end() ? QString() : it->second;
    };
    // Writes are only collected in the shared vector; Adopt replays them through the owner's
    // store.
    kept.write = [written](const QString &key, const QString &value) { written->emplace_back(key, value); };
    // A fresh object with its own in-memory database, so the run shares no connection with the
    // owner.
    data = std::make_unique<TReferenceData>(programDir, dataDir, kept);
    loaded = data->InitReferenceDB(progress);
    // Copied after the load, in the order the loads wrote them.
    sizes = *written;
}

bool TReferenceData::Adopt(TReferenceRebuild &rebuild)
{
    // A failed or never-run rebuild changes nothing and returns false.
    if (!rebuild.loaded || !rebuild.data)
        return false;
    TReferenceData &built = *rebuild.data;
    // Page by page from the other connection's calcs into this one's: the rows are not
    // parsed or inserted again.
    sqlite3_backup *copy = sqlite3_backup_init(FDb->getHandle(), "calcs", built.FDb->getHandle(), "calcs");
    if (!copy)
        throw std::runtime_error(sqlite3_errmsg(FDb->getHandle()));
    // -1 copies every page in one step. finish is called either way to free the backup object, and
    // a failure of either call throws before the table records are taken over.
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw std::runtime_error(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
    // The records are taken over only after the data, so they describe what calcs now holds.
    FDev = built.FDev;
    FObj = built.FObj;
    FReady = built.FReady;
    FStoreError.clear();
    // Each size write is tried on its own. The last failure stays in FStoreError, while the data
    // is adopted already.
    for (const auto &[key, value] : rebuild.sizes) {
        try {
            if (FStore.write)
                FStore.write(key, value);
        } catch (const std::exception &ex) {
            FStoreError = QString::fromUtf8(ex.what());
        }
    }
    return true;
}

// Replaces the table with the fallback columns and no rows, in one transaction.
void TReferenceData::createEmptyTable(const QString &table)
{
    const QString qualified = "calcs." + quoteIdent(table);
    SQLite::Transaction tr(*FDb);
    FDb->exec(("DROP TABLE IF EXISTS " + qualified).toStdString());
    FDb->exec(createTableSql(qualified, fallbackFields(table)).toStdString());
    tr.commit();
}

// Reads both stored sizes first. If either shipped file is missing, it returns false without
// touching the tables or FReady. Otherwise each table comes from its cache or is built from its
// JSON file, and true is returned even when a table ended up empty.
bool TReferenceData::InitReferenceDB(IReferenceProgress *progress)
{
    auto storedSize = [this](const QString &key) {
        try {
            return FStore.read ? FStore.read(key) : QString();
        } catch (const std::exception &) {
            return QString(); // unknown: the table is rebuilt
        }
    };
    const QString stored1 = storedSize("DBERZ_SIZE");
    const QString stored2 = storedSize("DBKN_SIZE");
    // Counts the finished files for the progress bar; a table taken from its cache counts too, and
    // LoadJsonArrayToMemTable raises the count itself.
    int loaded = 0;
    if (!QFileInfo::exists(erzJsonPath()) || !QFileInfo::exists(knJsonPath()))
        return false;
    FStoreError.clear();

    struct Step
    {
        TTableInfo &info;
        QString json, cache, key, stored, init, reinit;
    };
    // Developers first, then objects; this order sets the order of labels and progress.
    Step steps[] = {
        {FDev, erzJsonPath(), erzCachePath(), "DBERZ_SIZE", stored1, "Инициализация справочника застройщиков",
         "Реинициализация справочника застройщиков"},
        {FObj, knJsonPath(), knCachePath(), "DBKN_SIZE", stored2, "Инициализация справочника объектов строительства",
         "Реинициализация справочника объектов строительства"},
    };
    for (Step &s : steps) {
        // Sizes compare as decimal text: a stored 1048576 against a file that is now 1048577 bytes
        // means a rebuild.
        const QString size = fileSizeText(s.json);
        // '0' means "never built", so a cache is not trusted for an empty file either.
        bool build = !QFileInfo::exists(s.cache) || s.stored != size || size == QLatin1String("0");
        if (!build) {
            if (LoadTableFromCache(s.cache, s.info.name, s.info))
                ++loaded;
            else
                build = true; // truncated or foreign cache: parse the shipped file again
        }
        if (!build)
            continue;
        // A stored "0" shows the first-initialisation label; any other stored value, an empty one
        // included, shows the reinitialisation label.
        if (progress)
            progress->showLabel(s.stored == QLatin1String("0") ? s.init : s.reinit);
        if (!LoadJsonArrayToMemTable(progress, s.json, s.info.name, loaded, 2))
            continue; // left empty; neither cache nor size is kept, so the next start tries again
        // When the cache cannot be saved, the size is not stored either, so the next start parses
        // the file again.
        if (!SaveTableToCache(s.info.name, s.cache, s.info))
            continue;
        // The size is stored only after its cache is in place.
        if (FStore.write) {
            try {
                FStore.write(s.key, size);
            } catch (const std::exception &ex) {
                FStoreError = QString::fromUtf8(ex.what());
            }
        }
    }
    // Set even when a table fell back to empty; isNotLoaded then looks at FDev.source.
    FReady = true;
    return true;
}

// Reads one file, parses it and fills calcs.<table> in one transaction. On any failure the table
// is made empty with the fallback columns and its record is marked BadInput. Either way loaded
// rises by one. Progress runs over 3n units: the parse reports a bare element count, 2n marks it
// done, and each inserted row adds one.
bool TReferenceData::LoadJsonArrayToMemTable(IReferenceProgress *form, const QString &fileName, const QString &table,
                                             int &loaded, int fileCount)
{
    TTableInfo *info = infoFor(table);
    TTableInfo scratch;
    if (!info)
        info = &scratch;
    info->name = table;
    if (form) {
        form->setFileProgress(0, 0);
        form->setFilesProgress(loaded, fileCount);
    }
    // Counts the file as done whatever the outcome and hands the result back.
    auto finish = [&](bool ok) {
        ++loaded;
        if (form) {
            form->setFilesProgress(loaded, fileCount);
        }
        return ok;
    };
    // Records the reason and the fallback columns, and builds an empty table, so later queries
    // still find their columns.
    auto giveUp = [&](const QString &why) {
        info->source = TTableSource::BadInput;
        info->fields = fallbackFields(table);
        info->rowCount = 0;
        info->error = why;
        try {
            createEmptyTable(table);
        } catch (const std::exception &) {
            // The load already failed and is reported; the empty table only spares later queries.
        }
        return finish(false);
    };

    // A plain file of register size only: a FIFO would hang the start, a device fill memory.
    QString readError;
    const std::optional<QByteArray> read = ReadRegularFile(fileName, kMaxReferenceFileBytes, &readError);
    if (!read)
        return giveUp(QStringLiteral("cannot read %1").arg(readError));
    const QByteArray &bytes = *read;

    TJsonArrayData data;
    QString error;
    // Parsing has no known total, so only the element count is shown.
    const TElementProgress parseProgress = [form](size_t done, size_t) {
        if (form)
            form->setFileProgress(int(done), 0);
    };
    if (!ReadJsonArray(std::string_view(bytes.constData(), size_t(bytes.size())), data, &error,
                       form ? parseProgress : TElementProgress()))
        return giveUp(error);

    const size_t n = data.rowCount;
    // 3n is capped to fit an int. With n = 1000 the total is 3000, and the bar stands at 2000 once
    // parsing ends.
    const int total = int(std::min<size_t>(3 * n, size_t(INT32_MAX)));
    if (form)
        form->setFileProgress(int(2 * n), total);

    // Values are bound by position, so renamed duplicate keys still line up with their columns.
    std::vector<TFieldDef> defs = fieldDefsOf(data);
    const QString qualified = "calcs." + quoteIdent(table);
    try {
        SQLite::Transaction tr(*FDb);
        FDb->exec(("DROP TABLE IF EXISTS " + qualified).toStdString());
        FDb->exec(createTableSql(qualified, defs).toStdString());
        QStringList marks;
        for (size_t i = 0; i < defs.size(); ++i)
            marks << "?";
        // One prepared statement with a ? per column, reused for every row.
        SQLite::Statement ins(*FDb, ("INSERT INTO " + qualified + " VALUES (" + marks.join(',') + ")").toStdString());
        std::vector<std::string> conv(defs.size());
        // Each key's values are in row order, so one cursor per key moves along with row and no
        // search is needed per cell.
        std::vector<size_t> next(data.fields.size(), 0); // each key's next stored value
        static const std::string none;
        for (size_t row = 0; row < n; ++row) {
            for (size_t c = 0; c < data.fields.size(); ++c) {
                const TFieldParam &p = data.fields[c];
                const bool has = next[c] < p.fData.size() && p.fData[next[c]].first == row;
                const std::string &text = has ? p.fData[next[c]++].second : none;
                const int idx = int(c) + 1;
                // Absent and empty values are inserted as NULL.
                if (text.empty()) {
                    ins.bind(idx);
                } else if (p.fType == TFieldType::Integer) {
                    // Every non-empty value of an Integer column passed DetectValueType as at most
                    // 10 digits and no more than 2147483647, so it fits an int.
                    ins.bind(idx, std::stoi(text));
                } else if (p.fType == TFieldType::DateTime) {
                    // bindNoCopy keeps only a pointer, so the converted text is held in conv[c]
                    // until exec has run. It is overwritten only on the next row.
                    conv[c] = storedValue(p.fType, text);
                    ins.bindNoCopy(idx, conv[c]);
                } else {
                    // Other texts are bound in place from data, which outlives the statement.
                    ins.bindNoCopy(idx, text);
                }
            }
            ins.exec();
            // reset lets the statement run again. The bindings it keeps are all replaced, because
            // each column is bound again on every row.
            ins.reset();
            if (form && (row + 1) % kProgressStep == 0)
                form->setFileProgress(int(std::min<size_t>(2 * n + row + 1, size_t(total))), total);
        }
        tr.commit();
    } catch (const std::exception &ex) {
        // Any SQL or conversion error rolls back the transaction as tr leaves its scope; giveUp
        // then leaves an empty table.
        return giveUp(QString::fromUtf8(ex.what()));
    }
    info->source = TTableSource::Json;
    info->fields = std::move(defs);
    info->rowCount = int(n);
    info->error.clear();
    if (form)
        form->setFileProgress(total, total);
    return finish(true);
}

namespace {

// A database file attached under a name for as long as the guard lives; declared
// before a transaction, it is detached after the transaction has ended either way.
class TAttachedDb
{
public:
    // The path goes in as a bound parameter; the schema name is written into the statement text.
    TAttachedDb(SQLite::Database &db, const QString &path, const char *name) : FDatabase(db), FName(name)
    {
        SQLite::Statement a(db, "ATTACH DATABASE ? AS " + FName);
        a.bind(1, path.toStdString());
        a.exec();
    }
    ~TAttachedDb()
    {
        try {
            FDatabase.exec("DETACH DATABASE " + FName);
        } catch (const std::exception &) {
            // A destructor must not throw; the attachment ends with the connection anyway.
        }
    }
    TAttachedDb(const TAttachedDb &) = delete;
    TAttachedDb &operator=(const TAttachedDb &) = delete;

private:
    SQLite::Database &FDatabase;
    std::string FName;
};

} // namespace

bool TReferenceData::LoadTableFromCache(const QString &cachePath, const QString &table, TTableInfo &info)
{
    // A missing path, a directory or any other non-file is refused before any SQL runs.
    if (!QFileInfo(cachePath).isFile())
        return false;
    SQLite::Database &db = *FDb;
    try {
        const TAttachedDb attached(db, cachePath, "cache_in");
        auto pragmaInt = [&](const char *sql) {
            SQLite::Statement q(db, sql);
            return q.executeStep() ? q.getColumn(0).getInt() : -1;
        };
        // A file of another program, or one of another layout, is refused before any of its tables
        // are read.
        if (pragmaInt("PRAGMA cache_in.application_id") != kCacheAppId ||
            pragmaInt("PRAGMA cache_in.user_version") != kCacheLayout)
            throw std::runtime_error("foreign cache layout");
        // A cut file may still read without an error (the lost tail is taken
        // for zeros), so its length must match the pages it claims.
        const qint64 pages = pragmaInt("PRAGMA cache_in.page_count");
        const qint64 pageSize = pragmaInt("PRAGMA cache_in.page_size");
        // For example, 12 pages of 8192 bytes demand a file of exactly 98304 bytes; a shorter or
        // longer file is refused.
        if (pages <= 0 || pageSize <= 0 || QFileInfo(cachePath).size() != pages * pageSize)
            throw std::runtime_error("truncated cache");

        std::vector<TFieldDef> defs;
        {
            SQLite::Statement q(db, "select name, type, size from cache_in.fields order by pos");
            while (q.executeStep()) {
                const int type = q.getColumn(1).getInt();
                // Read in pos order, so defs follow the saved column order. Only the codes 0 to 3
                // become a TFieldType; any other code rejects the cache.
                if (type < 0 || type > 3)
                    throw std::runtime_error("bad field type");
                defs.push_back(
                    {QString::fromStdString(q.getColumn(0).getString()), TFieldType(type), q.getColumn(2).getInt()});
            }
        }
        if (defs.empty())
            throw std::runtime_error("no fields");
        // The stored rows must have exactly the listed columns.
        {
            SQLite::Statement q(db, "PRAGMA cache_in.table_info(rows)");
            size_t i = 0;
            while (q.executeStep()) {
                // Compared by position and exact name, so a reordered, renamed, missing or extra
                // column rejects the cache.
                if (i >= defs.size() || QString::fromStdString(q.getColumn(1).getString()) != defs[i].name)
                    throw std::runtime_error("columns differ");
                ++i;
            }
            if (i != defs.size())
                throw std::runtime_error("columns differ");
        }
        // -1 remains when info has no row, which rejects the cache.
        int expected = -1;
        {
            SQLite::Statement q(db, "select row_count from cache_in.info");
            if (q.executeStep())
                expected = q.getColumn(0).getInt();
        }
        if (expected < 0)
            throw std::runtime_error("no row count");

        const QString qualified = "calcs." + quoteIdent(table);
        SQLite::Transaction tr(db);
        db.exec(("DROP TABLE IF EXISTS " + qualified).toStdString());
        db.exec(createTableSql(qualified, defs).toStdString());
        // exec returns the number of rows inserted. SELECT * depends on the column check above for
        // the column order.
        const int copied = db.exec(("INSERT INTO " + qualified + " SELECT * FROM cache_in.rows").toStdString());
        // A count that differs from the one recorded when the cache was saved means rows were
        // lost.
        if (copied != expected)
            throw std::runtime_error("row count differs");
        tr.commit(); // on any throw above the transaction rolls back and the table stays as it was
        info.source = TTableSource::Cache;
        info.fields = std::move(defs);
        info.rowCount = copied;
        info.error.clear();
        return true;
    } catch (const std::exception &ex) {
        info.error = QString::fromUtf8(ex.what());
        return false;
    }
}

// Writes the columns, the rows and the row count into a new SQLite file laid out as
// LoadTableFromCache expects, then renames it over the cache. Returns false on any failure and
// removes the temporary file.
bool TReferenceData::SaveTableToCache(const QString &table, const QString &cachePath, const TTableInfo &info)
{
    SQLite::Database &db = *FDb;
    // Creates the data directory when it is missing.
    QDir().mkpath(QFileInfo(cachePath).absolutePath());
    // Written beside the cache and renamed over it, so that a failed write
    // never leaves a damaged cache behind.
    const QString tmp = cachePath + ".tmp";
    // A leftover .tmp is removed, so the tables are created in an empty file.
    QFile::remove(tmp);
    bool ok = false;
    try {
        {
            const TAttachedDb attached(db, tmp, "cache_out");
            // No journal and no syncing: a crash can only damage the temporary file, which becomes
            // the cache only through the rename. The page size is set before anything is written,
            // as SQLite applies it only to an empty database.
            db.exec("PRAGMA cache_out.journal_mode = OFF");
            db.exec("PRAGMA cache_out.synchronous = OFF");
            db.exec("PRAGMA cache_out.page_size = 8192");
            SQLite::Transaction tr(db);
            // These two values are what LoadTableFromCache checks first.
            db.exec(QStringLiteral("PRAGMA cache_out.application_id = %1").arg(kCacheAppId).toStdString());
            db.exec(QStringLiteral("PRAGMA cache_out.user_version = %1").arg(kCacheLayout).toStdString());
            db.exec("CREATE TABLE cache_out.fields (pos INTEGER NOT NULL, name TEXT NOT NULL, "
                    "type INTEGER NOT NULL, size INTEGER NOT NULL)");
            db.exec("CREATE TABLE cache_out.info (row_count INTEGER NOT NULL)");
            // The rows table and the fields list are both written from info.fields, so the
            // loader's column check finds them equal.
            db.exec(createTableSql("cache_out.rows", info.fields).toStdString());
            {
                SQLite::Statement q(db, "INSERT INTO cache_out.fields VALUES (?, ?, ?, ?)");
                for (size_t i = 0; i < info.fields.size(); ++i) {
                    q.bind(1, int(i));
                    q.bind(2, info.fields[i].name.toStdString());
                    q.bind(3, int(info.fields[i].type));
                    q.bind(4, info.fields[i].size);
                    q.exec();
                    q.reset();
                }
            }
            // The row count stored in info is the number actually copied, which the loader
            // compares with the number it copies back.
            const int rows =
                db.exec(("INSERT INTO cache_out.rows SELECT * FROM calcs." + quoteIdent(table)).toStdString());
            {
                SQLite::Statement q(db, "INSERT INTO cache_out.info VALUES (?)");
                q.bind(1, rows);
                q.exec();
            }
            tr.commit();
        } // detached before the file takes its place
        ok = std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(cachePath).constData()) == 0;
    } catch (const std::exception &) {
        ok = false; // the cache is only a speed-up: without it the register is read from its file
    }
    // On any failure, the rename included, the temporary file is removed; an existing cache is not
    // touched by the failed write.
    if (!ok)
        QFile::remove(tmp);
    return ok;
}
} // namespace tv
