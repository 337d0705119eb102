#pragma once
// Edit and combo box that offer the matching entries of their candidate list
// while the user types. The candidate list floats inside the top-level window
// (a child of it), so it works the same under X11, Wayland and offscreen.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <stdexcept>

namespace tv {

enum class TAutoCompleteType {
    actSimple,
    actSubString,
    actCustom
};

// Sender, EditText, S, AddString (false on entry; true keeps S).
using TCheckStringEvent =
    std::function<void(QWidget *sender, const QString &editText, const QString &s, bool &addString)>;
// Raised before the candidates are cleared, so that the owner can drop what it attached to them.
using TOnDeleteACItemsEvent = std::function<void(QStringList &items, QVariantList &objects)>;

// The floating candidate list. It never takes the focus.
class TDropDownListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TDropDownListBox(QWidget *parent = nullptr);
    int rowHeight() const;

signals:
    void applyRequested();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// The logic shared by the edit and the combo box: candidates, matching, the
// list's placement and the watch over the window.
class TACController : public QObject
{
    Q_OBJECT
public:
    TACController(QWidget *control, QLineEdit *edit, QPoint listOffset);
    ~TACController() override;

    QStringList FACItems;
    QVariantList FACObjects; // the owner's object per candidate (may be invalid)
    TAutoCompleteType FACType = TAutoCompleteType::actSubString;
    TCheckStringEvent FOnCheckString;
    TOnDeleteACItemsEvent FOnDeleteACItems;
    QString FLastUsedACItem;
    bool FDropped = false;

    TDropDownListBox *list();
    void setItems(const QStringList &items, const QVariantList &objects);
    void clearACList();
    // Fills the candidate list with the entries that match text.
    void fill(const QStringList &matches);
    // Shows the list under the control, or hides it when empty.
    bool placeAndShow();
    void hide();
    // The text is a candidate just applied, or the first candidate: no list for it.
    bool isSettledText(const QString &text) const;
    // Refills the list for the typed text through filter and shows or hides it.
    void refresh(const QString &text, bool focused, const std::function<void(const QString &)> &filter);
    // Hides the list; when applying, puts the selected candidate into the edit and returns it.
    QString hideList(bool applySelection);
    void watchWindow();
    // While the list is shown: Enter applies, Escape hides, navigation keys
    // move in the list. True when the key was consumed.
    bool handleKey(QKeyEvent *e);
    void forwardWheel(QWheelEvent *e);

signals:
    void applyRequested();
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FControl;
    QLineEdit *FEdit;
    QPoint FListOffset;
    QPointer<TDropDownListBox> FDropDown;
    QPointer<QWidget> FParentFormWnd;
};

// The candidate-list properties both controls publish.
class TACProperties
{
public:
    QStringList ACItems() const { return FACRef->FACItems; }
    void setACItems(const QStringList &items, const QVariantList &objects = {}) { FACRef->setItems(items, objects); }
    QVariant ACItemObject(int index) const { return FACRef->FACObjects.value(index); }
    void setACType(TAutoCompleteType t) { FACRef->FACType = t; }
    void setOnCheckString(TCheckStringEvent e) { FACRef->FOnCheckString = std::move(e); }
    void setOnDeleteACItemsEvent(TOnDeleteACItemsEvent e) { FACRef->FOnDeleteACItems = std::move(e); }
    bool dropped() const { return FACRef->FDropped; }
    TDropDownListBox *dropDown() { return FACRef->list(); }
    void ClearACList() { FACRef->clearACList(); }

protected:
    // The controller is a member of the control, built after this base: only its address is kept here.
    explicit TACProperties(TACController *ac) : FACRef(ac) {}

private:
    TACController *FACRef;
};

class TEdit : public QLineEdit, public TACProperties
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    ~TEdit() override;

    void ShowAC();
    void HideAC(bool applySelection);
    // Refills the candidate list from ACItems; frames may rank candidates their own way.
    virtual void FilterACItems(const QString &text);

    void CheckStringSimple(QWidget *sender, const QString &editText, const QString &s, bool &addString);
    void CheckStringSubString(QWidget *sender, const QString &editText, const QString &s, bool &addString);

signals:
    // The control's change notification: raised on every change while the
    // candidate list is empty, otherwise only when a candidate was applied.
    void changed(const QString &text);

protected:
    void setCandidates(const QStringList &matches) { FAC.fill(matches); }
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool event(QEvent *e) override;

private:
    void onTextChanged(const QString &text);
    TACController FAC;
};

class TComboBox : public QComboBox, public TACProperties
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);
    ~TComboBox() override;

    void ShowAC();
    void HideAC(bool applySelection);
    virtual void FilterACItems(const QString &text);

    void showPopup() override;

signals:
    void changed(const QString &text);

protected:
    bool event(QEvent *e) override;

private:
    void onEditTextChanged(const QString &text);
    TACController FAC;
};

// The matchers, shared by both controls.
bool acMatchSimple(const QString &editText, const QString &s);
bool acMatchSubString(const QString &editText, const QString &s);
QStringList acFilter(QWidget *sender, TAutoCompleteType type, const TCheckStringEvent &custom, const QString &text,
                     const QStringList &items);
} // namespace tv
