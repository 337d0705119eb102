#include "frames/gsp/GspPages.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::gsp;

using tv::Money;
using namespace tv::gsp;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

TGSPInputData generalFirstInstance(bool courtOrder = false) {
    TGSPInputData d;
    d.CourtType = 0;
    d.Instance = 0;
    d.PayerType = 1;
    d.IsCourtCommand = courtOrder;
    return d;
}

QStringList lines(std::initializer_list<const char *> l) {
    QStringList r;
    for (const char *s : l)
        r << QString::fromUtf8(s);
    return r;
}

} // namespace

TEST(GspMass, CourtOrderWithAndWithoutThresholdOption) {
    const QStringList claims = lines({"100000", "1000000", "750000"});
    EXPECT_EQ(MassDutyLines(claims, generalFirstInstance(true), true, false), lines({"2000", "12500", "10000"}));
    // 750 000,00 is not above the threshold; 1 000 000 is computed as an ordinary claim
    EXPECT_EQ(MassDutyLines(claims, generalFirstInstance(true), true, true), lines({"2000", "25000", "10000"}));
    EXPECT_EQ(MassDutyLines(lines({"750000,01"}), generalFirstInstance(true), true, true), lines({"20000"}));
}

TEST(GspMass, OptionIsIgnoredWithoutCourtOrder) {
    // the option only lifts a court order; without one every claim is ordinary
    EXPECT_EQ(MassDutyLines(lines({"1000000"}), generalFirstInstance(false), false, true), lines({"25000"}));
}

TEST(GspMass, EmptyAndForeignLinesCountAsZero) {
    EXPECT_EQ(MassDutyLines(lines({"", "abc", "150000"}), generalFirstInstance(), false, false),
              lines({"4000", "4000", "5500"}));
    EXPECT_TRUE(MassDutyLines({}, generalFirstInstance(), false, false).isEmpty());
}

TEST(GspMass, CourtAndInstanceOfTheRecordApply) {
    TGSPInputData arb = generalFirstInstance();
    arb.CourtType = 1;
    EXPECT_EQ(MassDutyLines(lines({"160000"}), arb, false, false), lines({"13000"}));
    TGSPInputData appeal = generalFirstInstance();
    appeal.Instance = 1;
    appeal.PayerType = 0;
    EXPECT_EQ(MassDutyLines(lines({"5000000"}), appeal, false, false), lines({"15000"}));
}

TEST(GspPaste, NumbersOnePerLinePointsBecomeCommas) {
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("Долг 150 000,50 руб., пени 2.5 руб.")),
              QStringLiteral("150\n000,50\n2,5"));
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("1\t2\r\n3"), QStringLiteral("\r\n")), QStringLiteral("1\r\n2\r\n3"));
    // a trailing separator without digits is not part of the number
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("12. и 7,")), QStringLiteral("12\n7"));
    EXPECT_EQ(FilterPastedNumbers(QStringLiteral("1.2.3")), QStringLiteral("1,2\n3"));
}

TEST(GspPaste, TextWithoutNumbersIsNotFiltered) {
    EXPECT_FALSE(FilterPastedNumbers(QString()).has_value());
    EXPECT_FALSE(FilterPastedNumbers(QStringLiteral("нет чисел, . ,")).has_value());
    // digits of other scripts are not amounts
    EXPECT_FALSE(FilterPastedNumbers(QStringLiteral("\u0661\u0662")).has_value());
}

TEST(GspSummary, SumOfAllFields) {
    EXPECT_EQ(SummaryTotal(lines({"4000", "300", "0", "12,5", "", "x"})), *Money::parse("4312,5"));
}

TEST(GspSurcharge, ThreeOutcomes) {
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

TEST(GspDistribution, PartialSatisfaction) {
    struct Case {
        const char *claim, *satisfied, *duty, *denied, *plaintiff, *defendant;
    } cases[] = {
        {"200000", "150000", "7000", "50000", "5250", "1750"},
        {"300000", "100000", "10000", "200000", "3333,33", "6666,67"},
        {"150000", "50000", "5500", "100000", "1833,3315", "3666,6685"},
        {"100000,5", "0", "4000", "100000,5", "0", "4000"},
    };
    for (const Case &c : cases) {
        const TDistribution d = DistributeDuty(c.claim, c.satisfied, c.duty);
        ASSERT_TRUE(d.denied && d.toPlaintiff && d.toDefendant) << c.claim;
        EXPECT_EQ(*d.denied, QString::fromUtf8(c.denied)) << c.claim;
        EXPECT_EQ(*d.toPlaintiff, QString::fromUtf8(c.plaintiff)) << c.claim;
        EXPECT_EQ(*d.toDefendant, QString::fromUtf8(c.defendant)) << c.claim;
    }
}

TEST(GspDistribution, FullSatisfactionGivesTheWholeDutyToThePlaintiffLine) {
    for (const auto &[claim, satisfied] : {std::pair{"100000", "100000"}, std::pair{"100000", "100000,00"}}) {
        const TDistribution d = DistributeDuty(claim, satisfied, "4000");
        EXPECT_EQ(d.denied, QStringLiteral("0"));
        EXPECT_EQ(d.toPlaintiff, QStringLiteral("4000"));
        EXPECT_EQ(d.toDefendant, QStringLiteral("0"));
    }
}

TEST(GspDistribution, SatisfiedAboveClaimDividesNothing) {
    const TDistribution d = DistributeDuty("100000", "150000", "4000");
    EXPECT_FALSE(d.denied.has_value());
    EXPECT_EQ(d.toPlaintiff, QStringLiteral("0"));
    EXPECT_EQ(d.toDefendant, QStringLiteral("0"));
}

TEST(GspDistribution, ZeroOrNegativeClaimNeverDivides) {
    for (const char *claim : {"0", "", "abc", "-100"}) {
        const TDistribution d = DistributeDuty(claim, "-50", "4000");
        EXPECT_EQ(d.denied, QStringLiteral("0")) << claim;
        EXPECT_EQ(d.toPlaintiff, QStringLiteral("0")) << claim;
        EXPECT_EQ(d.toDefendant, QStringLiteral("0")) << claim;
    }
}

TEST(GspResult, LinesOfTheDocument) {
    TGSPInputData d;
    d.CourtType = 1;
    d.Instance = 3;
    d.PayerType = 0;
    d.IsCourtCommand = true;
    d.DebtSum = *Money::parse("2750,5");
    EXPECT_EQ(ResultText(d, QStringLiteral("80000")),
              QStringLiteral("Суд: Арбитражный суд\n"
                             "Инстанция: Кассационная или надзорная жалоба в ВС РФ, жалоба на определение ВС РФ\n"
                             "Плательщик ГП: Юридическое лицо\n"
                             "Судебный приказ: Да\n"
                             "Защита прав потребителей: Нет\n"
                             "Сумма: 2750,5\n"
                             "Госпошлина: 80000"));
    TGSPInputData g;
    g.PayerType = 1;
    g.IsConsumerProtection = true;
    const QString text = ResultText(g, QStringLiteral("4000"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Суд: Суд общей юрисдикции или мировой судья\nИнстанция: Первая инстанция\n"
                                               "Плательщик ГП: Физическое лицо\nСудебный приказ: Нет\n"
                                               "Защита прав потребителей: Да\nСумма: 0\n")));
}

TEST(GspKeys, OnlyDigitsCommaAndControlCharacters) {
    for (QChar c : QStringLiteral("0123456789,\b\r"))
        EXPECT_TRUE(IsAcceptedAmountChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(".-+ aяe\u0661"))
        EXPECT_FALSE(IsAcceptedAmountChar(c)) << int(c.unicode());
}

TEST(GspDuty, ZeroClaimIsComputedNotFixed) {
    TGSPInputData d = generalFirstInstance();
    EXPECT_EQ(DutyText(d, QStringLiteral("0")), QStringLiteral("4000"));
    EXPECT_EQ(DutyText(d, QString()), QStringLiteral("4000"));
    d.CourtType = 1;
    EXPECT_EQ(DutyText(d, QStringLiteral("0")), QStringLiteral("10000"));
    EXPECT_TRUE(IsEmptyOrZero(QString()));
    EXPECT_TRUE(IsEmptyOrZero(QStringLiteral("0")));
    EXPECT_FALSE(IsEmptyOrZero(QStringLiteral("0,0")));
}
