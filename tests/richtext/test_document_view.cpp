/*
 * Tests TDocumentView through its public calls: loading RTF keeps the original bytes and leaves
 * the view read-only, a failed load keeps the previous content, and appended documents joined by
 * page breaks read back through readRtf. The copy commands put plain text, or plain text plus RTF,
 * on the clipboard, and DOCX export writes the whole document or just the selection.
 */
#include "DocDump.h"
#include "DocxRead.h"
#include "richtext/RtfReader.h"
#include "shell/TDocumentView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tv;

using namespace tv::richtext;

namespace {
// Two paragraphs, the first opening with a bold group of escaped bytes under code page 1251; the
// bold run is what the selection copy test checks.
const QByteArray kRtf = R"({\rtf1\ansi\ansicpg1251 {\b \'c4\'ee\'eb\'e3}: 100\par second line\par})";
}

TEST(DocumentView, KeepsLoadedBytesAndRefusesBrokenInput)
{
    TDocumentView view;
    QString error;
    ASSERT_TRUE(view.loadRtf(kRtf, &error));
    EXPECT_EQ(view.rtfBytes(), kRtf);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Долг: 100\nsecond line"));
    EXPECT_TRUE(view.isReadOnly());

    // A rejected load must report an error and leave both the stored bytes and the shown text as
    // they were.
    EXPECT_FALSE(view.loadRtf("garbage", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(view.rtfBytes(), kRtf);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Долг: 100\nsecond line"));
}

TEST(DocumentView, AppendedDocumentsWithPageBreaks)
{
    TDocumentView view;
    ASSERT_TRUE(view.appendRtf(R"({\rtf1 one\par})"));
    view.appendPageBreak();
    ASSERT_TRUE(view.appendRtf(R"({\rtf1 two\par})"));
    QTextDocument back;
    readRtf(view.rtfBytes(), &back);
    EXPECT_EQ(tvtest::structure(back), (QStringList{QStringLiteral("P:one"), QStringLiteral("P:two")}));
    // The page break adds no paragraph of its own; it shows up as a break-before policy on block
    // 1, the paragraph "two".
    EXPECT_EQ(back.findBlockByNumber(1).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    view.clearDocument();
    EXPECT_TRUE(view.isEmptyDocument());
}

TEST(DocumentView, CopyAsTextAndAsRtf)
{
    TDocumentView view;
    ASSERT_TRUE(view.loadRtf(kRtf));
    QClipboard *cb = QApplication::clipboard();

    // Copying everything must not leave a selection in the view.
    view.copyAllAsText();
    const QMimeData *m = cb->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text(), QStringLiteral("Долг: 100\nsecond line"));
    EXPECT_FALSE(m->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_FALSE(view.hasSelection());

    view.copyAllAsRtf();
    m = cb->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hasFormat(QStringLiteral("text/plain")));
    // The RTF flavor carries the loaded bytes unchanged, under both MIME names.
    EXPECT_EQ(m->data(QStringLiteral("text/rtf")), kRtf);
    EXPECT_EQ(m->data(QStringLiteral("Rich Text Format")), kRtf);
    EXPECT_EQ(m->text(), QStringLiteral("Долг: 100\nsecond line"));
    EXPECT_FALSE(view.hasSelection());

    // Ctrl+C of a selection carries both formats too.
    QTextCursor c = view.textCursor();
    c.movePosition(QTextCursor::Start);
    // Selects up to the end of the first word, inside the bold group, so the copied RTF is read
    // back and its first run checked for bold.
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
    view.copy();
    m = cb->mimeData();
    EXPECT_EQ(m->text(), QStringLiteral("Долг"));
    QTextDocument part;
    readRtf(m->data(QStringLiteral("text/rtf")), &part);
    EXPECT_EQ(part.toPlainText(), QStringLiteral("Долг"));
    EXPECT_GE(part.firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST(DocumentView, ExportsTheSelectionOnlyWhenThereIsOne)
{
    TDocumentView view;
    ASSERT_TRUE(view.loadRtf(kRtf));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.docx"));
    ASSERT_TRUE(view.exportDocx(path));
    EXPECT_EQ(tvtest::docxStructure(tvtest::unzipAll(path).value(QStringLiteral("word/document.xml"))),
              (QStringList{QStringLiteral("P:Долг: 100"), QStringLiteral("P:second line")}));

    QTextCursor c = view.textCursor();
    c.movePosition(QTextCursor::End);
    // Selecting backwards from the end to the start of the last block covers only "second line",
    // and the export holds just that paragraph.
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
    ASSERT_TRUE(view.exportDocx(path));
    EXPECT_EQ(tvtest::docxStructure(tvtest::unzipAll(path).value(QStringLiteral("word/document.xml"))),
              (QStringList{QStringLiteral("P:second line")}));
}
