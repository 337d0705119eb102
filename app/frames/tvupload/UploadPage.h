#pragma once

// What the upload test frame shows, as plain texts and paths: the reply to a file sent
// to the document-parse service, and the folders of its tree. The frame only puts them
// into its widgets.

#include "parseclient/ParseClient.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

namespace tv::tvupload {

// The reply page: the file the reply belongs to, and either the header data with the
// accrual rows and their total (the data page) or why there is none (the no-data page).
struct TUploadPage
{
    QString file; // «Файл: «name»»; empty while no reply is shown
    bool data = false;
    QString error;
    QString organization, person, period, address, startBalance;
    QList<std::array<QString, 3>> rows; // "Дата", "Начислено", "Доля"
    QString total;                      // "Всего: " and the sum of the accruals
    bool operator==(const TUploadPage &) const = default;
};

// An existing file (not a folder) whose extension, in any case, is .xls or .xlsx.
bool IsSpreadsheetFile(const QString &path);

// The nearest folder of path that exists (the home folder when none does), so that a
// start folder deleted meanwhile still opens somewhere sensible.
QString ExistingFolder(QString path);
// The breadcrumb of a folder: "/" and then one (name, path) per folder on the way down.
QList<QPair<QString, QString>> Breadcrumbs(const QString &folder);
// Whether a folder that has just loaded is the pending one or on its way down.
bool LoadedOnTheWay(const QString &pending, const QString &loadedDir);

// A failure, CR LF shown as one line break; fileName names the file when a reply came.
TUploadPage FailurePage(const QString &text, const QString &fileName = QString());
// What came back for the file: the reply's data, or why there is none. `start` is the
// failure text already shown, which the service's explanation follows.
TUploadPage OutcomePage(const QString &fileName, const TParseOutcome &outcome, const QString &start = QString());

// The wait text while the file is read, and what «Отмена» leaves.
QString UploadWaitText(const QString &fileName);
QString UploadCancelledText(const QString &fileName);

} // namespace tv::tvupload
