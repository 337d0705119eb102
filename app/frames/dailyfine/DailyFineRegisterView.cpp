/*
 * A widget holding the developer's line edit and the object's combo box, each with a clear button,
 * which drives a TRegisterPicker. User edits go to the picker through DeveloperChanged and
 * ObjectChanged, and Show writes the resulting TPick back. While the program itself writes the
 * texts, FShowing is held true so these writes do not re-enter the picker. Date fields belong to
 * the host and are read and written only through the TDatesReader and TDatesWriter callbacks. The
 * register comes from the override set by SetReferenceData, or else from ReferenceDb.
 */
#include "frames/dailyfine/DailyFineRegisterView.h"

#include "frames/dailyfine/DailyFineRanking.h"
#include "services/CalcKinds.h"
#include "services/ReferenceData.h"
#include "services/UserMessages.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QToolButton>

namespace tv::dailyfine {

namespace {

// Shared by every TRegisterView in the program, because SetReferenceData writes this file-level
// pointer.
tv::TReferenceData *g_referenceOverride = nullptr;

tv::TReferenceData *Register()
{
    tv::TReferenceData *r = g_referenceOverride ? g_referenceOverride : tv::ReferenceDb();
    // A register whose local SQL is not ready counts as none, so the lists read empty.
    return r && r->isLocalSqlReady() ? r : nullptr;
}

// The rows of a register list; on failure none, and the user learns why the field offers nothing.
template <class R>
QList<R> ReadList(const std::function<QList<R>(SQLite::Database &)> &read, const char *what)
{
    tv::TReferenceData *r = Register();
    if (!r)
        return {};
    try {
        // A missing register gives an empty list silently; only an exception thrown while reading
        // is reported to the user.
        return read(r->localDb());
    } catch (const std::exception &e) {
        tv::ReportError(QStringLiteral("Не удалось прочитать справочник ") + QString::fromUtf8(what) +
                        QStringLiteral(": ") + ExceptionText(e));
        return {};
    }
}

QToolButton *ClearButton(const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("Х"));
    b->setToolTip(hint);
    return b;
}

} // namespace

void TDevEdit::FilterACItems(const QString &text)
{
    setCandidates(RankEntries(text, ACItems()));
}

TRegisterView::TRegisterView(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    edDevTitle = new TDevEdit(this);
    edDevTitle->setObjectName(QStringLiteral("edDevTitle"));
    btClearDev = ClearButton("btClearDev", QStringLiteral("Очистить поле ввода наименования застройщика"), this);
    edObjAddress = new TComboBox(this);
    edObjAddress->setObjectName(QStringLiteral("edObjAddress"));
    edObjAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    edObjAddress->setMinimumContentsLength(20);
    btClearDevAddr = ClearButton("btClearDevAddr", QStringLiteral("Очистить поле ввода адреса объекта"), this);
    grid->addWidget(new QLabel(QStringLiteral("Наименование"), this), 0, 0, 1, 2);
    grid->addWidget(edDevTitle, 1, 0);
    grid->addWidget(btClearDev, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Наименование и адрес объекта"), this), 2, 0, 1, 2);
    grid->addWidget(edObjAddress, 3, 0);
    grid->addWidget(btClearDevAddr, 3, 1);
    auto *hint = new QLabel(QStringLiteral("Застройщик, которого нет в справочнике, вводится вручную: наименование, "
                                           "затем ИНН, ОГРН и адрес (например: ООО \"Застройщик\" ИНН 7700000000 "
                                           "ОГРН 1027700000000, г. Москва, ул. Тверская, д. 1)"),
                            this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);

    // Each source lambda runs its reader under ReadList, so a failing read shows up as an empty
    // list plus an error message.
    FPicker.SetSource(
        {[](std::optional<int> devId) {
             return ReadList<TDevRecordData>([devId](SQLite::Database &db) { return ReadDevelopers(db, devId); },
                                             "застройщиков");
         },
         [](std::optional<int> devId) {
             return ReadList<TObjRecordData>([devId](SQLite::Database &db) { return ReadObjects(db, devId); },
                                             "объектов строительства");
         }});

    connect(edDevTitle, &QLineEdit::textChanged, this, [this] { DeveloperChanged(); });
    connect(edObjAddress, &QComboBox::currentTextChanged, this, [this] { ObjectChanged(); });
    connect(btClearDev, &QToolButton::clicked, this, [this] {
        edDevTitle->setFocus();
        // Clearing goes through textChanged, so the picker sees the developer's field become
        // empty.
        edDevTitle->clear();
    });
    connect(btClearDevAddr, &QToolButton::clicked, this, [this] {
        edObjAddress->setFocus();
        // Runs before the text is emptied, so the picker still sees the old object text and can
        // widen a narrowed list while the developer is empty.
        ObjectEntered();
        edObjAddress->setEditText(QString());
    });
}

TRegisterView::~TRegisterView()
{
    // the fields going away must not reach the picker
    for (QObject *o : findChildren<QObject *>())
        disconnect(o, nullptr, this, nullptr);
}

void TRegisterView::SetReferenceData(tv::TReferenceData *data)
{
    g_referenceOverride = data;
}

void TRegisterView::SetDateFields(TDatesReader read, TDatesWriter write)
{
    FReadDates = std::move(read);
    FWriteDates = std::move(write);
}

QString TRegisterView::DeveloperText() const
{
    return edDevTitle->text();
}

QString TRegisterView::ObjectText() const
{
    return edObjAddress->currentText();
}

std::optional<TDevRecordData> TRegisterView::CurrentDeveloper() const
{
    return FPicker.DeveloperOf(DeveloperText());
}

std::optional<TObjRecordData> TRegisterView::CurrentObject() const
{
    return FPicker.ObjectOf(ObjectText());
}

void TRegisterView::ShowTexts(const QString &developer, const QString &object)
{
    // Keeps the handlers from running the picker for text put in by the program.
    const QScopedValueRollback<bool> guard(FShowing, true);
    edDevTitle->setText(developer);
    edObjAddress->setEditText(object);
    // long texts read from their start
    edDevTitle->setCursorPosition(0);
    if (edObjAddress->lineEdit())
        edObjAddress->lineEdit()->setCursorPosition(0);
}

void TRegisterView::LoadLists()
{
    FPicker.Reload();
    ShowDevelopers();
    ShowObjects();
}

void TRegisterView::ClearFilters()
{
    // Skips refreshing both widgets when neither list is narrowed.
    if (!FPicker.Filtered())
        return;
    FPicker.ClearFilters();
    ShowDevelopers();
    ShowObjects();
}

void TRegisterView::ShowDevelopers()
{
    const QScopedValueRollback<bool> guard(FShowing, true);
    QStringList entries;
    for (const TDevRecordData &d : FPicker.Developers())
        entries << d.Entry();
    edDevTitle->ClearACList();
    edDevTitle->setACItems(entries);
}

void TRegisterView::ShowObjects()
{
    const QScopedValueRollback<bool> guard(FShowing, true);
    // Saved because clear() empties the combo's edit text.
    const QString text = edObjAddress->currentText();
    edObjAddress->clear();
    edObjAddress->ClearACList();
    QStringList entries;
    for (const TObjRecordData &o : FPicker.Objects())
        entries << o.Entry();
    edObjAddress->setACItems(entries);
    // the combo lists the chosen developer's objects
    if (FPicker.ObjectFilter())
        edObjAddress->addItems(entries);
    // No item is selected, so the restored text is the only thing shown.
    edObjAddress->setCurrentIndex(-1);
    edObjAddress->setEditText(text);
}

TRegisterPicker::TFields TRegisterView::Fields() const
{
    // Without a reader the dates are invalid and the typed texts empty; the developer and object
    // always come from the widgets.
    TRegisterPicker::TFields f = FReadDates ? FReadDates() : TRegisterPicker::TFields();
    f.developer = DeveloperText();
    f.object = ObjectText();
    return f;
}

bool TRegisterView::Ask(const QString &question)
{
    return tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
                          QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

void TRegisterView::Show(const TRegisterPicker::TPick &pick)
{
    // Captured before the lists are refreshed, because ShowObjects keeps the current text and so
    // changes nothing that matters here.
    const TRegisterPicker::TFields before = Fields();
    if (pick.developersChanged)
        ShowDevelopers();
    if (pick.objectsChanged)
        ShowObjects();
    {
        const QScopedValueRollback<bool> guard(FShowing, true);
        if (edDevTitle->text() != pick.fields.developer)
            edDevTitle->setText(pick.fields.developer);
        if (edObjAddress->currentText() != pick.fields.object)
            edObjAddress->setEditText(pick.fields.object);
    }
    // The texts are copied from before, so only date differences count. A pick that changed just
    // the object text leaves dates equal to before, and FWriteDates is not called.
    TRegisterPicker::TFields dates = pick.fields;
    dates.developer = before.developer;
    dates.object = before.object;
    if (FWriteDates && dates != before)
        FWriteDates(pick.fields);
    if (pick.actualMoved)
        emit actualDateMoved();
}

void TRegisterView::DeveloperChanged()
{
    // A text set by the program is not treated as the user's change.
    if (FShowing)
        return;
    Show(FPicker.DeveloperChanged(Fields(), [this](const QString &q) { return Ask(q); }));
    emit edited();
}

void TRegisterView::ObjectChanged()
{
    if (FShowing)
        return;
    Show(FPicker.ObjectChanged(Fields(), [this](const QString &q) { return Ask(q); }));
    emit edited();
}

void TRegisterView::ObjectEntered()
{
    // No FShowing check and no edited signal here; the text change that follows goes through
    // ObjectChanged.
    Show(FPicker.ObjectEntered(Fields()));
}

} // namespace tv::dailyfine
