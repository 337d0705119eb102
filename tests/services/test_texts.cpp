// The program's own texts of money and dates, and the plain-text result documents.

#include "services/PlainTextReport.h"
#include "services/Texts.h"

#include <gtest/gtest.h>

using namespace tv;

TEST(TextsTest, MoneyAndDates)
{
    // QChar 0x00A0 is the no-break space. MoneyText groups thousands and separates the unit with
    // it, while MoneyEditText uses no grouping at all.
    const QString nbsp = QString(QChar(0x00A0));
    struct Case
    {
        const char *amount;
        QString text, edit;
    };
    // Each case gives the amount as parsed, then its display text and its edit text. For example,
    // "2750,5" is shown as "2 750,50", with two places and grouping, but is edited as "2750,5",
    // with no padding zero.
    const Case cases[] = {
        {"1000000", "1" + nbsp + "000" + nbsp + "000,00", "1000000"},
        {"2750,5", "2" + nbsp + "750,50", "2750,5"},
        {"0,005", "0,01", "0,005"}, // half a kopeck goes up in texts, the edit keeps it exact
        {"-0,01", "-0,01", "-0,01"},
    };
    for (const Case &c : cases) {
        // The parse result is dereferenced unchecked, so every amount in the table must be one
        // that parse accepts.
        const Money m = *Money::parse(c.amount);
        EXPECT_EQ(MoneyText(m), c.text) << c.amount;
        EXPECT_EQ(MoneyEditText(m), c.edit) << c.amount;
    }
    EXPECT_EQ(DateText(QDate(2024, 3, 1)), QStringLiteral("01.03.2024"));
    // An invalid QDate gives an empty text, not a placeholder.
    EXPECT_TRUE(DateText(QDate()).isEmpty());
}

TEST(TextsTest, NoBreakTextBindsAbbreviationsAndUnits)
{
    const QString n = QString(QChar(0x00A0));
    struct Case
    {
        QString typed, shown;
    };
    // Only a single ordinary space after a whole abbreviation, after "№" or a number label, or
    // between a number and a unit becomes a no-break space. "гд." and "ЗАИНН" keep their spaces,
    // as do "ИНН ОГРН" (no number follows), "512 273", a double space and a trailing "кв. ".
    const Case cases[] = {
        {"г. Москва, ул. Мира, д. 64, кв. 2", "г." + n + "Москва, ул." + n + "Мира, д." + n + "64, кв." + n + "2"},
        {"(ГПК РФ ст. 23 ч. 1 п. 5)", "(ГПК РФ ст." + n + "23 ч." + n + "1 п." + n + "5)"},
        {"постановление № 326", "постановление №" + n + "326"},
        {"ООО \"Берег\" ИНН 7701234567 ОГРН 1027700000001, ИП Петров ОГРНИП 304500116000157",
         "ООО \"Берег\" ИНН" + n + "7701234567 ОГРН" + n + "1027700000001, ИП Петров ОГРНИП" + n + "304500116000157"},
        {"(инн: 7701234567)", "(инн:" + n + "7701234567)"},
        {"ставка 7,5 % годовых", "ставка 7,5" + n + "% годовых"},
        {"итого 100" + n + "000,00 руб. и 5 коп.", "итого 100" + n + "000,00" + n + "руб. и 5" + n + "коп."},
        // Not an abbreviation: the end of a longer word, a number not before a unit.
        {"Бутово д. 1", "Бутово д." + n + "1"},
        {"гд. 1, дней: 512 273", "гд. 1, дней: 512 273"},
        {"ЗАИНН 1, ИНН ОГРН", "ЗАИНН 1, ИНН ОГРН"},
        {"д.  1", "д.  1"},
        {"кв. ", "кв. "},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoBreakText(c.typed), c.shown) << c.typed.toStdString();
}

TEST(PlainTextReportTest, BlocksFieldsAndAmounts)
{
    // The field whose value is only spaces is dropped. Headings after the first are preceded by a
    // blank line, and the final empty Line() leaves no trailing newline in Text().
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
