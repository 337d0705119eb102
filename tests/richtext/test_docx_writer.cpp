/*
 * Tests the DOCX writer on documents built by readRtf or QTextCursor. The package must contain the
 * expected parts as well-formed XML, its body must read back through docxStructure as the expected
 * paragraph and table lines, and key formatting must appear as literal markup. Further cases cover
 * writing only a cursor's selection, failure on an unwritable path, and a table that ends the
 * document.
 */
#include "DocDump.h"
#include "DocxRead.h"
#include "richtext/DocxWriter.h"
#include "richtext/RtfReader.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tv;

using namespace tv::richtext;

namespace {

const QByteArray kDoc =
    R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fcharset204 Times New Roman;}{\f1 Arial;}}{\colortbl;\red255\green0\blue0;})"
    R"(\pard\qc\b\fs28 \'c8\'f1\'ea & <\'e7\'e0\'FF\'E2\'EB\'E5\'ED\'E8\'E5>\par)"
    R"(\pard\plain\qj\fi709 Text {\i it}{\ul u}{\cf1 red}{\f1\fs20 arial}\tab x\line y\par)"
    R"(\trowd\clbrdrt\brdrs\clvmgf\cellx2000\clmgf\cellx4000\clmrg\cellx6000\pard\intbl a\cell b\cell\cell\row)"
    R"(\trowd\clbrdrt\brdrs\clvmrg\cellx2000\cellx4000\cellx6000\pard\intbl\cell c\cell d\par e\cell\row)"
    R"(\pard\plain after\par\pard\pagebb \u1071?\u-3988? ctl\par})";

} // namespace

TEST(DocxWriter, PackageHoldsWellFormedPartsWithTheContent)
{
    QTextDocument doc;
    readRtf(kDoc, &doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    QString error;
    ASSERT_TRUE(writeDocx(&doc, path, &error)) << error.toStdString();
    const auto parts = tvtest::unzipAll(path);
    // Each listed part must be present and must parse without error.
    for (const char *name : {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels", "word/document.xml",
                             "word/styles.xml", "word/settings.xml"}) {
        ASSERT_TRUE(parts.contains(QString::fromLatin1(name))) << name;
        EXPECT_EQ(tvtest::xmlError(parts.value(QString::fromLatin1(name))), QString()) << name;
    }
    const QByteArray xml = parts.value(QStringLiteral("word/document.xml"));
    EXPECT_EQ(tvtest::docxStructure(xml),
              (QStringList{QStringLiteral("P:Иск & <заявление>"), QStringLiteral("P:Text ituredarial\tx\ny"),
                           QStringLiteral("T:a|b"), QStringLiteral("T:|c|d/e"), QStringLiteral("P:after"),
                           QStringLiteral("P:Я\uF06C ctl")}));
    // Formatting and table structure made it into the markup.
    for (const char *needle :
         {"<w:jc w:val=\"center\"/>", "<w:b/>", "<w:i/>", "<w:u w:val=\"single\"/>", "<w:color w:val=\"FF0000\"/>",
          "w:ascii=\"Arial\"", "<w:sz w:val=\"28\"/>", "<w:sz w:val=\"20\"/>",
          "<w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"709\"/>", "<w:jc w:val=\"both\"/>",
          "<w:gridSpan w:val=\"2\"/>", "<w:vMerge w:val=\"restart\"/>", "<w:vMerge/>", "<w:pageBreakBefore/>",
          "<w:tab/>", "<w:br/>", "w:val=\"single\" w:sz=\"4\""}) {
        EXPECT_TRUE(xml.contains(needle)) << needle;
    }
}

TEST(DocxWriter, SelectionOnlyWhenThereIsOne)
{
    QTextDocument doc;
    readRtf(R"({\rtf1\ansi first\par second\par third\par})", &doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sel.docx"));
    // A cursor without a selection exports the whole document.
    QTextCursor c(&doc);
    ASSERT_TRUE(writeDocx(c, path));
    EXPECT_EQ(tvtest::docxStructure(tvtest::unzipAll(path).value(QStringLiteral("word/document.xml"))),
              (QStringList{QStringLiteral("P:first"), QStringLiteral("P:second"), QStringLiteral("P:third")}));
    c.movePosition(QTextCursor::NextBlock);
    // Selects only the second paragraph, from its start to its end.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    ASSERT_TRUE(writeDocx(c, path));
    EXPECT_EQ(tvtest::docxStructure(tvtest::unzipAll(path).value(QStringLiteral("word/document.xml"))),
              (QStringList{QStringLiteral("P:second")}));
}

TEST(DocxWriter, UnwritablePathFailsWithAMessage)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    QString error;
    // The parent directories do not exist, so writing fails and must fill in the error.
    EXPECT_FALSE(writeDocx(&doc, QStringLiteral("/nonexistent-dir/x/out.docx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DocxWriter, TableAtTheEndIsFollowedByAParagraph)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // The document's only content is a 1x1 table inserted at its start.
    c.insertTable(1, 1);
    const QByteArray xml = docxDocumentXml(&doc);
    EXPECT_EQ(tvtest::xmlError(xml), QString());
    const qsizetype tblEnd = xml.lastIndexOf("</w:tbl>");
    ASSERT_GT(tblEnd, 0);
    // The first paragraph start after the last table must lie before the section properties.
    EXPECT_LT(xml.indexOf("<w:p", tblEnd), xml.indexOf("<w:sectPr", tblEnd));
}
