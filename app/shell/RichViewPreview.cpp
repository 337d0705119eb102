/*
 * Lays documents out on printer pages and previews or prints them. TDocumentPages clones the
 * source document, lays the copy out once for one printer, and remembers a key: document,
 * revision, page layout, resolution, output format and printer name. TformRichViewPreview keeps
 * one TDocumentPages for its own printer and rebuilds it only when that key no longer matches.
 * TPreviewPageView shows one page scaled to fit, recording it into a QPicture once per page and
 * replaying the recording on later repaints. The scroll bar's value is the page shown, and the
 * mouse wheel moves it.
 */
#include "shell/RichViewPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tv {

const char *const kPrintJobName = "Печать документа";

// ---------------------------------------------------------------------------

namespace {
// Program-wide counters; they are only ever incremented, never reset.
int GPaginations = 0;
int GLayoutPasses = 0;
int GPageDraws = 0;

// Counts the passes of doc's layout from its creation on: each ends with one update.
void CountLayoutPasses(QTextDocument &doc)
{
    // Hooks the counter to each layout the document gets, as documentLayoutChanged reports it; doc
    // is the context of both connections, so they end with the copy.
    QObject::connect(&doc, &QTextDocument::documentLayoutChanged, &doc, [&doc] {
        QObject::connect(doc.documentLayout(), &QAbstractTextDocumentLayout::update, &doc, [] { ++GLayoutPasses; });
    });
}
} // namespace

TDocumentPages::TDocumentPages(const QTextDocument &source, QPrinter &printer) : FPrinter(printer)
{
    // Margins come before keyOf, so the stored key holds the same margins that isLayoutOf applies
    // before it compares.
    ++GPaginations;
    applyMargins(printer);
    FKey = keyOf(source, printer);
    FPaper = printer.paperRect(QPrinter::DevicePixel);
    FPageRect = printer.pageRect(QPrinter::DevicePixel);
    FPageSize = FPageRect.size();
    // A copy, so that the view's own layout is left alone. Every setting that changes
    // the pages lays a laid out document out anew: the copy gets them all first, the
    // printer too, and is laid out once.
    FDoc.reset(source.clone());
    CountLayoutPasses(*FDoc);
    FDoc->setLayoutEnabled(false);
    // The printer's page margins already frame the page rect, so the copy adds no margin of its
    // own.
    FDoc->setDocumentMargin(0);
    FDoc->setPageSize(FPageSize);
    // Text is measured for the printer, not for the screen.
    FDoc->documentLayout()->setPaintDevice(&printer);
    FDoc->setLayoutEnabled(true);
    // Reading the page count makes the single layout pass run.
    FPages = FDoc->pageCount();
}

TDocumentPages::~TDocumentPages() = default;

void TDocumentPages::applyMargins(QPrinter &printer)
{
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

int TDocumentPages::paginations()
{
    return GPaginations;
}

int TDocumentPages::layoutPasses()
{
    return GLayoutPasses;
}

int TDocumentPages::pageDraws()
{
    return GPageDraws;
}

TDocumentPages::TLayoutKey TDocumentPages::keyOf(const QTextDocument &source, QPrinter &printer)
{
    return {&source,
            source.revision(),
            printer.pageLayout(),
            printer.resolution(),
            printer.outputFormat(),
            printer.printerName()};
}

bool TDocumentPages::isLayoutOf(const QTextDocument &source, QPrinter &printer) const
{
    // Margins changed elsewhere are set back to 20 mm before comparing, so a margin change alone
    // never causes a new layout.
    applyMargins(printer);
    return FKey == keyOf(source, printer);
}

void TDocumentPages::paintPage(QPainter &painter, int page) const
{
    // Pages out of range draw nothing and are not counted.
    if (page < 1 || page > FPages)
        return;
    ++GPageDraws;
    // The layout stacks pages vertically: with pages 3000 px high, page 3 starts at 6000, and the
    // translate brings that point to the origin.
    const QRectF view(0, (page - 1) * FPageSize.height(), FPageSize.width(), FPageSize.height());
    painter.save();
    painter.translate(0, -view.top());
    // the page's own lines only, but across the whole sheet: a table as wide as the
    // text keeps its right border, which lies a pixel or two beyond it
    painter.setClipRect(view.adjusted(FPaper.left() - FPageRect.left(), 0, FPaper.right() - FPageRect.right(), 0),
                        Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    // Text is drawn black, whatever palette the widget has.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    FDoc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool TDocumentPages::print(int from, int to)
{
    if (FPages < 1)
        return false;
    // Clamping: 0,0 prints 1..FPages, and with 4 pages, 2,9 prints 2..4; 5,3 prints nothing and
    // returns false.
    from = std::max(1, from);
    to = to <= 0 ? FPages : std::min(FPages, to);
    if (from > to)
        return false;
    QPainter p;
    if (!p.begin(&FPrinter))
        return false;
    // Printers that make copies themselves get one pass.
    const int copies = FPrinter.supportsMultipleCopies() ? 1 : std::max(1, FPrinter.copyCount());
    bool first = true;
    // newPage goes between pages only, never before the first.
    auto emitPage = [&](int page) {
        if (!first)
            FPrinter.newPage();
        first = false;
        paintPage(p, page);
    };
    // Collated, three pages and two copies give 1,2,3,1,2,3; uncollated they give 1,1,2,2,3,3.
    if (FPrinter.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            for (int page = from; page <= to; ++page)
                emitPage(page);
    } else {
        for (int page = from; page <= to; ++page)
            for (int c = 0; c < copies; ++c)
                emitPage(page);
    }
    return p.end();
}

bool PrintDocumentPages(const QTextDocument &doc, QPrinter &printer, int from, int to)
{
    // One layout per call; the pages are dropped on return.
    printer.setDocName(QString::fromUtf8(kPrintJobName));
    TDocumentPages pages(doc, printer);
    return pages.print(from, to);
}

// ---------------------------------------------------------------------------

// Shows one page, zoomed so that the whole sheet fits. The page is drawn from the
// document's layout once, into a recording of what lies on it; a resize or a repaint
// plays that recording back at the new scale instead of walking the layout (a page
// of table cells, each with its formats and borders) again.
class TPreviewPageView : public QWidget
{
public:
    explicit TPreviewPageView(QWidget *parent) : QWidget(parent)
    {
        setObjectName("RVPrintPreview1");
        setAutoFillBackground(false);
    }

    std::function<void(int steps)> onWheel;

    void setPages(const TDocumentPages *pages, int page)
    {
        // The recording is kept when the page and the document pages are the same, so repeating
        // the call, or a resize, only replays it.
        if (pages != FPages || page != FPage)
            FRecorded = false;
        FPages = pages;
        FPage = page;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!FPages)
            return;
        const QRectF paper = FPages->paperRect();
        if (paper.isEmpty())
            return;
        const qreal gap = 10;
        // Fits the sheet in both directions inside a 10 px gap: for a 820×600 widget and a
        // 2480×3508 sheet, the scale is min(800/2480, 580/3508) ≈ 0.165.
        const qreal scale = std::min((width() - 2 * gap) / paper.width(), (height() - 2 * gap) / paper.height());
        if (scale <= 0)
            return;
        const QSizeF shown = paper.size() * scale;
        const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        // The dark rectangle 3 px down and right, under the white sheet, is its shadow.
        p.fillRect(QRectF(origin + QPointF(3, 3), shown), QColor(0x40, 0x40, 0x40));
        p.fillRect(QRectF(origin, shown), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(origin);
        p.scale(scale, scale);
        // paintPage puts the page area at the origin, so this shift places it at its margin offset
        // inside the sheet.
        p.translate(FPages->pageRect().topLeft() - paper.topLeft());
        if (!FRecorded) {
            FPicture = QPicture();
            // The recording is made in unscaled page coordinates; the scale of the painter p
            // applies at playback, so one recording serves any window size.
            QPainter recorder(&FPicture);
            FPages->paintPage(recorder, FPage);
            recorder.end();
            FRecorded = true;
        }
        p.drawPicture(QPointF(0, 0), FPicture);
    }

    void wheelEvent(QWheelEvent *e) override
    {
        // Deltas pile up until a whole 120 notch: two half-notches of 60 make one step. The
        // remainder is kept, and a wheel turned up gives -1, the previous page.
        FWheel += e->angleDelta().y();
        const int steps = FWheel / 120;
        if (steps != 0 && onWheel) {
            FWheel -= steps * 120;
            onWheel(-steps);
        }
        e->accept();
    }

private:
    const TDocumentPages *FPages = nullptr;
    int FPage = 1;
    int FWheel = 0;
    QPicture FPicture;      // the shown page, as its drawing left it
    bool FRecorded = false; // FPicture holds FPage of FPages
};

// ---------------------------------------------------------------------------

namespace {

QIcon toolIcon(const QString &name, QStyle::StandardPixmap fallback, const QWidget *w)
{
    // The first of .svg, .png and .ico found in the resources wins; the style's standard icon is
    // used otherwise.
    for (const char *ext : {".svg", ".png", ".ico"}) {
        const QString path = QStringLiteral(":/icons/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return QIcon(path);
    }
    return w->style()->standardIcon(fallback);
}

bool runSystemPrintDialog(QPrinter &printer, int pageCount, QWidget *parent)
{
    QPrintDialog dlg(&printer, parent);
    // The minimum is 1 even for an empty document, so the range stays valid.
    dlg.setMinMax(1, std::max(1, pageCount));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

TformRichViewPreview::PrintDialogRunner &TformRichViewPreview::printDialogRunner()
{
    // Returned by reference, so assigning to it changes the dialog of every later printDocument.
    static PrintDialogRunner runner = runSystemPrintDialog;
    return runner;
}

TformRichViewPreview::TformRichViewPreview(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      FPrinter(QPrinter::ScreenResolution)
{
    setObjectName("formRichViewPreview");
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    FPrinter.setPageSize(QPageSize(QPageSize::A4));
    // The margins are set before the first layout, so the first key already holds them.
    TDocumentPages::applyMargins(FPrinter);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName("ToolButton1");
    ToolButton1->setText(QStringLiteral("Выход"));
    ToolButton1->setIcon(toolIcon("CloseComparison", QStyle::SP_DialogCloseButton, this));
    tbPrint = new QToolButton(ToolBar1);
    tbPrint->setObjectName("tbPrint");
    tbPrint->setText(QStringLiteral("Печать"));
    tbPrint->setIcon(toolIcon("print-solid", QStyle::SP_FileDialogDetailedView, this));
    for (QToolButton *b : {ToolButton1, tbPrint}) {
        b->setFixedHeight(44);
        b->setMinimumWidth(44); // wider when the caption needs it
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(b);
    }
    lay->addWidget(ToolBar1);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    RVPrintPreview1 = new TPreviewPageView(this);
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName("ScrollBar1");
    // 1..1 until a document arrives; the value is always the page number.
    ScrollBar1->setRange(1, 1);
    ScrollBar1->setPageStep(1);
    middle->addWidget(RVPrintPreview1, 1);
    middle->addWidget(ScrollBar1);
    lay->addLayout(middle, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    lay->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &QDialog::reject);
    connect(tbPrint, &QToolButton::clicked, this, [this] { printDocument(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) {
        if (v > 0)
            showPage(v);
    });
    // setValue clamps to the range, and its valueChanged shows the page.
    RVPrintPreview1->onWheel = [this](int steps) { ScrollBar1->setValue(ScrollBar1->value() + steps); };
    resize(900, 700);
}

TformRichViewPreview::~TformRichViewPreview()
{
    // The view is detached before FPages, a member, is destroyed ahead of the child widgets, so it
    // never holds freed pages.
    RVPrintPreview1->setPages(nullptr, 1);
}

void TformRichViewPreview::setDocument(QTextDocument *doc)
{
    // Detach, then drop the old pages, so UpdatePreview always lays the new document out.
    RVPrintPreview1->setPages(nullptr, 1);
    FPages.reset();
    rv = doc;
    UpdatePreview();
}

void TformRichViewPreview::UpdatePreview()
{
    if (!rv)
        return;
    // An unchanged layout keeps the shown page too.
    if (FPages && FPages->isLayoutOf(*rv, FPrinter))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RVPrintPreview1->setPages(nullptr, 1);
    FPages = std::make_unique<TDocumentPages>(*rv, FPrinter);
    // The blocker keeps setRange and setValue from calling showPage; page 1 is shown once,
    // explicitly.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setRange(1, std::max(1, FPages->pageCount()));
    ScrollBar1->setValue(1);
    showPage(1);
    QApplication::restoreOverrideCursor();
}

void TformRichViewPreview::showPage(int page)
{
    if (!FPages)
        return;
    RVPrintPreview1->setPages(FPages.get(), page);
    FStatus = QStringLiteral("Страница %1 из %2").arg(page).arg(FPages->pageCount());
    StatusBar1->showMessage(FStatus);
}

int TformRichViewPreview::pageCount() const
{
    return FPages ? FPages->pageCount() : 0;
}

int TformRichViewPreview::currentPage() const
{
    return ScrollBar1->value();
}

QString TformRichViewPreview::statusText() const
{
    return FStatus;
}

void TformRichViewPreview::printDocument()
{
    if (!rv || rv->isEmpty())
        return;
    // Makes sure pages exist, so n is the real page count handed to the dialog.
    if (!FPages)
        UpdatePreview();
    const int n = pageCount();
    FPrinter.setDocName(QString::fromUtf8(kPrintJobName));
    FPrinter.setPrintRange(QPrinter::AllPages);
    FPrinter.setFromTo(1, n);
    // With printNow the preview is never shown, so the dialog goes to the preview's parent
    // instead.
    QWidget *dialogParent = isVisible() ? this : parentWidget();
    if (!printDialogRunner()(FPrinter, n, dialogParent))
        return;
    UpdatePreview(); // again only when the chosen printer paginates differently
    switch (FPrinter.printRange()) {
    // Every page range is clamped by print.
    case QPrinter::AllPages: FPages->print(1, FPages->pageCount()); break;
    case QPrinter::PageRange: FPages->print(FPrinter.fromPage(), FPrinter.toPage()); break;
    case QPrinter::Selection:
    case QPrinter::CurrentPage: break; // not offered by the dialog
    }
}

void ShowPreview(QTextDocument *doc, bool printNow, QWidget *parent)
{
    if (!doc)
        return;
    // The dialog lives on the stack; exec blocks until it closes.
    TformRichViewPreview w(parent);
    w.setDocument(doc);
    if (printNow) {
        w.printDocument();
        return;
    }
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.exec();
}
} // namespace tv
