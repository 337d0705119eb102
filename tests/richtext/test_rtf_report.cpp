#include "DocDump.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tv;

using namespace tv::richtext;

namespace {

// Opens the outer group without closing it, so that fill can append a body and the final brace.
const QByteArray kHead =
    R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}\pard\plain\f0\fs24 )";

// Wraps body in kHead and the closing brace, fills it, and summarises the resulting document
// through tvtest::structure.
QStringList fill(const TRtfReport &report, const QByteArray &body)
{
    const QByteArray out = report.execute(kHead + body + "}");
    QTextDocument doc;
    readRtf(out, &doc);
    return tvtest::structure(doc);
}

// The rows hold braces, a non-Latin letter and a backslash, so the output must be escaped for them
// to read back unchanged.
TReportDataset people()
{
    TReportDataset ds;
    ds.name = QStringLiteral("mt_out");
    ds.fields = QStringList{"fname", "fsum"};
    ds.addRow({QStringLiteral("Иванов"), QStringLiteral("1 000,00")});
    ds.addRow({QStringLiteral("Петров {Π}"), QStringLiteral("2 500,50")});
    ds.addRow({QStringLiteral("Back\\slash"), QStringLiteral("0,00")});
    return ds;
}

} // namespace

TEST(RtfReport, VariablesAreInsertedAndEscaped)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("Payer"), QStringLiteral("ООО \"Ромашка\" {1} \\ x"));
    r.setVariable(QStringLiteral("Долг"), QStringLiteral("1 234,56"));
    r.setVariable(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo\nthree"));
    r.setVariable(QStringLiteral("Rate"), 7.5);
    // Cyrillic keyword written as hex escapes, a keyword split by formatting runs,
    // a keyword written with \uN escapes.
    const QByteArray body = R"(Payer: \\Payer\\.\par)"
                            R"(\\\'c4\'ee\'eb\'e3\\ rub\par)"
                            R"(\\Pa{\b ye}r\\\par)"
                            R"(\\\u1044?\u1086?\u1083?\u1075?\\\par)"
                            R"(\\Lines\\\par )"
                            R"(rate \\rate\\%\par)";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:Payer: ООО \"Ромашка\" {1} \\ x."),
                                 QStringLiteral("P:1 234,56 rub"),
                                 QStringLiteral("P:ООО \"Ромашка\" {1} \\ x"),
                                 QStringLiteral("P:1 234,56"),
                                 QStringLiteral("P:one"),
                                 QStringLiteral("P:two"),
                                 QStringLiteral("P:three"),
                                 QStringLiteral("P:rate 7,5%"),
                             }));
}

TEST(RtfReport, InsertedTextTakesTheFormatOfTheKeywordStart)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("Name"), QStringLiteral("Иван"));
    // The bold state where the keyword starts applies to the whole replacement, and \b0 afterwards
    // leaves "x" plain.
    const QByteArray out = r.execute(kHead + R"(\b\\Name\\\b0 x\par})");
    QTextDocument doc;
    readRtf(out, &doc);
    EXPECT_EQ(
        tvtest::blockDump(doc.firstBlock()),
        QStringLiteral("[a=1 l=0 r=0 fi=0 t=0 bm=0 lh=0/0 pb=0] <Times New Roman 12 b>Иван <Times New Roman 12>x"));
}

TEST(RtfReport, ScanOverTableRows)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("Total"), QStringLiteral("3 500,50"));
    r.addDataset(people());
    const QByteArray row = R"(\trowd\trgaph108\clbrdrt\brdrs\cellx3000\clbrdrt\brdrs\cellx6000)";
    // Rows that hold only the SCAN or ENDSCAN marker disappear. The row between them repeats once
    // per dataset row, and field names match in either case, as MT_OUT:FSUM shows.
    const QByteArray body = "Table\\par " + row + R"(\pard\intbl Name\cell Sum\cell\row)" + row +
                            R"(\pard\intbl\\SCAN(mt_out)\\\cell\cell\row)" + row +
                            R"(\pard\intbl{\i \\mt_out:fname\\}\cell\\MT_OUT:FSUM\\\cell\row)" + row +
                            R"(\pard\intbl\\ENDSCAN\\\cell\cell\row)" + row +
                            R"(\pard\intbl Total\cell\\Total\\\cell\row)" + R"(\pard after\par)";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:Table"),
                                 QStringLiteral("T:Name|Sum"),
                                 QStringLiteral("T:Иванов|1 000,00"),
                                 QStringLiteral("T:Петров {Π}|2 500,50"),
                                 QStringLiteral("T:Back\\slash|0,00"),
                                 QStringLiteral("T:Total|3 500,50"),
                                 QStringLiteral("P:after"),
                             }));
}

TEST(RtfReport, ScanWithinOneRowRepeatsTheRow)
{
    TRtfReport r;
    r.addDataset(people());
    const QByteArray row = R"(\trowd\cellx3000\cellx6000)";
    // With both markers in one row, that row itself repeats for each dataset row.
    const QByteArray body =
        row + R"(\pard\intbl\\SCAN(mt_out)\\\\mt_out:fname\\\cell\\mt_out:fsum\\\\ENDSCAN\\\cell\row\pard\par)";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:"),
                                 QStringLiteral("T:Иванов|1 000,00"),
                                 QStringLiteral("T:Петров {Π}|2 500,50"),
                                 QStringLiteral("T:Back\\slash|0,00"),
                                 QStringLiteral("P:"),
                             }));
}

TEST(RtfReport, ScanOverParagraphs)
{
    TRtfReport r;
    r.addDataset(people());
    TReportDataset empty;
    empty.name = QStringLiteral("none");
    empty.fields = QStringList{"x"};
    r.addDataset(empty);
    // Paragraphs holding only markers vanish. The empty dataset "none" produces nothing, including
    // "never". A scan inside one paragraph repeats just the bracketed piece. Outside any scan, a
    // field gives the first row's value.
    const QByteArray body = R"(Start\par \\SCAN(mt_out)\\\par - \\mt_out:fname\\: \\mt_out:fsum\\\par\\ENDSCAN\\\par)"
                            R"(\\SCAN(none)\\\par never \\none:x\\\par\\ENDSCAN\\\par )"
                            R"(inline: \\SCAN(mt_out)\\[\\mt_out:fsum\\]\\ENDSCAN\\ end\par )"
                            R"(first: \\mt_out:fname\\\par)";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:Start"),
                                 QStringLiteral("P:- Иванов: 1 000,00"),
                                 QStringLiteral("P:- Петров {Π}: 2 500,50"),
                                 QStringLiteral("P:- Back\\slash: 0,00"),
                                 QStringLiteral("P:inline: [1 000,00][2 500,50][0,00] end"),
                                 QStringLiteral("P:first: Иванов"),
                             }));
}

TEST(RtfReport, WordStyleGroupsAroundParagraphMarks)
{
    // Word wraps runs and paragraph marks in groups of their own.
    TRtfReport r;
    r.addDataset(people());
    // Each marker, a keyword split across two groups, and every \par sit in separate groups, and
    // all must still be matched.
    const QByteArray body = R"(\pard{\rtlch\fcs1 \\SCAN(mt_out)\\}{\rtlch\fcs1 \par })"
                            R"(\pard{\rtlch\fcs1 \\mt_out:}{\b \rtlch fname\\}{\rtlch\fcs1 \par })"
                            R"(\pard{\rtlch\fcs1 \\ENDSCAN\\}{\rtlch\fcs1 \par })"
                            R"(\pard{end\par})";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:Иванов"),
                                 QStringLiteral("P:Петров {Π}"),
                                 QStringLiteral("P:Back\\slash"),
                                 QStringLiteral("P:end"),
                             }));
}

TEST(RtfReport, ErrorsNameTheKeyword)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("Known"), QStringLiteral("x"));
    r.addDataset(people());
    struct Case
    {
        QByteArray body;
        QString needle;
    } cases[] = {
        {R"(\\Unknown\\\par)", QStringLiteral("Unknown")},
        {R"(\\\'cd\'e5\'e8\'e7\'e2\\\par)", QStringLiteral("Неизв")},
        {R"(\\other:f\\\par)", QStringLiteral("other:f")},
        {R"(\\mt_out:nofield\\\par)", QStringLiteral("mt_out:nofield")},
        {R"(\\SCAN(nods)\\\par\\ENDSCAN\\\par)", QStringLiteral("SCAN(nods)")},
        {R"(\\SCAN(mt_out)\\\par x\par)", QStringLiteral("SCAN(mt_out)")},
        {R"(\\ENDSCAN\\\par)", QStringLiteral("ENDSCAN")},
        {R"({\\SCAN(mt_out)\\ a}\\ENDSCAN\\\par)", QStringLiteral("SCAN(mt_out)")},
    };
    for (const Case &c : cases) {
        try {
            r.execute(kHead + c.body + "}");
            ADD_FAILURE() << "no error for " << c.body.toStdString();
        } catch (const TReportError &e) {
            EXPECT_TRUE(e.message().contains(c.needle)) << e.message().toStdString();
        }
    }
    // Input that is not RTF fails as a report error rather than as a reader error.
    EXPECT_THROW(r.execute("not rtf"), TReportError);
}

TEST(RtfReport, BackslashesThatAreNoKeywordStayText)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(fill(r, R"(path C:\\my dir\\file \\A\\\par)"),
              (QStringList{QStringLiteral("P:path C:\\my dir\\file 1")}));
}

TEST(RtfReport, EscapeText)
{
    EXPECT_EQ(TRtfReport::escapeText(QStringLiteral("a\\b{c}\tЖ\r\nя\u2028")),
              QByteArray("a\\\\b\\{c\\}\\tab \\u1046?\\par \\u1103?\\line "));
    // The second argument is the fallback count. U+F06C is 61548, above 32767, so it is written as
    // 61548 - 65536 = -3988 with no '?' when the count is 0.
    EXPECT_EQ(TRtfReport::escapeText(QStringLiteral("\uF06C"), 0), QByteArray("\\u-3988 "));
    EXPECT_EQ(TRtfReport::escapeText(QStringLiteral("Ж"), 2), QByteArray("\\u1046??"));
    // A whole number keeps no decimals and no grouping, while a fraction uses a comma.
    EXPECT_EQ(TRtfReport::formatNumber(1500000), QStringLiteral("1500000"));
    EXPECT_EQ(TRtfReport::formatNumber(7.25), QStringLiteral("7,25"));
}

TEST(RtfReport, UnicodeSkipCountOfTheTemplateIsRespected)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("A"), QStringLiteral("Щука"));
    for (const char *uc : {"\\uc0 ", "\\uc1 ", "\\uc2 "}) {
        const QByteArray out = r.execute(kHead + uc + R"(\\A\\!\par})");
        QTextDocument doc;
        readRtf(out, &doc);
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("Щука!")) << uc;
    }
}

TEST(RtfReport, TemplateFile)
{
    TRtfReport r;
    r.setVariable(QStringLiteral("A"), QStringLiteral("x"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tpl.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kHead + R"(\\A\\\par})");
    f.close();
    QTextDocument doc;
    // executeFile reads the template from the path and fills it like execute.
    readRtf(r.executeFile(path), &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
    try {
        // A missing file throws TReportError whose message names the file.
        r.executeFile(dir.filePath(QStringLiteral("missing.rtf")));
        ADD_FAILURE();
    } catch (const TReportError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.rtf")));
    }
}

TEST(RtfReport, WordStyleTableRows)
{
    // Word repeats the row definition at the end of each row, inside a group
    // with the \row mark, and wraps every run in a group.
    TRtfReport r;
    r.addDataset(people());
    // Builds one row with run groups around each cell's text and the row definition repeated
    // inside the group that ends with \row.
    auto row = [](const QByteArray &a, const QByteArray &b) {
        const QByteArray def =
            R"(\trowd \irow0\irowband0\ltrrow\ts11\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10 \cellx4677\clbrdrt\brdrs\brdrw10 \cellx9462)";
        return def + R"(\pard\plain \ltrpar\ql \intbl\yts11 {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 )" + a +
               R"(}{\rtlch\fcs1 \ltrch\fcs0 \insrsid1 \cell }\pard \ltrpar\intbl {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 )" +
               b + R"(\cell }\pard\plain \ltrpar\intbl {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 )" + def + R"(\row })" +
               "\r\n";
    };
    const QByteArray body = row("Name", "Sum") + row(R"(\\SCAN(mt_out)\\)", "") +
                            row(R"(\\mt_out:fname\\)", R"(\\mt_out:fsum\\)") + row(R"(\\ENDSCAN\\)", "") +
                            R"(\pard\plain \ltrpar\ql {\rtlch\fcs1 \ltrch\fcs0 \insrsid1 end\par })";
    EXPECT_EQ(fill(r, body), (QStringList{
                                 QStringLiteral("P:"),
                                 QStringLiteral("T:Name|Sum"),
                                 QStringLiteral("T:Иванов|1 000,00"),
                                 QStringLiteral("T:Петров {Π}|2 500,50"),
                                 QStringLiteral("T:Back\\slash|0,00"),
                                 QStringLiteral("P:end"),
                             }));
}

TEST(RtfReport, AHundredThousandRowsKeepTheTotalsRowBelowThem)
{
    // A table far longer than any page: every row is read, down to the totals
    // row, and the columns keep their widths.
    constexpr int kRows = 100000;
    TRtfReport r;
    TReportDataset ds;
    ds.name = QStringLiteral("mt_out");
    ds.fields = QStringList{"n", "period", "sum"};
    // The sums run from 1 to 100 000, and their total 5 000 050 000 is what the Total text states.
    for (int i = 1; i <= kRows; ++i)
        ds.addRow({QString::number(i), QStringLiteral("01.01.2024 - 31.01.2024"), QStringLiteral("%1,00").arg(i)});
    r.addDataset(ds);
    r.setVariable(QStringLiteral("Total"), QStringLiteral("5 000 050 000,00"));
    const QByteArray row =
        R"(\trowd\trgaph108\clbrdrt\brdrs\cellx1000\clbrdrt\brdrs\cellx4000\clbrdrt\brdrs\cellx6000)";
    const QByteArray totals =
        R"(\trowd\trgaph108\clbrdrt\brdrs\clmgf\cellx1000\clbrdrt\brdrs\clmrg\cellx4000\clbrdrt\brdrs\cellx6000)";
    const QByteArray body = row + R"(\pard\intbl N\cell Period\cell Sum\cell\row)" + row +
                            R"(\pard\intbl\\SCAN(mt_out)\\\cell\cell\cell\row)" + row +
                            R"(\pard\intbl\\mt_out:n\\\cell\\mt_out:period\\\cell\\mt_out:sum\\\cell\row)" + row +
                            R"(\pard\intbl\\ENDSCAN\\\cell\cell\cell\row)" + totals +
                            R"(\pard\intbl Total\cell\cell\\Total\\\cell\row)" + R"(\pard after\par)";
    const QByteArray out = r.execute(kHead + body + "}");
    QTextDocument doc;
    readRtf(out, &doc);
    const QStringList s = tvtest::structure(doc);
    // Entry 0 is the leading paragraph, entry 1 the header, entries 2 to kRows + 1 the data rows,
    // then the totals row and "after", giving kRows + 4 in all.
    ASSERT_EQ(s.size(), kRows + 4);
    EXPECT_EQ(s[1], QStringLiteral("T:N|Period|Sum"));
    EXPECT_EQ(s[2], QStringLiteral("T:1|01.01.2024 - 31.01.2024|1,00"));
    EXPECT_EQ(s[kRows + 1], QStringLiteral("T:100000|01.01.2024 - 31.01.2024|100000,00"));
    EXPECT_EQ(s[kRows + 2], QStringLiteral("T:{1x2}Total|5 000 050 000,00"));
    EXPECT_EQ(s[kRows + 3], QStringLiteral("P:after"));
    QTextTable *table = nullptr;
    // Finds the first table frame under the root frame; its column constraints give the widths.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    ASSERT_NE(table, nullptr);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // The edges 1000, 4000 and 6000 leave the middle column 3000 twips wide.
    EXPECT_EQ(widths[1].rawValue(), twipsToPx(3000));
}
