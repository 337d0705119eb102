/*
 * Checks TRaschodCalculator::CalculateDistribution, which turns participants, their expenses, the
 * assessments of those expenses and a court decision into one row per participant plus a list of
 * personalized payments. A shared set of two plaintiffs, two defendants and a third person, with
 * deliberately irregular expenses and assessments, feeds most tests through run. expectPayments
 * and expectRows compare the result in the exact order the calculator emits it. Cases cover every
 * case result and share, hand-computed one-plaintiff cases, the inputs refused with CalcError and
 * empty participants. A seeded random test recomputes the rule independently, to the kopeck.
 */
#include "frames/rashod/RaschodCalculator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace tv;
using namespace tv::rashod;

using tv::Money;
using tv::Ratio;
using namespace tv::rashod;

namespace tv {
// Lets gtest print Money in failure messages as its plain string. It sits in namespace tv so that
// lookup by argument type finds it.
void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString();
}
} // namespace tv

namespace {

Money rub(const char *text)
{
    // The parse result is dereferenced unchecked, so every text passed here must be a valid
    // amount; both "10000" and "2333,34" forms are used.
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

// e6 has no assessment, so only TotalExpenses and P1's incurred sum see it. e7's bearer is no
// participant, so its 100 counts in TotalExpenses but in nobody's incurred amount.
const QList<TExpense> kExpenses = {
    {"e1", "P1", rub("10000")},   {"e2", "P1", rub("5000")}, {"e3", "P2", rub("3000")},
    {"e4", "D1", rub("7000")},    {"e5", "O", rub("2000")},  {"e6", "P1", rub("999")}, // never assessed
    {"e7", "nobody", rub("100")},                                                      // bearer unknown
};

// Only asAccepted and asReduced rows add their AcceptedAmount, and each such row counts, so e3
// adds 3000 twice. An assessment of an unknown expense still adds to the accepted total.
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
    // ShouldPay, ShouldReceive and NetAmount of one participant as amount texts, parsed with rub.
    const char *pay, *receive, *net;
};

struct Paid
{
    // Payer Id, recipient Id and amount text of one expected payment.
    const char *from, *to, *amount;
};

// Compares payments one by one, so the order in which the calculator emits them is part of what is
// tested. A count mismatch stops the helper before it indexes.
void expectPayments(const TFinalDistribution &r, const std::vector<Paid> &payments)
{
    ASSERT_EQ(r.PersonalizedPayments.size(), qsizetype(payments.size()));
    for (size_t i = 0; i < payments.size(); ++i) {
        const TPersonalizedPayment &p = r.PersonalizedPayments[qsizetype(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.FromParticipantId, QString::fromUtf8(payments[i].from));
        EXPECT_EQ(p.ToParticipantId, QString::fromUtf8(payments[i].to));
        EXPECT_EQ(p.Amount, rub(payments[i].amount));
    }
}

// Rows must come in the order of the people list, with Id and name copied from it.
void expectRows(const TFinalDistribution &r, const QList<TParticipant> &people, const std::vector<Expected> &rows)
{
    ASSERT_EQ(r.Distributions.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TParticipantDistribution &d = r.Distributions[qsizetype(i)];
        SCOPED_TRACE(d.ParticipantId.toStdString());
        EXPECT_EQ(d.ParticipantId, people[qsizetype(i)].Id);
        EXPECT_EQ(d.ParticipantName, people[qsizetype(i)].Name);
        EXPECT_EQ(d.ShouldPay, rub(rows[i].pay));
        EXPECT_EQ(d.ShouldReceive, rub(rows[i].receive));
        EXPECT_EQ(d.NetAmount, rub(rows[i].net));
    }
}

// Runs the shared set under a decision built from a raw integer, so out-of-range results such as 6
// or -1 reach the calculator. The share defaults to 1/1.
TFinalDistribution run(int result, Ratio p = {1, 1})
{
    TFinalCourtDecision decision;
    decision.CaseResult = TCaseResult(result);
    decision.SatisfiedClaimsProportion = p;
    return TRaschodCalculator::CalculateDistribution(kParticipants, kExpenses, kAssessments, decision);
}

} // namespace

// TotalExpenses adds every expense, whatever its assessment or bearer. It exceeds the accepted
// total by 999 + 100 − 500 = 599: the unassessed e6 and the bearerless e7 count, while the
// acceptance of the unknown expense does not.
TEST(RaschodCalculator, TotalsAndIncurred)
{
    const TFinalDistribution r = run(crFullSatisfaction);
    EXPECT_EQ(r.TotalExpenses, rub("28099"));
    EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
    const char *incurred[] = {"15999", "3000", "7000", "0", "2000"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.Distributions[i].IncurredExpenses, rub(incurred[i])) << i;
}

// Two plaintiffs against two defendants, with reduced, rejected, unreviewed and
// doubly accepted assessments: each side's recovery is split equally among the
// other side; the third person neither pays nor receives.
TEST(RaschodCalculator, TwoPlaintiffsAgainstTwoDefendants)
{
    // One case: a decision, the payments in emission order, and the five rows.
    struct Case
    {
        int result;
        Ratio p;
        std::vector<Paid> payments;
        std::vector<Expected> rows; // P1, P2, D1, D2, O as pay / receive / net
    };
    // When nothing shifts, each participant's net is minus what it incurred.
    const std::vector<Expected> ownCosts = {
        {"0", "0", "-15999"}, {"0", "0", "-3000"}, {"0", "0", "-7000"}, {"0", "0", "0"}, {"0", "0", "-2000"}};
    // the defendants recover D1's 7 000 from the two plaintiffs
    const std::vector<Paid> defendantsWin = {{"P1", "D1", "3500"}, {"P2", "D1", "3500"}};
    const std::vector<Expected> defendantsWinRows = {
        {"3500", "0", "-19499"}, {"3500", "0", "-6500"}, {"0", "7000", "0"}, {"0", "0", "0"}, {"0", "0", "-2000"}};
    // NetAmount is ShouldReceive − ShouldPay − IncurredExpenses in every row, so P1 gets 14000 − 0
    // − 15999 = −1999. Payments run recipient by recipient in participant order, each paid by
    // every member of the other side in order; under 3/4, D1's 7000 × 1/4 = 1750 comes as 875 from
    // each plaintiff.
    const Case cases[] = {
        // P1 recovers 14 000, P2 6 000, each from both defendants in halves
        {crFullSatisfaction,
         {1, 1},
         {{"D1", "P1", "7000"}, {"D2", "P1", "7000"}, {"D1", "P2", "3000"}, {"D2", "P2", "3000"}},
         {{"0", "14000", "-1999"},
          {"0", "6000", "3000"},
          {"10000", "0", "-17000"},
          {"10000", "0", "-10000"},
          {"0", "0", "-2000"}}},
        // the share counts only when the claim is partly satisfied
        {crFullSatisfaction,
         {1, 2},
         {{"D1", "P1", "7000"}, {"D2", "P1", "7000"}, {"D1", "P2", "3000"}, {"D2", "P2", "3000"}},
         {{"0", "14000", "-1999"},
          {"0", "6000", "3000"},
          {"10000", "0", "-17000"},
          {"10000", "0", "-10000"},
          {"0", "0", "-2000"}}},
        // plaintiffs 3/4 of 14 000 and 6 000; D1 recovers 1/4 of 7 000
        {crPartialSatisfaction,
         {3, 4},
         {{"D1", "P1", "5250"},
          {"D2", "P1", "5250"},
          {"D1", "P2", "2250"},
          {"D2", "P2", "2250"},
          {"P1", "D1", "875"},
          {"P2", "D1", "875"}},
         {{"875", "10500", "-6374"},
          {"875", "4500", "625"},
          {"7500", "1750", "-12750"},
          {"7500", "0", "-7500"},
          {"0", "0", "-2000"}}},
        // 14 000 / 3 = 4 666,67: the odd kopeck goes to the first payer
        {crPartialSatisfaction,
         {1, 3},
         {{"D1", "P1", "2333,34"},
          {"D2", "P1", "2333,33"},
          {"D1", "P2", "1000"},
          {"D2", "P2", "1000"},
          {"P1", "D1", "2333,34"},
          {"P2", "D1", "2333,33"}},
         {{"2333,34", "4666,67", "-13665,67"},
          {"2333,33", "2000", "-3333,33"},
          {"3333,34", "4666,67", "-5666,67"},
          {"3333,33", "0", "-3333,33"},
          {"0", "0", "-2000"}}},
        {crPartialSatisfaction, {0, 1}, defendantsWin, defendantsWinRows},
        {crRejection, {1, 1}, defendantsWin, defendantsWinRows},
        // a withdrawn claim: the plaintiffs bear the defendants' expenses
        {crWithdrawal, {1, 2}, defendantsWin, defendantsWinRows},
        // each bears its own
        {crSettlement, {1, 1}, {}, ownCosts},
        {crDiscontinuation, {1, 1}, {}, ownCosts},
        {6, {1, 1}, {}, ownCosts},
        {-1, {1, 1}, {}, ownCosts},
    };
    // Every case keeps the accepted total at 27500, since the decision never changes what was
    // accepted.
    for (const Case &c : cases) {
        SCOPED_TRACE("case result " + std::to_string(c.result) + " p " + std::to_string(c.p.num) + "/" +
                     std::to_string(c.p.den));
        const TFinalDistribution r = run(c.result, c.p);
        EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
        expectPayments(r, c.payments);
        expectRows(r, kParticipants, c.rows);
    }
}

// The cases of a review computed by hand: one plaintiff, one or two defendants.
TEST(RaschodCalculator, HandComputedCases)
{
    // Three participant lists share the plaintiff Id "P", so the same expenses can be run against
    // one, two or three defendants.
    const QList<TParticipant> one = {{"P", "Истец", prPlaintiff}, {"D", "Ответчик", prDefendant}};
    const QList<TParticipant> two = {
        {"P", "Истец", prPlaintiff}, {"D1", "Ответчик 1", prDefendant}, {"D2", "Ответчик 2", prDefendant}};
    const QList<TParticipant> three = {{"P", "Истец", prPlaintiff},
                                       {"D1", "Ответчик 1", prDefendant},
                                       {"D2", "Ответчик 2", prDefendant},
                                       {"D3", "Ответчик 3", prDefendant}};
    // plaintiff 63 200 (duty 13 200 and a representative 50 000), defendant 40 000
    const QList<TExpense> costs = {
        {"duty", "P", rub("13200")}, {"lawyer", "P", rub("50000")}, {"d", "D", rub("40000")}};
    const QList<TExpenseAssessment> allAccepted = {
        {"duty", asAccepted, rub("13200")}, {"lawyer", asAccepted, rub("50000")}, {"d", asAccepted, rub("40000")}};
    // the representative reduced to 20 000, the defendant's expense rejected
    const QList<TExpenseAssessment> reduced = {
        {"duty", asAccepted, rub("13200")}, {"lawyer", asReduced, rub("20000")}, {"d", asRejected, rub("40000")}};
    // against two defendants: plaintiff 30 000, first defendant 10 000
    const QList<TExpense> costsTwo = {{"p", "P", rub("30000")}, {"d1", "D1", rub("10000")}};
    const QList<TExpenseAssessment> acceptedTwo = {{"p", asAccepted, rub("30000")}, {"d1", asAccepted, rub("10000")}};
    const QList<TExpense> hundred = {{"p", "P", rub("100")}};
    const QList<TExpenseAssessment> hundredAccepted = {{"p", asAccepted, rub("100")}};

    // The lists are held by reference; they outlive the loop that reads them.
    struct Case
    {
        const char *name;
        const QList<TParticipant> &people;
        const QList<TExpense> &expenses;
        const QList<TExpenseAssessment> &assessments;
        TFinalCourtDecision decision;
        std::vector<Paid> payments;
        std::vector<Expected> rows;
    };
    // In the 6/10 case the plaintiff recovers 63200 × 6/10 = 37920 and the defendant 40000 × 4/10
    // = 16000. Both payments are listed rather than netted, so the plaintiff nets 37920 − 16000 −
    // 63200 = −41280.
    const Case cases[] = {
        {"full, two defendants pay half each, their own expenses stay theirs",
         two,
         costsTwo,
         acceptedTwo,
         {crFullSatisfaction, {1, 1}},
         {{"D1", "P", "15000"}, {"D2", "P", "15000"}},
         {{"0", "30000", "0"}, {"15000", "0", "-25000"}, {"15000", "0", "-15000"}}},
        {"partial 600 000 of 1 000 000: set-off of 37 920 against 16 000",
         one,
         costs,
         allAccepted,
         {crPartialSatisfaction, {6, 10}},
         {{"D", "P", "37920"}, {"P", "D", "16000"}},
         {{"16000", "37920", "-41280"}, {"37920", "16000", "-61920"}}},
        {"partial with a reduced representative and a rejected defendant's expense",
         one,
         costs,
         reduced,
         {crPartialSatisfaction, {6, 10}},
         {{"D", "P", "19920"}},
         {{"0", "19920", "-43280"}, {"19920", "0", "-59920"}}},
        {"rejection: the plaintiff pays the defendant's expenses",
         one,
         costs,
         allAccepted,
         {crRejection, {1, 1}},
         {{"P", "D", "40000"}},
         {{"40000", "0", "-103200"}, {"0", "40000", "0"}}},
        {"rejection with the defendant's expense rejected: nothing moves",
         one,
         costs,
         reduced,
         {crRejection, {1, 1}},
         {},
         {{"0", "0", "-63200"}, {"0", "0", "-40000"}}},
        {"withdrawal: the plaintiff pays the defendant's expenses",
         one,
         costs,
         allAccepted,
         {crWithdrawal, {1, 1}},
         {{"P", "D", "40000"}},
         {{"40000", "0", "-103200"}, {"0", "40000", "0"}}},
        {"settlement: each bears its own",
         one,
         costs,
         allAccepted,
         {crSettlement, {1, 1}},
         {},
         {{"0", "0", "-63200"}, {"0", "0", "-40000"}}},
        {"100,00 among three defendants: the first pays the odd kopeck",
         three,
         hundred,
         hundredAccepted,
         {crFullSatisfaction, {1, 1}},
         {{"D1", "P", "33,34"}, {"D2", "P", "33,33"}, {"D3", "P", "33,33"}},
         {{"0", "100", "0"}, {"33,34", "0", "-33,34"}, {"33,33", "0", "-33,33"}, {"33,33", "0", "-33,33"}}},
        {"a recovery is rounded once, half away from zero: 0,005 is 0,01",
         one,
         {{"p", "P", rub("0,01")}},
         {{"p", asAccepted, rub("0,01")}},
         {crPartialSatisfaction, {1, 2}},
         {{"D", "P", "0,01"}},
         {{"0", "0,01", "0"}, {"0,01", "0", "-0,01"}}},
    };
    // Each case runs the calculator on its own lists, not on the shared set.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFinalDistribution r =
            TRaschodCalculator::CalculateDistribution(c.people, c.expenses, c.assessments, c.decision);
        expectPayments(r, c.payments);
        expectRows(r, c.people, c.rows);
    }
}

// Each case must throw tv::CalcError: a share outside 0..1, a negative accepted amount even under
// a settlement where nothing moves, and two participants with one Id, blank Ids included.
TEST(RaschodCalculator, RefusesWhatGivesNoCorrectFigure)
{
    struct Case
    {
        const char *name;
        QList<TParticipant> people;
        QList<TExpenseAssessment> assessments;
        TFinalCourtDecision decision;
    };
    const Case cases[] = {
        {"a share above 1", kParticipants, kAssessments, {crPartialSatisfaction, {3, 2}}},
        {"a negative share", kParticipants, kAssessments, {crPartialSatisfaction, {-1, 2}}},
        {"a negative accepted amount", kParticipants, {{"e1", asAccepted, rub("-1")}}, {crSettlement, {1, 1}}},
        {"two participants with one Id",
         kParticipants + QList<TParticipant>{{"D1", "Двойник", prOther}},
         kAssessments,
         {}},
        // rows added without identifiers collide as well
        {"blank Ids", {{"", "Первый", prPlaintiff}, {"", "Второй", prDefendant}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(TRaschodCalculator::CalculateDistribution(c.people, kExpenses, c.assessments, c.decision),
                     tv::CalcError);
    }
    // a rejected or unreviewed negative amount counts nowhere and fails nothing
    EXPECT_NO_THROW(
        TRaschodCalculator::CalculateDistribution(kParticipants, kExpenses, {{"e1", asRejected, rub("-1")}}, {}));
}

// With no participants there are no rows and no payments, but the totals still cover every expense
// and assessment, so they do not depend on who takes part.
TEST(RaschodCalculator, EmptyInputs)
{
    const TFinalDistribution r = TRaschodCalculator::CalculateDistribution({}, kExpenses, kAssessments, {});
    EXPECT_TRUE(r.Distributions.isEmpty());
    EXPECT_TRUE(r.PersonalizedPayments.isEmpty());
    EXPECT_EQ(r.TotalExpenses, rub("28099"));
    EXPECT_EQ(r.TotalAcceptedExpenses, rub("27500"));
}

// Random cases (fixed seed): every payment is whole kopecks, what is paid equals
// what is received, each side's recovery is its accepted expenses times its share
// rounded once to kopecks, split among the other side within a kopeck.
TEST(RaschodCalculator, RandomCasesBalanceToTheKopeck)
{
    // A fixed seed keeps the 2000 rounds reproducible.
    std::mt19937_64 rng(20261217);
    const auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        QList<TParticipant> people;
        // One to seven participants with roles drawn from 0..2, so a side may be empty.
        const int count = int(pick(1, 7));
        for (int i = 0; i < count; ++i)
            people.append(
                {QStringLiteral("id%1").arg(i), QStringLiteral("Участник %1").arg(i), TParticipantRole(pick(0, 2))});
        QList<TExpense> expenses;
        for (int i = 0, n = int(pick(0, 10)); i < n; ++i) {
            // now and then a bearer nobody knows
            const QString bearer = pick(0, 9) == 0 ? QStringLiteral("nobody") : people[pick(0, count - 1)].Id;
            // Raw amounts run up to 10'000'000'000. A raw unit is a hundredth of a kopeck here, as
            // the whole-kopeck check below divides by 100, so an expense may hold fractions of a
            // kopeck.
            expenses.append({QStringLiteral("e%1").arg(i), bearer, Money::fromRaw(pick(0, 10'000'000'000))});
        }
        QList<TExpenseAssessment> assessments;
        for (int i = 0, n = int(pick(0, 12)); i < n; ++i) {
            // With no expenses every assessment names "missing"; otherwise one in ten does.
            const QString expense = expenses.isEmpty() || pick(0, 9) == 0 ? QStringLiteral("missing")
                                                                          : expenses[pick(0, expenses.size() - 1)].Id;
            // The status is drawn from four values, so the accepted-or-reduced filter meets the
            // other two.
            assessments.append({expense, TAssessmentStatus(pick(0, 3)), Money::fromRaw(pick(0, 10'000'000'000))});
        }
        const int64_t den = pick(1, 1000);
        // The share numerator runs from 0 to den inclusive under any of the six results; only
        // partial satisfaction uses it.
        const TFinalCourtDecision decision{TCaseResult(pick(0, 5)), {pick(0, den), den}};

        const TFinalDistribution r = TRaschodCalculator::CalculateDistribution(people, expenses, assessments, decision);
        ASSERT_EQ(r.Distributions.size(), people.size());

        // the rule, computed independently
        int64_t won = 0, lost = 0; // shares of the plaintiffs and the defendants, over den
        bool shifts = true;
        // Full satisfaction gives the plaintiffs den/den whatever the share says. Rejection and
        // withdrawal give them 0, so the defendants get all of den. Any other result sets shifts
        // to false and nobody recovers.
        switch (decision.CaseResult) {
        case crFullSatisfaction: won = den; break;
        case crPartialSatisfaction: won = decision.SatisfiedClaimsProportion.num; break;
        case crRejection:
        case crWithdrawal: won = 0; break;
        default: shifts = false;
        }
        lost = den - won;
        // Counts participants per role. The roles are the drawn values 0..2, so they index the
        // array directly.
        int sides[3] = {0, 0, 0};
        for (const TParticipant &p : people)
            ++sides[p.Role];

        Money paidTotal, receivedTotal;
        for (const TPersonalizedPayment &pay : r.PersonalizedPayments) {
            // Zero payments never appear, and each payment is whole kopecks.
            EXPECT_GT(pay.Amount.raw(), 0);
            EXPECT_EQ(pay.Amount.raw() % 100, 0) << "not whole kopecks";
            paidTotal += pay.Amount;
        }
        for (qsizetype i = 0; i < people.size(); ++i) {
            const TParticipant &who = people[i];
            const TParticipantDistribution &d = r.Distributions[i];
            Money incurred, accepted, received, paid;
            for (const TExpense &e : expenses)
                if (e.IncurredBy == who.Id)
                    incurred += e.Amount;
            // The participant's accepted sum: each accepted or reduced assessment pointing at one
            // of its expenses adds once. Assessments of missing expenses or of other people's
            // expenses add nothing here.
            for (const TExpenseAssessment &a : assessments)
                if (a.Status == asAccepted || a.Status == asReduced)
                    for (const TExpense &e : expenses)
                        if (e.Id == a.ExpenseId && e.IncurredBy == who.Id)
                            accepted += a.AcceptedAmount;
            // Kopecks of each payment this participant receives, for the equal-split check below.
            QList<int64_t> fromEachPayer;
            for (const TPersonalizedPayment &pay : r.PersonalizedPayments) {
                if (pay.ToParticipantId == who.Id) {
                    received += pay.Amount;
                    fromEachPayer.append(pay.Amount.raw() / 100);
                }
                if (pay.FromParticipantId == who.Id)
                    paid += pay.Amount;
            }
            EXPECT_EQ(d.IncurredExpenses, incurred);
            EXPECT_EQ(d.ShouldReceive, received);
            EXPECT_EQ(d.ShouldPay, paid);
            // The net rule of every row: received minus paid minus incurred.
            EXPECT_EQ(d.NetAmount, received - paid - incurred);
            receivedTotal += received;

            // A plaintiff is paid by the defendants and a defendant by the plaintiffs. Others have
            // no payers, so their expected recovery is 0.
            const int payers = who.Role == prPlaintiff   ? sides[prDefendant]
                               : who.Role == prDefendant ? sides[prPlaintiff]
                                                         : 0;
            const int64_t share = who.Role == prPlaintiff ? won : lost;
            // kopecks of accepted × share / den, half away from zero
            const Int128 exact2 = Int128(accepted.raw()) * share * 2;
            const Int128 unit = Int128(den) * 100;
            // Nothing is expected when the result shifts nothing or the other side is empty, even
            // if accepted is positive.
            const int64_t expected = shifts && payers > 0 ? int64_t((exact2 + unit) / (2 * unit)) : 0;
            EXPECT_EQ(received, Money::fromKopecks(expected)) << who.Role;
            if (who.Role == prOther) {
                EXPECT_TRUE(paid.isZero() && received.isZero());
            }
            // every payer of the other side pays an equal share within a kopeck
            if (expected > 0) {
                // Each payer pays base or base + 1 kopecks. For example, 7 kopecks among 3 payers
                // gives base 2 and payments of 3, 2 and 2.
                const int64_t base = expected / payers;
                for (int64_t k : fromEachPayer)
                    EXPECT_TRUE(k == base || k == base + 1) << k << " of " << expected;
                // When base is 0, only expected % payers payers appear, one kopeck each, since
                // zero payments are left out: 2 kopecks among 3 payers give two payments.
                // Otherwise every payer appears.
                EXPECT_EQ(int64_t(fromEachPayer.size()), base > 0 ? int64_t(payers) : expected % payers);
            }
        }
        // The totals paid and received must match.
        EXPECT_EQ(paidTotal, receivedTotal);
        for (const TPersonalizedPayment &pay : r.PersonalizedPayments) {
            // An Id that belongs to nobody maps to prOther, so a payment naming an unknown Id
            // fails the check below.
            const auto role = [&](const QString &id) {
                for (const TParticipant &p : people)
                    if (p.Id == id)
                        return p.Role;
                return prOther;
            };
            // payments go across the two sides only
            EXPECT_TRUE((role(pay.FromParticipantId) == prPlaintiff && role(pay.ToParticipantId) == prDefendant) ||
                        (role(pay.FromParticipantId) == prDefendant && role(pay.ToParticipantId) == prPlaintiff));
        }
    }
}
