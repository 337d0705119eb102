/*
 * Writes a QTextDocument as a Word .docx package. BodyWriter walks the root frame in order and
 * turns blocks into paragraphs and tables into w:tbl, with nested non-table frames flattened into
 * the same body. The result becomes word/document.xml. writeDocx zips it with five fixed parts
 * (content types, relationships, styles, settings) through libzip. The cursor overload first
 * copies a selection into a document of its own.
 */
#include "DocxWriter.h"

#include "DocFormat.h"
#include "RtfReader.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamWriter>

#include <zip.h>

namespace tv::richtext {

namespace {

using detail::RunFormat;

// Every element and attribute is written in this namespace, so all of them carry the w prefix that
// write() declares on the root element.
const char *kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Gives six uppercase hex digits with no '#' and no alpha. For example, QColor(255, 0, 16) gives
// "FF0010".
QString hexColor(const QColor &c)
{
    return QString::asprintf("%02X%02X%02X", c.red(), c.green(), c.blue());
}

// A single writer keeps FBreakNext between blocks, so a page-break-after request from one
// paragraph lands on the next paragraph written, even inside a table.
class BodyWriter
{
public:
    // The stream writes into *out, which must outlive the writer.
    BodyWriter(const QTextDocument *doc, QByteArray *out) : FDoc(doc), FX(out) {}

    // The body content is written first and sectPr last. The section gives the A4 page size and
    // the margins from DocFormat, with header and footer distances of 567 twips.
    void write()
    {
        FX.setAutoFormatting(false);
        FX.writeStartDocument(QStringLiteral("1.0"), true);
        FX.writeNamespace(QString::fromLatin1(kW), QStringLiteral("w"));
        FX.writeStartElement(QString::fromLatin1(kW), QStringLiteral("document"));
        w("body");
        bool lastWasTable = false;
        writeFrame(FDoc->rootFrame(), lastWasTable);
        if (lastWasTable)
            emptyParagraph(); // Word wants a paragraph between a table and the section end
        w("sectPr");
        w("pgSz");
        attr("w", QString::number(detail::kPageWidthTwips));
        attr("h", QString::number(detail::kPageHeightTwips));
        end();
        w("pgMar");
        const QString m = QString::number(detail::kPageMarginTwips);
        attr("top", m);
        attr("right", m);
        attr("bottom", m);
        attr("left", m);
        attr("header", QStringLiteral("567"));
        attr("footer", QStringLiteral("567"));
        attr("gutter", QStringLiteral("0"));
        end();
        end(); // sectPr
        end(); // body
        end(); // document
        FX.writeEndDocument();
    }

private:
    // Every w() must be balanced by one end(), or the nesting of the XML goes wrong.
    void w(const char *name) { FX.writeStartElement(QString::fromLatin1(kW), QString::fromLatin1(name)); }
    void end() { FX.writeEndElement(); }
    // This also works straight after writeEmptyElement, because QXmlStreamWriter adds attributes
    // to the element just opened until other content follows.
    void attr(const char *name, const QString &v)
    {
        FX.writeAttribute(QString::fromLatin1(kW), QString::fromLatin1(name), v);
    }
    // A null val writes no attribute, while an empty but non-null string would write val="".
    void leaf(const char *name, const QString &val = QString())
    {
        FX.writeEmptyElement(QString::fromLatin1(kW), QString::fromLatin1(name));
        if (!val.isNull())
            attr("val", val);
    }
    void emptyParagraph()
    {
        w("p");
        end();
    }

    // The family is filtered and trimmed, and kDocumentFont is used when nothing is left. The same
    // family goes into all four script slots so that every script uses it. Sizes are in
    // half-points: 12 pt gives 24, and 11.3 pt gives qRound(22.6) = 23.
    void runProps(const RunFormat &f)
    {
        w("rPr");
        FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("rFonts"));
        QString family = detail::xmlSafe(f.family).trimmed();
        if (family.isEmpty())
            family = QString::fromLatin1(kDocumentFont);
        attr("ascii", family);
        attr("hAnsi", family);
        attr("eastAsia", family);
        attr("cs", family);
        if (f.bold) {
            leaf("b");
            leaf("bCs");
        }
        if (f.italic) {
            leaf("i");
            leaf("iCs");
        }
        if (f.strike)
            leaf("strike");
        if (f.fg.isValid())
            leaf("color", hexColor(f.fg));
        const QString size = QString::number(qRound(f.pointSize * 2));
        leaf("sz", size);
        leaf("szCs", size);
        if (f.underline)
            leaf("u", QStringLiteral("single"));
        if (f.bg.isValid()) {
            FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("shd"));
            attr("val", QStringLiteral("clear"));
            attr("color", QStringLiteral("auto"));
            attr("fill", hexColor(f.bg));
        }
        if (f.vpos == 1)
            leaf("vertAlign", QStringLiteral("superscript"));
        if (f.vpos == 2)
            leaf("vertAlign", QStringLiteral("subscript"));
        end();
    }

    // Text is split into w:t runs at tabs and line breaks, which become w:tab and w:br elements.
    // Each run is flushed before a break so that order is kept. "\r\n" gives two breaks. U+FFFC
    // object markers are dropped. xml:space="preserve" keeps leading and trailing spaces.
    void runText(const QString &text)
    {
        QString chunk;
        auto flush = [&] {
            if (chunk.isEmpty())
                return;
            w("t");
            FX.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            FX.writeCharacters(chunk);
            end();
            chunk.clear();
        };
        for (QChar ch : detail::xmlSafe(text)) {
            if (ch == u'\t') {
                flush();
                leaf("tab");
            } else if (ch == QChar(0x2028) || ch == u'\n' || ch == u'\r') {
                flush();
                leaf("br");
            } else if (ch == QChar(0xFFFC)) {
                continue;
            } else {
                chunk.append(ch);
            }
        }
        flush();
    }

    // One block becomes one paragraph: pPr first, then one w:r per text fragment with that
    // fragment's own format.
    void writeBlock(const QTextBlock &block)
    {
        const QTextBlockFormat bf = block.blockFormat();
        w("p");
        w("pPr");
        // A page break comes before this paragraph when it asks for one or when the previous block
        // asked for a break after itself. The flag is then reset from this block.
        if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || FBreakNext)
            leaf("pageBreakBefore");
        FBreakNext = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
        FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("spacing"));
        // Negative margins are clamped to 0.
        attr("before", QString::number(std::max(pxToTwips(bf.topMargin()), 0)));
        attr("after", QString::number(std::max(pxToTwips(bf.bottomMargin()), 0)));
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // A proportional height is a percentage, while Word counts in 240ths of a line: 150%
            // gives 360, and a height of 0 gives 240. Single height (the default case) writes no
            // line attribute.
            attr("line", QString::number(bf.lineHeight() > 0 ? qRound(bf.lineHeight() * 240 / 100) : 240));
            attr("lineRule", QStringLiteral("auto"));
            break;
        case QTextBlockFormat::MinimumHeight:
            attr("line", QString::number(pxToTwips(bf.lineHeight())));
            attr("lineRule", QStringLiteral("atLeast"));
            break;
        case QTextBlockFormat::FixedHeight:
            attr("line", QString::number(pxToTwips(bf.lineHeight())));
            attr("lineRule", QStringLiteral("exact"));
            break;
        default: break;
        }
        // Indent levels add indentWidth pixels each. For example, indent 2 with indentWidth 40
        // adds 80 px to the left margin before conversion. A positive text indent becomes
        // firstLine, a negative one becomes hanging with its magnitude, and w:ind is written only
        // when one of the three values is non-zero.
        const int li = pxToTwips(bf.leftMargin() + bf.indent() * FDoc->indentWidth());
        const int ri = pxToTwips(bf.rightMargin());
        const int fi = pxToTwips(bf.textIndent());
        if (li || ri || fi) {
            FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("ind"));
            attr("left", QString::number(li));
            attr("right", QString::number(ri));
            if (fi > 0)
                attr("firstLine", QString::number(fi));
            else if (fi < 0)
                attr("hanging", QString::number(-fi));
        }
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        // HCenter is tested before Right and Justify. A block with only left alignment, or none,
        // gets "left".
        if (a & Qt::AlignHCenter)
            leaf("jc", QStringLiteral("center"));
        else if (a & Qt::AlignRight)
            leaf("jc", QStringLiteral("right"));
        else if (a & Qt::AlignJustify)
            leaf("jc", QStringLiteral("both"));
        else
            leaf("jc", QStringLiteral("left"));
        // The paragraph mark takes the block's character format without its background, so the
        // mark is never shaded.
        RunFormat mark = detail::runFormat(block.charFormat(), FDoc);
        mark.bg = QColor();
        runProps(mark);
        end(); // pPr
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            w("r");
            runProps(detail::runFormat(fr.charFormat(), FDoc));
            runText(fr.text());
            end();
        }
        end(); // p
    }

    // lastWasTable ends up describing the last item written, even when that item sits inside a
    // nested frame, so the caller can add the paragraph Word needs after a table.
    void writeFrame(QTextFrame *frame, bool &lastWasTable)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child)) {
                    writeTable(table);
                    lastWasTable = true;
                } else {
                    writeFrame(child, lastWasTable);
                }
            } else {
                writeBlock(it.currentBlock());
                lastWasTable = false;
            }
        }
    }

    // A cell must end with a paragraph. An empty cell, or one whose last item is a table, gets an
    // empty paragraph.
    void cellContent(const QTextTableCell &cell)
    {
        bool any = false;
        bool lastWasTable = false;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame *f = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(f)) {
                    writeTable(t);
                    lastWasTable = true;
                } else {
                    writeFrame(f, lastWasTable);
                }
            } else {
                writeBlock(it.currentBlock());
                lastWasTable = false;
            }
            any = true;
        }
        if (!any || lastWasTable)
            emptyParagraph(); // a cell ends with a paragraph
    }

    // Borders are written only when the border width is positive and its style is not None.
    // Otherwise all six sides are set to nil. The table width is the sum of the column widths, the
    // layout is fixed, and the cell padding is given only on the left and right.
    void writeTable(QTextTable *table)
    {
        const QTextTableFormat tf = table->format();
        const QVector<int> widths = detail::columnWidthsTwips(table);
        const bool border = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
        int total = 0;
        for (int v : widths)
            total += v;
        w("tbl");
        w("tblPr");
        FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("tblW"));
        attr("w", QString::number(total));
        attr("type", QStringLiteral("dxa"));
        FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("tblInd"));
        attr("w", QString::number(pxToTwips(tf.leftMargin())));
        attr("type", QStringLiteral("dxa"));
        w("tblBorders");
        for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            FX.writeEmptyElement(QString::fromLatin1(kW), QString::fromLatin1(side));
            attr("val", border ? QStringLiteral("single") : QStringLiteral("nil"));
            if (border) {
                attr("sz", QStringLiteral("4"));
                attr("space", QStringLiteral("0"));
                attr("color", QStringLiteral("000000"));
            }
        }
        end();
        FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("tblLayout"));
        attr("type", QStringLiteral("fixed"));
        w("tblCellMar");
        const QString pad = QString::number(pxToTwips(tf.cellPadding()));
        for (const char *side : {"left", "right"}) {
            FX.writeEmptyElement(QString::fromLatin1(kW), QString::fromLatin1(side));
            attr("w", pad);
            attr("type", QStringLiteral("dxa"));
        }
        end();
        end(); // tblPr
        w("tblGrid");
        for (int v : widths) {
            FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("gridCol"));
            attr("w", QString::number(v));
        }
        end();
        for (int r = 0; r < table->rows(); ++r) {
            w("tr");
            for (int c = 0; c < table->columns();) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A position that is not the first column of its cell is skipped one column at a
                // time. Otherwise c moves past the whole column span.
                const int span = std::max(cell.columnSpan(), 1);
                if (cell.column() != c) {
                    ++c;
                    continue;
                }
                // The width sums the spanned columns, bounded by the grid. For example, a span of
                // 2 over 2409 and 2409 gives 4818.
                int width = 0;
                for (int k = c; k < c + span && k < widths.size(); ++k)
                    width += widths[k];
                // A cell that started on an earlier row is written as a vertical-merge
                // continuation holding only an empty paragraph. The first row of a cell spanning
                // several rows opens the merge with "restart".
                const bool cont = cell.row() != r;
                w("tc");
                w("tcPr");
                FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("tcW"));
                attr("w", QString::number(width));
                attr("type", QStringLiteral("dxa"));
                if (span > 1)
                    leaf("gridSpan", QString::number(span));
                if (cont)
                    leaf("vMerge");
                else if (cell.rowSpan() > 1)
                    leaf("vMerge", QStringLiteral("restart"));
                const QTextCharFormat cf = cell.format();
                if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush) {
                    FX.writeEmptyElement(QString::fromLatin1(kW), QStringLiteral("shd"));
                    attr("val", QStringLiteral("clear"));
                    attr("color", QStringLiteral("auto"));
                    attr("fill", hexColor(cf.background().color()));
                }
                end(); // tcPr
                if (cont)
                    emptyParagraph();
                else
                    cellContent(cell);
                end(); // tc
                c += span;
            }
            end(); // tr
        }
        end(); // tbl
    }

    const QTextDocument *FDoc;
    QXmlStreamWriter FX;
    bool FBreakNext = false;
};

// Declares the rels and xml defaults, plus an override for each of the three word parts the
// package holds.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
    R"(</Types>)";

// Points the package at word/document.xml, the only root relationship.
const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Links the document to styles.xml and settings.xml. The ids rId1 and rId2 are not referenced from
// document.xml.
const char kDocumentRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(</Relationships>)";

// A fixed settings part with a default tab stop of 709 twips.
const char kSettings[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:defaultTabStop w:val="709"/><w:characterSpacingControl w:val="doNotCompress"/><w:compat>)"
    R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
    R"(</w:compat></w:settings>)";

// The defaults are Times New Roman at 24 half-points (12 pt), the ru-RU language, no space after
// paragraphs and single lines. The default table style's 108-twip left and right cell margins are
// replaced per table by tblCellMar.
QByteArray stylesXml()
{
    return QByteArray(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\r\n"
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
        R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="Times New Roman" w:cs="Times New Roman"/>)"
        R"(<w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="ru-RU" w:eastAsia="ru-RU" w:bidi="ar-SA"/>)"
        R"(</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
        R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"
        R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
        R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
        R"(</w:styles>)");
}

// Gives an empty text for a null archive.
QString zipMessage(zip_t *z)
{
    return z ? QString::fromLocal8Bit(zip_strerror(z)) : QString();
}

} // namespace

// Builds only the main part, with no packaging, so it can be used on its own.
QByteArray docxDocumentXml(const QTextDocument *doc)
{
    QByteArray out;
    BodyWriter writer(doc, &out);
    writer.write();
    return out;
}

bool writeDocx(const QTextDocument *doc, const QString &path, QString *error)
{
    // All parts are serialized before the archive is opened. zip_source_buffer is given 0 for
    // freeing, so libzip reads these buffers without owning them, and they stay alive in parts
    // until zip_close has written them.
    const QList<QPair<const char *, QByteArray>> parts = {
        {"[Content_Types].xml", QByteArray(kContentTypes)},
        {"_rels/.rels", QByteArray(kRootRels)},
        {"word/_rels/document.xml.rels", QByteArray(kDocumentRels)},
        {"word/document.xml", docxDocumentXml(doc)},
        {"word/styles.xml", stylesXml()},
        {"word/settings.xml", QByteArray(kSettings)},
    };
    // error may be null. The message is returned with a fixed Russian prefix.
    auto fail = [&](const QString &message) {
        if (error)
            *error = QStringLiteral("Не удалось записать документ Word: %1").arg(message);
        return false;
    };
    int code = 0;
    // An existing file at path is replaced.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        // With no archive, zip_strerror cannot be used, so the open error code is turned into text
        // through a zip_error_t.
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const QString message = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(message);
    }
    for (const auto &part : parts) {
        zip_source_t *src = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        if (!src) {
            const QString message = zipMessage(z);
            zip_discard(z);
            return fail(message);
        }
        // When adding fails, the source stays with the caller and is freed here. zip_discard then
        // drops the archive without writing it.
        if (zip_file_add(z, part.first, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            const QString message = zipMessage(z);
            zip_source_free(src);
            zip_discard(z);
            return fail(message);
        }
    }
    // libzip writes a temporary file and renames it over the target on success.
    if (zip_close(z) < 0) {
        // A failed close leaves the archive open, so it is discarded after the message is read.
        const QString message = zipMessage(z);
        zip_discard(z);
        return fail(message);
    }
    return true;
}

// Without a selection the whole document is written. A selection is copied into a local document
// that takes the source's default font, so runs without explicit font settings resolve the same
// way as in the source.
bool writeDocx(const QTextCursor &cursor, const QString &path, QString *error)
{
    const QTextDocument *src = cursor.document();
    if (!cursor.hasSelection())
        return writeDocx(src, path, error);
    QTextDocument part;
    if (src)
        part.setDefaultFont(src->defaultFont());
    QTextCursor c(&part);
    c.insertFragment(cursor.selection());
    return writeDocx(&part, path, error);
}

} // namespace tv::richtext
