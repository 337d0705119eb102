#include "DocDump.h"
#include "richtext/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <iostream>

using namespace tv;

using namespace tv::richtext;

namespace {

// Returns a heap document that the caller owns; the tests wrap it in std::unique_ptr.
QTextDocument *read(const QByteArray &rtf)
{
    auto *doc = new QTextDocument;
    readRtf(rtf, doc);
    return doc;
}

// Dumps the block at index block, the first by default, as its block format followed by each run's
// font and text.
QString firstFormat(const QTextDocument &doc, int block = 0)
{
    return tvtest::blockDump(doc.findBlockByNumber(block));
}

} // namespace

TEST(RtfReader, CodePagesAndUnicodeEscapes)
{
    struct Case
    {
        const char *rtf;
        const char *text;
    } cases[] = {
        // cp1251 hex escapes
        {R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0 Times New Roman;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2\par})", "Привет"},
        // cp1252 hex escapes
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\par})", "café €"},
        // a font's charset overrides the document code page
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 Arial;}{\f1\fcharset0 Arial;}}\f0\'e0\f1\'e0\par})", "аà"},
        // \uN with the default skip count of one
        {R"({\rtf1\ansi \u1044?\u1072?\par})", "Да"},
        // negative \uN and \uc2 with two fallback bytes
        {R"({\rtf1\ansi\uc2 \u-3988??x\par})", "\xEF\x81\xACx"},
        // \uc0: nothing to skip
        {R"({\rtf1\ansi\uc0 \u1071 b\par})", "Яb"},
        // fallback given as a hex escape
        {R"({\rtf1\ansi\ansicpg1251 \u1103\'ff!\par})", "я!"},
        // skip count restored when the group closes
        {R"({\rtf1\ansi{\uc2 \u1040??}\u1041?\par})", "АБ"},
        // a surrogate pair
        {R"({\rtf1\ansi \u-10179?\u-8704?\par})", "\xF0\x9F\x98\x80"},
        // symbols and special characters
        {R"({\rtf1\ansi a\~b\emdash c\{\}\\\ldblquote q\rdblquote\par})", "a\xC2\xA0"
                                                                          "b\xE2\x80\x94"
                                                                          "c{}\\\xE2\x80\x9Cq\xE2\x80\x9D"},
        // a broken escape is ignored, text goes on
        {R"({\rtf1\ansi a\u b\'zzc\par})", "abzzc"},
        // out of range \uN becomes the replacement character
        {R"({\rtf1\ansi a\u99999999?b\par})", "a\xEF\xBF\xBD"
                                              "b"},
    };
    // Each case gets a fresh document. toRawText is compared because toPlainText would turn the
    // no-break space from \~ into an ordinary space.
    for (const Case &c : cases) {
        QTextDocument doc;
        ASSERT_NO_THROW(readRtf(QByteArray(c.rtf), &doc)) << c.rtf;
        EXPECT_EQ(doc.toRawText(), QString::fromUtf8(c.text)) << c.rtf;
    }
}

TEST(RtfReader, SkipsDestinationsAndShowsFieldResults)
{
    // Nothing from the font, color, style, info, generator or header groups, the unknown \* group,
    // the \pict data, \fldinst or \v text may show. \bin4 takes the four raw bytes "{}\\" as data,
    // so they neither open a group nor escape anything.
    const QByteArray rtf =
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}})"
        R"({\info{\title Secret}{\author X}}{\*\generator Foo;}{\header Head\par})"
        R"(A{\*\unknown hidden}B{\pict\wmetafile8 0123456789abcdef}C)"
        R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}D{\v hidden}E{\bin4 {}\\}F\par})";
    std::unique_ptr<QTextDocument> doc(read(rtf));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("ABCLinkDEF"));
}

TEST(RtfReader, CharacterFormatting)
{
    const QByteArray rtf =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\pard\plain\f0\fs24 n{\b b}{\i i}{\ul u\ulnone x}{\f1\fs32 big}{\cf1 red}{\strike s}{\super 2}\b bb\b0 nb\par})";
    std::unique_ptr<QTextDocument> doc(read(rtf));
    EXPECT_EQ(firstFormat(*doc),
              QStringLiteral("[a=1 l=0 r=0 fi=0 t=0 bm=0 lh=0/0 pb=0] <Times New Roman 12>n <Times New Roman 12 b>b"
                             " <Times New Roman 12 i>i <Times New Roman 12 u>u <Times New Roman 12>x <Arial 16>big"
                             " <Times New Roman 12 fg=#ff0000>red <Times New Roman 12 s>s <Times New Roman 12 sup>2"
                             " <Times New Roman 12 b>bb <Times New Roman 12>nb"));
}

TEST(RtfReader, ParagraphFormattingAndBreaks)
{
    // The five blocks are centre, right, just/next, after and before; \line stays inside its
    // block.
    const QByteArray rtf = R"({\rtf1\ansi\pard\qc\li720\ri360\fi-360\sb120\sa240 centre\par)"
                           R"(\pard\qr\sl360\slmult1 right\par\pard\qj\sl-300 just\line next\par)"
                           R"(\page after\par\pard\pagebb before\par})";
    std::unique_ptr<QTextDocument> doc(read(rtf));
    ASSERT_EQ(doc->blockCount(), 5);
    // In the dump, a=4 is AlignHCenter, and indents and spacing are shown in twips as written.
    EXPECT_EQ(firstFormat(*doc, 0),
              QStringLiteral("[a=4 l=720 r=360 fi=-360 t=120 bm=240 lh=0/0 pb=0] <Times New Roman 12>centre"));
    // \sl360\slmult1 is 360 / 240 = 1.5 lines, so it is dumped as 150 percent with type 1,
    // ProportionalHeight.
    EXPECT_EQ(firstFormat(*doc, 1),
              QStringLiteral("[a=2 l=0 r=0 fi=0 t=0 bm=0 lh=150/1 pb=0] <Times New Roman 12>right"));
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("just\u2028next"));
    // A negative \sl such as -300 selects an exact line height.
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // \page gives the next block a page break before it, and \pagebb does the same for its own
    // paragraph.
    EXPECT_EQ(doc->findBlockByNumber(3).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(doc->findBlockByNumber(4).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    // The break must not carry over into paragraphs that did not ask for one.
    EXPECT_EQ(doc->findBlockByNumber(1).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

TEST(RtfReader, TablesWithMergedCells)
{
    // Word-like rows: row properties before and after the cells, a horizontal
    // merge in the first row and a vertical merge in the first column.
    const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}before\par)"
                           R"(\trowd\trgaph108\clbrdrt\brdrs\clmgf\cellx2000\clmrg\cellx4000\cellx6000)"
                           R"(\pard\intbl wide\cell\cell c\cell\row)"
                           R"(\trowd\trgaph108\clvmgf\cellx2000\cellx4000\cellx6000)"
                           R"(\pard\intbl v1\cell x\cell y\par z\cell\row)"
                           R"(\trowd\trgaph108\clvmrg\cellx2000\cellx4000\cellx6000)"
                           R"(\pard\intbl\cell p\cell q\cell\row)"
                           R"(\pard after\par})";
    std::unique_ptr<QTextDocument> doc(read(rtf));
    EXPECT_EQ(tvtest::structure(*doc),
              (QStringList{"P:before", "T:{1x2}wide|c", "T:{2x1}v1|x|y/z", "T:p|q", "P:after"}));
}

TEST(RtfReader, RowsWithDifferentEdgesShareOneGrid)
{
    // The edges 3000,6000 and 2000,6000 merge into one grid of 2000, 3000 and 6000, giving columns
    // 2000, 1000 and 3000 twips wide. So "a" spans the first two columns and "d" the last two.
    const QByteArray rtf = R"({\rtf1\ansi\trowd\cellx3000\cellx6000\pard\intbl a\cell b\cell\row)"
                           R"(\trowd\cellx2000\cellx6000\pard\intbl c\cell d\cell\row\pard\par})";
    std::unique_ptr<QTextDocument> doc(read(rtf));
    EXPECT_EQ(tvtest::structure(*doc), (QStringList{"P:", "T:{1x2}a|b", "T:c|{1x2}d", "P:"}));
    const QStringList d = tvtest::detailed(*doc);
    ASSERT_FALSE(d.isEmpty());
    EXPECT_TRUE(d.join(u'\n').contains(QStringLiteral("w=2000,1000,3000"))) << d.join(u'\n').toStdString();
}

TEST(RtfReader, RejectsWhatIsNotRtfAndKeepsTheDocument)
{
    // Each failure below must return false, fill error, and leave "kept" untouched.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    // Input that does not start as RTF is refused before anything is read.
    EXPECT_FALSE(tryReadRtf("plain text", &doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));

    QByteArray deep = "{\\rtf1 ";
    // 100 000 unclosed braces exceed the depth limit and give the depth message.
    for (int i = 0; i < 100000; ++i)
        deep += '{';
    EXPECT_FALSE(tryReadRtf(deep, &doc, &error));
    EXPECT_EQ(error, QStringLiteral("Документ RTF содержит слишком глубоко вложенные группы."));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));

    // Size is the other limit: over it, nothing is read.
    QByteArray big = "{\\rtf1 ";
    // big becomes exactly kMaxRtfSize bytes, and the closing brace makes it one byte over, which
    // is enough to be refused.
    big.append(kMaxRtfSize - big.size(), 'a');
    big.append('}');
    EXPECT_FALSE(tryReadRtf(big, &doc, &error));
    EXPECT_EQ(error, QStringLiteral("Документ RTF слишком велик."));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
}

TEST(RtfReader, MoreContentThanADocumentMayHoldIsAnError)
{
    // One row of 256 cells widens every row of its table to 256 cells: 16 000
    // short rows then make more cells than a document may hold.
    QByteArray ragged = "{\\rtf1 \\intbl ";
    for (int c = 0; c < 256; ++c)
        ragged += "w\\cell ";
    ragged += "\\row ";
    for (int r = 0; r < 16000; ++r)
        ragged += "a\\cell\\row ";
    ragged += '}';
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    EXPECT_FALSE(tryReadRtf(ragged, &doc, &error));
    EXPECT_EQ(error, QStringLiteral("Документ RTF слишком велик."));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
}

TEST(RtfReader, ToleratesTruncatedAndUnbalancedInput)
{
    // Each input is truncated, unbalanced or out of range, yet tryReadRtf must still report
    // success.
    const char *inputs[] = {
        "{\\rtf1 abc",                       // missing closing brace
        "{\\rtf1 abc}}}} trailing",          // extra closing braces
        "{\\rtf1 \\'",                       // cut hex escape
        "{\\rtf1 \\u",                       // cut unicode escape
        "{\\rtf1 \\bin999999 abc}",          // binary length past the end
        "{\\rtf1 \\trowd\\cellx100 a\\cell", // table never closed
        "{\\rtf1 \\intbl a\\cell b\\par c}", // cells without row definitions
        "{\\rtf1 \\fs-5 \\li99999999999999 x}",
        "{\\rtf1 {\\fonttbl{\\f0\\fcharset204 A",
        "{\\rtf1 \\clvmrg\\cellx100\\clmrg\\cellx50\\intbl a\\cell\\row}",
    };
    for (const char *in : inputs) {
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(tryReadRtf(QByteArray(in), &doc, &error)) << in << " " << error.toStdString();
    }
    QTextDocument doc;
    // A missing final brace still keeps the text read so far.
    readRtf("{\\rtf1 abc", &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc"));
}

TEST(RtfReader, InsertAppendsToExistingContent)
{
    QTextDocument doc;
    readRtf("{\\rtf1 first\\par}", &doc);
    QTextCursor cur(&doc);
    cur.movePosition(QTextCursor::End);
    // insertRtf at the end cursor adds its paragraphs after "first" without an empty block between
    // them.
    insertRtf(cur, "{\\rtf1 second\\par third\\par}");
    EXPECT_EQ(tvtest::structure(doc), (QStringList{"P:first", "P:second", "P:third"}));
}
