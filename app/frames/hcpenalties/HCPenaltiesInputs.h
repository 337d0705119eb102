#pragma once
// Everything the user gives a housing-penalty calculation, as plain values: the frame
// fills it from its widgets in one place and shows it in one place; validation and the
// requests are functions of it.

#include "frames/hcpenalties/HCPenaltiesData.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tv::hcpenalties {

enum class THCMode {
    Fast,    // one sum with one date
    Premises // premise by premise
};

struct THCPenaltiesInputs
{
    THCMode mode = THCMode::Fast;
    QDate fastFrom;           // "Дата возникновения долга"
    QString fastSum;          // "Сумма долга" as typed
    TCalcParamsData params;   // the parameters as they are stored (customRate: what the typed rate gives, else 0)
    QString customRate;       // the rate of "Указать значение ставки" as typed
    QList<TPremise> premises; // in tab order

    // A new calculation on the given day.
    static THCPenaltiesInputs Defaults(const QDate &today);
    bool operator==(const THCPenaltiesInputs &) const = default;
};

// The inputs with a case read from a file or a package: its parameters and premises in
// the premises mode; the fast inputs stay as they were.
THCPenaltiesInputs WithCase(THCPenaltiesInputs inputs, const TCalcParamsData &params, const QList<TPremise> &premises);

// The typed figures of the parameters, as the one reader of typed figures takes them:
// the fast mode's sum in kopecks and the rate typed by the user to four places.
tv::TTypedField FastSumField();
tv::TTypedField CustomRateField();

// Why the inputs cannot be calculated in their mode (a Russian sentence naming the
// field); empty when they can: the fast sum must read and be above zero, a rate typed
// by the user read and be above zero, every row of `premises` (the premises to compute)
// be sound by ValidateRow.
QString ValidateInputs(const THCPenaltiesInputs &inputs, const QList<TPremise> &premises);

// «Блок расчета "name" уже существует.»: two premises of one name.
QString DuplicatePremiseText(const QString &name);
// Why the premises' names cannot name them in the document and the file; empty when they
// can: every premise needs a name (blanks are none) that no other premise has. premiseTab
// 0 checks every premise, i > 0 only the i-th (a Run of that premise alone).
QString PremiseNamesProblem(const QList<TPremise> &premises, int premiseTab = 0);

// The wait text of one premise's request.
QString PremiseWaitText(const QString &premiseName);

} // namespace tv::hcpenalties
