/*
 * Backs the per-frame table of operation handlers. Assign, Exists and Execute check the operation
 * number against the cptRun..cptOpen range before touching the array, so an out-of-range number is
 * ignored or reported absent. Execute runs a copy of the handler when one is set, and otherwise
 * shows a warning built from MissingHandlerText.
 */
#include "shell/APPCommon.h"

#include "shell/APPHelpers.h"

namespace tv {

void TCalcActions::Assign(TCalcProcType op, TCalcActionProc p)
{
    // An out-of-range op is dropped without notice. Passing an empty function clears the slot, and
    // Exists then reports false.
    if (ValidOp(op))
        FProcs[op] = std::move(p);
}

bool TCalcActions::Exists(TCalcProcType op) const
{
    return ValidOp(op) && static_cast<bool>(FProcs[op]);
}

void TCalcActions::Execute(TCalcProcType op)
{
    if (!ValidOp(op))
        return;
    if (FProcs[op]) {
        // A copy: the handler may reassign itself while it runs.
        TCalcActionProc proc = FProcs[op];
        proc();
        return;
    }
    tv::MessageBox(QMessageBox::Warning, QStringLiteral("Уведомление"), MissingHandlerText(op));
}

QString TCalcActions::MissingHandlerText(TCalcProcType op)
{
    switch (op) {
    case cptRun: return QStringLiteral("Функция расчета не найдена.");
    case cptPrint: return QStringLiteral("Функция печати не найдена.");
    case cptExportWord: return QStringLiteral("Функция экспорта в MS Word не найдена.");
    case cptPreview: return QStringLiteral("Функция предварительного просмотра не найдена.");
    case cptCopyAsText: return QStringLiteral("Функция копирования текста без форматирования не найдена.");
    case cptCopyAsRtf: return QStringLiteral("Функция копирования текста с сохранением форматирования не найдена.");
    case cptSave: return QStringLiteral("Функция \"Сохранить\" не найдена.");
    case cptSaveAs: return QStringLiteral("Функция \"Сохранить Как ...\" не найдена.");
    case cptOpen: return QStringLiteral("Функция \"Открыть\" не найдена.");
    }
    // Reached for any value the switch does not list; the caller then gets an empty text.
    return QString();
}
} // namespace tv
