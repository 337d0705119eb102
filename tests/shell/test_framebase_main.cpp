// The main window together with frames on the common base: the commands follow the
// frames' states, Save As / Open go through the window, files open in tabs of their kind,
// and the close button frees the tab.

#include "test_framebase_frames.h"

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "services/FrameRegistry.h"
#include "shell/APPACControls.h"
#include "shell/TNullDateEdit.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tv;

using tvtest::TTestCalcFrame;
using tvtest::TTestUploadFrame;

namespace {

// Fixture that builds a main window over a fresh temporary directory with two registered frame
// kinds, 3 and 5, and routes every message box and file dialog into its own fields. Tests script
// the dialogs through answers and answer, and read back what was shown through shown.
class FrameBaseMainTest : public ::testing::Test
{
protected:
    // The order matters. The configuration is initialised before the settings are written and
    // before the window is built, and both frame kinds are registered before any test asks the
    // window for a tab of kind 3 or 5.
    void SetUp() override
    {
        // A fatal failure here keeps Google Test from running the test body, so no test runs
        // without its directory.
        ASSERT_TRUE(dir.isValid());
        tv::InitAppConfig();
        // Offline at once: no probe leaves the machine.
        tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString());
        // Each message is recorded as "caption: text", which is why expectations read like
        // "Уведомление: …". The button the sink reports is whatever answer holds at that moment.
        tv::SetMessageSink(
            [this](QMessageBox::Icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                shown.push_back(caption + QStringLiteral(": ") + text);
                return answer;
            });
        // Answers are consumed front first, one per dialog. With none left the runner returns an
        // empty string, which the frames take as a cancelled dialog; the Yes row with an empty
        // saveTo relies on this.
        TCalcFrameBase::SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &) {
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        // Kind 3 has only a factory. Kind 5 also gets a loader, so that opening a file of kind 5
        // fills the new frame through LoadFromFile. The static_cast holds because that same
        // registration's factory makes a TTestCalcFrame.
        tv::RegisterFrameClass(3, QStringLiteral("TTestUploadFrame"),
                               [](QWidget *p) { return new TTestUploadFrame(p); });
        tv::RegisterFrameClass(
            5, QStringLiteral("TTestCalcFrame"), [](QWidget *p) { return new TTestCalcFrame(p); },
            [](QWidget *w, const QString &file) { return static_cast<TTestCalcFrame *>(w)->LoadFromFile(file); });

        // These files go under the program path handed to the window, so they must exist before
        // the window is constructed below.
        QDir(dir.path()).mkpath(QStringLiteral("prog/data"));
        Write(QStringLiteral("prog/data/erz.json"), R"([{"devId": 1, "shortForm": "ООО \"Дом\""}])");
        Write(QStringLiteral("prog/data/kn.json"), R"([{"objId": 10, "devId": 1}])");
        window = std::make_unique<TformMain>(nullptr, dir.path() + QStringLiteral("/prog/"));
    }

    // Teardown undoes SetUp in reverse. The window, and with it every frame, goes first, while the
    // kinds are still registered and the sinks still set. The configuration is released last.
    void TearDown() override
    {
        window.reset();
        tv::UnregisterFrameClass(3);
        tv::UnregisterFrameClass(5);
        TCalcFrameBase::SetFileDialogRunner({});
        tv::SetMessageSink({});
        tv::DoneAppConfig();
    }

    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on after
    // the recorded failure.
    void Write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(QDir(dir.path()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // dynamic_cast gives nullptr for the start page and for kind 3 pages, which is why callers
    // assert on the result before using it.
    TTestCalcFrame *CalcFrameOf(QWidget *page) { return dynamic_cast<TTestCalcFrame *>(TformMain::FrameOfTab(page)); }

    // Commands of operations 1 to 9 as the window shows them (small actions).
    std::vector<bool> Commands() const
    {
        // Index 0 holds operation 1. So {true,false,false,false,false,false,true,true,true} means
        // operations 1, 7, 8 and 9 are on.
        std::vector<bool> v;
        for (int op = 1; op <= 9; ++op)
            v.push_back(window->SmallAction(op)->isEnabled());
        return v;
    }

    // Declared before window, so the directory outlives the window even if TearDown never ran.
    QTemporaryDir dir;
    std::unique_ptr<TformMain> window;
    std::vector<QString> shown;
    std::vector<QString> answers;
    // Ok unless a test picks another button; tests that change it set it back before the next
    // message.
    int answer = QMessageBox::Ok;
};

} // namespace

TEST_F(FrameBaseMainTest, TheUploadTestFrameOffersNoCommand)
{
    QWidget *page = window->AddCalcTab(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->pgcCalcs->tabText(window->pgcCalcs->indexOf(page)), QStringLiteral("Тест загрузки"));
    // All nine small actions are off for a kind 3 frame.
    EXPECT_EQ(Commands(), std::vector<bool>(9, false));
    // Its runners only warn.
    window->RunActiveCalc();
    ASSERT_EQ(shown.size(), 1u);
    // Exactly one message is recorded, and it comes from the frame's runner rather than from the
    // window.
    EXPECT_EQ(shown[0], QStringLiteral("Уведомление: Функция расчета не найдена."));
}

TEST_F(FrameBaseMainTest, CommandsFollowTheFramesStates)
{
    QWidget *page = window->AddCalcTab(5);
    TTestCalcFrame *f = CalcFrameOf(page);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(window->pgcCalcs->tabText(window->pgcCalcs->indexOf(page)), QStringLiteral("Тестовый расчет"));
    // Every command but those of the document, which a new calculation lacks.
    EXPECT_EQ(Commands(), (std::vector<bool>{true, false, false, false, false, false, true, true, true}));
    // Print needs a document, and a new calculation has none.
    EXPECT_FALSE(window->BigAction(cptPrint)->isEnabled());

    // Save As through the window: the file is written and Save goes off.
    const QString path = tv::AppDataPath + QStringLiteral("Расчеты/через окно.tvx");
    f->edName->setText(QStringLiteral("О'Брайен"));
    // The single answer is consumed by the Save As dialog, binding the frame to this path.
    answers = {path};
    window->SaveAsActiveCalc();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(window->actSmall_Save->isEnabled());
    // The frame's title keeps two leading spaces, while the tab text shows the same title without
    // them.
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ через окно.tvx ]"));
    EXPECT_EQ(window->pgcCalcs->tabText(window->pgcCalcs->indexOf(page)),
              QStringLiteral("Тестовый расчет [ через окно.tvx ]"));

    // An edit lights Save up again.
    f->edSum->setValue(100);
    EXPECT_TRUE(window->actSmall_Save->isEnabled());
    window->SaveActiveCalc();
    EXPECT_FALSE(window->actSmall_Save->isEnabled());
    // The second argument is the default for a missing CALC_SUM. Reading 100 rather than 0 proves
    // the plain Save wrote the edited sum to the bound path.
    EXPECT_DOUBLE_EQ(tv::TCalcFile::Read(path).ReadNumber(QStringLiteral("CALC_SUM"), 0), 100);
}

TEST_F(FrameBaseMainTest, AFileOpensInATabOfItsKindWithItsInputs)
{
    QWidget *first = window->AddCalcTab(5);
    TTestCalcFrame *f = CalcFrameOf(first);
    f->edName->setText(QStringLiteral("Сидоров"));
    f->chbLimit->setChecked(true);
    // Another file with the same content: the one saved stays open in its own tab.
    const QString draft = tv::AppDataPath + QStringLiteral("Расчеты/черновик.tvx");
    const QString path = tv::AppDataPath + QStringLiteral("Расчеты/Сидоров.tvx");
    answers = {draft};
    window->SaveAsActiveCalc();
    ASSERT_TRUE(QFile::copy(draft, path));

    QWidget *page = window->OpenCalculation(path);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, first);
    EXPECT_EQ(window->pgcCalcs->currentWidget(), page);
    TTestCalcFrame *g = CalcFrameOf(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->edName->text(), QStringLiteral("Сидоров"));
    EXPECT_TRUE(g->chbLimit->isChecked());
    // The frame stores the absolute path of the loaded file.
    EXPECT_EQ(g->FilePath(), QFileInfo(path).absoluteFilePath());
    // two open calculations can be told apart by their tabs
    EXPECT_EQ(window->pgcCalcs->tabText(window->pgcCalcs->indexOf(page)),
              QStringLiteral("Тестовый расчет [ Сидоров.tvx ]"));
    // Loading leaves nothing unsaved, so Save is off.
    EXPECT_FALSE(window->actSmall_Save->isEnabled()); // just loaded
    EXPECT_TRUE(window->actSmall_Calc->isEnabled());
    EXPECT_TRUE(shown.empty());
}

TEST_F(FrameBaseMainTest, AFileAlreadyOpenShowsItsTabInsteadOfASecondOne)
{
    QWidget *first = window->AddCalcTab(5);
    const QString path = tv::AppDataPath + QStringLiteral("Расчеты/Петров.tvx");
    answers = {path};
    // Binds the first tab to path while its name is still empty.
    window->SaveAsActiveCalc();
    // Typed after saving: opening the file again must not load over it.
    CalcFrameOf(first)->edName->setText(QStringLiteral("Петров"));
    QWidget *other = window->AddCalcTab(5);
    ASSERT_EQ(window->pgcCalcs->currentWidget(), other);

    const QString link = dir.path() + QStringLiteral("/ссылка.tvx");
    // On Unix QFile::link makes a symbolic link, a third name for the same file.
    ASSERT_TRUE(QFile::link(path, link));
    // The same file however it is named: as saved, through "..", through a link.
    for (const QString &name : {path, tv::AppDataPath + QStringLiteral("Расчеты/../Расчеты/Петров.tvx"), link}) {
        SCOPED_TRACE(name.toStdString());
        // Starting each round from the other tab makes the check that first becomes current
        // meaningful.
        window->pgcCalcs->setCurrentWidget(other);
        EXPECT_EQ(window->OpenCalculation(name), first);
        EXPECT_EQ(window->pgcCalcs->currentWidget(), first);
        // Three pages is the start page plus the two calculations, so no tab was added.
        EXPECT_EQ(window->pgcCalcs->count(), 3);
        EXPECT_EQ(CalcFrameOf(first)->edName->text(), QStringLiteral("Петров"));
    }
    EXPECT_TRUE(shown.empty());
}

namespace {
// A child added to an already visible frame stays hidden until shown, and a hidden widget cannot
// take focus.
QWidget *Shown(QWidget *w)
{
    w->show();
    return w;
}

// A field that claims every key for itself, as line edits do with their own bindings
// (Ctrl+W, Ctrl+U under X11) and as some custom edits do with all keys.
class TGreedyEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepting ShortcutOverride claims the key for the widget, which normally stops the window's
    // shortcuts from firing while it has focus.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
};
} // namespace

TEST_F(FrameBaseMainTest, CommandKeysWorkWhereverTheFocusIsInTheFrame)
{
    window->show();
    window->activateWindow();
    // Key clicks reach shortcuts only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct TInput
    {
        const char *name;
        std::function<QWidget *(TTestCalcFrame *)> widget;
    };
    // Each entry yields the widget that gets focus. The last four are created on the spot inside
    // the frame.
    const TInput inputs[] = {
        {"line edit", [](TTestCalcFrame *f) -> QWidget * { return f->edName; }},
        {"spin box", [](TTestCalcFrame *f) -> QWidget * { return f->edSum; }},
        {"combo box", [](TTestCalcFrame *f) -> QWidget * { return f->cbMode; }},
        {"date edit", [](TTestCalcFrame *f) -> QWidget * { return f->dtStart; }},
        {"document view", [](TTestCalcFrame *f) -> QWidget * { return f->DocumentView(); }},
        // What the frames use besides: the look-up edit, the empty-able date, a memo.
        {"look-up edit", [](TTestCalcFrame *f) -> QWidget * { return Shown(new TEdit(f)); }},
        {"empty-able date", [](TTestCalcFrame *f) -> QWidget * { return Shown(new TNullDateEdit(f)); }},
        {"memo", [](TTestCalcFrame *f) -> QWidget * { return Shown(new QPlainTextEdit(f)); }},
        {"a field that claims every key", [](TTestCalcFrame *f) -> QWidget * { return Shown(new TGreedyEdit(f)); }},
    };
    for (const TInput &input : inputs) {
        SCOPED_TRACE(input.name);
        // Each input gets its own new tab, which the Ctrl+W step closes again, so every round
        // starts with only the start page.
        QWidget *page = window->AddCalcTab(5);
        TTestCalcFrame *f = CalcFrameOf(page);
        QWidget *w = input.widget(f);
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus());
        // focusWidget may be an inner child that stands as the input's focus proxy, so keys are
        // sent to it rather than to w.
        QWidget *target = QApplication::focusWidget();

        // F9: Run (the template is missing, which Run says).
        shown.clear();
        // This fixture writes no template, so Run records exactly one message, naming the template
        // it could not find.
        QTest::keyClick(target, Qt::Key_F9);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QStringLiteral("Сообщение: Шаблон \"tplTestCalc.rtf\" не найден."));

        // Ctrl+S: a calculation without a file asks where to save it.
        f->edName->setText(QStringLiteral("Ключ"));
        w->setFocus(Qt::OtherFocusReason);
        const QString path = tv::AppDataPath + QStringLiteral("Расчеты/ключ.tvx");
        // Removing any earlier file makes isFile below prove that this Ctrl+S wrote it.
        QFile::remove(path);
        answers = {path};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // An empty list shows the Save dialog actually ran and took the path.
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(QFileInfo(path).isFile());

        // Ctrl+W: the close path runs; with a change unsaved it asks first.
        f->edName->setText(QStringLiteral("Ключ 2"));
        w->setFocus(Qt::OtherFocusReason);
        shown.clear();
        // No discards the change, so the tab closes after the single question.
        answer = QMessageBox::No;
        // The QPointer turns null once the page is deleted.
        const QPointer<QWidget> closing(page);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        // Tabs are freed through deferred deletion, so the posted DeferredDelete events are
        // delivered before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_TRUE(closing.isNull());
        // Only the start page remains.
        EXPECT_EQ(window->pgcCalcs->count(), 1);
        answer = QMessageBox::Ok;
    }
}

TEST_F(FrameBaseMainTest, TheCloseButtonFreesTheTabAndPicksTheNextPage)
{
    std::vector<QPointer<TTestCalcFrame>> frames;
    for (int i = 0; i < 3; ++i)
        frames.emplace_back(CalcFrameOf(window->AddCalcTab(5)));
    // Four pages: the start page and three calculations.
    ASSERT_EQ(window->pgcCalcs->count(), 4);

    // Index 2 is the tab of frames[1] (0 is the start page), and index 3 holds frames[2]'s page.
    window->pgcCalcs->setCurrentIndex(2);
    QWidget *third = window->pgcCalcs->widget(3);
    frames[1]->SpeedButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frames[1].isNull());
    EXPECT_EQ(window->pgcCalcs->count(), 3);
    // Closing the current tab at index 2 makes the page that followed it current.
    EXPECT_EQ(window->pgcCalcs->currentWidget(), third);
    EXPECT_EQ(window->ActivePageCalcInterface(), static_cast<IIFrame *>(frames[2].data()));

    frames[2]->SpeedButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // frames[2] was the last tab, so the one before it, at index 1, becomes current.
    EXPECT_EQ(window->pgcCalcs->currentIndex(), 1);
    EXPECT_EQ(window->ActivePageCalcInterface(), static_cast<IIFrame *>(frames[0].data()));

    frames[0]->SpeedButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->pgcCalcs->count(), 1);
    // With no calculation left, the start page is shown and there is no active frame.
    EXPECT_EQ(window->pgcCalcs->currentWidget(), window->tsBegin);
    EXPECT_EQ(window->ActivePageCalcInterface(), nullptr);
}

// A file the frame refuses leaves no empty untitled calculation behind, which would pass
// for the file: the frame says why and its tab goes; an open calculation stays as it was.
TEST_F(FrameBaseMainTest, AFileTheFrameRefusesLeavesNoTabAndSaysWhy)
{
    QWidget *before = window->AddCalcTab(5);
    ASSERT_NE(before, nullptr);
    // Kind 5 by its identifier, but a document that is no RTF.
    const QString path = tv::AppDataPath + QStringLiteral("broken.tvx");
    tv::TCalcParams p;
    p.AddText(QStringLiteral("CALC_NAME"), QStringLiteral("x"));
    // The file is tagged with kind 5's identifier, so it is routed to the test frame, whose loader
    // then fails on the body.
    tv::TCalcFile::Write(path, QString::fromLatin1(tv::CalcTypeGUIDs[5]), p, QByteArray("not rtf at all"));
    EXPECT_EQ(window->OpenCalculation(path), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    // Only the start of the message is fixed; the rest holds the frame's reason.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Сообщение: Не удалось загрузить данные расчета\n")))
        << shown[0].toStdString();
    // The refused tab is freed through deferred deletion, so the events are flushed before pages
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->pgcCalcs->count(), 2);
    EXPECT_EQ(window->pgcCalcs->widget(1), before);
    EXPECT_EQ(window->pgcCalcs->currentWidget(), before);
    // One test frame left among the tab widget's children shows the refused frame was deleted, not
    // merely hidden.
    EXPECT_EQ(window->pgcCalcs->findChildren<TTestCalcFrame *>().size(), 1);
    // The commands are those of the untouched calculation, as before the failed open.
    EXPECT_EQ(Commands(), (std::vector<bool>{true, false, false, false, false, false, true, true, true}));

    // The only calculation refused: the start page again, every command off.
    window->CloseActiveCalc();
    shown.clear();
    EXPECT_EQ(window->OpenCalculation(path), nullptr);
    EXPECT_EQ(shown.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->pgcCalcs->count(), 1);
    EXPECT_EQ(window->pgcCalcs->currentWidget(), window->tsBegin);
    EXPECT_EQ(window->ActivePageCalcInterface(), nullptr);
    EXPECT_EQ(Commands(), std::vector<bool>(9, false));
}

TEST_F(FrameBaseMainTest, ClosingACalculationWithUnsavedChangesAsksFirst)
{
    const QString question = QStringLiteral("Подтверждение: Сохранить изменения в расчете?");
    struct Row
    {
        const char *how; // "button" (the frame's x) or "keys" (Ctrl+W)
        int answer;
        const char *saveTo; // the Save As dialog's answer after Да ("" cancels it)
        bool closed;
    };
    // Both routes are taken with Cancel, No and Yes. Yes with a cancelled Save As keeps the tab,
    // and Yes with a file name saves and closes.
    const Row rows[] = {
        {"button", QMessageBox::Cancel, "", false},
        {"keys", QMessageBox::Cancel, "", false},
        {"button", QMessageBox::No, "", true},
        {"keys", QMessageBox::Yes, "", false}, // Save As cancelled: nothing is lost
        {"button", QMessageBox::Yes, "закрыт.tvx", true},
        {"keys", QMessageBox::No, "", true},
    };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Row &r : rows) {
        // Labels failures with the route and the button code.
        const std::string at = std::string(r.how) + " " + std::to_string(r.answer);
        QPointer<TTestCalcFrame> f = CalcFrameOf(window->AddCalcTab(5));
        f->edName->setText(QStringLiteral("Петров"));
        shown.clear();
        answer = r.answer;
        const QString path = tv::AppDataPath + QStringLiteral("Расчеты/") + QString::fromUtf8(r.saveTo);
        // An empty saveTo queues an empty answer, which cancels the Save As dialog.
        answers = {QString::fromUtf8(r.saveTo).isEmpty() ? QString() : path};
        if (QByteArray(r.how) == "keys") {
            // typed where the user is: in a text field, which has its own Ctrl+W
            f->edName->setFocus();
            QTest::keyClick(f->edName, Qt::Key_W, Qt::ControlModifier);
        } else
            f->SpeedButton1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every row asks exactly once, whatever the answer.
        EXPECT_EQ(shown, std::vector<QString>{question}) << at;
        EXPECT_EQ(f.isNull(), r.closed) << at;
        if (!QString::fromUtf8(r.saveTo).isEmpty()) {
            EXPECT_EQ(tv::TCalcFile::Read(path).Params.value(QStringLiteral("CALC_NAME")), QStringLiteral("Петров"))
                << at;
        }
        // A kept tab must still hold the edit and stay modified. It is then closed with No, so the
        // next row starts with one page.
        if (!r.closed) {
            EXPECT_TRUE(f->IsModified()) << at;
            EXPECT_EQ(f->edName->text(), QStringLiteral("Петров")) << at;
            answer = QMessageBox::No;
            f->SpeedButton1->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(window->pgcCalcs->count(), 1) << at;
    }

    // saved or untouched: no question
    shown.clear();
    QPointer<TTestCalcFrame> f = CalcFrameOf(window->AddCalcTab(5));
    f->edName->setText(QStringLiteral("Иванов"));
    answers = {tv::AppDataPath + QStringLiteral("Расчеты/сохранен.tvx")};
    window->SaveAsActiveCalc();
    // Closing right after Save As finds nothing unsaved, so no question is recorded.
    window->actCloseCalc->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(shown.empty());
}

TEST_F(FrameBaseMainTest, ClosingTheWindowAsksAboutEachModifiedCalculation)
{
    QPointer<TTestCalcFrame> changed = CalcFrameOf(window->AddCalcTab(5));
    changed->edName->setText(QStringLiteral("Петров"));
    // Kind 3 is added after this one, so kind 3's tab is current when the window closes.
    CalcFrameOf(window->AddCalcTab(5)); // untouched, active
    CalcFrameOf(window->AddCalcTab(3));
    window->show();
    answer = QMessageBox::Cancel;
    // Cancel refuses the close: close returns false and the window stays shown.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("Подтверждение: Сохранить изменения в расчете?"));
    // the question shows the calculation it is about
    EXPECT_EQ(window->pgcCalcs->currentWidget(), changed->parentWidget());
    EXPECT_EQ(window->pgcCalcs->count(), 4);

    answer = QMessageBox::No;
    shown.clear();
    // No lets the close go on. Only one calculation is modified, so there is still a single
    // question.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FrameBaseMainTest, EveryFileCommandHasItsKey)
{
    const std::pair<QAction *, QKeySequence> keys[] = {
        {window->actBig_ShowNewCalcSelector, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {window->actSmall_OpenAny, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {window->actSmall_Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {window->actSmall_SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {window->actSmall_Print, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {window->actCloseCalc, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {window->actBig_Calc, QKeySequence(Qt::Key_F9)},
    };
    // one command per key: no two actions share one
    std::map<QString, int> owners;
    // Counts every shortcut of every action in the window, alternates included. An expected key
    // counted more than once would be ambiguous.
    for (QAction *a : window->findChildren<QAction *>())
        for (const QKeySequence &k : a->shortcuts())
            ++owners[k.toString()];
    for (const auto &[action, key] : keys) {
        EXPECT_EQ(action->shortcut(), key) << action->objectName().toStdString();
        // operator[] inserts 0 for a key no action has, which fails the check just as a shared key
        // would.
        EXPECT_EQ(owners[key.toString()], 1) << key.toString().toStdString();
    }

    // the keys reach the active calculation
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TTestCalcFrame *f = CalcFrameOf(window->AddCalcTab(5));
    f->edName->setText(QStringLiteral("Сидоров"));
    const QString path = tv::AppDataPath + QStringLiteral("Расчеты/клавишами.tvx");
    answers = {path};
    f->edName->setFocus();
    // Ctrl+Shift+S runs Save As, which takes the queued path and binds the frame to it.
    QTest::keyClick(f->edName, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(f->IsModified());
    f->edName->setText(QStringLiteral("Сидорова"));
    // The answers are used up, so a dialog here would return empty and cancel. The updated name in
    // the file shows Ctrl+S saved straight to the bound path.
    QTest::keyClick(f->edName, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(tv::TCalcFile::Read(path).Params.value(QStringLiteral("CALC_NAME")), QStringLiteral("Сидорова"));
}
