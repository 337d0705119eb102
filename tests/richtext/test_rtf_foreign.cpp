/*
 * Checks that readRtf turns RTF in the shapes other editors write into the expected QTextDocument,
 * and that it stays within its limits on huge or deeply nested input. Most tests build RTF bytes
 * inline and read them into a fresh document. One test loads a case file instead. Each compares
 * tvtest::structure, a list where "P:" is a paragraph and "T:" a table row, with "|" between
 * cells, "/" between paragraphs of one cell and "{RxC}" for a span. A few tests then probe single
 * block or character formats.
 */
#include "DocDump.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tv;

using namespace tv::richtext;

// Files saved by other programs: the shapes they use for fonts, styles,
// lists, tables and fields.

TEST(RtfForeign, WordDocumentWithStylesListsAndTable)
{
    // The font table, stylesheet and the rsid, info, xmlns, theme and latent-style destinations
    // must leave no text. What must survive is the \listtext number with its tab, the PAGE field's
    // \fldrslt value, one table row whose definition is repeated inside the group holding \row,
    // and a nested table.
    const QByteArray rtf =
        R"({\rtf1\adeflang1025\ansi\ansicpg1251\uc1\adeff31507\deff0\stshfdbch31506\deflang1049)"
        R"({\fonttbl{\f0\fbidi \froman\fcharset204\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
        R"({\f1\fbidi \fswiss\fcharset204\fprq2{\*\panose 020b0604020202020204}Arial;})"
        R"({\flomajor\f31500\fbidi \froman\fcharset204\fprq2{\*\panose 02020603050405020304}Times New Roman;}})"
        "\r\n"
        R"({\colortbl;\red0\green0\blue0;\red0\green0\blue255;}{\*\defchp \f31506\fs22 })"
        R"({\stylesheet{\ql \li0\ri0\sa200\sl276\slmult1\widctlpar\itap0 \rtlch\fcs1 \af31507 \ltrch\fcs0 \f31506\fs22 \snext0 Normal;}})"
        R"({\*\rsidtbl \rsid1\rsid2}{\mmathPr\mmathFont34\mbrkBin0}{\info{\author X}{\creatim\yr2024\mo1\dy1}})"
        "\r\n"
        R"(\paperw11906\paperh16838\margl1701\margr850\margt1134\margb1134\gutter0\ltrsect )"
        R"({\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}})"
        R"(\sectd \ltrsect\linex0\sectdefaultcl{\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}})"
        "\r\n"
        R"(\pard\plain \ltrpar\qc \li0\ri0\sa200\sl276\slmult1\widctlpar\itap0 \rtlch\fcs1 \af31507 \ltrch\fcs0 \f0\fs28\lang1049 )"
        R"({\rtlch\fcs1 \af31507 \ltrch\fcs0 \b\insrsid1 \'c7\'e0\'e3\'ee\'eb\'ee\'e2\'ee\'ea}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1 \par })"
        "\r\n"
        R"({\listtext\pard\plain\ltrpar \rtlch\fcs1 \af0 \ltrch\fcs0 \f0\insrsid1 \hich\af0\dbch\af31505\loch\f0 1.\tab})"
        R"(\pard\plain \ltrpar\qj \fi-360\li720\ri0\sa200\ls1\ilvl0\itap0 \ltrch\fcs0 \f0\fs24 {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 )"
        R"(\'cf\'f3\'ed\'ea\'f2}{\field{\*\fldinst {\rtlch\fcs1 \ltrch\fcs0 \insrsid1  PAGE }}{\fldrslt {\rtlch\fcs1 \ltrch\fcs0 \lang1024\noproof\insrsid1 7}}})"
        R"({\rtlch\fcs1 \ltrch\fcs0 \insrsid1 \par })"
        "\r\n"
        R"(\trowd \irow0\irowband0\ltrrow\ts11\trgaph108\trleft-108\trbrdrt\brdrs\brdrw10 \trbrdrl\brdrs\brdrw10 )"
        R"(\trftsWidth1\tblind0\tblindtype3 \clvertalt\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 )"
        R"(\clbrdrr\brdrs\brdrw10 \cltxlrtb\clftsWidth3\clwWidth4785\clshdrawnil \cellx4677\clvertalt\clbrdrt\brdrs\brdrw10 )"
        R"(\cltxlrtb\clftsWidth3\clwWidth4785\clshdrawnil \cellx9462\pard\plain \ltrpar\ql \li0\ri0\widctlpar\intbl\yts11 )"
        R"(\rtlch\fcs1 \af31507 \ltrch\fcs0 \f0\fs24 {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1 A}{\rtlch\fcs1 \ltrch\fcs0 \insrsid1 \cell })"
        R"(\pard \ltrpar\ql \li0\ri0\widctlpar\intbl\yts11 {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 B\cell })"
        R"(\pard\plain \ltrpar\ql \li0\ri0\sa200\widctlpar\intbl \ltrch\fcs0 \f0\fs24 {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 \trowd \irow0\irowband0\lastrow \ltrrow)"
        R"(\ts11\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10 \cellx4677\clbrdrt\brdrs\brdrw10 \cellx9462\row })"
        "\r\n"
        // A nested table inside a cell: its text stays in the outer cell.
        R"(\trowd\trgaph108\trleft-108\cellx4677\cellx9460\pard\intbl\itap1 outer\par)"
        R"(\pard\intbl\itap2 in1\nestcell in2\nestcell{\*\nesttableprops\trowd\cellx2000\cellx4000\nestrow}{\nonesttables\par})"
        R"(\pard\intbl\itap1 \cell right\cell\row)"
        R"(\pard\plain \ltrpar\ql \li0\ri0\sa200\sl276\slmult1\itap0 \f0\fs24 {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 after}{\par })"
        R"({\*\themedata 504b0304})"
        R"({\*\latentstyles\lsdstimax376\lsdlockeddef0{\lsdlockedexcept \lsdqformat1 Normal;}}})";
    QTextDocument doc;
    readRtf(rtf, &doc);
    // The list number "1." and its tab come from \listtext, and "7" is the field result appended
    // to the item. The nested table is flattened into the outer left cell as extra paragraphs
    // ending in an empty one, while "right" fills the second cell.
    EXPECT_EQ(tvtest::structure(doc),
              (QStringList{QStringLiteral("P:Заголовок"), QStringLiteral("P:1.\tПункт7"), QStringLiteral("T:A|B"),
                           QStringLiteral("T:outer/in1/in2/|right"), QStringLiteral("P:after")}));
    const QTextBlock title = doc.firstBlock();
    // Alignment can carry vertical flags, so only the horizontal part is compared; \qc must give
    // AlignHCenter.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // EXPECT_GE accepts any weight at or above bold, since the check is only that \b in the run's
    // group took effect.
    EXPECT_GE(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // \fs counts half-points, so \fs28 gives 28 / 2 = 14 points.
    EXPECT_EQ(title.begin().fragment().charFormat().fontPointSize(), 14);
    const QTextBlock item = title.next();
    // Margins are stored in units of 15 twips, so \li720 is stored as 48 and multiplied back to
    // 720; qRound absorbs floating-point error.
    EXPECT_EQ(qRound(item.blockFormat().leftMargin() * 15), 720);
    // \fi-360 works the same way: stored as -24, read back as -360.
    EXPECT_EQ(qRound(item.blockFormat().textIndent() * 15), -360);
}

// Simple editor output: \fnil fonts, a generator destination and language and font switches in the
// middle of a paragraph.
TEST(RtfForeign, WordPadDocument)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Calibri;}"
        "{\\f1\\fnil\\fcharset0 Calibri;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1049\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\f1\\lang1033 "
        "caf\\'e9\\par\r\n"
        "\\b\\f0\\lang1049\\'c6\\b0\\par\r\n}\r\n";
    QTextDocument doc;
    readRtf(rtf, &doc);
    // \f0 carries \fcharset204 and \f1 \fcharset0, so the \' bytes decode through different code
    // pages within one paragraph. \b ... \b0 bolds a single character.
    EXPECT_EQ(tvtest::structure(doc), (QStringList{QStringLiteral("P:Привет café"), QStringLiteral("P:Ж")}));
    // \fs22 at the paragraph start gives 22 / 2 = 11 points for the first run.
    EXPECT_EQ(doc.firstBlock().begin().fragment().charFormat().fontPointSize(), 11);
}

TEST(RtfForeign, LibreOfficeDocument)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff3\\adeflang1025\r\n{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green128\\blue128;}\r\n"
        "{\\stylesheet{\\s0\\snext0\\hich\\af6\\dbch\\af5\\afs24\\loch\\f3\\fs24\\lang1049 Normal;}}"
        "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
        "{\\info{\\creatim\\yr2024\\mo3\\dy5\\hr10\\min1}{\\revtim\\yr0\\mo0\\dy0\\hr0\\min0}{"
        "\\printim\\yr0\\mo0\\dy0\\hr0\\min0}}"
        "{\\*\\userprops}\\deftab709\r\n\\hyphauto1\\viewscale100\r\n{\\*\\pgdsctbl\r\n{"
        "\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838"
        "\\marglsxn1134\\margrsxn1134\\margtsxn1134\\margbsxn1134\\pgdscnxt0 Default Page Style;}}\r\n"
        "\\formshade\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone\\pgndec"
        "\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134\\margtsxn1134\\margbsxn1134\\ftnbj\\ftnstart1\\ftnrstco"
        "nt"
        "\\ftnnar\\aenddoc\\aftnrstcont\\aftnstart1\\aftnnrlc\\htmautsp\r\n{\\*\\ftnsep\\chftnsep}\\pgndec"
        "\\pard\\plain "
        "\\s0\\hich\\af6\\dbch\\af5\\afs24\\loch\\f3\\fs24\\lang1049\\qc{\\b\\hich\\af3\\loch\\f3\\lang1049\\loch "
        "\\u1044\\'c4\\u1072\\'e0}\r\n\\par \\pard\\plain \\s0\\loch\\f3\\fs24{\\loch "
        "\\u1085\\'ed\\u1077\\'e5\\u1090\\'f2}\r\n\\par }";
    QTextDocument doc;
    readRtf(rtf, &doc);
    EXPECT_EQ(tvtest::structure(doc), (QStringList{QStringLiteral("P:Да"), QStringLiteral("P:нет")}));
    // The family is taken from \f3's name only; the nested \falt alternative must not end up in
    // it.
    EXPECT_EQ(doc.firstBlock().begin().fragment().charFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Liberation Serif"));
}

TEST(RtfForeign, HugeAndDeepInputsAreBounded)
{
    // Many nested groups below the limit are read; too many are refused by
    // the reader and by the template engine alike.
    QByteArray nested = "{\\rtf1 ";
    // 400 nested bold groups stay below the depth limit and must read as plain nesting.
    for (int i = 0; i < 400; ++i)
        nested += "{\\b ";
    nested += "deep";
    for (int i = 0; i < 400; ++i)
        nested += '}';
    nested += '}';
    QTextDocument doc;
    ASSERT_NO_THROW(readRtf(nested, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("deep"));

    // 5000 opening braces that never close go far past the limit.
    QByteArray tooDeep = "{\\rtf1 ";
    tooDeep += QByteArray(5000, '{');
    tooDeep += "x";
    // The reader refuses with RtfError rather than recursing or allocating without bound.
    EXPECT_THROW(readRtf(tooDeep, &doc), RtfError);
    TRtfReport report;
    // TRtfReport::execute applies its own depth check and reports it as TReportError.
    EXPECT_THROW(report.execute(tooDeep), TReportError);

    // A long flat document with many paragraphs and a long run of text.
    QByteArray big = "{\\rtf1\\ansi ";
    // 20 000 "\par" marks end 20 000 paragraphs, and the 1 << 20 = 1 048 576 'x' bytes with no
    // final \par form the 20 001st block.
    for (int i = 0; i < 20000; ++i)
        big += "line\\par ";
    big += QByteArray(1 << 20, 'x');
    big += '}';
    ASSERT_NO_THROW(readRtf(big, &doc));
    EXPECT_EQ(doc.blockCount(), 20001);

    // Many distinct cell edges: the grid is capped, the text stays.
    QByteArray wide = "{\\rtf1 ";
    // Row r puts its edges at c * 100 + r * 7. Two positions could only match if 100 times a
    // column difference equalled 7 times a row difference below 50, which cannot happen, so all
    // 1000 edges are distinct and the reader must cap its shared column grid.
    for (int r = 0; r < 50; ++r) {
        wide += "\\trowd";
        for (int c = 1; c <= 20; ++c)
            wide += "\\cellx" + QByteArray::number(c * 100 + r * 7);
        wide += "\\pard\\intbl ";
        for (int c = 1; c <= 20; ++c)
            wide += "c\\cell ";
        wide += "\\row ";
    }
    wide += '}';
    ASSERT_NO_THROW(readRtf(wide, &doc));
    // 50 rows of 20 cells each hold one 'c', so all 1000 must survive the capped grid.
    EXPECT_EQ(doc.toPlainText().count(u'c'), 1000);
}

TEST(RtfForeign, DocumentSavedByLibreOffice)
{
    // Our own Word export, opened in LibreOffice Writer and saved there as RTF.
    QFile f(QStringLiteral(TV_RICHTEXT_CASES "/reader/libreoffice_export.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    readRtf(f.readAll(), &doc);
    // The expected list covers braces and a backslash kept as text, a tab and U+2028 from a line
    // break, a 2x1 and a 1x2 merged cell, and a page break before the last paragraph.
    EXPECT_EQ(tvtest::structure(doc),
              (QStringList{QStringLiteral("P:Расчет пени ООО «Ромашка» {x} \\"),
                           QStringLiteral("P:Normal italic under red\tx\u2028y"), QStringLiteral("T:{2x1}A|B/B2|C"),
                           QStringLiteral("T:{1x2}wide"), QStringLiteral("T:один|1|x"), QStringLiteral("T:два|2|x"),
                           QStringLiteral("P:after table"), QStringLiteral("P:new page")}));
    const QTextBlock title = doc.firstBlock();
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_GE(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // Only the last paragraph must start a new page.
    EXPECT_EQ(doc.lastBlock().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
}
