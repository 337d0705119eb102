/*
 * Builds RTF test documents by running the calculation frames' own code on fixed inputs, or by
 * writing a table built in code. Each frame builder sets inputs, runs the calculation, passes
 * every variable and table it yields to a TRtfReport, and executes the report on a template read
 * from TV_TEMPLATES_DIR. The integer argument scales the document: months, years, premises or
 * table rows. A missing template or a reported failure throws std::runtime_error, so a caller
 * never gets partial bytes.
 */
#include "FrameDocuments.h"

#include "frames/dailyfine/DailyFineModel.h"
#include "frames/hcindexing/IndexingInputs.h"
#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "richtext/RtfReport.h"
#include "richtext/RtfWriter.h"
#include "shell/TDocumentView.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <stdexcept>

namespace tvtest {

namespace {

// Reads the whole template; a file that cannot be opened throws with its name instead of returning
// empty bytes.
QByteArray Template(const char *name)
{
    QFile f(QStringLiteral(TV_TEMPLATES_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no template ") + name);
    return f.readAll();
}

// Builds one dataset from the field names, starting with no rows and adding each through addRow,
// then hands it to the report.
void AddTable(tv::richtext::TRtfReport &report, const QString &name, const QStringList &fields,
              const QList<QStringList> &rows)
{
    tv::richtext::TReportDataset dataset{name, fields, {}};
    for (const QStringList &row : rows)
        dataset.addRow(row);
    report.addDataset(dataset);
}

} // namespace

QByteArray LateDeliveryRtf(int parts)
{
    using namespace tv::dailyfine;
    TDailyFineInputs in;
    in.Price = QStringLiteral("7500000");
    in.KeyRate = QStringLiteral("21");
    in.ContractDate = QDate(2015, 12, 31);
    // The delay ends the day before the first of the month `parts` months after 2016-01-01, so it
    // spans exactly `parts` calendar months: parts = 3 gives 2016-03-31.
    in.ActualDate = QDate(2016, 1, 1).addMonths(parts).addDays(-1);
    in.LastName = QStringLiteral("Иванов");
    in.FirstName = QStringLiteral("Иван");
    in.MiddleName = QStringLiteral("Иванович");
    in.PayerAddress = QStringLiteral("г. Москва, ул. Лесная, д. 5, кв. 12");
    in.DevTitle = QStringLiteral("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001, г. Москва, ул. "
                                 "Тверская, д. 1");
    in.ObjAddress = QStringLiteral("ЖК «Новый», г. Москва, ул. Новая, 1");
    in.CourtTexts = {QStringLiteral("Пресненский районный суд г. Москвы\nг. Москва, ул. Зоологическая, д. 20"),
                     QStringLiteral("Тверской районный суд г. Москвы\nг. Москва, ул. Цветной бульвар, д. 25А"),
                     QStringLiteral("Кунцевский районный суд г. Москвы\nг. Москва, ул. Ярцевская, д. 12")};
    // Starts with no periods, so the built input holds only the caps added below.
    in.Periods.clear();
    // caps of 7,5 % and 8 % month by month: every month is a stretch of its own
    in.RateCaps.clear();
    for (int m = 0; m < parts; ++m) {
        const QDate first = QDate(2016, 1, 1).addMonths(m);
        // Raw 75000 and 80000 are 7,5 and 8 at Money's four decimals; odd m gets 8, and each
        // month's decree number is 300 + m, so no two neighbouring months match.
        in.RateCaps.push_back({first, first.addMonths(1).addDays(-1), tv::Money::fromRaw(m % 2 ? 80000 : 75000),
                               QStringLiteral("постановление Правительства РФ от 18.03.2024 № %1").arg(300 + m)});
    }
    // The typed inputs are checked and converted first; CalculateFine works only on that converted
    // input.
    const TDailyFineInput calc = ValidatedInput(in);
    const TDailyFineResult result = CalculateFine(calc);
    TDocumentContext context;
    context.payerShortTP = QStringLiteral("Ивановым И.И.");

    tv::richtext::TRtfReport report;
    // Every variable and table the frame's document functions produce goes into the report, so the
    // template is filled as the frame fills it.
    for (const auto &[name, value] : DocumentVariables(in, calc, result, context))
        report.setVariable(name, value);
    for (const TDocumentTable &t : DocumentTables(in, calc, result, context))
        AddTable(report, t.name, t.fields, t.rows);
    return report.execute(Template("tplSimpleFineCalc.rtf"));
}

QByteArray IndexationRtf(int years)
{
    using namespace tv::hcindexing;
    std::vector<TIpcRow> rows;
    // Made-up indices: 10000 + ((y*12+m) mod 7) * 17, from 10000 to 10102; a remainder of 3 gives
    // 10051.
    for (int y = kMinYear; y < kMinYear + years; ++y)
        for (int m = 1; m <= 12; ++m)
            rows.push_back({y, m, 10000 + (y * 12 + m) % 7 * 17});
    // From 15 March of the first year to 20 November of the last, so both ends fall inside the
    // months generated above.
    const TIndexingInputs in{QStringLiteral("1 250 000,00"), QDate(kMinYear, 3, 15),
                             QDate(kMinYear + years - 1, 11, 20)};
    const TIndexingResult result = Calculate(in, rows);

    tv::richtext::TRtfReport report;
    for (const auto &[name, value] : ReportVariables(in, result))
        report.setVariable(name, value);
    for (const TTextTable &t : {OutTable(result), OutIpcTable(result)})
        AddTable(report, t.name, t.fields, t.rows);
    return report.execute(Template("tplHCIndexingAmounts.rtf"));
}

QByteArray HousingRtf(int premises)
{
    using namespace tv::hcpenalties;
    THCRun run;
    run.mode = THCMode::Premises;
    run.today = QDate(2025, 6, 2);
    QList<TPremiseOutcome> outcomes;
    // One premise and one outcome per p, pushed in the same order; totals differing by p kopecks
    // keep every page distinct.
    for (int p = 1; p <= premises; ++p) {
        run.premises.push_back(
            {{}, QStringLiteral("Квартира %1").arg(p), QStringLiteral("г. Москва, ул. Мира, д. 1, кв. %1").arg(p), {}});
        outcomes.push_back({TCalcTotals{tv::Money::fromKopecks(12345678 + p), tv::Money::fromKopecks(234567 + p)}, {}});
    }
    const THCDocumentParts doc = BuildRunDocument(run, Template("tplHCPenalties.rtf"), outcomes);
    // A non-empty failure text means no parts were built, so it is thrown as the error.
    if (!doc.failure.isEmpty())
        throw std::runtime_error(doc.failure.toStdString());
    // the premises one after another on pages of their own, as the frame shows them
    tv::richtext::TDocumentView view;
    // The cursor is made before anything is appended; its edit block opens only after the first
    // part is in and closes after the last.
    QTextCursor edit(view.document());
    for (qsizetype i = 0; i < doc.parts.size(); ++i) {
        // A page break goes before every part but the first, so each premise starts a page of its
        // own.
        if (i > 0)
            view.appendPageBreak();
        QString error;
        if (!view.appendRtf(doc.parts[i], &error))
            throw std::runtime_error(error.toStdString());
        if (i == 0)
            edit.beginEditBlock();
    }
    edit.endEditBlock();
    // The whole view, all parts and breaks, is written back to RTF.
    return view.rtfBytes();
}

QByteArray FastHousingRtf()
{
    using namespace tv::hcpenalties;
    THCRun run;
    run.mode = THCMode::Fast;
    run.today = QDate(2025, 6, 2);
    // Fast mode takes a single outcome, 150 000,00 and 12 345,67 in kopecks, and only its first
    // part is returned.
    const THCDocumentParts doc =
        BuildRunDocument(run, Template("tplHCFastPenalties.rtf"),
                         {{TCalcTotals{tv::Money::fromKopecks(15000000), tv::Money::fromKopecks(1234567)}, {}}});
    if (!doc.failure.isEmpty())
        throw std::runtime_error(doc.failure.toStdString());
    return doc.parts.constFirst();
}

QByteArray TableRtf(int rows)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("Times New Roman")});
    normal.setFontPointSize(12);
    c.insertText(QStringLiteral("РАСЧЕТ НЕУСТОЙКИ по договору участия в долевом строительстве"), normal);
    c.insertBlock();
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(2);
    tf.setHeaderRowCount(1);
    // One row more than asked for: row 0 is the header row set above, and the six columns match
    // the heads.
    QTextTable *table = c.insertTable(rows + 1, 6, tf);
    const char16_t *heads[] = {u"Период", u"Дней", u"Ставка", u"Сумма", u"Формула", u"Неустойка"};
    for (int col = 0; col < 6; ++col)
        table->cellAt(0, col).firstCursorPosition().insertText(QString::fromUtf16(heads[col]), normal);
    for (int r = 1; r <= rows; ++r) {
        // The month is r % 12 + 1, two digits zero-padded: r = 12 gives "01.01.2023 – 28.01.2023";
        // the fine is r * 37, so r = 3 gives "111,00".
        const QString cells[] = {QStringLiteral("01.%1.2023 – 28.%1.2023").arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
                                 QString::number(28),
                                 QStringLiteral("7,5 %"),
                                 QStringLiteral("4 500 000,00"),
                                 QStringLiteral("4 500 000,00 × 28 × 2 × 1/300 × 7,5 %"),
                                 QStringLiteral("%1,00").arg(r * 37)};
        for (int col = 0; col < 6; ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(cells[col], normal);
    }
    return tv::richtext::writeRtf(&doc);
}

} // namespace tvtest
