#include "frames/hcpenalties/HCPenaltiesFile.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>

#include <cmath>

namespace tv::hcpenalties {

namespace {

QString Flag(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

QString Number(Money v)
{
    QString s = QString::fromStdString(v.toPlainString());
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

THCError BadValue(const QString &key, const QString &text)
{
    return THCError(QStringLiteral("Неверное значение %1: \"%2\"").arg(key, text));
}

int Index(const QString &key, const QString &text, int count)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v >= count)
        throw BadValue(key, text);
    return v;
}

QDate Date(const QString &key, const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        throw BadValue(key, text);
    return d;
}

Money Rate(const QString &key, const QString &text)
{
    const QString t = text.trimmed();
    // the point is the only separator of stored numbers
    if (t.contains(QLatin1Char(',')))
        throw BadValue(key, text);
    const std::optional<Money> m = Money::parse(t.toStdString());
    if (!m)
        throw BadValue(key, text);
    return *m;
}

QString Text(SQLite::Column c)
{
    return c.isNull() ? QString() : QString::fromStdString(c.getString());
}

Money Amount(SQLite::Column c)
{
    if (c.isNull())
        return Money();
    if (c.isInteger())
        return Money::fromRoubles(c.getInt64());
    if (c.isFloat()) {
        const double d = c.getDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e14)
            throw THCError(QStringLiteral("Неверная сумма операции в файле"));
        return Money::fromDouble(d);
    }
    const std::optional<Money> m = Money::parse(c.getString());
    if (!m)
        throw THCError(QStringLiteral("Неверная сумма операции в файле: \"%1\"")
                           .arg(QString::fromStdString(c.getString()).left(40)));
    return *m;
}

} // namespace

namespace {

// One stored parameter: its key, its text from the parameters and its reading back.
struct TParamKey
{
    const char *key;
    QString (*write)(const TCalcParamsData &p);
    void (*read)(TCalcParamsData &p, const QString &key, const QString &text);
};

bool FlagOf(const QString &text)
{
    return text == QLatin1String("1");
}

// The one table both the save and the load go by, in write order.
const TParamKey kParamKeys[] = {
    {"CALC_TYPE", [](const TCalcParamsData &p) { return QString::number(p.type); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.type = Index(k, t, kTypeCount); }},
    {"CALC_CORRECT_DEBT_DATES", [](const TCalcParamsData &p) { return Flag(p.correctDebtDates); },
     [](TCalcParamsData &p, const QString &, const QString &t) { p.correctDebtDates = FlagOf(t); }},
    {"CALC_RATE", [](const TCalcParamsData &p) { return QString::number(p.rate); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.rate = Index(k, t, kRateCount); }},
    {"CALC_EXACT_DATE", [](const TCalcParamsData &p) { return tv::DateText(p.exactDate); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.exactDate = Date(k, t); }},
    {"CALC_CUSTOM_RATE", [](const TCalcParamsData &p) { return Number(p.customRate); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.customRate = Rate(k, t); }},
    {"CALC_METHOD", [](const TCalcParamsData &p) { return QString::number(p.method); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.method = Index(k, t, kMethodCount); }},
    {"CALC_STOP", [](const TCalcParamsData &p) { return tv::DateText(p.stop); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.stop = Date(k, t); }},
    {"CALC_ZERO_PENALTY", [](const TCalcParamsData &p) { return Flag(p.zeroPenalty); },
     [](TCalcParamsData &p, const QString &, const QString &t) { p.zeroPenalty = FlagOf(t); }},
    {"CALC_ZERO_START", [](const TCalcParamsData &p) { return tv::DateText(p.zeroStart); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.zeroStart = Date(k, t); }},
    {"CALC_ZERO_STOP", [](const TCalcParamsData &p) { return tv::DateText(p.zeroStop); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.zeroStop = Date(k, t); }},
    {"CALC_STATUTE_OF_LIMIT", [](const TCalcParamsData &p) { return tv::DateText(p.statuteOfLimit); },
     [](TCalcParamsData &p, const QString &k, const QString &t) { p.statuteOfLimit = Date(k, t); }},
    {"CALC_SPECIAL_RATE", [](const TCalcParamsData &p) { return Flag(p.specialRate); },
     [](TCalcParamsData &p, const QString &, const QString &t) { p.specialRate = FlagOf(t); }},
};

} // namespace

QList<QPair<QString, QString>> ParamsToFile(const TCalcParamsData &p)
{
    QList<QPair<QString, QString>> keys;
    for (const TParamKey &k : kParamKeys)
        keys.push_back({QLatin1String(k.key), k.write(p)});
    return keys;
}

TCalcParamsData ParamsFromFile(const std::function<QString(const QString &)> &value, const TCalcParamsData &defaults)
{
    TCalcParamsData p = defaults;
    for (const TParamKey &k : kParamKeys) {
        const QString key = QLatin1String(k.key);
        const QString text = value(key);
        // a missing or empty key keeps the default
        if (!text.isEmpty())
            k.read(p, key, text);
    }
    return p;
}

TCalcParamsData ParamsFromDatabase(SQLite::Database &db, const TCalcParamsData &defaults)
{
    SQLite::Statement q(db, "SELECT PARAM_VALUE FROM CALC_PARAMS WHERE PARAM_NAME = ?");
    return ParamsFromFile(
        [&](const QString &key) {
            q.reset();
            q.bind(1, key.toStdString());
            if (!q.executeStep() || q.getColumn(0).isNull())
                return QString();
            return QString::fromStdString(q.getColumn(0).getString());
        },
        defaults);
}

void WritePremises(SQLite::Database &db, const QList<TPremise> &premises)
{
    // nothing is written that the reader would refuse
    if (premises.size() > kMaxPremises)
        throw THCError(TooManyPremisesText(premises.size()));
    SQLite::Statement object(db, "INSERT INTO CALC_OBJECT (GUID, OBJECT_NAME, OBJECT_ADDRESS) VALUES (?, ?, ?)");
    SQLite::Statement operation(db, "INSERT INTO CALC_OPERATIONS (GUID, OPERATION_DATE, AMOUNT, DK, PART, "
                                    "CALC_OBJECT_GUID, SRVC_TYPE) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const TPremise &p : premises) {
        object.reset();
        object.bind(1, p.guid.toStdString());
        object.bind(2, p.name.toStdString());
        if (p.address.isEmpty())
            object.bind(3);
        else
            object.bind(3, p.address.toStdString());
        object.exec();
    }
    auto write = [&](const QString &guid, const TOperationRow &r, Money amount, bool payment, const QString &premise) {
        operation.reset();
        operation.bind(1, guid.toStdString());
        operation.bind(2, tv::DateText(r.date).toStdString());
        operation.bind(3, amount.toDouble());
        operation.bind(4, payment ? 1 : 0);
        operation.bind(5, r.part.toStdString());
        operation.bind(6, premise.toStdString());
        operation.bind(7, r.srvcType.value_or(0));
        operation.exec();
    };
    for (const TPremise &p : premises) {
        QList<TOperationRow> rows = p.rows;
        SortByDate(rows);
        for (const TOperationRow &r : rows) {
            if (r.debt)
                write(r.guid, r, *r.debt, false, p.guid);
            if (r.pay)
                // the payment of a row that also accrues is a row of its own
                write(r.debt ? NewGuid() : r.guid, r, *r.pay, true, p.guid);
            if (!r.debt && !r.pay)
                write(r.guid, r, Money(), true, p.guid);
        }
    }
}

QList<TPremise> ReadPremises(SQLite::Database &db)
{
    QList<TPremise> premises;
    // refused before anything is read, however many there are
    const qint64 count = db.execAndGet("SELECT COUNT(*) FROM CALC_OBJECT").getInt64();
    if (count > kMaxPremises)
        throw THCError(TooManyPremisesText(count));
    SQLite::Statement objects(db, "SELECT GUID, OBJECT_NAME, OBJECT_ADDRESS FROM CALC_OBJECT ORDER BY rowid");
    while (objects.executeStep()) {
        TPremise p;
        p.guid = Text(objects.getColumn(0));
        p.name = Text(objects.getColumn(1));
        p.address = Text(objects.getColumn(2));
        premises.push_back(p);
    }
    // one pass over the operations, so that reading stays linear in the premises
    QHash<QString, qsizetype> byGuid;
    for (qsizetype i = 0; i < premises.size(); ++i)
        byGuid.insert(premises[i].guid, i);
    SQLite::Statement ops(db, "SELECT GUID, OPERATION_DATE, AMOUNT, DK, PART, SRVC_TYPE, CALC_OBJECT_GUID "
                              "FROM CALC_OPERATIONS ORDER BY rowid");
    while (ops.executeStep()) {
        const auto owner = byGuid.constFind(Text(ops.getColumn(6)));
        if (owner == byGuid.constEnd())
            continue; // a row of no premise
        TOperationRow r;
        r.guid = Text(ops.getColumn(0));
        const QString date = Text(ops.getColumn(1));
        r.date = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
        if (!r.date.isValid())
            throw THCError(QStringLiteral("Неверная дата операции в файле: \"%1\"").arg(date.left(40)));
        const Money amount = Amount(ops.getColumn(2));
        const bool payment = !ops.getColumn(3).isNull() && ops.getColumn(3).getInt() == 1;
        (payment ? r.pay : r.debt) = amount;
        r.part = Text(ops.getColumn(4));
        const SQLite::Column srvc = ops.getColumn(5);
        const int type = srvc.isNull() ? 0 : srvc.getInt();
        if (type < 0 || type >= SrvcTypeNames().size())
            throw THCError(QStringLiteral("Неверный вид услуги операции в файле: %1").arg(type));
        r.srvcType = type;
        premises[*owner].rows.push_back(r);
    }
    for (TPremise &p : premises)
        SortByDate(p.rows);
    return premises;
}

} // namespace tv::hcpenalties
