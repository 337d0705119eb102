/*
 * Exercises the state-duty page helpers by their results alone: per-line duties of a mass
 * calculation with court-order limits, filtering pasted text into amounts, the summary total,
 * surcharge or refund, splitting a duty between the parties, amount-field checks, accepted keys
 * and the single duty text. Small helpers build a court record and expected strings whose
 * digit-group blanks become no-break spaces, so tests can write amounts with ordinary spaces. Each
 * test feeds strings or Money to one library function and compares its formatted output, optional
 * results or problem messages; tests share no state.
 */
#include "frames/gsp/GspPages.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::gsp;

using tv::Money;
using namespace tv::gsp;

// Declared inside the Qt namespace so googletest finds it by argument-dependent lookup and prints
// a failing QString as quoted UTF-8 text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Base record for most tests: CourtType 0, Instance 0, PayerType 1, with IsCourtCommand taken from
// the flag; tests copy it and change single fields, e.g. CourtType 1 for the limit of 750 000.
TGSPInputData generalFirstInstance(bool courtOrder = false)
{
    TGSPInputData d;
    d.CourtType = 0;
    d.Instance = 0;
    d.PayerType = 1;
    d.IsCourtCommand = courtOrder;
    return d;
}

// Money as MoneyText shows it: the blanks of the expected text are no-break spaces.
QString nbsp(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char(' '), QChar(0x00A0));
}

// Keeps the order and count of the literals, empty ones included, since the mass calculation
// numbers its lines by position.
QStringList lines(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *s : l)
        r << QString::fromUtf8(s);
    return r;
}

// Duties as the fields show them: thousands grouped by no-break spaces
// (written here with ordinary ones).
QString Nb(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char(' '), QChar(0x00A0));
}

// Builds the expected duties column: one entry per input line, an empty entry where no duty is
// given.
QStringList duties(std::initializer_list<const char *> items)
{
    QStringList r;
    for (const char *s : items)
        r << Nb(s);
    return r;
}

} // namespace

TEST(GspMass, CourtOrderWithAndWithoutThresholdOption)
{
    const QStringList claims = lines({"100000", "1000000", "750000", "600000", "500000"});
    // no court order above 500 000 in a general court: those lines get no half duty
    EXPECT_EQ(MassDutyLines(claims, generalFirstInstance(true), true, false).duties,
              duties({"2 000,00", "", "", "", "7 500,00"}));
    // the option computes them as ordinary claims instead
    EXPECT_EQ(MassDutyLines(claims, generalFirstInstance(true), true, true).duties,
              duties({"2 000,00", "25 000,00", "20 000,00", "17 000,00", "7 500,00"}));
    // With the option on, the lifted lines count as ordinary claims and raise no problem.
    EXPECT_TRUE(MassDutyLines(claims, generalFirstInstance(true), true, true).problems.isEmpty());
    // A kopeck over the limit of court type 0 is already outside the court order, so the option
    // yields the full 15 000,00 and not 7 500,00.
    EXPECT_EQ(MassDutyLines(lines({"500000,01"}), generalFirstInstance(true), true, true).duties,
              duties({"15 000,00"}));
}

TEST(GspMass, ArbitrationCourtsKeepTheCourtOrderUpTo750000)
{
    TGSPInputData arb = generalFirstInstance(true);
    arb.CourtType = 1;
    // 600 000 and 750 000 stay court orders (half the duty); above 750 000 the full duty
    EXPECT_EQ(MassDutyLines(lines({"600000", "750000", "750000,01", "1000000"}), arb, true, true).duties,
              duties({"17 500,00", "21 250,00", "42 500,00", "55 000,00"}));
    // The limit depends on the court type alone: 0 gives 500 000, 1 gives 750 000; the expected
    // reasons below quote the same figures.
    EXPECT_EQ(CourtOrderThreshold(0), Money::fromRoubles(500000));
    EXPECT_EQ(CourtOrderThreshold(1), Money::fromRoubles(750000));
}

// With «Судебный приказ» on and the option off, every line is held to the limit of
// the single claim: up to it the half duty, above it no figure and the same reason.
TEST(GspMass, EveryLineIsHeldToTheCourtOrderLimitOfItsCourt)
{
    // Expected reason for court type 0; the amount inside uses a no-break space exactly as the
    // library formats it.
    const QString general = QStringLiteral("«Судебный приказ»: судебный приказ выдается, только если цена иска не "
                                           "больше 500\u00A0000,00 руб. (ст. 121 ГПК РФ); требование на большую "
                                           "сумму рассматривается в исковом порядке");
    const QString arbitration = QStringLiteral("«Судебный приказ»: судебный приказ выдается, только если цена иска не "
                                               "больше 750\u00A0000,00 руб. (ст. 229.2 АПК РФ); требование на большую "
                                               "сумму рассматривается в исковом порядке");
    struct Case
    {
        int32_t court;
        const char *claim;
        const char *duty; // empty: refused with the court's reason
    };
    const Case cases[] = {
        // 45 000 / 2 and 115 000 / 2 were given before
        {0, "3000000", ""},
        {1, "3000000", ""},
        // 15 000 / 2 at the limit, nothing a kopeck above it
        {0, "500000", "7 500,00"},
        {0, "500000,01", ""},
        // 42 500 / 2 at the limit
        {1, "750000", "21 250,00"},
        {1, "750000,01", ""},
        {0, "100000", "2 000,00"},
        {1, "100000", "8 000,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.claim);
        TGSPInputData data = generalFirstInstance(true);
        data.CourtType = c.court;
        const TMassDuties r = MassDutyLines(lines({"1", c.claim}), data, true, false);
        // the line before it keeps its half duty (the arbitration court's least is 8 000)
        EXPECT_EQ(r.duties, QStringList({Nb(c.court == 1 ? "8 000,00" : "2 000,00"), Nb(c.duty)}));
        // An empty duty marks a refusal: then exactly one problem, the prefix plus the reason for
        // that court; a non-empty duty must come with no problem at all.
        if (*c.duty)
            EXPECT_TRUE(r.problems.isEmpty());
        else
            EXPECT_EQ(r.problems, QStringList{QStringLiteral("«Массовый расчет», строка 2: ") +
                                              (c.court == 1 ? arbitration : general)});
    }
    // a court order on a complaint is not held to the limit
    TGSPInputData appeal = generalFirstInstance(true);
    // Instance 1 with PayerType 0 takes the court order out of the limit: 3 000 000 gets 15 000,00
    // even with the option off.
    appeal.Instance = 1;
    appeal.PayerType = 0;
    EXPECT_EQ(MassDutyLines(lines({"3000000"}), appeal, true, false).duties, duties({"15 000,00"}));
}

TEST(GspMass, OptionIsIgnoredWithoutCourtOrder)
{
    // the option only lifts a court order; without one every claim is ordinary
    EXPECT_EQ(MassDutyLines(lines({"1000000"}), generalFirstInstance(false), false, true).duties,
              duties({"25 000,00"}));
}

TEST(GspMass, EmptyLinesCountAsZeroLinesThatAreNoAmountGetNoDutyAndTheirReason)
{
    const TMassDuties r =
        MassDutyLines(lines({"", "abc", "150000", "1,2,3", "-5", "100000,005"}), generalFirstInstance(), false, false);
    EXPECT_EQ(r.duties, duties({"4 000,00", "", "5 500,00", "", "", ""}));
    EXPECT_EQ(
        r.problems,
        lines({"«Массовый расчет», строка 2: «abc» — это не число: пишутся цифры и одна десятичная запятая, например "
               "12 500,50.",
               "«Массовый расчет», строка 4: «1,2,3» — это не число: пишутся цифры и одна десятичная запятая, например "
               "12 500,50.",
               "«Массовый расчет», строка 5: «-5» — значение не может быть отрицательным.",
               "«Массовый расчет», строка 6: «100000,005» — не больше двух знаков после запятой (рубли и копейки)."}));
    // An empty list of lines yields an empty list of duties, not a single zero line.
    EXPECT_TRUE(MassDutyLines({}, generalFirstInstance(), false, false).duties.isEmpty());
}

TEST(GspMass, CourtAndInstanceOfTheRecordApply)
{
    TGSPInputData arb = generalFirstInstance();
    arb.CourtType = 1;
    // The record's court type and instance change the scale: court type 1 gives 13 000,00 for 160
    // 000, and Instance 1 with PayerType 0 gives 15 000,00 for 5 000 000.
    EXPECT_EQ(MassDutyLines(lines({"160000"}), arb, false, false).duties, duties({"13 000,00"}));
    TGSPInputData appeal = generalFirstInstance();
    appeal.Instance = 1;
    appeal.PayerType = 0;
    EXPECT_EQ(MassDutyLines(lines({"5000000"}), appeal, false, false).duties, duties({"15 000,00"}));
}
TEST(GspPaste, NumbersOnePerLinePointsBecomeCommas)
{
    // Digit runs become one number per line, a point turns into a comma, and a space ends a
    // number: "150 000,50" splits into "150" and "000,50". The second argument, when given, is the
    // line separator.
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("Долг 150 000,50 руб., пени 2.5 руб.")),
              QStringLiteral("150\n000,50\n2,5"));
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("1\t2\r\n3"), QStringLiteral("\r\n")), QStringLiteral("1\r\n2\r\n3"));
    // a trailing separator without digits is not part of the number
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("12. и 7,")), QStringLiteral("12\n7"));
    // A number takes one decimal separator; the second point ends it, so "1.2.3" gives "1,2" and
    // "3".
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("1.2.3")), QStringLiteral("1,2\n3"));
}

TEST(GspPaste, TextWithoutNumbersIsNotFiltered)
{
    // Text without digits gives an empty optional rather than an empty string; Arabic-Indic digits
    // do not count as digits here.
    EXPECT_FALSE(FilterPastedNumbers(QString()).has_value());
    EXPECT_FALSE(FilterPastedNumbers(QStringLiteral("нет чисел, . ,")).has_value());
    // digits of other scripts are not amounts
    EXPECT_FALSE(FilterPastedNumbers(QStringLiteral("\u0661\u0662")).has_value());
}

TEST(GspSummary, SumOfAllFields)
{
    // Fields that are empty or no amount add 0: 4000 + 300 + 0 + 12,5 = 4312,5.
    EXPECT_EQ(SummaryTotal(lines({"4000", "300", "0", "12,5", "", "x"})), *Money::parse("4312,5"));
}

TEST(GspSurcharge, ThreeOutcomes)
{
    // The second amount against the first decides: 5500 against 4000 is a surcharge of 1500, the
    // reverse a refund of 1500 with a positive amount, and equal amounts give the combined label
    // with a zero amount.
    const auto r1 = SurchargeOrRefund(Money::fromRoubles(4000), Money::fromRoubles(5500));
    EXPECT_EQ(r1.label, QStringLiteral("К доплате"));
    EXPECT_EQ(r1.amount, Money::fromRoubles(1500));
    const auto r2 = SurchargeOrRefund(Money::fromRoubles(5500), Money::fromRoubles(4000));
    EXPECT_EQ(r2.label, QStringLiteral("К возврату"));
    EXPECT_EQ(r2.amount, Money::fromRoubles(1500));
    const auto r3 = SurchargeOrRefund(Money::fromRoubles(4000), Money::fromRoubles(4000));
    EXPECT_EQ(r3.label, QStringLiteral("К доплате / возврату"));
    EXPECT_EQ(r3.amount, Money());
}

TEST(GspDistribution, SharesInKopecksThatAddUpToTheDuty)
{
    struct Case
    {
        const char *claim, *satisfied, *duty, *denied, *plaintiff, *defendant;
    } cases[] = {
        {"200000", "150000", "7000", "50 000,00", "5 250,00", "1 750,00"},
        {"300000", "100000", "10000", "200 000,00", "3 333,33", "6 666,67"},
        // no fractions of a kopeck (once 1833,3315 and 3666,6685)
        {"150000", "50000", "5500", "100 000,00", "1 833,33", "3 666,67"},
        {"1000000", "100000", "25000", "900 000,00", "2 500,00", "22 500,00"},
        {"100000,5", "0", "4000", "100 000,50", "0,00", "4 000,00"},
        // the exact third, not a percentage cut to four decimals (299 999,97)
        {"3000000", "1000000", "900000", "2 000 000,00", "300 000,00", "600 000,00"},
        // halves: rounding each share alone gives 50,01 + 50,01 (half up) or
        // 50,00 + 50,00 (half even); the odd kopeck goes to the plaintiff on a tie
        {"200000", "100000", "100,01", "100 000,00", "50,01", "50,00"},
        {"100000,34", "50000,17", "4000,01", "50 000,17", "2 000,01", "2 000,00"},
        // the larger remainder takes the kopeck: 0,00667 and 0,01333
        {"3", "1", "0,02", "2,00", "0,01", "0,01"},
        {"3", "2", "0,04", "1,00", "0,03", "0,01"},
    };
    for (const Case &c : cases) {
        // The plaintiff's share is duty × satisfied / claim and the defendant's the rest, in whole
        // kopecks: 10 000 × 100 000 / 300 000 = 3 333,333… and 6 666,666…; the spare kopeck goes
        // to the larger remainder (0,667 over 0,333), giving 3 333,33 and 6 666,67. The denied
        // amount is claim − satisfied.
        const TDistribution d = DistributeDuty(c.claim, c.satisfied, c.duty);
        ASSERT_TRUE(d.denied && d.toPlaintiff && d.toDefendant) << c.claim;
        EXPECT_EQ(*d.denied, nbsp(c.denied)) << c.claim << " " << c.satisfied;
        EXPECT_EQ(*d.toPlaintiff, nbsp(c.plaintiff)) << c.claim << " " << c.satisfied;
        EXPECT_EQ(*d.toDefendant, nbsp(c.defendant)) << c.claim << " " << c.satisfied;
    }
}

TEST(GspDistribution, EverySplitAddsUpToTheDutyInKopecks)
{
    // For each duty and every satisfied amount from 1 to 299 of a 300 claim: the shares add up to
    // the duty exactly, hold no fraction of a kopeck, and each lies within one kopeck of duty ×
    // satisfied / 300.
    for (const char *duty : {"4000,01", "7777,77", "900000"})
        for (int satisfied = 1; satisfied < 300; ++satisfied) {
            const TDistribution d =
                DistributeDuty(QStringLiteral("300"), QString::number(satisfied), QString::fromLatin1(duty));
            ASSERT_TRUE(d.toPlaintiff && d.toDefendant);
            const Money p = *Money::parse(d.toPlaintiff->toStdString());
            const Money q = *Money::parse(d.toDefendant->toStdString());
            EXPECT_EQ(p + q, *Money::parse(duty)) << duty << " " << satisfied;
            EXPECT_EQ(p.rounded(2), p);
            // each share is within a kopeck of its exact value
            const Money exact = Money::parse(duty)->mulRatio(satisfied, 300);
            EXPECT_LE((p - exact).abs(), Money::fromKopecks(1)) << duty << " " << satisfied;
        }
}

TEST(GspDistribution, FullSatisfactionGivesTheWholeDutyToThePlaintiffLine)
{
    // "100000,00" is read as an amount, not compared as text, so it counts as full satisfaction
    // too.
    for (const auto &[claim, satisfied] : {std::pair{"100000", "100000"}, std::pair{"100000", "100000,00"}}) {
        const TDistribution d = DistributeDuty(claim, satisfied, "4000");
        // Comparing the optional with a QString also requires it to hold a value.
        EXPECT_EQ(d.denied, nbsp("0,00"));
        EXPECT_EQ(d.toPlaintiff, nbsp("4 000,00"));
        EXPECT_EQ(d.toDefendant, nbsp("0,00"));
    }
}

TEST(GspDistribution, SatisfiedAboveClaimDividesNothing)
{
    // Satisfied above the claim leaves the denied amount without a value, while both shares are
    // "0,00".
    const TDistribution d = DistributeDuty("100000", "150000", "4000");
    EXPECT_FALSE(d.denied.has_value());
    EXPECT_EQ(d.toPlaintiff, nbsp("0,00"));
    EXPECT_EQ(d.toDefendant, nbsp("0,00"));
}

TEST(GspDistribution, ZeroClaimNeverDivides)
{
    // A zero or empty claim never becomes a divisor: all three results are "0,00".
    for (const char *claim : {"0", ""}) {
        const TDistribution d = DistributeDuty(claim, "50", "4000");
        EXPECT_EQ(d.denied, nbsp("0,00")) << claim;
        EXPECT_EQ(d.toPlaintiff, nbsp("0,00")) << claim;
        EXPECT_EQ(d.toDefendant, nbsp("0,00")) << claim;
    }
}

TEST(GspDistribution, AFieldThatIsNoAmountLeavesEveryShareEmpty)
{
    // One field that is no amount, in any position, gives three present but empty strings, unlike
    // the missing denied amount above.
    const char *const rows[][3] = {
        {"abc", "50", "4000"},     {"-100", "50", "4000"},       {"100000", "1,2,3", "4000"},
        {"100000", "-50", "4000"}, {"200000", "150000", "руб."},
    };
    for (const auto &r : rows) {
        const TDistribution d = DistributeDuty(r[0], r[1], r[2]);
        EXPECT_EQ(d.denied, QString()) << r[0] << " " << r[1] << " " << r[2];
        EXPECT_EQ(d.toPlaintiff, QString()) << r[0] << " " << r[1] << " " << r[2];
        EXPECT_EQ(d.toDefendant, QString()) << r[0] << " " << r[1] << " " << r[2];
    }
}

TEST(GspAmount, WhatAFieldHolds)
{
    struct Row
    {
        QString text;
        const char *value;
        const char *problem;
    };
    const Row rows[] = {
        {"12500,5", "12500,5", ""},
        {"12500.5", "12500,5", ""},
        {QStringLiteral("1\u00A0000\u00A0000,50"), "1000000,5", ""},
        {"", "0", ""},
        {"  ", "0", ""},
        {"0", "0", ""},
        {"1,2,3", nullptr, "это не число"},
        {QStringLiteral("1 000 000,50 руб."), nullptr, "это не число"},
        {"сто", nullptr, "это не число"},
        {"-100", nullptr, "значение не может быть отрицательным"},
        {"+100", nullptr, "значение пишется без знака"},
        {"1 0 0 0", nullptr, "пробел ставится только между группами из трех цифр"},
        {"99999999999999999999", nullptr, "не больше 15 значащих цифр"},
        {"12345678901234,56", nullptr, "не больше 15 значащих цифр"},
        {"922337203685478", nullptr, "слишком большое значение"},
        {"922337203685477", "922337203685477", ""},
        // kopecks as typed; any digit beyond them is refused, never rounded (once or twice)
        {"1000000,01", "1000000,01", ""},
        {"1000000,010", "1000000,01", ""},
        {"1000000,00495", nullptr, "не больше двух знаков после запятой"},
        {"1000000,005", nullptr, "не больше двух знаков после запятой"},
        {"1000000,0001", nullptr, "не больше двух знаков после запятой"},
        {"1000000,000001", nullptr, "не больше двух знаков после запятой"},
    };
    for (const Row &r : rows) {
        // The field name passed here opens every problem text.
        const TAmountCheck c = CheckAmount(r.text, QStringLiteral("Цена иска"));
        if (r.value) {
            ASSERT_TRUE(c.ok()) << r.text.toStdString();
            EXPECT_EQ(*c.value, *Money::parse(r.value)) << r.text.toStdString();
            EXPECT_TRUE(c.problem.isEmpty());
            // AmountOrZero returns the checked value for an accepted text and zero for a refused
            // one, so figures beside a refused field still compute.
            EXPECT_EQ(AmountOrZero(r.text), *c.value);
        } else {
            EXPECT_FALSE(c.ok()) << r.text.toStdString();
            // the one shape: the field, the text as typed, the reason
            EXPECT_TRUE(c.problem.startsWith(
                QStringLiteral("«Цена иска»: «%1» — %2").arg(r.text.trimmed(), QString::fromUtf8(r.problem))))
                << c.problem.toStdString();
            // figures shown beside a refused field count it as 0
            EXPECT_EQ(AmountOrZero(r.text), Money());
        }
    }
}

TEST(GspKeys, OnlyDigitsCommaAndControlCharacters)
{
    // Typed keys allow only digits, the comma, backspace and carriage return; a point, signs,
    // spaces, letters and Arabic-Indic digits are refused, whereas pasted text goes through
    // FilterPastedNumbers.
    for (QChar c : QStringLiteral("0123456789,\b\r"))
        EXPECT_TRUE(IsAcceptedAmountChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(".-+ aяe\u0661"))
        EXPECT_FALSE(IsAcceptedAmountChar(c)) << int(c.unicode());
}

TEST(GspDuty, ZeroClaimIsComputedNotFixed)
{
    TGSPInputData d = generalFirstInstance();
    // A zero or empty claim still goes through the scale and gets its least duty: 4 000,00 for
    // court type 0, 10 000,00 for court type 1; a text that is no amount gives an empty result.
    EXPECT_EQ(DutyText(d, QStringLiteral("0")), Nb("4 000,00"));
    EXPECT_EQ(DutyText(d, QString()), Nb("4 000,00"));
    d.CourtType = 1;
    EXPECT_EQ(DutyText(d, QStringLiteral("0")), Nb("10 000,00"));
    EXPECT_EQ(DutyText(d, QStringLiteral("1,2,3")), QString());
    EXPECT_EQ(DutyText(d, QStringLiteral("12500.5")), Nb("10 000,00"));
    // Only empty text and "0" are true here; "0,0" is false although its amount is zero.
    EXPECT_TRUE(IsEmptyOrZero(QString()));
    EXPECT_TRUE(IsEmptyOrZero(QStringLiteral("0")));
    EXPECT_FALSE(IsEmptyOrZero(QStringLiteral("0,0")));
}
