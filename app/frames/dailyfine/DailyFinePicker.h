#pragma once

// The register pick of the late-delivery frame, without widgets: the developer and the
// construction object are typed, or picked from the reference register, and each list
// narrows to the other's pick. Picking a developer lists its objects and fills in the
// only one; picking an object fills in its developer and its completion date. A pick
// never throws away what the user typed: the object, the developer or the contract date
// typed by hand is replaced only when the user says so.

#include "frames/dailyfine/DailyFineRegister.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tv::dailyfine {

class TRegisterPicker
{
public:
    // The register's lists (those of one developer when devId is given). Without them
    // the fields are plain text.
    struct TSource
    {
        std::function<QList<TDevRecordData>(std::optional<int> devId)> developers;
        std::function<QList<TObjRecordData>(std::optional<int> devId)> objects;
    };
    // Asks the user a question; true for «Да».
    using TAsk = std::function<bool(const QString &question)>;

    // The fields a pick reads and changes.
    struct TFields
    {
        QString developer;     // the developer's text
        QString object;        // the object's text
        QDate contract;        // the contract's hand-over date
        QString contractTyped; // the text of the contract date field when it holds no date
        QDate actual;          // the actual hand-over date
        QString actualTyped;
        bool operator==(const TFields &) const = default;
    };

    // What a change of a field did.
    struct TPick
    {
        TFields fields;                 // the fields afterwards
        bool developersChanged = false; // the developers' list was read again
        bool objectsChanged = false;    // the objects' list was read again
        bool actualMoved = false;       // the actual date took the object's completion date
    };

    void SetSource(TSource source);
    bool HasRegister() const { return FSource.developers && FSource.objects; }
    // Both lists read again, narrowed as the filters say.
    void Reload();
    void ReloadDevelopers();
    void ReloadObjects();
    // Both lists whole again.
    void ClearFilters();

    const QList<TDevRecordData> &Developers() const { return FDevs; }
    const QList<TObjRecordData> &Objects() const { return FObjs; }
    std::optional<int> DeveloperFilter() const { return FDevFilter; }
    std::optional<int> ObjectFilter() const { return FObjFilter; }
    bool Filtered() const { return FDevFilter || FObjFilter; }

    // The developer or the object whose list entry is the text.
    std::optional<TDevRecordData> DeveloperOf(const QString &text) const;
    std::optional<TObjRecordData> ObjectOf(const QString &text) const;

    // The developer's text changed: when it is a developer of the register, its objects
    // are listed and the object's text follows (typed text only when the user agrees).
    TPick DeveloperChanged(const TFields &fields, const TAsk &ask);
    // The object's text changed: when it is an object of the register, its developer is
    // listed and put in, and its completion date goes into the contract date (typed text
    // and another date only when the user agrees).
    TPick ObjectChanged(const TFields &fields, const TAsk &ask);
    // The object's field is entered: with no developer, the object of a narrowed list
    // goes and both lists are whole again.
    TPick ObjectEntered(const TFields &fields);

private:
    // Whether the completion date replaces what the contract date holds.
    static bool TakeDate(const TFields &fields, const QDate &completed, const TAsk &ask);

    TSource FSource;
    QList<TDevRecordData> FDevs;
    QList<TObjRecordData> FObjs;
    std::optional<int> FDevFilter; // developers of this id only
    std::optional<int> FObjFilter; // objects of this developer only
};

} // namespace tv::dailyfine
