/*
 * Shared data rules of the housing-penalties frame: combo-box captions, the parameter check, the
 * row check that posting applies, the texts for exceeded limits, and the conversion between
 * premises' own row lists and one merged date-sorted list. Posting replaces a row of the same GUID
 * or appends it. Merging keeps the first copy of each row GUID; splitting puts rows back into the
 * first premise of their premise GUID. Also sums rows and reads money values out of JSON.
 */
#include "frames/hcpenalties/HCPenaltiesData.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tv::hcpenalties {

QStringList TypeItems()
{
    return {QStringLiteral("ч. 14 статьи 155 ЖК РФ"), QStringLiteral("ч. 14.1 статьи 155 ЖК РФ"),
            QStringLiteral("ст. 395 ГК РФ"),
            QStringLiteral(
                "Расчёт пеней по электроэнергии для управляющих компаний (ч.2 ст. 37 ФЗ «Об электроэнергетике»)")};
}

QStringList RateItems()
{
    return {QStringLiteral("По периодам ставки рефинансирования"),
            QStringLiteral("На конец периода"),
            QStringLiteral("На день частичной оплаты"),
            QStringLiteral("На день подачи иска в суд (сегодня)"),
            QStringLiteral("На указанную дату"),
            QStringLiteral("Указать значение ставки")};
}

QStringList MethodItems()
{
    return {QStringLiteral("Применять 1/300 на весь период к задолженностям, возникшим до 01.01.2016"),
            QStringLiteral("Применять 1/300 только до 01.01.2016 и редакцию от 01.01.2016 после"),
            QStringLiteral("Применять редакцию от 01.01.2016 с первых дней задолженности")};
}

QStringList SrvcTypeNames()
{
    return {QStringLiteral("ЖКУ"), QStringLiteral("Капремонт")};
}

TCalcParamsData TCalcParamsData::Defaults(const QDate &today)
{
    // Every field but the stop date keeps its default initialiser; the stop date is the given day.
    TCalcParamsData p;
    p.stop = today;
    return p;
}

QString CheckParams(const TCalcParamsData &p)
{
    // The checks run in order and the first failure is returned, so an index out of range is
    // reported before a missing stop date.
    if (p.type < 0 || p.type >= kTypeCount || p.rate < 0 || p.rate >= kRateCount || p.method < 0 ||
        p.method >= kMethodCount)
        return QStringLiteral("Параметры расчета заданы неверно.");
    if (!p.stop.isValid())
        return QStringLiteral("Укажите конечную дату расчета.");
    // A zero date would reach the service as a real date.
    if (p.rate == kRateExactDate && !p.exactDate.isValid())
        return QStringLiteral("Укажите дату, на которую применяется ставка.");
    return QString();
}

namespace {

// Why an amount of a row cannot be taken, by the rules a typed amount is read by; empty
// when it can (rows of statements, packages and files are checked so too).
QString AmountProblem(const std::optional<Money> &amount, const QString &field)
{
    // An absent amount is no problem here; ValidateRow requires at least one of the two.
    if (!amount)
        return QString();
    // The amount is formatted as edit text and read back with two decimals, so a stored value gets
    // the same verdict and message a typed one would.
    const QString text = tv::MoneyEditText(*amount);
    const Typed<Money> read = Money::readTyped(text.toStdString(), 2);
    if (read.value)
        return QString();
    return tv::TypedProblem({field}, text, tv::TypedFaultReason(read.fault, 2));
}

} // namespace

tv::TTypedField RowAmountField(bool payment)
{
    return {payment ? QStringLiteral("Оплачено") : QStringLiteral("Начислено"), 2};
}

tv::TTypedField ShareField()
{
    return {QStringLiteral("Доля"), 0};
}

QString ValidateRow(const TOperationRow &row)
{
    // A row needs a valid date, an accrual or a payment, and a non-empty share.
    if (!row.date.isValid() || (!row.debt && !row.pay) || row.part.isEmpty())
        return QStringLiteral("Запись не может содержать пустые значения.");
    // the share goes to the service as it stands: read as a whole
    for (const QString &why :
         {tv::ReadTypedFraction(row.part, ShareField()).problem, AmountProblem(row.debt, RowAmountField(false).name),
          AmountProblem(row.pay, RowAmountField(true).name)})
        if (!why.isEmpty())
            return why;
    return QString();
}

QString CountText(qsizetype count)
{
    // Uses the Russian locale's digit grouping for counts.
    return QLocale(QLocale::Russian).toString(qlonglong(count));
}

QString TooManyPremisesText(qsizetype count)
{
    return QStringLiteral("В одном расчете допускается не больше %1 помещений, а здесь их %2. "
                          "Разделите расчет на несколько.")
        .arg(CountText(kMaxPremises), CountText(count));
}

QString TooManyOperationsText(qsizetype count)
{
    return QStringLiteral("В одном расчете допускается не больше %1 начислений и платежей, а здесь их %2. "
                          "Разделите расчет на несколько.")
        .arg(CountText(kMaxCalcOperations), CountText(count));
}

QString TooManyPremiseRowsText(const QString &premise, bool payments, qsizetype count)
{
    // Long premise names are cut to 100 characters in the message.
    return QStringLiteral("В помещении «%1» допускается не больше %2 %3, а здесь их %4.")
        .arg(premise.left(100), CountText(kMaxPremiseRows),
             payments ? QStringLiteral("платежей") : QStringLiteral("начислений"), CountText(count));
}

namespace {

// These overloads let PostInto handle plain and merged rows alike.
TOperationRow &Operation(TOperationRow &row)
{
    return row;
}

TOperationRow &Operation(TMergedRow &row)
{
    return row.row;
}

template <class Row>
QString PostInto(QList<Row> &rows, Row row)
{
    // A row whose service type tests false is given 0 before the check.
    if (!Operation(row).srvcType)
        Operation(row).srvcType = 0;
    const QString why = ValidateRow(Operation(row));
    if (!why.isEmpty())
        return why;
    // A row with a GUID already in the list replaces that entry at its position; a new one goes to
    // the end, unsorted.
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](Row &r) { return Operation(r).guid == Operation(row).guid; });
    if (at != rows.end())
        *at = row;
    else
        rows.push_back(row);
    return QString();
}

} // namespace

QString PostRow(QList<TOperationRow> &rows, TOperationRow row)
{
    return PostInto(rows, std::move(row));
}

QString PostRow(QList<TMergedRow> &rows, TMergedRow row)
{
    return PostInto(rows, std::move(row));
}

QString ClearBeforeImportQuestion()
{
    return QStringLiteral("Очистить текущие данные?");
}

bool HasRowsOf(const QList<TMergedRow> &rows, const QString &premiseGuid)
{
    return std::any_of(rows.begin(), rows.end(), [&](const TMergedRow &m) { return m.premiseGuid == premiseGuid; });
}

// With replace, only the rows of that premise go; the imported rows are appended under its GUID
// and name, and other premises' rows are untouched.
QList<TMergedRow> WithStatementRows(QList<TMergedRow> rows, const QString &premiseGuid, const QString &premiseName,
                                    const QList<TOperationRow> &imported, bool replace)
{
    if (replace)
        rows.removeIf([&](const TMergedRow &m) { return m.premiseGuid == premiseGuid; });
    for (const TOperationRow &r : imported)
        rows.push_back({r, premiseGuid, premiseName});
    return rows;
}

QList<TOperationRow> WithStatementRows(QList<TOperationRow> rows, const QList<TOperationRow> &imported, bool replace)
{
    if (replace)
        rows.clear();
    rows.append(imported);
    return rows;
}

QString NewGuid()
{
    // A braced, upper-case UUID text.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString NewPremiseName(const QStringList &taken)
{
    const QString base = QStringLiteral("Новое помещение");
    const QSet<QString> names(taken.begin(), taken.end());
    if (!names.contains(base))
        return base;
    // Takes the lowest free number from 2, e.g. with the base name and "(3)" taken it returns
    // "(2)", and with the base name, "(2)" and "(3)" taken it returns "(4)".
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n);
        if (!names.contains(name))
            return name;
    }
}

namespace {
template <class T, class DateOf>
void StableSortByDate(QList<T> &rows, DateOf dateOf)
{
    // Rows without a valid date go first; the sort is stable, so rows of the same date keep their
    // order.
    std::stable_sort(rows.begin(), rows.end(), [&](const T &a, const T &b) {
        const QDate da = dateOf(a), db = dateOf(b);
        if (da.isValid() != db.isValid())
            return !da.isValid();
        return da < db;
    });
}
} // namespace

void SortByDate(QList<TOperationRow> &rows)
{
    StableSortByDate(rows, [](const TOperationRow &r) { return r.date; });
}

void SortByDate(QList<TMergedRow> &rows)
{
    StableSortByDate(rows, [](const TMergedRow &r) { return r.row.date; });
}

QList<TMergedRow> MergePremises(const QList<TPremise> &premises)
{
    QList<TMergedRow> merged;
    QSet<QString> seen;
    for (const TPremise &p : premises)
        for (const TOperationRow &r : p.rows) {
            // A row GUID met again, even in a later premise, is skipped: only its first copy is
            // merged.
            if (seen.contains(r.guid))
                continue;
            seen.insert(r.guid);
            merged.push_back({r, p.guid, p.name});
        }
    SortByDate(merged);
    return merged;
}

QList<TMergedRow> SplitIntoPremises(const QList<TMergedRow> &merged, QList<TPremise> &premises)
{
    for (TPremise &p : premises)
        p.rows.clear();
    QList<QSet<QString>> taken(premises.size());
    // the first premise of each GUID, looked up at once however many there are
    QHash<QString, qsizetype> byGuid;
    // Inserting from the end lets the first premise of a repeated GUID overwrite later ones, so it
    // wins.
    for (qsizetype i = premises.size() - 1; i >= 0; --i)
        byGuid.insert(premises[i].guid, i);
    QList<TMergedRow> kept;
    for (const TMergedRow &m : merged) {
        const auto found = byGuid.constFind(m.premiseGuid);
        // Rows of an unknown premise are left out of both the premises and the returned list.
        if (found == byGuid.constEnd())
            continue; // a row of no premise
        const qsizetype index = *found;
        TPremise &p = premises[index];
        // A row GUID repeated within one premise enters that premise once, but every copy stays in
        // the returned list.
        if (!taken[index].contains(m.row.guid)) {
            taken[index].insert(m.row.guid);
            p.rows.push_back(m.row);
        }
        TMergedRow k = m;
        // The name is refreshed from the premise as it now stands.
        k.premiseName = p.name;
        kept.push_back(k);
    }
    // Only the premises' rows are re-sorted; the returned list keeps the merged order.
    for (TPremise &p : premises)
        SortByDate(p.rows);
    return kept;
}

TTotals SumRows(const QList<TOperationRow> &rows)
{
    TTotals t;
    for (const TOperationRow &r : rows) {
        // Absent amounts add nothing to the totals.
        if (r.debt)
            t.debt += *r.debt;
        if (r.pay)
            t.pay += *r.pay;
    }
    return t;
}

std::optional<Money> JsonMoney(const nlohmann::json &v, bool commaAllowed)
{
    try {
        // Integers are read as whole roubles; an unsigned value above the int64 maximum is
        // refused.
        if (v.is_number_unsigned()) {
            const std::uint64_t u = v.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return Money::fromRoubles(std::int64_t(u));
        }
        if (v.is_number_integer())
            return Money::fromRoubles(v.get<std::int64_t>());
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // NaN and infinities are refused.
            if (!std::isfinite(d))
                return std::nullopt;
            return Money::fromDouble(d);
        }
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // A string with a comma is refused unless commaAllowed.
            if (!commaAllowed && s.find(',') != std::string::npos)
                return std::nullopt;
            return Money::parse(s);
        }
    } catch (const std::exception &) {
        // out of the range of money: the caller refuses the value
        return std::nullopt;
    }
    // Null, booleans, arrays and objects give no amount.
    return std::nullopt;
}

} // namespace tv::hcpenalties
