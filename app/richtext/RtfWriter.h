#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace tv::richtext {

// The whole document as RTF (code page 1251, Unicode escapes for the rest).
QByteArray writeRtf(const QTextDocument *doc);

// The cursor's selection as RTF; an empty document when nothing is selected.
QByteArray writeRtf(const QTextCursor &selection);

} // namespace tv::richtext
