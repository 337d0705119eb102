#include "ParseClient.h"

#include "core/BoundedJson.h"
#include "net/HttpClient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QScopeGuard>
#include <QUrl>

#include <utility>

#include <nlohmann/json.hpp>

namespace tv {

namespace {

using nlohmann::json;

// A statement is a few levels deep; tens of thousands of rows at most.
constexpr TJsonLimits kReplyLimits{16, 200'000};
// The service's own words are shown as they are, up to a length a message can hold.
constexpr int kMaxServiceText = 1000;

// Thrown inside the reader; ends up as the reply's problem.
struct TShapeError
{
    QString text;
};

QString Path(const QString &parent, const char *member)
{
    return parent.isEmpty() ? QString::fromLatin1(member) : parent + QLatin1Char('.') + QLatin1String(member);
}

QString Item(const QString &array, std::size_t index)
{
    return array + QStringLiteral("[%1]").arg(index);
}

[[noreturn]] void WrongType(const QString &path)
{
    throw TShapeError{QStringLiteral("Поле %1 в ответе сервиса имеет неверный тип").arg(path)};
}

// The secret of the request being read: masked in every received text that is quoted
// or shown, before it is cut (a cut could leave a piece of it).
thread_local QString tSecret;

QString Masked(QString text)
{
    if (!tSecret.isEmpty())
        text.replace(tSecret, QStringLiteral("***"));
    return text;
}

QString Bounded(const QString &text)
{
    return text.size() <= kMaxServiceText ? text : text.left(kMaxServiceText) + QStringLiteral("…");
}

[[noreturn]] void Unconvertible(const QString &what, const QString &value, const QString &path)
{
    throw TShapeError{QStringLiteral("Не удалось прочитать %1 «%2» в поле %3 ответа сервиса")
                          .arg(what, ReceivedExcerpt(Masked(value)), path)};
}

[[noreturn]] void Missing(const QString &what, const QString &path)
{
    throw TShapeError{QStringLiteral("В поле %1 ответа сервиса нет %2").arg(path, what)};
}

// A JSON string's content as text, fit to be shown (zero characters, which no
// statement holds, would cut the text short wherever it goes next).
QString StringText(const json &v)
{
    return ShownServiceText(QString::fromStdString(v.get_ref<const std::string &>()));
}

// The literal text of a JSON number, read by value ("1234.5", "-7").
QString NumberText(const json &v)
{
    return QString::fromStdString(v.dump());
}

// A member in its text form: a string's content or a number's text; nullopt when
// absent or null. Any other type is a shape error.
std::optional<QString> TextMember(const json &obj, const char *name, const QString &parent)
{
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return StringText(*it);
    if (it->is_number())
        return NumberText(*it);
    WrongType(Path(parent, name));
}

// Dates as the service writes them; the Russian form first.
std::optional<QDate> DateMember(const json &obj, const char *name, const QString &parent)
{
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        WrongType(Path(parent, name));
    const QString text = StringText(*it).trimmed();
    QString day = text;
    // A time after an ISO date ("2024-01-31T00:00:00") is dropped once it is seen to be
    // a time: "2024-01-31T99:99" is no date.
    if (day.size() > 10 && day.at(4) == QLatin1Char('-') &&
        (day.at(10) == QLatin1Char('T') || day.at(10) == QLatin1Char(' '))) {
        QString iso = day;
        iso[10] = QLatin1Char('T');
        if (!QDateTime::fromString(iso, Qt::ISODateWithMs).isValid())
            Unconvertible(QStringLiteral("дату"), text, Path(parent, name));
        day.truncate(10);
    }
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(day, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    Unconvertible(QStringLiteral("дату"), text, Path(parent, name));
}

std::optional<Money> MoneyMember(const json &obj, const char *name, const QString &parent)
{
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    QString text;
    if (it->is_string())
        text = StringText(*it).trimmed();
    else if (it->is_number())
        text = NumberText(*it);
    else
        WrongType(Path(parent, name));
    const std::optional<Money> m = Money::parse(text.toStdString());
    if (!m)
        Unconvertible(QStringLiteral("сумму"), text, Path(parent, name));
    return m;
}

const json &ArrayMember(const json &obj, const char *name, const QString &parent)
{
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        throw TShapeError{QStringLiteral("В ответе сервиса нет поля %1").arg(Path(parent, name))};
    if (!it->is_array())
        WrongType(Path(parent, name));
    return *it;
}

TParseData ReadData(const json &data)
{
    const QString at = QStringLiteral("data");
    TParseData d;
    d.organization = TextMember(data, "organization", at);
    d.person = TextMember(data, "person", at);
    d.period = TextMember(data, "period", at);
    d.address = TextMember(data, "address", at);
    d.startBalance = TextMember(data, "startBalance", at);
    if (const auto it = data.find("startBalance"); it != data.end() && it->is_number()) {
        // A number is shown in its Russian form.
        if (const auto m = Money::parse(d.startBalance->toStdString()))
            d.startBalance = QString::fromStdString(m->toPlainString());
    }
    if (d.startBalance) {
        // Read exactly, as a typed amount is; an overpaid account opens below zero.
        QString t = d.startBalance->trimmed();
        const bool negative = t.startsWith(u'-') || t.startsWith(QChar(0x2212));
        if (negative)
            t.remove(0, 1);
        if (const std::optional<Money> m = Money::readTyped(t.toStdString(), 2).value)
            d.startBalanceAmount = negative ? -*m : *m;
    }

    const QString debtsAt = Path(at, "debts");
    const json &debts = ArrayMember(data, "debts", at);
    for (std::size_t i = 0; i < debts.size(); ++i) {
        const json &e = debts[i];
        const QString p = Item(debtsAt, i);
        if (!e.is_object())
            WrongType(p);
        TParseDebt debt;
        debt.start = DateMember(e, "start", p);
        debt.amount = MoneyMember(e, "amount", p);
        // An accrual without its date or its sum cannot enter a calculation.
        if (!debt.start)
            Missing(QStringLiteral("даты начисления (start)"), p);
        if (!debt.amount)
            Missing(QStringLiteral("суммы начисления (amount)"), p);
        debt.part = TextMember(e, "part", p).value_or(QString()).trimmed();
        d.debts.push_back(std::move(debt));
    }

    const QString paysAt = Path(at, "payments");
    const json &pays = ArrayMember(data, "payments", at);
    for (std::size_t i = 0; i < pays.size(); ++i) {
        const json &e = pays[i];
        const QString p = Item(paysAt, i);
        if (!e.is_object())
            WrongType(p);
        TParsePayment pay;
        pay.paymentDate = DateMember(e, "payment_date", p);
        pay.amount = MoneyMember(e, "amount", p);
        d.payments.push_back(std::move(pay));
    }
    return d;
}

bool HttpOk(int status)
{
    return status >= 200 && status < 300;
}

QString WithHttpStatus(QString text, int status)
{
    if (status != 0 && !HttpOk(status))
        text += QStringLiteral("\r\nКод ответа сервера: %1").arg(status);
    return text;
}

// The token never leaves in a text, whatever its length, even when a server echoes it back.
QString Scrub(QString text, const QString &token)
{
    if (!token.isEmpty())
        text.replace(token, QStringLiteral("***"));
    return text;
}

void Scrub(std::optional<QString> &text, const QString &token)
{
    if (text)
        text = Scrub(*text, token);
}

// The texts that speak about the request (a server may echo what it was sent). The
// statement's data stays as received: "202" must not turn a period "2024" into "***4".
void ScrubReply(TParseReply &r, const QString &token)
{
    if (r.status != QLatin1String("ok"))
        r.status = Scrub(r.status, token);
    Scrub(r.message, token);
    Scrub(r.code, token);
    r.problem = Scrub(r.problem, token);
}

// https anywhere; plain http only on this machine, where nobody can listen in.
bool SafeForToken(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A token is a header value: printable ASCII without blanks.
bool ValidToken(const QString &token)
{
    for (QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

QByteArray SpreadsheetType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (suffix == QLatin1String("xls"))
        return "application/vnd.ms-excel";
    return "application/octet-stream";
}

} // namespace

EParseServiceError::EParseServiceError(TKind kind, const QString &text)
    : std::runtime_error(text.toStdString()), FKind(kind), FText(text)
{}

QString ReceivedExcerpt(const QString &value)
{
    std::string text = JsonExcerpt(json(value.toStdString()));
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return QString::fromStdString(text);
}

QString ParseFileTooLargeText(const QString &path, qint64 size)
{
    const QLocale ru(QLocale::Russian);
    const auto megabytes = [&ru](qint64 bytes) {
        // whole megabytes without a fraction, others with one decimal rounded up
        const qint64 tenths = (bytes * 10 + 1024 * 1024 - 1) / (1024 * 1024);
        return tenths % 10 == 0 ? ru.toString(tenths / 10) : ru.toString(double(tenths) / 10, 'f', 1);
    };
    return QStringLiteral("Файл «%1» не отправлен сервису разбора документов: его размер %2 МБ, "
                          "а допускается не больше %3 МБ.")
        .arg(QFileInfo(path).fileName(), megabytes(size), megabytes(kMaxParseFileBytes));
}

QString ParseServiceNotConfiguredText()
{
    return QStringLiteral("Адрес сервиса или ключ доступа не заданы в настройках");
}

TParseReply ReadParseReply(const QByteArray &body, int httpStatus, const QString &secret)
{
    const QString outer = std::exchange(tSecret, secret);
    const auto restore = qScopeGuard([&] { tSecret = outer; });
    TParseReply r;
    r.httpStatus = httpStatus;
    json root;
    try {
        root = ParseJsonBounded(std::string_view(body.constData(), std::size_t(body.size())), kReplyLimits);
    } catch (const JsonLimitError &e) {
        r.problem =
            WithHttpStatus(QStringLiteral("Ответ сервиса не принят: ") + QString::fromUtf8(e.what()), httpStatus);
        return r;
    } catch (const json::exception &) {
        // The parser's own text quotes the reply; ours says enough.
        r.problem = WithHttpStatus(QStringLiteral("Ответ сервиса не является JSON"), httpStatus);
        return r;
    }
    if (!root.is_object()) {
        r.problem = WithHttpStatus(QStringLiteral("Ответ сервиса не является объектом JSON"), httpStatus);
        return r;
    }
    // The service's explanation is kept whatever else the reply holds; a message or
    // code of another type (an object of details) explains nothing and is left out.
    for (auto [name, member] : {std::pair{"message", &r.message}, std::pair{"code", &r.code}}) {
        try {
            *member = TextMember(root, name, QString());
            if (*member)
                *member = Bounded(Masked(**member));
        } catch (const TShapeError &) {
            // An object of details explains nothing the user could act on; the rest of
            // the reply still says whether the file was read.
        }
    }
    const auto status = root.find("status");
    if (status == root.end() || !status->is_string()) {
        // An error answer of the web server itself ({"message": "Unauthenticated."}).
        QString text = r.message.value_or(QString());
        if (text.isEmpty())
            text = status == root.end() ? QStringLiteral("В ответе сервиса нет поля status")
                                        : QStringLiteral("Поле status в ответе сервиса имеет неверный тип");
        r.problem = WithHttpStatus(text, httpStatus);
        return r;
    }
    const QString statusText = StringText(*status);
    r.status = statusText == QLatin1String("ok") ? statusText : Bounded(Masked(statusText));
    if (r.status != QLatin1String("ok"))
        return r;
    try {
        const auto data = root.find("data");
        if (data == root.end() || data->is_null())
            throw TShapeError{QStringLiteral("В ответе сервиса нет данных (data)")};
        if (!data->is_object())
            WrongType(QStringLiteral("data"));
        r.data = ReadData(*data);
    } catch (const TShapeError &e) {
        r.problem = WithHttpStatus(e.text, httpStatus);
        r.data.reset();
    }
    return r;
}

QString ParseFailureText(const TParseReply &reply, const QString &start)
{
    if (!reply.problem.isEmpty())
        return reply.problem;
    QString text = start;
    if (reply.message)
        text = *reply.message;
    if (reply.code) {
        if (*reply.code == QLatin1String("unsupported_file"))
            text = QStringLiteral("Файл не поддерживается");
        else
            text = text + QStringLiteral("\r\n") + *reply.code;
    }
    return text;
}

TParseReply ParseDocumentFile(const QString &path, const TParseService &service)
{
    const QString base = service.baseUrl.trimmed();
    const QString token = service.token.trimmed();
    if (base.isEmpty() || token.isEmpty())
        throw EParseServiceError(EParseServiceError::NotConfigured, ParseServiceNotConfiguredText());

    QString address = base;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QUrl url(address + QLatin1String(kParseServicePath), QUrl::StrictMode);
    if (!IsWebAddress(url))
        throw EParseServiceError(
            EParseServiceError::UnsafeAddress,
            Scrub(QStringLiteral("Неверный адрес сервиса разбора документов: %1").arg(base), token));
    if (!SafeForToken(url))
        throw EParseServiceError(EParseServiceError::UnsafeAddress,
                                 QStringLiteral("Ключ доступа передается только по защищенному соединению (https). "
                                                "Адрес сервиса разбора документов в настройках: %1")
                                     .arg(Scrub(url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                             QUrl::RemoveQuery | QUrl::RemoveFragment),
                                                token)));
    if (!ValidToken(token))
        throw EParseServiceError(
            EParseServiceError::NotConfigured,
            QStringLiteral("Ключ доступа к сервису разбора документов в настройках содержит недопустимые символы"));

    QFile file(path);
    const QFileInfo info(path);
    if (info.isFile() && info.size() > kMaxParseFileBytes)
        throw EParseServiceError(EParseServiceError::FileTooLarge, ParseFileTooLargeText(path, info.size()));
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw EParseServiceError(
            EParseServiceError::FileUnreadable,
            Scrub(QStringLiteral("Не удалось прочитать файл %1\r\n%2").arg(path, file.errorString()), token));
    // a file that grew after the look at its size is not read past the limit
    const QByteArray content = file.read(kMaxParseFileBytes + 1);
    if (content.size() > kMaxParseFileBytes)
        throw EParseServiceError(EParseServiceError::FileTooLarge, ParseFileTooLargeText(path, file.size()));
    file.close();

    THttpClient client;
    client.SetConnectTimeout(service.connectTimeoutMs);
    client.SetTotalTimeout(service.totalTimeoutMs);
    // The token goes to the configured server only.
    client.SetSameOriginRedirectsOnly(true);
    const THttpResponse response = client.PostMultipart(
        url, {THttpFormField{QStringLiteral("file"), content, QFileInfo(path).fileName(), SpreadsheetType(path)}},
        {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toLatin1()}},
        // The accruals and payments of a large spreadsheet: more than the client's default.
        32 * 1024 * 1024);
    if (response.damaged)
        throw EParseServiceError(EParseServiceError::DamagedReply,
                                 Scrub(QStringLiteral("Ответ сервиса разбора документов поврежден\r\n") +
                                           ShownServiceText(response.errorText),
                                       token));
    if (!response.transportOk) {
        QString why =
            response.errorText.isEmpty() ? QStringLiteral("Нет ответа") : ShownServiceText(response.errorText);
        if (response.error == QNetworkReply::InsecureRedirectError)
            why = QStringLiteral("Сервис перенаправил запрос на другой сервер; ключ доступа туда не передается");
        throw EParseServiceError(EParseServiceError::Transport,
                                 Scrub(QStringLiteral("Сервис разбора документов недоступен\r\n") + why, token));
    }
    // Read as received; only the texts that may be shown are masked.
    TParseReply reply = ReadParseReply(response.body, response.status, token);
    ScrubReply(reply, token);
    return reply;
}

TParseOutcome TryParseDocumentFile(const QString &path, const TParseService &service)
{
    TParseOutcome o;
    try {
        o.reply = ParseDocumentFile(path, service);
    } catch (const EParseServiceError &e) {
        o.error = e.Text();
        o.errorBox = e.Kind() == EParseServiceError::Transport || e.Kind() == EParseServiceError::FileUnreadable ||
                     e.Kind() == EParseServiceError::FileTooLarge || e.Kind() == EParseServiceError::DamagedReply;
    }
    return o;
}

} // namespace tv
