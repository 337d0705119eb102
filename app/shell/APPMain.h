#pragma once
// The main window: a ribbon with the commands, one tab per open calculation and a
// status bar with the state of the reference data and of the internet connection.

#include "shell/APPCommon.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMessageBox;
class QStatusBar;
class QTimer;
class QTabWidget;

namespace tv {

class TReferenceData;
struct TReferenceRebuild;
class TInternetWatcher;
class TformInitDb;

// True when the reference data could not be loaded at start.
extern bool ReferenceDbNotLoaded;

// The reference tables of the running program (owned by the main window); null
// while no main window exists.
TReferenceData *ReferenceDb();

// The enabled state of every command of the operation map, by operation number
// (index 0 unused). big[] is meaningful for operations 1 to 6 only.
struct TCommandStates
{
    std::array<bool, 10> big{};
    std::array<bool, 10> small{};
    bool operator==(const TCommandStates &) const = default;
};

// Operations that have a big action (1 to 6).
inline bool HasBigAction(int op)
{
    return op >= cptRun && op <= cptCopyAsRtf;
}

// The commands for the active frame: an operation is enabled when the frame has its
// handler and (asked only then) reports it enabled. No frame (actions null): all off.
TCommandStates ComputeCommandStates(const TCalcActions *actions,
                                    const std::function<bool(TCalcProcType)> &reportedEnabled);

// The application's standard error report: an error box captioned with the title.
void ReportAppError(const QString &text);

// Registers the embedded Open Sans faces and makes Open Sans, 13 pixels high, the
// font of every window. False when no face could be registered.
bool RegisterEmbeddedFonts();

class TRibbon;

class TformMain : public QMainWindow
{
    Q_OBJECT
public:
    // referenceDir: folder that holds data/erz.json and data/kn.json (empty: AppPath).
    explicit TformMain(QWidget *parent = nullptr, const QString &referenceDir = QString());
    ~TformMain() override;

    // Creates the tab and frame of a calculation kind and makes it active. Null (and
    // nothing changed) for a kind without a frame class, -1 included.
    QWidget *AddCalcTab(int kind);
    // The frame of the active tab, or null on the start page.
    IIFrame *ActivePageCalcInterface() const;
    // The frame widget kept by a tab page (null for the start page or a foreign widget).
    static QWidget *FrameOfTab(QWidget *page);

    // Probes the internet and recomputes every command from the active frame.
    void CheckCalcActions();
    // The callback handed to every frame: moves the big and small command of op.
    void SetFrameActionEnabled(TCalcProcType op, bool enabled);

    void RunActiveCalc();
    void PrintActiveCalc();
    void ExportWordActiveCalc();
    void PreviewActiveCalc();
    void CopyAsTextActiveCalc();
    void CopyAsRtfActiveCalc();
    void SaveActiveCalc();
    void SaveAsActiveCalc();
    void OpenActiveCalc();
    // Ctrl+W: closes the active calculation (asking first about unsaved changes).
    void CloseActiveCalc();

    // "Новый": the selector, then a tab of the chosen kind.
    void NewCalculation();
    // "Открыть": the file dialog, then OpenCalculation.
    void Open();
    // Opens a calculation file in a new tab of its kind and returns the tab; a file
    // already open in a tab shows that tab and returns it. An empty
    // path opens nothing (null); a missing file, a file that is not a calculation file,
    // an unreadable one and one of a kind the program cannot open throw EAppError with
    // the reason; a file without the kind is refused with a message (null). A file the
    // frame refuses (it says why) leaves no tab behind (null).
    QWidget *OpenCalculation(const QString &fileName);
    // OpenCalculation with its errors shown by the standard error report.
    QWidget *OpenCalculationReported(const QString &fileName);

    void OpenTemplateFolder();
    void ShowAbout();
    // Asks, then builds the reference tables anew off the window's thread; the window
    // goes on meanwhile, and takes the new tables over when they are ready.
    void RebuildReferenceData();
    // True while a rebuild runs (its command is off meanwhile).
    bool RebuildRunning() const { return FRebuildRunning; }

    // The hand-off of a second instance: show the window / open the file. A file that
    // cannot be opened is told in one box: while it is open, later failures join it
    // (the first few listed, the others counted).
    void ActivateFromHandOff();
    void OpenFromHandOff(const QString &fileName);
    // count handed-over files were dropped: too many came at once.
    void HandOffsDropped(int count);

    // Status texts of panel 0 (reference data) and panel 1 (internet).
    QString StatusText(int panel) const;
    // True while the background internet check has not answered yet.
    bool InternetCheckPending() const;

    // The selector is replaceable for tests (returns a kind or -1).
    using TSelectorRunner = std::function<int(QWidget *parent)>;
    static void SetNewCalcSelectorRunner(TSelectorRunner runner);

    QAction *BigAction(int op) const { return HasBig(op) ? FBig[op] : nullptr; }
    QAction *SmallAction(int op) const { return (op >= 1 && op <= 9) ? FSmall[op] : nullptr; }

    QTabWidget *pgcCalcs = nullptr;
    QWidget *tsBegin = nullptr;
    QStatusBar *sbStatus = nullptr;
    TRibbon *ribbon = nullptr;

    QAction *actBig_ShowNewCalcSelector = nullptr;
    QAction *actSmall_ShowNewCalcSelector = nullptr;
    QAction *actSmall_OpenAny = nullptr;
    QAction *actSmall_Open = nullptr;
    QAction *actSmall_Save = nullptr;
    QAction *actSmall_SaveAs = nullptr;
    QAction *actBig_Calc = nullptr;
    QAction *actSmall_Calc = nullptr;
    QAction *actOpenTemplateFolder = nullptr;
    QAction *actBig_ExpWord = nullptr;
    QAction *actSmall_ExpWord = nullptr;
    QAction *actBig_Preview = nullptr;
    QAction *actSmall_Preview = nullptr;
    QAction *actBig_Print = nullptr;
    QAction *actSmall_Print = nullptr;
    QAction *actBig_CopyWithFormat = nullptr;
    QAction *actSmall_CopyWithFormat = nullptr;
    QAction *actBig_CopyNoFormat = nullptr;
    QAction *actSmall_CopyNoFormat = nullptr;
    QAction *actBig_RebuildERZBase = nullptr;
    QAction *actAbout = nullptr;
    QAction *actCloseCalc = nullptr;

protected:
    // Closing the window asks about every calculation with unsaved changes first.
    void closeEvent(QCloseEvent *event) override;
    // Every command key of the window wins over the fields' own bindings (a line edit
    // takes Ctrl+W for itself under X11), wherever the focus is in the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool HasBig(int op) { return op >= 1 && op <= 6; }
    // A key that one of the window's commands has as its shortcut.
    bool IsCommandKey(const QKeyEvent &key) const;
    void CreateActions();
    void CreateRibbon();
    void CreateStatusBar();
    void SetStatus(int panel, const QString &iconName, const QString &text);
    void UpdateInternetPanel();
    // Enables the commands the active frame offers (no probe).
    void UpdateCommands();
    void UpdateReferencePanel();
    void ApplyCommandStates(const tv::TCommandStates &states);
    void OnPageChanged();
    void FocusFirstInput(QWidget *page);
    // The tab whose calculation is bound to this file (canonical path), or null.
    QWidget *TabOfFile(const QString &canonicalPath) const;
    // With unsaved changes in the tab's calculation: shows it and asks. True: may close.
    bool ConfirmCloseTab(QWidget *page);
    // Runs a command, showing any error it throws.
    void Guarded(const std::function<void()> &fn);
    // OpenCalculation with its refusal put into *refusal instead of a box of its own.
    QWidget *OpenCalculationOrRefuse(const QString &fileName, QString *refusal);
    // Takes a calculation's tab away (its page is deleted once control is back in the loop).
    void DropTab(QWidget *page);
    // files: how many handed-over files the failure stands for.
    void ReportHandOffFailure(const QString &text, int files = 1);
    void RefreshHandOffBox();
    void RebuildDone(const std::shared_ptr<tv::TReferenceRebuild> &rebuild);

    TInternetWatcher *FInternet = nullptr;
    std::array<QAction *, 10> FBig{};
    std::array<QAction *, 10> FSmall{};
    std::array<QLabel *, 2> FStatusPic{};
    std::array<QLabel *, 2> FStatusText{};
    std::unique_ptr<tv::TReferenceData> FReferenceData;
    bool FAddingTab = false;
    bool FRebuildRunning = false;
    QPointer<tv::TformInitDb> FRebuildProgress;
    // The box of failed hand-offs while it is open: how many files failed, the first
    // failures, how many files those stand for and how long their lines are.
    QPointer<QMessageBox> FHandOffBox;
    qint64 FHandOffFailed = 0;
    QStringList FHandOffLines;
    qint64 FHandOffLinedFiles = 0;
    qsizetype FHandOffListedChars = 0;
    QTimer *FHandOffBoxRefresh = nullptr;
};
} // namespace tv
