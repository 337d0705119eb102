/*
 * Turns housing-penalty inputs into JSON request texts, posts them to the calculation service,
 * reads each reply into two totals, and turns the totals into the variables and lines of a
 * document. BuildCalcRequest and BuildFastCalcRequest write their members through the small
 * TJsonText writer and JsonNumber. TPenaltyService::Calculate checks the endpoint, makes its HTTP
 * client on the first call, posts, and hands the status and body to ParseCalcReply, which throws
 * THCError for every refusal. CalculatePremises runs one service over a list of requests and keeps
 * each failure in its outcome instead of stopping.
 */
#include "frames/hcpenalties/HCPenaltiesRequest.h"

#include "core/BoundedJson.h"
#include "net/HttpClient.h"
#include "parseclient/ParseClient.h"

#include <QHostAddress>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace tv::hcpenalties {

namespace {

// Opens the error texts of ParseCalcReply and Calculate that name the service.
const QString kService = QStringLiteral("Сервис расчета пеней");
// A reply holds two totals and a few words: far below these.
const TJsonLimits kReplyLimits{32, 100'000};

// A small writer of JSON text with members in the order they are added.
class TJsonText
{
public:
    // FFirst says whether the next member or element opens its container. Open and Key write a
    // comma only when FFirst is false, and Open sets it so the first member inside gets none. Two
    // objects in one array thus come out as [{...},{...}].
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    // The key goes through Key, so an array that follows another member gets its comma before the
    // key, not before the bracket.
    void BeginArray(const char *key)
    {
        Key(key);
        FOut += '[';
        FFirst = true;
    }
    // Close clears FFirst, so the next sibling after an object or array is preceded by a comma.
    void EndArray() { Close(']'); }
    void Int(const char *key, int v)
    {
        Key(key);
        FOut += std::to_string(v);
    }
    void Bool(const char *key, bool v)
    {
        Key(key);
        FOut += v ? "true" : "false";
    }
    // Amounts are written unquoted as JSON numbers and never pass through Quote.
    void Number(const char *key, Money v)
    {
        Key(key);
        FOut += JsonNumber(v);
    }
    void String(const char *key, const QString &v)
    {
        Key(key);
        Quote(v);
    }
    QByteArray Text() const { return QByteArray::fromStdString(FOut); }

private:
    void Open(char c)
    {
        Comma();
        FOut += c;
        FFirst = true;
    }
    void Close(char c)
    {
        FOut += c;
        FFirst = false;
    }
    void Comma()
    {
        if (!FFirst)
            FOut += ',';
        FFirst = false;
    }
    void Key(const char *key)
    {
        Comma();
        FOut += '"';
        FOut += key;
        FOut += "\":";
    }
    void Quote(const QString &s)
    {
        FOut += '"';
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c == '"' || c == '\\') {
                FOut += '\\';
                FOut += char(c);
            } else if (c < 0x20 || c > 0x7E) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                FOut += buf;
            } else {
                FOut += char(c);
            }
        }
        FOut += '"';
    }

    std::string FOut;
    bool FFirst = true;
};

// Every date of a request passes through tv::DateText, so all of them share one format.
QString Date(const QDate &d)
{
    return tv::DateText(d);
}

// The same date goes under both debt_start and start; the row's share goes under part.
void Debt(TJsonText &j, const QDate &date, Money amount, const QString &part)
{
    j.BeginObject();
    j.String("debt_start", Date(date));
    j.String("start", Date(date));
    j.Number("amount", amount);
    j.String("part", part);
    j.EndObject();
}

// The service's own words, cut to a length a message box can hold.
QString ServiceWords(const nlohmann::json &reply)
{
    // A reply that failed to parse is left as a null JSON value, which is no object, so an HTTP
    // error with an unreadable body gets no words.
    if (!reply.is_object())
        return QString();
    const auto m = reply.find("message");
    if (m == reply.end() || !m->is_string())
        return QString();
    // nothing received may reorder or hide the message around it
    QString text = ShownServiceText(QString::fromStdString(m->get<std::string>())).trimmed();
    // Counted in UTF-16 units: a 301-unit message becomes its first 300 units and an ellipsis.
    constexpr int kMaxWords = 300;
    if (text.size() > kMaxWords)
        text = text.left(kMaxWords) + QStringLiteral("…");
    return text;
}

// A total must be present, not null, readable as money by JsonMoney, and not negative; zero is
// accepted. Each refusal names the key, and the last two also quote an excerpt of the value as
// received.
Money TotalOf(const nlohmann::json &reply, const char *key)
{
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        throw THCError(QStringLiteral("В ответе сервиса расчета пеней нет значения \"%1\".").arg(QLatin1String(key)));
    const std::optional<Money> value = JsonMoney(*it, true);
    if (!value)
        throw THCError(QStringLiteral("Значение \"%1\" в ответе сервиса расчета пеней не является суммой: %2")
                           .arg(QLatin1String(key), ShownServiceText(QString::fromStdString(JsonExcerpt(*it)))));
    if (value->isNegative())
        throw THCError(QStringLiteral("Значение \"%1\" в ответе сервиса расчета пеней отрицательно: %2")
                           .arg(QLatin1String(key), ShownServiceText(QString::fromStdString(JsonExcerpt(*it)))));
    return *value;
}

bool IsLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

// Works on the raw integer count of Money. The sign is taken off, the digits are counted and, past
// 15, rounded half up at the 15th digit. The whole part and the fraction are then split by
// Money::kScale and written digit by digit.
std::string JsonNumber(Money value)
{
    // 15 significant digits at most: larger raw counts are rounded at the 15th digit.
    Int128 raw = value.raw();
    const bool negative = raw < 0;
    if (negative)
        raw = -raw;
    int digits = 0;
    for (Int128 r = raw; r > 0; r /= 10)
        ++digits;
    if (digits > 15) {
        Int128 unit = 1;
        for (int i = 15; i < digits; ++i)
            unit *= 10;
        // With 17 digits, unit is 100: 12345678901234567 becomes (12345678901234567 + 50) / 100 *
        // 100 = 12345678901234600.
        raw = (raw + unit / 2) / unit * unit;
    }
    const Int128 scale = Money::kScale;
    const Int128 whole = raw / scale;
    Int128 frac = raw % scale;
    // The minus is written only for a nonzero value, and a zero whole part is written as 0.
    std::string text = negative && raw != 0 ? "-" : "";
    std::string w;
    for (Int128 r = whole; r > 0; r /= 10)
        w.insert(w.begin(), char('0' + int(r % 10)));
    text += w.empty() ? "0" : w;
    // The fraction is padded on the left to kDecimals digits before trailing zeros are trimmed. So
    // a fraction below a tenth keeps its leading zeros ("0.05", never "0.5"), and a whole amount
    // gets no point at all.
    if (frac != 0) {
        std::string f(Money::kDecimals, '0');
        for (int i = Money::kDecimals - 1; i >= 0; --i, frac /= 10)
            f[i] = char('0' + int(frac % 10));
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        text += '.' + f;
    }
    return text;
}

// Optional members are written only when they apply: exact_date with kRateExactDate, the
// zero-penalty window only when zeroPenalty is on and both its dates are valid, statute_of_limit
// when valid, and custom_rate with kRateCustom.
QByteArray BuildCalcRequest(const TCalcParamsData &p, const QList<TOperationRow> &rows)
{
    TJsonText j;
    j.BeginObject();
    j.Int("type", p.type);
    j.Bool("correct_debt_dates", p.correctDebtDates);
    j.Int("rate", p.rate);
    if (p.rate == kRateExactDate)
        j.String("exact_date", Date(p.exactDate));
    j.Int("method", p.method);
    j.String("stop", Date(p.stop));
    j.Bool("zero_penalty", p.zeroPenalty);
    if (p.zeroPenalty && p.zeroStart.isValid() && p.zeroStop.isValid()) {
        j.String("zero_start", Date(p.zeroStart));
        j.String("zero_stop", Date(p.zeroStop));
    }
    if (p.statuteOfLimit.isValid())
        j.String("statute_of_limit", Date(p.statuteOfLimit));
    j.Bool("special_rate", p.specialRate);
    if (p.rate == kRateCustom)
        j.Number("custom_rate", p.customRate);
    // With no rows, neither array is written; with rows, both are, so a premise with debts only
    // sends an empty payments array. A row with both amounts appears in each array, and rows are
    // sent in date order from a sorted copy.
    if (!rows.isEmpty()) {
        QList<TOperationRow> sorted = rows;
        SortByDate(sorted);
        j.BeginArray("debts");
        for (const TOperationRow &r : sorted)
            if (r.debt)
                Debt(j, r.date, *r.debt, r.part);
        j.EndArray();
        j.BeginArray("payments");
        for (const TOperationRow &r : sorted)
            if (r.pay) {
                j.BeginObject();
                j.String("date", Date(r.date));
                j.String("payment_date", Date(r.date));
                j.Number("amount", *r.pay);
                j.String("part", r.part);
                j.EndObject();
            }
        j.EndArray();
    }
    j.EndObject();
    return j.Text();
}

// Uses fixed parameters rather than the stored ones: exact_date and stop are both today, the one
// debt has part 1, and no payments member is written.
QByteArray BuildFastCalcRequest(Money sum, const QDate &from, const QDate &today)
{
    TJsonText j;
    j.BeginObject();
    j.Int("type", 2);
    j.Bool("correct_debt_dates", true);
    j.Int("rate", 4);
    j.String("exact_date", Date(today));
    j.Int("method", 1);
    j.String("stop", Date(today));
    j.Bool("zero_penalty", false);
    j.BeginArray("debts");
    Debt(j, from, sum, QStringLiteral("1"));
    j.EndArray();
    j.EndObject();
    return j.Text();
}

// The body is parsed first, but a failure is only remembered, because a non-2xx status must be
// reported first. A 500 with an HTML page reads «…ответил ошибкой 500.», not «…не является JSON.».
TCalcTotals ParseCalcReply(int httpStatus, const QByteArray &body)
{
    nlohmann::json reply;
    QString unreadable;
    try {
        reply = ParseJsonBounded(std::string_view(body.constData(), std::size_t(body.size())), kReplyLimits);
    } catch (const JsonLimitError &e) {
        unreadable = QStringLiteral("Ответ сервиса расчета пеней не прочитан: %1").arg(QString::fromUtf8(e.what()));
    } catch (const nlohmann::json::exception &) {
        // the text is no JSON; said below, after the HTTP status
        unreadable = QStringLiteral("Ответ сервиса расчета пеней не является JSON.");
    }
    if (httpStatus < 200 || httpStatus >= 300) {
        QString text = QStringLiteral("%1 ответил ошибкой %2.").arg(kService).arg(httpStatus);
        const QString words = ServiceWords(reply);
        if (!words.isEmpty())
            text += QLatin1Char('\n') + words;
        throw THCError(text);
    }
    if (!unreadable.isEmpty())
        throw THCError(unreadable);
    if (!reply.is_object())
        throw THCError(QStringLiteral("Ответ сервиса расчета пеней имеет неверный формат."));
    // Only a string status other than ok is refused; a missing or non-string status passes on to
    // the totals. The error text prefers the service's message and falls back to an excerpt of the
    // status value.
    const auto status = reply.find("status");
    if (status != reply.end() && status->is_string() && status->get<std::string>() != "ok") {
        const QString words = ServiceWords(reply);
        throw THCError(QStringLiteral("%1 сообщил об ошибке: %2")
                           .arg(kService, words.isEmpty()
                                              ? ShownServiceText(QString::fromStdString(JsonExcerpt(*status)))
                                              : words));
    }
    return {TotalOf(reply, "total_debt_amount"), TotalOf(reply, "total_penalty")};
}

QUrl CalcServiceEndpoint(const QString &baseUrl)
{
    const QString base = baseUrl.trimmed();
    if (base.isEmpty())
        throw THCError(
            QStringLiteral("Адрес сервиса расчета пеней не задан (настройка [Services] PenaltyServiceUrl)."));
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool ok = url.isValid() && !url.host().isEmpty() && url.query().isEmpty() && url.fragment().isEmpty() &&
                    (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopback(url.host())));
    if (!ok)
        throw THCError(QStringLiteral("Адрес сервиса расчета пеней должен начинаться с https:// : %1").arg(base));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl endpoint = url;
    endpoint.setPath(path + QStringLiteral("/api/v1/"));
    return endpoint;
}

TPenaltyService::TPenaltyService(const QString &baseUrl) : FBaseUrl(baseUrl) {}

TPenaltyService::~TPenaltyService() = default;

TCalcTotals TPenaltyService::Calculate(const QByteArray &request)
{
    // The endpoint is checked on each call, before any client exists, so a bad address throws
    // without a connection attempt.
    const QUrl endpoint = CalcServiceEndpoint(FBaseUrl);
    if (!FClient)
        FClient = std::make_unique<THttpClient>();
    // Time-outs are set on every call, so SetTimeouts between calls takes effect on the next one;
    // zero or a negative value falls back to the client's default.
    FClient->SetConnectTimeout(FConnectMs > 0 ? FConnectMs : THttpClient::DefaultConnectTimeoutMs);
    FClient->SetTotalTimeout(FTotalMs > 0 ? FTotalMs : THttpClient::DefaultTotalTimeoutMs);
    // The rows of a long calculation: more than the client's default.
    const THttpResponse r = FClient->Post(endpoint, request, "application/json", {}, 32 * 1024 * 1024);
    // A damaged reply is tested before the transport flag; only a complete exchange reaches
    // ParseCalcReply with its status and body.
    if (r.damaged)
        throw THCError(QStringLiteral("Ответ сервиса расчета пеней поврежден: %1").arg(ShownServiceText(r.errorText)));
    if (!r.transportOk)
        throw THCError(QStringLiteral("%1 недоступен: %2").arg(kService, ShownServiceText(r.errorText)));
    return ParseCalcReply(r.status, r.body);
}

// cancelled() is tested before every request, the first included, and must hold a target; progress
// may be empty. A cancelled Run returns fewer outcomes than requests, which BuildRunDocument
// counts as premises not calculated.
QList<TPremiseOutcome> CalculatePremises(const QString &baseUrl, const QList<QByteArray> &requests,
                                         const std::function<void(qsizetype)> &progress,
                                         const std::function<bool()> &cancelled)
{
    TPenaltyService service(baseUrl);
    QList<TPremiseOutcome> result;
    for (qsizetype i = 0; i < requests.size() && !cancelled(); ++i) {
        if (i > 0 && progress)
            progress(i);
        TPremiseOutcome o;
        try {
            o.totals = service.Calculate(requests[i]);
        } catch (const THCError &e) {
            // Other std::exception texts are taken as UTF-8; either way the loop goes on with the
            // next premise.
            o.failure = e.Message();
        } catch (const std::exception &e) {
            o.failure = QString::fromUtf8(e.what());
        }
        result.push_back(o);
    }
    return result;
}

namespace {

// A line of the document that stands only when its value is not empty.
richtext::TReportDataset Line(const QString &dataset, const QString &field, const QString &value)
{
    richtext::TReportDataset line{dataset, {field}, {}};
    if (!value.trimmed().isEmpty())
        line.addRow({value});
    return line;
}

// Variables come in a fixed order: name, address, debt, penalty, and their sum as Долг. The
// address variable and the address line take separate texts, so the fast document can fill the one
// and leave out the other.
THCDocumentData DocumentData(const QString &name, const QString &address, const QString &shownAddress,
                             const TCalcTotals &t)
{
    const QString boundName = tv::NoBreakText(name);
    return {{{QStringLiteral("ПомещениеИмя"), boundName},
             {QStringLiteral("ПомещениеАдрес"), tv::NoBreakText(address)},
             {QStringLiteral("ЖкуДолг"), tv::MoneyText(t.debt)},
             {QStringLiteral("ЖкуПени"), tv::MoneyText(t.penalty)},
             {QStringLiteral("Долг"), tv::MoneyText(t.debt + t.penalty)}},
            {Line(QStringLiteral("СтрокаПомещение"), QStringLiteral("Имя"), boundName),
             Line(QStringLiteral("СтрокаАдрес"), QStringLiteral("Адрес"), tv::NoBreakText(shownAddress))}};
}

} // namespace

THCDocumentData PremiseDocumentData(const QString &name, const QString &address, const TCalcTotals &t)
{
    return DocumentData(name, address, address, t);
}

THCDocumentData FastDocumentData(const TCalcTotals &t, const QDate &today)
{
    const QString params =
        QStringLiteral(" - тип расчета: ст. 395 ГК РФ\n"
                       " - автоматически корректировать дату начала просрочки с учетом выходных и праздничных дней\n"
                       " - порядок применения ставок рефинансирования: на ") +
        tv::DateText(today) + QStringLiteral("\n") +
        QStringLiteral(" - метод расчета: Применять 1/300 только до 01.01.2016 и редакцию от 01.01.2016 после. ");
    // "-" stands for the address in templates that print it whatever it is
    THCDocumentData d = DocumentData(QStringLiteral("Быстрый расчет"), QStringLiteral("-"), QString(), t);
    // Index 2 puts the parameters right after the name and the address, before the debt.
    d.variables.insert(2, {QStringLiteral("ПараметрыРасчета"), tv::NoBreakText(params)});
    return d;
}

} // namespace tv::hcpenalties
