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
#include "shell/BackgroundTask.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "services/InternetProbe.h"
#include "services/ReferenceData.h"
#include "services/Texts.h"
#include "services/UserMessages.h"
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
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::dailyfine {

namespace {

const QString kSection = QStringLiteral("frameCalc_DailyFine");
const QString kTemplate = QStringLiteral("tplSimpleFineCalc.rtf");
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

// Shows the period dates of the grid as dd.MM.yyyy and edits them in a date field.
class TPeriodDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.metaType().id() == QMetaType::QDate)
            return tv::DateText(value.toDate());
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

// Dates in the first two columns, the cap in the third (digits and one decimal
// separator only), the decree as text.
class TRateCapDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.metaType().id() == QMetaType::QDate)
            return tv::DateText(value.toDate());
        return QStyledItemDelegate::displayText(value, locale);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() <= 1)
            return new TNullDateEdit(parent);
        auto *e = new QLineEdit(parent);
        if (index.column() == 2)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,3}([,.]\\d{1,4})?")), e));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (index.column() <= 1)
            static_cast<TNullDateEdit *>(editor)->setDate(index.data(Qt::EditRole).toDate());
        else
            static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (index.column() <= 1) {
            model->setData(index, static_cast<TNullDateEdit *>(editor)->date(), Qt::EditRole);
            return;
        }
        QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (index.column() == 2) {
            // an unfinished figure keeps the cell as it was
            const std::optional<Money> rate = Money::parse(text.toStdString());
            if (!rate)
                return;
            text = tv::MoneyEditText(*rate);
        }
        model->setData(index, text, Qt::EditRole);
    }
};

// The commands of a list above it: two short ones side by side, the long one below,
// so that all stay visible in a narrow page.
QGridLayout *ListButtons(QWidget *parent, const QList<QAction *> &actions)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        auto *b = new QToolButton(parent);
        b->setDefaultAction(actions[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("bt") + actions[i]->objectName().mid(3));
        if (i < 2)
            grid->addWidget(b, 0, int(i));
        else
            grid->addWidget(b, 1, 0, 1, 2);
    }
    grid->setColumnStretch(2, 1);
    return grid;
}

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

// ---- Construction ------------------------------------------------------------------

TframeCalc_DailyFine::TframeCalc_DailyFine(QWidget *parent) : TCalcFrameBase(DailyFineSetup(), parent)
{
    BuildLayout();
    {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        dtPeriodStart->setDate(QDate::currentDate());
        dtPeriodFinish->setDate(QDate::currentDate());
        cbLawStatus->setCurrentIndex(1);
        LawStatusChanged();
        SetPeriods(DefaultPeriods());
        SetRateCaps(DefaultRateCaps());
        LoadHandbooks();
        pgctrlParams->setCurrentIndex(0);
        chbFivePercentLimit->setChecked(false);
    }
    WireEvents();
    // the rate of today, asked off the window's thread; its answer leaves the new
    // calculation unmodified
    FQuietKeyRate = true;
    KeyRateRefresh();
    FAdressesChanged = false;
    connect(tv::InternetState(), &tv::TInternetState::changed, this, [this](bool online) { InternetChanged(online); });
}

TframeCalc_DailyFine::~TframeCalc_DailyFine()
{
    // answers still on their way are dropped
    if (FKeyRateCancel)
        FKeyRateCancel->store(true);
    if (FCourtsCancel)
        FCourtsCancel->store(true);
    FUpdating = true;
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
        btKeyRate = named(new QToolButton(main), "btKeyRate");
        btKeyRate->setText(QStringLiteral("Получить с сайта ЦБ РФ"));
        btKeyRate->setToolTip(QStringLiteral("Получить ключевую ставку на дату фактической передачи квартиры"));
        auto *rateRow = new QHBoxLayout;
        rateRow->addWidget(edKeyRate);
        rateRow->addWidget(btKeyRate);
        rateRow->addStretch(1);
        form->addRow(Caption(QStringLiteral("Ключевая ставка (ставка рефинансирования) ЦБ РФ на дату окончания периода "
                                            "просрочки, %"),
                             main, true),
                     rateRow);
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
        actAddRec = named(new QAction(tv::AppIcon(QStringLiteral("addRec")), QStringLiteral("Добавить период"), this),
                          "actAddRec");
        actDelRec = named(new QAction(tv::AppIcon(QStringLiteral("delRec")), QStringLiteral("Удалить период"), this),
                          "actDelRec");
        actClear =
            named(new QAction(tv::AppIcon(QStringLiteral("clear")), QStringLiteral("Восстановить по-умолчанию"), this),
                  "actClear");
        boxLay->addLayout(ListButtons(box, {actAddRec, actDelRec, actClear}));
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

        auto *capsBox = new QGroupBox(QStringLiteral("Ограничения ставки (постановления Правительства РФ)"), main);
        auto *capsLay = new QVBoxLayout(capsBox);
        actAddCap =
            named(new QAction(tv::AppIcon(QStringLiteral("addRec")), QStringLiteral("Добавить"), this), "actAddCap");
        actDelCap =
            named(new QAction(tv::AppIcon(QStringLiteral("delRec")), QStringLiteral("Удалить"), this), "actDelCap");
        actClearCaps =
            named(new QAction(tv::AppIcon(QStringLiteral("clear")), QStringLiteral("Восстановить по-умолчанию"), this),
                  "actClearCaps");
        capsLay->addLayout(ListButtons(capsBox, {actAddCap, actDelCap, actClearCaps}));
        grdRateCaps = named(new QTableWidget(0, 4, capsBox), "grdRateCaps");
        grdRateCaps->setHorizontalHeaderLabels({QStringLiteral("Начало"), QStringLiteral("Конец"),
                                                QStringLiteral("Не выше, %"), QStringLiteral("Постановление")});
        grdRateCaps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        grdRateCaps->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
        grdRateCaps->verticalHeader()->hide();
        grdRateCaps->setSelectionBehavior(QAbstractItemView::SelectRows);
        grdRateCaps->setSelectionMode(QAbstractItemView::SingleSelection);
        grdRateCaps->setItemDelegate(new TRateCapDelegate(grdRateCaps));
        grdRateCaps->setWordWrap(true);
        grdRateCaps->setMinimumHeight(110);
        capsLay->addWidget(grdRateCaps);
        lay->addWidget(capsBox, 1);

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
        if (!FUpdating)
            FAdressesChanged = true;
    });
    // the actual date: stored at once, the rate asked when the user is done with it
    connect(dtPeriodFinish, &TNullDateEdit::dateChanged, this, input);
    connect(dtPeriodFinish, &TNullDateEdit::dateCommitted, this, [this] { ActualDateCommitted(); });
    // a rate typed by the user is a stored input like the others
    connect(edKeyRate, &QLineEdit::textEdited, this, [this] {
        KeyRateTyped();
        InputChanged();
    });
    connect(btKeyRate, &QToolButton::clicked, this, [this] { KeyRateLookup(); });
    connect(cbPeriodOpt, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            InputEdited();
    });
    for (QPlainTextEdit *m : {memCourtByPayerData, memCourtByDevData, memCourtByObjData})
        connect(m, &QPlainTextEdit::textChanged, this, [this] {
            if (!FUpdating)
                InputEdited();
        });
    connect(cbLawStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (FUpdating)
            return;
        LawStatusChanged();
        FAdressesChanged = true;
        InputEdited();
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
    connect(actAddCap, &QAction::triggered, this, [this] { AddRateCap(); });
    connect(actDelCap, &QAction::triggered, this, [this] { DeleteRateCap(); });
    connect(actClearCaps, &QAction::triggered, this, [this] {
        SetRateCaps(DefaultRateCaps());
        PeriodsEdited();
    });
    connect(grdRateCaps, &QTableWidget::itemChanged, this, [this] { PeriodsEdited(); });
    connect(grdRateCaps, &QTableWidget::currentCellChanged, this, [this] { UpdateDelEnabled(); });
    connect(grdPeriods, &QTableWidget::itemChanged, this, [this] { PeriodsEdited(); });
    connect(grdPeriods, &QTableWidget::currentCellChanged, this, [this] { UpdateDelEnabled(); });
}

// ---- Change handlers ---------------------------------------------------------------

void TframeCalc_DailyFine::InputChanged()
{
    if (FUpdating)
        return;
    FAdressesChanged = true;
    InputEdited();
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
    if (FUpdating)
        return;
    FAdressesChanged = true;
    InputEdited();
}

void TframeCalc_DailyFine::ClearFiltersAndReload()
{
    FDevFilter.reset();
    FObjFilter.reset();
    const QScopedValueRollback<bool> guard(FUpdating, true);
    LoadHandbooks();
}

void TframeCalc_DailyFine::DevTitleChanged()
{
    UpdateDevCaption();
    if (FUpdating)
        return;
    const QString text = edDevTitle->text();
    if (text.isEmpty() && edObjAddress->currentText().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TDevRecordData> dev = CurrentDeveloper()) {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        edObjAddress->setEditText(QString());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FObjFilter = dev->id;
        LoadHbObjects();
        if (FObjs.size() == 1)
            edObjAddress->setEditText(FObjs.constFirst().Entry());
        UpdateObjCaption();
    }
    FAdressesChanged = true;
    InputEdited();
}

void TframeCalc_DailyFine::ObjAddressChanged()
{
    if (FUpdating)
        return;
    const QString text = edObjAddress->currentText();
    if (text.isEmpty() && edDevTitle->text().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TObjRecordData> obj = CurrentObject()) {
        bool finishMoved = false;
        {
            const QScopedValueRollback<bool> guard(FUpdating, true);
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
    InputEdited();
}

void TframeCalc_DailyFine::ObjAddressEnter()
{
    if (edDevTitle->text().isEmpty() && FObjFilter) {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        edObjAddress->setEditText(QString());
        ClearFiltersAndReload();
    }
}

void TframeCalc_DailyFine::InputEdited()
{
    // a court answer on its way belongs to the inputs before this edit
    ++FCourtsGeneration;
    InputsChanged();
}

void TframeCalc_DailyFine::ActualDateCommitted()
{
    if (FUpdating)
        return;
    FQuietKeyRate = false;
    KeyRateRefresh();
}

void TframeCalc_DailyFine::CourtClicked(int index)
{
    if (FUpdating)
        return;
    FSelectedCourtIndex = index;
    FCourtChosenByUser = true;
    InputEdited();
}

void TframeCalc_DailyFine::PageChanged(int index)
{
    if (FUpdating)
        return;
    if (index == 3 && FAdressesChanged)
        if (const std::optional<Money> fine = FineForCourts())
            RefreshCourtsInBackground(*fine);
}

void TframeCalc_DailyFine::PeriodsEdited()
{
    if (FUpdating)
        return;
    FAdressesChanged = true;
    InputEdited();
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
    const QScopedValueRollback<bool> guard(FUpdating, true);
    ShowWaitInfo(QStringLiteral("Загружаем данные по застройщикам..."));
    try {
        FDevs = ReadDevelopers(reg->localDb(), FDevFilter);
    } catch (const std::exception &e) {
        // the field stays a plain text field; the user learns why it offers nothing
        FDevs.clear();
        tv::ReportError(QStringLiteral("Не удалось прочитать справочник застройщиков: ") + ExceptionText(e));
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
    const QScopedValueRollback<bool> guard(FUpdating, true);
    ShowWaitInfo(QStringLiteral("Загружаем данные по объектам строительства..."));
    try {
        FObjs = ReadObjects(reg->localDb(), FObjFilter);
    } catch (const std::exception &e) {
        FObjs.clear();
        tv::ReportError(QStringLiteral("Не удалось прочитать справочник объектов строительства: ") + ExceptionText(e));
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

QList<TExcludedPeriod> TframeCalc_DailyFine::Periods() const
{
    QList<TExcludedPeriod> out;
    for (int r = 0; r < grdPeriods->rowCount(); ++r) {
        TExcludedPeriod p;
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

void TframeCalc_DailyFine::SetPeriods(const QList<TExcludedPeriod> &periods)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    grdPeriods->setRowCount(0);
    for (const TExcludedPeriod &p : periods) {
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
    return EncodeExcludedPeriods(Periods());
}

void TframeCalc_DailyFine::SetJSONPeriods(const QString &json)
{
    SetPeriods(DefaultPeriods());
    if (json.trimmed().isEmpty())
        return;
    if (const std::optional<QList<TExcludedPeriod>> periods = DecodeExcludedPeriods(json))
        SetPeriods(*periods);
}

void TframeCalc_DailyFine::AddPeriod()
{
    QList<TExcludedPeriod> p = Periods();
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
    const TExcludedPeriod p = Periods().at(r);
    const QString text = QStringLiteral("Удалить период (%1 - %2)?").arg(tv::DateText(p.start), tv::DateText(p.finish));
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        const QScopedValueRollback<bool> guard(FUpdating, true);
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

QList<TRateCap> TframeCalc_DailyFine::RateCaps() const
{
    QList<TRateCap> out;
    for (int r = 0; r < grdRateCaps->rowCount(); ++r) {
        TRateCap c;
        auto cell = [&](int col) {
            const QTableWidgetItem *item = grdRateCaps->item(r, col);
            return item ? item->data(Qt::EditRole) : QVariant();
        };
        c.start = cell(0).toDate();
        c.finish = cell(1).toDate();
        c.rate = Money::parse(cell(2).toString().toStdString()).value_or(Money());
        c.decree = cell(3).toString();
        out << c;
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
        const QVariant values[4] = {c.start, c.finish, tv::MoneyEditText(c.rate), c.decree};
        for (int col = 0; col < 4; ++col) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::EditRole, values[col]);
            if (col == 3)
                item->setToolTip(c.decree);
            grdRateCaps->setItem(r, col, item);
        }
    }
    grdRateCaps->resizeRowsToContents();
    UpdateDelEnabled();
}

void TframeCalc_DailyFine::AddRateCap()
{
    QList<TRateCap> caps = RateCaps();
    caps.append({QDate::currentDate(), QDate::currentDate().addDays(1), Money(), QString()});
    SetRateCaps(caps);
    grdRateCaps->setCurrentCell(grdRateCaps->rowCount() - 1, 0);
    PeriodsEdited();
}

void TframeCalc_DailyFine::DeleteRateCap()
{
    const int r = grdRateCaps->currentRow();
    if (r < 0 || r >= grdRateCaps->rowCount())
        return;
    const TRateCap c = RateCaps().at(r);
    const QString text =
        QStringLiteral("Удалить ограничение ставки (%1 - %2)?").arg(tv::DateText(c.start), tv::DateText(c.finish));
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        grdRateCaps->removeRow(r);
    }
    UpdateDelEnabled();
    PeriodsEdited();
}

void TframeCalc_DailyFine::UpdateDelEnabled()
{
    actDelRec->setEnabled(grdPeriods->rowCount() > 0);
    actDelCap->setEnabled(grdRateCaps->rowCount() > 0);
}

// ---- Key rate ----------------------------------------------------------------------

namespace {

// Asked on the look-up's own thread: the state follows the answer.
TInternetCheck ProbeOf(const QString &probe)
{
    return [probe] {
        const bool online = tv::ProbeInternet(probe);
        tv::InternetState()->Set(online);
        return online;
    };
}

TKeyRateResult FetchKeyRateOffThread(const TLookupSetup &setup, const QDate &actual)
{
    THttpClient client;
    client.SetConnectTimeout(setup.connectTimeout);
    client.SetTotalTimeout(setup.totalTimeout);
    return FetchKeyRate(client, setup.base, actual, ProbeOf(setup.probe));
}

// The courts of the three addresses in order; stops at the first that could not be asked.
QList<TCourtResult> LookupCourtsOffThread(const TLookupSetup &setup, const std::array<QString, 3> &addresses)
{
    THttpClient client;
    client.SetConnectTimeout(setup.connectTimeout);
    client.SetTotalTimeout(setup.totalTimeout);
    const TInternetCheck online = ProbeOf(setup.probe);
    QList<TCourtResult> results;
    for (const QString &address : addresses) {
        TCourtResult r;
        if (address.isEmpty())
            r.state = TLookupState::NotFound;
        else
            r = LookupCourt(client, setup.base, address, online);
        results << r;
        if (r.state != TLookupState::Done && r.state != TLookupState::NotFound)
            break;
    }
    return results;
}

} // namespace

void TframeCalc_DailyFine::KeyRateRefresh()
{
    if (FKeyRateCancel)
        FKeyRateCancel->store(true);
    const int generation = ++FKeyRateGeneration;
    const TLookupSetup setup = LookupSetup(tv::ServiceSetting(tv::kKeyRateUrl, QString::fromLatin1(DefaultKeyRateUrl)));
    const QDate actual = dtPeriodFinish->date();
    lblKeyRateGetInfo->setText(QStringLiteral("Получение ключевой ставки ЦБ РФ…"));
    FKeyRateCancel = tv::RunInBackground<TKeyRateResult>(
        this, [setup, actual] { return FetchKeyRateOffThread(setup, actual); },
        [this, generation](TKeyRateResult r) {
            // a rate typed, a date changed or a file opened since: the answer is too late
            if (generation == FKeyRateGeneration)
                ShowKeyRate(r);
        },
        [this, generation](const QString &error) {
            if (generation == FKeyRateGeneration)
                lblKeyRateGetInfo->setText(kRateFailed + QStringLiteral(" (") + error + QLatin1Char(')'));
        });
}

void TframeCalc_DailyFine::KeyRateLookup()
{
    if (FKeyRateCancel)
        FKeyRateCancel->store(true);
    const int generation = ++FKeyRateGeneration;
    const TLookupSetup setup = LookupSetup(tv::ServiceSetting(tv::kKeyRateUrl, QString::fromLatin1(DefaultKeyRateUrl)));
    const QDate actual = dtPeriodFinish->date();
    std::optional<TKeyRateResult> r;
    try {
        r = tv::RunWithWait<TKeyRateResult>(this, QStringLiteral("Получение ключевой ставки ЦБ РФ…"),
                                            [setup, actual] { return FetchKeyRateOffThread(setup, actual); });
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
        return;
    }
    if (r && generation == FKeyRateGeneration)
        ShowKeyRate(*r);
}

void TframeCalc_DailyFine::KeyRateTyped()
{
    // the user's figure wins over an answer still on its way
    ++FKeyRateGeneration;
    if (FKeyRateCancel)
        FKeyRateCancel->store(true);
    FKeyRateWaitsForInternet = false;
    lblKeyRateGetInfo->setText(QStringLiteral("Указана вручную"));
}

TLookupSetup TframeCalc_DailyFine::LookupSetup(const QString &base)
{
    TLookupSetup setup;
    setup.base = base;
    setup.probe = tv::InternetProbeAddress();
    setup.connectTimeout = Client().ConnectTimeout();
    setup.totalTimeout = Client().TotalTimeout();
    return setup;
}

void TframeCalc_DailyFine::ShowKeyRate(const TKeyRateResult &r)
{
    FKeyRateWaitsForInternet = false;
    switch (r.state) {
    case TLookupState::NoInternet:
    case TLookupState::NotConfigured:
        // the rate is asked again as soon as the internet is back
        FKeyRateWaitsForInternet = r.state == TLookupState::NoInternet;
        lblKeyRateGetInfo->setText(kNoInternetRate);
        return;
    case TLookupState::Done: {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        edKeyRate->setText(tv::MoneyEditText(r.rate));
    }
        lblKeyRateGetInfo->setText(QStringLiteral("(получена с сайта ЦБ РФ ") +
                                   QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                                   QLatin1Char(')'));
        break;
    case TLookupState::NotFound:
        // the value stays as it was, for the user to check or replace
        lblKeyRateGetInfo->setText(kRateFailed);
        break;
    case TLookupState::Failed:
        lblKeyRateGetInfo->setText(kRateFailed + QStringLiteral(" (") + r.error + QLatin1Char(')'));
        break;
    }
    if (std::exchange(FQuietKeyRate, false))
        return;
    FAdressesChanged = true;
    InputsChanged();
}

void TframeCalc_DailyFine::InternetChanged(bool online)
{
    if (online && FKeyRateWaitsForInternet)
        KeyRateRefresh();
    if (!online && FCourtsCancel == nullptr && FAdressesChanged)
        lblNoInternetForAutoCourt->setText(kNoInternetCourts);
    else if (online && lblNoInternetForAutoCourt->text() == kNoInternetCourts)
        lblNoInternetForAutoCourt->clear();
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
    const QScopedValueRollback<bool> guard(FUpdating, true);
    CourtRadio(index)->setChecked(true);
    FSelectedCourtIndex = index;
}

std::optional<Money> TframeCalc_DailyFine::FineForCourts()
{
    try {
        return CalculateFine(ValidatedInput(Inputs())).Fine;
    } catch (const std::exception &e) {
        // no penalty, no court: the page says why instead of choosing one for a wrong figure
        lblNoInternetForAutoCourt->setText(QStringLiteral("Суд не определен: ") + ExceptionText(e));
        return std::nullopt;
    }
}

std::array<QString, 3> TframeCalc_DailyFine::CourtAddresses() const
{
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    const std::optional<TObjRecordData> obj = CurrentObject();
    return {edPayerAddress->text().trimmed(), dev ? dev->address : QString(), obj ? obj->address : QString()};
}

void TframeCalc_DailyFine::CancelCourts()
{
    ++FCourtsGeneration;
    if (FCourtsCancel)
        FCourtsCancel->store(true);
    FCourtsCancel.reset();
}

bool TframeCalc_DailyFine::UpdateCourts(Money fine)
{
    CancelCourts();
    lblNoInternetForAutoCourt->clear();
    const QString base = tv::ServiceSetting(tv::kCourtLookupUrl);
    if (base.isEmpty()) {
        lblNoInternetForAutoCourt->setText(kCourtsNotConfigured);
        return true;
    }
    if (!FAdressesChanged)
        return true;
    const TLookupSetup setup = LookupSetup(base);
    const std::array<QString, 3> addresses = CourtAddresses();
    std::optional<QList<TCourtResult>> results;
    try {
        results =
            tv::RunWithWait<QList<TCourtResult>>(this, QStringLiteral("Поиск судов по адресам…"), [setup, addresses] {
                return LookupCourtsOffThread(setup, addresses);
            });
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
        return false;
    }
    if (!results)
        return false; // «Отмена»: everything stays as it was
    ShowCourts(*results, addresses, fine);
    return true;
}

void TframeCalc_DailyFine::RefreshCourtsInBackground(Money fine)
{
    CancelCourts();
    lblNoInternetForAutoCourt->clear();
    const QString base = tv::ServiceSetting(tv::kCourtLookupUrl);
    if (base.isEmpty()) {
        lblNoInternetForAutoCourt->setText(kCourtsNotConfigured);
        return;
    }
    const TLookupSetup setup = LookupSetup(base);
    const std::array<QString, 3> addresses = CourtAddresses();
    const int generation = FCourtsGeneration;
    lblNoInternetForAutoCourt->setText(QStringLiteral("Обновляем данные по судам…"));
    FCourtsCancel = tv::RunInBackground<QList<TCourtResult>>(
        this, [setup, addresses] { return LookupCourtsOffThread(setup, addresses); },
        [this, generation, addresses, fine](QList<TCourtResult> results) {
            // an input changed since: the answer belongs to other addresses or another penalty
            if (generation != FCourtsGeneration)
                return;
            FCourtsCancel.reset();
            ShowCourts(results, addresses, fine);
        },
        [this, generation](const QString &error) {
            if (generation != FCourtsGeneration)
                return;
            FCourtsCancel.reset();
            lblNoInternetForAutoCourt->setText(
                QStringLiteral("Сервис автоопределения суда не ответил (%1). Укажите суд вручную").arg(error));
        });
}

void TframeCalc_DailyFine::ShowCourts(const QList<TCourtResult> &results, const std::array<QString, 3> &addresses,
                                      Money fine)
{
    const TDailyFineInputs before = Inputs();
    lblNoInternetForAutoCourt->clear();
    QStringList notFound;
    bool complete = results.size() == 3;
    for (int i = 0; i < int(results.size()); ++i) {
        const TCourtResult &r = results[i];
        switch (r.state) {
        case TLookupState::Done: {
            const QString title = GetCourtTitle(r.court, fine);
            const QString address = GetCourtAddress(r.court, fine);
            if (!title.isEmpty() && !address.isEmpty()) {
                SetCourtMemo(i, JoinCourtText(title, address));
                if (!FCourtChosenByUser)
                    SelectCourt(i);
            } else {
                SetCourtMemo(i, QString());
                notFound << QString::fromUtf8(kCourtWhere[i]);
            }
            break;
        }
        case TLookupState::NotFound:
            // the memo is the user's text: it stays
            if (!addresses[size_t(i)].isEmpty())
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
    // the court texts are inputs of the document
    const TDailyFineInputs after = Inputs();
    if (after.SelectedCourt != before.SelectedCourt || after.CourtTexts != before.CourtTexts)
        InputsChanged();
}

void TframeCalc_DailyFine::SetCourtMemo(int index, const QString &text)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    CourtMemo(index)->setPlainText(text);
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_DailyFine::ResetParams()
{
    // a look-up still on its way must not overwrite what the file holds
    ++FKeyRateGeneration;
    if (FKeyRateCancel)
        FKeyRateCancel->store(true);
    FKeyRateWaitsForInternet = false;
    FQuietKeyRate = false;
    lblKeyRateGetInfo->clear();
    CancelCourts();
    const QScopedValueRollback<bool> guard(FUpdating, true);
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
    WriteInputs(Inputs(), p);
}

void TframeCalc_DailyFine::ReadParams(const tv::TCalcFileContent &f)
{
    ShowInputs(ReadInputs(f));
    // the court stored in the file is the user's choice
    FCourtChosenByUser = true;
    // the courts are looked up again for the loaded addresses
    FAdressesChanged = true;
}

// ---- The inputs --------------------------------------------------------------------

TDailyFineInputs TframeCalc_DailyFine::Inputs() const
{
    TDailyFineInputs in;
    in.Price = dgSum->text();
    in.KeyRate = edKeyRate->text();
    in.PeriodOpt = cbPeriodOpt->currentIndex();
    in.ContractDate = dtPeriodStart->date();
    in.ActualDate = dtPeriodFinish->date();
    in.ExclMode = chbExclMode->isChecked();
    in.ExclStart = dtPeriodStartExcl->date();
    in.ExclFinish = dtPeriodFinishExcl->date();
    in.ExclStart2 = dtPeriodStartExcl2->date();
    in.ExclFinish2 = dtPeriodFinishExcl2->date();
    in.LawStatus = cbLawStatus->currentIndex() == kLegalEntity ? kLegalEntity : kNaturalPerson;
    in.OrgTitle = edOrgTitle->text();
    in.LastName = edPayerLastName->text();
    in.FirstName = edPayerFirstName->text();
    in.MiddleName = edPayerMiddleName->text();
    in.PayerAddress = edPayerAddress->text();
    in.DevTitle = edDevTitle->text();
    in.ObjAddress = edObjAddress->currentText();
    in.SelectedCourt = FSelectedCourtIndex;
    for (int i = 0; i < 3; ++i)
        in.CourtTexts[size_t(i)] = CourtMemo(i)->toPlainText();
    in.FivePercentLimit = chbFivePercentLimit->isChecked();
    in.Periods = Periods();
    in.RateCaps = RateCaps();
    return in;
}

void TframeCalc_DailyFine::ShowInputs(const TDailyFineInputs &in)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    dgSum->setText(in.Price);
    edKeyRate->setText(in.KeyRate);
    cbPeriodOpt->setCurrentIndex(in.PeriodOpt >= 0 && in.PeriodOpt < cbPeriodOpt->count() ? in.PeriodOpt : 0);
    dtPeriodStart->setDate(in.ContractDate);
    dtPeriodFinish->setDate(in.ActualDate);
    chbExclMode->setChecked(in.ExclMode);
    dtPeriodStartExcl->setDate(in.ExclStart);
    dtPeriodFinishExcl->setDate(in.ExclFinish);
    dtPeriodStartExcl2->setDate(in.ExclStart2);
    dtPeriodFinishExcl2->setDate(in.ExclFinish2);
    cbLawStatus->setCurrentIndex(in.LawStatus == kLegalEntity ? kLegalEntity : kNaturalPerson);
    LawStatusChanged();
    edOrgTitle->setText(in.OrgTitle);
    edPayerLastName->setText(in.LastName);
    edPayerFirstName->setText(in.FirstName);
    edPayerMiddleName->setText(in.MiddleName);
    edPayerAddress->setText(in.PayerAddress);
    edDevTitle->setText(in.DevTitle);
    edObjAddress->setEditText(in.ObjAddress);
    SelectCourt(in.SelectedCourt >= 0 && in.SelectedCourt < 3 ? in.SelectedCourt : 0);
    for (int i = 0; i < 3; ++i)
        SetCourtMemo(i, in.CourtTexts[size_t(i)]);
    chbFivePercentLimit->setChecked(in.FivePercentLimit);
    SetPeriods(in.Periods);
    SetRateCaps(in.RateCaps);
    UpdatePayerCaption();
    UpdateDevCaption();
    UpdateObjCaption();
}

// ---- Run ---------------------------------------------------------------------------

QString TframeCalc_DailyFine::PayerShortTP(const TDailyFineInputs &in)
{
    const QString shortName = PayerShort(in);
    if (!PayerDeclined(in))
        return shortName;
    const QString middle = in.MiddleName.trimmed();
    int sex = middle.isEmpty() ? -1 : tv::DeklinGetSex(middle);
    // no patronymic, or one that tells nothing: the first name decides
    if (sex != 0 && sex != 1)
        sex = tv::SexByFirstName(in.FirstName);
    const std::uint8_t sexByte = sex == 0 ? 0 : 255;
    return tv::DeklinGetFIOFS(shortName, sexByte, 5);
}

TDocumentContext TframeCalc_DailyFine::DocumentContext(const TDailyFineInputs &in) const
{
    TDocumentContext c;
    c.developer = CurrentDeveloper();
    c.object = CurrentObject();
    c.payerShortTP = PayerShortTP(in);
    return c;
}

TVariables TframeCalc_DailyFine::ReportVariables()
{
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
    if (!QFileInfo(tv::TemplatePath(kTemplate)).isFile()) {
        BuildDocument(kTemplate, {}); // says that the template is missing
        return;
    }
    // read once, refused before anything changes
    TDailyFineInputs in = Inputs();
    TDailyFineInput calc;
    TDailyFineResult result;
    try {
        calc = ValidatedInput(in);
        result = CalculateFine(calc);
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
        return;
    }
    // the court depends on the penalty: the court itself or its higher court
    if (!UpdateCourts(result.Fine))
        return;
    in.SelectedCourt = FSelectedCourtIndex;
    for (int i = 0; i < 3; ++i)
        in.CourtTexts[size_t(i)] = CourtMemo(i)->toPlainText();
    TVariables vars;
    QList<TDocumentTable> tables;
    try {
        const TDocumentContext context = DocumentContext(in);
        vars = DocumentVariables(in, calc, result, context);
        tables = DocumentTables(in, calc, result, context);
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
        for (const TDocumentTable &t : tables) {
            tv::richtext::TReportDataset dataset{t.name, t.fields, {}};
            for (const QStringList &row : t.rows)
                dataset.addRow(row);
            report.addDataset(dataset);
        }
    });
    if (built)
        MarkModified(); // the document is stored with the calculation
}

TV_REGISTER_FRAME(TframeCalc_DailyFine)

} // namespace tv::dailyfine
