/*
 * Turns a QTextDocument into string lists so tests can compare document content with EXPECT_EQ and
 * get readable diffs. structure gives one line per top-level paragraph and one per table row,
 * while detailed walks the same children but also prints block formats and character runs through
 * blockDump and charDump, plus table geometry. Both skip frames that are not tables and list each
 * merged cell only once, at its top-left position. PrintTo lets gtest print QString values in
 * failure messages as quoted text.
 */
#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// Text dumps of documents for comparisons in tests.
namespace tvtest {

inline QString blockText(const QTextBlock &b)
{
    return b.text();
}

// Paragraph texts and tables: "P:text" lines, "T:" rows of "a|b|c".
inline QStringList structure(const QTextDocument &doc)
{
    QStringList out;
    QTextFrame *root = doc.rootFrame();
    // Only direct children of the root frame are visited; a nested frame that is not a table adds
    // nothing, and blocks inside a table are reached only through its cells.
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(f)) {
                for (int r = 0; r < t->rows(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < t->columns(); ++c) {
                        QTextTableCell cell = t->cellAt(r, c);
                        // cellAt returns the merged cell for every position it covers, so a cell
                        // spanning columns 1 and 2 of row 0 comes back with column 1 when asked
                        // for (0,2) and is skipped there.
                        if (cell.row() != r || cell.column() != c)
                            continue; // covered by a merged cell
                        QStringList paras;
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                            paras << ci.currentBlock().text();
                        QString span;
                        // Only merged cells get a prefix: a cell one row high and two columns wide
                        // holding "b" is written "{1x2}b", a plain cell just its paragraphs joined
                        // with "/".
                        if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                            span = QStringLiteral("{%1x%2}").arg(cell.rowSpan()).arg(cell.columnSpan());
                        cells << span + paras.join(u'/');
                    }
                    out << QStringLiteral("T:") + cells.join(u'|');
                }
            }
        } else {
            out << QStringLiteral("P:") + it.currentBlock().text();
        }
    }
    return out;
}

inline QString charDump(const QTextCharFormat &f)
{
    QString s;
    // Only the first font family is printed; an empty list adds nothing, so the string then starts
    // with the space before the size.
    const QStringList fam = f.fontFamilies().toStringList();
    s += fam.isEmpty() ? QString() : fam.first();
    s += QStringLiteral(" %1").arg(f.fontPointSize());
    // Any weight at or above Bold counts, so heavier weights print the same "b".
    if (f.fontWeight() >= QFont::Bold)
        s += QStringLiteral(" b");
    if (f.fontItalic())
        s += QStringLiteral(" i");
    if (f.fontUnderline())
        s += QStringLiteral(" u");
    if (f.fontStrikeOut())
        s += QStringLiteral(" s");
    // Colors appear only when the format sets the brush itself, printed as #rrggbb names.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s += QStringLiteral(" fg=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s += QStringLiteral(" bg=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += QStringLiteral(" sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += QStringLiteral(" sub");
    return s;
}

inline QString blockDump(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    // Horizontal alignment is masked so vertical flags do not change the number; margins and
    // indent are multiplied by 15 and rounded, so a left margin of 10 prints l=150.
    QString s = QStringLiteral("[a=%1 l=%2 r=%3 fi=%4 t=%5 bm=%6 lh=%7/%8 pb=%9]")
                    .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                    .arg(qRound(f.leftMargin() * 15))
                    .arg(qRound(f.rightMargin() * 15))
                    .arg(qRound(f.textIndent() * 15))
                    .arg(qRound(f.topMargin() * 15))
                    .arg(qRound(f.bottomMargin() * 15))
                    .arg(f.lineHeight())
                    .arg(f.lineHeightType())
                    .arg(int(f.pageBreakPolicy()));
    // Each fragment is a run with one character format, appended as " <format>text", so a
    // formatting change inside the block shows as a new run.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        s += QStringLiteral(" <%1>%2").arg(charDump(fr.charFormat()), fr.text());
    }
    return s;
}

// Every block with its format and runs, tables with spans and widths.
inline QStringList detailed(const QTextDocument &doc)
{
    QStringList out;
    QTextFrame *root = doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(f)) {
                QStringList widths;
                // Widths use the same 15x scaling as block margins; a table without width
                // constraints prints an empty w= list.
                for (const QTextLength &l : t->format().columnWidthConstraints())
                    widths << QString::number(qRound(l.rawValue() * 15));
                out << QStringLiteral("TABLE %1x%2 border=%3 w=%4")
                           .arg(t->rows())
                           .arg(t->columns())
                           .arg(t->format().border())
                           .arg(widths.join(u','));
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        QTextTableCell cell = t->cellAt(r, c);
                        // Skips positions covered by a merged cell, as in structure; span 1x1
                        // marks an unmerged cell.
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        out << QStringLiteral(" cell %1,%2 span %3x%4")
                                   .arg(r)
                                   .arg(c)
                                   .arg(cell.rowSpan())
                                   .arg(cell.columnSpan());
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                            out << QStringLiteral("  ") + blockDump(ci.currentBlock());
                    }
            }
        } else {
            out << blockDump(it.currentBlock());
        }
    }
    return out;
}

} // namespace tvtest

#include <ostream>
// Readable QString in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
