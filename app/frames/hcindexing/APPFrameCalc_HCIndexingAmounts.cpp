#include "frames/hcindexing/APPFrameCalc_HCIndexingAmounts.h"

#include "frames/hcindexing/IpcStore.h"
#include "richtext/RtfReport.h"
#include "shell/TDocumentView.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "services/FrameRegistry.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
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

const QString kSection = QStringLiteral("frameCalc_HCIndexingAmounts");
const QString kCaption = QStringLiteral("Сообщение");

TframeCalc_HCIndexingAmounts::TIpcRowEditor &IpcRowEditor()
{
    static TframeCalc_HCIndexingAmounts::TIpcRowEditor editor;
    return editor;
}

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

SQLite::Database *AppDb()
{
    return tv::dm ? tv::dm->MainDB() : nullptr;
}

std::optional<TIpcRow> RunIpcRowDialog(QWidget *parent, const TIpcRow &row, bool append)
{
    TIpcRowDialog dlg(row, append, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Row();
}

QString DuplicateText(const TIpcRow &row)
{
    return QStringLiteral("Индекс за %1.%2 уже есть в таблице.").arg(row.month, 2, 10, QLatin1Char('0')).arg(row.year);
}

} // namespace

// ---- TIpcModel ---------------------------------------------------------------------

void TIpcModel::SetRows(const std::vector<TIpcRow> &rows)
{
    beginResetModel();
    FRows = rows;
    endResetModel();
}

int TIpcModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TIpcModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TIpcModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TIpcRow &r = FRows[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return r.year;
        case 1: return r.month;
        case 2: return FormatIpc(r.ipc);
        default: return {};
        }
    }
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
    sedYear->setValue(std::clamp(row.year, kMinYear, kMaxYear));
    sedMonth = new QSpinBox(this);
    sedMonth->setRange(1, 12);
    sedMonth->setValue(std::clamp(row.month, 1, 12));
    edIpc = new QDoubleSpinBox(this);
    edIpc->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    edIpc->setDecimals(2);
    edIpc->setRange(0.0, 99999.99);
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
    spdbtCloseCalc = SpeedButton1;
    spdbtCloseCalc->setObjectName(QStringLiteral("spdbtCloseCalc"));
    FIpcModel = new TIpcModel(this);
    BuildLayout();
    ResetParams();

    // The local copy (or the shipped rows) joins the database, which then is the table.
    const std::optional<std::vector<TIpcRow>> local = LoadIpcFile(IpcLocalPath());
    FIpcModel->SetRows(local ? *local : BuiltInIpcRows());
    SaveIpcTable();
    ReloadIpcTable();
    connect(&TIpcTableSignal::Instance(), &TIpcTableSignal::changed, this, [this] { ReloadIpcTable(); });
}

TframeCalc_HCIndexingAmounts::~TframeCalc_HCIndexingAmounts()
{
    std::vector<TIpcRow> rows = FIpcModel->Rows();
    if (SQLite::Database *db = AppDb()) {
        try {
            rows = ReadIpcRows(*db);
        } catch (const std::exception &) {
        }
    }
    SaveIpcFile(IpcLocalPath(), rows);
}

QString TframeCalc_HCIndexingAmounts::IpcLocalPath()
{
    return tv::AppDataPath.isEmpty() ? QString() : tv::AppDataPath + QString::fromLatin1(kIpcLocalFileName);
}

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
    lblNoData = new QLabel(QStringLiteral("Нет данных для отображения"), grdIpc->viewport());
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    lblNoData->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(ipcBox, 1);

    lay->addWidget(new QLabel(QStringLiteral("* - обязательно к заполнению"), page));

    DocumentView()->setParent(splitter);
    DocumentView()->setObjectName(QStringLiteral("RichEdit"));
    splitter->addWidget(tabs);
    splitter->addWidget(DocumentView());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 800});

    // Inputs the file stores mark the calculation modified.
    connect(ed_loanAmount, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(ed_loanAmount, &QLineEdit::editingFinished, this, [this] {
        const auto m = Money::parse(ed_loanAmount->text().toStdString());
        if (m && !ed_loanAmount->text().isEmpty())
            ed_loanAmount->setText(FormatMoney(*m));
    });
    for (TNullDateEdit *e : {ed_start, ed_stop}) {
        connect(e, &QLineEdit::textEdited, this, [this] { MarkModified(); });
        connect(e, &TNullDateEdit::dateCommitted, this, [this] { MarkModified(); });
    }
    connect(lblToday, &QLabel::linkActivated, this, [this] {
        ed_stop->setDate(QDate::currentDate());
        MarkModified();
    });

    connect(btnIpcAdd, &QToolButton::clicked, this, [this] { AppendIpcRow(); });
    connect(btnIpcEdit, &QToolButton::clicked, this, [this] { EditIpcRow(); });
    connect(btnIpcDelete, &QToolButton::clicked, this, [this] { DeleteIpcRow(); });
    connect(grdIpc, &QTableView::doubleClicked, this, [this] { EditIpcRow(); });
    connect(FIpcModel, &QAbstractItemModel::modelReset, this, [this] {
        lblNoData->setVisible(FIpcModel->rowCount() == 0);
        lblNoData->resize(grdIpc->viewport()->size());
    });
}

void TframeCalc_HCIndexingAmounts::ShowMessage(const QString &text, int icon)
{
    tv::MessageBox(QMessageBox::Icon(icon), kCaption, text, QMessageBox::Ok, this);
}

// ---- Parameters and file -------------------------------------------------------------

void TframeCalc_HCIndexingAmounts::ResetParams()
{
    ed_loanAmount->setText(FormatMoney(Money()));
    ed_start->setDate(QDate::currentDate());
    ed_stop->setDate(QDate::currentDate());
    DocumentView()->clearDocument();
}

void TframeCalc_HCIndexingAmounts::WriteParams(tv::TCalcParams &params) const
{
    const auto sum = Money::parse(ed_loanAmount->text().toStdString());
    params.AddText(QStringLiteral("LOANAMOUNT"), sum ? tv::EncodeCalcMoney(*sum) : QString());
    params.AddDate(QStringLiteral("PERIOD_START"), ed_start->date());
    params.AddDate(QStringLiteral("PERIOD_STOP"), ed_stop->date());
}

void TframeCalc_HCIndexingAmounts::ReadParams(const tv::TCalcFileContent &file)
{
    if (file.HasValue(QStringLiteral("LOANAMOUNT")))
        ed_loanAmount->setText(FormatMoney(file.ReadMoney(QStringLiteral("LOANAMOUNT"), Money())));
    if (file.HasValue(QStringLiteral("PERIOD_START")))
        ed_start->setDate(file.ReadDate(QStringLiteral("PERIOD_START"), ed_start->date()));
    if (file.HasValue(QStringLiteral("PERIOD_STOP")))
        ed_stop->setDate(file.ReadDate(QStringLiteral("PERIOD_STOP"), ed_stop->date()));
    // A loaded calculation may be run again at once.
    SetCalcActionEnabled(cptRun, true);
}

// ---- CPI table -----------------------------------------------------------------------

void TframeCalc_HCIndexingAmounts::SaveIpcTable()
{
    SQLite::Database *db = AppDb();
    if (!db)
        return;
    try {
        UpsertIpcRows(*db, FIpcModel->Rows());
    } catch (const std::exception &) {
        // Run then uses whatever the table holds.
    }
}

void TframeCalc_HCIndexingAmounts::ReloadIpcTable()
{
    std::optional<std::vector<TIpcRow>> rows;
    if (SQLite::Database *db = AppDb()) {
        try {
            rows = ReadIpcRows(*db);
        } catch (const std::exception &) {
        }
    } else {
        rows = LoadIpcFile(IpcLocalPath());
    }
    if (!rows)
        return;
    // Keep the current row where it still is.
    const int cur = CurrentIpcRow();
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
}

void TframeCalc_HCIndexingAmounts::IpcTableChanged(const std::vector<TIpcRow> &rowsWithoutDb)
{
    std::vector<TIpcRow> rows = rowsWithoutDb;
    if (SQLite::Database *db = AppDb()) {
        try {
            rows = ReadIpcRows(*db);
        } catch (const std::exception &) {
            rows = FIpcModel->Rows();
        }
    }
    SaveIpcFile(IpcLocalPath(), rows);
    if (!AppDb())
        FIpcModel->SetRows(rows);
    emit TIpcTableSignal::Instance().changed();
}

bool TframeCalc_HCIndexingAmounts::ChangeIpcTable(const std::function<bool(SQLite::Database &)> &inDb,
                                                  const std::function<bool(std::vector<TIpcRow> &)> &inMemory)
{
    std::vector<TIpcRow> rows = FIpcModel->Rows();
    bool changed = false;
    if (SQLite::Database *db = AppDb()) {
        try {
            changed = inDb(*db);
        } catch (const std::exception &e) {
            ShowMessage(QStringLiteral("Не удалось изменить таблицу индексов\n") + ExceptionText(e),
                        QMessageBox::Critical);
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
    return i.isValid() && i.row() < int(IpcRows().size()) ? i.row() : -1;
}

bool TframeCalc_HCIndexingAmounts::AppendIpcRow(const TIpcRow &row)
{
    if (!IsValidIpcRow(row))
        return false;
    bool duplicate = false;
    const bool changed = ChangeIpcTable(
        [&](SQLite::Database &db) {
            duplicate = !InsertIpcRow(db, row);
            return !duplicate;
        },
        [&](std::vector<TIpcRow> &rows) {
            for (const TIpcRow &r : rows)
                if (r.year == row.year && r.month == row.month)
                    return !(duplicate = true);
            rows.push_back(row);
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
            duplicate = row.year != old.year || row.month != old.month;
            return false;
        },
        [&](std::vector<TIpcRow> &rows) {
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
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    DeleteIpcRow(index);
}

// ---- Run -----------------------------------------------------------------------------

void TframeCalc_HCIndexingAmounts::RunCalc()
{
    const QString sumText = ed_loanAmount->text().trimmed();
    const auto sum = Money::parse(sumText.toStdString());
    if (sumText.isEmpty()) {
        ShowMessage(QStringLiteral("Укажите размер присужденной суммы."), QMessageBox::Warning);
        return;
    }
    if (!sum) {
        ShowMessage(QStringLiteral("Размер присужденной суммы указан неверно."), QMessageBox::Warning);
        return;
    }
    const QDate start = ed_start->date(), stop = ed_stop->date();
    const QString refused = CheckPeriod(start, stop);
    if (!refused.isEmpty()) {
        ShowMessage(refused, QMessageBox::Warning);
        return;
    }

    // The grid first takes what the database holds now, so that the merge
    // cannot bring back rows another tab has changed or deleted.
    ReloadIpcTable();
    SaveIpcTable();
    const std::vector<TIpcRow> rows = FIpcModel->Rows();

    TIndexingResult result;
    try {
        result = Calculate(*sum, start, stop, rows);
    } catch (const CalcError &e) {
        ShowMessage(ExceptionText(e), QMessageBox::Warning);
        return;
    }
    FIndexValue = result.index;

    const bool built = BuildDocument(QString::fromLatin1(kTemplateName), [&](tv::richtext::TRtfReport &report) {
        report.clearVariables();
        for (const auto &[name, value] : ReportVariables(result, FormatDate(start), FormatDate(stop)))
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
    if (!built)
        return;
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        SetCalcActionEnabled(op, true);
    // The document is part of the calculation file.
    MarkModified();
}

TV_REGISTER_FRAME(TframeCalc_HCIndexingAmounts)
} // namespace tv::hcindexing
