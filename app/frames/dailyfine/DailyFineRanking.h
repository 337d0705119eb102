#pragma once

// The developer field's suggestions: the entries that contain the typed words.

#include <QString>
#include <QStringList>

namespace tv::dailyfine {

// The typed text's words (runs of blanks collapsed) are looked for in every entry,
// letter case aside. The entries matching all words come first, then those
// matching one word fewer, down to one word, each group in list order; entries
// matching no word are left out.
QStringList RankEntries(const QString &typed, const QStringList &entries);

} // namespace tv::dailyfine
