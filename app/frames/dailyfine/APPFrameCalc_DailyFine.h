#pragma once

// The late-delivery penalty frame (kind 1): the penalty a developer owes a
// participant in shared construction for handing over the flat late. The user
// picks the developer and the object from the register, enters the price and the
// dates, and Run builds the claim annex from "tplSimpleFineCalc.rtf".

#include "frames/dailyfine/DailyFineCalc.h"
#include "frames/dailyfine/DailyFineModel.h"
#include "frames/dailyfine/DailyFineLookups.h"
#include "frames/dailyfine/DailyFineRegister.h"
#include "net/HttpClient.h"
#include "shell/APPACControls.h"
#include "shell/APPFrameBase.h"
#include "shell/TNullDateEdit.h"

#include <QLineEdit>
#include <QPointer>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tv {
class TReferenceData;
}

namespace tv::dailyfine {

using tv::TNullDateEdit;

// The developer field: suggestions ranked by the typed words.
class TDevEdit : public TEdit
{
    Q_OBJECT
public:
    using TEdit::TEdit;
    void FilterACItems(const QString &text) override;
};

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

    // ---- Operations ----
    void RunCalc() override;
    void LoadHandbooks();
    void LoadHbDevData();
    void LoadHbObjects();
    // Looks up the courts of the three addresses when an input changed since the last
    // look-up, behind the wait window; fine chooses between a court and its higher
    // court. False after «Отмена» (nothing changed).
    bool UpdateCourts(Money fine);
    // The same for a look-up nobody asked for (the page «Суды» shown): the window goes
    // on, and an answer that comes after an input changed is dropped.
    void RefreshCourtsInBackground(Money fine);
    // The key-rate handler: asks the central bank's page for the actual date's rate
    // off the window's thread; a rate typed meanwhile keeps the answer out.
    void KeyRateRefresh();
    // The same when the user asks (the button), behind the wait window.
    void KeyRateLookup();

    // The excluded periods as stored text, and back (defaults for text that is no table).
    QString JSONPeriods() const;
    void SetJSONPeriods(const QString &json);
    QList<TExcludedPeriod> Periods() const;
    void SetPeriods(const QList<TExcludedPeriod> &periods);
    // The rate caps of the list.
    QList<TRateCap> RateCaps() const;
    void SetRateCaps(const QList<TRateCap> &caps);

    // The inputs as the widgets hold them, and back.
    TDailyFineInputs Inputs() const;
    void ShowInputs(const TDailyFineInputs &in);
    // The variables of the document for the current inputs and courts (throws on bad
    // input or a declension failure).
    TVariables ReportVariables();

    // The developer and object whose entries equal the fields' texts.
    std::optional<TDevRecordData> CurrentDeveloper() const;
    std::optional<TObjRecordData> CurrentObject() const;
    int SelectedCourtIndex() const { return FSelectedCourtIndex; }
    bool AddressesChanged() const { return FAdressesChanged; }
    // The HTTP client of the look-ups: the data module's, or the frame's own without one.
    THttpClient &Client();

    // ---- Page "Основные" ----
    QTabWidget *pgctrlParams = nullptr;
    QLineEdit *dgSum = nullptr;
    QLabel *lblKeyRateGetInfo = nullptr;
    TNullDateEdit *dtPeriodStart = nullptr;
    TNullDateEdit *dtPeriodFinish = nullptr;
    QCheckBox *chbExclMode = nullptr;
    TNullDateEdit *dtPeriodStartExcl = nullptr, *dtPeriodFinishExcl = nullptr;
    TNullDateEdit *dtPeriodStartExcl2 = nullptr, *dtPeriodFinishExcl2 = nullptr;
    QLineEdit *edKeyRate = nullptr;
    QToolButton *btKeyRate = nullptr;
    QComboBox *cbPeriodOpt = nullptr;
    QTableWidget *grdPeriods = nullptr;
    QAction *actAddRec = nullptr, *actDelRec = nullptr, *actClear = nullptr;
    QCheckBox *chbFivePercentLimit = nullptr;
    QTableWidget *grdRateCaps = nullptr;
    QAction *actAddCap = nullptr, *actDelCap = nullptr, *actClearCaps = nullptr;
    // ---- Page "Дольщик (истец)" ----
    QComboBox *cbLawStatus = nullptr;
    QWidget *pnlOrgData = nullptr, *pnlPersonData = nullptr, *pnlPayerAddress = nullptr;
    QLineEdit *edOrgTitle = nullptr;
    QLineEdit *edPayerLastName = nullptr, *edPayerFirstName = nullptr, *edPayerMiddleName = nullptr;
    QLineEdit *edPayerAddress = nullptr;
    // ---- Page "Застройщик (ответчик)" ----
    TDevEdit *edDevTitle = nullptr;
    QToolButton *btClearDev = nullptr;
    TComboBox *edObjAddress = nullptr;
    QToolButton *btClearDevAddr = nullptr;
    // ---- Page "Суды" ----
    QLabel *lblAutoCourtInfo = nullptr, *lblNoInternetForAutoCourt = nullptr;
    QRadioButton *rdCourtByPayer = nullptr, *rdCourtByDev = nullptr, *rdCourtByObj = nullptr;
    QPlainTextEdit *memCourtByPayerData = nullptr, *memCourtByDevData = nullptr, *memCourtByObjData = nullptr;

protected:
    void ResetParams() override;
    void WriteParams(tv::TCalcParams &params) const override;
    void ReadParams(const tv::TCalcFileContent &file) override;

private:
    void BuildLayout();
    void WireEvents();

    // Change handlers.
    void InputChanged(); // FAdressesChanged and modified
    void LawStatusChanged();
    void PayerChanged();
    void DevTitleChanged();
    void ObjAddressChanged();
    void ObjAddressEnter();
    void ActualDateCommitted();
    void InputEdited(); // InputsChanged for the user's edits
    void KeyRateTyped();
    void ShowKeyRate(const TKeyRateResult &r);
    void InternetChanged(bool online);
    std::array<QString, 3> CourtAddresses() const;
    void CancelCourts();
    void ShowCourts(const QList<TCourtResult> &results, const std::array<QString, 3> &addresses, Money fine);
    TLookupSetup LookupSetup(const QString &base);
    void CourtClicked(int index);
    void PageChanged(int index);
    void PeriodsEdited();

    void AddPeriod();
    void DeletePeriod();
    void ClearPeriods();
    void AddRateCap();
    void DeleteRateCap();
    void UpdateDelEnabled();

    void UpdatePayerCaption();
    void UpdateDevCaption();
    void UpdateObjCaption();
    void ClearFiltersAndReload();
    void SelectCourt(int index);
    void SetCourtMemo(int index, const QString &text);
    QRadioButton *CourtRadio(int index) const;
    QPlainTextEdit *CourtMemo(int index) const;

    // The penalty for the court choice; nullopt (and the reason shown) for inputs that give none.
    std::optional<Money> FineForCourts();
    static QString PayerShortTP(const TDailyFineInputs &in);
    TDocumentContext DocumentContext(const TDailyFineInputs &in) const;
    void ShowError(const QString &text);

    int FSelectedCourtIndex = 0;
    bool FCourtChosenByUser = false;
    bool FAdressesChanged = false;
    bool FUpdating = false; // programmatic changes: the change handlers stay quiet

    // Look-ups off the window's thread: an answer counts only for the generation it
    // was asked in; the flags cancel the requests.
    int FKeyRateGeneration = 0;
    std::shared_ptr<std::atomic<bool>> FKeyRateCancel;
    bool FKeyRateWaitsForInternet = false; // asked again when the internet is back
    bool FQuietKeyRate = false;            // the first answer of a new frame marks nothing modified
    int FCourtsGeneration = 0;
    std::shared_ptr<std::atomic<bool>> FCourtsCancel; // a background court refresh runs

    QList<TDevRecordData> FDevs;
    QList<TObjRecordData> FObjs;
    std::optional<int> FDevFilter; // developers of this id only
    std::optional<int> FObjFilter; // objects of this developer only

    THttpClient FOwnClient; // when the program has no data module (tests)
    QSplitter *FSplitter = nullptr;
};

} // namespace tv::dailyfine
