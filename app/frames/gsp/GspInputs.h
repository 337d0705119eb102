#pragma once

// The inputs of the state-duty frame as plain values: what the frame's fields
// hold, which of them are wrong and why, the calculation file's keys, and the
// result text of the single claim. No widgets: the frame fills a TGspInputs
// from its fields in one place and shows one in one place.

#include "frames/gsp/GspCalc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tv {
class TCalcParams;
class TCalcFileContent;
} // namespace tv

namespace tv::gsp {

// Texts are kept as typed: the calculation file stores them so.
struct TGspInputs
{
    // page 1
    QString Claim;
    bool CourtOrder = false;
    bool ConsumerProtection = false;
    bool CorrectCourtOptionFor500 = false;
    bool GeneralCourt = true;      // "Суд общей юрисдикции (в т.ч. мировые судьи)"
    bool ArbitrationCourt = false; // "Арбитражный суд"
    bool FirstInstance = true;
    bool Appeal = false;       // appeal, private complaint, cassation against a court order
    bool Cassation = false;    // "Кассационная жалоба"
    bool SupremeCourt = false; // the Supreme Court
    bool NaturalPerson = true;
    bool LegalEntity = false;
    QString MassClaims; // one claim per line, "\n" between lines
    // page 2
    QString NonPropertyDuty = QStringLiteral("0");
    QString Add1 = QStringLiteral("0"), Add2 = QStringLiteral("0"), Add3 = QStringLiteral("0"),
            Add4 = QStringLiteral("0");
    // page 3
    QString InitialClaim = QStringLiteral("0");
    QString ChangedClaim = QStringLiteral("0");
    // page 4
    QString DistributionClaim = QStringLiteral("0");
    QString Satisfied = QStringLiteral("0");
    QString Denied = QStringLiteral("0");

    friend bool operator==(const TGspInputs &, const TGspInputs &) = default;
};

// The fields a problem can belong to.
enum class TGspField {
    Claim,
    CourtOrder,
    NonPropertyDuty,
    Add1,
    Add2,
    Add3,
    Add4,
    InitialClaim,
    ChangedClaim,
    DistributionClaim,
    Satisfied,
    Denied
};

// The field's caption as the user sees it beside the field.
QString FieldCaption(TGspField field);

struct TGspProblem
{
    TGspField field;
    QString message; // names the field and says what is wrong
    friend bool operator==(const TGspProblem &, const TGspProblem &) = default;
};

// What the fields hold that gives no figure: text that is no amount, and a court
// order asked for a claim above what a court order may decide. In field order.
QList<TGspProblem> ValidateInputs(const TGspInputs &inputs);
// The problem of one field (nullopt when it holds what it may).
std::optional<TGspProblem> FieldProblem(const TGspInputs &inputs, TGspField field);

// Why a court order cannot be asked for on this claim in this court; nullopt
// when it can (or no court order is asked for, or not at first instance).
std::optional<QString> CourtOrderProblem(const TGspInputs &inputs, const TGSPInputData &previous = {});
// The same for any claim text under the record's court, instance and court order.
std::optional<QString> CourtOrderProblemFor(const TGSPInputData &record, const QString &claimText);

// The scale's record for the inputs. An instance that no option names keeps
// the one of `previous` (a file may check none of them).
TGSPInputData RecordOf(const TGspInputs &inputs, const TGSPInputData &previous = {});

// The duty of the single claim of page 1, or nullopt when the claim or the
// court order has a problem.
std::optional<tv::Money> SingleClaimDuty(const TGspInputs &inputs, const TGSPInputData &previous = {});

// The result text: court, instance, payer, court order, consumer protection,
// the claim and its duty (those of the active page; a text that is no amount
// gives no line), then `problems`, which say why a figure is missing.
QString ResultReport(const TGSPInputData &record, const QString &claimText, const QString &dutyText,
                     const QStringList &problems = {});

// ---- The calculation file ----

// One stored input: a text or a flag of the model under its key.
struct TGspKey
{
    const char *name;
    QString TGspInputs::*text = nullptr;
    bool TGspInputs::*flag = nullptr;
    bool lines = false; // a memo: CR LF between lines in the file
};
// Every key after CALC_GUID, in write order; writing and reading both use it.
const std::vector<TGspKey> &GspKeys();

void WriteInputs(const TGspInputs &inputs, tv::TCalcParams &params);
// A key missing from the file, or stored empty, keeps its value of `defaults`;
// a flag that is not "0" or "1" too.
TGspInputs ReadInputs(const tv::TCalcFileContent &file, const TGspInputs &defaults);
} // namespace tv::gsp
