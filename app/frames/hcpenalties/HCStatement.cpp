/*
 * Turns a reply of the document-parse service into rows of one premise, and words the notice about
 * a statement's opening balance. StatementRows refuses a failed reply, then a reply whose debts or
 * payments exceed the per-premise row limit, and only then builds rows: all debts first, then all
 * payments, each checked by ValidateRow as it is made. The first failing element throws, so a
 * caller gets either every row or none. StartBalanceNotice only reads the reply and never throws
 * for a missing part.
 */
#include "frames/hcpenalties/HCStatement.h"

namespace tv::hcpenalties {

namespace {

// Elements are numbered from 1 in the message, so index 0 is reported as "№ 1"; the word names the
// list the element came from.
THCError Bad(bool payment, std::size_t index, const QString &what)
{
    return THCError(QStringLiteral("Выписка, %1 № %2: %3")
                        .arg(payment ? QStringLiteral("платеж") : QStringLiteral("начисление"))
                        .arg(index + 1)
                        .arg(what));
}

TOperationRow NewRow()
{
    TOperationRow r;
    r.guid = NewGuid();
    r.srvcType = 0;
    return r;
}

} // namespace

QList<TOperationRow> StatementRows(const TParseReply &reply)
{
    // A failed reply whose text is blank still gets a message, so the thrown error is never empty.
    if (!reply.Ok()) {
        const QString text = ParseFailureText(reply);
        throw THCError(text.trimmed().isEmpty() ? QStringLiteral("Сервис разбора документов не смог прочитать файл.")
                                                : text);
    }
    // no more than one premise may hold
    for (const auto &[count, what] : {std::pair{reply.data->debts.size(), QStringLiteral("начислений")},
                                      std::pair{reply.data->payments.size(), QStringLiteral("платежей")}})
        if (qsizetype(count) > kMaxPremiseRows)
            throw THCError(QStringLiteral("В выписке %1 %2, а в одном помещении допускается не больше %3.")
                               .arg(CountText(qsizetype(count)), what, CountText(kMaxPremiseRows)));
    QList<TOperationRow> rows;
    for (std::size_t i = 0; i < reply.data->debts.size(); ++i) {
        const TParseDebt &d = reply.data->debts[i];
        TOperationRow r = NewRow();
        // A debt without a start date gets an invalid date and is left to ValidateRow to refuse.
        r.date = d.start.value_or(QDate());
        r.debt = d.amount;
        // a statement writes the whole share as «1»
        r.part = d.part == QLatin1String("1") ? QStringLiteral("1/1") : d.part;
        const QString why = ValidateRow(r);
        if (!why.isEmpty())
            throw Bad(false, i, why);
        rows.push_back(r);
    }
    for (std::size_t i = 0; i < reply.data->payments.size(); ++i) {
        const TParsePayment &p = reply.data->payments[i];
        TOperationRow r = NewRow();
        r.date = p.paymentDate.value_or(QDate());
        r.pay = p.amount;
        r.part = QStringLiteral("1/1");
        const QString why = ValidateRow(r);
        if (!why.isEmpty())
            throw Bad(true, i, why);
        rows.push_back(r);
    }
    return rows;
}

QString StartBalanceNotice(const TParseReply &reply)
{
    if (!reply.data || !reply.data->startBalance)
        return QString();
    QString amount;
    // A balance given as money wins; a zero amount means there is nothing to report.
    if (const std::optional<Money> m = reply.data->startBalanceAmount) {
        if (m->isZero())
            return QString();
        amount = MoneyText(*m);
    } else {
        // Without a money value, the received text is shown instead; a blank one gives no notice.
        amount = ReceivedExcerpt(*reply.data->startBalance);
        if (amount.trimmed().isEmpty())
            return QString();
    }
    return QStringLiteral("Начальный баланс выписки (%1) не импортирован: в таблицу вошли только начисления и "
                          "платежи.")
        .arg(amount);
}

} // namespace tv::hcpenalties
