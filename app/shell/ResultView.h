#pragma once
// The result view of the frames that write no document (state duty, expense
// distribution): one look for both, a centred title over a rule, then the lines of
// the result text.

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace tv {

// The character formats of a result view.
QTextCharFormat ResultTextFormat();
QTextCharFormat ResultHeadingFormat();

// Empties the document, gives it side margins and writes the centred title over a rule.
// The cursor it returns stands after the rule.
QTextCursor BeginResultView(QTextDocument *doc, const QString &title, int sideMargin);
// Appends a centred heading over a rule.
void AppendResultHeading(QTextCursor &c, const QString &title);
// Appends each line of the text as a paragraph of its own.
void AppendResultLines(QTextCursor &c, const QStringList &lines);
} // namespace tv
