/*
 * Implements the widget-free register pick. The picker caches a developer list and an object list
 * read through two source callbacks, each optionally narrowed by an id filter. DeveloperChanged
 * and ObjectChanged take a snapshot of the fields, narrow the opposite list to the pick, and
 * return a TPick holding the new field values plus flags saying which lists were read again.
 * Replacing typed text goes through the TAsk callback. The caller applies the TPick to its
 * widgets.
 */
#include "frames/dailyfine/DailyFinePicker.h"

#include "services/Texts.h"

namespace tv::dailyfine {

void TRegisterPicker::SetSource(TSource source)
{
    FSource = std::move(source);
}

// Developers are reloaded before objects; both calls do nothing while HasRegister is false, so
// without a source the lists keep whatever they last held.
void TRegisterPicker::Reload()
{
    ReloadDevelopers();
    ReloadObjects();
}

void TRegisterPicker::ReloadDevelopers()
{
    if (HasRegister())
        FDevs = FSource.developers(FDevFilter);
}

void TRegisterPicker::ReloadObjects()
{
    if (HasRegister())
        FObjs = FSource.objects(FObjFilter);
}

// Both filters are dropped before Reload, so both lists come back whole.
void TRegisterPicker::ClearFilters()
{
    FDevFilter.reset();
    FObjFilter.reset();
    Reload();
}

std::optional<TDevRecordData> TRegisterPicker::DeveloperOf(const QString &text) const
{
    // Empty text never matches, even against an empty entry. With duplicate entries, the first in
    // list order wins.
    for (const TDevRecordData &d : FDevs)
        if (!text.isEmpty() && d.Entry() == text)
            return d;
    return std::nullopt;
}

std::optional<TObjRecordData> TRegisterPicker::ObjectOf(const QString &text) const
{
    for (const TObjRecordData &o : FObjs)
        if (!text.isEmpty() && o.Entry() == text)
            return o;
    return std::nullopt;
}

TRegisterPicker::TPick TRegisterPicker::DeveloperChanged(const TFields &fields, const TAsk &ask)
{
    TPick pick{fields};
    // With both fields empty and a narrowed list, the only effect is widening both lists again.
    if (fields.developer.isEmpty() && fields.object.isEmpty() && Filtered()) {
        ClearFilters();
        pick.developersChanged = pick.objectsChanged = true;
        return pick;
    }
    const std::optional<TDevRecordData> dev = DeveloperOf(fields.developer);
    if (!dev)
        return pick;
    // the object shown came from the register, or was typed
    const bool typed = !fields.object.isEmpty() && !ObjectOf(fields.object);
    // Narrows the object list to this developer's id; FDevFilter is left unchanged.
    FObjFilter = dev->id;
    ReloadObjects();
    pick.objectsChanged = true;
    // an object of this developer stays
    if (ObjectOf(fields.object))
        return pick;
    // the only object is put in
    const QString only = FObjs.size() == 1 ? FObjs.constFirst().Entry() : QString();
    // A picked object or an empty field is replaced without asking: by the single object, or by
    // empty text when there are 0 or several objects.
    if (!typed) {
        pick.fields.object = only;
        return pick;
    }
    // a typed object goes only when the user agrees, and only for one of the register's
    if (FObjs.isEmpty())
        return pick;
    const QString shown = QStringLiteral("В поле «Наименование и адрес объекта» указано «%1». ").arg(fields.object);
    const QString question =
        only.isEmpty()
            ? shown + QStringLiteral("Очистить его, чтобы выбрать один из объектов застройщика по справочнику?")
            : shown + QStringLiteral("Заменить на объект застройщика по справочнику «%1»?").arg(only);
    // With several objects, agreeing clears the field (only is empty); with one, agreeing puts
    // that object in.
    if (ask(question))
        pick.fields.object = only;
    return pick;
}

bool TRegisterPicker::TakeDate(const TFields &fields, const QDate &completed, const TAsk &ask)
{
    const QString typed = fields.contractTyped.trimmed();
    // An empty contract field is filled without asking.
    if (!fields.contract.isValid() && typed.isEmpty())
        return true;
    // When the field already holds the completion date there is nothing to replace, and false
    // skips both the write and the question.
    if (fields.contract == completed)
        return false;
    const QString question =
        QStringLiteral("В поле «Дата передачи квартиры по договору» указано %1. Заменить на дату завершения "
                       "строительства объекта по справочнику %2?")
            .arg(fields.contract.isValid() ? tv::DateText(fields.contract) : QStringLiteral("«%1»").arg(typed),
                 tv::DateText(completed));
    return ask(question);
}

TRegisterPicker::TPick TRegisterPicker::ObjectChanged(const TFields &fields, const TAsk &ask)
{
    TPick pick{fields};
    if (fields.object.isEmpty() && fields.developer.isEmpty() && Filtered()) {
        ClearFilters();
        pick.developersChanged = pick.objectsChanged = true;
        return pick;
    }
    const std::optional<TObjRecordData> obj = ObjectOf(fields.object);
    if (!obj)
        return pick;
    // An object without a known completion date leaves all the dates alone.
    if (obj->start.isValid() && TakeDate(fields, obj->start, ask)) {
        pick.fields.contract = obj->start;
        pick.fields.contractTyped.clear();
        // an actual date already there is the user's: Run says when it comes first
        if (!fields.actual.isValid() && fields.actualTyped.trimmed().isEmpty()) {
            pick.fields.actual = obj->start;
            pick.actualMoved = true;
        }
    }
    // the developer shown came from the register, or was typed
    const bool typed = !fields.developer.isEmpty() && !DeveloperOf(fields.developer);
    FDevFilter = obj->devId;
    ReloadDevelopers();
    pick.developersChanged = true;
    // The developer is filled in only when the object's devId matches exactly one developer;
    // otherwise the developer text is left as it is.
    if (FDevs.size() != 1)
        return pick;
    const QString only = FDevs.constFirst().Entry();
    if (fields.developer == only)
        return pick;
    // A picked or empty developer is replaced silently; a typed one is replaced only after the
    // user agrees.
    if (!typed || ask(QStringLiteral("В поле «Наименование» застройщика указано «%1». Заменить на застройщика объекта "
                                     "по справочнику «%2»?")
                          .arg(fields.developer, only)))
        pick.fields.developer = only;
    return pick;
}

TRegisterPicker::TPick TRegisterPicker::ObjectEntered(const TFields &fields)
{
    TPick pick{fields};
    // Checks only the object filter: a list narrowed by an object pick, without a developer pick,
    // does not trigger this.
    if (fields.developer.isEmpty() && FObjFilter) {
        pick.fields.object.clear();
        ClearFilters();
        pick.developersChanged = pick.objectsChanged = true;
    }
    return pick;
}

} // namespace tv::dailyfine
