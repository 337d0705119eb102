#pragma once
// How money and dates read in the program's own texts: documents, messages,
// result texts and edits. Russian conventions whatever the system locale.

#include "core/Money.h"

#include <QDate>
#include <QString>

namespace tv {

// Kopecks with grouped thousands: "1 000 000,00" (no-break spaces keep the figure whole).
QString MoneyText(Money m);
// The shortest exact form for an edit field: "4000", "2750,5", "-0,01".
QString MoneyEditText(Money m);
// "dd.MM.yyyy"; an empty text for an invalid date.
QString DateText(const QDate &date);

// A text for a document with the spaces that must not break a line made no-break:
// after an address or reference abbreviation before its word or number («д. 64»,
// «кв. 2», «ст. 23», «№ 326», «ИНН 7701234567», «ОГРН 1027700000001») and between a
// number and its unit («5 %», «100,00 руб.»).
// Everything else stays as written.
QString NoBreakText(const QString &text);
} // namespace tv
