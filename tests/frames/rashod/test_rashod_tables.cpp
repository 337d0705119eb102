// The inputs of the expense distribution without widgets: identifiers,
// defaults, per-bearer numbering and names, removing rows with what depends
// on them, the grids' models, the share of the claim and the result text.

#include "frames/rashod/RaschodTables.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using tv::Money;
using tv::Ratio;
using namespace tv::rashod;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using T = TRaschodTables;

bool IsRowId(const QString &id)
{
    static const QRegularExpression re(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return re.match(id).hasMatch();
}

QStringList ExpenseNames(const TRaschodTables &t)
{
    QStringList out;
    for (const TExpenseRow &e : t.ExpenseRows())
        out << e.ExpenseName;
    return out;
}

void SetCell(TRaschodTableModel *m, int row, int column, const QVariant &value)
{
    ASSERT_TRUE(m->setData(m->index(row, column), value)) << row << ' ' << column;
}

QString Shown(TRaschodTableModel *m, int row, int column)
{
    return m->index(row, column).data().toString();
}

} // namespace

TEST(RaschodTables, NewRowsGetIdentifiersAndDefaults)
{
    TRaschodTables t;
    // an expense booked while nobody is listed has no bearer
    EXPECT_EQ(t.AddExpense(), 0);
    EXPECT_TRUE(t.ExpenseRows()[0].IncurredBy.isEmpty());
    EXPECT_EQ(t.ExpenseRows()[0].ExpenseName, QStringLiteral("Неизвестный участник - 0,00 руб. (№1)"));
    t.RemoveExpense(0);

    EXPECT_EQ(t.AddParticipant(), 0);
    EXPECT_EQ(t.AddParticipant(), 1);
    // rows inserted through a grid's model get the same treatment
    ASSERT_TRUE(t.ParticipantsModel()->insertRows(0, 1));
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
    t.AddExpense();
    ASSERT_TRUE(t.ExpensesModel()->insertRows(0, 1));
    t.AddAssessment();
    ASSERT_EQ(t.ExpenseRows().size(), 2);
    for (const TExpenseRow &e : t.ExpenseRows()) {
        EXPECT_TRUE(IsRowId(e.ID));
        EXPECT_EQ(e.IncurredBy, first);
        EXPECT_EQ(e.Amount, Money());
    }
    EXPECT_NE(t.ExpenseRows()[0].ID, t.ExpenseRows()[1].ID);
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №3 - 0,00 руб. (№1)"),
                                            QStringLiteral("Участник №3 - 0,00 руб. (№2)")}));
    EXPECT_EQ(t.NextExpenseNumber(first), 3);
    EXPECT_EQ(t.NextExpenseNumber(QStringLiteral("{nobody}")), 1);

    const TAssessmentRow &a = t.AssessmentRows()[0];
    EXPECT_TRUE(a.ExpenseId.isEmpty());
    EXPECT_EQ(a.Status, asNotReviewed);
    EXPECT_EQ(a.AcceptedAmount, Money());
}

TEST(RaschodTables, NumbersAndNamesFollowEveryChange)
{
    TRaschodTables t;
    TRaschodTableModel *pm = t.ParticipantsModel();
    TRaschodTableModel *em = t.ExpensesModel();
    t.AddParticipant();
    t.AddParticipant();
    const QString p1 = t.ParticipantRows()[0].ID, p2 = t.ParticipantRows()[1].ID;
    for (int i = 0; i < 4; ++i)
        t.AddExpense();
    SetCell(em, 0, T::ecAmount, QStringLiteral("1500"));
    SetCell(em, 1, T::ecAmount, QStringLiteral("2 000,5"));
    SetCell(em, 2, T::ecAmount, QStringLiteral("300.25"));
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №1 - 1500,00 руб. (№1)"),
                                            QStringLiteral("Участник №1 - 2000,50 руб. (№2)"),
                                            QStringLiteral("Участник №1 - 300,25 руб. (№3)"),
                                            QStringLiteral("Участник №1 - 0,00 руб. (№4)")}));

    // moving an expense to another bearer renumbers both bearers in table order
    SetCell(em, 1, T::ecIncurredBy, p2);
    SetCell(em, 3, T::ecIncurredBy, p2);
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Участник №1 - 1500,00 руб. (№1)"),
                                            QStringLiteral("Участник №2 - 2000,50 руб. (№1)"),
                                            QStringLiteral("Участник №1 - 300,25 руб. (№2)"),
                                            QStringLiteral("Участник №2 - 0,00 руб. (№2)")}));

    // renaming a participant renames its expenses; an empty name is unknown
    SetCell(pm, 0, T::pcName, QStringLiteral("Иванов И.И."));
    SetCell(pm, 1, T::pcName, QString());
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("Иванов И.И. - 1500,00 руб. (№1)"),
                                            QStringLiteral("Неизвестный участник - 2000,50 руб. (№1)"),
                                            QStringLiteral("Иванов И.И. - 300,25 руб. (№2)"),
                                            QStringLiteral("Неизвестный участник - 0,00 руб. (№2)")}));
    SetCell(pm, 1, T::pcName, QStringLiteral("ООО \"Строй\""));

    // deleting an expense renumbers the rest of its bearer from 1
    t.RemoveExpense(0);
    EXPECT_EQ(ExpenseNames(t), (QStringList{QStringLiteral("ООО \"Строй\" - 2000,50 руб. (№1)"),
                                            QStringLiteral("Иванов И.И. - 300,25 руб. (№1)"),
                                            QStringLiteral("ООО \"Строй\" - 0,00 руб. (№2)")}));
    EXPECT_EQ(t.ExpenseRows()[1].IncurredBy, p1);
}

TEST(RaschodTables, RemovingRowsTakesWhatDependsOnThem)
{
    TRaschodTables t;
    TRaschodTableModel *em = t.ExpensesModel();
    TRaschodTableModel *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddParticipant();
    const QString p2 = t.ParticipantRows()[1].ID;
    for (int i = 0; i < 3; ++i)
        t.AddExpense();
    SetCell(em, 1, T::ecIncurredBy, p2);
    const QString e0 = t.ExpenseRows()[0].ID, e1 = t.ExpenseRows()[1].ID, e2 = t.ExpenseRows()[2].ID;
    for (const QString &id : {e0, e1, e2, e1}) {
        const int row = t.AddAssessment();
        SetCell(am, row, T::acExpenseId, id);
        SetCell(am, row, T::acStatus, asAccepted);
    }

    // an expense takes its assessments with it
    t.RemoveExpense(2);
    ASSERT_EQ(t.AssessmentRows().size(), 3);
    EXPECT_EQ(t.AssessmentRows()[0].ExpenseId, e0);
    EXPECT_EQ(t.AssessmentRows()[1].ExpenseId, e1);
    EXPECT_EQ(t.AssessmentRows()[2].ExpenseId, e1);

    // a participant takes its expenses and their assessments; through the model too
    ASSERT_TRUE(t.ParticipantsModel()->removeRows(1, 1));
    ASSERT_EQ(t.ParticipantRows().size(), 1);
    ASSERT_EQ(t.ExpenseRows().size(), 1);
    EXPECT_EQ(t.ExpenseRows()[0].ID, e0);
    ASSERT_EQ(t.AssessmentRows().size(), 1);
    EXPECT_EQ(t.AssessmentRows()[0].ExpenseId, e0);

    t.RemoveParticipant(0);
    EXPECT_TRUE(t.ExpenseRows().isEmpty());
    EXPECT_TRUE(t.AssessmentRows().isEmpty());
    EXPECT_TRUE(t.ParticipantRows().isEmpty());
}

TEST(RaschodTables, GridsShowLookupsAndRefuseBadValues)
{
    TRaschodTables t;
    TRaschodTableModel *pm = t.ParticipantsModel();
    TRaschodTableModel *em = t.ExpensesModel();
    TRaschodTableModel *am = t.AssessmentsModel();
    t.AddParticipant();
    t.AddExpense();
    t.AddAssessment();
    const QString expense = t.ExpenseRows()[0].ID;

    EXPECT_EQ(Shown(pm, 0, T::pcRole), QStringLiteral("Другое"));
    SetCell(pm, 0, T::pcRole, prDefendant);
    EXPECT_EQ(Shown(pm, 0, T::pcRole), QStringLiteral("Ответчик"));
    EXPECT_EQ(pm->index(0, T::pcRole).data(Qt::EditRole).toInt(), prDefendant);

    SetCell(em, 0, T::ecAmount, QStringLiteral("1234567,891"));
    EXPECT_EQ(Shown(em, 0, T::ecAmount), QStringLiteral("1\u00A0234\u00A0567,89 руб"));
    EXPECT_EQ(em->index(0, T::ecAmount).data(Qt::EditRole).toString(), QStringLiteral("1234567,891"));
    EXPECT_EQ(Shown(em, 0, T::ecIncurredBy), QStringLiteral("Участник №1"));
    EXPECT_EQ(Shown(am, 0, T::acExpenseId), QString());
    EXPECT_EQ(Shown(am, 0, T::acStatus), QStringLiteral("Не рассмотрен"));
    SetCell(am, 0, T::acExpenseId, expense);
    EXPECT_EQ(Shown(am, 0, T::acExpenseId), QStringLiteral("Участник №1 - 1234567,89 руб. (№1)"));
    EXPECT_EQ(Shown(am, 0, T::acAcceptedAmount), QStringLiteral("0,00 руб"));

    // what the grids refuse leaves the cell as it was
    struct Refused
    {
        TRaschodTableModel *model;
        int column;
        QVariant value;
    };
    const Refused refused[] = {
        {em, T::ecAmount, QStringLiteral("abc")},
        {em, T::ecAmount, QStringLiteral("-5")},
        {em, T::ecAmount, QString()},
        {am, T::acAcceptedAmount, QStringLiteral("1,2,3")},
        {am, T::acAcceptedAmount, QStringLiteral("-0,01")},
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
    EXPECT_FALSE(pm->flags(pm->index(0, T::pcID)) & Qt::ItemIsEditable);
    EXPECT_FALSE(em->flags(em->index(0, T::ecExpenseName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(am->flags(am->index(0, T::acExpenseId)) & Qt::ItemIsEditable);

    EXPECT_EQ(pm->headerData(T::pcName, Qt::Horizontal).toString(), QStringLiteral("Имя"));
    EXPECT_EQ(em->headerData(T::ecIncurredBy, Qt::Horizontal).toString(), QStringLiteral("Понес участник"));
    EXPECT_EQ(am->headerData(T::acAcceptedAmount, Qt::Horizontal).toString(), QStringLiteral("Принято"));
}

TEST(RaschodTables, SatisfiedProportionIsADecisionFromZeroToOne)
{
    struct Case
    {
        const char *text;
        std::optional<Ratio> share;
    };
    const Case cases[] = {
        {"1.0", Ratio{1, 1}},  {"1,0", Ratio{1, 1}},      {"1", Ratio{1, 1}},      {"0,5", Ratio{1, 2}},
        {"0.5", Ratio{1, 2}},  {" 0,75 ", Ratio{3, 4}},   {"0", Ratio{0, 1}},      {"0,333", Ratio{333, 1000}},
        {"1,5", std::nullopt}, {"2", std::nullopt},       {"-0,1", std::nullopt},  {"abc", std::nullopt},
        {"", std::nullopt},    {"0,5 руб", std::nullopt}, {"0,5,1", std::nullopt}, {"1.0001", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Ratio> got = ParseSatisfiedProportion(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.share.has_value());
        if (got) {
            EXPECT_TRUE(*got == *c.share);
        }
    }
}

TEST(RaschodTables, ResultTextAndCalculatorInputs)
{
    TRaschodTables t;
    TRaschodTableModel *pm = t.ParticipantsModel();
    TRaschodTableModel *em = t.ExpensesModel();
    TRaschodTableModel *am = t.AssessmentsModel();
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

    const QList<TParticipant> people = t.Participants();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].Role, prPlaintiff);
    EXPECT_EQ(people[1].Id, t.ParticipantRows()[1].ID);
    const QList<TExpenseAssessment> assessments = t.Assessments();
    ASSERT_EQ(assessments.size(), 1);
    EXPECT_EQ(assessments[0].Status, asReduced);

    const TFinalDistribution d = TRaschodCalculator::CalculateDistribution(
        people, t.Expenses(), assessments, TFinalCourtDecision{crPartialSatisfaction, Ratio{1, 2}});
    // 333,33 / 2 = 166,665 is recovered rounded half away from zero
    EXPECT_EQ(DistributionText(d, crPartialSatisfaction),
              QStringLiteral("Итоговые суммы по участникам:\n"
                             "Участник: Участник №1, Получить: 166,67, Заплатить: 0,00, Итог: -833,33\n"
                             "Участник: Ответчик, Получить: 0,00, Заплатить: 166,67, Итог: -166,67\n"
                             "\n"
                             "Персонифицированные платежи:\n"
                             "Ответчик → Участник №1: 166,67\n"));
}

TEST(RaschodTables, ResultTextListsPaymentsAndTheBalanceAfterSetOff)
{
    TFinalDistribution d;
    d.Distributions = {{"P", "Истец", Money::fromRoubles(63200), Money::fromRoubles(16000), Money::fromRoubles(37920),
                        Money::fromRoubles(-41280)},
                       {"D", "Ответчик 1", Money::fromRoubles(40000), Money::fromRoubles(37920),
                        Money::fromRoubles(16000), Money::fromRoubles(-61920)},
                       {"D2", "", Money(), Money(), Money(), Money()}};
    d.PersonalizedPayments = {{"D", "P", Money::fromRoubles(37920)},
                              {"P", "D", Money::fromRoubles(16000)},
                              {"D2", "P", Money::fromKopecks(123456789)},
                              {"P", "D2", Money::fromKopecks(123456789)}};
    const QString text = DistributionText(d, crPartialSatisfaction);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList want = {
        QStringLiteral("Итоговые суммы по участникам:"),
        QStringLiteral("Участник: Истец, Получить: 37\u00A0920,00, Заплатить: 16\u00A0000,00, Итог: -41\u00A0280,00"),
        QStringLiteral(
            "Участник: Ответчик 1, Получить: 16\u00A0000,00, Заплатить: 37\u00A0920,00, Итог: -61\u00A0920,00"),
        QStringLiteral("Участник: , Получить: 0,00, Заплатить: 0,00, Итог: 0,00"),
        QString(),
        QStringLiteral("Персонифицированные платежи:"),
        QStringLiteral("Ответчик 1 → Истец: 37\u00A0920,00"),
        QStringLiteral("Истец → Ответчик 1: 16\u00A0000,00"),
        QStringLiteral("D2 → Истец: 1\u00A0234\u00A0567,89"),
        QStringLiteral("Истец → D2: 1\u00A0234\u00A0567,89"),
        QString(),
        QStringLiteral("После зачета встречных платежей:"),
        QStringLiteral("Ответчик 1 → Истец: 21\u00A0920,00"),
        QStringLiteral("D2 и Истец ничего не должны друг другу"),
        QString(),
    };
    EXPECT_EQ(lines, want);
}

TEST(RaschodTables, ResultTextWithoutPaymentsAndForAWithdrawnClaim)
{
    TFinalDistribution d;
    d.Distributions = {{"P", "Истец", Money(), Money(), Money(), Money()}};
    EXPECT_EQ(DistributionText(d, crSettlement),
              QStringLiteral("Итоговые суммы по участникам:\n"
                             "Участник: Истец, Получить: 0,00, Заплатить: 0,00, Итог: 0,00\n"
                             "\n"
                             "Персонифицированные платежи:\n"
                             "Платежей нет.\n"));
    const QStringList withdrawn = DistributionText(d, crWithdrawal).split(QLatin1Char('\n'));
    ASSERT_EQ(withdrawn.size(), 8);
    EXPECT_EQ(withdrawn[5], QString());
    EXPECT_EQ(withdrawn[6], QStringLiteral("Если истец отказался от иска потому, что ответчик добровольно удовлетворил "
                                           "требование после предъявления иска, расходы истца возмещает ответчик "
                                           "(ч. 1 ст. 101 ГПК РФ), а не истец расходы ответчика."));
}
