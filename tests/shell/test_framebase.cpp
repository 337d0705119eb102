// The common behaviour of calculation frames, on a small test frame: states and their
// reports, the modified rule, titles, Save / Save As / Open, documents from templates,
// preview, export, copies and the close button.

#include "test_framebase_frames.h"

#include "../common/FileSizeLimit.h"

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/APPTemplates.h"
#include "services/UserMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <vector>

using namespace tv;

using tvtest::TTestCalcFrame;
using tvtest::TTestUploadFrame;

namespace {

// One message the installed sink received, kept in the order shown, so a test can check how many
// messages appeared and what each one said.
struct TShown
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// Reads the whole file. If the file cannot be opened it returns an empty array, so a missing file
// compares equal to an empty one.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates any missing parent folders first, so nested paths such as "shipped/tplA.rtf" can be
// written in one call. A failed open stops only this helper; the calling test goes on, with the
// failure recorded.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What the test frame shows in its inputs (and the Save state), for "unchanged" checks.
struct TInputs
{
    QString name, address;
    double sum;
    int mode;
    QDate start;
    bool limit;
    QList<tv::dailyfine::TExcludedPeriod> periods;
    QString document;
    // The defaulted equality compares every field in turn. The sum is compared exactly, and the
    // periods are compared item by item.
    bool operator==(const TInputs &) const = default;
};

// Takes a snapshot of everything a refused load must leave alone. The document is taken as plain
// text, so only its wording is compared.
TInputs InputsOf(TTestCalcFrame &f)
{
    return {f.edName->text(),  f.edAddress->text(),     f.edSum->value(), f.cbMode->currentIndex(),
            f.dtStart->date(), f.chbLimit->isChecked(), f.periods,        f.DocumentView()->toPlainText()};
}

// Each test starts from a fresh application config. The message boxes, file dialogs and preview
// are replaced by recorders, so no window blocks the run and every call can be counted afterwards.
class FrameBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The config is initialised before anything else, because every path the tests write lies
        // under AppDataPath. An empty AppDataPath would make them write relative to the working
        // folder, so the test stops instead.
        tv::InitAppConfig();
        ASSERT_FALSE(tv::AppDataPath.isEmpty());
        // Every message is recorded and answered with Ok, whatever buttons were offered.
        tv::SetMessageSink(
            [this](QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                shown.push_back({icon, caption, text});
                return int(QMessageBox::Ok);
            });
        // The dialog answers come from a queue, front first. Once the queue is empty every further
        // dialog returns an empty string, which the frames treat as Cancel. For example, answers =
        // {a} followed by two Save As calls saves to a the first time and cancels the second time.
        TCalcFrameBase::SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &r) {
            requests.push_back(r);
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        // The runner stores the document pointer and whether printing was asked for at once,
        // instead of opening a preview window.
        TCalcFrameBase::SetPreviewRunner([this](QTextDocument *doc, bool printNow, QWidget *) {
            previews.push_back({doc, printNow});
        });
    }

    void TearDown() override
    {
        // Every hook captures this fixture. Each one is reset to an empty function before the
        // config is released, so nothing is left pointing at a destroyed fixture.
        TCalcFrameBase::SetFileDialogRunner({});
        TCalcFrameBase::SetPreviewRunner({});
        tv::SetMessageSink({});
        tv::DoneAppConfig();
    }

    // A frame with the main window's callback recording the reports.
    std::unique_ptr<TTestCalcFrame> Frame(const QString &objectName = QStringLiteral("frameCalc_Test"))
    {
        // The object name doubles as the settings group: LastSavePath and LastOpenFolder are read
        // back under it, so frames with different names keep separate folders.
        auto f = std::make_unique<TTestCalcFrame>(nullptr, objectName);
        // Records every (command, enabled) pair the frame reports to its owner, as the main
        // window's callback would receive them.
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { reports.push_back({op, on}); });
        return f;
    }

    // Plain concatenation, so AppDataPath is expected to end with a separator. For example, "дела"
    // gives AppDataPath + "дела".
    QString DataFile(const QString &rel) const { return tv::AppDataPath + rel; }

    // A saved calculation with recognisable inputs.
    QString SavedFile(const QString &name = QStringLiteral("saved.tvx"))
    {
        // Every input gets a value different from its default, so a round trip shows that each
        // value was restored rather than reset.
        auto f = Frame();
        f->edName->setText(QStringLiteral("О'Брайен Шон"));
        f->edAddress->setText(QStringLiteral("г. Тверь"));
        f->edSum->setValue(1500000.5);
        f->cbMode->setCurrentIndex(2);
        f->dtStart->setDate(QDate(2022, 1, 12));
        f->chbLimit->setChecked(true);
        f->periods = {{false, QDate(2021, 2, 3), QDate(2021, 3, 4)}};
        // The saved file carries a document too. The test template's text begins with "Payer:",
        // which the round trip checks.
        f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
        const QString path = DataFile(name);
        // The name may include a subfolder, as in "архив/взять.tvx", which has to exist before the
        // frame writes there.
        QDir().mkpath(QFileInfo(path).absolutePath());
        f->SetFilePath(path);
        // EXPECT is used rather than ASSERT, because gtest's fatal assertions only work in
        // functions that return void, and this one returns the path.
        EXPECT_TRUE(f->SaveToFile());
        return path;
    }

    void ExpectOneMessage(QMessageBox::Icon icon, const QString &text)
    {
        // Stops the helper before shown[0] is read when no message, or more than one, was shown.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, icon);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
        EXPECT_EQ(shown[0].text, text);
    }

    // Messages passed to the sink, in order.
    std::vector<TShown> shown;
    // Every dialog request, including the cancelled ones.
    std::vector<TFileDialogRequest> requests;
    // Queued dialog answers, taken from the front; an empty queue means Cancel.
    std::vector<QString> answers;
    // The document and the print-now flag of each preview or print request.
    std::vector<std::pair<QTextDocument *, bool>> previews;
    // The (command, enabled) reports of frames made by Frame(); tests clear it to watch a single
    // step.
    std::vector<std::pair<TCalcProcType, bool>> reports;
};

} // namespace

TEST_F(FrameBaseTest, SetUpGivesKindHandlersStatesAndTitle)
{
    TTestCalcFrame f;
    EXPECT_EQ(f.objectName(), QStringLiteral("frameCalc_Test"));
    // The test frame's kind is the sixth entry of the shared GUID table.
    EXPECT_EQ(f.GUID(), QString::fromLatin1(tv::CalcTypeGUIDs[5]));
    EXPECT_TRUE(f.FilePath().isEmpty());
    // A title starts with two spaces. The bare caption is shown while no file is set.
    EXPECT_EQ(f.GetCalcTitle(), QStringLiteral("  Тестовый расчет"));
    EXPECT_EQ(f.lblCalcTitle->text(), f.GetCalcTitle());
    EXPECT_EQ(f.SpeedButton1->text(), QStringLiteral("x"));
    EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Закрыть расчет"));
    // qobject_cast only finds IIFrame if the frame declares that interface to Qt's meta-object
    // system. Matching the static cast proves that it does.
    IIFrame *frame = qobject_cast<IIFrame *>(&f);
    ASSERT_EQ(frame, static_cast<IIFrame *>(&f));
    // The setup asks for every state on, but a new calculation has no document yet.
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_TRUE(frame->GetCalcActions()->Exists(op)) << int(op);
        const bool documentCommand =
            op == cptPrint || op == cptExportWord || op == cptPreview || op == cptCopyAsText || op == cptCopyAsRtf;
        EXPECT_EQ(frame->GetCalcActionEnabled(op), !documentCommand) << int(op);
    }

    // A frame without a calculation kind has no GUID and no command set at all. Its caption is
    // fixed, so setting a file path does not add a name in brackets.
    TTestUploadFrame u;
    EXPECT_TRUE(u.GUID().isEmpty());
    EXPECT_EQ(u.GetCalcTitle(), QStringLiteral("  Тест загрузки"));
    u.SetFilePath(QStringLiteral("/x/y.tvx")); // the caption never changes
    EXPECT_EQ(u.GetCalcTitle(), QStringLiteral("  Тест загрузки"));
    for (TCalcProcType op : AllCalcProcTypes)
        EXPECT_FALSE(u.GetCalcActions()->Exists(op));
    for (TCalcProcType op : {cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        EXPECT_FALSE(u.GetCalcActionEnabled(op));
    // Asking for the state of a command the frame never had throws EAppError rather than returning
    // false.
    EXPECT_THROW(u.GetCalcActionEnabled(cptSave), EAppError);
}

TEST_F(FrameBaseTest, StateChangesBeforeTheCallbackAreIgnored)
{
    // Run: the document commands start off in a new calculation anyway.
    TTestCalcFrame f;
    // No callback is installed yet, so this change is dropped.
    f.SetCalcActionEnabled(cptRun, false);
    f.edName->setText(QStringLiteral("правка"));
    // The edit does not make the earlier change stick either: Run keeps its initial state.
    EXPECT_TRUE(f.GetCalcActionEnabled(cptRun));

    // Once the callback exists, the same call takes effect and is reported exactly once.
    f.SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { reports.push_back({op, on}); });
    f.SetCalcActionEnabled(cptRun, false);
    EXPECT_FALSE(f.GetCalcActionEnabled(cptRun));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(cptRun, false));
}

TEST_F(FrameBaseTest, AnyStoredInputChangeEnablesSave)
{
    auto f = Frame();
    // Save is switched off before each edit, so a (Save, on) report can only come from that edit.
    f->SetCalcActionEnabled(cptSave, false);
    const std::vector<std::function<void()>> edits = {
        [&] { f->edName->setText(QStringLiteral("Иванов")); },
        [&] { f->edAddress->setText(QStringLiteral("Тверь")); },
        [&] { f->edSum->setValue(10); },
        [&] { f->cbMode->setCurrentIndex(1); },
        [&] { f->dtStart->setDate(QDate(2023, 5, 6)); },
        [&] { f->chbLimit->setChecked(true); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        f->SetCalcActionEnabled(cptSave, false);
        reports.clear();
        edits[i]();
        EXPECT_TRUE(f->IsModified()) << i;
        ASSERT_FALSE(reports.empty()) << i;
        // back() is checked, not the only report, because an edit may report other commands before
        // Save.
        EXPECT_EQ(reports.back(), std::make_pair(cptSave, true)) << i;
    }
}

// A calculation file keeps texts of a bounded length: a line edit of a calculation, one
// made later too (a table cell's editor), takes no longer text; one outside keeps Qt's.
TEST_F(FrameBaseTest, LineEditsTakeNoLongerTextThanAFileKeeps)
{
    auto f = Frame();
    f->show();
    // Five characters over the limit, using a non-ASCII letter, so the check is on the character
    // count of the text.
    const QString tooLong(int(tv::kMaxCalcTextChars) + 5, QChar(0x0416));
    f->edName->setText(tooLong);
    EXPECT_EQ(f->edName->text().size(), tv::kMaxCalcTextChars);
    // The editor is created after the frame and placed inside its client area, the way a table
    // cell's editor appears later. It must be limited too.
    auto *cellEditor = new QLineEdit(f->ClientArea());
    cellEditor->show();
    cellEditor->setText(tooLong);
    EXPECT_EQ(cellEditor->text().size(), tv::kMaxCalcTextChars);
    // A line edit outside any calculation keeps the whole text.
    QLineEdit outside;
    outside.show();
    outside.setText(tooLong);
    EXPECT_EQ(outside.text(), tooLong);
}

TEST_F(FrameBaseTest, TitleNamesTheFileBetweenBrackets)
{
    auto f = Frame();
    f->SetFilePath(QStringLiteral("/home/u/Расчеты/Иванов.tvx"));
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ Иванов.tvx ]"));
    EXPECT_EQ(f->FilePath(), QStringLiteral("/home/u/Расчеты/Иванов.tvx"));
    // Clearing the path removes the bracketed file name from the title.
    f->SetFilePath(QString());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет"));
}

TEST_F(FrameBaseTest, SaveWithoutAFileIsSaveAsAndCancelChangesNothing)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("x"));
    reports.clear();
    // With no file yet, Save behaves as Save As. The empty answer queue makes the dialog cancel.
    f->GetCalcActions()->Save();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, TFileDialogRequest::SaveCalc);
    // The default folder is "Расчеты/" under the data path. It is used until a save or open
    // remembers another one.
    EXPECT_EQ(requests[0].folder, tv::AppDataPath + QStringLiteral("Расчеты/"));
    // The folder is created before the dialog opens, even though the dialog is then cancelled.
    EXPECT_TRUE(QFileInfo(requests[0].folder).isDir()); // created for the dialog
    EXPECT_EQ(requests[0].fileName, QStringLiteral("Тестовый расчет"));
    // Only the start of the filter is fixed; the calculation file pattern follows.
    EXPECT_TRUE(requests[0].filter.startsWith(QStringLiteral("Расчет Tarvento Zozaro (*.TVX")));
    EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("tvx"));
    EXPECT_TRUE(f->FilePath().isEmpty());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет"));
    EXPECT_TRUE(f->IsModified());
    // A cancelled save reports nothing: Save stays on and the path and title are unchanged.
    EXPECT_TRUE(reports.empty());
    // Nothing was written into the folder.
    EXPECT_TRUE(QDir(requests[0].folder).isEmpty());
}

TEST_F(FrameBaseTest, SaveAsWritesTheFileNamesItAndClearsModified)
{
    auto f = Frame();
    f->edName->setText(QStringLiteral("Петров"));
    QDir().mkpath(DataFile(QStringLiteral("дела")));
    // The answer has no extension, so ".tvx" is added to it.
    answers = {DataFile(QStringLiteral("дела/Петров"))}; // the extension is added
    f->SaveAsCalc();
    const QString path = DataFile(QStringLiteral("дела/Петров.tvx"));
    EXPECT_EQ(f->FilePath(), path);
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ Петров.tvx ]"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(f->IsModified());
    // A successful save turns Save off through the callback, and that is the last report.
    EXPECT_EQ(reports.back(), std::make_pair(cptSave, false));
    // The remembered folder is stored with a trailing separator, under the frame's object name.
    EXPECT_EQ(tv::AppSettings->GetString(QStringLiteral("frameCalc_Test"), QStringLiteral("LastSavePath"), QString()),
              DataFile(QStringLiteral("дела/")));

    // Save now writes the same file without asking; an upper-case extension is kept.
    f->edName->setText(QStringLiteral("Петров П."));
    // With a file set, Save writes without a dialog: the request count stays at one.
    f->GetCalcActions()->Save();
    EXPECT_EQ(requests.size(), 1u);
    // The written file really holds the new name, read back through TCalcFile.
    EXPECT_EQ(tv::TCalcFile::Read(path).ReadFileParam(QStringLiteral("CALC_NAME")), QStringLiteral("Петров П."));
    // An answer that already ends in ".TVX" is kept as given, with no second extension added.
    answers = {DataFile(QStringLiteral("дела/ВТОРОЙ.TVX"))};
    f->SaveAsCalc();
    EXPECT_EQ(f->FilePath(), DataFile(QStringLiteral("дела/ВТОРОЙ.TVX")));
    EXPECT_TRUE(QFileInfo(f->FilePath()).isFile());
    // The next Save As opens where the last one saved.
    f->SaveAsCalc();
    EXPECT_EQ(requests.back().folder, DataFile(QStringLiteral("дела/")));
}

TEST_F(FrameBaseTest, LastSavePathIsKeptPerFrame)
{
    auto duty = Frame(QStringLiteral("frameCalc_Gsp"));
    auto fine = Frame(QStringLiteral("frameCalc_DailyFine"));
    QDir().mkpath(DataFile(QStringLiteral("пошлина")));
    answers = {DataFile(QStringLiteral("пошлина/a.tvx"))};
    duty->SaveAsCalc();
    // Cancelled: the single answer was used by the other frame's dialog. Its request shows the
    // default folder, because nothing was remembered under this frame's name.
    fine->SaveAsCalc(); // cancelled
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].folder, tv::AppDataPath + QStringLiteral("Расчеты/"));
    duty->SaveAsCalc();
    EXPECT_EQ(requests[2].folder, DataFile(QStringLiteral("пошлина/")));
}

TEST_F(FrameBaseTest, ARoundTripRestoresEveryInputAndTheDocument)
{
    const QString path = SavedFile();
    auto g = Frame();
    // This value has to be replaced by the loaded one, not left in place.
    g->edName->setText(QStringLiteral("будет заменено"));
    reports.clear();
    ASSERT_TRUE(g->LoadFromFile(path));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g->edName->text(), QStringLiteral("О'Брайен Шон"));
    EXPECT_EQ(g->edAddress->text(), QStringLiteral("г. Тверь"));
    EXPECT_DOUBLE_EQ(g->edSum->value(), 1500000.5);
    EXPECT_EQ(g->cbMode->currentIndex(), 2);
    EXPECT_EQ(g->dtStart->date(), QDate(2022, 1, 12));
    EXPECT_TRUE(g->chbLimit->isChecked());
    EXPECT_EQ(g->periods, (QList<tv::dailyfine::TExcludedPeriod>{{false, QDate(2021, 2, 3), QDate(2021, 3, 4)}}));
    EXPECT_TRUE(g->DocumentView()->toPlainText().startsWith(QStringLiteral("Payer:")));
    EXPECT_EQ(g->FilePath(), path);
    EXPECT_EQ(g->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ saved.tvx ]"));
    // The test frame counts its resets and extra reads. A successful load does exactly one of
    // each.
    EXPECT_EQ(g->resetCount, 1);
    EXPECT_EQ(g->extraReads, 1);
    EXPECT_FALSE(g->IsModified());
    // A load clears the modified state, and Save is reported as off.
    EXPECT_EQ(reports.back(), std::make_pair(cptSave, false));
}

TEST_F(FrameBaseTest, EmptyInputsAreStoredAsNullAndReadBackAsDefaults)
{
    auto f = Frame();
    f->edName->clear();
    // The address has a non-empty default, which is what a load restores when the stored value is
    // NULL.
    f->edAddress->clear(); // default "г. Москва"
    const QString path = DataFile(QStringLiteral("empty.tvx"));
    f->SetFilePath(path);
    ASSERT_TRUE(f->SaveToFile());
    {
        // The file is opened directly with SQLite to check that an empty address is stored as
        // NULL, not as an empty string.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT PARAM_VALUE IS NULL FROM CALC_PARAMS WHERE PARAM_NAME = 'CALC_ADDRESS'");
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getInt(), 1);
    }
    auto g = Frame();
    ASSERT_TRUE(g->LoadFromFile(path));
    EXPECT_EQ(g->edName->text(), QString());
    // A NULL address reads back as the default, while the empty name reads back empty.
    EXPECT_EQ(g->edAddress->text(), QStringLiteral("г. Москва"));
}

TEST_F(FrameBaseTest, RefusedFilesLeaveInputsPathTitleAndSaveState)
{
    // A file of another kind, one without its kind, one that is no database, a missing one.
    const QString otherKind = DataFile(QStringLiteral("other.tvx"));
    // A well-formed file of another kind: the second entry of the GUID table, with one parameter.
    tv::TCalcParams p;
    p.AddText(QStringLiteral("CALC_NAME"), QStringLiteral("чужой"));
    tv::TCalcFile::Write(otherKind, QString::fromLatin1(tv::CalcTypeGUIDs[1]), p);

    const QString noKind = DataFile(QStringLiteral("nokind.tvx"));
    {
        // The right schema, but no row that names the calculation kind.
        SQLite::Database db(QFile::encodeName(noKind).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(tv::TCalcFile::SchemaScript().constData());
        db.exec("INSERT INTO CALC_PARAMS VALUES ('CALC_NAME', 'без типа')");
    }
    const QString text = DataFile(QStringLiteral("text.tvx"));
    // Two hundred bytes of 'z': a file that is not a database at all.
    WriteBytes(text, QByteArray(200, 'z'));
    const QString missing = DataFile(QStringLiteral("missing.tvx"));

    const QString kFail = QStringLiteral("Не удалось загрузить данные расчета\n");
    const struct
    {
        QString path;
        // With no exact text, only the prefix kFail is checked, followed by some reason.
        std::optional<QString> exact; // the whole message, or only its start (kFail)
    } cases[] = {
        {otherKind, QStringLiteral("Тип расчета в файле отличается от текущего. Выберите другой файл.")},
        {noKind, QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла.")},
        {text, std::nullopt},
        {missing, std::nullopt},
    };
    for (const auto &c : cases) {
        auto f = Frame();
        f->edName->setText(QStringLiteral("мои данные"));
        f->edSum->setValue(42);
        f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
        // A path is set so that the title carries a file name that a refused load must keep.
        f->SetFilePath(DataFile(QStringLiteral("мой.tvx")));
        const TInputs before = InputsOf(*f);
        const QString title = f->GetCalcTitle();
        // The edits made the frame modified, so "still modified" afterwards shows that the failed
        // load did not clear it.
        ASSERT_TRUE(f->IsModified());
        shown.clear();
        reports.clear();

        EXPECT_FALSE(f->LoadFromFile(c.path)) << c.path.toStdString();
        ASSERT_EQ(shown.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
        if (c.exact) {
            EXPECT_EQ(shown[0].text, *c.exact);
        } else {
            EXPECT_TRUE(shown[0].text.startsWith(kFail)) << shown[0].text.toStdString();
            EXPECT_GT(shown[0].text.size(), kFail.size()); // with the reason
        }
        // Each refusal happens before the reset and the extra read, so nothing is half loaded.
        EXPECT_EQ(f->resetCount, 0) << c.path.toStdString();
        EXPECT_EQ(f->extraReads, 0) << c.path.toStdString();
        EXPECT_TRUE(InputsOf(*f) == before) << c.path.toStdString();
        EXPECT_EQ(f->FilePath(), DataFile(QStringLiteral("мой.tvx")));
        EXPECT_EQ(f->GetCalcTitle(), title);
        EXPECT_TRUE(f->IsModified());
        EXPECT_TRUE(reports.empty());
    }
    // The failed load leaves no file behind at the missing path.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(FrameBaseTest, OpenAsksForTheFileAndRemembersItsFolder)
{
    // The saved file sits in a subfolder, so the remembered open folder differs from the default.
    const QString path = SavedFile(QStringLiteral("архив/взять.tvx"));
    auto f = Frame();
    f->edName->setText(QStringLiteral("не трогать"));
    // Cancelled, because no answer is queued. The inputs stay as typed and no reset happens.
    f->GetCalcActions()->Open(); // cancelled
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, TFileDialogRequest::OpenCalc);
    EXPECT_EQ(requests[0].folder, tv::AppDataPath + QStringLiteral("Расчеты/"));
    EXPECT_EQ(f->edName->text(), QStringLiteral("не трогать"));
    EXPECT_EQ(f->resetCount, 0);

    answers = {path};
    f->GetCalcActions()->Open();
    EXPECT_EQ(f->edName->text(), QStringLiteral("О'Брайен Шон"));
    // The folder of the opened file is remembered with a trailing separator, and the next Open
    // dialog starts there.
    EXPECT_EQ(tv::AppSettings->GetString(QStringLiteral("frameCalc_Test"), QStringLiteral("LastOpenFolder"), QString()),
              DataFile(QStringLiteral("архив/")));
    f->GetCalcActions()->Open();
    EXPECT_EQ(requests.back().folder, DataFile(QStringLiteral("архив/")));
}

TEST_F(FrameBaseTest, AFailedSaveReportsAndKeepsThePreviousFile)
{
    const QString path = SavedFile();
    const QByteArray before = Bytes(path);
    auto f = Frame();
    ASSERT_TRUE(f->LoadFromFile(path));
    f->edName->setText(QStringLiteral("новое"));
    // The test frame's flag makes the write fail. Its reason, "сбой записи", follows the fixed
    // prefix after a newline.
    f->failWrite = true;
    shown.clear();
    reports.clear();
    f->GetCalcActions()->Save();
    ExpectOneMessage(QMessageBox::Critical, QStringLiteral("Не удалось сохранить данные расчета\nсбой записи"));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ saved.tvx ]"));
    // Hidden files are listed too: no temporary or backup copy is left next to the saved file.
    EXPECT_EQ(QDir(tv::AppDataPath).entryList({QStringLiteral("*saved*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("saved.tvx")});
}

TEST_F(FrameBaseTest, SavingOverAReadOnlyFileReportsAndKeepsIt)
{
    const QString path = SavedFile();
    // Owner and group may only read. The save must fail without changing the file's bytes.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = Bytes(path);
    auto f = Frame();
    ASSERT_TRUE(f->LoadFromFile(path));
    f->edName->setText(QStringLiteral("другое"));
    shown.clear();
    f->GetCalcActions()->Save();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Не удалось сохранить данные расчета\n")));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(f->IsModified());
}

TEST_F(FrameBaseTest, SavingWhereNoFileCanBeWrittenReportsTheMessage)
{
    // The "folder" is a regular file: no write can succeed, whatever the user's rights.
    WriteBytes(DataFile(QStringLiteral("blocker")), "x");
    auto f = Frame();
    f->edName->setText(QStringLiteral("x"));
    // The path passes through "blocker", which is a regular file, so no folder can ever be created
    // there.
    answers = {DataFile(QStringLiteral("blocker/calc.tvx"))};
    f->SaveAsCalc();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Не удалось сохранить данные расчета\n")));
    EXPECT_GT(shown[0].text.size(), QStringLiteral("Не удалось сохранить данные расчета\n").size());
    // The blocking file itself is left untouched.
    EXPECT_EQ(Bytes(DataFile(QStringLiteral("blocker"))), QByteArray("x"));
    EXPECT_TRUE(f->IsModified());
    // The calculation stays where it was: nowhere yet.
    EXPECT_TRUE(f->FilePath().isEmpty());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет"));
}

TEST_F(FrameBaseTest, AFailedSaveAsKeepsThePreviousFileForTheNextSave)
{
    const QString path = SavedFile(QStringLiteral("before-save-as.tvx"));
    auto f = Frame();
    ASSERT_TRUE(f->LoadFromFile(path));
    f->edName->setText(QStringLiteral("новое имя"));
    shown.clear();
    // The old calculation file is used as a folder, so this path cannot be written.
    answers = {DataFile(QStringLiteral("before-save-as.tvx/в папке файла.tvx"))}; // cannot be written
    EXPECT_FALSE(f->SaveAsCalc());
    ASSERT_EQ(shown.size(), 1u);
    // The frame keeps the absolute path of the file it loaded, and the failed Save As leaves that
    // path as it was.
    EXPECT_EQ(f->FilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Тестовый расчет [ before-save-as.tvx ]"));
    EXPECT_TRUE(f->IsModified());
    // the next Save writes the file the calculation came from
    shown.clear();
    // SaveCalc writes to the file the calculation was loaded from, with no dialog and no message.
    EXPECT_TRUE(f->SaveCalc());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(tv::TCalcFile::Read(path).Params.value(QStringLiteral("CALC_NAME")), QStringLiteral("новое имя"));
    EXPECT_FALSE(f->IsModified());
}

TEST_F(FrameBaseTest, AMissingTemplateIsReportedAndChangesNothing)
{
    auto f = Frame();
    f->DocumentView()->loadRtf(QByteArray("{\\rtf1\\ansi Old document\\par}"));
    // These commands are switched off so that the test can see whether a failed Run switches them
    // back on.
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview})
        f->SetCalcActionEnabled(op, false);
    reports.clear();
    f->GetCalcActions()->Run();
    // The template folder has no such file, so Run warns and builds nothing.
    ExpectOneMessage(QMessageBox::Warning, QStringLiteral("Шаблон \"tplTestCalc.rtf\" не найден."));
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Old document"));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(f->GetCalcActionEnabled(cptPrint));
}

TEST_F(FrameBaseTest, ATemplateIsFilledWithTheVariables)
{
    // The template is placed where the frame will look for it: the "Шаблоны/" folder under the
    // data path.
    WriteBytes(tv::TemplatePath(tvtest::kTestTemplate), tvtest::TestTemplateRtf());
    EXPECT_EQ(tv::TemplatePath(tvtest::kTestTemplate),
              tv::AppDataPath + QStringLiteral("Шаблоны/") + tvtest::kTestTemplate);
    auto f = Frame();
    f->edName->setText(QStringLiteral("Иванов"));
    f->edSum->setValue(1234.5);
    f->SetCalcActionEnabled(cptPrint, false);
    f->GetCalcActions()->Run();
    EXPECT_TRUE(shown.empty());
    // The sum is written with a decimal comma: 1234.5 appears as "1234,5".
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Payer: Иванов, sum: 1234,5."));
    // A successful Run turns Print back on.
    EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
}

TEST_F(FrameBaseTest, ADocumentGoesOutOfDateWhenAnInputChangesUntilTheNextRun)
{
    WriteBytes(tv::TemplatePath(tvtest::kTestTemplate), tvtest::TestTemplateRtf());
    auto f = Frame();
    const QList<TCalcProcType> documentCommands = {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf};
    // A new calculation has no document to be out of date: its view says nothing.
    f->InputsChanged();
    EXPECT_TRUE(f->DocumentView()->placeholderText().isEmpty());

    f->edName->setText(QStringLiteral("Иванов"));
    f->GetCalcActions()->Run();
    ASSERT_FALSE(f->DocumentView()->isEmptyDocument());
    EXPECT_FALSE(f->DocumentOutOfDate());

    // After a Run, an input change clears the view and shows the out-of-date text. All five
    // document commands go off, while Save stays on.
    f->InputsChanged();
    EXPECT_TRUE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    EXPECT_EQ(f->DocumentView()->placeholderText(), QString::fromUtf8(tv::kDocumentOutOfDateText));
    for (TCalcProcType op : documentCommands)
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
    EXPECT_TRUE(f->GetCalcActionEnabled(cptSave));

    // The next Run rebuilds the document, removes the placeholder and turns the document commands
    // back on.
    f->GetCalcActions()->Run();
    EXPECT_FALSE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->DocumentView()->placeholderText().isEmpty());
    for (TCalcProcType op : documentCommands)
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);
}

TEST_F(FrameBaseTest, ATemplateThatCannotBeFilledIsReportedAndKeepsTheView)
{
    WriteBytes(tv::TemplatePath(tvtest::kTestTemplate), tvtest::TestTemplateRtf());
    auto f = Frame();
    f->DocumentView()->loadRtf(QByteArray("{\\rtf1\\ansi Old document\\par}"));
    f->SetCalcActionEnabled(cptPrint, false);
    // The test frame now passes a variable the template cannot fill. Run must report it and keep
    // the old view.
    f->useUnknownVariable = true;
    reports.clear();
    f->GetCalcActions()->Run();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("tplTestCalc.rtf")));
    // The message names the template and mentions the Payer field, in either case.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Payer"), Qt::CaseInsensitive)) << shown[0].text.toStdString();
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Old document"));
    EXPECT_FALSE(f->GetCalcActionEnabled(cptPrint));
    EXPECT_TRUE(reports.empty());
}

TEST_F(FrameBaseTest, ATemplateThatIsAFifoOrADeviceIsRefusedWithoutWaiting)
{
    QDir().mkpath(tv::TemplatesFolder());
    // Each case is one kind of special file. A plain read would wait for a writer on a fifo, and
    // would never reach the end on /dev/zero.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "/dev/zero");
        const QString path = tv::TemplatePath(tvtest::kTestTemplate);
        // Removes the fifo or link left by the previous case, so the next one can be created at
        // the same path.
        QFile::remove(path);
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        auto f = Frame();
        f->DocumentView()->loadRtf(QByteArray("{\\rtf1\\ansi Old document\\par}"));
        f->SetCalcActionEnabled(cptPrint, false);
        shown.clear();
        f->GetCalcActions()->Run();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Не удалось построить документ по шаблону")));
        // The message ends with the template's path and the reason that it is not a regular file.
        EXPECT_TRUE(shown[0].text.endsWith(path + QStringLiteral(": не является обычным файлом")))
            << shown[0].text.toStdString();
        EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Old document"));
        EXPECT_FALSE(f->GetCalcActionEnabled(cptPrint));
    }
}

TEST_F(FrameBaseTest, PrintAndPreviewShowTheFramesDocument)
{
    auto f = Frame();
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    f->GetCalcActions()->Preview();
    f->GetCalcActions()->Print();
    ASSERT_EQ(previews.size(), 2u);
    // Preview passes the frame's own document with print-now off; Print passes the same document
    // with it on.
    EXPECT_EQ(previews[0], std::make_pair(f->DocumentView()->document(), false));
    EXPECT_EQ(previews[1], std::make_pair(f->DocumentView()->document(), true));
}

TEST_F(FrameBaseTest, ExportWritesAWordFile)
{
    auto f = Frame();
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    // Cancelled. The dialog opens in the data folder itself and offers only the .docx type.
    f->GetCalcActions()->ExportWord(); // cancelled
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, TFileDialogRequest::ExportWord);
    EXPECT_EQ(requests[0].folder, tv::AppDataPath);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Документ Word (*.docx)"));
    EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("docx"));

    // No extension is given, so ".docx" is added. A .docx file is a zip archive, so it starts with
    // the "PK" signature.
    answers = {DataFile(QStringLiteral("документ"))};
    f->GetCalcActions()->ExportWord();
    const QByteArray docx = Bytes(DataFile(QStringLiteral("документ.docx")));
    EXPECT_TRUE(docx.startsWith("PK")) << "not a zip";
    EXPECT_TRUE(shown.empty());

    // A folder that does not exist gives exactly one message.
    answers = {DataFile(QStringLiteral("нет/такой/папки.docx"))};
    f->GetCalcActions()->ExportWord();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Сообщение"));
}

TEST_F(FrameBaseTest, CopiesPutTheWholeDocumentOnTheClipboard)
{
    auto f = Frame();
    f->DocumentView()->loadRtf(tvtest::TestTemplateRtf());
    QApplication::clipboard()->clear();
    f->GetCalcActions()->CopyAsText();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Payer:")));
    // Copying takes the whole document without selecting any of it.
    EXPECT_FALSE(f->DocumentView()->hasSelection());
    f->GetCalcActions()->CopyAsRtf();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(tv::richtext::kRtfMime)));
    EXPECT_FALSE(f->DocumentView()->hasSelection());
    // The formats put on the clipboard by the copy command. The keyboard copy below must offer
    // every one of them.
    const QStringList commandFormats = mime->formats();

    // Ctrl+C in the view puts the same formats on the clipboard as the copy command
    QApplication::clipboard()->clear();
    f->DocumentView()->show();
    f->DocumentView()->setFocus();
    // Ctrl+A selects the whole document, then Ctrl+C copies it through the view's own key
    // handling.
    QTest::keyClick(f->DocumentView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->DocumentView(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *keyed = QApplication::clipboard()->mimeData();
    ASSERT_NE(keyed, nullptr);
    QStringList keyedFormats = keyed->formats();
    for (const QString &format : commandFormats)
        EXPECT_TRUE(keyedFormats.contains(format)) << format.toStdString();
    // The RTF part offered by the keyboard copy is a real RTF document, not an empty entry.
    EXPECT_TRUE(keyed->data(QString::fromLatin1(tv::richtext::kRtfMime)).startsWith("{\\rtf1"));
    EXPECT_TRUE(keyed->text().contains(QStringLiteral("Payer:")));
}

namespace {

// A tab widget like the main window's: a start page, then one page per frame.
struct TTabs
{
    // Page 0 is the start page. Each frame sits inside its own page widget with a layout, so the
    // frame's parent is the page, not the tab widget.
    QTabWidget tabs;
    // QPointer becomes null once a frame is deleted, which is how the tests see that a close took
    // effect.
    std::vector<QPointer<TTestCalcFrame>> frames;

    explicit TTabs(int count)
    {
        tabs.addTab(new QWidget, QStringLiteral("Начало работы"));
        for (int i = 0; i < count; ++i) {
            auto *page = new QWidget;
            auto *lay = new QVBoxLayout(page);
            auto *f = new TTestCalcFrame(page);
            lay->addWidget(f);
            frames.emplace_back(f);
            tabs.addTab(page, f->GetCalcTitle());
        }
    }
};

// A widget deleted with deleteLater is only destroyed when the posted DeferredDelete events run.
// There is no event loop here, so they are sent by hand.
void ProcessDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(FrameBaseTest, ClosingAMiddleTabActivatesTheTabThatTookItsIndex)
{
    // Closing the frame on page 2 moves page 3 down to index 2. That page should then be the
    // current one.
    TTabs t(3); // pages 0 (start), 1, 2, 3
    t.tabs.setCurrentIndex(2);
    QWidget *next = t.tabs.widget(3);
    t.frames[1]->SpeedButton1->click();
    ProcessDeletes();
    EXPECT_TRUE(t.frames[1].isNull());
    EXPECT_EQ(t.tabs.count(), 3);
    EXPECT_EQ(t.tabs.currentIndex(), 2);
    EXPECT_EQ(t.tabs.currentWidget(), next);
    EXPECT_TRUE(shown.empty()); // an unchanged calculation closes without a question
}

TEST_F(FrameBaseTest, ClosingTheLastTabActivatesTheNewLast)
{
    TTabs t(3);
    // The last page is closed while current, so the new last page, index 2, takes over.
    t.tabs.setCurrentIndex(3);
    t.frames[2]->SpeedButton1->click();
    ProcessDeletes();
    EXPECT_TRUE(t.frames[2].isNull());
    EXPECT_EQ(t.tabs.count(), 3);
    EXPECT_EQ(t.tabs.currentIndex(), 2);
}

TEST_F(FrameBaseTest, ClosingTheOnlyCalculationShowsTheStartPage)
{
    TTabs t(1);
    // With no other calculation left, only the start page remains, and it becomes current.
    t.tabs.setCurrentIndex(1);
    t.frames[0]->SpeedButton1->click();
    ProcessDeletes();
    EXPECT_TRUE(t.frames[0].isNull());
    EXPECT_EQ(t.tabs.count(), 1);
    EXPECT_EQ(t.tabs.currentIndex(), 0);
}

TEST_F(FrameBaseTest, AFrameOutsideATabIgnoresTheCloseButton)
{
    QWidget holder;
    // One frame has a plain widget as parent, and the other has none. Neither sits in a tab, so
    // the close button deletes neither.
    QPointer<TTestCalcFrame> f = new TTestCalcFrame(&holder);
    f->SpeedButton1->click();
    ProcessDeletes();
    EXPECT_FALSE(f.isNull());
    QPointer<TTestCalcFrame> g = new TTestCalcFrame();
    g->SpeedButton1->click();
    ProcessDeletes();
    EXPECT_FALSE(g.isNull());
    // The parentless frame has to be deleted here; holder owns the other one.
    delete g;
}

TEST_F(FrameBaseTest, ShippedTemplatesAreCopiedOnlyWhereMissing)
{
    const QString src = DataFile(QStringLiteral("shipped"));
    WriteBytes(src + QStringLiteral("/tplA.rtf"), "{\\rtf1 shipped A}");
    WriteBytes(src + QStringLiteral("/tplB.rtf"), "{\\rtf1 shipped B}");
    const QString target = tv::TemplatesFolder();
    // The user's own tplA already exists, and tplB must be missing before the first install.
    WriteBytes(target + QStringLiteral("tplA.rtf"), "{\\rtf1 my own A}");
    if (QFileInfo::exists(target + QStringLiteral("tplB.rtf")))
        QFile::remove(target + QStringLiteral("tplB.rtf"));

    // Only names that were actually copied are returned. The user's tplA is left alone, and only
    // tplB is copied.
    EXPECT_EQ(tv::InstallTemplates(src), QStringList{QStringLiteral("tplB.rtf")});
    EXPECT_EQ(Bytes(target + QStringLiteral("tplA.rtf")), QByteArray("{\\rtf1 my own A}"));
    EXPECT_EQ(Bytes(target + QStringLiteral("tplB.rtf")), QByteArray("{\\rtf1 shipped B}"));
    // The copy can be edited by the user.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("tplB.rtf")).isWritable());
    // Edited after the copy: the next start keeps the user's text.
    WriteBytes(target + QStringLiteral("tplB.rtf"), "{\\rtf1 edited B}");
    // tplB now exists, so nothing is copied and nothing is returned, even though its content
    // differs from the shipped one.
    EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
    EXPECT_EQ(Bytes(target + QStringLiteral("tplB.rtf")), QByteArray("{\\rtf1 edited B}"));

    // Into a folder that does not exist yet.
    const QString fresh = DataFile(QStringLiteral("новая/Шаблоны"));
    // A folder that does not exist yet is created, and both templates are copied into it.
    EXPECT_EQ(tv::InstallTemplates(src, fresh).size(), 2);
    EXPECT_EQ(Bytes(fresh + QStringLiteral("/tplA.rtf")), QByteArray("{\\rtf1 shipped A}"));
}

// A template the program cannot put into «Шаблоны» is reported with the reason when it
// is installed (once: every new calculation installs again), and a Run that needs it says
// why it is missing instead of only that it is. Both reasons fail for root too.
TEST_F(FrameBaseTest, ATemplateThatCannotBeCopiedIsReportedOnceAndItsRunSaysWhy)
{
    QStringList reported;
    // Reports are captured here. The previous reporter is restored at the end, so later tests get
    // it back.
    const tv::TErrorReporter previous = tv::SetErrorReporter([&](const QString &text) { reported << text; });
    const QString src = DataFile(QStringLiteral("shipped"));
    WriteBytes(src + QLatin1Char('/') + tvtest::kTestTemplate, tvtest::TestTemplateRtf());
    const QString folder = tv::AppDataPath + QStringLiteral("Шаблоны");
    // Holds the file size limit only while engaged, from a case's make to its undo.
    std::optional<tvtest::TFileSizeLimit> limit;
    struct TCase
    {
        const char *name;
        std::function<void()> make, undo;
        QString reason; // empty: the system's words, whatever they are
    };
    const TCase cases[] = {
        {"the folder's name is taken by a file", [&] { WriteBytes(folder, "not a folder"); },
         [&] { QFile::remove(folder); }, folder + QStringLiteral(" не является каталогом")},
        // created, then cut short by the limit: the write failed, not the creation
        {"a copy beyond the file size limit", [&] { limit.emplace(16); }, [&] { limit.reset(); },
         QStringLiteral("не удалось записать файл %1/tplTestCalc.rtf.part: Превышен допустимый размер файла")
             .arg(folder)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        shown.clear();
        c.make();
        // The second install meets the same failure. It must not add a second report.
        const QStringList first = tv::InstallTemplates(src);
        const QStringList again = tv::InstallTemplates(src);
        // Keeps what the two direct installs reported, before the frame below adds anything.
        const QStringList saidAtInstall = reported;
        {
            auto f = Frame(); // installs the shipped templates: they fail too, and say so
            f->GetCalcActions()->Run();
        }
        c.undo();
        // Puts the list back to what the two installs said, so the count below covers exactly
        // those two.
        reported = saidAtInstall;
        EXPECT_TRUE(first.isEmpty());
        EXPECT_TRUE(again.isEmpty());
        ASSERT_EQ(reported.size(), 1) << reported.join(u'|').toStdString();
        const QString start =
            QStringLiteral("Не удалось скопировать шаблоны документов в каталог %1/:\ntplTestCalc.rtf: ").arg(folder);
        const QString end = QStringLiteral("\nДокументы по этим шаблонам не будут построены.");
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(reported[0].startsWith(start) && reported[0].endsWith(end)) << reported[0].toStdString();
            EXPECT_GT(reported[0].size(), start.size() + end.size()) << "no reason given";
        } else {
            EXPECT_EQ(reported[0].toStdString(), (start + c.reason + end).toStdString());
        }
        // The reason is the text between the fixed start and end. The Run warning must repeat the
        // same words.
        const QString why = reported[0].mid(start.size(), reported[0].size() - start.size() - end.size());
        // A failed copy leaves no ".part" file behind.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/tplTestCalc.rtf.part")));
        ExpectOneMessage(QMessageBox::Warning,
                         QStringLiteral("Шаблон \"tplTestCalc.rtf\" не найден.\nЕго не удалось скопировать в "
                                        "каталог %1/: %2")
                             .arg(folder, why));
    }
    // Once it can be copied, it is, and the Run builds its document.
    reported.clear();
    // The cause has been undone, so the copy succeeds, returns the template's name and reports
    // nothing.
    EXPECT_EQ(tv::InstallTemplates(src), QStringList{tvtest::kTestTemplate});
    EXPECT_TRUE(reported.isEmpty());
    auto f = Frame();
    shown.clear();
    f->edName->setText(QStringLiteral("Иванов"));
    f->GetCalcActions()->Run();
    EXPECT_TRUE(shown.empty());
    // The sum was never set, so the document shows 0.
    EXPECT_EQ(f->DocumentView()->toPlainText().trimmed(), QStringLiteral("Payer: Иванов, sum: 0."));
    tv::SetErrorReporter(previous);
}

// A template is installed again for each new calculation, and Qt's translations may load
// between two installs: a template that cannot be copied is told once for each failure,
// whatever the words of its reason are meanwhile, in Russian either way.
TEST_F(FrameBaseTest, ATemplateThatCannotBeCopiedIsToldOnceWhateverItsReasonSaysMeanwhile)
{
    // Qt's translations must not be loaded yet. Otherwise the second install below would not see
    // the wording of the reason change.
    ASSERT_EQ(QCoreApplication::translate("QIODevice", "Unknown error"), QStringLiteral("Unknown error"))
        << "Qt's translations are loaded already";
    QStringList reported;
    const tv::TErrorReporter previous = tv::SetErrorReporter([&](const QString &text) { reported << text; });
    const QString src = DataFile(QStringLiteral("shipped"));
    WriteBytes(src + QLatin1Char('/') + tvtest::kTestTemplate, tvtest::TestTemplateRtf());
    const QString folder = tv::AppDataPath + QStringLiteral("Шаблоны");
    const QString written =
        QStringLiteral("не удалось записать файл %1/tplTestCalc.rtf.part: Превышен допустимый размер файла")
            .arg(folder);
    {
        const tvtest::TFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        // The first failure is reported, while the reason is still in Qt's untranslated words.
        EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
        // Loads Qt's Russian translation, from Qt's own folder or from the system's, so the same
        // failure may now come with different wording.
        QTranslator russian;
        ASSERT_TRUE(russian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
                    russian.load(QStringLiteral("qtbase_ru"), QStringLiteral("/usr/share/qt6/translations")));
        QCoreApplication::installTranslator(&russian);
        EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
        QCoreApplication::removeTranslator(&russian);
    }
    // Both installs failed in the same way, so only one report was made, even though the wording
    // of the reason could differ between them.
    ASSERT_EQ(reported.size(), 1) << reported.join(u'|').toStdString();
    EXPECT_EQ(reported[0].toStdString(), QStringLiteral("Не удалось скопировать шаблоны документов в каталог %1/:\n"
                                                        "tplTestCalc.rtf: %2\nДокументы по этим шаблонам не будут "
                                                        "построены.")
                                             .arg(folder, written)
                                             .toStdString());

    // Another failure now: told, and the Run gives its reason.
    QDir(folder).removeRecursively();
    // A different failure: the folder's name is taken by a file. This one is reported again, but
    // only once for the two installs.
    WriteBytes(folder, "not a folder");
    EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
    EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
    ASSERT_EQ(reported.size(), 2) << reported.join(u'|').toStdString();
    EXPECT_TRUE(reported[1].contains(QStringLiteral("tplTestCalc.rtf: %1 не является каталогом").arg(folder)));
    // The text a Run shows for the missing template now carries the latest reason.
    EXPECT_EQ(tv::TemplateMissingText(tvtest::kTestTemplate),
              QStringLiteral("Шаблон \"tplTestCalc.rtf\" не найден.\nЕго не удалось скопировать в каталог %1/: %1 не "
                             "является каталогом")
                  .arg(folder));
    // Once copied, a later failure is told again.
    QFile::remove(folder);
    EXPECT_EQ(tv::InstallTemplates(src), QStringList{tvtest::kTestTemplate});
    QFile::remove(folder + QLatin1Char('/') + tvtest::kTestTemplate);
    {
        const tvtest::TFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        EXPECT_TRUE(tv::InstallTemplates(src).isEmpty());
    }
    EXPECT_EQ(reported.size(), 3);
    tv::SetErrorReporter(previous);
}

namespace {

// The hex SHA-256 of the bytes, in the form the digest table compares against.
QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// lstat does not follow symlinks, so a link shows its own type and inode rather than those of its
// target.
struct stat LinkStatus(const QString &path)
{
    struct stat st
    {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

// A copy in «Шаблоны» that is byte for byte an earlier shipped version of its template was
// never edited: the current version takes its place, without a word. Anything else there
// is the user's and stays as it is.
TEST_F(FrameBaseTest, AnUneditedEarlierTemplateIsReplacedAndAnythingElseStays)
{
    QStringList reported;
    const tv::TErrorReporter previous = tv::SetErrorReporter([&](const QString &text) { reported << text; });
    const QString name = QStringLiteral("tplEarlier.rtf");
    const QString src = DataFile(QStringLiteral("shipped-now"));
    const QByteArray current = "{\\rtf1 current version}";
    const QByteArray first = "{\\rtf1 first version}", second = "{\\rtf1 second version}";
    const QByteArray another = "{\\rtf1 another template's version}";
    WriteBytes(src + QLatin1Char('/') + name, current);
    // Each template name maps to the digests of its earlier versions. A digest listed under
    // another name never counts for this one.
    const tv::TTemplateDigests earlier = {{name, {Sha256(first), Sha256(second)}},
                                          {QStringLiteral("tplOther.rtf"), {Sha256(another)}}};
    const QString dest = tv::TemplatePath(name);
    const QString elsewhere = DataFile(QStringLiteral("elsewhere/") + name);
    QByteArray edited = second;
    // Changes one byte of the second version, so its digest matches neither earlier version.
    edited[8] = 'S';
    struct TCase
    {
        const char *name;
        std::function<void()> make;
        bool replaced;
    };
    const TCase cases[] = {
        {"the first version", [&] { WriteBytes(dest, first); }, true},
        {"the second version, read-only",
         [&] {
             WriteBytes(dest, second);
             // Read-only for everyone. The replacement must still happen and must keep these
             // rights.
             QFile::setPermissions(dest, QFile::ReadOwner | QFile::ReadGroup);
         },
         true},
        {"the second version with one byte edited", [&] { WriteBytes(dest, edited); }, false},
        {"an earlier version of another template", [&] { WriteBytes(dest, another); }, false},
        {"a link to the first version",
         [&] {
             // The link points at a copy of the first version kept elsewhere. The link is left
             // alone, and so is its target, as checked after the loop.
             WriteBytes(elsewhere, first);
             ASSERT_TRUE(QFile::link(elsewhere, dest));
         },
         false},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(dest).constData(), 0600), 0); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dest);
        reported.clear();
        c.make();
        const struct stat was = LinkStatus(dest);
        // Bytes are read only from regular files, because reading the fifo would block.
        const QByteArray wasBytes = S_ISREG(was.st_mode) ? Bytes(dest) : QByteArray();
        // No target folder is given, so the default templates folder is used, along with the table
        // of earlier digests.
        const QStringList done = tv::InstallTemplates(src, QString(), &earlier);
        const struct stat now = LinkStatus(dest);
        // Replacing an unedited earlier version, or leaving a file alone, is done without any
        // report.
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral(".part")));
        // The type and the access rights stay whatever happens.
        EXPECT_EQ(now.st_mode, was.st_mode);
        if (c.replaced) {
            EXPECT_EQ(done, QStringList{name});
            EXPECT_EQ(Bytes(dest), current);
            // A new inode shows that the current version arrived as a new file, not by rewriting
            // the old one.
            EXPECT_NE(now.st_ino, was.st_ino) << "written over in place";
        } else {
            EXPECT_TRUE(done.isEmpty());
            EXPECT_EQ(now.st_ino, was.st_ino);
            // For the other cases the same inode remains, and a regular file keeps its exact
            // bytes.
            if (S_ISREG(was.st_mode))
                EXPECT_EQ(Bytes(dest), wasBytes);
        }
    }
    EXPECT_EQ(Bytes(elsewhere), first);
    QFile::remove(dest);
    tv::SetErrorReporter(previous);
}

// A replace that fails (here the new version cannot be written) leaves the earlier copy as
// it was and is told once, with its reason; the next start that can, does it.
TEST_F(FrameBaseTest, AnEarlierTemplateThatCannotBeReplacedStaysAndIsToldOnce)
{
    QStringList reported;
    const tv::TErrorReporter previous = tv::SetErrorReporter([&](const QString &text) { reported << text; });
    const QString name = QStringLiteral("tplEarlier.rtf");
    const QString src = DataFile(QStringLiteral("shipped-now"));
    const QByteArray current = "{\\rtf1 current version}", first = "{\\rtf1 first version}";
    WriteBytes(src + QLatin1Char('/') + name, current);
    const tv::TTemplateDigests earlier = {{name, {Sha256(first)}}};
    const QString folder = tv::TemplatesFolder();
    // TemplatesFolder ends with a separator, so the name is appended directly, and the message
    // below shows the path the same way.
    const QString dest = folder + name;
    QFile::remove(dest);
    // The first version, 21 bytes, is written before the limit takes effect.
    WriteBytes(dest, first);
    {
        // With a 16-byte limit, the 23-byte current version cannot be written, so the replacement
        // fails.
        const tvtest::TFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        EXPECT_TRUE(tv::InstallTemplates(src, QString(), &earlier).isEmpty());
        // The second attempt fails in the same way and adds no report.
        EXPECT_TRUE(tv::InstallTemplates(src, QString(), &earlier).isEmpty());
    }
    ASSERT_EQ(reported.size(), 1) << reported.join(u'|').toStdString();
    EXPECT_EQ(reported[0].toStdString(),
              QStringLiteral("Не удалось обновить шаблоны документов в каталоге %1:\ntplEarlier.rtf: не удалось "
                             "записать файл %1tplEarlier.rtf.part: Превышен допустимый размер файла\nДокументы по "
                             "этим шаблонам будут построены по их прежним версиям.")
                  .arg(folder)
                  .toStdString());
    // The earlier copy is kept byte for byte, and no ".part" file is left beside it.
    EXPECT_EQ(Bytes(dest), first);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral(".part")));

    // Without the limit the replacement succeeds, returns the name and reports nothing new.
    EXPECT_EQ(tv::InstallTemplates(src, QString(), &earlier), QStringList{name});
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(Bytes(dest), current);
    QFile::remove(dest);
    tv::SetErrorReporter(previous);
}

TEST_F(FrameBaseTest, FileDialogsShowTheWholeFileType)
{
    QFileDialog dlg;
    dlg.setNameFilter(TCalcFrameBase::CalcFileFilter());
    // The fitting is applied before the dialog is shown. The widths are measured after show() and
    // processEvents() so the layout has been done.
    TCalcFrameBase::FitFileDialog(dlg);
    dlg.show();
    QApplication::processEvents();
    // "fileTypeCombo" is the object name of the file type box in Qt's own non-native dialog.
    auto *types = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // The box has to be at least as wide as the whole filter text takes to draw in its font.
    const int needed = types->fontMetrics().horizontalAdvance(TCalcFrameBase::CalcFileFilter());
    EXPECT_GE(types->width(), needed);
    // and the dialog still fits a 1366 x 768 screen
    EXPECT_LE(dlg.width(), 1366);
    EXPECT_LE(dlg.height(), 768);
    dlg.hide();
}
