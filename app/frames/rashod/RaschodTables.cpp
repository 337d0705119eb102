/*
 * Holds the participant, expense and assessment lists of the expense frame and exposes each
 * through its own table model, along with the look-ups and text formatting the frame uses. A grid
 * edit reaches setData, which validates the value and writes the row. Participant and expense
 * edits then call ExpensesChanged, which renumbers the expenses, rebuilds their names and repaints
 * both grids that show those names. Row changes go through TRaschodTables so model signals bracket
 * them, and removing a participant cascades to its expenses and their assessments. The
 * row-to-input converters feed the calculator, and DistributionText formats its result.
 */
#include "frames/rashod/RaschodTables.h"

#include "services/PlainTextReport.h"
#include "services/Texts.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace tv::rashod {

namespace {

// A key not in the list gives an empty string, so an unknown stored role or status shows blank in
// the grid.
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

// An amount typed into a grid: exact decimal text, never negative.
std::optional<Money> ParseAmount(const QVariant &value)
{
    // A failed parse and a negative amount both give nullopt, which makes setData refuse the edit
    // and keep the old value.
    const std::optional<Money> m = Money::parse(value.toString().trimmed().toStdString());
    if (!m || m->isNegative())
        return std::nullopt;
    return m;
}

} // namespace

// The keys are the TParticipantRole values, so a stored key converts straight to the enum in
// Participants().
const QList<TLookupItem> &RoleLookup()
{
    static const QList<TLookupItem> items = {
        {prPlaintiff, QStringLiteral("Истец")},
        {prDefendant, QStringLiteral("Ответчик")},
        {prOther, QStringLiteral("Другое")},
    };
    return items;
}

const QList<TLookupItem> &StatusLookup()
{
    static const QList<TLookupItem> items = {
        {asNotReviewed, QStringLiteral("Не рассмотрен")},
        {asAccepted, QStringLiteral("Принят")},
        {asReduced, QStringLiteral("Уменьшен")},
        {asRejected, QStringLiteral("Отклонен")},
    };
    return items;
}

// The position of each name in the list equals its TCaseResult value.
QStringList CaseResultNames()
{
    return {QStringLiteral("Иск удовлетворен полностью"),
            QStringLiteral("Иск удовлетворен частично"),
            QStringLiteral("В иске отказано"),
            QStringLiteral("Мировое соглашение"),
            QStringLiteral("Истец отказался от иска"),
            QStringLiteral("Производство прекращено")};
}

// Each new row gets a freshly generated UUID as text, with braces and in upper case.
QString NewRowId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// The text is built from the bearer's name, the amount with two decimals and no grouping, and the
// per-bearer number; an empty name, as for an expense with no bearer, is replaced by a
// placeholder.
QString ExpenseNameText(const QString &bearerName, Money amount, int number)
{
    const QString name = bearerName.isEmpty() ? QStringLiteral("Неизвестный участник") : bearerName;
    return QStringLiteral("%1 - %2 руб. (№%3)")
        .arg(name, QString::fromStdString(amount.format(2, Thousands::None)))
        .arg(number);
}

std::optional<Ratio> ParseSatisfiedProportion(const QString &text)
{
    // Refuses text that Ratio::parse cannot read, as well as any share below 0 or above 1.
    const std::optional<Ratio> r = Ratio::parse(text.trimmed().toStdString());
    if (!r || r->num < 0 || r->num > r->den)
        return std::nullopt;
    return r;
}

QString DistributionText(const TFinalDistribution &d, TCaseResult caseResult)
{
    // Maps each Id to its display name, falling back to the Id when the name is empty; an Id
    // missing from the distribution prints as itself.
    QHash<QString, QString> names;
    for (const TParticipantDistribution &p : d.Distributions)
        names.insert(p.ParticipantId, p.ParticipantName.isEmpty() ? p.ParticipantId : p.ParticipantName);
    const auto name = [&](const QString &id) { return names.value(id, id); };
    const auto payment = [&](const QString &from, const QString &to, Money amount) {
        return QStringLiteral("%1 → %2: %3").arg(name(from), name(to), MoneyText(amount));
    };

    TPlainTextReport report;
    report.Line(QStringLiteral("Итоговые суммы по участникам:"));
    for (const TParticipantDistribution &p : d.Distributions)
        report.Line(
            QStringLiteral("Участник: %1, Получить: %2, Заплатить: %3, Итог: %4")
                .arg(p.ParticipantName, MoneyText(p.ShouldReceive), MoneyText(p.ShouldPay), MoneyText(p.NetAmount)));

    report.Heading(QStringLiteral("Персонифицированные платежи:"));
    if (d.PersonalizedPayments.isEmpty())
        report.Line(QStringLiteral("Платежей нет."));
    for (const TPersonalizedPayment &p : d.PersonalizedPayments)
        report.Line(payment(p.FromParticipantId, p.ToParticipantId, p.Amount));

    // Two participants who owe each other settle the difference.
    QStringList setOff;
    // Each pair of opposite payments is compared once, with j starting after i. With partial
    // satisfaction a plaintiff and a defendant pay each other: for example, A→B 50.00 and B→A
    // 30.00 give the line A→B 20.00.
    for (qsizetype i = 0; i < d.PersonalizedPayments.size(); ++i) {
        const TPersonalizedPayment &a = d.PersonalizedPayments[i];
        for (qsizetype j = i + 1; j < d.PersonalizedPayments.size(); ++j) {
            const TPersonalizedPayment &b = d.PersonalizedPayments[j];
            if (a.FromParticipantId != b.ToParticipantId || a.ToParticipantId != b.FromParticipantId)
                continue;
            // Equal amounts print a line saying the two owe each other nothing; otherwise the
            // larger payer pays the difference.
            if (a.Amount == b.Amount)
                setOff << QStringLiteral("%1 и %2 ничего не должны друг другу")
                              .arg(name(a.FromParticipantId), name(a.ToParticipantId));
            else if (a.Amount > b.Amount)
                setOff << payment(a.FromParticipantId, a.ToParticipantId, a.Amount - b.Amount);
            else
                setOff << payment(b.FromParticipantId, b.ToParticipantId, b.Amount - a.Amount);
        }
    }
    if (!setOff.isEmpty()) {
        report.Heading(QStringLiteral("После зачета встречных платежей:"));
        for (const QString &line : std::as_const(setOff))
            report.Line(line);
    }

    // Only a withdrawn claim adds this note, because in that case the calculator has put the
    // defendants' expenses on the plaintiffs.
    if (caseResult == crWithdrawal) {
        report.Line();
        report.Line(QStringLiteral("Если истец отказался от иска потому, что ответчик добровольно удовлетворил "
                                   "требование после предъявления иска, расходы истца возмещает ответчик "
                                   "(ч. 1 ст. 101 ГПК РФ), а не истец расходы ответчика."));
    }
    return report.Text() + QLatin1Char('\n');
}

QString GridAmountText(Money amount)
{
    // This is the display form, grouped with no-break spaces; the edit role returns toPlainString
    // text instead.
    return QString::fromStdString(amount.format(2, Thousands::NoBreakSpace)) + QStringLiteral(" руб");
}

// ---- Models ------------------------------------------------------------------------

TRaschodTableModel::TRaschodTableModel(TRaschodTables &tables, TTable table)
    : QAbstractTableModel(&tables), FTables(tables), FTable(table)
{}

int TRaschodTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no rows or columns.
    if (parent.isValid())
        return 0;
    switch (FTable) {
    case Participants: return int(FTables.FParticipants.size());
    case Expenses: return int(FTables.FExpenses.size());
    case Assessments: return int(FTables.FAssessments.size());
    }
    return 0;
}

int TRaschodTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (FTable) {
    case Participants: return TRaschodTables::pcCount;
    case Expenses: return TRaschodTables::ecCount;
    case Assessments: return TRaschodTables::acCount;
    }
    return 0;
}

QVariant TRaschodTableModel::data(const QModelIndex &index, int role) const
{
    // rowCount() is called without a parent, so the row index is checked against the size of the
    // current list.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool edit = role == Qt::EditRole;
    // Only the display, edit and alignment roles answer. The look-up columns return the stored key
    // in the edit role and the look-up name in the display role.
    if (role != Qt::DisplayRole && !edit && role != Qt::TextAlignmentRole)
        return {};
    const int c = index.column();
    const bool amountColumn = (FTable == Expenses && c == TRaschodTables::ecAmount) ||
                              (FTable == Assessments && c == TRaschodTables::acAcceptedAmount);
    if (role == Qt::TextAlignmentRole)
        return amountColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();

    switch (FTable) {
    case Participants: {
        const TParticipantRow &r = FTables.FParticipants.at(index.row());
        switch (c) {
        case TRaschodTables::pcID: return r.ID;
        case TRaschodTables::pcName: return r.Name;
        case TRaschodTables::pcRole: return edit ? QVariant(r.Role) : QVariant(LookupName(RoleLookup(), r.Role));
        }
        break;
    }
    case Expenses: {
        const TExpenseRow &r = FTables.FExpenses.at(index.row());
        switch (c) {
        case TRaschodTables::ecID: return r.ID;
        // Display shows the bearer's current name and edit shows the stored Id; an Id matching no
        // participant displays blank.
        case TRaschodTables::ecIncurredBy: return edit ? r.IncurredBy : FTables.ParticipantName(r.IncurredBy);
        case TRaschodTables::ecExpenseName: return r.ExpenseName;
        case TRaschodTables::ecAmount:
            return edit ? QString::fromStdString(r.Amount.toPlainString()) : GridAmountText(r.Amount);
        }
        break;
    }
    case Assessments: {
        const TAssessmentRow &r = FTables.FAssessments.at(index.row());
        switch (c) {
        // The display shows the generated name of the assessed expense, so these cells change
        // whenever ExpensesChanged renames expenses.
        case TRaschodTables::acExpenseId: return edit ? r.ExpenseId : FTables.ExpenseName(r.ExpenseId);
        case TRaschodTables::acStatus:
            return edit ? QVariant(r.Status) : QVariant(LookupName(StatusLookup(), r.Status));
        case TRaschodTables::acAcceptedAmount:
            return edit ? QString::fromStdString(r.AcceptedAmount.toPlainString()) : GridAmountText(r.AcceptedAmount);
        }
        break;
    }
    }
    return {};
}

QVariant TRaschodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const participants[] = {"ID", "Имя", "Роль"};
    static const char *const expenses[] = {"ID", "Понес участник", "Название расхода", "Сумма"};
    static const char *const assessments[] = {"ID расхода", "Статус", "Принято"};
    // The bounds check keeps section inside the header array of the current table.
    if (section < 0 || section >= columnCount())
        return {};
    switch (FTable) {
    case Participants: return QString::fromUtf8(participants[section]);
    case Expenses: return QString::fromUtf8(expenses[section]);
    case Assessments: return QString::fromUtf8(assessments[section]);
    }
    return {};
}

Qt::ItemFlags TRaschodTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    // The Id columns and the generated expense name are read-only; every other cell, including the
    // assessment's expense Id, can be edited.
    const bool readOnly = (FTable == Participants && c == TRaschodTables::pcID) ||
                          (FTable == Expenses && (c == TRaschodTables::ecID || c == TRaschodTables::ecExpenseName));
    if (!readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRaschodTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Read-only cells are refused here as well, so setData never writes an Id or an expense name.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const int c = index.column();
    switch (FTable) {
    case Participants: {
        TParticipantRow &r = FTables.FParticipants[row];
        if (c == TRaschodTables::pcName) {
            r.Name = value.toString();
        } else if (c == TRaschodTables::pcRole) {
            bool ok = false;
            const int key = value.toInt(&ok);
            // A key that is not in the look-up is refused, and the cell keeps its value.
            if (!ok || !HasKey(RoleLookup(), key))
                return false;
            r.Role = key;
        }
        // Every participant edit calls ExpensesChanged, because expense names embed the
        // participant's name.
        emit dataChanged(index, index);
        FTables.ExpensesChanged();
        return true;
    }
    case Expenses: {
        TExpenseRow &r = FTables.FExpenses[row];
        if (c == TRaschodTables::ecIncurredBy) {
            const QString bearer = value.toString();
            // The bearer must be an existing participant Id; an unknown or empty Id is refused.
            const bool known = std::any_of(FTables.FParticipants.cbegin(), FTables.FParticipants.cend(),
                                           [&](const TParticipantRow &p) { return p.ID == bearer; });
            if (!known)
                return false;
            r.IncurredBy = bearer;
        } else if (c == TRaschodTables::ecAmount) {
            const std::optional<Money> m = ParseAmount(value);
            if (!m)
                return false;
            r.Amount = *m;
        }
        emit dataChanged(index, index);
        // A new bearer or amount changes the expense's number and name: moving an expense to
        // another bearer renumbers both bearers' expenses in list order.
        FTables.ExpensesChanged();
        return true;
    }
    case Assessments: {
        TAssessmentRow &r = FTables.FAssessments[row];
        if (c == TRaschodTables::acExpenseId) {
            const QString id = value.toString();
            // The assessed expense must exist. Assessment edits change no other row, so they skip
            // ExpensesChanged.
            const bool known = std::any_of(FTables.FExpenses.cbegin(), FTables.FExpenses.cend(),
                                           [&](const TExpenseRow &e) { return e.ID == id; });
            if (!known)
                return false;
            r.ExpenseId = id;
        } else if (c == TRaschodTables::acStatus) {
            bool ok = false;
            const int key = value.toInt(&ok);
            if (!ok || !HasKey(StatusLookup(), key))
                return false;
            r.Status = key;
        } else if (c == TRaschodTables::acAcceptedAmount) {
            const std::optional<Money> m = ParseAmount(value);
            if (!m)
                return false;
            r.AcceptedAmount = *m;
        }
        emit dataChanged(index, index);
        return true;
    }
    }
    return false;
}

bool TRaschodTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal rowCount() to append, and each new row goes to row + i, so a block keeps its
    // order.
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

bool TRaschodTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    // Rows are removed from last to first so that the lower indexes in the block stay valid while
    // each one is removed.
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

TRaschodTables::TRaschodTables(QObject *parent)
    : QObject(parent),
      FParticipantsModel(*this, TRaschodTableModel::Participants),
      FExpensesModel(*this, TRaschodTableModel::Expenses),
      FAssessmentsModel(*this, TRaschodTableModel::Assessments)
{}

// Appends at the end and returns the new row's index, which is the last one.
int TRaschodTables::AddParticipant()
{
    InsertParticipant(int(FParticipants.size()));
    return int(FParticipants.size()) - 1;
}

int TRaschodTables::AddExpense()
{
    InsertExpense(int(FExpenses.size()));
    return int(FExpenses.size()) - 1;
}

int TRaschodTables::AddAssessment()
{
    InsertAssessment(int(FAssessments.size()));
    return int(FAssessments.size()) - 1;
}

void TRaschodTables::InsertParticipant(int row)
{
    TParticipantRow r;
    r.ID = NewRowId();
    // The default name uses the size before insertion plus one: with 2 participants the new one is
    // number 3, wherever it is inserted.
    r.Name = QStringLiteral("Участник №%1").arg(FParticipants.size() + 1);
    r.Role = prOther;
    FParticipantsModel.beginInsertRows({}, row, row);
    FParticipants.insert(row, r);
    FParticipantsModel.endInsertRows();
    ExpensesChanged();
}

void TRaschodTables::InsertExpense(int row)
{
    TExpenseRow r;
    r.ID = NewRowId();
    // A new expense is assigned to the first participant, or to no one when there are none; its
    // amount starts at the default Money value.
    r.IncurredBy = FParticipants.isEmpty() ? QString() : FParticipants.constFirst().ID;
    r.ExpenseNumber = NextExpenseNumber(r.IncurredBy);
    r.ExpenseName = ExpenseNameText(ParticipantName(r.IncurredBy), r.Amount, r.ExpenseNumber);
    FExpensesModel.beginInsertRows({}, row, row);
    FExpenses.insert(row, r);
    FExpensesModel.endInsertRows();
    ExpensesChanged();
}

void TRaschodTables::InsertAssessment(int row)
{
    FAssessmentsModel.beginInsertRows({}, row, row);
    // Assessments do not affect any expense name, so inserting one needs no ExpensesChanged.
    FAssessments.insert(row, TAssessmentRow{});
    FAssessmentsModel.endInsertRows();
}

void TRaschodTables::RemoveParticipant(int row)
{
    if (row < 0 || row >= FParticipants.size())
        return;
    // The Id is read before the row goes, for the cascade below.
    const QString id = FParticipants.at(row).ID;
    FParticipantsModel.beginRemoveRows({}, row, row);
    FParticipants.removeAt(row);
    FParticipantsModel.endRemoveRows();
    // another participant with the same (foreign) identifier keeps the expenses
    const bool stillThere =
        std::any_of(FParticipants.cbegin(), FParticipants.cend(), [&](const TParticipantRow &p) { return p.ID == id; });
    if (!stillThere) {
        // Goes backwards because each RemoveExpense shrinks the list and also removes that
        // expense's assessments.
        for (int i = int(FExpenses.size()) - 1; i >= 0; --i)
            if (FExpenses.at(i).IncurredBy == id)
                RemoveExpense(i);
    }
    ExpensesChanged();
}

void TRaschodTables::RemoveExpense(int row)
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
        // Backwards, so removing a row never skips the one that slides into its place.
        for (int i = int(FAssessments.size()) - 1; i >= 0; --i)
            if (FAssessments.at(i).ExpenseId == id)
                RemoveAssessment(i);
    }
    ExpensesChanged();
}

void TRaschodTables::RemoveAssessment(int row)
{
    if (row < 0 || row >= FAssessments.size())
        return;
    FAssessmentsModel.beginRemoveRows({}, row, row);
    FAssessments.removeAt(row);
    FAssessmentsModel.endRemoveRows();
}

// Returns one above the bearer's highest number so far. ExpensesChanged then renumbers by list
// order: an expense inserted at row 0 ends up as number 1, and the bearer's others shift up.
int TRaschodTables::NextExpenseNumber(const QString &bearer) const
{
    int highest = 0;
    for (const TExpenseRow &e : FExpenses)
        if (e.IncurredBy == bearer)
            highest = std::max(highest, e.ExpenseNumber);
    return highest + 1;
}

void TRaschodTables::RenumberExpenses()
{
    // Numbers expenses 1, 2, ... per bearer in list order: bearers A, B, A get 1, 1, 2.
    QHash<QString, int> counts;
    for (TExpenseRow &e : FExpenses)
        e.ExpenseNumber = ++counts[e.IncurredBy];
}

void TRaschodTables::RefreshExpenseNames()
{
    for (TExpenseRow &e : FExpenses)
        e.ExpenseName = ExpenseNameText(ParticipantName(e.IncurredBy), e.Amount, e.ExpenseNumber);
}

// Renumbering must come before renaming because the name embeds the number. The whole expense and
// assessment grids are repainted because assessment cells show expense names.
void TRaschodTables::ExpensesChanged()
{
    RenumberExpenses();
    RefreshExpenseNames();
    for (TRaschodTableModel *m : {&FExpensesModel, &FAssessmentsModel}) {
        const int rows = m->rowCount();
        if (rows > 0)
            emit m->dataChanged(m->index(0, 0), m->index(rows - 1, m->columnCount() - 1));
    }
}

QString TRaschodTables::ParticipantName(const QString &id) const
{
    for (const TParticipantRow &p : FParticipants)
        if (p.ID == id)
            return p.Name;
    return QString();
}

QString TRaschodTables::ExpenseName(const QString &id) const
{
    // An empty Id returns an empty name without searching the expenses.
    if (id.isEmpty())
        return QString();
    for (const TExpenseRow &e : FExpenses)
        if (e.ID == id)
            return e.ExpenseName;
    return QString();
}

// The role ints convert to the enum unchecked; setData stores only keys found in RoleLookup, and
// new rows start as prOther.
QList<TParticipant> TRaschodTables::Participants() const
{
    QList<TParticipant> out;
    for (const TParticipantRow &r : FParticipants)
        out.append({r.ID, r.Name, TParticipantRole(r.Role)});
    return out;
}

QList<TExpense> TRaschodTables::Expenses() const
{
    QList<TExpense> out;
    for (const TExpenseRow &r : FExpenses)
        out.append({r.ID, r.IncurredBy, r.Amount});
    return out;
}

// Status ints convert the same way; setData accepts only keys from StatusLookup.
QList<TExpenseAssessment> TRaschodTables::Assessments() const
{
    QList<TExpenseAssessment> out;
    for (const TAssessmentRow &r : FAssessments)
        out.append({r.ExpenseId, TAssessmentStatus(r.Status), r.AcceptedAmount});
    return out;
}

} // namespace tv::rashod
