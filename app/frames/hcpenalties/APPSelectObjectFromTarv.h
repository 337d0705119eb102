#pragma once
// The picker of the debtor whose entries a package import takes.

#include "frames/hcpenalties/TarvPackage.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace tv::hcpenalties {

class TFormSelectObjectFromTarv : public QDialog
{
    Q_OBJECT
public:
    TFormSelectObjectFromTarv(const QList<TTarvDebtor> &debtors, QWidget *parent = nullptr);
    // The focused row, -1 when there is none.
    int CurrentIndex() const;

    QTableWidget *grid = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Shows the picker; the position of the chosen debtor, or -1 for Cancel.
int SelectObjectFromTarv(const QList<TTarvDebtor> &debtors, QWidget *parent = nullptr);

} // namespace tv::hcpenalties
