/*
 * Ranks autocomplete entries by how many distinct typed words each contains as a case-insensitive
 * substring.
 */
#include "frames/dailyfine/DailyFineRanking.h"

#include <map>

namespace tv::dailyfine {

QStringList RankEntries(const QString &typed, const QStringList &entries)
{
    const QStringList words = typed.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // The greater-than comparator makes the map iterate from the highest match count down.
    std::map<qsizetype, QStringList, std::greater<>> groups;
    for (const QString &entry : entries) {
        const QString upper = entry.toUpper();
        qsizetype matched = 0;
        // A word counts once however often it occurs in the entry, but a word typed twice counts
        // twice. For the words "alpha beta", "Alpha Beta Ltd" scores 2, "Beta Group" scores 1, and
        // "Gamma" is left out.
        for (const QString &w : words)
            if (upper.contains(w))
                ++matched;
        if (matched > 0)
            groups[matched] << entry;
    }
    QStringList out;
    for (const auto &[count, group] : groups)
        out << group;
    return out;
}

} // namespace tv::dailyfine
