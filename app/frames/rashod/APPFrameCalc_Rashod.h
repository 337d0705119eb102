#pragma once

// The court-expense distribution frame (kind 6): participants, the expenses
// they bore, the court's assessments and the outcome of the case; Run shows
// how the expenses are distributed. Nothing is saved or printed.

#include "frames/rashod/RashodInputs.h"
#include "frames/rashod/RashodTables.h"
#include "shell/APPFrameBase.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace tv::rashod {

inline const QString kCloseQuestion = QStringLiteral("Закрыть расчет? Введенные данные будут потеряны.");
inline const QString kDeleteParticipantQuestion = QStringLiteral("Удалить выбранного участника?");
inline const QString kDeleteParticipantWithExpensesQuestion =
    QStringLiteral("Удалить выбранного участника? Вместе с ним будут удалены его расходы и их оценки.");

// A grid whose typed value can be posted from outside (Run while a cell is
// still being edited).
class TGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TGrid(QWidget *parent = nullptr);
    // Posts the value of an open editor and closes it.
    void PostEdit();
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
};

// A look-up column: a drop-down of (key, text) pairs; the choice is posted at once.
class TLookupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using TItems = std::function<QList<QPair<QVariant, QString>>()>;
    TLookupDelegate(TItems items, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TItems FItems;
};

// An amount column: only a non-negative amount with at most two decimals can
// be typed ("1500", "1 500,50", "1500.5").
class TAmountDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TframeCalc_Rashod : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 6;
    static constexpr bool SavesFiles = false;

    explicit TframeCalc_Rashod(QWidget *parent = nullptr);

    void RunCalc() override { Calculate(); }

    // Run: reads the inputs, validates them, computes once and shows the
    // distribution. Refused inputs are named in a message, with the focus on
    // them, and leave the result as it was.
    void Calculate();
    // The inputs as the widgets hold them (open cell editors are posted first).
    TRashodInputs ReadInputs();
    // Puts the inputs into the widgets.
    void ShowInputs(const TRashodInputs &inputs);
    void ShowDistribution(const TFinalDistribution &d, TCaseResult caseResult, tv::Ratio share);

    // Nothing is ever saved: closing a calculation that holds participants or
    // expenses asks whether to drop them.
    bool IsModified() const override;
    bool ConfirmClose() override;

    TRashodTables &Tables() { return FTables; }

    // The button handlers (deleting asks first).
    void AddParticipantClick();
    void DeleteParticipantClick();
    void AddExpenseClick();
    void DeleteExpenseClick();
    void AddAssessmentClick();
    void DeleteAssessmentClick();

    QTabWidget *PageControl = nullptr;
    QWidget *tsParticipants = nullptr, *tsExpenses = nullptr, *tsAssessments = nullptr, *tsDecision = nullptr;
    TGrid *gridParticipants = nullptr, *gridExpenses = nullptr, *gridAssessments = nullptr;
    QPushButton *btnAddParticipant = nullptr, *btnDeleteParticipant = nullptr;
    QPushButton *btnAddExpense = nullptr, *btnDeleteExpense = nullptr;
    QPushButton *btnAddAssessment = nullptr, *btnDeleteAssessment = nullptr;
    QComboBox *cbCaseResult = nullptr;
    QLineEdit *edSatisfiedProp = nullptr;
    QTextBrowser *rv = nullptr;

private:
    void BuildLayout();
    // The tab, row or edit of a refused input to the front, and its message.
    void ShowInputError(const TInputError &error);
    // An input changed: the result shown no longer matches, so it goes and the
    // view says why (nothing is saved or printed here, so no state is reported).
    void ResultOutOfDate();
    QWidget *BuildGridPage(TGrid *&grid, QAbstractItemModel *model, QPushButton *&add, QPushButton *&del,
                           const char *name, std::function<void()> onAdd, std::function<void()> onDelete);
    // Deletes the grid's current row after Yes to the question.
    void DeleteCurrent(TGrid *grid, const QString &question, const std::function<void(int row)> &remove);
    static void FocusRow(TGrid *grid, int row);

    TRashodTables FTables;
    QSplitter *FSplitter = nullptr;
};

} // namespace tv::rashod
