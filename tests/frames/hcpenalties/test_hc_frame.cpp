// The housing-penalties frame with its widgets (offscreen): premise tabs and their
// names, synchronisation of the all-premises table, row checks, statement and package
// imports, runs against a local calculation service, and the calculation file.

#include "frames/hcpenalties/APPFrameCalc_HCPenalties.h"
#include "frames/hcpenalties/APPSelectObjectFromTarv.h"
#include "frames/hcpenalties/TarvPackage.h"

#include "HCTestSupport.h"
#include "parseclient/ParseTestServer.h"
#include "shell/TDocumentView.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "shell/BackgroundTask.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"

#include <QTest>
#include <QSplitter>
#include <QApplication>
#include <QScrollBar>
#include <QScrollArea>
#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <SQLiteCpp/SQLiteCpp.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Drives the housing-penalties calculation frame through its widgets and public calls, offscreen,
// and checks what it shows, sends and stores. Before each test the fixture replaces every outside
// hook: the message sink, the frame's dialogs, the file dialog runner and the penalty service
// address. Questions are then answered from fields, chosen files and statement replies come from
// fields, and requests go to a local server whose answers Compute builds from each request body.
// Frames are made with NewFrame, which records each change of a command's enabled state, and
// premises are added by selecting the "+" tab. Runs and statement imports finish in the
// background, so tests wait on RunWaiting through Idle or RunAndWait before checking, and TearDown
// puts the hooks, the internet state and the address back.
struct TMessage
{
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
};

// Builds an accrual or payment row for one premise. Each call draws a new guid, so rows built from
// equal arguments still carry different keys, and the share defaults to the whole "1/1".
TOperationRow Row(QDate date, std::optional<Money> debt, std::optional<Money> pay = {},
                  const QString &part = QStringLiteral("1/1"))
{
    TOperationRow r;
    r.guid = NewGuid();
    r.date = date;
    r.debt = debt;
    r.pay = pay;
    r.part = part;
    r.srvcType = 0;
    return r;
}

// Service answer: the debt is the sum of the accruals, the penalty a tenth of it;
// a premise with a share "9/9" fails with 500.
hctest::TAnswer Compute(const std::string &body)
{
    // The body is parsed before the failure check, so a request that is not JSON throws here
    // instead of getting an answer.
    const auto j = nlohmann::json::parse(body);
    // The raw text is searched rather than the parsed rows, so one row with the share "9/9"
    // anywhere in a request makes that premise's whole request fail with the message the tests
    // look for.
    if (body.find("\"9/9\"") != std::string::npos)
        return {500, R"({"message":"сбой расчета"})", 0};
    double debt = 0;
    // A request without "debts" keeps the debt at 0; each amount is read as a double, so "amount"
    // has to be a JSON number in what the frame sends.
    if (j.contains("debts"))
        for (const auto &d : j["debts"])
            debt += d["amount"].get<double>();
    nlohmann::json r;
    r["total_debt_amount"] = debt;
    // The penalty is a string with a decimal comma: the tenth is truncated to whole roubles and
    // ",50" is appended. Example: accruals of 1234.5 give int(123.45) = 123, so "123,50"; a fast
    // sum of 100000 gives "10000,50", and the fast-run test finds 110 000,50 in the document.
    r["total_penalty"] = std::to_string(int(debt / 10)) + ",50";
    // The third value is the delay before answering, which the late-answer test sets through
    // delayMs; 0 answers at once.
    return {200, r.dump(), 0};
}

// Counts the blocks that force a page break before them. The tests expect one for each premise
// after the first: two premises give 1, five give 4, and a one-premise or fast document gives 0.
int PageBreaks(QTextDocument *doc)
{
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            ++n;
    return n;
}

// Writes a package: a zip with a single entry, data.json, holding the given bytes, and
// ZIP_TRUNCATE replaces any archive already at the path. libzip reads the borrowed buffer (freep
// 0) only when zip_close writes the archive, so data must live until then, which it does as a
// parameter. The ASSERT macros return only from this void helper, so on failure the test carries
// on and fails later on the missing or broken file.
void MakeZip(const QString &path, const std::string &data)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    zip_source_t *src = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, "data.json", src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// Lets the window's loop go until the frame's background work has come back.
void Idle(TframeCalc_HCPenalties &f)
{
    // qWaitFor keeps processing events between checks, which is what lets the queued continuation
    // of the background work run; the sixty-second limit turns a Run that never comes back into a
    // failed assertion instead of a hung test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.RunWaiting(); }, 60000));
}

// Starts a Run and lets the window's loop go until its continuation has run.
void RunAndWait(TframeCalc_HCPenalties &f)
{
    f.RunCalc();
    Idle(f);
}

// Fixture shared by every test below. Its fields are both the scripted answers that the replaced
// hooks give and the records of what the frame asked for or showed.
class HCFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Configuration comes first, since the settings written below go through AppSettings.
        InitAppConfig();
        // The internet state is global, so its value from before the test is kept for TearDown.
        FOldNoInternet = NoInternet();
        InternetState()->Set(true); // as after a successful internet check
        ASSERT_TRUE(FDir.isValid());
        // Every Run goes to the local server unless a test writes another address.
        AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl),
                               FServer.Base());
        FServer.answer = Compute;
        // Each message the frame shows is recorded instead of displayed. The answer is
        // FAnswerButton when the box offers it, otherwise Yes or No by FAnswerYes when Yes is
        // offered, otherwise Ok. Example: a Yes|No|Cancel question with FAnswerButton set to
        // Cancel returns Cancel; with NoButton and FAnswerYes false it returns No; a plain notice
        // returns Ok.
        FOldSink = SetMessageSink([this](QMessageBox::Icon, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons) {
            FMessages.push_back({caption, text, buttons});
            if (FAnswerButton != QMessageBox::NoButton && (buttons & FAnswerButton))
                return int(FAnswerButton);
            if (buttons & QMessageBox::Yes)
                return int(FAnswerYes ? QMessageBox::Yes : QMessageBox::No);
            return int(QMessageBox::Ok);
        });
        // A copy of the whole dialog table is kept, so TearDown restores even the entries this
        // fixture does not replace.
        FOldDialogs = HCDialogs();
        THCDialogs &d = HCDialogs();
        // With no FEdit the row dialog counts as cancelled; otherwise FEdit fills the row as the
        // user would, and the dialog counts as accepted.
        d.editRow = [this](QWidget *, TOperationRow &row, const QString &) {
            if (!FEdit)
                return false;
            FEdit(row);
            return true;
        };
        // The caption and folder of each file request are recorded for the folder test. The answer
        // is FOpenAnswer, which tests clear when no file is to be chosen.
        d.openFile = [this](QWidget *, const QString &caption, const QString &folder, const QString &) {
            FOpenCaptions << caption;
            FOpenFolders << folder;
            return FOpenAnswer;
        };
        // The premise names offered on the all-premises tab are recorded; the answer is an index
        // into them, so FPremiseChoice 1 picks the second name.
        d.choosePremise = [this](QWidget *, const QStringList &names) {
            FPremiseNames = names;
            return FPremiseChoice;
        };
        // FDebtorChoice is an index into the debtors offered; the package test sets it to -1 to
        // cancel the choice.
        d.chooseDebtor = [this](QWidget *, const QList<TTarvDebtor> &debtors) {
            FDebtors = debtors;
            return FDebtorChoice;
        };
        // Statements are never sent anywhere here: the path is recorded, and FStatementReply is
        // read as a reply with HTTP status 200, so each test scripts the parse service's answer.
        d.readStatement = [this](const QString &path, const TParseService &) {
            FStatementPaths << path;
            return ReadParseReply(FStatementReply, 200);
        };
        // Save and export dialogs answer with FSaveAnswer, and tests leave it empty for a
        // cancelled dialog. Each request is kept, so that its purpose and proposed file name can
        // be checked.
        FOldFileDialog = TCalcFrameBase::SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &r) {
            FDialogRequests.push_back(r);
            return FSaveAnswer;
        });
    }

    void TearDown() override
    {
        // SetUp stored NoInternet, so its negation is the state to put back.
        InternetState()->Set(!FOldNoInternet);
        TCalcFrameBase::SetFileDialogRunner(FOldFileDialog);
        HCDialogs() = FOldDialogs;
        SetMessageSink(FOldSink);
        // AppSettings outlives the test, so the address is emptied rather than left pointing at
        // FServer, which goes away with the fixture.
        AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl),
                               QString());
    }

    // Each frame reports every change of a command's enabled state into FStates, which keeps the
    // last state per command; a command never reported reads as false through operator[]. All
    // frames of one test write into the same map, so after a second NewFrame it holds whichever
    // frame reported last. The frame is sized and shown so that visibility and layout checks
    // apply.
    std::unique_ptr<TframeCalc_HCPenalties> NewFrame()
    {
        auto f = std::make_unique<TframeCalc_HCPenalties>();
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { FStates[op] = on; });
        f->resize(1200, 800);
        f->show();
        return f;
    }

    // Adds a premise through "+" and names it.
    static TframeHCPenaltiesItem *AddPremise(TframeCalc_HCPenalties &f, const QString &name)
    {
        // The new page is the last of Pages(), and its tab follows the name once the text changes.
        // Where "+" is refused, at the premise limit, constLast() would still be an older page.
        f.pcData->setCurrentIndex(f.pcData->count() - 1);
        auto *page = f.Pages().constLast();
        page->ed_object->setText(name);
        return page;
    }

    // Collects the recorded texts, so that a failed assertion can print every message the frame
    // showed.
    QStringList Texts() const
    {
        QStringList t;
        for (const TMessage &m : FMessages)
            t << m.text;
        return t;
    }

    QTemporaryDir FDir;
    hctest::TPenaltyServer FServer;
    std::vector<TMessage> FMessages;
    // Yes-or-No answer for questions that offer Yes when FAnswerButton does not decide.
    bool FAnswerYes = true;
    // the button a question is answered with when it offers it (else FAnswerYes decides)
    QMessageBox::StandardButton FAnswerButton = QMessageBox::NoButton;
    // Plays the user in the row dialog; left empty, the dialog counts as cancelled.
    std::function<void(TOperationRow &)> FEdit;
    QString FOpenAnswer;
    QStringList FOpenCaptions;
    QStringList FOpenFolders;
    int FPremiseChoice = 0;
    QStringList FPremiseNames;
    int FDebtorChoice = 0;
    QList<TTarvDebtor> FDebtors;
    // Raw JSON that the statement hook reads as the parse service's reply; tests write both
    // "error" and "ok" replies here.
    QByteArray FStatementReply;
    QStringList FStatementPaths;
    QString FSaveAnswer;
    std::vector<TFileDialogRequest> FDialogRequests;
    // Last enabled state reported for each command, shared by every frame a test creates.
    std::map<TCalcProcType, bool> FStates;
    TMessageSink FOldSink;
    bool FOldNoInternet = true;
    THCDialogs FOldDialogs;
    TCalcFrameBase::TFileDialogRunner FOldFileDialog;
};

} // namespace

// Kind 4 must map to this frame's class with a loader, and a fresh frame must offer every
// calculation command.
TEST_F(HCFrameTest, RegisteredForKindFourWithAllOperations)
{
    const TFrameClassInfo *info = FrameClassOf(4);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, QStringLiteral("TframeCalc_HCPenalties"));
    EXPECT_TRUE(info->load);
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Расчет пеней ЖКХ"));
    EXPECT_EQ(f->GUID(), QStringLiteral("{D0BFCEB2-3807-45E4-BBB4-A33C837F4572}"));
    // In a new frame only the commands that need a document are off; every other command, Run
    // included, starts enabled.
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_TRUE(f->GetCalcActions()->Exists(op)) << int(op);
        EXPECT_EQ(f->GetCalcActionEnabled(op), !IsDocumentCommand(op)) << int(op); // no document yet
    }
    // The defaults are built from today's date, so the frame's parameters are compared with the
    // same day's defaults.
    EXPECT_EQ(f->CurrentParams(), TCalcParamsData::Defaults(QDate::currentDate()));
    EXPECT_EQ(f->ed_rate->currentText(), QStringLiteral("На день частичной оплаты"));
    // The custom rate field shows only for the custom rate choice; the default choice keeps it
    // hidden.
    EXPECT_TRUE(f->ed_custom_rate->isHidden());
}

TEST_F(HCFrameTest, PremiseTabsNamesAndTheDuplicateRule)
{
    auto f = NewFrame();
    const QString base = QStringLiteral("Новое помещение");
    // The first "+" gives tab 1 the default name; tab 0 is the all-premises tab, and "+" stays
    // last.
    f->pcData->setCurrentIndex(f->pcData->count() - 1);
    EXPECT_EQ(f->pcData->tabText(1), base);
    EXPECT_EQ(f->pcData->currentIndex(), 1);
    EXPECT_EQ(f->pcData->tabText(f->pcData->count() - 1), QStringLiteral("+"));
    f->Pages()[0]->ed_object->setText(base + QStringLiteral(" (3)"));
    EXPECT_EQ(f->pcData->tabText(1), base + QStringLiteral(" (3)")); // the tab follows the name
    // With the default name free again the new page takes it, so the next "+" finds the plain name
    // and " (3)" both taken and names the third premise with the first free suffix, " (2)".
    AddPremise(*f, base);
    f->pcData->setCurrentIndex(f->pcData->count() - 1);
    EXPECT_EQ(f->pcData->tabText(3), base + QStringLiteral(" (2)"));

    // renaming to another premise's name keeps the tab until it is told apart
    f->Pages()[2]->ed_object->setText(base);
    FMessages.clear();
    // Leaving the duplicate is refused: tab 3 stays current, and a single warning names the
    // duplicate name.
    f->pcData->setCurrentIndex(0);
    EXPECT_EQ(f->pcData->currentIndex(), 3);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Блок расчета \"Новое помещение\" уже существует."));
    EXPECT_EQ(FMessages[0].caption, QStringLiteral("Предупреждение"));
    // "+" still adds a premise
    f->pcData->setCurrentIndex(f->pcData->count() - 1);
    EXPECT_EQ(f->Pages().size(), 4);
    EXPECT_EQ(f->pcData->currentIndex(), 4);

    // a reset (here by a package import) leaves the duplicates behind without a word
    f->Pages()[3]->ed_object->setText(base);
    const QString path = FDir.filePath(QStringLiteral("one.tarv"));
    MakeZip(path, R"([{"name":"Петров","debtor_account":"5"}])");
    FMessages.clear();
    FAnswerYes = false; // the unsaved premises are given up
    // The save question is the only message; after the reset one page remains at tab 1, and the
    // tab bar holds the all-premises tab, that page and "+".
    f->ImportTARV(path);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Сохранить изменения в расчете?"));
    ASSERT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->pcData->currentIndex(), 1);
    EXPECT_EQ(f->pcData->count(), 3);

    // a premise named like the all-premises tab cannot be reached from it
    auto g = NewFrame();
    AddPremise(*g, QStringLiteral("Все помещения"));
    g->pcData->setCurrentIndex(0);
    EXPECT_EQ(g->pcData->currentIndex(), 0);
    FMessages.clear();
    g->pcData->setCurrentIndex(1);
    EXPECT_EQ(g->pcData->currentIndex(), 0);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Блок расчета \"Все помещения\" уже существует."));
}

TEST_F(HCFrameTest, SynchronisationBothWays)
{
    auto f = NewFrame();
    // Index 1 of the calculation mode is the premises mode; index 0 is the fast calculation that
    // other tests use.
    f->pcCalcMode->setCurrentIndex(1);
    auto *p1 = AddPremise(*f, QStringLiteral("Кв. 1"));
    const TOperationRow a = Row(QDate(2021, 2, 10), Money::fromRoubles(100));
    const TOperationRow b = Row(QDate(2021, 1, 10), {}, Money::fromRoubles(30));
    // Post returns an empty string when the row is taken and the refusal text otherwise.
    EXPECT_TRUE(p1->Post(a).isEmpty());
    EXPECT_TRUE(p1->Post(b).isEmpty());
    auto *p2 = AddPremise(*f, QStringLiteral("Кв. 2"));
    const TOperationRow c = Row(QDate(2021, 1, 15), Money::fromRoubles(7));
    EXPECT_TRUE(p2->Post(c).isEmpty());

    // Entering tab 0 merges every premise's rows, ordered by date across premises: b (10 Jan, Кв.
    // 1), c (15 Jan, Кв. 2), then a (10 Feb, Кв. 1).
    f->pcData->setCurrentIndex(0);
    const QList<TMergedRow> all = f->AllPanel()->model()->Rows();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].row, b);
    EXPECT_EQ(all[0].premiseName, QStringLiteral("Кв. 1"));
    EXPECT_EQ(all[1].premiseName, QStringLiteral("Кв. 2"));
    EXPECT_TRUE(p1->Synchronized());

    // edits on the all-premises tab reach the premise; a wrong premise name is put
    // back; a row of no premise goes at the next move to a premise
    TMergedRow edited = all[2];
    edited.row.debt = Money::fromRoubles(150);
    edited.row.srvcType = 1;
    edited.premiseName = QStringLiteral("другое имя");
    EXPECT_TRUE(f->PostAll(edited).isEmpty());
    // A row with neither a premise key nor a name is accepted on the merged table too, which then
    // holds 4 rows.
    EXPECT_TRUE(f->PostAll({Row(QDate(2021, 3, 1), Money::fromRoubles(1)), QString(), QString()}).isEmpty());
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 4);
    // Moving to p1 writes the merged rows back: p1 keeps two rows, the edited one sorted second
    // after b. The merged table drops the keyless row and shows p1's name on a again.
    f->pcData->setCurrentIndex(1);
    ASSERT_EQ(p1->Rows().size(), 2);
    EXPECT_EQ(p1->Rows()[1].debt, Money::fromRoubles(150));
    EXPECT_EQ(p1->Rows()[1].srvcType, 1);
    ASSERT_EQ(f->AllPanel()->model()->Rows().size(), 3);
    EXPECT_EQ(f->AllPanel()->model()->Rows()[2].premiseName, QStringLiteral("Кв. 1"));

    // the same check on both tables: nothing half-copied
    EXPECT_EQ(p1->Post(Row(QDate(2021, 1, 1), Money::fromRoubles(1), {}, QStringLiteral("1"))),
              QStringLiteral("«Доля»: «1» — доля пишется дробью N/M из цифр, например 1/2."));
    EXPECT_EQ(p1->Post(Row(QDate(), Money::fromRoubles(1))),
              QStringLiteral("Запись не может содержать пустые значения."));
    // A merged row with neither an accrual nor a payment counts as having empty values.
    EXPECT_EQ(f->PostAll({Row(QDate(2021, 1, 1), {}), p1->GUID(), p1->ObjectName()}),
              QStringLiteral("Запись не может содержать пустые значения."));
    EXPECT_EQ(p1->Rows().size(), 2);

    // closing the first premise: tab 0 becomes active while it still exists
    FAnswerYes = true;
    // FAnswerYes answers the closing question. Tab 0 becomes current while the closed premise's
    // rows are still in the merged table, and only the next entry into tab 0 rebuilds it from the
    // one premise left.
    f->ClosePremiseTab(1);
    EXPECT_EQ(f->pcData->currentIndex(), 0);
    EXPECT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 3);
    f->pcData->setCurrentIndex(1);
    f->pcData->setCurrentIndex(0);
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 1);
}

TEST_F(HCFrameTest, RunRuleAndParameterChanges)
{
    auto f = NewFrame();
    EXPECT_TRUE(f->GetCalcActionEnabled(cptRun)); // the fast page needs no rows
    // Premises mode turns Run off while no premise has rows.
    f->pcCalcMode->setCurrentIndex(1);
    EXPECT_FALSE(FStates[cptRun]);
    auto *p = AddPremise(*f, QStringLiteral("Кв. 1"));
    EXPECT_FALSE(FStates[cptRun]);
    // The first row turns Run on, and clearing the stop date turns it off again.
    p->Post(Row(QDate(2021, 1, 1), Money::fromRoubles(5)));
    EXPECT_TRUE(FStates[cptRun]);
    f->ed_stop->setDate(QDate());
    EXPECT_FALSE(FStates[cptRun]);
    f->ed_stop->setDate(QDate(2024, 1, 1));

    // the rate choice is a stored input
    FStates[cptSave] = false;
    // Choosing the exact-date rate marks the calculation unsaved and shows its date field.
    f->ed_rate->setCurrentIndex(kRateExactDate);
    EXPECT_TRUE(FStates[cptSave]);
    EXPECT_FALSE(f->ed_exact_date->isHidden());
    // given date without a date: refused before anything is sent
    FMessages.clear();
    // FServer.Bodies() stays empty, which shows that the Run stopped before any request.
    RunAndWait(*f);
    EXPECT_TRUE(FServer.Bodies().empty());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("дату")));

    // a custom rate that is no number is refused, never sent as 0
    f->ed_rate->setCurrentIndex(kRateCustom);
    f->ed_custom_rate->setText(QStringLiteral("9,5%"));
    FMessages.clear();
    RunAndWait(*f);
    EXPECT_TRUE(FServer.Bodies().empty());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("«Значение ставки»: «9,5%» — это не число: пишутся цифры и одна "
                                                "десятичная запятая, например 7,5."));
    // nor rounded to 9,5 and sent so
    f->ed_custom_rate->setText(QStringLiteral("9,50004"));
    FMessages.clear();
    RunAndWait(*f);
    EXPECT_TRUE(FServer.Bodies().empty());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text,
              QStringLiteral("«Значение ставки»: «9,50004» — не больше четырех знаков после запятой."));
    // The decimal comma is read, and the request carries the rate as a JSON number with a dot.
    f->ed_custom_rate->setText(QStringLiteral("9,5"));
    RunAndWait(*f);
    ASSERT_EQ(FServer.Bodies().size(), 1u);
    EXPECT_NE(FServer.Bodies()[0].find("\"custom_rate\":9.5"), std::string::npos);
}

TEST_F(HCFrameTest, RunOfTwoPremisesBuildsOneDocumentAndNamesAFailure)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    // The name mixes braces, a backslash and guillemets, all of which must reach the document
    // unchanged.
    auto *p1 = AddPremise(*f, QStringLiteral("Кв. {1} \\ «А»"));
    p1->ed_obj_address->setText(QStringLiteral("ул. Мира, 1"));
    p1->Post(Row(QDate(2021, 1, 10), *Money::parse("1234.5")));
    p1->Post(Row(QDate(2021, 2, 10), {}, Money::fromRoubles(100)));
    auto *p2 = AddPremise(*f, QStringLiteral("Кв. 2"));
    p2->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(2000)));
    f->pcData->setCurrentIndex(0);
    FMessages.clear();
    // The Run starts from tab 0, so both premises are calculated: one request each and no message.
    RunAndWait(*f);
    EXPECT_TRUE(FMessages.empty()) << Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(FServer.Bodies().size(), 2u);
    const QString text = f->DocumentView()->document()->toRawText();
    EXPECT_TRUE(text.contains(QStringLiteral("Кв. {1} \\ «А»"))) << text.toStdString();
    // an address abbreviation keeps its word on its line
    EXPECT_TRUE(text.contains(QStringLiteral("ул.\u00a0Мира, 1")));
    // Amounts use a no-break space as the thousands separator. Кв. 1's accrual of 1234,50 draws a
    // penalty of 123,50 from Compute; Кв. 2's 2000 draws 200,50, for 2 200,50 in all.
    EXPECT_TRUE(text.contains(QStringLiteral("1\u00a0234,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("123,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("1\u00a0358,00"))); // 1234,50 + 123,50
    EXPECT_TRUE(text.contains(QStringLiteral("2\u00a0200,50")));
    // One page break separates the two premises, and they follow the tab order.
    EXPECT_EQ(PageBreaks(f->DocumentView()->document()), 1);
    EXPECT_LT(text.indexOf(QStringLiteral("Кв. {1}")), text.indexOf(QStringLiteral("Кв.\u00a02")));
    // A new document counts as an unsaved change.
    EXPECT_TRUE(FStates[cptSave]);

    // the second of three fails: it is named, and the document shown stays as it was
    // built (here: none, since the rows changed); the saved state is not touched
    auto *p3 = AddPremise(*f, QStringLiteral("Кв. 3"));
    p3->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(10)));
    // p2 gets a row with the share "9/9", so that Compute fails its request with 500.
    f->pcData->setCurrentIndex(2);
    p2->Post(Row(QDate(2021, 3, 10), Money::fromRoubles(1), {}, QStringLiteral("9/9")));
    f->pcData->setCurrentIndex(0);
    // Saving first leaves the saved state clean, so the check below shows that the failed Run did
    // not change it.
    FSaveAnswer = FDir.filePath(QStringLiteral("три.tvx"));
    ASSERT_TRUE(f->SaveAsCalc());
    FMessages.clear();
    RunAndWait(*f);
    ASSERT_EQ(FMessages.size(), 1u);
    // The message names the failing premise with the service's own text; Кв. 3 is not named in it.
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("«Кв. 2»: "))) << FMessages[0].text.toStdString();
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("сбой расчета")));
    EXPECT_FALSE(FMessages[0].text.contains(QStringLiteral("«Кв. 3»")));
    EXPECT_TRUE(f->DocumentView()->document()->toRawText().trimmed().isEmpty());
    EXPECT_FALSE(FStates[cptSave]);
    EXPECT_FALSE(FStates[cptPrint]);

    // from a premise tab only that premise
    f->pcData->setCurrentIndex(3);
    const size_t before = FServer.Bodies().size();
    RunAndWait(*f);
    EXPECT_EQ(FServer.Bodies().size(), before + 1);
    EXPECT_EQ(PageBreaks(f->DocumentView()->document()), 0);
}

TEST_F(HCFrameTest, FastRunAndServiceFailures)
{
    auto f = NewFrame();
    // The fast calculation needs only a start date and a sum; the space in "100 000" is a
    // thousands separator.
    f->dted_fast_from->setDate(QDate(2021, 1, 15));
    f->ed_fast_debt_sum->setText(QStringLiteral("100 000"));
    RunAndWait(*f);
    ASSERT_EQ(FServer.Bodies().size(), 1u);
    const auto body = nlohmann::json::parse(FServer.Bodies()[0]);
    // The request carries the date as dd.MM.yyyy and the sum as the number 100000, for which
    // Compute answers a penalty of 10000,50.
    EXPECT_EQ(body["debts"][0]["start"], "15.01.2021");
    EXPECT_EQ(body["debts"][0]["amount"], 100000);
    const QString text = f->DocumentView()->document()->toRawText();
    EXPECT_TRUE(text.contains(QStringLiteral("Быстрый расчет")));
    EXPECT_TRUE(text.contains(QStringLiteral("ст.\u00a0395 ГК РФ"))); // the article's number on its line
    EXPECT_TRUE(text.contains(QStringLiteral("110\u00a0000,50")));

    // a failure keeps the document and says why
    FServer.answer = [](const std::string &) { return hctest::TAnswer{200, "[]", 0}; };
    FMessages.clear();
    RunAndWait(*f);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("неверный формат")));
    EXPECT_EQ(f->DocumentView()->document()->toRawText(), text);

    // only https or this computer
    AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl),
                           QStringLiteral("http://calc.example.ru"));
    FMessages.clear();
    // This address is plain http and not on this computer, so the Run is refused with a message
    // that names https.
    RunAndWait(*f);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("https")));
}

TEST_F(HCFrameTest, StatementImports)
{
    auto f = NewFrame();
    auto *p1 = AddPremise(*f, QStringLiteral("Кв. 1"));
    const TOperationRow kept = Row(QDate(2020, 5, 5), Money::fromRoubles(5));
    p1->Post(kept);

    // the statement is read in the background: the page starts it and returns, the
    // frame's inputs off meanwhile
    FStatementReply = R"({"status":"error","message":"Плохо","code":"unsupported_file"})";
    FMessages.clear();
    // ParseDebtsFile returns true once the read has started. The frame is then waiting, its bar
    // names the file, and the premise's inputs are off.
    EXPECT_TRUE(p1->ParseDebtsFile(QStringLiteral("/tmp/a.xls")));
    EXPECT_TRUE(f->RunWaiting());
    EXPECT_EQ(f->lblRunWait->text(), QStringLiteral("Разбор файла «a.xls» сервисом разбора документов…"));
    EXPECT_FALSE(p1->ed_object->isEnabled());
    // a failed reply keeps the rows and shows its text
    Idle(*f);
    ASSERT_EQ(FMessages.size(), 1u);
    // The text shown is the program's wording for the code unsupported_file, not the reply's own
    // message.
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Файл не поддерживается"));
    EXPECT_EQ(p1->Rows(), QList<TOperationRow>{kept});
    // a row the table would refuse stops the import before anything changes
    FStatementReply =
        R"({"status":"ok","data":{"debts":[{"start":"01.01.2021","amount":"1","part":"x"}],"payments":[]}})";
    // The share "x" fails the row check, so the statement is dropped whole.
    EXPECT_TRUE(p1->ParseDebtsFile(QStringLiteral("/tmp/a.xls")));
    Idle(*f);
    EXPECT_EQ(p1->Rows(), QList<TOperationRow>{kept});

    // success replaces the rows
    FStatementReply = R"({"status":"ok","data":{"debts":[{"start":"01.02.2021","amount":"1 000,5","part":"1/2"}],
                          "payments":[{"payment_date":"01.01.2021","amount":300}]}})";
    // The reply mixes a text amount with a decimal comma and a numeric payment. FAnswerYes answers
    // the clearing question with Yes, so kept is replaced, and the rows come by date: the payment
    // of 1 January, then the accrual of 1 February.
    FOpenAnswer = FDir.filePath(QStringLiteral("выписка.xls"));
    // The menu command asks for the file through openFile, and the path chosen there is what
    // reaches the statement reader.
    p1->actImportExecute();
    Idle(*f);
    EXPECT_EQ(FStatementPaths.constLast(), FOpenAnswer);
    ASSERT_EQ(p1->Rows().size(), 2);
    EXPECT_EQ(p1->Rows()[0].pay, Money::fromRoubles(300));
    EXPECT_EQ(p1->Rows()[1].debt, *Money::parse("1000.5"));
    // The folder of the chosen file is remembered, with a trailing slash, under the page's own
    // settings section.
    EXPECT_EQ(
        AppSettings->GetString(QStringLiteral("frameHCPenaltiesItem"), QStringLiteral("LastImportFolder"), QString()),
        FDir.path() + QLatin1Char('/'));

    // on the all-premises tab only the chosen premise's rows are cleared
    auto *p2 = AddPremise(*f, QStringLiteral("Кв. 2"));
    p2->Post(Row(QDate(2020, 1, 1), Money::fromRoubles(9)));
    f->pcData->setCurrentIndex(0);
    // The merged table starts with three rows: two of Кв. 1 and one of Кв. 2.
    ASSERT_EQ(f->AllPanel()->model()->Rows().size(), 3);
    // Index 1 picks Кв. 2. Yes to the clearing question replaces its one row by the statement's
    // accrual and payment, so each premise ends with two rows.
    FPremiseChoice = 1;
    FAnswerYes = true;
    FMessages.clear();
    // On tab 0 the frame's own import command first asks which premise the statement is for.
    f->actImportExecute();
    Idle(*f);
    EXPECT_EQ(FPremiseNames, (QStringList{QStringLiteral("Кв. 1"), QStringLiteral("Кв. 2")}));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Очистить текущие данные?"));
    const QList<TMergedRow> rows = f->AllPanel()->model()->Rows();
    ASSERT_EQ(rows.size(), 4);
    int ofP1 = 0, ofP2 = 0;
    for (const TMergedRow &m : rows)
        (m.premiseGuid == p1->GUID() ? ofP1 : ofP2) += 1;
    EXPECT_EQ(ofP1, 2);
    EXPECT_EQ(ofP2, 2);
    f->pcData->setCurrentIndex(2);
    EXPECT_EQ(p2->Rows().size(), 2);
    EXPECT_FALSE(p2->Rows().contains(Row(QDate(2020, 1, 1), Money::fromRoubles(9))));
}

TEST_F(HCFrameTest, PackageImport)
{
    auto f = NewFrame();
    AddPremise(*f, QStringLiteral("Старое"));
    // A non-default type lets the test see whether the parameters were reset.
    f->ed_type->setCurrentIndex(3);

    // a broken package says what is wrong and resets nothing
    const QString broken = FDir.filePath(QStringLiteral("broken.tarv"));
    // "[{" is not valid JSON: the message says so, and the single page stays.
    MakeZip(broken, "[{");
    FMessages.clear();
    f->ImportTARV(broken);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("JSON")));
    EXPECT_EQ(f->Pages().size(), 1);

    const QString path = FDir.filePath(QStringLiteral("ok.tarv"));
    // Both elements have the same name and account 77, once as a string and once as a number.
    MakeZip(path, R"([{"name":"Иванов","debtor_account":"77","debtor_address":"ул. Мира, 2","type":1,"rate":5,
        "custom_rate":9.5,"stop":"2024-03-31","zero_penalty":false,"special_rate":false,
        "debts":[{"debt_date":"2021-01-10","amount":"1234.56"}],"payments":[{"payment_date":"2021-02-01","amount":100}]},
       {"name":"Иванов","debtor_account":77,"debts":[{"debt_date":"2022-01-10","amount":5}]}])");
    // cancel in the picker: nothing reset
    FDebtorChoice = -1;
    // Cancelling the debtor choice leaves pages and parameters as they were.
    f->ImportTARV(path);
    EXPECT_EQ(FDebtors.size(), 1); // one account, listed once
    EXPECT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->ed_type->currentIndex(), 3);

    // the unsaved calculation is asked about first, as on closing; «Да» with the save
    // dialog cancelled keeps everything
    FDebtorChoice = 0;
    FMessages.clear();
    FAnswerYes = true;
    FSaveAnswer.clear();
    // Yes to the save question with an empty FSaveAnswer cancels the save dialog, and the import
    // stops there.
    f->ImportTARV(path);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Сохранить изменения в расчете?"));
    ASSERT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->Pages()[0]->ObjectName(), QStringLiteral("Старое"));
    EXPECT_EQ(f->ed_type->currentIndex(), 3);
    // «Нет»: the package replaces the calculation
    FAnswerYes = false;
    FMessages.clear();
    // With No the package replaces the calculation: one page per element, the second named with
    // "(2)", and the first element's accrual and payment as two rows.
    f->ImportTARV(path);
    ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Сохранить изменения в расчете?"));
    ASSERT_EQ(f->Pages().size(), 2);
    EXPECT_EQ(f->Pages()[0]->ObjectName(), QStringLiteral("Иванов"));
    EXPECT_EQ(f->Pages()[0]->Address(), QStringLiteral("ул. Мира, 2"));
    EXPECT_EQ(f->Pages()[1]->ObjectName(), QStringLiteral("Иванов (2)"));
    EXPECT_EQ(f->Pages()[0]->Rows().size(), 2);
    // The parameters come from the first element: its "rate" 5 is expected as kRateCustom with
    // 9.5, and its ISO stop date is read as 31 March 2024.
    const TCalcParamsData p = f->CurrentParams();
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.rate, kRateCustom);
    EXPECT_EQ(p.customRate, *Money::parse("9.5"));
    EXPECT_EQ(p.stop, QDate(2024, 3, 31));
    EXPECT_FALSE(p.zeroPenalty);
    EXPECT_TRUE(p.specialRate);
    EXPECT_FALSE(f->ed_custom_rate->isHidden());
    EXPECT_EQ(f->pcData->currentIndex(), 1);
    f->pcData->setCurrentIndex(0); // the names differ, so the tabs can be left
    // Two rows of the first page and one of the second merge into three.
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 3);
}

TEST_F(HCFrameTest, SaveAsAndOpenRestorePremisesRowsAndDocument)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    auto *p1 = AddPremise(*f, QStringLiteral("Кв. 1"));
    p1->ed_obj_address->setText(QStringLiteral("ул. Мира, 1"));
    // One row carries both an accrual and a payment.
    TOperationRow both = Row(QDate(2021, 1, 10), Money::fromRoubles(100), Money::fromRoubles(40));
    p1->Post(both);
    auto *p2 = AddPremise(*f, QStringLiteral("Кв. 2"));
    p2->Post(Row(QDate(2021, 2, 10), *Money::parse("0.01")));
    f->ed_rate->setCurrentIndex(kRateCustom);
    f->ed_custom_rate->setText(QStringLiteral("7,5"));
    f->ed_statute_of_limit->setDate(QDate(2021, 1, 1));
    f->pcData->setCurrentIndex(0);
    // a row added on the all-premises tab since the last move is saved too
    EXPECT_TRUE(
        f->PostAll({Row(QDate(2021, 3, 1), {}, Money::fromRoubles(3)), p2->GUID(), p2->ObjectName()}).isEmpty());
    RunAndWait(*f);
    const QString document = f->DocumentView()->toPlainText();
    ASSERT_TRUE(document.contains(QStringLiteral("Кв. 2")));

    FSaveAnswer = FDir.filePath(QStringLiteral("расчет.tvx"));
    // After SaveAs the calculation counts as saved.
    f->SaveAsCalc();
    EXPECT_FALSE(FStates[cptSave]);
    EXPECT_TRUE(QFile::exists(FSaveAnswer));
    // Kept to compare with the parameters of the reloaded frame.
    const TCalcParamsData params = f->CurrentParams();

    auto g = NewFrame();
    FMessages.clear();
    ASSERT_TRUE(g->LoadFromFile(FSaveAnswer)) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(FStates[cptSave]);
    EXPECT_EQ(g->CurrentParams(), params);
    EXPECT_EQ(g->CurrentParams().customRate, *Money::parse("7.5"));
    ASSERT_EQ(g->Pages().size(), 2);
    EXPECT_EQ(g->pcData->tabText(1), QStringLiteral("Кв. 1"));
    // The premise key comes back from the file, so rows stay tied to the same premise.
    EXPECT_EQ(g->Pages()[0]->GUID(), p1->GUID());
    EXPECT_EQ(g->Pages()[0]->Address(), QStringLiteral("ул. Мира, 1"));
    EXPECT_EQ(g->Pages()[1]->Address(), QString());
    ASSERT_EQ(g->Pages()[0]->Rows().size(), 2); // the accrual and the payment both kept
    // p2 has its 0,01 accrual and the payment added on the merged table.
    EXPECT_EQ(g->Pages()[1]->Rows().size(), 2);
    EXPECT_EQ(g->AllPanel()->model()->Rows().size(), 4);
    // No Run happens after loading, so the document shown is the one the file brought.
    EXPECT_EQ(g->DocumentView()->toPlainText(), document);
    EXPECT_TRUE(g->GetCalcTitle().contains(QStringLiteral("расчет.tvx")));

    // a file with an unreadable row changes nothing
    {
        // The rate parameter is overwritten with a value the loader refuses; the database closes
        // at the end of the block, before the load.
        SQLite::Database db(FSaveAnswer.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE='9' WHERE PARAM_NAME='CALC_RATE'");
    }
    FMessages.clear();
    // The load fails with one message, and the open calculation keeps its two pages.
    EXPECT_FALSE(g->LoadFromFile(FSaveAnswer));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.startsWith(QStringLiteral("Не удалось загрузить данные расчета")));
    EXPECT_EQ(g->Pages().size(), 2);
}

TEST_F(HCFrameTest, DroppedFilesImportOnlyTheFirst)
{
    auto f = NewFrame();
    FMessages.clear();
    // Dropping on the merged table with no premise gives a notice and reads nothing.
    emit f->AllPanel()->filesDropped({QStringLiteral("/tmp/a.xls")});
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Добавьте хотя бы одно помещение для расчета и повторите попытку."));
    EXPECT_EQ(FMessages[0].caption, QStringLiteral("Уведомление"));
    EXPECT_TRUE(FStatementPaths.isEmpty());

    auto *p = AddPremise(*f, QStringLiteral("Кв. 1"));
    FStatementReply =
        R"({"status":"ok","data":{"debts":[{"start":"01.02.2021","amount":"10","part":"1/1"}],"payments":[]}})";
    const QStringList three = {FDir.filePath(QStringLiteral("1.xls")), FDir.filePath(QStringLiteral("2.xls")),
                               FDir.filePath(QStringLiteral("3.xls"))};
    // Three files dropped on the page: only the first reaches the reader, giving one row.
    emit p->panel->filesDropped(three);
    Idle(*f);
    EXPECT_EQ(FStatementPaths, QStringList{three[0]});
    EXPECT_EQ(p->Rows().size(), 1);

    f->pcData->setCurrentIndex(0);
    FPremiseChoice = 0;
    FStatementPaths.clear();
    FStates[cptSave] = false;
    FAnswerYes = false; // keep the premise's rows
    // On tab 0 the drop goes to the premise picked by FPremiseChoice; No keeps its row and appends
    // the statement's, so the merged table has two rows and the calculation is unsaved.
    emit f->AllPanel()->filesDropped(three);
    Idle(*f);
    EXPECT_EQ(FStatementPaths, QStringList{three[0]});
    EXPECT_TRUE(FStates[cptSave]);
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 2);
}

TEST_F(HCFrameTest, ImportNeedsTheInternetAndRowFormRefusesBadRows)
{
    // The internet is marked as down before the frame exists.
    InternetState()->Set(false);
    auto f = NewFrame();
    auto *p = AddPremise(*f, QStringLiteral("Кв. 1"));
    // Both import commands start disabled, and Run stays off in premises mode.
    EXPECT_FALSE(p->panel->actImport->isEnabled());
    EXPECT_FALSE(f->AllPanel()->actImport->isEnabled());
    f->pcCalcMode->setCurrentIndex(1);
    EXPECT_FALSE(FStates[cptRun]);
    // a check that succeeds later enables the imports with the next change
    InternetState()->Set(true);
    auto *q = AddPremise(*f, QStringLiteral("Кв. 2"));
    EXPECT_TRUE(q->panel->actImport->isEnabled());
    EXPECT_TRUE(p->panel->actImport->isEnabled());
    EXPECT_TRUE(f->AllPanel()->actImport->isEnabled());

    // The row dialog is used directly: accept() runs its check and, on a refusal, shows one
    // message and leaves the result unaccepted.
    TRowEditDialog form(Row(QDate(2021, 1, 1), Money::fromRoubles(1)), QStringLiteral("Изменить запись"));
    form.ed_part->setText(QStringLiteral("1"));
    FMessages.clear();
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("«Доля»: «1» — доля пишется дробью N/M из цифр, например 1/2."));
    // every amount and share of the form is read as typed, never rounded first
    const struct
    {
        const char *debt, *pay, *part, *says;
    } typed[] = {
        {"99,999999", "", "1/1", "«Начислено»: «99,999999» — не больше двух знаков после запятой (рубли и копейки)."},
        {"100,00001", "", "1/1", "«Начислено»: «100,00001» — не больше двух знаков после запятой (рубли и копейки)."},
        {"", "0,00004", "1/1", "«Оплачено»: «0,00004» — не больше двух знаков после запятой (рубли и копейки)."},
        {"1 0 0 0", "", "1/1",
         "«Начислено»: «1 0 0 0» — пробел ставится только между группами из трех цифр, например 1 000 000."},
        {"12 345 678 901 234,56", "", "1/1",
         "«Начислено»: «12 345 678 901 234,56» — не больше 15 значащих цифр: больше расчет не сохраняет точно."},
        {"", "-500,00", "1/1", "«Оплачено»: «-500,00» — значение не может быть отрицательным."},
        {"100", "", "1/2/3", "«Доля»: «1/2/3» — доля пишется дробью N/M из цифр, например 1/2."},
        {"100", "", "x1/2", "«Доля»: «x1/2» — доля пишется дробью N/M из цифр, например 1/2."},
        {"100", "", "1/3,5", "«Доля»: «1/3,5» — доля пишется дробью N/M из цифр, например 1/2."},
        {"100", "", "1/2 и 1/3", "«Доля»: «1/2 и 1/3» — доля пишется дробью N/M из цифр, например 1/2."},
    };
    // Each case sets all three fields before accepting, so nothing left over from the previous
    // case can decide it, and each expects exactly one message, the one in "says". "99,999999" is
    // refused for its decimals rather than rounded to 100,00.
    for (const auto &t : typed) {
        form.ed_debt->setText(QString::fromUtf8(t.debt));
        form.ed_pay->setText(QString::fromUtf8(t.pay));
        form.ed_part->setText(QString::fromUtf8(t.part));
        FMessages.clear();
        form.accept();
        EXPECT_NE(form.result(), QDialog::Accepted) << t.says;
        ASSERT_EQ(FMessages.size(), 1u) << t.says;
        EXPECT_EQ(FMessages[0].text, QString::fromUtf8(t.says));
    }
    // A text pay amount is refused even with a valid accrual and share; once it is cleared the
    // dialog accepts, and Row() reads "1 234,5" as 1234.5 with no complaint in why.
    form.ed_debt->clear();
    form.ed_pay->clear();
    form.ed_part->setText(QStringLiteral("1/2"));
    form.ed_debt->setText(QStringLiteral("1 234,5"));
    form.ed_pay->setText(QStringLiteral("сто"));
    FMessages.clear();
    form.accept();
    EXPECT_EQ(FMessages.size(), 1u);
    form.ed_pay->clear();
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QString why;
    EXPECT_EQ(form.Row(&why).debt, *Money::parse("1234.5"));
    EXPECT_TRUE(why.isEmpty());

    // The debtor picker for packages: with no debtors its OK button is off; with two it is on, the
    // first is current, and column 2 shows the address.
    TFormSelectObjectFromTarv none({});
    EXPECT_FALSE(none.btnOk->isEnabled());
    TFormSelectObjectFromTarv two({{QStringLiteral("А"), QStringLiteral("1"), QString()},
                                   {QStringLiteral("Б"), QStringLiteral("2"), QStringLiteral("ул. 1")}});
    EXPECT_TRUE(two.btnOk->isEnabled());
    EXPECT_EQ(two.CurrentIndex(), 0);
    EXPECT_EQ(two.grid->item(1, 2)->text(), QStringLiteral("ул. 1"));
}

// A typed date replaces the old one whole; an incomplete date reads as none, never as another date.
TEST_F(HCFrameTest, TypedDatesReplaceTheOldDateWhole)
{
    auto f = NewFrame();
    // f provides six date fields and the row dialog a seventh.
    TRowEditDialog form(Row(QDate(2021, 1, 1), Money::fromRoubles(1)), QStringLiteral("Изменить запись"));
    // Incomplete or impossible dates read as no date: "31.02.2024" does not become a day in March,
    // and a three-digit year is not completed.
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("10.01.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("01.12.2023"), QDate(2023, 12, 1)},
        {QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
        {QStringLiteral("29.02.2024"), QDate(2024, 2, 29)},
        {QStringLiteral("10.01.202"), QDate()},
        {QStringLiteral("10.01"), QDate()},
        {QStringLiteral("31.02.2024"), QDate()},
        {QStringLiteral("10012025"), QDate(2025, 1, 10)}, // digits alone go on past the dots
        {QStringLiteral("ab.cd.efgh"), QDate()},
        {QString(), QDate()},
    };
    const std::vector<TDateField *> fields = {f->dted_fast_from, f->ed_exact_date,       f->ed_stop,  f->ed_zero_start,
                                              f->ed_zero_stop,   f->ed_statute_of_limit, form.ed_date};
    // Each case starts from 17 March 2024, so a result equal to that date would show that typing
    // did not replace it.
    for (TDateField *field : fields) {
        for (const auto &[typed, expected] : cases) {
            field->setDate(QDate(2024, 3, 17));
            TNullDateEdit *e = field->edit();
            e->setFocus();
            // Selecting all and deleting empties the field before the keystrokes, as a user
            // replacing a date would.
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, typed);
            EXPECT_EQ(field->date(), expected) << field->objectName().toStdString() << " typed " << typed.toStdString();
        }
    }
}

// The long parameter texts wrap at the default splitter position: nothing cut, no horizontal scrolling.
TEST_F(HCFrameTest, ParameterTextsWrapAtTheDefaultWidth)
{
    auto f = NewFrame();
    {
        const int width = 1200;
        // The last page of cxPageControl1 holds the parameters in a scroll area.
        f->cxPageControl1->setCurrentIndex(f->cxPageControl1->count() - 1);
        // Events run once so that the layout settles before geometry is read.
        QApplication::processEvents();
        auto *scroll = qobject_cast<QScrollArea *>(f->cxPageControl1->currentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << width;
        // Each check box must end inside the viewport and be at least as tall as its text needs at
        // its own width.
        for (QCheckBox *c : {f->ed_correct_debt_dates, f->ed_special_rate, f->ed_zero_penalty}) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_LE(c->geometry().right(), scroll->viewport()->width());
            EXPECT_GE(c->height(), c->heightForWidth(c->width()));
        }
        // The special-rate text must wrap onto a second line at this width.
        EXPECT_GT(f->ed_special_rate->height(), 2 * f->ed_special_rate->fontMetrics().height() - 2);
    }
}

TEST_F(HCFrameTest, InputsAreReadAndShownInOnePlaceAndEditsOutdateTheDocument)
{
    auto f = NewFrame();
    // The inputs are built directly: premises mode, the fast fields, a custom rate both as money
    // and as typed text, and two premises with one row each.
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    in.fastFrom = QDate(2023, 2, 3);
    in.fastSum = QStringLiteral("1500,5");
    in.params.type = 1;
    in.params.rate = kRateCustom;
    in.params.customRate = *Money::parse("9.5");
    in.customRate = QStringLiteral("9,5");
    in.params.statuteOfLimit = QDate(2021, 1, 1);
    in.premises = {
        {NewGuid(),
         QStringLiteral("Квартира 5"),
         QStringLiteral("ул. Мира, 5"),
         {Row(QDate(2021, 1, 10), Money::fromRoubles(100))}},
        {NewGuid(), QStringLiteral("Кладовая"), QString(), {Row(QDate(2021, 2, 10), {}, Money::fromRoubles(7))}}};
    // ShowInputs and Inputs must round-trip exactly, and the typed fast sum is shown as given.
    f->ShowInputs(in);
    EXPECT_EQ(f->Inputs(), in);
    EXPECT_EQ(f->ed_fast_debt_sum->text(), QStringLiteral("1500,5"));
    EXPECT_EQ(f->AllPanel()->model()->Rows().size(), 2);

    // every edit the document depends on empties it and takes the document commands away
    struct Edit
    {
        const char *name;
        std::function<void(TframeCalc_HCPenalties &)> apply;
    } edits[] = {
        {"type", [](TframeCalc_HCPenalties &g) { g.ed_type->setCurrentIndex(2); }},
        {"stop", [](TframeCalc_HCPenalties &g) { g.ed_stop->setDate(QDate(2024, 1, 1)); }},
        {"special rate", [](TframeCalc_HCPenalties &g) { g.ed_special_rate->toggle(); }},
        {"custom rate", [](TframeCalc_HCPenalties &g) { g.ed_custom_rate->setText(QStringLiteral("8")); }},
        {"premise name", [](TframeCalc_HCPenalties &g) { g.Pages()[0]->ed_object->setText(QStringLiteral("Кв. 6")); }},
        {"premise row",
         [](TframeCalc_HCPenalties &g) { g.Pages()[1]->Post(Row(QDate(2021, 3, 1), Money::fromRoubles(1))); }},
        {"fast sum", [](TframeCalc_HCPenalties &g) { g.ed_fast_debt_sum->setText(QStringLiteral("10")); }},
    };
    // Each edit starts from a fresh document made on tab 0, and FStates[cptSave] is reset, so the
    // edit itself must mark the calculation unsaved.
    for (const Edit &e : edits) {
        f->pcData->setCurrentIndex(0);
        RunAndWait(*f);
        ASSERT_FALSE(f->DocumentView()->document()->toRawText().trimmed().isEmpty()) << e.name;
        ASSERT_TRUE(FStates[cptPrint]) << e.name;
        FStates[cptSave] = false;
        e.apply(*f);
        EXPECT_TRUE(f->DocumentOutOfDate()) << e.name;
        EXPECT_TRUE(f->DocumentView()->document()->toRawText().trimmed().isEmpty()) << e.name;
        EXPECT_FALSE(FStates[cptPrint]) << e.name;
        EXPECT_FALSE(FStates[cptExportWord]) << e.name;
        EXPECT_TRUE(FStates[cptSave]) << e.name;
    }
}

TEST_F(HCFrameTest, RowsTypedByHandShowTheirPurposeAtOnce)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    auto *p = AddPremise(*f, QStringLiteral("Квартира 5"));
    // FEdit plays the user in the row dialog, setting only a date and an accrual.
    FEdit = [](TOperationRow &r) {
        r.date = QDate(2021, 1, 10);
        r.debt = Money::fromRoubles(100);
    };
    p->actAddRecExecute();
    ASSERT_EQ(p->Rows().size(), 1);
    // The purpose column is found by its header text, so the check does not depend on the column
    // order; "no column" makes a missing header fail visibly.
    auto purpose = [](THCRowsModel *m, int row) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Назначение"))
                return m->data(m->index(row, c), Qt::DisplayRole).toString();
        return QStringLiteral("no column");
    };
    EXPECT_EQ(purpose(p->panel->model(), 0), QStringLiteral("ЖКУ"));
    f->pcData->setCurrentIndex(0);
    // On tab 0 the new row goes to the premise at index 0 and is filled by the same FEdit.
    FPremiseChoice = 0;
    f->actAddRecExecute();
    ASSERT_EQ(f->AllPanel()->model()->Rows().size(), 2);
    EXPECT_EQ(purpose(f->AllPanel()->model(), 0), QStringLiteral("ЖКУ"));
    EXPECT_EQ(purpose(f->AllPanel()->model(), 1), QStringLiteral("ЖКУ"));
}

namespace {
// Empty when the file cannot be opened, so a comparison with saved bytes then fails.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(HCFrameTest, AnImportNeverOverwritesTheOpenCase)
{
    // a saved two-premise case with its document
    const QString casePath = FDir.filePath(QStringLiteral("дело.tvx"));
    {
        auto f = NewFrame();
        f->pcCalcMode->setCurrentIndex(1);
        AddPremise(*f, QStringLiteral("Кв. 1"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
        AddPremise(*f, QStringLiteral("Кв. 2"))->Post(Row(QDate(2021, 2, 10), Money::fromRoubles(200)));
        f->pcData->setCurrentIndex(0);
        RunAndWait(*f);
        FSaveAnswer = casePath;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    // These bytes are the reference: no later step may change this file.
    const QByteArray saved = FileBytes(casePath);
    ASSERT_FALSE(saved.isEmpty());

    auto f = NewFrame();
    ASSERT_TRUE(f->LoadFromFile(casePath));
    const QString package = FDir.filePath(QStringLiteral("пакет.tarv"));
    MakeZip(package, R"([{"name":"Петров","debtor_account":"9","debts":[{"debt_date":"2022-01-10","amount":5}]}])");
    // The package replaces the loaded case together with the file it came from.
    f->ImportTARV(package);
    ASSERT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->Pages()[0]->ObjectName(), QStringLiteral("Петров"));
    // a new calculation now: the title has no file name and Save asks for one
    EXPECT_TRUE(f->FilePath().isEmpty());
    EXPECT_FALSE(f->GetCalcTitle().contains(QStringLiteral("дело.tvx")));
    EXPECT_TRUE(FStates[cptSave]);
    EXPECT_FALSE(FStates[cptPrint]);
    FSaveAnswer.clear(); // the user cancels the name
    EXPECT_FALSE(f->SaveCalc());
    // The cancelled save wrote nothing to the old case.
    EXPECT_EQ(FileBytes(casePath), saved);
    FSaveAnswer = FDir.filePath(QStringLiteral("петров.tvx"));
    // The new save writes only the newly chosen file.
    EXPECT_TRUE(f->SaveCalc());
    EXPECT_EQ(FileBytes(casePath), saved);
    EXPECT_TRUE(QFile::exists(FSaveAnswer));
}

TEST_F(HCFrameTest, AFailedRunKeepsTheStoredDocumentAndTheSavedState)
{
    const QString casePath = FDir.filePath(QStringLiteral("дело.tvx"));
    QString document;
    {
        auto f = NewFrame();
        f->pcCalcMode->setCurrentIndex(1);
        AddPremise(*f, QStringLiteral("Квартира 5"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
        AddPremise(*f, QStringLiteral("Квартира 6"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(50)));
        f->pcData->setCurrentIndex(0);
        RunAndWait(*f);
        document = f->DocumentView()->toPlainText();
        FSaveAnswer = casePath;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    // Each entry makes every premise's request fail in another way: no service address, an error
    // reply, a total nested 100 000 arrays deep, or a negative total; says is a fragment the
    // message must contain.
    struct Failure
    {
        const char *name;
        QString url;
        std::function<hctest::TAnswer(const std::string &)> answer;
        const char *says;
    } failures[] = {
        {"no address", QString(), {}, "Адрес сервиса расчета пеней не задан"},
        {"service's own words", FServer.Base(),
         [](const std::string &) {
             return hctest::TAnswer{200, R"({"status":"error","message":"Неверные параметры расчета"})", 0};
         },
         "Неверные параметры расчета"},
        {"deep total", FServer.Base(),
         [](const std::string &) {
             return hctest::TAnswer{200,
                                    R"({"total_debt_amount":)" + std::string(100000, '[') + std::string(100000, ']') +
                                        R"(,"total_penalty":1})",
                                    0};
         },
         "не прочитан"},
        {"negative total", FServer.Base(),
         [](const std::string &) {
             return hctest::TAnswer{200, R"({"total_debt_amount":-1,"total_penalty":1})", 0};
         },
         "отрицательно"},
    };
    // Each case opens the saved file in a fresh frame, so the saved state and the stored document
    // come from the file.
    for (const Failure &c : failures) {
        auto f = NewFrame();
        ASSERT_TRUE(f->LoadFromFile(casePath)) << c.name;
        AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl), c.url);
        FServer.answer = c.answer;
        FMessages.clear();
        RunAndWait(*f);
        ASSERT_EQ(FMessages.size(), 1u) << c.name;
        // per premise, in the service's or the program's words, never the value whole
        EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("«Квартира 5»: "))) << c.name;
        EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("«Квартира 6»: "))) << c.name;
        EXPECT_TRUE(FMessages[0].text.contains(QString::fromUtf8(c.says))) << FMessages[0].text.toStdString();
        // The message stays under 1000 characters, even for the reply with 200 000 brackets.
        EXPECT_LT(FMessages[0].text.size(), 1000) << c.name;
        // The stored document stays shown and printable, and the calculation stays saved.
        EXPECT_EQ(f->DocumentView()->toPlainText(), document) << c.name;
        EXPECT_FALSE(FStates[cptSave]) << c.name;
        EXPECT_TRUE(FStates[cptPrint]) << c.name;
    }

    // a failed fast Run does not leave the premises document beside the fast inputs,
    // and the saved state stays
    auto f = NewFrame();
    f->ed_fast_debt_sum->setText(QStringLiteral("100")); // a sum the Run takes: the service is what fails
    ASSERT_TRUE(f->LoadFromFile(casePath));
    AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl), QString());
    f->pcCalcMode->setCurrentIndex(0);
    FMessages.clear();
    RunAndWait(*f);
    ASSERT_EQ(FMessages.size(), 1u);
    // In fast mode the failure also clears the loaded premises document and turns printing off,
    // while the calculation stays saved.
    EXPECT_TRUE(f->DocumentView()->document()->toRawText().trimmed().isEmpty());
    EXPECT_FALSE(FStates[cptPrint]);
    EXPECT_FALSE(FStates[cptSave]);
}

TEST_F(HCFrameTest, PremisesUpToTheLimitOpenAndImportAndMoreAreRefusedAtOnce)
{
    // a package with 1 000 premises of one debtor, and one with a premise more
    auto packageOf = [&](int premises, const QString &name) {
        // Every element has the same name and account, so a package is one debtor with as many
        // premises as elements.
        std::string data = "[";
        for (int p = 0; p < premises; ++p)
            data += std::string(p ? "," : "") +
                    R"({"name":"Иванов","debtor_account":"1001","debts":[{"debt_date":"2021-01-10","amount":1}]})";
        const QString path = FDir.filePath(name);
        MakeZip(path, data + "]");
        return path;
    };
    auto f = NewFrame();
    FMessages.clear();
    // One premise over the limit is refused before any debtor choice: one message naming the
    // limit, and no page is created.
    f->ImportTARV(packageOf(kMaxPremises + 1, QStringLiteral("over.tarv")));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("не больше 1\u00a0000 помещений")))
        << FMessages[0].text.toStdString();
    EXPECT_TRUE(f->Pages().isEmpty());

    // At the limit every page is created, named with suffixes up to "(1000)", and the last
    // premise's tab can be shown.
    f->ImportTARV(packageOf(kMaxPremises, QStringLiteral("big.tarv")));
    ASSERT_EQ(FDebtors.size(), 1);
    ASSERT_EQ(f->Pages().size(), 1000);
    EXPECT_EQ(f->Pages()[999]->ObjectName(), QStringLiteral("Иванов (1000)"));
    EXPECT_EQ(f->pcData->tabText(1000), QStringLiteral("Иванов (1000)"));
    EXPECT_EQ(f->pcData->tabText(1001), QStringLiteral("+"));
    EXPECT_TRUE(f->pcData->tabBar()->isTabVisible(1000));

    // a file with 1 000 premises
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    // A thousand premises with accruals of 1 to 1000 roubles go through save and load; the last
    // page keeps its 1000.
    for (int p = 0; p < 1000; ++p)
        in.premises.push_back({NewGuid(),
                               QStringLiteral("Кв. %1").arg(p + 1),
                               QString(),
                               {Row(QDate(2021, 1, 10), Money::fromRoubles(p + 1))}});
    f->ShowInputs(in);
    FSaveAnswer = FDir.filePath(QStringLiteral("тысяча.tvx"));
    ASSERT_TRUE(f->SaveAsCalc());
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(FSaveAnswer));
    ASSERT_EQ(g->Pages().size(), 1000);
    EXPECT_EQ(g->Pages()[999]->Rows().constFirst().debt, Money::fromRoubles(1000));
    EXPECT_EQ(g->AllPanel()->model()->Rows().size(), 1000);

    // "+" adds no premise past the limit
    FMessages.clear();
    // Selecting "+" at the limit warns once, adds nothing, and does not leave "+" current.
    g->pcData->setCurrentIndex(g->pcData->count() - 1);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("не больше 1\u00a0000 помещений")));
    EXPECT_EQ(g->Pages().size(), 1000);
    EXPECT_NE(g->pcData->currentIndex(), g->pcData->count() - 1);

    // a file of 100 000 premises is refused before anything changes
    {
        SQLite::Database db(FSaveAnswer.toStdString(), SQLite::OPEN_READWRITE);
        // 99 000 more premise records make 100 000 in the file, the number the message quotes.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99000) "
                "INSERT INTO CALC_OBJECT SELECT '{X' || i || '}', 'Кв. X' || i, NULL FROM n");
    }
    auto h = NewFrame();
    AddPremise(*h, QStringLiteral("Своя"));
    FMessages.clear();
    // The refusal comes before anything changes, so the frame keeps its own premise.
    EXPECT_FALSE(h->LoadFromFile(FSaveAnswer));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_TRUE(FMessages[0].text.contains(QStringLiteral("а здесь их 100\u00a0000")))
        << FMessages[0].text.toStdString();
    ASSERT_EQ(h->Pages().size(), 1);
    EXPECT_EQ(h->Pages()[0]->ObjectName(), QStringLiteral("Своя"));
}

TEST_F(HCFrameTest, APremiseTableIsBuiltWhenItsTabIsFirstShownWithItsRowsAndTotals)
{
    THCPenaltiesInputs in = THCPenaltiesInputs::Defaults(QDate(2024, 6, 1));
    in.mode = THCMode::Premises;
    // Кв. 2 has accruals of 100,00 and 200,50 (20050 kopecks) and a payment of 50,00.
    in.premises.push_back(
        {NewGuid(), QStringLiteral("Кв. 1"), QString(), {Row(QDate(2021, 1, 10), Money::fromRoubles(7))}});
    in.premises.push_back(
        {NewGuid(),
         QStringLiteral("Кв. 2"),
         QString(),
         {Row(QDate(2021, 1, 10), Money::fromRoubles(100)), Row(QDate(2021, 2, 10), Money::fromKopecks(20050)),
          Row(QDate(2021, 3, 10), std::nullopt, Money::fromRoubles(50))}});
    auto f = NewFrame();
    f->ShowInputs(in);
    TframeHCPenaltiesItem *second = f->Pages()[1];
    // not shown yet: only the rows, no table view
    EXPECT_EQ(second->panel->findChild<QTableView *>(QStringLiteral("dbg")), nullptr);
    EXPECT_EQ(second->Rows().size(), 3);
    EXPECT_EQ(second->panel->SelectedCount(), 0);

    // Tab 2 shows Кв. 2, and processing events lets its grid be built.
    f->pcData->setCurrentIndex(2);
    QCoreApplication::processEvents();
    auto *grid = second->panel->findChild<QTableView *>(QStringLiteral("dbg"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // 100,00 + 200,50 accrued, 50,00 paid
    EXPECT_EQ(second->panel->lblTotals->text(), QStringLiteral("Записей: 3. Всего начислено: 300,50, оплачено: 50,00"));
    // Row 2 is the payment.
    grid->selectRow(2);
    EXPECT_EQ(second->panel->lblSelected->text(), QStringLiteral("Выбрано: 1, начислено: 0,00, оплачено: 50,00"));
    // nothing selected: the current row's sums, named as such
    grid->clearSelection();
    // With no selection but a current row, the label shows that row's sums.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    grid->clearSelection();
    EXPECT_EQ(second->panel->lblSelected->text(), QStringLiteral("Текущая запись: начислено: 200,50, оплачено: 0,00"));
    // the page shown later still follows its rows
    second->Clear();
    // Clearing the rows updates both labels of the grid already built.
    EXPECT_EQ(second->panel->lblSelected->text(), QStringLiteral("Выбрано: 0"));
    EXPECT_EQ(second->panel->lblTotals->text(), QStringLiteral("Записей: 0. Всего начислено: 0,00, оплачено: 0,00"));
}

TEST_F(HCFrameTest, TheCloseButtonSitsOnTheActivePremiseTab)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    AddPremise(*f, QStringLiteral("Кв. 1"));
    AddPremise(*f, QStringLiteral("Кв. 2"));
    QTabBar *bar = f->pcData->tabBar();
    // A single close button exists; it moves to the right of whichever premise tab is current and
    // is hidden on tab 0.
    auto *close = f->findChild<QToolButton *>(QStringLiteral("btnClosePremise"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(bar->tabButton(2, QTabBar::RightSide), close);
    EXPECT_EQ(bar->tabButton(1, QTabBar::RightSide), nullptr);
    f->pcData->setCurrentIndex(0);
    EXPECT_EQ(bar->tabButton(2, QTabBar::RightSide), nullptr);
    EXPECT_TRUE(close->isHidden());
    f->pcData->setCurrentIndex(1);
    EXPECT_EQ(bar->tabButton(1, QTabBar::RightSide), close);
    FAnswerYes = true;
    // Events are processed before the checks; Кв. 1 goes, and tab 0 becomes current.
    close->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->Pages()[0]->ObjectName(), QStringLiteral("Кв. 2"));
    EXPECT_EQ(f->pcData->currentIndex(), 0);
    EXPECT_TRUE(close->isHidden());
}

TEST_F(HCFrameTest, RunStartsAndReturnsWithTheInputsReadOnlyAndCancelEndsItAtOnce)
{
    // a service that takes the connection and never answers
    QTcpServer stall;
    ASSERT_TRUE(stall.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> kept;
    // Every accepted connection is kept open and never answered, so a request waits until it is
    // cancelled.
    QObject::connect(&stall, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = stall.nextPendingConnection())
            kept.emplace_back(s);
    });
    // A plain http address on this computer is allowed, unlike the remote one in the fast-run
    // test.
    AppSettings->SetString(QString::fromLatin1(ServicesSection), QString::fromLatin1(kPenaltyServiceUrl),
                           QStringLiteral("http://127.0.0.1:%1").arg(stall.serverPort()));

    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    AddPremise(*f, QStringLiteral("Квартира 5"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
    AddPremise(*f, QStringLiteral("Квартира 6"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(50)));
    f->pcData->setCurrentIndex(0);
    const THCPenaltiesInputs before = f->Inputs();
    FSaveAnswer = FDir.filePath(QStringLiteral("дело.tvx"));
    // The case is saved first, so the cancelled Run must leave the saved state clean.
    ASSERT_TRUE(f->SaveAsCalc());
    ASSERT_FALSE(FStates[cptSave]);

    FMessages.clear();
    // Run returns at once; the wait is a bar in the frame, no window of its own
    f->RunCalc();
    ASSERT_TRUE(f->RunWaiting());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(f->pnlRunWait->isHidden());
    EXPECT_EQ(f->lblRunWait->text(), QStringLiteral("Расчет по помещению «Квартира 5»…"));
    // nothing can change under the Run: the inputs and the commands are off
    EXPECT_FALSE(f->ed_stop->isEnabled());
    EXPECT_FALSE(f->Button1->isEnabled());
    EXPECT_FALSE(f->Pages()[0]->ed_object->isEnabled());
    EXPECT_FALSE(FStates[cptRun]);
    // Waits until the first premise's request has reached the stalling server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.size() == 1; }, 10000));

    // Cancel ends the wait at once and gives back the inputs and Run, before the background work
    // itself stops.
    f->btnRunWaitCancel->click();
    EXPECT_FALSE(f->RunWaiting());
    EXPECT_TRUE(f->ed_stop->isEnabled());
    EXPECT_TRUE(FStates[cptRun]);
    // the work ends soon; its answer, if any, is dropped
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundWorksRunning() == 0; }, 10000));
    // Once no background work is running, events are processed, so any late continuation would
    // already have run before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FMessages.empty()) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->Inputs(), before);
    EXPECT_FALSE(FStates[cptSave]);
    EXPECT_TRUE(f->DocumentView()->document()->toRawText().trimmed().isEmpty());
    EXPECT_EQ(kept.size(), 1u); // the second premise was never sent
}

TEST_F(HCFrameTest, AChangeDuringTheWaitLeavesTheDocumentOutOfDateNeverStaleAndReady)
{
    // answers come late, so that a change lands while the Run waits (as a look-up's
    // answer or any code could make it; the user cannot, the inputs being off)
    FServer.answer = [](const std::string &body) {
        hctest::TAnswer a = Compute(body);
        // Each answer comes 300 ms late, so a change made right after RunCalc lands during the
        // wait.
        a.delayMs = 300;
        return a;
    };
    struct Case
    {
        const char *name;
        int mode;
    } cases[] = {{"fast", 0}, {"premises", 1}};
    // Both modes get the fast inputs; the premises case adds one premise with a row and runs from
    // tab 0.
    for (const Case &c : cases) {
        auto f = NewFrame();
        f->dted_fast_from->setDate(QDate(2021, 1, 15));
        f->ed_fast_debt_sum->setText(QStringLiteral("100 000"));
        f->pcCalcMode->setCurrentIndex(c.mode);
        if (c.mode == 1) {
            AddPremise(*f, QStringLiteral("Кв. 1"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
            f->pcData->setCurrentIndex(0);
        }
        f->ed_type->setCurrentIndex(1);
        const size_t sent = FServer.Bodies().size();
        f->RunCalc();
        ASSERT_TRUE(f->RunWaiting()) << c.name;
        // The type changes while the request waits, so the finished Run must leave the document
        // empty and marked out of date.
        f->ed_type->setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f->RunWaiting(); }, 30000)) << c.name;
        EXPECT_TRUE(f->DocumentOutOfDate()) << c.name;
        EXPECT_TRUE(f->DocumentView()->document()->toRawText().trimmed().isEmpty()) << c.name;
        EXPECT_FALSE(FStates[cptPrint]) << c.name;
        EXPECT_FALSE(FStates[cptExportWord]) << c.name;
        // the request carried the inputs read at the start
        ASSERT_EQ(FServer.Bodies().size(), sent + 1) << c.name;
        // Only the premises request is checked for the type read at the start, 1.
        if (c.mode == 1) {
            EXPECT_NE(FServer.Bodies().back().find("\"type\":1"), std::string::npos) << c.name;
        }

        // untouched, the same Run gives a document marked ready
        RunAndWait(*f);
        EXPECT_FALSE(f->DocumentOutOfDate()) << c.name;
        EXPECT_FALSE(f->DocumentView()->document()->toRawText().trimmed().isEmpty()) << c.name;
        EXPECT_TRUE(FStates[cptPrint]) << c.name;
    }
}

TEST_F(HCFrameTest, ARunOfSeveralPremisesUsesOneConnection)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    for (int i = 1; i <= 5; ++i)
        AddPremise(*f, QStringLiteral("Кв. %1").arg(i))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(i)));
    f->pcData->setCurrentIndex(0);
    const std::size_t before = FServer.Connections();
    RunAndWait(*f);
    EXPECT_EQ(FServer.Bodies().size(), 5u);
    // Five requests arrive over a single new connection.
    EXPECT_EQ(FServer.Connections(), before + 1);
    EXPECT_EQ(PageBreaks(f->DocumentView()->document()), 4);
}

TEST_F(HCFrameTest, ExportProposesAFileNameAfterTheCalculation)
{
    auto f = NewFrame();
    f->dted_fast_from->setDate(QDate(2021, 1, 15));
    f->ed_fast_debt_sum->setText(QStringLiteral("100"));
    // A fast Run gives a current document to export.
    RunAndWait(*f);
    ASSERT_FALSE(f->DocumentOutOfDate());
    FSaveAnswer.clear();
    FDialogRequests.clear();
    // Before any save the export dialog proposes a general name; the empty FSaveAnswer cancels the
    // export.
    f->ExportWordCalc();
    ASSERT_EQ(FDialogRequests.size(), 1u);
    EXPECT_EQ(FDialogRequests[0].purpose, TFileDialogRequest::ExportWord);
    EXPECT_EQ(FDialogRequests[0].fileName, QStringLiteral("Расчет пеней ЖКХ.docx"));

    // After saving, the proposed export name is the calculation file's name with .docx.
    FSaveAnswer = FDir.filePath(QStringLiteral("Иванов, кв. 5.tvx"));
    ASSERT_TRUE(f->SaveAsCalc());
    FSaveAnswer.clear();
    FDialogRequests.clear();
    f->ExportWordCalc();
    ASSERT_EQ(FDialogRequests.size(), 1u);
    EXPECT_EQ(FDialogRequests[0].fileName, QStringLiteral("Иванов, кв. 5.docx"));
}

TEST_F(HCFrameTest, ThePackageDialogOpensInTheUsersFolders)
{
    // With no remembered folder the first dialog opens in the calculations folder, which must not
    // be the program's folder.
    AppSettings->SetString(QStringLiteral("frameCalc_HCPenalties"), QStringLiteral("LastImportFolder"), QString());
    auto f = NewFrame();
    FOpenAnswer.clear();
    f->Button1Click();
    ASSERT_EQ(FOpenFolders.size(), 1);
    EXPECT_EQ(FOpenFolders[0], TCalcFrameBase::CalcFolder());
    EXPECT_NE(QDir(FOpenFolders[0]).absolutePath(), QDir(AppPath).absolutePath());

    const QString folder = FDir.filePath(QStringLiteral("пакеты"));
    QDir().mkpath(folder);
    // The second dialog chooses a package in a new folder; the third, answered with nothing, must
    // open in that folder.
    FOpenAnswer = folder + QStringLiteral("/пакет.tarv");
    MakeZip(FOpenAnswer, R"([{"name":"Петров","debtor_account":"9"}])");
    f->Button1Click();
    FOpenAnswer.clear();
    f->Button1Click();
    ASSERT_EQ(FOpenFolders.size(), 3);
    EXPECT_EQ(QDir(FOpenFolders[2]).absolutePath(), QDir(folder).absolutePath());
}

TEST_F(HCFrameTest, NetworkCommandsFollowTheInternetStateAtOnce)
{
    InternetState()->Set(false);
    // After each change of the internet state events are processed, and Run and both import
    // commands follow it with no other change to the frame.
    QCoreApplication::processEvents();
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    auto *p = AddPremise(*f, QStringLiteral("Квартира 5"));
    p->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
    EXPECT_FALSE(FStates[cptRun]);
    EXPECT_FALSE(f->AllPanel()->actImport->isEnabled());
    EXPECT_FALSE(p->panel->actImport->isEnabled());

    // the check answers after the frame opened
    InternetState()->Set(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(FStates[cptRun]);
    EXPECT_TRUE(f->AllPanel()->actImport->isEnabled());
    EXPECT_TRUE(p->panel->actImport->isEnabled());

    InternetState()->Set(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FStates[cptRun]);
    EXPECT_FALSE(p->panel->actImport->isEnabled());
    // the fast mode needs no rows and runs as before
    f->pcCalcMode->setCurrentIndex(0);
    EXPECT_TRUE(FStates[cptRun]);
}

// At 1366×768 the frame gets what the main window leaves it; the parameters fit that
// and narrower frames without a sideways scroll, the zero period stacking its dates.
TEST_F(HCFrameTest, ParametersFitWithoutSidewaysScrolling)
{
    // The frame is rebuilt for each width, from 1366 down to 750.
    for (int width : {1366, 1100, 900, 750}) {
        SCOPED_TRACE(width);
        auto f = NewFrame();
        f->resize(width, 700);
        f->cxPageControl1->setCurrentIndex(f->cxPageControl1->count() - 1);
        QApplication::processEvents();
        auto *scroll = qobject_cast<QScrollArea *>(f->cxPageControl1->currentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        for (QWidget *w : {static_cast<QWidget *>(f->ed_type), static_cast<QWidget *>(f->ed_zero_start),
                           static_cast<QWidget *>(f->ed_zero_stop), static_cast<QWidget *>(f->ed_special_rate)}) {
            // Each widget's rectangle is mapped into the scrolled widget and must end inside the
            // viewport.
            const QRect r(w->mapTo(scroll->widget(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), scroll->viewport()->width()) << w->objectName().toStdString();
        }
        auto *zero = f->findChild<TWrapRow *>(QStringLiteral("rowZeroPeriod"));
        ASSERT_NE(zero, nullptr);
        // the dates never overlap, side by side or stacked
        const QRect a(f->ed_zero_start->mapTo(zero, QPoint(0, 0)), f->ed_zero_start->size());
        const QRect b(f->ed_zero_stop->mapTo(zero, QPoint(0, 0)), f->ed_zero_stop->size());
        EXPECT_FALSE(a.intersects(b));
        // The zero-period row reports horizontal exactly when both dates share a top edge.
        EXPECT_EQ(zero->Horizontal(), a.top() == b.top());

        // a list's chosen item is shown whole: it wraps onto as many lines as it needs
        for (QComboBox *list : {f->ed_type, f->ed_method}) {
            // The last item of each list is chosen, and the list must be tall enough for that text
            // wrapped to its width less 40 pixels; 1 << 20 leaves the height unbounded.
            list->setCurrentIndex(list->count() - 1);
            QApplication::processEvents();
            const QRect text = list->fontMetrics().boundingRect(QRect(0, 0, list->width() - 40, 1 << 20),
                                                                Qt::TextWordWrap, list->currentText());
            EXPECT_GE(list->height(), text.height()) << list->objectName().toStdString();
            EXPECT_LE(list->width(), scroll->viewport()->width()) << list->objectName().toStdString();
        }
    }
}

// A premise's rows are replaced by a statement only after the question, whether the
// statement is imported on the premise's page or on the all-premises tab.
TEST_F(HCFrameTest, BothImportPathsAskBeforeAPremisesRowsAreReplaced)
{
    auto f = NewFrame();
    auto *page = AddPremise(*f, QStringLiteral("Кв. 1"));
    const TOperationRow kept = Row(QDate(2020, 5, 5), Money::fromRoubles(5));
    FStatementReply = R"({"status":"ok","data":{"debts":[{"start":"01.02.2021","amount":"100","part":"1/2"}],
                          "payments":[{"payment_date":"01.03.2021","amount":"40"}]}})";
    const TMessage question{QStringLiteral("Запрос подтверждения"), QStringLiteral("Очистить текущие данные?")};
    // Each case gives where the import runs, the premise's rows before it, the answer, whether the
    // question must come, the row count after it and whether kept remains. The statement has one
    // accrual of 100 and one payment, so replacing gives 2 rows and joining gives 3.
    const struct
    {
        const char *name;
        bool onPage;
        QList<TOperationRow> before;
        bool yes;
        bool asked;
        int rows;
        bool keeps;
    } cases[] = {
        {"page, «Да»: the statement instead of the rows", true, {kept}, true, true, 2, false},
        {"page, «Нет»: the statement after the rows", true, {kept}, false, true, 3, true},
        {"page without rows: nothing to ask", true, {}, true, false, 2, false},
        {"all premises, «Да»", false, {kept}, true, true, 2, false},
        {"all premises, «Нет»", false, {kept}, false, true, 3, true},
        {"all premises without the premise's rows", false, {}, false, false, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are set on the premise's own tab, then tab 0 is entered for the merged-table cases.
        ASSERT_TRUE(f->SelectDataTab(1));
        page->SetRows(c.before);
        if (!c.onPage) {
            ASSERT_TRUE(f->SelectDataTab(0));
        }
        FAnswerYes = c.yes;
        FMessages.clear();
        ASSERT_TRUE(c.onPage ? page->ParseDebtsFile(QStringLiteral("/tmp/a.xls"))
                             : f->ParseDebtsFile(QStringLiteral("/tmp/a.xls"), 0));
        Idle(*f);
        if (c.asked) {
            ASSERT_EQ(FMessages.size(), 1u);
            EXPECT_EQ(FMessages[0].caption, question.caption);
            EXPECT_EQ(FMessages[0].text, question.text);
        } else {
            EXPECT_TRUE(FMessages.empty()) << Texts().join(QLatin1Char('|')).toStdString();
        }
        ASSERT_TRUE(f->SelectDataTab(1));
        const QList<TOperationRow> rows = page->Rows();
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.contains(kept), c.keeps);
        // Whatever the answer, the only accrual apart from kept is the statement's 100, so no case
        // doubles it.
        QList<Money> debts;
        for (const TOperationRow &r : rows)
            if (r.debt && r.guid != kept.guid)
                debts << *r.debt;
        EXPECT_EQ(debts, QList<Money>{Money::fromRoubles(100)});
    }
}

// A spreadsheet above the limit is refused on both import paths before it is read:
// the message names the limit, nothing reaches the service, the rows stay.
TEST_F(HCFrameTest, AFileAboveTheLimitIsNotSentFromEitherImportPath)
{
    // A local parse server that counts requests; its address and token go into the settings.
    tvtest::ParseTestServer server;
    AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceUrl), server.BaseUrl());
    AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceToken),
                           QString::fromLatin1(tvtest::kParseToken));
    // The default statement reader replaces the fixture's, so the size check on the file runs
    // before any send.
    HCDialogs().readStatement = DefaultHCDialogs().readStatement;
    QFile big(FDir.filePath(QStringLiteral("Выписка.xlsx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes a 60 MB file without writing its content.
    ASSERT_TRUE(big.resize(60LL * 1024 * 1024)); // sparse
    big.close();
    const QString text = QStringLiteral("Файл «Выписка.xlsx» не отправлен сервису разбора документов: его размер "
                                        "60 МБ, а допускается не больше 50 МБ.");

    auto f = NewFrame();
    auto *page = AddPremise(*f, QStringLiteral("Кв. 1"));
    const TOperationRow kept = Row(QDate(2020, 5, 5), Money::fromRoubles(5));
    page->Post(kept);
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "page" : "all premises");
        ASSERT_TRUE(f->SelectDataTab(onPage ? 1 : 0));
        FMessages.clear();
        ASSERT_TRUE(onPage ? page->ParseDebtsFile(big.fileName()) : f->ParseDebtsFile(big.fileName(), 0));
        Idle(*f);
        ASSERT_EQ(FMessages.size(), 1u);
        EXPECT_EQ(FMessages[0].caption, QStringLiteral("Импорт данных"));
        EXPECT_EQ(FMessages[0].text, text);
        ASSERT_TRUE(f->SelectDataTab(1));
        EXPECT_EQ(page->Rows(), QList<TOperationRow>{kept});
    }
    // No request reached the parse server on either path.
    EXPECT_EQ(server.requests, 0);
    // The parse settings are emptied here, because TearDown resets only the penalty address.
    AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceUrl), QString());
    AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceToken), QString());
}

// A file whose rows all take a long share from a column's DEFAULT (0.67 MB that would read
// as hundreds of megabytes) opens nothing and says why; the open calculation stays.
TEST_F(HCFrameTest, AFileBeyondTheBoundsOpensNothingAndSaysWhy)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    auto *page = AddPremise(*f, QStringLiteral("Кв. 1"));
    page->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
    FSaveAnswer = FDir.filePath(QStringLiteral("расчет.tvx"));
    f->SaveAsCalc();
    ASSERT_TRUE(QFile::exists(FSaveAnswer));
    {
        SQLite::Database db(FSaveAnswer.toStdString(), SQLite::OPEN_READWRITE);
        // The operations table is rebuilt without a share column and filled with 1000 rows of one
        // premise.
        db.exec("DROP TABLE CALC_OPERATIONS");
        db.exec("CREATE TABLE CALC_OPERATIONS (GUID TEXT, OPERATION_DATE DATE, AMOUNT REAL, DK INTEGER, "
                "CALC_OBJECT_GUID TEXT, SRVC_TYPE INTEGER)");
        SQLite::Statement rows(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                   "INSERT INTO CALC_OPERATIONS SELECT '{R' || i || '}', '01.01.2021', 5, 0, ?, 0 "
                                   "FROM n");
        rows.bind(1, page->GUID().toStdString());
        rows.exec();
        // The share column added afterwards has a 300 000-character default, so every row reads
        // that text: 1000 rows would make 300 million characters.
        db.exec("ALTER TABLE CALC_OPERATIONS ADD COLUMN PART TEXT DEFAULT '" + std::string(300'000, '1') + "'");
    }
    auto g = NewFrame();
    auto *kept = AddPremise(*g, QStringLiteral("Открытый расчет"));
    FMessages.clear();
    // The load refuses text longer than 10 000 characters, naming the table, and g keeps its own
    // page and title.
    EXPECT_FALSE(g->LoadFromFile(FSaveAnswer));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].text, QStringLiteral("Не удалось загрузить данные расчета\nВ файле расчета есть текст "
                                                "длиннее 10\u00a0000 знаков (таблица CALC_OPERATIONS)."));
    ASSERT_EQ(g->Pages().size(), 1);
    EXPECT_EQ(g->Pages()[0], kept);
    EXPECT_FALSE(g->GetCalcTitle().contains(QStringLiteral("расчет.tvx")));
}

// Two elements of the chosen account: two premises, each with the address of its own
// element, which then stands in its document, whole on its line.
TEST_F(HCFrameTest, APackagesPremisesCarryTheirOwnAddressesIntoTheDocument)
{
    const QString path = FDir.filePath(QStringLiteral("два.tarv"));
    MakeZip(path, R"([
      {"name":"Иванов И. И.","debtor_account":"77","debtor_address":"г. Москва, ул. Мира, д. 64, кв. 1",
       "stop":"2024-03-31","debts":[{"debt_date":"2021-01-10","amount":100}]},
      {"name":"Иванов И. И.","debtor_account":"77","debtor_address":"г. Москва, ул. Мира, д. 64, кв. 2",
       "type":3,"debts":[{"debt_date":"2021-02-10","amount":200}]}])");
    auto f = NewFrame();
    FDebtorChoice = 0;
    FAnswerYes = false;
    // The first debtor is chosen, and FAnswerYes false would answer No to any save question.
    f->ImportTARV(path);
    ASSERT_EQ(f->Pages().size(), 2);
    EXPECT_EQ(f->Pages()[0]->Address(), QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 1"));
    EXPECT_EQ(f->Pages()[1]->Address(), QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 2"));
    EXPECT_EQ(f->pcData->tabText(2), QStringLiteral("Иванов И. И. (2)"));
    EXPECT_EQ(f->CurrentParams().type, 0); // the first element's parameters

    ASSERT_TRUE(f->SelectDataTab(0));
    FMessages.clear();
    RunAndWait(*f);
    EXPECT_TRUE(FMessages.empty()) << Texts().join(QLatin1Char('|')).toStdString();
    const QString text = f->DocumentView()->document()->toRawText();
    // n is a no-break space, so each abbreviation in the address stays joined to the word after
    // it.
    const QString n(QChar(0x00A0));
    const QString flat = QStringLiteral("Адрес помещения: г.") + n + "Москва, ул." + n + "Мира, д." + n + "64, кв." + n;
    // Each address appears once, in tab order, and one page break separates the two premises.
    ASSERT_EQ(text.count(flat + "1"), 1) << text.toStdString();
    ASSERT_EQ(text.count(flat + "2"), 1) << text.toStdString();
    EXPECT_LT(text.indexOf(flat + "1"), text.indexOf(flat + "2"));
    EXPECT_EQ(PageBreaks(f->DocumentView()->document()), 1);
}

// A statement imported twice by mistake must not double the accruals: the question before
// a premise's rows are joined offers «Отмена», and Escape is «Отмена», on both import paths.
TEST_F(HCFrameTest, CancelOrEscapeAtTheStatementQuestionImportsNothing)
{
    auto f = NewFrame();
    auto *page = AddPremise(*f, QStringLiteral("Кв. 1"));
    FStatementReply = R"({"status":"ok","data":{"startBalance":"1 850,40",
                          "debts":[{"start":"01.02.2021","amount":"100","part":"1/2"}],"payments":[]}})";
    // The first import onto an empty premise asks nothing and gives one row.
    ASSERT_TRUE(page->ParseDebtsFile(QStringLiteral("/tmp/a.xls")));
    Idle(*f);
    const QList<TOperationRow> once = page->Rows();
    ASSERT_EQ(once.size(), 1);
    // Imports the same statement again, on the page or on tab 0 for premise index 0, and expects
    // the rows unchanged.
    const auto importAgain = [&](bool onPage) {
        ASSERT_TRUE(f->SelectDataTab(onPage ? 1 : 0));
        FMessages.clear();
        ASSERT_TRUE(onPage ? page->ParseDebtsFile(QStringLiteral("/tmp/a.xls"))
                           : f->ParseDebtsFile(QStringLiteral("/tmp/a.xls"), 0));
        Idle(*f);
        ASSERT_TRUE(f->SelectDataTab(1));
        EXPECT_EQ(page->Rows(), once);
    };

    // Cancel is returned only because the question offers it; the buttons check below shows it
    // does.
    FAnswerButton = QMessageBox::Cancel;
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "«Отмена» on the page" : "«Отмена» on all premises");
        importAgain(onPage);
        // the question alone: no notice of what was not imported either
        ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FMessages[0].text, QStringLiteral("Очистить текущие данные?"));
        EXPECT_EQ(FMessages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }

    // the real box, closed with Escape
    FAnswerButton = QMessageBox::NoButton;
    // An empty sink lets the program show its own message box; the old sink is kept to be put
    // back.
    const TMessageSink sink = SetMessageSink({});
    QStringList asked, buttons;
    QTimer escape;
    escape.setInterval(10);
    // Every 10 ms the timer looks for a modal message box, records its text and buttons, and
    // presses Escape on it.
    QObject::connect(&escape, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked << box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    escape.start();
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "Escape on the page" : "Escape on all premises");
        asked.clear();
        buttons.clear();
        importAgain(onPage);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Очистить текущие данные?")});
        // Sorted, so that the button order of the platform does not matter.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
    }
    escape.stop();
    SetMessageSink(sink);
}

// The document and the file name each premise: one without a name, or of another
// premise's name, is refused at Run and at Save (before a file is asked for), as the
// tab change refuses it; the file saved before stays as it was.
TEST_F(HCFrameTest, APremiseWithoutANameOrOfAnotherPremisesNameIsRefusedAtRunAndSave)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    auto *p1 = AddPremise(*f, QStringLiteral("Кв. 1"));
    p1->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
    // The second premise has rows but no name.
    auto *p2 = AddPremise(*f, QString());
    p2->Post(Row(QDate(2021, 2, 10), Money::fromRoubles(200)));
    ASSERT_TRUE(f->SelectDataTab(0));
    const QString unnamed =
        QStringLiteral("У помещения № 2 (по порядку вкладок) не указано наименование. Укажите его в "
                       "поле «Наименование помещения»: документ называет помещение по нему.");
    const QString twice = QStringLiteral("Блок расчета \"Кв. 1\" уже существует.");
    FSaveAnswer = FDir.filePath(QStringLiteral("расчет.tvx"));
    // Checks one refusal on both commands: Run stops before any request and leaves an empty
    // document, and Save shows the same text as a warning and leaves the calculation unsaved.
    const auto refused = [&](const QString &why) {
        FMessages.clear();
        RunAndWait(*f);
        ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FMessages[0].text, why);
        EXPECT_TRUE(FServer.Bodies().empty());
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
        FMessages.clear();
        EXPECT_FALSE(f->SaveCalc());
        ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FMessages[0].caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(FMessages[0].text, why);
        EXPECT_TRUE(FStates[cptSave]); // still unsaved
    };
    {
        SCOPED_TRACE("without a name");
        refused(unnamed);
        // No save dialog was asked for, and no file was written.
        EXPECT_TRUE(FDialogRequests.empty());
        EXPECT_FALSE(QFile::exists(FSaveAnswer));
    }
    {
        SCOPED_TRACE("of the other's name");
        p2->ed_object->setText(QStringLiteral("Кв. 1"));
        refused(twice);
        EXPECT_TRUE(FDialogRequests.empty());
    }

    // named apart, it is saved; named alike again, Save keeps the file as it was
    p2->ed_object->setText(QStringLiteral("Кв. 2"));
    // Named apart, the first Save asks for a file and writes FSaveAnswer.
    ASSERT_TRUE(f->SaveCalc());
    QFile file(FSaveAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    p2->ed_object->setText(QStringLiteral("Кв. 1"));
    {
        SCOPED_TRACE("of the other's name, in a saved calculation");
        refused(twice);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused save left the file exactly as it was.
    EXPECT_EQ(file.readAll(), saved);
}

// An import brings only what Save keeps: beyond a bound of the file it is refused at once,
// naming the bound, and nothing changes.
TEST_F(HCFrameTest, ImportsRefuseWhatSaveWouldNamingTheBoundAndChangeNothing)
{
    const QString n(QChar(0x00A0));
    auto f = NewFrame();
    auto *page = AddPremise(*f, QStringLiteral("Своя"));

    // a package of an address longer than a text of the file
    const QString path = FDir.filePath(QStringLiteral("адрес.tarv"));
    // The address has 10 001 characters, one over the bound; the refusal comes before the save
    // question and names the debtor, the premise, the field, the bound and the length.
    MakeZip(path, R"([{"name":"Иванов","debtor_account":"1","debtor_address":")" + std::string(10'001, 'a') +
                      R"(","debts":[{"debt_date":"2021-01-10","amount":1}]}])");
    FMessages.clear();
    f->ImportTARV(path);
    ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString(); // nothing asked before it
    EXPECT_EQ(FMessages[0].text, "Должник «Иванов»: Помещение «Иванов»: Значение «Адрес помещения» длиннее 10" + n +
                                     "000 знаков (его длина 10" + n + "001).");
    ASSERT_EQ(f->Pages().size(), 1);
    EXPECT_EQ(f->Pages()[0], page);

    // a statement appended to 9 000 accruals: 10 003 in the premise
    QList<TOperationRow> many;
    // 9000 accruals on different days from 1 January 1995, to which the statement adds 1003.
    for (int i = 0; i < 9'000; ++i)
        many << Row(QDate(1995, 1, 1).addDays(i), Money::fromRoubles(1));
    std::string debts;
    for (int i = 0; i < 1'003; ++i)
        debts += std::string(i ? "," : "") + R"({"start":"01.02.2021","amount":"1","part":"1/1"})";
    FStatementReply = QByteArray::fromStdString(R"({"status":"ok","data":{"debts":[)" + debts + R"(],"payments":[]}})");
    const QString beyond = "Выписка не импортирована. В помещении «Своя» допускается не больше 10" + n +
                           "000 начислений, а здесь их 10" + n + "003.";
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "page" : "all premises");
        ASSERT_TRUE(f->SelectDataTab(1));
        page->SetRows(many);
        ASSERT_TRUE(f->SelectDataTab(onPage ? 1 : 0));
        // No would join them: 9000 + 1003 = 10 003, over the 10 000 bound, so the question is
        // followed by the refusal and the rows stay. Yes replaces them and leaves 1003.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            FAnswerButton = answer;
            FMessages.clear();
            ASSERT_TRUE(onPage ? page->ParseDebtsFile(QStringLiteral("/tmp/a.xls"))
                               : f->ParseDebtsFile(QStringLiteral("/tmp/a.xls"), 0));
            Idle(*f);
            if (answer == QMessageBox::No) {
                ASSERT_EQ(FMessages.size(), 2u) << Texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(FMessages[1].caption, QStringLiteral("Импорт данных"));
                EXPECT_EQ(FMessages[1].text, beyond);
            } else {
                EXPECT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString(); // the question
            }
            ASSERT_TRUE(f->SelectDataTab(1));
            // «Нет» would join them: nothing changed; «Да» takes the statement alone
            EXPECT_EQ(page->Rows().size(), answer == QMessageBox::No ? 9'000 : 1'003);
            if (answer == QMessageBox::No) {
                EXPECT_TRUE(page->Rows() == many);
            }
            ASSERT_TRUE(f->SelectDataTab(onPage ? 1 : 0));
        }
    }
}

// What an import does not take is said: the premises whose package elements state other
// parameters (they are calculated with the first element's, as the figures sent show),
// and a statement's opening balance with its amount.
TEST_F(HCFrameTest, WhatAnImportDoesNotTakeIsSaid)
{
    const QString path = FDir.filePath(QStringLiteral("параметры.tarv"));
    // The two elements differ in type, custom rate, method and stop date.
    MakeZip(path, R"([
      {"name":"Иванов","debtor_account":"9","type":0,"rate":5,"custom_rate":16,"method":2,"stop":"2025-09-30",
       "debts":[{"debt_date":"2024-01-10","amount":100}]},
      {"name":"Иванов","debtor_account":"9","type":1,"rate":5,"custom_rate":21,"method":1,"stop":"2025-12-31",
       "debts":[{"debt_date":"2024-02-10","amount":200}]}])");
    auto f = NewFrame();
    FMessages.clear();
    f->ImportTARV(path);
    ASSERT_EQ(FMessages.size(), 1u) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FMessages[0].caption, QStringLiteral("Уведомление"));
    // The notice names the premise whose element stated other parameters; OtherParamsNotice builds
    // the expected text.
    EXPECT_EQ(FMessages[0].text, OtherParamsNotice({QStringLiteral("Иванов (2)")}));
    ASSERT_TRUE(f->SelectDataTab(0));
    FMessages.clear();
    RunAndWait(*f);
    ASSERT_TRUE(FMessages.empty()) << Texts().join(QLatin1Char('|')).toStdString();
    const std::vector<std::string> bodies = FServer.Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    // Both requests carry the first element's parameters, the stop date turned from ISO form into
    // dd.MM.yyyy.
    for (const std::string &body : bodies) {
        const nlohmann::json j = nlohmann::json::parse(body);
        EXPECT_EQ(j.at("type"), 0) << body;
        EXPECT_EQ(j.at("method"), 2) << body;
        EXPECT_EQ(j.at("custom_rate"), 16) << body;
        EXPECT_EQ(j.at("stop"), "30.09.2025") << body;
    }

    FStatementReply = R"({"status":"ok","data":{"startBalance":"1 850,40",
                          "debts":[{"start":"01.02.2021","amount":"100","part":"1/2"}],"payments":[]}})";
    const QString balance = QStringLiteral("Начальный баланс выписки (1\u00a0850,40) не импортирован: в таблицу вошли "
                                           "только начисления и платежи.");
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "page" : "all premises");
        ASSERT_TRUE(f->SelectDataTab(onPage ? 1 : 0));
        // Yes replaces the premise's row; the balance notice follows the question as the second
        // message, and one row remains.
        FAnswerButton = QMessageBox::Yes;
        FMessages.clear();
        ASSERT_TRUE(onPage ? f->Pages()[0]->ParseDebtsFile(QStringLiteral("/tmp/a.xls"))
                           : f->ParseDebtsFile(QStringLiteral("/tmp/a.xls"), 0));
        Idle(*f);
        ASSERT_EQ(FMessages.size(), 2u) << Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FMessages[1].caption, QStringLiteral("Уведомление"));
        EXPECT_EQ(FMessages[1].text, balance);
        ASSERT_TRUE(f->SelectDataTab(1));
        EXPECT_EQ(f->Pages()[0]->Rows().size(), 1);
    }
}

// A file whose premises have no key (the file's schema lets the key be NULL) opens and is
// saved again: each premise has a key of its own.
TEST_F(HCFrameTest, AFileWhosePremisesHaveNoKeyOpensAndIsSavedBack)
{
    auto f = NewFrame();
    f->pcCalcMode->setCurrentIndex(1);
    AddPremise(*f, QStringLiteral("Кв. 1"))->Post(Row(QDate(2021, 1, 10), Money::fromRoubles(100)));
    AddPremise(*f, QStringLiteral("Кв. 2"))->Post(Row(QDate(2021, 2, 10), Money::fromRoubles(200)));
    FSaveAnswer = FDir.filePath(QStringLiteral("без ключей.tvx"));
    ASSERT_TRUE(f->SaveAsCalc());
    {
        SQLite::Database db(FSaveAnswer.toStdString(), SQLite::OPEN_READWRITE);
        // Every premise key in the file is set to NULL.
        db.exec("UPDATE CALC_OBJECT SET GUID = NULL");
    }
    auto g = NewFrame();
    FMessages.clear();
    ASSERT_TRUE(g->LoadFromFile(FSaveAnswer)) << Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(g->Pages().size(), 2);
    // Loading gives each premise a key of its own.
    EXPECT_NE(g->Pages()[0]->GUID(), g->Pages()[1]->GUID());
    FSaveAnswer = FDir.filePath(QStringLiteral("снова.tvx"));
    ASSERT_TRUE(g->SaveAsCalc()) << Texts().join(QLatin1Char('|')).toStdString();
    auto h = NewFrame();
    ASSERT_TRUE(h->LoadFromFile(FSaveAnswer)) << Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(h->Pages().size(), 2);
    EXPECT_EQ(h->Pages()[0]->ObjectName(), QStringLiteral("Кв. 1"));
    EXPECT_EQ(h->Pages()[1]->ObjectName(), QStringLiteral("Кв. 2"));
    // The keys made at loading are written by the next save and read back unchanged.
    EXPECT_EQ(h->Pages()[0]->GUID(), g->Pages()[0]->GUID());
}
