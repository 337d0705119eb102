// The print preview of a calculation document with a table of 500 and 5 000 rows:
// opening it (shown maximised, as the frames do) and resizing the window.
//
//   QT_QPA_PLATFORM=offscreen bench_preview [rows...]   prints milliseconds per step

#include "shell/RichViewPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QTextDocument> TableDocument(int rows)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("Times New Roman")});
    normal.setFontPointSize(12);
    c.insertText(QStringLiteral("РАСЧЕТ НЕУСТОЙКИ по договору участия в долевом строительстве"), normal);
    c.insertBlock();
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(2);
    tf.setHeaderRowCount(1);
    QTextTable *table = c.insertTable(rows + 1, 6, tf);
    const char16_t *heads[] = {u"Период", u"Дней", u"Ставка", u"Сумма", u"Формула", u"Неустойка"};
    for (int col = 0; col < 6; ++col)
        table->cellAt(0, col).firstCursorPosition().insertText(QString::fromUtf16(heads[col]), normal);
    for (int r = 1; r <= rows; ++r) {
        const QString cells[] = {QStringLiteral("01.%1.2023 – 28.%1.2023").arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
                                 QString::number(28),
                                 QStringLiteral("7,5 %"),
                                 QStringLiteral("4 500 000,00"),
                                 QStringLiteral("4 500 000,00 × 28 × 2 × 1/300 × 7,5 %"),
                                 QStringLiteral("%1,00").arg(r * 37)};
        for (int col = 0; col < 6; ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(cells[col], normal);
    }
    return doc;
}

double Ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {500, 5000};
    for (const int rows : sizes) {
        const auto doc = TableDocument(rows);
        QElapsedTimer t;
        t.start();
        tv::TformRichViewPreview w;
        w.setDocument(doc.get());
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.show();
        QApplication::processEvents();
        const double open = Ms(t);
        std::printf("%5d rows, %d pages: open %.0f ms", rows, w.pageCount(), open);
        for (const QSize size : {QSize(900, 700), QSize(1200, 900), QSize(800, 600)}) {
            t.restart();
            w.showNormal();
            w.resize(size);
            QApplication::processEvents();
            w.grab(); // the shown page painted at the new size
            std::printf(", resize %.0f ms", Ms(t));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
