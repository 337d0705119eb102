#pragma once
// The dialog that picks the kind of a new calculation: groups of kinds as a tree on
// the left, the kinds of the selected group (and of the groups below it) on the right.

#include "services/APPDm.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <optional>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

// The record kept with each node of the group tree.
struct TCalcGroupData
{
    int id = 0;
    QString title;
};

// The kinds whose group is one of groupIds, in table order.
QList<TCalcTypeRow> FilterCalcTypes(const QList<TCalcTypeRow> &types, const QSet<int> &groupIds);

class TfmAPPNewCalcSelector : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAPPNewCalcSelector(QWidget *parent = nullptr);
    ~TfmAPPNewCalcSelector() override;

    // -1 until a kind is chosen.
    int SelectedCalc = -1;

    // Builds the tree from the data module's groups (or from the given rows), selects
    // the first node and expands every node.
    void LoadCalcGroups();
    void LoadCalcGroups(const QList<TCalcGroupRow> &groups);
    void ClearCalcGroups();

    // The record of a node; null for a node without one.
    static std::optional<TCalcGroupData> NodeData(const QTreeWidgetItem *node);
    // The ids of the node and its descendants: the node first, then each child's subtree.
    static QList<int> SubtreeGroupIds(const QTreeWidgetItem *node);

    // The kinds listed now, in list order.
    const QList<TCalcTypeRow> &ListedCalcTypes() const { return FListed; }

    // Takes the kind of the selected list item and closes with OK; nothing while no
    // item is selected.
    void ChooseSelected();

    QTreeWidget *treeView = nullptr;
    QListWidget *calcTypeList = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void OnNodeChanged(QTreeWidgetItem *node);
    void UpdateCreateButton();

    QList<TCalcTypeRow> FListed;
};

// Shows the selector modally; the chosen kind, or -1 when it was cancelled or closed.
int ShowNewCalcSelector(QWidget *parent = nullptr);
} // namespace tv
