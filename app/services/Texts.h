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
} // namespace tv
