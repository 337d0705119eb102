/*
 * Runs the window of the housing penalty calculation: a fast mode with one debt and its date, and
 * a premises mode in which each premise has its own tab of accrual and payment rows beside an
 * all-premises tab holding all of them merged. While the all-premises tab is current, rows are
 * edited in the merged table; SynchronizeAllDataBlocks(true) splits them back into the pages and
 * SynchronizeAllDataBlocks(false) merges the pages into the table, and tab switches, runs and
 * saves go through it. FSwitching and FLoadingParams silence the tab and change handlers while the
 * code itself moves tabs or fills fields. Runs and statement imports go to a background task, and
 * their answers are checked against the inputs' generation and the run count before they change
 * the window.
 */
#include "frames/hcpenalties/APPFrameCalc_HCPenalties.h"

#include "frames/hcpenalties/HCPenaltiesFile.h"
#include "frames/hcpenalties/HCStatement.h"
#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "frames/hcpenalties/WrapComboBox.h"
#include "shell/TDocumentView.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "shell/TWrapButton.h"
#include "shell/WaitInfo.h"
#include "shell/BackgroundTask.h"
#include "services/Texts.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAction>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv::hcpenalties {

namespace {

// Also the settings key under which the folder of the last import is remembered.
const QString kSection = QStringLiteral("frameCalc_HCPenalties");
const QString kAllCaption = QStringLiteral("Все помещения");
// The wait notice is worth showing only for large tables.
constexpr int kWaitNoticeRows = 500;

TFrameSetup HCSetup()
{
    // Every kind of command is handled by the frame and enabled at the start.
    TFrameSetup s;
    s.kind = TframeCalc_HCPenalties::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_HCPenalties::SavesFiles;
    s.storesDocument = true;
    s.titleFormat = QStringLiteral("  Расчет пеней ЖКХ%s");
    s.saveFileName = QStringLiteral("Расчет пеней ЖКХ");
    s.handlers = {AllCalcProcTypes.begin(), AllCalcProcTypes.end()};
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = true;
    return s;
}

// Makes a tab current without the tab rules (they were applied): the switch handler
// is off meanwhile.
void ShowTabQuietly(QTabWidget *tabs, bool &switching, int index)
{
    // The rollback restores the flag's previous value when the guard ends, so a call made while
    // the flag is already set leaves it set.
    const QScopedValueRollback<bool> guard(switching, true);
    tabs->setCurrentIndex(index);
}

} // namespace

TframeCalc_HCPenalties::TframeCalc_HCPenalties(QWidget *parent) : TCalcFrameBase(HCSetup(), parent)
{
    BuildLayout();
    // Filled from the defaults of today before any signal handler could report a change.
    ShowInputs(THCPenaltiesInputs::Defaults(QDate::currentDate()));
    // the check may answer after the frame opened: the network commands follow it at once
    connect(InternetState(), &TInternetState::changed, this, [this] { CheckActions(); });
    // The fast tab first, with Run enabled from the start.
    pcCalcMode->setCurrentIndex(0);
    SetCalcActionEnabled(cptRun, true);
}

TframeCalc_HCPenalties::~TframeCalc_HCPenalties()
{
    // pages going away must not call back into a frame being destroyed
    FSwitching = true;
    // FSwitching stops OnDataTabChanged and FLoadingParams stops ParamChanged and the page
    // callbacks while the tabs are torn down.
    FLoadingParams = true;
    for (TframeHCPenaltiesItem *p : Pages())
        p->SetOnChange({});
    if (pcData)
        disconnect(pcData, nullptr, this, nullptr);
}

// ---- Layout ------------------------------------------------------------------------

namespace {
QComboBox *MakeList(QWidget *parent, const char *name, const QStringList &items)
{
    // long items wrap rather than being cut at the page's width
    auto *c = new TWrapComboBox(parent);
    // The object name lets each control be found by name.
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(30);
    return c;
}
QCheckBox *MakeBox(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new tv::TWrapCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
TDateField *MakeDate(QWidget *parent, const char *name)
{
    // Only the object name differs between the date fields.
    auto *d = new TDateField(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}
QLineEdit *MakeNumber(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Numbers are right-aligned and held to a fixed width, whichever field they go in.
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(160);
    return e;
}
} // namespace

void TframeCalc_HCPenalties::BuildLayout()
{
    // The client area holds a splitter with the input tabs on the left and the document on the
    // right.
    auto *clientLay = new QHBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea());
    clientLay->addWidget(splitter);

    cxPageControl1 = new QTabWidget(splitter);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    // ---- Accruals and payments ----
    auto *tsTables = new QWidget(cxPageControl1);
    tsTables->setObjectName(QStringLiteral("tsTables"));
    cxPageControl1->addTab(tsTables, QStringLiteral("Начисления и платежи *"));
    auto *tablesLay = new QVBoxLayout(tsTables);
    pcCalcMode = new QTabWidget(tsTables);
    pcCalcMode->setObjectName(QStringLiteral("pcCalcMode"));
    tablesLay->addWidget(pcCalcMode);

    tsh_fast = new QWidget(pcCalcMode);
    tsh_fast->setObjectName(QStringLiteral("tsh_fast"));
    pcCalcMode->addTab(tsh_fast, QStringLiteral("Быстрый расчет"));
    {
        auto *form = new QFormLayout(tsh_fast);
        dted_fast_from = MakeDate(tsh_fast, "dted_fast_from");
        ed_fast_debt_sum = MakeNumber(tsh_fast, "ed_fast_debt_sum");
        form->addRow(QStringLiteral("Дата возникновения долга"), dted_fast_from);
        form->addRow(QStringLiteral("Сумма долга"), ed_fast_debt_sum);
    }

    tsh_spaces = new QWidget(pcCalcMode);
    tsh_spaces->setObjectName(QStringLiteral("tsh_spaces"));
    pcCalcMode->addTab(tsh_spaces, QStringLiteral("По помещениям"));
    auto *spacesLay = new QVBoxLayout(tsh_spaces);
    spacesLay->setContentsMargins(0, 0, 0, 0);
    pcData = new QTabWidget(tsh_spaces);
    pcData->setObjectName(QStringLiteral("pcData"));
    // one close button, on the active premise tab: a button on every tab makes each new
    // tab lay out all the others, and thousands of premises would take minutes to show
    pcData->setTabsClosable(false);
    // Fixed tab order: tab 0 is the all-premises tab, then the premises, then "+", and the index
    // arithmetic depends on it.
    pcData->setMovable(false);
    spacesLay->addWidget(pcData);
    tsDataMain = new QWidget(pcData);
    tsDataMain->setObjectName(QStringLiteral("tsDataMain"));
    auto *mainLay = new QVBoxLayout(tsDataMain);
    FAll = new THCRowsPanel(THCRowsModel::AllPremises,
                            QStringLiteral("Помещения не созданы или не содержат данных для расчета"), tsDataMain);
    mainLay->addWidget(FAll);
    pcData->addTab(tsDataMain, kAllCaption);
    tsNew = new QWidget(pcData);
    tsNew->setObjectName(QStringLiteral("tsNew"));
    pcData->addTab(tsNew, QStringLiteral("+"));
    // A single close button that PlaceCloseButton moves onto whichever premise tab is current.
    FCloseTab = new QToolButton(pcData->tabBar());
    FCloseTab->setObjectName(QStringLiteral("btnClosePremise"));
    FCloseTab->setAutoRaise(true);
    FCloseTab->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    FCloseTab->setToolTip(QStringLiteral("Закрыть вкладку"));
    FCloseTab->setFixedSize(16, 16);
    FCloseTab->hide();
    connect(FCloseTab, &QToolButton::clicked, this, [this] {
        const int index = pcData->currentIndex();
        // the click is done before the tab and its button go
        QMetaObject::invokeMethod(
            this, [this, index] { ClosePremiseTab(index); }, Qt::QueuedConnection);
    });
    // The filter closes a premise tab on a middle click.
    pcData->tabBar()->installEventFilter(this);

    // ---- Parameters ----
    auto *scroll = new QScrollArea(cxPageControl1);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget gives it to the scroll area.
    auto *tsMain = new QWidget;
    tsMain->setObjectName(QStringLiteral("tsMain"));
    scroll->setWidget(tsMain);
    cxPageControl1->addTab(scroll, QStringLiteral("Параметры"));
    {
        auto *lay = new QVBoxLayout(tsMain);
        // Each caption wraps, so a long one never widens the page.
        auto label = [&](const QString &text) {
            auto *l = new QLabel(text, tsMain);
            l->setWordWrap(true);
            lay->addWidget(l);
        };
        label(QStringLiteral("Тип расчета"));
        ed_type = MakeList(tsMain, "ed_type", TypeItems());
        lay->addWidget(ed_type);
        ed_correct_debt_dates = MakeBox(tsMain, "ed_correct_debt_dates",
                                        QStringLiteral("Автоматически корректировать дату начала просрочки с учетом "
                                                       "выходных и праздничных дней"));
        lay->addWidget(ed_correct_debt_dates);
        label(QStringLiteral("Как применять процентную ставку"));
        ed_rate = MakeList(tsMain, "ed_rate", RateItems());
        lay->addWidget(ed_rate);
        ed_exact_date = MakeDate(tsMain, "ed_exact_date");
        ed_custom_rate = MakeNumber(tsMain, "ed_custom_rate");
        lay->addWidget(ed_exact_date, 0, Qt::AlignLeft);
        lay->addWidget(ed_custom_rate);
        label(QStringLiteral("Метод расчета"));
        ed_method = MakeList(tsMain, "ed_method", MethodItems());
        lay->addWidget(ed_method);
        label(QStringLiteral("Конечная дата *"));
        ed_stop = MakeDate(tsMain, "ed_stop");
        lay->addWidget(ed_stop, 0, Qt::AlignLeft);
        ed_zero_penalty = MakeBox(tsMain, "ed_zero_penalty", QStringLiteral(" Не учитывать пени в указанный период"));
        lay->addWidget(ed_zero_penalty);
        ed_zero_start = MakeDate(tsMain, "ed_zero_start");
        ed_zero_stop = MakeDate(tsMain, "ed_zero_stop");
        // side by side where there is room, one under the other in a narrow window
        auto *zero = new TWrapRow({ed_zero_start, ed_zero_stop}, tsMain);
        zero->setObjectName(QStringLiteral("rowZeroPeriod"));
        lay->addWidget(zero);
        label(QStringLiteral("Срок исковой давности"));
        ed_statute_of_limit = MakeDate(tsMain, "ed_statute_of_limit");
        lay->addWidget(ed_statute_of_limit, 0, Qt::AlignLeft);
        ed_special_rate =
            MakeBox(tsMain, "ed_special_rate",
                    QStringLiteral("Применять ставку на 27 февраля 2022 года (9,5%) с 28 февраля 2022 года "
                                   "по 1 января 2023 года )"));
        lay->addWidget(ed_special_rate);
        Button1 = new QPushButton(QStringLiteral("Импорт из TARV"), tsMain);
        Button1->setObjectName(QStringLiteral("Button1"));
        auto *buttonRow = new QHBoxLayout;
        buttonRow->addWidget(Button1);
        buttonRow->addStretch(1);
        // The stretch after the button row keeps the controls at the top of a tall page.
        lay->addLayout(buttonRow);
        lay->addStretch(1);
        label(QStringLiteral("* - обязательно к заполнению"));
    }

    splitter->addWidget(cxPageControl1);
    splitter->addWidget(DocumentView());
    // the document gets the room of an A4 text column
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    // The first sizes before the stretch factors share out any change of width.
    splitter->setSizes({620, 880});

    // ---- Events ----
    connect(pcCalcMode, &QTabWidget::currentChanged, this, [this] { CheckActions(); });
    connect(dted_fast_from, &TDateField::changed, this, &TframeCalc_HCPenalties::ParamChanged);
    connect(ed_fast_debt_sum, &QLineEdit::textChanged, this, &TframeCalc_HCPenalties::ParamChanged);
    // Qt calls both handlers in the order they are connected: the tab rules first, then the close
    // button placement.
    connect(pcData, &QTabWidget::currentChanged, this, &TframeCalc_HCPenalties::OnDataTabChanged);
    connect(pcData, &QTabWidget::currentChanged, this, &TframeCalc_HCPenalties::PlaceCloseButton);
    for (QComboBox *c : {ed_type, ed_method})
        connect(c, &QComboBox::currentIndexChanged, this, &TframeCalc_HCPenalties::ParamChanged);
    // The rate list goes through RateChanged, which shows the field the choice needs and then
    // calls ParamChanged.
    connect(ed_rate, &QComboBox::currentIndexChanged, this, &TframeCalc_HCPenalties::RateChanged);
    for (QCheckBox *c : {ed_correct_debt_dates, ed_special_rate})
        connect(c, &QCheckBox::toggled, this, &TframeCalc_HCPenalties::ParamChanged);
    // The period fields can be edited only while the box is ticked; the toggle is itself a change
    // of inputs.
    connect(ed_zero_penalty, &QCheckBox::toggled, this, [this](bool on) {
        ed_zero_start->setEnabled(on);
        ed_zero_stop->setEnabled(on);
        ParamChanged();
    });
    for (TDateField *d : {ed_exact_date, ed_stop, ed_zero_start, ed_zero_stop, ed_statute_of_limit})
        connect(d, &TDateField::changed, this, &TframeCalc_HCPenalties::ParamChanged);
    connect(ed_custom_rate, &QLineEdit::textChanged, this, &TframeCalc_HCPenalties::ParamChanged);
    // text that is not a number is shown as such, never taken as 0
    for (const auto &[e, field] :
         {std::pair{ed_custom_rate, CustomRateField()}, std::pair{ed_fast_debt_sum, FastSumField()}})
        connect(e, &QLineEdit::textChanged, e, [e, field](const QString &text) {
            // A red background while the field's reader refuses the text, and an empty style sheet
            // back to the normal look; the lambda has the field as its context, so it goes when
            // the field goes.
            e->setStyleSheet(tv::ReadTypedFigure(text, field).ok()
                                 ? QString()
                                 : QStringLiteral("QLineEdit { background: #FFD8D8; }"));
        });
    connect(Button1, &QPushButton::clicked, this, &TframeCalc_HCPenalties::Button1Click);

    connect(FAll->actAddRec, &QAction::triggered, this, [this] { actAddRecExecute(); });
    connect(FAll->actDelRec, &QAction::triggered, this, [this] { actDelRecExecute(); });
    connect(FAll->actClear, &QAction::triggered, this, [this] { actClearExecute(); });
    connect(FAll->actImport, &QAction::triggered, this, [this] { actImportExecute(); });
    connect(FAll, &THCRowsPanel::filesDropped, this, &TframeCalc_HCPenalties::ImportFilesOnAll);
    // The activated row is found again by its guid; a guid the table no longer holds is ignored.
    connect(FAll, &THCRowsPanel::rowActivated, this, [this](const QString &guid) {
        const int at = FAll->model()->IndexOf(guid);
        if (at < 0)
            return;
        // A copy is edited, so a cancelled dialog or a refused post leaves the table as it was.
        TMergedRow m = FAll->model()->Rows()[at];
        if (!HCDialogs().editRow(this, m.row, QStringLiteral("Изменить запись")))
            return;
        const QString why = PostAll(m);
        if (!why.isEmpty())
            ShowError(why);
    });
}

// ---- Parameters --------------------------------------------------------------------

TCalcParamsData TframeCalc_HCPenalties::CurrentParams() const
{
    TCalcParamsData p;
    p.type = ed_type->currentIndex();
    p.correctDebtDates = ed_correct_debt_dates->isChecked();
    p.rate = ed_rate->currentIndex();
    p.exactDate = ed_exact_date->date();
    // A custom rate the field refuses is taken as zero here; Inputs also keeps the text as typed.
    p.customRate = tv::ReadTypedFigure(ed_custom_rate->text(), CustomRateField()).value.value_or(Money());
    p.method = ed_method->currentIndex();
    p.stop = ed_stop->date();
    p.zeroPenalty = ed_zero_penalty->isChecked();
    p.zeroStart = ed_zero_start->date();
    p.zeroStop = ed_zero_stop->date();
    p.statuteOfLimit = ed_statute_of_limit->date();
    p.specialRate = ed_special_rate->isChecked();
    return p;
}

void TframeCalc_HCPenalties::SetParams(const TCalcParamsData &p)
{
    // Setting the controls emits their change signals; SetParams ends with RateChanged, which
    // reports a change once more.
    ed_type->setCurrentIndex(p.type);
    ed_correct_debt_dates->setChecked(p.correctDebtDates);
    ed_rate->setCurrentIndex(p.rate);
    ed_exact_date->setDate(p.exactDate);
    ed_custom_rate->setText(tv::MoneyEditText(p.customRate));
    ed_method->setCurrentIndex(p.method);
    ed_stop->setDate(p.stop);
    ed_zero_penalty->setChecked(p.zeroPenalty);
    // Set directly: toggled fires only when the check state really changes, so a state already
    // equal to p.zeroPenalty would leave the dates as they were.
    ed_zero_start->setEnabled(p.zeroPenalty);
    ed_zero_stop->setEnabled(p.zeroPenalty);
    ed_zero_start->setDate(p.zeroStart);
    ed_zero_stop->setDate(p.zeroStop);
    ed_statute_of_limit->setDate(p.statuteOfLimit);
    ed_special_rate->setChecked(p.specialRate);
    // Last, once every field holds its value, so the visible rate field and the change it reports
    // match the whole set.
    RateChanged();
}

void TframeCalc_HCPenalties::ParamChanged()
{
    // While fields are being filled from a file or the defaults, no change is reported and the
    // commands are not rechecked one field at a time.
    if (FLoadingParams)
        return;
    CheckActions();
    InputsChanged();
}

THCPenaltiesInputs TframeCalc_HCPenalties::Inputs() const
{
    THCPenaltiesInputs in;
    // Tab 0 of the mode tabs is the fast calculation, any other is by premises.
    in.mode = pcCalcMode->currentIndex() == 0 ? THCMode::Fast : THCMode::Premises;
    in.fastFrom = dted_fast_from->date();
    in.fastSum = ed_fast_debt_sum->text();
    in.params = CurrentParams();
    // The custom rate goes as typed as well as its parsed value in params, so a text the field
    // refuses is not lost as a zero.
    in.customRate = ed_custom_rate->text();
    in.premises = Premises();
    return in;
}

void TframeCalc_HCPenalties::ShowInputs(const THCPenaltiesInputs &in)
{
    {
        // No change is reported while the inputs are shown; the change from RateChanged below
        // comes after the guard.
        const QScopedValueRollback<bool> quiet(FLoadingParams, true);
        SetParams(in.params);
        ed_custom_rate->setText(in.customRate);
        dted_fast_from->setDate(in.fastFrom);
        ed_fast_debt_sum->setText(in.fastSum);
        // The old premise tabs go first, so the new premises start after tab 0 and before "+".
        RemovePremisePages();
        // rows go to the pages first and then into the all-premises table at once, and
        // the tabs are laid out once when shown: linear in the premises however many
        const bool shown = pcData->isVisible();
        if (shown && !in.premises.isEmpty())
            pcData->hide();
        // the tab bar lays out its visible tabs on every insert: the new tabs stay
        // hidden until all are in
        QTabBar *bar = pcData->tabBar();
        // Counts the pages added, so the posted events are delivered every 64 pages.
        int added = 0;
        for (const TPremise &p : in.premises) {
            TframeHCPenaltiesItem *page = AddPremisePage(p.name, p.address);
            page->SetGUID(p.guid);
            page->SetRows(p.rows);
            // The tab just inserted sits right before "+".
            bar->setTabVisible(PlusIndex() - 1, false);
            // new widgets post events that Qt compares with every pending one: delivered
            // now and then, they stay few. Only the polish and layout requests they post:
            // no answer of other work runs here.
            if (++added % 64 == 0)
                for (QEvent::Type type : {QEvent::PolishRequest, QEvent::ChildPolished, QEvent::LayoutRequest})
                    QCoreApplication::sendPostedEvents(nullptr, type);
        }
        // Only the premise tabs are shown again; tab 0 and "+" were never hidden.
        for (int i = 1; i < PlusIndex(); ++i)
            bar->setTabVisible(i, true);
        if (shown)
            pcData->show();
        // The loaded pages are merged into the all-premises table, which RemovePremisePages has
        // made current.
        SynchronizeAllDataBlocks(false);
        pcCalcMode->setCurrentIndex(in.mode == THCMode::Fast ? 0 : 1);
    }
    // Outside the guard, so the ParamChanged it ends with is not skipped.
    RateChanged();
    // The row count behind Run now comes from the merged table.
    CheckActions();
}

void TframeCalc_HCPenalties::PlaceCloseButton()
{
    QTabBar *bar = pcData->tabBar();
    const int index = pcData->currentIndex();
    const bool wanted = IsPremiseTab(index);
    // Already on the current premise tab: nothing moves.
    if (wanted && bar->tabButton(index, QTabBar::RightSide) == FCloseTab)
        return;
    // the tab that has it now (tabs inserted before it moved it along)
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabButton(i, QTabBar::RightSide) == FCloseTab) {
            bar->setTabButton(i, QTabBar::RightSide, nullptr);
            break;
        }
    // Hidden while tab 0 or "+" is current.
    FCloseTab->hide();
    if (wanted) {
        bar->setTabButton(index, QTabBar::RightSide, FCloseTab);
        FCloseTab->show();
    }
}

void TframeCalc_HCPenalties::RemovePremisePages()
{
    // Neither the index change nor the removals run the tab rules.
    const QScopedValueRollback<bool> guard(FSwitching, true);
    // Tab 0 made current first, so removing premise tabs never makes one of them current on the
    // way.
    pcData->setCurrentIndex(0);
    PlaceCloseButton();
    const QList<TframeHCPenaltiesItem *> pages = Pages();
    // hidden meanwhile, so that the tab bar is laid out once and not after each tab
    const bool shown = pcData->isVisible();
    if (shown && !pages.isEmpty())
        pcData->hide();
    // from the last, so that no tab moves while the others go
    for (qsizetype i = pages.size() - 1; i >= 0; --i) {
        // Cut off first, so a page being deleted does not report a change.
        pages[i]->SetOnChange({});
        // Page i sits at tab i + 1, since tab 0 is the all-premises tab.
        pcData->removeTab(int(i) + 1);
        delete pages[i];
    }
    if (shown)
        pcData->show();
    pcData->setCurrentIndex(0);
    // The all-premises tab is the active data tab again.
    FCurrentData = 0;
}

void TframeCalc_HCPenalties::RateChanged()
{
    // Only the field the chosen way of applying the rate needs is shown.
    ed_custom_rate->setVisible(ed_rate->currentIndex() == kRateCustom);
    ed_exact_date->setVisible(ed_rate->currentIndex() == kRateExactDate);
    // the rate choice is a stored input like the others
    ParamChanged();
}

void TframeCalc_HCPenalties::ResetParams()
{
    // The defaults of today, with change reports on, then the document cleared.
    SetParams(TCalcParamsData::Defaults(QDate::currentDate()));
    DocumentView()->clearDocument();
    // back to the all-premises tab whatever the premises are named
    if (FCurrentData != 0)
        SynchronizeAllDataBlocks(false);
    // Removed after the sync, so the rows on the pages have been merged before the pages go.
    RemovePremisePages();
    CheckActions();
}

// ---- Premises ----------------------------------------------------------------------

int TframeCalc_HCPenalties::PlusIndex() const
{
    // "+" is always the last tab (a search would make every look-up linear)
    return pcData->count() - 1;
}

bool TframeCalc_HCPenalties::IsPremiseTab(int index) const
{
    // Tab 0 and "+" are not premises: with three premises there are five tabs, "+" is tab 4 and
    // the premises are tabs 1 to 3.
    return index > 0 && index < PlusIndex();
}

TframeHCPenaltiesItem *TframeCalc_HCPenalties::PageAt(int index) const
{
    // qobject_cast gives nullptr for a widget of another type, so the callers skip it.
    return IsPremiseTab(index) ? qobject_cast<TframeHCPenaltiesItem *>(pcData->widget(index)) : nullptr;
}

QList<TframeHCPenaltiesItem *> TframeCalc_HCPenalties::Pages() const
{
    QList<TframeHCPenaltiesItem *> pages;
    // The premise pages in tab order.
    for (int i = 1; i < PlusIndex(); ++i)
        if (auto *p = PageAt(i))
            pages.push_back(p);
    return pages;
}

QList<TPremise> TframeCalc_HCPenalties::Premises() const
{
    QList<TPremise> premises;
    // Each page gives its premise as it now holds it.
    for (TframeHCPenaltiesItem *p : Pages())
        premises.push_back(p->Premise());
    return premises;
}

TframeHCPenaltiesItem *TframeCalc_HCPenalties::AddPremisePage(const QString &name, const QString &address)
{
    // insertTab can move the current index and emit currentChanged; the flag keeps that from
    // running the tab rules.
    const QScopedValueRollback<bool> guard(FSwitching, true);
    // named before it joins the tabs: the caption comes with the tab
    auto *page = new TframeHCPenaltiesItem;
    page->ed_object->setText(name);
    page->ed_obj_address->setText(address);
    // Inserted before "+", so "+" stays the last tab.
    pcData->insertTab(PlusIndex(), page, name);
    // Later edits on the page report a change only when inputs are not being loaded.
    page->SetOnChange([this] {
        if (!FLoadingParams)
            InputsChanged();
    });
    if (!FLoadingParams)
        InputsChanged();
    return page;
}

void TframeCalc_HCPenalties::OnDataTabChanged(int index)
{
    // A change made by the code itself runs no rules.
    if (FSwitching)
        return;
    // A refused tab change goes back to the data tab that was active, without the rules.
    if (!SelectDataTab(index))
        ShowTabQuietly(pcData, FSwitching, FCurrentData);
}

bool TframeCalc_HCPenalties::SelectDataTab(int index)
{
    const int old = FCurrentData;
    // An index out of range is refused, and the caller goes back to the active tab.
    if (index < 0 || index >= pcData->count())
        return false;
    // Collected before any new tab, so a new premise's name differs from every existing caption.
    QStringList captions; // of the premise tabs
    for (int i = 1; i < PlusIndex(); ++i)
        captions << pcData->tabText(i);
    if (index == PlusIndex()) {
        // NewPremiseProblem is given the premises there are now, before the new one.
        const QString problem = NewPremiseProblem(Pages().size());
        if (!problem.isEmpty()) {
            ShowError(problem);
            return false;
        }
        // "+" is never shown: it makes a new premise, which becomes the active tab
        index = pcData->indexOf(AddPremisePage(tv::hcpenalties::NewPremiseName(captions), QString()));
        // Leaving the merged table splits its rows into the pages, the new one included.
        if (old == 0)
            SynchronizeAllDataBlocks(true);
    } else if (index == old) {
        // The same tab again: it is only shown again, with no sync.
        ShowTabQuietly(pcData, FSwitching, index);
        return true;
    } else {
        // the tab being left must not share its caption with another premise
        const QString caption = pcData->tabText(old);
        // A premise tab's caption is counted once as its own, so a second copy is a duplicate; tab
        // 0's caption must match no premise. E.g. two premises both named "K1", leaving one of
        // them, give a count of 2 against 1: the switch is refused.
        if (captions.count(caption) > (IsPremiseTab(old) ? 1 : 0)) {
            MessageBox(QMessageBox::Warning, QStringLiteral("Предупреждение"), DuplicatePremiseText(caption),
                       QMessageBox::Ok, this);
            return false;
        }
        // Only a switch into or out of the merged table syncs: entering it merges, leaving it
        // splits; between two premise tabs nothing moves.
        if (index == 0 || old == 0)
            SynchronizeAllDataBlocks(index != 0);
    }
    ShowTabQuietly(pcData, FSwitching, index);
    // Set after the tab is shown, so FCurrentData always names the shown data tab.
    FCurrentData = index;
    CheckActions();
    return true;
}

void TframeCalc_HCPenalties::ClosePremiseTab(int index)
{
    // The index may come from a queued click after the tabs changed; tab 0, "+" and an index out
    // of range give no page and close nothing.
    TframeHCPenaltiesItem *page = PageAt(index);
    if (!page)
        return;
    if (MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"),
                   QStringLiteral("Закрыть вкладку и удалить все ее данные для расчета?"),
                   QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // The left neighbour becomes active, which is tab 0 for the first premise.
    const int left = index - 1;
    if (FCurrentData != left) {
        // the premise still exists while its neighbour becomes active
        if (left == 0 || FCurrentData == 0)
            SynchronizeAllDataBlocks(left != 0);
        ShowTabQuietly(pcData, FSwitching, left);
        FCurrentData = left;
    }
    // Reported before the page is gone.
    InputsChanged();
    {
        const QScopedValueRollback<bool> guard(FSwitching, true);
        // The deleted page must not report a change.
        page->SetOnChange({});
        if (pcData->tabBar()->tabButton(pcData->indexOf(page), QTabBar::RightSide) == FCloseTab) {
            // the button stays with the frame when its tab goes
            pcData->tabBar()->setTabButton(pcData->indexOf(page), QTabBar::RightSide, nullptr);
            FCloseTab->hide();
        }
        pcData->removeTab(pcData->indexOf(page));
        delete page;
        // Read back from the tab widget after the removal.
        FCurrentData = pcData->currentIndex();
    }
    PlaceCloseButton();
    // The commands follow the data tab now active.
    CheckActions();
}

void TframeCalc_HCPenalties::SynchronizeAllDataBlocks(bool ADirection)
{
    int rows = int(FAll->model()->Rows().size());
    for (TframeHCPenaltiesItem *p : Pages())
        rows += int(p->Rows().size());
    // The notice depends on all the rows, wherever they are now.
    const bool notice = rows > kWaitNoticeRows;
    if (notice)
        ShowWaitInfo(QStringLiteral("Синхронизация данных для расчетов помещений ... "));
    const QList<TframeHCPenaltiesItem *> pages = Pages();
    if (!ADirection) {
        // The merged table gets the merge of the pages' rows, and each page is marked as
        // synchronized with it.
        FAll->model()->SetRows(MergePremises(Premises()));
        for (TframeHCPenaltiesItem *p : pages)
            p->SetSynchronized(true);
    } else {
        QList<TPremise> premises = Premises();
        // SplitIntoPremises fills the rows of premises, in the order of the pages, and returns
        // what the merged table keeps.
        const QList<TMergedRow> kept = SplitIntoPremises(FAll->model()->Rows(), premises);
        for (int i = 0; i < pages.size(); ++i)
            pages[i]->SetRows(premises[i].rows);
        FAll->model()->SetRows(kept);
    }
    if (notice)
        HideWaitInfo();
}

void TframeCalc_HCPenalties::CheckActions()
{
    // Import depends on the network only, on every page.
    FAll->actImport->setEnabled(!NoInternet());
    for (TframeHCPenaltiesItem *p : Pages())
        p->panel->actImport->setEnabled(!NoInternet());
    qsizetype rows = 0;
    // Only the rows of the active data tab count for Run.
    if (FCurrentData == 0)
        rows = FAll->model()->Rows().size();
    else if (TframeHCPenaltiesItem *p = PageAt(FCurrentData))
        rows = p->Rows().size();
    SetCalcActionEnabled(cptRun, RunEnabled(pcCalcMode->currentIndex() == 0 ? THCMode::Fast : THCMode::Premises,
                                            !NoInternet(), ed_stop->date(), rows));
}

bool TframeCalc_HCPenalties::eventFilter(QObject *watched, QEvent *event)
{
    // A middle click on a premise tab closes it; a middle click anywhere on the tab bar is
    // consumed.
    if (watched == pcData->tabBar() && event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::MiddleButton) {
            const int index = pcData->tabBar()->tabAt(e->position().toPoint());
            if (IsPremiseTab(index))
                ClosePremiseTab(index);
            return true;
        }
    }
    return TCalcFrameBase::eventFilter(watched, event);
}

// ---- The all-premises table --------------------------------------------------------

namespace {
const QString kNoPremise = QStringLiteral("Добавьте хотя бы одно помещение для расчета и повторите попытку.");
}

QString TframeCalc_HCPenalties::PostAll(const TMergedRow &posted)
{
    // The post is made on a copy; the table changes only when PostRow accepts the row.
    QList<TMergedRow> rows = FAll->model()->Rows();
    const QString why = PostRow(rows, posted);
    if (!why.isEmpty())
        return why;
    FAll->model()->SetRows(rows);
    CheckActions();
    InputsChanged();
    return QString();
}

// Asks which premise the rows are for; -1 when there is none (the user is told) or the
// user cancels.
int TframeCalc_HCPenalties::ChoosePremise(const QList<TframeHCPenaltiesItem *> &pages)
{
    if (pages.isEmpty()) {
        MessageBox(QMessageBox::Information, QStringLiteral("Уведомление"), kNoPremise, QMessageBox::Ok, this);
        return -1;
    }
    QStringList names;
    for (TframeHCPenaltiesItem *p : pages)
        names << p->ObjectName();
    const int chosen = HCDialogs().choosePremise(this, names);
    // An index past the list becomes -1; a negative answer is returned as it is, and every caller
    // tests for below zero.
    return chosen < pages.size() ? chosen : -1;
}

void TframeCalc_HCPenalties::actAddRecExecute()
{
    const QList<TframeHCPenaltiesItem *> pages = Pages();
    const int chosen = ChoosePremise(pages);
    if (chosen < 0)
        return;
    TMergedRow m;
    // A new row has a new guid and "1/1" as its part, and belongs to the chosen premise.
    m.row.guid = NewGuid();
    m.row.part = QStringLiteral("1/1");
    m.premiseGuid = pages[chosen]->GUID();
    m.premiseName = pages[chosen]->ObjectName();
    if (!HCDialogs().editRow(this, m.row, QStringLiteral("Добавить запись")))
        return;
    const QString why = PostAll(m);
    if (!why.isEmpty())
        ShowError(why);
}

void TframeCalc_HCPenalties::actDelRecExecute()
{
    const QStringList guids = FAll->SelectedGuids();
    // Nothing is asked when no row is selected or the table is empty; the commands are rechecked
    // either way.
    if (!guids.isEmpty() && !FAll->model()->Rows().isEmpty()) {
        if (MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), DeleteRowsQuestion(guids.size()),
                       QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes) {
            QList<TMergedRow> rows = FAll->model()->Rows();
            // The rows are removed by guid, not by position.
            rows.removeIf([&](const TMergedRow &m) { return guids.contains(m.row.guid); });
            FAll->model()->SetRows(rows);
            InputsChanged();
        }
    }
    CheckActions();
}

void TframeCalc_HCPenalties::actClearExecute()
{
    if (MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), QStringLiteral("Очистить таблицу?"),
                   QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // Only the merged table is cleared; the premise pages stay.
    FAll->model()->SetRows({});
    InputsChanged();
    CheckActions();
}

QString TframeCalc_HCPenalties::SaveProblemWithRows(const QString &premiseGuid, const QList<TOperationRow> &rows) const
{
    // the premises as a save would write them: from the all-premises table while it is shown
    QList<TPremise> premises = Premises();
    // The split goes into the copy only; the pages are not touched.
    if (FCurrentData == 0)
        SplitIntoPremises(FAll->model()->Rows(), premises);
    // The premise's rows are replaced by the candidate rows, so the check sees the save as it
    // would be after the import.
    for (TPremise &p : premises)
        if (p.guid == premiseGuid)
            p.rows = rows;
    return PremisesSaveProblem(premises);
}

void TframeCalc_HCPenalties::ReadStatementThen(const QString &file, std::function<bool()> hasRows,
                                               std::function<QString(const QList<TOperationRow> &, bool)> apply)
{
    // Only one background job at a time: while one waits, nothing starts.
    if (RunWaiting())
        return;
    // A copy of the reader, so the background work needs nothing of the frame.
    const TStatementReader read = HCDialogs().readStatement;
    // settings are read here, on the window's thread; the work gets copies only
    const TParseService service = ParseServiceFromSettings();
    auto fail = [this](const QString &why) {
        MessageBox(QMessageBox::Warning, QStringLiteral("Импорт данных"), why, QMessageBox::Ok, this);
    };
    const auto cancel = RunInBackground<TParseReply>(
        this, [read, file, service] { return read(file, service); },
        [this, hasRows, apply, fail](TParseReply reply) {
            EndRunWait();
            QList<TOperationRow> rows;
            try {
                rows = StatementRows(reply);
            } catch (const THCError &e) {
                fail(e.Message());
                return;
            } catch (const std::exception &e) {
                fail(ExceptionText(e));
                return;
            }
            // With no rows yet there is nothing to ask, and the import replaces.
            bool replace = true;
            if (hasRows()) {
                // a statement imported twice by mistake must not double the accruals: Escape
                // (and «Отмена») leave the rows as they are
                switch (MessageBox(QMessageBox::Question, QStringLiteral("Запрос подтверждения"),
                                   ClearBeforeImportQuestion(),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this)) {
                case QMessageBox::Yes: break;
                case QMessageBox::No: replace = false; break;
                default: return;
                }
            }
            // apply checks and stores the rows; a refusal leaves the table as it was.
            if (const QString refused = apply(rows, replace); !refused.isEmpty()) {
                fail(QStringLiteral("Выписка не импортирована. ") + refused);
                return;
            }
            // The notice of the opening balance comes only after the rows are in.
            if (const QString notice = StartBalanceNotice(reply); !notice.isEmpty())
                MessageBox(QMessageBox::Information, QStringLiteral("Уведомление"), notice, QMessageBox::Ok, this);
        },
        [this, fail](const QString &why) {
            EndRunWait();
            fail(why);
        });
    // «Отмена»: nothing is imported
    BeginRunWait(QStringLiteral("Разбор файла «%1» сервисом разбора документов…").arg(QFileInfo(file).fileName()),
                 [cancel] { cancel->store(true); });
}

bool TframeCalc_HCPenalties::ParseDebtsFile(const QString &file, int premiseIndex)
{
    const QList<TframeHCPenaltiesItem *> pages = Pages();
    // Refused for an index out of range or while a job waits; false tells ImportFilesOnAll not to
    // remember the folder.
    if (premiseIndex < 0 || premiseIndex >= pages.size() || RunWaiting())
        return false;
    // The guid and name are captured, not the page, and the answer finds the rows by guid.
    const QString guid = pages[premiseIndex]->GUID();
    const QString name = pages[premiseIndex]->ObjectName();
    ReadStatementThen(
        file, [this, guid] { return HasRowsOf(FAll->model()->Rows(), guid); },
        [this, guid, name](const QList<TOperationRow> &imported, bool replace) {
            // The new rows are built in a copy; the premise's own rows are checked as a save would
            // write them before the table is replaced.
            const QList<TMergedRow> rows = WithStatementRows(FAll->model()->Rows(), guid, name, imported, replace);
            QList<TOperationRow> own;
            for (const TMergedRow &m : rows)
                if (m.premiseGuid == guid)
                    own.push_back(m.row);
            if (const QString why = SaveProblemWithRows(guid, own); !why.isEmpty())
                return why;
            FAll->model()->SetRows(rows);
            InputsChanged();
            CheckActions();
            return QString();
        });
    return true;
}

void TframeCalc_HCPenalties::actImportExecute()
{
    const QList<TframeHCPenaltiesItem *> pages = Pages();
    const int chosen = ChoosePremise(pages);
    if (chosen < 0)
        return;
    // The file picker remembers its folder under the section; an empty name means it was
    // cancelled.
    const QString file = PickStatementFile(this, kSection);
    if (!file.isEmpty())
        ParseDebtsFile(file, chosen);
    CheckActions();
}

void TframeCalc_HCPenalties::ImportFilesOnAll(const QStringList &files)
{
    if (files.isEmpty())
        return;
    const int chosen = ChoosePremise(Pages());
    if (chosen < 0)
        return;
    // Only the first dropped file is imported, and its folder is remembered only when the import
    // started.
    if (ParseDebtsFile(files.constFirst(), chosen))
        RememberImportFolder(kSection, files.constFirst());
    CheckActions();
}

// ---- Packages ----------------------------------------------------------------------

void TframeCalc_HCPenalties::Button1Click()
{
    // the user's folders, never the program's: the last folder imported from, else the calculations folder
    const QString last = LastImportFolder(kSection, QString());
    // The dialog opens in the last import folder, or in the calculations folder when none is
    // remembered.
    const QString file = HCDialogs().openFile(this, QStringLiteral("Открыть"), last.isEmpty() ? CalcFolder() : last,
                                              QStringLiteral("Файл параметров расчета Tarvento (*.tarv *.TARV)"));
    if (file.isEmpty())
        return;
    RememberImportFolder(kSection, file);
    ImportTARV(file);
}

void TframeCalc_HCPenalties::ImportTARV(const QString &AFilePath)
{
    auto fail = [this](const QString &why) {
        MessageBox(QMessageBox::Warning, QStringLiteral("Ошибка"), why, QMessageBox::Ok, this);
    };
    nlohmann::json data;
    try {
        // A package that cannot be read is reported and changes nothing.
        data = ReadTarvPackage(AFilePath);
    } catch (const THCError &e) {
        return fail(e.Message());
    }
    const QList<TTarvDebtor> debtors = TarvDebtors(data);
    const int chosen = HCDialogs().chooseDebtor(this, debtors);
    // A cancel or an index out of range returns before anything is reset.
    if (chosen < 0 || chosen >= debtors.size())
        return; // nothing was reset
    TTarvImport im;
    try {
        // The debtor is imported before ConfirmClose, so a package that fails is reported without
        // asking about unsaved work.
        im = ImportTarvDebtor(data, debtors[chosen], TCalcParamsData::Defaults(QDate::currentDate()));
    } catch (const THCError &e) {
        return fail(e.Message());
    } catch (const std::exception &e) {
        return fail(ExceptionText(e));
    }
    // the package replaces the calculation: unsaved work is asked about as on closing
    if (!ConfirmClose())
        return;
    // The package's parameters and premises go into the current inputs.
    ShowInputs(WithCase(Inputs(), im.params, im.premises));
    // The first premise becomes active, so its rows are split out of the merged table.
    if (!im.premises.isEmpty())
        SelectDataTab(1);
    // the package replaced the case: it is a new calculation, so that Save asks for a
    // name and the file it came from keeps the case
    SetFilePath(QString());
    // Reported as a change of a new calculation, then the commands rechecked.
    InputsChanged();
    CheckActions();
    // Parameters the package holds and the frame does not take are named in a notice.
    if (const QString notice = OtherParamsNotice(im.otherParams); !notice.isEmpty())
        MessageBox(QMessageBox::Information, QStringLiteral("Уведомление"), notice, QMessageBox::Ok, this);
}

// ---- Run ---------------------------------------------------------------------------

void TframeCalc_HCPenalties::ShowError(const QString &text)
{
    MessageBox(QMessageBox::Warning, QStringLiteral("Сообщение"), text, QMessageBox::Ok, this);
}

void TframeCalc_HCPenalties::RunCalc()
{
    if (RunWaiting())
        return;
    // In the premises mode with the merged table shown, its rows are split into the pages first,
    // so Inputs reads them from there.
    if (pcCalcMode->currentIndex() != 0 && FCurrentData == 0)
        SynchronizeAllDataBlocks(true);
    // read once: whatever happens while the service works, the document is built from these
    const THCRun run = PlanRun(Inputs(), FCurrentData, QDate::currentDate());
    if (!run.problem.isEmpty()) {
        ShowError(run.problem);
        return;
    }
    QString why;
    const QByteArray templ = ReadRunTemplate(run.templateName, &why);
    // An empty template stops the run; the error is shown only when ReadRunTemplate gave one.
    if (templ.isEmpty()) {
        if (!why.isEmpty())
            ShowError(why);
        return;
    }
    const QString url = ServiceSetting(kPenaltyServiceUrl);
    // Compared in FinishRun: an answer for inputs that changed meanwhile builds no document.
    const quint64 generation = InputsGeneration();
    // Each run gets its own number, so progress of an earlier run never overwrites the text of a
    // later one.
    const quint64 count = ++FRunCount;
    // the wait bar says which premise is being calculated (looked at on the window's thread only)
    const QPointer<TframeCalc_HCPenalties> self(this);
    // The wait texts are copied into the lambda; the text of premise i is taken when that premise
    // starts.
    auto progress = [self, count, texts = run.waitTexts](qsizetype i) {
        tv::detail::PostToWindowThread([self, count, text = texts[i]] {
            if (self && self->RunWaiting() && self->FRunCount == count)
                self->lblRunWait->setText(text);
        });
    };
    const auto cancel = RunInBackground<QList<TPremiseOutcome>>(
        this,
        [url, run, progress] {
            // The fast mode sends its one request and makes one outcome of the answer.
            if (run.mode == THCMode::Fast)
                return QList<TPremiseOutcome>{{TPenaltyService(url).Calculate(run.requests.constFirst()), {}}};
            return CalculatePremises(url, run.requests, progress, TCancelScope::Cancelled);
        },
        [this, run, templ, generation](QList<TPremiseOutcome> outcomes) {
            EndRunWait();
            FinishRun(run, templ, outcomes, generation);
        },
        [this, mode = run.mode](const QString &why) {
            EndRunWait();
            // A failed fast run goes through FastRunFailed, which may mark the document as not the
            // inputs'; a failed premises run is only shown.
            mode == THCMode::Fast ? FastRunFailed(RunFailedText(why)) : ShowError(RunFailedText(why));
        });
    // «Отмена»: the document and the inputs stay as they were
    BeginRunWait(run.waitText, [cancel] { cancel->store(true); });
}

void TframeCalc_HCPenalties::FastRunFailed(const QString &text)
{
    // a premises document must not stand beside the fast inputs as if it were theirs;
    // the saved state stays as it was
    if (FDocumentMode == THCMode::Premises && !DocumentView()->isEmptyDocument()) {
        const bool modified = IsModified();
        InputsChanged();
        if (!modified)
            SetCalcActionEnabled(cptSave, false);
    }
    ShowError(text);
}

void TframeCalc_HCPenalties::FinishRun(const THCRun &run, const QByteArray &templ,
                                       const QList<TPremiseOutcome> &outcomes, quint64 inputsGeneration)
{
    if (inputsGeneration != InputsGeneration()) {
        // the inputs changed while the service worked: the base shows the document as out of
        // date and keeps its commands off (nothing is built for a generation gone by)
        BuildDocument(QString(), {}, inputsGeneration);
        return;
    }
    // The document parts are built from the run read at the start, not from the inputs now.
    const THCDocumentParts doc = BuildRunDocument(run, templ, outcomes);
    const bool fast = run.mode == THCMode::Fast;
    if (!doc.failure.isEmpty()) {
        // the document shown (and the one saved) stays
        fast ? FastRunFailed(doc.failure) : ShowError(doc.failure);
        return;
    }
    richtext::TDocumentView *view = DocumentView();
    QString error;
    if (fast) {
        // The fast document replaces the view in one load; a failure keeps FDocumentMode and
        // DocumentReady as they were.
        if (!view->loadRtf(doc.parts.constFirst(), &error))
            return FastRunFailed(RunFailedText(error));
        FDocumentMode = THCMode::Fast;
        DocumentReady();
        return;
    }
    QStringList failures;
    // Each premise's part goes after the previous one, with a page break in between.
    view->clearDocument();
    QTextCursor edit(view->document());
    for (qsizetype i = 0; i < doc.parts.size(); ++i) {
        if (i > 0)
            view->appendPageBreak();
        // A part that fails is named by its premise, and the others are still added.
        if (!view->appendRtf(doc.parts[i], &error))
            failures << QStringLiteral("«%1»: %2").arg(run.premises[i].name, error);
        // the rest in one edit: the document is laid out once, not after each premise
        if (i == 0)
            edit.beginEditBlock();
    }
    // Ended only when the block was begun, i.e. when there was at least one part.
    if (doc.parts.size() > 0)
        edit.endEditBlock();
    view->moveCursor(QTextCursor::Start);
    FDocumentMode = THCMode::Premises;
    // With any failure the document is not declared ready.
    if (!failures.isEmpty()) {
        InputsChanged();
        ShowError(QStringLiteral("Не удалось показать документ\n") + failures.join(QLatin1Char('\n')));
        return;
    }
    DocumentReady();
    // A finished premises document is marked modified, so it can be saved with the case.
    if (!run.premises.isEmpty())
        MarkModified();
}

// ---- File --------------------------------------------------------------------------

void TframeCalc_HCPenalties::WriteParams(TCalcParams &params) const
{
    // Each parameter goes to the file as a text under its key.
    for (const auto &[key, value] : ParamsToFile(CurrentParams()))
        params.AddText(key, value);
}

bool TframeCalc_HCPenalties::ReadyToSave()
{
    // refused as the tab change refuses them, before a file is asked for
    const QString why = PremiseNamesProblem(Premises());
    // With no duplicate or empty premise name, the save goes on.
    if (why.isEmpty())
        return true;
    MessageBox(QMessageBox::Warning, QStringLiteral("Предупреждение"), why, QMessageBox::Ok, this);
    return false;
}

void TframeCalc_HCPenalties::WriteExtra(SQLite::Database &db)
{
    // The merged table is split into the pages first, so Premises holds every row that is written.
    if (FCurrentData == 0)
        SynchronizeAllDataBlocks(true);
    const QList<TPremise> premises = Premises();
    // The same name check as ReadyToSave, here as a THCError.
    if (const QString why = PremiseNamesProblem(premises); !why.isEmpty())
        throw THCError(why);
    WritePremises(db, premises);
}

void TframeCalc_HCPenalties::ReadExtra(SQLite::Database &db)
{
    // everything is read and checked before any input changes
    FLoadedParams = ParamsFromDatabase(db, TCalcParamsData::Defaults(QDate::currentDate()));
    // Held until ReadParams shows them with the parameters, so ReadExtra must run first.
    FLoadedPremises = ReadPremises(db);
}

void TframeCalc_HCPenalties::ReadParams(const TCalcFileContent &)
{
    // Built from what ReadExtra read; the file content passed in is not looked at.
    const THCPenaltiesInputs in = WithCase(Inputs(), FLoadedParams, FLoadedPremises);
    // Cleared once used, so the loaded premises are not kept twice.
    FLoadedPremises.clear();
    ShowInputs(in);
    // A loaded document is taken as a premises document.
    FDocumentMode = THCMode::Premises;
}

TV_REGISTER_FRAME(TframeCalc_HCPenalties)

} // namespace tv::hcpenalties
