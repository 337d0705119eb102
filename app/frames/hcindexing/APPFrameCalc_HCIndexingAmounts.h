#pragma once

// The frame of kind 5: indexation of an awarded sum by the consumer price
// indices (art. 208 of the Civil Procedure Code, art. 183 of the Arbitration
// Procedure Code). The sum, the period and the CPI table on the left, the
// calculation document on the right.
//
// The CPI table is the IPC table of the application database: every open
// indexation tab shows it and edits it there, and each change reaches all of
// them at once. "ipc_local_data.tbl" in the data folder keeps a copy of it,
// which is merged into the database when a tab opens.

#include "frames/hcindexing/IndexingCalc.h"
#include "frames/hcindexing/IndexingInputs.h"
#include "shell/APPFrameBase.h"
#include "shell/TNullDateEdit.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class QSpinBox;
class QDoubleSpinBox;

namespace SQLite {
class Database;
}

namespace tv::hcindexing {

// The CPI grid's rows: year, month, index.
class TIpcModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(const std::vector<TIpcRow> &rows);
    const std::vector<TIpcRow> &Rows() const { return FRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TIpcRow> FRows;
};

// The modal edit form of one CPI row.
class TIpcRowDialog : public QDialog
{
    Q_OBJECT
public:
    TIpcRowDialog(const TIpcRow &row, bool append, QWidget *parent = nullptr);
    TIpcRow Row() const;

    QSpinBox *sedYear = nullptr;
    QSpinBox *sedMonth = nullptr;
    QDoubleSpinBox *edIpc = nullptr;
};

// Tells every open indexation frame that the CPI table changed.
class TIpcTableSignal : public QObject
{
    Q_OBJECT
public:
    static TIpcTableSignal &Instance();

signals:
    void changed();
};

class TframeCalc_HCIndexingAmounts : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 5;
    static constexpr bool SavesFiles = true;

    explicit TframeCalc_HCIndexingAmounts(QWidget *parent = nullptr);
    ~TframeCalc_HCIndexingAmounts() override;

    static constexpr const char *kTemplateName = "tplHCIndexingAmounts.rtf";

    // Run: reads the inputs, checks them, computes once and builds the document.
    // Refused inputs are told and nothing is computed.
    void RunCalc() override;
    // The inputs as the widgets hold them, and the widgets set from inputs.
    TIndexingInputs Inputs() const;
    void ShowInputs(const TIndexingInputs &inputs);
    // Writes every row of the CPI table into the IPC table (insert or replace);
    // a failure is told with its reason. True when written (or no database).
    bool SaveIpcTable();

    // The grid's navigator: the edit form, then the database.
    void AppendIpcRow();
    void EditIpcRow();
    void DeleteIpcRow();
    // The same without the form (the form's answer given); true when the table changed.
    bool AppendIpcRow(const TIpcRow &row);
    bool EditIpcRow(int index, const TIpcRow &row);
    bool DeleteIpcRow(int index);

    // The CPI table as the grid shows it (mt_ipc_).
    const std::vector<TIpcRow> &IpcRows() const { return FIpcModel->Rows(); }
    // The index of the last Run.
    const TFixed &IndexValue() const { return FIndexValue; }
    // The local copy's path (empty without a data folder).
    static QString IpcLocalPath();

    // Answers the edit form with the row entered, or nullopt for Cancel; replaceable for tests.
    using TIpcRowEditor = std::function<std::optional<TIpcRow>(QWidget *parent, const TIpcRow &row, bool append)>;
    static TIpcRowEditor SetIpcRowEditor(TIpcRowEditor editor);

    QLineEdit *ed_loanAmount = nullptr;
    TNullDateEdit *ed_start = nullptr;
    TNullDateEdit *ed_stop = nullptr;
    QLabel *lblToday = nullptr;
    QTableView *grdIpc = nullptr;
    QLabel *lblNoData = nullptr;
    QToolButton *btnIpcAdd = nullptr;
    QToolButton *btnIpcEdit = nullptr;
    QToolButton *btnIpcDelete = nullptr;
    QToolButton *spdbtCloseCalc = nullptr;

protected:
    void ResetParams() override;
    void WriteParams(tv::TCalcParams &params) const override;
    void ReadParams(const tv::TCalcFileContent &file) override;

private:
    void BuildLayout();
    // Rereads the CPI table from the database (or the local copy without one); the
    // reason when it could not be read, else an empty text.
    QString ReloadIpcTable();
    // After a change: the local copy follows, and every frame rereads the table.
    void IpcTableChanged(const std::vector<TIpcRow> &rowsWithoutDb);
    // Applies a change to the database, or to the rows when there is none.
    bool ChangeIpcTable(const std::function<bool(SQLite::Database &db)> &inDb,
                        const std::function<bool(std::vector<TIpcRow> &rows)> &inMemory);
    int CurrentIpcRow() const;
    void ShowMessage(const QString &text, QMessageBox::Icon icon);

    // The rows of the years the shown document covers, as they were when it was
    // built: a change of any of them puts the document out of date.
    void CheckDocumentRows();
    // Writes the local copy of the index table; a failure is told.
    void SaveIpcCopy(const std::vector<TIpcRow> &rows);

    TIpcModel *FIpcModel = nullptr;
    TFixed FIndexValue = TFixed::One();
    TIndexingInputs FDocumentInputs;
    std::optional<std::vector<TIpcRow>> FDocumentRows;
};

} // namespace tv::hcindexing
