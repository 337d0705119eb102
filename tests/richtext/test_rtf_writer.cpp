/*
 * Checks RTF writing by round trips through readRtf. A document is read from a hand-written RTF
 * sample or built with QTextCursor, then written with writeRtf and read back. The copies are
 * compared through the tvtest dumps, and a second write must give the same bytes. writeRtf is also
 * given a QTextCursor, which writes only the selection. Its output must stay 7-bit with the 1251
 * code page declared. Runs whose formats differ only in what RTF does not carry must come out as
 * one run.
 */
#include "DocDump.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace tv;

using namespace tv::richtext;

namespace {

const QByteArray kRich =
    R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}{\f1\fswiss\fcharset204 Arial;}})"
    R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
    R"(\pard\qc\sa240\b\fs28 \'d0\'e0\'f1\'f7\'e5\'f2 \'ef\'e5\'ed\'e8\par)"
    R"(\pard\qj\fi709\sl360\slmult1\plain\fs24 Normal {\i italic} {\ul under}{\strike s} {\cf1 red} {\f1\fs20 Arial}{\super 2} {\highlight2 marked}\par)"
    R"(\pard\li720\ri360\sb120 tab\tab x\line y \u8364? \{\}\\ \u-3988?\par)"
    R"(\trowd\trgaph108\clbrdrt\brdrs\clbrdrb\brdrs\clvmgf\cellx2000\clbrdrt\brdrs\clcbpat2\cellx5000\cellx7000)"
    R"(\pard\intbl\qr A\cell\b B\b0\par B2\cell C\cell\row)"
    R"(\trowd\trgaph108\clbrdrt\brdrs\clvmrg\cellx2000\clbrdrt\brdrs\cellx7000)"
    R"(\pard\intbl\cell wide\cell\row)"
    R"(\pard\plain after table\par)"
    R"(\pard\pagebb new page\par\pard\par})";

} // namespace

TEST(RtfWriter, RoundTripKeepsTextFormattingAndTables)
{
    QTextDocument first;
    readRtf(kRich, &first);
    const QByteArray written = writeRtf(&first);
    QTextDocument second;
    readRtf(written, &second);
    // Comparing the second read with the first read, not with the source, checks only what the
    // writer keeps; the written RTF is printed when they differ.
    EXPECT_EQ(tvtest::detailed(second), tvtest::detailed(first)) << written.toStdString();
    // Writing again gives the same bytes: nothing drifts.
    EXPECT_EQ(writeRtf(&second), written);
    EXPECT_EQ(tvtest::structure(second),
              (QStringList{QStringLiteral("P:Расчет пени"), QStringLiteral("P:Normal italic unders red Arial2 marked"),
                           QStringLiteral("P:tab\tx\u2028y € {}\\ \uF06C"), QStringLiteral("T:{2x1}A|B/B2|C"),
                           QStringLiteral("T:{1x2}wide"), QStringLiteral("P:after table"), QStringLiteral("P:new page"),
                           QStringLiteral("P:")}));
}

TEST(RtfWriter, DocumentBuiltInCodeSurvivesTheRoundTrip)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Times New Roman")});
    bold.setFontPointSize(14);
    c.insertText(QStringLiteral("Заголовок"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable *t = c.insertTable(3, 2, tf);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("а"));
    t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("б"));
    t->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("в"));
    t->cellAt(2, 1).firstCursorPosition().insertText(QStringLiteral("г"));
    // Joins column 0 of rows 1 and 2, so the writer needs a vertical merge; the structure shows
    // {2x1} on the second row and leaves only г in the third.
    t->mergeCells(1, 0, 2, 1);
    QTextDocument back;
    readRtf(writeRtf(&doc), &back);
    EXPECT_EQ(tvtest::structure(back), tvtest::structure(doc));
    EXPECT_EQ(tvtest::structure(back),
              (QStringList{QStringLiteral("P:Заголовок"), QStringLiteral("T:а|б"), QStringLiteral("T:{2x1}в|"),
                           QStringLiteral("T:г"), QStringLiteral("P:")}));
    const QString head = tvtest::blockDump(back.firstBlock());
    // The heading must keep its centre alignment, font family, 14 pt size and bold through the
    // writer.
    EXPECT_EQ(head, QStringLiteral("[a=4 l=0 r=0 fi=0 t=0 bm=0 lh=0/0 pb=0] <Times New Roman 14 b>Заголовок"));
}

TEST(RtfWriter, SelectionOnly)
{
    QTextDocument doc;
    readRtf(kRich, &doc);
    QTextCursor c(&doc);
    // A cursor without a selection writes no table cells, and its RTF reads back as an empty
    // document.
    EXPECT_EQ(writeRtf(c).count("\\cell"), 0);
    QTextDocument empty;
    readRtf(writeRtf(c), &empty);
    EXPECT_EQ(empty.toPlainText(), QString());

    // From the start of the second paragraph, two NextWord moves select "Normal " and "italic ",
    // trailing space included.
    c.movePosition(QTextCursor::NextBlock);
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    QTextDocument part;
    readRtf(writeRtf(c), &part);
    EXPECT_EQ(part.toPlainText(), QStringLiteral("Normal italic "));
    // The heading's bold must not reach the selection, whose paragraph starts with \plain in the
    // sample.
    EXPECT_TRUE(part.firstBlock().begin().fragment().charFormat().fontWeight() < QFont::Bold);
    // The italic word keeps its format.
    QString italic;
    // Collects the text of italic fragments only, so the other selected word must stay upright for
    // the check to pass.
    for (auto it = part.firstBlock().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontItalic())
            italic += it.fragment().text();
    EXPECT_EQ(italic, QStringLiteral("italic"));
}

TEST(RtfWriter, WritesCyrillicForOldReaders)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Жж"));
    const QByteArray rtf = writeRtf(&doc);
    // Non-ASCII letters go out as \' byte escapes under the declared 1251 code page, so every byte
    // of the output stays below 0x80.
    EXPECT_TRUE(rtf.contains("\\ansicpg1251"));
    EXPECT_TRUE(rtf.contains("\\'c6\\'e6")) << rtf.toStdString();
    for (char ch : rtf)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

// Fragments whose formats differ only in what RTF does not carry read back as one
// fragment: written apart, a second write would merge them and give other bytes.
// A fragment that writes nothing (an object) between two such runs is no run either.
TEST(RtfWriter, RunsThatRtfCannotTellApartAreWrittenAsOne)
{
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(11);
    QTextCharFormat tagged = plain;
    // tagged differs from plain only by a user property, which RTF has no control word for; bold
    // differs in a way RTF does carry.
    tagged.setProperty(QTextFormat::UserProperty, 1);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);

    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("one "), plain);
    c.insertText(QStringLiteral("two"), tagged);
    c.insertBlock();
    c.insertText(QStringLiteral("left"), plain);
    // U+FFFC writes no text, so its bold format must not split left and right into two runs.
    c.insertText(QString(QChar(0xFFFC)), bold);
    c.insertText(QStringLiteral("right"), plain);

    const QByteArray first = writeRtf(&doc);
    // \fs counts half-points, so the 11 pt font shows as \fs22, and both words share one group
    // closed right after them.
    EXPECT_TRUE(first.contains("\\fs22 one two}")) << first.toStdString();
    EXPECT_TRUE(first.contains("\\fs22 leftright}")) << first.toStdString();
    QTextDocument back;
    readRtf(first, &back);
    // Split runs would merge when read back and change the bytes of the next write, so the
    // read-back document must write the same bytes.
    EXPECT_EQ(writeRtf(&back).toStdString(), first.toStdString());
}
