#pragma once
// The plain-text result documents (state duty, expense distribution): lines built
// one way, with money as MoneyText gives it, so every frame's result reads alike.

#include "core/Money.h"

#include <QString>
#include <QStringList>

namespace tv {

class TPlainTextReport
{
public:
    // A line as it stands (an empty one separates blocks).
    TPlainTextReport &Line(const QString &text = QString());
    // "label: value"; nothing when the value is empty.
    TPlainTextReport &Field(const QString &label, const QString &value);
    // "label: 1 000,00 руб."
    TPlainTextReport &Amount(const QString &label, Money amount);
    // A title line with an empty line before it (none at the very start).
    TPlainTextReport &Heading(const QString &title);

    bool IsEmpty() const { return FLines.isEmpty(); }
    // The lines joined by "\n", without a trailing empty line.
    QString Text() const;

private:
    QStringList FLines;
};
} // namespace tv
