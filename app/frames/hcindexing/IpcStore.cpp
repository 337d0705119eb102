#include "frames/hcindexing/IpcStore.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tv::hcindexing {

namespace {

const char *const kFormat = "TarventoRidazu.IPC";

// The database keeps the index as REAL with two decimals: read back to hundredths.
std::optional<int64_t> HundredthsOf(const SQLite::Column &c)
{
    if (c.isNull())
        return std::nullopt;
    if (c.isText()) {
        const auto m = Money::parse(c.getString());
        if (!m)
            return std::nullopt;
        return roundDiv(m->raw(), 100, Rounding::HalfAwayFromZero);
    }
    const double v = c.getDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e12)
        return std::nullopt;
    return std::llround(v * 100.0);
}

double StoredValue(int64_t hundredths)
{
    return double(hundredths) / 100.0;
}

QString IpcText(int64_t hundredths)
{
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int64_t> ParseIpcText(const std::string &text)
{
    const auto m = Money::parse(text);
    if (!m || m->raw() % 100 != 0)
        return std::nullopt; // more than two decimals is not a stored index
    return m->raw() / 100;
}

bool RowExists(SQLite::Database &db, int year, int month)
{
    SQLite::Statement q(db, "SELECT 1 FROM IPC WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, year);
    q.bind(2, month);
    return q.executeStep();
}

} // namespace

const std::vector<TIpcRow> &BuiltInIpcRows()
{
    static const std::vector<TIpcRow> rows = [] {
        std::vector<TIpcRow> out;
        QFile script(QStringLiteral(":/db/dbTemplate.sql"));
        if (!script.open(QIODevice::ReadOnly))
            return out;
        try {
            SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(script.readAll().toStdString());
            out = ReadIpcRows(db);
        } catch (const std::exception &) {
            out.clear();
        }
        return out;
    }();
    return rows;
}

std::vector<TIpcRow> ReadIpcRows(SQLite::Database &db)
{
    std::vector<TIpcRow> rows;
    SQLite::Statement q(db, "SELECT YEAR, MONTH, IPC FROM IPC ORDER BY YEAR, MONTH");
    while (q.executeStep()) {
        const auto ipc = HundredthsOf(q.getColumn(2));
        if (!ipc || q.getColumn(0).isNull() || q.getColumn(1).isNull())
            continue;
        rows.push_back({q.getColumn(0).getInt(), q.getColumn(1).getInt(), *ipc});
    }
    return rows;
}

void UpsertIpcRows(SQLite::Database &db, const std::vector<TIpcRow> &rows)
{
    SQLite::Transaction tx(db);
    SQLite::Statement q(db, "INSERT INTO IPC (YEAR, MONTH, IPC) VALUES (?, ?, ?) "
                            "ON CONFLICT (YEAR, MONTH) DO UPDATE SET IPC = excluded.IPC");
    for (const TIpcRow &r : rows) {
        if (!IsValidIpcRow(r))
            continue;
        q.reset();
        q.bind(1, r.year);
        q.bind(2, r.month);
        q.bind(3, StoredValue(r.ipc));
        q.exec();
    }
    tx.commit();
}

bool InsertIpcRow(SQLite::Database &db, const TIpcRow &row)
{
    if (!IsValidIpcRow(row))
        return false;
    SQLite::Statement q(db, "INSERT OR IGNORE INTO IPC (YEAR, MONTH, IPC) VALUES (?, ?, ?)");
    q.bind(1, row.year);
    q.bind(2, row.month);
    q.bind(3, StoredValue(row.ipc));
    return q.exec() == 1;
}

bool UpdateIpcRow(SQLite::Database &db, int year, int month, const TIpcRow &row)
{
    if (!IsValidIpcRow(row))
        return false;
    SQLite::Transaction tx(db);
    if ((row.year != year || row.month != month) && RowExists(db, row.year, row.month))
        return false;
    SQLite::Statement q(db, "UPDATE IPC SET YEAR = ?, MONTH = ?, IPC = ? WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, row.year);
    q.bind(2, row.month);
    q.bind(3, StoredValue(row.ipc));
    q.bind(4, year);
    q.bind(5, month);
    if (q.exec() != 1)
        return false;
    tx.commit();
    return true;
}

bool DeleteIpcRow(SQLite::Database &db, int year, int month)
{
    SQLite::Statement q(db, "DELETE FROM IPC WHERE YEAR = ? AND MONTH = ?");
    q.bind(1, year);
    q.bind(2, month);
    return q.exec() > 0;
}

// ---- The local copy --------------------------------------------------------------

QByteArray EncodeIpcFile(const std::vector<TIpcRow> &rows)
{
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["version"] = 1;
    auto arr = nlohmann::ordered_json::array();
    for (const TIpcRow &r : rows) {
        if (!IsValidIpcRow(r))
            continue;
        nlohmann::ordered_json o;
        o["year"] = r.year;
        o["month"] = r.month;
        o["ipc"] = IpcText(r.ipc).toStdString();
        arr.push_back(std::move(o));
    }
    j["rows"] = std::move(arr);
    return QByteArray::fromStdString(j.dump(1));
}

std::optional<std::vector<TIpcRow>> DecodeIpcFile(const QByteArray &data)
{
    const auto j = nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", std::string()) != kFormat)
        return std::nullopt;
    const auto it = j.find("rows");
    if (it == j.end() || !it->is_array())
        return std::nullopt;
    std::vector<TIpcRow> rows;
    for (const auto &o : *it) {
        if (!o.is_object())
            continue;
        const auto y = o.find("year"), m = o.find("month"), v = o.find("ipc");
        if (y == o.end() || m == o.end() || v == o.end() || !y->is_number_integer() || !m->is_number_integer())
            continue;
        std::optional<int64_t> ipc;
        if (v->is_string())
            ipc = ParseIpcText(v->get<std::string>());
        else if (v->is_number_integer())
            ipc = v->get<int64_t>() * 100;
        if (!ipc)
            continue;
        const int64_t year = y->get<int64_t>(), month = m->get<int64_t>();
        if (year < kMinYear || year > kMaxYear || month < 1 || month > 12)
            continue;
        const TIpcRow row{int(year), int(month), *ipc};
        if (IsValidIpcRow(row))
            rows.push_back(row);
    }
    return rows;
}

std::optional<std::vector<TIpcRow>> LoadIpcFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeIpcFile(f.readAll());
}

bool SaveIpcFile(const QString &path, const std::vector<TIpcRow> &rows)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = EncodeIpcFile(rows);
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace tv::hcindexing
