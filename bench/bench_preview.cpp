// The print preview of the frames' long documents, each read from RTF into the frame's
// view as a Run or an opened file puts it there: opening the preview (shown maximised,
// as the frames do) and resizing its window to three sizes, each five times over.
//
//   QT_QPA_PLATFORM=offscreen bench_preview [name...]   prints milliseconds per step
//                                                       (a resize: the median of its five)
//   names: late, indexation, housing, rows500, rows5000 (all when none is given)

#include "FrameDocuments.h"
#include "shell/RichViewPreview.h"
#include "shell/TDocumentView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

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
        // each size several times over: the median of its rounds
        const QSize sizes[] = {QSize(900, 700), QSize(1200, 900), QSize(800, 600)};
        constexpr int kRounds = 5;
        std::vector<double> times[std::size(sizes)];
        for (int round = 0; round < kRounds; ++round)
            for (size_t i = 0; i < std::size(sizes); ++i) {
                t.restart();
                w.showNormal();
                w.resize(sizes[i]);
                QApplication::processEvents();
                w.grab(); // the shown page painted at the new size
                times[i].push_back(Ms(t));
            }
        for (size_t i = 0; i < std::size(sizes); ++i) {
            std::sort(times[i].begin(), times[i].end());
            std::printf(", resize %.0f ms", times[i][kRounds / 2]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
