#include "shell/TNullDateEdit.h"

#include <QLineEdit>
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
        {QStringLiteral("10012025"), QDate(2025, 1, 10)}, // digits alone go on past the dots
        {QStringLiteral("1001.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("10.012025"), QDate(2025, 1, 10)},
        {QStringLiteral("3102"), QDate()},
        {QStringLiteral("10/01/2025"), QDate(2025, 1, 10)}, // another separator is not typed; the digits go on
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

// Digits typed over a whole date overwrite it section by section, as in any date edit.
TEST(NullDateEdit, DigitsTypedOverADateOverwriteItBySection)
{
    struct TCase
    {
        const char *what;
        int selectFrom; // -1: no selection, the cursor at `at`
        int selectLength;
        int at;
        QString typed;
        QString shown;
        QDate date;
    };
    const TCase cases[] = {
        {"from the start, digits only", -1, 0, 0, "15032025", "15.03.2025", QDate(2025, 3, 15)},
        {"from the start, short sections with dots", -1, 0, 0, "1.2.2025", "01.02.2025", QDate(2025, 2, 1)},
        {"dots after full sections", -1, 0, 0, "05.06.2025", "05.06.2025", QDate(2025, 6, 5)},
        {"the month from its start", -1, 0, 3, "11", "17.11.2024", QDate(2024, 11, 17)},
        {"the year from its start", -1, 0, 6, "2025", "17.03.2025", QDate(2025, 3, 17)},
        {"from the dot after the day", -1, 0, 2, "05", "17.05.2024", QDate(2024, 5, 17)},
        {"the day then on into the month", -1, 0, 0, "0108", "01.08.2024", QDate(2024, 8, 1)},
        {"the second digit of the day", -1, 0, 1, "5", "15.03.2024", QDate(2024, 3, 15)},
        {"nothing after the year", -1, 0, 10, "5", "17.03.2024", QDate(2024, 3, 17)},
        {"not a date is no date", -1, 0, 0, "3102", "31.02.2024", QDate()},
        // A selection is replaced by the typed text, whole or in part.
        {"all selected", 0, 10, 0, "1.2.2025", "1.2.2025", QDate(2025, 2, 1)},
        {"all selected, unfinished", 0, 10, 0, "10.01.202", "10.01.202", QDate()},
        {"the month selected", 3, 2, 0, "11", "17.11.2024", QDate(2024, 11, 17)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TNullDateEdit e;
        e.setDate(QDate(2024, 3, 17));
        if (c.selectFrom >= 0)
            e.setSelection(c.selectFrom, c.selectLength);
        else
            e.setCursorPosition(c.at);
        QSignalSpy edited(&e, &QLineEdit::textEdited);
        QTest::keyClicks(&e, c.typed);
        EXPECT_EQ(e.text(), c.shown);
        EXPECT_EQ(e.date(), c.date);
        EXPECT_EQ(edited.isEmpty(), c.shown == QStringLiteral("17.03.2024"));
    }
}

// What was typed over a date is one step back with undo, as any typing.
TEST(NullDateEdit, TypingOverADateCanBeUndone)
{
    TNullDateEdit e;
    e.setDate(QDate(2024, 3, 17));
    e.setCursorPosition(0);
    QTest::keyClicks(&e, QStringLiteral("2"));
    EXPECT_EQ(e.text(), QStringLiteral("27.03.2024"));
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("17.03.2024"));
}
