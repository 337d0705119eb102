// The documents of the calculation frames as their Runs build them: the shipped
// templates filled with the frames' own variables and tables, as RTF (what the view
// reads and a calculation file stores). Used by the preview's tests and benchmark.
#pragma once

#include <QByteArray>

namespace tvtest {

// Late delivery whose delay falls into `parts` monthly stretches at rates of their own.
QByteArray LateDeliveryRtf(int parts);
// Indexation of an awarded sum over `years` years of monthly indices, from 2000.
QByteArray IndexationRtf(int years);
// Housing penalties of `premises` premises, a page each, put together as the frame does
// and written out again, as a calculation file stores it.
QByteArray HousingRtf(int premises);
// The housing-penalty fast mode's one total.
QByteArray FastHousingRtf();
// A late-delivery table of `rows` rows built in code and written to RTF.
QByteArray TableRtf(int rows);

} // namespace tvtest
