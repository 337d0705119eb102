/*
 * Turns the plain TRashodInputs values into the calculator's three lists, checks them first, and
 * renders the calculator's TFinalDistribution as Russian text. ValidateInputs walks participants,
 * then expenses, then assessments. It builds ID-to-row maps that each later table is checked
 * against, and ends with a check that a side with recoverable expenses has someone on the other
 * side to pay them. It returns only the first problem it finds. CalculateInputs runs that
 * validation before it dereferences the parsed share, then converts the rows with the Calc*
 * functions and calls the calculator. DistributionText uses ShareUsed and ShareText for its first
 * line, and it adds a set-off section only when two participants pay each other.
 */
#include "frames/rashod/RashodInputs.h"

#include "services/PlainTextReport.h"
#include "services/Texts.h"

#include <QHash>
#include <QSet>

namespace tv::rashod {

namespace {

// True when some lookup row carries the key; a linear scan, since the lookups used here hold three
// or four rows.
bool HasKey(const QList<TLookupItem> &items, int key)
{
    for (const TLookupItem &i : items)
        if (i.Key == key)
            return true;
    return false;
}

// Only accepted and reduced assessments carry an accepted amount into the figures; not-reviewed
// and rejected ones are skipped by both the amount checks and the side check below.
bool Counts(int status)
{
    return status == asAccepted || status == asReduced;
}

} // namespace

// Built once on the first call and returned by reference, so callers may keep the reference; the
// names are what the grids show for each role key.
const QList<TLookupItem> &RoleLookup()
{
    static const QList<TLookupItem> items = {
        {prPlaintiff, QStringLiteral("Истец")},
        {prDefendant, QStringLiteral("Ответчик")},
        {prOther, QStringLiteral("Другое")},
    };
    return items;
}

const QList<TLookupItem> &StatusLookup()
{
    static const QList<TLookupItem> items = {
        {asNotReviewed, QStringLiteral("Не рассмотрен")},
        {asAccepted, QStringLiteral("Принят")},
        {asReduced, QStringLiteral("Уменьшен")},
        {asRejected, QStringLiteral("Отклонен")},
    };
    return items;
}

// DistributionText indexes this list by the TCaseResult ordinal, so the order here has to follow
// the enum.
QStringList CaseResultNames()
{
    return {QStringLiteral("Иск удовлетворен полностью"),
            QStringLiteral("Иск удовлетворен частично"),
            QStringLiteral("В иске отказано"),
            QStringLiteral("Мировое соглашение"),
            QStringLiteral("Истец отказался от иска"),
            QStringLiteral("Производство прекращено")};
}

// The share is read with kTypedShareDecimals places under the label "Доля иска", so the reader's
// problem messages name it by that label.
tv::TTypedField SatisfiedProportionField()
{
    return {QStringLiteral("Доля иска"), kTypedShareDecimals};
}

// Uses the same reader and field as ValidateInputs, so a share text is judged the same way in both
// places.
std::optional<Ratio> ParseSatisfiedProportion(const QString &text)
{
    return tv::ReadTypedShare(text, SatisfiedProportionField()).value;
}

// The checks run in table order and each one returns at once, so only the first problem is
// reported. The Row of the result is the zero-based table row, or -1 for the decision fields and
// for the closing side check.
std::optional<TInputError> ValidateInputs(const TRashodInputs &in)
{
    const auto error = [](TInputField field, int row, const QString &message) {
        return std::optional<TInputError>(TInputError{field, row, message});
    };
    // Prefixes a message with the table and the one-based row the user sees: row 0 of "Участники"
    // gives "Участники, строка 1: ".
    const auto rowText = [](const char *table, int row) {
        return QStringLiteral("%1, строка %2: ").arg(QString::fromUtf8(table)).arg(row + 1);
    };

    // The result arrives as a plain int, so it must lie in the enum's range from full satisfaction
    // to discontinuation.
    if (in.CaseResult < crFullSatisfaction || in.CaseResult > crDiscontinuation)
        return error(TInputField::CaseResult, -1,
                     QStringLiteral("Выберите результат дела из списка «Результат дела»."));
    // The share is read and checked even for outcomes that ignore it, so an unreadable share is
    // refused whatever the result.
    const tv::TTypedRead<Ratio> typedShare = tv::ReadTypedShare(in.SatisfiedProportion, SatisfiedProportionField());
    if (!typedShare.ok())
        return error(TInputField::SatisfiedProportion, -1, typedShare.problem);
    // Reached only after ok() succeeded; the partial-satisfaction check below dereferences it.
    const std::optional<Ratio> &share = typedShare.value;
    // nothing satisfied is no partial satisfaction
    if (in.CaseResult == crPartialSatisfaction && share->num == 0)
        return error(TInputField::SatisfiedProportion, -1,
                     QStringLiteral("При частичном удовлетворении иска доля иска должна быть больше 0, например 0,5; "
                                    "если в иске отказано, выберите «В иске отказано»."));

    // Maps each participant ID to its row. Later checks resolve expense bearers through this map.
    // A repeated ID is refused with the row of its first occurrence, e.g. "уже указан в строке 1"
    // when the first one sits in row 0.
    QHash<QString, int> participantRow;
    for (int i = 0; i < in.Participants.size(); ++i) {
        const TParticipantRow &p = in.Participants[i];
        // the result names every participant: a nameless one would print an empty line
        if (p.Name.trimmed().isEmpty())
            return error(TInputField::Participants, i,
                         rowText("Участники", i) + QStringLiteral("укажите имя участника (столбец «Имя»)."));
        if (!HasKey(RoleLookup(), p.Role))
            return error(TInputField::Participants, i,
                         rowText("Участники", i) + QStringLiteral("укажите роль участника (столбец «Роль»)."));
        if (participantRow.contains(p.ID))
            return error(TInputField::Participants, i,
                         rowText("Участники", i) +
                             QStringLiteral("участник с тем же идентификатором уже указан в строке %1.")
                                 .arg(participantRow.value(p.ID) + 1));
        participantRow.insert(p.ID, i);
    }

    // Maps expense IDs to their rows so that assessments can find the expense they judge and
    // compare their amounts with it.
    QHash<QString, int> expenseRow;
    for (int i = 0; i < in.Expenses.size(); ++i) {
        const TExpenseRow &e = in.Expenses[i];
        // an expense nobody bore would count for nobody
        if (!participantRow.contains(e.IncurredBy))
            return error(TInputField::Expenses, i,
                         rowText("Расходы", i) +
                             QStringLiteral("укажите участника, который понес расход (столбец «Понес участник»)."));
        // An amount must be positive and in whole kopecks. Zero is refused separately, with a
        // message asking for the sum rather than calling it negative.
        if (e.Amount.isNegative())
            return error(TInputField::Expenses, i,
                         rowText("Расходы", i) +
                             QStringLiteral("сумма не может быть отрицательной (столбец «Сумма»)."));
        if (e.Amount.isZero())
            return error(TInputField::Expenses, i,
                         rowText("Расходы", i) + QStringLiteral("укажите сумму расхода (столбец «Сумма»)."));
        if (!e.Amount.isWholeKopecks())
            return error(TInputField::Expenses, i,
                         rowText("Расходы", i) +
                             QStringLiteral("сумма указывается в рублях и копейках (столбец «Сумма»)."));
        expenseRow.insert(e.ID, i);
    }

    // Maps each assessed expense ID to its assessment row, so a second assessment of the same
    // expense is refused with the row number of the first.
    QHash<QString, int> assessedIn;
    for (int i = 0; i < in.Assessments.size(); ++i) {
        const TAssessmentRow &a = in.Assessments[i];
        if (!expenseRow.contains(a.ExpenseId))
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) + QStringLiteral("выберите оцениваемый расход (столбец «ID расхода»)."));
        if (!HasKey(StatusLookup(), a.Status))
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) + QStringLiteral("укажите статус оценки (столбец «Статус»)."));
        // a second assessment of one expense would count it twice
        if (assessedIn.contains(a.ExpenseId))
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) +
                             QStringLiteral("этот расход уже оценен в строке %1 (столбец «ID расхода»).")
                                 .arg(assessedIn.value(a.ExpenseId) + 1));
        assessedIn.insert(a.ExpenseId, i);
        // The expense and status of every row are checked whatever the status; the amount rules
        // below apply only when the status counts, so a rejected row may keep any amount.
        if (!Counts(a.Status))
            continue;
        if (a.AcceptedAmount.isNegative())
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) +
                             QStringLiteral("принятая сумма не может быть отрицательной (столбец «Принято»)."));
        // an expense the court accepted nothing of is a rejected one
        if (a.AcceptedAmount.isZero())
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) + QStringLiteral("укажите принятую сумму или выберите статус «Отклонен» "
                                                               "(столбец «Принято»)."));
        if (!a.AcceptedAmount.isWholeKopecks())
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) +
                             QStringLiteral("принятая сумма указывается в рублях и копейках (столбец «Принято»)."));
        // The accepted amount may not exceed the expense it assesses: 1000 accepted of a 900
        // expense is refused, while 900 of 900 passes.
        if (a.AcceptedAmount > in.Expenses[expenseRow.value(a.ExpenseId)].Amount)
            return error(TInputField::Assessments, i,
                         rowText("Оценки", i) +
                             QStringLiteral("принятая сумма больше суммы расхода (столбец «Принято»)."));
    }

    // A side's accepted expenses with nobody on the other side to pay them.
    Ratio won{1, 1};
    // won is the share of the claim the plaintiff won: 1 for full satisfaction, the typed share
    // for partial, 0 for rejection and withdrawal. After a settlement or a discontinued case,
    // expenses stay with their bearers, so nothing more needs checking.
    switch (in.CaseResult) {
    case crFullSatisfaction: break;
    case crPartialSatisfaction: won = *share; break;
    case crRejection:
    case crWithdrawal: won = {0, 1}; break;
    default: return std::nullopt; // each bears its own
    }
    // The role value indexes these two-element arrays, so only the plaintiff and defendant roles
    // are used as indices.
    bool sides[2] = {false, false};    // someone is plaintiff / defendant
    bool recovers[2] = {false, false}; // a side has accepted expenses to recover
    for (const TParticipantRow &p : in.Participants)
        if (p.Role == prPlaintiff || p.Role == prDefendant)
            sides[p.Role] = true;
    for (const TAssessmentRow &a : in.Assessments) {
        if (!Counts(a.Status) || a.AcceptedAmount.isZero())
            continue;
        // These lookups all succeed because the loops above already refused unknown expense IDs
        // and unknown bearers.
        const int bearer = participantRow.value(in.Expenses[expenseRow.value(a.ExpenseId)].IncurredBy);
        const int role = in.Participants[bearer].Role;
        if (role == prPlaintiff || role == prDefendant)
            recovers[role] = true;
    }
    // The plaintiff recovers only when it won something (won above 0), and then a defendant must
    // exist to pay. The defendant recovers only when the plaintiff lost something (won below 1),
    // and then a plaintiff must exist. With a share of 0,5 both checks apply; with full
    // satisfaction only this first one does.
    if (recovers[prPlaintiff] && won.num > 0 && !sides[prDefendant])
        return error(TInputField::Participants, -1,
                     QStringLiteral("Участники: нет ни одного ответчика, с которого взыскать расходы истца "
                                    "(столбец «Роль»)."));
    if (recovers[prDefendant] && won.num < won.den && !sides[prPlaintiff])
        return error(TInputField::Participants, -1,
                     QStringLiteral("Участники: нет ни одного истца, с которого взыскать расходы ответчика "
                                    "(столбец «Роль»)."));
    return std::nullopt;
}

// One calculator item per row, in the same order. The casts of role and status do not check the
// keys; CalculateInputs validates before it calls these.
QList<TParticipant> CalcParticipants(const TRashodInputs &inputs)
{
    QList<TParticipant> out;
    for (const TParticipantRow &r : inputs.Participants)
        out.append({r.ID, r.Name, TParticipantRole(r.Role)});
    return out;
}

QList<TExpense> CalcExpenses(const TRashodInputs &inputs)
{
    QList<TExpense> out;
    for (const TExpenseRow &r : inputs.Expenses)
        out.append({r.ID, r.IncurredBy, r.Amount});
    return out;
}

QList<TExpenseAssessment> CalcAssessments(const TRashodInputs &inputs)
{
    QList<TExpenseAssessment> out;
    for (const TAssessmentRow &r : inputs.Assessments)
        out.append({r.ExpenseId, TAssessmentStatus(r.Status), r.AcceptedAmount});
    return out;
}

// Validates first and turns any error into tv::CalcError carrying the Russian message. After that
// the share text is known to parse, which the dereference below depends on.
TFinalDistribution CalculateInputs(const TRashodInputs &inputs)
{
    if (const std::optional<TInputError> e = ValidateInputs(inputs))
        throw tv::CalcError(e->Message.toStdString());
    TFinalCourtDecision decision;
    decision.CaseResult = TCaseResult(inputs.CaseResult);
    decision.SatisfiedClaimsProportion = *ParseSatisfiedProportion(inputs.SatisfiedProportion);
    return TRaschodCalculator::CalculateDistribution(CalcParticipants(inputs), CalcExpenses(inputs),
                                                     CalcAssessments(inputs), decision);
}

// Mirrors the won switch in ValidateInputs, so the report states the same share the side check
// assumed.
std::optional<Ratio> ShareUsed(TCaseResult caseResult, Ratio share)
{
    switch (caseResult) {
    case crFullSatisfaction: return Ratio{1, 1};
    case crPartialSatisfaction: return share;
    case crRejection:
    case crWithdrawal: return Ratio{0, 1};
    default: return std::nullopt;
    }
}

// Writes the share by long division: the integer part, then up to 18 decimal digits. 1/2 gives
// "0", then 10/2 = 5 with nothing left, so "0,5". 3/1 gives "3". 1/3 still has a remainder after
// 18 digits and falls back to "1/3".
QString ShareText(Ratio share)
{
    // every decimal of the share the figures used, nothing rounded away
    if (share.den <= 0 || share.num < 0)
        return QStringLiteral("%1/%2").arg(share.num).arg(share.den);
    QString text = QString::number(share.num / share.den);
    Int128 rest = share.num % share.den;
    QString frac;
    for (int i = 0; rest != 0 && i < 18; ++i) {
        rest *= 10;
        frac += QChar(u'0' + int(rest / share.den));
        rest %= share.den;
    }
    // a share that is no decimal fraction (never one typed) is written as a fraction
    if (rest != 0)
        return QStringLiteral("%1/%2").arg(share.num).arg(share.den);
    return frac.isEmpty() ? text : text + QLatin1Char(',') + frac;
}

// Builds the report through TPlainTextReport: the outcome and share, the per-participant totals,
// every payment, a set-off section when it is needed, and the legal notes for a settlement and a
// withdrawal.
QString DistributionText(const TFinalDistribution &d, TCaseResult caseResult, Ratio share)
{
    // a participant without a name is called by its place in the list, as new rows are
    QHash<QString, QString> names;
    // Names are keyed by participant ID; an unnamed participant gets its one-based position, so an
    // unnamed third row prints "Участник №3".
    for (qsizetype i = 0; i < d.Distributions.size(); ++i) {
        const TParticipantDistribution &p = d.Distributions[i];
        names.insert(p.ParticipantId, p.ParticipantName.trimmed().isEmpty() ? QStringLiteral("Участник №%1").arg(i + 1)
                                                                            : p.ParticipantName);
    }
    // An ID that no distribution row carries is printed as the ID itself.
    const auto name = [&](const QString &id) { return names.value(id, id); };
    const auto payment = [&](const QString &from, const QString &to, Money amount) {
        return QStringLiteral("%1 → %2: %3").arg(name(from), name(to), MoneyText(amount));
    };

    TPlainTextReport report;
    const QStringList results = CaseResultNames();
    // An out-of-range result prints "не указан" instead of indexing past the list.
    const QString result =
        caseResult >= 0 && caseResult < results.size() ? results[caseResult] : QStringLiteral("не указан");
    const std::optional<Ratio> used = ShareUsed(caseResult, share);
    report.Line(QStringLiteral("Результат дела: %1, %2.")
                    .arg(result, used ? QStringLiteral("доля иска ") + ShareText(*used)
                                      : QStringLiteral("доля иска не применяется")));
    report.Line();
    report.Line(QStringLiteral("Итоговые суммы по участникам:"));
    for (const TParticipantDistribution &p : d.Distributions)
        report.Line(QStringLiteral("Участник: %1, Получить: %2, Заплатить: %3, Итог: %4")
                        .arg(name(p.ParticipantId), MoneyText(p.ShouldReceive), MoneyText(p.ShouldPay),
                             MoneyText(p.NetAmount)));

    report.Heading(QStringLiteral("Персонифицированные платежи:"));
    // When there are no payments, the section says so instead of staying empty.
    if (d.PersonalizedPayments.isEmpty())
        report.Line(QStringLiteral("Платежей нет."));
    for (const TPersonalizedPayment &p : d.PersonalizedPayments)
        report.Line(payment(p.FromParticipantId, p.ToParticipantId, p.Amount));

    // Each payment is keyed "from\nto". When a payment's reverse key is also present, two
    // participants pay each other, and only then is the set-off section printed.
    QSet<QString> paid;
    bool counter = false; // two participants owe each other
    for (const TPersonalizedPayment &p : d.PersonalizedPayments)
        paid.insert(p.FromParticipantId + QLatin1Char('\n') + p.ToParticipantId);
    for (const TPersonalizedPayment &p : d.PersonalizedPayments)
        counter = counter || paid.contains(p.ToParticipantId + QLatin1Char('\n') + p.FromParticipantId);
    if (counter) {
        // What each one pays or receives once the payments between the same two
        // participants are set off, and the payments that settle it: every pair's difference.
        report.Heading(QStringLiteral("После зачета встречных платежей:"));
        for (const TParticipantDistribution &p : d.Distributions) {
            // The net comes from the payments alone: what the participant receives minus what it
            // pays. Receiving 100 and paying 30 prints "получить 70"; a zero net prints the
            // nothing-to-pay line.
            Money net;
            for (const TPersonalizedPayment &pay : d.PersonalizedPayments) {
                if (pay.ToParticipantId == p.ParticipantId)
                    net += pay.Amount;
                if (pay.FromParticipantId == p.ParticipantId)
                    net -= pay.Amount;
            }
            if (net.isZero())
                report.Line(QStringLiteral("%1: ничего не платит и не получает").arg(name(p.ParticipantId)));
            else
                report.Line(QStringLiteral("%1: %2 %3")
                                .arg(name(p.ParticipantId),
                                     net.isNegative() ? QStringLiteral("заплатить") : QStringLiteral("получить"),
                                     MoneyText(net.abs())));
        }
        // Sums the payments per direction and records each unordered pair once, in the order of
        // its first payment in either direction.
        QList<QPair<QString, QString>> pairs; // in the order of their first payment
        QHash<QString, Money> owed;           // "from\nto": what from owes to
        const auto key = [](const QString &from, const QString &to) { return from + QLatin1Char('\n') + to; };
        for (const TPersonalizedPayment &p : d.PersonalizedPayments) {
            if (!owed.contains(key(p.FromParticipantId, p.ToParticipantId)) &&
                !owed.contains(key(p.ToParticipantId, p.FromParticipantId)))
                pairs.append({p.FromParticipantId, p.ToParticipantId});
            owed[key(p.FromParticipantId, p.ToParticipantId)] += p.Amount;
        }
        report.Heading(QStringLiteral("Платежи после зачета:"));
        for (const auto &[a, b] : std::as_const(pairs)) {
            // The pair's balance. With A → B 100 and B → A 30 the pair is (A, B), ab is 70, and
            // one payment A → B 70 is printed; a negative balance reverses the direction.
            const Money ab = owed.value(key(a, b)) - owed.value(key(b, a));
            if (ab.isZero())
                report.Line(QStringLiteral("%1 и %2 ничего не должны друг другу").arg(name(a), name(b)));
            else if (ab.isNegative())
                report.Line(payment(b, a, ab.abs()));
            else
                report.Line(payment(a, b, ab));
        }
    }

    // A settlement and a withdrawn claim get a note on how the law treats their expenses.
    if (caseResult == crSettlement) {
        report.Line();
        report.Line(QStringLiteral("При мировом соглашении, если стороны не предусмотрели в нем иной порядок, "
                                   "судебные расходы не распределяются и остаются на тех, кто их понес "
                                   "(ч. 2 ст. 101 ГПК РФ)."));
    }
    if (caseResult == crWithdrawal) {
        report.Line();
        report.Line(QStringLiteral("Если истец отказался от иска потому, что ответчик добровольно удовлетворил "
                                   "требование после предъявления иска, расходы истца возмещает ответчик "
                                   "(ч. 1 ст. 101 ГПК РФ), а не истец расходы ответчика."));
    }
    // tv::NoBreakText is applied to the whole report, and one '\n' is appended after the last
    // line.
    return tv::NoBreakText(report.Text()) + QLatin1Char('\n');
}

} // namespace tv::rashod
