/*
 * Turns amounts and dates into the fixed Russian forms the program's texts use, and makes chosen
 * spaces in a document text no-break. NoBreakText walks the text once and tracks where the current
 * word began. At each inner space it asks BindsBackward about a unit after a digit and
 * BindsForward about an abbreviation before the next word.
 */
#include "services/Texts.h"

#include <QStringList>

namespace tv {

QString MoneyText(Money m)
{
    return QString::fromStdString(m.format(2, Thousands::NoBreakSpace));
}

QString MoneyEditText(Money m)
{
    return QString::fromStdString(m.toPlainString());
}

QString DateText(const QDate &date)
{
    // The pattern has no month names, so the result does not depend on the system locale; a null
    // or invalid date gives an empty text.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

namespace {

// Abbreviations bound to the word or number after them (compared in lower case).
bool BindsForward(const QString &word, QChar next)
{
    static const QStringList kWords = {
        QStringLiteral("г."),   QStringLiteral("гор."),   QStringLiteral("ул."),  QStringLiteral("д."),
        QStringLiteral("кв."),  QStringLiteral("корп."),  QStringLiteral("к."),   QStringLiteral("стр."),
        QStringLiteral("пом."), QStringLiteral("оф."),    QStringLiteral("пер."), QStringLiteral("пр."),
        QStringLiteral("пр-т"), QStringLiteral("просп."), QStringLiteral("наб."), QStringLiteral("пл."),
        QStringLiteral("ш."),   QStringLiteral("б-р"),    QStringLiteral("мкр."), QStringLiteral("пос."),
        QStringLiteral("п."),   QStringLiteral("с."),     QStringLiteral("обл."), QStringLiteral("лит."),
        QStringLiteral("ст."),  QStringLiteral("ч."),     QStringLiteral("пп."),  QStringLiteral("№"),
    };
    // the names of a party's numbers stay with their number
    static const QStringList kNumberNames = {QStringLiteral("инн"),    QStringLiteral("инн:"),
                                             QStringLiteral("огрн"),   QStringLiteral("огрн:"),
                                             QStringLiteral("огрнип"), QStringLiteral("огрнип:")};
    const QString lower = word.toLower();
    // A number name binds only before a digit, an abbreviation before any letter or digit: «инн
    // 7701» binds, «инн ООО» does not, «ул. Мира» does.
    return (next.isLetterOrNumber() && kWords.contains(lower)) || (next.isDigit() && kNumberNames.contains(lower));
}

// Units bound to the number before them.
bool BindsBackward(QStringView rest)
{
    return rest.startsWith(u'%') || rest.startsWith(u'₽') || rest.startsWith(QStringLiteral("руб")) ||
           rest.startsWith(QStringLiteral("коп"));
}

bool OpensWord(QChar c)
{
    // A no-break space already written by this pass is a space too, so in «д. 5, кв. 2» a new word
    // starts after each bound space.
    return c.isSpace() || c == u'(' || c == u'«' || c == u'"' || c == u',' || c == u';';
}

} // namespace

QString NoBreakText(const QString &text)
{
    QString out = text;
    qsizetype wordStart = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != u' ') {
            if (i > 0 && OpensWord(out.at(i - 1)))
                wordStart = i;
            continue;
        }
        // Only a lone U+0020 with characters on both sides is a candidate; spaces at either end or
        // before another blank stay as written.
        if (i == 0 || i + 1 >= out.size() || out.at(i + 1).isSpace())
            continue;
        const QChar before = out.at(i - 1), after = out.at(i + 1);
        const bool unit = before.isDigit() && BindsBackward(QStringView(out).mid(i + 1));
        // The word runs from the last opening character to this space: in «(ИНН 7701)» the '('
        // makes it «ИНН», a listed number name once lowercased.
        const bool abbreviation = BindsForward(out.mid(wordStart, i - wordStart), after);
        if (unit || abbreviation)
            out[i] = QChar(0x00A0);
    }
    return out;
}
} // namespace tv
