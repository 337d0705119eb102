// The state-duty frame's pages, its memo and its links: how the frame looks.
// What it computes is in APPFrameCalc_Gsp.cpp.

#include "frames/gsp/APPFrameCalc_Gsp.h"

#include "frames/gsp/GspPages.h"
#include "net/HttpClient.h"
#include "richtext/RtfWriter.h"
#include "services/APPConfig.h"
#include "shell/AppIcons.h"
#include "shell/TDocumentView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::gsp {

namespace {

// A function-local static, so every frame shares one opener and it exists from its first use on.
// It stays empty until SetLinkOpener installs one, and OpenLink falls back to the desktop services
// while it is empty.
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

// Slot 0 is empty so that an index equals the link's number. Only links 1 to 7 have fixed captions
// here. LoadLinkSettings builds captions 8 to 10 from the settings, so this table has no entries
// for them.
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

} // namespace

// ---- TMemo -------------------------------------------------------------------------

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next control, as in every other field.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No wrapping, so each visible row is exactly one line of the column, the same lines Lines()
    // returns.
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

// Does nothing at all on an empty clipboard. When FilterPastedNumbers yields a column, the
// clipboard's text is replaced by it first, so a later paste elsewhere gets the same column. When
// it yields nothing, the raw text is inserted unchanged and the clipboard is left alone.
void TMemo::PasteFiltered()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return;
    const std::optional<QString> numbers = tv::gsp::FilterPastedNumbers(text);
    if (numbers)
        clipboard->setText(*numbers);
    // The read-only check comes after the clipboard was rewritten. A paste into the read-only
    // result memo still normalizes the clipboard but inserts nothing.
    if (!isReadOnly())
        insertPlainText(numbers ? *numbers : text);
}

// Only one trailing empty line is dropped, and inner empty lines stay. For example "100\n200\n"
// gives two lines, "100\n\n" gives "100" and "", and an empty memo gives an empty list, not one
// empty line.
QStringList TMemo::Lines() const
{
    QStringList lines = toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Qt calls this for both paste and drop. A read-only memo or a null source inserts nothing.
void TMemo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    // Compares pointers. A paste of the clipboard's own data goes through PasteFiltered, so the
    // clipboard is rewritten as well. Any other source, such as a drag, does not touch the
    // clipboard.
    if (source == QGuiApplication::clipboard()->mimeData()) {
        PasteFiltered();
        return;
    }
    // dropped text goes through the same filter, the clipboard stays as it is
    const QString text = source->text();
    const std::optional<QString> numbers = tv::gsp::FilterPastedNumbers(text);
    insertPlainText(numbers ? *numbers : text);
}

namespace {

// The object name is the one tests look up. Read-only edits get the window colour as their base,
// so computed fields look different from the ones a user types into. Every edit is at least 140
// pixels wide.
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

// Builds the small copy buttons of pages 2 to 4; the tooltip says what each one inserts. The
// application's "copy" icon is used, and a standard arrow from the parent's style takes its place
// when that icon is missing, so parent must not be null.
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
    // widgetResizable lets the page follow the viewport's size, so a scroll bar appears only when
    // the page is larger than the viewport.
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
    // Qt calls this when a selection is copied or dragged. The plain-text form turns the Unicode
    // line and paragraph separators into ordinary newlines, and the RTF form is written from the
    // same cursor, so both describe the same selection.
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
    // ClientArea comes from the base frame. The splitter fills it with no margins and holds the
    // pages on the left and the document on the right.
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
    // The tab holds a scroll area that wraps the page, so PageControl1's widgets are the scroll
    // areas while TabSheet1 is the page inside.
    PageControl1->addTab(Scrolled(PageControl1, TabSheet1), QStringLiteral("Простой"));
    {
        auto *lay = new QVBoxLayout(TabSheet1);
        auto *grid = new QGridLayout;
        P1_Claim_Edit = MakeEdit(TabSheet1, "P1_Claim_Edit");
        // The duty is computed, so its field is read-only; only the claim is typed into.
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

        // Each radio button carries its object name for tests. Buttons are exclusive only among
        // siblings of one parent, so the court, payer and instance group boxes each form a
        // separate choice.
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
        // The court box gets three parts of the row's width and the payer box two.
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
        // Created disabled; it sits under both memos, across the mass group's two columns.
        CorrectCourtOptionFor500 =
            new QCheckBox(QStringLiteral("Если цена иска более 500 т.р., то всегда считать как иск"), mass);
        CorrectCourtOptionFor500->setObjectName(QStringLiteral("CorrectCourtOptionFor500"));
        CorrectCourtOptionFor500->setEnabled(false);
        massLay->addWidget(CorrectCourtOptionFor500, 1, 0, 1, 2);
        // The stretch of 1 gives the mass group all spare height, so the memos grow with the
        // window.
        lay->addWidget(mass, 1);

        // The starting choice is a general court, first instance and a natural person as payer,
        // with the payer group put into the state SetPayerEnabled(false) gives.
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
        // The property duty is read-only, filled through P2_Image1 as its tooltip says. The
        // non-property duty and the four additions are typed.
        P2_StateDuty_i_Edit = MakeEdit(TabSheet2, "P2_StateDuty_i_Edit", true);
        P2_StateDuty_n_Edit = MakeEdit(TabSheet2, "P2_StateDuty_n_Edit");
        P2_Image1 = MakeImage(TabSheet2, "P2_Image1", QStringLiteral("Вставить сумму госпошлины из первой вкладки"));
        // The row counter traced: the property duty is row 0, the non-property duty row 1, the
        // four additions rows 2 to 5, the total row 6, and r ends at 7, the stretch row.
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
        // Column 3 and the row after the total take the spare space, so the fields stay packed in
        // the top-left corner.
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
        // As on page 1, the duty beside a claim is read-only. P3_Image1 inserts page 1's claim,
        // according to its tooltip.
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
        // Bold like page 2's total, because it shows the page's result.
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
        // Page 4 follows page 3's layout: a claim with its read-only duty and a copy button. Below
        // it come the satisfied and denied amounts, which are both typed, and then the two
        // read-only shares.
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

    // ---- Document ----
    rv = new TResultView(FSplitter);
    rv->setObjectName(QStringLiteral("rv"));
    // With both off, the browser neither loads a clicked link into itself nor hands it to the
    // desktop; it only emits anchorClicked, and rvJump is written to take that address.
    rv->setOpenLinks(false);
    rv->setOpenExternalLinks(false);
    FSplitter->addWidget(PageControl1);
    FSplitter->addWidget(rv);
    // The pages keep their width when the window is resized, and the document takes the change.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    // Neither pane can be dragged down to zero width.
    FSplitter->setChildrenCollapsible(false);
    // The pages start at the larger of the tab widget's hint and page 1's hint plus 40. With hints
    // of 380 and 360 that is max(380, 400) = 400. The document's 400 is only a starting share.
    const int left = qMax(PageControl1->sizeHint().width(), TabSheet1->sizeHint().width() + 40);
    FSplitter->setSizes({left, 400});
}

// Without an application settings object every value is its default. With one, each value is read
// from this frame's section and trimmed. Addresses come from the keys Link1Url to Link10Url, with
// the table above as defaults.
void TframeCalc_Gsp::LoadLinkSettings()
{
    const QString section = SettingsSection();
    auto setting = [&section](const QString &key, const QString &def) {
        return tv::AppSettings ? tv::AppSettings->GetString(section, key, def).trimmed() : def;
    };
    for (int i = 1; i <= 10; ++i)
        FLinkUrl[i] = setting(QStringLiteral("Link%1Url").arg(i), QString::fromLatin1(kLinkDefaultUrls[i]));
    // Captions 1 to 7 are fixed and cannot be changed in the settings.
    for (int i = 1; i <= 7; ++i)
        FLinkCaption[i] = QString::fromUtf8(kLinkCaptions[i]);
    // the names shown in captions 8 to 10 default to the addresses themselves
    const QString bot = setting(QStringLiteral("Link8Name"), FLinkUrl[8]);
    const QString courts = setting(QStringLiteral("Link9Name"), FLinkUrl[9]);
    // Link 10's name defaults to the host part of its address only, with no scheme or path. An
    // empty address gives an empty host, so the caption then holds just its number and the fixed
    // tail.
    const QString site = setting(QStringLiteral("Link10Name"), QUrl(FLinkUrl[10]).host());
    FLinkCaption[8] = QStringLiteral("8) Чат-бот ") + bot;
    FLinkCaption[9] = QStringLiteral("9) База судебных органов, с поиском по территориальной подсудности ") + courts;
    FLinkCaption[10] = QStringLiteral("10) ") + site + QStringLiteral("  - юридические расчеты");
}

// Slot 0 exists in the arrays but is never handed out. Index 0 and any index outside 1 to 10 give
// an empty string.
QString TframeCalc_Gsp::LinkCaption(int index) const
{
    return index >= 1 && index <= 10 ? FLinkCaption[index] : QString();
}

QString TframeCalc_Gsp::LinkAddress(int index) const
{
    return index >= 1 && index <= 10 ? FLinkUrl[index] : QString();
}

// Swaps the shared opener and hands back the old one, so a test can put it back when done. Passing
// an empty function restores the desktop services.
TframeCalc_Gsp::TLinkOpener TframeCalc_Gsp::SetLinkOpener(TLinkOpener opener)
{
    TLinkOpener old = std::move(LinkOpener());
    LinkOpener() = std::move(opener);
    return old;
}

// An index outside 1 to 10 yields an empty address. IsWebAddress decides whether the address may
// be opened at all. An installed opener's answer is returned as it is; otherwise the desktop
// services open the address.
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
    // The link's whole text must be an integer: "3" opens link 3, while a full address fails to
    // parse and is ignored. Whether the link opened is not used here.
    const int index = url.toString().toInt(&ok);
    if (ok)
        OpenLink(index);
}
} // namespace tv::gsp
