#pragma once

// Distribution of court expenses between the participants of a case once the
// court has decided: who pays, who receives, and each one's net result.

#include "core/Money.h"

#include <QList>
#include <QString>

namespace tv::rashod {

enum TParticipantRole : int {
    prPlaintiff = 0,
    prDefendant = 1,
    prOther = 2
};

enum TCaseResult : int {
    crFullSatisfaction = 0,
    crPartialSatisfaction = 1,
    crRejection = 2,
    crSettlement = 3,
    crWithdrawal = 4,
    crDiscontinuation = 5
};

enum TAssessmentStatus : int {
    asNotReviewed = 0,
    asAccepted = 1,
    asReduced = 2,
    asRejected = 3
};

struct TParticipant
{
    QString Id;
    QString Name;
    TParticipantRole Role = prOther;
};

struct TExpense
{
    QString Id;
    QString IncurredBy; // Id of the participant who bore the expense
    tv::Money Amount;
};

struct TExpenseAssessment
{
    QString ExpenseId; // Id of the assessed expense
    TAssessmentStatus Status = asNotReviewed;
    tv::Money AcceptedAmount; // the amount the court accepted
};

struct TFinalCourtDecision
{
    TCaseResult CaseResult = crFullSatisfaction;
    tv::Ratio SatisfiedClaimsProportion{1, 1}; // satisfied share of the claim, exact
};

struct TParticipantDistribution
{
    QString ParticipantId;
    QString ParticipantName;
    tv::Money IncurredExpenses;
    tv::Money ShouldPay;
    tv::Money ShouldReceive;
    tv::Money NetAmount;
};

struct TPersonalizedPayment
{
    QString FromParticipantId;
    QString ToParticipantId;
    tv::Money Amount;
};

struct TFinalDistribution
{
    tv::Money TotalExpenses;
    tv::Money TotalAcceptedExpenses;
    QList<TParticipantDistribution> Distributions; // one per participant, in input order
    // Receivers in input order, each one's payers in input order; amounts in
    // whole kopecks, never zero.
    QList<TPersonalizedPayment> PersonalizedPayments;
};

class TRaschodCalculator
{
public:
    TRaschodCalculator() = delete;

    // Each plaintiff recovers its accepted expenses × p, each defendant its
    // accepted expenses × (1 − p): p is 1 for full satisfaction, 0 for
    // rejection and withdrawal, the satisfied share when partial. A side's
    // recovery, rounded once to kopecks, is paid by the other side's
    // participants in equal shares; the kopecks left over by the split go to
    // the first payers in input order, so what is paid equals what is
    // received. Settlement and discontinuation move nothing; other
    // participants neither pay nor receive. NetAmount is received − paid −
    // incurred for everyone.
    // Throws tv::CalcError before anything is computed for two participants
    // with the same Id, a partial share outside 0..1 or a negative accepted
    // amount; references to unknown Ids contribute nothing.
    static TFinalDistribution CalculateDistribution(const QList<TParticipant> &Participants,
                                                    const QList<TExpense> &Expenses,
                                                    const QList<TExpenseAssessment> &Assessments,
                                                    const TFinalCourtDecision &Decision);
};

} // namespace tv::rashod
