#pragma once
// What every calculation frame does alike: the contract with the main window (IIFrame),
// the table of operation states, the "modified" rule, the title with the file name, the
// close button, Save / Save As / Open of calculation files, Print, Preview, export to
// Word, the two copies and documents built from RTF templates.
//
// A frame derives from TCalcFrameBase, passes its TFrameSetup to the constructor, lays
// out its inputs in ClientArea() (placing DocumentView() where it wants it) and
// overrides the virtuals of its kind: ResetParams, WriteParams, ReadParams, RunCalc...

#include "services/APPCalcFile.h"
#include "shell/APPCommon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;
class QShortcut;
class QTextDocument;
class QToolButton;

namespace SQLite {
class Database;
}

namespace tv {
namespace richtext {
class TDocumentView;
class TRtfReport;
} // namespace richtext

// How a kind's frame starts.
struct TFrameSetup
{
    int kind = 0;                  // 1 to 6
    QString objectName;            // component name, also the settings section ("frameCalc_Gsp")
    bool savesFiles = false;       // kinds 1, 2, 4, 5: has a file path and Save / Open
    bool storesDocument = false;   // the file keeps the document (kinds 1, 4, 5)
    QString titleFormat;           // "  Расчет госпошлины%s"; empty: the title stays `caption`
    QString caption;               // the fixed title of frames that never show a file name
    QString saveFileName;          // default file name in the save dialog
    QString openFileName;          // in the open dialog (empty: saveFileName)
    QList<TCalcProcType> handlers; // operations the frame serves
    TCalcActionsStates states;     // the states it holds, and their values at start
};

// A file dialog the frame asks for; answered by the real dialog or by a test.
struct TFileDialogRequest
{
    enum TPurpose {
        SaveCalc,
        OpenCalc,
        ExportWord
    };
    TPurpose purpose = SaveCalc;
    QString caption;
    QString folder;        // initial folder
    QString fileName;      // proposed file name (without folder)
    QString filter;        // name filter
    QString defaultSuffix; // added by the dialog when the user types none
};

class TCalcFrameBase : public QWidget, public IIFrame
{
    Q_OBJECT
    Q_INTERFACES(tv::IIFrame)
public:
    TCalcFrameBase(const TFrameSetup &setup, QWidget *parent = nullptr);
    ~TCalcFrameBase() override;

    // ---- IIFrame ----
    TCalcActions *GetCalcActions() override { return &FCalcActions; }
    QString GetCalcTitle() override { return FTitle; }
    void SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify pNotify) override;
    // The stored state; throws EAppError for an operation the frame never stored.
    bool GetCalcActionEnabled(TCalcProcType pCalcProcType) override;

    int Kind() const { return FSetup.kind; }
    const TFrameSetup &Setup() const { return FSetup; }
    // The kind's identifier (empty for the upload test, kind 3).
    QString GUID() const { return FGUID; }
    QString FilePath() const { return FFilePath; }
    // Stores the path and puts its file name into the title.
    void SetFilePath(const QString &path);
    TCalcActions *CalcActions() { return &FCalcActions; }
    // The settings section of the frame: its component name.
    QString SettingsSection() const { return objectName(); }

    // Stores the state and reports it to the main window; does nothing (not even store)
    // while the main window has not set its callback.
    void SetCalcActionEnabled(TCalcProcType op, bool enabled);
    // A stored input changed: Save becomes enabled.
    void MarkModified() { SetCalcActionEnabled(cptSave, true); }
    // An input the document depends on changed: the document shown no longer matches
    // the inputs, so it is emptied (the view says why, when there was one) and Print, Preview, Export and
    // the copies are disabled until the next Run; Save becomes enabled.
    void InputsChanged();
    // A document for the current inputs is shown: the document commands are enabled.
    // BuildDocument calls it on success; a loaded file with a stored document too.
    void DocumentReady();
    // True between InputsChanged and the next DocumentReady.
    bool DocumentOutOfDate() const { return FDocumentOutOfDate; }
    // Counts the changes of the inputs: one more on every InputsChanged() and on a load.
    // A Run remembers it when it reads its inputs; its document is current only while
    // the count is the same.
    quint64 InputsGeneration() const { return FInputsGeneration; }

    // ---- Run that waits for work ----
    // A wait bar inside the frame shows the text and «Отмена»; the inputs (ClientArea)
    // are disabled, and so is every command of the frame, until EndRunWait. «Отмена»
    // (or Escape while the frame shows) calls cancel() and then EndRunWait(). Nothing
    // runs a nested event loop: Run returns, and its continuation calls EndRunWait.
    void BeginRunWait(const QString &text, std::function<void()> cancel);
    // Restores the inputs and the commands as they were (or as the frame set them
    // meanwhile). Does nothing when no wait is shown.
    void EndRunWait();
    bool RunWaiting() const { return FRunWaiting; }
    // The calculation goes (its tab closes or the program ends): a waiting Run is
    // cancelled. Called by the close button and the main window.
    void CalcClosing();
    // Unsaved changes: Save was reported enabled since the frame started or was last
    // saved or loaded, and the frame can save. A frame that never saves may answer
    // whether closing would lose what was typed.
    virtual bool IsModified() const;
    // Before the calculation closes: with unsaved changes, asks "Сохранить изменения в
    // расчете?" (Да saves first, Нет drops them, Отмена keeps the calculation open).
    // True when the calculation may close. A frame that never saves asks its own question.
    virtual bool ConfirmClose();
    // The input that takes the focus when the calculation opens (none: null).
    virtual QWidget *FirstInput() const { return nullptr; }

    // ---- Operation handlers ----
    virtual void RunCalc() {}
    // Frames' own Open command: the open dialog, then the file.
    virtual void OpenCalc() { LoadFromFile(QString()); }
    // True when the calculation was written (false: cancelled or failed).
    bool SaveCalc();
    // A failed write keeps the file the frame had before.
    bool SaveAsCalc();
    void PrintCalc();
    void PreviewCalc();
    void ExportWordCalc();
    void CopyAsTextCalc();
    void CopyAsRtfCalc();

    // Writes the calculation to FilePath(). On failure the user is told why, the previous
    // file stays as it was and the calculation stays modified. True on success.
    bool SaveToFile();
    // Reads a calculation file into the frame. An empty path asks for the file first
    // (cancel: nothing changes). The file is checked before any input is touched: a
    // missing or unreadable file, a file without a kind or of another kind is reported
    // and leaves inputs, path, title and Save state as they were. True when loaded.
    bool LoadFromFile(const QString &AFilePath);

    // The close button: asks about unsaved changes, then frees the frame's tab (nothing
    // when the frame is not in a tab). True when the tab was closed.
    bool CloseCalc();

    // The result document (created on first use, owned by the frame).
    tv::richtext::TDocumentView *DocumentView();
    // Where a frame lays out its own widgets (below the title panel).
    QWidget *ClientArea() const { return FClient; }

    // Builds the document from the template AppDataPath + "Шаблоны/" + templateName:
    // fill sets the variables and datasets. A missing template or a template that cannot
    // be filled is reported; the view then keeps its content and the result is false.
    bool BuildDocument(const QString &templateName, const std::function<void(tv::richtext::TRtfReport &report)> &fill);
    // The same for inputs read when the generation was inputsGeneration: when the
    // inputs changed since, nothing is built, the view says the document is out of date,
    // the document commands stay disabled and the result is false.
    bool BuildDocument(const QString &templateName, const std::function<void(tv::richtext::TRtfReport &report)> &fill,
                       quint64 inputsGeneration);

    QFrame *pnlCalcTitle = nullptr;
    QLabel *lblCalcTitle = nullptr;
    QToolButton *SpeedButton1 = nullptr; // "x", closes the calculation
    QFrame *pnlRunWait = nullptr;        // the wait bar of a Run (hidden)
    QLabel *lblRunWait = nullptr;
    QPushButton *btnRunWaitCancel = nullptr;

    // ---- Replaceable for tests ----
    // Answers a file dialog with the chosen path, or an empty one for Cancel.
    using TFileDialogRunner = std::function<QString(QWidget *parent, const TFileDialogRequest &request)>;
    static TFileDialogRunner SetFileDialogRunner(TFileDialogRunner runner);
    // Shows the preview of a document or prints it (ShowPreview by default).
    using TPreviewRunner = std::function<void(QTextDocument *doc, bool printNow, QWidget *parent)>;
    static TPreviewRunner SetPreviewRunner(TPreviewRunner runner);

    static QString CalcFileFilter();
    static QString CalcFolder(); // AppDataPath + "Расчеты/"
    // Sizes a file dialog so that its file-type field and columns show whole texts.
    static void FitFileDialog(QFileDialog &dialog);

signals:
    // The title changed (a file was saved under a new name or loaded).
    void titleChanged(const QString &title);

protected:
    // Puts every input to its default and empties the document (before a load).
    virtual void ResetParams() {}
    // Before Save or Save As asks for a file or writes one: false (the frame told the user
    // why) leaves the calculation unsaved.
    virtual bool ReadyToSave() { return true; }
    // Adds the kind's keys in write order (CALC_GUID is written by the base, first).
    virtual void WriteParams(tv::TCalcParams &params) const {}
    // Takes the kind's keys from a file that passed the kind check (after ResetParams).
    virtual void ReadParams(const tv::TCalcFileContent &file) {}
    // Extra rows of kind 4, written inside the save's transaction / read before the
    // inputs are touched (keep them, apply them in ReadParams).
    virtual void WriteExtra(SQLite::Database &db) {}
    virtual void ReadExtra(SQLite::Database &db) {}

    // The stored text of a key while ReadParams runs (def when missing, NULL or empty).
    QString ReadFileParam(const QString &key, const QString &def) const;

    void SetCalcTitle(const QString &title);

private:
    QString AskFile(const TFileDialogRequest &request);
    void BuildRunWaitBar();
    // «Отмена» of the wait bar.
    void CancelRunWait();
    // Print, Export, Preview and the copies: true when there is a current document,
    // else the user is told that the calculation has none yet.
    bool HasDocumentFor(TCalcProcType op);
    void SetDocumentCommands(bool enabled);
    QString SettingString(const QString &key, const QString &def) const;
    void SetSettingString(const QString &key, const QString &value);

    TFrameSetup FSetup;
    QString FGUID;
    QString FFilePath;
    QString FTitle;
    TCalcActionsStates FCalcActionsStates;
    TCalcActions FCalcActions;
    TCalcActionEnabledPropNotify FNotify;
    QWidget *FClient = nullptr;
    tv::richtext::TDocumentView *FDocumentView = nullptr;
    const tv::TCalcFileContent *FLoading = nullptr;
    bool FModified = false;
    bool FDocumentOutOfDate = false;
    quint64 FInputsGeneration = 0;
    bool FRunWaiting = false;
    std::function<void()> FRunCancel;
    QShortcut *FRunWaitEscape = nullptr;
    bool FClientWasEnabled = true;
    // The states the wait took away, given back by EndRunWait (changes the frame
    // makes meanwhile land here).
    TCalcActionsStates FStatesBeforeWait;
};

// What the emptied document view says after the inputs changed.
inline constexpr const char *kDocumentOutOfDateText =
    "Исходные данные изменены. Чтобы построить документ, нажмите «Выполнить» (F9).";
// Print, Export, Preview and the two copies: they act on the document shown, and a
// calculation starts without one.
inline constexpr bool IsDocumentCommand(TCalcProcType op)
{
    return op == cptPrint || op == cptExportWord || op == cptPreview || op == cptCopyAsText || op == cptCopyAsRtf;
}
// What Print, Export, Preview and the copies say while there is no document.
inline constexpr const char *kNoDocumentText = "Документа еще нет. Чтобы построить его, нажмите «Выполнить» (F9).";
} // namespace tv
