/*
 * Reads developers and construction objects from the calcs tables of the reference SQLite
 * database. Every query selects all columns, and TRow then looks values up by column name. A
 * column that is absent or NULL therefore reads as empty text, and as 0 for an integer. An
 * optional devId adds a where clause bound as the single parameter.
 */
#include "frames/dailyfine/DailyFineRegister.h"

#include "services/ReferenceData.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>

namespace tv::dailyfine {

namespace {

// Column texts by name, whatever the table's layout.
class TRow
{
public:
    // The name-to-index map is built from the statement's current columns. The caller creates one
    // TRow per step, and the row must not outlive the statement it refers to.
    explicit TRow(SQLite::Statement &q) : FQuery(q)
    {
        for (int i = 0; i < q.getColumnCount(); ++i)
            FIndex.insert(QString::fromUtf8(q.getColumnName(i)), i);
    }
    QString Text(const char *name) const
    {
        const auto it = FIndex.constFind(QLatin1String(name));
        if (it == FIndex.constEnd() || FQuery.isColumnNull(*it))
            return QString();
        return QString::fromStdString(FQuery.getColumn(*it).getString()).trimmed();
    }
    // Text that QString::toInt cannot read, including empty text, gives 0.
    int Int(const char *name) const { return Text(name).toInt(); }

private:
    SQLite::Statement &FQuery;
    QHash<QString, int> FIndex;
};

// Binds the only placeholder, and only when the query text chosen for a devId contains it.
void Bind(SQLite::Statement &q, std::optional<int> devId)
{
    if (devId)
        q.bind(1, *devId);
}

} // namespace

QList<TDevRecordData> ReadDevelopers(SQLite::Database &db, std::optional<int> devId)
{
    SQLite::Statement q(db, devId ? "select * from calcs.fdt_dev where devId = ?" : "select * from calcs.fdt_dev");
    Bind(q, devId);
    QList<TDevRecordData> out;
    while (q.executeStep()) {
        const TRow row(q);
        TDevRecordData r;
        r.id = row.Int("devId");
        const QString shortForm = row.Text("shortForm");
        const QString name = row.Text("devFullCleanNm");
        // Each part carries its own trailing blank. For example, shortForm "ООО" and name "Альфа"
        // give the title ООО "Альфа" with a trailing blank, so Entry can append the ИНН and ОГРН
        // parts directly.
        if (!shortForm.isEmpty())
            r.title += shortForm + QLatin1Char(' ');
        if (!name.isEmpty())
            r.title += QLatin1Char('"') + name + QStringLiteral("\" ");
        const QString inn = row.Text("devInn");
        if (!inn.isEmpty())
            r.inn = QStringLiteral("ИНН ") + inn + QLatin1Char(' ');
        const QString ogrn = row.Text("devOgrn");
        if (!ogrn.isEmpty())
            r.ogrn = QStringLiteral("ОГРН ") + ogrn;
        r.address = row.Text("devLegalAddr");
        out << r;
    }
    return out;
}

QList<TObjRecordData> ReadObjects(SQLite::Database &db, std::optional<int> devId)
{
    SQLite::Statement q(db,
                        devId ? "select * from calcs.fdt_dev_obj where devId = ?" : "select * from calcs.fdt_dev_obj");
    Bind(q, devId);
    QList<TObjRecordData> out;
    while (q.executeStep()) {
        const TRow row(q);
        TObjRecordData r;
        r.id = row.Int("objId");
        r.devId = row.Int("devId");
        r.comNm = row.Text("objCommercNm");
        r.address = row.Text("objAddr");
        // Only the date part of the parsed date-time is kept.
        r.start = tv::ParseReferenceDateTime(row.Text("objReady100PercDt")).date();
        out << r;
    }
    return out;
}

} // namespace tv::dailyfine
