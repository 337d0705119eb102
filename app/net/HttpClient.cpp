#include "HttpClient.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace tv {

QByteArray THttpResponse::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

THttpClient::THttpClient()
    : FManager(std::make_unique<QNetworkAccessManager>())
{
    // Each request says for itself; cookies of one look-up never leak into another.
    FManager->setCookieJar(nullptr);
}

THttpClient::~THttpClient() = default;

QNetworkRequest THttpClient::MakeRequest(const QUrl &url, const THttpHeaders &headers) const
{
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     FSameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                              : QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    return req;
}

namespace {
// Addresses come from settings and replies: only the web is ever requested, never
// local files or other schemes that the network manager would also serve.
THttpResponse NotAWebAddress(const QUrl &url)
{
    THttpResponse r;
    r.error = QNetworkReply::ProtocolUnknownError;
    r.errorText = QStringLiteral("Неверный адрес веб-сервиса: %1").arg(url.toDisplayString());
    return r;
}
} // namespace

THttpResponse THttpClient::Get(const QUrl &url, const THttpHeaders &headers)
{
    if (!tv::IsWebAddress(url))
        return NotAWebAddress(url);
    return Wait(FManager->get(MakeRequest(url, headers)));
}

THttpResponse THttpClient::Post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                const THttpHeaders &headers)
{
    if (!tv::IsWebAddress(url))
        return NotAWebAddress(url);
    QNetworkRequest req = MakeRequest(url, headers);
    if (!contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return Wait(FManager->post(req, body));
}

THttpResponse THttpClient::PostForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                                    const THttpHeaders &headers)
{
    QByteArray body;
    for (const auto &f : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return Post(url, body, "application/x-www-form-urlencoded", headers);
}

THttpResponse THttpClient::PostMultipart(const QUrl &url, const QList<THttpFormField> &fields,
                                         const THttpHeaders &headers)
{
    if (!tv::IsWebAddress(url))
        return NotAWebAddress(url);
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
    QNetworkRequest req = MakeRequest(url, headers);
    QNetworkReply *reply = FManager->post(req, multi);
    multi->setParent(reply);
    return Wait(reply);
}

THttpResponse THttpClient::Wait(QNetworkReply *reply)
{
    THttpResponse r;
    QEventLoop loop;
    QTimer connectTimer, responseTimer, totalTimer;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);
    totalTimer.setSingleShot(true);
    QString timeoutText;
    const QString host = reply->url().host();

    auto expire = [&](const QString &text) {
        if (reply->isFinished())
            return;
        timeoutText = text;
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] {
        expire(QStringLiteral("Истекло время ожидания подключения к серверу %1").arg(host));
    });
    QObject::connect(&responseTimer, &QTimer::timeout, &loop, [&] {
        expire(QStringLiteral("Истекло время ожидания ответа сервера %1").arg(host));
    });
    QObject::connect(&totalTimer, &QTimer::timeout, &loop, [&] {
        expire(QStringLiteral("Истекло время ожидания ответа сервера %1").arg(host));
    });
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
    });
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, [&] { connectTimer.stop(); });
    auto answered = [&] {
        connectTimer.stop();
        responseTimer.stop();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, answered);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, answered);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (FConnectTimeoutMs > 0)
        connectTimer.start(FConnectTimeoutMs);
    if (FTotalTimeoutMs > 0)
        totalTimer.start(FTotalTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.error = reply->error();
    if (!timeoutText.isEmpty()) {
        // The status stays known when the time ran out after the headers had come.
        if (status.isValid())
            r.status = status.toInt();
        r.timedOut = true;
        r.error = QNetworkReply::TimeoutError;
        r.errorText = timeoutText;
    } else if (status.isValid() && !(r.error > QNetworkReply::NoError && r.error < QNetworkReply::ContentAccessDenied)) {
        // An HTTP answer, even 404 or 500: the transport worked. (Network and proxy
        // errors after the headers mean a cut-off body, which is no answer.)
        r.transportOk = true;
        r.status = status.toInt();
        r.body = reply->readAll();
        for (const auto &h : reply->rawHeaderPairs())
            r.headers.append(h);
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
