/*
 * Gives a line edit and an editable combo box a floating list of the candidates that match what
 * the user types. Each control owns a TACController, which keeps the candidates, builds and places
 * a TDropDownListBox, and turns keys and wheel turns into list actions while it is shown. The
 * control's text handler decides between showing the list and raising changed(). Enter, a click or
 * Escape come back as applyRequested or cancelRequested, which each control connects to its own
 * HideAC. Moving or resizing the window, an application state change, focus loss and reparenting
 * hide the list.
 */
#include "shell/APPACControls.h"

#include "services/CalcKinds.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace tv {

bool acMatchSimple(const QString &editText, const QString &s)
{
    // A case-blind prefix test: an empty edit text matches every entry, and "мос" matches
    // "Москва".
    return s.left(editText.size()).toUpper() == editText.toUpper();
}

bool acMatchSubString(const QString &editText, const QString &s)
{
    return s.toUpper().contains(editText.toUpper());
}

QStringList acFilter(QWidget *sender, TAutoCompleteType type, const TCheckStringEvent &custom, const QString &text,
                     const QStringList &items)
{
    // A custom matcher without a handler throws; the controls catch this in their text handlers.
    if (type == TAutoCompleteType::actCustom && !custom)
        throw std::runtime_error("Event handler for OnCheckString is unassigned");
    QStringList out;
    for (const QString &s : items) {
        bool add = false;
        switch (type) {
        case TAutoCompleteType::actSimple: add = acMatchSimple(text, s); break;
        case TAutoCompleteType::actSubString: add = acMatchSubString(text, s); break;
        // The handler gets add as false and sets it to keep s; matches keep the order of items,
        // duplicates included.
        case TAutoCompleteType::actCustom: custom(sender, text, s, add); break;
        }
        if (add)
            out << s;
    }
    return out;
}

// A failure inside a change notification must not cross the event loop.
static void reportError(QWidget *w, const std::exception &e)
{
    // Shown over the control's window, or with no parent when there is no control.
    QMessageBox::critical(w ? w->window() : nullptr, QApplication::applicationDisplayName(), ExceptionText(e));
}

// ---------------------------------------------------------------------------

TDropDownListBox::TDropDownListBox(QWidget *parent) : QListWidget(parent)
{
    // The list never takes focus, so typing stays in the edit; mouse tracking lets hovering move
    // the current row.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    hide();
}

int TDropDownListBox::rowHeight() const
{
    const int h = count() > 0 ? sizeHintForRow(0) : -1;
    // Used for the list's height; an empty list or a row without a size hint falls back to the
    // font height plus 2.
    return h > 0 ? h : fontMetrics().height() + 2;
}

void TDropDownListBox::mouseMoveEvent(QMouseEvent *e)
{
    // Hovering moves the current row, so a release applies the row under the pointer.
    const int row = indexAt(e->position().toPoint()).row();
    if (row >= 0 && row != currentRow())
        setCurrentRow(row);
}

void TDropDownListBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && currentRow() >= 0)
        emit applyRequested();
}

// ---------------------------------------------------------------------------

TACController::TACController(QWidget *control, QLineEdit *edit, QPoint listOffset)
    : FControl(control), FEdit(edit), FListOffset(listOffset)
{
    // Any change of application state, such as losing activation, hides an open list.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState) {
        if (FDropped)
            hide();
    });
}

TACController::~TACController()
{
    if (FParentFormWnd)
        FParentFormWnd->removeEventFilter(this);
    // QPointer is null if the host window already deleted the list, so this delete is then a
    // no-op; clearACList still runs the owner's delete callback.
    delete FDropDown.data();
    clearACList();
}

TDropDownListBox *TACController::list()
{
    QWidget *host = FControl->window();
    const bool topLevel = host == FControl;
    // A list whose parent no longer fits the control's current window is rebuilt: parentless for a
    // top-level control, otherwise a child of its window.
    if (FDropDown && FDropDown->parentWidget() != (topLevel ? nullptr : host)) {
        delete FDropDown.data();
    }
    if (!FDropDown) {
        if (topLevel) {
            FDropDown = new TDropDownListBox(nullptr);
            // A top-level control gets a frameless tool-tip window, shown without taking
            // activation from the control.
            FDropDown->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
            FDropDown->setAttribute(Qt::WA_ShowWithoutActivating);
        } else {
            FDropDown = new TDropDownListBox(host);
        }
        connect(FDropDown, &TDropDownListBox::applyRequested, this, &TACController::applyRequested);
    }
    return FDropDown;
}

void TACController::setItems(const QStringList &items, const QVariantList &objects)
{
    FACItems = items;
    FACObjects = objects;
    // FACObjects ends the same length as FACItems: with 3 items and 1 object, 2 invalid values are
    // added; with 5 objects, 2 are cut.
    while (FACObjects.size() < FACItems.size())
        FACObjects.append(QVariant());
    FACObjects = FACObjects.mid(0, FACItems.size());
}

void TACController::clearACList()
{
    // The owner sees both lists by reference before they are emptied.
    if (FOnDeleteACItems)
        FOnDeleteACItems(FACItems, FACObjects);
    FACItems.clear();
    FACObjects.clear();
    FLastUsedACItem.clear();
}

void TACController::fill(const QStringList &matches)
{
    TDropDownListBox *l = list();
    // Repaints stay off during the refill so the list is not redrawn for each added entry.
    l->setUpdatesEnabled(false);
    l->clear();
    l->addItems(matches);
    l->setUpdatesEnabled(true);
}

bool TACController::placeAndShow()
{
    TDropDownListBox *l = list();
    if (l->count() == 0)
        return false;
    // The window is watched from each showing, so later moves and resizes hide the list.
    watchWindow();
    QFont f = l->font();
    f.setFamily(FControl->font().family());
    f.setPointSizeF(FControl->font().pointSizeF());
    l->setFont(f);
    FDropped = true;

    // The list starts one pixel above the control's bottom edge, so its border overlaps the
    // control's.
    const QPoint local(FListOffset.x(), FControl->height() - 1);
    const int rows = qMin(l->count(), 5);
    // At most five rows show; e.g. 8 matches with 18-pixel rows give 5 × 18 + 2 = 92 pixels, the 2
    // for the frame.
    const int height = rows * l->rowHeight() + 2;
    if (l->isWindow())
        l->move(FControl->mapToGlobal(local));
    else
        l->move(FControl->mapTo(l->parentWidget(), local));
    l->resize(FControl->width(), height);
    l->show();
    l->raise();
    return true;
}

bool TACController::isSettledText(const QString &text) const
{
    // An empty text counts as settled whenever no candidate is remembered, since FLastUsedACItem
    // is then empty too.
    return text == FLastUsedACItem || (!FACItems.isEmpty() && text == FACItems.first());
}

void TACController::refresh(const QString &text, bool focused, const std::function<void(const QString &)> &filter)
{
    // Forgetting the applied candidate means any edit after an apply no longer counts as settled
    // through it.
    FLastUsedACItem.clear();
    // The list belongs to what the user is typing: a control without the focus
    // (a value loaded from a file, say) shows none.
    if (text.isEmpty() || !focused) {
        hide();
        return;
    }
    filter(text);
    if (!placeAndShow())
        hide();
}

QString TACController::hideList(bool applySelection)
{
    if (FDropDown)
        FDropDown->hide();
    QString applied;
    if (applySelection && FDropDown && FDropDown->currentItem()) {
        applied = FDropDown->currentItem()->text();
        // Remembered before setText, so the text-change handler sees a settled text and does not
        // reopen the list.
        FLastUsedACItem = applied;
        FEdit->setText(applied);
        FEdit->setCursorPosition(1);
        FEdit->deselect();
    }
    FDropped = false;
    // Null when nothing was applied; TComboBox tells this from an applied text by isNull.
    return applied;
}

void TACController::hide()
{
    if (FDropDown)
        FDropDown->hide();
    FDropped = false;
}

void TACController::watchWindow()
{
    QWidget *w = FControl->window();
    // A control that is its own window has no window to watch; a filter is swapped only when the
    // window changed.
    if (w == FControl)
        w = nullptr;
    if (w == FParentFormWnd)
        return;
    if (FParentFormWnd)
        FParentFormWnd->removeEventFilter(this);
    FParentFormWnd = w;
    if (w)
        w->installEventFilter(this);
}

bool TACController::handleKey(QKeyEvent *e)
{
    if (!FDropped)
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit applyRequested(); return true;
    case Qt::Key_Escape: emit cancelRequested(); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Arrow and page keys are re-sent without modifiers to the list, which moves its row;
        // other keys stay with the edit.
        QKeyEvent press(QEvent::KeyPress, e->key(), Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, e->key(), Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &press);
        QCoreApplication::sendEvent(list(), &release);
        // The first navigation key selects row 0 when no row is current yet.
        if (list()->currentRow() < 0 && list()->count() > 0)
            list()->setCurrentRow(0);
        return true;
    }
    default: return false;
    }
}

void TACController::forwardWheel(QWheelEvent *e)
{
    TDropDownListBox *l = list();
    // The event is copied with its position mapped into the list's viewport, so the list scrolls
    // as though turned over it.
    QWheelEvent copy(l->viewport()->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->pixelDelta(),
                     e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted());
    QCoreApplication::sendEvent(l->viewport(), &copy);
    // After scrolling, the row under the pointer becomes current, as on a hover.
    const int row = l->indexAt(l->viewport()->mapFromGlobal(QCursor::pos())).row();
    if (row >= 0 && row != l->currentRow())
        l->setCurrentRow(row);
    e->accept();
}

bool TACController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FParentFormWnd && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (FDropped)
            hide();
    }
    // The window's events are only observed, never consumed.
    return false;
}

// ---------------------------------------------------------------------------

TEdit::TEdit(QWidget *parent) : QLineEdit(parent), TACProperties(&FAC), FAC(this, this, QPoint(-2, 0))
{
    // The base TACProperties is built before FAC and keeps only its address, so FAC must not be
    // used there.
    connect(this, &QLineEdit::textChanged, this, &TEdit::onTextChanged);
    connect(&FAC, &TACController::applyRequested, this, [this] { HideAC(true); });
    connect(&FAC, &TACController::cancelRequested, this, [this] { HideAC(false); });
}

TEdit::~TEdit() = default;

void TEdit::CheckStringSimple(QWidget *, const QString &editText, const QString &s, bool &addString)
{
    addString = tv::acMatchSimple(editText, s);
}

void TEdit::CheckStringSubString(QWidget *, const QString &editText, const QString &s, bool &addString)
{
    addString = tv::acMatchSubString(editText, s);
}

void TEdit::FilterACItems(const QString &text)
{
    FAC.fill(tv::acFilter(this, FAC.FACType, FAC.FOnCheckString, text, FAC.FACItems));
}

void TEdit::ShowAC()
{
    FAC.refresh(text(), hasFocus(), [this](const QString &t) { FilterACItems(t); });
}

void TEdit::HideAC(bool applySelection)
{
    // Applying sets the text, whose change notification raises changed().
    FAC.hideList(applySelection);
}

void TEdit::onTextChanged(const QString &t)
{
    try {
        if (FAC.isSettledText(t)) {
            if (t.isEmpty() && FAC.FDropped)
                HideAC(false);
            // A settled text is a real change, so changed() is raised without a list.
            emit changed(t);
            return;
        }
        ShowAC();
        // While candidates exist, typing raises changed() only through an applied candidate;
        // without candidates every change is reported.
        if (FAC.FACItems.isEmpty())
            emit changed(t);
    } catch (const std::exception &e) {
        tv::reportError(this, e);
    }
}

void TEdit::keyPressEvent(QKeyEvent *e)
{
    if (FAC.handleKey(e))
        return;
    QLineEdit::keyPressEvent(e);
}

void TEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Losing focus closes the list without applying the current row.
    HideAC(false);
}

void TEdit::wheelEvent(QWheelEvent *e)
{
    if (FAC.FDropped)
        FAC.forwardWheel(e);
    else
        QLineEdit::wheelEvent(e);
}

bool TEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        // A new parent can mean a new window: the list is hidden, the watch moves, and list()
        // rebuilds it on next use.
        HideAC(false);
        FAC.watchWindow();
    }
    return QLineEdit::event(e);
}

// ---------------------------------------------------------------------------

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent), TACProperties(&FAC), FAC(this, (setEditable(true), lineEdit()), QPoint(0, 0))
{
    setCompleter(nullptr); // our list replaces the combo box's own completion
    setInsertPolicy(QComboBox::NoInsert);
    // textEdited reports only typing, not setText, so applying a candidate does not come back
    // through this handler.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::onEditTextChanged);
    connect(this, &QComboBox::activated, this, [this](int) { emit changed(currentText()); });
    connect(&FAC, &TACController::applyRequested, this, [this] { HideAC(true); });
    connect(&FAC, &TACController::cancelRequested, this, [this] { HideAC(false); });
}

TComboBox::~TComboBox() = default;

void TComboBox::FilterACItems(const QString &text)
{
    FAC.fill(tv::acFilter(this, FAC.FACType, FAC.FOnCheckString, text, FAC.FACItems));
}

void TComboBox::showPopup()
{
    // Only one list is shown at a time: the combo box's own popup hides ours, and ShowAC hides the
    // popup.
    HideAC(false);
    QComboBox::showPopup();
}

void TComboBox::ShowAC()
{
    hidePopup();
    FAC.refresh(currentText(), hasFocus(), [this](const QString &t) { FilterACItems(t); });
}

void TComboBox::HideAC(bool applySelection)
{
    // The edit of a combo box reports only typing, so applying raises changed() here.
    const QString item = FAC.hideList(applySelection);
    if (!item.isNull())
        emit changed(item);
}

void TComboBox::onEditTextChanged(const QString &t)
{
    try {
        if (FAC.isSettledText(t)) {
            if (t.isEmpty() && FAC.FDropped)
                HideAC(false);
            emit changed(t);
            return;
        }
        // The list opens only after more than three characters: "Мос" shows none, "Моск" does.
        if (t.size() > 3)
            ShowAC();
        else if (FAC.FDropped)
            HideAC(false);
        if (FAC.FACItems.isEmpty())
            emit changed(t);
    } catch (const std::exception &e) {
        tv::reportError(this, e);
    }
}

bool TComboBox::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        HideAC(false);
        FAC.watchWindow();
        break;
    // The edit is the combo box's focus proxy: its keys, focus changes and
    // unused wheel turns arrive here.
    case QEvent::KeyPress:
        // The combo box's own keys (Up/Down change its item) yield to the list while it is shown.
        if (FAC.handleKey(static_cast<QKeyEvent *>(e)))
            return true;
        break;
    // FocusOut closes the list without applying, as in TEdit.
    case QEvent::FocusOut: HideAC(false); break;
    case QEvent::Wheel:
        if (FAC.FDropped) {
            FAC.forwardWheel(static_cast<QWheelEvent *>(e));
            // A turn is consumed while the list is shown, so the combo box does not change its
            // item.
            return true;
        }
        break;
    default: break;
    }
    return QComboBox::event(e);
}
} // namespace tv
