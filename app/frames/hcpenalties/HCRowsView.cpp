/*
 * Holds the widgets of the housing-penalty row tables: a replaceable set of dialogs, a date field
 * with clear and today buttons, a table model of rows, the panel around it, a row edit dialog, and
 * a row of widgets that wraps. HCDialogs() returns one table of dialog functions, filled with the
 * real dialogs, that callers such as PickStatementFile go through, so any entry can be replaced
 * for the whole program. THCRowsPanel owns a THCRowsModel whose rows are kept sorted by date. The
 * panel builds its table view only when first shown or asked for, and refreshes its footer on
 * model resets and selection changes. TRowEditDialog reads typed amounts through the shared figure
 * reader and will not close on a bad row.
 */
#include "frames/hcpenalties/HCRowsView.h"

#include "frames/hcpenalties/APPSelectObjectFromTarv.h"
#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "shell/AppIcons.h"
#include "shell/SelectFromList.h"

#include <QAction>
#include <QBoxLayout>
#include <QResizeEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace tv::hcpenalties {

namespace {

// Only an existing file can be chosen; a cancel or an empty choice gives an empty string.
QString RealOpenFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dlg(parent, caption, folder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(filter);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

// The row is replaced only on OK, and accept has already validated it, so no reason is asked for.
bool RealEditRow(QWidget *parent, TOperationRow &row, const QString &caption)
{
    TRowEditDialog dlg(row, caption, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    row = dlg.Row(nullptr);
    return true;
}

// Returns -1 when the choice is cancelled, otherwise the index SelectFromList wrote.
int RealChoosePremise(QWidget *parent, const QStringList &names)
{
    int index = -1;
    if (!SelectFromList(
            names, QStringLiteral("Выбор помещения"),
            QStringLiteral("Пожалуйста, выберите один из доступных вариантов расчета, к которому необходимо "
                           "отнести добавляемые записи."),
            index, parent))
        return -1;
    return index;
}

TParseReply RealReadStatement(const QString &path, const TParseService &service)
{
    return ParseDocumentFile(path, service);
}

} // namespace

// chooseDebtor is adapted by a lambda because SelectObjectFromTarv takes its arguments in the
// other order.
THCDialogs DefaultHCDialogs()
{
    THCDialogs d;
    d.editRow = RealEditRow;
    d.openFile = RealOpenFile;
    d.choosePremise = RealChoosePremise;
    d.chooseDebtor = [](QWidget *parent, const QList<TTarvDebtor> &debtors) {
        return SelectObjectFromTarv(debtors, parent);
    };
    d.readStatement = RealReadStatement;
    return d;
}

QString PickStatementFile(QWidget *parent, const QString &section)
{
    // The dialog opens in the section's last import folder, else in AppDataPath; a folder is
    // remembered only when a file was chosen.
    const QString file = HCDialogs().openFile(parent, QStringLiteral("Выберите XLS-файл с данными по задолженностям"),
                                              LastImportFolder(section, AppDataPath),
                                              QStringLiteral("Листы Microsoft Excel (*.XLS *.xls *.XLSX *.xlsx)"));
    if (!file.isEmpty())
        RememberImportFolder(section, file);
    return file;
}

THCDialogs &HCDialogs()
{
    // Made on first use and kept for the life of the program; callers get a reference, so an entry
    // assigned through it stays for every later call.
    static THCDialogs dialogs = DefaultHCDialogs();
    return dialogs;
}

// ---- TDateField --------------------------------------------------------------------

TDateField::TDateField(QWidget *parent) : QWidget(parent)
{
    // No margins, so the field lines up with plain editors in a form; focus goes to the date
    // editor.
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    FEdit = new TNullDateEdit(this);
    setFocusProxy(FEdit);
    lay->addWidget(FEdit, 1);
    auto *clear = new QToolButton(this);
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(QStringLiteral("Очистить"));
    clear->setAutoRaise(true);
    auto *today = new QToolButton(this);
    today->setText(QStringLiteral("Сегодня"));
    today->setToolTip(QStringLiteral("Сегодня"));
    today->setAutoRaise(true);
    lay->addWidget(clear);
    lay->addWidget(today);
    // Clear sets a null date and today sets the current date, both through setDate, so they emit
    // changed just as typing does.
    connect(clear, &QToolButton::clicked, this, [this] { setDate(QDate()); });
    connect(today, &QToolButton::clicked, this, [this] { setDate(QDate::currentDate()); });
    // changed is emitted only when the date differs from the last one seen, so a dateChanged that
    // leaves the date as it was is not passed on.
    connect(FEdit, &TNullDateEdit::dateChanged, this, [this] {
        if (date() != FLast) {
            FLast = date();
            emit changed();
        }
    });
}

QDate TDateField::date() const
{
    return FEdit->date();
}

void TDateField::setDate(const QDate &date)
{
    FEdit->setDate(date);
}

// ---- THCRowsModel ------------------------------------------------------------------

const QColor THCRowsModel::PaymentColor(234, 255, 234);
// Colours whole rows: IsPayment picks PaymentColor, and every other row gets AccrualColor.
const QColor THCRowsModel::AccrualColor(255, 242, 242);

THCRowsModel::THCRowsModel(TKind kind, QObject *parent) : QAbstractTableModel(parent), FKind(kind) {}

int THCRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(FRows.size());
}

int THCRowsModel::columnCount(const QModelIndex &parent) const
{
    // The premise table has five columns; the all-premises table adds the premise name.
    return parent.isValid() ? 0 : (FKind == Premise ? 5 : 6);
}

namespace {
// Logical columns. ColumnOf maps a view section to one of them, so data and headerData never
// depend on a column's position.
enum TColumn {
    cDate,
    cDebt,
    cPay,
    cPart,
    cPremise,
    cSrvc
};
// Column order of each table.
TColumn ColumnOf(THCRowsModel::TKind kind, int section)
{
    // In the premise table, Назначение comes before Доля and there is no premise column. The
    // section must be below columnCount, since the arrays are indexed by it directly.
    static const TColumn premise[] = {cDate, cDebt, cPay, cSrvc, cPart};
    static const TColumn all[] = {cDate, cDebt, cPay, cPart, cPremise, cSrvc};
    return kind == THCRowsModel::Premise ? premise[section] : all[section];
}
} // namespace

QVariant THCRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the list give nothing, whatever the role.
    if (!index.isValid() || index.row() >= FRows.size())
        return QVariant();
    const TMergedRow &m = FRows[index.row()];
    const TOperationRow &r = m.row;
    const TColumn c = ColumnOf(FKind, index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case cDate: return tv::DateText(r.date);
        case cDebt: return r.debt ? tv::MoneyText(*r.debt) : QString();
        case cPay: return r.pay ? tv::MoneyText(*r.pay) : QString();
        case cPart: return r.part;
        case cPremise: return m.premiseName;
        case cSrvc: {
            const QStringList names = SrvcTypeNames();
            // A service type outside the names list, or none at all, shows blank.
            return r.srvcType && *r.srvcType >= 0 && *r.srvcType < names.size() ? names[*r.srvcType] : QString();
        }
        }
        break;
    case Qt::TextAlignmentRole:
        if (c == cDate || c == cPart)
            return int(Qt::AlignCenter);
        if (c == cDebt || c == cPay)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::BackgroundRole: return r.IsPayment() ? PaymentColor : AccrualColor;
    // The row's guid, which the panel uses to go from a view index to a row of the model.
    case Qt::UserRole: return r.guid;
    default: break;
    }
    return QVariant();
}

QVariant THCRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and non-display roles get nothing; the vertical header is hidden in any
    // case.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    switch (ColumnOf(FKind, section)) {
    case cDate: return QStringLiteral("Дата");
    case cDebt: return QStringLiteral("Начислено");
    case cPay: return QStringLiteral("Оплачено");
    case cPart: return QStringLiteral("Доля");
    case cPremise: return QStringLiteral("Помещение");
    case cSrvc: return QStringLiteral("Назначение");
    }
    return QVariant();
}

// In the model's order, which is sorted by date.
QList<TOperationRow> THCRowsModel::OperationRows() const
{
    QList<TOperationRow> rows;
    rows.reserve(FRows.size());
    for (const TMergedRow &m : FRows)
        rows.push_back(m.row);
    return rows;
}

void THCRowsModel::SetRows(const QList<TMergedRow> &rows)
{
    // A full reset. The modelReset signal drives the panel's footer, and the date sort keeps the
    // view in date order whatever order the rows came in.
    beginResetModel();
    FRows = rows;
    SortByDate(FRows);
    endResetModel();
}

void THCRowsModel::SetOperationRows(const QList<TOperationRow> &rows)
{
    QList<TMergedRow> merged;
    // Rows of one premise carry no premise name; both text members of each merged row are left
    // empty.
    for (const TOperationRow &r : rows)
        merged.push_back({r, QString(), QString()});
    SetRows(merged);
}

int THCRowsModel::IndexOf(const QString &guid) const
{
    // A linear search: with a repeated guid the first row wins, and -1 means none.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].row.guid == guid)
            return i;
    return -1;
}

// ---- THCRowsPanel ------------------------------------------------------------------

namespace {
// An action owned by the widget, with AppIcon's icon or, when that is missing, the style's
// standard one; the hint serves as both text and tool tip.
QAction *MakeAction(QWidget *owner, const char *name, const char *icon, QStyle::StandardPixmap fallback,
                    const QString &hint)
{
    auto *a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    QIcon i = AppIcon(QString::fromLatin1(icon));
    if (i.isNull())
        i = owner->style()->standardIcon(fallback);
    a->setIcon(i);
    a->setText(hint);
    a->setToolTip(hint);
    return a;
}
} // namespace

THCRowsPanel::THCRowsPanel(THCRowsModel::TKind kind, const QString &emptyText, QWidget *parent)
    : QWidget(parent), FEmptyText(emptyText)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    // Actions and model exist from the start, before any view, so the frame can connect and enable
    // them on pages never shown.
    actAddRec = MakeAction(this, "actAddRec", "addRec", QStyle::SP_FileDialogNewFolder,
                           kind == THCRowsModel::Premise ? QStringLiteral("Добавить запись")
                                                         : QStringLiteral("Добавить запись о задолженности"));
    actDelRec = MakeAction(this, "actDelRec", "delRec", QStyle::SP_TrashIcon,
                           kind == THCRowsModel::Premise ? QStringLiteral("Удалить запись")
                                                         : QStringLiteral("Удалить запись о задолженности"));
    actImport = MakeAction(this, "actImport", "folder", QStyle::SP_DialogOpenButton,
                           QStringLiteral("Импорт данных из XLS файла"));
    actClear = MakeAction(this, "actClear", "clear", QStyle::SP_DialogResetButton,
                          QStringLiteral("Удалить все записи в таблице"));
    FModel = new THCRowsModel(kind, this);
    // Refreshes the footer on every reset; the refresh returns at once while the view is not
    // built.
    connect(FModel, &QAbstractItemModel::modelReset, this, &THCRowsPanel::UpdateFooter);
}

QTableView *THCRowsPanel::grid()
{
    // Builds the view first, so the pointer returned is never null.
    BuildView();
    return dbg;
}

void THCRowsPanel::showEvent(QShowEvent *event)
{
    BuildView();
    QWidget::showEvent(event);
}

void THCRowsPanel::BuildView()
{
    // built when first shown: thousands of premise pages must not each hold a table
    // view with its timers and a tool bar before anyone looks at them
    if (dbg)
        return;
    // Relies on the constructor having set a QVBoxLayout; the bar, the table and the two footer
    // labels are added to it in that order.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    for (QAction *a : {actAddRec, actDelRec, actImport, actClear})
        bar->addAction(a);
    lay->addWidget(bar);

    dbg = new QTableView(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setModel(FModel);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->verticalHeader()->setDefaultSectionSize(22);
    dbg->verticalHeader()->hide();
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->horizontalHeader()->setDefaultSectionSize(110);
    QPalette pal = dbg->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 128, 255));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    dbg->setPalette(pal);
    dbg->setAcceptDrops(true);
    dbg->viewport()->setAcceptDrops(true);
    // The panel filters the viewport's events to take file drops and to keep the empty-table label
    // covering the viewport on resize.
    dbg->viewport()->installEventFilter(this);
    lay->addWidget(dbg, 1);

    // A child of the viewport that lets mouse events through, so the hint lies over the empty grid
    // without stopping clicks or drops.
    FEmptyLabel = new QLabel(FEmptyText, dbg->viewport());
    FEmptyLabel->setAlignment(Qt::AlignCenter);
    FEmptyLabel->setStyleSheet(QStringLiteral("color: gray;"));
    FEmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblSelected = new QLabel(this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    lay->addWidget(lblTotals);
    lay->addWidget(lblSelected);

    // The selection model exists only once the view has its model, so these connections are made
    // here and not in the constructor.
    connect(dbg->selectionModel(), &QItemSelectionModel::selectionChanged, this, &THCRowsPanel::UpdateFooter);
    connect(dbg->selectionModel(), &QItemSelectionModel::currentChanged, this, &THCRowsPanel::UpdateFooter);
    connect(dbg, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit rowActivated(FModel->data(i, Qt::UserRole).toString());
    });
    // Fills the footer now, since resets before the view existed were ignored.
    UpdateFooter();
}

QStringList THCRowsPanel::SelectedGuids() const
{
    QStringList guids;
    if (!dbg)
        return guids; // never shown: nothing can be selected
    // Selected rows come first; with none, the current row alone stands for the choice, so an
    // action on it works without a selection.
    const QModelIndexList rows = dbg->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        guids << FModel->data(i, Qt::UserRole).toString();
    if (guids.isEmpty() && dbg->currentIndex().isValid())
        guids << FModel->data(dbg->currentIndex(), Qt::UserRole).toString();
    return guids;
}

int THCRowsPanel::SelectedCount() const
{
    // Counts selected rows only, without the current-row fallback of SelectedGuids.
    return dbg ? int(dbg->selectionModel()->selectedRows().size()) : 0;
}

void THCRowsPanel::UpdateFooter()
{
    if (!dbg)
        return; // the footer is filled when the view is built
    // Totals cover all rows; the chosen rows are found again by guid, and a guid no longer in the
    // model is skipped.
    const QList<TOperationRow> all = FModel->OperationRows();
    const TTotals t = SumRows(all);
    lblTotals->setText(QStringLiteral("Записей: %1. Всего начислено: %2, оплачено: %3")
                           .arg(CountText(all.size()), tv::MoneyText(t.debt), tv::MoneyText(t.pay)));
    const QStringList guids = SelectedGuids();
    QList<TOperationRow> chosen;
    for (const QString &g : guids) {
        const int i = FModel->IndexOf(g);
        if (i >= 0)
            chosen.push_back(FModel->Rows()[i].row);
    }
    const TTotals s = SumRows(chosen);
    const int selected = SelectedCount();
    // with nothing selected the sums are those of the current row: said so, never "0 chosen, 10 000 accrued"
    if (selected > 0)
        lblSelected->setText(QStringLiteral("Выбрано: %1, начислено: %2, оплачено: %3")
                                 .arg(CountText(selected), tv::MoneyText(s.debt), tv::MoneyText(s.pay)));
    else if (!chosen.isEmpty())
        lblSelected->setText(QStringLiteral("Текущая запись: начислено: %1, оплачено: %2")
                                 .arg(tv::MoneyText(s.debt), tv::MoneyText(s.pay)));
    else
        lblSelected->setText(QStringLiteral("Выбрано: 0"));
    // The empty hint is shown only for a table with no rows, and is resized to the viewport each
    // time.
    FEmptyLabel->setVisible(all.isEmpty());
    FEmptyLabel->resize(dbg->viewport()->size());
}

bool THCRowsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport's events are handled, and only once the view exists.
    if (dbg && watched == dbg->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDropEvent *>(event);
            // Drags are accepted only when they carry URLs; others go on to the default handling.
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            QStringList files;
            for (const QUrl &u : e->mimeData()->urls())
                if (u.isLocalFile())
                    files << u.toLocalFile();
            // A drop is always accepted and consumed; only local files are passed on, so a drop of
            // web links emits nothing.
            e->acceptProposedAction();
            if (!files.isEmpty())
                emit filesDropped(files);
            return true;
        }
        case QEvent::Resize: FEmptyLabel->resize(dbg->viewport()->size()); break;
        default: break;
        }
    }
    // Every other event goes on unhandled.
    return QWidget::eventFilter(watched, event);
}

// ---- TRowEditDialog ----------------------------------------------------------------

TRowEditDialog::TRowEditDialog(const TOperationRow &row, const QString &caption, QWidget *parent)
    : QDialog(parent), FRow(row)
{
    setWindowTitle(caption);
    auto *form = new QFormLayout;
    ed_date = new TDateField(this);
    ed_date->setDate(row.date);
    // Amounts are shown with MoneyEditText, and an absent amount as an empty field, which Row
    // reads back as none.
    ed_debt = new QLineEdit(row.debt ? tv::MoneyEditText(*row.debt) : QString(), this);
    ed_pay = new QLineEdit(row.pay ? tv::MoneyEditText(*row.pay) : QString(), this);
    ed_part = new QLineEdit(row.part, this);
    ed_part->setMaxLength(20);
    ed_srvc = new QComboBox(this);
    // An empty first item stands for no service type, so combo index i + 1 is type i: srvcType 0
    // selects item 1.
    ed_srvc->addItem(QString());
    ed_srvc->addItems(SrvcTypeNames());
    ed_srvc->setCurrentIndex(row.srvcType ? *row.srvcType + 1 : 0);
    form->addRow(QStringLiteral("Дата"), ed_date);
    form->addRow(QStringLiteral("Начислено"), ed_debt);
    form->addRow(QStringLiteral("Оплачено"), ed_pay);
    form->addRow(QStringLiteral("Доля"), ed_part);
    form->addRow(QStringLiteral("Назначение"), ed_srvc);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ок"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
}

TOperationRow TRowEditDialog::Row(QString *why) const
{
    // Starts from the row the dialog was given, so members the form does not show, the guid among
    // them, are kept.
    TOperationRow r = FRow;
    QString problem;
    r.date = ed_date->date();
    // an empty amount is none; anything else the reader refuses is said, never rounded
    for (const auto &[edit, amount, payment] :
         {std::tuple{ed_debt, &r.debt, false}, std::tuple{ed_pay, &r.pay, true}}) {
        // The debt is read before the payment, so a fault in the debt is the one reported.
        // typed.value is stored as the reader gives it, and a blank field is no fault.
        const tv::TTypedRead<Money> typed = tv::ReadTypedFigure(edit->text(), RowAmountField(payment));
        *amount = typed.value;
        if (!typed.ok() && !typed.blank && problem.isEmpty())
            problem = typed.problem;
    }
    r.part = ed_part->text().trimmed();
    // Item 0 means none; item k is service type k - 1.
    r.srvcType = ed_srvc->currentIndex() > 0 ? std::optional<int>(ed_srvc->currentIndex() - 1) : std::nullopt;
    // ValidateRow runs only when both amounts read, so its reason never hides a typing fault.
    if (problem.isEmpty())
        problem = ValidateRow(r);
    // why may be null when the caller only wants the row.
    if (why)
        *why = problem;
    return r;
}

void TRowEditDialog::accept()
{
    QString why;
    // The row is rebuilt only to get its reason; the row itself is not used here.
    Row(&why);
    if (!why.isEmpty()) {
        MessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), why, QMessageBox::Ok, this);
        return; // the form stays open with what was typed
    }
    QDialog::accept();
}

// ---- TWrapRow ------------------------------------------------------------------------

namespace {
// The gap between neighbours: across when side by side, down when stacked.
constexpr int kWrapSpacing = 6;
}

// No layout of its own: a layout would answer the height for a width for the row and
// know nothing of the wrapping.
TWrapRow::TWrapRow(const QList<QWidget *> &widgets, QWidget *parent) : QWidget(parent), FWidgets(widgets)
{
    // The widgets are reparented to the row, which places them itself in resizeEvent. The
    // height-for-width policy makes the parent layout ask heightForWidth.
    for (QWidget *w : FWidgets)
        w->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool TWrapRow::Fits(int width) const
{
    // The sum of the preferred widths plus one gap between each pair of neighbours: widths 100 and
    // 150 need 256.
    int needed = 0;
    for (QWidget *w : FWidgets)
        needed += w->sizeHint().width();
    needed += kWrapSpacing * int(std::max<qsizetype>(0, FWidgets.size() - 1));
    return width >= needed;
}

bool TWrapRow::Horizontal() const
{
    // The arrangement chosen at the last resize.
    return FHorizontal;
}

QSize TWrapRow::minimumSizeHint() const
{
    // the narrowest is one under the other
    int width = 0;
    // The widest minimum width, with the height heightForWidth gives for it.
    for (QWidget *w : FWidgets)
        width = std::max(width, w->minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

QSize TWrapRow::sizeHint() const
{
    // The preferred width puts all widgets side by side, so the height is the tallest widget's.
    int width = 0;
    for (QWidget *w : FWidgets)
        width += w->sizeHint().width();
    width += kWrapSpacing * int(std::max<qsizetype>(0, FWidgets.size() - 1));
    return {width, heightForWidth(width)};
}

int TWrapRow::heightForWidth(int width) const
{
    // Side by side, the height is the tallest hint; stacked, it is the sum plus gaps. With hints
    // 100×20 and 150×30, the height is 30 at width 256 and 20 + 30 + 6 = 56 at width 200.
    int height = 0;
    const bool side = Fits(width);
    for (QWidget *w : FWidgets)
        height = side ? std::max(height, w->sizeHint().height()) : height + w->sizeHint().height();
    if (!side)
        height += kWrapSpacing * int(std::max<qsizetype>(0, FWidgets.size() - 1));
    return height;
}

void TWrapRow::resizeEvent(QResizeEvent *event)
{
    const int width = event->size().width();
    const bool side = Fits(width);
    int x = 0, y = 0;
    for (QWidget *w : FWidgets) {
        const QSize hint = w->sizeHint();
        // Each widget keeps its preferred size, with its width clipped to the row's, and the next
        // one goes to the right or below, one gap away.
        const int wWidth = std::min(hint.width(), width);
        w->setGeometry(x, y, wWidth, hint.height());
        if (side)
            x += wWidth + kWrapSpacing;
        else
            y += hint.height() + kWrapSpacing;
    }
    // updateGeometry is called only when the arrangement flips, so the parent asks for the new
    // height once instead of on every resize.
    if (side != FHorizontal) {
        FHorizontal = side;
        updateGeometry();
    }
    QWidget::resizeEvent(event);
}

} // namespace tv::hcpenalties
