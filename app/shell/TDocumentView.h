#pragma once

#include <QByteArray>
#include <QTextEdit>

class QMimeData;

namespace tv::richtext {

// Read-only view of a calculation document. It keeps the RTF it was loaded
// from, so that saving stores exactly what was shown.
class TDocumentView : public QTextEdit
{
    Q_OBJECT
public:
    explicit TDocumentView(QWidget *parent = nullptr);

    // Replaces the content. On failure the view keeps its content and the
    // message tells why.
    bool loadRtf(const QByteArray &rtf, QString *error = nullptr);
    // Appends a document at the end (documents of several premises).
    bool appendRtf(const QByteArray &rtf, QString *error = nullptr);
    // Starts a new page at the end of the document.
    void appendPageBreak();
    // Empties the document.
    void clearDocument();

    // The document as RTF: the loaded bytes while unchanged, else written anew.
    QByteArray rtfBytes() const;
    bool isEmptyDocument() const;

    bool hasSelection() const;
    // Select all, copy as plain text, remove the selection.
    void copyAllAsText();
    // Select all, copy with formatting (RTF plus plain text), remove the selection.
    void copyAllAsRtf();
    // Word export: the selection when there is one, else the whole document.
    bool exportDocx(const QString &path, QString *error = nullptr) const;

    // The mime data that copying puts on the clipboard.
    static QMimeData *rtfMimeData(const QByteArray &rtf, const QString &plainText);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *) const override { return false; }

private:
    void setPristine(const QByteArray &rtf);

    QByteArray FRtf;
    int FRevision = -1; // document revision that FRtf describes
};

// Clipboard formats used for RTF.
inline constexpr const char *kRtfMime = "text/rtf";
inline constexpr const char *kRtfMimeAlt = "application/rtf";
inline constexpr const char *kRtfMimeWindows = "Rich Text Format";

} // namespace tv::richtext
