#pragma once

// The spreadsheet upload test frame (kind 3): a test bench of the document-parse
// service. The user browses the folder tree, double-clicks a spreadsheet, the file goes
// to the service and the reply is shown: header data and accruals, or why it failed.
// It computes nothing, produces no document, offers no command and is never saved.

#include "frames/tvupload/UploadPage.h"
#include "shell/APPFrameBase.h"

#include <QPersistentModelIndex>
#include <QPoint>

#include <functional>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QTreeView;

namespace tv::tvupload {

class TframeCalc_TVUploadTest : public TCalcFrameBase
{
    Q_OBJECT
public:
    static constexpr int CalcKind = 3;
    static constexpr bool SavesFiles = false;

    explicit TframeCalc_TVUploadTest(QWidget *parent = nullptr);
    ~TframeCalc_TVUploadTest() override;

    // The frame offers no command: every operation, also 7 to 9 which it holds no
    // state for, answers "disabled".
    bool GetCalcActionEnabled(TCalcProcType pCalcProcType) override;

    // An existing file (not a folder) whose extension, in any case, is .xls or .xlsx.
    static bool IsSpreadsheetFile(const QString &path) { return tvupload::IsSpreadsheetFile(path); }

    // The service files go to: the settings' by default; replaceable for tests.
    using TServiceProvider = std::function<TParseService()>;
    static TServiceProvider SetServiceProvider(TServiceProvider provider);

    // The folder the tree shows as current (a file's folder when a file is selected).
    QString TreePath() const;
    // Selects a folder or file in the tree and shows it; the folder becomes StartFolder.
    void SetTreePath(const QString &path);

    // A double click in the tree: sends the path when it is a spreadsheet file.
    void TreeDblClick(const QModelIndex &index);
    // Sends the file to the service and returns; the reply is shown when it comes. The
    // page is emptied at the start, shows the wait bar meanwhile (the tree takes no
    // clicks), and names the file the reply shown belongs to; «Отмена» says the file's
    // reading was cancelled.
    void ParseAndShowFile(const QString &path);

    // ---- Left: the file tree ----
    QFileSystemModel *treeModel = nullptr;
    QTreeView *tree = nullptr;
    QWidget *breadcrumb = nullptr; // one button per folder of TreePath()

    // ---- Right: the reply ----
    QLabel *lblFile = nullptr; // «Файл: «name»» of the reply shown
    QStackedWidget *resPageControl = nullptr;
    QWidget *tsData = nullptr;
    QWidget *tsNoData = nullptr;
    QLabel *lblOrg = nullptr, *lblPerson = nullptr, *lblPeriod = nullptr, *lblAddress = nullptr,
           *lblStartBalance = nullptr;
    QStandardItemModel *mds = nullptr; // "Дата", "Начислено", "Доля"
    QTableView *grid = nullptr;
    QLabel *lblTotal = nullptr; // the footer: "Всего:" and the sum of the accruals
    QLabel *lblError = nullptr;

private:
    void BuildLayout();
    void RebuildBreadcrumb(const QString &folder);
    void OnCurrentChanged(const QModelIndex &index);
    void ShowPage(const TUploadPage &page);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void HoldRowUnderPointer();
    void KeepRowUnderPointer();

    QString FTreePath;
    QString FPendingScroll; // the folder to scroll to once it has loaded
    // The row the pointer rests on and where it is on screen: folders loading or changing
    // around it never move it away from the pointer.
    bool FPointerInTree = false;
    QPoint FPointer;
    QPersistentModelIndex FHeldRow;
    int FHeldRowTop = 0;
    bool FModelChanging = false; // between a model's "about to" signal and its end
    bool FKeeping = false;       // the view is being scrolled back to the held row
};

} // namespace tv::tvupload
