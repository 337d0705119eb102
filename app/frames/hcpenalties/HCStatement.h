#pragma once
// Debt statements read by the document-parse service: the reply turned into rows
// of a premise. The service client is reached through a replaceable reader.

#include "frames/hcpenalties/HCPenaltiesData.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

namespace tv::hcpenalties {

// Sends a statement file to the document-parse service and returns its reply object;
// throws (THCError or another std::exception) when no reply arrives.
using TStatementReader = std::function<nlohmann::json(const QString &path)>;
// Replaces the reader (tests; the program sets the service client). Returns the previous.
TStatementReader SetStatementReader(TStatementReader reader);
// The reply for a file; THCError when no reader is set.
nlohmann::json ReadStatement(const QString &path);

// The text of a failed reply: the message, "Файл не поддерживается" for the code
// "unsupported_file", otherwise the code on a line of its own.
QString StatementFailureText(const nlohmann::json &reply);

// The rows of a reply: its debts (date "start", "amount", "part") then its payments
// ("payment_date", "amount", share "1/1"), each with a new GUID and service type 0.
// Every row passes the table's check. Throws THCError for a failed reply (its text) or
// an element that does not read (nothing is returned then).
QList<TOperationRow> StatementRows(const nlohmann::json &reply);

} // namespace tv::hcpenalties
