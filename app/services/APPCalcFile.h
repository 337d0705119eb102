#pragma once
// Calculation files (.tvx): SQLite databases holding the inputs of one calculation
// (CALC_PARAMS, key CALC_GUID first), its document (CALC_PREVIEW_DATA) and, for housing
// penalties, premises and operations (CALC_OBJECT, CALC_OPERATIONS).
//
// No widgets here: frames turn their inputs into TCalcParams and read a TCalcFileContent.
// Values are stored as text in fixed, locale-independent forms (see the Encode* helpers).

#include "core/BoundedJson.h"
#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace SQLite {
class Column;
class Database;
} // namespace SQLite

namespace tv {

// ---- Bounds ----------------------------------------------------------------------
// What one calculation file may hold, far above real use. The writer refuses more with a
// message naming the key, and the reader refuses a file with more: whatever is written
// reads back, and nothing read can make a Run or a document grow without bound.

// One text input (names, addresses, court and decree texts), in characters (UTF-16 units).
inline constexpr qsizetype kMaxCalcTextChars = 10'000;
// One list kept as JSON text (TCalcParams::AddList): its bytes, its nesting and values
// (some 1 500 rows of excluded periods or rate caps, each row a line of the document);
// every string in it is a text of at most kMaxCalcTextChars.
inline constexpr qsizetype kMaxCalcListBytes = 4 * 1024 * 1024;
inline constexpr TJsonLimits kCalcListJsonLimits{16, 10'000};
// All keys of a file with their values (bytes of UTF-8), and their number.
inline constexpr qint64 kMaxCalcParamsBytes = 32 * 1024 * 1024;
inline constexpr int kMaxCalcParams = 100'000;
// The result document (RTF bytes).
inline constexpr qint64 kMaxCalcDocumentBytes = 64 * 1024 * 1024;

// The texts of one table of rows (premises, their operations) together, in characters.
inline constexpr qint64 kMaxCalcTableTextChars = 16 * 1024 * 1024;

// The file itself, and each of the journals SQLite keeps beside it ("-journal", "-wal"):
// twice what the bounds above let a file hold, for its indexes and part-filled pages. A
// larger file is refused before it is opened, and one whose journal is larger before
// anything of it is copied to be read.
inline constexpr qint64 kMaxCalcFileBytes = 512LL * 1024 * 1024;
static_assert(kMaxCalcFileBytes >= 2 * (kMaxCalcParamsBytes + kMaxCalcDocumentBytes + 2 * 3 * kMaxCalcTableTextChars));

// Why value cannot be kept under key, in Russian; nullopt when it can. A text is bound by
// kMaxCalcTextChars; a list must be JSON within the list bounds.
std::optional<QString> CheckCalcValue(const QString &key, const QString &value, bool list);

// Checks the texts of a table of rows of an open calculation file before any of them is
// read into the program (its rows are counted by the reader first): no text of any
// column longer than kMaxCalcTextChars, nor all of them together longer than
// kMaxCalcTableTextChars. The lengths are measured by SQL on the values a read gives, so
// that a value the file only names (a column's DEFAULT) counts as it is read; being bytes
// of UTF-8 they bound the characters from above, and the reader checks the texts it takes
// against the exact bounds. Throws EAppError saying which bound is passed.
void CheckCalcTableTexts(SQLite::Database &db, const char *table);

// The texts of one table as a reader takes them, each and all together checked against
// the exact bounds above.
class TCalcTableTexts
{
public:
    explicit TCalcTableTexts(const char *table) : FTable(table) {}
    // The text of a value (empty for NULL); throws EAppError past a bound.
    QString Take(const SQLite::Column &value);

private:
    const char *FTable;
    qint64 FTaken = 0;
};

// ---- Value encodings -------------------------------------------------------------

// Number: general decimal form, at most 15 significant digits, "." as separator, no
// grouping ("1500000", "7.5"; exponent only for very large or small values).
// Not finite: a null string (stored as NULL).
QString EncodeCalcNumber(double value);
// Money in the same form, exact up to 15 significant digits ("1500000", "2750.5").
QString EncodeCalcMoney(Money value);
// Position in a list and other integers: decimal digits.
QString EncodeCalcInt(qint64 value);
// Date: always "dd.MM.yyyy"; a null string for an empty (invalid) date.
QString EncodeCalcDate(const QDate &value);
// Check box or radio button: "1" or "0".
QString EncodeCalcFlag(bool value);

// Readers of the same forms; nullopt for text that is not such a value (money finer than
// four places included: it is never rounded into an amount).
std::optional<double> DecodeCalcNumber(const QString &text);
std::optional<Money> DecodeCalcMoney(const QString &text);
std::optional<qint64> DecodeCalcInt(const QString &text);
std::optional<QDate> DecodeCalcDate(const QString &text);
std::optional<bool> DecodeCalcFlag(const QString &text);

// ---- Writing ---------------------------------------------------------------------

struct TCalcParam
{
    QString name;
    QString value;     // empty (or null): stored as NULL
    bool list = false; // JSON text of a list, bound as such
};

// The keys of one save, in write order. Empty values are stored as NULL.
class TCalcParams
{
public:
    void AddText(const QString &key, const QString &text) { FItems.push_back({key, text}); }
    void AddNumber(const QString &key, double value) { AddText(key, EncodeCalcNumber(value)); }
    void AddMoney(const QString &key, Money value) { AddText(key, EncodeCalcMoney(value)); }
    void AddInt(const QString &key, qint64 value) { AddText(key, EncodeCalcInt(value)); }
    void AddDate(const QString &key, const QDate &value) { AddText(key, EncodeCalcDate(value)); }
    void AddFlag(const QString &key, bool value) { AddText(key, EncodeCalcFlag(value)); }
    // A list as JSON text (written with ensure_ascii, as nlohmann's dump(-1, ' ', true)).
    void AddList(const QString &key, const QString &json) { FItems.push_back({key, json, true}); }

    const QList<TCalcParam> &Items() const { return FItems; }
    bool IsEmpty() const { return FItems.isEmpty(); }

private:
    QList<TCalcParam> FItems;
};

// Writes more rows inside the save's transaction (premises and operations of kind 4).
using TCalcFileExtraWriter = std::function<void(SQLite::Database &db)>;
// Reads more rows while the file is open (kind 4); throwing fails the load.
using TCalcFileExtraReader = std::function<void(SQLite::Database &db)>;

// ---- Reading ---------------------------------------------------------------------

// Everything a load takes from a file, read before any input is touched.
class TCalcFileContent
{
public:
    // The CALC_GUID value; nullopt when the file has no such row.
    std::optional<QString> Guid;
    // PARAM_NAME -> PARAM_VALUE (NULL values are kept as null strings).
    QHash<QString, QString> Params;
    // The document of the first CALC_PREVIEW_DATA row; nullopt when there is none.
    std::optional<QByteArray> PreviewContent;

    // The stored text of key, or def when the row is missing or its value NULL or empty.
    QString ReadFileParam(const QString &key, const QString &def = QString()) const;
    bool HasValue(const QString &key) const;

    // Typed readers: def when the value is missing or not of that form.
    double ReadNumber(const QString &key, double def) const;
    Money ReadMoney(const QString &key, Money def) const;
    qint64 ReadInt(const QString &key, qint64 def) const;
    QDate ReadDate(const QString &key, const QDate &def) const;
    bool ReadFlag(const QString &key, bool def) const;
};

class TCalcFile
{
public:
    // The schema of an empty calculation file (the embedded script).
    static QByteArray SchemaScript();

    // Writes a complete calculation file at path: CALC_GUID (guid) first, then params in
    // order, the document when given, then extra. Values beyond the bounds above are
    // refused before anything is written. Built in a temporary file beside the
    // target and moved over it only when complete: on failure (EAppError with the reason)
    // the previous file is untouched and no temporary file is left.
    static void Write(const QString &path, const QString &guid, const TCalcParams &params,
                      const std::optional<QByteArray> &document = std::nullopt, const TCalcFileExtraWriter &extra = {});

    // Reads a file opened read-only. Throws EAppError when the file is missing, is not a
    // calculation file, holds more than the bounds above or cannot be read. The extra reader runs while the file is open,
    // only for a file of the kind extraGuid (any kind when extraGuid is empty).
    static TCalcFileContent Read(const QString &path, const TCalcFileExtraReader &extra = {},
                                 const QString &extraGuid = QString());

    // The CALC_GUID of a file, read-only; nullopt when it has no such row. Throws as Read.
    static std::optional<QString> ReadGuid(const QString &path);
};
} // namespace tv
