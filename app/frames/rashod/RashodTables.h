#pragma once

// The rows the grids edit: participants, the expenses they bore and the court's
// assessments, with the rules that tie them together (identifiers, per-bearer
// numbering, expense names, removing a participant with its expenses) and a
// table model per grid. No widgets.

#include "frames/rashod/RashodInputs.h"
#include "services/TypedFigures.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace tv::rashod {

// The amount columns of the expenses and the assessments at a row, as the one reader
// of typed figures takes them.
tv::TTypedField ExpenseAmountField(int row);
tv::TTypedField AcceptedAmountField(int row);

// A new row identifier: a braced upper-case GUID.
QString NewRowId();

// "Иванов - 48 000,00 руб. (№1)"; an empty bearer name reads "Неизвестный участник".
QString ExpenseNameText(const QString &bearerName, tv::Money amount, int number);

// Amounts in the grids: "1 500,00 руб.".
QString GridAmountText(tv::Money amount);

class TRashodTables;

// One grid's view of the tables. Rows added here (insertRows) get their
// identifier and defaults like the buttons' rows; removed participants take
// their expenses and the assessments of those with them.
class TRashodTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TTable {
        Participants,
        Expenses,
        Assessments
    };

    TRashodTableModel(TRashodTables &tables, TTable table);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edit role: the look-up key (role, status: int; bearer, expense: ID), the
    // name text, or an amount as decimal text ("1500,5" or "1500.5"; negative
    // or malformed amounts are refused).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    TTable Table() const { return FTable; }

private:
    friend class TRashodTables;
    TRashodTables &FTables;
    TTable FTable;
};

class TRashodTables : public QObject
{
    Q_OBJECT
public:
    // Columns of each grid.
    enum TParticipantColumn {
        pcID,
        pcName,
        pcRole,
        pcCount
    };
    enum TExpenseColumn {
        ecID,
        ecIncurredBy,
        ecExpenseName,
        ecAmount,
        ecCount
    };
    enum TAssessmentColumn {
        acExpenseId,
        acStatus,
        acAcceptedAmount,
        acCount
    };

    explicit TRashodTables(QObject *parent = nullptr);

    const QList<TParticipantRow> &ParticipantRows() const { return FParticipants; }
    const QList<TExpenseRow> &ExpenseRows() const { return FExpenses; }
    const QList<TAssessmentRow> &AssessmentRows() const { return FAssessments; }

    TRashodTableModel *ParticipantsModel() { return &FParticipantsModel; }
    TRashodTableModel *ExpensesModel() { return &FExpensesModel; }
    TRashodTableModel *AssessmentsModel() { return &FAssessmentsModel; }

    // Appends a row with its defaults and returns its index:
    // participant: new ID, "Участник №" + the row count after adding, role "Другое";
    // expense: new ID, booked to the first participant (none when there is
    // none), amount 0, the bearer's next number and its name;
    // assessment: no expense, "Не рассмотрен", 0.
    // An assessment "Принят" holds the whole expense and follows its amount; a
    // different amount typed makes it "Уменьшен".
    int AddParticipant();
    int AddExpense();
    int AddAssessment();
    // The same rows inserted at a position.
    void InsertParticipant(int row);
    void InsertExpense(int row);
    void InsertAssessment(int row);

    // Removing a participant removes the expenses it bore and their
    // assessments; removing an expense removes its assessments.
    void RemoveParticipant(int row);
    void RemoveExpense(int row);
    void RemoveAssessment(int row);

    // The highest number among the bearer's expenses plus 1.
    int NextExpenseNumber(const QString &bearer) const;
    // Numbers every bearer's expenses from 1 in table order.
    void RenumberExpenses();
    // Rewrites every expense name from its bearer's name, amount and number.
    void RefreshExpenseNames();

    // Replaces every row with the inputs' rows (numbers and names follow the
    // rows' bearers); the decision is not kept here.
    void SetRows(const TRashodInputs &inputs);

signals:
    // An amount typed into a cell was refused (the cell keeps its amount): why, naming
    // the column and the row.
    void amountRefused(const QString &message);

private:
    friend class TRashodTableModel;

    // An amount typed into a cell, or nullopt after amountRefused.
    std::optional<tv::Money> TypedAmount(const QVariant &value, const tv::TTypedField &field);

    QString ParticipantName(const QString &id) const; // empty when unknown
    tv::Money ExpenseAmount(const QString &id) const; // 0 when unknown
    QString ExpenseName(const QString &id) const;     // empty when unknown
    // After a participant or an expense changed: numbers, names, and the
    // grids that show them.
    void ExpensesChanged();

    QList<TParticipantRow> FParticipants;
    QList<TExpenseRow> FExpenses;
    QList<TAssessmentRow> FAssessments;
    TRashodTableModel FParticipantsModel;
    TRashodTableModel FExpensesModel;
    TRashodTableModel FAssessmentsModel;
};

} // namespace tv::rashod
