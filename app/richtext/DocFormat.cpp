/*
 * Turns Qt text formats and tables into the plain values the document writers need: character
 * formats are resolved against the document's defaults, and table columns get widths in twips on
 * an A4 text width. It also filters text down to characters XML can hold.
 */
#include "DocFormat.h"

#include "RtfReader.h"

#include <QTextLength>

#include <algorithm>

namespace tv::richtext::detail {

// Each property falls back from the format to the document's default font, then to kDocumentFont.
// The point size falls back to RunFormat's 12 when neither the format nor the default has a
// positive size. Bold means weight of at least DemiBold: 600 is bold, 500 is not.
RunFormat runFormat(const QTextCharFormat &f, const QTextDocument *doc)
{
    RunFormat r;
    const QFont def = doc ? doc->defaultFont() : QFont(QString::fromLatin1(kDocumentFont));
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        r.family = families.first();
    else
        r.family = def.family().isEmpty() ? QString::fromLatin1(kDocumentFont) : def.family();
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        r.pointSize = f.fontPointSize();
    else if (def.pointSizeF() > 0)
        r.pointSize = def.pointSizeF();
    r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : def.bold();
    r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : def.italic();
    // Underline and strike-out come from the format only, with no fallback to the default font.
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    // A brush with NoBrush leaves the colour invalid, which writers treat as automatic.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        r.fg = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        r.bg = f.background().color();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        r.vpos = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        r.vpos = 2;
    return r;
}

// Fixed widths convert from pixels, and percentages take their share of kTextWidthTwips (11906 -
// 2·1134 = 9638). Both are at least 1, so a 0 still marks a free column below. Columns past the
// constraint list are free. For three columns with the first at 50%: 4819, then (9638 - 4819) / 2
// = 2409 for each of the other two. If the fixed widths already fill the page, each free column
// still gets 567.
QVector<int> columnWidthsTwips(const QTextTable *table)
{
    const int n = table->columns();
    const QVector<QTextLength> constraints = table->format().columnWidthConstraints();
    QVector<int> widths(n, 0);
    int used = 0, free = 0;
    for (int c = 0; c < n; ++c) {
        const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
        if (l.type() == QTextLength::FixedLength)
            widths[c] = std::max(pxToTwips(l.rawValue()), 1);
        else if (l.type() == QTextLength::PercentageLength)
            widths[c] = std::max(int(kTextWidthTwips * l.rawValue() / 100.0), 1);
        else
            ++free;
        used += widths[c];
    }
    if (free > 0) {
        const int each = std::max((kTextWidthTwips - used) / free, 567);
        for (int c = 0; c < n; ++c)
            if (widths[c] == 0)
                widths[c] = each;
    }
    return widths;
}

QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out.append(text[i]);
                out.append(text[i + 1]);
                ++i;
            }
            continue;
        }
        if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        out.append(text[i]);
    }
    return out;
}

} // namespace tv::richtext::detail
