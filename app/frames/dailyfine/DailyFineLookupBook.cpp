/*
 * Keeps the bookkeeping of the key-rate request: a generation counter, the running work's cancel
 * flag, who asked, whether to retry once the internet returns, and the label shown next to the
 * rate. StartKeyRate raises the generation, SetKeyRateCancel attaches the work. KeyRateAnswered or
 * KeyRateFailed turns an answer into a TKeyRateStep (rate, label, message, quiet and late flags)
 * for the caller to apply. KeyRateTyped, CancelKeyRate and Reset raise the generation too, so an
 * answer already on its way comes back marked late.
 */
#include "frames/dailyfine/DailyFineLookupBook.h"

#include "frames/dailyfine/DailyFineModel.h"
#include "services/Texts.h"

#include <QDateTime>

namespace tv::dailyfine {

const char *const kKeyRateAsking = "Получение ключевой ставки ЦБ РФ…";
const char *const kKeyRateNoInternet =
    "Отсутствует интернет подключение. Получение ставки с сайта ЦБ РФ недоступно. Укажите значение ставки вручную";
const char *const kKeyRateNotConfigured =
    "Адрес сайта ЦБ РФ не задан в настройках. Получение ставки недоступно. Укажите значение ставки вручную";
const char *const kKeyRateFailed = "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную";
const char *const kKeyRateCancelled = "Получение ставки с сайта ЦБ РФ отменено: ставка осталась прежней";
const char *const kKeyRateTyped = "Указана вручную";
const char *const kKeyRateNoDate = "Не указана дата фактической передачи квартиры: ставка ЦБ РФ на эту дату не "
                                   "получена. Укажите дату или значение ставки вручную";

TLookupBook::~TLookupBook()
{
    // the work still running stops, and its answer is dropped
    StopLookup(FKeyRateCancel);
}

// ---- Key rate ----------------------------------------------------------------------

quint64 TLookupBook::StartKeyRate(TAsker asker)
{
    // The previous request is stopped before the new asker is recorded, and the label reads as
    // asking until an answer arrives.
    StopLookup(FKeyRateCancel);
    FKeyRateAsker = asker;
    FKeyRateWaitsForInternet = false;
    FKeyRateLabel = QString::fromUtf8(kKeyRateAsking);
    return ++FKeyRateGeneration;
}

void TLookupBook::SetKeyRateCancel(quint64 generation, TCancelFlag cancel)
{
    AttachLookup(FKeyRateCancel, FKeyRateGeneration, generation, std::move(cancel));
}

namespace {
// "ставка 16 заменена ставкой ЦБ РФ 21 на 30.06.2026"; empty when nothing else was there.
QString ReplacedRateNote(const QString &shown, const TKeyRateResult &r)
{
    const QString typed = shown.trimmed();
    // The shown text is read as a key-rate figure; when it is not one, the raw text is quoted
    // instead.
    const std::optional<Money> before = tv::ReadTypedFigure(typed, KeyRateField()).value;
    if (typed.isEmpty() || before == r.rate)
        return QString();
    return QStringLiteral("ставка %1 заменена ставкой ЦБ РФ %2 на %3")
        .arg(before ? tv::MoneyEditText(*before) : typed, tv::MoneyEditText(r.rate), tv::DateText(r.day));
}
} // namespace

TLookupBook::TKeyRateStep TLookupBook::KeyRateAnswered(quint64 generation, const TKeyRateResult &r,
                                                       const QString &shown)
{
    TKeyRateStep step;
    // A late answer changes neither the label nor the waiting flag; the caller gets only late =
    // true.
    if (generation != FKeyRateGeneration || !FKeyRateCancel) {
        step.late = true;
        return step;
    }
    FKeyRateCancel.reset();
    FKeyRateWaitsForInternet = false;
    step.user = FKeyRateAsker == TAsker::User;
    switch (r.state) {
    case TLookupState::Done:
        step.rate = r.rate;
        // An answer to the frame's own start-up request is applied quietly and names no replaced
        // rate.
        step.quiet = FKeyRateAsker == TAsker::Start;
        // The time stamp is the moment the answer arrived, in local time, not the rate's day
        // r.day.
        step.label = QStringLiteral("(получена с сайта ЦБ РФ ") +
                     QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(')');
        // the rate of a new frame replaces no one's; any other is named with the one it replaces
        if (const QString note = ReplacedRateNote(shown, r); !step.quiet && !note.isEmpty())
            step.label += QStringLiteral("; ") + note;
        break;
    case TLookupState::NoInternet:
        // asked again as soon as the internet is back
        FKeyRateWaitsForInternet = true;
        step.label = QString::fromUtf8(kKeyRateNoInternet);
        break;
    case TLookupState::NotConfigured: step.label = QString::fromUtf8(kKeyRateNotConfigured); break;
    case TLookupState::NoDate: step.label = QString::fromUtf8(kKeyRateNoDate); break;
    // the reason closes the sentence
    case TLookupState::NotFound:
        step.label = QString::fromUtf8(kKeyRateFailed) + QStringLiteral(" (на странице нет ставки на ") +
                     r.day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(").");
        break;
    case TLookupState::Failed:
        step.label = QString::fromUtf8(kKeyRateFailed) + QStringLiteral(" (") + r.error + QStringLiteral(").");
        break;
    }
    // Only the failing states leave the rate empty, so a user who asked gets the failure text as a
    // message as well.
    if (!step.rate && step.user)
        step.message = step.label;
    FKeyRateLabel = step.label;
    return step;
}

TLookupBook::TKeyRateStep TLookupBook::KeyRateFailed(quint64 generation, const QString &error)
{
    TKeyRateResult r;
    r.state = TLookupState::Failed;
    r.error = error;
    // The failure goes through the same generation check, so a failure of an overtaken request is
    // dropped too.
    return KeyRateAnswered(generation, r);
}

void TLookupBook::KeyRateTyped()
{
    // Raised before stopping, so the running answer no longer replaces the typed rate.
    ++FKeyRateGeneration;
    StopLookup(FKeyRateCancel);
    FKeyRateWaitsForInternet = false;
    FKeyRateLabel = QString::fromUtf8(kKeyRateTyped);
}

void TLookupBook::CancelKeyRate()
{
    ++FKeyRateGeneration;
    StopLookup(FKeyRateCancel);
    // FKeyRateWaitsForInternet is left as it was, unlike KeyRateTyped and Reset.
    FKeyRateLabel = QString::fromUtf8(kKeyRateCancelled);
}

void TLookupBook::Reset()
{
    ++FKeyRateGeneration;
    StopLookup(FKeyRateCancel);
    FKeyRateWaitsForInternet = false;
    // The label is emptied, unlike CancelKeyRate, which leaves a cancellation text.
    FKeyRateLabel.clear();
}

} // namespace tv::dailyfine
