#include "frames/hcpenalties/HCStatement.h"

namespace tv::hcpenalties {

namespace {

TStatementReader &Reader()
{
    static TStatementReader reader;
    return reader;
}

QString TextOf(const nlohmann::json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).trimmed();
    if (v.is_number())
        return QString::fromStdString(v.dump());
    return QString();
}

QDate DateOf(const QString &t)
{
    for (const char *fmt : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return QDate();
}

THCError Bad(const char *list, int index, const QString &what)
{
    return THCError(QStringLiteral("Выписка, %1 № %2: %3")
                        .arg(QString::fromLatin1(list) == QLatin1String("debts") ? QStringLiteral("начисление")
                                                                                   : QStringLiteral("платеж"))
                        .arg(index + 1)
                        .arg(what));
}

} // namespace

TStatementReader SetStatementReader(TStatementReader reader)
{
    TStatementReader old = std::move(Reader());
    Reader() = std::move(reader);
    return old;
}

nlohmann::json ReadStatement(const QString &path)
{
    if (!Reader())
        throw THCError(QStringLiteral("Сервис разбора документов не подключен."));
    return Reader()(path);
}

QString StatementFailureText(const nlohmann::json &reply)
{
    QString text;
    if (!reply.is_object())
        return text;
    if (reply.contains("message"))
        text = TextOf(reply.at("message"));
    if (reply.contains("code")) {
        const QString code = TextOf(reply.at("code"));
        if (code == QLatin1String("unsupported_file"))
            text = QStringLiteral("Файл не поддерживается");
        else
            text += QStringLiteral("\r\n") + code;
    }
    return text;
}

QList<TOperationRow> StatementRows(const nlohmann::json &reply)
{
    if (!reply.is_object())
        throw THCError(QStringLiteral("Ответ сервиса разбора документов имеет неверный формат."));
    const auto status = reply.find("status");
    if (status == reply.end() || !status->is_string() || status->get<std::string>() != "ok") {
        const QString text = StatementFailureText(reply);
        throw THCError(text.isEmpty() ? QStringLiteral("Сервис разбора документов не смог прочитать файл.") : text);
    }
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        throw THCError(QStringLiteral("В ответе сервиса разбора документов нет данных."));

    QList<TOperationRow> rows;
    auto walk = [&](const char *list, const char *dateKey, bool payments) {
        const auto items = data->find(list);
        if (items == data->end() || items->is_null())
            return;
        if (!items->is_array())
            throw THCError(QStringLiteral("В ответе сервиса разбора документов \"%1\" не является списком.")
                               .arg(QLatin1String(list)));
        int index = 0;
        for (const nlohmann::json &item : *items) {
            const int at = index++;
            if (!item.is_object())
                throw Bad(list, at, QStringLiteral("запись не является объектом"));
            TOperationRow r;
            r.guid = NewGuid();
            r.srvcType = 0;
            if (item.contains(dateKey)) {
                r.date = DateOf(TextOf(item.at(dateKey)));
                if (!r.date.isValid())
                    throw Bad(list, at, QStringLiteral("неверная дата \"%1\"").arg(TextOf(item.at(dateKey))));
            }
            if (item.contains("amount")) {
                const QString t = TextOf(item.at("amount"));
                const std::optional<Money> m = Money::parse(t.toStdString());
                if (!m)
                    throw Bad(list, at, QStringLiteral("неверная сумма \"%1\"").arg(t));
                (payments ? r.pay : r.debt) = *m;
            }
            r.part = payments ? QStringLiteral("1/1") : (item.contains("part") ? TextOf(item.at("part")) : QString());
            const QString why = ValidateRow(r);
            if (!why.isEmpty())
                throw Bad(list, at, why);
            rows.push_back(r);
        }
    };
    walk("debts", "start", false);
    walk("payments", "payment_date", true);
    return rows;
}

} // namespace tv::hcpenalties
