#pragma once
// Housing and utility penalties: the rows of the premises, the calculation
// parameters and the rules that keep the all-premises table and the premise
// tables in step. Plain values only, so that everything here is tested
// without a window.

#include "core/Money.h"
#include "services/Texts.h"
#include "services/TypedFigures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

namespace tv::hcpenalties {

// An input the calculation cannot take; the text is a Russian sentence for the user.
class THCError : public std::runtime_error
{
public:
    explicit THCError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// One accrual or payment of a premise.
struct TOperationRow
{
    QString guid; // braced upper-case GUID, the row's key
    QDate date;   // invalid: empty
    QString part = QStringLiteral("1/1");
    std::optional<Money> debt;   // accrued amount (an accrual)
    std::optional<Money> pay;    // paid amount (a payment)
    std::optional<int> srvcType; // 0 "ЖКУ", 1 "Капремонт"; empty: none chosen

    bool IsPayment() const { return !debt.has_value(); }
    bool operator==(const TOperationRow &) const = default;
};

// A row of the all-premises table: the row and the premise it belongs to.
struct TMergedRow
{
    TOperationRow row;
    QString premiseGuid;
    QString premiseName;
    bool operator==(const TMergedRow &) const = default;
};

struct TPremise
{
    QString guid;
    QString name;
    QString address;
    QList<TOperationRow> rows;
    bool operator==(const TPremise &) const = default;
};

// One debtor's calculation holds a handful of premises; each is a tab of the frame.
// A file, an import or the "+" tab never brings more than this into one calculation.
inline constexpr int kMaxPremises = 1000;
// Accruals, or payments, of one premise: as many as one record of a package may list.
inline constexpr qsizetype kMaxPremiseRows = 10'000;
// Accruals and payments of one calculation, all premises together, as its file keeps
// them (a row that both accrues and pays is kept as two).
inline constexpr qsizetype kMaxCalcOperations = 100'000;
// A count as the user reads it, digits grouped ("1 000").
QString CountText(qsizetype count);
// Why `count` premises cannot make one calculation: the message names the limit.
QString TooManyPremisesText(qsizetype count);
// Why `count` accruals and payments cannot make one calculation: the message names the limit.
QString TooManyOperationsText(qsizetype count);
// Why a premise of `count` accruals (payments) cannot be in a calculation: the message
// names the premise and the limit.
QString TooManyPremiseRowsText(const QString &premise, bool payments, qsizetype count);

// Item indexes of the lists and their ranges.
inline constexpr int kTypeCount = 4;
inline constexpr int kRateCount = 6;
inline constexpr int kMethodCount = 3;
inline constexpr int kRateExactDate = 4; // "На указанную дату"
inline constexpr int kRateCustom = 5;    // "Указать значение ставки"

QStringList TypeItems();
QStringList RateItems();
QStringList MethodItems();
// Service types: id -> name ("ЖКУ", "Капремонт").
QStringList SrvcTypeNames();

// The calculation parameters; the defaults are those of a new calculation (today given).
struct TCalcParamsData
{
    int type = 0;
    bool correctDebtDates = false;
    int rate = 2;
    QDate exactDate;
    Money customRate;
    int method = 2;
    QDate stop;
    bool zeroPenalty = true;
    QDate zeroStart = QDate(2020, 4, 3);
    QDate zeroStop = QDate(2021, 1, 1);
    QDate statuteOfLimit;
    bool specialRate = true;

    static TCalcParamsData Defaults(const QDate &today);
    bool operator==(const TCalcParamsData &) const = default;
};

// Why parameters cannot be sent; empty when they can.
QString CheckParams(const TCalcParamsData &params);

// The typed amounts of a row («Начислено», «Оплачено») and its share, as the one reader
// of typed figures takes them.
tv::TTypedField RowAmountField(bool payment);
tv::TTypedField ShareField();

// Why a row cannot be posted (the same rule for every table, rows of statements, packages
// and files too); empty when it can: a date, an amount and a share are needed; the share
// is a whole fraction N/M of digits with 1 <= N <= M, read as a whole; an amount is
// refused as a typed amount would be (negative, a fraction of a kopeck, more digits than
// a file keeps), the message naming the field.
QString ValidateRow(const TOperationRow &row);

// Posts a row typed by hand after the check: it replaces the row of its GUID, else it is
// added at the end; it is for housing services unless told otherwise, as the file keeps
// it. The reason when refused (rows unchanged).
QString PostRow(QList<TOperationRow> &rows, TOperationRow row);
QString PostRow(QList<TMergedRow> &rows, TMergedRow row);

// A statement's rows join a premise that has rows only after this question, on the
// premise's page and on the all-premises tab alike: «Да» clears the premise's rows
// first, «Нет» keeps them and adds the statement's.
QString ClearBeforeImportQuestion();
// Whether the all-premises rows hold a row of the premise.
bool HasRowsOf(const QList<TMergedRow> &rows, const QString &premiseGuid);
// The all-premises rows with a statement's rows for a premise added at the end; with
// `replace` the premise's own rows (only its) go first.
QList<TMergedRow> WithStatementRows(QList<TMergedRow> rows, const QString &premiseGuid, const QString &premiseName,
                                    const QList<TOperationRow> &imported, bool replace);
// A premise's rows with a statement's rows added at the end; with `replace` instead of them.
QList<TOperationRow> WithStatementRows(QList<TOperationRow> rows, const QList<TOperationRow> &imported, bool replace);

// A new braced upper-case GUID.
QString NewGuid();

// "Новое помещение", then "Новое помещение (2)", (3)... : the first that no name equals.
QString NewPremiseName(const QStringList &taken);

// Rows in date order (stable: rows of one date keep their order; empty dates first).
void SortByDate(QList<TOperationRow> &rows);
void SortByDate(QList<TMergedRow> &rows);

// Premises into the all-premises table: premises in order, each premise's rows in
// order, a GUID taken only once.
QList<TMergedRow> MergePremises(const QList<TPremise> &premises);

// The all-premises table into the premises: every premise table is emptied and gets
// the rows that name it (a GUID once per premise); a row's premise name is put back to
// the premise's name; rows of no premise are dropped. Returns the table as it stays.
QList<TMergedRow> SplitIntoPremises(const QList<TMergedRow> &merged, QList<TPremise> &premises);

// Sums of the accrued and the paid amounts (empty amounts count as 0).
struct TTotals
{
    Money debt;
    Money pay;
};
TTotals SumRows(const QList<TOperationRow> &rows);

// An amount of a received JSON value: a number, or a string in the decimal form
// (with a comma too when commaAllowed). nullopt for anything else and for a number
// beyond the range of money, which is never wrapped.
std::optional<Money> JsonMoney(const nlohmann::json &value, bool commaAllowed);

} // namespace tv::hcpenalties
