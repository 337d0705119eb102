// The one reader of typed amounts, rates and shares, and the one shape of its messages.

#include "services/TypedFigures.h"

#include <gtest/gtest.h>

using namespace tv;

namespace {

const QString kPlaces2 = QStringLiteral("не больше двух знаков после запятой (рубли и копейки)");

} // namespace

// Every refusal names the field (and the row), quotes the text as typed and says what is
// wrong with it.
TEST(TypedFigures, EachRefusalInTheOneShape)
{
    const TTypedField amount{QStringLiteral("Сумма"), 2};
    const TTypedField rate{QStringLiteral("Ставка"), 4};
    const TTypedField cell{QStringLiteral("Принято"), 2, 2};
    const struct
    {
        QString text;
        TTypedField field;
        const char *value; // null: refused
        QString says;
    } cases[] = {
        {QStringLiteral("1 000 000,50"), amount, "1000000,5", {}},
        {QStringLiteral(" 7,1234 "), rate, "7,1234", {}},
        {QStringLiteral("99,999999"), amount, nullptr, QStringLiteral("«Сумма»: «99,999999» — ") + kPlaces2 + "."},
        {QStringLiteral("100,00001"), cell, nullptr,
         QStringLiteral("«Принято», строка 3: «100,00001» — ") + kPlaces2 + "."},
        {QStringLiteral("9,50004"), rate, nullptr,
         QStringLiteral("«Ставка»: «9,50004» — не больше четырех знаков после запятой.")},
        {QStringLiteral("12 345 678 901 234,56"), amount, nullptr,
         QStringLiteral("«Сумма»: «12 345 678 901 234,56» — не больше 15 значащих цифр: больше расчет не сохраняет "
                        "точно.")},
        {QStringLiteral("1 0 0 0"), amount, nullptr,
         QStringLiteral(
             "«Сумма»: «1 0 0 0» — пробел ставится только между группами из трех цифр, например 1 000 000.")},
        {QStringLiteral("-500,00"), amount, nullptr,
         QStringLiteral("«Сумма»: «-500,00» — значение не может быть отрицательным.")},
        {QStringLiteral("+5"), rate, nullptr, QStringLiteral("«Ставка»: «+5» — значение пишется без знака «+».")},
        {QStringLiteral("7,5%"), rate, nullptr,
         QStringLiteral("«Ставка»: «7,5%» — это не число: пишутся цифры и одна десятичная запятая, например 7,5.")},
        {QStringLiteral("999 999 999 999 999"), amount, nullptr,
         QStringLiteral("«Сумма»: «999 999 999 999 999» — слишком большое значение.")},
        {QStringLiteral("  "), cell, nullptr, QStringLiteral("«Принято», строка 3: значение не указано.")},
        // a long text is quoted by its start
        {QString(60, u'7') + QStringLiteral("x"), amount, nullptr,
         QStringLiteral("«Сумма»: «") + QString(40, u'7') +
             QStringLiteral("…» — это не число: пишутся цифры и одна десятичная запятая, например 12 500,50.")},
        // a figure of no named field
        {QStringLiteral("-1"), TTypedField{}, nullptr, QStringLiteral("«-1» — значение не может быть отрицательным.")},
    };
    for (const auto &c : cases) {
        const TTypedRead<Money> r = ReadTypedFigure(c.text, c.field);
        if (c.value) {
            ASSERT_TRUE(r.ok()) << c.text.toStdString() << ": " << r.problem.toStdString();
            EXPECT_EQ(*r.value, *Money::parse(c.value));
            EXPECT_TRUE(r.problem.isEmpty());
        } else {
            EXPECT_FALSE(r.ok()) << c.text.toStdString();
            EXPECT_EQ(r.problem, c.says);
            EXPECT_EQ(r.blank, c.text.trimmed().isEmpty());
        }
    }
    // a field's own rule over a figure read, in the same shape
    EXPECT_EQ(TypedProblem(amount, QStringLiteral("0"), QStringLiteral("сумма должна быть больше нуля")),
              QStringLiteral("«Сумма»: «0» — сумма должна быть больше нуля."));
}

// A share of a claim is a decimal from 0 to 1 of up to 15 places: one of more places is a
// share all the same, and the message says what is wrong with it.
TEST(TypedFigures, DecimalShares)
{
    const TTypedField share{QStringLiteral("Доля иска"), kTypedShareDecimals};
    EXPECT_EQ(*ReadTypedShare(QStringLiteral("0,5"), share).value, (Ratio{1, 2}));
    EXPECT_EQ(*ReadTypedShare(QStringLiteral("1"), share).value, (Ratio{1, 1}));
    EXPECT_EQ(*ReadTypedShare(QStringLiteral("0"), share).value, (Ratio{0, 1}));
    EXPECT_EQ(*ReadTypedShare(QStringLiteral("0,123456789012345"), share).value,
              (Ratio{24691357802469, 200000000000000}));
    EXPECT_EQ(ReadTypedShare(QStringLiteral("0,1234567890123456"), share).problem,
              QStringLiteral("«Доля иска»: «0,1234567890123456» — не больше 15 знаков после запятой."));
    EXPECT_EQ(ReadTypedShare(QStringLiteral("1,5"), share).problem,
              QStringLiteral("«Доля иска»: «1,5» — нужно число от 0 до 1, например 0,5."));
    EXPECT_EQ(ReadTypedShare(QStringLiteral("половина"), share).problem,
              QStringLiteral("«Доля иска»: «половина» — это не число: пишутся цифры и одна десятичная запятая, "
                             "например 0,5."));
}

// A share of a debt is a whole fraction N/M of digits, 1 <= N <= M, read as a whole.
TEST(TypedFigures, FractionShares)
{
    const TTypedField share{QStringLiteral("Доля"), 0};
    const QString form = QStringLiteral("доля пишется дробью N/M из цифр, например 1/2");
    const struct
    {
        QString text;
        QString reason; // empty: taken
    } cases[] = {
        {QStringLiteral("1/2"), {}},
        {QStringLiteral(" 1/1 "), {}},
        {QStringLiteral("099/100"), {}},
        {QStringLiteral("99999999999999999999/99999999999999999999"), {}},
        {QStringLiteral("1/2/3"), form},
        {QStringLiteral("x1/2"), form},
        {QStringLiteral("1/3,5"), form},
        {QStringLiteral("1/2 и 1/3"), form},
        {QStringLiteral("1/2\uFFFD"), form},
        {QStringLiteral("1 / 2"), form},
        {QStringLiteral("1"), form},
        {QStringLiteral("\u0661/\u0662"), form}, // digits of another script
        {QStringLiteral("-1/2"), QStringLiteral("доля не может быть отрицательной")},
        {QStringLiteral("0/5"), QStringLiteral("доля должна быть больше нуля")},
        {QStringLiteral("1/0"), QStringLiteral("знаменатель доли не может быть равен нулю")},
        {QStringLiteral("3/2"), QStringLiteral("доля не может быть больше 1/1")},
        {QStringLiteral("100/099"), QStringLiteral("доля не может быть больше 1/1")},
    };
    for (const auto &c : cases) {
        const auto r = ReadTypedFraction(c.text, share);
        EXPECT_EQ(r.ok(), c.reason.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(r.problem,
                  c.reason.isEmpty() ? QString() : QStringLiteral("«Доля»: «%1» — %2.").arg(c.text.trimmed(), c.reason))
            << c.text.toStdString();
    }
    EXPECT_EQ(*ReadTypedFraction(QStringLiteral("3/4"), share).value,
              std::make_pair(QStringLiteral("3"), QStringLiteral("4")));
    EXPECT_TRUE(ReadTypedFraction(QString(), share).blank);
}

// An amount in a field: grouped, exact, and read back as it is.
TEST(TypedFigures, AmountsInFieldsAreGroupedExactAndReadBack)
{
    const struct
    {
        int64_t raw;
        const char *shown;
    } cases[] = {
        {57300000000, "5\u00A0730\u00A0000,00"},
        {10000050, "1\u00A0000,005"},
        {12345, "1,2345"},
        {0, "0,00"},
        {99999999999999900, "9\u00A0999\u00A0999\u00A0999\u00A0999,99"},
    };
    for (const auto &c : cases) {
        const Money m = Money::fromRaw(c.raw);
        EXPECT_EQ(MoneyFieldText(m), QString::fromUtf8(c.shown));
        EXPECT_EQ(ReadTypedFigure(MoneyFieldText(m), {QStringLiteral("Сумма"), 4}).value, m) << c.shown;
    }
}
