#pragma once

// Reference tables of housing developers and their construction objects.
//
// The program ships two JSON arrays, data/erz.json (developers) and
// data/kn.json (construction objects). Parsing them is slow, so each table is
// cached in the per-user folder (erz.jsdb, kn.jsdb) and rebuilt only when the
// size of its shipped file differs from the size stored when the cache was
// built. The tables live in an in-memory SQLite database attached as "calcs"
// to a connection owned by TReferenceData, so that frames query
// "calcs.fdt_dev" and "calcs.fdt_dev_obj" with plain SQL.

#include <QString>
#include <QDateTime>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace tv {

// Field types a JSON key can get. Values are stored in SQLite as: String ->
// TEXT, Integer -> INTEGER, Date -> 'yyyy-MM-dd', DateTime -> 'yyyy-MM-dd HH:mm:ss'.
enum class TFieldType {
    String = 0,
    Integer = 1,
    Date = 2,
    DateTime = 3
};

// Type of one value text: digits only that fit a signed 32-bit integer (and
// carry no leading zero, which would be lost) -> Integer; a valid yyyy-MM-dd ->
// Date; a valid dd-MM-yyyy HH:mm -> DateTime; anything else (also "") -> String.
TFieldType DetectValueType(std::string_view text);

// Bookkeeping for one distinct key while a JSON array is read.
struct TFieldParam
{
    std::string fName;
    TFieldType fType = TFieldType::String;
    int fSize = 0;     // longest value text in characters
    int fOrderIdx = 0; // position of the key's first appearance
    // (element, value text) for the elements that have the key, in element order.
    // Elements without it hold nothing, so memory follows the size of the file.
    std::vector<std::pair<size_t, std::string>> fData;
    // The value text of element `row`; "" when the element lacks the key or it is null.
    const std::string &Text(size_t row) const;
};

// More distinct keys than this in one file refuse the file (a table of that many
// columns is no reference table, and each key costs memory in every row).
inline constexpr size_t kMaxReferenceKeys = 256;
// A register file larger than this is refused unread.
inline constexpr qint64 kMaxReferenceFileBytes = 128LL * 1024 * 1024;

// Result of reading one JSON array: the keys in order of first appearance.
struct TJsonArrayData
{
    std::vector<TFieldParam> fields;
    size_t rowCount = 0;
};

// Reports progress; called every 25 elements. `maximum` 0 means "not known yet".
using TElementProgress = std::function<void(size_t done, size_t maximum)>;

// Reads a JSON array of flat objects. Returns false (with a reason in *error)
// when the text is not JSON, not an array, is empty, holds anything but
// objects with scalar members, or more than kMaxReferenceKeys distinct keys. JSON null reads as an empty text.
bool ReadJsonArray(std::string_view text, TJsonArrayData &out, QString *error = nullptr,
                   const TElementProgress &progress = {});

// The progress window's side of a load; TformInitDb implements it, tests record it.
class IReferenceProgress
{
public:
    virtual ~IReferenceProgress() = default;
    // Shows the window (when hidden) with the text of the table being built.
    virtual void showLabel(const QString &text) = 0;
    // Progress within the current file; maximum 0 = unknown yet (busy).
    virtual void setFileProgress(int value, int maximum) = 0;
    // Files done out of the files of this run.
    virtual void setFilesProgress(int value, int maximum) = 0;
};

// Where the sizes of the shipped files are kept between runs (the application
// database's APP_DATA rows DBERZ_SIZE and DBKN_SIZE). `read` answers "" when
// the value is unknown or cannot be read; `write` throws on failure.
struct TReferenceSizeStore
{
    std::function<QString(const QString &name)> read;
    std::function<void(const QString &name, const QString &value)> write;
};

// A store over the APP_DATA table of the given application database.
TReferenceSizeStore AppDataSizeStore(SQLite::Database &appDb);

// Description of one loaded table column.
struct TFieldDef
{
    QString name;
    TFieldType type = TFieldType::String;
    int size = 0;
    bool operator==(const TFieldDef &) const = default;
};

enum class TTableSource {
    None,     // never loaded
    Cache,    // read from its cache file
    Json,     // built from the shipped file
    BadInput, // the shipped file could not be used; the table is empty
};

struct TTableInfo
{
    QString name; // fdt_dev or fdt_dev_obj
    TTableSource source = TTableSource::None;
    std::vector<TFieldDef> fields;
    int rowCount = 0;
    QString error; // why the shipped file or the cache could not be used
};

extern const char *const kReferenceNotLoadedText; // "База данных застройщиков не загружена"

class TReferenceData;

// A rebuild of both tables, made by TReferenceData::PrepareRebuild on the thread that
// owns the tables. Run builds them from the shipped files into an object of its own (and
// writes the caches), touching nothing of the owner, so it may run on another thread
// while the owner's tables are in use; the owner then takes them over with Adopt.
struct TReferenceRebuild
{
    QString programDir;
    QString dataDir;
    std::map<QString, QString> stored; // the sizes stored when it was prepared

    std::unique_ptr<TReferenceData> data;
    bool loaded = false;                            // false: a shipped file is missing
    std::vector<std::pair<QString, QString>> sizes; // to be stored by the owner, key and value

    void Run(IReferenceProgress *progress = nullptr);
};

class TReferenceData
{
public:
    // programDir holds data/erz.json and data/kn.json; dataDir is the per-user
    // folder for the caches. Without a store (or with a failing one) both
    // caches are rebuilt on every start.
    TReferenceData(QString programDir, QString dataDir, TReferenceSizeStore store = {});
    ~TReferenceData();
    TReferenceData(const TReferenceData &) = delete;
    TReferenceData &operator=(const TReferenceData &) = delete;

    // Fills calcs.fdt_dev and calcs.fdt_dev_obj from the caches or, when a
    // shipped file changed or a cache is unusable, from the JSON files.
    // Returns false (tables left as they were) when a shipped file is missing.
    bool InitReferenceDB(IReferenceProgress *progress = nullptr);

    // Deletes kn.jsdb and erz.jsdb (the rebuild command does this before
    // InitReferenceDB).
    void DeleteCaches();

    // The rebuild command's InitReferenceDB in two halves, so that the slow one runs off
    // the window's thread: PrepareRebuild reads what Run needs; Adopt takes over the
    // tables Run built and stores their sizes. Adopt returns false, the tables left as
    // they were, when Run found a shipped file missing; it throws when the tables cannot
    // be taken over.
    TReferenceRebuild PrepareRebuild() const;
    bool Adopt(TReferenceRebuild &rebuild);

    // Replaces `table` (e.g. "fdt_dev") in schema calcs by the rows of the
    // JSON array in fileName. `loaded` counts the files done in this run and
    // is advanced by one; fileCount is the number of files of the run.
    // Returns false when the file could not be used: the table is then empty.
    bool LoadJsonArrayToMemTable(IReferenceProgress *form, const QString &fileName, const QString &table, int &loaded,
                                 int fileCount);

    // The local SQL connection; "calcs" is attached to it.
    SQLite::Database &localDb();
    // True once the tables exist in calcs (after a successful InitReferenceDB).
    bool isLocalSqlReady() const { return FReady; }
    // True when the developers could not be loaded (files missing or unusable).
    bool isNotLoaded() const;
    // True when the loaded register is the fictitious sample shipped with the
    // program: an element of it carries the member "sample": true.
    bool isSample() const;
    // "Застройщиков в БД: N", with " (пример)" after it for the sample.
    QString developerCountText() const;
    // developerCountText(), or "База данных застройщиков не загружена".
    QString statusText() const;

    int developerCount() const;
    int objectCount() const;
    const TTableInfo &developers() const { return FDev; }
    const TTableInfo &objects() const { return FObj; }

    QString erzJsonPath() const;
    QString knJsonPath() const;
    QString erzCachePath() const;
    QString knCachePath() const;
    // Error text of the last failed write of a stored size, if any.
    QString lastStoreError() const { return FStoreError; }

    // Cache files: load and save one calcs table. Load returns false (table
    // untouched) when the file is missing, truncated or of another layout.
    bool LoadTableFromCache(const QString &cachePath, const QString &table, TTableInfo &info);
    bool SaveTableToCache(const QString &table, const QString &cachePath, const TTableInfo &info);

private:
    void initTable(TTableInfo &info, const QString &jsonPath, const QString &cachePath, const QString &sizeKey,
                   const QString &initLabel, const QString &reinitLabel, IReferenceProgress *progress, int &loaded);
    void createEmptyTable(const QString &table);
    TTableInfo *infoFor(const QString &table);
    bool holdsSample(const TTableInfo &info) const;

    QString FProgramDir;
    QString FDataDir;
    TReferenceSizeStore FStore;
    std::unique_ptr<SQLite::Database> FDb;
    TTableInfo FDev;
    TTableInfo FObj;
    bool FReady = false;
    QString FStoreError;
};

// Reads a date or date-time value of a reference table ('yyyy-MM-dd',
// 'yyyy-MM-dd HH:mm:ss' or, from a string field, 'dd-MM-yyyy HH:mm').
// Invalid QDateTime for anything else.
QDateTime ParseReferenceDateTime(const QString &text);
} // namespace tv
