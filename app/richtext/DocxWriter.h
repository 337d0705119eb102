#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace tv::richtext {

// Writes the document as a Word file (.docx). On failure returns false with a
// message; a file that could not be completed is not left behind.
bool writeDocx(const QTextDocument *doc, const QString &path, QString *error = nullptr);

// Writes the cursor's selection when it has one, else the whole document.
bool writeDocx(const QTextCursor &cursor, const QString &path, QString *error = nullptr);

// The WordprocessingML body part (word/document.xml) of a document.
QByteArray docxDocumentXml(const QTextDocument *doc);

} // namespace tv::richtext
