#pragma once
// The one HTTP client of the application: synchronous requests over Qt Network.
// A request runs its own event loop that excludes user input, so the window keeps
// painting but takes no clicks or keys meanwhile. TLS certificates are verified.
// Headers belong to each request; nothing is kept on the client between requests.
// Redirects carry those headers only to the same host and port, and never lead from
// https to http. The total time-out holds for the whole exchange, redirects included,
// however the bytes arrive; body and headers have size limits. A gzip or deflate body is
// unpacked here: the body limit holds for what it unpacks to, and a packed body that is
// cut or damaged is an error, never a shorter answer.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tv {

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body. A part with a file name is sent as a file.
struct THttpFormField
{
    QString name;
    QByteArray data;
    QString fileName;       // empty: a plain field
    QByteArray contentType; // empty: none for plain fields, application/octet-stream for files
};

struct THttpResponse
{
    bool transportOk = false; // an HTTP answer arrived (whatever its status)
    bool timedOut = false;    // connect, response or total time-out
    bool tooLarge = false;    // the body or the headers went over their limit (nothing kept)
    bool cancelled = false;   // the user cancelled the request (see TCancelScope)
    bool damaged = false;     // the server answered, but its packed body is cut or damaged
    int status = 0;           // HTTP status code; 0 when no headers arrived
    QByteArray body;
    THttpHeaders headers; // response headers as received
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText; // why no answer arrived (empty when one did)

    // An answer with a 2xx status.
    bool Succeeded() const { return transportOk && status >= 200 && status < 300; }
    QByteArray Header(const QByteArray &name) const;
};

class THttpClient
{
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient &) = delete;
    THttpClient &operator=(const THttpClient &) = delete;

    // Time until the request is on the wire (connection and TLS handshake made).
    void SetConnectTimeout(int ms) { FConnectTimeoutMs = ms; }
    int ConnectTimeout() const { return FConnectTimeoutMs; }
    // Time from the request sent to the first byte of the answer; 0 = no limit of its own.
    void SetResponseTimeout(int ms) { FResponseTimeoutMs = ms; }
    // Time for the whole exchange; 0 = no limit of its own.
    void SetTotalTimeout(int ms) { FTotalTimeoutMs = ms; }
    int TotalTimeout() const { return FTotalTimeoutMs; }
    // Follow redirects only within the same scheme, host and port: for requests that
    // carry a secret, which would otherwise travel on to another server.
    void SetSameOriginRedirectsOnly(bool on) { FSameOriginRedirectsOnly = on; }

    // maxBodyBytes: the largest body this request accepts; a longer one is dropped
    // unread and answered with tooLarge (the status stays known).
    THttpResponse Get(const QUrl &url, const THttpHeaders &headers = {}, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    THttpResponse Post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                       const THttpHeaders &headers = {}, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    // Body application/x-www-form-urlencoded from name/value pairs (UTF-8, percent-encoded).
    THttpResponse PostForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                           const THttpHeaders &headers = {}, qint64 maxBodyBytes = DefaultMaxBodyBytes);
    // Body multipart/form-data.
    THttpResponse PostMultipart(const QUrl &url, const QList<THttpFormField> &fields, const THttpHeaders &headers = {},
                                qint64 maxBodyBytes = DefaultMaxBodyBytes);

    static constexpr int DefaultConnectTimeoutMs = 10000;
    static constexpr int DefaultTotalTimeoutMs = 60000;
    static constexpr qint64 DefaultMaxBodyBytes = 4 * 1024 * 1024;
    // All response headers together, per answer.
    static constexpr qint64 MaxHeaderBytes = 64 * 1024;
    static constexpr int MaxRedirects = 10;
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;

private:
    struct TRequest;
    QNetworkRequest MakeRequest(const QUrl &url, const THttpHeaders &headers) const;
    QNetworkReply *Send(const TRequest &request);
    THttpResponse Execute(TRequest request);
    THttpResponse Wait(QNetworkReply *reply, qint64 remainingMs, qint64 maxBodyBytes); // remainingMs -1: no total limit

    std::unique_ptr<QNetworkAccessManager> FManager;
    int FConnectTimeoutMs = DefaultConnectTimeoutMs;
    int FResponseTimeoutMs = 0;
    int FTotalTimeoutMs = DefaultTotalTimeoutMs;
    bool FSameOriginRedirectsOnly = false;
    bool FAborted = false; // a request was cut off by a limit or a time-out
};

// While a scope lives, every request of its thread watches the flag and ends at once
// (cancelled, no answer) when it is set: the window cancels a request that runs on a
// thread of its own without reaching into the code that made it. Scopes nest.
class TCancelScope
{
public:
    explicit TCancelScope(std::shared_ptr<const std::atomic<bool>> flag);
    ~TCancelScope();
    TCancelScope(const TCancelScope &) = delete;
    TCancelScope &operator=(const TCancelScope &) = delete;
    // True when the innermost scope of this thread was cancelled.
    static bool Cancelled();

private:
    std::shared_ptr<const std::atomic<bool>> FFlag;
    std::shared_ptr<const std::atomic<bool>> FOuter;
};

// True for an absolute http or https address with a host: the only kind the
// program opens or requests when the address comes from the settings.
bool IsWebAddress(const QUrl &url);
bool IsWebAddress(const QString &text);
} // namespace tv
