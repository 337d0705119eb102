/*
 * These tests check the autocomplete list of TEdit and TComboBox. acFilter picks candidates by
 * match type, either a prefix, a substring or a caller's callback. The controls open a drop-down
 * under themselves as the focused user types. Enter or a click applies a candidate and emits
 * changed once, while Escape, focus loss and a window move or resize hide the list. Fixture builds
 * a shown, active window holding the control and a second line edit that takes the focus away.
 */
#include "shell/APPACControls.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace tv;

namespace {

// One filter call: the match type, the typed text, and the candidates expected back in the items'
// order.
struct Case
{
    TAutoCompleteType type;
    QString typed;
    QStringList expected;
};

// actSimple matches only at the start and ignores case, so "и" finds "Иванов" but "ов" finds
// nothing. actSubString matches anywhere, and "ПЕТ" finds "Петров". Empty typed text returns every
// item for both types.
TEST(AutoCompleteMatch, FiltersByType)
{
    const QStringList items{QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидорович")};
    const Case cases[] = {
        {TAutoCompleteType::actSimple, QStringLiteral("и"), {QStringLiteral("Иванов")}},
        {TAutoCompleteType::actSimple, QStringLiteral("ов"), {}},
        {TAutoCompleteType::actSubString,
         QStringLiteral("ов"),
         {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидорович")}},
        {TAutoCompleteType::actSubString, QStringLiteral("ПЕТ"), {QStringLiteral("Петров")}},
        {TAutoCompleteType::actSubString, QString(), items},
        {TAutoCompleteType::actSimple, QString(), items},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tv::acFilter(nullptr, c.type, {}, c.typed, items), c.expected) << c.typed.toStdString();
    }
}

TEST(AutoCompleteMatch, CustomMatcherDecidesAndMissingOneFails)
{
    const QStringList items{QStringLiteral("а1"), QStringLiteral("б2"), QStringLiteral("в3")};
    // The callback reports through its bool reference: an item is kept when it ends with the typed
    // text, so "2" keeps only "б2".
    TCheckStringEvent digitsOnly = [](QWidget *, const QString &text, const QString &s, bool &add) {
        add = s.endsWith(text);
    };
    EXPECT_EQ(tv::acFilter(nullptr, TAutoCompleteType::actCustom, digitsOnly, QStringLiteral("2"), items),
              QStringList{QStringLiteral("б2")});
    // actCustom without a callback throws runtime_error rather than returning an empty list. The
    // FAIL line catches a silent return.
    try {
        tv::acFilter(nullptr, TAutoCompleteType::actCustom, {}, QStringLiteral("x"), items);
        FAIL() << "expected a failure";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Event handler for OnCheckString is unassigned");
    }
}

// A window with the control under test, shown and active so that it has the focus.
template <class Control>
struct Fixture
{
    // Members initialize in declaration order, so window exists before control and other are
    // created as its children. The window owns and deletes them, hence the raw pointers.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Control *control = new Control(window.get());
    QLineEdit *other = new QLineEdit(window.get());

    Fixture()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(control);
        layout->addWidget(other);
        layout->addStretch();
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        // A control without focus opens no list, so each test waits for the window to be active
        // before focusing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        control->setFocus();
        QApplication::processEvents();
    }
};

// QTest::keyClicks takes only ASCII; Cyrillic goes in as key events with text.
void typeText(QWidget *w, const QString &text)
{
    // Each character is sent as its own press and release with key code 0 and the character as
    // text. sendEvent delivers them at once, in order.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Every name contains "строй" in its middle, so typing "строй" matches all n of them by substring
// and never "Другое".
QStringList numbered(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("Застройщик %1").arg(i);
    return out;
}

TEST(AutoCompleteEdit, ListShowsAtMostFiveRowsUnderTheControl)
{
    // With 9 matches the list holds 9 rows but shows 5, so its height is 5 row heights plus 2.
    // With 2 matches it is 2 row heights plus 2.
    for (int matches : {9, 2}) {
        Fixture<TEdit> f;
        f.control->setACItems(numbered(matches) << QStringLiteral("Другое"));
        typeText(f.control, QStringLiteral("строй"));
        ASSERT_TRUE(f.control->dropped());
        TDropDownListBox *list = f.control->dropDown();
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->count(), matches);
        const int rows = qMin(matches, 5);
        EXPECT_EQ(list->height(), rows * list->rowHeight() + 2);
        EXPECT_EQ(list->width(), f.control->width());
        // The list's top-left sits 2 pixels left of the control and overlaps its bottom pixel row.
        const QPoint under = f.control->mapTo(f.window.get(), QPoint(-2, f.control->height() - 1));
        EXPECT_EQ(list->pos(), under);
    }
}

TEST(AutoCompleteEdit, EnterAppliesTheCandidateAndRaisesChangeOnce)
{
    Fixture<TEdit> f;
    f.control->setACItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
    QSignalSpy spy(f.control, &TEdit::changed);
    typeText(f.control, QStringLiteral("ов"));
    ASSERT_TRUE(f.control->dropped());
    EXPECT_EQ(spy.count(), 0); // typing only refreshes the list
    // Both names contain "ов". The first Down selects row 0 ("Иванов") and the second selects
    // "Петров".
    QTest::keyClick(f.control, Qt::Key_Down);
    QTest::keyClick(f.control, Qt::Key_Down);
    QTest::keyClick(f.control, Qt::Key_Return);
    EXPECT_EQ(f.control->text(), QStringLiteral("Петров"));
    EXPECT_FALSE(f.control->dropped());
    EXPECT_FALSE(f.control->dropDown()->isVisible());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Петров"));
    EXPECT_EQ(f.control->cursorPosition(), 1);
}

TEST(AutoCompleteEdit, ClickOnAnItemAppliesIt)
{
    Fixture<TEdit> f;
    f.control->setACItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
    QSignalSpy spy(f.control, &TEdit::changed);
    typeText(f.control, QStringLiteral("Пе"));
    TDropDownListBox *list = f.control->dropDown();
    ASSERT_TRUE(list->isVisible());
    const QPoint p = list->visualItemRect(list->item(0)).center();
    QTest::mouseMove(list->viewport(), p);
    // Only "Петров" matches "Пе". Row 0 is made current explicitly before the release on its
    // centre.
    list->setCurrentRow(0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(f.control->text(), QStringLiteral("Петров"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(spy.count(), 1);
}

TEST(AutoCompleteEdit, EscapeFocusLossAndWindowMoveHideTheList)
{
    Fixture<TEdit> f;
    f.control->setACItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
    typeText(f.control, QStringLiteral("ов"));
    ASSERT_TRUE(f.control->dropped());
    // Escape hides the list but leaves the typed text as it was.
    QTest::keyClick(f.control, Qt::Key_Escape);
    EXPECT_FALSE(f.control->dropped());
    EXPECT_EQ(f.control->text(), QStringLiteral("ов"));

    QTest::keyClick(f.control, Qt::Key_Backspace);
    typeText(f.control, QStringLiteral("в"));
    ASSERT_TRUE(f.control->dropped());
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.control->dropped());

    f.control->setFocus();
    QApplication::processEvents();
    // "о" still matches both names, so Backspace alone reopens the list before the resize check.
    QTest::keyClick(f.control, Qt::Key_Backspace);
    ASSERT_TRUE(f.control->dropped());
    f.window->resize(500, 320);
    QApplication::processEvents();
    EXPECT_FALSE(f.control->dropped());
    EXPECT_FALSE(f.control->dropDown()->isVisible());
}

TEST(AutoCompleteEdit, PastingTheFirstCandidateRaisesChangeWithoutList)
{
    Fixture<TEdit> f;
    f.control->setACItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
    QSignalSpy spy(f.control, &TEdit::changed);
    // Inserting a candidate's whole text counts as a pick: changed fires once and no list opens.
    f.control->insert(QStringLiteral("Иванов"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(f.control->dropped());
}

TEST(AutoCompleteEdit, EmptyListBehavesAsPlainEdit)
{
    Fixture<TEdit> f;
    QSignalSpy spy(f.control, &TEdit::changed);
    // With no candidates, changed fires on every keystroke, so "1000" gives four signals.
    QTest::keyClicks(f.control, QStringLiteral("1000"));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_FALSE(f.control->dropped());
}

TEST(AutoCompleteEdit, NoListForAControlWithoutFocus)
{
    Fixture<TEdit> f;
    f.control->setACItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
    f.other->setFocus();
    QApplication::processEvents();
    // A programmatic setText on an unfocused control opens nothing.
    f.control->setText(QStringLiteral("ов"));
    EXPECT_FALSE(f.control->dropped());
}

TEST(AutoCompleteEdit, ClearACListRaisesTheEventFirst)
{
    QList<QVariantList> seen; // outlives the edit: its destruction clears the list too
    TEdit edit;
    // The second list pairs an object with each item by index, so ACItemObject(1) is the object of
    // "б".
    edit.setACItems({QStringLiteral("а"), QStringLiteral("б")}, {QVariant(1), QVariant(2)});
    EXPECT_EQ(edit.ACItemObject(1).toInt(), 2);
    edit.setOnDeleteACItemsEvent([&](QStringList &, QVariantList &objects) { seen << objects; });
    // The handler receives the objects before they are cleared. The size is checked here because
    // the edit's destructor calls it again.
    edit.ClearACList();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), (QVariantList{1, 2}));
    EXPECT_TRUE(edit.ACItems().isEmpty());
}

TEST(AutoCompleteEdit, ClosingOneOfSeveralControlsKeepsTheOthersWorking)
{
    Fixture<TEdit> f;
    auto *second = new TEdit(f.window.get());
    second->setACItems({QStringLiteral("Иванов")});
    second->show();
    f.control->setACItems({QStringLiteral("Петров")});
    typeText(f.control, QStringLiteral("ов"));
    ASSERT_TRUE(f.control->dropped());
    // The open control is deleted. The second edit must still open its own list and hide it on a
    // move and resize.
    delete f.control;
    f.control = nullptr;
    second->setFocus();
    QApplication::processEvents();
    typeText(second, QStringLiteral("Ив"));
    ASSERT_TRUE(second->dropped());
    f.window->move(f.window->pos() + QPoint(10, 10));
    f.window->resize(420, 310);
    QApplication::processEvents();
    EXPECT_FALSE(second->dropped());
}

TEST(AutoCompleteCombo, ShowsTheListFromTheFourthCharacter)
{
    Fixture<TComboBox> f;
    f.control->setACItems({QStringLiteral("ЖК Северный, корпус 1"), QStringLiteral("ЖК Южный")});
    QSignalSpy spy(f.control, &TComboBox::changed);
    // "ЖК " is three characters and matches both items, yet the combo opens nothing and emits no
    // changed until the fourth character.
    typeText(f.control->lineEdit(), QStringLiteral("ЖК "));
    EXPECT_FALSE(f.control->dropped());
    EXPECT_EQ(spy.count(), 0);
    typeText(f.control->lineEdit(), QStringLiteral("Ю"));
    ASSERT_TRUE(f.control->dropped());
    EXPECT_EQ(f.control->dropDown()->count(), 1);
    // Unlike the edit's list, the combo's list starts at the control's own left edge.
    const QPoint under = f.control->mapTo(f.window.get(), QPoint(0, f.control->height() - 1));
    EXPECT_EQ(f.control->dropDown()->pos(), under);

    // Keys go to the combo itself, not its line edit.
    QTest::keyClick(f.control, Qt::Key_Down);
    QTest::keyClick(f.control, Qt::Key_Return);
    EXPECT_EQ(f.control->currentText(), QStringLiteral("ЖК Южный"));
    EXPECT_FALSE(f.control->dropped());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("ЖК Южный"));
}

TEST(AutoCompleteCombo, OwnPopupHidesTheCandidates)
{
    Fixture<TComboBox> f;
    f.control->addItems({QStringLiteral("Объект 1")});
    f.control->setACItems({QStringLiteral("Объект 1"), QStringLiteral("Объект 2")});
    f.control->clearEditText();
    typeText(f.control->lineEdit(), QStringLiteral("бъект"));
    ASSERT_TRUE(f.control->dropped());
    // Opening the combo's own popup hides the candidate list. hidePopup closes it again before the
    // fixture is destroyed.
    f.control->showPopup();
    EXPECT_FALSE(f.control->dropped());
    f.control->hidePopup();
}

} // namespace
