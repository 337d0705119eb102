#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace tv {

// Dialog that lets the user pick one string of a list.
class TformDLGSelectFromList : public QDialog
{
    Q_OBJECT
public:
    explicit TformDLGSelectFromList(QWidget *parent = nullptr);

    QLabel *lbl_title = nullptr;
    QListWidget *ed_list = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Shows the list; true with the chosen position (from 0) in index when the
// user confirms a selection, false with index -1 otherwise.
bool SelectFromList(const QStringList &list, const QString &caption, const QString &title, int &index,
                    QWidget *parent = nullptr);
} // namespace tv
