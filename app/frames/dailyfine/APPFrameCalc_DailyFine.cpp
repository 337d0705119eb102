/*
 * Builds the page that calculates the penalty for a flat handed over late and turns it into an RTF
 * document: input tabs on the left of a splitter, the document view on the right. Data goes from
 * the widgets through Inputs() into ValidatedInput and CalculateFine, then through
 * DocumentVariables and DocumentTables into the template via BuildDocument. The shared flag
 * FUpdating makes the change handlers return while the code itself fills widgets, so only the
 * user's edits reach Edited and InputsChanged. Key-rate look-ups run in the background and are
 * matched to their request by a generation number kept in FLookups. Court look-ups go through the
 * courts book of FCourts, and a Run that waits for courts uses InputsGeneration to learn whether
 * the inputs changed meanwhile.
 */
#include "frames/dailyfine/APPFrameCalc_DailyFine.h"

#include "core/CalcError.h"
#include "deklin/DeklinFIO.h"
#include "richtext/RtfReport.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/APPTemplates.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "services/InternetProbe.h"
#include "services/Texts.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "shell/AppIcons.h"
#include "shell/BackgroundTask.h"
#include "shell/TDocumentView.h"
#include "shell/TNullDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::dailyfine {

namespace {

// Also the object name of the frame (DailyFineSetup), so one string names both the frame and its
// section.
const QString kSection = QStringLiteral("frameCalc_DailyFine");
// RunCalc checks that this template exists under TemplatePath before it reads any input.
const QString kTemplate = QStringLiteral("tplSimpleFineCalc.rtf");
// Caption of the warning and error boxes this frame shows.
const QString kCaption = QStringLiteral("Сообщение");

// The setup handed to the base class constructor: the commands the frame handles, and their
// states.
TFrameSetup DailyFineSetup()
{
    TFrameSetup s;
    s.kind = TframeCalc_DailyFine::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_DailyFine::SavesFiles;
    s.storesDocument = true;
    s.titleFormat = QStringLiteral("  Пени за просрочку сдачи квартиры (ст. 6 закона 214-ФЗ)%s");
    s.saveFileName = QStringLiteral("Расчет неустойки");
    s.handlers = {cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave, cptSaveAs};
    // Every procedure type starts enabled except cptOpen.
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = op != cptOpen;
    return s;
}

// Shows the period dates of the grid as dd.MM.yyyy and edits them in a date field.
class TPeriodDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Dates appear as DateText gives them; any other value is shown the default way.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.metaType().id() == QMetaType::QDate)
            return tv::DateText(value.toDate());
        return QStyledItemDelegate::displayText(value, locale);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every cell this delegate edits gets a date field.
        return new TNullDateEdit(parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The cast holds because createEditor made this editor; the value is read under EditRole,
        // the role the grids store their dates in.
        static_cast<TNullDateEdit *>(editor)->setDate(index.data(Qt::EditRole).toDate());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The date goes back under EditRole, the role Periods and RateCaps read.
        model->setData(index, static_cast<TNullDateEdit *>(editor)->date(), Qt::EditRole);
    }
};

// Dates in the first two columns, the cap in the third (digits and one decimal
// separator only), the decree as text.
class TRateCapDelegate : public TPeriodDateDelegate
{
public:
    using TPeriodDateDelegate::TPeriodDateDelegate;
    // Columns 0 and 1 are dates, column 2 is the cap with a validator, column 3 (the decree) is
    // free text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() <= 1)
            return TPeriodDateDelegate::createEditor(parent, option, index);
        auto *e = new QLineEdit(parent);
        if (index.column() == 2)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,3}([,.]\\d{1,4})?")), e));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Same split by column as createEditor, so each editor gets the value of its own kind.
        if (index.column() <= 1)
            TPeriodDateDelegate::setEditorData(editor, index);
        else
            static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (index.column() <= 1) {
            TPeriodDateDelegate::setModelData(editor, model, index);
            return;
        }
        // Trimmed text of the cap or decree editor.
        QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (index.column() == 2) {
            // a figure the cell refuses (unfinished, finer than four places) keeps the cell as it was
            const tv::TTypedRead<Money> rate = tv::ReadTypedFigure(text, RateCapField(index.row()));
            if (!rate.ok())
                return;
            // The cell keeps the form MoneyEditText gives, the same form SetRateCaps writes,
            // whichever separator was typed.
            text = tv::MoneyEditText(*rate.value);
        }
        // The decree column stores the trimmed text as typed.
        model->setData(index, text, Qt::EditRole);
    }
};

// The commands of a list above it: two short ones side by side, the long one below,
// so that all stay visible in a narrow page.
QGridLayout *ListButtons(QWidget *parent, const QList<QAction *> &actions)
{
    // With three actions, the first two sit side by side in row 0 and the third spans both columns
    // of row 1.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        auto *b = new QToolButton(parent);
        b->setDefaultAction(actions[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        // The button is named after its action minus the first three characters: "actAddRec" gives
        // "btAddRec".
        b->setObjectName(QStringLiteral("bt") + actions[i]->objectName().mid(3));
        if (i < 2)
            grid->addWidget(b, 0, int(i));
        else
            grid->addWidget(b, 1, 0, 1, 2);
    }
    // An empty third column takes the spare width, so the buttons stay at the left edge.
    grid->setColumnStretch(2, 1);
    return grid;
}

// A caption label; wrap is set only for the long ones.
QLabel *Caption(const QString &text, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    return l;
}

// The text of a date field that holds no date, for the message that says so.
QString NotADate(const TNullDateEdit *e)
{
    // Empty when the field holds a valid date, otherwise its trimmed text, so text that reads as
    // no date is kept beside the null date.
    return e->date().isValid() ? QString() : e->text().trimmed();
}

// The typed text is set after the date, so the field shows what was typed instead of an empty
// date.
void ShowDate(TNullDateEdit *e, const QDate &date, const QString &typed)
{
    e->setDate(date);
    if (!date.isValid() && !typed.isEmpty())
        e->setText(typed);
}

} // namespace

// ---- Construction ------------------------------------------------------------------

TframeCalc_DailyFine::TframeCalc_DailyFine(QWidget *parent) : TCalcFrameBase(DailyFineSetup(), parent)
{
    // Widgets must exist before anything below fills them.
    BuildLayout();
    {
        // No handler is connected yet, which is why LawStatusChanged is called by hand to show the
        // panel for the chosen status; the guard keeps quiet everything that checks FUpdating.
        const QScopedValueRollback<bool> guard(FUpdating, true);
        dtPeriodStart->setDate(QDate::currentDate());
        dtPeriodFinish->setDate(QDate::currentDate());
        cbLawStatus->setCurrentIndex(kNaturalPerson);
        LawStatusChanged();
        SetPeriods(DefaultPeriods());
        SetRateCaps(DefaultRateCaps());
        FRegister->LoadLists();
    }
    // Wired only after the defaults are in, so filling them is never taken for an edit.
    WireEvents();
    // the rate of today, asked off the window's thread
    AskKeyRate(TLookupBook::TAsker::Start);
    // When the connection comes back or goes away, InternetChanged retries the rate and updates
    // the courts note.
    connect(tv::InternetState(), &tv::TInternetState::changed, this, [this](bool online) { InternetChanged(online); });
}

// Children are destroyed after this body, and their signals could otherwise still reach handlers
// of a half-destroyed frame.
TframeCalc_DailyFine::~TframeCalc_DailyFine()
{
    // the children going away must not reach the handlers
    FUpdating = true;
    // findChildren searches recursively, so widgets deep inside the tab pages are cut off too.
    for (QObject *o : findChildren<QObject *>())
        disconnect(o, nullptr, this, nullptr);
}

// Hands the data to TRegisterView's SetReferenceData.
void TframeCalc_DailyFine::SetReferenceData(tv::TReferenceData *data)
{
    TRegisterView::SetReferenceData(data);
}

// The client of dm when it exists, otherwise the frame's own; LookupSetup takes the timeouts from
// it.
THttpClient &TframeCalc_DailyFine::Client()
{
    return tv::dm ? tv::dm->httpClient() : FOwnClient;
}

namespace {
// Sets the object name and returns the same pointer, so a widget is created, named and stored in
// one expression.
template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An action with an icon taken from AppIcon and parented to parent.
QAction *Action(QObject *parent, const char *icon, const QString &text, const char *name)
{
    return Named(new QAction(tv::AppIcon(QString::fromLatin1(icon)), text, parent), name);
}

// The header count gives the number of columns and the grid starts with no rows; rows are selected
// whole, one at a time.
QTableWidget *Grid(QWidget *parent, const char *name, const QStringList &headers, QStyledItemDelegate *delegate)
{
    auto *grid = Named(new QTableWidget(0, int(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Reparented to the grid, so the delegate is deleted with it.
    delegate->setParent(grid);
    grid->setItemDelegate(delegate);
    return grid;
}
} // namespace

void TframeCalc_DailyFine::BuildLayout()
{
    // The client area holds only the splitter: inputs on the left, document on the right.
    auto *clientLay = new QHBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea());
    clientLay->addWidget(splitter);

    auto *params = new QWidget(splitter);
    auto *paramsLay = new QVBoxLayout(params);
    paramsLay->setContentsMargins(0, 0, 0, 0);
    pgctrlParams = Named(new QTabWidget(params), "pgctrlParams");
    paramsLay->addWidget(pgctrlParams, 1);
    // what the last document lacks (a party), said where the inputs are
    lblDocumentNote = Named(new QLabel(params), "lblDocumentNote");
    lblDocumentNote->setWordWrap(true);
    lblDocumentNote->setContentsMargins(6, 4, 6, 4);
    lblDocumentNote->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblDocumentNote->hide();
    paramsLay->addWidget(lblDocumentNote);
    // Wide enough for the captions of the inputs and the periods grid.
    pgctrlParams->setMinimumWidth(400);
    // Wraps a widget in a borderless scroll area, adds it as a tab and returns it with its own
    // type, which is how FRegister and FCourts get their concrete types. The order of the calls
    // sets the tab indexes: 0 main, 1 payer, 2 developer, 3 courts, and PageChanged relies on
    // index 3.
    auto page = [this](const QString &caption, const char *name, auto *w) {
        auto *scroll = new QScrollArea(pgctrlParams);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(Named(w, name));
        pgctrlParams->addTab(scroll, caption);
        return w;
    };
    BuildMainPage(page(QStringLiteral("Основные"), "tsMain", new QWidget));
    BuildPayerPage(page(QStringLiteral("Дольщик (истец)"), "tsPayer", new QWidget));
    FRegister = page(QStringLiteral("Застройщик (ответчик)"), "tsDeveloper", new TRegisterView);
    FCourts = page(QStringLiteral("Суды"), "tsCourts", new TCourtsView);
    // A page scrolls down, never sideways: each one fits beside its vertical scroll bar.
    int widest = 0;
    // Widest minimum size hint of all pages. For example 420 plus a 16-pixel scroll bar plus 8
    // gives 444, which replaces the 400 set above.
    for (int i = 0; i < pgctrlParams->count(); ++i)
        if (const auto *scroll = qobject_cast<QScrollArea *>(pgctrlParams->widget(i)))
            widest = std::max(widest, scroll->widget()->minimumSizeHint().width());
    pgctrlParams->setMinimumWidth(
        std::max(pgctrlParams->minimumWidth(), widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8));

    // The document view goes to the right of the inputs.
    splitter->addWidget(DocumentView());
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    // The starting sizes; the 2:3 stretch factors share any later change in width.
    splitter->setSizes({400, 700}); // shared in this proportion once the tab has its width
}

void TframeCalc_DailyFine::BuildMainPage(QWidget *main)
{
    auto *lay = new QVBoxLayout(main);
    auto *form = new QFormLayout;
    // captions above their fields: the long ones stay readable in a narrow page
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Starts with the price of a default TDailyFineInputs.
    dgSum = Named(new QLineEdit(TDailyFineInputs().Price, main), "dgSum");
    dgSum->setAlignment(Qt::AlignRight);
    dgSum->setMaximumWidth(250);
    form->addRow(Caption(QStringLiteral("Цена договора (стоимость квартиры), руб."), main), dgSum);
    dtPeriodStart = Named(new TNullDateEdit(main), "dtPeriodStart");
    form->addRow(Caption(QStringLiteral("Дата передачи квартиры по договору"), main), dtPeriodStart);
    dtPeriodFinish = Named(new TNullDateEdit(main), "dtPeriodFinish");
    form->addRow(Caption(QStringLiteral("Дата фактической передачи квартиры"), main), dtPeriodFinish);
    // Starting text, kept until a look-up answer or a loaded file replaces it.
    edKeyRate = Named(new QLineEdit(QStringLiteral("7,5"), main), "edKeyRate");
    edKeyRate->setAlignment(Qt::AlignCenter);
    edKeyRate->setMaximumWidth(150);
    btKeyRate = Named(new QToolButton(main), "btKeyRate");
    btKeyRate->setText(QStringLiteral("Получить с сайта ЦБ РФ"));
    btKeyRate->setToolTip(QStringLiteral("Получить ключевую ставку на дату фактической передачи квартиры"));
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(edKeyRate);
    rateRow->addWidget(btKeyRate);
    rateRow->addStretch(1);
    form->addRow(Caption(QStringLiteral(
                             "Ключевая ставка (ставка рефинансирования) ЦБ РФ на дату окончания периода просрочки, %"),
                         main, true),
                 rateRow);
    // Shows KeyRateLabel of FLookups: the state of the key-rate request.
    lblKeyRateGetInfo = Named(new QLabel(main), "lblKeyRateGetInfo");
    lblKeyRateGetInfo->setWordWrap(true);
    lblKeyRateGetInfo->setStyleSheet(QStringLiteral("color: #505050;"));
    // Row without a caption, so the note sits under the rate field.
    form->addRow(QString(), lblKeyRateGetInfo);
    cbPeriodOpt = Named(new QComboBox(main), "cbPeriodOpt");
    // A single method, so ShowInputs turns any other index read from a file into 0.
    cbPeriodOpt->addItem(QStringLiteral("На день фактического исполнения"));
    form->addRow(Caption(QStringLiteral("Метод расчета"), main), cbPeriodOpt);
    lay->addLayout(form);

    auto *box = new QGroupBox(QStringLiteral("Исключаемые периоды"), main);
    auto *boxLay = new QVBoxLayout(box);
    // The actions belong to the frame; the buttons ListButtons makes only show them.
    actAddRec = Action(this, "addRec", QStringLiteral("Добавить период"), "actAddRec");
    actDelRec = Action(this, "delRec", QStringLiteral("Удалить период"), "actDelRec");
    actClear = Action(this, "clear", QStringLiteral("Восстановить по-умолчанию"), "actClear");
    boxLay->addLayout(ListButtons(box, {actAddRec, actDelRec, actClear}));
    // Column 0 is a checkbox, columns 1 and 2 the first and last day; DeleteRow reads the dates
    // from column 1 on.
    grdPeriods =
        Grid(box, "grdPeriods",
             {QStringLiteral("Использовать"), QStringLiteral("Начало периода"), QStringLiteral("Конец периода")},
             new TPeriodDateDelegate);
    grdPeriods->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdPeriods->setMinimumHeight(140);
    boxLay->addWidget(grdPeriods);
    lay->addWidget(box, 1);

    auto *capsBox = new QGroupBox(QStringLiteral("Ограничения ставки (постановления Правительства РФ)"), main);
    auto *capsLay = new QVBoxLayout(capsBox);
    // Same icons as the period actions, different names, so their buttons are named apart.
    actAddCap = Action(this, "addRec", QStringLiteral("Добавить"), "actAddCap");
    actDelCap = Action(this, "delRec", QStringLiteral("Удалить"), "actDelCap");
    actClearCaps = Action(this, "clear", QStringLiteral("Восстановить по-умолчанию"), "actClearCaps");
    capsLay->addLayout(ListButtons(capsBox, {actAddCap, actDelCap, actClearCaps}));
    // Column 0 start, 1 end, 2 cap in percent, 3 decree; TRateCapDelegate picks its editor by
    // these indexes.
    grdRateCaps = Grid(capsBox, "grdRateCaps",
                       {QStringLiteral("Начало"), QStringLiteral("Конец"), QStringLiteral("Не выше, %"),
                        QStringLiteral("Постановление")},
                       new TRateCapDelegate);
    grdRateCaps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The decree column takes the remaining width and wraps; the other columns fit their content.
    grdRateCaps->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdRateCaps->setWordWrap(true);
    grdRateCaps->setMinimumHeight(110);
    capsLay->addWidget(grdRateCaps);
    lay->addWidget(capsBox, 1);

    chbFivePercentLimit =
        Named(new QCheckBox(QStringLiteral("Не более 5\u00a0% от суммы договора"), main), "chbFivePercentLimit");
    lay->addWidget(chbFivePercentLimit);
}

void TframeCalc_DailyFine::BuildPayerPage(QWidget *payer)
{
    // The status combo decides which of the two name panels is shown.
    auto *lay = new QVBoxLayout(payer);
    auto *form = new QFormLayout;
    cbLawStatus = Named(new QComboBox(payer), "cbLawStatus");
    // currentIndex is compared with kLegalEntity and kNaturalPerson throughout, so the order of
    // these items has to match those values.
    cbLawStatus->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")});
    form->addRow(Caption(QStringLiteral("Статус"), payer), cbLawStatus);
    lay->addLayout(form);
    // one panel of fields under a name
    auto panel = [payer, lay](const char *name, const QList<std::pair<const char *, QLineEdit **>> &fields) {
        auto *w = Named(new QWidget(payer), name);
        auto *f = new QFormLayout(w);
        f->setContentsMargins(0, 0, 0, 0);
        for (const auto &[caption, edit] : fields) {
            *edit = new QLineEdit(w);
            // The captions are narrow literals read as UTF-8.
            f->addRow(Caption(QString::fromUtf8(caption), w), *edit);
        }
        lay->addWidget(w);
        return w;
    };
    pnlOrgData = panel("pnlOrgData", {{"Наименование", &edOrgTitle}});
    pnlPersonData = panel(
        "pnlPersonData", {{"Фамилия", &edPayerLastName}, {"Имя", &edPayerFirstName}, {"Отчество", &edPayerMiddleName}});
    // The address panel is not kept: it is shown for both statuses.
    panel("pnlPayerAddress", {{"Адрес", &edPayerAddress}});
    // The panel makes the editors unnamed, so their names are set here.
    edOrgTitle->setObjectName(QStringLiteral("edOrgTitle"));
    edPayerLastName->setObjectName(QStringLiteral("edPayerLastName"));
    edPayerFirstName->setObjectName(QStringLiteral("edPayerFirstName"));
    edPayerMiddleName->setObjectName(QStringLiteral("edPayerMiddleName"));
    edPayerAddress->setObjectName(QStringLiteral("edPayerAddress"));
    lay->addStretch(1);
}

void TframeCalc_DailyFine::WireEvents()
{
    // Calls Edited with its default argument.
    auto edited = [this] { Edited(); };
    connect(dgSum, &QLineEdit::textChanged, this, edited);
    // a price that reads is shown grouped as amounts are, once the user is done with it
    connect(dgSum, &QLineEdit::editingFinished, this, [this] {
        // not while a wait locks the inputs: what Run read stays what the field shows
        if (!dgSum->isModified() || !dgSum->isEnabled() || RunWaiting())
            return;
        // Rewritten only when the grouped text differs, so an unchanged field fires no textChanged
        // and so no Edited.
        if (const tv::TTypedRead<Money> price = tv::ReadTypedFigure(dgSum->text(), PriceField()); price.ok())
            if (const QString grouped = tv::MoneyFieldText(*price.value); grouped != dgSum->text())
                dgSum->setText(grouped);
    });
    connect(dtPeriodStart, &TNullDateEdit::dateChanged, this, edited);
    connect(chbFivePercentLimit, &QCheckBox::toggled, this, edited);
    // the actual date: stored at once, the rate asked when the user is done with it
    connect(dtPeriodFinish, &TNullDateEdit::dateChanged, this, edited);
    // dateCommitted comes when the user is done; under FUpdating the date came from the register
    // picker, whose actualDateMoved asks the rate itself.
    connect(dtPeriodFinish, &TNullDateEdit::dateCommitted, this, [this] {
        if (!FUpdating)
            AskKeyRate(TLookupBook::TAsker::Background);
    });
    // a rate typed by the user wins over an answer on its way
    connect(edKeyRate, &QLineEdit::textEdited, this, [this] {
        // Marks the rate as typed so FLookups can set a late answer aside, then shows the new
        // label.
        FLookups.KeyRateTyped();
        lblKeyRateGetInfo->setText(FLookups.KeyRateLabel());
        Edited();
    });
    connect(btKeyRate, &QToolButton::clicked, this, [this] { AskKeyRate(TLookupBook::TAsker::User); });
    // false: the method changes no address, so a court look-up on its way is cancelled instead of
    // redone.
    connect(cbPeriodOpt, &QComboBox::currentIndexChanged, this, [this] { Edited(false); });
    // a court field emptied takes the court found by the next look-up
    connect(FCourts, &TCourtsView::typed, this, [this](bool emptied) { Edited(emptied); });
    connect(FCourts, &TCourtsView::chosen, this, [this] {
        if (!FUpdating)
            Edited(false);
    });
    // Under FUpdating, ShowInputs calls LawStatusChanged itself and the edit is not the user's.
    connect(cbLawStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (FUpdating)
            return;
        LawStatusChanged();
        Edited();
    });
    // The payer's name and address are detail 0 of the courts page caption.
    for (QLineEdit *e : {edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress})
        connect(e, &QLineEdit::textChanged, this, [this] {
            UpdatePayerCaption();
            Edited();
        });
    // Developer and object changes update details 1 and 2 of the caption.
    connect(FRegister, &TRegisterView::edited, this, [this] {
        UpdateDevCaption();
        UpdateObjCaption();
        Edited();
    });
    // the actual date moved with a pick: its rate goes with it
    connect(FRegister, &TRegisterView::actualDateMoved, this, [this] { AskKeyRate(TLookupBook::TAsker::Background); });
    // a pick of an object reads and may change the dates of the page «Основные»
    FRegister->SetDateFields(
        [this] {
            TRegisterPicker::TFields f;
            f.contract = dtPeriodStart->date();
            f.contractTyped = NotADate(dtPeriodStart);
            f.actual = dtPeriodFinish->date();
            f.actualTyped = NotADate(dtPeriodFinish);
            return f;
        },
        [this](const TRegisterPicker::TFields &f) {
            const QScopedValueRollback<bool> guard(FUpdating, true);
            if (f.contract != dtPeriodStart->date() || f.contractTyped != NotADate(dtPeriodStart))
                ShowDate(dtPeriodStart, f.contract, f.contractTyped);
            if (f.actual != dtPeriodFinish->date() || f.actualTyped != NotADate(dtPeriodFinish))
                ShowDate(dtPeriodFinish, f.actual, f.actualTyped);
        });
    // Switching to the courts tab may start a court look-up.
    connect(pgctrlParams, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    connect(actAddRec, &QAction::triggered, this, [this] { AddPeriod(); });
    // %1 and %2 get the first and last day of the row.
    connect(actDelRec, &QAction::triggered, this,
            [this] { DeleteRow(grdPeriods, QStringLiteral("Удалить период (%1 - %2)?")); });
    connect(actClear, &QAction::triggered, this, [this] {
        SetPeriods(DefaultPeriods());
        Edited();
    });
    connect(actAddCap, &QAction::triggered, this, [this] { AddRateCap(); });
    connect(actDelCap, &QAction::triggered, this,
            [this] { DeleteRow(grdRateCaps, QStringLiteral("Удалить ограничение ставки (%1 - %2)?")); });
    connect(actClearCaps, &QAction::triggered, this, [this] {
        SetRateCaps(DefaultRateCaps());
        Edited();
    });
    // Both grids count cell edits as edits; SetPeriods and SetRateCaps fill them under the guard,
    // so their own filling does not.
    for (QTableWidget *grid : {grdPeriods, grdRateCaps}) {
        connect(grid, &QTableWidget::itemChanged, this, edited);
        connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateDelEnabled(); });
    }
}

// ---- Change handlers ---------------------------------------------------------------

void TframeCalc_DailyFine::Edited(bool addresses)
{
    // Programmatic fills return here, so only the user's edits reach the courts book and
    // InputsChanged.
    if (FUpdating)
        return;
    // a court answer on its way belongs to the inputs before this edit
    TCourtsBook &courts = FCourts->Book();
    // The "updating" note belongs to the look-up this edit makes out of date, so it goes.
    if (courts.LookupWaiting() && FCourts->Note() == QString::fromUtf8(kCourtsUpdating))
        FCourts->SetNote(QString());
    // true marks the addresses as edited for the courts book; false cancels the court look-up on
    // its way.
    if (addresses)
        courts.InputsEdited();
    else
        courts.CancelLookup();
    // the note belongs to the document the edit made out of date
    ShowDocumentNote(QString());
    InputsChanged();
}

void TframeCalc_DailyFine::ShowDocumentNote(const QString &note)
{
    // An empty note hides the label, so no empty red line stays.
    lblDocumentNote->setText(note);
    lblDocumentNote->setVisible(!note.isEmpty());
}

void TframeCalc_DailyFine::LawStatusChanged()
{
    // Only one name panel is visible at a time; the address panel stays for both.
    const bool org = cbLawStatus->currentIndex() == kLegalEntity;
    pnlOrgData->setVisible(org);
    pnlPersonData->setVisible(!org);
    UpdatePayerCaption();
}

void TframeCalc_DailyFine::PageChanged(int index)
{
    // the page «Суды» shows the courts of the current addresses: asked in the background
    if (FUpdating || index != 3 || RunWaiting())
        return;
    // For this status no look-up is made: the note says why and Follow gets an empty claim of a
    // legal entity.
    if (!CourtLookupAsked(cbLawStatus->currentIndex())) {
        // an arbitration court's claim: the look-up's courts go, the page says why
        FCourts->SetNote(QString::fromUtf8(kCourtsLegalEntity));
        CourtsShown(FCourts->Follow({Money(), kLegalEntity}));
        return;
    }
    // Nothing to ask when the addresses are unchanged or a look-up already waits.
    if (!FCourts->Book().AddressesChanged() || FCourts->Book().LookupWaiting())
        return;
    // When there is no penalty, ClaimForCourts has already set a note saying why.
    const std::optional<TCourtClaim> claim = ClaimForCourts();
    if (!claim)
        return;
    // AskCourts fails only when no look-up URL is set (it sets its own note); the courts are then
    // shown for the claim from what is known.
    if (AskCourts(
            [this, claim](const QList<TCourtResult> &results, const std::array<QString, 3> &addresses) {
                CourtsShown(FCourts->ShowAnswer(results, addresses, *claim));
            },
            [this](const QString &why) { FCourts->ShowFailure(why); }))
        FCourts->SetNote(QString::fromUtf8(kCourtsUpdating));
    else
        CourtsShown(FCourts->Follow(*claim));
}

// ---- Captions ----------------------------------------------------------------------

namespace {
// "name, address", or the one of them that is given.
QString NameAndAddress(const QString &name, const QString &address)
{
    // ("A", "") gives "A", ("", "B") gives "B", ("A", "B") gives "A, B", and two empty strings
    // give "".
    return name.isEmpty() ? address : address.isEmpty() ? name : name + QStringLiteral(", ") + address;
}
} // namespace

void TframeCalc_DailyFine::UpdatePayerCaption()
{
    // simplified drops the spaces of missing parts: "Last", "" and "Middle" give "Last Middle".
    const QString name = cbLawStatus->currentIndex() == kLegalEntity
                             ? edOrgTitle->text().simplified()
                             : (edPayerLastName->text() + QLatin1Char(' ') + edPayerFirstName->text() +
                                QLatin1Char(' ') + edPayerMiddleName->text())
                                   .simplified();
    // Caption detail 0 is the payer, 1 the developer, 2 the object.
    FCourts->SetCaptionDetail(0, NameAndAddress(name, edPayerAddress->text().trimmed()));
}

void TframeCalc_DailyFine::UpdateDevCaption()
{
    // Without a current developer record, only the typed developer text is shown.
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    FCourts->SetCaptionDetail(1, NameAndAddress(FRegister->DeveloperText().trimmed(), dev ? dev->address : QString()));
}

void TframeCalc_DailyFine::UpdateObjCaption()
{
    // The object's detail is the third address CourtAddresses gives for the current inputs.
    FCourts->SetCaptionDetail(2, CourtAddresses(Inputs(), CurrentDeveloper(), CurrentObject())[2]);
}

std::optional<TDevRecordData> TframeCalc_DailyFine::CurrentDeveloper() const
{
    return FRegister->CurrentDeveloper();
}

std::optional<TObjRecordData> TframeCalc_DailyFine::CurrentObject() const
{
    return FRegister->CurrentObject();
}

// ---- Excluded periods and rate caps ------------------------------------------------

QList<TExcludedPeriod> TframeCalc_DailyFine::Periods() const
{
    // A row whose cell is missing gives an unchecked period or a null date instead of failing.
    QList<TExcludedPeriod> out;
    for (int r = 0; r < grdPeriods->rowCount(); ++r) {
        auto cell = [&](int c) { return grdPeriods->item(r, c); };
        // Fields in the order {used, start, finish}.
        out.append({cell(0) && cell(0)->checkState() == Qt::Checked,
                    cell(1) ? cell(1)->data(Qt::EditRole).toDate() : QDate(),
                    cell(2) ? cell(2)->data(Qt::EditRole).toDate() : QDate()});
    }
    return out;
}

void TframeCalc_DailyFine::SetPeriods(const QList<TExcludedPeriod> &periods)
{
    // The rebuild fires itemChanged for each cell; the guard keeps those from counting as edits.
    const QScopedValueRollback<bool> guard(FUpdating, true);
    grdPeriods->setRowCount(0);
    for (const TExcludedPeriod &p : periods) {
        const int r = grdPeriods->rowCount();
        grdPeriods->insertRow(r);
        auto *used = new QTableWidgetItem;
        // The used cell is a checkbox that cannot be edited as text.
        used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        used->setCheckState(p.used ? Qt::Checked : Qt::Unchecked);
        grdPeriods->setItem(r, 0, used);
        for (int c = 1; c <= 2; ++c) {
            auto *item = new QTableWidgetItem;
            // Dates go under EditRole, so the delegate shows them with DateText and edits them in
            // a date field.
            item->setData(Qt::EditRole, c == 1 ? p.start : p.finish);
            grdPeriods->setItem(r, c, item);
        }
    }
    // The first row's start becomes current, so the delete action has a row to act on.
    if (grdPeriods->rowCount() > 0)
        grdPeriods->setCurrentCell(0, 1);
    UpdateDelEnabled();
}

QString TframeCalc_DailyFine::JSONPeriods() const
{
    return EncodeExcludedPeriods(Periods());
}

void TframeCalc_DailyFine::SetJSONPeriods(const QString &json)
{
    // JSON that cannot be decoded brings back the default periods.
    SetPeriods(DecodeExcludedPeriods(json).value_or(DefaultPeriods()));
}

void TframeCalc_DailyFine::AddPeriod()
{
    // Appends a period from today to tomorrow and rebuilds the grid; Edited follows because the
    // rebuild's guard hid its itemChanged.
    SetPeriods(Periods() << TExcludedPeriod{true, QDate::currentDate(), QDate::currentDate().addDays(1)});
    grdPeriods->setCurrentCell(grdPeriods->rowCount() - 1, 1);
    Edited();
}

void TframeCalc_DailyFine::DeleteRow(QTableWidget *grid, const QString &question)
{
    // Nothing is deleted without a current row.
    const int r = grid->currentRow();
    if (r < 0 || r >= grid->rowCount())
        return;
    // both lists keep the first and the last day in their first two date cells
    const int first = grid == grdPeriods ? 1 : 0;
    const QString text = question.arg(tv::DateText(grid->item(r, first)->data(Qt::EditRole).toDate()),
                                      tv::DateText(grid->item(r, first + 1)->data(Qt::EditRole).toDate()));
    // Only Yes deletes; closing the box counts as No.
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        // Removing the row fires no edit; Edited is called once after it.
        const QScopedValueRollback<bool> guard(FUpdating, true);
        grid->removeRow(r);
    }
    UpdateDelEnabled();
    Edited();
}

QList<TRateCap> TframeCalc_DailyFine::RateCaps() const
{
    QList<TRateCap> out;
    for (int r = 0; r < grdRateCaps->rowCount(); ++r) {
        // A missing cell reads as an empty QVariant: a null date or empty text.
        auto cell = [&](int col) {
            const QTableWidgetItem *item = grdRateCaps->item(r, col);
            return item ? item->data(Qt::EditRole) : QVariant();
        };
        // A cap that does not read becomes Money() instead of dropping the row.
        out.append({cell(0).toDate(), cell(1).toDate(),
                    tv::ReadTypedFigure(cell(2).toString(), RateCapField(r)).value.value_or(Money()),
                    cell(3).toString()});
    }
    return out;
}

void TframeCalc_DailyFine::SetRateCaps(const QList<TRateCap> &caps)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    grdRateCaps->setRowCount(0);
    for (const TRateCap &c : caps) {
        const int r = grdRateCaps->rowCount();
        grdRateCaps->insertRow(r);
        // The rate is stored as MoneyEditText text, the same form the delegate writes back.
        const QVariant values[4] = {c.start, c.finish, tv::MoneyEditText(c.rate), c.decree};
        for (int col = 0; col < 4; ++col) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::EditRole, values[col]);
            // Decrees are long; the tooltip shows the whole text.
            if (col == 3)
                item->setToolTip(c.decree);
            grdRateCaps->setItem(r, col, item);
        }
    }
    // Rows grow to the wrapped decree text.
    grdRateCaps->resizeRowsToContents();
    UpdateDelEnabled();
}

void TframeCalc_DailyFine::AddRateCap()
{
    // A new cap from today to tomorrow with a zero rate and no decree; Edited follows because
    // SetRateCaps runs under the guard.
    SetRateCaps(RateCaps() << TRateCap{QDate::currentDate(), QDate::currentDate().addDays(1), Money(), QString()});
    grdRateCaps->setCurrentCell(grdRateCaps->rowCount() - 1, 0);
    Edited();
}

void TframeCalc_DailyFine::UpdateDelEnabled()
{
    actDelRec->setEnabled(grdPeriods->rowCount() > 0);
    // Deleting is enabled only while the grid has rows.
    actDelCap->setEnabled(grdRateCaps->rowCount() > 0);
}

// ---- Key rate ----------------------------------------------------------------------

namespace {
// Asked on the look-up's own thread: the state follows the answer.
TInternetCheck ProbeOf(const QString &probe)
{
    // Runs on the look-up's thread and sets the shared internet state from what the probe found,
    // so InternetChanged can follow a look-up's result.
    return [probe] {
        const bool online = tv::ProbeInternet(probe);
        tv::InternetState()->Set(online);
        return online;
    };
}
} // namespace

TLookupSetup TframeCalc_DailyFine::LookupSetup(const QString &base)
{
    // Service base, probe address and the connect and total timeouts of Client().
    return {base, tv::InternetProbeAddress(), Client().ConnectTimeout(), Client().TotalTimeout()};
}

void TframeCalc_DailyFine::AskKeyRate(TLookupBook::TAsker asker)
{
    // The URL comes from the settings, with DefaultKeyRateUrl when none is set.
    const TLookupSetup setup = LookupSetup(tv::ServiceSetting(tv::kKeyRateUrl, QString::fromLatin1(DefaultKeyRateUrl)));
    // Date and setup are copied into the background task, which never touches widgets.
    const QDate actual = dtPeriodFinish->date();
    // Each request gets a new generation; FLookups uses it to tell an answer to an older request
    // from the current one.
    const quint64 generation = FLookups.StartKeyRate(asker);
    lblKeyRateGetInfo->setText(FLookups.KeyRateLabel());
    FLookups.SetKeyRateCancel(
        generation,
        tv::RunInBackground<TKeyRateResult>(
            this, [setup, actual] { return FetchKeyRate(setup, actual, ProbeOf(setup.probe)); },
            [this, generation](TKeyRateResult r) {
                // The field's current text goes along, so FLookups can weigh the answer against
                // what the field holds.
                ShowKeyRateStep(FLookups.KeyRateAnswered(generation, r, edKeyRate->text()));
            },
            [this, generation](const QString &error) { ShowKeyRateStep(FLookups.KeyRateFailed(generation, error)); }));
    // the user asked: the frame waits with «Отмена», and the field keeps its rate after it
    if (asker == TLookupBook::TAsker::User)
        BeginRunWait(FLookups.KeyRateLabel(), [this] {
            FLookups.CancelKeyRate();
            lblKeyRateGetInfo->setText(FLookups.KeyRateLabel());
        });
}

void TframeCalc_DailyFine::ShowKeyRateStep(const TLookupBook::TKeyRateStep &step)
{
    // A late step belongs to an older request and changes nothing.
    if (step.late)
        return;
    // Only the user's request began a wait, so only its answer ends one.
    if (step.user)
        EndRunWait(); // the wait of the user's request
    lblKeyRateGetInfo->setText(step.label);
    // a rate that changes nothing marks nothing
    if (step.rate && tv::ReadTypedFigure(edKeyRate->text(), KeyRateField()).value != step.rate) {
        // Read before the rewrite, so the save state can be put back below.
        const bool wasModified = IsModified();
        {
            // Rewritten under the guard, like every other fill made by the code.
            const QScopedValueRollback<bool> guard(FUpdating, true);
            edKeyRate->setText(tv::MoneyEditText(*step.rate));
        }
        // a Run waiting for its courts keeps its look-up; its document goes out of date
        if (RunWaiting())
            FCourts->Book().SetAddressesChanged(true);
        else
            FCourts->Book().InputsEdited();
        InputsChanged();
        // the rate of a new calculation is no change of the user's
        if (step.quiet && !wasModified)
            SetCalcActionEnabled(cptSave, false);
    }
    if (!step.message.isEmpty())
        tv::MessageBox(QMessageBox::Warning, kCaption, step.message, QMessageBox::Ok, this);
}

void TframeCalc_DailyFine::InternetChanged(bool online)
{
    // A rate request that waited for the connection is repeated once it is back, unless a Run wait
    // is on.
    if (online && FLookups.KeyRateWaitsForInternet() && !RunWaiting())
        AskKeyRate(TLookupBook::TAsker::Background);
    const QString noInternet = QString::fromUtf8(kCourtsNoInternet);
    // an arbitration court's claim needs no look-up: its note stays
    if (!online && !FCourts->Book().LookupWaiting() && FCourts->Book().AddressesChanged() &&
        CourtLookupAsked(cbLawStatus->currentIndex()))
        FCourts->SetNote(noInternet);
    else if (online && FCourts->Note() == noInternet)
        FCourts->SetNote(QString());
}

// ---- Courts ------------------------------------------------------------------------

namespace {
// The claim of inputs that give a penalty.
TCourtClaim ClaimOf(const TDailyFineInputs &in)
{
    // ValidatedInput or CalculateFine throw for inputs that give no penalty; callers catch it.
    const TDailyFineInput calc = ValidatedInput(in);
    return {CalculateFine(calc).Fine, calc.LawStatus};
}
} // namespace

std::optional<TCourtClaim> TframeCalc_DailyFine::ClaimForCourts()
{
    // Returns no claim, after a note on the courts page, when the inputs give no penalty.
    try {
        return ClaimOf(Inputs());
    } catch (const std::exception &e) {
        // no penalty, no court: the page says why instead of choosing one for a wrong figure
        FCourts->SetNote(QStringLiteral("Суд не определен: ") + ExceptionText(e));
        return std::nullopt;
    }
}

bool TframeCalc_DailyFine::AskCourts(TCourtsView::TDone done, std::function<void(const QString &)> failed)
{
    // Without a configured URL, no look-up starts and the page says so.
    const QString base = tv::ServiceSetting(tv::kCourtLookupUrl);
    if (base.isEmpty()) {
        FCourts->SetNote(QString::fromUtf8(kCourtsNotConfigured));
        return false;
    }
    const TLookupSetup setup = LookupSetup(base);
    // The three addresses come from the inputs and the current register records; the probe updates
    // the internet state on the look-up's thread.
    FCourts->Ask(setup, CourtAddresses(Inputs(), CurrentDeveloper(), CurrentObject()), ProbeOf(setup.probe),
                 std::move(done), std::move(failed));
    return true;
}

void TframeCalc_DailyFine::CourtsShown(bool changed)
{
    // the court texts are inputs of the document
    if (changed)
        InputsChanged();
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_DailyFine::ResetParams()
{
    // a look-up still on its way must not overwrite what the file holds
    FLookups.Reset();
    lblKeyRateGetInfo->clear();
    TDailyFineInputs in;
    // The excluded-period dates are set only in this structure and end up in FKept through
    // ShowInputs.
    in.ContractDate = in.ActualDate = QDate::currentDate();
    in.ExclMode = true;
    in.ExclStart = QDate(2020, 4, 3);
    in.ExclFinish = QDate(2021, 1, 1);
    in.ExclStart2 = QDate(2022, 3, 29);
    in.ExclFinish2 = QDate(2022, 12, 31);
    // the lists and the limit stay until the file gives its own
    in.KeyRate = edKeyRate->text();
    in.FivePercentLimit = chbFivePercentLimit->isChecked();
    in.Periods = Periods();
    in.RateCaps = RateCaps();
    // The courts book is emptied before ShowInputs loads it from in.
    FCourts->Book().Reset();
    ShowInputs(in);
    FRegister->ClearFilters();
    ShowDocumentNote(QString());
    // The document of the previous calculation goes away with its inputs.
    DocumentView()->clearDocument();
}

void TframeCalc_DailyFine::WriteParams(tv::TCalcParams &p) const
{
    // Inputs() gathers the widgets, FKept and the courts book, so the file holds what the next Run
    // would read.
    WriteInputs(Inputs(), p);
}

void TframeCalc_DailyFine::ReadParams(const tv::TCalcFileContent &f)
{
    QStringList warnings;
    // ReadInputs lists where it fell back to defaults.
    const TDailyFineInputs in = ReadInputs(f, &warnings);
    ShowInputs(in);
    // courts of a file that does not say whose they are: what the claim was when it opened
    std::optional<TCourtClaim> atLoad;
    try {
        // No claim when the loaded inputs give no penalty.
        atLoad = ClaimOf(in);
    } catch (const std::exception &) {
        // inputs without a penalty: nothing to compare with later
    }
    TCourtsBook &courts = FCourts->Book();
    // The claim at load tells later code which penalty the stored courts were found for.
    courts.Load(in, atLoad);
    // the court stored in the file is the user's choice
    courts.Chosen(in.SelectedCourt);
    // the courts are looked up again for the loaded addresses
    courts.SetAddressesChanged(true);
    // the defaults change the figure: said at once
    if (!warnings.isEmpty())
        tv::MessageBox(QMessageBox::Warning, kCaption, warnings.join(QLatin1Char('\n')), QMessageBox::Ok, this);
}

// ---- The inputs --------------------------------------------------------------------

TDailyFineInputs TframeCalc_DailyFine::Inputs() const
{
    // Starts from FKept, so the fields no widget shows go through to the file unchanged.
    TDailyFineInputs in = FKept;
    in.Price = dgSum->text();
    in.KeyRate = edKeyRate->text();
    in.PeriodOpt = cbPeriodOpt->currentIndex();
    in.ContractDate = dtPeriodStart->date();
    in.ActualDate = dtPeriodFinish->date();
    in.ContractDateTyped = NotADate(dtPeriodStart);
    in.ActualDateTyped = NotADate(dtPeriodFinish);
    in.LawStatus = cbLawStatus->currentIndex() == kLegalEntity ? kLegalEntity : kNaturalPerson;
    in.OrgTitle = edOrgTitle->text();
    in.LastName = edPayerLastName->text();
    in.FirstName = edPayerFirstName->text();
    in.MiddleName = edPayerMiddleName->text();
    in.PayerAddress = edPayerAddress->text();
    in.DevTitle = FRegister->DeveloperText();
    in.ObjAddress = FRegister->ObjectText();
    // The courts book's Store, the counterpart of the Load in ShowInputs.
    FCourts->Book().Store(in);
    in.FivePercentLimit = chbFivePercentLimit->isChecked();
    in.Periods = Periods();
    in.RateCaps = RateCaps();
    return in;
}

void TframeCalc_DailyFine::ShowInputs(const TDailyFineInputs &in)
{
    // All the setters below fire signals; the guard keeps them from counting as edits or asking
    // for look-ups.
    const QScopedValueRollback<bool> guard(FUpdating, true);
    // what no widget shows is kept for the file
    FKept.ExclMode = in.ExclMode;
    FKept.ExclStart = in.ExclStart;
    FKept.ExclFinish = in.ExclFinish;
    FKept.ExclStart2 = in.ExclStart2;
    FKept.ExclFinish2 = in.ExclFinish2;
    dgSum->setText(in.Price);
    edKeyRate->setText(in.KeyRate);
    // An index outside the combo falls back to 0: a file holding 2 shows the only method there is.
    cbPeriodOpt->setCurrentIndex(in.PeriodOpt >= 0 && in.PeriodOpt < cbPeriodOpt->count() ? in.PeriodOpt : 0);
    ShowDate(dtPeriodStart, in.ContractDate, in.ContractDateTyped);
    ShowDate(dtPeriodFinish, in.ActualDate, in.ActualDateTyped);
    // Any status other than kLegalEntity shows as a natural person.
    cbLawStatus->setCurrentIndex(in.LawStatus == kLegalEntity ? kLegalEntity : kNaturalPerson);
    // Called directly, since the combo's handler returns under FUpdating.
    LawStatusChanged();
    edOrgTitle->setText(in.OrgTitle);
    edPayerLastName->setText(in.LastName);
    edPayerFirstName->setText(in.FirstName);
    edPayerMiddleName->setText(in.MiddleName);
    edPayerAddress->setText(in.PayerAddress);
    FRegister->ShowTexts(in.DevTitle, in.ObjAddress);
    // The book is loaded before ShowBook shows it.
    FCourts->Book().Load(in);
    FCourts->ShowBook();
    chbFivePercentLimit->setChecked(in.FivePercentLimit);
    SetPeriods(in.Periods);
    SetRateCaps(in.RateCaps);
    // long texts read from their start
    for (QLineEdit *e : {dgSum, edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress})
        e->setCursorPosition(0);
    // Refreshed once everything is shown, so all three caption details match the loaded inputs.
    UpdatePayerCaption();
    UpdateDevCaption();
    UpdateObjCaption();
}

// ---- Run ---------------------------------------------------------------------------

TDocumentContext TframeCalc_DailyFine::DocumentContext(const TDailyFineInputs &in) const
{
    // Context for the document: current register records and the payer's short name.
    TDocumentContext c;
    c.developer = CurrentDeveloper();
    c.object = CurrentObject();
    c.payerShortTP = PayerShort(in);
    // Only a payer whose name is declined goes through the library; DeklinGetSex and
    // DeklinGetFIOFS can throw EDeklinError, which RunCalc catches.
    if (PayerDeclined(in)) {
        const QString middle = in.MiddleName.trimmed();
        // No patronymic skips the library and goes to the first name.
        int sex = middle.isEmpty() ? -1 : tv::DeklinGetSex(middle);
        // no patronymic, or one that tells nothing: the first name decides
        if (sex != 0 && sex != 1)
            sex = tv::SexByFirstName(in.FirstName);
        // Only a sex of 0 gives the female form; 1 and an undetermined -1 both give 255, the male
        // form. Case 5 is requested.
        c.payerShortTP = tv::DeklinGetFIOFS(c.payerShortTP, sex == 0 ? 0 : 255, 5);
    }
    return c;
}

TVariables TframeCalc_DailyFine::ReportVariables()
{
    // Throws for invalid inputs; the caller gets the exception.
    const TDailyFineInputs in = Inputs();
    const TDailyFineInput calc = ValidatedInput(in);
    return DocumentVariables(in, calc, CalculateFine(calc), DocumentContext(in));
}

void TframeCalc_DailyFine::ShowError(const QString &text)
{
    tv::MessageBox(QMessageBox::Critical, kCaption, text, QMessageBox::Ok, this);
}

void TframeCalc_DailyFine::RunCalc()
{
    // One Run at a time: a Run waiting for courts blocks another.
    if (RunWaiting())
        return;
    // With no template, BuildDocument is called with no filler, and it reports the missing file.
    if (!QFileInfo(tv::TemplatePath(kTemplate)).isFile()) {
        BuildDocument(kTemplate, {}); // says that the template is missing
        return;
    }
    // read once, refused before anything changes
    const TDailyFineInputs in = Inputs();
    TDailyFineInput calc;
    TDailyFineResult result;
    TDocumentContext context;
    try {
        calc = ValidatedInput(in);
        result = CalculateFine(calc);
        context = DocumentContext(in);
    } catch (const tv::EDeklinError &e) {
        ShowError(e.Message());
        return;
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
        return;
    }
    // Lets the court answer and FinishRun tell whether the inputs changed after this read.
    const quint64 generation = InputsGeneration();
    const TCourtClaim claim{result.Fine, calc.LawStatus};
    // an arbitration court's claim: no court is looked up, the page says why
    const bool lookUp = CourtLookupAsked(claim.lawStatus);
    FCourts->SetNote(lookUp ? QString() : QString::fromUtf8(kCourtsLegalEntity));
    // the court depends on the penalty: the court itself or its higher court
    const bool asked = lookUp && FCourts->Book().AddressesChanged() &&
                       AskCourts(
                           [this, in, calc, result, context, generation,
                            claim](const QList<TCourtResult> &results, const std::array<QString, 3> &addresses) {
                               EndRunWait();
                               // The courts are shown either way; if the inputs changed, the book
                               // is told to ask again next time.
                               const bool current = InputsGeneration() == generation;
                               CourtsShown(FCourts->ShowAnswer(results, addresses, claim));
                               // the penalty changed meanwhile: its court is looked up again next time
                               if (!current)
                                   FCourts->Book().SetAddressesChanged(true);
                               // When current, the generation is read again, since CourtsShown may
                               // have called InputsChanged.
                               FinishRun(in, calc, result, context, current ? InputsGeneration() : generation);
                           },
                           [this](const QString &why) {
                               // A failed look-up ends the wait with no document, and the courts
                               // page says why.
                               EndRunWait();
                               FCourts->ShowFailure(why);
                           });
    // The wait's cancel only cancels the court look-up; no document follows then.
    if (asked)
        BeginRunWait(QStringLiteral("Поиск судов по адресам…"), [this] { FCourts->Book().CancelLookup(); });
    else
        FinishRun(in, calc, result, context, generation);
}

void TframeCalc_DailyFine::FinishRun(TDailyFineInputs in, const TDailyFineInput &calc, const TDailyFineResult &result,
                                     const TDocumentContext &context, quint64 generation)
{
    // the courts of the look-up name the level of the penalty this document claims, offline too
    const TCourtClaim claim{result.Fine, calc.LawStatus};
    // The courts follow this claim only if the inputs are still those the Run read; the generation
    // is read again after CourtsShown.
    if (InputsGeneration() == generation) {
        CourtsShown(FCourts->Follow(claim));
        generation = InputsGeneration();
    }
    // in is taken by value, so Store here works on this call's own copy.
    FCourts->Book().Store(in);
    const TVariables vars = DocumentVariables(in, calc, result, context);
    const QList<TDocumentTable> tables = DocumentTables(in, calc, result, context);
    // The filler puts the variables and tables into the report; the generation goes to
    // BuildDocument along with it.
    const bool built = BuildDocument(
        kTemplate,
        [&](tv::richtext::TRtfReport &report) {
            for (const auto &[name, value] : vars)
                report.setVariable(name, value);
            for (const TDocumentTable &t : tables) {
                // One dataset per table, with its name, fields and rows.
                tv::richtext::TReportDataset dataset{t.name, t.fields, {}};
                for (const QStringList &row : t.rows)
                    dataset.addRow(row);
                report.addDataset(dataset);
            }
        },
        generation);
    if (built) {
        // The document is saved with the calculation, so building it counts as a change.
        MarkModified(); // the document is stored with the calculation
        QStringList notes;
        // The missing-parties note and the courts note share the label, one per line; empty ones
        // are left out.
        for (const QString &note : {MissingPartiesNote(in, context), FCourts->Book().DocumentNote(claim)})
            if (!note.isEmpty())
                notes << note;
        ShowDocumentNote(notes.join(QLatin1Char('\n')));
    }
}

// Registers the frame class with the frame registry.
TV_REGISTER_FRAME(TframeCalc_DailyFine)

} // namespace tv::dailyfine
