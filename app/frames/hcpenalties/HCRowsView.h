#pragma once
// The widgets both tables of the housing-penalties frame share: the table model with
// its row colours, the tool bar with the grid and its footer, the form that edits one
// row, a date edit that can be empty, and the dialogs that tests replace.

#include "frames/hcpenalties/HCPenaltiesData.h"
#include "frames/hcpenalties/HCStatement.h"
#include "frames/hcpenalties/TarvPackage.h"
#include "shell/TNullDateEdit.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace tv::hcpenalties {

// The dialogs of the frame; each may be replaced (tests answer them without windows).
struct THCDialogs
{
    // Edits a row in the row form; true when the user confirmed a row that passed the check.
    std::function<bool(QWidget *parent, TOperationRow &row, const QString &caption)> editRow;
    // Asks for a file to open; empty for Cancel.
    std::function<QString(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)>
        openFile;
    // Picks one of the premise names; -1 for Cancel.
    std::function<int(QWidget *parent, const QStringList &names)> choosePremise;
    // Picks a debtor of a package; -1 for Cancel.
    std::function<int(QWidget *parent, const QList<TTarvDebtor> &debtors)> chooseDebtor;
    // Sends a statement to the document-parse service.
    TStatementReader readStatement;
};
// The dialogs in use (the real ones unless a test replaced them).
THCDialogs &HCDialogs();
// The real dialogs.
THCDialogs DefaultHCDialogs();

// Asks for a statement spreadsheet in the last folder the settings section imported
// from (else the data folder) and remembers the folder taken; empty when cancelled.
QString PickStatementFile(QWidget *parent, const QString &section);

// The shared empty-able date edit with the buttons Clear and Today.
class TDateField : public QWidget
{
    Q_OBJECT
public:
    explicit TDateField(QWidget *parent = nullptr);
    // An invalid date when empty.
    QDate date() const;
    void setDate(const QDate &date);
    TNullDateEdit *edit() const { return FEdit; }

signals:
    void changed();

private:
    TNullDateEdit *FEdit = nullptr;
    QDate FLast;
};

// Widgets side by side while they fit, one under the other when the row is narrower,
// so that a narrow window never needs a sideways scroll for them.
class TWrapRow : public QWidget
{
    Q_OBJECT
public:
    TWrapRow(const QList<QWidget *> &widgets, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // True while the widgets stand side by side.
    bool Horizontal() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool Fits(int width) const;
    QList<QWidget *> FWidgets;
    bool FHorizontal = true;
};

// The rows of one table: a premise's (5 columns) or all premises' (6 columns).
class THCRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TKind {
        Premise,
        AllPremises
    };
    explicit THCRowsModel(TKind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<TMergedRow> &Rows() const { return FRows; }
    QList<TOperationRow> OperationRows() const;
    // Replaces the rows (kept in date order).
    void SetRows(const QList<TMergedRow> &rows);
    void SetOperationRows(const QList<TOperationRow> &rows);
    // The position of a row by GUID, -1 when absent.
    int IndexOf(const QString &guid) const;

    static const QColor PaymentColor;
    static const QColor AccrualColor;

private:
    TKind FKind;
    QList<TMergedRow> FRows;
};

// Tool bar, grid and footer of one table. Files dropped on the grid are announced.
class THCRowsPanel : public QWidget
{
    Q_OBJECT
public:
    THCRowsPanel(THCRowsModel::TKind kind, const QString &emptyText, QWidget *parent = nullptr);

    THCRowsModel *model() const { return FModel; }
    // The table view, built now when the panel has not been shown yet.
    QTableView *grid();
    // GUIDs of the selected rows (the focused row when none is selected).
    QStringList SelectedGuids() const;
    int SelectedCount() const;
    // Recomputes the footer.
    void UpdateFooter();

    QAction *actAddRec = nullptr;
    QAction *actDelRec = nullptr;
    QAction *actImport = nullptr;
    QAction *actClear = nullptr;
    QTableView *dbg = nullptr;
    QLabel *lblTotals = nullptr;
    QLabel *lblSelected = nullptr;

signals:
    void filesDropped(const QStringList &files);
    void rowActivated(const QString &guid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The tool bar, the table view and the footer.
    void BuildView();

    THCRowsModel *FModel = nullptr;
    QString FEmptyText;
    QLabel *FEmptyLabel = nullptr;
};

// The form that edits one row.
class TRowEditDialog : public QDialog
{
    Q_OBJECT
public:
    TRowEditDialog(const TOperationRow &row, const QString &caption, QWidget *parent = nullptr);
    // The row as typed; why it cannot be posted in *why (empty when it can).
    TOperationRow Row(QString *why) const;
    void accept() override;

    TDateField *ed_date = nullptr;
    QLineEdit *ed_debt = nullptr;
    QLineEdit *ed_pay = nullptr;
    QLineEdit *ed_part = nullptr;
    QComboBox *ed_srvc = nullptr;

private:
    TOperationRow FRow;
};

} // namespace tv::hcpenalties
