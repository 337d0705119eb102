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

// The rows of the shipped database template (January 2010 to October 2022).
const std::vector<TIpcRow> &BuiltInIpcRows();

// ---- The IPC table (all of these throw on a database error) ---------------------

// Every row, in year and month order. A stored index is read to hundredths.
std::vector<TIpcRow> ReadIpcRows(SQLite::Database &db);
// One transaction: each row inserted, or its index replaced when the year and
// month exist. Rows the table holds and `rows` lacks stay.
void UpsertIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows);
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
// nullopt for text that is not such a file; rows outside the limits are dropped.
std::optional<std::vector<TIpcRow>> DecodeIpcFile(const QByteArray &data);

// nullopt when the file is missing or unreadable.
std::optional<std::vector<TIpcRow>> LoadIpcFile(const QString &path);
// Replaces the file only once the new one is complete; false on failure.
bool SaveIpcFile(const QString &path, const std::vector<TIpcRow> &rows);

} // namespace tv::hcindexing
