#include "frames/dailyfine/APPFrameCalc_DailyFine.h"

#include "core/CalcError.h"
#include "deklin/DeklinFIO.h"
#include "frames/dailyfine/DailyFineRanking.h"
#include "richtext/RtfReport.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "services/APPTemplates.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "services/InternetProbe.h"
#include "services/ReferenceData.h"
#include "services/Texts.h"
#include "services/UserMessages.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "shell/AppIcons.h"
#include "shell/BackgroundTask.h"
#include "shell/TDocumentView.h"
#include "shell/TNullDateEdit.h"
#include "shell/TWrapButton.h"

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
#include <QPlainTextEdit>
#include <QRadioButton>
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

const QString kSection = QStringLiteral("frameCalc_DailyFine");
const QString kTemplate = QStringLiteral("tplSimpleFineCalc.rtf");
const QString kCaption = QStringLiteral("Сообщение");

const QString kNoInternetCourts =
    QStringLiteral("Интернет подключение отсутствует. Сервис автоопределения суда по адресу недоступен");
const QString kCourtsNotConfigured = QStringLiteral(
    "Адрес сервиса автоопределения суда не задан в настройках: суд не определяется, укажите его вручную");
const QString kUpdatingCourts = QStringLiteral("Обновляем данные по судам…");

const char *const kCourtBase[3] = {"По адресу дольщика", "По адресу застройщика", "По адресу объекта строительства"};
const char *const kCourtWhere[3] = {"дольщика", "застройщика", "объекта строительства"};
const char *const kCourtRadios[3] = {"rdCourtByPayer", "rdCourtByDev", "rdCourtByObj"};
const char *const kCourtMemos[3] = {"memCourtByPayerData", "memCourtByDevData", "memCourtByObjData"};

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
class TRateCapDelegate : public TPeriodDateDelegate
{
public:
    using TPeriodDateDelegate::TPeriodDateDelegate;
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
        QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (index.column() == 2) {
            // a figure the cell refuses (unfinished, finer than four places) keeps the cell as it was
            const tv::TTypedRead<Money> rate = tv::ReadTypedFigure(text, RateCapField(index.row()));
            if (!rate.ok())
                return;
            text = tv::MoneyEditText(*rate.value);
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
        cbLawStatus->setCurrentIndex(kNaturalPerson);
        LawStatusChanged();
        SetPeriods(DefaultPeriods());
        SetRateCaps(DefaultRateCaps());
        LoadHandbooks();
    }
    WireEvents();
    // the rate of today, asked off the window's thread
    AskKeyRate(TLookupBook::TAsker::Start);
    connect(tv::InternetState(), &tv::TInternetState::changed, this, [this](bool online) { InternetChanged(online); });
}

TframeCalc_DailyFine::~TframeCalc_DailyFine()
{
    // the children going away must not reach the handlers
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

namespace {
template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QAction *Action(QObject *parent, const char *icon, const QString &text, const char *name)
{
    return Named(new QAction(tv::AppIcon(QString::fromLatin1(icon)), text, parent), name);
}

QTableWidget *Grid(QWidget *parent, const char *name, const QStringList &headers, QStyledItemDelegate *delegate)
{
    auto *grid = Named(new QTableWidget(0, int(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    delegate->setParent(grid);
    grid->setItemDelegate(delegate);
    return grid;
}
} // namespace

void TframeCalc_DailyFine::BuildLayout()
{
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
    auto page = [this](const QString &caption, const char *name) {
        auto *scroll = new QScrollArea(pgctrlParams);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *w = Named(new QWidget, name);
        scroll->setWidget(w);
        pgctrlParams->addTab(scroll, caption);
        return w;
    };
    BuildMainPage(page(QStringLiteral("Основные"), "tsMain"));
    QWidget *payer = page(QStringLiteral("Дольщик (истец)"), "tsPayer");
    BuildPartiesPages(payer, page(QStringLiteral("Застройщик (ответчик)"), "tsDeveloper"));
    BuildCourtsPage(page(QStringLiteral("Суды"), "tsCourts"));
    // A page scrolls down, never sideways: each one fits beside its vertical scroll bar.
    int widest = 0;
    for (int i = 0; i < pgctrlParams->count(); ++i)
        if (const auto *scroll = qobject_cast<QScrollArea *>(pgctrlParams->widget(i)))
            widest = std::max(widest, scroll->widget()->minimumSizeHint().width());
    pgctrlParams->setMinimumWidth(
        std::max(pgctrlParams->minimumWidth(), widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8));

    splitter->addWidget(DocumentView());
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({400, 700}); // shared in this proportion once the tab has its width
}

void TframeCalc_DailyFine::BuildMainPage(QWidget *main)
{
    auto *lay = new QVBoxLayout(main);
    auto *form = new QFormLayout;
    // captions above their fields: the long ones stay readable in a narrow page
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    dgSum = Named(new QLineEdit(TDailyFineInputs().Price, main), "dgSum");
    dgSum->setAlignment(Qt::AlignRight);
    dgSum->setMaximumWidth(250);
    form->addRow(Caption(QStringLiteral("Цена договора (стоимость квартиры), руб."), main), dgSum);
    dtPeriodStart = Named(new TNullDateEdit(main), "dtPeriodStart");
    form->addRow(Caption(QStringLiteral("Дата передачи квартиры по договору"), main), dtPeriodStart);
    dtPeriodFinish = Named(new TNullDateEdit(main), "dtPeriodFinish");
    form->addRow(Caption(QStringLiteral("Дата фактической передачи квартиры"), main), dtPeriodFinish);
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
    lblKeyRateGetInfo = Named(new QLabel(main), "lblKeyRateGetInfo");
    lblKeyRateGetInfo->setWordWrap(true);
    lblKeyRateGetInfo->setStyleSheet(QStringLiteral("color: #505050;"));
    form->addRow(QString(), lblKeyRateGetInfo);
    cbPeriodOpt = Named(new QComboBox(main), "cbPeriodOpt");
    cbPeriodOpt->addItem(QStringLiteral("На день фактического исполнения"));
    form->addRow(Caption(QStringLiteral("Метод расчета"), main), cbPeriodOpt);
    lay->addLayout(form);

    auto *box = new QGroupBox(QStringLiteral("Исключаемые периоды"), main);
    auto *boxLay = new QVBoxLayout(box);
    actAddRec = Action(this, "addRec", QStringLiteral("Добавить период"), "actAddRec");
    actDelRec = Action(this, "delRec", QStringLiteral("Удалить период"), "actDelRec");
    actClear = Action(this, "clear", QStringLiteral("Восстановить по-умолчанию"), "actClear");
    boxLay->addLayout(ListButtons(box, {actAddRec, actDelRec, actClear}));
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
    actAddCap = Action(this, "addRec", QStringLiteral("Добавить"), "actAddCap");
    actDelCap = Action(this, "delRec", QStringLiteral("Удалить"), "actDelCap");
    actClearCaps = Action(this, "clear", QStringLiteral("Восстановить по-умолчанию"), "actClearCaps");
    capsLay->addLayout(ListButtons(capsBox, {actAddCap, actDelCap, actClearCaps}));
    grdRateCaps = Grid(capsBox, "grdRateCaps",
                       {QStringLiteral("Начало"), QStringLiteral("Конец"), QStringLiteral("Не выше, %"),
                        QStringLiteral("Постановление")},
                       new TRateCapDelegate);
    grdRateCaps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdRateCaps->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdRateCaps->setWordWrap(true);
    grdRateCaps->setMinimumHeight(110);
    capsLay->addWidget(grdRateCaps);
    lay->addWidget(capsBox, 1);

    chbFivePercentLimit =
        Named(new QCheckBox(QStringLiteral("Не более 5\u00a0% от суммы договора"), main), "chbFivePercentLimit");
    lay->addWidget(chbFivePercentLimit);
}

void TframeCalc_DailyFine::BuildPartiesPages(QWidget *payer, QWidget *dev)
{
    auto *lay = new QVBoxLayout(payer);
    auto *form = new QFormLayout;
    cbLawStatus = Named(new QComboBox(payer), "cbLawStatus");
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
            f->addRow(Caption(QString::fromUtf8(caption), w), *edit);
        }
        lay->addWidget(w);
        return w;
    };
    pnlOrgData = panel("pnlOrgData", {{"Наименование", &edOrgTitle}});
    pnlPersonData = panel(
        "pnlPersonData", {{"Фамилия", &edPayerLastName}, {"Имя", &edPayerFirstName}, {"Отчество", &edPayerMiddleName}});
    panel("pnlPayerAddress", {{"Адрес", &edPayerAddress}});
    edOrgTitle->setObjectName(QStringLiteral("edOrgTitle"));
    edPayerLastName->setObjectName(QStringLiteral("edPayerLastName"));
    edPayerFirstName->setObjectName(QStringLiteral("edPayerFirstName"));
    edPayerMiddleName->setObjectName(QStringLiteral("edPayerMiddleName"));
    edPayerAddress->setObjectName(QStringLiteral("edPayerAddress"));
    lay->addStretch(1);

    auto *grid = new QGridLayout(dev);
    edDevTitle = Named(new TDevEdit(dev), "edDevTitle");
    btClearDev = Named(new QToolButton(dev), "btClearDev");
    btClearDev->setText(QStringLiteral("Х"));
    btClearDev->setToolTip(QStringLiteral("Очистить поле ввода наименования застройщика"));
    edObjAddress = Named(new TComboBox(dev), "edObjAddress");
    edObjAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    edObjAddress->setMinimumContentsLength(20);
    btClearDevAddr = Named(new QToolButton(dev), "btClearDevAddr");
    btClearDevAddr->setText(QStringLiteral("Х"));
    btClearDevAddr->setToolTip(QStringLiteral("Очистить поле ввода адреса объекта"));
    grid->addWidget(Caption(QStringLiteral("Наименование"), dev), 0, 0, 1, 2);
    grid->addWidget(edDevTitle, 1, 0);
    grid->addWidget(btClearDev, 1, 1);
    grid->addWidget(Caption(QStringLiteral("Наименование и адрес объекта"), dev), 2, 0, 1, 2);
    grid->addWidget(edObjAddress, 3, 0);
    grid->addWidget(btClearDevAddr, 3, 1);
    grid->addWidget(Caption(QStringLiteral("Застройщик, которого нет в справочнике, вводится вручную: наименование, "
                                           "затем ИНН, ОГРН и адрес (например: ООО \"Застройщик\" ИНН 7700000000 "
                                           "ОГРН 1027700000000, г. Москва, ул. Тверская, д. 1)"),
                            dev, true),
                    4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
}

void TframeCalc_DailyFine::BuildCourtsPage(QWidget *courts)
{
    auto *lay = new QVBoxLayout(courts);
    const QString service = tv::ServiceSetting(tv::kCourtLookupUrl);
    lay->addWidget(Named(Caption(QStringLiteral("Суд определяется по адресу с помощью общедоступного веб-сервиса (%1); "
                                                "для этого нужно подключение к интернету. В настоящее время поиск "
                                                "осуществляется только по Москве и частично по Санкт-Петербургу. Для "
                                                "исков с размером неустойки до 100 тыс. рублей (истец — физическое "
                                                "лицо, потребитель) или до 50 тыс. рублей (истец — юридическое лицо) "
                                                "указывается мировой судья, иначе районный (городской суд)")
                                     .arg(service.isEmpty() ? QStringLiteral("адрес не задан в настройках") : service),
                                 courts, true),
                         "lblAutoCourtInfo"));
    lay->addWidget(Named(Caption(QStringLiteral("В поле суда первая строка — наименование суда, следующие строки — его "
                                                "адрес. Суд, записанный одной строкой, попадает в документ целиком как "
                                                "наименование суда."),
                                 courts, true),
                         "lblCourtTextInfo"));
    lblNoInternetForAutoCourt = Named(Caption(QString(), courts, true), "lblNoInternetForAutoCourt");
    lblNoInternetForAutoCourt->setStyleSheet(QStringLiteral("color: #C00000;"));
    lay->addWidget(lblNoInternetForAutoCourt);
    for (int i = 0; i < 3; ++i) {
        // long captions (names and addresses) wrap instead of widening the page
        FCourtRadios[size_t(i)] =
            Named(new tv::TWrapRadioButton(QString::fromUtf8(kCourtBase[i]), courts), kCourtRadios[i]);
        FCourtRadios[size_t(i)]->setProperty("Tag", i);
        FCourtMemos[size_t(i)] = Named(new QPlainTextEdit(courts), kCourtMemos[i]);
        FCourtMemos[size_t(i)]->setMaximumHeight(70);
        lay->addWidget(FCourtRadios[size_t(i)]);
        lay->addWidget(FCourtMemos[size_t(i)]);
    }
    FCourtRadios[0]->setChecked(true);
    lay->addStretch(1);
}

void TframeCalc_DailyFine::WireEvents()
{
    auto edited = [this] { Edited(); };
    connect(dgSum, &QLineEdit::textChanged, this, edited);
    // a price that reads is shown grouped as amounts are, once the user is done with it
    connect(dgSum, &QLineEdit::editingFinished, this, [this] {
        // not while a wait locks the inputs: what Run read stays what the field shows
        if (!dgSum->isModified() || !dgSum->isEnabled() || RunWaiting())
            return;
        if (const tv::TTypedRead<Money> price = tv::ReadTypedFigure(dgSum->text(), PriceField()); price.ok())
            if (const QString grouped = tv::MoneyFieldText(*price.value); grouped != dgSum->text())
                dgSum->setText(grouped);
    });
    connect(dtPeriodStart, &TNullDateEdit::dateChanged, this, edited);
    connect(chbFivePercentLimit, &QCheckBox::toggled, this, edited);
    // the actual date: stored at once, the rate asked when the user is done with it
    connect(dtPeriodFinish, &TNullDateEdit::dateChanged, this, edited);
    connect(dtPeriodFinish, &TNullDateEdit::dateCommitted, this, [this] {
        if (!FUpdating)
            AskKeyRate(TLookupBook::TAsker::Background);
    });
    // a rate typed by the user wins over an answer on its way
    connect(edKeyRate, &QLineEdit::textEdited, this, [this] {
        FLookups.KeyRateTyped();
        lblKeyRateGetInfo->setText(FLookups.KeyRateLabel());
        Edited();
    });
    connect(btKeyRate, &QToolButton::clicked, this, [this] { AskKeyRate(TLookupBook::TAsker::User); });
    connect(cbPeriodOpt, &QComboBox::currentIndexChanged, this, [this] { Edited(false); });
    // a court field emptied takes the court found by the next look-up
    for (QPlainTextEdit *m : FCourtMemos)
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { Edited(m->toPlainText().trimmed().isEmpty()); });
    connect(cbLawStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (FUpdating)
            return;
        LawStatusChanged();
        Edited();
    });
    for (QLineEdit *e : {edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress})
        connect(e, &QLineEdit::textChanged, this, [this] {
            UpdatePayerCaption();
            Edited();
        });
    connect(edDevTitle, &QLineEdit::textChanged, this, [this] { DevTitleChanged(); });
    connect(edObjAddress, &QComboBox::currentTextChanged, this, [this] { ObjAddressChanged(); });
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
        connect(FCourtRadios[size_t(i)], &QRadioButton::clicked, this, [this, i] { CourtClicked(i); });
    connect(pgctrlParams, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    connect(actAddRec, &QAction::triggered, this, [this] { AddPeriod(); });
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
    for (QTableWidget *grid : {grdPeriods, grdRateCaps}) {
        connect(grid, &QTableWidget::itemChanged, this, edited);
        connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateDelEnabled(); });
    }
}

// ---- Change handlers ---------------------------------------------------------------

void TframeCalc_DailyFine::Edited(bool addresses)
{
    if (FUpdating)
        return;
    // a court answer on its way belongs to the inputs before this edit
    if (FLookups.CourtsWaiting() && lblNoInternetForAutoCourt->text() == kUpdatingCourts)
        lblNoInternetForAutoCourt->clear();
    if (addresses)
        FLookups.InputsEdited();
    else
        FLookups.CancelCourts();
    // the note belongs to the document the edit made out of date
    ShowDocumentNote(QString());
    InputsChanged();
}

void TframeCalc_DailyFine::ShowDocumentNote(const QString &note)
{
    lblDocumentNote->setText(note);
    lblDocumentNote->setVisible(!note.isEmpty());
}

void TframeCalc_DailyFine::LawStatusChanged()
{
    const bool org = cbLawStatus->currentIndex() == kLegalEntity;
    pnlOrgData->setVisible(org);
    pnlPersonData->setVisible(!org);
    UpdatePayerCaption();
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
    if (edDevTitle->text().isEmpty() && edObjAddress->currentText().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TDevRecordData> dev = CurrentDeveloper()) {
        // the developer's objects; the only one is filled in
        const QScopedValueRollback<bool> guard(FUpdating, true);
        edObjAddress->setEditText(QString());
        FObjFilter = dev->id;
        LoadHbObjects();
        if (FObjs.size() == 1)
            edObjAddress->setEditText(FObjs.constFirst().Entry());
        UpdateObjCaption();
    }
    Edited();
}

void TframeCalc_DailyFine::ObjAddressChanged()
{
    if (FUpdating)
        return;
    if (edObjAddress->currentText().isEmpty() && edDevTitle->text().isEmpty() && (FDevFilter || FObjFilter)) {
        ClearFiltersAndReload();
    } else if (const std::optional<TObjRecordData> obj = CurrentObject()) {
        const bool takeDate = obj->start.isValid() && TakeObjectDate(obj->start);
        bool finishMoved = false;
        {
            const QScopedValueRollback<bool> guard(FUpdating, true);
            FDevFilter = obj->devId;
            if (takeDate) {
                dtPeriodStart->setDate(obj->start);
                // an actual date already there is the user's: Run says when it comes first
                if (!dtPeriodFinish->date().isValid() && dtPeriodFinish->text().trimmed().isEmpty()) {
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
            AskKeyRate(TLookupBook::TAsker::Background);
    }
    UpdateObjCaption();
    Edited();
}

bool TframeCalc_DailyFine::TakeObjectDate(const QDate &completed)
{
    const QDate shown = dtPeriodStart->date();
    const QString typed = dtPeriodStart->text().trimmed();
    if (!shown.isValid() && typed.isEmpty())
        return true;
    if (shown == completed)
        return false;
    const QString question =
        QStringLiteral("В поле «Дата передачи квартиры по договору» указано %1. Заменить на дату завершения "
                       "строительства объекта по справочнику %2?")
            .arg(shown.isValid() ? tv::DateText(shown) : QStringLiteral("«%1»").arg(typed), tv::DateText(completed));
    return tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"), question,
                          QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

void TframeCalc_DailyFine::ObjAddressEnter()
{
    if (edDevTitle->text().isEmpty() && FObjFilter) {
        const QScopedValueRollback<bool> guard(FUpdating, true);
        edObjAddress->setEditText(QString());
        ClearFiltersAndReload();
    }
}

void TframeCalc_DailyFine::CourtClicked(int index)
{
    if (FUpdating)
        return;
    FSelectedCourtIndex = index;
    FCourtChosenByUser = true;
    Edited(false);
}

void TframeCalc_DailyFine::PageChanged(int index)
{
    // the page «Суды» shows the courts of the current addresses: asked in the background
    if (FUpdating || index != 3 || !FLookups.AddressesChanged() || FLookups.CourtsWaiting() || RunWaiting())
        return;
    const std::optional<Money> fine = FineForCourts();
    if (!fine)
        return;
    const int lawStatus = Inputs().LawStatus;
    if (AskCourts(
            [this, fine, lawStatus](const QList<TCourtResult> &results, const std::array<QString, 3> &addresses) {
                ShowCourts(results, addresses, *fine, lawStatus);
            },
            [this](const QString &why) { ShowCourtsFailure(why); }))
        lblNoInternetForAutoCourt->setText(kUpdatingCourts);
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

// "name, address", or the one of them that is given.
QString NameAndAddress(const QString &name, const QString &address)
{
    return name.isEmpty() ? address : address.isEmpty() ? name : name + QStringLiteral(", ") + address;
}
} // namespace

void TframeCalc_DailyFine::UpdatePayerCaption()
{
    const QString name = cbLawStatus->currentIndex() == kLegalEntity
                             ? edOrgTitle->text().simplified()
                             : (edPayerLastName->text() + QLatin1Char(' ') + edPayerFirstName->text() +
                                QLatin1Char(' ') + edPayerMiddleName->text())
                                   .simplified();
    SetCaption(FCourtRadios[0], kCourtBase[0], NameAndAddress(name, edPayerAddress->text().trimmed()));
}

void TframeCalc_DailyFine::UpdateDevCaption()
{
    const std::optional<TDevRecordData> dev = CurrentDeveloper();
    SetCaption(FCourtRadios[1], kCourtBase[1],
               NameAndAddress(edDevTitle->text().trimmed(), dev ? dev->address : QString()));
}

void TframeCalc_DailyFine::UpdateObjCaption()
{
    SetCaption(FCourtRadios[2], kCourtBase[2], CourtAddresses(Inputs(), CurrentDeveloper(), CurrentObject())[2]);
}

void TframeCalc_DailyFine::SelectCourt(int index)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    FCourtRadios[size_t(index)]->setChecked(true);
    FSelectedCourtIndex = index;
}

void TframeCalc_DailyFine::SetCourtMemo(int index, const QString &text)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    FCourtMemos[size_t(index)]->setPlainText(text);
}

// ---- Register ----------------------------------------------------------------------

namespace {
tv::TReferenceData *Register()
{
    tv::TReferenceData *r = g_referenceOverride ? g_referenceOverride : tv::ReferenceDb();
    return r && r->isLocalSqlReady() ? r : nullptr;
}

// The rows of a register list; on failure none, and the user learns why the field offers nothing.
template <class R>
QList<R> ReadList(const std::function<QList<R>(SQLite::Database &)> &read, const char *what)
{
    try {
        return read(Register()->localDb());
    } catch (const std::exception &e) {
        tv::ReportError(QStringLiteral("Не удалось прочитать справочник ") + QString::fromUtf8(what) +
                        QStringLiteral(": ") + ExceptionText(e));
        return {};
    }
}
} // namespace

void TframeCalc_DailyFine::LoadHandbooks()
{
    LoadHbDevData();
    LoadHbObjects();
}

void TframeCalc_DailyFine::LoadHbDevData()
{
    if (!Register())
        return;
    const QScopedValueRollback<bool> guard(FUpdating, true);
    FDevs = ReadList<TDevRecordData>([this](SQLite::Database &db) { return ReadDevelopers(db, FDevFilter); },
                                     "застройщиков");
    QStringList entries;
    for (const TDevRecordData &d : FDevs)
        entries << d.Entry();
    edDevTitle->ClearACList();
    edDevTitle->setACItems(entries);
}

void TframeCalc_DailyFine::LoadHbObjects()
{
    if (!Register())
        return;
    const QScopedValueRollback<bool> guard(FUpdating, true);
    FObjs = ReadList<TObjRecordData>([this](SQLite::Database &db) { return ReadObjects(db, FObjFilter); },
                                     "объектов строительства");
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
}

std::optional<TDevRecordData> TframeCalc_DailyFine::CurrentDeveloper() const
{
    const QString text = edDevTitle->text();
    for (const TDevRecordData &d : FDevs)
        if (!text.isEmpty() && d.Entry() == text)
            return d;
    return std::nullopt;
}

std::optional<TObjRecordData> TframeCalc_DailyFine::CurrentObject() const
{
    const QString text = edObjAddress->currentText();
    for (const TObjRecordData &o : FObjs)
        if (!text.isEmpty() && o.Entry() == text)
            return o;
    return std::nullopt;
}

// ---- Excluded periods and rate caps ------------------------------------------------

QList<TExcludedPeriod> TframeCalc_DailyFine::Periods() const
{
    QList<TExcludedPeriod> out;
    for (int r = 0; r < grdPeriods->rowCount(); ++r) {
        auto cell = [&](int c) { return grdPeriods->item(r, c); };
        out.append({cell(0) && cell(0)->checkState() == Qt::Checked,
                    cell(1) ? cell(1)->data(Qt::EditRole).toDate() : QDate(),
                    cell(2) ? cell(2)->data(Qt::EditRole).toDate() : QDate()});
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
    SetPeriods(DecodeExcludedPeriods(json).value_or(DefaultPeriods()));
}

void TframeCalc_DailyFine::AddPeriod()
{
    SetPeriods(Periods() << TExcludedPeriod{true, QDate::currentDate(), QDate::currentDate().addDays(1)});
    grdPeriods->setCurrentCell(grdPeriods->rowCount() - 1, 1);
    Edited();
}

void TframeCalc_DailyFine::DeleteRow(QTableWidget *grid, const QString &question)
{
    const int r = grid->currentRow();
    if (r < 0 || r >= grid->rowCount())
        return;
    // both lists keep the first and the last day in their first two date cells
    const int first = grid == grdPeriods ? 1 : 0;
    const QString text = question.arg(tv::DateText(grid->item(r, first)->data(Qt::EditRole).toDate()),
                                      tv::DateText(grid->item(r, first + 1)->data(Qt::EditRole).toDate()));
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                       QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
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
        auto cell = [&](int col) {
            const QTableWidgetItem *item = grdRateCaps->item(r, col);
            return item ? item->data(Qt::EditRole) : QVariant();
        };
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
    SetRateCaps(RateCaps() << TRateCap{QDate::currentDate(), QDate::currentDate().addDays(1), Money(), QString()});
    grdRateCaps->setCurrentCell(grdRateCaps->rowCount() - 1, 0);
    Edited();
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
} // namespace

TLookupSetup TframeCalc_DailyFine::LookupSetup(const QString &base)
{
    return {base, tv::InternetProbeAddress(), Client().ConnectTimeout(), Client().TotalTimeout()};
}

void TframeCalc_DailyFine::AskKeyRate(TLookupBook::TAsker asker)
{
    const TLookupSetup setup = LookupSetup(tv::ServiceSetting(tv::kKeyRateUrl, QString::fromLatin1(DefaultKeyRateUrl)));
    const QDate actual = dtPeriodFinish->date();
    const quint64 generation = FLookups.StartKeyRate(asker);
    lblKeyRateGetInfo->setText(FLookups.KeyRateLabel());
    FLookups.SetKeyRateCancel(
        generation,
        tv::RunInBackground<TKeyRateResult>(
            this, [setup, actual] { return FetchKeyRate(setup, actual, ProbeOf(setup.probe)); },
            [this, generation](TKeyRateResult r) {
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
    if (step.late)
        return;
    if (step.user)
        EndRunWait(); // the wait of the user's request
    lblKeyRateGetInfo->setText(step.label);
    // a rate that changes nothing marks nothing
    if (step.rate && tv::ReadTypedFigure(edKeyRate->text(), KeyRateField()).value != step.rate) {
        const bool wasModified = IsModified();
        {
            const QScopedValueRollback<bool> guard(FUpdating, true);
            edKeyRate->setText(tv::MoneyEditText(*step.rate));
        }
        // a Run waiting for its courts keeps its look-up; its document goes out of date
        if (RunWaiting())
            FLookups.SetAddressesChanged(true);
        else
            FLookups.InputsEdited();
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
    if (online && FLookups.KeyRateWaitsForInternet() && !RunWaiting())
        AskKeyRate(TLookupBook::TAsker::Background);
    if (!online && !FLookups.CourtsWaiting() && FLookups.AddressesChanged())
        lblNoInternetForAutoCourt->setText(kNoInternetCourts);
    else if (online && lblNoInternetForAutoCourt->text() == kNoInternetCourts)
        lblNoInternetForAutoCourt->clear();
}

// ---- Courts ------------------------------------------------------------------------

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

bool TframeCalc_DailyFine::AskCourts(
    std::function<void(const QList<TCourtResult> &, const std::array<QString, 3> &)> done,
    std::function<void(const QString &)> failed)
{
    const QString base = tv::ServiceSetting(tv::kCourtLookupUrl);
    if (base.isEmpty()) {
        lblNoInternetForAutoCourt->setText(kCourtsNotConfigured);
        return false;
    }
    const TLookupSetup setup = LookupSetup(base);
    const std::array<QString, 3> addresses = CourtAddresses(Inputs(), CurrentDeveloper(), CurrentObject());
    const quint64 generation = FLookups.StartCourts();
    FLookups.SetCourtsCancel(
        generation, tv::RunInBackground<QList<TCourtResult>>(
                        this, [setup, addresses] { return LookupCourts(setup, addresses, ProbeOf(setup.probe)); },
                        [this, generation, addresses, done](QList<TCourtResult> results) {
                            if (FLookups.CourtsAnswered(generation, results))
                                done(results, addresses);
                        },
                        [this, generation, failed](const QString &why) {
                            if (FLookups.CourtsFailed(generation))
                                failed(why);
                        }));
    return true;
}

void TframeCalc_DailyFine::ShowCourtsFailure(const QString &why)
{
    lblNoInternetForAutoCourt->setText(
        QStringLiteral("Сервис автоопределения суда не ответил (%1). Укажите суд вручную").arg(why));
}

void TframeCalc_DailyFine::ShowCourts(const QList<TCourtResult> &results, const std::array<QString, 3> &addresses,
                                      Money fine, int lawStatus)
{
    const TDailyFineInputs before = Inputs();
    lblNoInternetForAutoCourt->clear();
    QStringList notFound, kept;
    for (int i = 0; i < int(results.size()); ++i) {
        const TCourtResult &r = results[i];
        switch (r.state) {
        case TLookupState::Done: {
            const QString title = GetCourtTitle(r.court, fine, lawStatus);
            const QString address = GetCourtAddress(r.court, fine, lawStatus);
            const bool found = !title.isEmpty() && !address.isEmpty();
            // a court the user typed or the file brought stays: the page names the one found
            const TLookupBook::TCourtFill fill = FLookups.CourtFound(i, FCourtMemos[size_t(i)]->toPlainText(),
                                                                     found ? JoinCourtText(title, address) : QString());
            if (fill.take) {
                SetCourtMemo(i, found ? JoinCourtText(title, address) : QString());
                if (found && !FCourtChosenByUser)
                    SelectCourt(i);
            }
            if (!fill.kept.isEmpty())
                kept << QStringLiteral("По адресу %1 сервис нашел другой суд: %2, %3. Указанный суд не заменен; "
                                       "чтобы взять найденный, очистите поле.")
                            .arg(QString::fromUtf8(kCourtWhere[i]), title, address);
            if (!found)
                notFound << QString::fromUtf8(kCourtWhere[i]);
            break;
        }
        case TLookupState::NotFound:
            // the memo is the user's text: it stays
            if (!addresses[size_t(i)].isEmpty())
                notFound << QString::fromUtf8(kCourtWhere[i]);
            break;
        case TLookupState::NoInternet:
        case TLookupState::NotConfigured: lblNoInternetForAutoCourt->setText(kNoInternetCourts); break;
        case TLookupState::Failed: ShowCourtsFailure(r.error); break;
        }
    }
    // every address asked: say where none was found
    QStringList notes;
    if (!lblNoInternetForAutoCourt->text().isEmpty())
        notes << lblNoInternetForAutoCourt->text();
    if (!FLookups.AddressesChanged() && !notFound.isEmpty())
        notes << QStringLiteral("Суд не найден по адресу: ") + notFound.join(QStringLiteral(", "));
    lblNoInternetForAutoCourt->setText((notes + kept).join(QLatin1Char('\n')));
    // the court texts are inputs of the document
    const TDailyFineInputs after = Inputs();
    if (after.SelectedCourt != before.SelectedCourt || after.CourtTexts != before.CourtTexts)
        InputsChanged();
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_DailyFine::ResetParams()
{
    // a look-up still on its way must not overwrite what the file holds
    FLookups.Reset();
    lblKeyRateGetInfo->clear();
    TDailyFineInputs in;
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
    ShowInputs(in);
    if (FDevFilter || FObjFilter)
        ClearFiltersAndReload();
    FCourtChosenByUser = false;
    ShowDocumentNote(QString());
    DocumentView()->clearDocument();
}

void TframeCalc_DailyFine::WriteParams(tv::TCalcParams &p) const
{
    WriteInputs(Inputs(), p);
}

void TframeCalc_DailyFine::ReadParams(const tv::TCalcFileContent &f)
{
    QStringList warnings;
    ShowInputs(ReadInputs(f, &warnings));
    // the court stored in the file is the user's choice
    FCourtChosenByUser = true;
    // the courts are looked up again for the loaded addresses
    FLookups.SetAddressesChanged(true);
    // the defaults change the figure: said at once
    if (!warnings.isEmpty())
        tv::MessageBox(QMessageBox::Warning, kCaption, warnings.join(QLatin1Char('\n')), QMessageBox::Ok, this);
}

// ---- The inputs --------------------------------------------------------------------

namespace {
// The text of a date field that holds no date, for the message that says so.
QString NotADate(const TNullDateEdit *e)
{
    return e->date().isValid() ? QString() : e->text().trimmed();
}

void ShowDate(TNullDateEdit *e, const QDate &date, const QString &typed)
{
    e->setDate(date);
    if (!date.isValid() && !typed.isEmpty())
        e->setText(typed);
}
} // namespace

TDailyFineInputs TframeCalc_DailyFine::Inputs() const
{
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
    in.DevTitle = edDevTitle->text();
    in.ObjAddress = edObjAddress->currentText();
    in.SelectedCourt = FSelectedCourtIndex;
    for (size_t i = 0; i < 3; ++i)
        in.CourtTexts[i] = FCourtMemos[i]->toPlainText();
    in.FivePercentLimit = chbFivePercentLimit->isChecked();
    in.Periods = Periods();
    in.RateCaps = RateCaps();
    return in;
}

void TframeCalc_DailyFine::ShowInputs(const TDailyFineInputs &in)
{
    const QScopedValueRollback<bool> guard(FUpdating, true);
    // what no widget shows is kept for the file
    FKept.ExclMode = in.ExclMode;
    FKept.ExclStart = in.ExclStart;
    FKept.ExclFinish = in.ExclFinish;
    FKept.ExclStart2 = in.ExclStart2;
    FKept.ExclFinish2 = in.ExclFinish2;
    dgSum->setText(in.Price);
    edKeyRate->setText(in.KeyRate);
    cbPeriodOpt->setCurrentIndex(in.PeriodOpt >= 0 && in.PeriodOpt < cbPeriodOpt->count() ? in.PeriodOpt : 0);
    ShowDate(dtPeriodStart, in.ContractDate, in.ContractDateTyped);
    ShowDate(dtPeriodFinish, in.ActualDate, in.ActualDateTyped);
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
    // long texts read from their start
    for (QLineEdit *e : {dgSum, edOrgTitle, edPayerLastName, edPayerFirstName, edPayerMiddleName, edPayerAddress,
                         static_cast<QLineEdit *>(edDevTitle), edObjAddress->lineEdit()})
        if (e)
            e->setCursorPosition(0);
    UpdatePayerCaption();
    UpdateDevCaption();
    UpdateObjCaption();
}

// ---- Run ---------------------------------------------------------------------------

TDocumentContext TframeCalc_DailyFine::DocumentContext(const TDailyFineInputs &in) const
{
    TDocumentContext c;
    c.developer = CurrentDeveloper();
    c.object = CurrentObject();
    c.payerShortTP = PayerShort(in);
    if (PayerDeclined(in)) {
        const QString middle = in.MiddleName.trimmed();
        int sex = middle.isEmpty() ? -1 : tv::DeklinGetSex(middle);
        // no patronymic, or one that tells nothing: the first name decides
        if (sex != 0 && sex != 1)
            sex = tv::SexByFirstName(in.FirstName);
        c.payerShortTP = tv::DeklinGetFIOFS(c.payerShortTP, sex == 0 ? 0 : 255, 5);
    }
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
    if (RunWaiting())
        return;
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
    const quint64 generation = InputsGeneration();
    lblNoInternetForAutoCourt->clear();
    // the court depends on the penalty: the court itself or its higher court
    const bool asked = FLookups.AddressesChanged() &&
                       AskCourts(
                           [this, in, calc, result, context, generation](const QList<TCourtResult> &results,
                                                                         const std::array<QString, 3> &addresses) {
                               EndRunWait();
                               const bool current = InputsGeneration() == generation;
                               ShowCourts(results, addresses, result.Fine, calc.LawStatus);
                               // the penalty changed meanwhile: its court is looked up again next time
                               if (!current)
                                   FLookups.SetAddressesChanged(true);
                               FinishRun(in, calc, result, context, current ? InputsGeneration() : generation);
                           },
                           [this](const QString &why) {
                               EndRunWait();
                               ShowCourtsFailure(why);
                           });
    if (asked)
        BeginRunWait(QStringLiteral("Поиск судов по адресам…"), [this] { FLookups.CancelCourts(); });
    else
        FinishRun(in, calc, result, context, generation);
}

void TframeCalc_DailyFine::FinishRun(TDailyFineInputs in, const TDailyFineInput &calc, const TDailyFineResult &result,
                                     const TDocumentContext &context, quint64 generation)
{
    // the courts as the look-up left them
    in.SelectedCourt = FSelectedCourtIndex;
    for (size_t i = 0; i < 3; ++i)
        in.CourtTexts[i] = FCourtMemos[i]->toPlainText();
    const TVariables vars = DocumentVariables(in, calc, result, context);
    const QList<TDocumentTable> tables = DocumentTables(in, calc, result, context);
    const bool built = BuildDocument(
        kTemplate,
        [&](tv::richtext::TRtfReport &report) {
            for (const auto &[name, value] : vars)
                report.setVariable(name, value);
            for (const TDocumentTable &t : tables) {
                tv::richtext::TReportDataset dataset{t.name, t.fields, {}};
                for (const QStringList &row : t.rows)
                    dataset.addRow(row);
                report.addDataset(dataset);
            }
        },
        generation);
    if (built) {
        MarkModified(); // the document is stored with the calculation
        ShowDocumentNote(MissingPartiesNote(in, context));
    }
}

TV_REGISTER_FRAME(TframeCalc_DailyFine)

} // namespace tv::dailyfine
