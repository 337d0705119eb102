#pragma once

// Where the CPI rows live: the IPC table of the application database (the one
// truth every indexation tab reads and edits), the rows the program ships, and
// the local copy "ipc_local_data.tbl" in the per-user data folder.

#include "frames/hcindexing/IndexingCalc.h"

#include <QString>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace tv::hcindexing {

// The rows of the shipped database template (January 2010 to June 2025).
const std::vector<TIpcRow> &BuiltInIpcRows();

// ---- The IPC table (all of these throw on a database error) ---------------------

// The most rows and the longest value (bytes) the IPC table is read with.
inline constexpr int kMaxIpcRows = (kMaxYear - kMinYear + 1) * 12;
inline constexpr int kMaxIpcValueBytes = 1024;

// Every row, in year and month order. A stored index is read to hundredths.
// Only a plain table is read, of at most kMaxIpcRows rows and values of at most
// kMaxIpcValueBytes: anything else throws with the reason.
std::vector<TIpcRow> ReadIpcRows(SQLite::Database &db);
// One transaction: each row inserted, or its index replaced when the year and
// month exist. Rows the table holds and `rows` lacks stay.
void UpsertIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows);
// UpsertIpcRows that does not throw: an empty text, or what failed with the
// database's reason.
QString WriteIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows);
// Adds a row; false (nothing written) when its year and month exist.
bool InsertIpcRow(SQLite::Database &db, const TIpcRow &row);
// Replaces the row (year, month) by `row` (which may name another month); false
// when `row` names another month that exists already, or the old one is gone.
bool UpdateIpcRow(SQLite::Database &db, int year, int month, const TIpcRow &row);
// Deletes the row; false when there was none.
bool DeleteIpcRow(SQLite::Database &db, int year, int month);

// ---- The local copy ----------------------------------------------------------

// The file name in the per-user data folder.
inline constexpr const char *kIpcLocalFileName = "ipc_local_data.tbl";

// {"format": "TarventoRidazu.IPC", "version": 1,
//  "rows": [{"year": 2010, "month": 1, "ipc": "101.64"}, ...]}
QByteArray EncodeIpcFile(const std::vector<TIpcRow> &rows);
// The largest local copy read (every month of the table's thousand years is far less).
inline constexpr qint64 kMaxIpcFileBytes = 4 * 1024 * 1024;

// nullopt for text that is not such a file or has any row that is not a month of the
// table with an index from 50 to 200 (error says which, naming its month).
std::optional<std::vector<TIpcRow>> DecodeIpcFile(const QByteArray &data, QString *error = nullptr);

// nullopt when the file is missing (error empty) or refused (error says why): only a
// regular file of at most kMaxIpcFileBytes is read.
std::optional<std::vector<TIpcRow>> LoadIpcFile(const QString &path, QString *error = nullptr);
// Replaces the file only once the new one is complete; false on failure, with
// the system's reason in *error.
bool SaveIpcFile(const QString &path, const std::vector<TIpcRow> &rows, QString *error = nullptr);

// The rows of the years firstYear to lastYear, in their order.
std::vector<TIpcRow> IpcRowsOfYears(const std::vector<TIpcRow> &rows, int firstYear, int lastYear);

} // namespace tv::hcindexing
