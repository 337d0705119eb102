#include "frames/rashod/RaschodCalculator.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::rashod;

using tv::Money;
using tv::Ratio;
using namespace tv::rashod;

namespace tv {
void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

Money rub(const char *text)
{
    return *Money::parse(text);
}

// Two plaintiffs, two defendants and a third person.
const QList<TParticipant> kParticipants = {
    {"P1", "Истец Иванов", prPlaintiff},
    {"P2", "Истец Петров", prPlaintiff},
    {"D1", "Ответчик ООО \"Строй\"", prDefendant},
    {"D2", "Ответчик Сидоров", prDefendant},
    {"O", "Третье лицо", prOther},
};

const QList<TExpense> kExpenses = {
    {"e1", "P1", rub("10000")},   {"e2", "P1", rub("5000")}, {"e3", "P2", rub("3000")},
    {"e4", "D1", rub("7000")},    {"e5", "O", rub("2000")},  {"e6", "P1", rub("999")}, // never assessed
    {"e7", "nobody", rub("100")},                                                      // bearer unknown
};

const QList<TExpenseAssessment> kAssessments = {
    {"e1", asAccepted, rub("10000")},
    {"e2", asReduced, rub("4000")},
    {"e2", asNotReviewed, rub("5000")}, // counts nowhere
    {"e3", asAccepted, rub("3000")},
    {"e3", asAccepted, rub("3000")}, // a second acceptance of the same expense counts too
    {"e4", asAccepted, rub("7000")},
    {"e5", asRejected, rub("2000")}, // counts nowhere
    {"e5", asAccepted, rub("0")},
    {"missing", asAccepted, rub("500")}, // in T, in nobody's A
};

// T = 10000 + 4000 + 3000 + 3000 + 7000 + 0 + 500 = 27500
// A: P1 14000, P2 6000, D1 7000, D2 0, O 0
// I: P1 15999, P2 3000, D1 7000, D2 0, O 2000

struct Expected
{
    const char *pay, *receive, *net;
};

void expectRows(const TFinalDistribution &r, const std::array<Expected, 5> &rows)
{
    ASSERT_EQ(r.Distributions.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const TParticipantDistribution &d = r.Distributions[i];
        SCOPED_TRACE(d.ParticipantId.toStdString());
        EXPECT_EQ(d.ParticipantId, kParticipants[i].Id);
        EXPECT_EQ(d.ParticipantName, kParticipants[i].Name);
        EXPECT_EQ(d.ShouldPay, rub(rows[i].pay));
        EXPECT_EQ(d.ShouldReceive, rub(rows[i].receive));
        EXPECT_EQ(d.NetAmount, rub(rows[i].net));
    }
    EXPECT_TRUE(r.PersonalizedPayments.isEmpty());
}

TFinalDistribution run(int result, Ratio p = {1, 1})
{
    TFinalCourtDecision decision;
    decision.CaseResult = TCaseResult(result);
    decision.SatisfiedClaimsProportion = p;
    return TRaschodCalculator::CalculateDistribution(kParticipants, kExpenses, kAssessments, decision);
}

} // namespace

TEST(RaschodCalculator, TotalsAndIncurred)
{
    const TFinalDistribution r = run(crFullSatisfaction);
    EXPECT_EQ(r.TotalExpenses, rub("28099"));
    EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
    const char *incurred[] = {"15999", "3000", "7000", "0", "2000"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.Distributions[i].IncurredExpenses, rub(incurred[i])) << i;
}

TEST(RaschodCalculator, EveryCaseResult)
{
    struct Case
    {
        int result;
        Ratio p;
        std::array<Expected, 5> rows; // P1, P2, D1, D2, O as pay / receive / net
    };
    const Case cases[] = {
        // every defendant owes the whole T; every plaintiff receives its own A
        {crFullSatisfaction,
         {1, 1},
         {{{"0", "14000", "-1999"},
           {"0", "6000", "3000"},
           {"27500", "0", "-27500"},
           {"27500", "0", "-27500"},
           {"0", "0", "0"}}}},
        // the share is ignored outside partial satisfaction
        {crFullSatisfaction,
         {1, 2},
         {{{"0", "14000", "-1999"},
           {"0", "6000", "3000"},
           {"27500", "0", "-27500"},
           {"27500", "0", "-27500"},
           {"0", "0", "0"}}}},
        {crPartialSatisfaction,
         {3, 4},
         {{{"0", "10500", "-5499"},
           {"0", "4500", "1500"},
           {"20625", "0", "-20625"},
           {"20625", "0", "-20625"},
           {"0", "0", "0"}}}},
        {crPartialSatisfaction,
         {0, 1},
         {{{"0", "0", "-15999"}, {"0", "0", "-3000"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}}},
        {crPartialSatisfaction,
         {3, 2},
         {{{"0", "21000", "5001"},
           {"0", "9000", "6000"},
           {"41250", "0", "-41250"},
           {"41250", "0", "-41250"},
           {"0", "0", "0"}}}},
        {crPartialSatisfaction,
         {1, 3},
         {{{"0", "4666,6667", "-11332,3333"},
           {"0", "2000", "-1000"},
           {"9166,6667", "0", "-9166,6667"},
           {"9166,6667", "0", "-9166,6667"},
           {"0", "0", "0"}}}},
        {crRejection,
         {1, 1},
         {{{"27500", "0", "-27500"}, {"27500", "0", "-27500"}, {"0", "7000", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}}},
        {crSettlement,
         {1, 1},
         {{{"0", "0", "-15999"}, {"0", "0", "-3000"}, {"0", "0", "-7000"}, {"0", "0", "0"}, {"0", "0", "-2000"}}}},
        {crWithdrawal,
         {1, 2},
         {{{"0", "0", "-15999"}, {"0", "0", "-3000"}, {"0", "0", "-7000"}, {"0", "0", "0"}, {"0", "0", "-2000"}}}},
        {crDiscontinuation,
         {1, 1},
         {{{"0", "0", "-15999"}, {"0", "0", "-3000"}, {"0", "0", "-7000"}, {"0", "0", "0"}, {"0", "0", "-2000"}}}},
        {6, {1, 1}, {{{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}}},
        {-1, {1, 1}, {{{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("case result " + std::to_string(c.result) + " p " + std::to_string(c.p.num) + "/" +
                     std::to_string(c.p.den));
        const TFinalDistribution r = run(c.result, c.p);
        EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
        expectRows(r, c.rows);
    }
}

TEST(RaschodCalculator, ShareRoundsToEvenTenThousandth)
{
    const QList<TParticipant> people = {{"a", "Истец", prPlaintiff}, {"b", "Ответчик", prDefendant}};
    const QList<TExpense> expenses = {{"x", "a", Money::fromRaw(1)}, {"y", "b", Money::fromRaw(2)}};
    const QList<TExpenseAssessment> assessments = {{"x", asAccepted, Money::fromRaw(1)},
                                                   {"y", asAccepted, Money::fromRaw(2)}};
    TFinalCourtDecision decision{crPartialSatisfaction, {1, 2}};
    TFinalDistribution r = TRaschodCalculator::CalculateDistribution(people, expenses, assessments, decision);
    EXPECT_EQ(r.Distributions[0].ShouldReceive.raw(), 0); // 0,5 -> 0
    EXPECT_EQ(r.Distributions[1].ShouldPay.raw(), 2);     // 1,5 -> 2
    EXPECT_EQ(r.Distributions[1].NetAmount.raw(), -2);
}

TEST(RaschodCalculator, DuplicateIdFailsBeforeAnyResult)
{
    QList<TParticipant> people = kParticipants;
    people.append({"D1", "Двойник", prOther});
    EXPECT_THROW(TRaschodCalculator::CalculateDistribution(people, kExpenses, kAssessments, {}), tv::CalcError);
    // rows added without identifiers collide as well
    const QList<TParticipant> blank = {{"", "Первый", prPlaintiff}, {"", "Второй", prDefendant}};
    EXPECT_THROW(TRaschodCalculator::CalculateDistribution(blank, {}, {}, {}), tv::CalcError);
}

TEST(RaschodCalculator, EmptyInputs)
{
    const TFinalDistribution r = TRaschodCalculator::CalculateDistribution({}, kExpenses, kAssessments, {});
    EXPECT_TRUE(r.Distributions.isEmpty());
    EXPECT_EQ(r.TotalExpenses, rub("28099"));
    EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
}
