/*
 * Lets the user browse folders for XLS and XLSX files and see what the parse service makes of one
 * of them. The left half holds a file-system tree with a breadcrumb of the current folder. The
 * right half shows either a data page (header values, a date/amount/share grid and a total) or a
 * no-data page with an error. The constructor builds the widgets and opens the folder last
 * browsed, which OnCurrentChanged keeps in the settings; a double click on a spreadsheet runs
 * ParseAndShowFile, which reads it in the background and hands the outcome to ShowPage. An event
 * filter and the model's signals share the pointer state that keeps the row under the pointer in
 * place while folders load, and a folder chosen by SetTreePath is scrolled to the top as its
 * contents arrive.
 */
#include "APPFrameCalc_TVUploadTest.h"

#include "services/APPConfig.h"
#include "services/FrameRegistry.h"
#include "services/Texts.h"
#include "shell/APPHelpers.h"
#include "shell/BackgroundTask.h"

#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tv::tvupload {

namespace {

// Settings section and key of the remembered start folder; the section also serves as the frame's
// object name.
const QString kSection = QStringLiteral("frameCalc_TVUploadTest");
const QString kStartFolder = QStringLiteral("StartFolder");

// Setup handed to the base constructor: kind and whether files are saved come from the class
// constants.
TFrameSetup UploadTestSetup()
{
    TFrameSetup s;
    s.kind = TframeCalc_TVUploadTest::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_TVUploadTest::SavesFiles;
    s.caption = QStringLiteral("Тест импорта XLS на сайт сервиса");
    // No handlers; states 1 to 6 held, all false.
    for (TCalcProcType op : AllCalcProcTypes)
        if (op <= cptCopyAsRtf)
            s.states[op] = false;
    return s;
}

// One provider shared by every frame of this kind, created on first use; ParseAndShowFile calls it
// when it tests true and reads the service from the settings otherwise.
TframeCalc_TVUploadTest::TServiceProvider &Provider()
{
    static TframeCalc_TVUploadTest::TServiceProvider provider;
    return provider;
}

// A value label under the given object name, wrapping and selectable by mouse, since the values
// may be long.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A read-only grid cell; vertical centring is added to whatever horizontal alignment is passed.
QStandardItem *Cell(const QString &text, Qt::Alignment align)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

} // namespace

TframeCalc_TVUploadTest::TframeCalc_TVUploadTest(QWidget *parent) : TCalcFrameBase(UploadTestSetup(), parent)
{
    BuildLayout();
    // The default is the app data path, or the home folder when that is empty; it is used when
    // there are no settings, when nothing is stored, and when the stored string is empty.
    const QString def = AppDataPath.isEmpty() ? QDir::homePath() : AppDataPath;
    const QString start = AppSettings ? AppSettings->GetString(kSection, kStartFolder, def) : def;
    SetTreePath(ExistingFolder(start.isEmpty() ? def : start));
    // No file has been parsed yet, so the no-data page shows with an empty error label.
    resPageControl->setCurrentWidget(tsNoData);
}

TframeCalc_TVUploadTest::~TframeCalc_TVUploadTest()
{
    // The tree's selection goes away with it: nothing is stored from here on.
    if (tree && tree->selectionModel())
        disconnect(tree->selectionModel(), nullptr, this, nullptr);
}

void TframeCalc_TVUploadTest::BuildLayout()
{
    // Both halves sit in a splitter inside the base frame's client area.
    auto *lay = new QHBoxLayout(ClientArea());
    lay->setContentsMargins(4, 4, 4, 4);
    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea());
    lay->addWidget(splitter);

    // ---- Left: "Файл", the breadcrumb and the tree ----
    auto *left = new QWidget(splitter);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Файл"), left);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    leftLay->addWidget(caption);

    auto *crumbArea = new QScrollArea(left);
    crumbArea->setObjectName(QStringLiteral("breadcrumbArea"));
    crumbArea->setWidgetResizable(true);
    crumbArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crumbArea->setFrameShape(QFrame::StyledPanel);
    breadcrumb = new QWidget(crumbArea);
    breadcrumb->setObjectName(QStringLiteral("breadcrumb"));
    auto *crumbLay = new QHBoxLayout(breadcrumb);
    crumbLay->setContentsMargins(2, 0, 2, 0);
    crumbLay->setSpacing(0);
    crumbArea->setWidget(breadcrumb);
    // The height is fixed once from the empty breadcrumb's size hint plus 30 pixels; crumbs added
    // later do not change it.
    crumbArea->setFixedHeight(breadcrumb->sizeHint().height() + 30);
    leftLay->addWidget(crumbArea);

    treeModel = new QFileSystemModel(this);
    treeModel->setObjectName(QStringLiteral("treeModel"));
    treeModel->setReadOnly(true);
    treeModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    // Name filters of the model ignore case: REPORT.XlS is shown too.
    treeModel->setNameFilters({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")});
    // Entries that fail the name filters are hidden rather than shown disabled.
    treeModel->setNameFilterDisables(false);
    treeModel->setRootPath(QDir::rootPath());

    tree = new QTreeView(left);
    tree->setObjectName(QStringLiteral("tree"));
    // Before the view's own handlers: scrolling meanwhile is the model's doing, not the user's.
    for (auto about : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(treeModel, about, this, [this] { FModelChanging = true; });
    // A re-sort announces itself as a layout change and counts the same as rows coming or going.
    connect(treeModel, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { FModelChanging = true; });
    tree->setModel(treeModel);
    tree->setHeaderHidden(true);
    // Only the name column shows; the model's size, type and date columns are hidden.
    for (int c = 1; c < treeModel->columnCount(); ++c)
        tree->hideColumn(c);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLay->addWidget(tree, 1);
    // Every change of the current row, whether by click, keys or SetTreePath, updates the stored
    // folder and the breadcrumb.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnCurrentChanged(current); });
    connect(tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) { TreeDblClick(index); });
    // The folders load in the background: a folder chosen by SetTreePath is scrolled to
    // the top once its contents are there (not when the user opens other folders).
    // Folders on its way that load later push it down, so each of them scrolls again
    // (after the model's own delayed sort) until the user takes over.
    connect(treeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &dir) {
        // Only a directory that LoadedOnTheWay reports for the pending path reacts. Once the
        // pending path is cleared, later loads do nothing.
        if (!LoadedOnTheWay(FPendingScroll, dir))
            return;
        // The user may have pressed or moved into the tree before the timer fires, so the
        // conditions are checked then rather than when the folder loaded.
        QTimer::singleShot(100, this, [this] {
            if (!FPendingScroll.isEmpty() && !FPointerInTree && tree->currentIndex().isValid())
                tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtTop);
        });
    });
    // A press in the tree ends the automatic scrolling until SetTreePath sets a new pending path.
    connect(tree, &QTreeView::pressed, this, [this] { FPendingScroll.clear(); });
    // Rows stay where they are while the user points at them: by pixels, so that the
    // view can make up exactly for rows that appear or go above the pointer.
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->viewport()->setMouseTracking(true);
    // The filter records the pointer in viewport coordinates, the ones indexAt and visualRect use.
    tree->viewport()->installEventFilter(this);
    // After the view's own handlers; and once more when the view has laid out what it put off.
    auto changed = [this] {
        // The flag must drop first: KeepRowUnderPointer does nothing while it is set.
        FModelChanging = false;
        KeepRowUnderPointer();
        QTimer::singleShot(0, this, [this] { KeepRowUnderPointer(); });
    };
    for (auto done : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(treeModel, done, this, changed);
    connect(treeModel, &QAbstractItemModel::layoutChanged, this, changed);
    // The user scrolls (wheel, keys) with the pointer resting: the row under it is the new one.
    connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolls made while the model changes, or by KeepRowUnderPointer's own correction, leave
        // the held row as it is; only other scrolls re-pick it.
        if (!FModelChanging && !FKeeping)
            HoldRowUnderPointer();
    });

    // ---- Right: the file the page speaks of, the data page and the no-data page (no tabs) ----
    auto *right = new QWidget(splitter);
    auto *rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    lblFile = ValueLabel(right, "lblFile");
    lblFile->setFont(bold);
    rightLay->addWidget(lblFile);
    resPageControl = new QStackedWidget(right);
    rightLay->addWidget(resPageControl, 1);
    resPageControl->setObjectName(QStringLiteral("resPageControl"));

    tsData = new QWidget(resPageControl);
    tsData->setObjectName(QStringLiteral("tsData"));
    auto *dataLay = new QVBoxLayout(tsData);
    auto *head = new QGridLayout();
    head->setColumnStretch(1, 1);
    lblOrg = ValueLabel(tsData, "lblOrg");
    lblPerson = ValueLabel(tsData, "lblPerson");
    lblPeriod = ValueLabel(tsData, "lblPeriod");
    lblAddress = ValueLabel(tsData, "lblAddress");
    lblStartBalance = ValueLabel(tsData, "lblStartBalance");
    // Caption and value pairs in display order; each pair takes one grid row, with the caption in
    // column 0 and the value in the stretching column 1.
    const std::pair<const char *, QLabel *> rows[] = {{"Организация:", lblOrg},
                                                      {"Персона:", lblPerson},
                                                      {"Период:", lblPeriod},
                                                      {"Адрес:", lblAddress},
                                                      {"Начальный баланс:", lblStartBalance}};
    int row = 0;
    for (const auto &[text, value] : rows) {
        auto *l = new QLabel(QString::fromUtf8(text), tsData);
        l->setFont(bold);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        head->addWidget(l, row, 0, Qt::AlignTop);
        head->addWidget(value, row, 1);
        ++row;
    }
    dataLay->addLayout(head);

    // Three columns, one for each part of the reply rows that ShowPage appends.
    mds = new QStandardItemModel(0, 3, this);
    mds->setObjectName(QStringLiteral("mds"));
    mds->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Начислено"), QStringLiteral("Доля")});
    grid = new QTableView(tsData);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(mds);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dataLay->addWidget(grid, 1);
    lblTotal = new QLabel(tsData);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setFont(bold);
    lblTotal->setAlignment(Qt::AlignCenter);
    dataLay->addWidget(lblTotal);
    resPageControl->addWidget(tsData);

    tsNoData = new QWidget(resPageControl);
    tsNoData->setObjectName(QStringLiteral("tsNoData"));
    auto *noDataLay = new QVBoxLayout(tsNoData);
    lblError = ValueLabel(tsNoData, "lblError");
    lblError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noDataLay->addWidget(lblError, 1);
    resPageControl->addWidget(tsNoData);

    // The right half gets twice the spare width of the left.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
}

// ---- Contract ----------------------------------------------------------------------

bool TframeCalc_TVUploadTest::GetCalcActionEnabled(TCalcProcType pCalcProcType)
{
    // Every calc action is disabled: the frame only browses files and shows replies.
    Q_UNUSED(pCalcProcType);
    return false;
}

// Swaps the shared provider and returns the previous one, so a caller can put it back. A provider
// that tests false restores reading the service from the settings.
TframeCalc_TVUploadTest::TServiceProvider TframeCalc_TVUploadTest::SetServiceProvider(TServiceProvider provider)
{
    TServiceProvider old = std::move(Provider());
    Provider() = std::move(provider);
    return old;
}

// ---- The tree ----------------------------------------------------------------------

QString TframeCalc_TVUploadTest::TreePath() const
{
    return FTreePath;
}

void TframeCalc_TVUploadTest::SetTreePath(const QString &path)
{
    // The path is cleaned first, so "a/b/../c/" resolves like "a/c". A path the model gives no
    // valid index for is ignored.
    const QModelIndex index = treeModel->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    // Setting the row that is already current emits no currentChanged, so OnCurrentChanged is
    // called directly to refresh the breadcrumb and the stored folder.
    if (tree->currentIndex() == index)
        OnCurrentChanged(index);
    else
        tree->setCurrentIndex(index);
    // Only a folder is expanded and becomes the pending scroll target; a file gets just the
    // immediate scroll below.
    if (treeModel->isDir(index)) {
        tree->expand(index);
        FPendingScroll = QDir::cleanPath(treeModel->filePath(index));
    }
    tree->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TframeCalc_TVUploadTest::OnCurrentChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = treeModel->filePath(index);
    // Picking a file makes its folder current: for C:/data/a.xls, both the stored folder and the
    // breadcrumb become C:/data.
    const QString folder = treeModel->isDir(index) ? path : QFileInfo(path).absolutePath();
    FTreePath = folder;
    // The last folder browsed is where the next frame of this kind starts.
    if (AppSettings)
        AppSettings->SetString(kSection, kStartFolder, folder);
    RebuildBreadcrumb(folder);
}

void TframeCalc_TVUploadTest::RebuildBreadcrumb(const QString &folder)
{
    auto *lay = static_cast<QHBoxLayout *>(breadcrumb->layout());
    // Each crumb button and separator is deleted along with its layout item, so nothing of the
    // previous path remains.
    while (QLayoutItem *item = lay->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[text, target] : Breadcrumbs(folder)) {
        // The first crumb gets no separator, because the layout is still empty when it is added.
        if (lay->count() > 0)
            lay->addWidget(new QLabel(QStringLiteral("›"), breadcrumb));
        auto *b = new QToolButton(breadcrumb);
        b->setObjectName(QStringLiteral("crumb"));
        b->setText(text);
        b->setToolTip(target);
        b->setAutoRaise(true);
        b->setProperty("path", target);
        connect(b, &QToolButton::clicked, this, [this, target] { SetTreePath(target); });
        lay->addWidget(b);
    }
    // The stretch keeps the crumbs packed at the left when they fit. The scroll to the right end
    // below is deferred so that the scroll bar's maximum counts the new buttons; the breadcrumb's
    // parent is the area's viewport, and its parent is the area itself.
    lay->addStretch(1);
    // The end of a long path is the part that matters.
    if (auto *area = qobject_cast<QScrollArea *>(breadcrumb->parentWidget() ? breadcrumb->parentWidget()->parentWidget()
                                                                            : nullptr))
        QTimer::singleShot(0, area,
                           [area] { area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum()); });
}

// Only the tree's viewport is watched, and every event is passed on. Entering or moving stores the
// pointer, ends automatic scrolling and re-picks the held row. Leaving clears the held row,
// because HoldRowUnderPointer then stores an invalid index.
bool TframeCalc_TVUploadTest::eventFilter(QObject *watched, QEvent *event)
{
    if (tree && watched == tree->viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
            FPointerInTree = true;
            FPointer = static_cast<QEnterEvent *>(event)->position().toPoint();
            FPendingScroll.clear(); // the user takes over: the view no longer scrolls by itself
            HoldRowUnderPointer();
            break;
        case QEvent::MouseMove:
            FPointerInTree = true;
            FPointer = static_cast<QMouseEvent *>(event)->position().toPoint();
            FPendingScroll.clear();
            HoldRowUnderPointer();
            break;
        case QEvent::Leave:
            FPointerInTree = false;
            HoldRowUnderPointer();
            break;
        default: break;
        }
    }
    return TCalcFrameBase::eventFilter(watched, event);
}

void TframeCalc_TVUploadTest::HoldRowUnderPointer()
{
    // With the pointer outside the tree, or over the empty space below the last row, the held
    // index is invalid, and KeepRowUnderPointer does nothing. The persistent index follows its row
    // through inserts and removals above it.
    FHeldRow = FPointerInTree ? QPersistentModelIndex(tree->indexAt(FPointer)) : QPersistentModelIndex();
    FHeldRowTop = FHeldRow.isValid() ? tree->visualRect(FHeldRow).top() : 0;
}

void TframeCalc_TVUploadTest::KeepRowUnderPointer()
{
    // Example: the held row's top is 120. Three 20-pixel rows inserted above it move it to 180, so
    // the scroll bar goes up by 60 and the row is back at 120. The FKeeping guard marks that
    // scroll as a correction for the valueChanged handler.
    if (!FHeldRow.isValid() || FModelChanging)
        return;
    const QScopedValueRollback<bool> guard(FKeeping, true);
    // visualRect lays out first whatever the view has put off.
    const QRect now = tree->visualRect(FHeldRow);
    if (now.isValid() && now.top() != FHeldRowTop)
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + now.top() - FHeldRowTop);
}

void TframeCalc_TVUploadTest::TreeDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = treeModel->filePath(index);
    // Only paths that IsSpreadsheetFile accepts are parsed; other double clicks are left to the
    // view.
    if (IsSpreadsheetFile(path))
        ParseAndShowFile(path);
}

// ---- The reply ---------------------------------------------------------------------

void TframeCalc_TVUploadTest::ParseAndShowFile(const QString &path)
{
    // one file at a time; the tree takes no clicks meanwhile
    if (RunWaiting())
        return;
    // The file name alone labels the wait, the result and the cancellation text.
    const QString name = QFileInfo(path).fileName();
    // nothing of the previous file stays in sight while this one is read, nor after «Отмена»
    ShowPage({});

    TParseService service;
    try {
        // Settings are read here, on the window's thread; the work gets copies only.
        service = Provider() ? Provider()() : ParseServiceFromSettings();
    } catch (const std::exception &e) {
        ShowPage(FailurePage(ExceptionText(e)));
        ShowMsg(ExceptionText(e), TMsgKind::Error);
        return;
    }
    // The work captures copies of the path and the service only. Each callback ends the wait
    // first. On success the page comes from the outcome together with the error label's current
    // text, and a message box follows only when there is no reply and the outcome asks for one; a
    // failure of the work shows its reason the same way.
    const auto cancel = RunInBackground<TParseOutcome>(
        this, [path, service] { return TryParseDocumentFile(path, service); },
        [this, name](TParseOutcome o) {
            EndRunWait();
            ShowPage(OutcomePage(name, o, lblError->text()));
            if (!o.reply && o.errorBox)
                ShowMsg(o.error, TMsgKind::Error);
        },
        [this](const QString &why) {
            EndRunWait();
            ShowPage(FailurePage(why));
            ShowMsg(why, TMsgKind::Error);
        });
    // The wait begins once the work is queued. Cancelling raises the flag that RunInBackground
    // returned and shows the cancellation text at once.
    BeginRunWait(UploadWaitText(name), [this, cancel, name] {
        cancel->store(true);
        ShowPage(FailurePage(UploadCancelledText(name)));
    });
}

void TframeCalc_TVUploadTest::ShowPage(const TUploadPage &page)
{
    // Every label, the grid and the visible page are set from this one page value, so an empty
    // page blanks all of them.
    const std::pair<const QString *, QLabel *> labels[] = {
        {&page.file, lblFile},     {&page.organization, lblOrg}, {&page.person, lblPerson},
        {&page.period, lblPeriod}, {&page.address, lblAddress},  {&page.startBalance, lblStartBalance},
        {&page.error, lblError},   {&page.total, lblTotal}};
    for (const auto &[text, label] : labels)
        label->setText(*text);
    // The previous reply's rows go entirely.
    mds->removeRows(0, mds->rowCount());
    for (const auto &[date, amount, part] : page.rows)
        mds->appendRow({Cell(date, Qt::AlignHCenter), Cell(amount, Qt::AlignRight), Cell(part, Qt::AlignHCenter)});
    // page.data picks the data page; otherwise the no-data page shows with its error.
    resPageControl->setCurrentWidget(page.data ? tsData : tsNoData);
}

TV_REGISTER_FRAME(TframeCalc_TVUploadTest)

} // namespace tv::tvupload
