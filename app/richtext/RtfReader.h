#pragma once

#include "richtext/RtfScanner.h"

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace tv::richtext {

// Replaces the document's content with the RTF. Throws RtfError for input that
// is not RTF or breaks the bounds; the document is left untouched then.
void readRtf(const QByteArray &rtf, QTextDocument *doc);

// The same, reporting failure by result and message instead of throwing.
bool tryReadRtf(const QByteArray &rtf, QTextDocument *doc, QString *error = nullptr);

// Inserts the RTF at the cursor (used to append one document to another).
void insertRtf(QTextCursor &cursor, const QByteArray &rtf);

// Conversions between RTF twips and the document's layout units (1/96 inch).
inline double twipsToPx(double twips)
{
    return twips / 15.0;
}
inline int pxToTwips(double px)
{
    return int(px * 15.0 + (px >= 0 ? 0.5 : -0.5));
}

// The font of documents.
inline constexpr const char *kDocumentFont = "Times New Roman";

} // namespace tv::richtext
