#include "frames/hcpenalties/HCPenaltiesInputs.h"

#include <QHash>

namespace tv::hcpenalties {

THCPenaltiesInputs THCPenaltiesInputs::Defaults(const QDate &today)
{
    THCPenaltiesInputs in;
    in.fastFrom = today;
    in.fastSum = Money();
    in.params = TCalcParamsData::Defaults(today);
    return in;
}

THCPenaltiesInputs WithCase(THCPenaltiesInputs inputs, const TCalcParamsData &params, const QList<TPremise> &premises)
{
    inputs.mode = THCMode::Premises;
    inputs.params = params;
    inputs.premises = premises;
    return inputs;
}

QString ValidateInputs(const THCPenaltiesInputs &in, const QList<TPremise> &premises)
{
    if (in.mode == THCMode::Fast) {
        if (!in.fastFrom.isValid())
            return QStringLiteral("Укажите дату в поле «Дата возникновения долга».");
        if (!in.fastSum)
            return QStringLiteral("В поле «Сумма долга» должна быть сумма числом, например 15000,50.");
        if (in.fastSum->isNegative())
            return QStringLiteral("Сумма в поле «Сумма долга» не может быть отрицательной.");
        if (in.fastSum->isZero())
            return QStringLiteral("Сумма в поле «Сумма долга» должна быть больше нуля.");
        if (!in.fastSum->isWholeKopecks())
            return QStringLiteral(
                "Сумма в поле «Сумма долга» указывается в рублях и копейках: не больше двух знаков после запятой.");
        return QString();
    }
    const QString params = CheckParams(in.params);
    if (!params.isEmpty())
        return params;
    if (in.params.rate == kRateCustom) {
        if (!in.customRateReadable)
            return QStringLiteral("В поле ставки («Указать значение ставки») должно быть число, например 9,5.");
        if (in.params.customRate.isNegative())
            return QStringLiteral("Ставка («Указать значение ставки») не может быть отрицательной.");
        if (in.params.customRate.isZero())
            return QStringLiteral("Ставка («Указать значение ставки») должна быть больше нуля.");
    }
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
    QHash<QString, int> count;
    for (const TPremise &p : premises)
        ++count[p.name];
    for (qsizetype i = 0; i < premises.size(); ++i) {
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
