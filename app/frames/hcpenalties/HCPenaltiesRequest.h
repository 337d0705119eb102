#pragma once
// The housing-penalty calculation service: the request texts, the call and the
// reading of its reply, and the variables of the documents built from the reply.

#include "frames/hcpenalties/HCPenaltiesData.h"
#include "richtext/RtfReport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tv {
class THttpClient;
}

namespace tv::hcpenalties {

// A JSON number for an amount: "." as decimal separator, at most 15 significant
// digits, no exponent ("1234.56", "100000", "9.5").
std::string JsonNumber(Money value);

// The request of one premise: the parameters' members in the service's order, then
// "debts" and "payments" when the premise has any row. ASCII text (every character
// above 127 and every control character written as \uXXXX), sent as UTF-8.
QByteArray BuildCalcRequest(const TCalcParamsData &params, const QList<TOperationRow> &rows);
// The request of the fast mode: one debt of sum since from, computed as of today.
QByteArray BuildFastCalcRequest(Money sum, const QDate &from, const QDate &today);

// The two totals of a reply.
struct TCalcTotals
{
    Money debt;    // total_debt_amount
    Money penalty; // total_penalty
    bool operator==(const TCalcTotals &) const = default;
};

// Reads the totals from an answer of the service; throws THCError with the reason
// (an HTTP error status, a body that is not a JSON object, a missing or unreadable total).
// Totals are read by value: a JSON number, or a string with a comma or a point.
TCalcTotals ParseCalcReply(int httpStatus, const QByteArray &body);

// The address the requests go to: base + "/api/v1/". Only https addresses, and http
// ones on this computer (a local test service), are used; otherwise THCError.
QUrl CalcServiceEndpoint(const QString &baseUrl);

// Calculations by the service: the POST of each request and the reading of its reply.
// One object serves a whole Run: its one HTTP client keeps one connection (and, against
// the https service, one TLS session) for all premises. The client is made on the first
// call, on the calling thread, and must be used on that thread only.
// Throws THCError for a missing connection, a time-out or a bad reply.
class TPenaltyService
{
public:
    explicit TPenaltyService(const QString &baseUrl);
    ~TPenaltyService();
    TPenaltyService(const TPenaltyService &) = delete;
    TPenaltyService &operator=(const TPenaltyService &) = delete;
    // Time-outs of the HTTP client in milliseconds (0 keeps the client's default).
    void SetTimeouts(int connectMs, int totalMs)
    {
        FConnectMs = connectMs;
        FTotalMs = totalMs;
    }
    TCalcTotals Calculate(const QByteArray &request);

private:
    QString FBaseUrl;
    int FConnectMs = 0;
    int FTotalMs = 0;
    std::unique_ptr<tv::THttpClient> FClient;
};

// What the service answered for one premise: the totals, or why there are none.
struct TPremiseOutcome
{
    std::optional<TCalcTotals> totals;
    QString failure;
};

// The calculations of a Run, one request per premise in order, all through one service
// (one connection). progress(i) is called before request i when i > 0; the loop stops
// before the next request once cancelled() answers true. A premise's failure is kept
// in its outcome and the next premise is calculated.
QList<TPremiseOutcome> CalculatePremises(const QString &baseUrl, const QList<QByteArray> &requests,
                                         const std::function<void(qsizetype)> &progress,
                                         const std::function<bool()> &cancelled);

// Document variables (name, value) in the order they are set.
using TDocVariables = QList<QPair<QString, QString>>;
// What a document is filled with: its variables, and its lines that stand only when
// their value is not empty (a dataset of one row, or of none: "СтрокаПомещение" with the
// field "Имя", "СтрокаАдрес" with "Адрес"). Texts are bound with no-break spaces
// («кв. 2», «ст. 395»); the variables of templates that users edited stay as they were.
struct THCDocumentData
{
    TDocVariables variables;
    QList<richtext::TReportDataset> lines;
};
// One premise's document.
THCDocumentData PremiseDocumentData(const QString &name, const QString &address, const TCalcTotals &totals);
// The fast mode's document (today in "dd.MM.yyyy"): no premise address, so no address line.
THCDocumentData FastDocumentData(const TCalcTotals &totals, const QDate &today);

} // namespace tv::hcpenalties
