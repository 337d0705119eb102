#pragma once
// The contract between the main window and the calculation frames.

#include "services/CalcKinds.h"

#include <QString>
#include <QtPlugin>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

namespace tv {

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

// Implemented by every calculation frame (a QWidget with Q_INTERFACES(tv::IIFrame)),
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
} // namespace tv

Q_DECLARE_INTERFACE(tv::IIFrame, IIFrame_iid)
