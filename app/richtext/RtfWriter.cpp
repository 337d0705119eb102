#include "RtfWriter.h"

#include "CodePages.h"
#include "DocFormat.h"
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

namespace tv::richtext {

namespace {

using detail::RunFormat;

class Writer
{
public:
    // Registering the document font first gives it index 0, which the header's \deff0 names as the
    // default.
    explicit Writer(const QTextDocument *doc) : FDoc(doc)
    {
        font(QString::fromLatin1(kDocumentFont)); // \f0, the default font
    }

    // The body must be produced before the header, since writeFrame grows FFonts and FColors
    // through font() and color().
    QByteArray write()
    {
        FBody.reserve(4096);
        writeFrame(FDoc->rootFrame());
        QByteArray out;
        out.reserve(FBody.size() + 1024);
        out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\r\n{\\fonttbl";
        for (int i = 0; i < FFonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
            // Font names are escaped with structural off, so a tab or line separator in a name is
            // dropped rather than written as a control word.
            appendText(out, FFonts[i], false);
            out += ";}";
        }
        // The leading ';' writes an empty entry 0 (auto colour), which is why color() returns its
        // index plus one.
        out += "}\r\n{\\colortbl;";
        for (const QColor &c : FColors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += "}\r\n";
        out += "\\paperw" + QByteArray::number(detail::kPageWidthTwips) + "\\paperh" +
               QByteArray::number(detail::kPageHeightTwips);
        const QByteArray m = QByteArray::number(detail::kPageMarginTwips);
        out += "\\margl" + m + "\\margr" + m + "\\margt" + m + "\\margb" + m + "\\viewkind1\r\n";
        out += FBody;
        out += "}\r\n";
        return out;
    }

private:
    // Returns the index of the cleaned family name, adding it once. For example, "Arial;" becomes
    // "Arial" and reuses the existing entry. A name that is empty after cleaning maps to the
    // document font.
    int font(const QString &family)
    {
        // The font table cannot carry control characters or semicolons.
        QString name;
        for (QChar ch : family)
            if (ch.unicode() >= 0x20 && ch != u';')
                name.append(ch);
        name = name.trimmed();
        if (name.isEmpty())
            name = QString::fromLatin1(kDocumentFont);
        const int i = int(FFonts.indexOf(name));
        if (i >= 0)
            return i;
        FFonts.push_back(name);
        return int(FFonts.size()) - 1;
    }
    int color(const QColor &c)
    {
        // Rebuilding from RGB drops alpha, so colours that differ only in transparency share one
        // table entry.
        const QColor rgb = QColor(c.red(), c.green(), c.blue());
        int i = int(FColors.indexOf(rgb));
        if (i < 0) {
            FColors.push_back(rgb);
            i = int(FColors.size()) - 1;
        }
        // For example, the first colour ever used gets index 0 in FColors and is written as \cf1.
        return i + 1;
    }

    // Text escaped for RTF: code page 1251 bytes where they exist, \uN elsewhere.
    static void appendText(QByteArray &out, const QString &text, bool structural = true)
    {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            switch (c) {
            case u'\\': out += "\\\\"; continue;
            case u'{': out += "\\{"; continue;
            case u'}': out += "\\}"; continue;
            // With structural off, a tab or line separator is dropped, while no-break spaces and
            // soft or non-breaking hyphens fall through to byte encoding.
            case u'\t':
                if (structural)
                    out += "\\tab ";
                continue;
            case 0x2028:
                if (structural)
                    out += "\\line ";
                continue;
            case 0x00A0:
                if (structural) {
                    out += "\\~";
                    continue;
                }
                break;
            case 0x00AD:
                if (structural) {
                    out += "\\-";
                    continue;
                }
                break;
            case 0x2011:
                if (structural) {
                    out += "\\_";
                    continue;
                }
                break;
            // The object replacement character has no text form here and is dropped, as are the
            // other control characters below 0x20.
            case 0xFFFC: continue;
            default: break;
            }
            if (c < 0x20)
                continue;
            if (c < 0x80) {
                out += char(c);
                continue;
            }
            // Every font of ours is declared with the Cyrillic charset, so
            // code page 1251 bytes need no Unicode escape.
            static const char hex[] = "0123456789abcdef";
            // A negative result means 1251 has no byte for c. A byte such as 0xC0 is written as
            // \'c0.
            const int b = encodeSingleByte(c, 1251);
            if (b >= 0) {
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
                continue;
            }
            out += "\\u";
            out += QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
            out += '?';
        }
    }

    // \f and \fs are written for every run; everything else only when it is set. \fs counts
    // half-points, so 10.5 pt gives \fs21. The trailing space ends the last control word, so text
    // that follows is not read as part of it.
    void charCodes(QByteArray &out, const RunFormat &f)
    {
        out += "\\f" + QByteArray::number(font(f.family));
        out += "\\fs" + QByteArray::number(qRound(f.pointSize * 2));
        if (f.bold)
            out += "\\b";
        if (f.italic)
            out += "\\i";
        if (f.underline)
            out += "\\ul";
        if (f.strike)
            out += "\\strike";
        if (f.fg.isValid())
            out += "\\cf" + QByteArray::number(color(f.fg));
        if (f.bg.isValid()) {
            const QByteArray n = QByteArray::number(color(f.bg));
            out += "\\chcbpat" + n + "\\cb" + n;
        }
        if (f.vpos == 1)
            out += "\\super";
        if (f.vpos == 2)
            out += "\\sub";
        out += ' ';
    }

    void writeBlock(const QTextBlock &block, bool inTable, const char *terminator)
    {
        const QTextBlockFormat bf = block.blockFormat();
        QByteArray &o = FBody;
        // \pard\plain resets paragraph and character properties, so each paragraph carries its own
        // complete settings.
        o += "\\pard\\plain";
        if (inTable)
            o += "\\intbl";
        // Centre is checked first, then right, then justify; anything else is written as left.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            o += "\\qc";
        else if (a & Qt::AlignRight)
            o += "\\qr";
        else if (a & Qt::AlignJustify)
            o += "\\qj";
        else
            o += "\\ql";
        // The indent level is converted to pixels through the document's indent width and added to
        // the left margin. Values that round to zero twips are omitted.
        if (int v = pxToTwips(bf.leftMargin() + bf.indent() * FDoc->indentWidth()))
            o += "\\li" + QByteArray::number(v);
        if (int v = pxToTwips(bf.rightMargin()))
            o += "\\ri" + QByteArray::number(v);
        if (int v = pxToTwips(bf.textIndent()))
            o += "\\fi" + QByteArray::number(v);
        if (int v = pxToTwips(bf.topMargin()))
            o += "\\sb" + QByteArray::number(v);
        if (int v = pxToTwips(bf.bottomMargin()))
            o += "\\sa" + QByteArray::number(v);
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // 100% is the RTF default and is omitted. For example, 150% gives 150*240/100 =
            // \sl360\slmult1.
            if (bf.lineHeight() > 0 && qRound(bf.lineHeight()) != 100)
                o += "\\sl" + QByteArray::number(qRound(bf.lineHeight() * 240 / 100)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            o += "\\sl" + QByteArray::number(pxToTwips(bf.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            // A negative \sl marks an exact line height, as opposed to the minimum written above.
            o += "\\sl-" + QByteArray::number(pxToTwips(bf.lineHeight())) + "\\slmult0";
            break;
        default: break;
        }
        if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || FBreakNext)
            o += "\\pagebb";
        // RTF can only mark a break before a paragraph, so a break-after request is carried to the
        // next block written, which includes the first paragraph of a following table.
        FBreakNext = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
        o += ' ';
        // Starts as the block's own format, so an empty paragraph's mark takes that format.
        QTextCharFormat last = block.charFormat();
        // Adjacent fragments whose formats differ only in what RTF does not carry are
        // written as one run, and a fragment that writes no text (an object) is no run:
        // read back, either would be gone, and a second write must give the same bytes.
        QByteArray open, codes, text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            text.clear();
            appendText(text, fr.text());
            if (text.isEmpty())
                continue;
            last = fr.charFormat();
            codes.clear();
            charCodes(codes, detail::runFormat(last, FDoc));
            // A new group opens only when the RTF codes change, so neighbouring fragments that
            // write identical codes share one group.
            if (codes != open) {
                if (!open.isEmpty())
                    o += '}';
                o += '{';
                o += codes;
                open = codes;
            }
            o += text;
        }
        if (!open.isEmpty())
            o += '}';
        // The paragraph mark takes the format of the last run (that of the
        // block itself only shows in an empty paragraph); no background, as a
        // cell's first block also carries the cell's own properties.
        RunFormat mark = detail::runFormat(last, FDoc);
        mark.bg = QColor();
        charCodes(o, mark);
        o += terminator;
        o += "\r\n";
    }

    // Table frames go to writeTable; any other child frame is flattened into its blocks in
    // document order.
    void writeFrame(QTextFrame *frame, bool inTable = false)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child); table && !inTable)
                    writeTable(table);
                else
                    writeFrame(child, inTable);
            } else {
                writeBlock(it.currentBlock(), inTable, "\\par");
            }
        }
    }

    // Each row repeats \trowd with its cell definitions, whose right edges add up from trleft. For
    // example, with left 0 and widths 2000 and 3000, the cells end at \cellx2000 and \cellx5000. A
    // spanned cell adds the widths of all the columns it covers.
    void writeTable(QTextTable *table)
    {
        const QTextTableFormat tf = table->format();
        const QVector<int> widths = detail::columnWidthsTwips(table);
        const bool border = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
        const int gap = pxToTwips(tf.cellPadding());
        const int left = pxToTwips(tf.leftMargin());
        QByteArray &o = FBody;
        for (int r = 0; r < table->rows(); ++r) {
            o += "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft" + QByteArray::number(left);
            struct Def
            {
                QTextTableCell cell;
                bool continuation;
            };
            QVector<Def> defs;
            int right = left;
            for (int c = 0; c < table->columns();) {
                const QTextTableCell cell = table->cellAt(r, c);
                const int span = std::max(cell.columnSpan(), 1);
                for (int k = c; k < c + span && k < widths.size(); ++k)
                    right += widths[k];
                if (cell.column() != c) { // covered from the left: cannot happen with our spans
                    c += 1;
                    continue;
                }
                // A cell whose top row lies above r is the lower part of a vertical merge: it gets
                // \clvmrg and an empty body, while its first row gets \clvmgf.
                const bool cont = cell.row() != r;
                if (cont)
                    o += "\\clvmrg";
                else if (cell.rowSpan() > 1)
                    o += "\\clvmgf";
                if (border)
                    o += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\"
                         "brdrw10";
                const QTextCharFormat cf = cell.format();
                if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
                    o += "\\clcbpat" + QByteArray::number(color(cf.background().color()));
                o += "\\cellx" + QByteArray::number(right);
                defs.push_back({cell, cont});
                c += span;
            }
            o += "\r\n";
            for (const Def &d : defs) {
                if (d.continuation) {
                    o += "\\pard\\plain\\intbl\\cell\r\n";
                    continue;
                }
                // The cell's blocks; the last one ends with \cell.
                QVector<QTextBlock> blocks;
                for (auto it = d.cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentFrame()) {
                        collectBlocks(it.currentFrame(), blocks);
                    } else {
                        blocks.push_back(it.currentBlock());
                    }
                }
                // An empty cell still writes \cell, so the number of cells matches the \cellx
                // definitions of the row.
                if (blocks.isEmpty()) {
                    o += "\\pard\\plain\\intbl\\cell\r\n";
                    continue;
                }
                for (int i = 0; i < blocks.size(); ++i)
                    writeBlock(blocks[i], true, i + 1 == blocks.size() ? "\\cell" : "\\par");
            }
            o += "\\row\r\n";
        }
    }

    static void collectBlocks(QTextFrame *frame, QVector<QTextBlock> &blocks)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (it.currentFrame())
                collectBlocks(it.currentFrame(), blocks);
            else
                blocks.push_back(it.currentBlock());
        }
    }

    const QTextDocument *FDoc;
    QByteArray FBody;
    QStringList FFonts;
    QVector<QColor> FColors;
    bool FBreakNext = false;
};

} // namespace

QByteArray writeRtf(const QTextDocument *doc)
{
    Writer w(doc);
    return w.write();
}

QByteArray writeRtf(const QTextCursor &selection)
{
    // Copying into a new document with the source's default font lets runs without an explicit
    // family or size resolve as they did in the source. Without a selection the empty document is
    // written, which still gives a complete RTF header.
    QTextDocument part;
    if (const QTextDocument *src = selection.document())
        part.setDefaultFont(src->defaultFont());
    if (selection.hasSelection()) {
        QTextCursor c(&part);
        c.insertFragment(selection.selection());
    }
    return writeRtf(&part);
}

} // namespace tv::richtext
