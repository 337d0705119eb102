#pragma once
// The contract between the main window and the calculation frames, plus a few
// small helpers shared by the whole application.

#include <QString>
#include <QtPlugin>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

// The nine operations a frame may offer. The numbers index the main window's
// commands and every frame's table of operation states.
enum TCalcProcType : std::uint8_t {
    cptRun = 1,
    cptPrint = 2,
    cptExportWord = 3,
    cptPreview = 4,
    cptCopyAsText = 5,
    cptCopyAsRtf = 6,
    cptSave = 7,
    cptSaveAs = 8,
    cptOpen = 9,
};

inline constexpr std::array<TCalcProcType, 9> AllCalcProcTypes = {
    cptRun, cptPrint, cptExportWord, cptPreview, cptCopyAsText,
    cptCopyAsRtf, cptSave, cptSaveAs, cptOpen};

// A handler bound to a frame (capture the frame in the lambda). Empty = unassigned.
using TCalcActionProc = std::function<void()>;

// Bound to the main window: a frame reports that an operation became enabled or disabled.
using TCalcActionEnabledPropNotify = std::function<void(TCalcProcType pCalcProcType, bool pEnabled)>;

// A frame's table of operation states.
using TCalcActionsStates = std::map<TCalcProcType, bool>;

// One per frame, owned by it: one optional handler per operation. A runner
// without a handler shows a warning naming the missing function.
class TCalcActions
{
public:
    TCalcActions() = default;

    void AssignRunAction(TCalcActionProc p) { Assign(cptRun, std::move(p)); }
    void AssignPrintAction(TCalcActionProc p) { Assign(cptPrint, std::move(p)); }
    void AssignExportWordAction(TCalcActionProc p) { Assign(cptExportWord, std::move(p)); }
    void AssignPreviewAction(TCalcActionProc p) { Assign(cptPreview, std::move(p)); }
    void AssignCopyAsTextAction(TCalcActionProc p) { Assign(cptCopyAsText, std::move(p)); }
    void AssignCopyAsRtfAction(TCalcActionProc p) { Assign(cptCopyAsRtf, std::move(p)); }
    void AssignSaveAction(TCalcActionProc p) { Assign(cptSave, std::move(p)); }
    void AssignSaveAsAction(TCalcActionProc p) { Assign(cptSaveAs, std::move(p)); }
    void AssignOpenAction(TCalcActionProc p) { Assign(cptOpen, std::move(p)); }

    bool RunExists() const { return Exists(cptRun); }
    bool PrintExists() const { return Exists(cptPrint); }
    bool ExportWordExists() const { return Exists(cptExportWord); }
    bool PreviewExists() const { return Exists(cptPreview); }
    bool CopyAsTextExists() const { return Exists(cptCopyAsText); }
    bool CopyAsRtfExists() const { return Exists(cptCopyAsRtf); }
    bool SaveExists() const { return Exists(cptSave); }
    bool SaveAsExists() const { return Exists(cptSaveAs); }
    bool OpenExists() const { return Exists(cptOpen); }

    void Run() { Execute(cptRun); }
    void Print() { Execute(cptPrint); }
    void ExportWord() { Execute(cptExportWord); }
    void Preview() { Execute(cptPreview); }
    void CopyAsText() { Execute(cptCopyAsText); }
    void CopyAsRtf() { Execute(cptCopyAsRtf); }
    void Save() { Execute(cptSave); }
    void SaveAs() { Execute(cptSaveAs); }
    void Open() { Execute(cptOpen); }

    // The same by operation number, for code that walks all nine.
    void Assign(TCalcProcType op, TCalcActionProc p);
    bool Exists(TCalcProcType op) const;
    void Execute(TCalcProcType op);

    // The warning shown when an operation has no handler (caption "Уведомление").
    static QString MissingHandlerText(TCalcProcType op);

private:
    static bool ValidOp(TCalcProcType op) { return op >= cptRun && op <= cptOpen; }
    std::array<TCalcActionProc, 10> FProcs; // index 0 unused
};

// Implemented by every calculation frame (a QWidget with Q_INTERFACES(IIFrame)),
// reached from the main window with qobject_cast<IIFrame *>(widget).
// Carries no ownership: the frame belongs to its tab.
class IIFrame
{
public:
    virtual ~IIFrame() = default;
    virtual TCalcActions *GetCalcActions() = 0;
    virtual QString GetCalcTitle() = 0;
    virtual void SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify pNotify) = 0;
    virtual bool GetCalcActionEnabled(TCalcProcType pCalcProcType) = 0;
};

#define IIFrame_iid "{15C95505-8C9F-4065-970A-6A37482666F5}"
Q_DECLARE_INTERFACE(IIFrame, IIFrame_iid)

// Failures inside the application are exceptions carrying the message text.
class EAppError : public std::runtime_error
{
public:
    explicit EAppError(const QString &message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

namespace tv {

// Fixed identifiers of the six calculation kinds, indexed 1 to 6 (index 0 is empty).
// Written as CALC_GUID into calculation files.
inline constexpr std::array<const char *, 7> CalcTypeGUIDs = {
    "",
    "{0D545592-9B23-4344-9593-2A4AC6C1A1C6}", // 1 late-delivery penalty
    "{9D62DAF9-2BEE-4581-A583-AA32B3723EEF}", // 2 state duty
    "{10AB541C-0265-4D58-A743-99FBB769520F}", // 3 spreadsheet upload test
    "{D0BFCEB2-3807-45E4-BBB4-A33C837F4572}", // 4 housing and utility penalties
    "{6596DA4B-69A1-46DF-950C-4F47AC93B617}", // 5 indexation of awarded sums
    "{48F782DC-9FB2-4395-BBCB-1DE91A49475C}", // 6 distribution of court expenses
};

// The kind (1 to 6) whose identifier equals guid exactly; 0 when none does.
int CalcTypeByGUID(const QString &guid);

// A new random GUID, braced and upper case: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
QString NewGUIDString();

// Version of a file: only the program's own file carries one (set by the build).
// Throws EAppError "Can't get file version information for <file>" otherwise.
void GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build);

// "major.minor" of the running program; empty when its file cannot be found.
QString GetAppVersion();

// Creates the application database at path from the embedded schema script,
// creating missing parent folders and replacing any file there. Throws EAppError.
void ExtractDbTemplate(const QString &path);

} // namespace tv
