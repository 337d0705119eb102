#pragma once

// The state-duty frame (kind 2): the duty is recomputed on every change of an
// input and shown with a short result document and useful links. Pages: a
// single claim with the mass calculation, the summary of several duties, the
// surcharge or refund after a change of the claim, and the distribution of the
// duty between the parties.

#include "frames/gsp/GspCalc.h"
#include "frames/gsp/GspInputs.h"
#include "shell/APPACControls.h"
#include "shell/APPFrameBase.h"

#include <QPlainTextEdit>
#include <QUrl>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace tv::gsp {

// The memo of the state-duty frame: whatever is pasted into it arrives as a
// column of numbers (the filtered column also replaces the clipboard's text).
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);

    // The paste: the clipboard's numbers, one per line, at the caret. A read-only
    // memo pastes nothing.
    void PasteFiltered();
    // The lines as the user sees them; a trailing empty line does not count.
    QStringList Lines() const;

protected:
    void insertFromMimeData(const QMimeData *source) override;
};

class TframeCalc_Gsp : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 2;
    static constexpr bool SavesFiles = true;

    explicit TframeCalc_Gsp(QWidget *parent = nullptr);
    ~TframeCalc_Gsp() override;

    // Opens a link's address; replaceable for tests. Only http and https
    // addresses ever reach it. Returns the previous opener.
    using TLinkOpener = std::function<bool(const QUrl &url)>;
    static TLinkOpener SetLinkOpener(TLinkOpener opener);

    // The single-claim duty and the mass calculation (in this order after every
    // change on page 1).
    void Recalculation();
    void Mass_Recalculation();
    void Summary_Recalculation();
    void Additional_Recalculation();
    void Distribution_Recalculation();
    // Copies the claim and duty of the active page into the other pages.
    void SyncClaimAndDuty();
    // Rebuilds the result document.
    void ShowResults();

    const TGSPInputData &InputData() const { return GSPInputData; }
    // The inputs as the fields hold them; the fields set from inputs (each change
    // runs its handler, as a user's would).
    TGspInputs Inputs() const;
    void ShowInputs(const TGspInputs &inputs);
    // "Цена иска" takes the focus when the calculation opens.
    QWidget *FirstInput() const override { return P1_Claim_Edit; }
    // The amount fields a user types into; each shows whether it holds an amount.
    QList<TEdit *> AmountEdits() const;
    // The caption and address of link 1 to 10.
    QString LinkCaption(int index) const;
    QString LinkAddress(int index) const;
    // Opens link 1 to 10 when its address is http or https; false otherwise.
    // A link without an address is not shown.
    bool OpenLink(int index);

protected:
    void ResetParams() override;
    void WriteParams(tv::TCalcParams &params) const override;
    void ReadParams(const tv::TCalcFileContent &file) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widgets: tests find them by their object names, which are these names.
    // ---- Page 1: "Простой" ----
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    TEdit *P1_Claim_Edit = nullptr;
    TEdit *P1_StateDuty_Edit = nullptr;
    QCheckBox *P1_CourtOrder_CheckBox = nullptr;
    QCheckBox *P1_ConsumerProtection_CheckBox = nullptr;
    QRadioButton *P1_SOU_Radio = nullptr, *P1_AS_Radio = nullptr;
    QRadioButton *P1_FL_Radio = nullptr, *P1_UL_Radio = nullptr;
    QRadioButton *P1_FI_Radio = nullptr, *P1_AK_Radio = nullptr, *P1_NI_Radio = nullptr, *P1_KN_Radio = nullptr;
    TMemo *P1_MassCalc_Memo = nullptr;
    TMemo *P1_MassResult_Memo = nullptr;
    QCheckBox *CorrectCourtOptionFor500 = nullptr;

    // ---- Page 2: "Сводный" ----
    TEdit *P2_StateDuty_i_Edit = nullptr;
    TEdit *P2_StateDuty_n_Edit = nullptr;
    std::array<TEdit *, 4> P2_Add_Edit{};
    TEdit *P2_Total_Edit = nullptr;
    QToolButton *P2_Image1 = nullptr;

    // ---- Page 3: "Доплата / возврат" ----
    TEdit *P3_Claim1_Edit = nullptr;
    TEdit *P3_StateDuty1_Edit = nullptr;
    QToolButton *P3_Image1 = nullptr;
    TEdit *P3_Claim2_Edit = nullptr;
    TEdit *P3_StateDuty2_Edit = nullptr;
    QLabel *P3_Additional_Label = nullptr;
    TEdit *P3_Additional_Edit = nullptr;

    // ---- Page 4: "Распределение" ----
    TEdit *P4_Claim_Edit = nullptr;
    TEdit *P4_StateDuty_Edit = nullptr;
    QToolButton *P4_Image1 = nullptr;
    TEdit *P4_Satisfied_Edit = nullptr;
    TEdit *P4_Denied_Edit = nullptr;
    TEdit *P4_ToPlaintiff_Edit = nullptr;
    TEdit *P4_ToDefendant_Edit = nullptr;

    // ---- The document, with the links ----
    QTextBrowser *rv = nullptr;

    void BuildLayout();
    void WireEvents();
    void LoadLinkSettings();

    // A court, instance, payer or reduction option changed.
    void P1_OptionsChanged();
    void P1_Claim_EditChange();
    void P1_Claim_EditClick();
    void P1_Claim_EditExit();
    void PageControl1Change();
    void P2_StateDuty_i_EditClick(TEdit *edit);
    void P2_StateDuty_i_EditExit();
    void P2_StateDuty_n_EditExit(TEdit *edit);
    void P2_StateDuty_i_EditChange();
    void P1_MassCalc_MemoChange();
    void P3_Claim1_EditChange();
    void P3_Claim2_EditChange();
    void P3_StateDuty1_EditChange();
    void P3_Claim1_EditExit();
    void P4_Claim_EditChange();
    void P4_StateDuty_EditChange();
    void P4_Satisfied_EditChange();
    void P4_AmountEditEnter(TEdit *edit);
    void P4_AmountEditExit(TEdit *edit);
    void rvJump(const QUrl &url);

    // The key filter of the amount edits: Ctrl+V replaces the whole text, Ctrl+C
    // copies it, only digits and the comma are typed. True when consumed.
    bool P1_Claim_EditKeyPress(TEdit *edit, QKeyEvent *e);
    bool P1_MassCalc_MemoKeyPress(QKeyEvent *e);
    bool P1_MassResult_MemoKeyPress(QKeyEvent *e);

    // The duty of a zero claim with the current court, instance and payer.
    QString ZeroClaimDuty() const;
    QString ActivePageDuty() const;
    // The claim whose duty ActivePageDuty shows, and its field.
    QString ActivePageClaim() const;
    TGspField ActivePageClaimField() const;
    // A red frame and a tooltip with the reason while the field holds no amount.
    void ShowAmountState(TEdit *edit);
    // The same on "Судебный приказ" while a court order may not decide the claim.
    void ShowCourtOrderState(const TGspInputs &inputs);
    // The same on the claims memo while a line of it gives no duty.
    void ShowMassState();
    // A duty into a duty edit: page 4 shows kopecks with grouped thousands, the
    // others the short edit form. Text that is no amount goes in as it is.
    void SetDutyText(TEdit *edit, const QString &text);
    // A claim into a claim edit: page 4 shows it to the kopeck while it is not
    // being typed into; the others take the short form.
    void SetClaimText(TEdit *edit, const QString &text);
    // An amount as page 4 shows it, and as the file keeps it; text that is no
    // amount stays as it is.
    static QString Page4Text(const QString &text);
    static QString StoredText(const QString &text);
    // A failure no handler may let out of the event loop: the user is told.
    void ReportFailure(const std::exception &e) const;
    // A slot that reports instead of throwing.
    template <class F>
    auto Safe(F fn)
    {
        return [this, fn] {
            try {
                fn();
            } catch (const std::exception &e) {
                ReportFailure(e);
            }
        };
    }
    // A point or the keypad's decimal key: the decimal comma.
    static bool IsDecimalKey(QKeyEvent *e);
    // Sets a radio button as a stored flag would: "1" checks it, "0" unchecks it.
    void SetRadioFlag(QRadioButton *radio, bool checked);
    void SetPayerEnabled(bool enabled);

    QList<TEdit *> AllEdits() const;
    QList<TEdit *> AuxEdits() const; // the edits of pages 2 to 4

    TGSPInputData GSPInputData;
    // Handlers that take part in chains of change events run at most once at a
    // time, so no chain of text updates can come back to where it began.
    bool FInRecalculation = false;
    bool FInMassRecalculation = false;
    bool FInSummary = false;
    bool FInAdditional = false;
    bool FInDistribution = false;
    bool FInSync = false;
    bool FInShowResults = false;
    bool FInP1ClaimChange = false;
    bool FInP1Options = false;
    bool FInMassMemo = false;
    bool FInP2Change = false;
    bool FInP3Claim1Change = false;
    bool FInP3Claim2Change = false;
    bool FInP3DutyChange = false;
    bool FInP4ClaimChange = false;
    bool FInP4DutyChange = false;
    bool FInP4SatisfiedChange = false;
    std::array<QString, 11> FLinkUrl;     // index 1..10
    std::array<QString, 11> FLinkCaption; // index 1..10
    QSplitter *FSplitter = nullptr;
    QString FClaimAtEntry;     // the claim when the field was entered: leaving it unchanged is no exit
    QStringList FMassProblems; // why lines of the mass calculation give no duty
};
} // namespace tv::gsp
