#pragma once

// The late-delivery penalty frame (kind 1): the penalty a developer owes a
// participant in shared construction for handing over the flat late. The user
// picks the developer and the object from the register (or types them), enters the
// price and the dates, and Run builds the claim annex from "tplSimpleFineCalc.rtf".
// The inputs, file keys and document live in DailyFineModel, the key rate's bookkeeping
// in TLookupBook; the register pick (TRegisterView) and the courts (TCourtsView) are
// pages of their own over widget-free controllers. The frame wires its widgets (found
// by object name) to them.

#include "frames/dailyfine/DailyFineCalc.h"
#include "frames/dailyfine/DailyFineCourtsView.h"
#include "frames/dailyfine/DailyFineLookupBook.h"
#include "frames/dailyfine/DailyFineModel.h"
#include "frames/dailyfine/DailyFineRegisterView.h"
#include "net/HttpClient.h"
#include "shell/APPFrameBase.h"

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace tv {
class TNullDateEdit;
class TReferenceData;
} // namespace tv

namespace tv::dailyfine {

class TframeCalc_DailyFine : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 1;
    static constexpr bool SavesFiles = true;

    explicit TframeCalc_DailyFine(QWidget *parent = nullptr);
    ~TframeCalc_DailyFine() override;

    // The register the frame lists (tests); null: the running program's.
    static void SetReferenceData(tv::TReferenceData *data);

    // Reads the inputs once, looks up the courts when an input changed since the last
    // look-up (Run waits for them without blocking the window) and builds the document
    // from the inputs it read.
    void RunCalc() override;

    // The inputs as the widgets (and the keys kept for the file) hold them, and back.
    TDailyFineInputs Inputs() const;
    void ShowInputs(const TDailyFineInputs &in);
    // The excluded periods as stored text, and back (defaults for text that is no table).
    QString JSONPeriods() const;
    void SetJSONPeriods(const QString &json);
    QList<TExcludedPeriod> Periods() const;
    void SetPeriods(const QList<TExcludedPeriod> &periods);
    QList<TRateCap> RateCaps() const;
    void SetRateCaps(const QList<TRateCap> &caps);
    // The variables of the document for the current inputs and courts (throws on bad
    // input or a declension failure).
    TVariables ReportVariables();

    // The developer and object whose entries equal the fields' texts.
    std::optional<TDevRecordData> CurrentDeveloper() const;
    std::optional<TObjRecordData> CurrentObject() const;
    int SelectedCourtIndex() const { return FCourts->Book().Selected(); }
    bool AddressesChanged() const { return FCourts->Book().AddressesChanged(); }
    // The HTTP client of the look-ups: the data module's, or the frame's own without one.
    THttpClient &Client();

protected:
    void ResetParams() override;
    void WriteParams(tv::TCalcParams &params) const override;
    void ReadParams(const tv::TCalcFileContent &file) override;

private:
    void BuildLayout();
    void BuildMainPage(QWidget *page);
    void BuildPayerPage(QWidget *payer);
    void WireEvents();

    // An input changed; addresses: one the court look-up or the penalty depends on.
    void Edited(bool addresses = true);
    void LawStatusChanged();
    // What the last document lacks, under the inputs (hidden when empty).
    void ShowDocumentNote(const QString &note);
    void PageChanged(int index);

    // ---- Look-ups ----
    void AskKeyRate(TLookupBook::TAsker asker);
    void ShowKeyRateStep(const TLookupBook::TKeyRateStep &step);
    void InternetChanged(bool online);
    TLookupSetup LookupSetup(const QString &base);
    // Starts the court look-up of the current addresses; done(results) runs when the
    // current answer comes, failed(why) when the work failed. False: no service set.
    bool AskCourts(TCourtsView::TDone done, std::function<void(const QString &)> failed);
    // The claim the courts are chosen for; nullopt (and the reason shown) for inputs that give none.
    std::optional<TCourtClaim> ClaimForCourts();
    // The courts' texts changed by the program: the document goes out of date.
    void CourtsShown(bool changed);
    // The document of the inputs Run read; ready only while they are still the frame's.
    void FinishRun(TDailyFineInputs in, const TDailyFineInput &calc, const TDailyFineResult &result,
                   const TDocumentContext &context, quint64 generation);

    // ---- Lists ----
    void AddPeriod();
    void AddRateCap();
    void DeleteRow(QTableWidget *grid, const QString &question);
    void UpdateDelEnabled();

    // ---- Captions ----
    void UpdatePayerCaption();
    void UpdateDevCaption();
    void UpdateObjCaption();

    TDocumentContext DocumentContext(const TDailyFineInputs &in) const;
    void ShowError(const QString &text);

    // ---- Widgets (tests find them by their object names) ----
    QTabWidget *pgctrlParams = nullptr;
    QLineEdit *dgSum = nullptr;
    QLabel *lblKeyRateGetInfo = nullptr;
    tv::TNullDateEdit *dtPeriodStart = nullptr, *dtPeriodFinish = nullptr;
    QLineEdit *edKeyRate = nullptr;
    QToolButton *btKeyRate = nullptr;
    QComboBox *cbPeriodOpt = nullptr;
    QTableWidget *grdPeriods = nullptr;
    QAction *actAddRec = nullptr, *actDelRec = nullptr, *actClear = nullptr;
    QCheckBox *chbFivePercentLimit = nullptr;
    QTableWidget *grdRateCaps = nullptr;
    QAction *actAddCap = nullptr, *actDelCap = nullptr, *actClearCaps = nullptr;
    QComboBox *cbLawStatus = nullptr;
    QWidget *pnlOrgData = nullptr, *pnlPersonData = nullptr;
    QLineEdit *edOrgTitle = nullptr;
    QLineEdit *edPayerLastName = nullptr, *edPayerFirstName = nullptr, *edPayerMiddleName = nullptr;
    QLineEdit *edPayerAddress = nullptr;
    QLabel *lblDocumentNote = nullptr;
    TRegisterView *FRegister = nullptr; // the page «Застройщик (ответчик)»
    TCourtsView *FCourts = nullptr;     // the page «Суды»

    TDailyFineInputs FKept; // the keys the file keeps that no widget shows (the old excluded dates)
    TLookupBook FLookups;
    bool FUpdating = false; // programmatic changes: the change handlers stay quiet

    THttpClient FOwnClient; // when the program has no data module (tests)
};

} // namespace tv::dailyfine
