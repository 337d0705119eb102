#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextTable>

namespace tv::richtext::detail {

// Character formatting as written to files, with the document's defaults filled in.
struct RunFormat
{
    QString family;
    double pointSize = 12;
    bool bold = false, italic = false, underline = false, strike = false;
    QColor fg, bg; // invalid: automatic
    int vpos = 0;  // 1 superscript, 2 subscript
};

RunFormat runFormat(const QTextCharFormat &f, const QTextDocument *doc);

// Column widths of a table in twips, filling percentages and free columns
// from the usable width of an A4 page with 20 mm margins.
QVector<int> columnWidthsTwips(const QTextTable *table);

inline constexpr int kPageWidthTwips = 11906;
inline constexpr int kPageHeightTwips = 16838;
inline constexpr int kPageMarginTwips = 1134;
inline constexpr int kTextWidthTwips = kPageWidthTwips - 2 * kPageMarginTwips;

// Drops what XML cannot carry: control characters, non-characters and
// unpaired surrogates.
QString xmlSafe(const QString &text);

} // namespace tv::richtext::detail
