#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

using namespace tv;

// Inputs kept from fuzzing (and a few seeds), replayed through the same
// checks as the fuzz targets: a broken property aborts the test.
namespace {

int replay(const char *folder, void (*check)(const QByteArray &))
{
    const QDir dir(QString::fromUtf8(TV_RICHTEXT_CASES) + u'/' + QString::fromLatin1(folder));
    int count = 0;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        std::fprintf(stderr, "case %s/%s\n", folder, name.toUtf8().constData());
        check(f.readAll());
        ++count;
    }
    return count;
}

} // namespace

TEST(SavedCases, Reader)
{
    EXPECT_GT(replay("reader", tvfuzz::checkReader), 0);
}

TEST(SavedCases, Report)
{
    EXPECT_GT(replay("report", tvfuzz::checkReport), 0);
    EXPECT_GT(replay("reader", tvfuzz::checkReport), 0);
}
