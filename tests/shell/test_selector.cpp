// The new-calculation selector: group tree, kinds of a group and its subgroups, choice.

#include "services/APPDm.h"
#include "shell/APPNewCalcSelector.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace tv;

namespace {

// Maps each row from ListedCalcTypes to its calc_type_id, keeping the dialog's order, so tests can
// compare kinds by id instead of by visible text.
QList<int> ListedKinds(const TfmAPPNewCalcSelector &dlg)
{
    QList<int> kinds;
    for (const TCalcTypeRow &row : dlg.ListedCalcTypes())
        kinds << row.calc_type_id;
    return kinds;
}

// Reads the visible text of calcTypeList from row 0 to count()-1. An empty list gives an empty
// QStringList.
QStringList ListTitles(const TfmAPPNewCalcSelector &dlg)
{
    QStringList titles;
    for (int i = 0; i < dlg.calcTypeList->count(); ++i)
        titles << dlg.calcTypeList->item(i)->text();
    return titles;
}

QTreeWidgetItem *NodeTitled(QTreeWidget *tree, const QString &title)
{
    // MatchRecursive searches every level, not only top-level items. The first exact match is
    // returned, or nullptr when no node carries that title.
    const auto found = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The tree as "title(child,child)" text, for comparing shapes.
QString Shape(const QTreeWidgetItem *node)
{
    // Recursive. Node A with children B (which holds C) and D gives "A(B(C),D)". A leaf gives only
    // its column-0 text, with no parentheses.
    QString s = node->text(0);
    if (node->childCount() > 0) {
        QStringList kids;
        for (int i = 0; i < node->childCount(); ++i)
            kids << Shape(node->child(i));
        s += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

QString Shape(QTreeWidget *tree)
{
    // Top-level shapes are joined with ';', so an empty tree gives an empty string.
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << Shape(tree->topLevelItem(i));
    return tops.join(QLatin1Char(';'));
}

// Runs `act` on the selector once its modal loop is running.
void WhenSelectorShown(std::function<void(TfmAPPNewCalcSelector *)> act)
{
    // The poll function lives in a shared_ptr so the lambda can reschedule itself by passing a
    // copy of *poll to QTimer::singleShot.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        // Timers fire only while an event loop processes events. Calling this before
        // ShowNewCalcSelector therefore lets act run inside the selector's modal loop.
        if (auto *dlg = qobject_cast<TfmAPPNewCalcSelector *>(QApplication::activeModalWidget())) {
            act(dlg);
            *poll = nullptr; // the function holds `poll`: break the cycle
            return;
        }
        // No selector is modal yet, so check again in 10 ms. There is no cap on attempts.
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

TEST(Selector, OpensWithAllKindsOfTheRootInTableOrder)
{
    // A default-constructed dialog already holds the group tree and kinds list: one expanded,
    // current root with four children, and kinds 1 to 6 in table order.
    TfmAPPNewCalcSelector dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Создание нового расчета"));
    EXPECT_EQ(dlg.SelectedCalc, -1);
    EXPECT_EQ(Shape(dlg.treeView), QStringLiteral("Все расчеты(Неустойка,Госпошлина,Сервисы Тарвенто,"
                                                  "Расчет распределения расходов)"));
    ASSERT_NE(dlg.treeView->currentItem(), nullptr);
    EXPECT_EQ(dlg.treeView->currentItem()->text(0), QStringLiteral("Все расчеты"));
    EXPECT_TRUE(dlg.treeView->topLevelItem(0)->isExpanded());
    // The root lists its own kinds plus those of every subgroup, so all six ids appear.
    EXPECT_EQ(ListedKinds(dlg), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ListTitles(dlg).first(), QStringLiteral("Расчет неустойки"));
    EXPECT_EQ(ListTitles(dlg).last(), QStringLiteral("Расчет распределения расходов"));
    // Nothing chosen yet: nothing to create.
    EXPECT_FALSE(dlg.btnCreate->isEnabled());
}

TEST(Selector, AGroupListsItsOwnKindsAndThoseOfItsSubgroups)
{
    TfmAPPNewCalcSelector dlg;
    // The list is refilled as soon as the current node changes; the check that follows needs no
    // event processing.
    dlg.treeView->setCurrentItem(NodeTitled(dlg.treeView, QStringLiteral("Госпошлина")));
    EXPECT_EQ(ListTitles(dlg), QStringList{QStringLiteral("Расчет госпошлины")});

    dlg.treeView->setCurrentItem(NodeTitled(dlg.treeView, QStringLiteral("Сервисы Тарвенто")));
    EXPECT_EQ(ListedKinds(dlg), (QList<int>{3, 4, 5}));

    dlg.treeView->setCurrentItem(NodeTitled(dlg.treeView, QStringLiteral("Все расчеты")));
    EXPECT_EQ(ListedKinds(dlg), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Selector, FilterKeepsTableOrderAndMatchesAnyCollectedGroup)
{
    // Groups {5, 2} let two rows through, and the first is kind 1. Result order follows the table,
    // not the order of the ids. An empty id list or an unknown id 99 leaves nothing.
    EXPECT_EQ(FilterCalcTypes(Tdm::CalcTypes(), {5, 2}).size(), 2);
    EXPECT_EQ(FilterCalcTypes(Tdm::CalcTypes(), {5, 2}).first().calc_type_id, 1);
    EXPECT_TRUE(FilterCalcTypes(Tdm::CalcTypes(), {}).isEmpty());
    EXPECT_TRUE(FilterCalcTypes(Tdm::CalcTypes(), {99}).isEmpty());
}

TEST(Selector, SubtreeIdsStartWithTheNodeThenEachChildSubtree)
{
    TfmAPPNewCalcSelector dlg;
    // Rows are {id, title, parent}, and parent -1 makes a top-level node. SubtreeGroupIds walks in
    // preorder, so A gives 1,2,3,4 and B gives 2,3.
    dlg.LoadCalcGroups({{1, "A", -1}, {2, "B", 1}, {3, "C", 2}, {4, "D", 1}});
    EXPECT_EQ(Shape(dlg.treeView), QStringLiteral("A(B(C),D)"));
    EXPECT_EQ(TfmAPPNewCalcSelector::SubtreeGroupIds(dlg.treeView->topLevelItem(0)), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(TfmAPPNewCalcSelector::SubtreeGroupIds(NodeTitled(dlg.treeView, "B")), (QList<int>{2, 3}));
}

TEST(Selector, RowWithUnknownParentGoesUnderTheLastParentFound)
{
    TfmAPPNewCalcSelector dlg;
    // 3 finds parent 2; 8 names no node and stays under 2; 4 finds the root again.
    dlg.LoadCalcGroups({{1, "A", -1}, {2, "B", 1}, {3, "C", 2}, {8, "X", 99}, {4, "D", 1}});
    EXPECT_EQ(Shape(dlg.treeView), QStringLiteral("A(B(C,X),D)"));
}

TEST(Selector, OrphansBeforeAnyParentGoUnderTheFirstRowsNode)
{
    TfmAPPNewCalcSelector dlg;
    // No parent id matches a node. The first row, A, becomes the top-level node, and B and C go
    // under it.
    dlg.LoadCalcGroups({{5, "A", 42}, {6, "B", 43}, {7, "C", 44}});
    EXPECT_EQ(Shape(dlg.treeView), QStringLiteral("A(B,C)"));
    // NodeData returns an optional, so has_value is asserted before it is dereferenced for the
    // stored id and title.
    ASSERT_TRUE(TfmAPPNewCalcSelector::NodeData(dlg.treeView->topLevelItem(0)).has_value());
    EXPECT_EQ(TfmAPPNewCalcSelector::NodeData(dlg.treeView->topLevelItem(0))->id, 5);
    EXPECT_EQ(TfmAPPNewCalcSelector::NodeData(dlg.treeView->topLevelItem(0))->title, QStringLiteral("A"));
}

TEST(Selector, ReloadingReplacesTheTree)
{
    TfmAPPNewCalcSelector dlg;
    dlg.LoadCalcGroups();
    // A second load still leaves one root with four children, so each load replaces the tree
    // instead of appending to it.
    dlg.LoadCalcGroups();
    EXPECT_EQ(dlg.treeView->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.treeView->topLevelItem(0)->childCount(), 4);
    // Clearing empties both the tree and the kinds list, and leaves Create disabled.
    dlg.ClearCalcGroups();
    EXPECT_EQ(dlg.treeView->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.calcTypeList->count(), 0);
    EXPECT_FALSE(dlg.btnCreate->isEnabled());
}

TEST(Selector, CreateNeedsASelectedItemAndTakesItsKind)
{
    TfmAPPNewCalcSelector dlg;
    dlg.ChooseSelected(); // nothing selected: stays open, nothing chosen
    EXPECT_EQ(dlg.SelectedCalc, -1);
    // result() is still Rejected, the QDialog default before any accept.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    dlg.treeView->setCurrentItem(NodeTitled(dlg.treeView, QStringLiteral("Сервисы Тарвенто")));
    // Row 1 of that group's kinds 3,4,5 is kind 4, which Create stores in SelectedCalc before
    // accepting.
    dlg.calcTypeList->setCurrentRow(1);
    EXPECT_TRUE(dlg.btnCreate->isEnabled());
    dlg.btnCreate->click();
    EXPECT_EQ(dlg.SelectedCalc, 4);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(Selector, ChangingTheGroupClearsTheChoice)
{
    TfmAPPNewCalcSelector dlg;
    // Row 0 of the root's list enables Create. Switching to another group refills the list and
    // disables Create again.
    dlg.calcTypeList->setCurrentRow(0);
    EXPECT_TRUE(dlg.btnCreate->isEnabled());
    dlg.treeView->setCurrentItem(NodeTitled(dlg.treeView, QStringLiteral("Неустойка")));
    EXPECT_FALSE(dlg.btnCreate->isEnabled());
}

TEST(Selector, DoubleClickOnIndexationReturnsFive)
{
    // The dialog exists only inside ShowNewCalcSelector, so the action is scheduled before that
    // call.
    WhenSelectorShown([](TfmAPPNewCalcSelector *dlg) {
        QListWidget *list = dlg->calcTypeList;
        const auto items = list->findItems(QStringLiteral("Расчет индексации"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QPoint at = list->visualItemRect(items.first()).center();
        // The single click makes the item current, then the double-click lands on the same point.
        // The test expects that to choose kind 5 and close the dialog.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // If the double-click left the dialog open, reject ends the modal loop. The test then
        // fails on the returned value instead of hanging.
        if (dlg->isVisible())
            dlg->reject();
    });
    EXPECT_EQ(ShowNewCalcSelector(), 5);
}

TEST(Selector, CancelReturnsMinusOne)
{
    WhenSelectorShown([](TfmAPPNewCalcSelector *dlg) {
        // A row is made current first to show that Cancel discards an existing choice.
        dlg->calcTypeList->setCurrentRow(0);
        dlg->btnCancel->click();
    });
    EXPECT_EQ(ShowNewCalcSelector(), -1);
}

TEST(Selector, EscapeReturnsMinusOne)
{
    WhenSelectorShown([](TfmAPPNewCalcSelector *dlg) {
        dlg->calcTypeList->setCurrentRow(2);
        QTest::keyClick(dlg, Qt::Key_Escape);
        if (dlg->isVisible()) {
            // ADD_FAILURE records the failure without leaving the lambda, so reject still runs and
            // ends the modal loop.
            ADD_FAILURE() << "Esc left the selector open";
            dlg->reject();
        }
    });
    EXPECT_EQ(ShowNewCalcSelector(), -1);
}
