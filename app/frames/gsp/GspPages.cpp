#include "frames/gsp/GspPages.h"

#include "services/Texts.h"
#include "services/TypedFigures.h"

#include <QRegularExpression>

namespace tv::gsp {

using tv::Money;
using tv::Rounding;

Money CourtOrderThreshold(int32_t courtType)
{
    return Money::fromRoubles(courtType == 1 ? 750000 : 500000);
}

bool CourtOrderAllowed(const TGSPInputData &record, Money claim)
{
    return !record.IsCourtCommand || record.Instance != 0 || claim <= CourtOrderThreshold(record.CourtType);
}

QString CourtOrderLimitText(int32_t courtType)
{
    const QString law = courtType == 1 ? QStringLiteral("ст. 229.2 АПК РФ") : QStringLiteral("ст. 121 ГПК РФ");
    return QStringLiteral("судебный приказ выдается, только если цена иска не больше ") +
           tv::MoneyText(CourtOrderThreshold(courtType)) + QStringLiteral(" руб. (") + law +
           QStringLiteral("); требование на большую сумму рассматривается в исковом порядке");
}

QString CourtOrderProblemText(int32_t courtType)
{
    return QStringLiteral("«Судебный приказ»: ") + CourtOrderLimitText(courtType);
}

TAmountCheck CheckAmount(const QString &text, const QString &field, int row)
{
    const tv::TTypedRead<Money> amount = tv::ReadTypedFigure(text, {field, 2, row});
    if (amount.blank)
        return {Money(), QString()};
    return {amount.value, amount.problem};
}

Money AmountOrZero(const QString &text)
{
    return CheckAmount(text).value.value_or(Money());
}

bool IsEmptyOrZero(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

QString DutyText(TGSPInputData data, const QString &claimText)
{
    const TAmountCheck claim = CheckAmount(claimText);
    if (!claim.ok() || !CourtOrderAllowed(data, *claim.value))
        return QString();
    data.DebtSum = *claim.value;
    return DutyAmountText(CalcStateDuty(data));
}

QString DutyAmountText(Money amount)
{
    // one form for every amount of the frame: «154 000,00» beside «6 623,50»
    return tv::MoneyText(amount);
}

TMassDuties MassDutyLines(const QStringList &claims, TGSPInputData data, bool courtOrder, bool correctFor500,
                          const QStringList &previous)
{
    TMassDuties result;
    result.duties.reserve(claims.size());
    for (qsizetype i = 0; i < claims.size(); ++i) {
        const auto refuse = [&](const QString &why) {
            result.duties.append(QString());
            result.problems.append(why);
        };
        QString line = previous.value(i);
        try {
            const TAmountCheck claim = CheckAmount(claims.at(i), QStringLiteral("Массовый расчет"), int(i));
            if (!claim.ok()) {
                refuse(claim.problem);
                continue;
            }
            TGSPInputData one = data;
            one.DebtSum = *claim.value;
            one.IsCourtCommand = courtOrder;
            if (courtOrder && correctFor500 && one.DebtSum > CourtOrderThreshold(data.CourtType))
                one.IsCourtCommand = false;
            // a court order no court may issue gets no half duty, as the single claim gets none
            if (!CourtOrderAllowed(one, one.DebtSum)) {
                refuse(QStringLiteral("«Массовый расчет», строка %1: ").arg(i + 1) +
                       CourtOrderProblemText(one.CourtType));
                continue;
            }
            line = DutyAmountText(CalcStateDuty(one));
        } catch (const std::exception &) {
            // a duty beyond the money range: this line keeps its former text, the others go on
        }
        result.duties.append(line);
    }
    return result;
}

std::optional<QString> FilterPastedNumbers(const QString &clipboard, const QString &lineBreak)
{
    static const QRegularExpression number(QStringLiteral("(\\d+([.,]\\d+)?)"));
    QStringList numbers;
    auto it = number.globalMatch(clipboard);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0)
            numbers.append(m.captured(1));
    }
    if (numbers.isEmpty())
        return std::nullopt;
    QString text = numbers.join(lineBreak);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

Money SummaryTotal(const QStringList &texts)
{
    Money total;
    for (const QString &t : texts)
        total += AmountOrZero(t);
    return total;
}

TSurchargeRefund SurchargeOrRefund(Money initialDuty, Money changedDuty)
{
    if (changedDuty < initialDuty)
        return {QStringLiteral("К возврату"), initialDuty - changedDuty};
    if (changedDuty > initialDuty)
        return {QStringLiteral("К доплате"), changedDuty - initialDuty};
    return {QStringLiteral("К доплате / возврату"), Money()};
}

namespace {

// The duty's kopecks divided between the satisfied and the denied part of the
// claim: each share is cut down to whole kopecks and the kopeck left over goes to
// the share with the larger remainder (the plaintiff's on a tie), so the two
// always add up to the duty.
std::pair<Money, Money> splitByLargestRemainder(Money duty, Money satisfied, Money denied)
{
    const tv::Int128 kopecks = duty.rounded(2, Rounding::HalfEven).raw() / 100;
    const tv::Int128 whole = tv::Int128(satisfied.raw()) + denied.raw();
    const tv::Int128 numP = tv::checkedMul(kopecks, satisfied.raw());
    const tv::Int128 numD = tv::checkedMul(kopecks, denied.raw());
    int64_t toPlaintiff = int64_t(numP / whole);
    int64_t toDefendant = int64_t(numD / whole);
    if (tv::Int128(toPlaintiff) + toDefendant < kopecks) {
        if (numP % whole >= numD % whole)
            ++toPlaintiff;
        else
            ++toDefendant;
    }
    return {Money::fromKopecks(toPlaintiff), Money::fromKopecks(toDefendant)};
}

} // namespace

TDistribution DistributeDuty(const QString &claimText, const QString &satisfiedText, const QString &dutyText)
{
    if (!CheckAmount(claimText).ok() || !CheckAmount(satisfiedText).ok() || !CheckAmount(dutyText).ok()) {
        // nothing is divided by or of a field that holds no amount
        TDistribution none;
        none.denied = none.toPlaintiff = none.toDefendant = QString();
        return none;
    }
    const Money claim = AmountOrZero(claimText);
    const Money satisfied = AmountOrZero(satisfiedText);
    const Money duty = AmountOrZero(dutyText);
    const QString zero = tv::MoneyText(Money());
    TDistribution r;
    if (claim <= Money()) {
        // no claim, no shares: nothing is divided by it
        r.denied = r.toPlaintiff = r.toDefendant = zero;
        return r;
    }
    if (claimText == satisfiedText || claim == satisfied) {
        // fully satisfied: the defendant bears the whole duty, paid back to the plaintiff
        r.denied = zero;
        r.toPlaintiff = tv::MoneyText(duty.rounded(2, Rounding::HalfEven));
        r.toDefendant = zero;
        return r;
    }
    if (claim > satisfied) {
        const Money denied = claim - satisfied;
        const auto [toPlaintiff, toDefendant] = splitByLargestRemainder(duty, satisfied, denied);
        r.denied = tv::MoneyText(denied);
        r.toPlaintiff = tv::MoneyText(toPlaintiff);
        r.toDefendant = tv::MoneyText(toDefendant);
        return r;
    }
    // satisfied above the claim: nothing to divide
    r.toPlaintiff = zero;
    r.toDefendant = zero;
    return r;
}

bool IsAcceptedAmountChar(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char(','))
        return true;
    const ushort u = c.unicode();
    return u < 0x20 || u == 0x7f;
}
} // namespace tv::gsp
