// A late-delivery calculation whose rate-cap list is as large as a calculation file
// takes: decrees as long as a text may be, or as many caps as a list may hold. Saving,
// reading, and the Run from what was read (calculation, document variables and tables),
// then the document: the template filled, read into a QTextDocument and laid out on A4.
//
//   QT_QPA_PLATFORM=offscreen bench_calcfile_bounds TEMPLATE.rtf   prints milliseconds per step

#include "frames/dailyfine/DailyFineModel.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"
#include "services/APPCalcFile.h"
#include "services/CalcKinds.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <functional>

using namespace tv;
using namespace tv::dailyfine;

namespace {

// Caps one day each from 2022-03-01 on, with distinct decrees, as many as the list bound allows.
QList<TRateCap> Caps(qsizetype decreeChars)
{
    const QDate first(2022, 3, 1);
    auto make = [&](int n) {
        QList<TRateCap> caps;
        for (int i = 0; i < n; ++i)
            caps.push_back({first.addDays(i), first.addDays(i), Money::fromRaw(75000 + i % 2),
                            QString::number(i) + QString(decreeChars, QChar(0x0416))});
        return caps;
    };
    auto fits = [&](int n) { return !CheckCalcValue(QStringLiteral("CALC_RATECAPS"), EncodeRateCaps(make(n)), true); };
    int low = 1, high = 2;
    while (fits(high))
        low = high, high *= 2;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return make(low);
}

double Time(const char *what, const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf(", %s %.0f ms", what, ms);
    return ms;
}

void Run(const char *name, const QList<TRateCap> &caps, const QString &templatePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bounds.tvx"));
    TDailyFineInputs in;
    in.Price = QStringLiteral("4500000");
    in.KeyRate = QStringLiteral("16"); // above every cap: each one bites
    in.ContractDate = QDate(2022, 2, 27);
    in.ActualDate = caps.constLast().finish.addDays(30);
    in.Periods.clear();
    in.RateCaps = caps;
    std::printf("%s: %lld caps, list %lld bytes", name, static_cast<long long>(caps.size()),
                static_cast<long long>(EncodeRateCaps(caps).size()));
    Time("save", [&] {
        TCalcParams p;
        WriteInputs(in, p);
        TCalcFile::Write(path, QString::fromLatin1(CalcTypeGUIDs[1]), p);
    });
    TDailyFineInputs read;
    Time("read", [&] { read = ReadInputs(TCalcFile::Read(path)); });
    if (!(read == in))
        std::printf(" (read back differs!)");
    TVariables vars;
    QList<TDocumentTable> tables;
    Time("run", [&] {
        const TDailyFineInput calc = ValidatedInput(read);
        const TDailyFineResult result = CalculateFine(calc);
        vars = DocumentVariables(read, calc, result, {});
        tables = DocumentTables(read, calc, result, {});
        qsizetype chars = 0;
        for (const TDocumentTable &t : tables)
            for (const QStringList &row : t.rows)
                for (const QString &cell : row)
                    chars += cell.size();
        std::printf(" (%lld parts, %lld characters in tables)", static_cast<long long>(result.Parts.size()),
                    static_cast<long long>(chars));
    });
    QByteArray rtf;
    Time("template", [&] {
        tv::richtext::TRtfReport report;
        for (const auto &[var, value] : vars)
            report.setVariable(var, value);
        for (const TDocumentTable &t : tables) {
            tv::richtext::TReportDataset dataset{t.name, t.fields, {}};
            for (const QStringList &row : t.rows)
                dataset.addRow(row);
            report.addDataset(dataset);
        }
        rtf = report.executeFile(templatePath);
    });
    QTextDocument doc;
    Time("view", [&] { tv::richtext::readRtf(rtf, &doc); });
    Time("pages", [&] {
        doc.setPageSize(QPageSize(QPageSize::A4).sizePoints());
        std::printf(" (%d pages)", doc.pageCount());
    });
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_calcfile_bounds TEMPLATE.rtf\n");
        return 2;
    }
    const QString templatePath = QString::fromLocal8Bit(argv[1]);
    Run("decrees at the text bound", Caps(kMaxCalcTextChars - 8), templatePath);
    Run("caps up to the list bound", Caps(1), templatePath);
    return 0;
}
