#include "frames/gsp/APPFrameCalc_Gsp.h"

#include "frames/gsp/GspPages.h"
#include "net/HttpClient.h"
#include "richtext/RtfWriter.h"
#include "services/APPConfig.h"
#include "shell/TDocumentView.h"
#include "shell/AppIcons.h"
#include "services/FrameRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::gsp {

using tv::Money;

namespace {

const QString kSection = QStringLiteral("frameCalc_Gsp");
const QString kZeroText = QStringLiteral("0");

TframeCalc_Gsp::TLinkOpener &LinkOpener()
{
    static TframeCalc_Gsp::TLinkOpener opener;
    return opener;
}

// Official calculators and registers; every address can be replaced in the settings.
const char *const kLinkDefaultUrls[11] = {
    "",
    "https://vsrf.ru/",
    "https://mos-gorsud.ru/",
    "https://mos-sud.ru/",
    "https://my.arbitr.ru/",
    "https://msk.arbitr.ru/",
    "https://rospatent.gov.ru/",
    "https://rospatent.gov.ru/",
    "",
    "",
    "",
};

const char *const kLinkCaptions[8] = {
    "",
    "1) Калькулятор госпошлины по административному и гражданскому судопроизводству",
    "2) Калькулятор государственной пошлины для оплаты по делам, рассматриваемым Московским городским судом",
    "3) Калькулятор государственной пошлины для районных судов и участков мировых судей города Москвы",
    "4) Калькулятор государственной пошлины для системы арбитражных судов",
    "5) Калькулятор государственной пошлины Арбитражного суда города Москвы",
    "6) Калькулятор патентных и иных пошлин",
    "7) Поиск платежей, поступивших в Роспатент",
};

bool IsCtrlKey(QKeyEvent *e, Qt::Key key)
{
    return (e->modifiers() & Qt::ControlModifier) && e->key() == key;
}

bool IsPasteKey(QKeyEvent *e)
{
    return IsCtrlKey(e, Qt::Key_V) || e->matches(QKeySequence::Paste);
}

bool IsCopyKey(QKeyEvent *e)
{
    return IsCtrlKey(e, Qt::Key_C) || e->matches(QKeySequence::Copy);
}

// A typed character the amount fields refuse.
bool IsRefusedChar(QKeyEvent *e)
{
    const QString text = e->text();
    for (QChar c : text)
        if (!tv::gsp::IsAcceptedAmountChar(c))
            return true;
    return false;
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// An exit in the user's sense: focus moved to another control of the program.
bool IsExit(QEvent *event)
{
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

TFrameSetup GspSetup()
{
    TFrameSetup s;
    s.kind = TframeCalc_Gsp::CalcKind;
    s.objectName = kSection;
    s.savesFiles = TframeCalc_Gsp::SavesFiles;
    s.storesDocument = false;
    s.titleFormat = QStringLiteral("  Расчет госпошлины%s");
    s.saveFileName = QStringLiteral("Расчет госпошлины");
    s.handlers = {cptSave, cptSaveAs};
    for (TCalcProcType op : AllCalcProcTypes)
        s.states[op] = op >= cptSave;
    return s;
}

} // namespace

// ---- TMemo -------------------------------------------------------------------------

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next control, as in every other field.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TMemo::PasteFiltered()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return;
    const std::optional<QString> numbers = tv::gsp::FilterPastedNumbers(text);
    if (numbers)
        clipboard->setText(*numbers);
    if (!isReadOnly())
        insertPlainText(numbers ? *numbers : text);
}

QStringList TMemo::Lines() const
{
    QStringList lines = toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    if (source == QGuiApplication::clipboard()->mimeData()) {
        PasteFiltered();
        return;
    }
    // dropped text goes through the same filter, the clipboard stays as it is
    const QString text = source->text();
    const std::optional<QString> numbers = tv::gsp::FilterPastedNumbers(text);
    insertPlainText(numbers ? *numbers : text);
}

// ---- Re-entry guard ----------------------------------------------------------------

class TframeCalc_Gsp::TGuard
{
public:
    TGuard(std::bitset<hHandlerCount> &running, THandler h) : FRunning(running), FHandler(h), FEntered(!running.test(h))
    {
        if (FEntered)
            FRunning.set(h);
    }
    ~TGuard()
    {
        if (FEntered)
            FRunning.reset(FHandler);
    }
    explicit operator bool() const { return FEntered; }

private:
    std::bitset<hHandlerCount> &FRunning;
    THandler FHandler;
    bool FEntered;
};

// ---- Construction ------------------------------------------------------------------

TframeCalc_Gsp::TframeCalc_Gsp(QWidget *parent) : TCalcFrameBase(GspSetup(), parent)
{
    // general court, first instance, legal entity, no reductions, sum 0
    GSPInputData = TGSPInputData();
    BuildLayout();
    LoadLinkSettings();

    const QString zeroDuty = ZeroClaimDuty();
    P2_StateDuty_i_Edit->setText(zeroDuty);
    P2_StateDuty_n_Edit->setText(kZeroText);
    for (TEdit *e : P2_Add_Edit)
        e->setText(kZeroText);
    P2_Total_Edit->setText(kZeroText);
    P3_Claim1_Edit->setText(kZeroText);
    P3_StateDuty1_Edit->setText(zeroDuty);
    P3_Claim2_Edit->setText(kZeroText);
    P3_StateDuty2_Edit->setText(zeroDuty);
    P3_Additional_Edit->setText(kZeroText);
    P4_Claim_Edit->setText(kZeroText);
    P4_StateDuty_Edit->setText(zeroDuty);
    P4_Satisfied_Edit->setText(kZeroText);
    P4_Denied_Edit->setText(kZeroText);
    P4_ToPlaintiff_Edit->setText(kZeroText);
    P4_ToDefendant_Edit->setText(kZeroText);
    P1_MassCalc_Memo->clear();
    P1_MassResult_Memo->clear();

    WireEvents();
}

TframeCalc_Gsp::~TframeCalc_Gsp()
{
    // widgets going away must not run handlers any more
    FRunning.set();
    for (QObject *o : findChildren<QObject *>()) {
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
}

namespace {

TEdit *MakeEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new TEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
    }
    e->setMinimumWidth(140);
    return e;
}

QToolButton *MakeImage(QWidget *parent, const char *name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    QIcon icon = tv::AppIcon(QStringLiteral("copy"));
    if (icon.isNull())
        icon = parent->style()->standardIcon(QStyle::SP_ArrowLeft);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *MakeLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    return l;
}

// A page that scrolls when it is taller than the window (small screens).
QScrollArea *Scrolled(QWidget *parent, QWidget *page)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// The result document: copying a selection gives the same formats as the copy
// commands of the other frames, RTF included.
class TResultView : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor c = textCursor();
        QString text = c.selection().toPlainText();
        text.replace(QChar(0x2028), u'\n');
        text.replace(QChar(0x2029), u'\n');
        return tv::richtext::TDocumentView::rtfMimeData(tv::richtext::writeRtf(c), text);
    }
};

} // namespace

void TframeCalc_Gsp::BuildLayout()
{
    auto *clientLay = new QHBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, ClientArea());
    clientLay->addWidget(FSplitter);

    PageControl1 = new QTabWidget(FSplitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setToolTip(QStringLiteral("Вставить начальную цену иска"));

    // ---- Page 1 ----
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(Scrolled(PageControl1, TabSheet1), QStringLiteral("Простой"));
    {
        auto *lay = new QVBoxLayout(TabSheet1);
        auto *grid = new QGridLayout;
        P1_Claim_Edit = MakeEdit(TabSheet1, "P1_Claim_Edit");
        P1_StateDuty_Edit = MakeEdit(TabSheet1, "P1_StateDuty_Edit", true);
        grid->addWidget(MakeLabel(TabSheet1, QStringLiteral("Цена иска")), 0, 0);
        grid->addWidget(MakeLabel(TabSheet1, QStringLiteral("Госпошлина")), 0, 1);
        grid->addWidget(P1_Claim_Edit, 1, 0);
        grid->addWidget(P1_StateDuty_Edit, 1, 1);
        lay->addLayout(grid);

        P1_CourtOrder_CheckBox = new QCheckBox(QStringLiteral("Судебный приказ"), TabSheet1);
        P1_CourtOrder_CheckBox->setObjectName(QStringLiteral("P1_CourtOrder_CheckBox"));
        P1_ConsumerProtection_CheckBox = new QCheckBox(QStringLiteral("Защита прав потребителей"), TabSheet1);
        P1_ConsumerProtection_CheckBox->setObjectName(QStringLiteral("P1_ConsumerProtection_CheckBox"));
        auto *checks = new QHBoxLayout;
        checks->addWidget(P1_CourtOrder_CheckBox);
        checks->addWidget(P1_ConsumerProtection_CheckBox);
        checks->addStretch(1);
        lay->addLayout(checks);

        auto radio = [](QWidget *parent, const char *name, const QString &text) {
            auto *r = new QRadioButton(text, parent);
            r->setObjectName(QString::fromLatin1(name));
            return r;
        };
        auto *court = new QGroupBox(QStringLiteral("Суд"), TabSheet1);
        auto *courtLay = new QVBoxLayout(court);
        P1_SOU_Radio = radio(court, "P1_SOU_Radio", QStringLiteral("Суд общей юрисдикции (в т.ч. мировые судьи)"));
        P1_AS_Radio = radio(court, "P1_AS_Radio", QStringLiteral("Арбитражный суд"));
        courtLay->addWidget(P1_SOU_Radio);
        courtLay->addWidget(P1_AS_Radio);
        auto *payer = new QGroupBox(QStringLiteral("Плательщик"), TabSheet1);
        auto *payerLay = new QVBoxLayout(payer);
        P1_FL_Radio = radio(payer, "P1_FL_Radio", QStringLiteral("Физическое лицо"));
        P1_UL_Radio = radio(payer, "P1_UL_Radio", QStringLiteral("Юридическое лицо"));
        payerLay->addWidget(P1_FL_Radio);
        payerLay->addWidget(P1_UL_Radio);
        auto *row = new QHBoxLayout;
        row->addWidget(court, 3);
        row->addWidget(payer, 2);
        lay->addLayout(row);

        auto *instance = new QGroupBox(QStringLiteral("Инстанция"), TabSheet1);
        auto *instLay = new QVBoxLayout(instance);
        P1_FI_Radio = radio(instance, "P1_FI_Radio", QStringLiteral("Первая инстанция"));
        P1_AK_Radio =
            radio(instance, "P1_AK_Radio",
                  QStringLiteral("Апелляционная жалоба, частная жалоба, кассационная жалоба, на судебный приказ"));
        P1_NI_Radio = radio(instance, "P1_NI_Radio", QStringLiteral("Кассационная жалоба"));
        P1_KN_Radio = radio(instance, "P1_KN_Radio",
                            QStringLiteral("Кассационная или надзорная жалоба в ВС РФ, жалоба на определение ВС РФ"));
        for (QRadioButton *r : {P1_FI_Radio, P1_AK_Radio, P1_NI_Radio, P1_KN_Radio})
            instLay->addWidget(r);
        lay->addWidget(instance);

        auto *mass = new QGroupBox(QStringLiteral("Массовый расчет"), TabSheet1);
        auto *massLay = new QGridLayout(mass);
        P1_MassCalc_Memo = new TMemo(mass);
        P1_MassCalc_Memo->setObjectName(QStringLiteral("P1_MassCalc_Memo"));
        P1_MassResult_Memo = new TMemo(mass);
        P1_MassResult_Memo->setObjectName(QStringLiteral("P1_MassResult_Memo"));
        // the duties are computed: they can be copied, not typed or pasted over
        P1_MassResult_Memo->setReadOnly(true);
        {
            QPalette p = P1_MassResult_Memo->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            P1_MassResult_Memo->setPalette(p);
        }
        P1_MassCalc_Memo->setMinimumHeight(120);
        P1_MassResult_Memo->setMinimumHeight(120);
        massLay->addWidget(P1_MassCalc_Memo, 0, 0);
        massLay->addWidget(P1_MassResult_Memo, 0, 1);
        CorrectCourtOptionFor500 =
            new QCheckBox(QStringLiteral("Если цена иска более 500 т.р., то всегда считать как иск"), mass);
        CorrectCourtOptionFor500->setObjectName(QStringLiteral("CorrectCourtOptionFor500"));
        CorrectCourtOptionFor500->setEnabled(false);
        massLay->addWidget(CorrectCourtOptionFor500, 1, 0, 1, 2);
        lay->addWidget(mass, 1);

        P1_SOU_Radio->setChecked(true);
        P1_FI_Radio->setChecked(true);
        P1_FL_Radio->setChecked(true);
        SetPayerEnabled(false);
    }

    // ---- Page 2 ----
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(Scrolled(PageControl1, TabSheet2), QStringLiteral("Сводный"));
    {
        auto *grid = new QGridLayout(TabSheet2);
        P2_StateDuty_i_Edit = MakeEdit(TabSheet2, "P2_StateDuty_i_Edit", true);
        P2_StateDuty_n_Edit = MakeEdit(TabSheet2, "P2_StateDuty_n_Edit");
        P2_Image1 = MakeImage(TabSheet2, "P2_Image1", QStringLiteral("Вставить сумму госпошлины из первой вкладки"));
        int r = 0;
        grid->addWidget(MakeLabel(TabSheet2, QStringLiteral("Госпошлина (имущественный характер)")), r, 0);
        grid->addWidget(P2_StateDuty_i_Edit, r, 1);
        grid->addWidget(P2_Image1, r++, 2);
        grid->addWidget(MakeLabel(TabSheet2, QStringLiteral("Госпошлина (неимущественный характер)")), r, 0);
        grid->addWidget(P2_StateDuty_n_Edit, r++, 1);
        static const char *const names[4] = {"P2_Add1_Edit", "P2_Add2_Edit", "P2_Add3_Edit", "P2_Add4_Edit"};
        for (int i = 0; i < 4; ++i) {
            P2_Add_Edit[i] = MakeEdit(TabSheet2, names[i]);
            grid->addWidget(MakeLabel(TabSheet2, QStringLiteral("Дополнительно прибавить")), r, 0);
            grid->addWidget(P2_Add_Edit[i], r++, 1);
        }
        P2_Total_Edit = MakeEdit(TabSheet2, "P2_Total_Edit", true);
        QLabel *total = MakeLabel(TabSheet2, QStringLiteral("Всего"));
        QFont f = total->font();
        f.setBold(true);
        total->setFont(f);
        grid->addWidget(total, r, 0);
        grid->addWidget(P2_Total_Edit, r++, 1);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(r, 1);
    }

    // ---- Page 3 ----
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(Scrolled(PageControl1, TabSheet3), QStringLiteral("Доплата / возврат"));
    {
        auto *lay = new QVBoxLayout(TabSheet3);
        auto *g1 = new QGroupBox(QStringLiteral("Цена иска (первоначально)"), TabSheet3);
        auto *g1Lay = new QGridLayout(g1);
        P3_Claim1_Edit = MakeEdit(g1, "P3_Claim1_Edit");
        P3_StateDuty1_Edit = MakeEdit(g1, "P3_StateDuty1_Edit", true);
        P3_Image1 = MakeImage(g1, "P3_Image1", QStringLiteral("Вставить цену иска с первой вкладки"));
        g1Lay->addWidget(MakeLabel(g1, QStringLiteral("Цена иска")), 0, 0);
        g1Lay->addWidget(MakeLabel(g1, QStringLiteral("Госпошлина")), 0, 1);
        g1Lay->addWidget(P3_Claim1_Edit, 1, 0);
        g1Lay->addWidget(P3_StateDuty1_Edit, 1, 1);
        g1Lay->addWidget(P3_Image1, 1, 2);
        g1Lay->setColumnStretch(3, 1);
        lay->addWidget(g1);
        auto *g2 = new QGroupBox(QStringLiteral("Цена иска (измененная)"), TabSheet3);
        auto *g2Lay = new QGridLayout(g2);
        P3_Claim2_Edit = MakeEdit(g2, "P3_Claim2_Edit");
        P3_StateDuty2_Edit = MakeEdit(g2, "P3_StateDuty2_Edit", true);
        g2Lay->addWidget(MakeLabel(g2, QStringLiteral("Цена иска")), 0, 0);
        g2Lay->addWidget(MakeLabel(g2, QStringLiteral("Госпошлина")), 0, 1);
        g2Lay->addWidget(P3_Claim2_Edit, 1, 0);
        g2Lay->addWidget(P3_StateDuty2_Edit, 1, 1);
        g2Lay->setColumnStretch(3, 1);
        lay->addWidget(g2);
        auto *row = new QHBoxLayout;
        P3_Additional_Label = new QLabel(QStringLiteral("К доплате / к возврату"), TabSheet3);
        P3_Additional_Label->setObjectName(QStringLiteral("P3_Additional_Label"));
        QFont f = P3_Additional_Label->font();
        f.setBold(true);
        P3_Additional_Label->setFont(f);
        P3_Additional_Edit = MakeEdit(TabSheet3, "P3_Additional_Edit", true);
        row->addWidget(P3_Additional_Label);
        row->addWidget(P3_Additional_Edit);
        row->addStretch(1);
        lay->addLayout(row);
        lay->addStretch(1);
    }

    // ---- Page 4 ----
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(Scrolled(PageControl1, TabSheet4), QStringLiteral("Распределение"));
    {
        auto *lay = new QVBoxLayout(TabSheet4);
        auto *g1 = new QGroupBox(QStringLiteral("Цена иска"), TabSheet4);
        auto *g1Lay = new QGridLayout(g1);
        P4_Claim_Edit = MakeEdit(g1, "P4_Claim_Edit");
        P4_StateDuty_Edit = MakeEdit(g1, "P4_StateDuty_Edit", true);
        P4_Image1 = MakeImage(g1, "P4_Image1", QStringLiteral("Вставить цену иска с первой вкладки"));
        g1Lay->addWidget(MakeLabel(g1, QStringLiteral("Цена иска")), 0, 0);
        g1Lay->addWidget(MakeLabel(g1, QStringLiteral("Госпошлина")), 0, 1);
        g1Lay->addWidget(P4_Claim_Edit, 1, 0);
        g1Lay->addWidget(P4_StateDuty_Edit, 1, 1);
        g1Lay->addWidget(P4_Image1, 1, 2);
        g1Lay->setColumnStretch(3, 1);
        lay->addWidget(g1);
        auto *g2 = new QGroupBox(QStringLiteral("Удовлетворено судом"), TabSheet4);
        auto *g2Lay = new QGridLayout(g2);
        P4_Satisfied_Edit = MakeEdit(g2, "P4_Satisfied_Edit");
        P4_Denied_Edit = MakeEdit(g2, "P4_Denied_Edit");
        g2Lay->addWidget(MakeLabel(g2, QStringLiteral("Удовлетворено")), 0, 0);
        g2Lay->addWidget(MakeLabel(g2, QStringLiteral("Отказано")), 0, 1);
        g2Lay->addWidget(P4_Satisfied_Edit, 1, 0);
        g2Lay->addWidget(P4_Denied_Edit, 1, 1);
        g2Lay->setColumnStretch(2, 1);
        lay->addWidget(g2);
        auto *g3 = new QGroupBox(QStringLiteral("Распределено"), TabSheet4);
        auto *g3Lay = new QGridLayout(g3);
        P4_ToPlaintiff_Edit = MakeEdit(g3, "P4_ToPlaintiff_Edit", true);
        P4_ToDefendant_Edit = MakeEdit(g3, "P4_ToDefendant_Edit", true);
        g3Lay->addWidget(MakeLabel(g3, QStringLiteral("Истцу")), 0, 0);
        g3Lay->addWidget(MakeLabel(g3, QStringLiteral("Ответчику")), 0, 1);
        g3Lay->addWidget(P4_ToPlaintiff_Edit, 1, 0);
        g3Lay->addWidget(P4_ToDefendant_Edit, 1, 1);
        g3Lay->setColumnStretch(2, 1);
        lay->addWidget(g3);
        lay->addStretch(1);
    }

    // ---- Links page: kept with the others, never shown as a tab ----
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    PageControl1->addTab(Scrolled(PageControl1, TabSheet5), QStringLiteral("Ссылки"));
    PageControl1->setTabVisible(4, false);
    {
        auto *lay = new QVBoxLayout(TabSheet5);
        for (int i = 0; i < 10; ++i) {
            Link[i] = new QPushButton(TabSheet5);
            Link[i]->setObjectName(QStringLiteral("Link%1").arg(i + 1));
            Link[i]->setFlat(true);
            Link[i]->setCursor(Qt::PointingHandCursor);
            lay->addWidget(Link[i]);
        }
        lay->addStretch(1);
    }

    // ---- Document ----
    rv = new TResultView(FSplitter);
    rv->setObjectName(QStringLiteral("rv"));
    rv->setOpenLinks(false);
    rv->setOpenExternalLinks(false);
    FSplitter->addWidget(PageControl1);
    FSplitter->addWidget(rv);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setChildrenCollapsible(false);
    const int left = qMax(PageControl1->sizeHint().width(), TabSheet1->sizeHint().width() + 40);
    FSplitter->setSizes({left, 400});
}

void TframeCalc_Gsp::LoadLinkSettings()
{
    auto setting = [](const QString &key, const QString &def) {
        return tv::AppSettings ? tv::AppSettings->GetString(kSection, key, def).trimmed() : def;
    };
    for (int i = 1; i <= 10; ++i)
        FLinkUrl[i] = setting(QStringLiteral("Link%1Url").arg(i), QString::fromLatin1(kLinkDefaultUrls[i]));
    for (int i = 1; i <= 7; ++i)
        FLinkCaption[i] = QString::fromUtf8(kLinkCaptions[i]);
    // the names shown in captions 8 to 10 default to the addresses themselves
    const QString bot = setting(QStringLiteral("Link8Name"), FLinkUrl[8]);
    const QString courts = setting(QStringLiteral("Link9Name"), FLinkUrl[9]);
    const QString site = setting(QStringLiteral("Link10Name"), QUrl(FLinkUrl[10]).host());
    FLinkCaption[8] = QStringLiteral("8) Чат-бот ") + bot;
    FLinkCaption[9] = QStringLiteral("9) База судебных органов, с поиском по территориальной подсудности ") + courts;
    FLinkCaption[10] = QStringLiteral("10) ") + site + QStringLiteral("  - юридические расчеты");
    for (int i = 1; i <= 10; ++i) {
        Link[i - 1]->setText(FLinkCaption[i]);
        Link[i - 1]->setToolTip(FLinkUrl[i]);
        // a link without an address is no link
        Link[i - 1]->setEnabled(IsWebAddress(QUrl(FLinkUrl[i], QUrl::StrictMode)));
    }
}

QString TframeCalc_Gsp::LinkCaption(int index) const
{
    return index >= 1 && index <= 10 ? FLinkCaption[index] : QString();
}

QString TframeCalc_Gsp::LinkAddress(int index) const
{
    return index >= 1 && index <= 10 ? FLinkUrl[index] : QString();
}

TframeCalc_Gsp::TLinkOpener TframeCalc_Gsp::SetLinkOpener(TLinkOpener opener)
{
    TLinkOpener old = std::move(LinkOpener());
    LinkOpener() = std::move(opener);
    return old;
}

bool TframeCalc_Gsp::OpenLink(int index)
{
    const QUrl url(LinkAddress(index), QUrl::StrictMode);
    if (!IsWebAddress(url))
        return false;
    if (LinkOpener())
        return LinkOpener()(url);
    return QDesktopServices::openUrl(url);
}

void TframeCalc_Gsp::rvJump(const QUrl &url)
{
    // the document's links carry their number; the address comes from the settings
    bool ok = false;
    const int index = url.toString().toInt(&ok);
    if (ok)
        OpenLink(index);
}

// ---- Wiring ------------------------------------------------------------------------

QList<TEdit *> TframeCalc_Gsp::AuxEdits() const
{
    return {P2_StateDuty_i_Edit, P2_StateDuty_n_Edit, P2_Add_Edit[0],     P2_Add_Edit[1],     P2_Add_Edit[2],
            P2_Add_Edit[3],      P2_Total_Edit,       P3_Claim1_Edit,     P3_StateDuty1_Edit, P3_Claim2_Edit,
            P3_StateDuty2_Edit,  P3_Additional_Edit,  P4_Claim_Edit,      P4_StateDuty_Edit,  P4_Satisfied_Edit,
            P4_Denied_Edit,      P4_ToPlaintiff_Edit, P4_ToDefendant_Edit};
}

QList<TEdit *> TframeCalc_Gsp::AllEdits() const
{
    return QList<TEdit *>{P1_Claim_Edit, P1_StateDuty_Edit} + AuxEdits();
}

void TframeCalc_Gsp::WireEvents()
{
    connect(P1_SOU_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_SOU_RadioClick();
    });
    connect(P1_AS_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_AS_RadioClick(true);
    });
    connect(P1_FI_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_FI_RadioClick();
    });
    connect(P1_AK_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_InstanceRadioClick(1);
    });
    connect(P1_NI_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_InstanceRadioClick(2);
    });
    connect(P1_KN_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_InstanceRadioClick(3);
    });
    connect(P1_UL_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_UL_RadioClick();
    });
    connect(P1_FL_Radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            P1_FL_RadioClick();
    });
    connect(P1_CourtOrder_CheckBox, &QCheckBox::toggled, this, [this] { P1_CourtOrder_CheckBoxClick(); });
    connect(CorrectCourtOptionFor500, &QCheckBox::toggled, this, [this] { P1_CourtOrder_CheckBoxClick(); });
    connect(P1_ConsumerProtection_CheckBox, &QCheckBox::toggled, this,
            [this] { P1_ConsumerProtection_CheckBoxClick(); });

    connect(P1_Claim_Edit, &TEdit::changed, this, [this] { P1_Claim_EditChange(); });
    connect(P1_StateDuty_Edit, &TEdit::changed, this, [this] { P1_StateDuty_EditChange(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(P2_Image1, &QToolButton::clicked, this, [this] { P2_Image1Click(); });
    connect(P3_Image1, &QToolButton::clicked, this, [this] { P3_Image1Click(); });
    connect(P4_Image1, &QToolButton::clicked, this, [this] { P4_Image1Click(); });

    for (TEdit *e :
         {P2_StateDuty_i_Edit, P2_StateDuty_n_Edit, P2_Add_Edit[0], P2_Add_Edit[1], P2_Add_Edit[2], P2_Add_Edit[3]})
        connect(e, &TEdit::changed, this, [this] { P2_StateDuty_i_EditChange(); });
    connect(P3_Claim1_Edit, &TEdit::changed, this, [this] { P3_Claim1_EditChange(); });
    connect(P3_Claim2_Edit, &TEdit::changed, this, [this] { P3_Claim2_EditChange(); });
    connect(P3_StateDuty1_Edit, &TEdit::changed, this, [this] { P3_StateDuty1_EditChange(); });
    connect(P3_StateDuty2_Edit, &TEdit::changed, this, [this] { P3_StateDuty1_EditChange(); });
    connect(P4_Claim_Edit, &TEdit::changed, this, [this] { P4_Claim_EditChange(); });
    connect(P4_StateDuty_Edit, &TEdit::changed, this, [this] { P4_StateDuty_EditChange(); });
    connect(P4_Denied_Edit, &TEdit::changed, this, [this] { P4_StateDuty_EditChange(); });
    connect(P4_Satisfied_Edit, &TEdit::changed, this, [this] { P4_Satisfied_EditChange(); });
    connect(P1_MassCalc_Memo, &QPlainTextEdit::textChanged, this, [this] { P1_MassCalc_MemoChange(); });

    connect(rv, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { rvJump(url); });
    for (int i = 0; i < 10; ++i)
        connect(Link[i], &QPushButton::clicked, this, [this, i] { OpenLink(i + 1); });

    // the two columns of the mass calculation move together, line for line
    connect(P1_MassCalc_Memo->verticalScrollBar(), &QScrollBar::valueChanged, P1_MassResult_Memo->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(P1_MassResult_Memo->verticalScrollBar(), &QScrollBar::valueChanged, P1_MassCalc_Memo->verticalScrollBar(),
            &QScrollBar::setValue);
    for (TEdit *e : AmountEdits())
        connect(e, &QLineEdit::textChanged, this, [this, e] { ShowAmountState(e); });

    for (TEdit *e : AllEdits())
        e->installEventFilter(this);
    P1_MassCalc_Memo->installEventFilter(this);
    P1_MassResult_Memo->installEventFilter(this);
}

bool TframeCalc_Gsp::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (watched == P1_MassCalc_Memo) {
            if (event->type() == QEvent::KeyPress)
                return P1_MassCalc_MemoKeyPress(static_cast<QKeyEvent *>(event));
            if (event->type() == QEvent::FocusOut && IsExit(event))
                P1_MassCalc_MemoChange();
            return false;
        }
        if (watched == P1_MassResult_Memo) {
            if (event->type() == QEvent::KeyPress)
                return P1_MassResult_MemoKeyPress(static_cast<QKeyEvent *>(event));
            return false;
        }
        auto *edit = qobject_cast<TEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: return P1_Claim_EditKeyPress(edit, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
            if (edit == P1_Claim_Edit)
                P1_Claim_EditClick();
            else if (AuxEdits().contains(edit))
                P2_StateDuty_i_EditClick(edit);
            return false;
        case QEvent::FocusIn:
            if (edit == P1_Claim_Edit)
                FClaimAtEntry = edit->text();
            return false;
        case QEvent::FocusOut:
            if (!IsExit(event))
                return false;
            if (edit == P1_Claim_Edit) {
                // leaving the claim as it was entered changes no other page
                if (edit->text() != FClaimAtEntry)
                    P1_Claim_EditExit();
                FClaimAtEntry = edit->text();
            } else if (edit == P2_StateDuty_i_Edit)
                P2_StateDuty_i_EditExit();
            else if (edit == P3_Claim1_Edit)
                P3_Claim1_EditExit();
            else if (edit == P2_StateDuty_n_Edit || edit == P2_Total_Edit ||
                     std::find(P2_Add_Edit.begin(), P2_Add_Edit.end(), edit) != P2_Add_Edit.end())
                P2_StateDuty_n_EditExit(edit);
            return false;
        default: return false;
        }
    } catch (const std::exception &) {
        // a failed recomputation leaves the texts as they were
        return false;
    }
}

// ---- Key filters -------------------------------------------------------------------

bool TframeCalc_Gsp::P1_Claim_EditKeyPress(TEdit *edit, QKeyEvent *e)
{
    if (IsPasteKey(e)) {
        // the whole text becomes the clipboard's; a read-only field takes nothing
        if (!edit->isReadOnly())
            edit->setText(ClipboardText());
        return true;
    }
    if (IsCopyKey(e)) {
        QGuiApplication::clipboard()->setText(edit->text());
        return true;
    }
    if (IsDecimalKey(e)) {
        if (!edit->isReadOnly())
            edit->insert(QStringLiteral(","));
        return true;
    }
    return IsRefusedChar(e);
}

bool TframeCalc_Gsp::P1_MassCalc_MemoKeyPress(QKeyEvent *e)
{
    if (IsPasteKey(e)) {
        P1_MassCalc_Memo->PasteFiltered();
        Recalculation();
        Mass_Recalculation();
        return true;
    }
    if (IsCopyKey(e)) {
        QGuiApplication::clipboard()->setText(P1_MassCalc_Memo->toPlainText());
        return true;
    }
    if (IsDecimalKey(e)) {
        P1_MassCalc_Memo->insertPlainText(QStringLiteral(","));
        return true;
    }
    return IsRefusedChar(e);
}

bool TframeCalc_Gsp::P1_MassResult_MemoKeyPress(QKeyEvent *e)
{
    if (IsPasteKey(e))
        return true; // computed duties are never replaced by pasted text
    if (IsCopyKey(e)) {
        QGuiApplication::clipboard()->setText(P1_MassResult_Memo->toPlainText());
        return true;
    }
    return !e->text().isEmpty() && IsRefusedChar(e);
}

// ---- Helpers -----------------------------------------------------------------------

bool TframeCalc_Gsp::IsDecimalKey(QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (e->text() == QLatin1String("."))
        return true;
    // the keypad's separator key, whichever character the layout gives it
    return (e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma) &&
           !e->text().isEmpty();
}

QList<TEdit *> TframeCalc_Gsp::AmountEdits() const
{
    return {P1_Claim_Edit,  P2_StateDuty_n_Edit, P2_Add_Edit[0], P2_Add_Edit[1],    P2_Add_Edit[2], P2_Add_Edit[3],
            P3_Claim1_Edit, P3_Claim2_Edit,      P4_Claim_Edit,  P4_Satisfied_Edit, P4_Denied_Edit};
}

void TframeCalc_Gsp::ShowAmountState(TEdit *edit)
{
    const tv::gsp::TAmountCheck check = tv::gsp::CheckAmount(edit->text());
    const bool invalid = !check.ok();
    if (edit->property("invalid").toBool() == invalid && edit->toolTip() == check.problem)
        return;
    edit->setProperty("invalid", invalid);
    edit->setToolTip(check.problem);
    edit->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #D00000; border-radius: 2px; }")
                                : QString());
}

QString TframeCalc_Gsp::ActivePageClaim() const
{
    switch (PageControl1->currentIndex()) {
    case 2: return P3_Claim1_Edit->text();
    case 3: return P4_Claim_Edit->text();
    default: return P1_Claim_Edit->text(); // page 2 sums the duty of this claim
    }
}

QString TframeCalc_Gsp::ZeroClaimDuty() const
{
    return tv::gsp::DutyText(GSPInputData, QString());
}

void TframeCalc_Gsp::SetPayerEnabled(bool enabled)
{
    P1_FL_Radio->setEnabled(enabled);
    P1_UL_Radio->setEnabled(enabled);
}

void TframeCalc_Gsp::SetRadioFlag(QRadioButton *radio, bool checked)
{
    if (radio->isChecked() == checked)
        return;
    if (checked) {
        radio->setChecked(true);
        return;
    }
    // a stored "0" unchecks the option even when no other option of its group is checked
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

QString TframeCalc_Gsp::ActivePageDuty() const
{
    switch (PageControl1->currentIndex()) {
    case 1: return P2_StateDuty_i_Edit->text();
    case 2: return P3_StateDuty1_Edit->text();
    case 3: return P4_StateDuty_Edit->text();
    default: return P1_StateDuty_Edit->text();
    }
}

// ---- Page 1 handlers ---------------------------------------------------------------

void TframeCalc_Gsp::P1_SOU_RadioClick()
{
    P1_ConsumerProtection_CheckBox->setEnabled(true);
    GSPInputData.CourtType = P1_SOU_Radio->isChecked() ? 0 : 1;
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_AS_RadioClick(bool checked)
{
    if (checked) {
        GSPInputData.CourtType = 1;
        P1_ConsumerProtection_CheckBox->setChecked(false);
        P1_ConsumerProtection_CheckBox->setEnabled(false);
    } else {
        GSPInputData.CourtType = 0;
    }
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_FI_RadioClick()
{
    SetPayerEnabled(false);
    GSPInputData.Instance = 0;
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_InstanceRadioClick(int instance)
{
    GSPInputData.Instance = instance;
    SetPayerEnabled(true);
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_UL_RadioClick()
{
    GSPInputData.PayerType = 0;
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_FL_RadioClick()
{
    GSPInputData.PayerType = 1;
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_CourtOrder_CheckBoxClick()
{
    TGuard guard(FRunning, hP1CourtOrder);
    if (!guard)
        return;
    GSPInputData.IsCourtCommand = P1_CourtOrder_CheckBox->isChecked();
    if (P1_CourtOrder_CheckBox->isChecked()) {
        CorrectCourtOptionFor500->setEnabled(true);
    } else {
        CorrectCourtOptionFor500->setEnabled(false);
        CorrectCourtOptionFor500->setChecked(false);
    }
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_ConsumerProtection_CheckBoxClick()
{
    TGuard guard(FRunning, hP1Consumer);
    if (!guard)
        return;
    GSPInputData.IsConsumerProtection = P1_ConsumerProtection_CheckBox->isChecked();
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_Claim_EditChange()
{
    TGuard guard(FRunning, hP1ClaimChange);
    if (!guard)
        return;
    // an emptied claim counts as 0 at once: the duty never stays that of the old claim
    Recalculation();
    Mass_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P1_Claim_EditClick()
{
    if (tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text())) {
        P1_Claim_Edit->clear();
        P1_StateDuty_Edit->clear();
    }
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::P1_Claim_EditExit()
{
    const QString duty = P1_StateDuty_Edit->text();
    if (!tv::gsp::IsEmptyOrZero(duty))
        for (TEdit *e : {P2_StateDuty_i_Edit, P3_StateDuty1_Edit, P3_StateDuty2_Edit, P4_StateDuty_Edit})
            e->setText(duty);
    const QString claim = P1_Claim_Edit->text();
    if (!tv::gsp::IsEmptyOrZero(claim))
        for (TEdit *e : {P3_Claim1_Edit, P3_Claim2_Edit, P4_Claim_Edit})
            e->setText(claim);
}

void TframeCalc_Gsp::P1_StateDuty_EditChange()
{
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P1_MassCalc_MemoChange()
{
    TGuard guard(FRunning, hMassMemo);
    if (!guard)
        return;
    Recalculation();
    Mass_Recalculation();
}

void TframeCalc_Gsp::PageControl1Change()
{
    switch (PageControl1->currentIndex()) {
    case 0:
        Recalculation();
        Mass_Recalculation();
        break;
    case 1: Summary_Recalculation(); break;
    case 2: Additional_Recalculation(); break;
    case 3: Distribution_Recalculation(); break;
    default: break;
    }
}

void TframeCalc_Gsp::Recalculation()
{
    TGuard guard(FRunning, hRecalculation);
    if (!guard)
        return;
    GSPInputData.PayerType = P1_UL_Radio->isChecked() ? 0 : 1;
    try {
        P1_StateDuty_Edit->setText(tv::gsp::DutyText(GSPInputData, P1_Claim_Edit->text()));
        P3_StateDuty1_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim1_Edit->text()));
    } catch (const std::exception &) {
        // the duties keep what they showed
    }
    GSPInputData.DebtSum = ParseMoney(P1_Claim_Edit->text());
    ShowResults();
}

void TframeCalc_Gsp::Mass_Recalculation()
{
    TGuard guard(FRunning, hMass);
    if (!guard)
        return;
    const QStringList results = tv::gsp::MassDutyLines(
        P1_MassCalc_Memo->Lines(), GSPInputData, P1_CourtOrder_CheckBox->isChecked(),
        CorrectCourtOptionFor500->isEnabled() && CorrectCourtOptionFor500->isChecked(), P1_MassResult_Memo->Lines());
    const QString text = results.join(QLatin1Char('\n'));
    if (P1_MassResult_Memo->toPlainText() != text)
        P1_MassResult_Memo->setPlainText(text);
    GSPInputData.DebtSum = ParseMoney(P1_Claim_Edit->text());
    ShowResults();
}

void TframeCalc_Gsp::SyncClaimAndDuty()
{
    TGuard guard(FRunning, hSync);
    if (!guard)
        return;
    TEdit *claim = nullptr;
    TEdit *duty = nullptr;
    switch (PageControl1->currentIndex()) {
    case 0:
        claim = P1_Claim_Edit;
        duty = P1_StateDuty_Edit;
        break;
    case 1: duty = P2_StateDuty_i_Edit; break;
    case 2:
        claim = P3_Claim1_Edit;
        duty = P3_StateDuty1_Edit;
        break;
    case 3:
        claim = P4_Claim_Edit;
        duty = P4_StateDuty_Edit;
        break;
    default: return;
    }
    if (claim) {
        const QString text = claim->text();
        for (TEdit *e : {P1_Claim_Edit, P3_Claim1_Edit, P4_Claim_Edit})
            if (e != claim)
                e->setText(text);
    }
    if (duty) {
        const QString text = duty->text();
        for (TEdit *e : {P1_StateDuty_Edit, P2_StateDuty_i_Edit, P3_StateDuty1_Edit, P4_StateDuty_Edit})
            if (e != duty)
                e->setText(text);
    }
}

// ---- Pages 2 to 4 ------------------------------------------------------------------

void TframeCalc_Gsp::P2_Image1Click()
{
    P2_StateDuty_i_Edit->setText(P1_StateDuty_Edit->text());
}

void TframeCalc_Gsp::P3_Image1Click()
{
    if (!tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text()))
        P3_Claim1_Edit->setText(P1_Claim_Edit->text());
    if (!tv::gsp::IsEmptyOrZero(P1_StateDuty_Edit->text()))
        P3_StateDuty1_Edit->setText(P1_StateDuty_Edit->text());
}

void TframeCalc_Gsp::P4_Image1Click()
{
    if (!tv::gsp::IsEmptyOrZero(P1_Claim_Edit->text()))
        P4_Claim_Edit->setText(P1_Claim_Edit->text());
}

void TframeCalc_Gsp::P2_StateDuty_i_EditClick(TEdit *edit)
{
    if (edit->text() == kZeroText)
        edit->clear();
}

void TframeCalc_Gsp::P2_StateDuty_i_EditExit()
{
    if (P2_StateDuty_i_Edit->text().isEmpty())
        P2_StateDuty_i_Edit->setText(ZeroClaimDuty());
}

void TframeCalc_Gsp::P2_StateDuty_n_EditExit(TEdit *edit)
{
    if (edit->text().isEmpty())
        edit->setText(kZeroText);
}

void TframeCalc_Gsp::P2_StateDuty_i_EditChange()
{
    TGuard guard(FRunning, hP2Change);
    if (!guard)
        return;
    Summary_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::Summary_Recalculation()
{
    TGuard guard(FRunning, hSummary);
    if (!guard)
        return;
    QStringList texts{P2_StateDuty_i_Edit->text(), P2_StateDuty_n_Edit->text()};
    for (TEdit *e : P2_Add_Edit)
        texts << e->text();
    try {
        const bool allAmounts =
            std::all_of(texts.cbegin(), texts.cend(), [](const QString &t) { return tv::gsp::CheckAmount(t).ok(); });
        // a sum over a field that holds no amount is no figure
        P2_Total_Edit->setText(allAmounts ? CurrencyText(tv::gsp::SummaryTotal(texts)) : QString());
    } catch (const std::exception &) {
        // a total beyond the money range: the field keeps its text
    }
    ShowResults();
}

void TframeCalc_Gsp::Additional_Recalculation()
{
    TGuard guard(FRunning, hAdditional);
    if (!guard)
        return;
    if (!tv::gsp::CheckAmount(P3_Claim1_Edit->text()).ok() || !tv::gsp::CheckAmount(P3_Claim2_Edit->text()).ok()) {
        // no difference between claims that are not both amounts
        P3_Additional_Label->setText(QStringLiteral("К доплате / к возврату"));
        P3_Additional_Edit->clear();
    } else if (!P3_Claim1_Edit->text().isEmpty() && !P3_Claim2_Edit->text().isEmpty() &&
               !P3_StateDuty1_Edit->text().isEmpty() && !P3_StateDuty2_Edit->text().isEmpty()) {
        const tv::gsp::TSurchargeRefund r =
            tv::gsp::SurchargeOrRefund(ParseMoney(P3_StateDuty1_Edit->text()), ParseMoney(P3_StateDuty2_Edit->text()));
        P3_Additional_Label->setText(r.label);
        P3_Additional_Edit->setText(CurrencyText(r.amount));
    }
    ShowResults();
}

void TframeCalc_Gsp::P3_Claim1_EditChange()
{
    TGuard guard(FRunning, hP3Claim1Change);
    if (!guard)
        return;
    try {
        GSPInputData.DebtSum = ParseMoney(P3_Claim1_Edit->text());
        P3_StateDuty1_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim1_Edit->text()));
    } catch (const std::exception &) {
    }
    Additional_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P3_Claim2_EditChange()
{
    TGuard guard(FRunning, hP3Claim2Change);
    if (!guard)
        return;
    try {
        GSPInputData.DebtSum = ParseMoney(P3_Claim2_Edit->text());
        P3_StateDuty2_Edit->setText(tv::gsp::DutyText(GSPInputData, P3_Claim2_Edit->text()));
    } catch (const std::exception &) {
    }
    Additional_Recalculation();
}

void TframeCalc_Gsp::P3_StateDuty1_EditChange()
{
    TGuard guard(FRunning, hP3DutyChange);
    if (!guard)
        return;
    Additional_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P3_Claim1_EditExit()
{
    if (!P3_Claim1_Edit->text().isEmpty() && !P3_Claim2_Edit->text().isEmpty() &&
        !P3_StateDuty1_Edit->text().isEmpty() && !P3_StateDuty2_Edit->text().isEmpty()) {
        const Money d1 = ParseMoney(P3_StateDuty1_Edit->text());
        const Money d2 = ParseMoney(P3_StateDuty2_Edit->text());
        if (d1 != d2) {
            const tv::gsp::TSurchargeRefund r = tv::gsp::SurchargeOrRefund(d1, d2);
            P3_Additional_Label->setText(r.label);
            P3_Additional_Edit->setText(CurrencyText(r.amount));
        }
    }
    if (P3_Claim1_Edit->text().isEmpty())
        P3_Claim1_Edit->setText(kZeroText);
}

void TframeCalc_Gsp::Distribution_Recalculation()
{
    TGuard guard(FRunning, hDistribution);
    if (!guard)
        return;
    const tv::gsp::TDistribution d =
        tv::gsp::DistributeDuty(P4_Claim_Edit->text(), P4_Satisfied_Edit->text(), P4_StateDuty_Edit->text());
    if (d.denied)
        P4_Denied_Edit->setText(*d.denied);
    if (d.toPlaintiff)
        P4_ToPlaintiff_Edit->setText(*d.toPlaintiff);
    if (d.toDefendant)
        P4_ToDefendant_Edit->setText(*d.toDefendant);
}

void TframeCalc_Gsp::P4_Claim_EditChange()
{
    TGuard guard(FRunning, hP4ClaimChange);
    if (!guard)
        return;
    try {
        GSPInputData.DebtSum = ParseMoney(P4_Claim_Edit->text());
        P4_StateDuty_Edit->setText(tv::gsp::DutyText(GSPInputData, P4_Claim_Edit->text()));
    } catch (const std::exception &) {
    }
    Distribution_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P4_StateDuty_EditChange()
{
    TGuard guard(FRunning, hP4DutyChange);
    if (!guard)
        return;
    Distribution_Recalculation();
    SyncClaimAndDuty();
}

void TframeCalc_Gsp::P4_Satisfied_EditChange()
{
    TGuard guard(FRunning, hP4SatisfiedChange);
    if (!guard)
        return;
    const QString text = P4_Satisfied_Edit->text();
    if (!text.isEmpty()) {
        const bool above = ParseMoney(text) > ParseMoney(P4_Claim_Edit->text());
        QPalette p = P4_Claim_Edit->palette();
        p.setColor(QPalette::Base, above ? QColor(Qt::red) : QColor(Qt::white));
        P4_Claim_Edit->setPalette(p);
    }
    Distribution_Recalculation();
}

// ---- Document ----------------------------------------------------------------------

void TframeCalc_Gsp::ShowResults()
{
    TGuard guard(FRunning, hShowResults);
    if (!guard)
        return;
    QTextDocument *doc = rv->document();
    doc->clear();
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setLeftMargin(40);
    root.setRightMargin(40);
    doc->rootFrame()->setFrameFormat(root);

    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("Arial")});
    normal.setFontPointSize(10);
    normal.setForeground(QColor(Qt::black));
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("Open Sans")});
    heading.setFontPointSize(10);
    heading.setFontWeight(QFont::Bold);
    heading.setFontCapitalization(QFont::AllUppercase);
    heading.setForeground(QColor(Qt::black));
    QTextCharFormat jump;
    jump.setFontFamilies({QStringLiteral("Open Sans")});
    jump.setFontPointSize(10);
    jump.setForeground(QColor(Qt::blue));
    jump.setFontUnderline(true);
    jump.setAnchor(true);

    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignHCenter);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    QTextBlockFormat ruler;
    ruler.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));

    QTextCursor c(doc);
    c.setBlockFormat(centered);
    c.insertText(QStringLiteral("Результаты расчета госпошлины"), heading);
    c.insertBlock(ruler, normal);
    c.insertBlock(left, normal);
    const QStringList lines =
        tv::gsp::ResultText(GSPInputData, ActivePageClaim(), ActivePageDuty()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock(left, normal);
        c.insertText(lines.at(i), normal);
    }
    c.insertBlock(left, normal);
    c.insertBlock(centered, heading);
    c.insertText(QStringLiteral("Полезные ссылки"), heading);
    c.insertBlock(ruler, normal);
    for (int i = 1; i <= 10; ++i) {
        c.insertBlock(left, normal);
        if (!IsWebAddress(QUrl(FLinkUrl[i], QUrl::StrictMode))) {
            c.insertText(FLinkCaption[i], normal);
            continue;
        }
        QTextCharFormat link = jump;
        link.setAnchorHref(QString::number(i));
        link.setToolTip(FLinkUrl[i]);
        c.insertText(FLinkCaption[i], link);
    }
    MarkModified();
}

// ---- Reset, save and load ----------------------------------------------------------

void TframeCalc_Gsp::ResetParams()
{
    P1_Claim_Edit->clear();
    P1_CourtOrder_CheckBox->setChecked(false);
    P1_ConsumerProtection_CheckBox->setChecked(false);
    P1_SOU_Radio->setChecked(true);
    P1_FI_Radio->setChecked(true);
    P1_FL_Radio->setChecked(true);
    CorrectCourtOptionFor500->setChecked(false);
    P1_MassCalc_Memo->clear();
    P2_StateDuty_n_Edit->clear();
    for (TEdit *e : P2_Add_Edit)
        e->clear();
    for (TEdit *e : {P3_Claim1_Edit, P3_Claim2_Edit, P4_Claim_Edit, P4_Satisfied_Edit, P4_Denied_Edit})
        e->clear();
    rv->clear();
}

namespace {

QString MemoToFile(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

QString MemoFromFile(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

// The inputs a calculation file keeps, in the order they are written: one table for
// writing and reading, so that the two never disagree.
std::vector<TframeCalc_Gsp::TStoredInput> TframeCalc_Gsp::StoredInputs() const
{
    return {
        {"CALC_P1_Claim", P1_Claim_Edit},
        {"CALC_P1_CourtOrder", P1_CourtOrder_CheckBox},
        {"CALC_P1_ConsumerProtection", P1_ConsumerProtection_CheckBox},
        {"CALC_CorrectCourtOptionFor500", CorrectCourtOptionFor500},
        {"CALC_P1_SOU", P1_SOU_Radio},
        {"CALC_P1_AS", P1_AS_Radio},
        {"CALC_P1_FI", P1_FI_Radio},
        {"CALC_P1_AK", P1_AK_Radio},
        {"CALC_P1_NI", P1_NI_Radio},
        {"CALC_P1_KN", P1_KN_Radio},
        {"CALC_P1_FL", P1_FL_Radio},
        {"CALC_P1_UL", P1_UL_Radio},
        {"CALC_P1_MassCalc", P1_MassCalc_Memo},
        {"CALC_P2_StateDuty_n", P2_StateDuty_n_Edit},
        {"CALC_P2_Add1", P2_Add_Edit[0]},
        {"CALC_P2_Add2", P2_Add_Edit[1]},
        {"CALC_P2_Add3", P2_Add_Edit[2]},
        {"CALC_P2_Add4", P2_Add_Edit[3]},
        {"CALC_P3_Claim1", P3_Claim1_Edit},
        {"CALC_P3_Claim2", P3_Claim2_Edit},
        {"CALC_P4_Claim", P4_Claim_Edit},
        {"CALC_P4_Satisfied", P4_Satisfied_Edit},
        {"CALC_P4_Denied", P4_Denied_Edit},
    };
}

void TframeCalc_Gsp::WriteParams(tv::TCalcParams &params) const
{
    for (const TStoredInput &in : StoredInputs()) {
        const QString key = QString::fromLatin1(in.key);
        if (const auto *edit = std::get_if<TEdit *>(&in.widget))
            params.AddText(key, (*edit)->text());
        else if (const auto *box = std::get_if<QCheckBox *>(&in.widget))
            params.AddFlag(key, (*box)->isChecked());
        else if (const auto *radio = std::get_if<QRadioButton *>(&in.widget))
            params.AddFlag(key, (*radio)->isChecked());
        else if (const auto *memo = std::get_if<TMemo *>(&in.widget))
            params.AddText(key, MemoToFile((*memo)->toPlainText()));
    }
}

void TframeCalc_Gsp::ReadParams(const tv::TCalcFileContent &)
{
    // A key missing from the file (or unreadable) keeps the input as it is.
    const auto flag = [this](const QString &key, bool current) {
        const QString v = ReadFileParam(key, tv::EncodeCalcFlag(current));
        return tv::DecodeCalcFlag(v).value_or(current);
    };
    for (const TStoredInput &in : StoredInputs()) {
        const QString key = QString::fromLatin1(in.key);
        if (auto *const *edit = std::get_if<TEdit *>(&in.widget)) {
            (*edit)->setText(ReadFileParam(key, (*edit)->text()));
        } else if (auto *const *box = std::get_if<QCheckBox *>(&in.widget)) {
            (*box)->setChecked(flag(key, (*box)->isChecked()));
        } else if (auto *const *radio = std::get_if<QRadioButton *>(&in.widget)) {
            SetRadioFlag(*radio, flag(key, (*radio)->isChecked()));
        } else if (auto *const *memo = std::get_if<TMemo *>(&in.widget)) {
            const QString text = MemoFromFile(ReadFileParam(key, (*memo)->toPlainText()));
            if (text != (*memo)->toPlainText())
                (*memo)->setPlainText(text);
        }
    }

    Recalculation();
    Mass_Recalculation();
    SyncClaimAndDuty();
    Summary_Recalculation();
    Additional_Recalculation();
    Distribution_Recalculation();
}

TV_REGISTER_FRAME(TframeCalc_Gsp)
} // namespace tv::gsp
