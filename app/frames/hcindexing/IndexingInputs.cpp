/*
 * Turns the indexation inputs (the typed awarded sum and the two period dates) into a checked
 * calculation, into the text values of the calculation file and back, and into the named variables
 * of the report template. The sum is always read through the one field description from
 * LoanAmountField, so validation, Calculate and the file keys read it alike. Calculate runs
 * ValidateInputs before it dereferences the parsed sum, and ReadInputs changes only the inputs
 * whose key the file holds.
 */
#include "frames/hcindexing/IndexingInputs.h"

#include "services/APPCalcFile.h"
#include "services/Texts.h"
#include "services/TypedFigures.h"

namespace tv::hcindexing {

TIndexingInputs DefaultInputs(const QDate &today)
{
    // These inputs never pass ValidateInputs as they stand: the sum text is either refused by the
    // field or read as zero.
    return {tv::MoneyText(Money()), today, today};
}

tv::TTypedField LoanAmountField()
{
    // The validation, the file's LOANAMOUNT key and LoanAmountOf all read the sum through this
    // description, so they agree on what text is a sum.
    return {QStringLiteral("Размер присужденной суммы"), 2};
}

std::optional<Money> LoanAmountOf(const QString &text)
{
    return tv::ReadTypedFigure(text, LoanAmountField()).value;
}

QString ValidateInputs(const TIndexingInputs &inputs)
{
    // The checks run in order and the first refusal is returned: the text itself, then a zero sum,
    // then the period. For "0" the zero-sum message comes back and CheckPeriod is never called.
    const tv::TTypedRead<Money> sum = tv::ReadTypedFigure(inputs.loanAmount, LoanAmountField());
    if (!sum.ok())
        return sum.problem;
    if (sum.value->isZero())
        return tv::TypedProblem(LoanAmountField(), inputs.loanAmount, QStringLiteral("сумма должна быть больше нуля"));
    // An empty text from CheckPeriod means every check passed.
    return CheckPeriod(inputs.start, inputs.stop);
}

TIndexingResult Calculate(const TIndexingInputs &inputs, const std::vector<TIpcRow> &rows)
{
    const QString refused = ValidateInputs(inputs);
    if (!refused.isEmpty())
        throw CalcError(refused.toStdString());
    // The dereference relies on the validation just above: a sum the field refuses has already
    // thrown CalcError.
    return Calculate(*LoanAmountOf(inputs.loanAmount), inputs.start, inputs.stop, rows);
}

// ---- The calculation file ----------------------------------------------------------

const std::vector<TInputKey> &InputKeys()
{
    // Built once, on the first call; the order of the entries is the order WriteInputs writes
    // them. A stored date that does not decode leaves the date the inputs already hold.
    static const std::vector<TInputKey> keys = {
        {"LOANAMOUNT",
         // a sum the field refuses is kept as typed, never cut to the digits the file keeps
         [](const TIndexingInputs &in) {
             const std::optional<Money> sum = LoanAmountOf(in.loanAmount);
             return sum ? tv::EncodeCalcMoney(*sum) : in.loanAmount.trimmed();
         },
         // A stored amount is shown exactly (a fraction of a kopeck too, for Run to refuse
         // rather than round); a text that is no amount as it is stored.
         [](const QString &stored, TIndexingInputs &in) {
             const std::optional<Money> sum = tv::DecodeCalcMoney(stored);
             in.loanAmount = sum ? tv::MoneyFieldText(*sum) : stored;
         }},
        {"PERIOD_START", [](const TIndexingInputs &in) { return tv::EncodeCalcDate(in.start); },
         [](const QString &stored, TIndexingInputs &in) { in.start = tv::DecodeCalcDate(stored).value_or(in.start); }},
        {"PERIOD_STOP", [](const TIndexingInputs &in) { return tv::EncodeCalcDate(in.stop); },
         [](const QString &stored, TIndexingInputs &in) { in.stop = tv::DecodeCalcDate(stored).value_or(in.stop); }},
    };
    return keys;
}

void WriteInputs(const TIndexingInputs &inputs, tv::TCalcParams &params)
{
    for (const TInputKey &k : InputKeys())
        params.AddText(QString::fromLatin1(k.name), k.write(inputs));
}

void ReadInputs(const tv::TCalcFileContent &file, TIndexingInputs &inputs)
{
    for (const TInputKey &k : InputKeys()) {
        const QString key = QString::fromLatin1(k.name);
        // A key missing from the file leaves that input as the caller passed it, so a file without
        // some key opens with the caller's values for it.
        if (file.HasValue(key))
            k.read(file.Params.value(key), inputs);
    }
}

// ---- The document ------------------------------------------------------------------

std::vector<std::pair<QString, QString>> ReportVariables(const TIndexingInputs &inputs, const TIndexingResult &result)
{
    std::vector<std::pair<QString, QString>> vars = {
        {QStringLiteral("Долг"), tv::MoneyText(result.sum)},
        {QStringLiteral("Индекс"), result.index.Format(6)},
        {QStringLiteral("ИндексПодробно"), result.details},
        {QStringLiteral("ИндексСумма"), tv::MoneyText(result.Increase())},
        {QStringLiteral("ДолгИндекс"), tv::MoneyText(result.IndexedTotal())},
        // a dash between the dates, never at the start of a line
        {QStringLiteral("Период"), tv::DateText(inputs.start) + QStringLiteral("\u00A0– ") + tv::DateText(inputs.stop)},
        {QStringLiteral("ИндексВывод"), ConclusionText(result)},
    };
    // Each value, the amounts and the index included and not only the period, passes through
    // NoBreakText before the template gets it.
    for (auto &[name, value] : vars)
        value = tv::NoBreakText(value);
    return vars;
}

} // namespace tv::hcindexing
