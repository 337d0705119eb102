/*
 * Builds an icon from whichever of the 16, 24, 32 and 64 pixel pictures exist and caches it by
 * name.
 */
#include "shell/AppIcons.h"

#include <QFileInfo>
#include <QHash>

namespace tv {

QIcon AppIcon(const QString &name)
{
    static QHash<QString, QIcon> cache;
    QString key = name;
    // Backslashes become slashes, so both spellings of a sub-folder share one cache entry; a name
    // with no picture caches its null icon.
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    for (int size : {16, 24, 32, 64}) {
        const QString file = QStringLiteral(":/icons/%1_%2.png").arg(key).arg(size);
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (icon.isNull() && QFileInfo::exists(QStringLiteral(":/icons/%1.png").arg(key)))
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(key));
    cache.insert(key, icon);
    return icon;
}
} // namespace tv
