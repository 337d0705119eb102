#include "frames/hcindexing/IndexingInputs.h"

#include "services/APPCalcFile.h"
#include "services/Texts.h"

namespace tv::hcindexing {

TIndexingInputs DefaultInputs(const QDate &today)
{
    return {tv::MoneyText(Money()), today, today};
}

std::optional<Money> LoanAmountOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Money::parse(t.toStdString());
}

QString ValidateInputs(const TIndexingInputs &inputs)
{
    if (inputs.loanAmount.trimmed().isEmpty())
        return QStringLiteral("Укажите размер присужденной суммы.");
    const std::optional<Money> sum = LoanAmountOf(inputs.loanAmount);
    if (!sum)
        return QStringLiteral("Размер присужденной суммы указан неверно.");
    if (sum->isNegative())
        return QStringLiteral("Размер присужденной суммы не может быть отрицательным.");
    if (sum->isZero())
        return QStringLiteral("Размер присужденной суммы должен быть больше нуля.");
    // digits beyond the kopeck are a typing slip, never rounded away
    const std::string typed = inputs.loanAmount.trimmed().toStdString();
    if (!Money::parseExact(typed))
        return QStringLiteral("Размер присужденной суммы указывается в рублях и копейках.");
    return CheckPeriod(inputs.start, inputs.stop);
}

TIndexingResult Calculate(const TIndexingInputs &inputs, const std::vector<TIpcRow> &rows)
{
    const QString refused = ValidateInputs(inputs);
    if (!refused.isEmpty())
        throw CalcError(refused.toStdString());
    return Calculate(*LoanAmountOf(inputs.loanAmount), inputs.start, inputs.stop, rows);
}

// ---- The calculation file ----------------------------------------------------------

const std::vector<TInputKey> &InputKeys()
{
    static const std::vector<TInputKey> keys = {
        {"LOANAMOUNT",
         [](const TIndexingInputs &in) {
             const std::optional<Money> sum = LoanAmountOf(in.loanAmount);
             return sum ? tv::EncodeCalcMoney(*sum) : QString();
         },
         // A stored value that is no amount reads as 0, as it always did; one with a
         // fraction of a kopeck is shown whole, for Run to refuse rather than round.
         [](const QString &stored, TIndexingInputs &in) {
             const Money sum = tv::DecodeCalcMoney(stored).value_or(Money());
             in.loanAmount = sum.isWholeKopecks() ? tv::MoneyText(sum) : tv::MoneyEditText(sum);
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
    for (auto &[name, value] : vars)
        value = tv::NoBreakText(value);
    return vars;
}

} // namespace tv::hcindexing
