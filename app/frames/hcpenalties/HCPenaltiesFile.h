#pragma once
// What a housing-penalties calculation keeps in its calculation file: the
// parameters as keys of CALC_PARAMS, the premises as rows of CALC_OBJECT and their
// accruals and payments as rows of CALC_OPERATIONS.

#include "frames/hcpenalties/HCPenaltiesData.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace SQLite {
class Database;
}

namespace tv::hcpenalties {

// The kind's identifier, written first as CALC_GUID.
inline constexpr const char *kCalcGuid = "{D0BFCEB2-3807-45E4-BBB4-A33C837F4572}";

// The parameter keys after CALC_GUID with their stored texts, in write order
// (an empty text is stored as NULL). Dates "dd.MM.yyyy", numbers with ".".
QList<QPair<QString, QString>> ParamsToFile(const TCalcParamsData &params);

// Reads the parameters over defaults: value(key) gives the stored text, empty when
// the key is missing or NULL (the default then stays). Throws THCError for a text
// that is no such value or an item index out of its list.
TCalcParamsData ParamsFromFile(const std::function<QString(const QString &key)> &value,
                               const TCalcParamsData &defaults);

// ParamsFromFile over the CALC_PARAMS rows of a calculation file.
TCalcParamsData ParamsFromDatabase(SQLite::Database &db, const TCalcParamsData &defaults);

// Why the premises cannot be written to a calculation file; empty when they can. The
// bounds are those the reader holds a file to: premises, accruals or payments of a
// premise, rows of all premises, a text or all texts together. An import is held to the
// same, so that whatever it brings can be saved.
QString PremisesSaveProblem(const QList<TPremise> &premises);

// Writes the premises and their rows (inside the save's transaction). A row with both
// an accrued and a paid amount is stored as an accrual and a payment of its date.
// Throws THCError with PremisesSaveProblem before anything is written.
void WritePremises(SQLite::Database &db, const QList<TPremise> &premises);
// Reads the premises in table order with their rows in date order. Rows of no premise
// are not read. A file beyond the bounds the writer keeps to is refused before anything
// of it is read. Whatever is read can be written again: a premise or a row without a
// key (NULL) gets a new one, as does a row whose key an earlier row has; two premises of
// one key are refused, since their rows could be either's. Throws THCError (EAppError
// for the texts' bounds) for a file refused or a row that cannot be read.
QList<TPremise> ReadPremises(SQLite::Database &db);

} // namespace tv::hcpenalties
