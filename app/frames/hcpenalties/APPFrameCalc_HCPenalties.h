#pragma once
// The housing and utility penalties frame (kind 4). Debts are given as one sum with
// one date (the fast mode) or premise by premise as dated accruals and payments; a
// web service computes the penalties and the frame builds the court annex from them.
// The all-premises tab and the premise tabs show the same rows and are kept in step.

#include "frames/hcpenalties/APPFrameCalc_HCPenaltiesItem.h"
#include "frames/hcpenalties/HCPenaltiesInputs.h"
#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "shell/APPFrameBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tv::hcpenalties {

class TframeCalc_HCPenalties : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 4;
    static constexpr bool SavesFiles = true;

    explicit TframeCalc_HCPenalties(QWidget *parent = nullptr);
    ~TframeCalc_HCPenalties() override;

    // Re-evaluates whether Run is enabled.
    void CheckActions();
    // false: the premise tables into the all-premises table; true: the other way.
    void SynchronizeAllDataBlocks(bool ADirection);
    // Imports a package file (after the user picked a debtor).
    void ImportTARV(const QString &AFilePath);
    void RunCalc() override;

    // Adds a premise tab before "+" and returns its page.
    TframeHCPenaltiesItem *AddPremisePage(const QString &name, const QString &address);
    // The premise pages in tab order.
    QList<TframeHCPenaltiesItem *> Pages() const;
    QList<TPremise> Premises() const;
    // Makes a tab of pcData active under the tab rules; false when refused.
    bool SelectDataTab(int index);
    // Closes a premise tab after the user's confirmation.
    void ClosePremiseTab(int index);
    // The parameters as the inputs hold them.
    TCalcParamsData CurrentParams() const;
    void SetParams(const TCalcParamsData &params);
    // Every input as the widgets hold it (the premises as their pages hold them).
    THCPenaltiesInputs Inputs() const;
    // Shows the inputs: parameters, fast inputs, premise pages and mode.
    void ShowInputs(const THCPenaltiesInputs &inputs);
    // The all-premises table.
    THCRowsPanel *AllPanel() const { return FAll; }

    // Actions of the all-premises tab.
    void actAddRecExecute();
    int ChoosePremise(const QList<TframeHCPenaltiesItem *> &pages);
    void actDelRecExecute();
    void actClearExecute();
    void actImportExecute();
    void ImportFilesOnAll(const QStringList &files);
    // Posts a row into the all-premises table after the check; the reason when refused.
    QString PostAll(const TMergedRow &row);
    // Reads a statement in the background (wait bar shown), else the user is told why. When
    // its rows are read and the premise has rows (hasRows), the user is asked whether to
    // clear them («Отмена», or Escape, imports nothing); apply then gets the statement's
    // rows and the answer, and gives why it refused them (nothing changed) or an empty
    // text when it took them. What the statement held that no row keeps is then said.
    void ReadStatementThen(const QString &file, std::function<bool()> hasRows,
                           std::function<QString(const QList<TOperationRow> &rows, bool replace)> apply);
    // Why the calculation could not be saved with `rows` as the rows of the premise of
    // GUID premiseGuid (the other premises as they are); empty when it could.
    QString SaveProblemWithRows(const QString &premiseGuid, const QList<TOperationRow> &rows) const;
    // Starts a statement's import into the all-premises table for premise index; false when it cannot.
    bool ParseDebtsFile(const QString &file, int premiseIndex);
    void Button1Click();

    QTabWidget *cxPageControl1 = nullptr;
    QTabWidget *pcCalcMode = nullptr;
    QTabWidget *pcData = nullptr;
    QWidget *tsh_fast = nullptr;
    QWidget *tsh_spaces = nullptr;
    QWidget *tsDataMain = nullptr;
    QWidget *tsNew = nullptr;
    TDateField *dted_fast_from = nullptr;
    QLineEdit *ed_fast_debt_sum = nullptr;

    QComboBox *ed_type = nullptr;
    QCheckBox *ed_correct_debt_dates = nullptr;
    QComboBox *ed_rate = nullptr;
    TDateField *ed_exact_date = nullptr;
    QLineEdit *ed_custom_rate = nullptr;
    QComboBox *ed_method = nullptr;
    TDateField *ed_stop = nullptr;
    QCheckBox *ed_zero_penalty = nullptr;
    TDateField *ed_zero_start = nullptr;
    TDateField *ed_zero_stop = nullptr;
    TDateField *ed_statute_of_limit = nullptr;
    QCheckBox *ed_special_rate = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    bool ReadyToSave() override;
    void ResetParams() override;
    void WriteParams(tv::TCalcParams &params) const override;
    void ReadParams(const tv::TCalcFileContent &file) override;
    void WriteExtra(SQLite::Database &db) override;
    void ReadExtra(SQLite::Database &db) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void ParamChanged();
    void RateChanged();
    void OnDataTabChanged(int index);
    int PlusIndex() const;
    bool IsPremiseTab(int index) const;
    TframeHCPenaltiesItem *PageAt(int index) const;
    // A Run starts the service's work and returns; its answers build the document from the
    // Run read at the start, or show it out of date when the inputs changed meanwhile.
    void FinishRun(const THCRun &run, const QByteArray &templ, const QList<TPremiseOutcome> &outcomes,
                   quint64 inputsGeneration);
    void FastRunFailed(const QString &text);
    void RemovePremisePages();
    // Puts the close button on the active premise tab (none on the other tabs).
    void PlaceCloseButton();
    void ShowError(const QString &text);

    THCRowsPanel *FAll = nullptr;
    QToolButton *FCloseTab = nullptr;
    int FCurrentData = 0;
    bool FSwitching = false;
    bool FLoadingParams = false;
    // What a load read from the file before any input changed.
    TCalcParamsData FLoadedParams;
    QList<TPremise> FLoadedPremises;
    THCMode FDocumentMode = THCMode::Premises; // the mode the document shown was built in
    quint64 FRunCount = 0;                     // Runs started, so that a late progress note finds no other Run's bar
};

} // namespace tv::hcpenalties
