#pragma once
// What a housing-penalty Run sends to the calculation service and how the answers
// become the document, without widgets: the frame reads its inputs, starts the work
// and shows what comes of it.

#include "frames/hcpenalties/HCPenaltiesInputs.h"
#include "frames/hcpenalties/HCPenaltiesRequest.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tv::hcpenalties {

// A Run as read at its start. Whatever answers arrive, the document is built from this.
struct THCRun
{
    THCMode mode = THCMode::Fast;
    QDate today;
    QList<TPremise> premises;   // those computed (none in the fast mode)
    QString problem;            // why the Run cannot start; empty when it can
    QString templateName;       // the document's template
    QList<QByteArray> requests; // one per premise; the fast mode's one
    QStringList waitTexts;      // one per premise
    QString waitText;           // shown when the Run starts
};

// The Run of the inputs on the given day. premiseTab 0 computes every premise, i > 0
// only the i-th; the inputs are checked before any request is made.
THCRun PlanRun(const THCPenaltiesInputs &inputs, int premiseTab, const QDate &today);

// The document of a Run's answers (the fast mode's one total as its one outcome): one
// RTF part per premise, or why none is built. Throws nothing for a template's fault.
struct THCDocumentParts
{
    QList<QByteArray> parts;
    QString failure;
};
THCDocumentParts BuildRunDocument(const THCRun &run, const QByteArray &templ, const QList<TPremiseOutcome> &outcomes);

// The bytes of a template of the templates folder; empty, with why when it is missing or
// unreadable (a FIFO or a device never hangs or floods the program).
QByteArray ReadRunTemplate(const QString &name, QString *why);

// "Не удалось выполнить расчет" and why.
QString RunFailedText(const QString &why);

// Whether Run can start: the fast mode needs no table; premises need the service, the
// end date and rows.
bool RunEnabled(THCMode mode, bool online, const QDate &stop, qsizetype rows);

// The question before rows of the all-premises table are deleted.
QString DeleteRowsQuestion(qsizetype count);

// Why one more premise cannot be added to `count`; empty when it can.
QString NewPremiseProblem(qsizetype count);

// The folder an import dialog opens next after a file was taken from it.
QString ImportFolderOf(const QString &file);
// The folder the import dialogs of a settings section open in: the last one imported
// from, else `fallback`; and the remembering of a file's folder.
QString LastImportFolder(const QString &section, const QString &fallback);
void RememberImportFolder(const QString &section, const QString &file);

} // namespace tv::hcpenalties
