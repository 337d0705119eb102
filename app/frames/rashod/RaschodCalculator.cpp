#include "frames/rashod/RaschodCalculator.h"

#include "core/CalcError.h"

#include <QHash>

namespace tv::rashod {

namespace {

bool counts(const TExpenseAssessment &a)
{
    return a.Status == asAccepted || a.Status == asReduced;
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

    for (const TExpense &e : Expenses)
        result.TotalExpenses += e.Amount;
    const Money T = [&] {
        Money t;
        for (const TExpenseAssessment &a : Assessments)
            if (counts(a))
                t += a.AcceptedAmount;
        return t;
    }();
    result.TotalAcceptedExpenses = T;

    const tv::Ratio p = Decision.SatisfiedClaimsProportion;
    const auto share = [&](Money m) { return m.mulRatio(p, tv::Rounding::HalfEven); };

    for (const TParticipant &part : Participants) {
        TParticipantDistribution d;
        d.ParticipantId = part.Id;
        d.ParticipantName = Participants[byId.value(part.Id)].Name;

        Money I;
        for (const TExpense &e : Expenses)
            if (e.IncurredBy == part.Id)
                I += e.Amount;
        d.IncurredExpenses = I;

        Money A;
        for (const TExpenseAssessment &a : Assessments) {
            if (!counts(a))
                continue;
            for (const TExpense &e : Expenses)
                if (e.Id == a.ExpenseId && e.IncurredBy == part.Id)
                    A += a.AcceptedAmount;
        }

        const bool plaintiff = part.Role == prPlaintiff;
        const bool defendant = part.Role == prDefendant;
        switch (Decision.CaseResult) {
        case crFullSatisfaction:
            if (plaintiff) {
                d.ShouldReceive = A;
                d.NetAmount = A - I;
            } else if (defendant) {
                d.ShouldPay = T;
                d.NetAmount = -T;
            }
            break;
        case crPartialSatisfaction:
            if (plaintiff) {
                d.ShouldReceive = share(A);
                d.NetAmount = d.ShouldReceive - I;
            } else if (defendant) {
                d.ShouldPay = share(T);
                d.NetAmount = -d.ShouldPay;
            }
            break;
        case crRejection:
            if (plaintiff) {
                d.ShouldPay = T;
                d.NetAmount = -T;
            } else if (defendant) {
                d.ShouldReceive = A;
                d.NetAmount = A - I;
            }
            break;
        case crSettlement:
        case crWithdrawal:
        case crDiscontinuation: d.NetAmount = -I; break;
        default: break;
        }
        result.Distributions.append(d);
    }
    return result;
}

} // namespace tv::rashod
