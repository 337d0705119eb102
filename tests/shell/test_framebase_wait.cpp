// A Run that waits for work: the wait bar inside the frame, inputs and commands off while
// it shows, «Отмена», the generation of the inputs that keeps a stale document from ever
// being marked ready, and the document commands of a calculation without a document.

#include "test_framebase_frames.h"

#include "services/APPConfig.h"
#include "services/APPTemplates.h"
#include "shell/APPHelpers.h"
#include "shell/BackgroundTask.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "../common/WaitUntil.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <optional>
#include <vector>

using namespace tv;
using tvtest::TTestCalcFrame;

namespace {

const QList<TCalcProcType> kDocumentCommands = {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf};

using tvtest::WaitUntil;

// Sets the test template's variables.
std::function<void(tv::richtext::TRtfReport &)> Fill(const QString &payer, int sum)
{
    return [payer, sum](tv::richtext::TRtfReport &r) {
        r.setVariable(QStringLiteral("Payer"), payer);
        r.setVariable(QStringLiteral("Sum"), sum);
    };
}

// The test frame with a Run that waits for a background answer, as the look-up frames do:
// the inputs are read once, the work gets copies, the answer builds the document.
class TWaitingFrame : public TTestCalcFrame
{
public:
    explicit TWaitingFrame(std::shared_future<void> gate) : FGate(std::move(gate))
    {
        connect(edName, &QLineEdit::textChanged, this, [this] { InputsChanged(); });
    }

    void RunCalc() override
    {
        const QString payer = edName->text();
        const quint64 generation = InputsGeneration();
        const std::shared_future<void> gate = FGate;
        auto cancel = tv::RunInBackground<int>(
            this,
            [gate] {
                gate.wait();
                return 42;
            },
            [this, payer, generation](int sum) {
                EndRunWait();
                ++answers;
                built = BuildDocument(tvtest::kTestTemplate, Fill(payer, sum), generation);
            },
            [this](const QString &) { EndRunWait(); });
        BeginRunWait(QStringLiteral("Поиск судов по адресам…"), [this, cancel] {
            cancel->store(true);
            ++cancels;
        });
    }

    int answers = 0;
    int cancels = 0;
    std::optional<bool> built;

private:
    std::shared_future<void> FGate;
};

class FrameBaseWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tv::InitAppConfig();
        ASSERT_FALSE(tv::AppDataPath.isEmpty());
        const QString tpl = tv::TemplatePath(tvtest::kTestTemplate);
        QDir().mkpath(QFileInfo(tpl).absolutePath());
        QFile f(tpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tvtest::TestTemplateRtf());
        f.close();
        tv::SetMessageSink(
            [this](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
                shown << text;
                return int(QMessageBox::Ok);
            });
        TCalcFrameBase::SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &) {
            ++dialogs;
            return QString();
        });
        TCalcFrameBase::SetPreviewRunner([this](QTextDocument *, bool, QWidget *) { ++previews; });
    }

    void TearDown() override
    {
        Release();
        EXPECT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }));
        QCoreApplication::processEvents();
        TCalcFrameBase::SetFileDialogRunner({});
        TCalcFrameBase::SetPreviewRunner({});
        tv::SetMessageSink({});
        tv::DoneAppConfig();
    }

    std::unique_ptr<TWaitingFrame> Frame()
    {
        auto f = std::make_unique<TWaitingFrame>(FGate);
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { reports[op] = on; });
        return f;
    }

    // The background work answers.
    void Release()
    {
        if (!FReleased) {
            FReleased = true;
            FPromise.set_value();
        }
    }

    std::map<TCalcProcType, bool> States(TCalcFrameBase &f)
    {
        std::map<TCalcProcType, bool> states;
        for (TCalcProcType op : AllCalcProcTypes)
            states[op] = f.GetCalcActionEnabled(op);
        return states;
    }

    QStringList shown;
    int dialogs = 0;
    int previews = 0;
    std::map<TCalcProcType, bool> reports;

private:
    std::promise<void> FPromise;
    std::shared_future<void> FGate = FPromise.get_future().share();
    bool FReleased = false;
};

} // namespace

// Run returns at once; the answer arrives later in the window's own loop.
TEST_F(FrameBaseWaitTest, RunReturnsWhileItWaitsAndTheAnswerBuildsTheDocumentFromTheInputsItRead)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Иванов"));
    f->GetCalcActions()->Run();
    EXPECT_TRUE(f->RunWaiting());
    EXPECT_EQ(f->answers, 0);
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    Release();
    ASSERT_TRUE(WaitUntil([&] { return f->answers == 1; }));
    EXPECT_FALSE(f->RunWaiting());
    EXPECT_EQ(f->built, std::optional<bool>(true));
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Payer: Иванов, sum: 42."));
    EXPECT_FALSE(f->DocumentOutOfDate());
    for (TCalcProcType op : kDocumentCommands) {
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);
        EXPECT_TRUE(reports[op]) << int(op);
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// An answer of another look-up that sets an input while Run waits, or a load: the Run's
// document would be built from inputs no longer on screen, so it is never shown as current.
TEST_F(FrameBaseWaitTest, AChangeDuringTheWaitNeverLeavesAStaleDocumentMarkedReady)
{
    struct TCase
    {
        const char *name;
        std::function<void(TWaitingFrame &)> change;
    };
    const std::vector<TCase> cases = {
        {"an input set by code", [](TWaitingFrame &f) { f.edName->setText(QStringLiteral("Петров")); }},
        {"the frame's own InputsChanged", [](TWaitingFrame &f) { f.InputsChanged(); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Frame();
        // A document of an earlier Run is shown.
        f->edName->setText(QStringLiteral("Иванов"));
        f->DocumentView()->loadRtf(QByteArray("{\\rtf1\\ansi Old document\\par}"));
        f->DocumentReady();
        const quint64 before = f->InputsGeneration();
        f->GetCalcActions()->Run();
        c.change(*f);
        EXPECT_GT(f->InputsGeneration(), before);
        EXPECT_TRUE(f->RunWaiting());
        // Commands stay off while the wait lasts, whatever the change asked for.
        for (TCalcProcType op : AllCalcProcTypes)
            EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
        const int answers = f->answers;
        if (answers == 0)
            Release();
        f->GetCalcActions()->Run(); // nothing: Run is off while waiting
        ASSERT_TRUE(WaitUntil([&] { return f->answers == answers + 1; }));
        EXPECT_EQ(f->built, std::optional<bool>(false));
        EXPECT_TRUE(f->DocumentOutOfDate());
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument()) << f->DocumentView()->toPlainText().toStdString();
        EXPECT_EQ(f->DocumentView()->placeholderText(), QString::fromUtf8(kDocumentOutOfDateText));
        for (TCalcProcType op : kDocumentCommands) {
            EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
            EXPECT_FALSE(reports[op]) << int(op);
        }
        // The change is unsaved work: Save comes back on.
        EXPECT_TRUE(f->GetCalcActionEnabled(cptSave));
        EXPECT_TRUE(f->IsModified());
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();

        // A fresh Run builds from what the screen shows.
        f->GetCalcActions()->Run();
        ASSERT_TRUE(WaitUntil([&] { return f->answers == answers + 2; }));
        EXPECT_EQ(f->built, std::optional<bool>(true));
        EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(),
                  QStringLiteral("Payer: %1, sum: 42.").arg(f->edName->text()));
        EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
    }
}

// A document built from inputs read before a load is never shown for the loaded file.
TEST_F(FrameBaseWaitTest, ALoadMakesTheDocumentOfInputsReadBeforeItOutOfDate)
{
    auto f = Frame();
    const quint64 g0 = f->InputsGeneration();
    f->edName->setText(QStringLiteral("Иванов"));
    const QString path = tv::AppDataPath + QStringLiteral("загружен.tvx");
    f->SetFilePath(path);
    ASSERT_TRUE(f->SaveToFile());
    const quint64 g1 = f->InputsGeneration();
    EXPECT_GT(g1, g0);
    // A load counts as a change of every input.
    ASSERT_TRUE(f->LoadFromFile(path));
    EXPECT_GT(f->InputsGeneration(), g1);
    const quint64 g2 = f->InputsGeneration();
    EXPECT_FALSE(f->BuildDocument(tvtest::kTestTemplate, {}, g1));
    EXPECT_TRUE(f->DocumentOutOfDate());
    EXPECT_EQ(f->DocumentView()->placeholderText(), QString::fromUtf8(kDocumentOutOfDateText));
    EXPECT_TRUE(f->BuildDocument(tvtest::kTestTemplate, Fill(QStringLiteral("x"), 1), g2));
    EXPECT_FALSE(f->DocumentOutOfDate());
}

// While Run waits the inputs are the Run's: a load that comes anyway (the frame's Open is
// off, but a load may come another way) is refused and changes nothing, so the Run's
// answer builds the document of what the screen shows.
TEST_F(FrameBaseWaitTest, ALoadDuringTheWaitIsRefusedAndChangesNothing)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Петров"));
    const QString path = tv::AppDataPath + QStringLiteral("другой.tvx");
    f->SetFilePath(path);
    ASSERT_TRUE(f->SaveToFile());
    f->edName->setText(QStringLiteral("Иванов"));
    f->SetFilePath(QString());
    const quint64 generation = f->InputsGeneration();

    f->GetCalcActions()->Run();
    ASSERT_TRUE(f->RunWaiting());
    EXPECT_FALSE(f->LoadFromFile(path));
    EXPECT_EQ(f->edName->text(), QStringLiteral("Иванов"));
    EXPECT_EQ(f->FilePath(), QString());
    EXPECT_EQ(f->InputsGeneration(), generation);
    EXPECT_TRUE(f->RunWaiting());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();

    Release();
    ASSERT_TRUE(WaitUntil([&] { return f->answers == 1; }));
    EXPECT_EQ(f->built, std::optional<bool>(true));
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Payer: Иванов, sum: 42."));
}

// Escape does what «Отмена» does while the wait shows, wherever the focus is in the
// window; before and after the wait it cancels nothing.
TEST_F(FrameBaseWaitTest, EscapeCancelsAWaitingRunAsCancelDoes)
{
    auto f = Frame();
    f->resize(600, 400);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTest::keyClick(f->edName, Qt::Key_Escape);
    EXPECT_EQ(f->cancels, 0);

    for (QWidget *focus : {static_cast<QWidget *>(f->btnRunWaitCancel), static_cast<QWidget *>(f.get())}) {
        f->GetCalcActions()->Run();
        ASSERT_TRUE(f->RunWaiting());
        focus->setFocus(Qt::OtherFocusReason);
        const int cancels = f->cancels;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.get(), Qt::Key_Escape);
        EXPECT_EQ(f->cancels, cancels + 1);
        EXPECT_FALSE(f->RunWaiting());
        EXPECT_FALSE(f->pnlRunWait->isVisible());
        EXPECT_TRUE(f->ClientArea()->isEnabled());
    }
    // The answer comes after all: dropped.
    Release();
    ASSERT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f->answers, 0);
}

TEST_F(FrameBaseWaitTest, TheWaitBarShowsTheTextAndTurnsInputsAndEveryCommandOffUntilItEnds)
{
    auto f = Frame();
    f->resize(900, 600);
    f->show();
    f->edName->setText(QStringLiteral("Иванов"));
    f->SetCalcActionEnabled(cptSave, false);
    f->SetCalcActionEnabled(cptOpen, false);
    const auto before = States(*f);
    EXPECT_FALSE(f->pnlRunWait->isVisible());

    f->GetCalcActions()->Run();
    ASSERT_TRUE(f->RunWaiting());
    EXPECT_TRUE(f->pnlRunWait->isVisible());
    EXPECT_EQ(f->lblRunWait->text(), QStringLiteral("Поиск судов по адресам…"));
    EXPECT_EQ(f->btnRunWaitCancel->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(f->btnRunWaitCancel->isEnabled());
    EXPECT_FALSE(f->ClientArea()->isEnabled());
    EXPECT_FALSE(f->edName->isEnabled());
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
        EXPECT_FALSE(reports[op]) << int(op);
    }
    // The commands called anyway (a key, a test) do nothing.
    f->GetCalcActions()->SaveAs();
    f->GetCalcActions()->Open();
    f->GetCalcActions()->Print();
    f->GetCalcActions()->ExportWord();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    // The text of the bar is whole, not clipped.
    QApplication::processEvents();
    const QFontMetrics fm(f->lblRunWait->font());
    EXPECT_GE(f->lblRunWait->width(), fm.horizontalAdvance(f->lblRunWait->text()));
    EXPECT_GE(f->lblRunWait->height(), fm.height());
    EXPECT_GE(f->pnlRunWait->height(), f->lblRunWait->geometry().bottom());
    // A long text in a narrow frame wraps and keeps all its lines.
    f->resize(420, 600);
    f->BeginRunWait(QStringLiteral("Получение ключевой ставки ЦБ РФ… Синхронизация данных для расчетов помещений"), {});
    QApplication::processEvents();
    EXPECT_GE(f->lblRunWait->height(), f->lblRunWait->heightForWidth(f->lblRunWait->width()));
    EXPECT_GT(f->lblRunWait->height(), 2 * fm.height());
    EXPECT_LE(f->pnlRunWait->geometry().right(), f->rect().right());
    EXPECT_GE(f->pnlRunWait->height(), f->lblRunWait->geometry().bottom());
    EXPECT_TRUE(f->RunWaiting());

    Release();
    ASSERT_TRUE(WaitUntil([&] { return f->answers == 1; }));
    EXPECT_FALSE(f->pnlRunWait->isVisible());
    EXPECT_TRUE(f->ClientArea()->isEnabled());
    EXPECT_TRUE(f->edName->isEnabled());
    // As they were, with the document commands now on for the new document.
    for (TCalcProcType op : {cptRun, cptSave, cptSaveAs, cptOpen}) {
        EXPECT_EQ(f->GetCalcActionEnabled(op), before.at(op)) << int(op);
        EXPECT_EQ(reports[op], before.at(op)) << int(op);
    }
    for (TCalcProcType op : kDocumentCommands)
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);
}

TEST_F(FrameBaseWaitTest, CancelCallsTheCancelThenRestoresInputsAndCommandsAndDropsTheAnswer)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Иванов"));
    f->DocumentView()->loadRtf(QByteArray("{\\rtf1\\ansi Old document\\par}"));
    f->DocumentReady();
    f->SetCalcActionEnabled(cptSave, false);
    const auto before = States(*f);
    const quint64 generation = f->InputsGeneration();

    f->GetCalcActions()->Run();
    ASSERT_TRUE(f->RunWaiting());
    QTest::mouseClick(f->btnRunWaitCancel, Qt::LeftButton);
    EXPECT_EQ(f->cancels, 1);
    EXPECT_FALSE(f->RunWaiting());
    EXPECT_FALSE(f->pnlRunWait->isVisible());
    EXPECT_TRUE(f->ClientArea()->isEnabled());
    EXPECT_EQ(States(*f), before);
    for (const auto &[op, on] : before)
        EXPECT_EQ(reports[op], on) << int(op);

    // The answer comes after all: it is dropped, nothing changes.
    Release();
    ASSERT_TRUE(WaitUntil([] { return BackgroundWorksRunning() == 0; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f->answers, 0);
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Old document"));
    EXPECT_FALSE(f->DocumentOutOfDate());
    EXPECT_FALSE(f->IsModified());
    EXPECT_EQ(f->InputsGeneration(), generation);
    EXPECT_EQ(States(*f), before);
}

TEST_F(FrameBaseWaitTest, InputsDisabledBeforeTheWaitStayDisabledAfterIt)
{
    auto f = Frame();
    f->ClientArea()->setEnabled(false);
    f->BeginRunWait(QStringLiteral("Ждем…"), {});
    f->EndRunWait();
    EXPECT_FALSE(f->ClientArea()->isEnabled());
    f->ClientArea()->setEnabled(true);
    f->BeginRunWait(QStringLiteral("Ждем…"), {});
    f->EndRunWait();
    f->EndRunWait(); // a second end changes nothing
    EXPECT_TRUE(f->ClientArea()->isEnabled());
}

TEST_F(FrameBaseWaitTest, ClosingTheCalculationEndsItsWaitingRun)
{
    auto f = Frame();
    f->GetCalcActions()->Run();
    ASSERT_TRUE(f->RunWaiting());
    f->CalcClosing();
    EXPECT_EQ(f->cancels, 1);
    EXPECT_FALSE(f->RunWaiting());
    // Asking about unsaved changes first ends the wait too.
    f->GetCalcActions()->Run();
    f->edAddress->setText(QStringLiteral("Тверь"));
    ASSERT_TRUE(f->IsModified());
    tv::SetMessageSink([](QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons) {
        return int(QMessageBox::No);
    });
    EXPECT_TRUE(f->ConfirmClose());
    EXPECT_EQ(f->cancels, 2);
    EXPECT_FALSE(f->RunWaiting());
}

// A new calculation has no document: its document commands start off, and called anyway
// they say so instead of printing, exporting or copying an empty page.
TEST_F(FrameBaseWaitTest, DocumentCommandsNeedADocument)
{
    auto f = Frame();
    for (TCalcProcType op : kDocumentCommands)
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
    for (TCalcProcType op : {cptRun, cptSave, cptSaveAs, cptOpen})
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);

    struct TCase
    {
        const char *name;
        QString placeholder; // what the empty view says
        QString message;
    };
    const std::vector<TCase> cases = {
        {"new calculation", QString(), QString::fromUtf8(kNoDocumentText)},
        {"out of date", QString::fromUtf8(kDocumentOutOfDateText), QString::fromUtf8(kDocumentOutOfDateText)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.placeholder.isEmpty()) {
            f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
            f->DocumentReady();
            f->InputsChanged();
        }
        EXPECT_EQ(f->DocumentView()->placeholderText(), c.placeholder);
        QApplication::clipboard()->setText(QStringLiteral("прежнее"));
        for (TCalcProcType op : kDocumentCommands) {
            SCOPED_TRACE(int(op));
            shown.clear();
            f->SetCalcActionEnabled(op, true); // a frame that turned it on by mistake
            f->GetCalcActions()->Execute(op);
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0], c.message);
            EXPECT_FALSE(f->GetCalcActionEnabled(op));
        }
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(previews, 0);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("прежнее"));
    }

    // With a document they work.
    shown.clear();
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    f->DocumentReady();
    f->GetCalcActions()->Preview();
    f->GetCalcActions()->ExportWord();
    f->GetCalcActions()->CopyAsText();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Payer:")));
    EXPECT_TRUE(shown.isEmpty());
}

// A file without a document takes away the commands of the document shown before.
TEST_F(FrameBaseWaitTest, LoadingAFileWithoutADocumentTurnsTheDocumentCommandsOff)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Иванов"));
    const QString path = tv::AppDataPath + QStringLiteral("без документа.tvx");
    f->SetFilePath(path);
    ASSERT_TRUE(f->SaveToFile()); // the view is empty: no document is stored
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    f->DocumentReady();
    ASSERT_TRUE(f->GetCalcActionEnabled(cptPrint));
    ASSERT_TRUE(f->LoadFromFile(path));
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    for (TCalcProcType op : kDocumentCommands)
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
}

// A late answer of inputs read before a file was loaded never replaces the file's document.
TEST_F(FrameBaseWaitTest, AStaleAnswerLeavesALoadedDocumentAsItIs)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Иванов"));
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    const QString path = tv::AppDataPath + QStringLiteral("с документом.tvx");
    f->SetFilePath(path);
    ASSERT_TRUE(f->SaveToFile());
    const quint64 before = f->InputsGeneration();
    ASSERT_TRUE(f->LoadFromFile(path));
    const QString stored = f->DocumentView()->toPlainText();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(f->BuildDocument(tvtest::kTestTemplate, Fill(QStringLiteral("устарело"), 1), before));
    EXPECT_EQ(f->DocumentView()->toPlainText(), stored);
    EXPECT_FALSE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
    EXPECT_FALSE(f->IsModified());
}
