#include "services/FILEHelper.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#ifndef TV_APP_VERSION
#error "TV_APP_VERSION must be defined by the build"
#endif

namespace tv {

QString ProgramFilePath()
{
    // Known before the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool VersionNumbersOf(const QString &fileName, int parts[4])
{
    if (fileName.isEmpty())
        return false;
    const QString target = QFileInfo(fileName).canonicalFilePath();
    const QString self = ProgramFilePath();
    if (target.isEmpty() || self.isEmpty() || target != self)
        return false;
    const QStringList v = QStringLiteral(TV_APP_VERSION).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        parts[i] = i < v.size() ? v[i].toInt() : 0;
    return true;
}

QString GetFileVersionStr(const QString &fileName, bool shortVersion)
{
    int p[4] = {0, 0, 0, 0};
    if (!VersionNumbersOf(fileName, p))
        return QString();
    QString s = QString::number(p[0]) + QLatin1Char('.') + QString::number(p[1]);
    if (!shortVersion)
        s += QLatin1Char('.') + QString::number(p[2]) + QLatin1Char('.') + QString::number(p[3]);
    return s;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const int n = std::max(pa.size(), pb.size());
    auto valueAt = [](const QStringList &parts, int i) -> qlonglong {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const qlonglong v = parts[i].trimmed().toLongLong(&ok);
        return ok ? v : 0;
    };
    for (int i = 0; i < n; ++i) {
        const qlonglong va = valueAt(pa, i);
        const qlonglong vb = valueAt(pb, i);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}
} // namespace tv
