#pragma once

// Properties that must hold for any input; shared by the libFuzzer targets
// and by the test that replays the saved cases. A broken property aborts.

#include "richtext/DocxWriter.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfReport.h"
#include "richtext/RtfWriter.h"

#include <QByteArray>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tvfuzz {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    if (r.hasError() && std::getenv("TV_FUZZ_DEBUG"))
        std::fprintf(stderr, "%s at %lld:\n%s\n", qPrintable(r.errorString()), r.characterOffset(),
                     xml.mid(std::max<qint64>(0, r.characterOffset() - 200), 300).constData());
    return !r.hasError();
}

// Reading never crashes; what we read we can write, read back and write again
// to the same bytes; the Word body is well-formed XML.
inline void checkReader(const QByteArray &input)
{
    QTextDocument doc;
    try {
        tv::richtext::readRtf(input, &doc);
    } catch (const tv::richtext::RtfError &) {
        return;
    }
    const QByteArray first = tv::richtext::writeRtf(&doc);
    QTextDocument again;
    try {
        tv::richtext::readRtf(first, &again);
    } catch (const tv::richtext::RtfError &) {
        fail("our own RTF is refused");
    }
    if (const QByteArray second = tv::richtext::writeRtf(&again); second != first) {
        if (std::getenv("TV_FUZZ_DEBUG"))
            std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.constData(), second.constData());
        fail("writing what we read changes the RTF");
    }
    if (!wellFormed(tv::richtext::docxDocumentXml(&doc)))
        fail("DOCX body is not well-formed");
}

// Filling a template either fails with a message or gives RTF that we can read.
inline void checkReport(const QByteArray &input)
{
    tv::richtext::TRtfReport report;
    report.setVariable(QStringLiteral("A"), QStringLiteral("Иванов {И.} \\ x\r\ny"));
    report.setVariable(QStringLiteral("Долг"), 1234.5);
    report.setVariable(QStringLiteral("B"), QString());
    tv::richtext::TReportDataset ds;
    ds.name = QStringLiteral("ds");
    ds.fields = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    ds.addRow({QStringLiteral("1"), QStringLiteral("один")});
    ds.addRow({QStringLiteral("2}"), QStringLiteral("\\два")});
    ds.addRow({QString(), QStringLiteral("три\tx")});
    report.addDataset(ds);
    QByteArray out;
    try {
        out = report.execute(input);
    } catch (const tv::richtext::TReportError &) {
        return;
    }
    QTextDocument doc;
    try {
        tv::richtext::readRtf(out, &doc);
    } catch (const tv::richtext::RtfError &) {
        fail("a filled template is not readable");
    }
}

} // namespace tvfuzz
