/*
 * Runs the dialog that picks a new calculation's kind. LoadCalcGroups turns the data module's
 * group rows into a tree. Making a node current (OnNodeChanged) lists every kind of that node's
 * subtree, found by SubtreeGroupIds and FilterCalcTypes, and fills FListed and the list widget in
 * the same order. A list row index is therefore also an index into FListed, which is how
 * UpdateCreateButton and ChooseSelected map the selected item to its kind. Two delegates draw the
 * rows: kinds as picture, bold title and a wrapped, elided description, and group nodes with room
 * for a wrapped title. ShowNewCalcSelector runs the dialog modally and returns the chosen kind id
 * or -1.
 */
#include "shell/APPNewCalcSelector.h"

#include "shell/AppIcons.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tv {

namespace {

// Item data roles: the group id of a tree node, the mark that a node carries a group record (read
// by NodeData), and the description a kind item draws below its title.
constexpr int RoleGroupId = Qt::UserRole;
constexpr int RoleHasRecord = Qt::UserRole + 1;
constexpr int RoleDescription = Qt::UserRole + 2;

constexpr int PictureSize = 62;
constexpr int ItemPadding = 6;
// 74 pixels: the picture exactly fills the height inside the padding, and the title and
// description share the same 62 pixels beside it.
constexpr int ItemHeight = PictureSize + 2 * ItemPadding;

// One list item: picture, bold title, wrapped description cut with an ellipsis.
class TCalcTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // As wide as the view: descriptions wrap instead of scrolling sideways.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(0, ItemHeight); }

    // Draws the whole item itself rather than through the style; the painter state is saved and
    // restored so the font and pen changes do not carry over to the next item.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        p->save();
        // A selected item gets a lightened highlight fill and a highlight outline; hovering alone
        // only tints the background.
        const bool selected = opt.state & QStyle::State_Selected;
        const bool hover = opt.state & QStyle::State_MouseOver;
        if (selected)
            p->fillRect(opt.rect, opt.palette.color(QPalette::Highlight).lighter(170));
        else if (hover)
            p->fillRect(opt.rect, QColor(0xF0, 0xF4, 0xFA));
        if (selected) {
            p->setPen(opt.palette.color(QPalette::Highlight));
            // Shrunk by one pixel on the right and bottom so the outline stays inside the item's
            // rect.
            p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
        }

        const QRect r = opt.rect.adjusted(ItemPadding, ItemPadding, -ItemPadding, -ItemPadding);
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        const QRect pic(r.left(), r.top(), PictureSize, PictureSize);
        if (!icon.isNull())
            icon.paint(p, pic);

        // The text column starts 10 pixels right of the picture and takes the rest of the inner
        // width.
        const QRect text = r.adjusted(PictureSize + 10, 0, 0, 0);
        QFont bold = opt.font;
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        p->setPen(QColor(Qt::black));
        p->setFont(bold);
        // The title keeps to one line of bold height and loses its end to an ellipsis when it is
        // wider than the column.
        const QString title = bfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        p->drawText(QRect(text.left(), text.top(), text.width(), bfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    title);

        // The description fills what is left below the title after a 2-pixel gap; e.g. with a bold
        // height of 17, the 62-pixel inner height leaves 43 pixels.
        const QRect desc(text.left(), text.top() + bfm.height() + 2, text.width(), text.height() - bfm.height() - 2);
        p->setPen(QColor(0x50, 0x50, 0x50));
        p->setFont(opt.font);
        DrawWrappedElided(p, desc, opt.font, index.data(RoleDescription).toString());
        p->restore();
    }

private:
    // Lays the text out at the rect's width and draws as many lines as fit the height, and never
    // fewer than one; e.g. 43 pixels at a line spacing of 16 give 2 lines.
    static void DrawWrappedElided(QPainter *p, const QRect &rect, const QFont &font, const QString &text)
    {
        const QFontMetrics fm(font);
        const int maxLines = qMax(1, rect.height() / fm.lineSpacing());
        QTextLayout layout(text, font);
        layout.beginLayout();
        int y = rect.top();
        for (int n = 0; n < maxLines; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(rect.width());
            const QString rest = text.mid(line.textStart());
            // On the last allowed line, when text remains beyond it, the whole rest is drawn
            // elided to the width, so the ellipsis shows that the description goes on.
            if (n == maxLines - 1 && line.textStart() + line.textLength() < text.length()) {
                p->drawText(QPoint(rect.left(), y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, rect.width()));
                break;
            }
            // Trimmed so the space at a wrap point is not drawn; the baseline sits one ascent
            // below the line's top.
            p->drawText(QPoint(rect.left(), y + fm.ascent()), text.mid(line.textStart(), line.textLength()).trimmed());
            y += fm.lineSpacing();
        }
        layout.endLayout();
    }
};

// Group nodes: a title too long for the fixed-width tree wraps onto a second line.
class TGroupDelegate : public QStyledItemDelegate
{
public:
    explicit TGroupDelegate(QTreeWidget *tree) : QStyledItemDelegate(tree), FTree(tree) {}

    // Returns the height the wrapped title needs, and never less than the style's own row height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        int depth = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        // The width left for the title after one indentation step per level (the top level
        // included), the icon and a 14-pixel margin; with the tree's fixed 230, indentation 30 and
        // 24-pixel icons, a top node gets 230-30-24-14 = 162 pixels and its child 132.
        const int avail = FTree->width() - FTree->indentation() * (depth + 1) - FTree->iconSize().width() - 14;
        const QFontMetrics fm(option.font);
        // At least 40 pixels so a deep node still wraps into a usable box; the 1000-pixel height
        // only bounds the measurement.
        const QRect text = fm.boundingRect(QRect(0, 0, qMax(avail, 40), 1000), Qt::TextWordWrap,
                                           index.data(Qt::DisplayRole).toString());
        // Adds 8 pixels of margin around the wrapped text.
        s.setHeight(qMax(s.height(), text.height() + 8));
        return s;
    }

private:
    QTreeWidget *FTree;
};

} // namespace

QList<TCalcTypeRow> FilterCalcTypes(const QList<TCalcTypeRow> &types, const QSet<int> &groupIds)
{
    QList<TCalcTypeRow> out;
    // Keeps the order of types, including any repeated rows; an empty groupIds gives an empty
    // list.
    for (const TCalcTypeRow &row : types)
        if (groupIds.contains(row.calc_type_group_id))
            out.append(row);
    return out;
}

TfmAPPNewCalcSelector::TfmAPPNewCalcSelector(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAPPNewCalcSelector"));
    setWindowTitle(QStringLiteral("Создание нового расчета"));
    setFixedSize(668, 469);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    treeView = new QTreeWidget(this);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setFixedWidth(230);
    treeView->setFrameShape(QFrame::NoFrame);
    treeView->setHeaderHidden(true);
    treeView->setIndentation(30);
    treeView->setIconSize(QSize(24, 24));
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setMouseTracking(true); // hot tracking
    treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long group titles wrap within the fixed width rather than lose their end.
    treeView->setWordWrap(true);
    // Off because wrapped group titles give rows of different heights, which TGroupDelegate
    // measures.
    treeView->setUniformRowHeights(false);
    treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treeView->header()->setStretchLastSection(true);
    treeView->setItemDelegate(new TGroupDelegate(treeView));
    {
        // The selection stays visible without focus.
        QPalette tp = treeView->palette();
        tp.setColor(QPalette::Inactive, QPalette::Highlight, tp.color(QPalette::Active, QPalette::Highlight));
        tp.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    tp.color(QPalette::Active, QPalette::HighlightedText));
        treeView->setPalette(tp);
    }

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #D0D0D0;"));

    calcTypeList = new QListWidget(this);
    calcTypeList->setObjectName(QStringLiteral("calcTypeList"));
    calcTypeList->setFrameShape(QFrame::NoFrame);
    calcTypeList->setItemDelegate(new TCalcTypeDelegate(calcTypeList));
    calcTypeList->setSelectionMode(QAbstractItemView::SingleSelection);
    calcTypeList->setMouseTracking(true);
    // Every item gets the same ItemHeight hint, so the view may size all rows from one.
    calcTypeList->setUniformItemSizes(true);
    calcTypeList->setIconSize(QSize(PictureSize, PictureSize));
    calcTypeList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    calcTypeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    calcTypeList->setResizeMode(QListView::Adjust);
    {
        // As in the tree, the selection keeps its colour when focus leaves the list; only
        // Highlight is copied because TCalcTypeDelegate picks its own text colours.
        QPalette lp = calcTypeList->palette();
        lp.setColor(QPalette::Inactive, QPalette::Highlight, lp.color(QPalette::Active, QPalette::Highlight));
        calcTypeList->setPalette(lp);
    }

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(treeView);
    body->addWidget(line);
    body->addWidget(calcTypeList, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setStyleSheet(QStringLiteral("QFrame#pnlBottom { border-top: 1px solid #D0D0D0; background: #F5F5F5; }"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(10, 8, 10, 8);
    buttons->addStretch(1);
    btnCreate = new QPushButton(QStringLiteral("Создать"), bottom);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnCreate->setMinimumWidth(90);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumWidth(90);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(body, 1);
    root->addWidget(bottom);

    // Connected before LoadCalcGroups runs, so making the first node current at load time fills
    // the list.
    connect(treeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnNodeChanged(current); });
    connect(calcTypeList, &QListWidget::itemSelectionChanged, this, &TfmAPPNewCalcSelector::UpdateCreateButton);
    connect(calcTypeList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { ChooseSelected(); });
    connect(btnCreate, &QPushButton::clicked, this, &TfmAPPNewCalcSelector::ChooseSelected);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    // Centred on the primary screen's free area; rect() already has the fixed 668 by 469 size
    // here.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    SelectedCalc = -1;
    // Loaded last, once every widget and connection exists.
    LoadCalcGroups();
}

TfmAPPNewCalcSelector::~TfmAPPNewCalcSelector()
{
    ClearCalcGroups();
}

void TfmAPPNewCalcSelector::ClearCalcGroups()
{
    // The records live in the nodes' data and go with them.
    const QSignalBlocker block(treeView);
    // With the blocker held, the emptied tree reports no change of current node; the closing
    // UpdateCreateButton then turns Create off because FListed is empty.
    treeView->clear();
    calcTypeList->clear();
    FListed.clear();
    UpdateCreateButton();
}

void TfmAPPNewCalcSelector::LoadCalcGroups()
{
    LoadCalcGroups(Tdm::CalcGroups());
}

void TfmAPPNewCalcSelector::LoadCalcGroups(const QList<TCalcGroupRow> &groups)
{
    // Starts from an empty tree, so loading twice does not duplicate nodes.
    ClearCalcGroups();
    const QIcon folder = tv::AppIcon(QStringLiteral("TvxFolder"));
    QTreeWidgetItem *parent = nullptr;
    {
        // Signals stay blocked while nodes are added, so no intermediate current node fills the
        // list.
        const QSignalBlocker block(treeView);
        for (const TCalcGroupRow &row : groups) {
            // The first node so far, in tree order, that carries the row's parent id.
            for (QTreeWidgetItemIterator it(treeView); *it; ++it) {
                // Only nodes added earlier are searched, so a group's row must come before its
                // children's rows for them to be placed under it.
                if (NodeData(*it) && (*it)->data(0, RoleGroupId).toInt() == row.calc_group_parent_id) {
                    parent = *it;
                    break;
                }
            }
            auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeView);
            node->setText(0, row.calc_group_title);
            node->setIcon(0, folder);
            node->setData(0, RoleGroupId, row.calc_group_id);
            node->setData(0, RoleHasRecord, true);
            if (!parent)
                parent = node;
        }
    }
    // Runs after the blocker has ended, so making the first top node current fills the list with
    // the kinds of its subtree.
    treeView->expandAll();
    if (treeView->topLevelItemCount() > 0)
        treeView->setCurrentItem(treeView->topLevelItem(0));
}

std::optional<TCalcGroupData> TfmAPPNewCalcSelector::NodeData(const QTreeWidgetItem *node)
{
    // A null node or one without the record mark has no record.
    if (!node || !node->data(0, RoleHasRecord).toBool())
        return std::nullopt;
    return TCalcGroupData{node->data(0, RoleGroupId).toInt(), node->text(0)};
}

QList<int> TfmAPPNewCalcSelector::SubtreeGroupIds(const QTreeWidgetItem *node)
{
    QList<int> ids;
    if (!node)
        return ids;
    // Pre-order: the node's id, then each child's subtree in child order; e.g. node 1 with
    // children 2 (whose child is 4) and 3 gives 1, 2, 4, 3.
    if (const auto data = NodeData(node))
        ids.append(data->id);
    for (int i = 0; i < node->childCount(); ++i)
        ids.append(SubtreeGroupIds(node->child(i)));
    return ids;
}

void TfmAPPNewCalcSelector::OnNodeChanged(QTreeWidgetItem *node)
{
    // A node without a record leaves the current list as it is.
    if (!NodeData(node))
        return;
    const QList<int> ids = SubtreeGroupIds(node);
    // Kinds come in the data module's table order, not in tree order.
    FListed = FilterCalcTypes(Tdm::CalcTypes(), QSet<int>(ids.begin(), ids.end()));
    calcTypeList->clear();
    for (const TCalcTypeRow &row : FListed) {
        auto *item = new QListWidgetItem(calcTypeList);
        item->setText(row.calc_type_title);
        item->setData(RoleDescription, row.calc_type_desc);
        item->setIcon(tv::AppIcon(row.calc_type_img_name));
        item->setToolTip(row.calc_type_desc);
        // The same fixed height the delegate reports.
        item->setSizeHint(QSize(0, ItemHeight));
    }
    // Brings the button in line with the refilled list.
    UpdateCreateButton();
}

void TfmAPPNewCalcSelector::UpdateCreateButton()
{
    const int row = calcTypeList->currentRow();
    // The row is range-checked before currentItem() is used; a current item that has been
    // deselected does not count.
    btnCreate->setEnabled(row >= 0 && row < FListed.size() && calcTypeList->currentItem()->isSelected());
}

void TfmAPPNewCalcSelector::ChooseSelected()
{
    const int row = calcTypeList->currentRow();
    // The same test as UpdateCreateButton, so a double-click or a click while no kind is selected
    // does nothing.
    if (row < 0 || row >= FListed.size() || !calcTypeList->currentItem()->isSelected())
        return;
    // The list row indexes FListed directly because both were filled in the same order.
    SelectedCalc = FListed.at(row).calc_type_id;
    accept();
}

int ShowNewCalcSelector(QWidget *parent)
{
    TfmAPPNewCalcSelector dlg(parent);
    // Cancel, Esc or the close button reject the dialog and give -1.
    if (dlg.exec() == QDialog::Accepted)
        return dlg.SelectedCalc;
    return -1;
}
} // namespace tv
