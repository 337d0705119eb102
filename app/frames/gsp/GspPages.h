#pragma once

// What the state-duty pages compute from their texts, without widgets: the
// duty column of the mass calculation, the paste filter of the claims memo,
// the summary of page 2, the surcharge or refund of page 3, the distribution
// of page 4 and the key filter of the edits.

#include "frames/gsp/GspCalc.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace tv::gsp {

// Claims above this amount cannot be decided by a court order, so the mass
// calculation's option computes them as an ordinary claim: 500 000 in courts of
// general jurisdiction (art. 121 of the Civil Procedure Code), 750 000 in
// arbitration courts (art. 229.2 of the Arbitration Procedure Code).
tv::Money CourtOrderThreshold(int32_t courtType);
// False when the record asks for a court order at first instance on a claim
// above the threshold of its court.
bool CourtOrderAllowed(const TGSPInputData &record, tv::Money claim);
// Why a court order is refused there: the limit of the court and its article.
QString CourtOrderLimitText(int32_t courtType);
// The same as said of the option «Судебный приказ».
QString CourtOrderProblemText(int32_t courtType);

// What an amount field holds, by the one reader of typed figures: the amount, or why
// it is not one, the message naming `field` (and the `row` of the claims memo). Blank
// text is 0, as the calculator counts it; whatever else the reader refuses is refused
// instead of counting silently as 0 or as a rounded amount.
struct TAmountCheck
{
    std::optional<tv::Money> value;
    QString problem; // the message shown to the user when value is empty
    bool ok() const { return value.has_value(); }
};
TAmountCheck CheckAmount(const QString &text, const QString &field = QString(), int row = -1);
// The amount of a field, 0 for one CheckAmount refuses (figures shown beside a refused field).
tv::Money AmountOrZero(const QString &text);

// True for text that counts as "nothing typed": empty or exactly "0".
bool IsEmptyOrZero(const QString &text);

// The duty of `data` as it appears in the duty edits; a zero claim is
// computed like any other. Empty when the claim is not an amount or a court
// order may not decide it.
QString DutyText(TGSPInputData data, const QString &claimText);
// A computed amount as the duty fields show it, in the form of every amount of the
// frame: thousands grouped by no-break spaces, and the kopecks ("21 250,00", "2 000,01").
QString DutyAmountText(tv::Money amount);

// One duty per claim line, in order, and why a line has none.
struct TMassDuties
{
    QStringList duties;   // one per claim line
    QStringList problems; // "Массовый расчет, строка 2: …", in line order
};
// `data` carries the court, instance, payer and reductions; `courtOrder` is the
// state of "Судебный приказ" and `correctFor500` whether the option is both
// enabled and checked. A line that is not an amount, or whose claim a court
// order may not decide while the option is off, gets an empty duty and a
// problem, as the single claim does. A line that cannot be computed keeps its
// text from `previous` (empty when there is none).
TMassDuties MassDutyLines(const QStringList &claims, TGSPInputData data, bool courtOrder, bool correctFor500,
                          const QStringList &previous = {});

// The claims memo's paste filter: every number in `clipboard` (digits with an
// optional point or comma part) on its own line, points turned into commas.
// nullopt when the text holds no number (it is then pasted unchanged).
std::optional<QString> FilterPastedNumbers(const QString &clipboard, const QString &lineBreak = QStringLiteral("\n"));

// Page 2: the sum of the duties and additions.
tv::Money SummaryTotal(const QStringList &texts);

// Page 3: the difference between the duty of the initial claim and that of the
// changed claim.
struct TSurchargeRefund
{
    QString label; // "К доплате", "К возврату" or "К доплате / возврату"
    tv::Money amount;
};
TSurchargeRefund SurchargeOrRefund(tv::Money initialDuty, tv::Money changedDuty);

// Page 4: the duty divided between the parties by the satisfied share of the
// claim, in kopecks that add up to the duty (see splitByLargestRemainder), every
// amount as MoneyText gives it. Fields left unset keep what they show; a claim,
// satisfied amount or duty that is not an amount empties all three.
struct TDistribution
{
    std::optional<QString> denied;
    std::optional<QString> toPlaintiff;
    std::optional<QString> toDefendant;
};
TDistribution DistributeDuty(const QString &claimText, const QString &satisfiedText, const QString &dutyText);

// Characters the amount edits and the claims memo accept: digits, the comma
// and control characters (Backspace, Enter and the like).
bool IsAcceptedAmountChar(QChar c);
} // namespace tv::gsp
