#pragma once

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

class QScrollBar;
class QStatusBar;
class QTextDocument;
class QToolBar;
class QToolButton;

namespace tv {

// A document laid out on the pages of one printer: page count, painting of
// one page and printing of a page range. Margins are 20 mm on every side.
class TDocumentPages
{
public:
    // Lays out a copy of source for printer (whose page margins it sets).
    TDocumentPages(const QTextDocument &source, QPrinter &printer);
    ~TDocumentPages();

    int pageCount() const { return FPages; }
    // Page area (inside the margins) and whole sheet, in printer device pixels.
    QSizeF pageSize() const { return FPageSize; }
    QRectF paperRect() const { return FPaper; }
    QRectF pageRect() const { return FPageRect; }

    // Paints page (1-based) with its top-left corner at the painter's origin.
    void paintPage(QPainter &painter, int page) const;

    // Prints pages from..to (1-based, inclusive, clamped to the document) on
    // the printer, with its copy count and collation. False when nothing
    // could be printed.
    bool print(int from, int to);

    static void applyMargins(QPrinter &printer);

    // Whether these pages are source laid out for printer as it is set now (its margins
    // applied): unchanged text on the same sheet, margins, resolution and output.
    bool isLayoutOf(const QTextDocument &source, QPrinter &printer) const;

    // How many documents were laid out on pages since the program started, and how
    // many times their layouts began (a setting that changes the pages lays the whole
    // document out again).
    static int paginations();
    static int layoutPasses();
    // How many times a page was drawn from the layout since the program started.
    static int pageDraws();

private:
    struct TLayoutKey
    {
        const QTextDocument *doc = nullptr;
        int revision = -1;
        QPageLayout layout;
        int resolution = 0;
        QPrinter::OutputFormat format = QPrinter::NativeFormat;
        QString printerName;
        bool operator==(const TLayoutKey &) const = default;
    };
    static TLayoutKey keyOf(const QTextDocument &source, QPrinter &printer);

    TLayoutKey FKey;
    QPrinter &FPrinter;
    std::unique_ptr<QTextDocument> FDoc;
    int FPages = 0;
    QSizeF FPageSize;
    QRectF FPaper;
    QRectF FPageRect;
};

// Job name of every print.
extern const char *const kPrintJobName; // "Печать документа"

// Prints pages from..to (0, 0 = all) of doc on printer under the job name.
bool PrintDocumentPages(const QTextDocument &doc, QPrinter &printer, int from = 0, int to = 0);

class TPreviewPageView;

// Page-by-page preview of a document, with printing.
class TformRichViewPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TformRichViewPreview(QWidget *parent = nullptr);
    ~TformRichViewPreview() override;

    // The print dialog; replaced by tests. It gets the printer with the page
    // range 1..N preset and answers whether to print.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
    static PrintDialogRunner &printDialogRunner();

    void setDocument(QTextDocument *doc);
    // Lays the document out on the printer's pages and shows page 1, unless the pages
    // shown are already those of this document and printer: then nothing changes.
    // A resize never paginates again; the shown page is only scaled to the window.
    void UpdatePreview();
    // The print button: dialog, then the chosen pages.
    void printDocument();

    int pageCount() const;
    int currentPage() const;
    QString statusText() const;
    QPrinter &printer() { return FPrinter; }

    QTextDocument *rv = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // "Выход"
    QToolButton *tbPrint = nullptr;     // "Печать"
    TPreviewPageView *RVPrintPreview1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

private:
    void showPage(int page);

    QPrinter FPrinter;
    std::unique_ptr<TDocumentPages> FPages;
    QString FStatus;
};

// Shows the preview of doc, or with printNow goes straight to printing it.
void ShowPreview(QTextDocument *doc, bool printNow, QWidget *parent = nullptr);
} // namespace tv
