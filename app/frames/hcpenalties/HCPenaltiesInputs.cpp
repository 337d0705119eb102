/*
 * Checks and prepares what the housing-penalties frame sends to a calculation. Defaults builds the
 * inputs of a new calculation from today's date. WithCase puts the inputs into the premises mode
 * with loaded parameters and premises, and resets the custom-rate edit text from the parameter.
 * ValidateInputs and PremiseNamesProblem return an empty string when the inputs may go, else the
 * first reason found.
 */
#include "frames/hcpenalties/HCPenaltiesInputs.h"

#include <QHash>

namespace tv::hcpenalties {

THCPenaltiesInputs THCPenaltiesInputs::Defaults(const QDate &today)
{
    THCPenaltiesInputs in;
    in.fastFrom = today;
    // The fast sum starts as the edit text of zero, which ValidateInputs refuses until a positive
    // sum is typed.
    in.fastSum = tv::MoneyEditText(Money());
    in.params = TCalcParamsData::Defaults(today);
    in.customRate = tv::MoneyEditText(in.params.customRate);
    return in;
}

tv::TTypedField FastSumField()
{
    return {QStringLiteral("Сумма долга"), 2};
}

tv::TTypedField CustomRateField()
{
    return {QStringLiteral("Значение ставки"), 4};
}

THCPenaltiesInputs WithCase(THCPenaltiesInputs inputs, const TCalcParamsData &params, const QList<TPremise> &premises)
{
    inputs.mode = THCMode::Premises;
    inputs.params = params;
    inputs.customRate = tv::MoneyEditText(params.customRate);
    inputs.premises = premises;
    return inputs;
}

QString ValidateInputs(const THCPenaltiesInputs &in, const QList<TPremise> &premises)
{
    // In fast mode only the date and the sum are checked; parameters and premises are not.
    if (in.mode == THCMode::Fast) {
        if (!in.fastFrom.isValid())
            return QStringLiteral("Укажите дату в поле «Дата возникновения долга».");
        const tv::TTypedRead<Money> sum = tv::ReadTypedFigure(in.fastSum, FastSumField());
        if (!sum.ok())
            return sum.problem;
        if (sum.value->isZero())
            return tv::TypedProblem(FastSumField(), in.fastSum, QStringLiteral("сумма должна быть больше нуля"));
        return QString();
    }
    const QString params = CheckParams(in.params);
    if (!params.isEmpty())
        return params;
    // The rate text is read only when the custom-rate item is chosen; otherwise whatever it holds
    // is ignored.
    if (in.params.rate == kRateCustom) {
        const tv::TTypedRead<Money> rate = tv::ReadTypedFigure(in.customRate, CustomRateField());
        if (!rate.ok())
            return rate.problem;
        if (rate.value->isZero())
            return tv::TypedProblem(CustomRateField(), in.customRate, QStringLiteral("ставка должна быть больше нуля"));
    }
    // Premises are checked in tab order and rows in their list order; the first refused row stops
    // the check.
    for (const TPremise &p : premises)
        for (const TOperationRow &r : p.rows) {
            const QString why = ValidateRow(r);
            if (!why.isEmpty())
                return QStringLiteral("Помещение «%1», запись от %2: %3").arg(p.name, tv::DateText(r.date), why);
        }
    return QString();
}

QString DuplicatePremiseText(const QString &name)
{
    return QStringLiteral("Блок расчета \"%1\" уже существует.").arg(name);
}

QString PremiseNamesProblem(const QList<TPremise> &premises, int premiseTab)
{
    // Names are counted as they stand, untrimmed, so "A" and "A " count as two names.
    QHash<QString, int> count;
    for (const TPremise &p : premises)
        ++count[p.name];
    for (qsizetype i = 0; i < premises.size(); ++i) {
        // A premiseTab of 0 or less checks every premise; tab k checks only premises[k-1] (tab 2
        // checks premises[1]), though duplicates are still counted over all premises.
        if (premiseTab > 0 && i != premiseTab - 1)
            continue;
        const TPremise &p = premises[i];
        if (p.name.trimmed().isEmpty())
            return QStringLiteral("У помещения № %1 (по порядку вкладок) не указано наименование. Укажите его в поле "
                                  "«Наименование помещения»: документ называет помещение по нему.")
                .arg(i + 1);
        if (count.value(p.name) > 1)
            return DuplicatePremiseText(p.name);
    }
    return QString();
}

QString PremiseWaitText(const QString &premiseName)
{
    return QStringLiteral("Расчет по помещению «%1»…").arg(premiseName);
}

} // namespace tv::hcpenalties
