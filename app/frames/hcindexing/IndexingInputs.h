#pragma once

// The inputs of an indexation as plain values: what the frame shows and the
// calculation file stores. Validation, the file's keys and the document's
// variables are functions of them, so they are tested without a window.

#include "frames/hcindexing/IndexingCalc.h"
#include "services/TypedFigures.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tv {
class TCalcParams;
class TCalcFileContent;
} // namespace tv

namespace tv::hcindexing {

struct TIndexingInputs
{
    QString loanAmount; // the awarded sum as typed: "100 000,50"
    QDate start;        // first day of the period
    QDate stop;         // last day of the period
    friend bool operator==(const TIndexingInputs &, const TIndexingInputs &) = default;
};

// A new calculation: sum 0, the period today to today.
TIndexingInputs DefaultInputs(const QDate &today);

// The field of the awarded sum, as the one reader of typed figures takes it.
tv::TTypedField LoanAmountField();
// The awarded sum of the text; nullopt for a text the field refuses.
std::optional<Money> LoanAmountOf(const QString &text);

// The first reason the inputs cannot be indexed, naming the field, or an empty text.
QString ValidateInputs(const TIndexingInputs &inputs);

// Validates, then indexes by rows. Throws CalcError with the message of the refusal.
TIndexingResult Calculate(const TIndexingInputs &inputs, const std::vector<TIpcRow> &rows);

// ---- The calculation file ----------------------------------------------------

// One stored key: how it is written from the inputs and read back into them.
struct TInputKey
{
    const char *name;
    QString (*write)(const TIndexingInputs &inputs); // empty: stored as NULL
    void (*read)(const QString &stored, TIndexingInputs &inputs);
};

// The keys in write order (CALC_GUID, written by the frame base, comes first).
const std::vector<TInputKey> &InputKeys();
void WriteInputs(const TIndexingInputs &inputs, tv::TCalcParams &params);
// A key with a stored value replaces that input; the others keep what `inputs` holds.
void ReadInputs(const tv::TCalcFileContent &file, TIndexingInputs &inputs);

// ---- The document ----------------------------------------------------------------

// The variables of the template, in the order they are set.
std::vector<std::pair<QString, QString>> ReportVariables(const TIndexingInputs &inputs, const TIndexingResult &result);

} // namespace tv::hcindexing
