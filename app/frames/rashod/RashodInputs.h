#pragma once

// The inputs of the expense distribution as plain values: the rows of the three
// tables and the decision as typed. Validation, the calculation and the result
// text are functions of them, so the frame only reads its widgets into a
// TRashodInputs and shows one. No widgets.

#include "frames/rashod/RaschodCalculator.h"
#include "services/TypedFigures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tv::rashod {

struct TParticipantRow
{
    QString ID;
    QString Name;
    int Role = prOther;
};

struct TExpenseRow
{
    QString ID;
    QString IncurredBy; // ID of the participant
    tv::Money Amount;
    QString ExpenseName;
    int ExpenseNumber = 0;
};

struct TAssessmentRow
{
    QString ExpenseId;
    int Status = asNotReviewed;
    tv::Money AcceptedAmount;
};

struct TRashodInputs
{
    QList<TParticipantRow> Participants;
    QList<TExpenseRow> Expenses;
    QList<TAssessmentRow> Assessments;
    int CaseResult = crFullSatisfaction;                 // an ordinal of TCaseResult
    QString SatisfiedProportion = QStringLiteral("1,0"); // "Доля иска" as typed
};

// Where a refused input sits: the field, and the table row for the grids.
enum class TInputField {
    Participants,
    Expenses,
    Assessments,
    CaseResult,
    SatisfiedProportion
};

struct TInputError
{
    TInputField Field;
    int Row = -1; // in the field's table; -1 for the decision
    QString Message;
};

// A look-up row: the stored key and the text shown for it.
struct TLookupItem
{
    int Key;
    QString Name;
};

// The roles ("Истец", "Ответчик", "Другое") and the assessment statuses, in key order.
const QList<TLookupItem> &RoleLookup();
const QList<TLookupItem> &StatusLookup();
// The case results in the order of TCaseResult.
QStringList CaseResultNames();

// The field of the satisfied share, as the one reader of typed figures takes it.
tv::TTypedField SatisfiedProportionField();
// The satisfied share as typed: a decimal with a comma or a point between 0
// and 1 inclusive; nullopt for anything else.
std::optional<tv::Ratio> ParseSatisfiedProportion(const QString &text);

// The first input that gives no correct figure, with a Russian message naming
// the field (and the row); nullopt when the inputs can be calculated.
std::optional<TInputError> ValidateInputs(const TRashodInputs &inputs);

// The calculator's inputs, in table order.
QList<TParticipant> CalcParticipants(const TRashodInputs &inputs);
QList<TExpense> CalcExpenses(const TRashodInputs &inputs);
QList<TExpenseAssessment> CalcAssessments(const TRashodInputs &inputs);

// The distribution of validated inputs (throws tv::CalcError with the
// validation's message otherwise, or when a sum leaves the range of money).
TFinalDistribution CalculateInputs(const TRashodInputs &inputs);

// The share of the claim the outcome applies: 1 for full satisfaction, the
// typed share for partial, 0 for rejection and withdrawal; none for a
// settlement and a discontinued case.
std::optional<tv::Ratio> ShareUsed(TCaseResult caseResult, tv::Ratio share);
// A share as a Russian decimal: "1", "0,5", "0,333".
QString ShareText(tv::Ratio share);

// The result as the frame shows it, lines separated by '\n' (the last line
// ends with one too): the outcome and the share used, each participant's sums,
// every payment, then after set-off what each participant pays or receives and
// the payments that settle it; for a settlement and a withdrawn claim what the
// law says about their expenses. Amounts as MoneyText.
QString DistributionText(const TFinalDistribution &d, TCaseResult caseResult, tv::Ratio share = {1, 1});

} // namespace tv::rashod
