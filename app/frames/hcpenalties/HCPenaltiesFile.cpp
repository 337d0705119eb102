#include "frames/hcpenalties/HCPenaltiesFile.h"

#include "services/APPCalcFile.h"
#include "services/TypedFigures.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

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

// An amount as the column keeps it: the double nearest to its decimal form.
double StoredAmount(Money m)
{
    const std::string text = QString::fromStdString(m.toPlainString()).replace(u',', u'.').toStdString();
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

// The amount a stored double stands for. A row's amount is whole kopecks: the kopecks
// whose double it is, as this program writes it (the nearest double) or as its earlier
// versions did (ten-thousandths divided in floating point), are the amount written, exactly
// for every amount of up to 15 significant digits. Any other double (an amount finer than
// a kopeck) is read to four places, as it always was.
std::optional<Money> AmountOfDouble(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > 922337203685477.0)
        return std::nullopt;
    const Money near = Money::fromDouble(d);
    const Money kopecks = near.rounded(2);
    if (StoredAmount(kopecks) == d || kopecks.toDouble() == d)
        return kopecks;
    return near;
}

Money Amount(SQLite::Column c)
{
    if (c.isNull())
        return Money();
    if (c.isInteger())
        return Money::fromRoubles(c.getInt64());
    if (c.isFloat()) {
        if (const std::optional<Money> m = AmountOfDouble(c.getDouble()))
            return *m;
        throw THCError(QStringLiteral("Неверная сумма операции в файле"));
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

namespace {

// One row of CALC_OPERATIONS as a save writes it.
struct TStoredOperation
{
    QString guid;
    QDate date;
    Money amount;
    bool payment = false;
    QString part;
    int srvcType = 0;
};

// The stored rows of a premise in date order: an accrual for an accrued amount, a payment
// for a paid one (a row of both is both, the payment under a GUID of its own), a row of
// neither a payment of 0.
QList<TStoredOperation> StoredOperations(QList<TOperationRow> rows)
{
    SortByDate(rows);
    QList<TStoredOperation> stored;
    for (const TOperationRow &r : rows) {
        const int srvc = r.srvcType.value_or(0);
        if (r.debt)
            stored.push_back({r.guid, r.date, *r.debt, false, r.part, srvc});
        if (r.pay)
            stored.push_back({r.debt ? NewGuid() : r.guid, r.date, *r.pay, true, r.part, srvc});
        if (!r.debt && !r.pay)
            stored.push_back({r.guid, r.date, Money(), true, r.part, srvc});
    }
    return stored;
}

// Why premises with these stored rows cannot be saved; nullopt when they can. The bounds
// are those the reader holds a file to, so that whatever is saved opens again.
std::optional<QString> SaveProblem(const QList<TPremise> &premises, const QList<QList<TStoredOperation>> &stored)
{
    if (premises.size() > kMaxPremises)
        return TooManyPremisesText(premises.size());
    qsizetype operations = 0;
    qint64 objectTexts = 0, operationTexts = 0;
    for (qsizetype i = 0; i < premises.size(); ++i) {
        const TPremise &p = premises[i];
        const QString where = QStringLiteral("Помещение «%1»: ").arg(p.name.left(100));
        for (const auto &[what, text] : {std::pair{QStringLiteral("Наименование помещения"), p.name},
                                         std::pair{QStringLiteral("Адрес помещения"), p.address}})
            if (const std::optional<QString> why = CheckCalcValue(what, text, false))
                return where + *why;
        objectTexts += p.guid.size() + p.name.size() + p.address.size();
        qsizetype payments = 0;
        for (const TStoredOperation &o : stored[i]) {
            if (const std::optional<QString> why = CheckCalcValue(QStringLiteral("Доля"), o.part, false))
                return where + *why;
            // an amount the file would give back otherwise is not written
            if (AmountOfDouble(StoredAmount(o.amount)) != o.amount)
                return where + QStringLiteral("запись от %1: ").arg(tv::DateText(o.date)) +
                       tv::TypedProblem(RowAmountField(o.payment), tv::MoneyEditText(o.amount),
                                        tv::TypedFaultReason(TypedFault::Digits, 2));
            payments += o.payment ? 1 : 0;
            operationTexts += o.guid.size() + tv::DateText(o.date).size() + o.part.size() + p.guid.size();
        }
        for (const bool payment : {false, true}) {
            const qsizetype count = payment ? payments : stored[i].size() - payments;
            if (count > kMaxPremiseRows)
                return TooManyPremiseRowsText(p.name, payment, count);
        }
        operations += stored[i].size();
    }
    if (operations > kMaxCalcOperations)
        return TooManyOperationsText(operations);
    if (std::max(objectTexts, operationTexts) > kMaxCalcTableTextChars)
        return QStringLiteral("Тексты помещений и их начислений и платежей вместе длиннее %1 знаков. "
                              "Разделите расчет на несколько.")
            .arg(CountText(kMaxCalcTableTextChars));
    return std::nullopt;
}

QList<QList<TStoredOperation>> StoredOperations(const QList<TPremise> &premises)
{
    QList<QList<TStoredOperation>> stored;
    for (const TPremise &p : premises)
        stored.push_back(StoredOperations(p.rows));
    return stored;
}

} // namespace

QString PremisesSaveProblem(const QList<TPremise> &premises)
{
    return SaveProblem(premises, StoredOperations(premises)).value_or(QString());
}

void WritePremises(SQLite::Database &db, const QList<TPremise> &premises)
{
    const QList<QList<TStoredOperation>> stored = StoredOperations(premises);
    // nothing is written that the reader would refuse
    if (const std::optional<QString> why = SaveProblem(premises, stored))
        throw THCError(*why);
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
    for (qsizetype i = 0; i < premises.size(); ++i)
        for (const TStoredOperation &o : stored[i]) {
            operation.reset();
            operation.bind(1, o.guid.toStdString());
            operation.bind(2, tv::DateText(o.date).toStdString());
            operation.bind(3, StoredAmount(o.amount));
            operation.bind(4, o.payment ? 1 : 0);
            operation.bind(5, o.part.toStdString());
            operation.bind(6, premises[i].guid.toStdString());
            operation.bind(7, o.srvcType);
            operation.exec();
        }
}

QList<TPremise> ReadPremises(SQLite::Database &db)
{
    // refused before anything is read, however many rows there are and however long their
    // texts (also texts a column's DEFAULT gives every row)
    const qint64 count = db.execAndGet("SELECT COUNT(*) FROM CALC_OBJECT").getInt64();
    if (count > kMaxPremises)
        throw THCError(TooManyPremisesText(count));
    const qint64 operations = db.execAndGet("SELECT COUNT(*) FROM CALC_OPERATIONS").getInt64();
    if (operations > kMaxCalcOperations)
        throw THCError(TooManyOperationsText(operations));
    CheckCalcTableTexts(db, "CALC_OBJECT");
    CheckCalcTableTexts(db, "CALC_OPERATIONS");
    {
        // a payment as the rows below read it: DK 1
        SQLite::Statement crowded(
            db, "SELECT (SELECT OBJECT_NAME FROM CALC_OBJECT WHERE GUID = CALC_OBJECT_GUID), payment, count(*) "
                "FROM (SELECT CALC_OBJECT_GUID, coalesce(CAST(DK AS INTEGER) = 1, 0) AS payment FROM CALC_OPERATIONS) "
                "GROUP BY CALC_OBJECT_GUID, payment HAVING count(*) > ? LIMIT 1");
        crowded.bind(1, static_cast<int64_t>(kMaxPremiseRows));
        if (crowded.executeStep())
            throw THCError(TooManyPremiseRowsText(QString::fromStdString(crowded.getColumn(0).getString()),
                                                  crowded.getColumn(1).getInt() != 0, crowded.getColumn(2).getInt64()));
    }
    TCalcTableTexts objectTexts("CALC_OBJECT"), operationTexts("CALC_OPERATIONS");
    QList<TPremise> premises;
    // one pass over the operations, so that reading stays linear in the premises
    QHash<QString, qsizetype> byGuid;
    SQLite::Statement objects(db, "SELECT GUID, OBJECT_NAME, OBJECT_ADDRESS FROM CALC_OBJECT ORDER BY rowid");
    while (objects.executeStep()) {
        TPremise p;
        const SQLite::Column key = objects.getColumn(0);
        p.guid = objectTexts.Take(key);
        p.name = objectTexts.Take(objects.getColumn(1));
        p.address = objectTexts.Take(objects.getColumn(2));
        if (key.isNull()) {
            // the file's schema lets a key be NULL, which no row can name: a key of its own
            // (several such premises would otherwise be one key twice on the next save)
            p.guid = NewGuid();
        } else {
            if (byGuid.contains(p.guid))
                throw THCError(QStringLiteral("В файле расчета два помещения с одним ключом (GUID «%1»): неясно, "
                                              "какому из них принадлежат начисления и платежи.")
                                   .arg(p.guid.left(100)));
            byGuid.insert(p.guid, premises.size());
        }
        premises.push_back(p);
    }
    // keys of the rows read: a row's key is its identity in every table of the frame
    QSet<QString> rowKeys;
    SQLite::Statement ops(db, "SELECT GUID, OPERATION_DATE, AMOUNT, DK, PART, SRVC_TYPE, CALC_OBJECT_GUID "
                              "FROM CALC_OPERATIONS ORDER BY rowid");
    while (ops.executeStep()) {
        const SQLite::Column ownerKey = ops.getColumn(6);
        const QString ownerText = operationTexts.Take(ownerKey);
        // NULL names no premise, not even one of a NULL key
        const auto owner = ownerKey.isNull() ? byGuid.constEnd() : byGuid.constFind(ownerText);
        if (owner == byGuid.constEnd())
            continue; // a row of no premise
        TOperationRow r;
        const SQLite::Column key = ops.getColumn(0);
        r.guid = operationTexts.Take(key);
        // a NULL key, or one an earlier row has, would be dropped from the all-premises
        // table or refused by the next save: the row is kept under a new key
        if (key.isNull() || rowKeys.contains(r.guid))
            r.guid = NewGuid();
        rowKeys.insert(r.guid);
        const QString date = operationTexts.Take(ops.getColumn(1));
        r.date = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
        if (!r.date.isValid())
            throw THCError(QStringLiteral("Неверная дата операции в файле: \"%1\"").arg(date.left(40)));
        const Money amount = Amount(ops.getColumn(2));
        const bool payment = !ops.getColumn(3).isNull() && ops.getColumn(3).getInt() == 1;
        (payment ? r.pay : r.debt) = amount;
        r.part = operationTexts.Take(ops.getColumn(4));
        const SQLite::Column srvc = ops.getColumn(5);
        const int type = srvc.isNull() ? 0 : srvc.getInt();
        if (type < 0 || type >= SrvcTypeNames().size())
            throw THCError(QStringLiteral("Неверный вид услуги операции в файле: %1").arg(type));
        r.srvcType = type;
        premises[*owner].rows.push_back(r);
    }
    for (TPremise &p : premises)
        SortByDate(p.rows);
    // the new keys are texts the writer counts: what is read is what can be written
    if (const QString why = PremisesSaveProblem(premises); !why.isEmpty())
        throw THCError(why);
    return premises;
}

} // namespace tv::hcpenalties
