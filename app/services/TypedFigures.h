#pragma once
// Amounts, rates and shares as a user types them, read by one reader for every field of
// every kind: exact (never rounded), no more places than the field keeps, no more digits
// than a calculation file keeps, no sign, blanks only between groups of three digits.
// A figure that is refused is refused in one shape of message that names the field (and
// the row of a table): «Field», строка N: «typed» — reason.

#include "core/Money.h"

#include <QString>

#include <optional>
#include <utility>

namespace tv {

// A field a figure is typed into.
struct TTypedField
{
    QString name;     // as the form captions it: "Цена договора"
    int decimals = 2; // places it keeps: 2 for roubles and kopecks, 4 for a rate in per cent
    int row = -1;     // the row of a table (from 0), named in the message; -1 for a field of its own
};

// What the text of a field gives: the figure, or why it is not one.
template <class T>
struct TTypedRead
{
    std::optional<T> value;
    QString problem;    // the message when there is no value
    bool blank = false; // nothing was typed (value empty, problem says so)
    bool ok() const { return value.has_value(); }
};

// An amount or a rate.
TTypedRead<Money> ReadTypedFigure(const QString &text, const TTypedField &field);
// A share typed as a decimal from 0 to 1 ("0,5"), at most 15 places.
inline constexpr int kTypedShareDecimals = 15;
TTypedRead<Ratio> ReadTypedShare(const QString &text, const TTypedField &field);
// A share typed as a fraction N/M, read as a whole: digits, a slash, digits, nothing
// else (blanks around aside), 1 <= N <= M. The numerator and the denominator as digits.
TTypedRead<std::pair<QString, QString>> ReadTypedFraction(const QString &text, const TTypedField &field);

// The message of the one shape: «Field»[, строка N]: «text» — reason. (without a text
// when `text` is empty). For a field's own rules over a figure that was read ("должна
// быть больше нуля") and for figures of files and services checked by the same rules.
QString TypedProblem(const TTypedField &field, const QString &text, const QString &reason);
// The reason of a fault, as TypedProblem takes it ("не больше двух знаков после запятой").
QString TypedFaultReason(TypedFault fault, int decimals);

// An amount in a field, exact and grouped as the program shows amounts: "5 730 000,00",
// "1 000,005" (no-break spaces; whole kopecks with two places, a finer amount with its
// own). The reader takes it back as it is.
QString MoneyFieldText(Money m);

} // namespace tv
