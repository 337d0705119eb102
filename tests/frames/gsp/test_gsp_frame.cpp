// The state-duty frame with its widgets (offscreen): live recomputation, the
// chains between the pages, the key filter, the mass calculation, the links,
// and saving and loading the calculation file.

#include "frames/gsp/APPFrameCalc_Gsp.h"

#include "services/APPCalcFile.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/FrameRegistry.h"
#include "shell/APPMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace tv;
using namespace tv::gsp;

// Drives the state-duty frame through its real widgets in a shown, active window, then reads back
// what each page and the result document display. TGsp looks up every widget of the frame by
// object name once, and GspFrameTest puts recorders in place of the message box, the link opener
// and the file dialog for the length of each test. Tests type keys or set text, then check field
// text, the "invalid" property, tooltips, style sheets and the browser's plain text; saved files
// are read back with TCalcFile. Amounts are compared in display form through Kop, which turns
// ordinary spaces into no-break spaces. The PrintTo overload sits in Qt's namespace so gtest finds
// it by argument lookup and prints QString values as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The frame under test and its widgets, which it keeps to itself: found by
// their object names.
struct TGsp
{
    // With own true the frame is handed to the unique_ptr and deleted with this helper; pass false
    // when a tab or page already owns the frame, as the main-window, tab-closing and Ctrl+W tests
    // do. Each lookup goes through Find, so a renamed widget records a failure naming it and
    // leaves that member null.
    explicit TGsp(TframeCalc_Gsp *f, bool own = true) : frame(f), owned(own ? f : nullptr)
    {
        P1_Claim_Edit = Find<TEdit>("P1_Claim_Edit");
        P1_StateDuty_Edit = Find<TEdit>("P1_StateDuty_Edit");
        P2_StateDuty_i_Edit = Find<TEdit>("P2_StateDuty_i_Edit");
        P2_StateDuty_n_Edit = Find<TEdit>("P2_StateDuty_n_Edit");
        P2_Total_Edit = Find<TEdit>("P2_Total_Edit");
        P3_Claim1_Edit = Find<TEdit>("P3_Claim1_Edit");
        P3_StateDuty1_Edit = Find<TEdit>("P3_StateDuty1_Edit");
        P3_Claim2_Edit = Find<TEdit>("P3_Claim2_Edit");
        P3_StateDuty2_Edit = Find<TEdit>("P3_StateDuty2_Edit");
        P3_Additional_Edit = Find<TEdit>("P3_Additional_Edit");
        P4_Claim_Edit = Find<TEdit>("P4_Claim_Edit");
        P4_StateDuty_Edit = Find<TEdit>("P4_StateDuty_Edit");
        P4_Satisfied_Edit = Find<TEdit>("P4_Satisfied_Edit");
        P4_Denied_Edit = Find<TEdit>("P4_Denied_Edit");
        P4_ToPlaintiff_Edit = Find<TEdit>("P4_ToPlaintiff_Edit");
        P4_ToDefendant_Edit = Find<TEdit>("P4_ToDefendant_Edit");
        P1_CourtOrder_CheckBox = Find<QCheckBox>("P1_CourtOrder_CheckBox");
        P1_ConsumerProtection_CheckBox = Find<QCheckBox>("P1_ConsumerProtection_CheckBox");
        CorrectCourtOptionFor500 = Find<QCheckBox>("CorrectCourtOptionFor500");
        P1_SOU_Radio = Find<QRadioButton>("P1_SOU_Radio");
        P1_AS_Radio = Find<QRadioButton>("P1_AS_Radio");
        P1_FL_Radio = Find<QRadioButton>("P1_FL_Radio");
        P1_UL_Radio = Find<QRadioButton>("P1_UL_Radio");
        P1_FI_Radio = Find<QRadioButton>("P1_FI_Radio");
        P1_AK_Radio = Find<QRadioButton>("P1_AK_Radio");
        P1_NI_Radio = Find<QRadioButton>("P1_NI_Radio");
        P1_KN_Radio = Find<QRadioButton>("P1_KN_Radio");
        P1_MassCalc_Memo = Find<TMemo>("P1_MassCalc_Memo");
        P1_MassResult_Memo = Find<TMemo>("P1_MassResult_Memo");
        PageControl1 = Find<QTabWidget>("PageControl1");
        P2_Image1 = Find<QToolButton>("P2_Image1");
        P3_Image1 = Find<QToolButton>("P3_Image1");
        P4_Image1 = Find<QToolButton>("P4_Image1");
        P3_Additional_Label = Find<QLabel>("P3_Additional_Label");
        rv = Find<QTextBrowser>("rv");
        TabSheet1 = Find<QWidget>("TabSheet1");
        TabSheet2 = Find<QWidget>("TabSheet2");
        TabSheet3 = Find<QWidget>("TabSheet3");
        TabSheet4 = Find<QWidget>("TabSheet4");
        // The edits are named P2_Add1_Edit to P2_Add4_Edit, so the zero-based index i looks up
        // name i + 1.
        for (int i = 0; i < 4; ++i)
            P2_Add_Edit[size_t(i)] = Find<TEdit>(QStringLiteral("P2_Add%1_Edit").arg(i + 1));
    }
    // f->Method() reaches the frame itself, while f.Member reaches one of its widgets.
    TframeCalc_Gsp *operator->() const { return frame; }
    TframeCalc_Gsp &operator*() const { return *frame; }
    TframeCalc_Gsp *get() const { return frame; }

    // Looks up a descendant of the frame by type and object name; findChild searches recursively
    // by default, so widgets nested in tab pages and scroll areas are found.
    template <class W>
    W *Find(const QString &name) const
    {
        W *w = frame->findChild<W *>(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions
        // returning void; the caller gets nullptr and the test goes on.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Always the frame under test; owned is either the same pointer or null.
    TframeCalc_Gsp *frame;
    std::unique_ptr<TframeCalc_Gsp> owned;
    TEdit *P1_Claim_Edit = nullptr, *P1_StateDuty_Edit = nullptr, *P2_StateDuty_i_Edit = nullptr,
          *P2_StateDuty_n_Edit = nullptr, *P2_Total_Edit = nullptr, *P3_Claim1_Edit = nullptr,
          *P3_StateDuty1_Edit = nullptr, *P3_Claim2_Edit = nullptr, *P3_StateDuty2_Edit = nullptr,
          *P3_Additional_Edit = nullptr, *P4_Claim_Edit = nullptr, *P4_StateDuty_Edit = nullptr,
          *P4_Satisfied_Edit = nullptr, *P4_Denied_Edit = nullptr, *P4_ToPlaintiff_Edit = nullptr,
          *P4_ToDefendant_Edit = nullptr;
    QCheckBox *P1_CourtOrder_CheckBox = nullptr, *P1_ConsumerProtection_CheckBox = nullptr,
              *CorrectCourtOptionFor500 = nullptr;
    QRadioButton *P1_SOU_Radio = nullptr, *P1_AS_Radio = nullptr, *P1_FL_Radio = nullptr, *P1_UL_Radio = nullptr,
                 *P1_FI_Radio = nullptr, *P1_AK_Radio = nullptr, *P1_NI_Radio = nullptr, *P1_KN_Radio = nullptr;
    TMemo *P1_MassCalc_Memo = nullptr, *P1_MassResult_Memo = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QToolButton *P2_Image1 = nullptr, *P3_Image1 = nullptr, *P4_Image1 = nullptr;
    QLabel *P3_Additional_Label = nullptr;
    QTextBrowser *rv = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    // Value-initialised, so every slot is null until the constructor fills it.
    std::array<TEdit *, 4> P2_Add_Edit{};
};

class GspFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings must exist before any frame is built, since frames and tests read
        // AppSettings.
        tv::InitAppConfig();
        // Every message box text is collected into FMessages and answered with Ok, so no modal box
        // stops the test; the previous sink is kept for TearDown.
        FOldSink = tv::SetMessageSink(
            [this](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
                FMessages << text;
                return int(QMessageBox::Ok);
            });
        // Links are recorded in FOpened and reported as opened, so no browser starts.
        FOldOpener = TframeCalc_Gsp::SetLinkOpener([this](const QUrl &url) {
            FOpened << url;
            return true;
        });
        // Save-as dialogs answer with FDialogAnswer, which a test sets to a path in FDir before
        // saving.
        FOldDialog = TCalcFrameBase::SetFileDialogRunner(
            [this](QWidget *, const TFileDialogRequest &) { return FDialogAnswer; });
        // Path() builds every file name in this directory; without it later file checks would mean
        // nothing.
        ASSERT_TRUE(FDir.isValid());
    }

    void TearDown() override
    {
        // Puts back the three hooks captured in SetUp, in the reverse order of installation.
        TCalcFrameBase::SetFileDialogRunner(FOldDialog);
        TframeCalc_Gsp::SetLinkOpener(FOldOpener);
        tv::SetMessageSink(FOldSink);
    }

    // Builds a frame that this test owns, optionally records every (command, enabled) report in
    // FReports, and shows it at a fixed size so layouts and scroll ranges are real.
    TGsp NewFrame(bool withNotify = true)
    {
        TGsp f(new TframeCalc_Gsp);
        if (withNotify)
            f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { FReports.push_back({op, on}); });
        f->resize(1200, 800);
        f->show();
        // focus changes (the fields' exits) reach only an active window
        QApplication::setActiveWindow(f.get());
        return f;
    }

    // Focus is set first so the field's focus-in handling runs as it would for a user before the
    // keys arrive.
    static void Type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }

    // Plain text of the result browser; with no-break spaces replaced by ordinary blanks, as the
    // Kop and Line comments rely on.
    static QString Doc(const TGsp &f) { return f.rv->toPlainText(); }
    // Money as page 4 and the result text show it: to the kopeck, thousands
    // grouped by no-break spaces (written here with ordinary ones).
    static QString Kop(const char *text) { return QString::fromUtf8(text).replace(QLatin1Char(' '), QChar(0x00A0)); }
    // "label: amount руб." of the result text (its plain text has ordinary blanks)
    static QString Line(const char *label, const char *amount)
    {
        // Example: Line("Сумма", "1 000 000,00") gives "Сумма: 1 000 000,00 руб.", matched against
        // the document's plain text with contains().
        return QString::fromUtf8(label) + QStringLiteral(": ") + QString::fromUtf8(amount) + QStringLiteral(" руб.");
    }

    // The file lies inside the temporary directory, which QTemporaryDir removes when the fixture
    // is destroyed.
    QString Path(const QString &name) const { return FDir.filePath(name); }

    QTemporaryDir FDir;
    QString FDialogAnswer;
    QStringList FMessages;
    QList<QUrl> FOpened;
    // In order of arrival; tests mostly check the last entry.
    std::vector<std::pair<TCalcProcType, bool>> FReports;
    // The hooks that were active before SetUp, returned by the setters and restored in TearDown.
    tv::TMessageSink FOldSink;
    TframeCalc_Gsp::TLinkOpener FOldOpener;
    TCalcFrameBase::TFileDialogRunner FOldDialog;
};

} // namespace

TEST_F(GspFrameTest, StartsWithComputedDutiesAndOnlySaveCommands)
{
    // The title begins with two spaces, and the GUID must match what saved files carry, as the
    // save test checks again.
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Расчет госпошлины"));
    EXPECT_EQ(f->GUID(), QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"));
    TCalcActions *a = f->GetCalcActions();
    EXPECT_TRUE(a->SaveExists());
    EXPECT_TRUE(a->SaveAsExists());
    // Only Save and SaveAs are registered; running, printing, exporting, preview, copying and
    // opening are not offered by this frame.
    for (TCalcProcType op : {cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptOpen})
        EXPECT_FALSE(a->Exists(op)) << int(op);
    // Relies on the enum order: every command from cptSave onward starts enabled, every one before
    // it starts disabled.
    for (TCalcProcType op : AllCalcProcTypes)
        EXPECT_EQ(f->GetCalcActionEnabled(op), op >= cptSave) << int(op);

    // the initial duties are those of the scale for a zero claim
    for (TEdit *e : {f.P2_StateDuty_i_Edit, f.P3_StateDuty1_Edit, f.P3_StateDuty2_Edit})
        EXPECT_EQ(e->text(), Kop("4 000,00")) << e->objectName().toStdString();
    // the distribution page shows money to the kopeck
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("4 000,00"));
    // every amount the frame computes reads in one form, to the kopeck
    for (TEdit *e :
         {f.P4_Denied_Edit, f.P4_ToPlaintiff_Edit, f.P4_ToDefendant_Edit, f.P2_Total_Edit, f.P3_Additional_Edit})
        EXPECT_EQ(e->text(), QStringLiteral("0,00")) << e->objectName().toStdString();
    // An empty claim is left empty rather than shown as zero, yet the duties above already use the
    // zero-claim scale.
    EXPECT_TRUE(f.P1_Claim_Edit->text().isEmpty());
    EXPECT_EQ(f.P3_Additional_Label->text(), QStringLiteral("К доплате / к возврату"));
    EXPECT_TRUE(f.P1_FI_Radio->isChecked());
    EXPECT_FALSE(f.P1_FL_Radio->isEnabled());
    // The threshold option starts disabled because the court-order box starts unchecked.
    EXPECT_FALSE(f.CorrectCourtOptionFor500->isEnabled());
    // four pages; the links are in the document, no hidden page holds them
    EXPECT_EQ(f.PageControl1->count(), 4);
    EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("TabSheet5")), nullptr);
    EXPECT_TRUE(Doc(f).isEmpty());

    // Registry entry 2 must name this class and carry a loader, so saved files of this kind can be
    // reopened.
    const tv::TFrameClassInfo *info = tv::FrameClassOf(2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, QStringLiteral("TframeCalc_Gsp"));
    EXPECT_TRUE(static_cast<bool>(info->load));
}

TEST_F(GspFrameTest, TypingAClaimUpdatesEveryPageAndTheDocument)
{
    auto f = NewFrame();
    // Typed key by key, so each keystroke recomputes: 1 000 000 gives 25 000,00 on page 1 and in
    // every mirrored duty field.
    Type(f.P1_Claim_Edit, QStringLiteral("1000000"));
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("25 000,00"));
    for (TEdit *e : {f.P2_StateDuty_i_Edit, f.P3_StateDuty1_Edit})
        EXPECT_EQ(e->text(), Kop("25 000,00")) << e->objectName().toStdString();
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("25 000,00"));
    // Page 3 receives the claim as typed, while page 4 shows it to the kopeck with grouped
    // thousands.
    EXPECT_EQ(f.P3_Claim1_Edit->text(), QStringLiteral("1000000"));
    EXPECT_EQ(f.P4_Claim_Edit->text(), Kop("1 000 000,00"));
    // the changed claim of page 3 is not the claim being typed
    EXPECT_EQ(f.P3_Claim2_Edit->text(), QStringLiteral("0"));
    EXPECT_EQ(f.P3_StateDuty2_Edit->text(), Kop("4 000,00"));
    // refund: the changed claim's duty is below the initial one
    EXPECT_EQ(f.P3_Additional_Label->text(), QStringLiteral("К возврату"));
    // Worked figure: the initial duty 25 000,00 less the changed claim's 4 000,00 gives the refund
    // of 21 000,00.
    EXPECT_EQ(f.P3_Additional_Edit->text(), Kop("21 000,00"));
    // The page 2 total is the mirrored duty plus the zero additions.
    EXPECT_EQ(f.P2_Total_Edit->text(), Kop("25 000,00"));

    const QString doc = Doc(f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Результаты расчета госпошлины"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Суд: Суд общей юрисдикции или мировой судья")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Инстанция: Первая инстанция")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Плательщик ГП: Физическое лицо")));
    EXPECT_TRUE(doc.contains(Line("Сумма", "1 000 000,00")));
    EXPECT_TRUE(doc.contains(Line("Госпошлина", "25 000,00")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Полезные ссылки")));
    EXPECT_TRUE(doc.contains(QStringLiteral("7) Поиск платежей, поступивших в Роспатент")));
    // every change of the document marks the calculation modified
    ASSERT_FALSE(FReports.empty());
    // The last report enables Save, which is how the frame tells its host that the calculation has
    // changed.
    EXPECT_EQ(FReports.back(), std::make_pair(cptSave, true));

    // deleting the claim leaves no stale duty behind
    f.P1_Claim_Edit->clear();
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("4 000,00"));
    f.P1_Claim_Edit->setText(QStringLiteral("0"));
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("4 000,00"));
}

TEST_F(GspFrameTest, CourtAndInstanceGroupsEnableAndDisable)
{
    auto f = NewFrame();
    // With the consumer-protection box checked, 160 000 in the default court gives no duty at all.
    f.P1_Claim_Edit->setText(QStringLiteral("160000"));
    f.P1_ConsumerProtection_CheckBox->setChecked(true);
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), QStringLiteral("0,00"));

    // P1_AS_Radio both unchecks and disables the consumer-protection box, so the duty of 13 000,00
    // is computed without it.
    f.P1_AS_Radio->click();
    EXPECT_FALSE(f.P1_ConsumerProtection_CheckBox->isChecked());
    EXPECT_FALSE(f.P1_ConsumerProtection_CheckBox->isEnabled());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("13 000,00"));
    EXPECT_TRUE(Doc(f).contains(QStringLiteral("Суд: Арбитражный суд")));

    // Going back re-enables the box but leaves it unchecked; the duty becomes 5 800,00 for the
    // same 160 000.
    f.P1_SOU_Radio->click();
    EXPECT_TRUE(f.P1_ConsumerProtection_CheckBox->isEnabled());
    EXPECT_FALSE(f.P1_ConsumerProtection_CheckBox->isChecked());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 800,00"));

    // payer options count only above the first instance
    EXPECT_FALSE(f.P1_UL_Radio->isEnabled());
    // P1_AK_Radio enables the payer radios; each payer and instance gives its own duty, checked in
    // turn below.
    f.P1_AK_Radio->click();
    EXPECT_TRUE(f.P1_UL_Radio->isEnabled());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("3 000,00"));
    f.P1_UL_Radio->click();
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("15 000,00"));
    EXPECT_TRUE(Doc(f).contains(QStringLiteral("Плательщик ГП: Юридическое лицо")));
    f.P1_KN_Radio->click();
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("25 000,00"));
    // P1_KN_Radio stores instance 3 in the frame's input record.
    EXPECT_EQ(f->InputData().Instance, 3);
    f.P1_FI_Radio->click();
    EXPECT_FALSE(f.P1_UL_Radio->isEnabled());
    EXPECT_FALSE(f.P1_FL_Radio->isEnabled());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 800,00"));

    // the threshold option lives only with a court order
    f.P1_CourtOrder_CheckBox->click();
    EXPECT_TRUE(f.CorrectCourtOptionFor500->isEnabled());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("2 900,00"));
    f.CorrectCourtOptionFor500->click();
    EXPECT_TRUE(f.CorrectCourtOptionFor500->isChecked());
    // Unchecking the court order also unchecks the threshold option and disables it, and the full
    // 5 800,00 returns.
    f.P1_CourtOrder_CheckBox->click();
    EXPECT_FALSE(f.CorrectCourtOptionFor500->isChecked());
    EXPECT_FALSE(f.CorrectCourtOptionFor500->isEnabled());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 800,00"));
}

TEST_F(GspFrameTest, ACourtOrderAboveTheLimitOfItsCourtIsShownInvalid)
{
    struct Row
    {
        bool arbitration;
        const char *claim;
        const char *duty; // empty: the court order is refused
        const char *article;
    };
    const Row rows[] = {
        {false, "500000", "7 500,00", ""},        {false, "500000,01", "", "ст. 121 ГПК РФ"},
        {false, "3000000", "", "ст. 121 ГПК РФ"}, // once 22500 without a word
        {true, "750000", "21 250,00", ""},        {true, "750000,01", "", "ст. 229.2 АПК РФ"},
    };
    auto f = NewFrame();
    // The box stays checked for every row; each row then selects its court radio and sets the
    // claim.
    f.P1_CourtOrder_CheckBox->setChecked(true);
    for (const Row &r : rows) {
        (r.arbitration ? f.P1_AS_Radio : f.P1_SOU_Radio)->click();
        f.P1_Claim_Edit->setText(QString::fromUtf8(r.claim));
        const std::string at = std::string(r.arbitration ? "arbitration " : "general ") + r.claim;
        const bool refused = *r.duty == 0;
        QCheckBox *box = f.P1_CourtOrder_CheckBox;
        // A refused court order is marked on the box itself, by the "invalid" property and a
        // bordered style sheet.
        EXPECT_EQ(box->property("invalid").toBool(), refused) << at;
        EXPECT_EQ(box->styleSheet().contains(QStringLiteral("border")), refused) << at;
        // Accepted rows give half the full duty: 500 000 gives 7 500,00 in the general court, 750
        // 000 gives 21 250,00 in the arbitration court; refused rows give no figure.
        EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop(r.duty)) << at;
        // the claim itself is an amount: its field stays as it is
        EXPECT_FALSE(f.P1_Claim_Edit->property("invalid").toBool()) << at;
        const QString doc = Doc(f);
        if (refused) {
            // The tooltip opens with the box's label and names the article that sets the limit,
            // and the document repeats that article.
            EXPECT_TRUE(box->toolTip().startsWith(QStringLiteral("«Судебный приказ»: судебный приказ выдается"))) << at;
            EXPECT_TRUE(box->toolTip().contains(QString::fromUtf8(r.article))) << at;
            // no figure without a word: the document says why
            EXPECT_FALSE(doc.contains(QStringLiteral("Госпошлина:"))) << at;
            EXPECT_TRUE(doc.contains(QString::fromUtf8(r.article))) << at;
            // nor do the other pages give the halved duty for the same claim
            EXPECT_TRUE(f.P4_StateDuty_Edit->text().isEmpty()) << at;
        } else {
            EXPECT_TRUE(box->toolTip().isEmpty()) << at;
            EXPECT_TRUE(doc.contains(QStringLiteral("Госпошлина: "))) << at;
        }
    }
    // above the first instance, or without a court order, the claim is fine again
    f.P1_AK_Radio->click();
    EXPECT_FALSE(f.P1_CourtOrder_CheckBox->property("invalid").toBool());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("10 000,00"));
    // Back at the first instance with the court order still checked, the same claim is refused
    // again.
    f.P1_FI_Radio->click();
    EXPECT_TRUE(f.P1_CourtOrder_CheckBox->property("invalid").toBool());
    // Unchecking the court order clears the mark and its tooltip and gives the full 42 500,00 for
    // 750 000,01.
    f.P1_CourtOrder_CheckBox->click();
    EXPECT_FALSE(f.P1_CourtOrder_CheckBox->property("invalid").toBool());
    EXPECT_TRUE(f.P1_CourtOrder_CheckBox->toolTip().isEmpty());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("42 500,00"));
}

TEST_F(GspFrameTest, EveryStoredInputMakesTheCalculationModified)
{
    auto f = NewFrame();
    FDialogAnswer = Path(QStringLiteral("m.tvx"));
    // Saving first gives a clean state, so the later check sees only the effect of the page 4
    // edit.
    ASSERT_TRUE(f->SaveAsCalc());
    ASSERT_FALSE(f->IsModified());
    // The tab switch and the second save come before the edit, so the tab change itself is not
    // what marks the calculation modified.
    f.PageControl1->setCurrentIndex(3);
    ASSERT_TRUE(f->SaveCalc());
    f.P4_Satisfied_Edit->setText(QStringLiteral("5"));
    EXPECT_TRUE(f->IsModified());
}

TEST_F(GspFrameTest, TypedClaimsGiveTheirDutyOrShowWhyThereIsNone)
{
    struct Row
    {
        const char *typed;
        const char *shown;
        const char *duty;
        const char *kopecks; // the duty to the kopeck
        bool valid;
    };
    const Row rows[] = {
        {"12500.5", "12500,5", "4 000,00", "4 000,00", true}, // a point is the decimal comma
        {"150000,5", "150000,5", "5 500,02", "5 500,02", true},
        {"1a5-0 000", "150000", "5 500,00", "5 500,00", true}, // letters, minus and blanks are not typed
        {"1,2,3", "1,2,3", "", "", false},                     // no figure for text that is no amount
        {"1.2.3", "1,2,3", "", "", false},
        {"99999999999999999999", "99999999999999999999", "", "", false},
    };
    auto f = NewFrame();
    for (const Row &r : rows) {
        // Each row starts from an empty field, so nothing typed for the previous row remains.
        f.P1_Claim_Edit->clear();
        Type(f.P1_Claim_Edit, QString::fromUtf8(r.typed));
        const std::string at = r.typed;
        EXPECT_EQ(f.P1_Claim_Edit->text(), QString::fromUtf8(r.shown)) << at;
        EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop(r.duty)) << at;
        EXPECT_EQ(f.P1_Claim_Edit->property("invalid").toBool(), !r.valid) << at;
        EXPECT_EQ(f.P1_Claim_Edit->toolTip().isEmpty(), r.valid) << at;
        EXPECT_EQ(f.P1_Claim_Edit->styleSheet().contains(QStringLiteral("border")), !r.valid) << at;
        // the document pairs the claim with its own duty, or says why there is no figure
        const QString doc = Doc(f);
        // For rows with no figure, Line builds "Госпошлина:  руб.", which must not appear, and no
        // "Сумма:" line may appear either.
        EXPECT_EQ(doc.contains(Line("Госпошлина", r.kopecks)), r.valid) << at;
        EXPECT_EQ(doc.contains(QStringLiteral("Сумма:")), r.valid) << at;
        if (!r.valid) {
            // Instead of a figure, the document carries the same explanation as the field's
            // tooltip.
            EXPECT_TRUE(doc.contains(f.P1_Claim_Edit->toolTip())) << at;
        }
        // the other pages take the same claim, and with it the same verdict
        EXPECT_EQ(f.P4_Claim_Edit->property("invalid").toBool(), !r.valid) << at;
        EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop(r.kopecks)) << at;
    }
    // the tooltip names the field
    EXPECT_EQ(f.P1_Claim_Edit->toolTip(), QStringLiteral("«Цена иска»: «99999999999999999999» — не больше 15 значащих "
                                                         "цифр: больше расчет не сохраняет точно."));

    // the keypad's separator gives the comma under any layout
    f.P1_Claim_Edit->clear();
    Type(f.P1_Claim_Edit, QStringLiteral("7"));
    // With the keypad modifier, the period key gives a comma whatever the keyboard layout.
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_5);
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("7,5"));
    // The keypad comma also gives a comma; a second separator makes "7,5," invalid until Backspace
    // removes it.
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("7,5,"));
    EXPECT_TRUE(f.P1_Claim_Edit->property("invalid").toBool());
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_Backspace);
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("7,5"));
    EXPECT_FALSE(f.P1_Claim_Edit->property("invalid").toBool());
    EXPECT_TRUE(f.P1_Claim_Edit->toolTip().isEmpty());
}

TEST_F(GspFrameTest, EveryAmountFieldShowsTextThatIsNoAmount)
{
    auto f = NewFrame();
    // Covers every field the frame itself lists as holding an amount.
    for (TEdit *e : f->AmountEdits()) {
        if (e == f.P4_Denied_Edit)
            continue; // recomputed from the claim and the satisfied amount at once
        const std::string name = e->objectName().toStdString();
        // the claims of the active page are copied into the other pages
        for (int page = 0; page < 4; ++page)
            if (f.PageControl1->widget(page)->isAncestorOf(e))
                f.PageControl1->setCurrentIndex(page);
        const QString before = e->text();
        // Grouped thousands and a comma are accepted, but a trailing currency word makes the text
        // no amount, with a tooltip saying why.
        e->setText(QStringLiteral("1 000 000,50 руб."));
        EXPECT_TRUE(e->property("invalid").toBool()) << name;
        EXPECT_FALSE(e->toolTip().isEmpty()) << name;
        e->setText(QStringLiteral("1 000 000,50"));
        EXPECT_FALSE(e->property("invalid").toBool()) << name;
        // The field's former text is put back so the next field starts from the same state.
        e->setText(before);
    }
    // the figures computed from such a field stay empty
    f.PageControl1->setCurrentIndex(1);
    // A word in one addition empties the total instead of adding zero for it; 100 restores it to 4
    // 000,00 + 100 = 4 100,00.
    f.P2_Add_Edit[1]->setText(QStringLiteral("сто"));
    EXPECT_TRUE(f.P2_Total_Edit->text().isEmpty());
    f.P2_Add_Edit[1]->setText(QStringLiteral("100"));
    EXPECT_EQ(f.P2_Total_Edit->text(), Kop("4 100,00"));

    f.PageControl1->setCurrentIndex(2);
    f.P3_Claim1_Edit->setText(QStringLiteral("100000"));
    f.P3_Claim2_Edit->setText(QStringLiteral("150000"));
    // 100 000 gives 4 000,00 and 150 000 gives 5 500,00, so 1 500,00 is to be paid; a currency
    // word in the changed claim empties both its duty and the difference.
    EXPECT_EQ(f.P3_Additional_Edit->text(), Kop("1 500,00"));
    f.P3_Claim2_Edit->setText(QStringLiteral("150 000 руб"));
    EXPECT_TRUE(f.P3_StateDuty2_Edit->text().isEmpty());
    EXPECT_TRUE(f.P3_Additional_Edit->text().isEmpty());

    f.PageControl1->setCurrentIndex(3);
    f.P4_Claim_Edit->setText(QStringLiteral("200000"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("150000"));
    // 7 000,00 × 150 000 / 200 000 = 5 250,00 goes to the plaintiff; a satisfied amount that is no
    // amount empties both shares.
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("5 250,00"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("1,5,0"));
    EXPECT_TRUE(f.P4_ToPlaintiff_Edit->text().isEmpty());
    EXPECT_TRUE(f.P4_ToDefendant_Edit->text().isEmpty());
}

TEST_F(GspFrameTest, KeyFilterAndClipboardKeys)
{
    auto f = NewFrame();
    // The letter is refused and the digit kept after the field's zero, giving "07".
    Type(f.P4_Satisfied_Edit, QStringLiteral("x7"));
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), QStringLiteral("07"));

    // Ctrl+C copies the whole text, Ctrl+V replaces the whole text
    f.P1_Claim_Edit->setText(QStringLiteral("150000"));
    // Only two characters are selected, yet Ctrl+C places all of "150000" on the clipboard, and
    // the duty of 5 500,00 is unchanged.
    f.P1_Claim_Edit->setSelection(0, 2);
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("150000"));
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 500,00"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1000000"));
    // The cursor is in the middle of the text, yet Ctrl+V replaces the whole field instead of
    // inserting, giving 1 000 000 and 25 000,00.
    f.P1_Claim_Edit->setCursorPosition(3);
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("1000000"));
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("25 000,00"));

    // text that is not a number is taken as it is and shown as such, with no duty
    QGuiApplication::clipboard()->setText(QStringLiteral("сто"));
    QTest::keyClick(f.P1_Claim_Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("сто"));
    EXPECT_TRUE(f.P1_Claim_Edit->property("invalid").toBool());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), QString());

    // read-only fields ignore pasting, but still copy
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    // The duty, total and plaintiff-share fields are read-only; Ctrl+V leaves each one unchanged.
    for (TEdit *ro : {f.P1_StateDuty_Edit, f.P2_Total_Edit, f.P4_ToPlaintiff_Edit}) {
        const QString before = ro->text();
        QTest::keyClick(ro, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ro->text(), before) << ro->objectName().toStdString();
    }
    // A claim of 1 gives the minimum duty; copying from the read-only duty field gives its display
    // text, no-break spaces included.
    f.P1_Claim_Edit->setText(QStringLiteral("1"));
    QTest::keyClick(f.P1_StateDuty_Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Kop("4 000,00"));
}

TEST_F(GspFrameTest, MassCalculationWithAndWithoutTheThresholdOption)
{
    auto f = NewFrame();
    // The single claim and the court order are set before the list, so each line of the list is
    // computed with the court order.
    f.P1_Claim_Edit->setText(QStringLiteral("300000"));
    f.P1_CourtOrder_CheckBox->setChecked(true);
    f.P1_MassCalc_Memo->setPlainText(QStringLiteral("100000\n1000000\n750000\n500000"));
    // a general court issues no court order above 500 000: those lines get no half duty, and say why
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("2 000,00\n\n\n7 500,00"));
    const QString limit = QStringLiteral("«Судебный приказ»: судебный приказ выдается, только если цена иска не больше "
                                         "500 000,00 руб. (ст. 121 ГПК РФ); требование на большую сумму "
                                         "рассматривается в исковом порядке");
    // The document names each refused line of the list by its number, followed by the same limit
    // text as the box's tooltip.
    EXPECT_TRUE(Doc(f).contains(QStringLiteral("«Массовый расчет», строка 2: ") + limit));
    EXPECT_TRUE(Doc(f).contains(QStringLiteral("«Массовый расчет», строка 3: ") + limit));
    // the document keeps the limit, its «руб.» and the article on one line
    EXPECT_TRUE(f.rv->document()->toRawText().contains(QStringLiteral("500\u00A0000,00\u00A0руб. (ст.\u00A0121")));
    EXPECT_TRUE(f.P1_MassCalc_Memo->property("invalid").toBool());
    EXPECT_TRUE(
        f.P1_MassCalc_Memo->toolTip().startsWith(QStringLiteral("«Массовый расчет», строка 2: «Судебный приказ»")));
    // the single claim of 300 000 keeps its court order
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 000,00"));
    // a general court decides no claim above 500 000 by court order
    f.CorrectCourtOptionFor500->setChecked(true);
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("2 000,00\n25 000,00\n20 000,00\n7 500,00"));
    EXPECT_FALSE(f.P1_MassCalc_Memo->property("invalid").toBool());
    EXPECT_FALSE(Doc(f).contains(QStringLiteral("Массовый расчет")));
    // an arbitration court does, up to 750 000
    f.P1_AS_Radio->click();
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("8 000,00\n55 000,00\n21 250,00\n15 000,00"));
    f.P1_SOU_Radio->click();
    // the single claim never takes the option, and the document shows it, not the last line
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 000,00"));
    EXPECT_TRUE(Doc(f).contains(Line("Сумма", "300 000,00")));
    EXPECT_TRUE(f->InputData().IsCourtCommand);

    // Unchecking the court order also drops the threshold option, and every line takes its full
    // duty: 4 000,00 for 100 000 and 15 000,00 for 500 000.
    f.P1_CourtOrder_CheckBox->setChecked(false);
    EXPECT_FALSE(f.CorrectCourtOptionFor500->isChecked());
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("4 000,00\n25 000,00\n20 000,00\n15 000,00"));

    // An empty line counts as a zero claim and gets the minimum of 4 000,00; clearing the list
    // empties the results.
    f.P1_MassCalc_Memo->setPlainText(QStringLiteral("150000\n\n2000000"));
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("5 500,00\n4 000,00\n35 000,00"));
    f.P1_MassCalc_Memo->clear();
    EXPECT_TRUE(f.P1_MassResult_Memo->toPlainText().isEmpty());

    // typing into the claims memo: digits, the comma (a point is one) and Enter only
    Type(f.P1_MassCalc_Memo, QStringLiteral("1a50000.5"));
    QTest::keyClick(f.P1_MassCalc_Memo, Qt::Key_Return);
    // The minus is dropped, leaving 25, which gets the minimum of 4 000,00.
    Type(f.P1_MassCalc_Memo, QStringLiteral("2-5"));
    QTest::keyClick(f.P1_MassCalc_Memo, Qt::Key_Return);
    Type(f.P1_MassCalc_Memo, QStringLiteral("1.2.3"));
    EXPECT_EQ(f.P1_MassCalc_Memo->toPlainText(), QStringLiteral("150000,5\n25\n1,2,3"));
    // a line that is no amount gets no duty
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("5 500,02\n4 000,00\n"));
}

TEST_F(GspFrameTest, TabLeavesTheMemosAndTheirColumnsScrollTogether)
{
    auto f = NewFrame();
    f.P1_MassCalc_Memo->setFocus();
    // Tab moves focus on instead of inserting a tab character, in both the claims memo and the
    // results memo.
    QTest::keyClick(f.P1_MassCalc_Memo, Qt::Key_Tab);
    EXPECT_FALSE(f.P1_MassCalc_Memo->toPlainText().contains(QLatin1Char('\t')));
    EXPECT_FALSE(f.P1_MassCalc_Memo->hasFocus());
    f.P1_MassResult_Memo->setFocus();
    QTest::keyClick(f.P1_MassResult_Memo, Qt::Key_Tab);
    EXPECT_FALSE(f.P1_MassResult_Memo->hasFocus());

    QStringList claims;
    for (int i = 1; i <= 200; ++i)
        claims << QString::number(i * 1000);
    f.P1_MassCalc_Memo->setPlainText(claims.join(QLatin1Char('\n')));
    // Layout must run before the scroll range is known.
    QApplication::processEvents();
    QScrollBar *left = f.P1_MassCalc_Memo->verticalScrollBar();
    QScrollBar *right = f.P1_MassResult_Memo->verticalScrollBar();
    ASSERT_GT(left->maximum(), 50);
    // Moving either scroll bar moves the other to the same value, in both directions.
    left->setValue(50);
    EXPECT_EQ(right->value(), 50);
    right->setValue(120);
    EXPECT_EQ(left->value(), 120);
    // line 121 stands beside its duty at the top of both columns
    EXPECT_EQ(f.P1_MassCalc_Memo->cursorForPosition(QPoint(2, 2)).block().text(), QStringLiteral("121000"));
    EXPECT_EQ(f.P1_MassResult_Memo->cursorForPosition(QPoint(2, 2)).block().text(), Kop("4 630,00"));
}

TEST_F(GspFrameTest, PastingIntoTheMassMemoKeepsOnlyNumbers)
{
    auto f = NewFrame();
    // The amounts of the pasted text are pulled out, one per line, and the point becomes a comma;
    // grouped thousands are split at the blank, giving "150" and "000,50".
    QGuiApplication::clipboard()->setText(QStringLiteral("Долг 150 000,50 руб.; пени 2.5"));
    f.P1_MassCalc_Memo->setFocus();
    QTest::keyClick(f.P1_MassCalc_Memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.P1_MassCalc_Memo->toPlainText(), QStringLiteral("150\n000,50\n2,5"));
    // The clipboard itself is rewritten with the filtered text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("150\n000,50\n2,5"));
    // 150, 000,50 and 2,5 are each below the minimum, so every line gets 4 000,00.
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("4 000,00\n4 000,00\n4 000,00"));

    // the context menu's paste goes through the same filter
    f.P1_MassCalc_Memo->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("иск 200000 руб."));
    // paste() is the slot the context menu uses; it filters "иск 200000 руб." down to 200000,
    // which gives 7 000,00.
    f.P1_MassCalc_Memo->paste();
    EXPECT_EQ(f.P1_MassCalc_Memo->toPlainText(), QStringLiteral("200000"));
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("7 000,00"));

    // text without numbers is pasted unchanged, the clipboard stays as it was
    f.P1_MassCalc_Memo->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("нет"));
    f.P1_MassCalc_Memo->paste();
    // Text with no amount in it is inserted unchanged and gets no result line.
    EXPECT_EQ(f.P1_MassCalc_Memo->toPlainText(), QStringLiteral("нет"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("нет"));
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QString()); // no amount, no duty

    // the result column is never pasted over
    f.P1_MassCalc_Memo->setPlainText(QStringLiteral("1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("123"));
    // Both Ctrl+V and paste() leave the result memo as computed from the single line "1".
    QTest::keyClick(f.P1_MassResult_Memo, Qt::Key_V, Qt::ControlModifier);
    f.P1_MassResult_Memo->paste();
    EXPECT_EQ(f.P1_MassResult_Memo->toPlainText(), QStringLiteral("4 000,00"));
}

TEST_F(GspFrameTest, SurchargeOrRefundOnPage3)
{
    auto f = NewFrame();
    // Page 3 must be active, so its initial claim is the one copied to the other pages.
    f.PageControl1->setCurrentIndex(2);
    f.P3_Claim1_Edit->setText(QStringLiteral("100000"));
    f.P3_Claim2_Edit->setText(QStringLiteral("150000"));
    // The initial claim of 100 000 gives 4 000,00 and the changed claim of 150 000 gives 5 500,00;
    // the label reads surcharge and the difference is 1 500,00.
    EXPECT_EQ(f.P3_StateDuty1_Edit->text(), Kop("4 000,00"));
    EXPECT_EQ(f.P3_StateDuty2_Edit->text(), Kop("5 500,00"));
    EXPECT_EQ(f.P3_Additional_Label->text(), QStringLiteral("К доплате"));
    EXPECT_EQ(f.P3_Additional_Edit->text(), Kop("1 500,00"));
    // page 3's initial claim is the claim of the other pages
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("100000"));
    EXPECT_EQ(f.P4_Claim_Edit->text(), Kop("100 000,00"));

    // With the claims swapped, the same 1 500,00 is a refund, and page 1 now holds 150 000 with
    // its 5 500,00.
    f.P3_Claim1_Edit->setText(QStringLiteral("150000"));
    f.P3_Claim2_Edit->setText(QStringLiteral("100000"));
    EXPECT_EQ(f.P3_Additional_Label->text(), QStringLiteral("К возврату"));
    EXPECT_EQ(f.P3_Additional_Edit->text(), Kop("1 500,00"));
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("5 500,00"));

    // Equal claims give 0,00 under the combined label.
    f.P3_Claim2_Edit->setText(QStringLiteral("150000"));
    EXPECT_EQ(f.P3_Additional_Label->text(), QStringLiteral("К доплате / возврату"));
    EXPECT_EQ(f.P3_Additional_Edit->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(Doc(f).contains(Line("Госпошлина", "5 500,00")));
}

TEST_F(GspFrameTest, DistributionOnPage4)
{
    auto f = NewFrame();
    f.PageControl1->setCurrentIndex(3);
    // every figure the page computes is money to the kopeck with grouped thousands
    const QRegularExpression kopecks(QStringLiteral("^\\d{1,3}(\u00A0\\d{3})*,\\d\\d$"));
    const auto shownToTheKopeck = [&] {
        for (TEdit *e : {f.P4_StateDuty_Edit, f.P4_Denied_Edit, f.P4_ToPlaintiff_Edit, f.P4_ToDefendant_Edit})
            EXPECT_TRUE(kopecks.match(e->text()).hasMatch())
                << e->objectName().toStdString() << " " << e->text().toStdString();
    };
    // 200 000 gives 7 000,00; satisfying 150 000 denies 50 000,00 and splits the duty 7 000,00 ×
    // 150 000 / 200 000 = 5 250,00 against 1 750,00.
    f.P4_Claim_Edit->setText(QStringLiteral("200000"));
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("7 000,00"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("150000"));
    EXPECT_EQ(f.P4_Denied_Edit->text(), Kop("50 000,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("5 250,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), Kop("1 750,00"));
    shownToTheKopeck();

    // thirds: no fractions of a kopeck, and the parts add up to the duty
    f.P4_Claim_Edit->setText(QStringLiteral("150000"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("50000"));
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("5 500,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("1 833,33"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), Kop("3 666,67"));
    shownToTheKopeck();
    // an exact half of an odd kopeck: 2 000,005 each; rounding each alone would give 4 000,02 or 4 000,00
    f.P4_Claim_Edit->setText(QStringLiteral("100000,34"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("50000,17"));
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("4 000,01"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("2 000,01"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), Kop("2 000,00"));
    shownToTheKopeck();
    // large amounts get their separators
    f.P4_Claim_Edit->setText(QStringLiteral("1000000"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("100000"));
    EXPECT_EQ(f.P4_Denied_Edit->text(), Kop("900 000,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("2 500,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), Kop("22 500,00"));
    // the other pages keep their short form of the same duty
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("25 000,00"));

    // full satisfaction, as the same text or the same value
    f.P4_Claim_Edit->setText(QStringLiteral("150000"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("150000"));
    EXPECT_EQ(f.P4_Denied_Edit->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("5 500,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), QStringLiteral("0,00"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("150000,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), Kop("5 500,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), QStringLiteral("0,00"));
    shownToTheKopeck();

    // more than claimed: the claim turns red, nothing is divided
    f.P4_Satisfied_Edit->setText(QStringLiteral("200000"));
    EXPECT_EQ(f.P4_Claim_Edit->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), QStringLiteral("0,00"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("100000"));
    EXPECT_EQ(f.P4_Claim_Edit->palette().color(QPalette::Base), QColor(Qt::white));

    // typed in the short form, read to the kopeck once the field is left
    f.P4_Satisfied_Edit->setFocus();
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), QStringLiteral("100000"));
    f.P4_Satisfied_Edit->selectAll();
    QTest::keyClicks(f.P4_Satisfied_Edit, QStringLiteral("123456.7"));
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), QStringLiteral("123456,7"));
    // Leaving the field rewrites it to the kopeck with grouped thousands, while the claim field
    // just entered shows its short form.
    f.P4_Claim_Edit->setFocus();
    EXPECT_EQ(f.P4_Claim_Edit->text(), QStringLiteral("150000"));
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), Kop("123 456,70"));
    shownToTheKopeck();
    // a typed fraction of a kopeck is never shown rounded away, nor divided: it is refused by name
    f.P4_Satisfied_Edit->setFocus();
    f.P4_Satisfied_Edit->selectAll();
    // Three decimals are kept as typed, marked invalid with a tooltip naming the field, and both
    // shares are left empty.
    QTest::keyClicks(f.P4_Satisfied_Edit, QStringLiteral("0,125"));
    f.P4_Claim_Edit->setFocus();
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), QStringLiteral("0,125"));
    EXPECT_TRUE(f.P4_Satisfied_Edit->property("invalid").toBool());
    EXPECT_EQ(f.P4_Satisfied_Edit->toolTip(),
              QStringLiteral("«Удовлетворено»: «0,125» — не больше двух знаков после запятой (рубли и копейки)."));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), QString());
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), QString());
    f.P4_Satisfied_Edit->setText(QStringLiteral("100"));
    // Text that is no amount is left as typed when the field is left, and marked invalid.
    f.P4_Claim_Edit->setText(QStringLiteral("1,2,3"));
    f.P4_Satisfied_Edit->setFocus();
    EXPECT_EQ(f.P4_Claim_Edit->text(), QStringLiteral("1,2,3")); // no amount: left as typed
    EXPECT_TRUE(f.P4_Claim_Edit->property("invalid").toBool());

    // a zero claim divides nothing
    f.P4_Claim_Edit->setText(QStringLiteral("0"));
    EXPECT_EQ(f.P4_StateDuty_Edit->text(), Kop("4 000,00"));
    EXPECT_EQ(f.P4_ToPlaintiff_Edit->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.P4_ToDefendant_Edit->text(), QStringLiteral("0,00"));
    shownToTheKopeck();
}

TEST_F(GspFrameTest, SummaryAndTheInsertButtons)
{
    auto f = NewFrame();
    f.P1_Claim_Edit->setText(QStringLiteral("150000"));
    f.PageControl1->setCurrentIndex(1);
    // The total adds the non-property duty and the additions to the mirrored duty: 5 500,00 + 300
    // + 12,5 = 5 812,50.
    f.P2_StateDuty_n_Edit->setText(QStringLiteral("300"));
    f.P2_Add_Edit[2]->setText(QStringLiteral("12,5"));
    EXPECT_EQ(f.P2_Total_Edit->text(), Kop("5 812,50"));

    // P2_Image1 inserts page 1's duty into P2_StateDuty_i_Edit.
    f.P2_Image1->click();
    EXPECT_EQ(f.P2_StateDuty_i_Edit->text(), Kop("5 500,00"));

    // Page 4's claim is first set to 0 and page 1's to 150 000 so that the button's copy can be
    // told apart from the usual mirroring.
    f.PageControl1->setCurrentIndex(3);
    f.P4_Claim_Edit->setText(QStringLiteral("0"));
    f.PageControl1->setCurrentIndex(0);
    f.P1_Claim_Edit->setText(QStringLiteral("150000"));
    f.PageControl1->setCurrentIndex(3);
    f.P4_Claim_Edit->setText(QStringLiteral("7"));
    // P4_Image1 puts page 4's claim into page 1 as "7", and page 4 shows it to the kopeck.
    f.P4_Image1->click();
    EXPECT_EQ(f.P1_Claim_Edit->text(), QStringLiteral("7"));
    EXPECT_EQ(f.P4_Claim_Edit->text(), QStringLiteral("7,00"));
}

TEST_F(GspFrameTest, LinksOpenOnlyWebAddressesFromTheSettings)
{
    // Links are configured through settings before the frame is built: an https address for 8, a
    // file address and a name for 10, a script address for 2.
    tv::AppSettings->SetString(QStringLiteral("frameCalc_Gsp"), QStringLiteral("Link8Url"),
                               QStringLiteral("https://t.example/bot"));
    tv::AppSettings->SetString(QStringLiteral("frameCalc_Gsp"), QStringLiteral("Link10Url"),
                               QStringLiteral("file:///etc/passwd"));
    tv::AppSettings->SetString(QStringLiteral("frameCalc_Gsp"), QStringLiteral("Link10Name"),
                               QStringLiteral("example.test"));
    tv::AppSettings->SetString(QStringLiteral("frameCalc_Gsp"), QStringLiteral("Link2Url"),
                               QStringLiteral("javascript:alert(1)"));
    auto f = NewFrame();
    // A caption with no configured name shows the address; with a name, the name is shown followed
    // by a fixed suffix.
    EXPECT_EQ(f->LinkCaption(8), QStringLiteral("8) Чат-бот https://t.example/bot"));
    EXPECT_EQ(f->LinkCaption(10), QStringLiteral("10) example.test  - юридические расчеты"));

    // Only http(s) addresses open: 10 and 2 are refused, 9 has no address, 1 uses its built-in
    // address.
    EXPECT_TRUE(f->OpenLink(8));
    EXPECT_FALSE(f->OpenLink(10));
    EXPECT_FALSE(f->OpenLink(2));
    EXPECT_FALSE(f->OpenLink(9)); // no address configured
    EXPECT_TRUE(f->OpenLink(1));
    // Refused links never reach the opener, so only two addresses were recorded.
    ASSERT_EQ(FOpened.size(), 2);
    EXPECT_EQ(FOpened[0], QUrl(QStringLiteral("https://t.example/bot")));
    EXPECT_EQ(FOpened[1], QUrl(f->LinkAddress(1)));

    // a click on a link of the document opens its address
    f.P1_Claim_Edit->setText(QStringLiteral("1"));
    // Anchors carry the link number as their href, and clicking one opens the configured address.
    emit f.rv->anchorClicked(QUrl(QStringLiteral("8")));
    ASSERT_EQ(FOpened.size(), 3);
    EXPECT_EQ(FOpened[2], QUrl(QStringLiteral("https://t.example/bot")));
    const QString html = f.rv->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"8\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"1\"")));
    // Refused or empty links get no anchor in the HTML and no caption in the text, not even the
    // suffix of link 10's name.
    for (const char *none : {"href=\"9\"", "href=\"10\"", "href=\"2\""})
        EXPECT_FALSE(html.contains(QLatin1String(none))) << none;
    // a link without a web address is not listed: no caption that leads nowhere, none without a name
    for (int i : {2, 9, 10})
        EXPECT_FALSE(Doc(f).contains(f->LinkCaption(i))) << i;
    EXPECT_FALSE(Doc(f).contains(QStringLiteral("  - юридические расчеты")));
    for (int i : {1, 3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(Doc(f).contains(f->LinkCaption(i))) << i;
}

TEST_F(GspFrameTest, TheDocumentPairsEachClaimWithItsOwnDuty)
{
    auto f = NewFrame();
    // With page 3 active and only the changed claim edited, the document shows page 3's initial
    // claim with its own duty.
    f.P1_Claim_Edit->setText(QStringLiteral("100000"));
    f.PageControl1->setCurrentIndex(2);
    f.P3_Claim2_Edit->setText(QStringLiteral("150000"));
    // page 3 shows its initial claim with that claim's duty, not the changed claim
    EXPECT_TRUE(Doc(f).contains(Line("Сумма", "100 000,00") + u'\n' + Line("Госпошлина", "4 000,00")))
        << Doc(f).toStdString();
    // Changing the initial claim to 300 000 changes the pair to 300 000 and 10 000,00.
    f.P3_Claim1_Edit->setText(QStringLiteral("300000"));
    EXPECT_TRUE(Doc(f).contains(Line("Сумма", "300 000,00") + u'\n' + Line("Госпошлина", "10 000,00")));
    f.PageControl1->setCurrentIndex(3);
    f.P4_Claim_Edit->setText(QStringLiteral("200000"));
    f.P4_Satisfied_Edit->setText(QStringLiteral("150000"));
    // Editing page 3 while page 4 is shown does not change the pair: after ShowResults the
    // document still shows page 4's 200 000 with 7 000,00.
    f.P3_Claim2_Edit->setText(QStringLiteral("2000000"));
    f.PageControl1->setCurrentIndex(3);
    f->ShowResults();
    EXPECT_TRUE(Doc(f).contains(Line("Сумма", "200 000,00") + u'\n' + Line("Госпошлина", "7 000,00")))
        << Doc(f).toStdString();
    // Switching to page 2 keeps the same pair, since page 2 has no claim of its own.
    f.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(Doc(f).contains(Line("Сумма", "200 000,00") + u'\n' + Line("Госпошлина", "7 000,00")))
        << Doc(f).toStdString();
}

TEST_F(GspFrameTest, CopyingFromTheDocumentGivesRtfAsWell)
{
    auto f = NewFrame();
    f.P1_Claim_Edit->setText(QStringLiteral("150000"));
    f.rv->setFocus();
    f.rv->selectAll();
    // Ctrl+C in the browser places both plain text and RTF on the clipboard.
    QTest::keyClick(f.rv, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->text().contains(Line("Госпошлина", "5 500,00")));
    // The RTF goes under both MIME names, each starting with the RTF header.
    for (const char *format : {"text/rtf", "application/rtf"}) {
        ASSERT_TRUE(mime->hasFormat(QLatin1String(format))) << format;
        EXPECT_TRUE(mime->data(QLatin1String(format)).startsWith("{\\rtf1")) << format;
    }
}

TEST_F(GspFrameTest, ANewTabTakesTheClaimFirstAndAsksBeforeUnsavedChangesGo)
{
    // The probe address is emptied in the settings before the main window reads them.
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString());
    int answer = QMessageBox::Cancel;
    QStringList questions;
    // This test answers questions itself: Cancel first, then No, and every question must offer
    // Yes, No and Cancel.
    const tv::TMessageSink old = tv::SetMessageSink(
        [&](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons buttons) {
            questions << text;
            EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            return answer;
        });
    // The main window gets a program folder holding two data files, each an empty JSON array.
    QDir(FDir.path()).mkpath(QStringLiteral("prog/data"));
    for (const char *name : {"prog/data/erz.json", "prog/data/kn.json"}) {
        QFile file(FDir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]");
    }
    {
        tv::TformMain w(nullptr, FDir.path() + QStringLiteral("/prog/"));
        w.show();
        QApplication::setActiveWindow(&w);
        QWidget *page = w.AddCalcTab(TframeCalc_Gsp::CalcKind);
        ASSERT_NE(page, nullptr);
        auto *frame = qobject_cast<TframeCalc_Gsp *>(tv::TformMain::FrameOfTab(page));
        ASSERT_NE(frame, nullptr);
        TGsp f(frame, false);
        // A new tab puts the focus straight into the claim field.
        EXPECT_EQ(w.focusWidget(), f.P1_Claim_Edit);

        // an untouched calculation closes without a question
        f->SpeedButton1->click();
        // Closing deletes the tab later, so the posted deferred deletions are flushed before the
        // tabs are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(w.pgcCalcs->count(), 1);

        page = w.AddCalcTab(TframeCalc_Gsp::CalcKind);
        TGsp f2(qobject_cast<TframeCalc_Gsp *>(tv::TformMain::FrameOfTab(page)), false);
        // Typing 12500.5 modifies the calculation, so closing must now ask.
        QTest::keyClicks(f2.P1_Claim_Edit, QStringLiteral("12500.5"));
        EXPECT_EQ(f2.P1_StateDuty_Edit->text(), Kop("4 000,00"));
        f2->SpeedButton1->click();
        // Cancel keeps the tab; the next click answers No, which closes it without saving.
        EXPECT_EQ(questions, QStringList{QStringLiteral("Сохранить изменения в расчете?")});
        EXPECT_EQ(w.pgcCalcs->count(), 2); // Отмена keeps it
        answer = QMessageBox::No;
        f2->SpeedButton1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.pgcCalcs->count(), 1);
    }
    tv::SetMessageSink(old);
}

namespace {

// Every stored input set away from its default.
void FillEveryKey(const TGsp &f)
{
    f.P1_Claim_Edit->setText(QStringLiteral("2000000"));
    f.P1_CourtOrder_CheckBox->setChecked(true);
    f.CorrectCourtOptionFor500->setChecked(true);
    f.P1_KN_Radio->setChecked(true);
    f.P1_UL_Radio->setChecked(true);
    f.P1_MassCalc_Memo->setPlainText(QStringLiteral("100000\n1000000"));
    f.PageControl1->setCurrentIndex(1);
    f.P2_StateDuty_n_Edit->setText(QStringLiteral("300"));
    for (int i = 0; i < 4; ++i)
        f.P2_Add_Edit[i]->setText(QString::number(i + 1) + QStringLiteral(",5"));
    f.PageControl1->setCurrentIndex(2);
    f.P3_Claim2_Edit->setText(QStringLiteral("500000"));
    f.PageControl1->setCurrentIndex(3);
    f.P4_Satisfied_Edit->setText(QStringLiteral("1500000"));
    // The denied amount is recomputed from the claim and the satisfied amount, so the file stores
    // 2 000 000 − 1 500 000 = 500 000 rather than 1.
    f.P4_Denied_Edit->setText(QStringLiteral("1"));
    f.PageControl1->setCurrentIndex(0);
}

} // namespace

TEST_F(GspFrameTest, SaveAndLoadEveryKey)
{
    auto f = NewFrame();
    FillEveryKey(f);
    ASSERT_TRUE(f->IsModified());
    FDialogAnswer = Path(QStringLiteral("duty.tvx"));
    // SaveAs takes its path from FDialogAnswer; no message may appear, and the title gains the
    // file name in brackets.
    f->GetCalcActions()->SaveAs();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(f->IsModified());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Расчет госпошлины [ duty.tvx ]"));

    // The file is read back directly to check each stored row, independently of the frame.
    const tv::TCalcFileContent file = tv::TCalcFile::Read(FDialogAnswer);
    EXPECT_EQ(file.Guid, QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"));
    EXPECT_EQ(file.Params.size(), 24);
    EXPECT_FALSE(file.PreviewContent.has_value());
    const std::pair<const char *, const char *> expected[] = {
        {"CALC_P1_Claim", "2000000"},
        {"CALC_P1_CourtOrder", "1"},
        {"CALC_P1_ConsumerProtection", "0"},
        {"CALC_CorrectCourtOptionFor500", "1"},
        {"CALC_P1_SOU", "1"},
        {"CALC_P1_AS", "0"},
        {"CALC_P1_FI", "0"},
        {"CALC_P1_AK", "0"},
        {"CALC_P1_NI", "0"},
        {"CALC_P1_KN", "1"},
        {"CALC_P1_FL", "0"},
        {"CALC_P1_UL", "1"},
        {"CALC_P1_MassCalc", "100000\r\n1000000"},
        {"CALC_P2_StateDuty_n", "300"},
        {"CALC_P2_Add1", "1,5"},
        {"CALC_P2_Add2", "2,5"},
        {"CALC_P2_Add3", "3,5"},
        {"CALC_P2_Add4", "4,5"},
        {"CALC_P3_Claim1", "2000000"},
        {"CALC_P3_Claim2", "500000"},
        {"CALC_P4_Claim", "2000000"},
        {"CALC_P4_Satisfied", "1500000"},
        {"CALC_P4_Denied", "500000"},
    };
    // Line breaks of the mass list are stored as CR LF; the page 3 initial claim and the page 4
    // claim follow page 1's 2 000 000.
    for (const auto &[key, value] : expected)
        EXPECT_EQ(file.Params.value(QString::fromLatin1(key)), QString::fromUtf8(value)) << key;

    // FReports is cleared so that the reports checked below come from building and loading the
    // second frame.
    FReports.clear();
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(g->IsModified());
    EXPECT_EQ(g->FilePath(), QFileInfo(FDialogAnswer).absoluteFilePath());
    EXPECT_EQ(g.P1_Claim_Edit->text(), QStringLiteral("2000000"));
    EXPECT_TRUE(g.P1_CourtOrder_CheckBox->isChecked());
    EXPECT_TRUE(g.CorrectCourtOptionFor500->isChecked());
    EXPECT_TRUE(g.CorrectCourtOptionFor500->isEnabled());
    EXPECT_TRUE(g.P1_SOU_Radio->isChecked());
    EXPECT_TRUE(g.P1_KN_Radio->isChecked());
    EXPECT_FALSE(g.P1_FI_Radio->isChecked());
    EXPECT_TRUE(g.P1_UL_Radio->isChecked());
    EXPECT_TRUE(g.P1_UL_Radio->isEnabled());
    EXPECT_EQ(g->InputData().Instance, 3);
    // Values computed on load: the page 2 total is 25 000,00 + 300 + 1,5 + 2,5 + 3,5 + 4,5 = 25
    // 312,00, and 25 000,00 splits as 1,5/2 = 18 750,00 against 6 250,00.
    EXPECT_EQ(g.P1_StateDuty_Edit->text(), Kop("25 000,00"));
    EXPECT_EQ(g.P1_MassCalc_Memo->toPlainText(), QStringLiteral("100000\n1000000"));
    EXPECT_EQ(g.P1_MassResult_Memo->toPlainText(), QStringLiteral("25 000,00\n25 000,00"));
    EXPECT_EQ(g.P2_StateDuty_n_Edit->text(), QStringLiteral("300"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.P2_Add_Edit[i]->text(), QString::number(i + 1) + QStringLiteral(",5"));
    EXPECT_EQ(g.P2_Total_Edit->text(), Kop("25 312,00"));
    EXPECT_EQ(g.P3_Claim1_Edit->text(), QStringLiteral("2000000"));
    EXPECT_EQ(g.P3_Claim2_Edit->text(), QStringLiteral("500000"));
    EXPECT_EQ(g.P4_Claim_Edit->text(), Kop("2 000 000,00"));
    EXPECT_EQ(g.P4_Satisfied_Edit->text(), Kop("1 500 000,00"));
    EXPECT_EQ(g.P4_Denied_Edit->text(), Kop("500 000,00"));
    EXPECT_EQ(g.P4_ToPlaintiff_Edit->text(), Kop("18 750,00"));
    EXPECT_EQ(g.P4_ToDefendant_Edit->text(), Kop("6 250,00"));
    EXPECT_TRUE(Doc(g).contains(QStringLiteral("Инстанция: Кассационная или надзорная жалоба в ВС РФ")));
    ASSERT_FALSE(FReports.empty());
    // Loading ends with Save disabled, so a freshly loaded calculation counts as unmodified.
    EXPECT_EQ(FReports.back(), std::make_pair(cptSave, false));

    // saving again to the same file keeps one row per key
    g.P1_Claim_Edit->setText(QStringLiteral("3000000"));
    // Save writes to the file already opened, with no dialog, and the new claim replaces the old
    // value.
    g->GetCalcActions()->Save();
    EXPECT_EQ(tv::TCalcFile::Read(FDialogAnswer).Params.value(QStringLiteral("CALC_P1_Claim")),
              QStringLiteral("3000000"));
}

TEST_F(GspFrameTest, AFileOfTheEarlierProgramLoadsAndSavesAsItWas)
{
    // TV_SOURCE_DIR is expected from the build and points at the source tree holding the fixture.
    const QString fixture = QStringLiteral(TV_SOURCE_DIR "/tests/frames/gsp/fixtures/duty-every-key.tvx");
    const QString path = Path(QStringLiteral("copy.tvx"));
    ASSERT_TRUE(QFile::copy(fixture, path));
    // The copy is made owner-writable so SaveCalc can overwrite it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(path));
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_EQ(g.P1_Claim_Edit->text(), QStringLiteral("2000000"));
    EXPECT_TRUE(g.P1_KN_Radio->isChecked());
    EXPECT_TRUE(g.P1_UL_Radio->isChecked());
    EXPECT_EQ(g.P1_StateDuty_Edit->text(), Kop("25 000,00"));
    // A blank line and a fractional line of the fixture's list are kept as they are.
    EXPECT_EQ(g.P1_MassCalc_Memo->toPlainText(), QStringLiteral("100000\n1000000\n\n750000,5"));
    EXPECT_EQ(g.P2_Total_Edit->text(), Kop("25 312,00"));
    EXPECT_EQ(g.P4_Denied_Edit->text(), Kop("500 000,00"));

    // saved again, every row holds what the earlier program wrote
    g.P1_Claim_Edit->setText(QStringLiteral("1"));
    g.P1_Claim_Edit->setText(QStringLiteral("2000000"));
    ASSERT_TRUE(g->SaveCalc());
    const tv::TCalcFileContent before = tv::TCalcFile::Read(fixture);
    const tv::TCalcFileContent after = tv::TCalcFile::Read(path);
    // Every stored row must match the fixture, and no preview content is written.
    EXPECT_EQ(after.Params, before.Params);
    EXPECT_FALSE(after.PreviewContent.has_value());
}

TEST_F(GspFrameTest, TheFieldsShowAModelAndGiveItBack)
{
    TGspInputs in;
    in.Claim = QStringLiteral("2000000");
    in.ConsumerProtection = true;
    in.FirstInstance = false;
    in.Cassation = true;
    in.NaturalPerson = false;
    in.LegalEntity = true;
    in.MassClaims = QStringLiteral("1\n\n2,5");
    in.NonPropertyDuty = QStringLiteral("300");
    in.Add2 = QStringLiteral("2,5");
    in.InitialClaim = QStringLiteral("2000000");
    in.ChangedClaim = QStringLiteral("500000");
    in.DistributionClaim = QStringLiteral("2000000");
    in.Satisfied = QStringLiteral("1500000,5");
    in.Denied = QStringLiteral("499999,5");
    auto f = NewFrame();
    // ShowInputs then Inputs must give back the same model, Denied included, even though the shown
    // fields are formatted.
    f->ShowInputs(in);
    EXPECT_EQ(f->Inputs(), in);
    // FirstInstance false with Cassation true checks P1_NI_Radio and stores instance 2, with
    // LegalEntity enabling P1_UL_Radio; the duty for 2 000 000 is 20 000,00.
    EXPECT_TRUE(f.P1_NI_Radio->isChecked());
    EXPECT_TRUE(f.P1_UL_Radio->isEnabled());
    EXPECT_EQ(f->InputData().Instance, 2);
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("20 000,00"));
    EXPECT_EQ(f.P4_Satisfied_Edit->text(), Kop("1 500 000,50"));
}

TEST_F(GspFrameTest, SecondInstanceAndEmptyFieldsRoundTrip)
{
    auto f = NewFrame();
    f.P1_AK_Radio->setChecked(true);
    // Set and then cleared, so the saved claim is empty.
    f.P1_Claim_Edit->setText(QStringLiteral("100"));
    f.P1_Claim_Edit->clear();
    // The dialog answer has no extension, and the file is written as appeal.tvx.
    FDialogAnswer = Path(QStringLiteral("appeal"));
    f->SaveAsCalc();
    const QString path = Path(QStringLiteral("appeal.tvx"));
    const tv::TCalcFileContent file = tv::TCalcFile::Read(path);
    EXPECT_TRUE(file.Params.contains(QStringLiteral("CALC_P1_Claim")));
    // The empty claim is still written as a key, holding a null value.
    EXPECT_TRUE(file.Params.value(QStringLiteral("CALC_P1_Claim")).isNull());

    auto g = NewFrame();
    // Page 4 is changed before loading to check that loading replaces it.
    g.P4_Claim_Edit->setText(QStringLiteral("5"));
    ASSERT_TRUE(g->LoadFromFile(path));
    EXPECT_TRUE(g.P1_AK_Radio->isChecked());
    EXPECT_TRUE(g.P1_FL_Radio->isEnabled());
    // The loaded P1_AK_Radio enables the payer radios, P1_FL_Radio is checked, and the duty is 3
    // 000,00.
    EXPECT_TRUE(g.P1_FL_Radio->isChecked());
    EXPECT_EQ(g.P1_StateDuty_Edit->text(), Kop("3 000,00"));
    EXPECT_TRUE(g.P1_Claim_Edit->text().isEmpty());
}

TEST_F(GspFrameTest, FileWithoutTheSupremeCourtKeyLoadsAsBefore)
{
    // A file of this kind written by hand, holding only some keys and no P1_KN key.
    tv::TCalcParams p;
    p.AddText(QStringLiteral("CALC_P1_Claim"), QStringLiteral("150000"));
    p.AddFlag(QStringLiteral("CALC_P1_FI"), false);
    p.AddFlag(QStringLiteral("CALC_P1_AK"), false);
    p.AddFlag(QStringLiteral("CALC_P1_NI"), false);
    p.AddFlag(QStringLiteral("CALC_P1_AS"), true);
    p.AddFlag(QStringLiteral("CALC_P1_SOU"), false);
    p.AddText(QStringLiteral("CALC_P4_Satisfied"), QStringLiteral("100000"));
    const QString path = Path(QStringLiteral("old.tvx"));
    tv::TCalcFile::Write(path, QStringLiteral("{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}"), p);

    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(path));
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_EQ(g.P1_Claim_Edit->text(), QStringLiteral("150000"));
    // P1_AS_Radio comes from the file; every instance radio is stored false, so none is checked.
    EXPECT_TRUE(g.P1_AS_Radio->isChecked());
    EXPECT_FALSE(g.P1_SOU_Radio->isChecked());
    for (QRadioButton *r : {g.P1_FI_Radio, g.P1_AK_Radio, g.P1_NI_Radio, g.P1_KN_Radio})
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
    // the shared record keeps the instance it had: first instance for a new tab
    EXPECT_EQ(g->InputData().Instance, 0);
    // 150 000 under P1_AS_Radio at instance 0 gives 12 500,00.
    EXPECT_EQ(g.P1_StateDuty_Edit->text(), Kop("12 500,00"));
    // missing keys keep their reset defaults
    EXPECT_TRUE(g.P3_Claim2_Edit->text().isEmpty());
    // The file's satisfied amount is shown to the kopeck.
    EXPECT_EQ(g.P4_Satisfied_Edit->text(), Kop("100 000,00"));
}

TEST_F(GspFrameTest, FileOfAnotherKindChangesNothing)
{
    tv::TCalcParams p;
    p.AddText(QStringLiteral("CALC_P1_Claim"), QStringLiteral("150000"));
    const QString path = Path(QStringLiteral("other.tvx"));
    // Another kind of calculation is given by a different GUID from the table.
    tv::TCalcFile::Write(path, QString::fromLatin1(tv::CalcTypeGUIDs[1]), p);
    auto g = NewFrame();
    g.P1_Claim_Edit->setText(QStringLiteral("777"));
    // Loading is refused with exactly one message; the typed claim stays and no file path is
    // taken.
    EXPECT_FALSE(g->LoadFromFile(path));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QStringLiteral("Тип расчета в файле отличается от текущего. Выберите другой файл."));
    EXPECT_EQ(g.P1_Claim_Edit->text(), QStringLiteral("777"));
    EXPECT_TRUE(g->FilePath().isEmpty());
}

TEST_F(GspFrameTest, ClickAndExitNormaliseTheFields)
{
    auto f = NewFrame();
    f.PageControl1->setCurrentIndex(1);
    // A click on a field that holds just "0" empties it for typing.
    QTest::mouseClick(f.P2_StateDuty_n_Edit, Qt::LeftButton);
    EXPECT_TRUE(f.P2_StateDuty_n_Edit->text().isEmpty());
    QTest::mouseClick(f.P2_Add_Edit[0], Qt::LeftButton);
    f.P2_Add_Edit[0]->setFocus();
    f.P2_StateDuty_n_Edit->setFocus();
    // leaving an emptied field of page 2 gives it back its zero
    f.P2_Add_Edit[1]->setFocus();
    // Leaving the emptied P2_StateDuty_n_Edit puts back its 0.
    EXPECT_EQ(f.P2_StateDuty_n_Edit->text(), QStringLiteral("0"));

    // An emptied P2_StateDuty_i_Edit gets the current duty back once left, 4 000,00 for an empty
    // claim.
    f.P2_StateDuty_i_Edit->clear();
    f.P2_StateDuty_i_Edit->setFocus();
    f.P2_Add_Edit[1]->setFocus();
    EXPECT_EQ(f.P2_StateDuty_i_Edit->text(), Kop("4 000,00"));

    f.PageControl1->setCurrentIndex(0);
    // A click on the empty claim leaves it empty, and the duty stays at the minimum.
    QTest::mouseClick(f.P1_Claim_Edit, Qt::LeftButton);
    EXPECT_TRUE(f.P1_Claim_Edit->text().isEmpty());
    EXPECT_EQ(f.P1_StateDuty_Edit->text(), Kop("4 000,00"));
    Type(f.P1_Claim_Edit, QStringLiteral("450000"));
    // Leaving the claim copies 450 000 into page 3's changed claim, and page 2 and page 3 take its
    // duty, 13 750,00.
    f.P1_CourtOrder_CheckBox->setFocus();
    // leaving the claim fills the claims and duties of pages 2 to 4
    EXPECT_EQ(f.P3_Claim2_Edit->text(), QStringLiteral("450000"));
    EXPECT_EQ(f.P3_StateDuty2_Edit->text(), Kop("13 750,00"));
    EXPECT_EQ(f.P2_StateDuty_i_Edit->text(), Kop("13 750,00"));
}

TEST_F(GspFrameTest, ClosingTheTabFreesTheFrameQuietly)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("start"));
    auto *page = new QWidget;
    // The frame's parent page is the tab, as in the main window.
    auto *f = new TframeCalc_Gsp(page);
    tabs.addTab(page, QStringLiteral("duty"));
    tabs.setCurrentIndex(1);
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    // QPointer becomes null once the frame is deleted, which shows that closing freed it.
    QPointer<TframeCalc_Gsp> alive(f);
    const TGsp w(f, false);
    w.P1_Claim_Edit->setFocus();
    Type(w.P1_Claim_Edit, QStringLiteral("150000"));
    // The calculation holds a typed claim and a list, and focus is left in the memo when it
    // closes.
    w.P1_MassCalc_Memo->setPlainText(QStringLiteral("1\n2"));
    w.P1_MassCalc_Memo->setFocus();
    f->CloseCalc();
    // Deletion is deferred, so posted deletions are flushed before checking; the tab is removed
    // and no message box was raised.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(GspFrameTest, EveryControlOfEveryPageIsReachableOnASmallScreen)
{
    auto f = NewFrame();
    // what is left of a maximised window at 1366 x 768 below the ribbon and tabs
    f->resize(1366, 520);
    for (int page = 0; page < 4; ++page) {
        f.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        // Each page must be a QScrollArea, or nothing on a small screen can be scrolled to.
        auto *scroll = qobject_cast<QScrollArea *>(f.PageControl1->widget(page));
        ASSERT_NE(scroll, nullptr) << page;
        const QList<QWidget *> controls = scroll->widget()->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *w : controls) {
            // Only focusable controls shown on the page count, and the scroll area's own bars are
            // skipped.
            if (!w->focusPolicy() || !w->isVisibleTo(scroll->widget()) || qobject_cast<QScrollBar *>(w))
                continue;
            // After scrolling to the control, some part of it must actually be on screen.
            scroll->ensureWidgetVisible(w);
            QApplication::processEvents();
            EXPECT_FALSE(w->visibleRegion().isEmpty()) << page << " " << w->objectName().toStdString();
            ++checked;
        }
        // Guards against a page where nothing was checked.
        EXPECT_GT(checked, 0) << page;
    }
}

TEST_F(GspFrameTest, CtrlWInAFieldReachesTheWindowsShortcut)
{
    // the window's close command, as the main window sets it up, over a plain tab widget
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget(&window);
    lay->addWidget(tabs);
    tabs->addTab(new QWidget, QStringLiteral("start"));
    QPointer<TframeCalc_Gsp> f;
    const auto addFrame = [&] {
        auto *page = new QWidget;
        f = new TframeCalc_Gsp(page);
        (new QVBoxLayout(page))->addWidget(f);
        tabs->setCurrentIndex(tabs->addTab(page, QStringLiteral("duty")));
    };
    auto *close = new QAction(&window);
    // WindowShortcut makes Ctrl+W fire from any widget of the window, unless a focused widget
    // takes the key itself.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    window.addAction(close);
    // The shortcut closes the current frame, if one is still alive.
    QObject::connect(close, &QAction::triggered, &window, [&] {
        if (f)
            f->CloseCalc();
    });
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts and focus only work in an active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // the claim field, a memo and a field of page 4 all let the key through
    const std::function<QWidget *(const TGsp &)> fields[] = {
        [](const TGsp &g) -> QWidget * { return g.P1_Claim_Edit; },
        [](const TGsp &g) -> QWidget * { return g.P1_MassCalc_Memo; },
        [](const TGsp &g) -> QWidget * {
            // Page 4 is made current so that its field can take focus.
            g.PageControl1->setCurrentIndex(3);
            return g.P4_Satisfied_Edit;
        },
    };
    for (const auto &field : fields) {
        // Each field gets a fresh frame in a new tab, since the previous one was closed.
        addFrame();
        ASSERT_EQ(tabs->count(), 2);
        QWidget *w = field(TGsp(f, false));
        w->setFocus();
        // Typing first puts the field in editing, and focus must still be there when Ctrl+W is
        // pressed.
        QTest::keyClicks(w, QStringLiteral("15"));
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        // The frame is deleted later, so posted deletions are flushed; the field's key handling
        // must have let Ctrl+W reach the window's action.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull()) << w->objectName().toStdString();
        EXPECT_EQ(tabs->count(), 1);
    }
}
