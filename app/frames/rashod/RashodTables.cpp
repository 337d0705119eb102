/*
 * Holds the participant, expense and assessment rows of the rashod frame and serves them to three
 * grids through one table model class that switches on which table it shows. Edits arrive through
 * the models' setData, which checks keys and typed amounts and writes straight into TRashodTables'
 * lists. TRashodTables then re-derives expense numbers and names, keeps «Принят» assessments equal
 * to the whole expense, and repaints the affected grids. Removing a participant removes its
 * expenses, and removing an expense removes its assessments, so no row is left pointing at a
 * removed one. SetRows replaces all three lists under a model reset.
 */
#include "frames/rashod/RashodTables.h"

#include "services/Texts.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace tv::rashod {

namespace {

// Display name for a lookup key; an unknown key shows an empty cell.
QString LookupName(const QList<TLookupItem> &items, int key)
{
    for (const TLookupItem &i : items)
        if (i.Key == key)
            return i.Name;
    return QString();
}

bool HasKey(const QList<TLookupItem> &items, int key)
{
    for (const TLookupItem &i : items)
        if (i.Key == key)
            return true;
    return false;
}

} // namespace

// Describes an amount for the typed-figure reader: the label its messages name, two decimal
// places, and the table row.
tv::TTypedField ExpenseAmountField(int row)
{
    return {QStringLiteral("Расходы: Сумма"), 2, row};
}

tv::TTypedField AcceptedAmountField(int row)
{
    return {QStringLiteral("Оценки: Принято"), 2, row};
}

// Reads a typed money figure. When the reader refuses it, amountRefused carries the reader's
// problem text, and the empty result makes setData refuse the edit.
std::optional<Money> TRashodTables::TypedAmount(const QVariant &value, const tv::TTypedField &field)
{
    const tv::TTypedRead<Money> amount = tv::ReadTypedFigure(value.toString(), field);
    if (!amount.ok())
        emit amountRefused(amount.problem);
    return amount.value;
}

// Each new row gets a fresh braced, upper-case UUID as its ID; flags makes the ID columns
// read-only in the grids.
QString NewRowId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// An expense's display name joins its bearer, its grid amount and the bearer's expense number. A
// bearer with no name, or an unknown one, is called "Неизвестный участник".
QString ExpenseNameText(const QString &bearerName, Money amount, int number)
{
    const QString name = bearerName.isEmpty() ? QStringLiteral("Неизвестный участник") : bearerName;
    return QStringLiteral("%1 - %2 (№%3)").arg(name, GridAmountText(amount)).arg(number);
}

// A no-break space keeps "руб." on the same line as the amount in the grids.
QString GridAmountText(Money amount)
{
    return MoneyText(amount) + QStringLiteral("\u00A0руб.");
}

// ---- Models ------------------------------------------------------------------------

TRashodTableModel::TRashodTableModel(TRashodTables &tables, TTable table)
    : QAbstractTableModel(&tables), FTables(tables), FTable(table)
{}

// The tables are flat, so any valid parent has no rows. The counts read the lists of TRashodTables
// directly.
int TRashodTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (FTable) {
    case Participants: return int(FTables.FParticipants.size());
    case Expenses: return int(FTables.FExpenses.size());
    case Assessments: return int(FTables.FAssessments.size());
    }
    return 0;
}

int TRashodTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (FTable) {
    case Participants: return TRashodTables::pcCount;
    case Expenses: return TRashodTables::ecCount;
    case Assessments: return TRashodTables::acCount;
    }
    return 0;
}

// The edit role gives editors raw values: the role or status key, the participant or expense ID,
// and the amount as a plain string. The display role shows the looked-up name, the participant's
// name, the expense name, or the amount with "руб.". Amount columns are right-aligned.
QVariant TRashodTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool edit = role == Qt::EditRole;
    if (role != Qt::DisplayRole && !edit && role != Qt::TextAlignmentRole)
        return {};
    const int c = index.column();
    const bool amountColumn = (FTable == Expenses && c == TRashodTables::ecAmount) ||
                              (FTable == Assessments && c == TRashodTables::acAcceptedAmount);
    if (role == Qt::TextAlignmentRole)
        return amountColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();

    switch (FTable) {
    case Participants: {
        const TParticipantRow &r = FTables.FParticipants.at(index.row());
        switch (c) {
        case TRashodTables::pcID: return r.ID;
        case TRashodTables::pcName: return r.Name;
        case TRashodTables::pcRole: return edit ? QVariant(r.Role) : QVariant(LookupName(RoleLookup(), r.Role));
        }
        break;
    }
    case Expenses: {
        const TExpenseRow &r = FTables.FExpenses.at(index.row());
        switch (c) {
        case TRashodTables::ecID: return r.ID;
        case TRashodTables::ecIncurredBy: return edit ? r.IncurredBy : FTables.ParticipantName(r.IncurredBy);
        case TRashodTables::ecExpenseName: return r.ExpenseName;
        case TRashodTables::ecAmount:
            return edit ? QString::fromStdString(r.Amount.toPlainString()) : GridAmountText(r.Amount);
        }
        break;
    }
    case Assessments: {
        const TAssessmentRow &r = FTables.FAssessments.at(index.row());
        switch (c) {
        case TRashodTables::acExpenseId: return edit ? r.ExpenseId : FTables.ExpenseName(r.ExpenseId);
        case TRashodTables::acStatus: return edit ? QVariant(r.Status) : QVariant(LookupName(StatusLookup(), r.Status));
        case TRashodTables::acAcceptedAmount:
            return edit ? QString::fromStdString(r.AcceptedAmount.toPlainString()) : GridAmountText(r.AcceptedAmount);
        }
        break;
    }
    }
    return {};
}

// Header texts are indexed by section after the bound check, so each array needs as many entries
// as its table has columns.
QVariant TRashodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const participants[] = {"ID", "Имя", "Роль"};
    static const char *const expenses[] = {"ID", "Понес участник", "Название расхода", "Сумма"};
    static const char *const assessments[] = {"ID расхода", "Статус", "Принято"};
    if (section < 0 || section >= columnCount())
        return {};
    switch (FTable) {
    case Participants: return QString::fromUtf8(participants[section]);
    case Expenses: return QString::fromUtf8(expenses[section]);
    case Assessments: return QString::fromUtf8(assessments[section]);
    }
    return {};
}

// IDs and the generated expense name are read-only; every assessment column is editable.
Qt::ItemFlags TRashodTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    const bool readOnly = (FTable == Participants && c == TRashodTables::pcID) ||
                          (FTable == Expenses && (c == TRashodTables::ecID || c == TRashodTables::ecExpenseName));
    if (!readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

// Each edit rewrites the row in TRashodTables' lists. Participant and expense edits call
// ExpensesChanged, because names, bearers and amounts feed the expense names, numbers and accepted
// amounts shown in the other grids. An unknown key, an unknown ID or a refused amount returns
// false and leaves the row as it was.
bool TRashodTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const int c = index.column();
    switch (FTable) {
    case Participants: {
        TParticipantRow &r = FTables.FParticipants[row];
        if (c == TRashodTables::pcName) {
            r.Name = value.toString();
        } else if (c == TRashodTables::pcRole) {
            bool ok = false;
            const int key = value.toInt(&ok);
            if (!ok || !HasKey(RoleLookup(), key))
                return false;
            r.Role = key;
        }
        emit dataChanged(index, index);
        FTables.ExpensesChanged();
        return true;
    }
    case Expenses: {
        TExpenseRow &r = FTables.FExpenses[row];
        if (c == TRashodTables::ecIncurredBy) {
            const QString bearer = value.toString();
            const bool known = std::any_of(FTables.FParticipants.cbegin(), FTables.FParticipants.cend(),
                                           [&](const TParticipantRow &p) { return p.ID == bearer; });
            if (!known)
                return false;
            r.IncurredBy = bearer;
        } else if (c == TRashodTables::ecAmount) {
            const std::optional<Money> m = FTables.TypedAmount(value, ExpenseAmountField(row));
            if (!m)
                return false;
            r.Amount = *m;
        }
        emit dataChanged(index, index);
        FTables.ExpensesChanged();
        return true;
    }
    case Assessments: {
        TAssessmentRow &r = FTables.FAssessments[row];
        if (c == TRashodTables::acExpenseId) {
            const QString id = value.toString();
            const bool known = std::any_of(FTables.FExpenses.cbegin(), FTables.FExpenses.cend(),
                                           [&](const TExpenseRow &e) { return e.ID == id; });
            if (!known)
                return false;
            r.ExpenseId = id;
            // «Принят» is the whole expense, whichever it is
            if (r.Status == asAccepted)
                r.AcceptedAmount = FTables.ExpenseAmount(id);
        } else if (c == TRashodTables::acStatus) {
            bool ok = false;
            const int key = value.toInt(&ok);
            if (!ok || !HasKey(StatusLookup(), key))
                return false;
            // Choosing «Принят» copies the whole expense amount into the row.
            if (key == asAccepted)
                r.AcceptedAmount = FTables.ExpenseAmount(r.ExpenseId);
            r.Status = key;
        } else if (c == TRashodTables::acAcceptedAmount) {
            const std::optional<Money> m = FTables.TypedAmount(value, AcceptedAmountField(row));
            if (!m)
                return false;
            r.AcceptedAmount = *m;
            // less (or more) than the whole expense is not «Принят»
            if (r.Status == asAccepted && *m != FTables.ExpenseAmount(r.ExpenseId))
                r.Status = asReduced;
        }
        // An assessment edit can change the status or amount as a side effect, so the whole row is
        // repainted.
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        return true;
    }
    }
    return false;
}

// Inserts one row at a time at row, row + 1, and so on, so the count new rows end up consecutive;
// each insertion signals its own begin and end.
bool TRashodTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > rowCount() || count < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        switch (FTable) {
        case Participants: FTables.InsertParticipant(row + i); break;
        case Expenses: FTables.InsertExpense(row + i); break;
        case Assessments: FTables.InsertAssessment(row + i); break;
        }
    }
    return true;
}

bool TRashodTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    // Removes from the last row backwards so the rows still to be removed keep their indices.
    // Removing participants or expenses also removes the rows that depend on them in the other
    // tables.
    for (int i = count - 1; i >= 0; --i) {
        switch (FTable) {
        case Participants: FTables.RemoveParticipant(row + i); break;
        case Expenses: FTables.RemoveExpense(row + i); break;
        case Assessments: FTables.RemoveAssessment(row + i); break;
        }
    }
    return true;
}

// ---- Tables ------------------------------------------------------------------------

TRashodTables::TRashodTables(QObject *parent)
    : QObject(parent),
      FParticipantsModel(*this, TRashodTableModel::Participants),
      FExpensesModel(*this, TRashodTableModel::Expenses),
      FAssessmentsModel(*this, TRashodTableModel::Assessments)
{}

// Appends a row and returns its index, which is the last one.
int TRashodTables::AddParticipant()
{
    InsertParticipant(int(FParticipants.size()));
    return int(FParticipants.size()) - 1;
}

int TRashodTables::AddExpense()
{
    InsertExpense(int(FExpenses.size()));
    return int(FExpenses.size()) - 1;
}

int TRashodTables::AddAssessment()
{
    InsertAssessment(int(FAssessments.size()));
    return int(FAssessments.size()) - 1;
}

void TRashodTables::InsertParticipant(int row)
{
    TParticipantRow r;
    r.ID = NewRowId();
    // The default name counts the rows before the insertion: with two participants, the new one is
    // "Участник №3" wherever it is inserted.
    r.Name = QStringLiteral("Участник №%1").arg(FParticipants.size() + 1);
    r.Role = prOther;
    FParticipantsModel.beginInsertRows({}, row, row);
    FParticipants.insert(row, r);
    FParticipantsModel.endInsertRows();
    // ExpensesChanged re-derives expense numbers and names and repaints the expense and assessment
    // grids.
    ExpensesChanged();
}

void TRashodTables::InsertExpense(int row)
{
    TExpenseRow r;
    r.ID = NewRowId();
    // A new expense is borne by the first participant, or by nobody (an empty ID) when there are
    // no participants; validation refuses an expense without a known bearer.
    r.IncurredBy = FParticipants.isEmpty() ? QString() : FParticipants.constFirst().ID;
    // ExpensesChanged below renumbers by table order, so this number stands only when the row
    // comes after all of its bearer's other expenses.
    r.ExpenseNumber = NextExpenseNumber(r.IncurredBy);
    r.ExpenseName = ExpenseNameText(ParticipantName(r.IncurredBy), r.Amount, r.ExpenseNumber);
    FExpensesModel.beginInsertRows({}, row, row);
    FExpenses.insert(row, r);
    FExpensesModel.endInsertRows();
    ExpensesChanged();
}

void TRashodTables::InsertAssessment(int row)
{
    // A new assessment starts as a default row, with no expense and the not-reviewed status; it
    // feeds no expense name, so nothing needs refreshing.
    FAssessmentsModel.beginInsertRows({}, row, row);
    FAssessments.insert(row, TAssessmentRow{});
    FAssessmentsModel.endInsertRows();
}

void TRashodTables::RemoveParticipant(int row)
{
    if (row < 0 || row >= FParticipants.size())
        return;
    const QString id = FParticipants.at(row).ID;
    FParticipantsModel.beginRemoveRows({}, row, row);
    FParticipants.removeAt(row);
    FParticipantsModel.endRemoveRows();
    // another participant with the same (foreign) identifier keeps the expenses
    const bool stillThere =
        std::any_of(FParticipants.cbegin(), FParticipants.cend(), [&](const TParticipantRow &p) { return p.ID == id; });
    if (!stillThere) {
        // Scans from the end so the indices stay valid while rows are removed; each RemoveExpense
        // also drops that expense's assessments.
        for (int i = int(FExpenses.size()) - 1; i >= 0; --i)
            if (FExpenses.at(i).IncurredBy == id)
                RemoveExpense(i);
    }
    ExpensesChanged();
}

void TRashodTables::RemoveExpense(int row)
{
    if (row < 0 || row >= FExpenses.size())
        return;
    const QString id = FExpenses.at(row).ID;
    FExpensesModel.beginRemoveRows({}, row, row);
    FExpenses.removeAt(row);
    FExpensesModel.endRemoveRows();
    // an assessment of a removed expense would still count in the accepted total
    const bool stillThere =
        std::any_of(FExpenses.cbegin(), FExpenses.cend(), [&](const TExpenseRow &e) { return e.ID == id; });
    if (!stillThere) {
        for (int i = int(FAssessments.size()) - 1; i >= 0; --i)
            if (FAssessments.at(i).ExpenseId == id)
                RemoveAssessment(i);
    }
    ExpensesChanged();
}

void TRashodTables::RemoveAssessment(int row)
{
    if (row < 0 || row >= FAssessments.size())
        return;
    FAssessmentsModel.beginRemoveRows({}, row, row);
    FAssessments.removeAt(row);
    FAssessmentsModel.endRemoveRows();
}

// A bearer whose expenses are numbered 1 and 3 gets 4; a bearer with no expenses gets 1.
int TRashodTables::NextExpenseNumber(const QString &bearer) const
{
    int highest = 0;
    for (const TExpenseRow &e : FExpenses)
        if (e.IncurredBy == bearer)
            highest = std::max(highest, e.ExpenseNumber);
    return highest + 1;
}

// Numbers each bearer's expenses 1, 2, … in table order: bearers A, B, A get 1, 1, 2.
void TRashodTables::RenumberExpenses()
{
    QHash<QString, int> counts;
    for (TExpenseRow &e : FExpenses)
        e.ExpenseNumber = ++counts[e.IncurredBy];
}

// Names are recomputed from the current participant name, amount and number, which is why every
// change to those goes through ExpensesChanged.
void TRashodTables::RefreshExpenseNames()
{
    for (TExpenseRow &e : FExpenses)
        e.ExpenseName = ExpenseNameText(ParticipantName(e.IncurredBy), e.Amount, e.ExpenseNumber);
}

// Returns the amount of the first expense with this ID. An unknown or empty ID gives a default
// Money, which is what a new assessment set to «Принят» before an expense is chosen receives.
Money TRashodTables::ExpenseAmount(const QString &id) const
{
    for (const TExpenseRow &e : FExpenses)
        if (e.ID == id)
            return e.Amount;
    return Money();
}

void TRashodTables::ExpensesChanged()
{
    // Numbering runs before naming, because the names include the number.
    RenumberExpenses();
    RefreshExpenseNames();
    // an accepted expense stays accepted whole when its amount changes
    for (TAssessmentRow &a : FAssessments)
        if (a.Status == asAccepted)
            a.AcceptedAmount = ExpenseAmount(a.ExpenseId);
    // Expense names appear in the assessment grid's expense column, so both grids are repainted in
    // full. An empty model is skipped, because index(rows - 1, …) would be invalid.
    for (TRashodTableModel *m : {&FExpensesModel, &FAssessmentsModel}) {
        const int rows = m->rowCount();
        if (rows > 0)
            emit m->dataChanged(m->index(0, 0), m->index(rows - 1, m->columnCount() - 1));
    }
}

QString TRashodTables::ParticipantName(const QString &id) const
{
    for (const TParticipantRow &p : FParticipants)
        if (p.ID == id)
            return p.Name;
    return QString();
}

// A new assessment's empty ID short-circuits to an empty cell.
QString TRashodTables::ExpenseName(const QString &id) const
{
    if (id.isEmpty())
        return QString();
    for (const TExpenseRow &e : FExpenses)
        if (e.ID == id)
            return e.ExpenseName;
    return QString();
}

// All three models are reset around the swap, since every table's rows change at once. Numbers and
// names are recomputed, so any stored in the inputs are replaced; accepted amounts are taken as
// given.
void TRashodTables::SetRows(const TRashodInputs &inputs)
{
    for (TRashodTableModel *m : {&FParticipantsModel, &FExpensesModel, &FAssessmentsModel})
        m->beginResetModel();
    FParticipants = inputs.Participants;
    FExpenses = inputs.Expenses;
    FAssessments = inputs.Assessments;
    RenumberExpenses();
    RefreshExpenseNames();
    for (TRashodTableModel *m : {&FParticipantsModel, &FExpensesModel, &FAssessmentsModel})
        m->endResetModel();
}

} // namespace tv::rashod
