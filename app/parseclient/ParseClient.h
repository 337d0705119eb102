#pragma once
// Client of the document-parse service: sends a spreadsheet (a debt statement) and
// returns the header data, accruals and payments the service found in it.
//
// The reply's shape is checked before anything reads it: a reply that is not a JSON
// object, lacks `status`, or (with status "ok") lacks `data`, `debts`, `payments` or has
// members of the wrong type, or values that do not convert, comes back as a failed
// reply whose Problem says why. Callers test Ok() and otherwise show ParseFailureText.
//
// The access token goes only to https addresses (plain http only to a loopback
// address, for local servers) and never appears in a message this client produces
// (status, message, code, problem). The reply itself is read as received: the
// statement's own data is never masked, so that a short token cannot spoil it.

#include "core/Money.h"
#include "net/ServiceText.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tv {

// Where the service is and how long to wait for it.
struct TParseService
{
    QString baseUrl; // the service's base address; the path below is appended
    QString token;   // access token, sent as "Authorization: Bearer <token>"
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 120000; // files can be large
};

inline constexpr const char *kParseServicePath = "/api/v1/dashboard/parse";

// The largest spreadsheet sent to the service: a real statement takes some hundreds of
// kilobytes. A larger file (one picked by mistake) is refused before it is read, so that
// it is neither held in memory nor uploaded.
inline constexpr qint64 kMaxParseFileBytes = 50LL * 1024 * 1024;
// Why a file of `size` bytes is not sent; the text names the limit.
QString ParseFileTooLargeText(const QString &path, qint64 size);

// The address and token of settings [Services] ParseServiceUrl and ParseServiceToken
// (empty when not set), with the default time-outs.
TParseService ParseServiceFromSettings();

// One accrual of the statement. Absent (or null) members stay empty.
struct TParseDebt
{
    std::optional<QDate> start;  // date of the accrual
    std::optional<Money> amount; // accrued amount
    QString part;                // the debtor's share as text ("1/2"); empty when absent
};

// One payment of the statement.
struct TParsePayment
{
    std::optional<QDate> paymentDate;
    std::optional<Money> amount;
};

struct TParseData
{
    // Header texts; nullopt when the reply has no such member.
    std::optional<QString> organization;
    std::optional<QString> person;
    std::optional<QString> period;
    std::optional<QString> address;
    // The opening balance as text: a JSON string as written, a JSON number in its
    // Russian form ("1234,5").
    std::optional<QString> startBalance;
    // The same as money when it reads as an amount of whole kopecks; nullopt for other text.
    std::optional<Money> startBalanceAmount;
    std::vector<TParseDebt> debts;       // in statement order
    std::vector<TParsePayment> payments; // in statement order
};

struct TParseReply
{
    int httpStatus = 0;             // status of the HTTP answer
    QString status;                 // "ok" when the file was read; empty when the reply had none
    std::optional<QString> message; // the service's explanation of a failure
    std::optional<QString> code;    // the service's failure code ("unsupported_file")
    std::optional<TParseData> data; // present when status is "ok" and the reply is sound
    QString problem;                // why the reply cannot be used; empty when its shape is sound

    // The file was read and the data is complete. The comparison is exact: "OK" fails.
    bool Ok() const { return problem.isEmpty() && status == QLatin1String("ok") && data.has_value(); }
};

// Raised when no reply can be had: the service is not configured, the address would
// expose the token, the file cannot be read or is too large, or the transport failed
// (no connection, TLS, time-out). The text is ready for the user and never holds the token.
class EParseServiceError : public std::runtime_error
{
public:
    enum TKind {
        NotConfigured,
        UnsafeAddress,
        FileUnreadable,
        FileTooLarge, // above kMaxParseFileBytes
        Transport,
        DamagedReply // the service answered, but its body could not be unpacked
    };
    EParseServiceError(TKind kind, const QString &text);
    TKind Kind() const { return FKind; }
    QString Text() const { return FText; }

private:
    TKind FKind;
    QString FText;
};

// A received text as a message may quote it: short, on one line, without quotes.
QString ReceivedExcerpt(const QString &value);

// «Адрес сервиса или ключ доступа не заданы в настройках»
QString ParseServiceNotConfiguredText();

// Sends the file to the service of the settings and returns its reply.
// Throws EParseServiceError (never for a reply that arrived, whatever it says).
TParseReply ParseDocumentFile(const QString &path);
// The same with the service given.
TParseReply ParseDocumentFile(const QString &path, const TParseService &service);

// A reply, or why none came. The error box is for failures of the connection, the
// disk or the reply's transfer; settings that stop the request are only said.
struct TParseOutcome
{
    std::optional<TParseReply> reply;
    QString error;
    bool errorBox = false;
};
// ParseDocumentFile with its refusal kept in the outcome instead of thrown.
TParseOutcome TryParseDocumentFile(const QString &path, const TParseService &service);

// Reads a reply body (UTF-8 JSON) received with the given HTTP status. Never throws.
// The secret (the access token) is masked in the texts that speak about the reply
// (status, message, code, problem and the values they quote); the data is as received.
TParseReply ReadParseReply(const QByteArray &body, int httpStatus, const QString &secret = QString());

// The text describing a failed reply, starting from `start`: the service's message;
// "Файл не поддерживается" for the code "unsupported_file", else the text, CR LF and the
// code. A reply whose shape is unsound is described by its problem instead.
QString ParseFailureText(const TParseReply &reply, const QString &start = QString());

} // namespace tv
