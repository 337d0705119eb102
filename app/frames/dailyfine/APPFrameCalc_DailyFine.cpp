#include "frames/dailyfine/APPFrameCalc_DailyFine.h"

#include "core/CalcError.h"
#include "deklin/DeklinFIO.h"
#include "frames/dailyfine/DailyFineRanking.h"
#include "richtext/RtfReport.h"
#include "shell/TDocumentView.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "services/APPTemplates.h"
#include "shell/AppIcons.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "services/ReferenceData.h"
#include "shell/TWrapButton.h"
#include "shell/WaitInfo.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::dailyfine {

namespace {

const QString kSection = QStringLiteral("frameCalc_DailyFine");
const QString kTemplate = QStringLiteral("tplSimpleFineCalc.rtf");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kCaption = QStringLiteral("Сообщение");

const QString kNoInternetRate = QStringLiteral(
    "Отсутствует интернет подключение. Получение ставки с сайта ЦБ РФ недоступно. Укажите значение ставки вручную");
const QString kRateFailed =
    QStringLiteral("Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную");
const QString kNoInternetCourts =
    QStringLiteral("Интернет подключение отсутствует. Сервис автоопределения суда по адресу недоступен");
const QString kCourtsNotConfigured = QStringLiteral(
    "Адрес сервиса автоопределения суда не задан в настройках: суд не определяется, укажите его вручную");

const char *const kCourtBase[3] = {"По адресу дольщика", "По адресу застройщика", "По адресу объекта строительства"};
const char *const kCourtWhere[3] = {"дольщика", "застройщика", "объекта строительства"};

tv::TReferenceData *g_referenceOverride = nullptr;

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
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = op != cptOpen;
    return s;
}

// The non-empty parts joined by commas and closed by a dot; empty when all are empty.
QString PartyDetails(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.isEmpty() ? QString() : kept.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString AddressPart(const QString &address)
{
    return address.trimmed().isEmpty() ? QString() : QStringLiteral("адрес: ") + address.trimmed();
}

QString MoneyText(Money m)
{
    return QString::fromStdString(m.toPlainString());
}
QString Grouped(Money m)
{
    return QString::fromStdString(m.format(2));
}

// Shows the period dates of the grid as dd.MM.yyyy and edits them in a date field.
class TPeriodDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().isValid() ? value.toDate().toString(kDateFormat) : QString();
        return QStyledItemDelegate::displayText(value, locale);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return new TNullDateEdit(parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<TNullDateEdit *>(editor)->setDate(index.data(Qt::EditRole).toDate());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<TNullDateEdit *>(editor)->date(), Qt::EditRole);
    }
};

QLabel *Caption(const QString &text, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    return l;
}

} // namespace

// ---- TDevEdit ----------------------------------------------------------------------

void TDevEdit::FilterACItems(const QString &text)
{
    setCandidates(RankEntries(text, ACItems()));
}

// ---- Programmatic changes ----------------------------------------------------------

class TframeCalc_DailyFine::THold
{
public:
    explicit THold(TframeCalc_DailyFine *f) : F(f) { ++F->FHold; }
    ~THold() { --F->FHold; }

private:
    TframeCalc_DailyFine *F;
};

// ---- Construction ------------------------------------------------------------------

TframeCalc_DailyFine::TframeCalc_DailyFine(QWidget *parent) : TCalcFrameBase(DailyFineSetup(), parent)
{
    BuildLayout();
    {
        THold hold(this);
        dtPeriodStart->setDate(QDate::currentDate());
        dtPeriodFinish->setDate(QDate::currentDate());
        cbLawStatus->setCurrentIndex(1);
        LawStatusChanged();
        SetPeriods(DefaultPeriods());
        LoadHandbooks();
        pgctrlParams->setCurrentIndex(0);
        chbFivePercentLimit->setChecked(false);
    }
    WireEvents();
    KeyRateRefresh();
    FAdressesChanged = false;
}

TframeCalc_DailyFine::~TframeCalc_DailyFine()
{
    ++FHold;
    for (QObject *o : findChildren<QObject *>())
        disconnect(o, nullptr, this, nullptr);
}

void TframeCalc_DailyFine::SetReferenceData(tv::TReferenceData *data)
{
    g_referenceOverride = data;
}

THttpClient &TframeCalc_DailyFine::Client()
{
    return tv::dm ? tv::dm->httpClient() : FOwnClient;
}

void TframeCalc_DailyFine::BuildLayout()
{
    auto *clientLay = new QHBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, ClientArea());
    clientLay->addWidget(FSplitter);

    pgctrlParams = new QTabWidget(FSplitter);
    pgctrlParams->setObjectName(QStringLiteral("pgctrlParams"));
    // Wide enough for the captions of the inputs and the periods grid.
    pgctrlParams->setMinimumWidth(400);
    auto page = [this](const QString &caption, const char *name) {
        auto *scroll = new QScrollArea(pgctrlParams);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        scroll->setWidget(w);
        pgctrlParams->addTab(scroll, caption);
        return w;
    };
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    // ---- "Основные" ----
    QWidget *main = page(QStringLiteral("Основные"), "tsMain");
    {
        auto *lay = new QVBoxLayout(main);
        auto *form = new QFormLayout;
        // captions above their fields: the long ones stay readable in a narrow page
        form->setRowWrapPolicy(QFormLayout::WrapAllRows);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        dgSum = named(new QLineEdit(main), "dgSum");
        dgSum->setAlignment(Qt::AlignRight);
        dgSum->setMaximumWidth(250);
        form->addRow(Caption(QStringLiteral("Цена договора (стоимость квартиры), руб."), main), dgSum);
        dtPeriodStart = named(new TNullDateEdit(main), "dtPeriodStart");
        form->addRow(Caption(QStringLiteral("Дата передачи квартиры по договору"), main), dtPeriodStart);
        dtPeriodFinish = named(new TNullDateEdit(main), "dtPeriodFinish");
        form->addRow(Caption(QStringLiteral("Дата фактической передачи квартиры"), main), dtPeriodFinish);
        edKeyRate = named(new QLineEdit(main), "edKeyRate");
        edKeyRate->setAlignment(Qt::AlignCenter);
        edKeyRate->setMaximumWidth(150);
        form->addRow(Caption(QStringLiteral("Ключевая ставка (ставка рефинансирования) ЦБ РФ на дату окончания периода "
                                            "просрочки, %"),
                             main, true),
                     edKeyRate);
        lblKeyRateGetInfo = named(new QLabel(main), "lblKeyRateGetInfo");
        lblKeyRateGetInfo->setWordWrap(true);
        lblKeyRateGetInfo->setStyleSheet(QStringLiteral("color: #505050;"));
        form->addRow(QString(), lblKeyRateGetInfo);
        cbPeriodOpt = named(new QComboBox(main), "cbPeriodOpt");
        cbPeriodOpt->addItem(QStringLiteral("На день фактического исполнения"));
        form->addRow(Caption(QStringLiteral("Метод расчета"), main), cbPeriodOpt);
        lay->addLayout(form);

        // kept in the file only
        chbExclMode = named(new QCheckBox(QStringLiteral(" Исключить период"), main), "chbExclMode");
        dtPeriodStartExcl = named(new TNullDateEdit(main), "dtPeriodStartExcl");
        dtPeriodFinishExcl = named(new TNullDateEdit(main), "dtPeriodFinishExcl");
        dtPeriodStartExcl2 = named(new TNullDateEdit(main), "dtPeriodStartExcl2");
        dtPeriodFinishExcl2 = named(new TNullDateEdit(main), "dtPeriodFinishExcl2");
        for (QWidget *w : std::initializer_list<QWidget *>{chbExclMode, dtPeriodStartExcl, dtPeriodFinishExcl,
                                                           dtPeriodStartExcl2, dtPeriodFinishExcl2})
            w->hide();

        auto *box = new QGroupBox(QStringLiteral("Исключаемые периоды"), main);
        auto *boxLay = new QVBoxLayout(box);
        auto *bar = new QToolBar(box);
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        actAddRec = named(new QAction(tv::AppIcon(QStringLiteral("addRec")), QStringLiteral("Добавить период"), this),
                          "actAddRec");
        actDelRec = named(new QAction(tv::AppIcon(QStringLiteral("delRec")), QStringLiteral("Удалить период"), this),
                          "actDelRec");
        actClear =
            named(new QAction(tv::AppIcon(QStringLiteral("clear")), QStringLiteral("Восстановить по-умолчанию"), this),
                  "actClear");
        bar->addAction(actAddRec);
        bar->addAction(actDelRec);
        bar->addAction(actClear);
        boxLay->addWidget(bar);
        grdPeriods = named(new QTableWidget(0, 3, box), "grdPeriods");
        grdPeriods->setHorizontalHeaderLabels(
            {QStringLiteral("Использовать"), QStringLiteral("Начало периода"), QStringLiteral("Конец периода")});
        grdPeriods->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grdPeriods->verticalHeader()->hide();
        grdPeriods->setSelectionBehavior(QAbstractItemView::SelectRows);
        grdPeriods->setSelectionMode(QAbstractItemView::SingleSelection);
        grdPeriods->setItemDelegate(new TPeriodDateDelegate(grdPeriods));
        grdPeriods->setMinimumHeight(140);
        boxLay->addWidget(grdPeriods);
        lay->addWidget(box, 1);

        chbFivePercentLimit =
            named(new QCheckBox(QStringLiteral("Не более 5% от суммы договора"), main), "chbFivePercentLimit");
        lay->addWidget(chbFivePercentLimit);
    }

    // ---- "Дольщик (истец)" ----
    QWidget *payer = page(QStringLiteral("Дольщик (истец)"), "tsPayer");
    {
        auto *lay = new QVBoxLayout(payer);
        auto *form = new QFormLayout;
        cbLawStatus = named(new QComboBox(payer), "cbLawStatus");
        cbLawStatus->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")});
        form->addRow(Caption(QStringLiteral("Статус"), payer), cbLawStatus);
        lay->addLayout(form);

        pnlOrgData = named(new QWidget(payer), "pnlOrgData");
        auto *org = new QFormLayout(pnlOrgData);
        org->setContentsMargins(0, 0, 0, 0);
        edOrgTitle = named(new QLineEdit(pnlOrgData), "edOrgTitle");
        org->addRow(Caption(QStringLiteral("Наименование"), pnlOrgData), edOrgTitle);
        lay->addWidget(pnlOrgData);

        pnlPersonData = named(new QWidget(payer), "pnlPersonData");
        auto *person = new QFormLayout(pnlPersonData);
        person->setContentsMargins(0, 0, 0, 0);
        edPayerLastName = named(new QLineEdit(pnlPersonData), "edPayerLastName");
        edPayerFirstName = named(new QLineEdit(pnlPersonData), "edPayerFirstName");
        edPayerMiddleName = named(new QLineEdit(pnlPersonData), "edPayerMiddleName");
        person->addRow(Caption(QStringLiteral("Фамилия"), pnlPersonData), edPayerLastName);
        person->addRow(Caption(QStringLiteral("Имя"), pnlPersonData), edPayerFirstName);
        person->addRow(Caption(QStringLiteral("Отчество"), pnlPersonData), edPayerMiddleName);
        lay->addWidget(pnlPersonData);

        pnlPayerAddress = named(new QWidget(payer), "pnlPayerAddress");
        auto *addr = new QFormLayout(pnlPayerAddress);
        addr->setContentsMargins(0, 0, 0, 0);
        edPayerAddress = named(new QLineEdit(pnlPayerAddress), "edPayerAddress");
        addr->addRow(Caption(QStringLiteral("Адрес"), pnlPayerAddress), edPayerAddress);
        lay->addWidget(pnlPayerAddress);
        lay->addStretch(1);
    }

    // ---- "Застройщик (ответчик)" ----
    QWidget *dev = page(QStringLiteral("Застройщик (ответчик)"), "tsDeveloper");
    {
        auto *lay = new QGridLayout(dev);
        edDevTitle = named(new TDevEdit(dev), "edDevTitle");
        btClearDev = named(new QToolButton(dev), "btClearDev");
        btClearDev->setText(QStringLiteral("Х"));
        btClearDev->setToolTip(QStringLiteral("Очистить поле ввода наименования застройщика"));
        edObjAddress = named(new TComboBox(dev), "edObjAddress");
        edObjAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        edObjAddress->setMinimumContentsLength(20);
        btClearDevAddr = named(new QToolButton(dev), "btClearDevAddr");
        btClearDevAddr->setText(QStringLiteral("Х"));
        btClearDevAddr->setToolTip(QStringLiteral("Очистить поле ввода адреса объекта"));
        lay->addWidget(Caption(QStringLiteral("Наименование"), dev), 0, 0, 1, 2);
        lay->addWidget(edDevTitle, 1, 0);
        lay->addWidget(btClearDev, 1, 1);
        lay->addWidget(Caption(QStringLiteral("Наименование и адрес объекта"), dev), 2, 0, 1, 2);
        lay->addWidget(edObjAddress, 3, 0);
        lay->addWidget(btClearDevAddr, 3, 1);
        lay->setRowStretch(4, 1);
        lay->setColumnStretch(0, 1);
    }

    // ---- "Суды" ----
    QWidget *courts = page(QStringLiteral("Суды"), "tsCourts");
    {
        auto *lay = new QVBoxLayout(courts);
        const QString service = tv::ServiceSetting(tv::kCourtLookupUrl);
        lblAutoCourtInfo =
            named(new QLabel(QStringLiteral(
                                 "Суд определяется по адресу с помощью общедоступного веб-сервиса (%1); для этого "
                                 "нужно подключение к интернету. В настоящее время поиск осуществляется только по "
                                 "Москве и частично по Санкт-Петербургу. Для исков, с размером неустойки до 50 тыс. "
                                 "рублей, указывается мировой судья, иначе районный (городской суд)")
                                 .arg(service.isEmpty() ? QStringLiteral("адрес не задан в настройках") : service),
                             courts),
                  "lblAutoCourtInfo");
        lblAutoCourtInfo->setWordWrap(true);
        lay->addWidget(lblAutoCourtInfo);
        lblNoInternetForAutoCourt = named(new QLabel(courts), "lblNoInternetForAutoCourt");
        lblNoInternetForAutoCourt->setWordWrap(true);
        lblNoInternetForAutoCourt->setStyleSheet(QStringLiteral("color: #C00000;"));
        lay->addWidget(lblNoInternetForAutoCourt);
        const char *radioNames[3] = {"rdCourtByPayer", "rdCourtByDev", "rdCourtByObj"};
        const char *memoNames[3] = {"memCourtByPayerData", "memCourtByDevData", "memCourtByObjData"};
        QRadioButton **radios[3] = {&rdCourtByPayer, &rdCourtByDev, &rdCourtByObj};
        QPlainTextEdit **memos[3] = {&memCourtByPayerData, &memCourtByDevData, &memCourtByObjData};
        for (int i = 0; i < 3; ++i) {
            // long captions (names and addresses) wrap instead of widening the page
            *radios[i] = named(new tv::TWrapRadioButton(QString::fromUtf8(kCourtBase[i]), courts), radioNames[i]);
            (*radios[i])->setProperty("Tag", i);
            *memos[i] = named(new QPlainTextEdit(courts), memoNames[i]);
            (*memos[i])->setMaximumHeight(70);
            lay->addWidget(*radios[i]);
            lay->addWidget(*memos[i]);
        }
        rdCourtByPayer->setChecked(true);
        lay->addStretch(1);
    }

    FSplitter->addWidget(DocumentView());
    FSplitter->setStretchFactor(0, 2);
    FSplitter->setStretchFactor(1, 3);
    FSplitter->setSizes({400, 700}); // shared in this proportion once the tab has its width

    edKeyRate->setText(QStringLiteral("7,5"));
    edKeyRate->setReadOnly(true);
    dgSum->setText(QStringLiteral("0"));
}

void TframeCalc_DailyFine::WireEvents()
{
    auto input = [this] { InputChanged(); };
    connect(dgSum, &QLineEdit::textChanged, this, input);
    connect(dtPeriodStart, &TNullDateEdit::dateChanged, this, input);
    for (TNullDateEdit *e : {dtPeriodStartExcl, dtPeriodFinishExcl, dtPeriodStartExcl2, dtPeriodFinishExcl2})
        connect(e, &TNullDateEdit::dateChanged, this, input);
    connect(chbFivePercentLimit, &QCheckBox::toggled, this, input);
    connect(chbExclMode, &QCheckBox::toggled, this, [this](bool on) {
        for (TNullDateEdit *e : {dtPeriodStartExcl, dtPeriodFinishExcl, dtPeriodStartExcl2, dtPeriodFinishExcl2})
            e->setEnabled(on);
        if (!FHold)
            FAdressesChanged = true;
    });
    // the actual date: stored at once, the rate asked when the user is done with it
    connect(dtPeriodFinish, &TNullDateEdit::dateChanged, this, input);
    connect(dtPeriodFinish, &TNullDateEdit::dateCommitted, this, [this] { ActualDateCommitted(); });
    // a rate typed by the user is a stored input like the others
    connect(edKeyRate, &QLineEdit::textEdited, this, input);
    connect(cbPeriodOpt, &QComboBox::currentIndexChanged, this, [this] {
        if (!FHold)
            MarkModified();
    });
    for (QPlainTextEdit *m : {memCourtByPayerData, memCourtByDevData, memCourtByObjData})
        connect(m, &QPlainTextEdit::textChanged, this, [this] {
            if (!FHold)
                MarkModified();
        });
    connect(cbLawStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (FHold)
            return;
        LawStatusChanged();
        FAdressesChanged = true;
        MarkModified();
    });
    for (QLineEdit *e : {edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress})
        connect(e, &QLineEdit::textChanged, this, [this] { PayerChanged(); });
    connect(edDevTitle, &QLineEdit::textChanged, this, [this] { DevTitleChanged(); });
    connect(edObjAddress, &QComboBox::currentTextChanged, this, [this] { ObjAddressChanged(); });
    edObjAddress->installEventFilter(this);
    connect(btClearDev, &QToolButton::clicked, this, [this] {
        edDevTitle->setFocus();
        edDevTitle->clear();
    });
    connect(btClearDevAddr, &QToolButton::clicked, this, [this] {
        edObjAddress->setFocus();
        ObjAddressEnter();
        edObjAddress->setEditText(QString());
    });
    for (int i = 0; i < 3; ++i)
        connect(CourtRadio(i), &QRadioButton::clicked, this, [this, i] { CourtClicked(i); });
    connect(pgctrlParams, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    connect(actAddRec, &QAction::triggered, this, [this] { AddPeriod(); });
    connect(actDelRec, &QAction::triggered, this, [this] { DeletePeriod(); });
    connect(actClear, &QAction::triggered, this, [this] { ClearPeriods(); });
    connect(grdPeriods, &QTableWidget::itemChanged, this, [this] { PeriodsEdited(); });
    connect(grdPeriods, &QTableWidget::currentCellChanged, this, [this] { UpdateDelEnabled(); });
}

// ---- Change handlers ---------------------------------------------------------------

void TframeCalc_DailyFine::InputChanged()
{
    if (FHold)
        return;
    FAdressesChanged = true;
    MarkModified();
}

void TframeCalc_DailyFine::LawStatusChanged()
{
    const bool org = cbLawStatus->currentIndex() == 0;
    pnlOrgData->setVisible(org);
    pnlPersonData->setVisible(!org);
    UpdatePayerCaption();
}

void TframeCalc_DailyFine::PayerChanged()
{
    UpdatePayerCaption();
    if (FHold)
        return;
    FAdressesChanged = true;
    MarkModified();
}

void TframeCalc_DailyFine::ClearFiltersAndReload()
{
    FDevFilter.reset();
    FObjFilter.reset();
    THold hold(this);
    LoadHandbooks();
}

void TframeCalc_DailyFine::DevTitleChanged()
{
    UpdateDevCaption();
    if (FHold)
        return;
    const QString text = edDevTitle->text();
    if (text.isEmpty() && edObjAddress->currentText().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TDevRecordData> dev = CurrentDeveloper()) {
        THold hold(this);
        edObjAddress->setEditText(QString());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FObjFilter = dev->id;
        LoadHbObjects();
        if (FObjs.size() == 1)
            edObjAddress->setEditText(FObjs.constFirst().Entry());
        UpdateObjCaption();
    }
    FAdressesChanged = true;
    MarkModified();
}

void TframeCalc_DailyFine::ObjAddressChanged()
{
    if (FHold)
        return;
    const QString text = edObjAddress->currentText();
    if (text.isEmpty() && edDevTitle->text().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TObjRecordData> obj = CurrentObject()) {
        bool finishMoved = false;
        {
            THold hold(this);
            FDevFilter = obj->devId;
            if (obj->start.isValid()) {
                dtPeriodStart->setDate(obj->start);
                if (!dtPeriodFinish->date().isValid() || dtPeriodFinish->date() < obj->start) {
                    dtPeriodFinish->setDate(obj->start);
                    finishMoved = true;
                }
            }
            LoadHbDevData();
            if (FDevs.size() == 1)
                edDevTitle->setText(FDevs.constFirst().Entry());
            UpdateDevCaption();
        }
        // the actual date moved with the pick: its rate goes with it
        if (finishMoved)
            KeyRateRefresh();
    }
    UpdateObjCaption();
    FAdressesChanged = true;
    MarkModified();
}

void TframeCalc_DailyFine::ObjAddressEnter()
{
    if (edDevTitle->text().isEmpty() && FObjFilter) {
        THold hold(this);
        edObjAddress->setEditText(QString());
        ClearFiltersAndReload();
    }
}

void TframeCalc_DailyFine::ActualDateCommitted()
{
    if (FHold)
        return;
    KeyRateRefresh();
}

void TframeCalc_DailyFine::CourtClicked(int index)
{
    if (FHold)
        return;
    FSelectedCourtIndex = index;
    FCourtChosenByUser = true;
    MarkModified();
}

void TframeCalc_DailyFine::PageChanged(int index)
{
    if (FHold)
        return;
    if (index == 3 && FAdressesChanged)
        UpdateCourts();
}

void TframeCalc_DailyFine::PeriodsEdited()
{
    if (FHold)
        return;
    FAdressesChanged = true;
    MarkModified();
}

// ---- Captions ----------------------------------------------------------------------

namespace {
void SetCaption(QRadioButton *r, const char *base, const QString &detail)
{
    const QString d = detail.trimmed();
    r->setText(d.isEmpty() ? QString::fromUtf8(base)
                           : QString::fromUtf8(base) + QStringLiteral(" (") + d + QLatin1Char(')'));
    r->setToolTip(r->text());
}
} // namespace

void TframeCalc_DailyFine::UpdatePayerCaption()
{
    QString name;
    if (cbLawStatus->currentIndex() == 0)
        name = edOrgTitle->text();
    else
        name = edPayerLastName->text() + QLatin1Char(' ') + edPayerFirstName->text() + QLatin1Char(' ') +
               edPayerMiddleName->text();
    name = name.simplified();
    const QString address = edPayerAddress->text().trimmed();
    QString detail = name.isEmpty() ? address : address.isEmpty() ? name : name + QStringLiteral(", ") + address;
    SetCaption(rdCourtByPayer, kCourtBase[0], detail);
}

void TframeCalc_DailyFine::UpdateDevCaption()
{
    const QString text = edDevTitle->text().trimmed();
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    const QString address = dev ? dev->address : QString();
    SetCaption(rdCourtByDev, kCourtBase[1],
               text.isEmpty()      ? address
               : address.isEmpty() ? text
                                   : text + QStringLiteral(", ") + address);
}

void TframeCalc_DailyFine::UpdateObjCaption()
{
    const std::optional<TObjRecordData> obj = CurrentObject();
    SetCaption(rdCourtByObj, kCourtBase[2], obj ? obj->address : QString());
}

// ---- Register ----------------------------------------------------------------------

namespace {
tv::TReferenceData *Register()
{
    tv::TReferenceData *r = g_referenceOverride ? g_referenceOverride : tv::ReferenceDb();
    return r && r->isLocalSqlReady() ? r : nullptr;
}
} // namespace

void TframeCalc_DailyFine::LoadHandbooks()
{
    LoadHbDevData();
    LoadHbObjects();
}

void TframeCalc_DailyFine::LoadHbDevData()
{
    tv::TReferenceData *reg = Register();
    if (!reg)
        return;
    THold hold(this);
    ShowWaitInfo(QStringLiteral("Загружаем данные по застройщикам..."));
    try {
        FDevs = ReadDevelopers(reg->localDb(), FDevFilter);
    } catch (const std::exception &) {
        FDevs.clear();
    }
    QStringList entries;
    for (const TDevRecordData &d : FDevs)
        entries << d.Entry();
    edDevTitle->ClearACList();
    edDevTitle->setACItems(entries);
    HideWaitInfo();
}

void TframeCalc_DailyFine::LoadHbObjects()
{
    tv::TReferenceData *reg = Register();
    if (!reg)
        return;
    THold hold(this);
    ShowWaitInfo(QStringLiteral("Загружаем данные по объектам строительства..."));
    try {
        FObjs = ReadObjects(reg->localDb(), FObjFilter);
    } catch (const std::exception &) {
        FObjs.clear();
    }
    const QString text = edObjAddress->currentText();
    edObjAddress->clear();
    edObjAddress->ClearACList();
    QStringList entries;
    for (const TObjRecordData &o : FObjs)
        entries << o.Entry();
    edObjAddress->setACItems(entries);
    // the combo lists the chosen developer's objects
    if (FObjFilter)
        edObjAddress->addItems(entries);
    edObjAddress->setCurrentIndex(-1);
    edObjAddress->setEditText(FObjFilter ? QString() : text);
    HideWaitInfo();
}

std::optional<TDevRecordData> TframeCalc_DailyFine::CurrentDeveloper() const
{
    const QString text = edDevTitle->text();
    if (text.isEmpty())
        return std::nullopt;
    for (const TDevRecordData &d : FDevs)
        if (d.Entry() == text)
            return d;
    return std::nullopt;
}

std::optional<TObjRecordData> TframeCalc_DailyFine::CurrentObject() const
{
    const QString text = edObjAddress->currentText();
    if (text.isEmpty())
        return std::nullopt;
    for (const TObjRecordData &o : FObjs)
        if (o.Entry() == text)
            return o;
    return std::nullopt;
}

// ---- Excluded periods --------------------------------------------------------------

QList<tv::TExcludedPeriod> TframeCalc_DailyFine::DefaultPeriods()
{
    auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    // the government's moratoria on penalties under the shared-construction law
    return {{true, d(2020, 4, 3), d(2020, 12, 31)},
            {true, d(2022, 3, 29), d(2023, 6, 30)},
            {true, d(2024, 3, 22), d(2025, 12, 31)}};
}

QList<tv::TExcludedPeriod> TframeCalc_DailyFine::Periods() const
{
    QList<tv::TExcludedPeriod> out;
    for (int r = 0; r < grdPeriods->rowCount(); ++r) {
        tv::TExcludedPeriod p;
        const QTableWidgetItem *used = grdPeriods->item(r, 0);
        p.used = used && used->checkState() == Qt::Checked;
        if (const QTableWidgetItem *s = grdPeriods->item(r, 1))
            p.start = s->data(Qt::EditRole).toDate();
        if (const QTableWidgetItem *f = grdPeriods->item(r, 2))
            p.finish = f->data(Qt::EditRole).toDate();
        out << p;
    }
    return out;
}

void TframeCalc_DailyFine::SetPeriods(const QList<tv::TExcludedPeriod> &periods)
{
    THold hold(this);
    grdPeriods->setRowCount(0);
    for (const tv::TExcludedPeriod &p : periods) {
        const int r = grdPeriods->rowCount();
        grdPeriods->insertRow(r);
        auto *used = new QTableWidgetItem;
        used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        used->setCheckState(p.used ? Qt::Checked : Qt::Unchecked);
        grdPeriods->setItem(r, 0, used);
        for (int c = 1; c <= 2; ++c) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::EditRole, c == 1 ? p.start : p.finish);
            grdPeriods->setItem(r, c, item);
        }
    }
    if (grdPeriods->rowCount() > 0)
        grdPeriods->setCurrentCell(0, 1);
    UpdateDelEnabled();
}

QString TframeCalc_DailyFine::JSONPeriods() const
{
    return tv::EncodeExcludedPeriods(Periods());
}

void TframeCalc_DailyFine::SetJSONPeriods(const QString &json)
{
    SetPeriods(DefaultPeriods());
    if (json.trimmed().isEmpty())
        return;
    if (const std::optional<QList<tv::TExcludedPeriod>> periods = tv::DecodeExcludedPeriods(json))
        SetPeriods(*periods);
}

void TframeCalc_DailyFine::AddPeriod()
{
    QList<tv::TExcludedPeriod> p = Periods();
    p.append({true, QDate::currentDate(), QDate::currentDate().addDays(1)});
    SetPeriods(p);
    grdPeriods->setCurrentCell(grdPeriods->rowCount() - 1, 1);
    PeriodsEdited();
}

void TframeCalc_DailyFine::DeletePeriod()
{
    const int r = grdPeriods->currentRow();
    if (r < 0 || r >= grdPeriods->rowCount())
        return;
    const tv::TExcludedPeriod p = Periods().at(r);
    const QString text =
        QStringLiteral("Удалить период (%1 - %2)?").arg(p.start.toString(kDateFormat), p.finish.toString(kDateFormat));
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        THold hold(this);
        grdPeriods->removeRow(r);
    }
    UpdateDelEnabled();
    PeriodsEdited();
}

void TframeCalc_DailyFine::ClearPeriods()
{
    SetPeriods(DefaultPeriods());
    PeriodsEdited();
}

void TframeCalc_DailyFine::UpdateDelEnabled()
{
    actDelRec->setEnabled(grdPeriods->rowCount() > 0);
}

// ---- Key rate ----------------------------------------------------------------------

void TframeCalc_DailyFine::KeyRateRefresh()
{
    const QString base = tv::ServiceSetting(tv::kKeyRateUrl, QString::fromLatin1(DefaultKeyRateUrl));
    const TKeyRateResult r = FetchKeyRate(Client(), base, dtPeriodFinish->date(), [] { return tv::CheckInternet(); });
    switch (r.state) {
    case TLookupState::NoInternet:
    case TLookupState::NotConfigured:
        lblKeyRateGetInfo->setText(kNoInternetRate);
        edKeyRate->setReadOnly(false);
        return;
    case TLookupState::Done: {
        THold hold(this);
        edKeyRate->setText(MoneyText(r.rate));
    }
        edKeyRate->setReadOnly(true);
        lblKeyRateGetInfo->setText(QStringLiteral("(получена с сайта ЦБ РФ ") +
                                   QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                                   QLatin1Char(')'));
        break;
    case TLookupState::NotFound:
        // the value stays as it was, for the user to check or replace
        edKeyRate->setReadOnly(false);
        lblKeyRateGetInfo->setText(kRateFailed);
        break;
    case TLookupState::Failed:
        edKeyRate->setReadOnly(false);
        lblKeyRateGetInfo->setText(kRateFailed + QStringLiteral(" (") + r.error + QLatin1Char(')'));
        break;
    }
    if (FHold)
        return;
    FAdressesChanged = true;
    MarkModified();
}

// ---- Courts ------------------------------------------------------------------------

QRadioButton *TframeCalc_DailyFine::CourtRadio(int index) const
{
    return index == 0 ? rdCourtByPayer : index == 1 ? rdCourtByDev : rdCourtByObj;
}

QPlainTextEdit *TframeCalc_DailyFine::CourtMemo(int index) const
{
    return index == 0 ? memCourtByPayerData : index == 1 ? memCourtByDevData : memCourtByObjData;
}

void TframeCalc_DailyFine::SelectCourt(int index)
{
    THold hold(this);
    CourtRadio(index)->setChecked(true);
    FSelectedCourtIndex = index;
}

Money TframeCalc_DailyFine::FineForCourts() const
{
    try {
        return CalculateFine(CalcInput()).Fine;
    } catch (const std::exception &) {
        return Money();
    }
}

void TframeCalc_DailyFine::UpdateCourts()
{
    lblNoInternetForAutoCourt->clear();
    const QString base = tv::ServiceSetting(tv::kCourtLookupUrl);
    if (base.isEmpty()) {
        lblNoInternetForAutoCourt->setText(kCourtsNotConfigured);
        return;
    }
    if (!FAdressesChanged)
        return;
    ShowWaitInfo(QStringLiteral("Обновляем данные по судам..."));
    const Money fine = FineForCourts();
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    const std::optional<TObjRecordData> obj = CurrentObject();
    const QString addresses[3] = {edPayerAddress->text().trimmed(), dev ? dev->address : QString(),
                                  obj ? obj->address : QString()};
    QStringList notFound;
    bool complete = true;
    for (int i = 0; i < 3 && complete; ++i) {
        TCourtResult r;
        if (addresses[i].isEmpty())
            r.state = TLookupState::NotFound;
        else
            r = LookupCourt(Client(), base, addresses[i], [] { return tv::CheckInternet(); });
        switch (r.state) {
        case TLookupState::Done: {
            FCourts[i] = r.court;
            const QString title = GetCourtTitle(r.court, fine);
            const QString address = GetCourtAddress(r.court, fine);
            SetCourtMemo(i, QString());
            if (!title.isEmpty() && !address.isEmpty()) {
                SetCourtMemo(i, title + QLatin1Char('\n') + address);
                if (!FCourtChosenByUser) {
                    SelectCourt(i);
                    MarkModified();
                }
            } else {
                notFound << QString::fromUtf8(kCourtWhere[i]);
            }
            break;
        }
        case TLookupState::NotFound:
            // the memo is the user's text: it stays; the document gets no court from here
            FCourts[i] = TCourtData();
            if (!addresses[i].isEmpty())
                notFound << QString::fromUtf8(kCourtWhere[i]);
            break;
        case TLookupState::NoInternet:
        case TLookupState::NotConfigured:
            lblNoInternetForAutoCourt->setText(kNoInternetCourts);
            complete = false;
            break;
        case TLookupState::Failed:
            lblNoInternetForAutoCourt->setText(
                QStringLiteral("Сервис автоопределения суда не ответил (%1). Укажите суд вручную").arg(r.error));
            complete = false;
            break;
        }
    }
    if (complete) {
        FAdressesChanged = false;
        if (!notFound.isEmpty())
            lblNoInternetForAutoCourt->setText(QStringLiteral("Суд не найден по адресу: ") +
                                               notFound.join(QStringLiteral(", ")));
    }
    HideWaitInfo();
}

void TframeCalc_DailyFine::SetCourtMemo(int index, const QString &text)
{
    CourtMemo(index)->setPlainText(text);
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_DailyFine::ResetParams()
{
    THold hold(this);
    dgSum->setText(QStringLiteral("0"));
    cbPeriodOpt->setCurrentIndex(0);
    dtPeriodStart->setDate(QDate::currentDate());
    dtPeriodFinish->setDate(QDate::currentDate());
    cbLawStatus->setCurrentIndex(1);
    LawStatusChanged();
    chbExclMode->setChecked(true);
    dtPeriodStartExcl->setDate(QDate(2020, 4, 3));
    dtPeriodFinishExcl->setDate(QDate(2021, 1, 1));
    dtPeriodStartExcl2->setDate(QDate(2022, 3, 29));
    dtPeriodFinishExcl2->setDate(QDate(2022, 12, 31));
    for (QLineEdit *e : {edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress})
        e->clear();
    edDevTitle->clear();
    edObjAddress->setEditText(QString());
    if (FDevFilter || FObjFilter)
        ClearFiltersAndReload();
    SelectCourt(0);
    FCourtChosenByUser = false;
    for (int i = 0; i < 3; ++i)
        SetCourtMemo(i, QString());
    DocumentView()->clearDocument();
}

void TframeCalc_DailyFine::WriteParams(tv::TCalcParams &p) const
{
    const std::optional<Money> sum = Money::parse(dgSum->text().toStdString());
    const std::optional<Money> rate = Money::parse(edKeyRate->text().toStdString());
    // a figure that does not read is kept as typed, never silently as 0
    if (sum)
        p.AddMoney(QStringLiteral("CALC_DGSUM"), *sum);
    else
        p.AddText(QStringLiteral("CALC_DGSUM"), dgSum->text());
    if (rate)
        p.AddMoney(QStringLiteral("CALC_KEYRATE"), *rate);
    else
        p.AddText(QStringLiteral("CALC_KEYRATE"), edKeyRate->text());
    p.AddInt(QStringLiteral("CALC_PERIODOPT"), cbPeriodOpt->currentIndex());
    p.AddDate(QStringLiteral("CALC_PERIODSTART"), dtPeriodStart->date());
    p.AddDate(QStringLiteral("CALC_PERIODFINISH"), dtPeriodFinish->date());
    p.AddFlag(QStringLiteral("CALC_EXCLMODE"), chbExclMode->isChecked());
    p.AddDate(QStringLiteral("CALC_PERIODSTARTEXCL"), dtPeriodStartExcl->date());
    p.AddDate(QStringLiteral("CALC_PERIODFINISHEXCL"), dtPeriodFinishExcl->date());
    p.AddDate(QStringLiteral("CALC_PERIODSTARTEXCL2"), dtPeriodStartExcl2->date());
    p.AddDate(QStringLiteral("CALC_PERIODFINISHEXCL2"), dtPeriodFinishExcl2->date());
    p.AddInt(QStringLiteral("CALC_LAWSTATUS"), cbLawStatus->currentIndex());
    p.AddText(QStringLiteral("CALC_ORGTITLE"), edOrgTitle->text());
    p.AddText(QStringLiteral("CALC_PAYERLASTNAME"), edPayerLastName->text());
    p.AddText(QStringLiteral("CALC_PAYERFIRSTNAME"), edPayerFirstName->text());
    p.AddText(QStringLiteral("CALC_PAYERMIDDLENAME"), edPayerMiddleName->text());
    p.AddText(QStringLiteral("CALC_PAYERADDRESS"), edPayerAddress->text());
    p.AddText(QStringLiteral("CALC_DEVTITLE"), edDevTitle->text());
    p.AddText(QStringLiteral("CALC_OBJADDRESS"), edObjAddress->currentText());
    p.AddFlag(QStringLiteral("CALC_COURTBYPAYER"), rdCourtByPayer->isChecked());
    p.AddFlag(QStringLiteral("CALC_COURTBYDEV"), rdCourtByDev->isChecked());
    p.AddFlag(QStringLiteral("CALC_COURTBYOBJ"), rdCourtByObj->isChecked());
    p.AddText(QStringLiteral("CALC_COURTBYPAYERNAME"), memCourtByPayerData->toPlainText());
    p.AddText(QStringLiteral("CALC_COURTBYDEVNAME"), memCourtByDevData->toPlainText());
    p.AddText(QStringLiteral("CALC_COURTBYOBJNAME"), memCourtByObjData->toPlainText());
    p.AddFlag(QStringLiteral("CALC_PERCLIMIT"), chbFivePercentLimit->isChecked());
    p.AddText(QStringLiteral("CALC_JSONPERIODS"), JSONPeriods());
}

void TframeCalc_DailyFine::ReadParams(const tv::TCalcFileContent &f)
{
    THold hold(this);
    auto money = [&](const QString &key, const QString &def) {
        const QString text = f.ReadFileParam(key, def);
        const std::optional<Money> m = tv::DecodeCalcMoney(text);
        return m ? MoneyText(*m) : text;
    };
    auto date = [&](TNullDateEdit *e, const QString &key) { e->setDate(f.ReadDate(key, QDate())); };
    dgSum->setText(money(QStringLiteral("CALC_DGSUM"), QStringLiteral("0")));
    edKeyRate->setText(money(QStringLiteral("CALC_KEYRATE"), QStringLiteral("0")));
    const int opt = int(f.ReadInt(QStringLiteral("CALC_PERIODOPT"), 0));
    cbPeriodOpt->setCurrentIndex(opt >= 0 && opt < cbPeriodOpt->count() ? opt : 0);
    date(dtPeriodStart, QStringLiteral("CALC_PERIODSTART"));
    date(dtPeriodFinish, QStringLiteral("CALC_PERIODFINISH"));
    chbExclMode->setChecked(f.ReadFlag(QStringLiteral("CALC_EXCLMODE"), false));
    date(dtPeriodStartExcl, QStringLiteral("CALC_PERIODSTARTEXCL"));
    date(dtPeriodFinishExcl, QStringLiteral("CALC_PERIODFINISHEXCL"));
    date(dtPeriodStartExcl2, QStringLiteral("CALC_PERIODSTARTEXCL2"));
    date(dtPeriodFinishExcl2, QStringLiteral("CALC_PERIODFINISHEXCL2"));
    const int status = int(f.ReadInt(QStringLiteral("CALC_LAWSTATUS"), 1));
    cbLawStatus->setCurrentIndex(status == 0 ? 0 : 1);
    LawStatusChanged();
    edOrgTitle->setText(f.ReadFileParam(QStringLiteral("CALC_ORGTITLE")));
    edPayerLastName->setText(f.ReadFileParam(QStringLiteral("CALC_PAYERLASTNAME")));
    edPayerFirstName->setText(f.ReadFileParam(QStringLiteral("CALC_PAYERFIRSTNAME")));
    edPayerMiddleName->setText(f.ReadFileParam(QStringLiteral("CALC_PAYERMIDDLENAME")));
    edPayerAddress->setText(f.ReadFileParam(QStringLiteral("CALC_PAYERADDRESS")));
    edDevTitle->setText(f.ReadFileParam(QStringLiteral("CALC_DEVTITLE")));
    edObjAddress->setEditText(f.ReadFileParam(QStringLiteral("CALC_OBJADDRESS")));
    const bool byDev = f.ReadFlag(QStringLiteral("CALC_COURTBYDEV"), false);
    const bool byObj = f.ReadFlag(QStringLiteral("CALC_COURTBYOBJ"), false);
    SelectCourt(byObj ? 2 : byDev ? 1 : 0);
    // the court stored in the file is the user's choice
    FCourtChosenByUser = true;
    SetCourtMemo(0, f.ReadFileParam(QStringLiteral("CALC_COURTBYPAYERNAME")));
    SetCourtMemo(1, f.ReadFileParam(QStringLiteral("CALC_COURTBYDEVNAME")));
    SetCourtMemo(2, f.ReadFileParam(QStringLiteral("CALC_COURTBYOBJNAME")));
    chbFivePercentLimit->setChecked(f.ReadFlag(QStringLiteral("CALC_PERCLIMIT"), false));
    SetJSONPeriods(f.ReadFileParam(QStringLiteral("CALC_JSONPERIODS")));
    UpdatePayerCaption();
    UpdateDevCaption();
    UpdateObjCaption();
    // the courts are looked up again for the loaded addresses
    FAdressesChanged = true;
}

// ---- Run ---------------------------------------------------------------------------

TDailyFineInput TframeCalc_DailyFine::CalcInput() const
{
    TDailyFineInput in;
    const QString sumText = dgSum->text().trimmed();
    const std::optional<Money> sum = sumText.isEmpty() ? Money() : Money::parse(sumText.toStdString());
    if (!sum)
        throw tv::CalcError(QStringLiteral("Цена договора указана неверно: «%1».").arg(sumText).toStdString());
    const QString rateText = edKeyRate->text().trimmed();
    const std::optional<Money> rate = rateText.isEmpty() ? Money() : Money::parse(rateText.toStdString());
    if (!rate)
        throw tv::CalcError(QStringLiteral("Ключевая ставка указана неверно: «%1».").arg(rateText).toStdString());
    in.Price = *sum;
    in.KeyRate = *rate;
    in.LawStatus = cbLawStatus->currentIndex();
    // the delay begins the day after the contractual date (art. 191 of the Civil Code)
    const QDate start = dtPeriodStart->date();
    in.Start = start.isValid() ? start.addDays(1) : QDate();
    in.Finish = dtPeriodFinish->date();
    for (const tv::TExcludedPeriod &p : Periods())
        in.Periods.append(TExcludedPeriod{p.used ? 1 : 0, p.start, p.finish});
    in.FivePercentLimit = chbFivePercentLimit->isChecked();
    return in;
}

QString TframeCalc_DailyFine::PayerShort() const
{
    if (cbLawStatus->currentIndex() == 0)
        return edOrgTitle->text().trimmed();
    QString initials;
    for (const QLineEdit *e : {edPayerFirstName, edPayerMiddleName}) {
        const QString part = e->text().trimmed();
        if (!part.isEmpty())
            initials += part.left(1).toUpper() + QLatin1Char('.');
    }
    const QString last = edPayerLastName->text().trimmed();
    return initials.isEmpty() ? last : (last + QLatin1Char(' ') + initials).trimmed();
}

QString TframeCalc_DailyFine::PayerShortTP() const
{
    const QString shortName = PayerShort();
    if (cbLawStatus->currentIndex() == 0)
        return shortName;
    if (edPayerLastName->text().trimmed().isEmpty() || edPayerFirstName->text().trimmed().isEmpty())
        return shortName;
    const QString middle = edPayerMiddleName->text().trimmed();
    int sex = middle.isEmpty() ? -1 : tv::DeklinGetSex(middle);
    // no patronymic, or one that tells nothing: the first name decides
    if (sex != 0 && sex != 1)
        sex = tv::SexByFirstName(edPayerFirstName->text());
    const std::uint8_t sexByte = sex == 0 ? 0 : 255;
    return tv::DeklinGetFIOFS(shortName, sexByte, 5);
}

QList<QPair<QString, QString>> TframeCalc_DailyFine::ReportVariables()
{
    const TDailyFineInput in = CalcInput();
    const TDailyFineResult res = CalculateFine(in);
    const QString payerShortTP = PayerShortTP();
    const bool org = cbLawStatus->currentIndex() == 0;
    const QString payer =
        org ? edOrgTitle->text().trimmed()
            : (edPayerLastName->text().trimmed() + QLatin1Char(' ') + edPayerFirstName->text().trimmed() +
               QLatin1Char(' ') + edPayerMiddleName->text().trimmed())
                  .simplified();
    const QString keyRate = MoneyText(in.KeyRate);
    // the daily rate is shown also when there is no delay
    TDailyFineResult rate;
    rate.DailyRateNum = in.KeyRate.raw();
    rate.DailyRateDen = Money::kScale * (in.LawStatus == 0 ? 300 : 150);
    const int index = FSelectedCourtIndex >= 0 && FSelectedCourtIndex < 3 ? FSelectedCourtIndex : 0;
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    const std::optional<TObjRecordData> obj = CurrentObject();
    QString objDate;
    if (obj)
        objDate = obj->start.isValid() ? obj->start.toString(kDateFormat) : QStringLiteral("нет данных");
    return {
        {QStringLiteral("PayerAddress"), edPayerAddress->text().trimmed()},
        {QStringLiteral("Payer"), payer},
        {QStringLiteral("PayerShort"), PayerShort()},
        {QStringLiteral("PayerDetails"), PartyDetails({payer, AddressPart(edPayerAddress->text())})},
        {QStringLiteral("PayerShortTP"), payerShortTP},
        {QStringLiteral("ContractSum"), Grouped(in.Price.rounded(2, tv::Rounding::HalfAwayFromZero))},
        {QStringLiteral("KeyRateRaschet"),
         keyRate + (in.LawStatus == 0 ? QStringLiteral(" * 1/300") : QStringLiteral(" * 1/150"))},
        {QStringLiteral("KeyRateBase"), keyRate},
        {QStringLiteral("KeyRate"), DailyRateText(rate)},
        {QStringLiteral("FineValue"), Grouped(res.Fine)},
        {QStringLiteral("DateRangeFrom"), in.Start.toString(kDateFormat)},
        {QStringLiteral("DateRangeTo"), in.Finish.toString(kDateFormat)},
        {QStringLiteral("CalcMethodName"), cbPeriodOpt->currentText()},
        {QStringLiteral("DateRangeSummarySize"), QString::number(res.Days)},
        {QStringLiteral("DeveloperCourt"), GetCourtTitle(FCourts[index], res.Fine)},
        {QStringLiteral("DeveloperCourtAddress"), GetCourtAddress(FCourts[index], res.Fine)},
        {QStringLiteral("Developer"), dev ? dev->title.trimmed() : QString()},
        {QStringLiteral("DeveloperInn"), dev ? dev->inn.trimmed() : QString()},
        {QStringLiteral("DeveloperOgrn"), dev ? dev->ogrn.trimmed() : QString()},
        {QStringLiteral("DeveloperAddress"), dev ? dev->address : QString()},
        {QStringLiteral("DeveloperDetails"),
         dev ? PartyDetails(
                   {dev->title, (dev->inn + QLatin1Char(' ') + dev->ogrn).simplified(), AddressPart(dev->address)})
             : QString()},
        {QStringLiteral("Object"), obj ? obj->comNm : QString()},
        {QStringLiteral("ObjectCompleteDate"), objDate},
        {QStringLiteral("ObjectAddress"), obj ? obj->address : QString()},
    };
}

void TframeCalc_DailyFine::ShowError(const QString &text)
{
    tv::MessageBox(QMessageBox::Critical, kCaption, text, QMessageBox::Ok, this);
}

void TframeCalc_DailyFine::RunCalc()
{
    if (!QFileInfo(tv::TemplatePath(kTemplate)).isFile()) {
        BuildDocument(kTemplate, {}); // says that the template is missing
        return;
    }
    UpdateCourts();
    QList<QPair<QString, QString>> vars;
    try {
        vars = ReportVariables();
    } catch (const tv::EDeklinError &e) {
        ShowError(e.Message());
        return;
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
        return;
    }
    const bool built = BuildDocument(kTemplate, [&](tv::richtext::TRtfReport &report) {
        for (const auto &[name, value] : vars)
            report.setVariable(name, value);
    });
    if (!built)
        return;
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave})
        SetCalcActionEnabled(op, true);
}

TV_REGISTER_FRAME(TframeCalc_DailyFine)

} // namespace tv::dailyfine
