/*
 * Reads RTF into a QTextDocument in two passes. ModelBuilder takes the RtfScanner callbacks and
 * keeps the current character and paragraph properties, saving and restoring them per group. It
 * turns paragraph, cell and row marks into a flat list of Blocks, each either a paragraph or a
 * table whose rows carry their cell definitions and a column layout from layoutTable.
 * DocumentWriter then walks those blocks and inserts them at a cursor, merging table cells and
 * applying formats. readRtf and insertRtf both scan and call finish() before the first edit, so
 * input that throws while it is read leaves the document as it was.
 */
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <vector>

namespace tv::richtext {

namespace {

// Every row and paragraph is read: the input's size and nesting are what the
// scanner bounds. A row keeps at most this many cells (Word makes 63); the text
// of further cells goes to its last one.
constexpr int kMaxCellsPerRow = 256;
// A shared grid may have at most this many columns; with more, each row lays its cells side by
// side instead (see layoutTable).
constexpr int kMaxGridColumns = 256;
// Sorted edges within this many twips of the last kept edge merge into it: 1440 and 1460 become
// one boundary at 1440, while 1440 and 1480 stay two.
constexpr int kEdgeTolerance = 30; // twips
// A shared column grid may hold this many cells, or a few times the cells the
// rows have, whichever is more.
constexpr qint64 kMaxGridCells = 200000;
constexpr qint64 kGridCellsPerCell = 4;
// What a document may hold in all: paragraphs, table cells (with those that
// fill out short rows) and paragraphs in cells. Larger input is refused, as
// input of too many bytes is.
constexpr qint64 kMaxDocumentParts = 4000000;
constexpr int kMaxEdge = 1 << 22;     // twips; keeps edge arithmetic far from overflow
constexpr int kMaxTableSpan = 200000; // twips from the first to the last edge

// Character formatting in effect at a point of the input. The defaulted comparison lets adjacent
// text with equal props join one Run and lets the writer cache formats. sizeHalf counts half
// points, so the default 24 is 12 pt.
struct CharProps
{
    // -1 means the model's default font is used when the format is built.
    int font = -1;
    int sizeHalf = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    // Indexes into the model's colour table; 0 and indexes outside it leave the colour unset when
    // written.
    int fg = 0, bg = 0;
    int vpos = 0; // 1 superscript, 2 subscript
    bool operator==(const CharProps &) const = default;
};

struct ParaProps
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    // Twips, clamped on input. In blockFormat li, ri, fi, sb and sa become the left margin, right
    // margin, first-line indent, top margin and bottom margin, and sl becomes a line height whose
    // kind depends on slmult and its sign.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    // intbl sends paragraph marks to the open table cell; pagebb asks for a page break before the
    // paragraph.
    bool slmult = false, intbl = false, pagebb = false;
};

// A stretch of text sharing one CharProps; onText extends the last run while the props stay equal.
struct Run
{
    CharProps c;
    QString text;
};

// mark is the character format at the paragraph's end: it becomes the block's char format and
// shows only when runs is empty. pageBreak comes from a pending page or section break or from
// pagebb.
struct Para
{
    ParaProps p;
    CharProps mark;
    QVector<Run> runs;
    bool pageBreak = false;
};

// A cell definition from the row header: right is its right edge in twips, and the flags mark the
// first and the continuing cells of horizontal and vertical merges. border stays true once any
// side asked for a border, unless a following no-border word cancels it.
struct CellDef
{
    int right = 0;
    bool hFirst = false, hMerge = false, vFirst = false, vMerge = false;
    int bg = 0;
    bool border = false;
};

struct Cell
{
    QVector<Para> paras;
};

// defs are the definitions current when the row ended and need not match cells in count. left and
// gap are in twips; gap becomes the table's cell padding.
struct Row
{
    QVector<Cell> cells;
    QVector<CellDef> defs;
    int left = 0;
    int gap = 108;
};

// A table's columns: one grid shared by all rows (the union of their cell
// edges) or, when that grid would not be of a sensible size, each row's cells
// side by side.
struct TableLayout
{
    QVector<QVector<int>> edges; // per row: its left edge, then each cell's right edge
    std::vector<int> all;        // the grid's edges
    bool grid = false;
    bool border = false;
    // Never below 1.
    int columns = 1;
    // Cells actually read in all rows; it scales the grid-size limit and sizes the placement list.
    qint64 cellCount = 0;
};

// Builds each row's edge list from its definitions, then merges all edges into one sorted, snapped
// grid and keeps that grid only while its columns, cells and width stay in bounds. A cell with no
// definition gets 1440 twips, and a right edge not past the previous one is moved 15 twips on, so
// each row's edges strictly rise. Example: left 0 with definitions 2000 and 1500 gives edges 0,
// 2000, 2015.
TableLayout layoutTable(const QVector<Row> &rows)
{
    TableLayout t;
    t.edges.resize(rows.size());
    std::vector<int> &all = t.all;
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        t.cellCount += row.cells.size();
        // A row with no cells still gets one edge pair, so it covers one column.
        const int n = std::max<int>(row.cells.size(), 1);
        QVector<int> e;
        e.push_back(row.left);
        for (int i = 0; i < n; ++i) {
            int right = i < row.defs.size() ? row.defs[i].right : e.back() + 1440;
            if (right <= e.back())
                right = e.back() + 15;
            e.push_back(right);
            if (i < row.defs.size() && row.defs[i].border)
                t.border = true;
        }
        all.insert(all.end(), e.begin(), e.end());
        t.edges[r] = e;
    }
    // Exact duplicates go first, so the snapping pass only has to compare each edge with the last
    // one kept.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Edges a hair apart (rounding in other programs) are one edge.
    {
        std::vector<int> snapped;
        for (int e : all)
            if (snapped.empty() || e - snapped.back() > kEdgeTolerance)
                snapped.push_back(e);
        all.swap(snapped);
    }
    // Example: three rows whose edges snap to 0, 2000, 4000, 6000 give 3 columns, 9 grid cells and
    // a span of 6000, so the grid is used. Three hundred distinct edges would pass 256 columns and
    // fall back to side-by-side cells.
    t.grid = all.size() >= 2 && int(all.size()) - 1 <= kMaxGridColumns &&
             qint64(all.size() - 1) * rows.size() <= std::max(kMaxGridCells, kGridCellsPerCell * t.cellCount) &&
             all.back() - all.front() <= kMaxTableSpan;
    int columns = 0;
    if (t.grid) {
        columns = int(all.size()) - 1;
    } else {
        // Without a grid, the widest row (at least one column) sets the column count, and cells
        // are placed by index.
        for (const Row &row : rows)
            columns = std::max<int>(columns, std::max<int>(row.cells.size(), 1));
    }
    t.columns = std::max(columns, 1);
    return t;
}

// One top-level item in input order: a paragraph, or a table with its rows and a layout computed
// when the table closed.
struct Block
{
    bool isTable = false;
    Para para;
    QVector<Row> rows;
    TableLayout layout;
};

// Builds blocks from scanner callbacks. FC and FP hold the current formatting, FPara collects the
// open paragraph's runs, and FCell, FRowCells and FRows hold the open table. The caller must call
// finish() after scanning to close whatever is still open.
class ModelBuilder : public RtfScanner
{
public:
    QVector<Block> blocks;

    // Text left without a closing mark is kept: in a table it ends a cell, otherwise a paragraph.
    // Any open table then becomes a block.
    void finish()
    {
        if (!FPara.runs.isEmpty()) {
            if (FP.intbl || !FRowCells.isEmpty())
                endCell();
            else
                endParagraph();
        }
        flushTable();
    }

protected:
    // Formatting set inside a group ends with the group, because each open saves FC and FP and
    // each close restores them.
    void onGroupOpen(const RtfToken &) override { FStack.push_back({FC, FP}); }
    void onGroupClose(const RtfToken &) override
    {
        // A close with no matching open leaves the current formatting as it is.
        if (!FStack.isEmpty()) {
            FC = FStack.back().first;
            FP = FStack.back().second;
            FStack.pop_back();
        }
    }

    // Hidden text is dropped. Control characters other than tab, and U+FFFE and U+FFFF, are
    // filtered out. What remains joins the last run when the formatting is unchanged, so "ab" then
    // "cd" in the same props make one run "abcd".
    void onText(const QString &text, std::uint32_t, std::uint32_t) override
    {
        if (FC.hidden)
            return;
        QString clean;
        clean.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            const char16_t u = ch.unicode();
            if (u < 0x20 && u != u'\t')
                continue;
            if (u == 0xFFFE || u == 0xFFFF)
                continue;
            clean.append(ch);
        }
        if (clean.isEmpty())
            return;
        if (!FPara.runs.isEmpty() && FPara.runs.back().c == FC)
            FPara.runs.back().text.append(clean);
        else
            FPara.runs.push_back({FC, clean});
    }

    // Acts only on control words with a known id; anything else is ignored. on is true for a bare
    // word or a non-zero parameter, so a parameter of 0 switches a toggle off.
    void onControl(const RtfToken &t) override
    {
        if (t.kind != RtfToken::Word)
            return;
        const Kw w = t.id;
        if (w == Kw::Unknown)
            return;
        const int v = t.param;
        const bool on = !t.hasParam || v != 0;
        // Character formatting.
        if (w == Kw::plain) {
            FC = CharProps();
            return;
        }
        if (w == Kw::b) {
            FC.bold = on;
            return;
        }
        if (w == Kw::i) {
            FC.italic = on;
            return;
        }
        // Every underline style maps to the single underline flag.
        if (w == Kw::ul || w == Kw::uld || w == Kw::uldb || w == Kw::ulw || w == Kw::ulth || w == Kw::uldash ||
            w == Kw::uldashd || w == Kw::uldashdd || w == Kw::ulwave || w == Kw::ulhwave || w == Kw::ululdbwave ||
            w == Kw::ulldash || w == Kw::ulthd || w == Kw::ulthdash || w == Kw::ulthdashd || w == Kw::ulthdashdd ||
            w == Kw::ulthldash) {
            FC.underline = on;
            return;
        }
        if (w == Kw::ulnone) {
            FC.underline = false;
            return;
        }
        if (w == Kw::strike || w == Kw::striked) {
            FC.strike = on;
            return;
        }
        if (w == Kw::v) {
            FC.hidden = on;
            return;
        }
        if (w == Kw::f) {
            // Without a parameter the default font is used again.
            FC.font = t.hasParam ? v : -1;
            return;
        }
        if (w == Kw::fs) {
            // Clamped to 2..3276 half points (1 pt to 1638 pt); without a parameter it returns to
            // 24, which is 12 pt.
            FC.sizeHalf = t.hasParam ? std::clamp(v, 2, 3276) : 24;
            return;
        }
        if (w == Kw::cf) {
            // A negative index becomes 0, which means no colour.
            FC.fg = std::max(v, 0);
            return;
        }
        if (w == Kw::cb || w == Kw::highlight || w == Kw::chcbpat) {
            FC.bg = std::max(v, 0);
            return;
        }
        if (w == Kw::super || w == Kw::up) {
            FC.vpos = on ? 1 : 0;
            return;
        }
        if (w == Kw::sub || w == Kw::dn) {
            FC.vpos = on ? 2 : 0;
            return;
        }
        if (w == Kw::nosupersub) {
            FC.vpos = 0;
            return;
        }
        // Paragraph formatting.
        if (w == Kw::pard) {
            // Also clears intbl, so later paragraph marks fall outside any table until intbl or
            // itap sets it again.
            FP = ParaProps();
            return;
        }
        if (w == Kw::ql) {
            FP.align = 0;
            return;
        }
        if (w == Kw::qc) {
            FP.align = 1;
            return;
        }
        if (w == Kw::qr) {
            FP.align = 2;
            return;
        }
        if (w == Kw::qj || w == Kw::qd) {
            FP.align = 3;
            return;
        }
        if (w == Kw::li || w == Kw::lin) {
            // The ±31680-twip bound is 22 inches at 1440 twips per inch.
            FP.li = std::clamp(v, -31680, 31680);
            return;
        }
        if (w == Kw::ri || w == Kw::rin) {
            FP.ri = std::clamp(v, -31680, 31680);
            return;
        }
        if (w == Kw::fi) {
            FP.fi = std::clamp(v, -31680, 31680);
            return;
        }
        if (w == Kw::sb) {
            // Space before and after cannot be negative.
            FP.sb = std::clamp(v, 0, 31680);
            return;
        }
        if (w == Kw::sa) {
            FP.sa = std::clamp(v, 0, 31680);
            return;
        }
        if (w == Kw::sl) {
            FP.sl = std::clamp(v, -31680, 31680);
            return;
        }
        if (w == Kw::slmult) {
            FP.slmult = on;
            return;
        }
        if (w == Kw::intbl) {
            FP.intbl = true;
            return;
        }
        // Any level above 0 counts as in a table; the nesting depth itself is not kept.
        if (w == Kw::itap) {
            FP.intbl = v > 0;
            return;
        }
        if (w == Kw::pagebb) {
            FP.pagebb = on;
            return;
        }
        // Structure.
        if (w == Kw::par) {
            // In a table the paragraph goes into the open cell; otherwise endParagraph also closes
            // any table still open.
            if (FP.intbl)
                endCellParagraph();
            else
                endParagraph();
            return;
        }
        // Ends a paragraph only, so a nested cell's text stays inside the outer cell.
        if (w == Kw::nestcell) {
            endCellParagraph();
            return;
        }
        if (w == Kw::cell) {
            endCell();
            return;
        }
        if (w == Kw::row) {
            endRow();
            return;
        }
        // Pending text is closed first, so the break lands before the next paragraph rather than
        // the current one.
        if (w == Kw::page) {
            if (!FPara.runs.isEmpty()) {
                if (FP.intbl)
                    endCellParagraph();
                else
                    endParagraph();
            }
            FPageBreak = true;
            return;
        }
        // A section break becomes a page break only when the section kind is page-breaking; sectd
        // and the page kinds set that, while none and column clear it.
        if (w == Kw::sect) {
            if (!FPara.runs.isEmpty()) {
                if (FP.intbl)
                    endCellParagraph();
                else
                    endParagraph();
            }
            if (FSectionBreakPage)
                FPageBreak = true;
            return;
        }
        if (w == Kw::sectd) {
            FSectionBreakPage = true;
            return;
        }
        if (w == Kw::sbknone || w == Kw::sbkcol) {
            FSectionBreakPage = false;
            return;
        }
        if (w == Kw::sbkpage || w == Kw::sbkodd || w == Kw::sbkeven) {
            FSectionBreakPage = true;
            return;
        }
        // Table rows.
        if (w == Kw::trowd) {
            FRowDefs.clear();
            FCellDef = CellDef();
            FRowLeft = 0;
            FRowGap = 108;
            FBorderTarget = nullptr;
            return;
        }
        if (w == Kw::trleft) {
            FRowLeft = std::clamp(v, -31680, 31680);
            return;
        }
        if (w == Kw::trgaph) {
            FRowGap = std::clamp(v, 0, 1440);
            return;
        }
        if (w == Kw::clmgf) {
            FCellDef.hFirst = true;
            return;
        }
        if (w == Kw::clmrg) {
            FCellDef.hMerge = true;
            return;
        }
        if (w == Kw::clvmgf) {
            FCellDef.vFirst = true;
            return;
        }
        if (w == Kw::clvmrg) {
            FCellDef.vMerge = true;
            return;
        }
        if (w == Kw::clcbpat) {
            FCellDef.bg = std::max(v, 0);
            return;
        }
        // Any side's border sets the flag. FBorderTarget points at the member FCellDef, so a
        // no-border word that follows can clear it until cellx resets both.
        if (w == Kw::clbrdrt || w == Kw::clbrdrb || w == Kw::clbrdrl || w == Kw::clbrdrr) {
            FCellDef.border = true;
            FBorderTarget = &FCellDef;
            return;
        }
        if (w == Kw::brdrnone || w == Kw::brdrnil) {
            if (FBorderTarget)
                FBorderTarget->border = false;
            return;
        }
        // Ends one cell definition: its right edge is recorded, clamped to ±kMaxEdge, and a fresh
        // definition begins. Definitions past kMaxCellsPerRow are discarded but still reset the
        // pending one.
        if (w == Kw::cellx) {
            if (FRowDefs.size() < kMaxCellsPerRow) {
                FCellDef.right = std::clamp(v, -kMaxEdge, kMaxEdge);
                FRowDefs.push_back(FCellDef);
            }
            FCellDef = CellDef();
            FBorderTarget = nullptr;
            return;
        }
    }

private:
    // Moves the open runs out with the current paragraph and character props. A pending page break
    // is consumed here, so it applies to exactly one paragraph.
    Para takePara()
    {
        Para para;
        para.p = FP;
        para.mark = FC;
        para.runs = std::move(FPara.runs);
        para.pageBreak = FPageBreak || FP.pagebb;
        FPageBreak = false;
        FPara.runs.clear();
        return para;
    }

    // A paragraph outside a table first ends any open table. A half-built row (cells without a row
    // mark) is closed and the table flushed, so the paragraph follows the table in blocks.
    void endParagraph()
    {
        if (!FRowCells.isEmpty() || !FCell.paras.isEmpty())
            closeOpenRow();
        flushTable();
        Block b;
        b.para = takePara();
        blocks.push_back(std::move(b));
        count(1);
    }

    // The paragraph joins the open cell even if empty, so empty cells keep a paragraph.
    void endCellParagraph()
    {
        FCell.paras.push_back(takePara());
        count(1);
    }

    // Keeps a running total of paragraphs and table cells and throws RtfError once it passes
    // kMaxDocumentParts. This happens during scanning or finish(), before the document is touched.
    void count(qint64 parts)
    {
        FParts += parts;
        if (FParts > kMaxDocumentParts)
            throw RtfError(QStringLiteral("Документ RTF слишком велик."));
    }

    // The cell's last paragraph is taken even if empty. Cells beyond kMaxCellsPerRow give their
    // paragraphs to the row's last cell rather than starting a new one.
    void endCell()
    {
        endCellParagraph();
        if (FRowCells.size() < kMaxCellsPerRow) {
            FRowCells.push_back(std::move(FCell));
        } else {
            FRowCells.back().paras += FCell.paras;
        }
        FCell = Cell();
    }

    // Closes table content that ends without a row mark: a started cell is kept, and the row is
    // closed when it has any cells.
    void closeOpenRow()
    {
        if (!FCell.paras.isEmpty()) {
            FRowCells.push_back(std::move(FCell));
            FCell = Cell();
        }
        if (!FRowCells.isEmpty())
            endRow();
    }

    // Open text becomes a last cell first. FRowDefs is copied, not cleared, so later rows without
    // their own row definition reuse the same cell edges.
    void endRow()
    {
        if (!FPara.runs.isEmpty())
            endCell();
        // A row mark with no cells adds no row.
        if (FRowCells.isEmpty() && FCell.paras.isEmpty())
            return;
        Row row;
        row.cells = std::move(FRowCells);
        row.defs = FRowDefs;
        row.left = FRowLeft;
        row.gap = FRowGap;
        FRowCells.clear();
        FRows.push_back(std::move(row));
    }

    // Counts rows times columns, so the padding cells of short rows count as well: 3 rows laid out
    // in 4 columns add 12 parts.
    void flushTable()
    {
        if (!FRowCells.isEmpty())
            endRow();
        if (FRows.isEmpty())
            return;
        Block b;
        b.isTable = true;
        b.rows = std::move(FRows);
        FRows.clear();
        b.layout = layoutTable(b.rows);
        count(qint64(b.rows.size()) * b.layout.columns);
        blocks.push_back(std::move(b));
    }

    CharProps FC;
    ParaProps FP;
    QVector<std::pair<CharProps, ParaProps>> FStack;
    Para FPara;
    bool FPageBreak = false;
    bool FSectionBreakPage = true;
    Cell FCell;
    QVector<Cell> FRowCells;
    QVector<Row> FRows;
    QVector<CellDef> FRowDefs;
    CellDef FCellDef;
    CellDef *FBorderTarget = nullptr;
    int FRowLeft = 0;
    int FRowGap = 108;
    qint64 FParts = 0;
};

// Turns the model into document content at a cursor.
class DocumentWriter
{
public:
    // FCur refers to the caller's cursor, so after write() that cursor sits after the inserted
    // content.
    DocumentWriter(const ModelBuilder &model, QTextCursor &cursor) : FModel(model), FCur(cursor) {}

    // FReuse is true when the cursor is at the start of an empty block, so the first paragraph
    // fills that block instead of inserting a new one. Reading into a cleared document therefore
    // starts in its one empty block and leaves no blank first line.
    void write(const QVector<Block> &blocks)
    {
        QTextBlock block = FCur.block();
        FReuse = block.length() <= 1 && FCur.atBlockStart();
        for (const Block &b : blocks) {
            if (b.isTable)
                writeTable(b.rows, b.layout);
            else
                writePara(b.para, FCur, FReuse);
        }
    }

private:
    // Looks the props up in a small linear cache. On a miss it builds the format from the model's
    // font and colour tables, using kDocumentFont when the font lookup gives a negative index or
    // an empty name.
    QTextCharFormat charFormat(const CharProps &c)
    {
        for (const auto &entry : FFormatCache)
            if (entry.first == c)
                return entry.second;
        QTextCharFormat f;
        const int fi = FModel.fontIndex(c.font >= 0 ? c.font : FModel.defaultFont());
        QString family = fi >= 0 ? FModel.fonts()[fi].name : QString();
        if (family.isEmpty())
            family = QString::fromLatin1(kDocumentFont);
        f.setFontFamilies({family});
        // Half points to points: 21 gives 10.5 pt.
        f.setFontPointSize(c.sizeHalf / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        const auto &colors = FModel.colors();
        if (c.fg > 0 && c.fg < colors.size() && colors[c.fg].isValid())
            f.setForeground(colors[c.fg]);
        if (c.bg > 0 && c.bg < colors.size() && colors[c.bg].isValid())
            f.setBackground(colors[c.bg]);
        if (c.vpos == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (c.vpos == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // Past 64 distinct formats, new ones are built each time instead of cached.
        if (FFormatCache.size() < 64)
            FFormatCache.push_back({c, f});
        return f;
    }

    // Properties left at 0 are not set, so a plain paragraph gives an empty format and writePara
    // can skip setBlockFormat.
    static QTextBlockFormat blockFormat(const Para &para)
    {
        const ParaProps &p = para.p;
        QTextBlockFormat f;
        switch (p.align) {
        case 1: f.setAlignment(Qt::AlignHCenter); break;
        case 2: f.setAlignment(Qt::AlignRight); break;
        case 3: f.setAlignment(Qt::AlignJustify); break;
        default: break; // left is what a block without alignment shows
        }
        if (p.li)
            f.setLeftMargin(twipsToPx(p.li));
        if (p.ri)
            f.setRightMargin(twipsToPx(p.ri));
        if (p.fi)
            f.setTextIndent(twipsToPx(p.fi));
        if (p.sb)
            f.setTopMargin(twipsToPx(p.sb));
        if (p.sa)
            f.setBottomMargin(twipsToPx(p.sa));
        // A positive multiple is a percentage of 240, so 360 gives 150%. A positive value without
        // slmult is a minimum height, and a negative one an exact height of its magnitude, so -300
        // gives a fixed 20 px.
        if (p.sl != 0) {
            if (p.slmult && p.sl > 0)
                f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            else if (p.sl > 0)
                f.setLineHeight(twipsToPx(p.sl), QTextBlockFormat::MinimumHeight);
            else
                f.setLineHeight(twipsToPx(-p.sl), QTextBlockFormat::FixedHeight);
        }
        if (para.pageBreak)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    // With reuse the paragraph takes over the cursor's current block and reuse is cleared, so
    // every later paragraph inserts a new block.
    void writePara(const Para &para, QTextCursor &cur, bool &reuse)
    {
        QTextBlockFormat bf = blockFormat(para);
        // A page break already asked for at the insertion point stays.
        if (reuse && (cur.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCharFormat mark = charFormat(para.mark);
        mark.clearBackground(); // in a cell this format also holds the cell's background
        if (reuse) {
            // Format calls are the costly part of filling a document: skip
            // those that would change nothing. The mark's format only shows
            // in an empty paragraph.
            if (!bf.properties().isEmpty())
                cur.setBlockFormat(bf);
            if (para.runs.isEmpty())
                cur.mergeBlockCharFormat(mark);
            reuse = false;
        } else {
            cur.insertBlock(bf, mark);
        }
        // Each run is inserted with its own cached format.
        for (const Run &r : para.runs)
            cur.insertText(r.text, charFormat(r.c));
    }

    // A cell's top-left grid position and spans after merging, with its source cell and colour
    // index.
    struct Placed
    {
        int row, col, rowSpan, colSpan;
        const Cell *cell;
        int bg;
        QVector<const Cell *> extra; // content of merged-away cells that was not empty
    };

    // Places cells on the grid, inserts a table of rows times columns, merges the spans and then
    // writes each placed cell's paragraphs. Grid positions no cell was placed on stay empty table
    // cells.
    void writeTable(const QVector<Row> &rows, const TableLayout &layout)
    {
        const QVector<QVector<int>> &edges = layout.edges;
        const std::vector<int> &all = layout.all;
        const bool grid = layout.grid, border = layout.border;
        const int columns = layout.columns;
        const qint64 cellCount = layout.cellCount;
        // Snapping kept the first of close edges, so an edge maps to the column starting at the
        // last kept edge at or below it. With a grid of 0, 1440 and 2880, an edge at 1460 maps to
        // column 1.
        auto colOf = [&](int edge) {
            // The last snapped edge at or below this one (within the tolerance).
            auto it = std::upper_bound(all.begin(), all.end(), edge);
            return it == all.begin() ? 0 : int(it - all.begin()) - 1;
        };

        // Place the cells, following horizontal and vertical merges.
        std::vector<Placed> placed;
        placed.reserve(std::size_t(cellCount));
        // The placed cell covering each grid position, row by row.
        std::vector<int> ownerCells(std::size_t(rows.size()) * std::size_t(columns), -1);
        auto owner = [&](int r) { return ownerCells.data() + std::size_t(r) * std::size_t(columns); };
        for (int r = 0; r < rows.size(); ++r) {
            const Row &row = rows[r];
            for (int i = 0; i < row.cells.size(); ++i) {
                const CellDef def = i < row.defs.size() ? row.defs[i] : CellDef();
                int c0 = grid ? colOf(edges[r][i]) : i;
                int c1 = grid ? colOf(edges[r][i + 1]) : i + 1;
                // Clamping keeps each cell at least one column wide and inside the table, even
                // when both of its edges snap to the same column.
                c0 = std::clamp(c0, 0, columns - 1);
                c1 = std::clamp(c1, c0 + 1, columns);
                const bool hasText = std::any_of(row.cells[i].paras.begin(), row.cells[i].paras.end(),
                                                 [](const Para &p) { return !p.runs.isEmpty(); });
                // A continuation cell widens the cell to its left only when that cell is in this
                // row, is one row high and ends exactly where this one starts. Its content, if it
                // has text, is kept in extra and written after the owner's.
                if (def.hMerge && !def.hFirst && c0 > 0 && owner(r)[c0 - 1] >= 0) {
                    const int idx = owner(r)[c0 - 1];
                    Placed &prev = placed[idx];
                    if (prev.row == r && prev.rowSpan == 1 && prev.col + prev.colSpan == c0) {
                        prev.colSpan = c1 - prev.col;
                        for (int c = c0; c < c1; ++c)
                            owner(r)[c] = idx;
                        if (hasText)
                            prev.extra.push_back(&row.cells[i]);
                        continue;
                    }
                }
                // A continuation grows the cell above by one row only when that cell spans exactly
                // the same columns and reaches down to this row.
                if (def.vMerge && !def.vFirst && r > 0 && owner(r - 1)[c0] >= 0) {
                    const int idx = owner(r - 1)[c0];
                    Placed &above = placed[idx];
                    if (above.col == c0 && above.colSpan == c1 - c0 && above.row + above.rowSpan == r) {
                        above.rowSpan += 1;
                        for (int c = c0; c < c1; ++c)
                            owner(r)[c] = idx;
                        if (hasText)
                            above.extra.push_back(&row.cells[i]);
                        continue;
                    }
                }
                // A cell that could not attach to a merge is placed on its own when its columns
                // are free, and is not placed when they are taken.
                bool free = true;
                for (int c = c0; c < c1; ++c)
                    free = free && owner(r)[c] < 0;
                if (!free)
                    continue;
                placed.push_back({r, c0, 1, c1 - c0, &row.cells[i], def.bg, {}});
                for (int c = c0; c < c1; ++c)
                    owner(r)[c] = int(placed.size()) - 1;
            }
        }

        QTextTableFormat tf;
        tf.setCellSpacing(0);
        // Padding and left indent come from the first row only.
        tf.setCellPadding(twipsToPx(rows.front().gap));
        tf.setBorderCollapse(true);
        tf.setBorder(border ? 1 : 0);
        tf.setBorderStyle(border ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        tf.setBorderBrush(QBrush(Qt::black));
        tf.setAlignment(Qt::AlignLeft);
        if (rows.front().left > 0)
            tf.setLeftMargin(twipsToPx(rows.front().left));
        // Fixed widths from grid edges: edges 0 and 1500 give a 100 px column.
        if (grid) {
            QVector<QTextLength> widths;
            for (int c = 0; c < columns; ++c)
                widths.push_back(QTextLength(QTextLength::FixedLength, twipsToPx(all[c + 1] - all[c])));
            tf.setColumnWidthConstraints(widths);
        }
        // A page break on the first paragraph of the first cell moves to the table itself; the
        // paragraphs inside cells have theirs cleared below.
        const bool pageBreak = !rows.front().cells.isEmpty() && !rows.front().cells.front().paras.isEmpty() &&
                               rows.front().cells.front().paras.front().pageBreak;
        if (pageBreak)
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

        QTextTable *table = FCur.insertTable(int(rows.size()), columns, tf);
        // Merges are applied before any content is written, so cellAt(p.row, p.col) returns the
        // merged cell.
        for (const Placed &p : placed)
            if (p.rowSpan > 1 || p.colSpan > 1)
                table->mergeCells(p.row, p.col, p.rowSpan, p.colSpan);
        const auto &colors = FModel.colors();
        for (const Placed &p : placed) {
            QTextTableCell cell = table->cellAt(p.row, p.col);
            if (p.bg > 0 && p.bg < colors.size() && colors[p.bg].isValid()) {
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBackground(colors[p.bg]);
                cell.setFormat(cf);
            }
            QTextCursor cc = cell.firstCursorPosition();
            // Starts true so the first paragraph fills the cell's initial empty block.
            bool reuse = true;
            auto writeCell = [&](const Cell *c) {
                for (const Para &para : c->paras) {
                    Para copy = para;
                    copy.pageBreak = false;
                    writePara(copy, cc, reuse);
                }
            };
            writeCell(p.cell);
            for (const Cell *c : p.extra)
                writeCell(c);
        }
        // The next top-level paragraph reuses the block that follows the table rather than
        // inserting another.
        FCur = table->lastCursorPosition();
        FCur.movePosition(QTextCursor::NextBlock);
        FReuse = true;
    }

    const ModelBuilder &FModel;
    QTextCursor &FCur;
    bool FReuse = false;
    QVector<std::pair<CharProps, QTextCharFormat>> FFormatCache;
};

} // namespace

// The model is complete before the first edit, so a scan error leaves the document unchanged.
// Everything is inserted inside one edit block, which makes it one undo step.
void insertRtf(QTextCursor &cursor, const QByteArray &rtf)
{
    ModelBuilder model;
    model.scan(rtf);
    model.finish();
    cursor.beginEditBlock();
    DocumentWriter writer(model, cursor);
    writer.write(model.blocks);
    cursor.endEditBlock();
}

// Clears the document and sets a 12 pt default font in kDocumentFont before writing, which happens
// only after the input has been read successfully.
void readRtf(const QByteArray &rtf, QTextDocument *doc)
{
    ModelBuilder model;
    model.scan(rtf);
    model.finish();
    doc->clear();
    QFont font(QString::fromLatin1(kDocumentFont));
    font.setPointSizeF(12);
    doc->setDefaultFont(font);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    DocumentWriter writer(model, cursor);
    writer.write(model.blocks);
    cursor.endEditBlock();
}

// RtfError and std::exception become a false result with their message; any other exception still
// propagates.
bool tryReadRtf(const QByteArray &rtf, QTextDocument *doc, QString *error)
{
    try {
        readRtf(rtf, doc);
        return true;
    } catch (const RtfError &e) {
        if (error)
            *error = e.message();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace tv::richtext
