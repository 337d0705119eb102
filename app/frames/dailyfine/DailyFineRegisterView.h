#pragma once

// The page «Застройщик (ответчик)» of the late-delivery frame: the developer and the
// construction object, typed or picked from the reference register. What a pick does
// is the picker's (TRegisterPicker); the page shows its lists and asks the user the
// picker's questions.

#include "frames/dailyfine/DailyFinePicker.h"
#include "shell/APPACControls.h"

#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace tv {
class TReferenceData;
}

namespace tv::dailyfine {

// The developer field: suggestions ranked by the typed words.
class TDevEdit : public TEdit
{
    Q_OBJECT
public:
    using TEdit::TEdit;
    void FilterACItems(const QString &text) override;
};

class TRegisterView : public QWidget
{
    Q_OBJECT
public:
    explicit TRegisterView(QWidget *parent = nullptr);
    ~TRegisterView() override;

    // The register listed (tests); null: the running program's.
    static void SetReferenceData(tv::TReferenceData *data);

    // The date fields a pick of an object reads and changes (on another page): the
    // picker's fields with only the dates used.
    using TDatesReader = std::function<TRegisterPicker::TFields()>;
    using TDatesWriter = std::function<void(const TRegisterPicker::TFields &)>;
    void SetDateFields(TDatesReader read, TDatesWriter write);

    const TRegisterPicker &Picker() const { return FPicker; }
    QString DeveloperText() const;
    QString ObjectText() const;
    // The texts of inputs shown or read (nothing is picked, no change is reported).
    void ShowTexts(const QString &developer, const QString &object);
    // Both lists whole, read again from the register.
    void LoadLists();
    void ClearFilters();

    // The developer and the object whose list entries are the fields' texts.
    std::optional<TDevRecordData> CurrentDeveloper() const;
    std::optional<TObjRecordData> CurrentObject() const;

signals:
    // The developer or the object changed (their texts, or what they are picked from).
    void edited();
    // A pick put the object's completion date into the empty actual hand-over date.
    void actualDateMoved();

private:
    void DeveloperChanged();
    void ObjectChanged();
    void ObjectEntered();
    // The fields as they are now, dates included.
    TRegisterPicker::TFields Fields() const;
    // The picker's answer on the page.
    void Show(const TRegisterPicker::TPick &pick);
    void ShowDevelopers();
    void ShowObjects();
    bool Ask(const QString &question);

    TRegisterPicker FPicker;
    TDevEdit *edDevTitle = nullptr;
    QToolButton *btClearDev = nullptr;
    TComboBox *edObjAddress = nullptr;
    QToolButton *btClearDevAddr = nullptr;
    TDatesReader FReadDates;
    TDatesWriter FWriteDates;
    bool FShowing = false; // the page shows the picker's lists or texts: the handlers stay quiet
};

} // namespace tv::dailyfine
