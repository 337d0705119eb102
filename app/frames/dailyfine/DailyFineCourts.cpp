/*
 * Holds the three court fields of a late-delivery claim, where each court came from, the court
 * chosen for the document and the generation counter that matches background court look-up answers
 * to the current request. StartLookup raises the generation and SetLookupCancel attaches the
 * running work's flag. LookupAnswered lets through only the answer of the current generation while
 * its flag is still held. Apply then merges the answer into the slots, and Follow moves every
 * court of the look-up to the level the claim calls for. Load and Store copy the slots to and from
 * the inputs, and DocumentNote warns about a court of unknown origin from a file.
 */
#include "frames/dailyfine/DailyFineCourts.h"

#include "services/Texts.h"

namespace tv::dailyfine {

const char *const kCourtsNoInternet =
    "Интернет подключение отсутствует. Сервис автоопределения суда по адресу недоступен";
const char *const kCourtsNotConfigured =
    "Адрес сервиса автоопределения суда не задан в настройках: суд не определяется, укажите его вручную";
const char *const kCourtsUpdating = "Обновляем данные по судам…";
const char *const kCourtsLegalEntity =
    "Истец — юридическое лицо: его иск к застройщику — экономический спор, который рассматривает арбитражный суд "
    "(ст. 27 АПК РФ). Сервис автоопределения находит только суды общей юрисдикции, поэтому суд не подбирается: "
    "укажите арбитражный суд вручную.";

namespace {

// Indexed like the slots (payer, developer, object) and worded to follow "по адресу" in the notes
// Apply builds.
const char *const kWhere[TCourtsBook::kCount] = {"дольщика", "застройщика", "объекта строительства"};

// The service's text of one level, as a field shows it; empty when the level lacks a part.
QString LevelText(const QString &title, const QString &address)
{
    // Both parts are needed: a level with a name but no address gives an empty text, which Apply
    // counts as not found.
    return title.isEmpty() || address.isEmpty() ? QString() : JoinCourtText(title, address);
}

bool Magistrate(const TCourtClaim &claim)
{
    // The limit is inclusive: a fine exactly equal to MagistrateLimit(lawStatus) still counts as
    // the magistrate's.
    return claim.fine <= MagistrateLimit(claim.lawStatus);
}

} // namespace

bool CourtLookupAsked(int lawStatus)
{
    return lawStatus != kLegalEntity;
}

QString CourtLevelText(const TCourtData &court, const TCourtClaim &claim)
{
    // For a legal entity this is empty, so Follow clears every court of the look-up when the claim
    // turns into one.
    if (!CourtLookupAsked(claim.lawStatus))
        return QString();
    return LevelText(GetCourtTitle(court, claim.fine, claim.lawStatus),
                     GetCourtAddress(court, claim.fine, claim.lawStatus));
}

TCourtsBook::~TCourtsBook()
{
    // the look-up still running stops, and its answer is dropped
    StopLookup(FCancel);
}

QString TCourtsBook::Text(int index) const
{
    // The index is not checked; callers pass 0 to kCount - 1.
    return FSlots[size_t(index)].text;
}

TCourtSource TCourtsBook::Source(int index) const
{
    return FSlots[size_t(index)].origin.source;
}

void TCourtsBook::Typed(int index, const QString &text)
{
    // The whole slot is replaced, so the found court and the load-time magistrate flag go with the
    // old text.
    FSlots[size_t(index)] = {text, {}, std::nullopt};
}

void TCourtsBook::Chosen(int index)
{
    // An out-of-range index falls back to the first field; FChosenByUser then keeps Apply from
    // moving the selection.
    FSelected = index >= 0 && index < kCount ? index : 0;
    FChosenByUser = true;
}

void TCourtsBook::Load(const TDailyFineInputs &in, const std::optional<TCourtClaim> &atLoad)
{
    // FSlots has kCount entries, so the inputs must hold at least kCount texts and origins.
    for (size_t i = 0; i < FSlots.size(); ++i) {
        TSlot &s = FSlots[i];
        s.text = in.CourtTexts[i];
        s.origin = in.CourtOrigins[i];
        s.magistrateAtLoad.reset();
        // Only an older file's origin is Unknown. An empty text has nothing to classify, and a
        // filled one records which side of the magistrate's limit the claim was on at load, for
        // DocumentNote.
        if (s.origin.source == TCourtSource::Unknown) {
            if (s.text.trimmed().isEmpty())
                s.origin = {}; // nothing to be unsure of
            else if (atLoad && CourtLookupAsked(atLoad->lawStatus))
                s.magistrateAtLoad = Magistrate(*atLoad);
        }
    }
    // Clamped like Chosen; FChosenByUser, the generation and the pending flag are left as they
    // were.
    FSelected = in.SelectedCourt >= 0 && in.SelectedCourt < kCount ? in.SelectedCourt : 0;
}

void TCourtsBook::Store(TDailyFineInputs &in) const
{
    for (size_t i = 0; i < FSlots.size(); ++i) {
        in.CourtTexts[i] = FSlots[i].text;
        in.CourtOrigins[i] = FSlots[i].origin;
    }
    // magistrateAtLoad is not written; Load works it out again from the claim it is given.
    in.SelectedCourt = FSelected;
}

bool TCourtsBook::Follow(const TCourtClaim &claim)
{
    bool changed = false;
    // Only courts the look-up put in are rewritten; typed courts and courts of unknown origin keep
    // their text.
    for (TSlot &s : FSlots) {
        if (s.origin.source != TCourtSource::LookUp)
            continue;
        const QString text = CourtLevelText(s.origin.found, claim);
        // Compared before the assignment, so one changed slot makes the whole call report a
        // change.
        changed = changed || text != s.text;
        s.text = text;
    }
    return changed;
}

// ---- The look-up -------------------------------------------------------------------

quint64 TCourtsBook::StartLookup()
{
    StopLookup(FCancel);
    // The returned value tags the answer; any earlier look-up's answer no longer matches it.
    return ++FGeneration;
}

void TCourtsBook::SetLookupCancel(quint64 generation, TCancelFlag cancel)
{
    AttachLookup(FCancel, FGeneration, generation, std::move(cancel));
}

bool TCourtsBook::LookupAnswered(quint64 generation, const QList<TCourtResult> &results)
{
    // A late answer is one whose generation was overtaken by a new start, a cancel or an edit, or
    // one that comes after the flag was already taken; nothing changes then.
    if (generation != FGeneration || !FCancel)
        return false;
    FCancel.reset();
    // Complete only with exactly kCount results, each Done or NotFound. One NoDate or Failed
    // result, or a short list, leaves FAddressesChanged as it was.
    bool complete = results.size() == kCount;
    for (const TCourtResult &r : results)
        complete = complete && (r.state == TLookupState::Done || r.state == TLookupState::NotFound);
    if (complete)
        FAddressesChanged = false;
    return true;
}

bool TCourtsBook::LookupFailed(quint64 generation)
{
    // An empty list is never complete, yet a failure of the current generation still returns true
    // so the caller reports it.
    return LookupAnswered(generation, {});
}

void TCourtsBook::CancelLookup()
{
    // Raised before stopping, so an answer that arrives anyway is late.
    ++FGeneration;
    StopLookup(FCancel);
}

void TCourtsBook::InputsEdited()
{
    FAddressesChanged = true;
    CancelLookup();
}

TCourtsBook::TApplied TCourtsBook::Apply(const QList<TCourtResult> &results,
                                         const std::array<QString, kCount> &addresses, const TCourtClaim &claim)
{
    // Snapshot of texts and selection, compared at the end to tell whether the document's inputs
    // changed.
    std::array<QString, kCount> before;
    for (size_t i = 0; i < FSlots.size(); ++i)
        before[i] = FSlots[i].text;
    const int selectedBefore = FSelected;
    QString failure;
    QStringList notFound, kept;
    // Results beyond kCount are ignored; slots without a result are touched only by the Follow
    // below.
    for (int i = 0; i < int(results.size()) && i < kCount; ++i) {
        const TCourtResult &r = results[i];
        TSlot &s = FSlots[size_t(i)];
        switch (r.state) {
        case TLookupState::Done: {
            // This classification happens once: after it the slot is LookUp or Typed and is never
            // reclassified.
            if (s.origin.source == TCourtSource::Unknown) {
                // an older file: the service's own text at either level is the look-up's court
                const bool service = s.text == LevelText(r.court.title, r.court.address) ||
                                     s.text == LevelText(r.court.parentTitle, r.court.parentAddress);
                s.origin.source = service ? TCourtSource::LookUp : TCourtSource::Typed;
                s.magistrateAtLoad.reset();
            }
            const QString found = CourtLevelText(r.court, claim);
            // An empty field takes the found court even if the user had typed there. Without a
            // user choice the selection moves to the last slot with a court, e.g. found at payer
            // and object gives index 2.
            if (s.origin.source == TCourtSource::LookUp || s.text.trimmed().isEmpty()) {
                s.origin = {TCourtSource::LookUp, r.court};
                s.text = found;
                if (!found.isEmpty() && !FChosenByUser)
                    FSelected = i;
            } else if (!found.isEmpty() && s.text.simplified() != found.simplified()) {
                // the user's court stays: the page names the one found
                const TCourtText court = SplitCourtText(found);
                // Compared after simplified(), so a text differing only in whitespace or line
                // breaks is not reported as another court.
                kept << QStringLiteral("По адресу %1 сервис нашел другой суд: %2, %3. Указанный суд не заменен; "
                                       "чтобы взять найденный, очистите поле.")
                            .arg(QString::fromUtf8(kWhere[i]), court.name, court.address);
            }
            // An empty level text, including every slot of a legal entity's claim, counts as not
            // found.
            if (found.isEmpty())
                notFound << QString::fromUtf8(kWhere[i]);
            break;
        }
        case TLookupState::NotFound:
        case TLookupState::NoDate:
            // the field stays as it is
            if (!addresses[size_t(i)].isEmpty())
                notFound << QString::fromUtf8(kWhere[i]);
            break;
        case TLookupState::NoInternet:
        // A later failure overwrites an earlier one, so the note carries only the last.
        case TLookupState::NotConfigured: failure = QString::fromUtf8(kCourtsNoInternet); break;
        case TLookupState::Failed:
            failure = QStringLiteral("Сервис автоопределения суда не ответил (%1). Укажите суд вручную").arg(r.error);
            break;
        }
    }
    // the courts of the look-up that were not asked again follow the claim too
    Follow(claim);
    TApplied applied;
    QStringList notes;
    if (!failure.isEmpty())
        notes << failure;
    // every address asked: say where none was found
    if (!FAddressesChanged && !notFound.isEmpty())
        notes << QStringLiteral("Суд не найден по адресу: ") + notFound.join(QStringLiteral(", "));
    // Failures and not-found lines come first, then one line per kept court.
    applied.note = (notes + kept).join(QLatin1Char('\n'));
    applied.changed = FSelected != selectedBefore;
    for (size_t i = 0; i < FSlots.size(); ++i)
        applied.changed = applied.changed || FSlots[i].text != before[i];
    return applied;
}

QString TCourtsBook::DocumentNote(const TCourtClaim &claim) const
{
    const TSlot &s = FSlots[size_t(FSelected)];
    // The note appears only while the chosen slot is still of unknown origin with a recorded side
    // and the claim has crossed the limit since load. E.g. opened at or below the limit (true),
    // the fine now above it (false) gives "выше".
    if (s.origin.source != TCourtSource::Unknown || !s.magistrateAtLoad || !CourtLookupAsked(claim.lawStatus) ||
        Magistrate(claim) == *s.magistrateAtLoad)
        return QString();
    return QStringLiteral("Проверьте суд «%1»: файл прежней версии программы не отмечает, найден ли он сервисом "
                          "автоопределения или указан вручную, а неустойка теперь %2 предела подсудности мировому "
                          "судье (%3 руб.).")
        .arg(SplitCourtText(s.text).name, Magistrate(claim) ? QStringLiteral("не выше") : QStringLiteral("выше"),
             tv::MoneyText(MagistrateLimit(claim.lawStatus)));
}

void TCourtsBook::Reset()
{
    CancelLookup();
    // Every slot is emptied and origins reset; FAddressesChanged is left as it was.
    FSlots = {};
    FSelected = 0;
    FChosenByUser = false;
}

} // namespace tv::dailyfine
