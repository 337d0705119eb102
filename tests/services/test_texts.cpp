// The program's own texts of money and dates, and the plain-text result documents.

#include "services/PlainTextReport.h"
#include "services/Texts.h"

#include <gtest/gtest.h>

using namespace tv;

TEST(TextsTest, MoneyAndDates)
{
    const QString nbsp = QString(QChar(0x00A0));
    struct Case
    {
        const char *amount;
        QString text, edit;
    };
    const Case cases[] = {
        {"1000000", "1" + nbsp + "000" + nbsp + "000,00", "1000000"},
        {"2750,5", "2" + nbsp + "750,50", "2750,5"},
        {"0,005", "0,01", "0,005"}, // half a kopeck goes up in texts, the edit keeps it exact
        {"-0,01", "-0,01", "-0,01"},
    };
    for (const Case &c : cases) {
        const Money m = *Money::parse(c.amount);
        EXPECT_EQ(MoneyText(m), c.text) << c.amount;
        EXPECT_EQ(MoneyEditText(m), c.edit) << c.amount;
    }
    EXPECT_EQ(DateText(QDate(2024, 3, 1)), QStringLiteral("01.03.2024"));
    EXPECT_TRUE(DateText(QDate()).isEmpty());
}

TEST(PlainTextReportTest, BlocksFieldsAndAmounts)
{
    TPlainTextReport r;
    r.Heading(QStringLiteral("Итог"))
        .Field(QStringLiteral("Суд"), QStringLiteral("Районный"))
        .Field(QStringLiteral("Пусто"), QStringLiteral("  "))
        .Amount(QStringLiteral("Сумма"), Money::fromRoubles(15000))
        .Heading(QStringLiteral("Платежи"))
        .Line(QStringLiteral("Ответчик 1 → Истец"))
        .Line();
    EXPECT_EQ(r.Text(),
              QStringLiteral("Итог\nСуд: Районный\nСумма: 15\u00A0000,00 руб.\n\nПлатежи\nОтветчик 1 → Истец"));
}
