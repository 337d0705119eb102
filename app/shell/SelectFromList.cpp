/*
 * Builds a fixed-size modal dialog with a wrapping title above a list and OK and Cancel buttons,
 * plus a free function that fills it, runs it and returns the chosen row. The constructor wires OK
 * to accept and Cancel to reject, and keeps OK enabled only while the list has a current row.
 * SelectFromList sets the caption, title and items, preselects the first row, and reads the
 * current row only after the dialog was accepted.
 */
#include "shell/SelectFromList.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tv {

TformDLGSelectFromList::TformDLGSelectFromList(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("formDLGSelectFromList");
    // The list is added with stretch 1, so it alone absorbs the fixed height left after the 54 px
    // title and the button panel.
    setFixedSize(415, 302);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    lbl_title = new QLabel(this);
    lbl_title->setObjectName("lbl_title");
    lbl_title->setWordWrap(true);
    lbl_title->setFixedHeight(54);
    lbl_title->setContentsMargins(8, 8, 8, 8);
    lbl_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(lbl_title);

    ed_list = new QListWidget(this);
    ed_list->setObjectName("ed_list");
    lay->addWidget(ed_list, 1);

    auto *panel = new QWidget(this);
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("ОК"), panel); // Cyrillic letters
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), panel);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    lay->addWidget(panel);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    // Nothing to confirm while nothing is selected (an empty list).
    auto sync = [this] { btnOk->setEnabled(ed_list->currentRow() >= 0); };
    connect(ed_list, &QListWidget::currentRowChanged, this, sync);
    // Run once by hand because the list is still empty and no row change has fired yet, so OK
    // starts disabled.
    sync();

    // Centres the dialog on the primary screen's available area; with no screen it stays where Qt
    // puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool SelectFromList(const QStringList &list, const QString &caption, const QString &title, int &index, QWidget *parent)
{
    // Reset first, so every false return leaves index at -1.
    index = -1;
    TformDLGSelectFromList dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.lbl_title->setText(title);
    dlg.ed_list->addItems(list);
    // Preselecting row 0 enables OK for a non-empty list; an empty list keeps OK disabled, leaving
    // only Cancel or closing.
    if (dlg.ed_list->count() > 0)
        dlg.ed_list->setCurrentRow(0);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const int row = dlg.ed_list->currentRow();
    // Guards an accepted dialog that has no current row, so index is never set to a negative row.
    if (row < 0)
        return false;
    index = row;
    return true;
}
} // namespace tv
