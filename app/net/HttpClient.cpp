#include "HttpClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tv {

namespace {
thread_local std::shared_ptr<const std::atomic<bool>> tCancelFlag;
constexpr int CancelPollMs = 20;

// Unpacks a gzip or deflate body as it arrives: the size limit holds for what it
// unpacks to, and a stream that stops before its end is noticed.
class TUnpacker
{
public:
    enum TResult {
        Fed,
        Damaged,
        TooLarge
    };
    TUnpacker() { FReady = inflateInit2(&FZ, 15 + 32) == Z_OK; } // gzip or zlib, by header
    ~TUnpacker()
    {
        if (FReady)
            inflateEnd(&FZ);
    }
    TUnpacker(const TUnpacker &) = delete;
    TUnpacker &operator=(const TUnpacker &) = delete;

    TResult Feed(const QByteArray &in, QByteArray &out, qint64 limit)
    {
        if (!FReady)
            return Damaged;
        if (in.isEmpty())
            return Fed;
        FFed = true;
        FZ.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        FZ.avail_in = uInt(in.size());
        char buf[64 * 1024];
        for (;;) {
            if (FEnded) {
                // Members may follow each other (RFC 1952).
                if (inflateReset(&FZ) != Z_OK)
                    return Damaged;
                FEnded = false;
            }
            FZ.next_out = reinterpret_cast<Bytef *>(buf);
            FZ.avail_out = sizeof buf;
            const int rc = inflate(&FZ, Z_NO_FLUSH);
            out.append(buf, qsizetype(sizeof buf - FZ.avail_out));
            if (out.size() > limit)
                return TooLarge;
            if (rc == Z_STREAM_END) {
                FEnded = true;
                if (FZ.avail_in == 0)
                    return Fed;
            } else if (rc == Z_OK) {
                if (FZ.avail_in == 0 && FZ.avail_out != 0)
                    return Fed;
            } else if (rc == Z_BUF_ERROR) {
                return Fed; // waits for more input
            } else {
                return Damaged;
            }
        }
    }
    // Every stream begun has ended (an empty body is whole too).
    bool Whole() const { return FReady && (!FFed || FEnded); }

private:
    z_stream FZ{};
    bool FReady = false;
    bool FFed = false;
    bool FEnded = false;
};

// The answer's packing: 0 none, 1 gzip or deflate, -1 one this client cannot unpack.
int Packing(const QByteArray &contentEncoding)
{
    const QByteArray e = contentEncoding.trimmed().toLower();
    if (e.isEmpty() || e == "identity")
        return 0;
    if (e == "gzip" || e == "x-gzip" || e == "deflate")
        return 1;
    return -1;
}

THttpResponse CancelledResponse()
{
    THttpResponse r;
    r.cancelled = true;
    r.error = QNetworkReply::OperationCanceledError;
    r.errorText = QStringLiteral("Запрос отменен");
    return r;
}
} // namespace

TCancelScope::TCancelScope(std::shared_ptr<const std::atomic<bool>> flag) : FFlag(std::move(flag)), FOuter(tCancelFlag)
{
    tCancelFlag = FFlag;
}

TCancelScope::~TCancelScope()
{
    tCancelFlag = FOuter;
}

bool TCancelScope::Cancelled()
{
    return tCancelFlag && tCancelFlag->load();
}

QByteArray THttpResponse::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

THttpClient::THttpClient() : FManager(std::make_unique<QNetworkAccessManager>())
{
    // Each request says for itself; cookies of one look-up never leak into another.
    FManager->setCookieJar(nullptr);
}

THttpClient::~THttpClient()
{
    // The network manager waits up to 5 s for its network thread when it is destroyed,
    // and a server that floods keeps that thread reading past our abort. Qt leaves such
    // a thread running after the wait anyway; without the wait the caller (the window)
    // goes on at once. The manager is left to the end of the process.
    if (FAborted)
        (void)FManager.release();
}

struct THttpClient::TRequest
{
    QByteArray method; // GET or POST
    QUrl url;
    THttpHeaders headers;
    QByteArray body;
    QByteArray contentType;
    bool multipart = false;
    QList<THttpFormField> fields;
    qint64 maxBodyBytes = DefaultMaxBodyBytes;
};

QNetworkRequest THttpClient::MakeRequest(const QUrl &url, const THttpHeaders &headers) const
{
    QNetworkRequest req(url);
    // Redirects are followed here, not by the network manager, which would carry the
    // caller's headers (a token) to whatever host the server names.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    bool acceptEncoding = false;
    for (const auto &h : headers) {
        req.setRawHeader(h.first, h.second);
        acceptEncoding = acceptEncoding || h.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0;
    }
    // Said here so that Qt Network passes packed bodies through unread: Wait unpacks them.
    if (!acceptEncoding)
        req.setRawHeader("Accept-Encoding", "gzip, deflate");
    return req;
}

namespace {
// Addresses come from settings and replies: only the web is ever requested, never
// local files or other schemes that the network manager would also serve.
THttpResponse Refused(QNetworkReply::NetworkError error, const QString &text)
{
    THttpResponse r;
    r.error = error;
    r.errorText = text;
    return r;
}

THttpResponse NotAWebAddress(const QUrl &url)
{
    return Refused(QNetworkReply::ProtocolUnknownError,
                   QStringLiteral("Неверный адрес веб-сервиса: %1").arg(url.toDisplayString()));
}

QHttpMultiPart *MakeMultipart(const QList<THttpFormField> &fields)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const THttpFormField &f : fields) {
        QHttpPart part;
        // Quotes and line breaks would break the header; names come from our code, file
        // names from the user's disk.
        auto clean = [](QString s) {
            s.replace(QLatin1Char('"'), QLatin1Char('_'));
            s.replace(QLatin1Char('\r'), QLatin1Char('_'));
            s.replace(QLatin1Char('\n'), QLatin1Char('_'));
            return s;
        };
        QByteArray disp = "form-data; name=\"" + clean(f.name).toUtf8() + '"';
        QByteArray type = f.contentType;
        if (!f.fileName.isEmpty()) {
            disp += "; filename=\"" + clean(f.fileName).toUtf8() + '"';
            if (type.isEmpty())
                type = "application/octet-stream";
        }
        part.setRawHeader("Content-Disposition", disp);
        if (!type.isEmpty())
            part.setRawHeader("Content-Type", type);
        part.setBody(f.data);
        multi->append(part);
    }
    return multi;
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The caller's headers may go on only to the very host and port they were meant for.
bool SameHost(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString SizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 МиБ").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 КиБ").arg(bytes / 1024);
    return QStringLiteral("%1 байт").arg(bytes);
}
} // namespace

THttpResponse THttpClient::Get(const QUrl &url, const THttpHeaders &headers, qint64 maxBodyBytes)
{
    TRequest req;
    req.method = "GET";
    req.url = url;
    req.headers = headers;
    req.maxBodyBytes = maxBodyBytes;
    return Execute(std::move(req));
}

THttpResponse THttpClient::Post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                const THttpHeaders &headers, qint64 maxBodyBytes)
{
    TRequest req;
    req.method = "POST";
    req.url = url;
    req.headers = headers;
    req.body = body;
    req.contentType = contentType;
    req.maxBodyBytes = maxBodyBytes;
    return Execute(std::move(req));
}

THttpResponse THttpClient::PostForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                                    const THttpHeaders &headers, qint64 maxBodyBytes)
{
    QByteArray body;
    for (const auto &f : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return Post(url, body, "application/x-www-form-urlencoded", headers, maxBodyBytes);
}

THttpResponse THttpClient::PostMultipart(const QUrl &url, const QList<THttpFormField> &fields,
                                         const THttpHeaders &headers, qint64 maxBodyBytes)
{
    TRequest req;
    req.method = "POST";
    req.url = url;
    req.headers = headers;
    req.multipart = true;
    req.fields = fields;
    req.maxBodyBytes = maxBodyBytes;
    return Execute(std::move(req));
}

QNetworkReply *THttpClient::Send(const TRequest &request)
{
    QNetworkRequest req = MakeRequest(request.url, request.headers);
    if (request.method == "GET")
        return FManager->get(req);
    if (request.multipart) {
        QHttpMultiPart *multi = MakeMultipart(request.fields);
        QNetworkReply *reply = FManager->post(req, multi);
        multi->setParent(reply);
        return reply;
    }
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    return FManager->post(req, request.body);
}

THttpResponse THttpClient::Execute(TRequest request)
{
    if (!tv::IsWebAddress(request.url))
        return NotAWebAddress(request.url);
    // One clock for the whole exchange, redirects included.
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = FTotalTimeoutMs > 0 ? FTotalTimeoutMs : -1;
    for (int hop = 0;; ++hop) {
        if (TCancelScope::Cancelled())
            return CancelledResponse();
        const qint64 remaining = deadline < 0 ? -1 : std::max<qint64>(0, deadline - clock.elapsed());
        THttpResponse r = Wait(Send(request), remaining, request.maxBodyBytes);
        if (!r.transportOk || !IsRedirect(r.status))
            return r;
        const QByteArray location = r.Header("Location");
        if (location.isEmpty())
            return r; // nowhere to go: the 3xx is the answer
        const QUrl next = request.url.resolved(QUrl::fromEncoded(location.trimmed()));
        if (!tv::IsWebAddress(next))
            return NotAWebAddress(next);
        if (request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return Refused(QNetworkReply::InsecureRedirectError,
                           QStringLiteral("Сервер %1 перенаправил запрос на незащищенный адрес %2; запрос отменен")
                               .arg(request.url.host(), next.toDisplayString()));
        if (hop >= MaxRedirects)
            return Refused(
                QNetworkReply::TooManyRedirectsError,
                QStringLiteral("Слишком много перенаправлений при обращении к серверу %1").arg(request.url.host()));
        const bool sameOrigin =
            SameHost(request.url, next) && request.url.scheme().compare(next.scheme(), Qt::CaseInsensitive) == 0;
        if (FSameOriginRedirectsOnly && !sameOrigin)
            return Refused(QNetworkReply::InsecureRedirectError,
                           QStringLiteral("Сервер %1 перенаправил запрос на другой адрес %2; запрос отменен")
                               .arg(request.url.host(), next.toDisplayString()));
        if (!SameHost(request.url, next))
            request.headers.clear();
        // As browsers do: 303 always, and 301/302 after a POST, go on as a GET without a body.
        if (r.status == 303 || ((r.status == 301 || r.status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.clear();
            request.contentType.clear();
            request.multipart = false;
            request.fields.clear();
        }
        request.url = next;
    }
}

THttpResponse THttpClient::Wait(QNetworkReply *reply, qint64 remainingMs, qint64 maxBodyBytes)
{
    THttpResponse r;
    QEventLoop loop;
    QTimer connectTimer, responseTimer, totalTimer, cancelTimer;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);
    totalTimer.setSingleShot(true);
    totalTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait early
    QString failText;
    bool timedOut = false, tooLarge = false, cancelled = false;
    const QString host = reply->url().host();
    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    // The network thread stops reading while this much waits unread, so a flood
    // cannot pile up behind the loop (and starve its timers) faster than it is read.
    reply->setReadBufferSize(ReadBufferBytes);

    auto fail = [&](const QString &text) {
        if (reply->isFinished() || !failText.isEmpty())
            return;
        failText = text;
        FAborted = true;
        reply->abort();
    };
    auto expire = [&](const QString &text) {
        if (reply->isFinished() || !failText.isEmpty())
            return;
        timedOut = true;
        fail(text);
    };
    const QString answerLate = QStringLiteral("Истекло время ожидания ответа сервера %1").arg(host);
    // A timer can come late behind a flood of data events, so every event checks the clock too.
    auto pastDeadline = [&] {
        if (remainingMs >= 0 && clock.elapsed() >= remainingMs) {
            expire(answerLate);
            return true;
        }
        return false;
    };
    const QString bodyTooLarge =
        QStringLiteral("Ответ сервера %1 больше допустимого (%2)").arg(host, SizeText(maxBodyBytes));
    auto overLimit = [&](const QString &text) {
        tooLarge = true;
        fail(text);
    };
    QObject::connect(&cancelTimer, &QTimer::timeout, &loop, [&] {
        if (TCancelScope::Cancelled() && !reply->isFinished() && failText.isEmpty()) {
            cancelled = true;
            fail(QStringLiteral("Запрос отменен"));
        }
    });
    QObject::connect(&connectTimer, &QTimer::timeout, &loop,
                     [&] { expire(QStringLiteral("Истекло время ожидания подключения к серверу %1").arg(host)); });
    QObject::connect(&responseTimer, &QTimer::timeout, &loop, [&] { expire(answerLate); });
    QObject::connect(&totalTimer, &QTimer::timeout, &loop, [&] { expire(answerLate); });
    // The request is on the wire: the connection (and TLS) is made.
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        connectTimer.stop();
        if (FResponseTimeoutMs > 0 && !responseTimer.isActive())
            responseTimer.start(FResponseTimeoutMs);
    });
    // Body bytes going out, or TLS made, also mean the connection stands.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64) {
        if (sent > 0)
            connectTimer.stop();
        pastDeadline();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, [&] { connectTimer.stop(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        connectTimer.stop();
        responseTimer.stop();
        if (pastDeadline())
            return;
        qint64 headerBytes = 0;
        for (const auto &h : reply->rawHeaderPairs())
            headerBytes += h.first.size() + h.second.size() + 4;
        if (headerBytes > MaxHeaderBytes) {
            overLimit(QStringLiteral("Заголовки ответа сервера %1 больше допустимого (%2)")
                          .arg(host, SizeText(MaxHeaderBytes)));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBodyBytes)
            overLimit(bodyTooLarge);
    });
    // The body is taken as it comes, so that the limit holds before it is all in memory;
    // a packed body is unpacked on the way, and the limit holds for what it unpacks to.
    std::unique_ptr<TUnpacker> unpacker;
    bool packingKnown = false;
    qint64 rawBytes = 0;
    QString bodyFault; // set when the body cannot be taken
    bool bodyTooBig = false;
    auto take = [&]() -> bool {
        if (!packingKnown) {
            packingKnown = true;
            const QByteArray encoding = reply->rawHeader("Content-Encoding");
            const int packing = Packing(encoding);
            if (packing < 0) {
                bodyFault = QStringLiteral("Ответ сервера %1 сжат неизвестным способом (%2)")
                                .arg(host, QString::fromLatin1(encoding.left(40)));
                return false;
            }
            if (packing > 0)
                unpacker = std::make_unique<TUnpacker>();
        }
        if (!unpacker) {
            body += reply->read(maxBodyBytes - body.size() + 1);
            bodyTooBig = body.size() > maxBodyBytes;
            return !bodyTooBig;
        }
        const QByteArray raw = reply->read(std::min<qint64>(ReadBufferBytes, maxBodyBytes - rawBytes + 1));
        rawBytes += raw.size();
        switch (rawBytes > maxBodyBytes ? TUnpacker::TooLarge : unpacker->Feed(raw, body, maxBodyBytes)) {
        case TUnpacker::Fed: return true;
        case TUnpacker::TooLarge: bodyTooBig = true; return false;
        case TUnpacker::Damaged:
            bodyFault = QStringLiteral("Сжатый ответ сервера %1 поврежден").arg(host);
            return false;
        }
        return false;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        connectTimer.stop();
        responseTimer.stop();
        if (pastDeadline() || !failText.isEmpty())
            return;
        while (reply->bytesAvailable() > 0 && failText.isEmpty()) {
            if (!take()) {
                if (bodyTooBig)
                    overLimit(bodyTooLarge);
                else
                    fail(bodyFault);
            }
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&] { pastDeadline(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (FConnectTimeoutMs > 0)
        connectTimer.start(FConnectTimeoutMs);
    if (tCancelFlag)
        cancelTimer.start(CancelPollMs);
    if (remainingMs > 0)
        totalTimer.start(int(std::min<qint64>(remainingMs, std::numeric_limits<int>::max())));
    if (!reply->isFinished() && !pastDeadline())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.error = reply->error();
    if (!failText.isEmpty()) {
        // The status stays known when the time or the size ran out after the headers had come.
        if (status.isValid())
            r.status = status.toInt();
        r.timedOut = timedOut;
        r.tooLarge = tooLarge;
        r.cancelled = cancelled;
        r.damaged = !bodyFault.isEmpty() && failText == bodyFault;
        r.error = cancelled  ? QNetworkReply::OperationCanceledError
                  : timedOut ? QNetworkReply::TimeoutError
                             : QNetworkReply::UnknownContentError;
        r.errorText = failText;
    } else if (status.isValid() &&
               !(r.error > QNetworkReply::NoError && r.error < QNetworkReply::ContentAccessDenied)) {
        // An HTTP answer, even 404 or 500: the transport worked. (Network and proxy
        // errors after the headers mean a cut-off body, which is no answer.)
        bool taken = true;
        while (taken && (reply->bytesAvailable() > 0 || !packingKnown))
            taken = take();
        if (taken && unpacker && !unpacker->Whole())
            bodyFault = QStringLiteral("Сжатый ответ сервера %1 оборван").arg(host);
        if (bodyTooBig) {
            r.status = status.toInt();
            r.tooLarge = true;
            r.error = QNetworkReply::UnknownContentError;
            r.errorText = bodyTooLarge;
        } else if (!bodyFault.isEmpty()) {
            r.status = status.toInt();
            r.damaged = true;
            r.error = QNetworkReply::UnknownContentError;
            r.errorText = bodyFault;
        } else {
            r.transportOk = true;
            r.status = status.toInt();
            r.body = std::move(body);
            for (const auto &h : reply->rawHeaderPairs())
                r.headers.append(h);
        }
    } else {
        r.status = status.isValid() ? status.toInt() : 0;
        r.errorText = reply->errorString();
    }
    delete reply;
    return r;
}

bool IsWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool IsWebAddress(const QString &text)
{
    return IsWebAddress(QUrl(text.trimmed(), QUrl::StrictMode));
}
} // namespace tv
