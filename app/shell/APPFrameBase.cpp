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
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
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

TCalcFrameBase::TFileDialogRunner &FileDialogRunner()
{
    static TCalcFrameBase::TFileDialogRunner runner;
    return runner;
}

TCalcFrameBase::TPreviewRunner &PreviewRunner()
{
    static TCalcFrameBase::TPreviewRunner runner;
    return runner;
}

QString RunFileDialog(QWidget *parent, const TFileDialogRequest &r)
{
    QFileDialog dlg(parent, r.caption, r.folder);
    const bool save = r.purpose != TFileDialogRequest::OpenCalc;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilter(r.filter);
    dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    TCalcFrameBase::FitFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

// The chosen name with the suffix added when the user typed another one.
QString WithSuffix(const QString &path, const QString &suffix)
{
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

QString FolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

void ShowError(QWidget *parent, const QString &text)
{
    tv::MessageBox(QMessageBox::Critical, kCaption, text, QMessageBox::Ok, parent);
}

} // namespace

TCalcFrameBase::TCalcFrameBase(const TFrameSetup &setup, QWidget *parent) : QWidget(parent), FSetup(setup)
{
    setObjectName(setup.objectName);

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
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { CloseCalc(); });
    lay->addWidget(pnlCalcTitle);

    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("pnlClient"));
    lay->addWidget(FClient, 1);

    // Set-up: title, kind, handlers and the states the frame starts with. The main
    // window's callback comes later, so nothing here is reported.
    // every kind but the upload test (3) carries its identifier
    if (FSetup.kind >= 1 && FSetup.kind <= 6 && FSetup.kind != 3)
        FGUID = QString::fromLatin1(tv::CalcTypeGUIDs[FSetup.kind]);
    if (FSetup.titleFormat.isEmpty())
        SetCalcTitle(FSetup.caption);
    else
        SetFilePath(QString());

    for (TCalcProcType op : FSetup.handlers) {
        switch (op) {
        case cptRun: FCalcActions.AssignRunAction([this] { RunCalc(); }); break;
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
    FCalcActionsStates = FSetup.states;

    // Shipped templates the data folder lacks (a user's own files stay untouched).
    if (!tv::AppDataPath.isEmpty())
        tv::InstallTemplates();
}

TCalcFrameBase::~TCalcFrameBase()
{
    // The handlers capture this frame: none may outlive it.
    for (TCalcProcType op : AllCalcProcTypes)
        FCalcActions.Assign(op, {});
    FNotify = nullptr;
}

// ---- Contract ----------------------------------------------------------------------

void TCalcFrameBase::SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify pNotify)
{
    FNotify = std::move(pNotify);
}

bool TCalcFrameBase::GetCalcActionEnabled(TCalcProcType pCalcProcType)
{
    const auto it = FCalcActionsStates.find(pCalcProcType);
    if (it == FCalcActionsStates.end())
        throw EAppError(QStringLiteral("Состояние операции %1 не задано").arg(int(pCalcProcType)));
    return it->second;
}

void TCalcFrameBase::SetCalcActionEnabled(TCalcProcType op, bool enabled)
{
    if (!FNotify)
        return;
    FCalcActionsStates[op] = enabled;
    if (op == cptSave)
        FModified = enabled;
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
    if (!IsModified())
        return true;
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
    title.replace(QLatin1String("%s"), name);
    SetCalcTitle(title);
}

// ---- Hooks and settings ------------------------------------------------------------

TCalcFrameBase::TFileDialogRunner TCalcFrameBase::SetFileDialogRunner(TFileDialogRunner runner)
{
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
    return tv::AppDataPath + QStringLiteral("Расчеты/");
}

void TCalcFrameBase::FitFileDialog(QFileDialog &dialog)
{
    // The program's own dialog on every desktop: its fields can be sized.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.resize(qMax(dialog.width(), 860), qMax(dialog.height(), 540));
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
    if (FFilePath.isEmpty())
        return SaveAsCalc();
    return SaveToFile();
}

bool TCalcFrameBase::SaveAsCalc()
{
    const QString defaultFolder = CalcFolder();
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
    SetSettingString(QStringLiteral("LastSavePath"), FolderOf(file));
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
        WriteParams(params);
        std::optional<QByteArray> document;
        if (FSetup.storesDocument)
            document = DocumentView()->rtfBytes();
        tv::TCalcFile::Write(FFilePath, FGUID, params, document, [this](SQLite::Database &db) { WriteExtra(db); });
    } catch (const std::exception &e) {
        ShowError(this, QStringLiteral("Не удалось сохранить данные расчета\n") + tv::ExceptionText(e));
        return false;
    }
    SetCalcActionEnabled(cptSave, false);
    return true;
}

bool TCalcFrameBase::LoadFromFile(const QString &AFilePath)
{
    QString path = AFilePath;
    if (path.isEmpty()) {
        TFileDialogRequest r;
        r.purpose = TFileDialogRequest::OpenCalc;
        r.caption = QStringLiteral("Открыть");
        r.folder = SettingString(QStringLiteral("LastOpenFolder"), CalcFolder());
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
        content = tv::TCalcFile::Read(
            path, [this](SQLite::Database &db) { ReadExtra(db); }, FGUID);
        if (!content.Guid) {
            ShowError(this, QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла."));
            return false;
        }
        if (*content.Guid != FGUID) {
            ShowError(this, QStringLiteral("Тип расчета в файле отличается от текущего. Выберите другой файл."));
            return false;
        }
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
        ResetParams();
        if (FSetup.storesDocument)
            DocumentView()->clearDocument();
        SetFilePath(QFileInfo(path).absoluteFilePath());
        FLoading = &content;
        ReadParams(content);
        FLoading = nullptr;
        if (FSetup.storesDocument && content.PreviewContent && !content.PreviewContent->isEmpty()) {
            QString error;
            if (!DocumentView()->loadRtf(*content.PreviewContent, &error))
                throw EAppError(error);
            DocumentReady();
        }
    } catch (const std::exception &e) {
        FLoading = nullptr;
        ShowError(this, failure + tv::ExceptionText(e));
        return false;
    }
    SetCalcActionEnabled(cptSave, false);
    return true;
}

QString TCalcFrameBase::ReadFileParam(const QString &key, const QString &def) const
{
    return FLoading ? FLoading->ReadFileParam(key, def) : def;
}

// ---- Document ----------------------------------------------------------------------

TDocumentView *TCalcFrameBase::DocumentView()
{
    if (!FDocumentView) {
        FDocumentView = new TDocumentView(FClient);
        FDocumentView->setObjectName(QStringLiteral("rv"));
    }
    return FDocumentView;
}

void TCalcFrameBase::PrintCalc()
{
    if (PreviewRunner())
        PreviewRunner()(DocumentView()->document(), true, this);
    else
        ShowPreview(DocumentView()->document(), true, this);
}

void TCalcFrameBase::PreviewCalc()
{
    if (PreviewRunner())
        PreviewRunner()(DocumentView()->document(), false, this);
    else
        ShowPreview(DocumentView()->document(), false, this);
}

void TCalcFrameBase::ExportWordCalc()
{
    TFileDialogRequest r;
    r.purpose = TFileDialogRequest::ExportWord;
    r.caption = QStringLiteral("Экспорт в MS Word");
    r.folder = tv::AppDataPath;
    r.filter = QStringLiteral("Документ Word (*.docx)");
    r.defaultSuffix = QStringLiteral("docx");
    QString file = AskFile(r);
    if (file.isEmpty())
        return;
    file = WithSuffix(file, QStringLiteral("docx"));
    QString error;
    if (!DocumentView()->exportDocx(file, &error))
        ShowError(this, QStringLiteral("Не удалось экспортировать документ в MS Word\n") + error);
}

void TCalcFrameBase::CopyAsTextCalc()
{
    DocumentView()->copyAllAsText();
}

void TCalcFrameBase::CopyAsRtfCalc()
{
    DocumentView()->copyAllAsRtf();
}

void TCalcFrameBase::InputsChanged()
{
    // Only a document that was there goes out of date: a new calculation's empty view
    // says nothing.
    if (FDocumentView && !FDocumentView->isEmptyDocument()) {
        FDocumentView->clearDocument();
        FDocumentView->setPlaceholderText(QString::fromUtf8(kDocumentOutOfDateText));
    }
    FDocumentOutOfDate = true;
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        if (FSetup.handlers.contains(op))
            SetCalcActionEnabled(op, false);
    MarkModified();
}

void TCalcFrameBase::DocumentReady()
{
    FDocumentOutOfDate = false;
    if (FDocumentView)
        FDocumentView->setPlaceholderText(QString());
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        if (FSetup.handlers.contains(op))
            SetCalcActionEnabled(op, true);
}

bool TCalcFrameBase::BuildDocument(const QString &templateName, const std::function<void(TRtfReport &)> &fill)
{
    const QString path = tv::TemplatePath(templateName);
    // Anything else in its place is read below and refused with the reason.
    if (!QFileInfo::exists(path)) {
        tv::MessageBox(QMessageBox::Warning, kCaption,
                       QStringLiteral("Шаблон \"") + templateName + QStringLiteral("\" не найден."), QMessageBox::Ok,
                       this);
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
        if (fill)
            fill(report);
        rtf = report.execute(templ);
    } catch (const std::exception &e) {
        ShowError(this, failure + tv::ExceptionText(e));
        return false;
    }
    QString error;
    if (!DocumentView()->loadRtf(rtf, &error)) {
        ShowError(this, failure + error);
        return false;
    }
    DocumentReady();
    return true;
}

// ---- Close button ------------------------------------------------------------------

bool TCalcFrameBase::CloseCalc()
{
    // The frame's tab: its parent page (or the frame itself) inside a tab widget.
    QTabWidget *tabs = nullptr;
    QWidget *page = nullptr;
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
    if (!tabs)
        return false;
    if (!ConfirmClose())
        return false;

    const int index = tabs->indexOf(page);
    // The frame (whose button is running this) goes once control is back in the loop.
    tabs->removeTab(index);
    page->hide();
    page->deleteLater();
    if (tabs->count() == 1)
        tabs->setCurrentIndex(0);
    else if (tabs->count() > 1)
        tabs->setCurrentIndex(index < tabs->count() ? index : tabs->count() - 1);
    return true;
}
} // namespace tv
