/*
 * Exercises print preview and printing of QTextDocument pages. TDocumentPages splits a document
 * into printer pages and paints one page at a time. PrintDocumentPages sends a page range to a
 * QPrinter, and TformRichViewPreview shows the pages with a scroll bar, a status line and a print
 * button. Helpers build documents with hard page breaks, count the pages in a written PDF and
 * point a printer at A4 PDF output. The PreviewWindow fixture swaps the static print dialog runner
 * for a scripted one in SetUp and restores it in TearDown, so a print lands in a temporary PDF
 * without a dialog. The static counters layoutPasses, paginations and pageDraws are only read as
 * differences around the step under test.
 */
#include "shell/RichViewPreview.h"

#include "FrameDocuments.h"
#include "shell/TDocumentView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QToolButton>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tv;

namespace {

// A document of `pages` pages separated by hard page breaks.
std::unique_ptr<QTextDocument> pagedDocument(int pages)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    // Pages count from 1 and only blocks after the first get the always-before break, so pages = 3
    // gives three blocks with breaks before the second and the third.
    for (int i = 1; i <= pages; ++i) {
        if (i > 1) {
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(f);
        }
        // Each page carries its number, so every page has text to paint and the pages can be told
        // apart.
        c.insertText(QStringLiteral("Расчет неустойки, лист %1").arg(i));
    }
    return doc;
}

int pdfPages(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives -1, which no expected count equals, so a missing PDF
    // fails the comparison instead of reading as zero pages.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // The lookahead keeps /Type /Pages, the page tree node, out of the count: a three-page PDF has
    // three /Type /Page objects and one /Pages, and the pattern matches three. The expression is
    // compiled once for all calls.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character, so compressed binary streams cannot break the
    // decoding and the markers stay findable.
    return int(QString::fromLatin1(pdf).count(page));
}

void toPdf(QPrinter &printer, const QString &path)
{
    // Callers pass an empty path when they only need a printer to lay out against; the PDF format
    // and A4 size still fix the page geometry.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

TEST(PreviewPages, HardBreaksAndLongTextPaginate)
{
    // ScreenResolution keeps the printer in screen dots, so the millimetre arithmetic below is in
    // the same units as the page rectangles.
    QPrinter printer(QPrinter::ScreenResolution);
    toPdf(printer, QString());
    EXPECT_EQ(TDocumentPages(*pagedDocument(3), printer).pageCount(), 3);
    EXPECT_EQ(TDocumentPages(*pagedDocument(1), printer).pageCount(), 1);

    QTextDocument longDoc;
    QTextCursor c(&longDoc);
    // Four hundred lines with no page breaks must still be split by height alone.
    for (int i = 0; i < 400; ++i)
        c.insertText(QStringLiteral("Строка %1 длинного документа\n").arg(i));
    TDocumentPages pages(longDoc, printer);
    EXPECT_GT(pages.pageCount(), 3);
    // 20 mm margins on an A4 sheet.
    const double dpi = printer.resolution();
    // At 96 dpi, 20 mm is 20 / 25.4 * 96 ≈ 75.6 dots from paper edge to page area, and the text
    // width of 170 mm is ≈ 642.5 dots. The tolerances of 1 and 2 dots absorb rounding of the page
    // rectangle.
    EXPECT_NEAR(pages.pageRect().left() - pages.paperRect().left(), 20 / 25.4 * dpi, 1.0);
    EXPECT_NEAR(pages.pageSize().width(), (210 - 40) / 25.4 * dpi, 2.0);
    EXPECT_NEAR(pages.pageSize().height(), (297 - 40) / 25.4 * dpi, 2.0);

    // Each page paints something, and a page outside the document nothing.
    auto inkOf = [&](int page) {
        // The image covers the page area only, so paintPage must draw in page coordinates from the
        // top left of the text.
        QImage img(pages.pageSize().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        pages.paintPage(p, page);
        p.end();
        int ink = 0;
        // Every second pixel in each direction, a quarter of the image, is enough to find any line
        // of text.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                ink += img.pixel(x, y) != qRgb(255, 255, 255);
        return ink;
    };
    EXPECT_GT(inkOf(1), 0);
    EXPECT_GT(inkOf(pages.pageCount()), 0);
    // A page past the end must paint nothing rather than repeat the last page or fail.
    EXPECT_EQ(inkOf(pages.pageCount() + 1), 0);
}

TEST(PreviewPages, PrintsPageRangesToPdf)
{
    QTemporaryDir dir;
    auto doc = pagedDocument(3);
    struct Case
    {
        int from, to, pages;
    };
    // from = to = 0 asks for the whole document, and 1..99 is cut down to the three pages there
    // are. 3..1 runs backwards, prints nothing, returns false and must leave no file.
    for (const Case &c : {Case{0, 0, 3}, Case{2, 3, 2}, Case{2, 2, 1}, Case{1, 99, 3}, Case{3, 1, 0}}) {
        const QString path = dir.filePath(QStringLiteral("range_%1_%2.pdf").arg(c.from).arg(c.to));
        // A fresh printer per case, so the range and output file of one case cannot carry into the
        // next.
        QPrinter printer(QPrinter::ScreenResolution);
        toPdf(printer, path);
        const bool ok = PrintDocumentPages(*doc, printer, c.from, c.to);
        EXPECT_EQ(ok, c.pages > 0) << c.from << ".." << c.to;
        if (c.pages > 0)
            EXPECT_EQ(pdfPages(path), c.pages) << c.from << ".." << c.to;
        else
            EXPECT_FALSE(QFile::exists(path));
        // The job name is expected in every case, the refused range included.
        EXPECT_EQ(printer.docName(), "Печать документа");
    }
}

TEST(PreviewPages, CopiesAreMadeWhenThePrinterDoesNot)
{
    QTemporaryDir dir;
    auto doc = pagedDocument(2);
    QPrinter printer(QPrinter::ScreenResolution);
    toPdf(printer, dir.filePath("copies.pdf"));
    // Three collated copies of a two-page document.
    printer.setCopyCount(3);
    printer.setCollateCopies(true);
    ASSERT_TRUE(PrintDocumentPages(*doc, printer));
    // A printer that makes copies itself gets each page once; otherwise the pages are repeated in
    // the output: 3 × 2 = 6.
    EXPECT_EQ(pdfPages(dir.filePath("copies.pdf")), printer.supportsMultipleCopies() ? 2 : 6);
}

// source laid out for printer by settings made one after another on a laid out copy:
// the pages the preview has always shown, which it must go on showing.
class TPlainPages
{
public:
    // A reference layout built the plain way, against which TDocumentPages is compared pixel for
    // pixel.
    TPlainPages(const QTextDocument &source, QPrinter &printer)
    {
        // Margins go onto the printer first, so the page rectangle read next is the area inside
        // them.
        TDocumentPages::applyMargins(printer);
        FPage = printer.pageRect(QPrinter::DevicePixel).size();
        // Only the clone is laid out; the source document stays as the view holds it.
        FDoc.reset(source.clone());
        // With the printer as paint device, text is measured at the printer's resolution, as it is
        // for the pages under test.
        FDoc->documentLayout()->setPaintDevice(&printer);
        // A zero document margin leaves the printer margins as the only frame.
        FDoc->setDocumentMargin(0);
        FDoc->setPageSize(FPage);
    }
    int pageCount() const { return FDoc->pageCount(); }
    void paintPage(QPainter &painter, int page) const
    {
        // The clone is one tall layout cut into bands of page height. With a page 1000 dots high,
        // page 2 is the band y = 1000..2000, moved up by 1000 to land at the top.
        const QRectF view(0, (page - 1) * FPage.height(), FPage.width(), FPage.height());
        painter.translate(0, -view.top());
        // The clip keeps the next page's first lines out of the bottom of this one.
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        // Black text keeps the output free of whatever palette the system would give.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        FDoc->documentLayout()->draw(&painter, ctx);
    }

private:
    QSizeF FPage;
    std::unique_ptr<QTextDocument> FDoc;
};

// A page drawn into an image at most about 800 pixels wide.
template <class Pages>
QImage PageImage(const Pages &pages, QSizeF pageSize, int page)
{
    // The scale never goes above 1: a page 1600 dots wide is drawn at 0.5 into an 800-wide image,
    // and one 600 wide is drawn at 1. Both sides of a comparison pass the same pageSize, so their
    // images are the same size.
    const qreal scale = std::min<qreal>(1, 800 / pageSize.width());
    QImage img((pageSize * scale).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    pages.paintPage(p, page);
    return img;
}

TEST(PreviewPages, FrameDocumentsKeepTheirPagesAndAreLaidOutOnce)
{
    struct Case
    {
        const char *what;
        // Each case builds its RTF on demand.
        std::function<QByteArray()> rtf;
        int previewPages, highResolutionPages;
    };
    const Case cases[] = {
        {"late delivery of three stretches", [] { return tvtest::LateDeliveryRtf(3); }, 1, 1},
        {"late delivery of forty stretches", [] { return tvtest::LateDeliveryRtf(40); }, 5, 5},
        {"indexation over three years", [] { return tvtest::IndexationRtf(3); }, 2, 2},
        {"housing penalties of three premises", [] { return tvtest::HousingRtf(3); }, 3, 3},
        {"housing penalties, fast mode", [] { return tvtest::FastHousingRtf(); }, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // the frame's view, shown, holds the document the preview gets
        tv::richtext::TDocumentView view;
        QString error;
        ASSERT_TRUE(view.loadRtf(c.rtf(), &error)) << error.toStdString();
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
        // the preview's own printer, and one of a resolution of its own
        TformRichViewPreview window;
        QPrinter highResolution(QPrinter::HighResolution);
        toPdf(highResolution, QString());
        // The same document is paginated for the preview window's printer and for a
        // high-resolution PDF printer; each must give its expected page count.
        for (const auto &[printer, expected] :
             {std::pair{&window.printer(), c.previewPages}, std::pair{&highResolution, c.highResolutionPages}}) {
            SCOPED_TRACE(printer->resolution());
            const int passes = TDocumentPages::layoutPasses();
            TDocumentPages pages(*view.document(), *printer);
            // Building TDocumentPages lays the document out in exactly one pass.
            EXPECT_EQ(TDocumentPages::layoutPasses() - passes, 1);
            EXPECT_EQ(pages.pageCount(), expected);
            const TPlainPages plain(*view.document(), *printer);
            // The plain layout must agree on the count before the pages are compared.
            ASSERT_EQ(plain.pageCount(), pages.pageCount());
            for (int page = 1; page <= pages.pageCount(); ++page) {
                const QImage shown = PageImage(pages, pages.pageSize(), page);
                QImage blank(shown.size(), shown.format());
                blank.fill(Qt::white);
                // A blank page would match a blank reference, so each page must also hold ink.
                EXPECT_TRUE(shown != blank) << "page " << page;
                // Whole-image equality: each paged output is pixel-identical to the plain layout's
                // page.
                EXPECT_TRUE(shown == PageImage(plain, pages.pageSize(), page)) << "page " << page;
            }
        }
    }
}

// A table as wide as the text (the indexation's) draws its right border a pixel or
// two beyond the text's width: the page keeps it, on the screen and on paper.
TEST(PreviewPages, ATableAsWideAsTheTextKeepsItsRightBorder)
{
    tv::richtext::TDocumentView view;
    QString error;
    ASSERT_TRUE(view.loadRtf(tvtest::IndexationRtf(1), &error)) << error.toStdString();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const TDocumentPages pages(*view.document(), printer);
    const QRectF paper = pages.paperRect();
    QImage sheet(paper.size().toSize(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        // The page is placed at its own offset on the whole sheet, so anything running past the
        // text's right edge lands on the right margin instead of outside the image.
        p.translate(pages.pageRect().topLeft() - paper.topLeft());
        pages.paintPage(p, 1);
    }
    // the ink just right of the text's width: the tables' right borders
    const int right = qRound(pages.pageRect().left() - paper.left() + pages.pageSize().width());
    int ink = 0;
    // A four-dot strip starting at that edge, bounded by the sheet width.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = right; x < right + 4 && x < sheet.width(); ++x)
            ink += qGray(sheet.pixel(x, y)) < 128 ? 1 : 0;
    // A few dark dots could come from anything; more than 40 needs lines running down many rows.
    EXPECT_GT(ink, 40);
}

// What the scripted dialog saw on its last call, and how it answers.
struct DialogScript
{
    int calls = 0;
    int pageCountSeen = 0;
    QString jobName;
    // from and to only count when the range is PageRange; accept = false stands for Cancel.
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0, to = 0;
    bool accept = true;
    QString pdf;
};

class PreviewWindow : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DialogScript script;
    // The runner in place before the test, put back in TearDown.
    TformRichViewPreview::PrintDialogRunner saved;

    void SetUp() override
    {
        saved = TformRichViewPreview::printDialogRunner();
        // The lambda captures this, so it must not outlive the fixture; TearDown restores the
        // saved runner.
        TformRichViewPreview::printDialogRunner() = [this](QPrinter &printer, int n, QWidget *) {
            ++script.calls;
            script.pageCountSeen = n;
            script.jobName = printer.docName();
            // The printer must arrive with its range preset to 1..n, where n is the page count
            // passed in.
            EXPECT_EQ(printer.fromPage(), 1);
            EXPECT_EQ(printer.toPage(), n);
            // Refusing before toPdf leaves no output file, which the cancel test checks.
            if (!script.accept)
                return false;
            // Output goes to the temporary PDF, whatever printer the code under test set up.
            toPdf(printer, script.pdf);
            printer.setPrintRange(script.range);
            if (script.range == QPrinter::PageRange)
                printer.setFromTo(script.from, script.to);
            return true;
        };
        script.pdf = dir.filePath("out.pdf");
    }
    void TearDown() override { TformRichViewPreview::printDialogRunner() = saved; }
};

TEST_F(PreviewWindow, StatusFollowsScrollBarAndResizeKeepsThePage)
{
    auto doc = pagedDocument(3);
    TformRichViewPreview w;
    w.setDocument(doc.get());
    EXPECT_EQ(w.windowTitle(), "Предварительный просмотр");
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.statusText(), "Страница 1 из 3");
    // The scroll bar's value is the page number itself, from 1 to the page count.
    EXPECT_EQ(w.ScrollBar1->minimum(), 1);
    EXPECT_EQ(w.ScrollBar1->maximum(), 3);
    w.ScrollBar1->setValue(w.ScrollBar1->maximum());
    EXPECT_EQ(w.statusText(), "Страница 3 из 3");
    EXPECT_EQ(w.currentPage(), 3);

    w.show();
    // A resize after show must neither repaginate nor move off page 3.
    w.resize(w.width() + 50, w.height() + 40);
    QApplication::processEvents();
    // The pages stay as they were laid out: only the shown one is scaled anew.
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_EQ(w.statusText(), "Страница 3 из 3");
    // The shown page paints without trouble at any size.
    w.ScrollBar1->setValue(2);
    // grab paints the window at its new size, page 2 included.
    QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

namespace {

// The page view as it draws a page straight from the layout: grey around, the sheet
// scaled to fit with a margin of 10 pixels, the page area inside it.
QImage DrawnFromTheLayout(const TDocumentPages &pages, int page, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&img);
    const QRectF paper = pages.paperRect();
    // The sheet is fitted into the image less 10 pixels on each side. A 595 × 842 sheet in 900 ×
    // 700 gives min(880 / 595, 680 / 842) ≈ min(1.479, 0.808) = 0.808.
    const qreal scale = std::min((size.width() - 20) / paper.width(), (size.height() - 20) / paper.height());
    const QSizeF shown = paper.size() * scale;
    // The sheet is centred in both directions.
    const QPointF origin((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2);
    // The shadow is offset by 3 pixels and drawn first, so the white sheet covers all of it but
    // the right and bottom edges.
    p.fillRect(QRectF(origin + QPointF(3, 3), shown), QColor(0x40, 0x40, 0x40));
    p.fillRect(QRectF(origin, shown), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(origin);
    p.scale(scale, scale);
    // Painting starts at the page area, which sits inside the paper by the margins.
    p.translate(pages.pageRect().topLeft() - paper.topLeft());
    pages.paintPage(p, page);
    return img;
}

// The rows of an image that hold ink (a pixel darker than mid-grey) inside the sheet.
std::vector<bool> InkRows(const QImage &img)
{
    std::vector<bool> rows(size_t(img.height()), false);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                rows[size_t(y)] = true;
                // One dark pixel settles the row.
                break;
            }
    return rows;
}

} // namespace

// A page of many table cells is drawn from the layout once; a resize or a repaint
// plays back what was drawn, at the new scale, and shows the same lines of text.
TEST_F(PreviewWindow, TheShownPageIsDrawnOnceAndReplayedOnEveryResize)
{
    tv::richtext::TDocumentView view;
    QString error;
    ASSERT_TRUE(view.loadRtf(tvtest::IndexationRtf(12), &error)) << error.toStdString();
    // pageDraws is static, so only the difference from here is checked.
    const int before = TDocumentPages::pageDraws();
    TformRichViewPreview w;
    w.setDocument(view.document());
    w.show();
    // The last size repeats the first, so going back to an earlier size must also be served
    // without drawing again.
    for (const QSize size : {QSize(900, 700), QSize(1200, 900), QSize(800, 600), QSize(900, 700)}) {
        w.resize(size);
        QApplication::processEvents();
        EXPECT_FALSE(w.grab().toImage().isNull());
    }
    // Four sizes, one draw from the layout.
    EXPECT_EQ(TDocumentPages::pageDraws() - before, 1);

    // the page played back shows the lines the layout draws, where it draws them
    QWidget *pageView = w.findChild<QWidget *>(QStringLiteral("RVPrintPreview1"));
    ASSERT_NE(pageView, nullptr);
    const QImage shown = pageView->grab().toImage();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A fresh pagination for the same A4 screen-resolution printer gives the page the view should
    // show.
    const TDocumentPages pages(*view.document(), printer);
    const QImage direct = DrawnFromTheLayout(pages, 1, shown.size());
    const std::vector<bool> shownRows = InkRows(shown), directRows = InkRows(direct);
    ASSERT_EQ(shownRows.size(), directRows.size());
    // More than a quarter of the rows must hold ink, so the equality below cannot pass on two
    // empty pages.
    EXPECT_GT(std::count(shownRows.begin(), shownRows.end(), true), shown.height() / 4);
    // Row by row, the shown page has ink exactly where the layout draws ink: scaling the
    // played-back page keeps the lines in place.
    EXPECT_EQ(shownRows, directRows);

    // another page is drawn once more, and only once
    const int drawn = TDocumentPages::pageDraws();
    w.ScrollBar1->setValue(2);
    QApplication::processEvents();
    w.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_FALSE(w.grab().toImage().isNull());
    // Scrolling to page 2 and resizing costs exactly one more draw.
    EXPECT_EQ(TDocumentPages::pageDraws() - drawn, 1);
}

TEST_F(PreviewWindow, ALongDocumentIsPaginatedOnceForOpeningAndResizing)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // Three thousand lines, well over twenty pages.
    for (int i = 0; i < 3000; ++i)
        c.insertText(QStringLiteral("Строка %1 длинного расчета\n").arg(i));
    const int before = TDocumentPages::paginations();
    const int passes = TDocumentPages::layoutPasses();
    TformRichViewPreview w;
    // As ShowPreview opens it: the document, then the window shown maximised.
    w.setDocument(&doc);
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(TDocumentPages::paginations() - before, 1);
    EXPECT_EQ(TDocumentPages::layoutPasses() - passes, 1);
    const int pages = w.pageCount();
    ASSERT_GT(pages, 20);
    w.ScrollBar1->setValue(17);

    // showNormal leaves the maximised state, so the resize takes effect.
    for (const QSize size : {QSize(640, 480), QSize(1500, 1100), QSize(300, 200)}) {
        w.showNormal();
        w.resize(size);
        QApplication::processEvents();
        EXPECT_FALSE(w.grab().toImage().isNull());
    }
    // UpdatePreview with an unchanged document reuses the pages and keeps the shown page.
    w.UpdatePreview();
    EXPECT_EQ(TDocumentPages::paginations() - before, 1);
    EXPECT_EQ(TDocumentPages::layoutPasses() - passes, 1);
    EXPECT_EQ(w.pageCount(), pages);
    EXPECT_EQ(w.currentPage(), 17);
    EXPECT_EQ(w.statusText(), QStringLiteral("Страница 17 из %1").arg(pages));

    // A printer that lays out differently gets its own pages, once.
    w.tbPrint->click();
    ASSERT_EQ(script.calls, 1);
    const int afterPrint = TDocumentPages::paginations() - before;
    EXPECT_LE(afterPrint, 2);
    // A second print with the same printer settings reuses what the first one paginated.
    w.tbPrint->click();
    EXPECT_EQ(TDocumentPages::paginations() - before, afterPrint);
    EXPECT_EQ(TDocumentPages::layoutPasses() - passes, afterPrint);
    // The PDF holds as many pages as the window shows.
    EXPECT_EQ(pdfPages(script.pdf), w.pageCount());

    // A changed text is laid out again.
    c.insertText(QStringLiteral("Дописано"));
    w.UpdatePreview();
    EXPECT_EQ(TDocumentPages::paginations() - before, afterPrint + 1);
    EXPECT_EQ(TDocumentPages::layoutPasses() - passes, afterPrint + 1);
}

TEST_F(PreviewWindow, PrintNowAllPages)
{
    auto doc = pagedDocument(3);
    // With the second argument true, the document is printed at once through the dialog runner.
    ShowPreview(doc.get(), true);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.pageCountSeen, 3);
    EXPECT_EQ(script.jobName, "Печать документа");
    EXPECT_EQ(pdfPages(script.pdf), 3);
}

TEST_F(PreviewWindow, PrintNowPageRange)
{
    auto doc = pagedDocument(3);
    // Pages 2 to 3 of three are printed: two pages.
    script.range = QPrinter::PageRange;
    script.from = 2;
    script.to = 3;
    ShowPreview(doc.get(), true);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(pdfPages(script.pdf), 2);
}

TEST_F(PreviewWindow, CancelledDialogPrintsNothing)
{
    auto doc = pagedDocument(2);
    // The dialog is cancelled: it is asked once and nothing is written.
    script.accept = false;
    ShowPreview(doc.get(), true);
    EXPECT_EQ(script.calls, 1);
    EXPECT_FALSE(QFile::exists(script.pdf));
}

TEST_F(PreviewWindow, SelectionPrintsNothing)
{
    auto doc = pagedDocument(2);
    // A selection range prints nothing.
    script.range = QPrinter::Selection;
    ShowPreview(doc.get(), true);
    EXPECT_EQ(script.calls, 1);
    EXPECT_FALSE(QFile::exists(script.pdf));
}

TEST_F(PreviewWindow, EmptyDocumentDoesNotEvenAsk)
{
    QTextDocument empty;
    // For an empty document the runner never runs, whether printing is asked for on opening or
    // from the button.
    ShowPreview(&empty, true);
    EXPECT_EQ(script.calls, 0);
    EXPECT_FALSE(QFile::exists(script.pdf));

    TformRichViewPreview w;
    w.setDocument(&empty);
    w.tbPrint->click();
    EXPECT_EQ(script.calls, 0);
}

TEST_F(PreviewWindow, PrintButtonInOpenWindow)
{
    auto doc = pagedDocument(3);
    // Printing page 1 alone leaves the shown page at 1.
    script.range = QPrinter::PageRange;
    script.from = 1;
    script.to = 1;
    TformRichViewPreview w;
    w.setDocument(doc.get());
    w.show();
    w.tbPrint->click();
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(pdfPages(script.pdf), 1);
    EXPECT_EQ(w.currentPage(), 1);
}

} // namespace
