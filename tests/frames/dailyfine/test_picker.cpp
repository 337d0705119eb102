// The register pick of the late-delivery frame without a window: what a developer or an
// object picked does to the other field and to the dates, and the questions it asks
// before it replaces what the user typed.

#include "TestText.h"
#include "frames/dailyfine/DailyFinePicker.h"

#include <gtest/gtest.h>

using namespace tv::dailyfine;
using dailyfinetest::d;

namespace {

// Dev builds the inn text from the id, so developers 1 and 2 get different text as well as
// different ids.
TDevRecordData Dev(int id, const char *name)
{
    TDevRecordData r;
    r.id = id;
    r.title = QStringLiteral("ООО \"%1\" ").arg(QString::fromUtf8(name));
    r.inn = QStringLiteral("ИНН 770000000%1 ").arg(id);
    return r;
}

// Objects 11 and 12 pass no completion text, so only object 10 carries a date (10.03.2023). The
// object-picking test copies that date into the contract field.
TObjRecordData Obj(int id, int devId, const char *address, const char *completed = "")
{
    return {id, devId, QStringLiteral("ЖК %1").arg(id), QString::fromUtf8(address), d(completed)};
}

// Developer 1 owns only object 10, and developer 2 owns objects 11 and 12. The "only object" and
// "two objects" rows of the first test depend on this split.
const QList<TDevRecordData> kDevs = {Dev(1, "Берег"), Dev(2, "Юг")};
const QList<TObjRecordData> kObjs = {Obj(10, 1, "ул. Лесная, д. 5", "10.03.2023"), Obj(11, 2, "ул. Полевая, д. 7"),
                                     Obj(12, 2, "ул. Полевая, д. 9")};
// These two texts match no record in kDevs or kObjs. The tests use them as text the user typed by
// hand.
const QString kTypedObj = QStringLiteral("ЖК «Новый», ул. Новая, д. 1");
const QString kTypedDev = QStringLiteral("ООО \"Новый\" ИНН 7709876543");

// Each test row calls Picker() again, so a filter set by an earlier row never carries over. Reload
// is called once after SetSource, before the picker is returned.
TRegisterPicker Picker()
{
    TRegisterPicker p;
    // An empty optional returns the whole list, and an id keeps only matching rows. For example,
    // devId 2 yields objects 11 and 12.
    p.SetSource({[](std::optional<int> id) {
                     QList<TDevRecordData> out;
                     for (const TDevRecordData &r : kDevs)
                         if (!id || r.id == *id)
                             out << r;
                     return out;
                 },
                 [](std::optional<int> devId) {
                     QList<TObjRecordData> out;
                     for (const TObjRecordData &r : kObjs)
                         if (!devId || r.devId == *devId)
                             out << r;
                     return out;
                 }});
    p.Reload();
    return p;
}

// Answers every question with `yes` and keeps them.
struct TAnswers
{
    bool yes = false;
    QStringList asked;
    // The callback captures this, so the TAnswers must outlive every call that uses it. Each
    // question is appended to asked before the fixed answer is returned.
    TRegisterPicker::TAsk Ask()
    {
        return [this](const QString &q) {
            asked << q;
            return yes;
        };
    }
};

} // namespace

TEST(RegisterPicker, ADeveloperPickedReplacesATypedObjectOnlyWhenTheUserSays)
{
    struct Row
    {
        const char *what;
        int dev;     // picked
        QString obj; // shown before
        bool yes;
        QString objAfter;
        bool asked;
    };
    // In these rows, dev 0 means developer 1 (one object) and dev 1 means developer 2 (two
    // objects). With two objects there is no single one to fill in. So on Yes the typed object is
    // emptied rather than replaced.
    const Row rows[] = {
        {"empty: the only object", 0, QString(), false, kObjs[0].Entry(), false},
        {"another developer's object from the register: replaced", 0, kObjs[1].Entry(), false, kObjs[0].Entry(), false},
        {"typed, the only object: kept on No", 0, kTypedObj, false, kTypedObj, true},
        {"typed, the only object: replaced on Yes", 0, kTypedObj, true, kObjs[0].Entry(), true},
        {"typed, two objects: kept on No", 1, kTypedObj, false, kTypedObj, true},
        {"typed, two objects: emptied on Yes", 1, kTypedObj, true, QString(), true},
        {"the developer's own object: kept", 1, kObjs[2].Entry(), false, kObjs[2].Entry(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TRegisterPicker p = Picker();
        TAnswers answers;
        answers.yes = row.yes;
        TRegisterPicker::TFields f;
        f.developer = kDevs[row.dev].Entry();
        f.object = row.obj;
        const TRegisterPicker::TPick pick = p.DeveloperChanged(f, answers.Ask());
        EXPECT_EQ(pick.fields.object, row.objAfter);
        EXPECT_EQ(pick.fields.developer, f.developer);
        // If the count is wrong, the failure message lists every question that was asked.
        EXPECT_EQ(answers.asked.size(), row.asked ? 1 : 0) << answers.asked.join('\n').toStdString();
        EXPECT_TRUE(pick.objectsChanged);
        // The object list is narrowed to the picked developer's id, 1 or 2, in every row.
        EXPECT_EQ(p.ObjectFilter(), kDevs[row.dev].id);
    }
}

TEST(RegisterPicker, AnObjectPickedReplacesATypedDeveloperAndDateOnlyWhenTheUserSays)
{
    struct Row
    {
        const char *what;
        QString dev;
        QDate contract, actual;
        bool yes;
        QString devAfter;
        QDate contractAfter, actualAfter;
        int asked;
    };
    const QString dev1 = kDevs[0].Entry();
    // Object 10 is always the one picked. Its date 10.03.2023 fills an empty contract or actual
    // date and replaces a typed developer or a differing contract date only on Yes. A typed
    // developer plus another date costs two questions. A set actual date stays as it is.
    const Row rows[] = {
        {"empty fields: all filled", QString(), QDate(), QDate(), false, dev1, d("10.03.2023"), d("10.03.2023"), 0},
        {"another developer from the register: replaced", kDevs[1].Entry(), d("10.03.2023"), d("01.05.2024"), false,
         dev1, d("10.03.2023"), d("01.05.2024"), 0},
        {"typed developer and another date: both kept on No", kTypedDev, d("15.08.2023"), d("01.05.2024"), false,
         kTypedDev, d("15.08.2023"), d("01.05.2024"), 2},
        {"typed developer and another date: both taken on Yes", kTypedDev, d("15.08.2023"), d("01.05.2024"), true, dev1,
         d("10.03.2023"), d("01.05.2024"), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TRegisterPicker p = Picker();
        TAnswers answers;
        answers.yes = row.yes;
        TRegisterPicker::TFields f;
        f.developer = row.dev;
        f.object = kObjs[0].Entry();
        f.contract = row.contract;
        f.actual = row.actual;
        const TRegisterPicker::TPick pick = p.ObjectChanged(f, answers.Ask());
        EXPECT_EQ(pick.fields.developer, row.devAfter);
        EXPECT_EQ(pick.fields.contract, row.contractAfter);
        EXPECT_EQ(pick.fields.actual, row.actualAfter);
        // actualMoved must be set exactly when the actual date changed. Only the first row moves
        // it, from empty to 10.03.2023.
        EXPECT_EQ(pick.actualMoved, row.actual != row.actualAfter);
        EXPECT_EQ(answers.asked.size(), row.asked) << answers.asked.join('\n').toStdString();
        // The filter is 1, the owner of object 10, whichever developer text came in.
        EXPECT_EQ(p.DeveloperFilter(), 1);
    }
}

TEST(RegisterPicker, EmptiedFieldsListTheWholeRegisterAgain)
{
    TRegisterPicker p = Picker();
    TAnswers answers;
    TRegisterPicker::TFields f;
    f.developer = kDevs[1].Entry();
    p.DeveloperChanged(f, answers.Ask());
    // Picking developer 2 narrows the object list to its two objects.
    ASSERT_EQ(p.Objects().size(), 2);
    // the object field entered with no developer: its narrowed object goes
    f.developer.clear();
    f.object = kObjs[1].Entry();
    // The object is entered by hand while the developer field is empty. The object chosen under
    // the old narrowing is dropped, and all three objects are listed again.
    TRegisterPicker::TPick pick = p.ObjectEntered(f);
    EXPECT_TRUE(pick.fields.object.isEmpty());
    EXPECT_FALSE(p.Filtered());
    EXPECT_EQ(p.Objects().size(), 3);
    // both emptied
    f.developer = kDevs[1].Entry();
    f.object.clear();
    p.DeveloperChanged(f, answers.Ask());
    ASSERT_TRUE(p.Filtered());
    // Passing default-constructed fields clears both pickers. Both lists are reported changed, and
    // no question is asked.
    pick = p.DeveloperChanged({}, answers.Ask());
    EXPECT_FALSE(p.Filtered());
    EXPECT_TRUE(pick.developersChanged && pick.objectsChanged);
    EXPECT_EQ(p.Developers().size(), 2);
    EXPECT_TRUE(answers.asked.isEmpty());
    // text that is no entry picks nothing
    f.developer = QStringLiteral("ООО");
    pick = p.DeveloperChanged(f, answers.Ask());
    EXPECT_FALSE(pick.objectsChanged);
    EXPECT_FALSE(p.DeveloperOf(f.developer).has_value());
}
