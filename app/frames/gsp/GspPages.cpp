#include "frames/gsp/GspPages.h"

#include <QRegularExpression>

namespace tv::gsp {

using tv::Money;
using tv::Rounding;

Money CourtOrderThreshold(int32_t courtType)
{
    return Money::fromRoubles(courtType == 1 ? 750000 : 500000);
}

TAmountCheck CheckAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {Money(), QString()};
    if (const std::optional<Money> m = Money::parse(t.toStdString())) {
        if (m->isNegative())
            return {std::nullopt, QStringLiteral("Сумма не может быть отрицательной")};
        return {*m, QString()};
    }
    // a plain number that still does not parse lies beyond the money range
    QString digits = t;
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}\\x{2009}]")));
    static const QRegularExpression plain(QStringLiteral("^[+-]?\\d+([.,]\\d+)?$"));
    if (plain.match(digits).hasMatch() && !Money::parse(digits.toStdString()))
        return {std::nullopt, QStringLiteral("Слишком большая сумма")};
    return {std::nullopt, QStringLiteral("Сумма введена неверно: допустимы только цифры и одна десятичная "
                                         "запятая, например 12500,50")};
}

bool IsEmptyOrZero(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

QString DutyText(TGSPInputData data, const QString &claimText)
{
    const TAmountCheck claim = CheckAmount(claimText);
    if (!claim.ok())
        return QString();
    data.DebtSum = *claim.value;
    return CurrencyText(CalcStateDuty(data));
}

QStringList MassDutyLines(const QStringList &claims, TGSPInputData data, bool courtOrder, bool correctFor500,
                          const QStringList &previous)
{
    QStringList result;
    result.reserve(claims.size());
    for (qsizetype i = 0; i < claims.size(); ++i) {
        QString line = previous.value(i);
        try {
            const TAmountCheck claim = CheckAmount(claims.at(i));
            if (!claim.ok()) {
                result.append(QString());
                continue;
            }
            TGSPInputData one = data;
            one.DebtSum = *claim.value;
            one.IsCourtCommand = courtOrder;
            if (courtOrder && correctFor500 && one.DebtSum > CourtOrderThreshold(data.CourtType))
                one.IsCourtCommand = false;
            line = CurrencyText(CalcStateDuty(one));
        } catch (const std::exception &) {
            // the line keeps what it showed
        }
        result.append(line);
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
        total += ParseMoney(t);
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

// Percent of `part` in `whole`, kept in ten-thousandths of a percent
// (33,3333 % is 333333), halves to even.
int64_t sharePercent(Money part, Money whole)
{
    return tv::roundDiv(tv::Int128(part.raw()) * 1000000, whole.raw(), Rounding::HalfEven);
}

Money ofShare(Money duty, int64_t share)
{
    return Money::fromRatio(tv::Int128(duty.raw()) * share, 1000000, Rounding::HalfEven);
}

const QString kZero = QStringLiteral("0");

} // namespace

TDistribution DistributeDuty(const QString &claimText, const QString &satisfiedText, const QString &dutyText)
{
    if (!CheckAmount(claimText).ok() || !CheckAmount(satisfiedText).ok() || !CheckAmount(dutyText).ok()) {
        // nothing is divided by or of a field that holds no amount
        TDistribution none;
        none.denied = none.toPlaintiff = none.toDefendant = QString();
        return none;
    }
    const Money claim = ParseMoney(claimText);
    const Money satisfied = ParseMoney(satisfiedText);
    const Money duty = ParseMoney(dutyText);
    TDistribution r;
    if (claim <= Money()) {
        // no claim, no shares: nothing is divided by it
        r.denied = r.toPlaintiff = r.toDefendant = kZero;
        return r;
    }
    if (claimText == satisfiedText || claim == satisfied) {
        // fully satisfied: the defendant bears the whole duty, paid back to the plaintiff
        r.denied = kZero;
        r.toPlaintiff = CurrencyText(duty);
        r.toDefendant = kZero;
        return r;
    }
    if (claim > satisfied) {
        try {
            const Money denied = claim - satisfied;
            r.denied = CurrencyText(denied);
            r.toPlaintiff = CurrencyText(ofShare(duty, sharePercent(satisfied, claim)));
            r.toDefendant = CurrencyText(ofShare(duty, sharePercent(denied, claim)));
        } catch (const std::exception &) {
            r = TDistribution(); // amounts beyond the money range: nothing changes
        }
        return r;
    }
    // satisfied above the claim: nothing to divide
    r.toPlaintiff = kZero;
    r.toDefendant = kZero;
    return r;
}

QString ResultText(const TGSPInputData &data, const QString &claimText, const QString &dutyText,
                   const QString &lineBreak)
{
    static const char *const instances[] = {
        "Первая инстанция",
        "Апелляционная жалоба, частная жалоба, кассационная жалоба, на судебный приказ",
        "Кассационная жалоба",
        "Кассационная или надзорная жалоба в ВС РФ, жалоба на определение ВС РФ",
    };
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Да") : QStringLiteral("Нет"); };
    QStringList lines;
    lines << QStringLiteral("Суд: ") + (data.CourtType == 1 ? QStringLiteral("Арбитражный суд")
                                                            : QStringLiteral("Суд общей юрисдикции или мировой судья"));
    lines << QStringLiteral("Инстанция: ") +
                 (data.Instance >= 0 && data.Instance <= 3 ? QString::fromUtf8(instances[data.Instance]) : QString());
    lines << QStringLiteral("Плательщик ГП: ") +
                 (data.PayerType == 0 ? QStringLiteral("Юридическое лицо") : QStringLiteral("Физическое лицо"));
    lines << QStringLiteral("Судебный приказ: ") + yesNo(data.IsCourtCommand);
    lines << QStringLiteral("Защита прав потребителей: ") + yesNo(data.IsConsumerProtection);
    const TAmountCheck claim = CheckAmount(claimText);
    lines << QStringLiteral("Сумма: ") + (claim.ok() ? CurrencyText(*claim.value) : QString());
    lines << QStringLiteral("Госпошлина: ") + dutyText;
    return lines.join(lineBreak);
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
