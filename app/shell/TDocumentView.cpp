/*
 * A read-only rich-text view that loads calculation documents from RTF, appends further documents
 * and page breaks, and copies or exports its content. It keeps the RTF it was loaded from (FRtf)
 * together with the document revision at that moment (FRevision). rtfBytes returns the stored
 * bytes only while that revision still matches, and otherwise writes RTF from the current
 * document. Appending and clearing set FRevision to -1, so the stored bytes stop being used.
 * Clipboard data carries the RTF under three MIME names, plus plain text.
 */
#include "shell/TDocumentView.h"

#include "richtext/DocxWriter.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace tv::richtext {

TDocumentView::TDocumentView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // clearDocument repeats these two lines to restore the same default font and size.
    QFont font(QString::fromLatin1(kDocumentFont));
    font.setPointSizeF(12);
    document()->setDefaultFont(font);
}

// Records the revision right after a load, so rtfBytes can tell whether the document still matches
// these bytes.
void TDocumentView::setPristine(const QByteArray &rtf)
{
    FRtf = rtf;
    FRevision = document()->revision();
}

bool TDocumentView::loadRtf(const QByteArray &rtf, QString *error)
{
    // The reader parses everything before it touches the document, so a
    // failure leaves the view as it was.
    if (!tryReadRtf(rtf, document(), error))
        return false;
    setPristine(rtf);
    moveCursor(QTextCursor::Start);
    return true;
}

bool TDocumentView::appendRtf(const QByteArray &rtf, QString *error)
{
    // An empty view loads instead of inserting, so the appended bytes become the stored pristine
    // copy.
    if (isEmptyDocument())
        return loadRtf(rtf, error);
    try {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        insertRtf(c, rtf);
    } catch (const RtfError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The document now holds more than FRtf describes, so rtfBytes must write it anew.
    FRevision = -1;
    return true;
}

void TDocumentView::appendPageBreak()
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat f = c.blockFormat();
    // A block's length counts its terminating separator, so a length above 1 means the last block
    // has text. For example, a last block "Total" has length 6, so a new empty block with a
    // default format takes the break and the text stays on its page. An empty last block outside a
    // table gets the break itself.
    if (c.block().length() > 1 || c.currentTable()) {
        f = QTextBlockFormat();
        c.insertBlock(f);
    }
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
    FRevision = -1;
}

void TDocumentView::clearDocument()
{
    document()->clear();
    QFont font(QString::fromLatin1(kDocumentFont));
    font.setPointSizeF(12);
    document()->setDefaultFont(font);
    FRtf.clear();
    FRevision = -1;
}

QByteArray TDocumentView::rtfBytes() const
{
    // The emptiness check makes a cleared view write from the document rather than return empty
    // stored bytes.
    if (FRevision == document()->revision() && !FRtf.isEmpty())
        return FRtf;
    return writeRtf(document());
}

bool TDocumentView::isEmptyDocument() const
{
    return document()->isEmpty() && document()->blockCount() <= 1;
}

bool TDocumentView::hasSelection() const
{
    return textCursor().hasSelection();
}

// Returns a parentless object; the clipboard or Qt's drag and copy code takes ownership.
QMimeData *TDocumentView::rtfMimeData(const QByteArray &rtf, const QString &plainText)
{
    auto *mime = new QMimeData;
    mime->setText(plainText);
    mime->setData(QString::fromLatin1(kRtfMime), rtf);
    mime->setData(QString::fromLatin1(kRtfMimeAlt), rtf);
    mime->setData(QString::fromLatin1(kRtfMimeWindows), rtf);
    return mime;
}

// Qt's selection text uses U+2028 for line breaks and U+2029 between paragraphs; both become plain
// newlines.
static QString plainTextOf(const QTextCursor &c)
{
    QString text = c.selection().toPlainText();
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x2029), u'\n');
    return text;
}

QMimeData *TDocumentView::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    return rtfMimeData(writeRtf(c), plainTextOf(c));
}

void TDocumentView::copyAllAsText()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    auto *mime = new QMimeData;
    mime->setText(plainTextOf(c));
    QApplication::clipboard()->setMimeData(mime);
    // Only the cursor's selection is dropped, so the copy leaves no highlighted text.
    QTextCursor none = textCursor();
    none.clearSelection();
    setTextCursor(none);
}

void TDocumentView::copyAllAsRtf()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    // Uses rtfBytes, so an unchanged document copies exactly the bytes it was loaded from.
    QApplication::clipboard()->setMimeData(rtfMimeData(rtfBytes(), plainTextOf(c)));
    QTextCursor none = textCursor();
    none.clearSelection();
    setTextCursor(none);
}

bool TDocumentView::exportDocx(const QString &path, QString *error) const
{
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        return writeDocx(c, path, error);
    return writeDocx(document(), path, error);
}

} // namespace tv::richtext
