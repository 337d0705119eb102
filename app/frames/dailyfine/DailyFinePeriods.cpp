/*
 * Converts the table of periods without penalty and the list of rate caps to and from JSON text,
 * and supplies the default contents of both. Excluded periods are wrapped in a fixed table
 * envelope: FDBS, then Manager, then a TableList with one table whose RowList holds the rows. Rate
 * caps are a plain array of objects. Both encoders write dates as eight-digit "yyyyMMdd" text.
 * Both decoders parse through ParseJsonBounded under the calculation-file list limits and return
 * nullopt for anything they cannot read, so the caller decides what to keep instead.
 */
#include "frames/dailyfine/DailyFinePeriods.h"

#include "core/BoundedJson.h"
#include "services/APPCalcFile.h"

#include <nlohmann/json.hpp>

namespace tv::dailyfine {

QList<TExcludedPeriod> DefaultPeriods()
{
    return {{true, QDate(2020, 4, 3), QDate(2020, 12, 31)},
            {true, QDate(2022, 3, 29), QDate(2023, 6, 30)},
            {true, QDate(2024, 3, 22), QDate(2025, 12, 31)}};
}

namespace {

// Written as FDBS.Version; DecodeExcludedPeriods never reads it back.
constexpr int kStorageVersion = 15;
// The bounds of a list in a calculation file, for which the writer checks it too.
const tv::TJsonLimits kLimits = tv::kCalcListJsonLimits;

// An invalid date gives empty text rather than a date string.
std::string PeriodDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toStdString() : std::string();
}

// Accepts a string or an integer, so both "yyyyMMdd" text and the same digits stored as a JSON
// number are read; any other JSON type gives nullopt.
std::optional<QDate> PeriodDateFrom(const nlohmann::json &v)
{
    QString s;
    if (v.is_string())
        s = QString::fromStdString(v.get<std::string>());
    else if (v.is_number_integer())
        s = QString::number(v.get<long long>());
    else
        return std::nullopt;
    // Exactly eight characters are required before parsing, so an integer with seven digits (seven
    // characters) is rejected here even if Qt could read it.
    if (s.size() != 8)
        return std::nullopt;
    const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Each column descriptor carries the same fixed attributes; only the name and data type differ
// between the three columns.
nlohmann::ordered_json Column(const char *name, const char *type)
{
    nlohmann::ordered_json c;
    c["class"] = "Column";
    c["Name"] = name;
    c["SourceName"] = name;
    c["SourceID"] = 1;
    c["DataType"] = type;
    c["Searchable"] = true;
    c["AllowNull"] = true;
    c["Base"] = true;
    return c;
}

} // namespace

// ordered_json keeps keys in insertion order, so the text lists class, Name and the other keys in
// the order they are set below.
QString EncodeExcludedPeriods(const QList<TExcludedPeriod> &periods)
{
    using nlohmann::ordered_json;
    ordered_json columns = ordered_json::array();
    columns.push_back(Column("fUsed", "Int32"));
    columns.push_back(Column("fStart", "Date"));
    columns.push_back(Column("fFinish", "Date"));

    ordered_json rows = ordered_json::array();
    // RowID counts from 0 in list order; for three periods the rows get 0, 1 and 2.
    int id = 0;
    for (const TExcludedPeriod &p : periods) {
        ordered_json original;
        // Written as the number 1 or 0; the decoder also accepts a string or a boolean here.
        original["fUsed"] = p.used ? 1 : 0;
        original["fStart"] = PeriodDate(p.start);
        original["fFinish"] = PeriodDate(p.finish);
        ordered_json row;
        row["RowID"] = id++;
        row["Original"] = std::move(original);
        rows.push_back(std::move(row));
    }

    ordered_json table;
    table["class"] = "Table";
    table["Name"] = "mtPeriods";
    table["SourceName"] = "mtPeriods";
    table["SourceID"] = 1;
    table["ColumnList"] = std::move(columns);
    table["ConstraintList"] = ordered_json::array();
    table["ViewList"] = ordered_json::array();
    table["RowList"] = std::move(rows);

    ordered_json manager;
    manager["UpdatesRegistry"] = true;
    manager["TableList"] = ordered_json::array({std::move(table)});

    ordered_json fdbs;
    fdbs["Version"] = kStorageVersion;
    fdbs["Manager"] = std::move(manager);

    ordered_json root;
    root["FDBS"] = std::move(fdbs);
    // ensure_ascii: the text holds ASCII only, whatever a future field may carry.
    return QString::fromStdString(root.dump(-1, ' ', true));
}

std::optional<QList<TExcludedPeriod>> DecodeExcludedPeriods(const QString &json)
{
    nlohmann::json root;
    try {
        root = tv::ParseJsonBounded(json.toStdString(), kLimits);
    } catch (const std::exception &) {
        // Any parse failure, including exceeding kLimits, gives nullopt rather than propagating
        // the exception.
        return std::nullopt; // not a table: the caller keeps the defaults
    }
    if (!root.is_object())
        return std::nullopt;
    const auto fdbs = root.find("FDBS");
    if (fdbs == root.end() || !fdbs->is_object())
        return std::nullopt;
    const auto manager = fdbs->find("Manager");
    if (manager == fdbs->end() || !manager->is_object())
        return std::nullopt;
    const auto tables = manager->find("TableList");
    if (tables == manager->end() || !tables->is_array())
        return std::nullopt;

    QList<TExcludedPeriod> result;
    // A table list that is present but empty is a valid, empty result, not a failure.
    if (tables->empty())
        return result;
    // Only the first table is read; any further tables are ignored.
    const nlohmann::json &table = tables->front();
    if (!table.is_object())
        return std::nullopt;
    const auto rows = table.find("RowList");
    // A table with no RowList decodes as an empty list, but a RowList that is not an array rejects
    // the whole text.
    if (rows == table.end())
        return result;
    if (!rows->is_array())
        return std::nullopt;
    for (const nlohmann::json &row : *rows) {
        if (!row.is_object())
            return std::nullopt;
        // An edited row keeps its new values under "Current"; a deleted one is skipped.
        if (auto st = row.find("RowState"); st != row.end() && st->is_string() && st->get<std::string>() == "Deleted")
            continue;
        // Value lookup falls back in order: "Current", then "Original", then the row object
        // itself, so a flat row such as {"fStart":…,"fFinish":…} is read too.
        const nlohmann::json *values = &row;
        if (auto cur = row.find("Current"); cur != row.end() && cur->is_object())
            values = &*cur;
        else if (auto orig = row.find("Original"); orig != row.end() && orig->is_object())
            values = &*orig;

        TExcludedPeriod p;
        // fUsed is lenient: a missing key or an unknown type means false. A number counts only
        // when it equals 1 (1 or 1.0 gives true, 2 gives false), and a string only when it is "1"
        // ("true" gives false).
        const auto used = values->find("fUsed");
        if (used == values->end())
            p.used = false;
        else if (used->is_number())
            p.used = used->get<double>() == 1;
        else if (used->is_string())
            p.used = used->get<std::string>() == "1";
        else if (used->is_boolean())
            p.used = used->get<bool>();
        else
            p.used = false;
        const auto start = values->find("fStart");
        const auto finish = values->find("fFinish");
        // Unlike fUsed, a missing or unreadable date fails the whole decode, not just the row.
        if (start == values->end() || finish == values->end())
            return std::nullopt;
        const auto s = PeriodDateFrom(*start);
        const auto f = PeriodDateFrom(*finish);
        if (!s || !f)
            return std::nullopt;
        p.start = *s;
        p.finish = *f;
        result.push_back(p);
    }
    return result;
}

QList<TRateCap> DefaultRateCaps()
{
    return {{QDate(2022, 2, 25), QDate(2023, 6, 30), Money::fromRaw(95000),
             QStringLiteral("постановление Правительства РФ от 26.03.2022 № 479")},
            {QDate(2023, 7, 1), QDate(2025, 12, 31), Money::fromRaw(75000),
             QStringLiteral("постановление Правительства РФ от 18.03.2024 № 326")}};
}

QString EncodeRateCaps(const QList<TRateCap> &caps)
{
    // Each cap becomes an object whose keys are written in the order start, finish, rate, decree.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TRateCap &c : caps) {
        nlohmann::ordered_json row;
        row["start"] = PeriodDate(c.start);
        row["finish"] = PeriodDate(c.finish);
        row["rate"] = tv::EncodeCalcMoney(c.rate).toStdString();
        row["decree"] = c.decree.toStdString();
        list.push_back(std::move(row));
    }
    return QString::fromStdString(list.dump(-1, ' ', true));
}

std::optional<QList<TRateCap>> DecodeRateCaps(const QString &json)
{
    nlohmann::json list;
    try {
        list = tv::ParseJsonBounded(json.toStdString(), kLimits);
    } catch (const std::exception &) {
        return std::nullopt; // not a list: the caller keeps the defaults
    }
    if (!list.is_array())
        return std::nullopt;
    QList<TRateCap> caps;
    for (const nlohmann::json &row : list) {
        if (!row.is_object())
            return std::nullopt;
        const auto start = row.find("start");
        const auto finish = row.find("finish");
        const auto rate = row.find("rate");
        const auto decree = row.find("decree");
        // start, finish and a string rate are required; decree is optional.
        if (start == row.end() || finish == row.end() || rate == row.end() || !rate->is_string())
            return std::nullopt;
        TRateCap c;
        const auto s = PeriodDateFrom(*start);
        const auto f = PeriodDateFrom(*finish);
        const auto r = tv::DecodeCalcMoney(QString::fromStdString(rate->get<std::string>()));
        // One row whose date or rate cannot be read rejects the whole list.
        if (!s || !f || !r)
            return std::nullopt;
        c.start = *s;
        c.finish = *f;
        c.rate = *r;
        // A decree that is missing or not a string leaves c.decree empty instead of failing.
        if (decree != row.end() && decree->is_string())
            c.decree = QString::fromStdString(decree->get<std::string>());
        caps.push_back(c);
    }
    return caps;
}

} // namespace tv::dailyfine
