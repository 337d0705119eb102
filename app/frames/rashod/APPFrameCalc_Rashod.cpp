/*
 * Edits three tables, participants, expenses and assessments, and a decision tab, then shows the
 * distribution of expenses in a text browser beside them. The rows live in FTables's models; each
 * grid shows one of them, and look-up delegates let cells pick a role, status, participant or
 * expense by key. Calculate posts any open edit, reads and validates the inputs, and then either
 * focuses the field in error or writes the result. Any change to the models or the decision clears
 * a result already shown. Buttons that move, add or delete rows first post the open edit, so a
 * typed value is not lost.
 */
#include "frames/rashod/APPFrameCalc_Rashod.h"

#include "shell/APPHelpers.h"
#include "shell/ResultView.h"
#include "services/APPConfig.h"
#include "services/FrameRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::rashod {

namespace {

TFrameSetup RashodSetup()
{
    TFrameSetup s;
    // The frame has one handler, Run. Its enabled states are Run and every process type ordered
    // from cptSave on; all the others are off.
    s.kind = TframeCalc_Rashod::CalcKind;
    s.objectName = QStringLiteral("frameCalc_Rashod");
    s.savesFiles = TframeCalc_Rashod::SavesFiles;
    s.caption = QStringLiteral("Расчет распределения расходов");
    s.handlers = {cptRun};
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = op == cptRun || op >= cptSave;
    return s;
}

QList<QPair<QVariant, QString>> LookupItems(const QList<TLookupItem> &items)
{
    // Turns key and name look-up items into the pairs that a TLookupDelegate lists.
    QList<QPair<QVariant, QString>> out;
    for (const TLookupItem &i : items)
        out.append({i.Key, i.Name});
    return out;
}

bool Confirmed(const QString &question)
{
    // Only Yes counts as consent; any other answer refuses.
    return ShowMsg(question, TMsgKind::Question) == QMessageBox::Yes;
}

} // namespace

// ---- Grid and look-up columns ------------------------------------------------------

TGrid::TGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    // Rows are 10 pixels taller than the font, so an editor fits inside a row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
}

void TGrid::PostEdit()
{
    // Commits and closes the editor open in the grid, if any, so the model holds what was typed
    // before rows move or the inputs are read.
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = focusWidget();
    // Focus may rest on a widget inside the editor; walking up to the viewport's direct child
    // finds the editor itself.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    // If the focus is not under the viewport, there is no editor to post.
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// items is a function, called anew for each editor, so the listed choices follow the current rows.
TLookupDelegate::TLookupDelegate(TItems items, QObject *parent) : QStyledItemDelegate(parent), FItems(std::move(items))
{}

QWidget *TLookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("LookupEditor"));
    for (const auto &[key, text] : FItems())
        combo->addItem(text, key);
    // a choice is posted at once
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData and closeEditor are signals of the delegate, and emitting them from this
        // const method needs the cast.
        auto *self = const_cast<TLookupDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void TLookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // findData gives -1 for a key that is not listed, which leaves the combo with no current item.
    combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
}

void TLookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // With no item chosen, the cell keeps its old value.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

QWidget *TAmountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("AmountEditor"));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Accepts digits grouped by spaces or non-breaking spaces, with an optional point or comma and
    // up to two decimals, e.g. " 1 234,50 ". The first character after any blanks must be a digit,
    // so no sign can be typed.
    static const QRegularExpression amount(QStringLiteral("\\s*\\d[\\d \\x{00A0}]*([.,]\\d{0,2})?\\s*"));
    edit->setValidator(new QRegularExpressionValidator(amount, edit));
    return edit;
}

// ---- Construction ------------------------------------------------------------------

TframeCalc_Rashod::TframeCalc_Rashod(QWidget *parent) : TCalcFrameBase(RashodSetup(), parent)
{
    BuildLayout();
}

QWidget *TframeCalc_Rashod::BuildGridPage(TGrid *&grid, QAbstractItemModel *model, QPushButton *&add, QPushButton *&del,
                                          const char *name, std::function<void()> onAdd, std::function<void()> onDelete)
{
    // Builds one tab: the grid on the model, a navigator row and Add/Delete buttons. grid, add and
    // del are references, set here to the new widgets. The navigator's delete button and the
    // Delete button both call onDelete.
    auto *page = new QWidget(PageControl);
    auto *lay = new QVBoxLayout(page);
    grid = new TGrid(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    lay->addWidget(grid, 1);

    // The navigator: moving between rows, inserting a row at the current one
    // and deleting the current row.
    auto *nav = new QHBoxLayout;
    nav->setSpacing(2);
    // The grid pointer is copied so that the row lambdas, which outlive this call, do not hold the
    // reference parameter.
    TGrid *g = grid;
    const auto navButton = [&](const QString &text, const QString &hint, std::function<void()> action) {
        auto *b = new QToolButton(page);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
        nav->addWidget(b);
    };
    const auto moveTo = [g](std::function<int(int current, int rows)> target) {
        // Wraps a target-row function. It posts the open edit, then clamps the target to
        // 0..rows−1, so "previous" on row 0 stays at 0. With no current row, the row is −1, so
        // "next" goes to row 0.
        return [g, target = std::move(target)] {
            const int rows = g->model()->rowCount();
            if (rows == 0)
                return;
            g->PostEdit();
            FocusRow(g, std::clamp(target(g->currentIndex().row(), rows), 0, rows - 1));
        };
    };
    navButton(QStringLiteral("|◀"), QStringLiteral("Первая запись"), moveTo([](int, int) { return 0; }));
    navButton(QStringLiteral("◀"), QStringLiteral("Предыдущая запись"), moveTo([](int c, int) { return c - 1; }));
    navButton(QStringLiteral("▶"), QStringLiteral("Следующая запись"), moveTo([](int c, int) { return c + 1; }));
    navButton(QStringLiteral("▶|"), QStringLiteral("Последняя запись"), moveTo([](int, int rows) { return rows - 1; }));
    navButton(QStringLiteral("+"), QStringLiteral("Вставить запись"), [g] {
        g->PostEdit();
        // Inserts at the current row, or at row 0 when there is none; that index is then the new
        // row.
        const int row = std::max(g->currentIndex().row(), 0);
        if (g->model()->insertRows(row, 1))
            FocusRow(g, row);
    });
    navButton(QStringLiteral("−"), QStringLiteral("Удалить запись"), onDelete);
    nav->addStretch(1);
    lay->addLayout(nav);

    auto *buttons = new QHBoxLayout;
    add = new QPushButton(QStringLiteral("Добавить"), page);
    del = new QPushButton(QStringLiteral("Удалить"), page);
    // The names derive from the grid's, e.g. "btnAdd_gridParticipants".
    add->setObjectName(QStringLiteral("btnAdd_%1").arg(QString::fromLatin1(name)));
    del->setObjectName(QStringLiteral("btnDelete_%1").arg(QString::fromLatin1(name)));
    connect(add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });
    connect(del, &QPushButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    return page;
}

void TframeCalc_Rashod::BuildLayout()
{
    auto *clientLay = new QHBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, ClientArea());
    clientLay->addWidget(FSplitter);

    PageControl = new QTabWidget(FSplitter);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    tsParticipants = BuildGridPage(
        gridParticipants, FTables.ParticipantsModel(), btnAddParticipant, btnDeleteParticipant, "gridParticipants",
        [this] { AddParticipantClick(); }, [this] { DeleteParticipantClick(); });
    tsExpenses = BuildGridPage(
        gridExpenses, FTables.ExpensesModel(), btnAddExpense, btnDeleteExpense, "gridExpenses",
        [this] { AddExpenseClick(); }, [this] { DeleteExpenseClick(); });
    tsAssessments = BuildGridPage(
        gridAssessments, FTables.AssessmentsModel(), btnAddAssessment, btnDeleteAssessment, "gridAssessments",
        [this] { AddAssessmentClick(); }, [this] { DeleteAssessmentClick(); });
    PageControl->addTab(tsParticipants, QStringLiteral("Участники"));
    PageControl->addTab(tsExpenses, QStringLiteral("Расходы"));
    PageControl->addTab(tsAssessments, QStringLiteral("Оценки"));

    // look-up columns
    gridParticipants->setColumnHidden(TRashodTables::pcID, true);
    gridParticipants->setItemDelegateForColumn(
        TRashodTables::pcRole, new TLookupDelegate([] { return LookupItems(RoleLookup()); }, gridParticipants));
    gridParticipants->setColumnWidth(TRashodTables::pcName, 220);

    gridExpenses->setColumnHidden(TRashodTables::ecID, true);
    gridExpenses->setColumnHidden(TRashodTables::ecExpenseName, true);
    gridExpenses->setItemDelegateForColumn(TRashodTables::ecIncurredBy,
                                           new TLookupDelegate(
                                               [this] {
                                                   // Participants are offered by ID and shown by name;
                                                   // the cell stores the ID.
                                                   QList<QPair<QVariant, QString>> out;
                                                   for (const TParticipantRow &p : FTables.ParticipantRows())
                                                       out.append({p.ID, p.Name});
                                                   return out;
                                               },
                                               gridExpenses));
    gridExpenses->setItemDelegateForColumn(TRashodTables::ecAmount, new TAmountDelegate(gridExpenses));
    gridExpenses->setColumnWidth(TRashodTables::ecIncurredBy, 220);

    gridAssessments->setItemDelegateForColumn(TRashodTables::acExpenseId,
                                              new TLookupDelegate(
                                                  [this] {
                                                      // Expenses are offered by ID and shown by
                                                      // ExpenseName.
                                                      QList<QPair<QVariant, QString>> out;
                                                      for (const TExpenseRow &e : FTables.ExpenseRows())
                                                          out.append({e.ID, e.ExpenseName});
                                                      return out;
                                                  },
                                                  gridAssessments));
    gridAssessments->setItemDelegateForColumn(
        TRashodTables::acStatus, new TLookupDelegate([] { return LookupItems(StatusLookup()); }, gridAssessments));
    gridAssessments->setItemDelegateForColumn(TRashodTables::acAcceptedAmount, new TAmountDelegate(gridAssessments));
    gridAssessments->setColumnWidth(TRashodTables::acExpenseId, 320);
    gridAssessments->setColumnWidth(TRashodTables::acStatus, 120);

    // the decision
    tsDecision = new QWidget(PageControl);
    {
        auto *lay = new QVBoxLayout(tsDecision);
        auto *form = new QFormLayout;
        cbCaseResult = new QComboBox(tsDecision);
        cbCaseResult->setObjectName(QStringLiteral("cbCaseResult"));
        cbCaseResult->addItems(CaseResultNames());
        cbCaseResult->setCurrentIndex(crFullSatisfaction);
        // The share starts with the default of a freshly made TRashodInputs.
        edSatisfiedProp = new QLineEdit(TRashodInputs().SatisfiedProportion, tsDecision);
        edSatisfiedProp->setObjectName(QStringLiteral("edSatisfiedProp"));
        edSatisfiedProp->setMaximumWidth(120);
        form->addRow(QStringLiteral("Результат дела:"), cbCaseResult);
        form->addRow(QStringLiteral("Доля иска:"), edSatisfiedProp);
        lay->addLayout(form);
        lay->addStretch(1);
    }
    PageControl->addTab(tsDecision, QStringLiteral("Решение"));

    rv = new QTextBrowser(FSplitter);
    rv->setObjectName(QStringLiteral("rv"));
    rv->setOpenLinks(false);
    FSplitter->addWidget(PageControl);
    FSplitter->addWidget(rv);
    // With stretch factors 0 and 1, the tabs keep their width and the result takes any extra
    // space.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setSizes({600, 400});

    // a result shown for other inputs must not be taken for theirs
    for (TRashodTableModel *m : {FTables.ParticipantsModel(), FTables.ExpensesModel(), FTables.AssessmentsModel()}) {
        connect(m, &QAbstractItemModel::dataChanged, this, &TframeCalc_Rashod::ResultOutOfDate);
        connect(m, &QAbstractItemModel::rowsInserted, this, &TframeCalc_Rashod::ResultOutOfDate);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &TframeCalc_Rashod::ResultOutOfDate);
        connect(m, &QAbstractItemModel::modelReset, this, &TframeCalc_Rashod::ResultOutOfDate);
    }
    connect(cbCaseResult, &QComboBox::currentIndexChanged, this, &TframeCalc_Rashod::ResultOutOfDate);
    // only a partial satisfaction takes the share
    const auto shareInUse = [this] {
        edSatisfiedProp->setEnabled(cbCaseResult->currentIndex() == crPartialSatisfaction);
    };
    connect(cbCaseResult, &QComboBox::currentIndexChanged, this, shareInUse);
    // Run once, so the field's initial state matches the initial case result.
    shareInUse();
    connect(edSatisfiedProp, &QLineEdit::textEdited, this, &TframeCalc_Rashod::ResultOutOfDate);
    // a refused amount is said at once, without a loop of its own while the grid commits
    connect(&FTables, &TRashodTables::amountRefused, this,
            [this](const QString &message) { OpenMessageBox(QMessageBox::Warning, AppTitle(), message, this); });
}

// ---- Buttons -----------------------------------------------------------------------

void TframeCalc_Rashod::FocusRow(TGrid *grid, int row)
{
    // A row out of range is ignored, so −1 or an empty grid does nothing.
    if (row < 0 || row >= grid->model()->rowCount())
        return;
    int column = 0;
    // Picks the first visible column, skipping the hidden ID column; the last column is taken even
    // if it is hidden.
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->scrollTo(grid->currentIndex());
}

void TframeCalc_Rashod::AddParticipantClick()
{
    gridParticipants->PostEdit();
    // AddParticipant gives the index of the new row, which then becomes current.
    FocusRow(gridParticipants, FTables.AddParticipant());
}

void TframeCalc_Rashod::AddExpenseClick()
{
    gridExpenses->PostEdit();
    FocusRow(gridExpenses, FTables.AddExpense());
}

void TframeCalc_Rashod::AddAssessmentClick()
{
    gridAssessments->PostEdit();
    FocusRow(gridAssessments, FTables.AddAssessment());
}

void TframeCalc_Rashod::DeleteCurrent(TGrid *grid, const QString &question, const std::function<void(int row)> &remove)
{
    // The edit is posted before the current row is read, so the row taken is the one being edited.
    grid->PostEdit();
    const int row = grid->currentIndex().row();
    if (grid->model()->rowCount() == 0 || row < 0)
        return;
    if (!Confirmed(question))
        return;
    remove(row);
    // Afterwards the same index is focused, or the new last row when the deleted row was last:
    // deleting row 4 of 5 focuses row 3. With no rows left, the index is −1 and nothing is
    // focused.
    FocusRow(grid, std::min(row, grid->model()->rowCount() - 1));
}

void TframeCalc_Rashod::DeleteParticipantClick()
{
    // the question names what goes with the participant
    const int row = gridParticipants->currentIndex().row();
    // The row is checked against ParticipantRows before at(row). The question is chosen here,
    // before DeleteCurrent posts the open edit.
    const bool hasExpenses =
        row >= 0 && row < FTables.ParticipantRows().size() &&
        std::any_of(FTables.ExpenseRows().cbegin(), FTables.ExpenseRows().cend(),
                    [&](const TExpenseRow &e) { return e.IncurredBy == FTables.ParticipantRows().at(row).ID; });
    DeleteCurrent(gridParticipants, hasExpenses ? kDeleteParticipantWithExpensesQuestion : kDeleteParticipantQuestion,
                  [this](int row) { FTables.RemoveParticipant(row); });
}

void TframeCalc_Rashod::DeleteExpenseClick()
{
    DeleteCurrent(gridExpenses, QStringLiteral("Удалить выбранный расход?"),
                  [this](int row) { FTables.RemoveExpense(row); });
}

void TframeCalc_Rashod::DeleteAssessmentClick()
{
    DeleteCurrent(gridAssessments, QStringLiteral("Удалить выбранную оценку?"),
                  [this](int row) { FTables.RemoveAssessment(row); });
}

// ---- Closing -----------------------------------------------------------------------

bool TframeCalc_Rashod::IsModified() const
{
    // Counts only whether any participant or expense rows exist; assessments and the decision are
    // not looked at.
    return !FTables.ParticipantRows().isEmpty() || !FTables.ExpenseRows().isEmpty();
}

bool TframeCalc_Rashod::ConfirmClose()
{
    // Closing asks only when there are rows; otherwise it goes on at once.
    return !IsModified() || Confirmed(kCloseQuestion);
}

// ---- Run ---------------------------------------------------------------------------

TRashodInputs TframeCalc_Rashod::ReadInputs()
{
    // a value still being typed counts
    for (TGrid *g : {gridParticipants, gridExpenses, gridAssessments})
        g->PostEdit();
    TRashodInputs in;
    in.Participants = FTables.ParticipantRows();
    in.Expenses = FTables.ExpenseRows();
    in.Assessments = FTables.AssessmentRows();
    // The case result is stored as the combo's index, so the order of CaseResultNames must match
    // TCaseResult.
    in.CaseResult = cbCaseResult->currentIndex();
    in.SatisfiedProportion = edSatisfiedProp->text();
    return in;
}

void TframeCalc_Rashod::ShowInputs(const TRashodInputs &inputs)
{
    // Loading inputs also clears any result shown for the earlier ones.
    FTables.SetRows(inputs);
    cbCaseResult->setCurrentIndex(inputs.CaseResult);
    edSatisfiedProp->setText(inputs.SatisfiedProportion);
    ResultOutOfDate();
}

void TframeCalc_Rashod::ShowInputError(const TInputError &error)
{
    // grid stays null for the decision fields, which focus their own widget on the decision tab
    // instead.
    TGrid *grid = nullptr;
    switch (error.Field) {
    case TInputField::Participants: grid = gridParticipants; break;
    case TInputField::Expenses: grid = gridExpenses; break;
    case TInputField::Assessments: grid = gridAssessments; break;
    case TInputField::CaseResult:
        PageControl->setCurrentWidget(tsDecision);
        cbCaseResult->setFocus();
        break;
    case TInputField::SatisfiedProportion:
        PageControl->setCurrentWidget(tsDecision);
        edSatisfiedProp->setFocus();
        break;
    }
    if (grid) {
        // A grid's parent is its page, which is the tab to show.
        PageControl->setCurrentWidget(grid->parentWidget());
        // An error row out of range leaves the current row as it is.
        FocusRow(grid, error.Row);
        grid->setFocus();
    }
    // The message is shown after the focus moves, so the field in error is already in view.
    ShowMsg(error.Message, TMsgKind::Warning);
}

void TframeCalc_Rashod::ResultOutOfDate()
{
    // As for documents: only a result that was there goes out of date.
    if (!rv->document()->isEmpty()) {
        rv->clear();
        rv->setPlaceholderText(QString::fromUtf8(kDocumentOutOfDateText));
    }
}

void TframeCalc_Rashod::Calculate()
{
    const TRashodInputs inputs = ReadInputs();
    if (const std::optional<TInputError> error = ValidateInputs(inputs)) {
        ShowInputError(*error);
        return;
    }
    TFinalDistribution result;
    try {
        // A calculation that throws CalcError shows the message and leaves the view untouched.
        result = CalculateInputs(inputs);
    } catch (const tv::CalcError &e) {
        ShowMsg(ExceptionText(e), TMsgKind::Error);
        return;
    }
    // Only inputs that passed ValidateInputs reach this line, and the share's parse is
    // dereferenced as they stand.
    ShowDistribution(result, TCaseResult(inputs.CaseResult), *ParseSatisfiedProportion(inputs.SatisfiedProportion));
}

void TframeCalc_Rashod::ShowDistribution(const TFinalDistribution &d, TCaseResult caseResult, tv::Ratio share)
{
    QTextCursor c = BeginResultView(rv->document(), QStringLiteral("Результаты расчета расходов"), 20);
    // The text is split into lines for AppendResultLines.
    QStringList lines = DistributionText(d, caseResult, share).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the text ends with a line break
    AppendResultLines(c, lines);
}

TV_REGISTER_FRAME(TframeCalc_Rashod)

} // namespace tv::rashod
