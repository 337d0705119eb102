/*
 * Fills an RTF template with report values by copying its bytes and substituting keywords written
 * between two literal backslashes in the visible text. ItemCollector records each scanner event
 * with its source byte range. ReportRun then finds keywords (variables, dataset fields, SCAN(...)
 * and ENDSCAN), resolves their names against the report's variables and datasets, and turns each
 * SCAN/ENDSCAN pair into a range of items repeated once per dataset row. Output is built by
 * copying gaps and items from the source. A row or paragraph holding only a SCAN or ENDSCAN word
 * is left out, and failures are thrown as TReportError.
 */
#include "RtfReport.h"

#include "RtfScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tv::richtext {

namespace {

// One scanner event with the source byte range [b, e) it came from. uc is the scanner's Unicode
// fallback count at that point, reused when a replacement value is escaped, and depth guards drops
// and blocks against leaving the document's group.
struct Item
{
    enum Kind : std::uint8_t {
        Text,
        Delim,
        Par,
        Cell,
        Row,
        GroupOpen,
        GroupClose,
        Control
    };
    Kind kind;
    bool intbl = false;
    bool undelimited = false; // a control word that the next byte could run into
    // Marks a row definition start, which rowStart looks for when a table opens the document.
    bool trowd = false;
    int depth = 0; // group depth before the item
    std::uint8_t uc = 1;
    std::uint32_t b = 0, e = 0;
    QString text;
};

// Collects the items of a template: visible text, paragraph and table marks,
// groups and the other control words, each with its source range.
class ItemCollector : public RtfScanner
{
public:
    QVector<Item> items;

protected:
    // The in-table flag is saved per group and restored on close, as paragraph properties are.
    void onGroupOpen(const RtfToken &t) override
    {
        FStack.push_back(FIntbl);
        push(Item::GroupOpen, t).depth = depth() - 1;
    }
    void onGroupClose(const RtfToken &t) override
    {
        if (!FStack.isEmpty())
            FIntbl = FStack.takeLast();
        push(Item::GroupClose, t).depth = depth() + 1;
    }
    // Tracks the paragraph-reset, in-table and table-level words for the in-table flag of later
    // items, and turns paragraph, cell and row marks into terminators. undelimited flags a control
    // word whose last byte is not a space or line break, because output glued to it could extend
    // it: a value "old" right after a bold word would read as a longer word, so emitBytes adds a
    // space.
    void onControl(const RtfToken &t) override
    {
        Item::Kind kind = Item::Control;
        if (t.kind == RtfToken::Word) {
            const Kw w = t.id;
            if (w == Kw::pard)
                FIntbl = false;
            else if (w == Kw::intbl)
                FIntbl = true;
            else if (w == Kw::itap)
                FIntbl = t.param > 0;
            else if (w == Kw::par)
                kind = Item::Par;
            else if (w == Kw::cell)
                kind = Item::Cell;
            else if (w == Kw::row)
                kind = Item::Row;
        }
        Item &it = push(kind, t);
        it.trowd = t.kind == RtfToken::Word && t.id == Kw::trowd;
        it.undelimited = t.kind == RtfToken::Word && t.end > t.begin && FSource[qsizetype(t.end) - 1] != ' ' &&
                         FSource[qsizetype(t.end) - 1] != '\n' && FSource[qsizetype(t.end) - 1] != '\r';
    }
    // A text event of exactly one backslash is a keyword delimiter; other text keeps its decoded
    // form so it can make up keyword names.
    void onText(const QString &text, std::uint32_t b, std::uint32_t e) override
    {
        Item it;
        it.kind = text == QLatin1String("\\") ? Item::Delim : Item::Text;
        it.b = b;
        it.e = e;
        it.intbl = FIntbl;
        it.uc = std::uint8_t(currentUc());
        it.depth = depth();
        it.text = text;
        items.push_back(std::move(it));
    }

public:
    // Must be set before scan(), since onControl reads the bytes of each control word.
    void setSource(const QByteArray &s) { FSource = s; }

private:
    Item &push(Item::Kind kind, const RtfToken &t)
    {
        Item it;
        it.kind = kind;
        it.b = t.begin;
        it.e = t.end;
        it.intbl = FIntbl;
        it.uc = std::uint8_t(currentUc());
        it.depth = depth();
        items.push_back(std::move(it));
        return items.back();
    }

    bool FIntbl = false;
    QVector<bool> FStack;
    QByteArray FSource;
};

// A keyword with the item indexes of its delimiters; the resolved indexes stay -1 until
// resolveNames.
struct Keyword
{
    enum Kind {
        Variable,
        Field,
        ScanStart,
        ScanEnd
    };
    Kind kind;
    int open, close;                        // item indexes of the two backslashes
    QString name;                           // as written
    QString dataset;                        // Field, ScanStart
    QString field;                          // Field
    int var = -1, ds = -1, fieldIndex = -1; // resolved
};

// A range of items emitted once per row of the dataset.
struct ScanBlock
{
    int datasetIndex;
    int start, end; // repeated items [start, end)
};

// Names are letters, digits, underscore and dot.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

bool isName(const QString &s)
{
    if (s.isEmpty())
        return false;
    return std::all_of(s.begin(), s.end(), isNameChar);
}

// Names compare case-insensitively through case folding.
QString key(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

// One template execution. It keeps references to the report and the source bytes, which must
// outlive it, as they do in execute().
class ReportRun
{
public:
    ReportRun(const TRtfReport &report, const QByteArray &source) : FReport(report), FSrc(source) {}

    // Names are resolved before anything is emitted, so a template with an unknown name fails
    // without output. FKwAt maps each opening delimiter to its keyword and FBlockAt each block
    // start to its block; an empty block is not indexed and emits nothing.
    QByteArray run()
    {
        ItemCollector collector;
        collector.setSource(FSrc);
        try {
            collector.scan(FSrc);
        } catch (const RtfError &e) {
            throw TReportError(QStringLiteral("Шаблон не удалось прочитать: %1").arg(e.message()));
        }
        FItems = std::move(collector.items);
        findKeywords();
        resolveNames();
        buildBlocks();
        FOut.reserve(FSrc.size() * 2);
        FKwAt = QVector<int>(FItems.size(), -1);
        for (int i = 0; i < FKeywords.size(); ++i)
            FKwAt[FKeywords[i].open] = i;
        FBlockAt = QVector<int>(FItems.size() + 1, -1);
        for (int i = 0; i < FBlocks.size(); ++i)
            if (FBlocks[i].start < FBlocks[i].end)
                FBlockAt[FBlocks[i].start] = i;
        emitRange(0, int(FItems.size()), -1, -1);
        // Bytes after the last item, such as trailing whitespace, are copied unchanged.
        const std::uint32_t tail = FItems.isEmpty() ? 0 : FItems.back().e;
        emitBytes(FSrc.constData() + tail, FSrc.size() - qsizetype(tail));
        return FOut;
    }

private:
    static bool isTerminator(const Item &it)
    {
        return it.kind == Item::Par || it.kind == Item::Cell || it.kind == Item::Row;
    }

    // From each delimiter, collects text up to the next one. A paragraph, cell or row mark, or a
    // name over 256 characters, stops the search, so a stray backslash cannot pair across
    // paragraphs. Control words and groups between the delimiters are allowed (formatting inside a
    // keyword), and only text items form the name.
    void findKeywords()
    {
        const int n = int(FItems.size());
        int i = 0;
        while (i < n) {
            if (FItems[i].kind != Item::Delim) {
                ++i;
                continue;
            }
            int j = i + 1;
            QString name;
            bool closed = false;
            while (j < n) {
                const Item &it = FItems[j];
                if (it.kind == Item::Delim) {
                    closed = true;
                    break;
                }
                if (isTerminator(it) || name.size() > 256)
                    break;
                if (it.kind == Item::Text)
                    name += it.text;
                ++j;
            }
            if (!closed) {
                ++i;
                continue;
            }
            Keyword kw;
            kw.open = i;
            kw.close = j;
            kw.name = name;
            if (parseKeyword(kw)) {
                FKeywords.push_back(kw);
                i = j + 1;
            } else {
                i = j; // the closing backslash may open the next keyword
            }
        }
    }

    // "EndScan" in any case ends a block, and "SCAN( Orders )" starts one over dataset "Orders".
    // "Orders:Sum.Total" splits at its first colon into a dataset and a field, so "a:b:c" fails
    // because ":" is not a name character. Any other valid name is a variable.
    static bool parseKeyword(Keyword &kw)
    {
        const QString &s = kw.name;
        if (s.compare(QLatin1String("ENDSCAN"), Qt::CaseInsensitive) == 0) {
            kw.kind = Keyword::ScanEnd;
            return true;
        }
        if (s.startsWith(QLatin1String("SCAN("), Qt::CaseInsensitive) && s.endsWith(u')')) {
            kw.dataset = s.mid(5, s.size() - 6).trimmed();
            if (!isName(kw.dataset))
                return false;
            kw.kind = Keyword::ScanStart;
            return true;
        }
        const qsizetype colon = s.indexOf(u':');
        if (colon >= 0) {
            kw.dataset = s.left(colon);
            kw.field = s.mid(colon + 1);
            if (!isName(kw.dataset) || !isName(kw.field))
                return false;
            kw.kind = Keyword::Field;
            return true;
        }
        if (!isName(s))
            return false;
        kw.kind = Keyword::Variable;
        return true;
    }

    // Case-insensitive linear search; -1 when no dataset has the name.
    int datasetIndex(const QString &name) const
    {
        const QString k = key(name);
        for (int i = 0; i < FReport.FDatasets.size(); ++i)
            if (key(FReport.FDatasets[i].name) == k)
                return i;
        return -1;
    }

    // Throws TReportError for an unknown variable, dataset or field; ENDSCAN has nothing to
    // resolve.
    void resolveNames()
    {
        for (Keyword &kw : FKeywords) {
            switch (kw.kind) {
            case Keyword::Variable: {
                const QString k = key(kw.name);
                const auto &vars = FReport.FVariables;
                for (int v = 0; v < vars.size() && kw.var < 0; ++v)
                    if (vars[v].key == k)
                        kw.var = v;
                if (kw.var < 0)
                    throw TReportError(QStringLiteral("В шаблоне неизвестное имя: \\%1\\").arg(kw.name));
                break;
            }
            case Keyword::Field:
            case Keyword::ScanStart: {
                const int d = datasetIndex(kw.dataset);
                kw.ds = d;
                if (d < 0)
                    throw TReportError(QStringLiteral("В шаблоне неизвестный набор данных: \\%1\\").arg(kw.name));
                if (kw.kind == Keyword::Field) {
                    const QString f = key(kw.field);
                    const auto &fields = FReport.FDatasets[d].fields;
                    for (int i = 0; i < fields.size() && kw.fieldIndex < 0; ++i)
                        if (key(fields[i]) == f)
                            kw.fieldIndex = i;
                    if (kw.fieldIndex < 0)
                        throw TReportError(QStringLiteral("В шаблоне неизвестное поле: \\%1\\").arg(kw.name));
                }
                break;
            }
            case Keyword::ScanEnd: break;
            }
        }
    }

    // Index of the terminator that ends the paragraph holding item k.
    int paraEnd(int k) const
    {
        const int n = int(FItems.size());
        while (k < n && !isTerminator(FItems[k]))
            ++k;
        return k;
    }
    // First item of the paragraph holding item k.
    int paraStart(int k) const
    {
        while (k > 0 && !isTerminator(FItems[k - 1]))
            --k;
        return k;
    }
    // The first row mark at or after k, or the item count when there is none.
    int rowEnd(int k) const
    {
        const int n = int(FItems.size());
        while (k < n && FItems[k].kind != Item::Row)
            ++k;
        return k;
    }
    // Walks back to just after the previous row mark or the previous paragraph mark outside a
    // table.
    int rowStart(int k) const
    {
        const int from = k;
        while (k > 0) {
            const Item &it = FItems[k - 1];
            if (it.kind == Item::Row || (it.kind == Item::Par && !it.intbl))
                return k;
            --k;
        }
        // The first row of the document: it starts at its row definition.
        for (int i = 0; i < from; ++i)
            if (FItems[i].trowd)
                return i;
        return from;
    }
    // Position after a terminator, past the groups that close right after it
    // (but never past the end of the document's own group).
    int after(int t) const
    {
        int k = t + 1;
        const int n = int(FItems.size());
        while (k < n && FItems[k].kind == Item::GroupClose && FItems[k].depth >= 2)
            ++k;
        return k;
    }
    // Start of the paragraph or row whose first item is p.
    int boundary(int p) const
    {
        if (p == 0)
            return 0;
        if (isTerminator(FItems[p - 1]))
            return after(p - 1);
        return p;
    }

    // True when the range, apart from the keyword's own items, has no delimiter and no text except
    // whitespace; control words and groups do not count.
    bool onlyKeyword(int from, int to, const Keyword &kw) const
    {
        for (int k = from; k < to; ++k) {
            if (k >= kw.open && k <= kw.close)
                continue;
            const Item &it = FItems[k];
            if (it.kind == Item::Delim)
                return false;
            if (it.kind == Item::Text &&
                !std::all_of(it.text.begin(), it.text.end(), [](QChar c) { return c.isSpace(); }))
                return false;
        }
        return true;
    }

    // Decided by what ends the keyword's paragraph: a cell or row mark, or a paragraph mark inside
    // a table. With no terminator after it, the flag at the opening delimiter decides.
    bool inTable(const Keyword &kw) const
    {
        const int t = paraEnd(kw.close);
        if (t >= FItems.size())
            return FItems[kw.open].intbl;
        const Item &it = FItems[t];
        return it.kind == Item::Cell || it.kind == Item::Row || (it.kind == Item::Par && it.intbl);
    }

    // True when no group closes below the starting depth and the range ends back at it.
    bool balanced(int from, int to) const
    {
        int d = 0;
        for (int k = from; k < to; ++k) {
            if (FItems[k].kind == Item::GroupOpen)
                ++d;
            else if (FItems[k].kind == Item::GroupClose && --d < 0)
                return false;
        }
        return d == 0;
    }

    // A row that holds only SCAN or ENDSCAN goes as a whole, definitions
    // included: word processors take a row definition without its \row as
    // the start of a row that swallows what follows.
    void dropRow(int rs, int re)
    {
        const int from = boundary(rs);
        const int to = after(re);
        if (re < FItems.size() && balanced(from, to)) {
            for (int k = from; k < to; ++k)
                FRemoved[k] = true;
        } else {
            drop(rs, re);
        }
    }

    // Dropped items lose their text and marks, but their control words and groups are still
    // written, so the group structure stays intact.
    void drop(int from, int toInclusive)
    {
        for (int k = from; k <= toInclusive && k < FItems.size(); ++k)
            FDropped[k] = true;
    }

    // Pairs each SCAN with the next ENDSCAN in order; a SCAN inside an open block, an unmatched
    // ENDSCAN or an unclosed SCAN throws.
    void buildBlocks()
    {
        FDropped = QVector<bool>(FItems.size(), false);
        FRemoved = QVector<bool>(FItems.size(), false);
        const Keyword *open = nullptr;
        for (const Keyword &kw : FKeywords) {
            if (kw.kind == Keyword::ScanStart) {
                if (open)
                    throw TReportError(
                        QStringLiteral("В шаблоне блок \\%1\\ начат внутри блока \\%2\\.").arg(kw.name, open->name));
                open = &kw;
            } else if (kw.kind == Keyword::ScanEnd) {
                if (!open)
                    throw TReportError(QStringLiteral("В шаблоне \\ENDSCAN\\ без начала блока \\SCAN\\."));
                makeBlock(*open, kw);
                open = nullptr;
            }
        }
        if (open)
            throw TReportError(QStringLiteral("В шаблоне блок \\%1\\ не закрыт словом \\ENDSCAN\\.").arg(open->name));
    }

    // When both words sit in one table row, the whole row repeats, from its start (definitions
    // included) to past its row mark. Otherwise each end is found separately. A start word alone
    // in its row or paragraph removes that row or paragraph, and the block begins after it;
    // otherwise the block begins right after the word's closing delimiter. The end word is handled
    // the same way.
    void makeBlock(const Keyword &s, const Keyword &e)
    {
        // At most 1000 blocks per template.
        if (FBlocks.size() >= 1000)
            throw TReportError(QStringLiteral("В шаблоне слишком много блоков \\SCAN\\."));
        ScanBlock b;
        b.datasetIndex = datasetIndex(s.dataset);
        const bool sTable = inTable(s), eTable = inTable(e);
        const int sRowEnd = rowEnd(s.close);
        if (sTable && eTable && sRowEnd == rowEnd(e.close)) {
            // Both in one row: the row repeats.
            const int rs = rowStart(s.open);
            // Without a row mark the row reaches the last item.
            const int re = std::min<int>(sRowEnd, int(FItems.size()) - 1);
            b.start = boundary(rs);
            b.end = after(re);
            if (onlyKeyword(rs, re, s) && onlyKeyword(rs, re, e)) {
                // (a row with both words and nothing else repeats as an empty row)
            }
        } else {
            if (sTable) {
                const int rs = rowStart(s.open), re = sRowEnd;
                if (re < FItems.size() && onlyKeyword(rs, re, s)) {
                    dropRow(rs, re);
                    b.start = after(re);
                } else {
                    b.start = s.close + 1;
                }
            } else {
                const int ps = paraStart(s.open), pe = paraEnd(s.close);
                if (pe < FItems.size() && onlyKeyword(ps, pe, s)) {
                    drop(ps, pe);
                    b.start = after(pe);
                } else {
                    b.start = s.close + 1;
                }
            }
            if (eTable) {
                const int rs = rowStart(e.open), re = rowEnd(e.close);
                if (re < FItems.size() && onlyKeyword(rs, re, e)) {
                    dropRow(rs, re);
                    b.end = boundary(rs);
                } else {
                    b.end = e.open;
                }
            } else {
                const int ps = paraStart(e.open), pe = paraEnd(e.close);
                if (onlyKeyword(ps, std::min<int>(pe, int(FItems.size())), e)) {
                    drop(ps, pe);
                    b.end = boundary(ps);
                } else {
                    b.end = e.open;
                }
            }
        }
        // The end is never before the start; an empty block repeats nothing.
        b.end = std::max(b.end, b.start);
        // A repeated range that opened or closed groups unevenly would break nesting in every
        // copy, so it is refused.
        if (!balanced(b.start, b.end))
            throw TReportError(
                QStringLiteral("В шаблоне блок \\%1\\ … \\ENDSCAN\\ пересекает границы групп RTF.").arg(s.name));
        FBlocks.push_back(b);
    }

    // A field of the enclosing block's dataset takes the current row; any other field takes its
    // dataset's first row. A missing row or field gives an empty string, and so does a SCAN or
    // ENDSCAN word.
    QString valueOf(const Keyword &kw, int blockDataset, int row) const
    {
        if (kw.kind == Keyword::Variable)
            return kw.var >= 0 ? FReport.FVariables[kw.var].value : QString();
        if (kw.kind != Keyword::Field || kw.ds < 0)
            return QString();
        const TReportDataset &ds = FReport.FDatasets[kw.ds];
        const int r = kw.ds == blockDataset ? row : 0;
        if (r < 0 || r >= ds.rows.size() || kw.fieldIndex >= ds.rows[r].size())
            return QString();
        return ds.rows[r][kw.fieldIndex];
    }

    // Refuses output past kMaxRtfSize. After an undelimited control word, a following letter,
    // digit, space or hyphen gets a separating space first: a letter or digit would join the word
    // or its parameter, a space would be taken as the delimiter, and a hyphen as a parameter sign.
    void emitBytes(const char *p, qsizetype n)
    {
        if (n <= 0)
            return;
        if (FOut.size() + n > kMaxRtfSize)
            throw TReportError(QStringLiteral("Документ по шаблону получается слишком большим."));
        if (FPendingDelimiter) {
            const char c = p[0];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
                FOut.append(' ');
        }
        FOut.append(p, n);
        FPendingDelimiter = false;
    }
    // Copies the bytes between the previous item's end and this item's start, which no event
    // covered.
    void emitGap(int k)
    {
        const std::uint32_t from = k > 0 ? FItems[k - 1].e : 0;
        const std::uint32_t to = FItems[k].b;
        if (to > from)
            emitBytes(FSrc.constData() + from, to - from);
    }
    void emitItem(int k)
    {
        const Item &it = FItems[k];
        emitBytes(FSrc.constData() + it.b, it.e - it.b);
        FPendingDelimiter = it.undelimited;
    }

    // At top level, a block start emits the block's range once per row of its dataset and jumps
    // past it; a dataset with no rows emits nothing. A keyword emits its escaped value, then only
    // the control words and groups inside it, so formatting within a keyword survives.
    void emitRange(int from, int to, int blockDataset, int row)
    {
        int k = from;
        while (k < to) {
            if (blockDataset < 0 && FBlockAt[k] >= 0) {
                const ScanBlock &b = FBlocks[FBlockAt[k]];
                const int rows = b.datasetIndex >= 0 ? int(FReport.FDatasets[b.datasetIndex].rows.size()) : 0;
                for (int r = 0; r < rows; ++r)
                    emitRange(b.start, b.end, b.datasetIndex, r);
                k = b.end;
                continue;
            }
            const Item &it = FItems[k];
            if (FRemoved[k]) {
                ++k;
                continue;
            }
            if (FKwAt[k] >= 0) {
                const Keyword &kw = FKeywords[FKwAt[k]];
                emitGap(k);
                const QString value = valueOf(kw, blockDataset, row);
                const QByteArray escaped = TRtfReport::escapeText(value, it.uc);
                emitBytes(escaped.constData(), escaped.size());
                // Bounded by to, so a keyword at the edge of a repeated range never emits past it.
                for (int m = k + 1; m <= kw.close && m < to; ++m) {
                    emitGap(m);
                    if (FItems[m].kind != Item::Text && FItems[m].kind != Item::Delim)
                        emitItem(m);
                }
                k = kw.close + 1;
                continue;
            }
            emitGap(k);
            const bool suppressed =
                FDropped[k] && (it.kind == Item::Text || it.kind == Item::Delim || it.kind == Item::Par ||
                                it.kind == Item::Cell || it.kind == Item::Row);
            if (!suppressed)
                emitItem(k);
            ++k;
        }
    }

    const TRtfReport &FReport;
    const QByteArray &FSrc;
    QVector<Item> FItems;
    QVector<Keyword> FKeywords;
    QVector<ScanBlock> FBlocks;
    QVector<bool> FDropped;
    QVector<bool> FRemoved;
    QVector<int> FKwAt;
    QVector<int> FBlockAt;
    QByteArray FOut;
    bool FPendingDelimiter = false;
};

void TRtfReport::clearVariables()
{
    FVariables.clear();
}

// The name is matched case-insensitively; an existing variable keeps its first spelling and takes
// the new value.
void TRtfReport::setVariable(const QString &name, const QString &text)
{
    const QString k = key(name);
    for (auto &v : FVariables) {
        if (v.key == k) {
            v.value = text;
            return;
        }
    }
    FVariables.push_back({name, k, text});
}

void TRtfReport::setVariable(const QString &name, double number)
{
    setVariable(name, formatNumber(number));
}

void TRtfReport::clearDatasets()
{
    FDatasets.clear();
}

// A dataset with the same case-insensitive name is replaced.
void TRtfReport::addDataset(const TReportDataset &dataset)
{
    for (auto &d : FDatasets) {
        if (key(d.name) == key(dataset.name)) {
            d = dataset;
            return;
        }
    }
    FDatasets.push_back(dataset);
}

// Fifteen significant digits in 'g' form with a decimal comma: 1234.5 gives "1234,5".
QString TRtfReport::formatNumber(double value)
{
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

QByteArray TRtfReport::escapeText(const QString &text, int ucFallback)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\': out.append("\\\\"); continue;
        case u'{': out.append("\\{"); continue;
        case u'}': out.append("\\}"); continue;
        case u'\t': out.append("\\tab "); continue;
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            out.append("\\par ");
            continue;
        case u'\n':
        case 0x2029: out.append("\\par "); continue;
        case 0x2028: out.append("\\line "); continue;
        default: break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        out.append("\\u");
        out.append(QByteArray::number(int(c > 0x7FFF ? int(c) - 0x10000 : int(c))));
        if (ucFallback == 0)
            out.append(' ');
        for (int k = 0; k < ucFallback; ++k)
            out.append('?');
    }
    return out;
}

// A file larger than kMaxRtfSize is refused before it is read.
QByteArray TRtfReport::executeFile(const QString &templatePath) const
{
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        throw TReportError(QStringLiteral("Не удалось открыть шаблон \"%1\": %2")
                               .arg(QFileInfo(templatePath).fileName(), file.errorString()));
    if (file.size() > kMaxRtfSize)
        throw TReportError(QStringLiteral("Шаблон \"%1\" слишком велик.").arg(QFileInfo(templatePath).fileName()));
    return execute(file.readAll());
}

QByteArray TRtfReport::execute(const QByteArray &templateRtf) const
{
    ReportRun run(*this, templateRtf);
    return run.run();
}

} // namespace tv::richtext
