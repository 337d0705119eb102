/*
 * Reads typed amounts, shares and fractions into exact values and words every refusal in one
 * message shape. ReadTypedFigure and ReadTypedShare hand the text to the Money or Ratio reader and
 * turn its fault into a message through Refused, TypedFaultReason and TypedProblem.
 * ReadTypedFraction checks its own N/M form as digit strings, so no size of number overflows.
 * MoneyFieldText writes an amount back in a form the reader accepts.
 */
#include "services/TypedFigures.h"

#include <QRegularExpression>
#include <QStringList>

namespace tv {

namespace {

// A long text is quoted by its start: the message stays readable.
QString Quoted(const QString &text)
{
    constexpr qsizetype kShown = 40;
    const QString t = text.trimmed();
    // Trimmed first, then cut: a 100-character text shows its first 40 characters and "…".
    return QStringLiteral("«") + (t.size() > kShown ? t.left(kShown) + QStringLiteral("…") : t) + QStringLiteral("»");
}

QString Example(int decimals)
{
    // 5 or more places give "0,5", 3–4 give "7,5", 0–2 give "12 500,50".
    if (decimals > 4)
        return QStringLiteral("0,5");
    return decimals > 2 ? QStringLiteral("7,5") : QStringLiteral("12 500,50");
}

QString Places(int decimals)
{
    switch (decimals) {
    case 0: return QStringLiteral("только целое число, без знаков после запятой");
    case 1: return QStringLiteral("не больше одного знака после запятой");
    case 2: return QStringLiteral("не больше двух знаков после запятой (рубли и копейки)");
    case 3: return QStringLiteral("не больше трех знаков после запятой");
    case 4: return QStringLiteral("не больше четырех знаков после запятой");
    // Five or more places fall back to the number itself in the sentence.
    default: return QStringLiteral("не больше %1 знаков после запятой").arg(decimals);
    }
}

template <class T>
TTypedRead<T> Refused(const TTypedField &field, const QString &text, TypedFault fault, int decimals)
{
    TTypedRead<T> r;
    // Only an Empty fault marks the read blank; its message then carries no quoted text, just the
    // reason.
    r.blank = fault == TypedFault::Empty;
    r.problem = TypedProblem(field, r.blank ? QString() : text, TypedFaultReason(fault, decimals));
    return r;
}

} // namespace

QString TypedFaultReason(TypedFault fault, int decimals)
{
    switch (fault) {
    case TypedFault::None: return QString();
    case TypedFault::Empty: return QStringLiteral("значение не указано");
    case TypedFault::NotANumber:
        return QStringLiteral("это не число: пишутся цифры и одна десятичная запятая, например ") + Example(decimals);
    case TypedFault::Blanks:
        return QStringLiteral("пробел ставится только между группами из трех цифр, например 1 000 000");
    case TypedFault::Negative: return QStringLiteral("значение не может быть отрицательным");
    case TypedFault::Sign: return QStringLiteral("значение пишется без знака «+»");
    case TypedFault::Decimals: return Places(decimals);
    case TypedFault::Digits:
        return QStringLiteral("не больше %1 значащих цифр: больше расчет не сохраняет точно").arg(kTypedDigits);
    case TypedFault::Range: return QStringLiteral("слишком большое значение");
    }
    return QString();
}

QString TypedProblem(const TTypedField &field, const QString &text, const QString &reason)
{
    QStringList where;
    if (!field.name.isEmpty())
        where << QStringLiteral("«") + field.name + QStringLiteral("»");
    if (field.row >= 0)
        where << QStringLiteral("строка %1").arg(field.row + 1);
    // A blank text is not quoted. E.g. name «Цена», row 2, text "abc" give «Цена», строка 3: «abc»
    // — reason.
    QString what = text.trimmed().isEmpty() ? reason : Quoted(text) + QStringLiteral(" — ") + reason;
    // Without a field or row the sentence opens the message, so its first letter is raised.
    if (where.isEmpty() && !what.isEmpty())
        what[0] = what[0].toUpper();
    return (where.isEmpty() ? QString() : where.join(QStringLiteral(", ")) + QStringLiteral(": ")) + what +
           QStringLiteral(".");
}

TTypedRead<Money> ReadTypedFigure(const QString &text, const TTypedField &field)
{
    const Typed<Money> t = Money::readTyped(text.toStdString(), field.decimals);
    // The value is absent exactly when the reader refused, so t.fault is read only here.
    if (!t.value)
        return Refused<Money>(field, text, t.fault, field.decimals);
    return {t.value, QString(), false};
}

TTypedRead<Ratio> ReadTypedShare(const QString &text, const TTypedField &field)
{
    const Typed<Ratio> t = Ratio::readTyped(text.toStdString(), kTypedShareDecimals);
    if (!t.value)
        return Refused<Ratio>(field, text, t.fault, kTypedShareDecimals);
    // Decimal readers reject signs, so num above den is the one way past 1: "1,5" is refused, "1"
    // is kept.
    if (t.value->num > t.value->den)
        return {std::nullopt, TypedProblem(field, text, QStringLiteral("нужно число от 0 до 1, например 0,5")), false};
    return {t.value, QString(), false};
}

TTypedRead<std::pair<QString, QString>> ReadTypedFraction(const QString &text, const TTypedField &field)
{
    using TFraction = std::pair<QString, QString>;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Refused<TFraction>(field, text, TypedFault::Empty, 0);
    static const QRegularExpression whole(QStringLiteral("^([0-9]+)/([0-9]+)$"));
    const QRegularExpressionMatch m = whole.match(t);
    const auto refuse = [&](const QString &reason) {
        return TTypedRead<TFraction>{std::nullopt, TypedProblem(field, text, reason), false};
    };
    if (!m.hasMatch()) {
        // A minus sign, ASCII or U+2212, before an otherwise valid fraction gets its own reason
        // instead of the general one.
        if ((t.startsWith(u'-') || t.startsWith(QChar(0x2212))) && whole.match(t.mid(1).trimmed()).hasMatch())
            return refuse(QStringLiteral("доля не может быть отрицательной"));
        return refuse(QStringLiteral("доля пишется дробью N/M из цифр, например 1/2"));
    }
    // compared as digits, however many there are
    const auto value = [](QString digits) {
        // Leading zeros are dropped but one digit is kept, so "000" becomes "0" and "007" becomes
        // "7", making equal values equal strings.
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        return digits;
    };
    const QString numerator = value(m.captured(1)), denominator = value(m.captured(2));
    // The denominator is tested first, so "0/0" is refused for its zero denominator.
    if (denominator == QLatin1String("0"))
        return refuse(QStringLiteral("знаменатель доли не может быть равен нулю"));
    if (numerator == QLatin1String("0"))
        return refuse(QStringLiteral("доля должна быть больше нуля"));
    // Longer means larger once zeros are stripped; same length compares by digits: "10/9" and
    // "3/2" are refused, "7/10" passes.
    if (numerator.size() > denominator.size() || (numerator.size() == denominator.size() && numerator > denominator))
        return refuse(QStringLiteral("доля не может быть больше 1/1"));
    // The captures are returned as typed, leading zeros included, not the stripped forms.
    return {TFraction{m.captured(1), m.captured(2)}, QString(), false};
}

QString MoneyFieldText(Money m)
{
    QString text = QString::fromStdString(m.format(Money::kDecimals, Thousands::NoBreakSpace));
    // four places down to two, the places that are not zeros kept
    for (int i = 0; i < Money::kDecimals - 2 && text.endsWith(QLatin1Char('0')); ++i)
        text.chop(1);
    return text;
}

} // namespace tv
