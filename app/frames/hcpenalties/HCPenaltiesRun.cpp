/*
 * Plans a housing-penalty Run from the inputs and turns the service's answers into RTF document
 * parts, with the small rules the frame needs around a Run. PlanRun validates the inputs and
 * builds one request per computed premise, or the fast mode's single request, for
 * CalculatePremises to send. BuildRunDocument then pairs each outcome with the THCRun's premises
 * by index and fills the template through Report. Template bytes come from ReadRunTemplate, and
 * the last import folder is kept in the application settings.
 */
#include "frames/hcpenalties/HCPenaltiesRun.h"

#include "richtext/RtfReport.h"
#include "services/APPConfig.h"
#include "services/APPTemplates.h"
#include "services/FILEHelper.h"
#include "services/CalcKinds.h"
#include "services/INISettings.h"

#include <QFileInfo>

namespace tv::hcpenalties {

namespace {

// Variables are set in list order, then the line datasets are added; a template fault reaches the
// caller as richtext::TReportError.
QByteArray Report(const THCDocumentData &data, const QByteArray &templ)
{
    richtext::TRtfReport report;
    for (const auto &[name, value] : data.variables)
        report.setVariable(name, value);
    for (const richtext::TReportDataset &line : data.lines)
        report.addDataset(line);
    return report.execute(templ);
}

// A missing total becomes a THCError so it shares RunFailedText with service errors; a template
// fault names the template instead.
THCDocumentParts FastDocument(const THCRun &run, const QByteArray &templ, const TPremiseOutcome &outcome)
{
    try {
        if (!outcome.totals)
            throw THCError(outcome.failure);
        return {{Report(FastDocumentData(*outcome.totals, run.today), templ)}, {}};
    } catch (const THCError &e) {
        return {{}, RunFailedText(e.Message())};
    } catch (const richtext::TReportError &e) {
        return {{},
                QStringLiteral("Не удалось построить документ по шаблону \"%1\"\n").arg(run.templateName) +
                    e.message()};
    } catch (const std::exception &e) {
        return {{}, RunFailedText(ExceptionText(e))};
    }
}

} // namespace

THCRun PlanRun(const THCPenaltiesInputs &inputs, int premiseTab, const QDate &today)
{
    THCRun run;
    run.mode = inputs.mode;
    run.today = today;
    if (inputs.mode == THCMode::Fast) {
        run.templateName = QStringLiteral("tplHCFastPenalties.rtf");
        run.waitText = QStringLiteral("Расчет пеней…");
        run.problem = ValidateInputs(inputs, {});
        // The dereference relies on ValidateInputs having required the fast sum to read.
        if (run.problem.isEmpty())
            run.requests = {BuildFastCalcRequest(*tv::ReadTypedFigure(inputs.fastSum, FastSumField()).value,
                                                 inputs.fastFrom, today)};
        return run;
    }
    run.templateName = QStringLiteral("tplHCPenalties.rtf");
    // A premiseTab that is negative or past the list leaves no premise to compute.
    if (premiseTab == 0)
        run.premises = inputs.premises;
    else if (premiseTab > 0 && premiseTab <= inputs.premises.size())
        run.premises = {inputs.premises[premiseTab - 1]};
    run.problem = ValidateInputs(inputs, run.premises);
    // the document names each premise it computes
    if (run.problem.isEmpty())
        run.problem = PremiseNamesProblem(inputs.premises, premiseTab);
    if (!run.problem.isEmpty())
        return run;
    for (const TPremise &p : run.premises) {
        run.requests.push_back(BuildCalcRequest(inputs.params, p.rows));
        run.waitTexts << PremiseWaitText(p.name);
    }
    // The first premise's wait text, or the general one when there is no premise.
    run.waitText = run.waitTexts.value(0, QStringLiteral("Расчет…"));
    return run;
}

THCDocumentParts BuildRunDocument(const THCRun &run, const QByteArray &templ, const QList<TPremiseOutcome> &outcomes)
{
    if (run.mode == THCMode::Fast)
        return FastDocument(run, templ, outcomes.value(0, {{}, QStringLiteral("расчет не выполнен")}));
    THCDocumentParts doc;
    QStringList failures;
    // Outcomes pair with premises by index. A premise with no outcome (a cancelled Run stops
    // short) or with no totals adds a failure line. With three premises and two outcomes, the
    // third is listed as «расчет не выполнен» and every part is dropped.
    for (qsizetype i = 0; i < run.premises.size(); ++i) {
        const TPremise &p = run.premises[i];
        if (i >= outcomes.size() || !outcomes[i].totals) {
            failures << QStringLiteral("«%1»: %2")
                            .arg(p.name,
                                 i < outcomes.size() ? outcomes[i].failure : QStringLiteral("расчет не выполнен"));
            continue;
        }
        try {
            doc.parts.push_back(Report(PremiseDocumentData(p.name, p.address, *outcomes[i].totals), templ));
        } catch (const richtext::TReportError &e) {
            failures << QStringLiteral("«%1»: %2").arg(p.name, e.message());
        }
    }
    // a half document is no court annex
    if (!failures.isEmpty()) {
        doc.parts.clear();
        doc.failure = QStringLiteral("Расчет не выполнен, документ не изменен.\n") + failures.join(QLatin1Char('\n'));
    }
    return doc;
}

QByteArray ReadRunTemplate(const QString &name, QString *why)
{
    // Existence is checked first so a missing template gets its own text; why must point to a
    // string on both failure paths.
    const QString path = TemplatePath(name);
    if (!QFileInfo::exists(path)) {
        *why = TemplateMissingText(name);
        return QByteArray();
    }
    QString error;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxTemplateBytes, &error);
    if (!bytes) {
        *why = QStringLiteral("Шаблон \"%1\" не прочитан: %2").arg(name, error);
        return QByteArray();
    }
    return *bytes;
}

QString RunFailedText(const QString &why)
{
    return QStringLiteral("Не удалось выполнить расчет\n") + why;
}

bool RunEnabled(THCMode mode, bool online, const QDate &stop, qsizetype rows)
{
    return mode == THCMode::Fast || (online && stop.isValid() && rows > 0);
}

QString DeleteRowsQuestion(qsizetype count)
{
    return count == 1 ? QStringLiteral("Удалить запись?") : QStringLiteral("Удалить записи (%1 шт.)?").arg(count);
}

QString NewPremiseProblem(qsizetype count)
{
    // The text names the count the list would reach, count + 1.
    return count >= kMaxPremises ? TooManyPremisesText(count + 1) : QString();
}

QString ImportFolderOf(const QString &file)
{
    // C:/data/a.xls gives C:/data/: the folder, made absolute, with a trailing slash.
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

namespace {
const QString kLastImportFolder = QStringLiteral("LastImportFolder");
}

QString LastImportFolder(const QString &section, const QString &fallback)
{
    // Without settings, the fallback is returned and nothing is remembered.
    return AppSettings ? AppSettings->GetString(section, kLastImportFolder, fallback) : fallback;
}

void RememberImportFolder(const QString &section, const QString &file)
{
    if (AppSettings)
        AppSettings->SetString(section, kLastImportFolder, ImportFolderOf(file));
}

} // namespace tv::hcpenalties
