#pragma once
// The page of one premise in the housing-penalties frame: its name (which captions
// its tab), its address and its table of accruals and payments, with the import of a
// debt statement through the document-parse service.

#include "frames/hcpenalties/HCRowsView.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace tv::hcpenalties {

class TframeCalc_HCPenalties;

class TframeHCPenaltiesItem : public QWidget
{
    Q_OBJECT
public:
    explicit TframeHCPenaltiesItem(QWidget *parent = nullptr);

    QString ObjectName() const;
    QString ObjectNameEx() const { return ObjectName(); }
    QString Address() const;
    QString GUID() const { return fGUID; }
    void SetGUID(const QString &guid) { fGUID = guid; }
    bool Synchronized() const { return FSynchronized; }
    void SetSynchronized(bool value) { FSynchronized = value; }
    // The owner's change handler.
    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

    QList<TOperationRow> Rows() const;
    // Replaces the rows without any check or change report (the owner's copies).
    void SetRows(const QList<TOperationRow> &rows);
    TPremise Premise() const;

    // Appends a row after the tables' check; the reason when refused (nothing changes then).
    QString Post(const TOperationRow &row);
    // Appends an accrual or payment of the given date, amount and share (a new GUID,
    // service type 0). False with a message when the row fails the check.
    bool Add(const QDate &date, Money amount, bool isPayment, const QString &part);
    // Deletes every row, then reports the change.
    void Clear();
    // Starts reading a debt statement through the owning frame, whose wait bar shows
    // meanwhile; its rows then join the page's, which the user is asked to clear first
    // when there are any. A failure keeps the rows and tells the user why. False when it
    // cannot start.
    bool ParseDebtsFile(const QString &path);
    void DoOnChange();
    // The owning frame's CheckActions.
    void DoBaseFrameCheckActions();
    void UpdateTabCaption();

    // Event handlers of the actions.
    void actAddRecExecute();
    void actDelRecExecute();
    void actClearExecute();
    void actImportExecute();
    void EditRow(const QString &guid);

    QLineEdit *ed_object = nullptr;
    QLineEdit *ed_obj_address = nullptr;
    THCRowsPanel *panel = nullptr;

private:
    // Rows changed: unsynchronised, the owner's Run test, the change report.
    void RowsChanged();
    TframeCalc_HCPenalties *OwnerFrame() const;

    QString fGUID;
    bool FSynchronized = false;
    std::function<void()> FOnChange;
};

} // namespace tv::hcpenalties
