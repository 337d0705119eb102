/*
 * The page widget of one premise: two line edits for name and address above a rows panel whose
 * actions add, edit, delete, clear and import accruals and payments. Every change of rows goes
 * through PostRow or a whole-table SetRows and then RowsChanged, which marks the page
 * unsynchronised, asks the owning frame to re-check Run and calls the owner's change handler.
 * Statement imports run through the owning frame's ReadStatementThen, and the frame's save check
 * vets the merged rows before the page takes them. The owning frame is found by walking up the
 * parent widgets, so a page outside such a frame can neither import nor re-check Run.
 */
#include "frames/hcpenalties/APPFrameCalc_HCPenaltiesItem.h"

#include "frames/hcpenalties/APPFrameCalc_HCPenalties.h"
#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"

#include <QAction>
#include <QPointer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv::hcpenalties {

namespace {
// Serves both as the page's object name and as the settings key under which the last import folder
// is remembered and picked from.
const QString kSection = QStringLiteral("frameHCPenaltiesItem");
const QString kConfirm = QStringLiteral("Подтверждение");

// True only for Yes; closing the box any other way counts as No.
bool Ask(QWidget *parent, const QString &text)
{
    return MessageBox(QMessageBox::NoIcon, kConfirm, text, QMessageBox::Yes | QMessageBox::No, parent) ==
           QMessageBox::Yes;
}
} // namespace

// Each page starts with a fresh GUID; SetGUID can replace it afterwards.
TframeHCPenaltiesItem::TframeHCPenaltiesItem(QWidget *parent) : QWidget(parent), fGUID(NewGuid())
{
    setObjectName(kSection);
    auto *lay = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    ed_object = new QLineEdit(this);
    ed_object->setObjectName(QStringLiteral("ed_object"));
    ed_obj_address = new QLineEdit(this);
    ed_obj_address->setObjectName(QStringLiteral("ed_obj_address"));
    head->addWidget(new QLabel(QStringLiteral("Наименование помещения"), this), 0, 0);
    head->addWidget(new QLabel(QStringLiteral("Адрес помещения"), this), 0, 1);
    head->addWidget(ed_object, 1, 0);
    head->addWidget(ed_obj_address, 1, 1);
    head->setColumnStretch(0, 1);
    head->setColumnStretch(1, 2);
    lay->addLayout(head);
    panel = new THCRowsPanel(THCRowsModel::Premise, QStringLiteral("Данные для расчета не загружены"), this);
    lay->addWidget(panel, 1);

    // Set once here from NoInternet(); the page does not re-evaluate it later.
    panel->actImport->setEnabled(!NoInternet());
    connect(panel->actAddRec, &QAction::triggered, this, [this] { actAddRecExecute(); });
    connect(panel->actDelRec, &QAction::triggered, this, [this] { actDelRecExecute(); });
    connect(panel->actClear, &QAction::triggered, this, [this] { actClearExecute(); });
    connect(panel->actImport, &QAction::triggered, this, [this] { actImportExecute(); });
    connect(panel, &THCRowsPanel::rowActivated, this, [this](const QString &guid) { EditRow(guid); });
    // The folder is remembered as soon as the import starts, whether or not the statement is later
    // read or accepted.
    connect(panel, &THCRowsPanel::filesDropped, this, [this](const QStringList &files) {
        // only the first of several dropped files
        if (ParseDebtsFile(files.constFirst()))
            RememberImportFolder(kSection, files.constFirst());
    });
    // A name change also retitles the tab; an address change only reports the change.
    connect(ed_object, &QLineEdit::textChanged, this, [this] {
        UpdateTabCaption();
        DoOnChange();
    });
    connect(ed_obj_address, &QLineEdit::textChanged, this, [this] { DoOnChange(); });
}

QString TframeHCPenaltiesItem::ObjectName() const
{
    return ed_object->text();
}
QString TframeHCPenaltiesItem::Address() const
{
    return ed_obj_address->text();
}

QList<TOperationRow> TframeHCPenaltiesItem::Rows() const
{
    return panel->model()->OperationRows();
}

void TframeHCPenaltiesItem::SetRows(const QList<TOperationRow> &rows)
{
    panel->model()->SetOperationRows(rows);
}

TPremise TframeHCPenaltiesItem::Premise() const
{
    return {fGUID, ObjectName(), Address(), Rows()};
}

void TframeHCPenaltiesItem::RowsChanged()
{
    // Cleared before the owner's CheckActions and change handler run, so both already see the page
    // as out of step.
    FSynchronized = false;
    DoBaseFrameCheckActions();
    DoOnChange();
}

QString TframeHCPenaltiesItem::Post(const TOperationRow &posted)
{
    // PostRow works on a copy, and the model is set only when it accepts, so a refused row leaves
    // the table untouched.
    QList<TOperationRow> rows = Rows();
    const QString why = PostRow(rows, posted);
    if (!why.isEmpty())
        return why;
    SetRows(rows);
    RowsChanged();
    return QString();
}

bool TframeHCPenaltiesItem::Add(const QDate &date, Money amount, bool isPayment, const QString &part)
{
    TOperationRow r;
    r.guid = NewGuid();
    r.date = date;
    r.srvcType = 0;
    (isPayment ? r.pay : r.debt) = amount;
    r.part = part;
    const QString why = Post(r);
    if (!why.isEmpty()) {
        MessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), why, QMessageBox::Ok, this);
        return false;
    }
    return true;
}

void TframeHCPenaltiesItem::Clear()
{
    SetRows({});
    RowsChanged();
}

bool TframeHCPenaltiesItem::ParseDebtsFile(const QString &path)
{
    // the frame reads it in the background, its inputs (this page too) off meanwhile
    auto *frame = OwnerFrame();
    // Refused while the frame is waiting on a Run.
    if (!frame || frame->RunWaiting())
        return false;
    // The page may be closed while the statement is read; the guard then answers "no rows" and
    // makes apply accept with nothing changed.
    const QPointer<TframeHCPenaltiesItem> self(this);
    frame->ReadStatementThen(
        path, [self] { return self && !self->Rows().isEmpty(); },
        [self, frame](const QList<TOperationRow> &imported, bool replace) {
            if (!self)
                return QString();
            const QList<TOperationRow> rows = WithStatementRows(self->Rows(), imported, replace);
            // The merged rows are tested against the whole calculation's save rules before any of
            // them reach the table.
            if (const QString why = frame->SaveProblemWithRows(self->GUID(), rows); !why.isEmpty())
                return why;
            self->SetRows(rows);
            self->RowsChanged();
            return QString();
        });
    return true;
}

TframeCalc_HCPenalties *TframeHCPenaltiesItem::OwnerFrame() const
{
    // Walks up through any intermediate containers, such as the tab widget's stack, to the first
    // ancestor of the frame's class.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<TframeCalc_HCPenalties *>(w))
            return frame;
    return nullptr;
}

void TframeHCPenaltiesItem::DoOnChange()
{
    if (FOnChange)
        FOnChange();
}

void TframeHCPenaltiesItem::DoBaseFrameCheckActions()
{
    if (TframeCalc_HCPenalties *frame = OwnerFrame())
        frame->CheckActions();
}

void TframeHCPenaltiesItem::UpdateTabCaption()
{
    // the page sits in a stacked widget inside the tab widget
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Stops at the first tab widget above the page; if the page is not one of its tabs,
            // nothing is retitled.
            const int i = tabs->indexOf(this);
            if (i >= 0)
                tabs->setTabText(i, ObjectName());
            return;
        }
}

void TframeHCPenaltiesItem::actAddRecExecute()
{
    TOperationRow r;
    r.guid = NewGuid();
    // New rows start with the whole share "1/1".
    r.part = QStringLiteral("1/1");
    if (!HCDialogs().editRow(this, r, QStringLiteral("Добавить запись")))
        return;
    const QString why = Post(r);
    if (!why.isEmpty())
        MessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), why, QMessageBox::Ok, this);
}

void TframeHCPenaltiesItem::EditRow(const QString &guid)
{
    const int at = panel->model()->IndexOf(guid);
    if (at < 0)
        return;
    // The edited copy keeps its GUID, so Post replaces the row in place instead of appending it.
    TOperationRow r = panel->model()->Rows()[at].row;
    if (!HCDialogs().editRow(this, r, QStringLiteral("Изменить запись")))
        return;
    const QString why = Post(r);
    if (!why.isEmpty())
        MessageBox(QMessageBox::Critical, QStringLiteral("Ошибка"), why, QMessageBox::Ok, this);
}

void TframeHCPenaltiesItem::actDelRecExecute()
{
    const QStringList guids = panel->SelectedGuids();
    // Nothing is asked when no row is selected or the table is empty.
    if (guids.isEmpty() || Rows().isEmpty())
        return;
    const QString question = guids.size() == 1 ? QStringLiteral("Удалить запись?")
                                               : QStringLiteral("Удалить записи (%1 шт.)?").arg(guids.size());
    if (!Ask(this, question))
        return;
    QList<TOperationRow> rows = Rows();
    // Every row whose GUID is among the selected ones goes, including duplicates of that GUID.
    rows.removeIf([&](const TOperationRow &r) { return guids.contains(r.guid); });
    SetRows(rows);
    RowsChanged();
}

void TframeHCPenaltiesItem::actClearExecute()
{
    if (Ask(this, QStringLiteral("Очистить таблицу?")))
        Clear();
}

void TframeHCPenaltiesItem::actImportExecute()
{
    const QString file = PickStatementFile(this, kSection);
    if (!file.isEmpty())
        ParseDebtsFile(file);
}

} // namespace tv::hcpenalties
