/*
 * Implements the shared base of the calculation frames. It builds a title bar, a hidden wait bar
 * and a client area, binds the frame's handlers to its operation table, and keeps each operation's
 * enabled state, reporting changes through the main window's callback once one is set. Save and
 * Open go through a file dialog (replaceable by a hook) and the calculation file reader and
 * writer, with the hooks WriteParams, ReadParams, WriteExtra and ReadExtra supplying the data. The
 * document view is created on first use. An inputs-generation counter, bumped on every input
 * change and load, lets BuildDocument refuse a document built from stale inputs. BeginRunWait
 * saves and disables every known state, and EndRunWait restores them.
 */
#include "shell/APPFrameBase.h"

#include "services/FILEHelper.h"

#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "services/APPTemplates.h"
#include "shell/RichViewPreview.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"
#include "shell/TDocumentView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tv {

using tv::richtext::TDocumentView;
using tv::richtext::TRtfReport;

namespace {

const QString kCaption = QStringLiteral("Сообщение");

// Process-wide hook, empty by default. When it is set, AskFile calls it instead of showing a real
// dialog. A function-local static is constructed on first use, whichever frame asks first.
TCalcFrameBase::TFileDialogRunner &FileDialogRunner()
{
    static TCalcFrameBase::TFileDialogRunner runner;
    return runner;
}

// Same pattern for the preview: when set, PrintCalc and PreviewCalc hand the document to it
// instead of ShowPreview.
TCalcFrameBase::TPreviewRunner &PreviewRunner()
{
    static TCalcFrameBase::TPreviewRunner runner;
    return runner;
}

QString RunFileDialog(QWidget *parent, const TFileDialogRequest &r)
{
    QFileDialog dlg(parent, r.caption, r.folder);
    // Only OpenCalc needs an existing file. SaveCalc and ExportWord accept any name, so the user
    // can type a new one.
    const bool save = r.purpose != TFileDialogRequest::OpenCalc;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilter(r.filter);
    dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    TCalcFrameBase::FitFileDialog(dlg);
    // A cancelled dialog or an empty selection yields an empty string, and every caller treats
    // that as the user giving up.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

// The chosen name with the suffix added when the user typed another one.
QString WithSuffix(const QString &path, const QString &suffix)
{
    // The comparison ignores case. For suffix tvx, 'calc.TVX' is kept as is, 'calc' becomes
    // 'calc.tvx' and 'calc.txt' becomes 'calc.txt.tvx'.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

QString FolderOf(const QString &path)
{
    // The trailing slash makes the stored value usable directly as the next dialog's folder;
    // 'dir/sub/a.tvx' gives the absolute 'dir/sub/'.
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

void ShowError(QWidget *parent, const QString &text)
{
    tv::MessageBox(QMessageBox::Critical, kCaption, text, QMessageBox::Ok, parent);
}

// Every line edit of a calculation, the editors of its table cells included, takes no
// longer text than a calculation file keeps (the writer would refuse it on Save).
class TTextLengthLimit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Checked on each Show, so editors created later, such as table cell editors, are caught
        // as well. An edit already within the limit is left alone, and an edit outside every
        // calculation frame is never shortened.
        if (e->type() == QEvent::Show)
            if (auto *edit = qobject_cast<QLineEdit *>(o); edit && edit->maxLength() > tv::kMaxCalcTextChars)
                for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
                    if (qobject_cast<tv::TCalcFrameBase *>(w)) {
                        edit->setMaxLength(int(tv::kMaxCalcTextChars));
                        break;
                    }
        // Never consumes the event: the filter only adjusts the edit and lets the Show proceed.
        return false;
    }
};

void LimitTextLengths()
{
    // An application property marks the filter as installed, so all frames share one filter
    // instead of stacking one per frame. Without an application object nothing is installed.
    static const char *const kInstalled = "tvTextLengthLimit";
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property(kInstalled).toBool())
        return;
    // Parented to the application, so the filter lives as long as the application does.
    app->installEventFilter(new TTextLengthLimit(app));
    app->setProperty(kInstalled, true);
}

} // namespace

TCalcFrameBase::TCalcFrameBase(const TFrameSetup &setup, QWidget *parent) : QWidget(parent), FSetup(setup)
{
    setObjectName(setup.objectName);
    LimitTextLengths();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlCalcTitle = new QFrame(this);
    pnlCalcTitle->setObjectName(QStringLiteral("pnlCalcTitle"));
    pnlCalcTitle->setFrameShape(QFrame::NoFrame);
    pnlCalcTitle->setStyleSheet(
        QStringLiteral("QFrame#pnlCalcTitle { background: #EFEFEF; border-bottom: 1px solid #D4D4D4; }"));
    auto *titleLay = new QHBoxLayout(pnlCalcTitle);
    titleLay->setContentsMargins(4, 2, 2, 2);
    lblCalcTitle = new QLabel(pnlCalcTitle);
    lblCalcTitle->setObjectName(QStringLiteral("lblCalcTitle"));
    QFont f = lblCalcTitle->font();
    f.setBold(true);
    lblCalcTitle->setFont(f);
    titleLay->addWidget(lblCalcTitle, 1);
    SpeedButton1 = new QToolButton(pnlCalcTitle);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("x"));
    SpeedButton1->setToolTip(QStringLiteral("Закрыть расчет"));
    SpeedButton1->setAutoRaise(true);
    titleLay->addWidget(SpeedButton1);
    // The close button takes the same tab lookup and confirmation path as CloseCalc does from
    // anywhere else.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { CloseCalc(); });
    lay->addWidget(pnlCalcTitle);
    // The wait bar sits between the title and the client area and stays hidden until BeginRunWait.
    BuildRunWaitBar();
    lay->addWidget(pnlRunWait);

    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("pnlClient"));
    lay->addWidget(FClient, 1);

    // Set-up: title, kind, handlers and the states the frame starts with. The main
    // window's callback comes later, so nothing here is reported.
    // every kind but the upload test (3) carries its identifier
    if (FSetup.kind >= 1 && FSetup.kind <= 6 && FSetup.kind != 3)
        FGUID = QString::fromLatin1(tv::CalcTypeGUIDs[FSetup.kind]);
    // With a title format, the title always comes from the file path; SetFilePath with an empty
    // path gives the format with its '%s' removed.
    if (FSetup.titleFormat.isEmpty())
        SetCalcTitle(FSetup.caption);
    else
        SetFilePath(QString());

    // Only operations listed in handlers get a handler, and Execute on any other one shows the
    // missing-function warning. Each lambda captures this frame, which is why the destructor
    // clears them all.
    for (TCalcProcType op : FSetup.handlers) {
        switch (op) {
        case cptRun:
            // A Run that waits is not started again until it ends.
            FCalcActions.AssignRunAction([this] {
                if (!FRunWaiting)
                    RunCalc();
            });
            break;
        case cptPrint: FCalcActions.AssignPrintAction([this] { PrintCalc(); }); break;
        case cptExportWord: FCalcActions.AssignExportWordAction([this] { ExportWordCalc(); }); break;
        case cptPreview: FCalcActions.AssignPreviewAction([this] { PreviewCalc(); }); break;
        case cptCopyAsText: FCalcActions.AssignCopyAsTextAction([this] { CopyAsTextCalc(); }); break;
        case cptCopyAsRtf: FCalcActions.AssignCopyAsRtfAction([this] { CopyAsRtfCalc(); }); break;
        case cptSave: FCalcActions.AssignSaveAction([this] { SaveCalc(); }); break;
        case cptSaveAs: FCalcActions.AssignSaveAsAction([this] { SaveAsCalc(); }); break;
        case cptOpen: FCalcActions.AssignOpenAction([this] { OpenCalc(); }); break;
        }
    }
    // States are taken as given. An operation with no entry here makes GetCalcActionEnabled throw
    // and is skipped by BeginRunWait.
    FCalcActionsStates = FSetup.states;
    // A new calculation has no document to print, export or copy.
    for (TCalcProcType op : FSetup.handlers)
        if (IsDocumentCommand(op))
            FCalcActionsStates[op] = false;

    // Shipped templates the data folder lacks (a user's own files stay untouched).
    if (!tv::AppDataPath.isEmpty())
        tv::InstallTemplates();
}

TCalcFrameBase::~TCalcFrameBase()
{
    // The handlers capture this frame: none may outlive it.
    for (TCalcProcType op : AllCalcProcTypes)
        FCalcActions.Assign(op, {});
    // With the callback gone, any SetCalcActionEnabled during the rest of teardown returns without
    // touching state or the main window.
    FNotify = nullptr;
}

// ---- Contract ----------------------------------------------------------------------

void TCalcFrameBase::SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify pNotify)
{
    // Until this is set, SetCalcActionEnabled changes nothing at all: not the stored state, and
    // not FModified.
    FNotify = std::move(pNotify);
}

bool TCalcFrameBase::GetCalcActionEnabled(TCalcProcType pCalcProcType)
{
    const auto it = FCalcActionsStates.find(pCalcProcType);
    // A missing state is thrown as an error rather than read as disabled, so every operation the
    // main window asks about needs an entry in the setup's states.
    if (it == FCalcActionsStates.end())
        throw EAppError(QStringLiteral("Состояние операции %1 не задано").arg(int(pCalcProcType)));
    return it->second;
}

void TCalcFrameBase::SetCalcActionEnabled(TCalcProcType op, bool enabled)
{
    // With no main window attached the call is a no-op.
    if (!FNotify)
        return;
    // The Save state doubles as the modified flag. Enabling Save marks the calculation changed,
    // and SaveToFile and LoadFromFile clear the flag by disabling Save.
    if (op == cptSave)
        FModified = enabled;
    // While a Run waits the command stays off; the state comes back with EndRunWait.
    if (FRunWaiting && FStatesBeforeWait.count(op)) {
        // Only operations captured by BeginRunWait are deferred. Any other operation falls through
        // and is applied and reported at once.
        FStatesBeforeWait[op] = enabled;
        return;
    }
    FCalcActionsStates[op] = enabled;
    // A copy: the main window may replace the callback while it runs.
    const TCalcActionEnabledPropNotify notify = FNotify;
    notify(op, enabled);
}

bool TCalcFrameBase::IsModified() const
{
    // The Save state a frame starts with is no change of the user's.
    return FModified && FCalcActions.SaveExists();
}

bool TCalcFrameBase::ConfirmClose()
{
    // Closing ends a waiting Run: the question then is about the inputs alone.
    if (FRunWaiting)
        CancelRunWait();
    if (!IsModified())
        return true;
    // Yes closes only if the save succeeds, so a cancelled Save As or a failed write keeps the
    // tab. Cancel, or dismissing the box, keeps it open too.
    switch (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"),
                           QStringLiteral("Сохранить изменения в расчете?"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this)) {
    case QMessageBox::Yes: return SaveCalc();
    case QMessageBox::No: return true;
    default: return false;
    }
}

void TCalcFrameBase::SetCalcTitle(const QString &title)
{
    // The label is set every time, but titleChanged fires only on a real change.
    const bool changed = FTitle != title;
    FTitle = title;
    lblCalcTitle->setText(title);
    if (changed)
        emit titleChanged(title);
}

void TCalcFrameBase::SetFilePath(const QString &path)
{
    FFilePath = path;
    if (FSetup.titleFormat.isEmpty())
        return;
    const QString name =
        path.isEmpty() ? QString() : QStringLiteral(" [ ") + QFileInfo(path).fileName() + QStringLiteral(" ]");
    QString title = FSetup.titleFormat;
    // Every '%s' is replaced. With a format 'Расчет%s', the path 'd/a.tvx' gives 'Расчет [ a.tvx
    // ]' and an empty path gives 'Расчет'.
    title.replace(QLatin1String("%s"), name);
    SetCalcTitle(title);
}

// ---- Hooks and settings ------------------------------------------------------------

TCalcFrameBase::TFileDialogRunner TCalcFrameBase::SetFileDialogRunner(TFileDialogRunner runner)
{
    // Returns the previous hook so that a caller can put it back afterwards.
    TFileDialogRunner old = std::move(FileDialogRunner());
    FileDialogRunner() = std::move(runner);
    return old;
}

TCalcFrameBase::TPreviewRunner TCalcFrameBase::SetPreviewRunner(TPreviewRunner runner)
{
    TPreviewRunner old = std::move(PreviewRunner());
    PreviewRunner() = std::move(runner);
    return old;
}

QString TCalcFrameBase::CalcFileFilter()
{
    // Linux file names are case-sensitive: both spellings of the extension are shown.
    return QStringLiteral("Расчет Tarvento Zozaro (*.TVX *.tvx)");
}

QString TCalcFrameBase::CalcFolder()
{
    // Relative to the data folder. With an empty AppDataPath this is the bare relative name, and
    // SaveAsCalc then does not create it.
    return tv::AppDataPath + QStringLiteral("Расчеты/");
}

void TCalcFrameBase::FitFileDialog(QFileDialog &dialog)
{
    // The program's own dialog on every desktop: its fields can be sized.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Grows the dialog to at least 860 by 540 but never shrinks it.
    dialog.resize(qMax(dialog.width(), 860), qMax(dialog.height(), 540));
    // These object names belong to Qt's own non-native dialog. A widget that is not found is
    // simply skipped.
    if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QString TCalcFrameBase::AskFile(const TFileDialogRequest &request)
{
    if (FileDialogRunner())
        return FileDialogRunner()(this, request);
    return RunFileDialog(this, request);
}

QString TCalcFrameBase::SettingString(const QString &key, const QString &def) const
{
    // Without a settings store every key reads as its default, and writes are dropped.
    return tv::AppSettings ? tv::AppSettings->GetString(SettingsSection(), key, def) : def;
}

void TCalcFrameBase::SetSettingString(const QString &key, const QString &value)
{
    if (tv::AppSettings)
        tv::AppSettings->SetString(SettingsSection(), key, value);
}

// ---- Save and load -----------------------------------------------------------------

bool TCalcFrameBase::SaveCalc()
{
    // The result tells whether the calculation ended up saved, and ConfirmClose relies on it.
    // Nothing is saved while a Run waits.
    if (FRunWaiting)
        return false;
    // A calculation with no file yet goes through Save As, which asks for a name.
    if (FFilePath.isEmpty())
        return SaveAsCalc();
    // ReadyToSave can veto the save before any file is touched.
    if (!ReadyToSave())
        return false;
    return SaveToFile();
}

bool TCalcFrameBase::SaveAsCalc()
{
    if (FRunWaiting || !ReadyToSave())
        return false;
    const QString defaultFolder = CalcFolder();
    // The default folder is created only when there is a data folder. A remembered LastSavePath
    // overrides it as the starting folder.
    if (!tv::AppDataPath.isEmpty())
        QDir().mkpath(defaultFolder);

    TFileDialogRequest r;
    r.purpose = TFileDialogRequest::SaveCalc;
    r.caption = QStringLiteral("Сохранить как");
    r.folder = SettingString(QStringLiteral("LastSavePath"), defaultFolder);
    r.fileName = FSetup.saveFileName;
    r.filter = CalcFileFilter();
    r.defaultSuffix = QStringLiteral("tvx");
    QString file = AskFile(r);
    if (file.isEmpty())
        return false;
    file = WithSuffix(file, QStringLiteral("tvx"));
    // The folder is remembered even if the write then fails.
    SetSettingString(QStringLiteral("LastSavePath"), FolderOf(file));
    // FFilePath must hold the new name before SaveToFile, because the write goes to FFilePath. The
    // old path is kept so it can be put back on failure.
    const QString previous = FFilePath;
    SetFilePath(file);
    if (SaveToFile())
        return true;
    // The next Save goes where the calculation really is.
    SetFilePath(previous);
    return false;
}

bool TCalcFrameBase::SaveToFile()
{
    try {
        tv::TCalcParams params;
        // WriteParams fills the parameters. When this kind stores a document, its RTF bytes are
        // saved too, and WriteExtra can add its own data through the same database handle.
        WriteParams(params);
        std::optional<QByteArray> document;
        if (FSetup.storesDocument)
            document = DocumentView()->rtfBytes();
        tv::TCalcFile::Write(FFilePath, FGUID, params, document, [this](SQLite::Database &db) { WriteExtra(db); });
    } catch (const std::exception &e) {
        ShowError(this, QStringLiteral("Не удалось сохранить данные расчета\n") + tv::ExceptionText(e));
        return false;
    }
    // Disabling Save is what clears the modified flag.
    SetCalcActionEnabled(cptSave, false);
    return true;
}

bool TCalcFrameBase::LoadFromFile(const QString &AFilePath)
{
    if (FRunWaiting)
        return false;
    // A given path skips the dialog and leaves LastOpenFolder as it was. Only an empty path asks
    // the user.
    QString path = AFilePath;
    if (path.isEmpty()) {
        TFileDialogRequest r;
        r.purpose = TFileDialogRequest::OpenCalc;
        r.caption = QStringLiteral("Открыть");
        r.folder = SettingString(QStringLiteral("LastOpenFolder"), CalcFolder());
        // Falls back to the Save name when the setup has no name of its own for opening.
        r.fileName = FSetup.openFileName.isEmpty() ? FSetup.saveFileName : FSetup.openFileName;
        r.filter = CalcFileFilter();
        r.defaultSuffix = QStringLiteral("tvx");
        path = AskFile(r);
        if (path.isEmpty())
            return false;
        SetSettingString(QStringLiteral("LastOpenFolder"), FolderOf(path));
    }

    const QString failure = QStringLiteral("Не удалось загрузить данные расчета\n");
    // Everything is read (and checked) before any input changes.
    tv::TCalcFileContent content;
    try {
        // The reader gets FGUID as the expected type and calls ReadExtra with its database.
        content = tv::TCalcFile::Read(
            path, [this](SQLite::Database &db) { ReadExtra(db); }, FGUID);
        // A file without a type identifier is refused before any type comparison.
        if (!content.Guid) {
            ShowError(this, QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла."));
            return false;
        }
        if (*content.Guid != FGUID) {
            ShowError(this, QStringLiteral("Тип расчета в файле отличается от текущего. Выберите другой файл."));
            return false;
        }
        // The stored document is parsed into a throwaway QTextDocument first, so a corrupt
        // document fails here while the frame is still untouched.
        if (FSetup.storesDocument && content.PreviewContent && !content.PreviewContent->isEmpty()) {
            QTextDocument probe;
            QString error;
            if (!tv::richtext::tryReadRtf(*content.PreviewContent, &probe, &error))
                throw EAppError(error.isEmpty() ? QStringLiteral("Документ расчета поврежден") : error);
        }
    } catch (const std::exception &e) {
        ShowError(this, failure + tv::ExceptionText(e));
        return false;
    }

    try {
        // A Run that read the inputs before the load is out of date whatever happens.
        ++FInputsGeneration;
        // Reset comes before read, so inputs the file lacks fall back to reset values instead of
        // keeping the previous calculation's.
        ResetParams();
        if (FSetup.storesDocument)
            DocumentView()->clearDocument();
        SetFilePath(QFileInfo(path).absoluteFilePath());
        // ReadFileParam reads through FLoading. It points at the local content only while
        // ReadParams runs, and is cleared on both the normal and the failing path.
        FLoading = &content;
        ReadParams(content);
        FLoading = nullptr;
        if (FSetup.storesDocument && content.PreviewContent && !content.PreviewContent->isEmpty()) {
            QString error;
            if (!DocumentView()->loadRtf(*content.PreviewContent, &error))
                throw EAppError(error);
        }
        // A stored empty page is no document either.
        if (FDocumentView && !FDocumentView->isEmptyDocument()) {
            DocumentReady();
        } else {
            // The file has no document: nothing is left to print or copy.
            if (FDocumentView)
                FDocumentView->setPlaceholderText(QString());
            FDocumentOutOfDate = false;
            // FDocumentOutOfDate is cleared, so nothing later claims that a loaded calculation's
            // document went stale.
            SetDocumentCommands(false);
        }
        // Bumped again once loading ends, so a generation captured while ReadParams ran no longer
        // matches.
        ++FInputsGeneration;
    } catch (const std::exception &e) {
        FLoading = nullptr;
        ShowError(this, failure + tv::ExceptionText(e));
        return false;
    }
    // A freshly loaded calculation counts as unmodified, even if ReadParams reported changes on
    // the way.
    SetCalcActionEnabled(cptSave, false);
    return true;
}

QString TCalcFrameBase::ReadFileParam(const QString &key, const QString &def) const
{
    // Outside a load's ReadParams every key returns its default.
    return FLoading ? FLoading->ReadFileParam(key, def) : def;
}

// ---- Document ----------------------------------------------------------------------

TDocumentView *TCalcFrameBase::DocumentView()
{
    // Created on first use inside the client area. Code that only tests FDocumentView, rather than
    // calling DocumentView, never creates it.
    if (!FDocumentView) {
        FDocumentView = new TDocumentView(FClient);
        FDocumentView->setObjectName(QStringLiteral("rv"));
    }
    return FDocumentView;
}

bool TCalcFrameBase::HasDocumentFor(TCalcProcType op)
{
    // During a waiting Run, document commands do nothing and show nothing.
    if (FRunWaiting)
        return false;
    // Only a view that exists, is not empty and is not out of date passes.
    if (FDocumentView && !FDocumentView->isEmptyDocument() && !FDocumentOutOfDate)
        return true;
    // The command may still be reachable (a frame that enabled it): it says why it does nothing.
    SetCalcActionEnabled(op, false);
    // The view's own words when it has them (out of date), else that there is no document yet.
    const QString said = FDocumentView ? FDocumentView->placeholderText() : QString();
    tv::MessageBox(QMessageBox::Information, kCaption, said.isEmpty() ? QString::fromUtf8(kNoDocumentText) : said,
                   QMessageBox::Ok, this);
    return false;
}

void TCalcFrameBase::SetDocumentCommands(bool enabled)
{
    // Touches only the document commands this frame has handlers for, each through
    // SetCalcActionEnabled so the main window hears of it.
    for (TCalcProcType op : FSetup.handlers)
        if (IsDocumentCommand(op))
            SetCalcActionEnabled(op, enabled);
}

void TCalcFrameBase::PrintCalc()
{
    if (!HasDocumentFor(cptPrint))
        return;
    // The flag passed along is true for printing and false for a plain preview. The hook, when
    // set, replaces the real preview window.
    if (PreviewRunner())
        PreviewRunner()(DocumentView()->document(), true, this);
    else
        ShowPreview(DocumentView()->document(), true, this);
}

void TCalcFrameBase::PreviewCalc()
{
    if (!HasDocumentFor(cptPreview))
        return;
    if (PreviewRunner())
        PreviewRunner()(DocumentView()->document(), false, this);
    else
        ShowPreview(DocumentView()->document(), false, this);
}

void TCalcFrameBase::ExportWordCalc()
{
    if (!HasDocumentFor(cptExportWord))
        return;
    TFileDialogRequest r;
    r.purpose = TFileDialogRequest::ExportWord;
    r.caption = QStringLiteral("Экспорт в MS Word");
    // The export dialog starts in the data folder itself, not in a remembered folder.
    r.folder = tv::AppDataPath;
    // named after the calculation's file, or as Save names a new one
    r.fileName =
        (FFilePath.isEmpty() ? FSetup.saveFileName : QFileInfo(FFilePath).completeBaseName()) + QStringLiteral(".docx");
    r.filter = QStringLiteral("Документ Word (*.docx)");
    r.defaultSuffix = QStringLiteral("docx");
    QString file = AskFile(r);
    if (file.isEmpty())
        return;
    // For example, 'report' becomes 'report.docx'.
    file = WithSuffix(file, QStringLiteral("docx"));
    QString error;
    if (!DocumentView()->exportDocx(file, &error))
        ShowError(this, QStringLiteral("Не удалось экспортировать документ в MS Word\n") + error);
}

void TCalcFrameBase::CopyAsTextCalc()
{
    if (!HasDocumentFor(cptCopyAsText))
        return;
    DocumentView()->copyAllAsText();
}

void TCalcFrameBase::CopyAsRtfCalc()
{
    if (!HasDocumentFor(cptCopyAsRtf))
        return;
    DocumentView()->copyAllAsRtf();
}

void TCalcFrameBase::InputsChanged()
{
    // Only a document that was there goes out of date: a new calculation's empty view
    // says nothing.
    if (FDocumentView && !FDocumentView->isEmptyDocument()) {
        // The old document is dropped, and the out-of-date text takes its place; HasDocumentFor
        // later repeats that text to the user.
        FDocumentView->clearDocument();
        FDocumentView->setPlaceholderText(QString::fromUtf8(kDocumentOutOfDateText));
    }
    FDocumentOutOfDate = true;
    // Invalidates any document build that started from the previous inputs.
    ++FInputsGeneration;
    SetDocumentCommands(false);
    MarkModified();
}

void TCalcFrameBase::DocumentReady()
{
    FDocumentOutOfDate = false;
    if (FDocumentView)
        FDocumentView->setPlaceholderText(QString());
    SetDocumentCommands(true);
}

bool TCalcFrameBase::BuildDocument(const QString &templateName, const std::function<void(TRtfReport &)> &fill)
{
    // Uses the current generation, so a build made right away is never refused as stale. A Run
    // that finishes later passes the generation it read its inputs at to the overload instead.
    return BuildDocument(templateName, fill, FInputsGeneration);
}

bool TCalcFrameBase::BuildDocument(const QString &templateName, const std::function<void(TRtfReport &)> &fill,
                                   quint64 inputsGeneration)
{
    // For example, a Run reads its inputs at generation 4 and the user then edits them (generation
    // 5): its document is refused.
    if (inputsGeneration != FInputsGeneration) {
        // Built from inputs that are no longer on screen: such a document is never shown.
        // A document of the inputs on screen (a file loaded meanwhile) stays as it is.
        if (FDocumentOutOfDate || DocumentView()->isEmptyDocument()) {
            // The view is reset to the out-of-date text only when the screen holds no current
            // document.
            DocumentView()->clearDocument();
            FDocumentView->setPlaceholderText(QString::fromUtf8(kDocumentOutOfDateText));
            FDocumentOutOfDate = true;
            SetDocumentCommands(false);
        }
        return false;
    }
    const QString path = tv::TemplatePath(templateName);
    // Anything else in its place is read below and refused with the reason.
    if (!QFileInfo::exists(path)) {
        // With the reason when the program could not copy it there.
        tv::MessageBox(QMessageBox::Warning, kCaption, tv::TemplateMissingText(templateName), QMessageBox::Ok, this);
        return false;
    }
    const QString failure = QStringLiteral("Не удалось построить документ по шаблону \"%1\"\n").arg(templateName);
    // Only a plain file of template size: a FIFO or a device in «Шаблоны» must not hang or fill memory.
    QString readError;
    const std::optional<QByteArray> read = tv::ReadRegularFile(path, tv::kMaxTemplateBytes, &readError);
    if (!read) {
        ShowError(this, failure + readError);
        return false;
    }
    const QByteArray &templ = *read;
    QByteArray rtf;
    try {
        TRtfReport report;
        // fill supplies the report's values. With no fill, the template is executed with nothing
        // set by it.
        if (fill)
            fill(report);
        rtf = report.execute(templ);
    } catch (const std::exception &e) {
        ShowError(this, failure + tv::ExceptionText(e));
        return false;
    }
    QString error;
    // Only a document that loads into the view turns the document commands on.
    if (!DocumentView()->loadRtf(rtf, &error)) {
        ShowError(this, failure + error);
        return false;
    }
    DocumentReady();
    return true;
}

// ---- Run that waits -----------------------------------------------------------------

void TCalcFrameBase::BuildRunWaitBar()
{
    pnlRunWait = new QFrame(this);
    pnlRunWait->setObjectName(QStringLiteral("pnlRunWait"));
    pnlRunWait->setStyleSheet(
        QStringLiteral("QFrame#pnlRunWait { background: #FFF6D5; border-bottom: 1px solid #D4C48A; }"));
    auto *lay = new QHBoxLayout(pnlRunWait);
    lay->setContentsMargins(8, 6, 6, 6);
    lay->setSpacing(10);
    auto *busy = new QProgressBar(pnlRunWait);
    busy->setObjectName(QStringLiteral("pbRunWait"));
    busy->setRange(0, 0); // no figure to show: only that work goes on
    busy->setTextVisible(false);
    busy->setFixedWidth(90);
    lay->addWidget(busy, 0, Qt::AlignVCenter);
    lblRunWait = new QLabel(pnlRunWait);
    lblRunWait->setObjectName(QStringLiteral("lblRunWait"));
    lblRunWait->setWordWrap(true);
    lblRunWait->setTextFormat(Qt::PlainText);
    lay->addWidget(lblRunWait, 1);
    btnRunWaitCancel = new QPushButton(QStringLiteral("Отмена"), pnlRunWait);
    btnRunWaitCancel->setObjectName(QStringLiteral("btnRunWaitCancel"));
    lay->addWidget(btnRunWaitCancel, 0, Qt::AlignVCenter);
    connect(btnRunWaitCancel, &QPushButton::clicked, this, [this] { CancelRunWait(); });
    // Escape does what «Отмена» does, wherever the focus is in the window, while the
    // frame's wait shows (the wait window of old took Escape too).
    FRunWaitEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window-wide, but enabled only while a wait shows, so Escape is free the rest of the time.
    FRunWaitEscape->setContext(Qt::WindowShortcut);
    FRunWaitEscape->setEnabled(false);
    connect(FRunWaitEscape, &QShortcut::activated, this, [this] { CancelRunWait(); });
    pnlRunWait->hide();
}

void TCalcFrameBase::BeginRunWait(const QString &text, std::function<void()> cancel)
{
    // A second BeginRunWait during a wait only replaces the text and the cancel callback. States
    // are captured once, so EndRunWait restores the first snapshot.
    if (!FRunWaiting) {
        FRunWaiting = true;
        // WA_ForceDisabled tells whether the client was disabled explicitly, so EndRunWait does
        // not re-enable a client that was off before the wait.
        FClientWasEnabled = !FClient->testAttribute(Qt::WA_ForceDisabled);
        FStatesBeforeWait.clear();
        for (TCalcProcType op : AllCalcProcTypes) {
            const auto it = FCalcActionsStates.find(op);
            // Operations with no state entry are neither saved nor reported.
            if (it == FCalcActionsStates.end())
                continue;
            FStatesBeforeWait[op] = it->second;
            it->second = false;
            if (FNotify) {
                const TCalcActionEnabledPropNotify notify = FNotify;
                notify(op, false);
            }
        }
    }
    FRunCancel = std::move(cancel);
    lblRunWait->setText(text);
    FClient->setEnabled(false);
    pnlRunWait->show();
    FRunWaitEscape->setEnabled(true);
    // Keyboard focus lands on the Cancel button.
    btnRunWaitCancel->setFocus(Qt::OtherFocusReason);
}

void TCalcFrameBase::EndRunWait()
{
    if (!FRunWaiting)
        return;
    FRunWaiting = false;
    // The cancel callback is dropped even when it was never called.
    FRunCancel = nullptr;
    FRunWaitEscape->setEnabled(false);
    pnlRunWait->hide();
    FClient->setEnabled(FClientWasEnabled);
    // The saved table is moved out before notifying, so FStatesBeforeWait is already empty if a
    // notify starts a new wait.
    const TCalcActionsStates restored = std::exchange(FStatesBeforeWait, {});
    for (const auto &[op, enabled] : restored) {
        // States changed during the wait come back at their latest values, because
        // SetCalcActionEnabled wrote those changes into the saved table.
        FCalcActionsStates[op] = enabled;
        if (FNotify) {
            const TCalcActionEnabledPropNotify notify = FNotify;
            notify(op, enabled);
        }
    }
}

void TCalcFrameBase::CancelRunWait()
{
    if (!FRunWaiting)
        return;
    // The frame's cancel may end the wait itself.
    const std::function<void()> cancel = std::exchange(FRunCancel, nullptr);
    if (cancel)
        cancel();
    EndRunWait();
}

void TCalcFrameBase::CalcClosing()
{
    // Closing a frame always ends its wait, cancelling the pending work.
    CancelRunWait();
}

// ---- Close button ------------------------------------------------------------------

bool TCalcFrameBase::CloseCalc()
{
    // The frame's tab: its parent page (or the frame itself) inside a tab widget.
    QTabWidget *tabs = nullptr;
    QWidget *page = nullptr;
    // The parent page is tried first, then the frame itself. For each candidate, its nearest tab
    // widget ancestor decides: if the candidate is not one of that widget's pages, the candidate
    // is given up.
    for (QWidget *candidate : {parentWidget(), static_cast<QWidget *>(this)}) {
        if (!candidate)
            continue;
        for (QWidget *w = candidate->parentWidget(); w; w = w->parentWidget())
            if (auto *t = qobject_cast<QTabWidget *>(w)) {
                if (t->indexOf(candidate) >= 0) {
                    tabs = t;
                    page = candidate;
                }
                break;
            }
        if (tabs)
            break;
    }
    // Outside a tab widget the close does nothing.
    if (!tabs)
        return false;
    if (!ConfirmClose())
        return false;
    CalcClosing();

    const int index = tabs->indexOf(page);
    // The frame (whose button is running this) goes once control is back in the loop.
    tabs->removeTab(index);
    page->hide();
    page->deleteLater();
    // After the removal, the tab at the old index (or the last tab) becomes current. For example,
    // closing index 2 of 3 leaves 2 tabs and selects index 1.
    if (tabs->count() == 1)
        tabs->setCurrentIndex(0);
    else if (tabs->count() > 1)
        tabs->setCurrentIndex(index < tabs->count() ? index : tabs->count() - 1);
    return true;
}
} // namespace tv
