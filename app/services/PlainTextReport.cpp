/*
 * Builds a report as a list of lines through chained calls: each call appends and returns the same
 * object. Text joins a copy, so more lines can still be added afterwards.
 */
#include "services/PlainTextReport.h"

#include "services/Texts.h"

namespace tv {

TPlainTextReport &TPlainTextReport::Line(const QString &text)
{
    FLines << text;
    return *this;
}

TPlainTextReport &TPlainTextReport::Field(const QString &label, const QString &value)
{
    if (!value.trimmed().isEmpty())
        FLines << label + QStringLiteral(": ") + value;
    return *this;
}

TPlainTextReport &TPlainTextReport::Amount(const QString &label, Money amount)
{
    FLines << label + QStringLiteral(": ") + MoneyText(amount) + QStringLiteral(" руб.");
    return *this;
}

TPlainTextReport &TPlainTextReport::Heading(const QString &title)
{
    // Keeps a single blank line between blocks: none is added when the list is empty or already
    // ends with a blank line.
    if (!FLines.isEmpty() && !FLines.last().isEmpty())
        FLines << QString();
    FLines << title;
    return *this;
}

QString TPlainTextReport::Text() const
{
    QStringList lines = FLines;
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}
} // namespace tv
