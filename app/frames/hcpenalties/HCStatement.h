#pragma once
// Debt statements read by the document-parse service, turned into rows of a premise.

#include "frames/hcpenalties/HCPenaltiesData.h"
#include "parseclient/ParseClient.h"

#include <QList>
#include <QString>

#include <functional>

namespace tv::hcpenalties {

// The rows of a reply: its debts (date, amount, share; a share «1» is the whole, "1/1")
// then its payments (date, amount, share "1/1"), each with a new GUID and service type 0. Every row passes the
// tables' check. Throws THCError for a failed reply (with the service's text) or for
// an element that fails the check (no rows are returned then).
QList<TOperationRow> StatementRows(const TParseReply &reply);

// A statement's opening balance is no accrual or payment of a date, so it is not
// imported: the notice that says so with its amount (as money, else as received), empty
// when the reply has none or it is zero.
QString StartBalanceNotice(const TParseReply &reply);

// Sends a statement file to the document-parse service; throws as ParseDocumentFile.
// It runs on a worker: the service (read from the settings on the window's thread) is given.
using TStatementReader = std::function<TParseReply(const QString &path, const TParseService &service)>;

} // namespace tv::hcpenalties
