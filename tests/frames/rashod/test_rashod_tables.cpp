// The grids' rows without widgets: identifiers, defaults, per-bearer numbering
// and names, removing rows with what depends on them, the grids' models, and the
// rows as the inputs of the calculation.

#include "frames/rashod/RashodTables.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using tv::Money;
using tv::Ratio;
using namespace tv::rashod;

// GoogleTest looks up PrintTo by argument-dependent lookup, so it has to sit in QString's
// namespace. That is what QT_BEGIN_NAMESPACE opens. With it, a failed QString comparison prints
// the text in quotes instead of the object's raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using T = TRashodTables;

// Accepts only a whole string of upper-case hex digits in 8-4-4-4-12 groups wrapped in braces.
// Lower-case digits, missing braces or extra characters all fail, so the tests pin down the exact
// shape of a row identifier.
bool IsRowId(const QString &id)
{
    // Static, so the pattern is compiled once and reused by every call; the ^ and $ anchors stop a
    // longer string from matching on a substring.
    static const QRegularExpression re(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return re.match(id).hasMatch();
}

// Gathers the derived expense names in table order, so a single comparison checks the bearer, the
// amount text and the per-bearer number of every row at once.
QStringList ExpenseNames(const TRashodTables &t)
{
    QStringList out;
    for (const TExpenseRow &e : t.ExpenseRows())
        out << e.ExpenseName;
    return out;
}

// ASSERT_TRUE inside a void helper returns only from the helper: the calling test records the
// refusal, with row and column, and keeps running.
void SetCell(TRashodTableModel *m, int row, int column, const QVariant &value)
{
    ASSERT_TRUE(m->setData(m->index(row, column), value)) << row << ' ' << column;
}

// Reads the default display role, that is, the formatted text a grid shows rather than the edit
// value.
QString Shown(TRashodTableModel *m, int row, int column)
{
    return m->index(row, column).data().toString();
}

} // namespace

TEST(RashodTables, NewRowsGetIdentifiersAndDefaults)
{
    TRashodTables t;
    // an expense booked while nobody is listed has no bearer
    EXPECT_EQ(t.AddExpense(), 0);
    // With nobody listed, AddExpense still returns row 0. The name falls back to the
    // unknown-participant text with number 1. The row is removed at once so the later expenses
    // start numbering afresh.
    EXPECT_TRUE(t.ExpenseRows()[0].IncurredBy.isEmpty());
    EXPECT_EQ(t.ExpenseRows()[0].ExpenseName, QStringLiteral("Неизвестный участник - 0,00\u00A0руб. (№1)"));
    t.RemoveExpense(0);

    // AddParticipant appends and returns the new row's index, so two calls give 0 and 1.
    EXPECT_EQ(t.AddParticipant(), 0);
    EXPECT_EQ(t.AddParticipant(), 1);
    // rows inserted through a grid's model get the same treatment
    ASSERT_TRUE(t.ParticipantsModel()->insertRows(0, 1));
    // The row inserted at position 0 is still named number 3, after the two added before it, and
    // the existing rows keep numbers 1 and 2. Default names follow order of creation, not
    // position. A set of size 3 proves that every row got its own identifier.
    QSet<QString> ids;
    for (const TParticipantRow &p : t.ParticipantRows()) {
        EXPECT_TRUE(IsRowId(p.ID)) << p.ID.toStdString();
        EXPECT_EQ(p.Role, prOther);
        ids << p.ID;
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(t.ParticipantRows()[0].Name, QStringLiteral("Участник №3"));
    EXPECT_EQ(t.ParticipantRows()[1].Name, QStringLiteral("Участник №1"));
    EXPECT_EQ(t.ParticipantRows()[2].Name, QStringLiteral("Участник №2"));

    // expenses go to the first participant of the table with its next number
    const QString first = t.ParticipantRows()[0].ID;
    // first is the model-inserted row now at index 0, so "first participant" means first in table
    // order, not first created.
    t.AddExpense();
    // The row inserted at 0 through the model also gets the first participant as bearer;
    // AddAssessment adds no expense, which the size of 2 confirms.
    ASSERT_TRUE(t.ExpensesModel()->insertRows(0, 1));
    t.AddAssessment();
    ASSERT_EQ(t.ExpenseRows().size(), 2);
    for (const TExpenseRow &e : t.ExpenseRows()) {
        EXPECT_TRUE(IsRowId(e.ID));
        EXPECT_EQ(e.IncurredBy, first);
        EXPECT_EQ(e.Amount, Money());
    }
    EXPECT_NE(t.ExpenseRows()[0].ID, t.ExpenseRows()[1].ID);
    // Numbers follow table order: the row inserted at 0 is №1 although it was added second. A zero
    // amount is still written out as 0,00 with a non-breaking space before the currency.
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №3 - 0,00\u00A0руб. (№1)"),
                                            QStringLiteral("Участник №3 - 0,00\u00A0руб. (№2)")}));
    // The next number is the bearer's current count plus one: two expenses give 3, and an
    // identifier with no expenses gives 1.
    EXPECT_EQ(t.NextExpenseNumber(first), 3);
    EXPECT_EQ(t.NextExpenseNumber(QStringLiteral("{nobody}")), 1);

    const TAssessmentRow &a = t.AssessmentRows()[0];
    EXPECT_TRUE(a.ExpenseId.isEmpty());
    EXPECT_EQ(a.Status, asNotReviewed);
    EXPECT_EQ(a.AcceptedAmount, Money());
}

TEST(RashodTables, NumbersAndNamesFollowEveryChange)
{
    TRashodTables t;
    TRashodTableModel *pm = t.ParticipantsModel();
    TRashodTableModel *em = t.ExpensesModel();
    t.AddParticipant();
    t.AddParticipant();
    const QString p1 = t.ParticipantRows()[0].ID, p2 = t.ParticipantRows()[1].ID;
    for (int i = 0; i < 4; ++i)
        t.AddExpense();
    // All three spellings are accepted: grouped with a space and a decimal comma, plain, and with
    // a decimal dot. Display always uses non-breaking group spaces and two decimals, so "2 000,5"
    // becomes "2 000,50 руб.".
    SetCell(em, 0, T::ecAmount, QStringLiteral("1500"));
    SetCell(em, 1, T::ecAmount, QStringLiteral("2 000,5"));
    SetCell(em, 2, T::ecAmount, QStringLiteral("300.25"));
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №1 - 1\u00A0500,00\u00A0руб. (№1)"),
                                            QStringLiteral("Участник №1 - 2\u00A0000,50\u00A0руб. (№2)"),
                                            QStringLiteral("Участник №1 - 300,25\u00A0руб. (№3)"),
                                            QStringLiteral("Участник №1 - 0,00\u00A0руб. (№4)")}));

    // moving an expense to another bearer renumbers both bearers in table order
    SetCell(em, 1, T::ecIncurredBy, p2);
    // After rows 1 and 3 move to p2, each bearer counts its own rows in table order: p1 has rows 0
    // and 2 as №1 and №2, p2 has rows 1 and 3 as №1 and №2.
    SetCell(em, 3, T::ecIncurredBy, p2);
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №1 - 1\u00A0500,00\u00A0руб. (№1)"),
                                            QStringLiteral("Участник №2 - 2\u00A0000,50\u00A0руб. (№1)"),
                                            QStringLiteral("Участник №1 - 300,25\u00A0руб. (№2)"),
                                            QStringLiteral("Участник №2 - 0,00\u00A0руб. (№2)")}));

    // renaming a participant renames its expenses; an empty name is unknown
    SetCell(pm, 0, T::pcName, QStringLiteral("Иванов И.И."));
    // An empty participant name shows the same unknown-participant text as an expense with no
    // bearer at all.
    SetCell(pm, 1, T::pcName, QString());
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Иванов И.И. - 1\u00A0500,00\u00A0руб. (№1)"),
                                            QStringLiteral("Неизвестный участник - 2\u00A0000,50\u00A0руб. (№1)"),
                                            QStringLiteral("Иванов И.И. - 300,25\u00A0руб. (№2)"),
                                            QStringLiteral("Неизвестный участник - 0,00\u00A0руб. (№2)")}));
    // A name with quotes and spaces goes into the expense names verbatim, as the next check shows.
    SetCell(pm, 1, T::pcName, QStringLiteral("ООО \"Строй\""));

    // deleting an expense renumbers the rest of its bearer from 1
    t.RemoveExpense(0);
    // Removing p1's №1 turns its former №2 (300,25) into №1, while p2's rows keep №1 and №2. Later
    // rows shift up, so old row 2 is now index 1 and still belongs to p1.
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("ООО \"Строй\" - 2\u00A0000,50\u00A0руб. (№1)"),
                                            QStringLiteral("Иванов И.И. - 300,25\u00A0руб. (№1)"),
                                            QStringLiteral("ООО \"Строй\" - 0,00\u00A0руб. (№2)")}));
    EXPECT_EQ(t.ExpenseRows()[1].IncurredBy, p1);
}

TEST(RashodTables, RemovingRowsTakesWhatDependsOnThem)
{
    TRashodTables t;
    TRashodTableModel *em = t.ExpensesModel();
    TRashodTableModel *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddParticipant();
    const QString p2 = t.ParticipantRows()[1].ID;
    for (int i = 0; i < 3; ++i)
        t.AddExpense();
    SetCell(em, 1, T::ecIncurredBy, p2);
    const QString e0 = t.ExpenseRows()[0].ID, e1 = t.ExpenseRows()[1].ID, e2 = t.ExpenseRows()[2].ID;
    // e1 is listed twice so that an expense with several assessments is checked: all of them must
    // go, or all stay.
    for (const QString &id : {e0, e1, e2, e1}) {
        const int row = t.AddAssessment();
        SetCell(am, row, T::acExpenseId, id);
        SetCell(am, row, T::acStatus, asAccepted);
    }

    // an expense takes its assessments with it
    t.RemoveExpense(2);
    // Only e2's single assessment disappears; the other three keep their relative order.
    ASSERT_EQ(t.AssessmentRows().size(), 3);
    EXPECT_EQ(t.AssessmentRows()[0].ExpenseId, e0);
    EXPECT_EQ(t.AssessmentRows()[1].ExpenseId, e1);
    EXPECT_EQ(t.AssessmentRows()[2].ExpenseId, e1);

    // a participant takes its expenses and their assessments; through the model too
    ASSERT_TRUE(t.ParticipantsModel()->removeRows(1, 1));
    // Removing p2 through the model cascades the same way as RemoveParticipant: e1 goes, and so do
    // both assessments that point at it, leaving e0 and its one assessment.
    ASSERT_EQ(t.ParticipantRows().size(), 1);
    ASSERT_EQ(t.ExpenseRows().size(), 1);
    EXPECT_EQ(t.ExpenseRows()[0].ID, e0);
    ASSERT_EQ(t.AssessmentRows().size(), 1);
    EXPECT_EQ(t.AssessmentRows()[0].ExpenseId, e0);

    // Removing the last participant empties all three tables, since every expense and assessment
    // hung from it.
    t.RemoveParticipant(0);
    EXPECT_TRUE(t.ExpenseRows().isEmpty());
    EXPECT_TRUE(t.AssessmentRows().isEmpty());
    EXPECT_TRUE(t.ParticipantRows().isEmpty());
}

TEST(RashodTables, GridsShowLookupsAndRefuseBadValues)
{
    TRashodTables t;
    TRashodTableModel *pm = t.ParticipantsModel();
    TRashodTableModel *em = t.ExpensesModel();
    TRashodTableModel *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddExpense();
    t.AddAssessment();
    const QString expense = t.ExpenseRows()[0].ID;

    // The role cell displays a label, while the edit role returns the enum's integer, which is
    // what setData accepts.
    EXPECT_EQ(Shown(pm, 0, T::pcRole), QStringLiteral("Другое"));
    SetCell(pm, 0, T::pcRole, prDefendant);
    EXPECT_EQ(Shown(pm, 0, T::pcRole), QStringLiteral("Ответчик"));
    EXPECT_EQ(pm->index(0, T::pcRole).data(Qt::EditRole).toInt(), prDefendant);

    SetCell(em, 0, T::ecAmount, QStringLiteral("1234567,89"));
    // Display adds grouping and currency, while the edit role returns the plain digits with a
    // decimal comma, a form the amount reader accepts when typed back.
    EXPECT_EQ(Shown(em, 0, T::ecAmount), QStringLiteral("1\u00A0234\u00A0567,89\u00A0руб."));
    EXPECT_EQ(em->index(0, T::ecAmount).data(Qt::EditRole).toString(), QStringLiteral("1234567,89"));
    // The bearer cell shows the participant's name rather than its identifier, and an assessment
    // without an expense shows an empty cell.
    EXPECT_EQ(Shown(em, 0, T::ecIncurredBy), QStringLiteral("Участник №1"));
    EXPECT_EQ(Shown(am, 0, T::acExpenseId), QString());
    EXPECT_EQ(Shown(am, 0, T::acStatus), QStringLiteral("Не рассмотрен"));
    SetCell(am, 0, T::acExpenseId, expense);
    // Once linked, the assessment shows the expense's derived name, amount included; the accepted
    // amount is still zero, formatted with currency.
    EXPECT_EQ(Shown(am, 0, T::acExpenseId), QStringLiteral("Участник №1 - 1\u00A0234\u00A0567,89\u00A0руб. (№1)"));
    EXPECT_EQ(Shown(am, 0, T::acAcceptedAmount), QStringLiteral("0,00\u00A0руб."));

    // what the grids refuse leaves the cell as it was
    struct Refused
    {
        TRashodTableModel *model;
        int column;
        QVariant value;
    };
    // Each case is applied to row 0 and must be refused with the edit value unchanged: text that
    // is not a number, negatives, an empty value, more than two decimals even where rounding would
    // hide them, unknown identifiers, role 7 and status 4, and writes to the identifier and
    // derived-name columns.
    const Refused refused[] = {
        {em, T::ecAmount, QStringLiteral("abc")},
        {em, T::ecAmount, QStringLiteral("-5")},
        {em, T::ecAmount, QString()},
        {am, T::acAcceptedAmount, QStringLiteral("1,2,3")},
        {am, T::acAcceptedAmount, QStringLiteral("-0,01")},
        // a fraction of a kopeck would be shown rounded while the figures use it whole
        {em, T::ecAmount, QStringLiteral("1234567,891")},
        {em, T::ecAmount, QStringLiteral("1000000,00495")},
        {em, T::ecAmount, QStringLiteral("1000000,000001")},
        {am, T::acAcceptedAmount, QStringLiteral("0,005")},
        {em, T::ecIncurredBy, QStringLiteral("{unknown}")},
        {am, T::acExpenseId, QStringLiteral("{unknown}")},
        {pm, T::pcRole, 7},
        {am, T::acStatus, 4},
        {pm, T::pcID, QStringLiteral("{X}")},
        {em, T::ecExpenseName, QStringLiteral("x")},
    };
    for (const Refused &r : refused) {
        const QModelIndex i = r.model->index(0, r.column);
        const QVariant before = i.data(Qt::EditRole);
        EXPECT_FALSE(r.model->setData(i, r.value)) << r.column << ' ' << r.value.toString().toStdString();
        EXPECT_EQ(i.data(Qt::EditRole), before);
    }
    // The identifier and derived-name columns are read-only through their flags too, while the
    // assessment's expense link stays editable.
    EXPECT_FALSE(pm->flags(pm->index(0, T::pcID)) & Qt::ItemIsEditable);
    EXPECT_FALSE(em->flags(em->index(0, T::ecExpenseName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(am->flags(am->index(0, T::acExpenseId)) & Qt::ItemIsEditable);

    EXPECT_EQ(pm->headerData(T::pcName, Qt::Horizontal).toString(), QStringLiteral("Имя"));
    EXPECT_EQ(em->headerData(T::ecIncurredBy, Qt::Horizontal).toString(), QStringLiteral("Понес участник"));
    EXPECT_EQ(am->headerData(T::acAcceptedAmount, Qt::Horizontal).toString(), QStringLiteral("Принято"));
}

// An amount typed into a cell is read by the one reader of typed figures: what it refuses
// leaves the cell as it was and is said, naming the column and the row.
TEST(RashodTables, RefusedAmountsAreSaidNamingTheColumnAndTheRow)
{
    TRashodTables t;
    TRashodTableModel *em = t.ExpensesModel(), *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddExpense();
    t.AddExpense();
    t.AddAssessment();
    QStringList said;
    // Every message sent by amountRefused is collected; the lambda captures said by reference, and
    // both said and t live until the test ends.
    QObject::connect(&t, &TRashodTables::amountRefused, [&](const QString &message) { said << message; });
    SetCell(em, 1, T::ecAmount, QStringLiteral("1 000"));
    // A single space before a group of three digits is valid grouping, so "1 000" is stored as
    // 1000 roubles, unlike "1 0 0 0" below.
    EXPECT_EQ(t.ExpenseRows()[1].Amount, Money::fromRoubles(1000));
    // Each message names the table and column, then a 1-based row: model row 1 is reported as
    // "строка 2". The 16 significant digits of 12345678901234,56 exceed the limit of 15.
    const struct
    {
        TRashodTableModel *model;
        int row, column;
        const char *typed, *says;
    } cases[] = {
        {em, 1, T::ecAmount, "1 0 0 0",
         "«Расходы: Сумма», строка 2: «1 0 0 0» — пробел ставится только между группами из трех цифр, например "
         "1 000 000."},
        {em, 0, T::ecAmount, "12345678901234,56",
         "«Расходы: Сумма», строка 1: «12345678901234,56» — не больше 15 значащих цифр: больше расчет не сохраняет "
         "точно."},
        {em, 1, T::ecAmount, "99,999999",
         "«Расходы: Сумма», строка 2: «99,999999» — не больше двух знаков после запятой (рубли и копейки)."},
        {am, 0, T::acAcceptedAmount, "100,00001",
         "«Оценки: Принято», строка 1: «100,00001» — не больше двух знаков после запятой (рубли и копейки)."},
        {am, 0, T::acAcceptedAmount, "-500,00",
         "«Оценки: Принято», строка 1: «-500,00» — значение не может быть отрицательным."},
    };
    for (const auto &c : cases) {
        // Cleared before each case, so the comparison proves that exactly one message was sent for
        // each refusal.
        said.clear();
        const QModelIndex i = c.model->index(c.row, c.column);
        const QVariant before = i.data(Qt::EditRole);
        EXPECT_FALSE(c.model->setData(i, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(i.data(Qt::EditRole), before) << c.typed;
        EXPECT_EQ(said, QStringList{QString::fromUtf8(c.says)});
    }
}

TEST(RashodTables, TheGridsRowsAreTheInputsOfTheCalculation)
{
    TRashodTables t;
    TRashodTableModel *pm = t.ParticipantsModel();
    TRashodTableModel *em = t.ExpensesModel();
    TRashodTableModel *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddParticipant();
    SetCell(pm, 0, T::pcRole, prPlaintiff);
    SetCell(pm, 1, T::pcRole, prDefendant);
    SetCell(pm, 1, T::pcName, QStringLiteral("Ответчик"));
    t.AddExpense();
    SetCell(em, 0, T::ecAmount, QStringLiteral("1000"));
    t.AddAssessment();
    SetCell(am, 0, T::acExpenseId, t.ExpenseRows()[0].ID);
    SetCell(am, 0, T::acStatus, asReduced);
    SetCell(am, 0, T::acAcceptedAmount, QStringLiteral("333,33"));

    TRashodInputs in;
    // The calculation takes the grids' own row lists as they are, with no conversion between the
    // tables and the inputs.
    in.Participants = t.ParticipantRows();
    in.Expenses = t.ExpenseRows();
    in.Assessments = t.AssessmentRows();
    in.CaseResult = crPartialSatisfaction;
    // The proportion is passed as text with a decimal comma; the display call below gets the same
    // half as Ratio{1, 2}.
    in.SatisfiedProportion = QStringLiteral("0,5");
    const QList<TParticipant> people = CalcParticipants(in);
    ASSERT_EQ(people.size(), 2);
    // Participants come out in table order with their row identifiers unchanged.
    EXPECT_EQ(people[0].Role, prPlaintiff);
    EXPECT_EQ(people[1].Id, t.ParticipantRows()[1].ID);
    const QList<TExpenseAssessment> assessments = CalcAssessments(in);
    ASSERT_EQ(assessments.size(), 1);
    EXPECT_EQ(assessments[0].Status, asReduced);
    EXPECT_EQ(assessments[0].ExpenseId, t.ExpenseRows()[0].ID);

    // Each total is received minus paid minus spent: the plaintiff receives 166,67 against the
    // 1000 it spent, giving -833,33, and the defendant pays 166,67, giving -166,67. Only the
    // defendant was renamed, so the plaintiff keeps its default name.
    const TFinalDistribution d = CalculateInputs(in);
    // 333,33 / 2 = 166,665 is recovered rounded half away from zero
    EXPECT_EQ(DistributionText(d, crPartialSatisfaction, Ratio{1, 2}),
              QStringLiteral("Результат дела: Иск удовлетворен частично, доля иска 0,5.\n"
                             "\n"
                             "Итоговые суммы по участникам:\n"
                             "Участник: Участник №1, Получить: 166,67, Заплатить: 0,00, Итог: -833,33\n"
                             "Участник: Ответчик, Получить: 0,00, Заплатить: 166,67, Итог: -166,67\n"
                             "\n"
                             "Персонифицированные платежи:\n"
                             "Ответчик → Участник №1: 166,67\n"));
}

// «Принят» is the whole expense: the status fills the accepted amount and keeps
// it in step with the expense; another amount typed makes it «Уменьшен».
TEST(RashodTables, AcceptedMeansTheWholeExpense)
{
    TRashodTables t;
    TRashodTableModel *em = t.ExpensesModel(), *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddExpense();
    t.AddExpense();
    SetCell(em, 0, T::ecAmount, QStringLiteral("1000"));
    SetCell(em, 1, T::ecAmount, QStringLiteral("2500"));
    t.AddAssessment();
    SetCell(am, 0, T::acExpenseId, t.ExpenseRows()[0].ID);
    const QString second = t.ExpenseRows()[1].ID;

    // The steps run in order and each one builds on the state left by the one before, so
    // reordering them changes what every later step expects.
    const struct
    {
        const char *step;
        std::function<void()> change;
        int status;
        const char *accepted;
    } steps[] = {
        {"a new row", [] {}, asNotReviewed, "0"},
        {"set to accepted", [&] { SetCell(am, 0, T::acStatus, asAccepted); }, asAccepted, "1000"},
        {"the expense grows", [&] { SetCell(em, 0, T::ecAmount, QStringLiteral("1200")); }, asAccepted, "1200"},
        {"another expense", [&] { SetCell(am, 0, T::acExpenseId, second); }, asAccepted, "2500"},
        {"the whole amount typed", [&] { SetCell(am, 0, T::acAcceptedAmount, QStringLiteral("2500")); }, asAccepted,
         "2500"},
        {"less typed", [&] { SetCell(am, 0, T::acAcceptedAmount, QStringLiteral("2000")); }, asReduced, "2000"},
        {"a reduced one stays", [&] { SetCell(em, 1, T::ecAmount, QStringLiteral("3000")); }, asReduced, "2000"},
        {"accepted again", [&] { SetCell(am, 0, T::acStatus, asAccepted); }, asAccepted, "3000"},
        {"rejected keeps the figure", [&] { SetCell(am, 0, T::acStatus, asRejected); }, asRejected, "3000"},
        {"a rejected one does not follow", [&] { SetCell(em, 1, T::ecAmount, QStringLiteral("10")); }, asRejected,
         "3000"},
    };
    for (const auto &s : steps) {
        // Labels any failure with the step's description, since all the steps share the same two
        // checks.
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(t.AssessmentRows()[0].Status, s.status);
        // The expected figure is read with the same Money::parse, so "1000" and the stored amount
        // compare as equal values.
        EXPECT_EQ(t.AssessmentRows()[0].AcceptedAmount, *Money::parse(s.accepted));
    }
    // After all the steps, the rejected row keeps 3000 although its expense dropped to 10, and it
    // displays with grouping and currency.
    EXPECT_EQ(Shown(am, 0, T::acAcceptedAmount), QStringLiteral("3\u00A0000,00\u00A0руб."));
}
