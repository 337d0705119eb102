/*
 * Writes the shared look of a result view into a QTextDocument. BeginResultView clears the
 * document, sets its side margins and writes the title, then returns the cursor that
 * AppendResultHeading and AppendResultLines go on writing with. Each Append call starts with
 * insertBlock, so headings and lines can follow in any order.
 */
#include "shell/ResultView.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextLength>

namespace tv {

namespace {
QTextBlockFormat Aligned(Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    return f;
}

QTextBlockFormat Ruler()
{
    QTextBlockFormat f;
    // A block with this property is drawn as a horizontal rule across the full width.
    f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    return f;
}
} // namespace

QTextCharFormat ResultTextFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    f.setForeground(QColor(Qt::black));
    return f;
}

QTextCharFormat ResultHeadingFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Open Sans")});
    f.setFontPointSize(10);
    f.setFontWeight(QFont::Bold);
    f.setFontCapitalization(QFont::AllUppercase);
    f.setForeground(QColor(Qt::black));
    return f;
}

QTextCursor BeginResultView(QTextDocument *doc, const QString &title, int sideMargin)
{
    // Clearing first means no text and no formats from an earlier result survive.
    doc->clear();
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setLeftMargin(sideMargin);
    root.setRightMargin(sideMargin);
    doc->rootFrame()->setFrameFormat(root);
    QTextCursor c(doc);
    c.setBlockFormat(Aligned(Qt::AlignHCenter));
    c.insertText(title, ResultHeadingFormat());
    // The empty block made here is the rule itself; since every Append call begins a new block, no
    // text ever lands inside it.
    c.insertBlock(Ruler(), ResultTextFormat());
    return c;
}

void AppendResultHeading(QTextCursor &c, const QString &title)
{
    c.insertBlock(Aligned(Qt::AlignHCenter), ResultHeadingFormat());
    c.insertText(title, ResultHeadingFormat());
    c.insertBlock(Ruler(), ResultTextFormat());
}

void AppendResultLines(QTextCursor &c, const QStringList &lines)
{
    for (const QString &line : lines) {
        // The block also gets the text char format, so an empty line keeps the line height of the
        // text font.
        c.insertBlock(Aligned(Qt::AlignLeft), ResultTextFormat());
        c.insertText(line, ResultTextFormat());
    }
}
} // namespace tv
