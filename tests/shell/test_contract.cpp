/*
 * Checks the contract the shell offers to calculation frames: the fixed numbering of
 * TCalcProcType, the TCalcActions holder with one optional handler per operation, the IIFrame
 * interface reached through qobject_cast, and the GUID and file-version helpers. MessageCapture
 * swaps in a message sink for its lifetime, so warnings become records in a vector instead of
 * dialogs. kRunners holds member-function pointers for each operation, and the tests call them
 * through .* so that one loop covers all nine operations. The tests share no state except the
 * message sink, which each capture empties again on destruction.
 */
#include "shell/APPCommon.h"
#include "shell/APPHelpers.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// One recorded message box: the icon, caption and text handed to the sink. The buttons argument is
// dropped.
struct Captured
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// Collects the boxes instead of showing them.
class MessageCapture
{
public:
    // The lambda captures this, so the capture must outlive every box shown while it is installed.
    // Each call appends a record and answers Ok, as if the user had pressed it.
    MessageCapture()
    {
        tv::SetMessageSink(
            [this](QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                boxes.push_back({icon, caption, text});
                return int(QMessageBox::Ok);
            });
    }
    // Installs an empty sink, so no later box is routed to a destroyed capture.
    ~MessageCapture() { tv::SetMessageSink({}); }
    std::vector<Captured> boxes;
};

// Ties one operation to its runner, its exists check and its assign method, given as
// member-function pointers. It also holds the exact warning text expected when no handler is set.
struct RunnerCase
{
    TCalcProcType op;
    void (TCalcActions::*runner)();
    bool (TCalcActions::*exists)() const;
    void (TCalcActions::*assign)(TCalcActionProc);
    const char *text;
};

// The entries run in operation order from 1 to 9. The check on the other operations skips entries
// by op, so every op here must be distinct.
const RunnerCase kRunners[] = {
    {cptRun, &TCalcActions::Run, &TCalcActions::RunExists, &TCalcActions::AssignRunAction,
     "Функция расчета не найдена."},
    {cptPrint, &TCalcActions::Print, &TCalcActions::PrintExists, &TCalcActions::AssignPrintAction,
     "Функция печати не найдена."},
    {cptExportWord, &TCalcActions::ExportWord, &TCalcActions::ExportWordExists, &TCalcActions::AssignExportWordAction,
     "Функция экспорта в MS Word не найдена."},
    {cptPreview, &TCalcActions::Preview, &TCalcActions::PreviewExists, &TCalcActions::AssignPreviewAction,
     "Функция предварительного просмотра не найдена."},
    {cptCopyAsText, &TCalcActions::CopyAsText, &TCalcActions::CopyAsTextExists, &TCalcActions::AssignCopyAsTextAction,
     "Функция копирования текста без форматирования не найдена."},
    {cptCopyAsRtf, &TCalcActions::CopyAsRtf, &TCalcActions::CopyAsRtfExists, &TCalcActions::AssignCopyAsRtfAction,
     "Функция копирования текста с сохранением форматирования не найдена."},
    {cptSave, &TCalcActions::Save, &TCalcActions::SaveExists, &TCalcActions::AssignSaveAction,
     "Функция \"Сохранить\" не найдена."},
    {cptSaveAs, &TCalcActions::SaveAs, &TCalcActions::SaveAsExists, &TCalcActions::AssignSaveAsAction,
     "Функция \"Сохранить Как ...\" не найдена."},
    {cptOpen, &TCalcActions::Open, &TCalcActions::OpenExists, &TCalcActions::AssignOpenAction,
     "Функция \"Открыть\" не найдена."},
};

} // namespace

// Pins both the numeric values and the one-byte size of TCalcProcType. Renumbering or widening the
// enumeration fails here.
TEST(ContractTest, OperationNumbersAreFixed)
{
    EXPECT_EQ(int(cptRun), 1);
    EXPECT_EQ(int(cptPrint), 2);
    EXPECT_EQ(int(cptExportWord), 3);
    EXPECT_EQ(int(cptPreview), 4);
    EXPECT_EQ(int(cptCopyAsText), 5);
    EXPECT_EQ(int(cptCopyAsRtf), 6);
    EXPECT_EQ(int(cptSave), 7);
    EXPECT_EQ(int(cptSaveAs), 8);
    EXPECT_EQ(int(cptOpen), 9);
    EXPECT_EQ(sizeof(TCalcProcType), 1u);
}

// A single holder serves all nine cases and nothing is ever assigned to it. Each runner must
// therefore add one warning box with the common caption and its own text.
TEST(ContractTest, EmptyHolderWarnsForEveryRunner)
{
    MessageCapture capture;
    TCalcActions actions;
    for (const RunnerCase &c : kRunners) {
        SCOPED_TRACE(int(c.op));
        EXPECT_FALSE((actions.*c.exists)());
        EXPECT_FALSE(actions.Exists(c.op));
        // Counting from the previous size checks that each runner adds exactly one box, whatever
        // earlier iterations left behind.
        const size_t before = capture.boxes.size();
        (actions.*c.runner)();
        ASSERT_EQ(capture.boxes.size(), before + 1);
        EXPECT_EQ(capture.boxes.back().caption, QStringLiteral("Уведомление"));
        EXPECT_EQ(capture.boxes.back().text, QString::fromUtf8(c.text));
        EXPECT_EQ(capture.boxes.back().icon, QMessageBox::Warning);
    }
}

// A fresh holder is made per case, so a handler assigned in one iteration cannot show up in the
// next.
TEST(ContractTest, AssignedHandlerRunsWithoutWarningAndOnlyItsOwn)
{
    MessageCapture capture;
    for (const RunnerCase &c : kRunners) {
        SCOPED_TRACE(int(c.op));
        TCalcActions actions;
        int calls = 0;
        (actions.*c.assign)([&calls] { ++calls; });
        EXPECT_TRUE((actions.*c.exists)());
        (actions.*c.runner)();
        EXPECT_EQ(calls, 1);
        // Any box at all fails this check, from this case or an earlier one, because a runner with
        // a handler must not warn.
        EXPECT_TRUE(capture.boxes.empty());
        // Every other operation is still without a handler.
        for (const RunnerCase &other : kRunners) {
            if (other.op != c.op) {
                EXPECT_FALSE((actions.*other.exists)()) << int(other.op);
            }
        }
    }
}

// Assigning a default-constructed TCalcActionProc must erase the stored handler, so Run falls back
// to the warning path.
TEST(ContractTest, AssigningEmptyHandlerClearsIt)
{
    MessageCapture capture;
    TCalcActions actions;
    actions.AssignRunAction([] {});
    ASSERT_TRUE(actions.RunExists());
    actions.AssignRunAction(TCalcActionProc());
    EXPECT_FALSE(actions.RunExists());
    actions.Run();
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, QStringLiteral("Функция расчета не найдена."));
}

// Save must survive its handler replacing itself during the call. The first Save runs the outer
// lambda once, which installs the inner one. The second Save runs only the inner one, so first ==
// 1 and second == 1.
TEST(ContractTest, HandlerMayReplaceItselfWhileRunning)
{
    TCalcActions actions;
    int first = 0, second = 0;
    actions.AssignSaveAction([&] {
        ++first;
        actions.AssignSaveAction([&] { ++second; });
    });
    actions.Save();
    actions.Save();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

namespace {
// A minimal frame as the main window sees it.
class FakeFrame : public QWidget, public IIFrame
{
    Q_OBJECT
    Q_INTERFACES(tv::IIFrame)
public:
    TCalcActions *GetCalcActions() override { return &FCalcActions; }
    QString GetCalcTitle() override { return QStringLiteral("Расчет"); }
    void SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify p) override { FNotify = std::move(p); }
    // FStates holds only cptRun, so this frame answers only for that operation.
    bool GetCalcActionEnabled(TCalcProcType op) override { return FStates.at(op); }
    TCalcActions FCalcActions;
    TCalcActionEnabledPropNotify FNotify;
    TCalcActionsStates FStates{{cptRun, true}};
};
} // namespace

// qobject_cast to an interface works only for classes that declare it with Q_INTERFACES; the moc
// file included at the end supplies that code. The plain QWidget at the end must give nullptr.
TEST(ContractTest, FrameIsReachedThroughItsInterface)
{
    FakeFrame frame;
    QWidget *asWidget = &frame;
    IIFrame *f = qobject_cast<IIFrame *>(asWidget);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("Расчет"));
    EXPECT_TRUE(f->GetCalcActionEnabled(cptRun));
    std::vector<std::pair<TCalcProcType, bool>> calls;
    f->SetCalcActionEnabledPropNotify([&](TCalcProcType op, bool on) { calls.emplace_back(op, on); });
    // The frame reports a state change by calling the notifier it was given. Exactly one (op,
    // flag) pair must reach the lambda.
    frame.FNotify(cptSave, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, cptSave);
    EXPECT_TRUE(calls[0].second);

    QWidget plain;
    EXPECT_EQ(qobject_cast<IIFrame *>(&plain), nullptr);
}

// Index and kind number are the same: entry k of CalcTypeGUIDs must be found back as kind k for k
// from 1 to 6. A result of 0 means no entry matched.
TEST(ContractTest, CalcTypeGuidsFindTheirKind)
{
    EXPECT_STREQ(tv::CalcTypeGUIDs[1], "{0D545592-9B23-4344-9593-2A4AC6C1A1C6}");
    EXPECT_STREQ(tv::CalcTypeGUIDs[6], "{48F782DC-9FB2-4395-BBCB-1DE91A49475C}");
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(tv::CalcTypeByGUID(QString::fromLatin1(tv::CalcTypeGUIDs[kind])), kind);
    // Exact equality only: case, braces and blanks matter.
    EXPECT_EQ(tv::CalcTypeByGUID(QStringLiteral("{0d545592-9b23-4344-9593-2a4ac6c1a1c6}")), 0);
    EXPECT_EQ(tv::CalcTypeByGUID(QStringLiteral("0D545592-9B23-4344-9593-2A4AC6C1A1C6")), 0);
    EXPECT_EQ(tv::CalcTypeByGUID(QStringLiteral("{0D545592-9B23-4344-9593-2A4AC6C1A1C6} ")), 0);
    EXPECT_EQ(tv::CalcTypeByGUID(QString()), 0);
}

// The expected form has 38 characters: 32 upper-case hex digits, four hyphens and two braces (32 +
// 4 + 2 = 38). Two calls in a row must also differ.
TEST(ContractTest, NewGuidStringIsBracedUpperCaseAndFresh)
{
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = tv::NewGUIDString();
    const QString b = tv::NewGUIDString();
    EXPECT_EQ(a.size(), 38);
    EXPECT_EQ(b.size(), 38);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST(ContractTest, FileVersionOfTheProgramAndOfOtherFiles)
{
    // The test program stands for the running program file here.
    int major = -1, minor = -1, release = -1, build = -1;
    // /proc/self/exe resolves to this test binary, so the four numbers checked are those the test
    // program itself carries. GetAppVersion reports major.minor of the same data.
    tv::GetFileVersion(QStringLiteral("/proc/self/exe"), major, minor, release, build);
    EXPECT_EQ(major, 9);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(release, 0);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(tv::GetAppVersion(), QStringLiteral("9.2"));

    // A file without version data must throw EAppError with the path in its message. Reaching FAIL
    // means nothing was thrown.
    try {
        tv::GetFileVersion(QStringLiteral("/etc/hostname"), major, minor, release, build);
        FAIL() << "no error for a file without a version";
    } catch (const EAppError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't get file version information for /etc/hostname"));
    }
}

#include "test_contract.moc"
