/*
 * Computes how court expenses move between the participants once the decision is known. A repeated
 * participant Id, a negative counted accepted amount or a partial share outside 0..1 throws before
 * any total is built. The decision fixes p, the plaintiffs' won share. Each plaintiff's or
 * defendant's counted accepted expenses are scaled by its side's share, rounded once to kopecks,
 * and split by splitRecovery among the other side. A final pass sums the payments into one row per
 * participant.
 */
#include "frames/rashod/RaschodCalculator.h"

#include "core/CalcError.h"

#include <QHash>

namespace tv::rashod {

namespace {

// Only accepted and reduced assessments count; not reviewed and rejected ones add nothing to any
// total or recovery.
bool counts(const TExpenseAssessment &a)
{
    return a.Status == asAccepted || a.Status == asReduced;
}

// Who pays whom: the receiver's recovery split into equal whole-kopeck shares.
void splitRecovery(const QString &receiver, int64_t kopecks, const QList<QString> &payers,
                   QList<TPersonalizedPayment> &out)
{
    const auto n = int64_t(payers.size());
    if (n == 0 || kopecks == 0)
        return;
    const int64_t base = kopecks / n; // kopecks is never negative
    // Leftover kopecks go one each to the first payers: 100 kopecks over 3 payers give 34, 33, 33,
    // while 2 kopecks give 1, 1 and a zero share that records no payment.
    const int64_t extra = kopecks % n;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t share = base + (i < extra ? 1 : 0);
        if (share != 0)
            out.append({payers[i], receiver, Money::fromKopecks(share)});
    }
}

} // namespace

TFinalDistribution TRaschodCalculator::CalculateDistribution(const QList<TParticipant> &Participants,
                                                             const QList<TExpense> &Expenses,
                                                             const QList<TExpenseAssessment> &Assessments,
                                                             const TFinalCourtDecision &Decision)
{
    TFinalDistribution result;

    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < Participants.size(); ++i) {
        const QString &id = Participants[i].Id;
        if (byId.contains(id))
            throw tv::CalcError(
                QStringLiteral("Участник с идентификатором \"%1\" указан более одного раза.").arg(id).toStdString());
        byId.insert(id, i);
    }
    for (const TExpenseAssessment &a : Assessments)
        if (counts(a) && a.AcceptedAmount.isNegative())
            throw tv::CalcError("Принятая судом сумма расхода не может быть отрицательной.");

    // The share of the claim the plaintiffs won; the defendants won the rest.
    Ratio p{1, 1};
    bool shifts = true;
    switch (Decision.CaseResult) {
    case crFullSatisfaction: p = {1, 1}; break;
    case crPartialSatisfaction:
        p = Decision.SatisfiedClaimsProportion;
        // A den of zero or below is refused too, so the later division by p.den never divides by
        // zero or flips the sign.
        if (p.den <= 0 || p.num < 0 || p.num > p.den)
            throw tv::CalcError("Доля удовлетворенных требований должна быть числом от 0 до 1.");
        break;
    // a withdrawn claim puts the defendants' expenses on the plaintiffs
    case crRejection:
    case crWithdrawal: p = {0, 1}; break;
    // Settlement, discontinuation and any other value leave shifts false: the totals and
    // per-participant rows are still built, but with no payments.
    default: shifts = false; break;
    }

    for (const TExpense &e : Expenses)
        result.TotalExpenses += e.Amount;
    // A counted assessment enters the accepted total even when its expense Id matches no expense.
    for (const TExpenseAssessment &a : Assessments)
        if (counts(a))
            result.TotalAcceptedExpenses += a.AcceptedAmount;

    QList<Money> incurred, accepted;
    QList<QString> plaintiffs, defendants;
    for (const TParticipant &part : Participants) {
        Money I;
        for (const TExpense &e : Expenses)
            if (e.IncurredBy == part.Id)
                I += e.Amount;
        Money A;
        for (const TExpenseAssessment &a : Assessments) {
            if (!counts(a))
                continue;
            for (const TExpense &e : Expenses)
                if (e.Id == a.ExpenseId && e.IncurredBy == part.Id)
                    A += a.AcceptedAmount;
        }
        incurred.append(I);
        accepted.append(A);
        if (part.Role == prPlaintiff)
            plaintiffs.append(part.Id);
        else if (part.Role == prDefendant)
            defendants.append(part.Id);
    }

    if (shifts) {
        for (qsizetype i = 0; i < Participants.size(); ++i) {
            const TParticipant &part = Participants[i];
            if (part.Role != prPlaintiff && part.Role != prDefendant)
                continue;
            const bool plaintiff = part.Role == prPlaintiff;
            // With p = 2/3 and 100.00 accepted, a plaintiff recovers 10000 × 2 / 3 = 6666.67,
            // rounded to 6667 kopecks; a defendant with the same amount recovers 10000 × 1 / 3,
            // rounded to 3333.
            const int64_t won = plaintiff ? p.num : p.den - p.num;
            // the recovery is rounded once, from the exact value
            const int64_t kopecks = roundDiv(Int128(accepted[i].raw()) * won, Int128(p.den) * (Money::kScale / 100),
                                             Rounding::HalfAwayFromZero);
            // Plaintiffs are paid by the defendants and defendants by the plaintiffs; a
            // participant with the other role never pays.
            splitRecovery(part.Id, kopecks, plaintiff ? defendants : plaintiffs, result.PersonalizedPayments);
        }
    }

    for (qsizetype i = 0; i < Participants.size(); ++i) {
        const TParticipant &part = Participants[i];
        TParticipantDistribution d;
        d.ParticipantId = part.Id;
        d.ParticipantName = part.Name;
        d.IncurredExpenses = incurred[i];
        for (const TPersonalizedPayment &pay : std::as_const(result.PersonalizedPayments)) {
            if (pay.ToParticipantId == part.Id)
                d.ShouldReceive += pay.Amount;
            if (pay.FromParticipantId == part.Id)
                d.ShouldPay += pay.Amount;
        }
        // Incurred 100.00, received 66.67 and paid nothing give a net of -33.33.
        d.NetAmount = d.ShouldReceive - d.ShouldPay - d.IncurredExpenses;
        result.Distributions.append(d);
    }
    return result;
}

} // namespace tv::rashod
