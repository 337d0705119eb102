// A calculation document of three pages of text with 30 variables and a table
// filled from a 100-row dataset: filling the template, and loading the result
// into a QTextDocument for the view.
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"
#include "richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace tv;

using namespace tv::richtext;

namespace {

// Var0 to Var29 in the template must match the names buildReport sets.
constexpr int kVariables = 30;
constexpr int kRows = 100;
// Used both as the table's column count and as the dataset's field count, so each field fN has a
// column.
constexpr int kColumns = 6;

// Each of the 24 paragraphs holds this text twice, around its two variables.
const char16_t kFiller[] =
    u"В соответствии с условиями договора участия в долевом строительстве застройщик обязался передать "
    u"участнику объект долевого строительства не позднее срока, предусмотренного договором, однако "
    u"обязательство в установленный срок исполнено не было. ";

// Builds the template with Qt formats and serialises it with writeRtf; placeholders are names
// enclosed in backslashes, such as \Var3\, which TRtfReport::execute replaces.
QByteArray buildTemplate()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("Times New Roman")});
    normal.setFontPointSize(12);
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setTextIndent(47);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);

    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("РАСЧЕТ НЕУСТОЙКИ"), bold);
    // About three pages of text with the variables spread through it.
    for (int p = 0; p < 24; ++p) {
        c.insertBlock(justified);
        c.insertText(QString::fromUtf16(kFiller), normal);
        // The pairs wrap around kVariables: p = 14 gives Var28 and Var29, p = 15 gives Var0 and
        // Var1 again, so paragraphs 0 to 14 already use all 30 variables.
        const int v1 = (p * 2) % kVariables, v2 = (p * 2 + 1) % kVariables;
        c.insertText(QStringLiteral("Сторона: "), normal);
        // The first variable of a paragraph is a bold run of its own, while the second sits inside
        // normal text.
        c.insertText(QStringLiteral("\\Var%1\\").arg(v1), bold);
        c.insertText(QStringLiteral(", сумма \\Var%1\\ руб. ").arg(v2), normal);
        c.insertText(QString::fromUtf16(kFiller), normal);
    }
    c.insertBlock(centred);
    c.insertText(QStringLiteral("Расчет по периодам"), bold);

    QTextTableFormat tf;
    tf.setBorder(1);
    QVector<QTextLength> widths;
    for (int i = 0; i < kColumns; ++i)
        widths << QTextLength(QTextLength::FixedLength, 100);
    tf.setColumnWidthConstraints(widths);
    // Five rows: headings, the SCAN(mt_out) marker, the row of fields f0 to f5, the ENDSCAN marker
    // and the total; mt_out and the field names match the dataset in buildReport.
    QTextTable *t = c.insertTable(5, kColumns, tf);
    for (int col = 0; col < kColumns; ++col) {
        t->cellAt(0, col).firstCursorPosition().insertText(QStringLiteral("Графа %1").arg(col + 1), bold);
        t->cellAt(2, col).firstCursorPosition().insertText(QStringLiteral("\\mt_out:f%1\\").arg(col), normal);
    }
    t->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("\\SCAN(mt_out)\\"), normal);
    t->cellAt(3, 0).firstCursorPosition().insertText(QStringLiteral("\\ENDSCAN\\"), normal);
    t->cellAt(4, 0).firstCursorPosition().insertText(QStringLiteral("Итого"), bold);
    t->cellAt(4, kColumns - 1).firstCursorPosition().insertText(QStringLiteral("\\Var0\\"), bold);
    // lastCursorPosition is inside the last cell; moving to the next block leaves the table, so
    // the closing line is written after it and not into a cell.
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.setBlockFormat(justified);
    c.insertText(QStringLiteral("Итого к взысканию: \\Var29\\ руб."), normal);
    return writeRtf(&doc);
}

TRtfReport buildReport()
{
    TRtfReport report;
    for (int v = 0; v < kVariables; ++v)
        report.setVariable(QStringLiteral("Var%1").arg(v),
                           QStringLiteral("Общество с ограниченной ответственностью «Ромашка» %1").arg(v));
    TReportDataset ds;
    ds.name = QStringLiteral("mt_out");
    for (int col = 0; col < kColumns; ++col)
        ds.fields << QStringLiteral("f%1").arg(col);
    for (int r = 0; r < kRows; ++r) {
        QStringList row;
        // For r = 0 the row is "1 234,56", "01.01.2022", "31.12.2022", "30", and so on; the month
        // is r % 12 + 1 padded to two digits, so r = 11 gives 12 and r = 12 gives 01 again.
        row << QStringLiteral("%1 234,56").arg(r + 1)
            << QStringLiteral("01.%1.2022").arg(r % 12 + 1, 2, 10, QLatin1Char('0')) << QStringLiteral("31.12.2022")
            << QString::number(r + 30) << QStringLiteral("101,64") << QStringLiteral("1 234,56 × 1,0164 = 1 254,31");
        ds.addRow(row);
    }
    report.addDataset(ds);
    return report;
}

void BM_FillTemplate(benchmark::State &state)
{
    const QByteArray tpl = buildTemplate();
    const TRtfReport report = buildReport();
    for (auto _ : state) {
        // Template and report are built once outside the loop, so only execute is timed.
        QByteArray out = report.execute(tpl);
        benchmark::DoNotOptimize(out);
    }
    state.counters["template_bytes"] = double(tpl.size());
}
BENCHMARK(BM_FillTemplate)->Unit(benchmark::kMillisecond);

void BM_LoadResult(benchmark::State &state)
{
    // The filled document is produced once before the loop, so only readRtf and the QTextDocument
    // it fills are timed.
    const QByteArray out = buildReport().execute(buildTemplate());
    for (auto _ : state) {
        QTextDocument doc;
        readRtf(out, &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["document_bytes"] = double(out.size());
}
BENCHMARK(BM_LoadResult)->Unit(benchmark::kMillisecond);

void BM_FillAndLoad(benchmark::State &state)
{
    const QByteArray tpl = buildTemplate();
    const TRtfReport report = buildReport();
    for (auto _ : state) {
        QTextDocument doc;
        // Times both steps in one pass, with the filled bytes living only until readRtf returns.
        readRtf(report.execute(tpl), &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_FillAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps any QT_QPA_PLATFORM already set; otherwise offscreen lets the
    // QGuiApplication start without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops with status 1 when an argument is not a benchmark flag.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
