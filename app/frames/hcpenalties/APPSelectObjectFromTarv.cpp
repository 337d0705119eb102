/*
 * A modal picker listing the package's debtors in a read-only table by account, name and address,
 * one debtor per row in list order. Only one row can be selected, and OK is enabled only when the
 * list is not empty. SelectObjectFromTarv shows the picker and maps its answer to the debtor's
 * position or -1.
 */
#include "frames/hcpenalties/APPSelectObjectFromTarv.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tv::hcpenalties {

TFormSelectObjectFromTarv::TFormSelectObjectFromTarv(const QList<TTarvDebtor> &debtors, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор объекта расчетов из TARV - пакета"));
    resize(815, 340);
    // One row per debtor in list order, so a row number is also the debtor's position in the list.
    grid = new QTableWidget(int(debtors.size()), 3, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Аккаунт"), QStringLiteral("Наименование"), QStringLiteral("Адрес")});
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(true);
    for (int i = 0; i < debtors.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(debtors[i].account));
        grid->setItem(i, 1, new QTableWidgetItem(debtors[i].name));
        grid->setItem(i, 2, new QTableWidgetItem(debtors[i].address));
    }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    // The first row is preselected, so OK without a click returns 0.
    if (!debtors.isEmpty())
        grid->selectRow(0);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnOk->setEnabled(!debtors.isEmpty());
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts only while OK is enabled.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnOk->isEnabled())
            accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(grid, 1);
    lay->addLayout(buttons);
}

int TFormSelectObjectFromTarv::CurrentIndex() const
{
    // -1 for an empty grid; otherwise the focused row, which selectRow(0) set at first.
    return grid->rowCount() > 0 ? grid->currentRow() : -1;
}

int SelectObjectFromTarv(const QList<TTarvDebtor> &debtors, QWidget *parent)
{
    TFormSelectObjectFromTarv form(debtors, parent);
    // Cancel, Escape or closing the window all give -1.
    if (form.exec() != QDialog::Accepted)
        return -1;
    return form.CurrentIndex();
}

} // namespace tv::hcpenalties
