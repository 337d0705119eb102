/*
 * Runs the frame's two web look-ups and turns every outcome into a TLookupState with an error text
 * where one applies. For the key rate it moves a weekend day back to Friday, GETs the rate page
 * for that one day, rejects a page whose table holds a date that cannot exist, and reads the
 * single rate cell in that day's row. For the courts it POSTs the address as hand-escaped ASCII
 * JSON and keeps the first suggestion of an "ok" reply. Send caps the client's time-outs only for
 * the length of one request. The TLookupSetup overloads build a client of their own for each call,
 * and LookupCourts asks the three addresses in order.
 */
#include "frames/dailyfine/DailyFineLookups.h"

#include "core/BoundedJson.h"
#include "net/HttpClient.h"
#include "net/ServiceText.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrl>

namespace tv::dailyfine {

namespace {

THttpResponse Send(THttpClient &client, const std::function<THttpResponse()> &request)
{
    // The look-ups' limits, or the client's own when they are shorter.
    const int connect = client.ConnectTimeout();
    const int total = client.TotalTimeout();
    // Keeps the client's own limit only when it is set and shorter than the look-up cap. Example
    // with a total of 20000 gives 15000, 8000 stays 8000, and 0 (no limit) becomes 15000.
    auto limit = [](int own, int most) { return own > 0 && own < most ? own : most; };
    client.SetConnectTimeout(limit(connect, LookupConnectTimeoutMs));
    client.SetTotalTimeout(limit(total, LookupTotalTimeoutMs));
    THttpResponse r = request();
    // Both limits are put back after the request, so a client the caller goes on using keeps its
    // own settings.
    client.SetConnectTimeout(connect);
    client.SetTotalTimeout(total);
    return r;
}

QString FailureText(const THttpResponse &r)
{
    // When the transport itself failed, the client's error text is shown, or a fixed text when it
    // has none. Otherwise the server did answer, and its status code is quoted.
    if (!r.transportOk)
        return r.errorText.isEmpty() ? QStringLiteral("Нет ответа сервера") : tv::ShownServiceText(r.errorText);
    return QStringLiteral("Сервер ответил кодом %1").arg(r.status);
}

QString TrimmedBase(const QString &baseUrl)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// A text of the reply as the court texts take it: cleaned as every received text is,
// on one line (a line break would move the address into the name).
QString Text(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    // simplified() turns line breaks and runs of whitespace into single spaces.
    return tv::ShownServiceText(QString::fromStdString(it->get<std::string>())).simplified();
}

// Where the cell with the day ends on the page; -1 when the page has no such cell.
qsizetype DayCellEnd(const QString &page, const QDate &day)
{
    // The day cell must match exactly, with no spaces inside the tags. The returned index points
    // just past "</td>", where the search for the rate begins.
    const QString cell = QStringLiteral("<td>%1</td>").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    const qsizetype at = page.indexOf(cell);
    return at < 0 ? -1 : at + cell.size();
}

// The dates of the page's table cells that name no day of the calendar ("31.02.2024").
QString ImpossibleDate(const QString &page)
{
    // "d.M.yyyy" accepts one or two digits. Only the first impossible date is returned, for
    // example "31.02.2024".
    static const QRegularExpression cell(QStringLiteral("<td>\\s*(\\d{1,2}\\.\\d{1,2}\\.\\d{4})\\s*</td>"));
    for (auto it = cell.globalMatch(page); it.hasNext();) {
        const QString text = it.next().captured(1);
        if (!QDate::fromString(text, QStringLiteral("d.M.yyyy")).isValid())
            return text;
    }
    return QString();
}

} // namespace

QDate KeyRateQueryDate(const QDate &actual)
{
    // QDate::dayOfWeek gives 0 for an invalid date, so an invalid date falls through and comes
    // back unchanged.
    switch (actual.dayOfWeek()) {
    case Qt::Saturday: return actual.addDays(-1);
    case Qt::Sunday: return actual.addDays(-2);
    default: return actual;
    }
}

QString KeyRateQuery(const QDate &day)
{
    const QString d = day.toString(QStringLiteral("dd.MM.yyyy"));
    // The same %1 fills both From and To, so the page covers that one day only.
    return QStringLiteral("/hd_base/keyrate/?UniDbQuery.Posted=True&UniDbQuery.From=%1&UniDbQuery.To=%1").arg(d);
}

std::optional<Money> ParseKeyRatePage(const QString &page, const QDate &day)
{
    const qsizetype from = DayCellEnd(page, day);
    if (from < 0)
        return std::nullopt;
    // the day's own row: a page lists other days after it, each with its own rate
    static const QRegularExpression rowEnd(
        QStringLiteral("</tr\\s*>|<tr[\\s>]|<td>\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*</td>"),
        QRegularExpression::CaseInsensitiveOption);
    // The row ends at the first closing tr, opening tr or next date cell after the day cell. When
    // none follows, mid with -1 takes the rest of the page.
    const QRegularExpressionMatch end = rowEnd.match(page, from);
    const QString row = page.mid(from, end.hasMatch() ? end.capturedStart() - from : -1);
    static const QRegularExpression rateCell(QStringLiteral("<td>(\\d+[,.]\\d+)</td>"));
    QStringList rates;
    for (auto it = rateCell.globalMatch(row); it.hasNext();)
        rates << it.next().captured(1);
    // Zero cells or two cells both give nullopt, so an ambiguous row never yields a rate.
    if (rates.size() != 1)
        return std::nullopt;
    return Money::parse(rates.constFirst().toStdString());
}

TKeyRateResult FetchKeyRate(THttpClient &client, const QString &baseUrl, const QDate &actual,
                            const TInternetCheck &online)
{
    TKeyRateResult result;
    // The day is set before the validity check, so every result names the day it asked for.
    result.day = KeyRateQueryDate(actual);
    if (!actual.isValid()) {
        result.state = TLookupState::NoDate;
        return result;
    }
    const QString base = TrimmedBase(baseUrl);
    // An empty base leaves the default state NotConfigured, and nothing is sent.
    if (base.isEmpty())
        return result;
    // An empty check function skips the check, and the request goes out anyway.
    if (online && !online()) {
        result.state = TLookupState::NoInternet;
        return result;
    }
    const QUrl url(base + KeyRateQuery(result.day));
    const THttpResponse r = Send(client, [&] { return client.Get(url); });
    if (!r.Succeeded()) {
        result.state = TLookupState::Failed;
        result.error = FailureText(r);
        return result;
    }
    QString page = QString::fromUtf8(r.body);
    page.remove(QChar(0));
    // a table with a day that cannot be is no table of rates to trust
    if (const QString impossible = ImpossibleDate(page); !impossible.isEmpty()) {
        result.state = TLookupState::Failed;
        result.error = QStringLiteral("страница ставок содержит невозможную дату «%1»").arg(impossible.left(20));
        return result;
    }
    const std::optional<Money> rate = ParseKeyRatePage(page, result.day);
    // With the day cell present but no single rate, the page is Failed. Without the day cell, the
    // page answered but has no rate for that day, which is NotFound.
    if (!rate && DayCellEnd(page, result.day) >= 0) {
        // the day is there, but not one rate in its row: a page that does not read
        result.state = TLookupState::Failed;
        result.error = QStringLiteral("страница ставок не читается: в строке за %1 нет одной ставки")
                           .arg(result.day.toString(QStringLiteral("dd.MM.yyyy")));
        return result;
    }
    if (!rate) {
        result.state = TLookupState::NotFound;
        return result;
    }
    result.state = TLookupState::Done;
    result.rate = *rate;
    return result;
}

QByteArray CourtRequestBody(const QString &address)
{
    QByteArray out = "{\"address\":\"";
    for (const QChar c : address) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u < 32 || u > 127) {
            // UTF-16 units: characters outside the basic plane come as surrogate pairs
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += char(u);
        }
    }
    out += "\"}";
    return out;
}

TCourtResult ParseCourtReply(const QByteArray &body)
{
    TCourtResult result;
    // Starting at NotFound makes every early return below mean "no court found".
    result.state = TLookupState::NotFound;
    nlohmann::json reply;
    try {
        reply = tv::ParseJsonBounded(std::string_view(body.constData(), size_t(body.size())));
    } catch (const std::exception &) {
        return result; // not a reply of the service: no court found
    }
    if (!reply.is_object())
        return result;
    const auto status = reply.find("status");
    if (status == reply.end() || !status->is_string() || status->get<std::string>() != "ok")
        return result;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array() || data->empty() || !data->front().is_object())
        return result;
    const nlohmann::json &first = data->front();
    result.court.title = Text(first, "name");
    result.court.address = Text(first, "address");
    const auto parent = first.find("parent");
    if (parent != first.end() && parent->is_object()) {
        result.court.parentTitle = Text(*parent, "name");
        result.court.parentAddress = Text(*parent, "address");
    }
    // A first suggestion whose four texts are all empty stays NotFound.
    if (!result.court.IsEmpty())
        result.state = TLookupState::Done;
    return result;
}

TCourtResult LookupCourt(THttpClient &client, const QString &baseUrl, const QString &address,
                         const TInternetCheck &online)
{
    TCourtResult result;
    const QString base = TrimmedBase(baseUrl);
    if (base.isEmpty())
        return result;
    if (online && !online()) {
        result.state = TLookupState::NoInternet;
        return result;
    }
    const QUrl url(base + QStringLiteral("/api/v1/suggest"));
    // Headers of this request only: nothing stays on the shared client.
    const THttpHeaders headers = {{"Accept", "application/json"}, {"Accept-Charset", "UTF-8"}};
    const QByteArray body = CourtRequestBody(address);
    const THttpResponse r =
        Send(client, [&] { return client.Post(url, body, "application/json; charset=utf-8", headers); });
    if (!r.Succeeded()) {
        result.state = TLookupState::Failed;
        result.error = FailureText(r);
        return result;
    }
    return ParseCourtReply(r.body);
}

QList<TCourtResult> LookupCourts(const TLookupSetup &setup, const std::array<QString, 3> &addresses,
                                 const TInternetCheck &online)
{
    THttpClient client;
    client.SetConnectTimeout(setup.connectTimeout);
    client.SetTotalTimeout(setup.totalTimeout);
    QList<TCourtResult> results;
    for (const QString &address : addresses) {
        TCourtResult r;
        // An empty address counts as NotFound without any request. A NoInternet, NotConfigured or
        // Failed result ends the loop, so the list can hold fewer than three results.
        if (address.isEmpty())
            r.state = TLookupState::NotFound;
        else
            r = LookupCourt(client, setup.base, address, online);
        results << r;
        if (r.state != TLookupState::Done && r.state != TLookupState::NotFound)
            break;
    }
    return results;
}

TKeyRateResult FetchKeyRate(const TLookupSetup &setup, const QDate &actual, const TInternetCheck &online)
{
    THttpClient client;
    client.SetConnectTimeout(setup.connectTimeout);
    client.SetTotalTimeout(setup.totalTimeout);
    return FetchKeyRate(client, setup.base, actual, online);
}

Money MagistrateLimit(int lawStatus)
{
    // Status 0 is a legal entity, with the 50 000 limit. Any other value gets the natural person's
    // 100 000.
    return lawStatus == 0 ? MagistrateLimitLegalEntity : MagistrateLimitNaturalPerson;
}

QString GetCourtTitle(const TCourtData &court, Money fine, int lawStatus)
{
    // A fine equal to the limit stays with the magistrate. For a natural person, 100 000.00 gives
    // title, and 100 000.01 gives parentTitle.
    return fine <= MagistrateLimit(lawStatus) ? court.title : court.parentTitle;
}

QString GetCourtAddress(const TCourtData &court, Money fine, int lawStatus)
{
    return fine <= MagistrateLimit(lawStatus) ? court.address : court.parentAddress;
}

} // namespace tv::dailyfine
