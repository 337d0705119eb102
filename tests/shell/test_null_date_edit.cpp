#include "shell/TNullDateEdit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace tv;

// Typing over a whole old date gives exactly the typed date, or none when it is not a date.
TEST(NullDateEdit, TypedTextReplacesTheOldDateOrReadsAsNone)
{
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("10.01.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
        {QStringLiteral("29.02.2024"), QDate(2024, 2, 29)},
        {QStringLiteral("29.02.2023"), QDate()},
        {QStringLiteral("10.01.202"), QDate()},
        {QStringLiteral("10.01"), QDate()},
        {QStringLiteral("10012025"), QDate()},
        {QStringLiteral("10/01/2025"), QDate()},
        {QString(), QDate()},
    };
    TNullDateEdit e;
    for (const auto &[typed, expected] : cases) {
        e.setDate(QDate(2024, 3, 17));
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete);
        QTest::keyClicks(&e, typed);
        EXPECT_EQ(e.date(), expected) << typed.toStdString() << " shown as " << e.text().toStdString();
    }
    // letters and extra digits cannot be typed at all
    e.clear();
    QTest::keyClicks(&e, QStringLiteral("1a0.01.20251"));
    EXPECT_EQ(e.text(), QStringLiteral("10.01.2025"));
}

TEST(NullDateEdit, ChangesAndCommits)
{
    TNullDateEdit e;
    QSignalSpy changed(&e, &TNullDateEdit::dateChanged);
    QSignalSpy committed(&e, &TNullDateEdit::dateCommitted);
    e.setDate(QDate(2024, 3, 17));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(committed.count(), 0);
    e.setDate(QDate());
    EXPECT_TRUE(e.text().isEmpty());
    EXPECT_FALSE(e.date().isValid());
    QTest::keyClicks(&e, QStringLiteral("05.06.2024"));
    QTest::keyClick(&e, Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toDate(), QDate(2024, 6, 5));
    // an unfinished date is not committed
    e.selectAll();
    QTest::keyClicks(&e, QStringLiteral("05.06"));
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(committed.count(), 1);
}
