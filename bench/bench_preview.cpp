// The print preview of the frames' long documents, each read from RTF into the frame's
// view as a Run or an opened file puts it there: opening the preview (shown maximised,
// as the frames do) and resizing its window.
//
//   QT_QPA_PLATFORM=offscreen bench_preview [name...]   prints milliseconds per step
//   names: late, indexation, housing, rows500, rows5000 (all when none is given)

#include "FrameDocuments.h"
#include "shell/RichViewPreview.h"
#include "shell/TDocumentView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

struct TBenchDocument
{
    const char *name;
    const char *what;
    std::function<QByteArray()> rtf;
};

double Ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const TBenchDocument documents[] = {
        {"late", "late delivery, 120 stretches", [] { return tvtest::LateDeliveryRtf(120); }},
        {"indexation", "indexation over 50 years", [] { return tvtest::IndexationRtf(50); }},
        {"housing", "housing penalties, 1 000 premises", [] { return tvtest::HousingRtf(1000); }},
        {"rows500", "table of 500 rows", [] { return tvtest::TableRtf(500); }},
        {"rows5000", "table of 5 000 rows", [] { return tvtest::TableRtf(5000); }},
    };
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const TBenchDocument &d : documents) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(d.name)))
            continue;
        tv::richtext::TDocumentView view;
        QString error;
        if (!view.loadRtf(d.rtf(), &error)) {
            std::fprintf(stderr, "%s: %s\n", d.what, qPrintable(error));
            return 1;
        }
        view.resize(1000, 700);
        view.show();
        QApplication::processEvents();

        QElapsedTimer t;
        t.start();
        tv::TformRichViewPreview w;
        w.setDocument(view.document());
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.show();
        QApplication::processEvents();
        const double open = Ms(t);
        std::printf("%s, %d pages: open %.0f ms", d.what, w.pageCount(), open);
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
