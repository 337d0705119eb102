#pragma once

// Developers and construction objects of the reference register, as the
// late-delivery frame lists them (no widgets).

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

namespace tv::dailyfine {

// One developer.
struct TDevRecordData
{
    int id = 0;
    QString title;   // "ООО " + "\"" + full name + "\" " (parts present only)
    QString inn;     // "ИНН 7700000000 " or empty
    QString ogrn;    // "ОГРН 1027700000000" or empty
    QString address; // legal address
    // The entry of the developer list.
    QString Entry() const { return title + inn + ogrn; }
};

// One construction object.
struct TObjRecordData
{
    int id = 0;
    int devId = 0;
    QString comNm; // commercial name
    QString address;
    QDate start; // completion date; invalid when unknown
    QString Entry() const { return comNm + QLatin1Char(' ') + address; }
};

// The rows of calcs.fdt_dev / calcs.fdt_dev_obj, only those of one developer when
// devId is given. Missing columns read as empty.
QList<TDevRecordData> ReadDevelopers(SQLite::Database &db, std::optional<int> devId = std::nullopt);
QList<TObjRecordData> ReadObjects(SQLite::Database &db, std::optional<int> devId = std::nullopt);

} // namespace tv::dailyfine
