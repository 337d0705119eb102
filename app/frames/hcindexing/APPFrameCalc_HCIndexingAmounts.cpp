/*
 * Computes the indexing of an awarded sum by consumer price indices and shows the result as a
 * document built from a report template. The frame holds three inputs (the sum and the start and
 * end of the period) and a grid of monthly indices. The index table lives in the program database
 * when there is one, and a local file copy is kept in step with it; without a database, the local
 * file or the built-in rows are the table. Every edit goes through ChangeIpcTable and then
 * IpcTableChanged, which saves the copy and emits the shared TIpcTableSignal, so every open frame
 * reloads its grid. FDocumentInputs and FDocumentRows record what the shown document was built
 * from, so a later change to the indices of those years puts the document out of date.
 */
#include "frames/hcindexing/APPFrameCalc_HCIndexingAmounts.h"

#include "frames/hcindexing/IpcStore.h"
#include "richtext/RtfReport.h"
#include "shell/TDocumentView.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "services/FrameRegistry.h"
#include "services/Texts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <cmath>

namespace tv::hcindexing {

namespace {

// Given to the frame as its object name in IndexingSetup.
const QString kSection = QStringLiteral("frameCalc_HCIndexingAmounts");
const QString kCaption = QStringLiteral("Сообщение");

// A process-wide hook, shared by all frames. When it is set, AppendIpcRow and EditIpcRow call it
// instead of the dialog. The function-local static exists from its first use, so SetIpcRowEditor
// can replace it before any frame is built.
TframeCalc_HCIndexingAmounts::TIpcRowEditor &IpcRowEditor()
{
    static TframeCalc_HCIndexingAmounts::TIpcRowEditor editor;
    return editor;
}

// The base class registers every operation in AllCalcProcTypes as handled and enabled. It also
// stores the document as part of the calculation.
TFrameSetup IndexingSetup()
{
    TFrameSetup s;
    s.kind = TframeCalc_HCIndexingAmounts::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_HCIndexingAmounts::SavesFiles;
    s.storesDocument = true;
    s.titleFormat = QStringLiteral("  Индексация присужденных сумм%s");
    s.saveFileName = QStringLiteral("Индексация присужденных сумм");
    for (TCalcProcType op : AllCalcProcTypes) {
        s.handlers << op;
        s.states[op] = true;
    }
    return s;
}

// Returns null when there is no data module or it has no main database. Every caller then treats
// the local file as the table itself.
SQLite::Database *AppDb()
{
    return tv::dm ? tv::dm->MainDB() : nullptr;
}

// Returns nullopt when the dialog is cancelled, so the caller changes nothing.
std::optional<TIpcRow> RunIpcRowDialog(QWidget *parent, const TIpcRow &row, bool append)
{
    TIpcRowDialog dlg(row, append, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Row();
}

// The month is padded to two digits: a row for year 2023, month 3 reads "Индекс за 03.2023".
QString DuplicateText(const TIpcRow &row)
{
    return QStringLiteral("Индекс за %1.%2 уже есть в таблице.").arg(row.month, 2, 10, QLatin1Char('0')).arg(row.year);
}

} // namespace

// ---- TIpcModel ---------------------------------------------------------------------

void TIpcModel::SetRows(const std::vector<TIpcRow> &rows)
{
    // A reset is used because the whole table is replaced. BuildLayout listens to modelReset to
    // update the empty-grid label and to check the document.
    beginResetModel();
    FRows = rows;
    endResetModel();
}

int TIpcModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: a valid parent has no children, and the grid always has three
    // columns.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TIpcModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TIpcModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index left over from before a reset that shortened the rows.
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TIpcRow &r = FRows[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return r.year;
        case 1: return r.month;
        // ipc is held as an integer count of hundredths, as Row() shows, and FormatIpc turns it
        // into text.
        case 2: return FormatIpc(r.ipc);
        default: return {};
        }
    }
    // Every cell is right-aligned, whatever its column.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TIpcModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QStringLiteral("Год");
    case 1: return QStringLiteral("Месяц");
    case 2: return QStringLiteral("ИПЦ");
    default: return {};
    }
}

// ---- TIpcRowDialog -----------------------------------------------------------------

TIpcRowDialog::TIpcRowDialog(const TIpcRow &row, bool append, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(append ? QStringLiteral("Добавление записи") : QStringLiteral("Изменение записи"));
    auto *form = new QFormLayout(this);
    sedYear = new QSpinBox(this);
    sedYear->setRange(kMinYear, kMaxYear);
    // A proposal outside the range is shown at its nearest bound rather than refused.
    sedYear->setValue(std::clamp(row.year, kMinYear, kMaxYear));
    sedMonth = new QSpinBox(this);
    sedMonth->setRange(1, 12);
    sedMonth->setValue(std::clamp(row.month, 1, 12));
    edIpc = new QDoubleSpinBox(this);
    // The Russian locale makes the decimal separator a comma, as in the rest of the frame.
    edIpc->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    edIpc->setDecimals(2);
    // The limits are stored in hundredths, so a limit of 10000 is shown as 100.00.
    edIpc->setRange(double(kMinIpc) / 100.0, double(kMaxIpc) / 100.0);
    edIpc->setValue(double(row.ipc) / 100.0);
    form->addRow(QStringLiteral("Год"), sedYear);
    form->addRow(QStringLiteral("Месяц"), sedMonth);
    form->addRow(QStringLiteral("ИПЦ, % к предыдущему месяцу"), edIpc);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// llround converts back to hundredths; a value such as 100.35 × 100 can come out as 10034.999…,
// and rounding still gives 10035.
TIpcRow TIpcRowDialog::Row() const
{
    // The spin box holds two decimals: hundredths are exact.
    return {sedYear->value(), sedMonth->value(), std::llround(edIpc->value() * 100.0)};
}

// ---- TIpcTableSignal ---------------------------------------------------------------

TIpcTableSignal &TIpcTableSignal::Instance()
{
    static TIpcTableSignal instance;
    return instance;
}

// ---- Frame -------------------------------------------------------------------------

TframeCalc_HCIndexingAmounts::TframeCalc_HCIndexingAmounts(QWidget *parent) : TCalcFrameBase(IndexingSetup(), parent)
{
    // The base class's SpeedButton1 serves as the close button under this object name.
    spdbtCloseCalc = SpeedButton1;
    spdbtCloseCalc->setObjectName(QStringLiteral("spdbtCloseCalc"));
    FIpcModel = new TIpcModel(this);
    BuildLayout();
    // ResetParams clears the document and FDocumentRows before any table is loaded.
    ResetParams();

    // The local copy joins the database, which then is the table; without a
    // database the copy (or the shipped rows) is the table. The shipped rows are
    // not merged: the database has them, and merging would undo the user's changes.
    QString refused;
    const std::optional<std::vector<TIpcRow>> local = LoadIpcFile(IpcLocalPath(), &refused);
    if (!refused.isEmpty())
        ShowMessage(refused, QMessageBox::Warning);
    // Without a local copy, the built-in rows fill the grid. When there is a database,
    // ReloadIpcTable replaces them below.
    FIpcModel->SetRows(local ? *local : BuiltInIpcRows());
    if (AppDb()) {
        // The copy's rows are written into the database by SaveIpcTable, so that edits made while
        // there was no database carry over.
        if (local)
            SaveIpcTable();
        // A read failure is reported here, once, when the frame opens.
        const QString unread = ReloadIpcTable();
        if (!unread.isEmpty())
            ShowMessage(unread, QMessageBox::Critical);
        // the copy takes what the database holds now, so that it never brings back older rows
        else
            SaveIpcCopy(IpcRows());
    }
    // A table that cannot be read is told by the Run that needs it, not by every open tab at once.
    connect(&TIpcTableSignal::Instance(), &TIpcTableSignal::changed, this, [this] { (void)ReloadIpcTable(); });
}

TframeCalc_HCIndexingAmounts::~TframeCalc_HCIndexingAmounts() = default;

// Returns an empty path when AppDataPath is unset.
QString TframeCalc_HCIndexingAmounts::IpcLocalPath()
{
    return tv::AppDataPath.isEmpty() ? QString() : tv::AppDataPath + QString::fromLatin1(kIpcLocalFileName);
}

// Returns the previous editor so that a caller can put it back. An empty editor brings back the
// dialog.
TframeCalc_HCIndexingAmounts::TIpcRowEditor TframeCalc_HCIndexingAmounts::SetIpcRowEditor(TIpcRowEditor editor)
{
    TIpcRowEditor old = std::move(IpcRowEditor());
    IpcRowEditor() = std::move(editor);
    return old;
}

void TframeCalc_HCIndexingAmounts::BuildLayout()
{
    auto *outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea());
    outer->addWidget(splitter);

    auto *tabs = new QTabWidget(splitter);
    tabs->setObjectName(QStringLiteral("pgcParams"));
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Параметры"));
    auto *lay = new QVBoxLayout(page);

    auto *sumBox = new QGroupBox(QStringLiteral("Размер присужденной суммы *"), page);
    auto *sumLay = new QHBoxLayout(sumBox);
    ed_loanAmount = new QLineEdit(sumBox);
    ed_loanAmount->setObjectName(QStringLiteral("ed_loanAmount"));
    ed_loanAmount->setAlignment(Qt::AlignRight);
    ed_loanAmount->setMaxLength(24);
    // Accepts digits, spaces and no-break spaces as group separators, and an optional point or
    // comma followed by at most two decimals. For example, "1 000,5" can be typed, while "1,234"
    // is refused.
    ed_loanAmount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 \\x{00A0}]*([.,][0-9]{0,2})?")), ed_loanAmount));
    sumLay->addWidget(ed_loanAmount, 1);
    sumLay->addWidget(new QLabel(QStringLiteral("руб."), sumBox));
    lay->addWidget(sumBox);

    auto *periodBox = new QGroupBox(QStringLiteral("Период индексации"), page);
    auto *periodLay = new QFormLayout(periodBox);
    ed_start = new TNullDateEdit(periodBox);
    ed_start->setObjectName(QStringLiteral("ed_start"));
    periodLay->addRow(QStringLiteral("Начало периода *"), ed_start);
    auto *stopLabel = new QWidget(periodBox);
    auto *stopLabelLay = new QHBoxLayout(stopLabel);
    stopLabelLay->setContentsMargins(0, 0, 0, 0);
    stopLabelLay->setSpacing(4);
    stopLabelLay->addWidget(new QLabel(QStringLiteral("Конец периода /"), stopLabel));
    // Activating this link sets the end of the period to today.
    lblToday = new QLabel(QStringLiteral("<a href=\"today\">Сегодня</a>"), stopLabel);
    lblToday->setObjectName(QStringLiteral("lblToday"));
    lblToday->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    stopLabelLay->addWidget(lblToday);
    stopLabelLay->addWidget(new QLabel(QStringLiteral("*"), stopLabel));
    ed_stop = new TNullDateEdit(periodBox);
    ed_stop->setObjectName(QStringLiteral("ed_stop"));
    periodLay->addRow(stopLabel, ed_stop);
    lay->addWidget(periodBox);

    auto *ipcBox = new QGroupBox(QStringLiteral("Индексы потребительских цен, % к предыдущему месяцу"), page);
    auto *ipcLay = new QVBoxLayout(ipcBox);
    auto *nav = new QHBoxLayout;
    nav->setSpacing(2);
    // Each call adds one auto-raised tool button to the row above the grid.
    auto navButton = [ipcBox, nav](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(ipcBox);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        nav->addWidget(b);
        return b;
    };
    btnIpcAdd = navButton(QStringLiteral("btnIpcAdd"), QStringLiteral("Добавить"), QStringLiteral("Добавить запись"));
    btnIpcEdit = navButton(QStringLiteral("btnIpcEdit"), QStringLiteral("Изменить"), QStringLiteral("Изменить запись"));
    btnIpcDelete =
        navButton(QStringLiteral("btnIpcDelete"), QStringLiteral("Удалить"), QStringLiteral("Удалить запись"));
    nav->addStretch(1);
    ipcLay->addLayout(nav);
    grdIpc = new QTableView(ipcBox);
    grdIpc->setObjectName(QStringLiteral("grdIpc"));
    grdIpc->setModel(FIpcModel);
    grdIpc->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdIpc->setSelectionMode(QAbstractItemView::SingleSelection);
    grdIpc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdIpc->verticalHeader()->setVisible(false);
    grdIpc->verticalHeader()->setDefaultSectionSize(grdIpc->fontMetrics().height() + 6);
    grdIpc->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ipcLay->addWidget(grdIpc, 1);
    // The label is a child of the viewport and lets mouse events through, so clicks still reach
    // the grid. The modelReset handler shows it and resizes it.
    lblNoData = new QLabel(QStringLiteral("Нет данных для отображения"), grdIpc->viewport());
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    lblNoData->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(ipcBox, 1);

    lay->addWidget(new QLabel(QStringLiteral("* - обязательно к заполнению"), page));

    // The parameter tabs keep their width, and the document on the right takes any extra space.
    DocumentView()->setParent(splitter);
    DocumentView()->setObjectName(QStringLiteral("RichEdit"));
    splitter->addWidget(tabs);
    splitter->addWidget(DocumentView());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 800});

    // Every input is part of the document: an edit puts the shown document out of date.
    connect(ed_loanAmount, &QLineEdit::textEdited, this, [this] { InputsChanged(); });
    // On leaving the field, a sum that LoanAmountOf accepts is rewritten in the frame's money
    // form.
    connect(ed_loanAmount, &QLineEdit::editingFinished, this, [this] {
        // a sum the field refuses stays as typed, for Run to name what is wrong
        if (const std::optional<Money> m = LoanAmountOf(ed_loanAmount->text()))
            ed_loanAmount->setText(tv::MoneyFieldText(*m));
    });
    for (TNullDateEdit *e : {ed_start, ed_stop}) {
        connect(e, &QLineEdit::textEdited, this, [this] { InputsChanged(); });
        connect(e, &TNullDateEdit::dateCommitted, this, [this] { InputsChanged(); });
    }
    connect(lblToday, &QLabel::linkActivated, this, [this] {
        ed_stop->setDate(QDate::currentDate());
        InputsChanged();
    });

    connect(btnIpcAdd, &QToolButton::clicked, this, [this] { AppendIpcRow(); });
    connect(btnIpcEdit, &QToolButton::clicked, this, [this] { EditIpcRow(); });
    connect(btnIpcDelete, &QToolButton::clicked, this, [this] { DeleteIpcRow(); });
    connect(grdIpc, &QTableView::doubleClicked, this, [this] { EditIpcRow(); });
    // Fires on every SetRows, whether from an edit here or from the reload triggered by another
    // tab.
    connect(FIpcModel, &QAbstractItemModel::modelReset, this, [this] {
        lblNoData->setVisible(FIpcModel->rowCount() == 0);
        lblNoData->resize(grdIpc->viewport()->size());
        // an index the document was built with changed, here or in another tab
        CheckDocumentRows();
    });
}

void TframeCalc_HCIndexingAmounts::ShowMessage(const QString &text, QMessageBox::Icon icon)
{
    tv::MessageBox(icon, kCaption, text, QMessageBox::Ok, this);
}

// ---- Parameters and file -------------------------------------------------------------

TIndexingInputs TframeCalc_HCIndexingAmounts::Inputs() const
{
    // The sum is passed as the raw text, and ValidateInputs judges it at Run.
    return {ed_loanAmount->text(), ed_start->date(), ed_stop->date()};
}

void TframeCalc_HCIndexingAmounts::ShowInputs(const TIndexingInputs &inputs)
{
    ed_loanAmount->setText(inputs.loanAmount);
    ed_start->setDate(inputs.start);
    ed_stop->setDate(inputs.stop);
}

void TframeCalc_HCIndexingAmounts::ResetParams()
{
    // The defaults depend on today's date.
    ShowInputs(DefaultInputs(QDate::currentDate()));
    DocumentView()->clearDocument();
    // Resetting FDocumentRows tells CheckDocumentRows that no document needs watching.
    FDocumentRows.reset();
}

void TframeCalc_HCIndexingAmounts::WriteParams(tv::TCalcParams &params) const
{
    WriteInputs(Inputs(), params);
}

void TframeCalc_HCIndexingAmounts::ReadParams(const tv::TCalcFileContent &file)
{
    TIndexingInputs inputs = Inputs();
    ReadInputs(file, inputs);
    ShowInputs(inputs);
    // a stored document was built with the table as it is now, as far as anyone can tell
    FDocumentInputs = inputs;
    // The rows are snapshotted over the years of the loaded period, matching what RunCalc records.
    FDocumentRows = IpcRowsOfYears(IpcRows(), inputs.start.year(), inputs.stop.year());
    // A loaded calculation may be run again at once.
    SetCalcActionEnabled(cptRun, true);
}

// ---- CPI table -----------------------------------------------------------------------

bool TframeCalc_HCIndexingAmounts::SaveIpcTable()
{
    // Without a database nothing is written and the call counts as a success. The file copy is
    // handled by SaveIpcCopy.
    SQLite::Database *db = AppDb();
    if (!db)
        return true;
    const QString failed = WriteIpcRows(*db, FIpcModel->Rows());
    if (!failed.isEmpty())
        ShowMessage(failed, QMessageBox::Warning);
    return failed.isEmpty();
}

void TframeCalc_HCIndexingAmounts::SaveIpcCopy(const std::vector<TIpcRow> &rows)
{
    QString why;
    // A failure to save the copy only warns; the table itself is unchanged.
    if (!SaveIpcFile(IpcLocalPath(), rows, &why))
        ShowMessage(QStringLiteral("Не удалось сохранить копию таблицы индексов ") +
                        QDir::toNativeSeparators(IpcLocalPath()) + QStringLiteral(":\n") + why,
                    QMessageBox::Warning);
}

void TframeCalc_HCIndexingAmounts::CheckDocumentRows()
{
    // There is nothing to check when no document is shown or it is already out of date.
    if (!FDocumentRows || DocumentOutOfDate())
        return;
    // Only the rows of the document's years are compared. With a period from 2021 to 2022, editing
    // the 2019 index leaves the document current.
    if (IpcRowsOfYears(IpcRows(), FDocumentInputs.start.year(), FDocumentInputs.stop.year()) == *FDocumentRows)
        return;
    // The snapshot is dropped first, so later resets do not repeat the notice.
    FDocumentRows.reset();
    InputsChanged();
}

QString TframeCalc_HCIndexingAmounts::ReloadIpcTable()
{
    // With a database, the rows come only from the database; without one, they come from the local
    // file.
    std::optional<std::vector<TIpcRow>> rows;
    if (SQLite::Database *db = AppDb()) {
        try {
            rows = ReadIpcRows(*db);
        } catch (const std::exception &e) {
            // The error text is returned rather than shown, so each caller decides whether to show
            // it.
            return QStringLiteral("Не удалось прочитать таблицу индексов из файла с данными программы\n") +
                   ExceptionText(e);
        }
    } else {
        QString refused;
        rows = LoadIpcFile(IpcLocalPath(), &refused);
        if (!refused.isEmpty())
            return refused;
    }
    // nullopt means there was nothing to read, and the grid is left as it is.
    if (!rows)
        return QString(); // no local copy yet: the grid keeps its rows
    // Keep the current row where it still is.
    const int cur = CurrentIpcRow();
    // The current row is remembered by year and month, because its position can shift after the
    // reload.
    std::optional<std::pair<int, int>> key;
    if (cur >= 0)
        key = std::make_pair(IpcRows()[size_t(cur)].year, IpcRows()[size_t(cur)].month);
    FIpcModel->SetRows(*rows);
    if (key) {
        for (size_t i = 0; i < rows->size(); ++i)
            if ((*rows)[i].year == key->first && (*rows)[i].month == key->second) {
                grdIpc->selectRow(int(i));
                break;
            }
    }
    return QString();
}

void TframeCalc_HCIndexingAmounts::IpcTableChanged(const std::vector<TIpcRow> &rowsWithoutDb)
{
    // rowsWithoutDb is used only when there is no database; otherwise the database is read again,
    // after the change.
    std::vector<TIpcRow> rows = rowsWithoutDb;
    bool haveRows = true;
    if (SQLite::Database *db = AppDb()) {
        try {
            rows = ReadIpcRows(*db);
        } catch (const std::exception &) {
            // The change is in the database; the copy catches up with the next change or tab.
            haveRows = false;
        }
    }
    // The copy is saved only when the rows were read, so a failed read never overwrites it with
    // stale rows.
    if (haveRows)
        SaveIpcCopy(rows);
    // With a database, the model is not set here. The signal's handler reloads it for every frame,
    // this one included.
    if (!AppDb())
        FIpcModel->SetRows(rows);
    emit TIpcTableSignal::Instance().changed();
}

bool TframeCalc_HCIndexingAmounts::ChangeIpcTable(const std::function<bool(SQLite::Database &)> &inDb,
                                                  const std::function<bool(std::vector<TIpcRow> &)> &inMemory)
{
    // inMemory edits this copy, so the model changes only through IpcTableChanged and only when
    // the edit succeeded.
    std::vector<TIpcRow> rows = FIpcModel->Rows();
    bool changed = false;
    if (SQLite::Database *db = AppDb()) {
        try {
            changed = inDb(*db);
        } catch (const std::exception &e) {
            ShowMessage(QStringLiteral("Не удалось изменить таблицу индексов\n") + ExceptionText(e),
                        QMessageBox::Critical);
            // A failed database edit leaves both the table and the copy untouched and returns
            // false.
            return false;
        }
    } else {
        changed = inMemory(rows);
    }
    if (changed)
        IpcTableChanged(rows);
    return changed;
}

int TframeCalc_HCIndexingAmounts::CurrentIpcRow() const
{
    const QModelIndex i = grdIpc->currentIndex();
    // Returns -1 when there is no current row.
    return i.isValid() && i.row() < int(IpcRows().size()) ? i.row() : -1;
}

bool TframeCalc_HCIndexingAmounts::AppendIpcRow(const TIpcRow &row)
{
    // An invalid row is refused without a message.
    if (!IsValidIpcRow(row))
        return false;
    bool duplicate = false;
    const bool changed = ChangeIpcTable(
        [&](SQLite::Database &db) {
            // The code takes a false result from InsertIpcRow to mean that the month already
            // exists.
            duplicate = !InsertIpcRow(db, row);
            return !duplicate;
        },
        [&](std::vector<TIpcRow> &rows) {
            for (const TIpcRow &r : rows)
                if (r.year == row.year && r.month == row.month)
                    return !(duplicate = true);
            rows.push_back(row);
            // The rows are kept sorted by year and then month, because the next proposal reads the
            // last row as the latest month.
            std::sort(rows.begin(), rows.end(), [](const TIpcRow &a, const TIpcRow &b) {
                return a.year != b.year ? a.year < b.year : a.month < b.month;
            });
            return true;
        });
    if (duplicate)
        ShowMessage(DuplicateText(row), QMessageBox::Warning);
    return changed;
}

bool TframeCalc_HCIndexingAmounts::EditIpcRow(int index, const TIpcRow &row)
{
    if (index < 0 || index >= int(IpcRows().size()) || !IsValidIpcRow(row))
        return false;
    const TIpcRow old = IpcRows()[size_t(index)];
    bool duplicate = false;
    const bool changed = ChangeIpcTable(
        [&](SQLite::Database &db) {
            if (UpdateIpcRow(db, old.year, old.month, row))
                return true;
            // A false result with a changed year or month is taken to be a clash with another row.
            // With the same key, it is reported as no change and shows no message.
            duplicate = row.year != old.year || row.month != old.month;
            return false;
        },
        [&](std::vector<TIpcRow> &rows) {
            // The row being edited is excluded, so saving it under its own key is not counted as a
            // duplicate.
            for (const TIpcRow &r : rows)
                if (r.year == row.year && r.month == row.month && !(r.year == old.year && r.month == old.month))
                    return !(duplicate = true);
            for (TIpcRow &r : rows)
                if (r.year == old.year && r.month == old.month)
                    r = row;
            std::sort(rows.begin(), rows.end(), [](const TIpcRow &a, const TIpcRow &b) {
                return a.year != b.year ? a.year < b.year : a.month < b.month;
            });
            return true;
        });
    if (duplicate)
        ShowMessage(DuplicateText(row), QMessageBox::Warning);
    return changed;
}

bool TframeCalc_HCIndexingAmounts::DeleteIpcRow(int index)
{
    if (index < 0 || index >= int(IpcRows().size()))
        return false;
    const TIpcRow old = IpcRows()[size_t(index)];
    return ChangeIpcTable([&](SQLite::Database &db) { return tv::hcindexing::DeleteIpcRow(db, old.year, old.month); },
                          [&](std::vector<TIpcRow> &rows) {
                              // The index matches the copy, because the copy was taken from the
                              // model's rows.
                              rows.erase(rows.begin() + index);
                              return true;
                          });
}

void TframeCalc_HCIndexingAmounts::AppendIpcRow()
{
    // A new row proposes the month after the last one.
    TIpcRow proposal{QDate::currentDate().year(), QDate::currentDate().month(), 10000};
    if (!IpcRows().empty()) {
        const TIpcRow &last = IpcRows().back();
        // After a last row of 12.2023, the proposal is 01.2024.
        proposal = last.month == 12 ? TIpcRow{last.year + 1, 1, 10000} : TIpcRow{last.year, last.month + 1, 10000};
    }
    const auto row = IpcRowEditor() ? IpcRowEditor()(this, proposal, true) : RunIpcRowDialog(this, proposal, true);
    if (row)
        AppendIpcRow(*row);
}

void TframeCalc_HCIndexingAmounts::EditIpcRow()
{
    const int index = CurrentIpcRow();
    if (index < 0)
        return;
    const TIpcRow current = IpcRows()[size_t(index)];
    // The editor receives a copy of the row, so a reload during the dialog cannot change what it
    // edits.
    const auto row = IpcRowEditor() ? IpcRowEditor()(this, current, false) : RunIpcRowDialog(this, current, false);
    if (row)
        EditIpcRow(index, *row);
}

void TframeCalc_HCIndexingAmounts::DeleteIpcRow()
{
    const int index = CurrentIpcRow();
    if (index < 0)
        return;
    const TIpcRow &r = IpcRows()[size_t(index)];
    const QString question =
        QStringLiteral("Удалить индекс за %1.%2?").arg(r.month, 2, 10, QLatin1Char('0')).arg(r.year);
    // Only an explicit Yes deletes the row.
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    DeleteIpcRow(index);
}

// ---- Run -----------------------------------------------------------------------------

void TframeCalc_HCIndexingAmounts::RunCalc()
{
    const TIndexingInputs inputs = Inputs();
    // Inputs that ValidateInputs refuses stop the run before the table is touched.
    const QString refused = ValidateInputs(inputs);
    if (!refused.isEmpty()) {
        ShowMessage(refused, QMessageBox::Warning);
        return;
    }

    // The grid first takes what the database holds now, so that the merge
    // cannot bring back rows another tab has changed or deleted.
    const QString unread = ReloadIpcTable();
    if (!unread.isEmpty()) {
        ShowMessage(unread, QMessageBox::Critical);
        return;
    }
    // A failed save shows a warning, but the calculation still runs on the grid's rows.
    SaveIpcTable();

    TIndexingResult result;
    try {
        // A CalcError shows its text, and the previous document is kept.
        result = Calculate(inputs, FIpcModel->Rows());
    } catch (const CalcError &e) {
        ShowMessage(ExceptionText(e), QMessageBox::Warning);
        return;
    }
    FIndexValue = result.index;

    // Variables and datasets are cleared first, so nothing from an earlier run stays in the
    // template.
    const bool built = BuildDocument(QString::fromLatin1(kTemplateName), [&](tv::richtext::TRtfReport &report) {
        report.clearVariables();
        for (const auto &[name, value] : ReportVariables(inputs, result))
            report.setVariable(name, value);
        report.clearDatasets();
        for (const TTextTable &t : {OutTable(result), OutIpcTable(result)}) {
            tv::richtext::TReportDataset ds;
            ds.name = t.name;
            ds.fields = t.fields;
            ds.rows = t.rows;
            report.addDataset(ds);
        }
    });
    // When the document could not be built, the recorded inputs and rows stay those of the
    // previous document.
    if (!built)
        return;
    FDocumentInputs = inputs;
    // The indices of the period's years are recorded, so CheckDocumentRows can tell when they
    // change later.
    FDocumentRows = IpcRowsOfYears(FIpcModel->Rows(), inputs.start.year(), inputs.stop.year());
    // The document is part of the calculation file.
    MarkModified();
}

TV_REGISTER_FRAME(TframeCalc_HCIndexingAmounts)
} // namespace tv::hcindexing
