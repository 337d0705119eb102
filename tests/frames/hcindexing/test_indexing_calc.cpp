// Indexation by consumer price indices without widgets: the formula lines, the
// year table, the index and the indexed sum, the refusals, and the texts the
// template receives.

#include "frames/hcindexing/IndexingCalc.h"
#include "frames/hcindexing/IndexingInputs.h"
#include "frames/hcindexing/IpcStore.h"
#include "services/Texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

using namespace tv;
using namespace tv::hcindexing;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kNb = QString(QChar(0x00A0));

// "100 000,00" with the no-break spaces the document uses between digit groups.
QString Nb(const char *text)
{
    static const QRegularExpression groupGap(QStringLiteral("(?<=\\d) (?=\\d{3}(\\D|$))"));
    return QString::fromUtf8(text).replace(groupGap, kNb);
}

Money Rub(const char *text)
{
    return *Money::parse(text);
}

QDate D(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// Expected texts of one mt_out line: from, to, days, percent, formula, delta.
struct LineText
{
    int idrec;
    const char *from, *to;
    int days;
    const char *perc, *fx, *delta;
};

void ExpectLines(const TIndexingResult &r, const std::vector<LineText> &expected)
{
    ASSERT_EQ(r.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TOutLine &l = r.lines[i];
        const LineText &e = expected[i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(l.idrec, e.idrec);
        EXPECT_EQ(tv::DateText(l.ffrom), QString::fromLatin1(e.from));
        EXPECT_EQ(tv::DateText(l.fto), QString::fromLatin1(e.to));
        EXPECT_EQ(l.fdays, e.days);
        EXPECT_EQ(l.fperc.Format(2), Nb(e.perc));
        EXPECT_EQ(l.ffx, Nb(e.fx));
        EXPECT_EQ(tv::MoneyText(l.fdelta), Nb(e.delta));
    }
}

// Each line's increase is what a reader gets from its own formula, rounded once
// to kopecks: a month in part from the sum, the index and the days it prints (to
// the kopeck), the whole months from the sum times the product of the factors it
// prints less one (to within a rounding). The note says when the lines add up to
// other than the total, and the indexed sum is the awarded sum times the index
// (the index as shown has 18 decimals: a product near half a kopeck may round
// either way from it).
void ExpectEachLineItsOwnProduct(const TIndexingResult &r)
{
    Money total;
    for (const TOutLine &l : r.lines) {
        SCOPED_TRACE(l.ffx.toStdString());
        const Int128 kopecks = l.fsum.raw() / 100;
        if (l.idrec != 1) {
            // fperc is the month's index in percent: ipc hundredths × 10^16
            const Int128 ipc = l.fperc.Raw() / Int128(10000000000000000LL);
            const Int128 num = kopecks * (ipc - 10000) * l.fdays;
            EXPECT_EQ(l.fdelta, Money::fromKopecks(
                                    roundDiv(num, Int128(10000) * l.ffrom.daysInMonth(), Rounding::HalfAwayFromZero)));
        } else {
            const QString factors = l.ffx.section(QLatin1Char('('), 1).section(QStringLiteral(" − 1)"), 0, 0);
            long double product = 1;
            for (const QString &f : factors.split(QStringLiteral(" × ")))
                product *= QString(f).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            const long double own = (long double)(l.fsum.raw()) / 10000 * (product - 1);
            EXPECT_NEAR(double((long double)(l.fdelta.raw()) / 10000 - own), 0.0, 0.005 + 1e-6);
        }
        total += l.fdelta;
    }
    EXPECT_EQ(r.linesTotal, total);
    EXPECT_EQ(r.LinesDifferFromTotal(), r.pricesRose && total != r.indexedSum - r.sum);
    EXPECT_EQ(ConclusionText(r).contains(QStringLiteral("отличается от суммы строк")), r.LinesDifferFromTotal());
    EXPECT_LE((r.index.Apply(r.sum) - r.indexedSum).abs(), Money::fromKopecks(1));
}

} // namespace

TEST(IndexingCalc, WorkedExampleWithTheBuiltInIndices)
{
    const TIndexingResult r = Calculate(Rub("100000"), D("15.01.2020"), D("10.03.2020"), BuiltInIpcRows());
    ExpectLines(r, {
                       {0, "15.01.2020", "31.01.2020", 17, "100,40", "+ 0,40\u00A0% × (17/31) × 100 000,00", "219,35"},
                       {1, "01.02.2020", "29.02.2020", 29, "100,33", "+ 100 219,35 × (1,0033 − 1)", "330,72"},
                       {2, "01.03.2020", "10.03.2020", 10, "100,55", "+ 0,55\u00A0% × (10/31) × 100 550,08", "178,40"},
                   });
    EXPECT_EQ(tv::MoneyText(r.lines[0].fsum), Nb("100 000,00"));
    EXPECT_EQ(tv::MoneyText(r.lines[2].fsum), Nb("100 550,08"));
    EXPECT_EQ(r.index.Format(6), QStringLiteral("1,007285"));
    EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb("100 728,47"));
    EXPECT_EQ(tv::MoneyText(r.Increase()), QStringLiteral("728,47"));
    EXPECT_EQ(r.details, QStringLiteral("17 дней : 1,003300 × 10 дней"));
    EXPECT_EQ(r.indexedSum, Money::fromKopecks(10072847)); // 100 728,474… rounded once
    ExpectEachLineItsOwnProduct(r);

    // the year table holds every month of 2020 the table has, also those after the stop
    ASSERT_EQ(r.years.size(), 1u);
    EXPECT_EQ(r.years[0].fyear, 2020);
    EXPECT_EQ(r.years[0].f[0], 10040);
    EXPECT_EQ(r.years[0].f[9], 10043);
}

// Every line prints its own product rounded to kopecks, and where the lines so
// rounded add up to other than the total (the exact product rounded once), the
// conclusion says so. 250 000,00 × 0,29 % × 21/30 = 507,50; 250 507,50 × (1,0034 ×
// 1,0004 × 1,0020 × 0,9976 − 1) = 250 507,50 × 0,0033950212… = 850,4783…;
// 251 357,98 × 0,16 % × 25/30 = 335,1439…: 1 022,84 against 251 022,8338… − 250 000.
TEST(IndexingCalc, EachLineIsItsOwnFormulaAndADifferenceFromTheTotalIsSaid)
{
    const TIndexingResult r = Calculate(Rub("250000"), D("10.04.2019"), D("25.09.2019"), BuiltInIpcRows());
    ExpectLines(r, {
                       {0, "10.04.2019", "30.04.2019", 21, "100,29", "+ 0,29\u00A0% × (21/30) × 250 000,00", "507,50"},
                       {1, "01.05.2019", "31.08.2019", 123, "100,34",
                        "+ 250 507,50 × (1,0034 × 1,0004 × 1,0020 × 0,9976 − 1)", "850,48"},
                       {2, "01.09.2019", "25.09.2019", 25, "99,84", "− 0,16\u00A0% × (25/30) × 251 357,98", "-335,14"},
                   });
    EXPECT_EQ(r.index.Format(6), QStringLiteral("1,004091"));
    EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb("251 022,83"));
    EXPECT_EQ(tv::MoneyText(r.Increase()), Nb("1 022,83"));
    EXPECT_EQ(tv::MoneyText(r.linesTotal), Nb("1 022,84"));
    EXPECT_TRUE(r.LinesDifferFromTotal());
    EXPECT_EQ(ConclusionText(r),
              Nb("Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется. Каждая "
                 "строка расчета округлена до копеек отдельно, а сумма индексации округлена один раз, от точного "
                 "произведения индексов, поэтому она отличается от суммы строк (1 022,84\u00A0руб.)."));
    EXPECT_EQ(OutTable(r).rows.at(2).at(6), QStringLiteral("−335,14"));
    ExpectEachLineItsOwnProduct(r);

    // lines that add up to the total: nothing to say
    const TIndexingResult even = Calculate(Rub("100000"), D("15.01.2020"), D("10.03.2020"), BuiltInIpcRows());
    EXPECT_EQ(even.linesTotal, even.Increase());
    EXPECT_FALSE(even.LinesDifferFromTotal());
    EXPECT_EQ(
        ConclusionText(even),
        QStringLiteral("Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется."));
    // prices that did not rise: the lines are not shown, nor anything of them
    const TIndexingResult fell = Calculate(Rub("9687,5"), D("02.07.2019"), D("31.08.2019"), BuiltInIpcRows());
    EXPECT_FALSE(fell.pricesRose);
    EXPECT_NE(fell.linesTotal, fell.indexedSum - fell.sum);
    EXPECT_FALSE(fell.LinesDifferFromTotal());
}

// Periods of the table tests, each with its own rows.
struct PeriodCase
{
    const char *name;
    const char *sum, *start, *stop;
    std::vector<TIpcRow> rows;
    std::vector<LineText> lines;
    const char *index, *indexed, *details;
};

class IndexingPeriods : public ::testing::TestWithParam<PeriodCase>
{};

TEST_P(IndexingPeriods, LinesIndexAndTotal)
{
    const PeriodCase &c = GetParam();
    const TIndexingResult r = Calculate(Rub(c.sum), D(c.start), D(c.stop), c.rows);
    ExpectLines(r, c.lines);
    EXPECT_EQ(r.index.Format(6), Nb(c.index));
    EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb(c.indexed));
    EXPECT_EQ(r.details, QString::fromUtf8(c.details));
    ExpectEachLineItsOwnProduct(r);
}

const std::vector<TIpcRow> kRows2020 = {{2020, 1, 10040}, {2020, 2, 10033}, {2020, 3, 10055}, {2020, 4, 10083}};

INSTANTIATE_TEST_SUITE_P(
    Table, IndexingPeriods,
    ::testing::Values(
        // whole months only: one line listing every factor
        PeriodCase{"FullMonthsOnly",
                   "100000",
                   "01.02.2020",
                   "31.03.2020",
                   kRows2020,
                   {{1, "01.02.2020", "31.03.2020", 60, "100,88", "+ 100 000,00 × (1,0033 × 1,0055 − 1)", "881,82"}},
                   "1,008818",
                   "100 881,82",
                   "29 дней : 1,003300 × 31 день : 1,005500"},
        // an index of exactly 100 adds nothing
        PeriodCase{"IndexOf100",
                   "5000",
                   "01.02.2020",
                   "29.02.2020",
                   {{2020, 2, 10000}},
                   {{1, "01.02.2020", "29.02.2020", 29, "100,00", "+ 5 000,00 × (1,0000 − 1)", "0,00"}},
                   "1,000000",
                   "5 000,00",
                   "29 дней : 1,000000"},
        // inside one month: that month's share of days, not up to its end
        PeriodCase{"WithinOneMonth",
                   "100000",
                   "05.03.2020",
                   "14.03.2020",
                   kRows2020,
                   {{0, "05.03.2020", "14.03.2020", 10, "100,55", "+ 0,55\u00A0% × (10/31) × 100 000,00", "177,42"}},
                   "1,001774",
                   "100 177,42",
                   "10 дней"},
        // from the 1st to a day inside the same month: the share, not the whole month
        PeriodCase{"FirstDaysOfOneMonth",
                   "100000",
                   "01.03.2020",
                   "10.03.2020",
                   kRows2020,
                   {{0, "01.03.2020", "10.03.2020", 10, "100,55", "+ 0,55\u00A0% × (10/31) × 100 000,00", "177,42"}},
                   "1,001774",
                   "100 177,42",
                   "10 дней"},
        // one whole month
        PeriodCase{"OneWholeMonth",
                   "100000",
                   "01.03.2020",
                   "31.03.2020",
                   kRows2020,
                   {{1, "01.03.2020", "31.03.2020", 31, "100,55", "+ 100 000,00 × (1,0055 − 1)", "550,00"}},
                   "1,005500",
                   "100 550,00",
                   "31 день : 1,005500"},
        // across a year end
        PeriodCase{"AcrossAYearEnd",
                   "50000",
                   "15.12.2019",
                   "20.01.2020",
                   {{2019, 11, 10028}, {2019, 12, 10036}, {2020, 1, 10040}, {2020, 2, 10033}},
                   {{0, "15.12.2019", "31.12.2019", 17, "100,36", "+ 0,36\u00A0% × (17/31) × 50 000,00", "98,71"},
                    {2, "01.01.2020", "20.01.2020", 20, "100,40", "+ 0,40\u00A0% × (20/31) × 50 098,71", "129,29"}},
                   "1,004560",
                   "50 228,00",
                   "17 дней : 20 дней"},
        // deflation: a negative share
        PeriodCase{"IndexBelow100",
                   "10000",
                   "10.08.2017",
                   "31.08.2017",
                   {{2017, 8, 9946}},
                   {{0, "10.08.2017", "31.08.2017", 22, "99,46", "− 0,54\u00A0% × (22/31) × 10 000,00", "-38,32"}},
                   "0,996168",
                   "9 961,68",
                   "22 дня"},
        // the 2024 example with the shipped indices: a rise, not 0,00
        PeriodCase{"Shipped2024",
                   "100000",
                   "15.01.2024",
                   "21.03.2024",
                   BuiltInIpcRows(),
                   {{0, "15.01.2024", "31.01.2024", 17, "100,86", "+ 0,86\u00A0% × (17/31) × 100 000,00", "471,61"},
                    {1, "01.02.2024", "29.02.2024", 29, "100,68", "+ 100 471,61 × (1,0068 − 1)", "683,21"},
                    {2, "01.03.2024", "21.03.2024", 21, "100,39", "+ 0,39\u00A0% × (21/31) × 101 154,82", "267,24"}},
                   "1,014221",
                   "101 422,06",
                   "17 дней : 1,006800 × 21 день"},
        // each line is its own product rounded once: 100 368,00 × (1,0031 × … × 0,9948 − 1)
        // = 14 899,6945…; the lines add up to 15 306,11, the total, the exact product
        // 115 306,1171… rounded once, is 115 306,12 (the document says so)
        PeriodCase{"EachLineItsOwnProduct",
                   "100000",
                   "15.06.2021",
                   "20.09.2022",
                   BuiltInIpcRows(),
                   {{0, "15.06.2021", "30.06.2021", 16, "100,69", "+ 0,69\u00A0% × (16/30) × 100 000,00", "368,00"},
                    {1, "01.07.2021", "31.08.2022", 427, "114,85",
                     "+ 100 368,00 × (1,0031 × 1,0017 × 1,0060 × 1,0111 × 1,0096 × 1,0082 × 1,0099 × 1,0117 × "
                     "1,0761 × 1,0156 × 1,0012 × 0,9965 × 0,9961 × 0,9948 − 1)",
                     "14 899,69"},
                    {2, "01.09.2022", "20.09.2022", 20, "100,05", "+ 0,05\u00A0% × (20/30) × 115 267,69", "38,42"}},
                   "1,153061",
                   "115 306,12",
                   "16 дней : 1,003100 × 1,001700 × 1,006000 × 1,011100 × 1,009600 × 1,008200 × 1,009900 × "
                   "1,011700 × 1,076100 × 1,015600 × 1,001200 × 0,996500 × 0,996100 × 0,994800 × 20 дней"},
        // 3 000 × 1,004034999… = 3 012,104998…: 3 012,10, not 3 012,11 from a rounding on a rounding
        PeriodCase{"RoundedOnce",
                   "3000",
                   "04.04.2018",
                   "05.05.2018",
                   BuiltInIpcRows(),
                   {{0, "04.04.2018", "30.04.2018", 27, "100,38", "+ 0,38\u00A0% × (27/30) × 3 000,00", "10,26"},
                    {2, "01.05.2018", "05.05.2018", 5, "100,38", "+ 0,38\u00A0% × (5/31) × 3 010,26", "1,84"}},
                   "1,004035",
                   "3 012,10",
                   "27 дней : 5 дней"}),
    [](const ::testing::TestParamInfo<PeriodCase> &info) { return std::string(info.param.name); });

TEST(IndexingCalc, YearTableCoversEveryYearOfThePeriodWithAllItsMonths)
{
    const TIndexingResult r = Calculate(Rub("1000"), D("20.11.2019"), D("05.02.2021"), BuiltInIpcRows());
    ASSERT_EQ(r.years.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.years[i].fyear, 2019 + int(i));
        for (int m = 0; m < 12; ++m)
            EXPECT_TRUE(r.years[i].f[m].has_value()) << r.years[i].fyear << "-" << m + 1;
    }
    EXPECT_EQ(r.years[0].f[11], 10036);
    // the whole months run from December 2019 to January 2021
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(tv::DateText(r.lines[1].ffrom), QStringLiteral("01.12.2019"));
    EXPECT_EQ(tv::DateText(r.lines[1].fto), QStringLiteral("31.01.2021"));
    EXPECT_EQ(r.lines[1].fdays, 31 + 366 + 31);
    EXPECT_EQ(r.lines[1].ffx.count(QStringLiteral(" × ")), 14); // the sum and 14 factors
    EXPECT_TRUE(r.lines[1].ffx.endsWith(QStringLiteral(" − 1)")));
    ExpectEachLineItsOwnProduct(r);

    const TTextTable t = OutIpcTable(r);
    EXPECT_EQ(t.name, QStringLiteral("mt_out_ipc"));
    EXPECT_EQ(t.fields.size(), 13);
    EXPECT_EQ(t.rows[0][12], QStringLiteral("100,36"));
}

TEST(IndexingCalc, LongPeriodsLinesAreTheirOwnProducts)
{
    // every start day of a year against stops a prime number of days apart
    const auto &rows = BuiltInIpcRows();
    int checked = 0;
    for (QDate start = D("01.01.2010"); start < D("01.01.2011"); start = start.addDays(7))
        for (int len : {0, 13, 29, 97, 400, 1789, 4500}) {
            const TIndexingResult r = Calculate(Rub("1234567,89"), start, start.addDays(len), rows);
            ExpectEachLineItsOwnProduct(r);
            for (size_t i = 1; i < r.lines.size(); ++i)
                EXPECT_LT(r.lines[i - 1].idrec, r.lines[i].idrec);
            ++checked;
        }
    EXPECT_GT(checked, 300);
}

TEST(IndexingCalc, RefusesEmptyDatesAReversedPeriodAndANegativeSum)
{
    struct Refusal
    {
        QDate start, stop;
        const char *sum;
        const char *message;
    };
    const Refusal cases[] = {
        {QDate(), D("10.03.2020"), "1", "Укажите дату начала периода индексации."},
        {D("10.03.2020"), QDate(), "1", "Укажите дату окончания периода индексации."},
        {D("11.03.2020"), D("10.03.2020"), "1", "Дата начала периода индексации позже даты его окончания."},
        {D("01.03.2020"), D("10.03.2020"), "-1", "Размер присужденной суммы не может быть отрицательным."},
        {D("01.03.2020"), D("10.03.2020"), "0", "Размер присужденной суммы должен быть больше нуля."},
        {D("01.03.2020"), D("10.03.2020"), "0,001", "Размер присужденной суммы указывается в рублях и копейках."},
    };
    for (const Refusal &c : cases) {
        try {
            Calculate(Rub(c.sum), c.start, c.stop, BuiltInIpcRows());
            ADD_FAILURE() << "not refused: " << c.message;
        } catch (const CalcError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_TRUE(CheckPeriod(D("10.03.2020"), D("10.03.2020")).isEmpty());
}

TEST(IndexingCalc, FixedPointFormats)
{
    EXPECT_EQ(TFixed::FromRatio(10033, 10000).Format(4), QStringLiteral("1,0033"));
    EXPECT_EQ(TFixed::FromRatio(10033, 10000).Format(6), QStringLiteral("1,003300"));
    EXPECT_EQ(TFixed::FromRatio(2, 3).Format(6), QStringLiteral("0,666667"));
    EXPECT_EQ(TFixed::FromRatio(12345678, 1).Format(2), Nb("12 345 678,00"));
    EXPECT_EQ(TFixed::FromRatio(5, 1000).Format(2), QStringLiteral("0,01")); // half away from zero
    EXPECT_EQ(FormatIpc(-54), QStringLiteral("-0,54"));
    EXPECT_EQ(FormatIpc(10040), QStringLiteral("100,40"));
}

TEST(IndexingCalc, TemplateVariablesAndTheLinesTable)
{
    const TIndexingResult r = Calculate(Rub("100000"), D("15.01.2020"), D("10.03.2020"), BuiltInIpcRows());
    const auto vars = ReportVariables({QStringLiteral("100000"), D("15.01.2020"), D("10.03.2020")}, r);
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Долг"), Nb("100 000,00")},
        {QStringLiteral("Индекс"), QStringLiteral("1,007285")},
        {QStringLiteral("ИндексПодробно"), QStringLiteral("17 дней : 1,003300 × 10 дней")},
        {QStringLiteral("ИндексСумма"), QStringLiteral("728,47")},
        {QStringLiteral("ДолгИндекс"), Nb("100 728,47")},
        {QStringLiteral("Период"), QStringLiteral("15.01.2020\u00A0– 10.03.2020")},
        {QStringLiteral("ИндексВывод"),
         QStringLiteral("Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется.")},
    };
    EXPECT_EQ(vars, expected);

    const TTextTable t = OutTable(r);
    EXPECT_EQ(t.name, QStringLiteral("mt_out"));
    EXPECT_EQ(t.fields, QStringList({"fsum", "ffrom", "fto", "fdays", "fperc", "ffx", "fdelta", "idrec"}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[1], QStringList({Nb("100 219,35"), "01.02.2020", "29.02.2020", "29", "100,33",
                                      Nb("+ 100 219,35 × (1,0033 − 1)"), "330,72", "1"}));
}

// Prices fell over the period: the months still count inside the product (the
// index is shown), but nothing is indexed. 0,9946 × 0,9985 = 0,99310810, and
// 100 000 × that is 99 310,81: an increase of −689,19 that no creditor claims.
TEST(IndexingCalc, APeriodOfFallingPricesIsNotIndexed)
{
    const TIndexingResult r = Calculate(Rub("100000"), D("01.08.2017"), D("30.09.2017"), BuiltInIpcRows());
    EXPECT_EQ(r.index.Format(6), QStringLiteral("0,993108"));
    EXPECT_FALSE(r.pricesRose);
    EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb("99 310,81")); // the product, before the decision
    EXPECT_EQ(tv::MoneyText(r.Increase()), QStringLiteral("0,00"));
    EXPECT_EQ(tv::MoneyText(r.IndexedTotal()), Nb("100 000,00"));

    const auto vars = ReportVariables({QStringLiteral("100000"), D("01.08.2017"), D("30.09.2017")}, r);
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Долг"), Nb("100 000,00")},
        {QStringLiteral("Индекс"), QStringLiteral("0,993108")},
        {QStringLiteral("ИндексПодробно"), QStringLiteral("31 день : 0,994600 × 30 дней : 0,998500")},
        {QStringLiteral("ИндексСумма"), QStringLiteral("0,00")},
        {QStringLiteral("ДолгИндекс"), Nb("100 000,00")},
        {QStringLiteral("Период"), QStringLiteral("01.08.2017\u00A0– 30.09.2017")},
        {QStringLiteral("ИндексВывод"), QStringLiteral("Цены за период не выросли (индекс за период не больше\u00A01), "
                                                       "поэтому присужденная сумма не индексируется.")},
    };
    EXPECT_EQ(vars, expected);

    // one line over the whole period says why, with nothing negative in it
    const TTextTable t = OutTable(r);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0],
              QStringList({Nb("100 000,00"), "01.08.2017", "30.09.2017", "61", "99,31",
                           QStringLiteral("Индекс за период 0,993108 не больше\u00A01: цены не выросли, сумма "
                                          "не индексируется"),
                           "0,00", "1"}));
}

// The decision is the period's, as the index is one product over the period: a
// month of falling prices inside a period of rising ones lowers the sum in its
// line, and the period is indexed by the whole product. Worked with exact fractions:
// 100 000 × (1 − 0,54 % × 22/31) = 99 616,774…; × 0,9985 × 1,0020 × 1,0022 =
// 99 885,550…; × (1 + 0,42 % × 15/31) = 100 088,542…, index 1,000885. Each line from
// the sum it prints: −0,54 % × 22/31 × 100 000,00 = −383,2258…, 99 616,77 × (0,9985 ×
// 1,0020 × 1,0022 − 1) = 268,7753…, 0,42 % × 15/31 × 99 885,55 = 202,9932…:
// −383,23 + 268,78 + 202,99 = 88,54, the total.
TEST(IndexingCalc, AFallingLineInsideARisingPeriodCountsInTheProduct)
{
    const std::vector<TIpcRow> rows = {
        {2017, 8, 9946}, {2017, 9, 9985}, {2017, 10, 10020}, {2017, 11, 10022}, {2017, 12, 10042}};
    const TIndexingResult r = Calculate(Rub("100000"), D("10.08.2017"), D("15.12.2017"), rows);
    EXPECT_TRUE(r.pricesRose);
    EXPECT_EQ(r.index.Format(6), QStringLiteral("1,000885"));
    EXPECT_EQ(tv::MoneyText(r.Increase()), QStringLiteral("88,54"));
    EXPECT_EQ(tv::MoneyText(r.IndexedTotal()), Nb("100 088,54"));
    ExpectLines(
        r, {
               {0, "10.08.2017", "31.08.2017", 22, "99,46", "− 0,54\u00A0% × (22/31) × 100 000,00", "-383,23"},
               {1, "01.09.2017", "30.11.2017", 91, "100,27", "+ 99 616,77 × (0,9985 × 1,0020 × 1,0022 − 1)", "268,78"},
               {2, "01.12.2017", "15.12.2017", 15, "100,42", "+ 0,42\u00A0% × (15/31) × 99 885,55", "202,99"},
           });
    EXPECT_EQ(r.details, QStringLiteral("22 дня : 0,998500 × 1,002000 × 1,002200 × 15 дней"));
    ExpectEachLineItsOwnProduct(r);
    // the document writes the fall with the formulas' minus sign
    const TTextTable t = OutTable(r);
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0][6], QStringLiteral("−383,23"));
    EXPECT_EQ(t.rows[2][6], QStringLiteral("202,99"));

    // the same months up to 10.10.2017: 0,99616774 × 0,9985 × (1 + 0,20 % × 10/31) =
    // 0,995315 — the rise of October does not make up for the fall, nothing is indexed
    const TIndexingResult fell = Calculate(Rub("100000"), D("10.08.2017"), D("10.10.2017"), rows);
    EXPECT_FALSE(fell.pricesRose);
    EXPECT_EQ(fell.index.Format(6), QStringLiteral("0,995315"));
    EXPECT_EQ(tv::MoneyText(fell.Increase()), QStringLiteral("0,00"));
    const TTextTable none = OutTable(fell);
    ASSERT_EQ(none.rows.size(), 1);
    EXPECT_EQ(none.rows[0], QStringList({Nb("100 000,00"), "10.08.2017", "10.10.2017", "62", "99,53",
                                         QStringLiteral("Индекс за период 0,995315 не больше\u00A01: цены не выросли, "
                                                        "сумма не индексируется"),
                                         "0,00", "1"}));
}

// An index of exactly 1 is no rise either.
TEST(IndexingCalc, AnIndexOfExactlyOneIsNotIndexed)
{
    const TIndexingResult r = Calculate(Rub("5000"), D("01.02.2020"), D("29.02.2020"), {{2020, 2, 10000}});
    EXPECT_FALSE(r.pricesRose);
    EXPECT_EQ(tv::MoneyText(r.Increase()), QStringLiteral("0,00"));
    EXPECT_EQ(OutTable(r).rows.at(0).at(5),
              QStringLiteral("Индекс за период 1,000000 не больше\u00A01: цены не выросли, сумма не индексируется"));
}

// The day counts of the details agree with their number: 1 день, 2 дня, 5 дней, 11 дней, 21 день.
TEST(IndexingCalc, DetailsDayWordsAgreeWithTheCount)
{
    const std::vector<TIpcRow> rows = {{2020, 1, 10040}, {2020, 2, 10033}, {2020, 3, 10055}};
    const struct
    {
        const char *start, *stop, *details;
    } cases[] = {
        {"31.01.2020", "02.03.2020", "1 день : 1,003300 × 2 дня"},
        {"27.01.2020", "04.03.2020", "5 дней : 1,003300 × 4 дня"},
        {"21.01.2020", "11.03.2020", "11 дней : 1,003300 × 11 дней"},
        {"11.01.2020", "21.03.2020", "21 день : 1,003300 × 21 день"},
        {"01.03.2020", "22.03.2020", "22 дня"},
        {"01.03.2020", "14.03.2020", "14 дней"},
    };
    for (const auto &c : cases) {
        const TIndexingResult r = Calculate(Rub("1000"), D(c.start), D(c.stop), rows);
        EXPECT_EQ(r.details, QString::fromUtf8(c.details)) << c.start << " - " << c.stop;
    }
}

// A month of the period without its index refuses the whole calculation, naming
// the months: a result would hide the missing rise.
TEST(IndexingCalc, PeriodWithAMonthWithoutItsIndexIsRefused)
{
    std::vector<TIpcRow> withoutFebruary = BuiltInIpcRows();
    std::erase_if(withoutFebruary, [](const TIpcRow &r) { return r.year == 2020 && r.month == 2; });
    std::vector<TIpcRow> outOfLimits = BuiltInIpcRows();
    for (TIpcRow &r : outOfLimits)
        if (r.year == 2020 && r.month == 3)
            r.ipc = 0;
    const struct
    {
        const char *start, *stop;
        std::vector<TIpcRow> rows;
        const char *message;
    } cases[] = {
        {"15.06.2025", "31.08.2025", BuiltInIpcRows(),
         "Нет индексов потребительских цен за: 07.2025, 08.2025. Добавьте их в таблицу индексов."},
        {"01.07.2025", "01.07.2025", BuiltInIpcRows(),
         "Нет индексов потребительских цен за: 07.2025. Добавьте их в таблицу индексов."},
        {"15.01.2020", "10.03.2020", withoutFebruary,
         "Нет индексов потребительских цен за: 02.2020. Добавьте их в таблицу индексов."},
        {"15.01.2020", "10.03.2020", outOfLimits,
         "Нет индексов потребительских цен за: 03.2020. Добавьте их в таблицу индексов."},
        {"31.12.2009", "01.01.2010", BuiltInIpcRows(),
         "Нет индексов потребительских цен за: 12.2009. Добавьте их в таблицу индексов."},
        // a long gap names its first 24 months and counts the rest
        {"01.07.2025", "31.12.2027", BuiltInIpcRows(),
         "Нет индексов потребительских цен за: 07.2025, 08.2025, 09.2025, 10.2025, 11.2025, 12.2025, 01.2026, "
         "02.2026, 03.2026, 04.2026, 05.2026, 06.2026, 07.2026, 08.2026, 09.2026, 10.2026, 11.2026, 12.2026, "
         "01.2027, 02.2027, 03.2027, 04.2027, 05.2027, 06.2027 и еще 6 мес. Добавьте их в таблицу индексов."},
    };
    for (const auto &c : cases) {
        try {
            Calculate(Rub("100000"), D(c.start), D(c.stop), c.rows);
            ADD_FAILURE() << "computed: " << c.start << " - " << c.stop;
        } catch (const CalcError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_NO_THROW(Calculate(Rub("100000"), D("01.06.2025"), D("30.06.2025"), BuiltInIpcRows()));
}

// Figures worked out with exact fractions for long periods, large and tiny sums:
// the total is the exact product rounded once, each line its own product (the sum
// it prints times its factor less one) rounded once.
TEST(IndexingCalc, ExactFiguresOfLongPeriodsAndLargeSums)
{
    const struct
    {
        const char *sum, *start, *stop, *index, *total;
        std::vector<const char *> deltas;
    } cases[] = {
        // 2 930 875 666,5794…; each line from the sum it prints: 15 675 029,8844… (from
        // 987 654 321,99), 1 921 890 888,8975… (from 1 003 329 351,87), 5 655 425,7988… (from
        // 2 925 220 240,78): 1 943 221 344,58 against an increase of 1 943 221 344,59
        {"987654321,99",
         "02.01.2010",
         "29.06.2025",
         "2,967512",
         "2 930 875 666,58",
         {"15 675 029,88", "1 921 890 888,90", "5 655 425,80"}},
        // 2 535 722,847…; lines 326,5631… + 1 300 233,9467… (from 1 234 894,45) + 594,4439…
        // (from 2 535 128,40): 1 301 154,95 against an increase of 1 301 154,96
        {"1234567,89", "31.07.2013", "01.02.2024", "2,053936", "2 535 722,85", {"326,56", "1 300 233,95", "594,44"}},
        // 53 855 473,0946…; lines 20 892,8571… + 3 806 589,9466… (from 50 020 892,86) +
        // 27 990,2910… (from 53 827 482,80): 3 855 473,10 against 3 855 473,09
        {"50000000",
         "28.02.2022",
         "01.04.2022",
         "1,077109",
         "53 855 473,09",
         {"20 892,86", "3 806 589,95", "27 990,29"}},
        // one kopeck × 1,0657…: still one kopeck
        {"0,01", "01.12.2014", "31.01.2015", "1,065709", "0,01", {"0,00"}},
        // a fall: 776,2796…
        {"777,77", "10.08.2017", "20.08.2017", "0,998084", "776,28", {"-1,49"}},
    };
    for (const auto &c : cases) {
        const TIndexingResult r = Calculate(Rub(c.sum), D(c.start), D(c.stop), BuiltInIpcRows());
        EXPECT_EQ(r.index.Format(6), QString::fromUtf8(c.index)) << c.sum;
        EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb(c.total)) << c.sum;
        ASSERT_EQ(r.lines.size(), c.deltas.size()) << c.sum;
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(tv::MoneyText(r.lines[i].fdelta), Nb(c.deltas[i])) << c.sum << " line " << i;
        ExpectEachLineItsOwnProduct(r);
    }
}

// Sums whose indexed value is exactly a whole number of kopecks and a half
// (worked out with exact fractions): the half goes up, as for any amount, and a
// line whose own product ends in half a kopeck goes away from zero too.
TEST(IndexingCalc, ExactHalfKopecksRoundUp)
{
    const struct
    {
        const char *sum, *start, *stop, *total;
        std::vector<const char *> deltas;
    } cases[] = {
        // 3 879 650 × (1 + 0,29 % × 1/31) = 3 880 012,935
        {"3879650", "10.03.2018", "10.03.2018", "3 880 012,94", {"362,94"}},
        // 3 879 650 × (1 + 0,29 % × 3/31) = 3 880 738,805
        {"3879650", "10.03.2018", "12.03.2018", "3 880 738,81", {"1 088,81"}},
        // 30 281 466 739,545; lines 61 806 250 + 114 353 613,75 + 74 056 875,795
        {"30031250000",
         "10.03.2018",
         "20.05.2018",
         "30 281 466 739,55",
         {"61 806 250,00", "114 353 613,75", "74 056 875,80"}},
        // 2 420 001 588,105; lines 5 270 000 + 7 945 641 + 4 285 947,105
        {"2402500000",
         "15.01.2020",
         "10.03.2020",
         "2 420 001 588,11",
         {"5 270 000,00", "7 945 641,00", "4 285 947,11"}},
        // 9 682,955: a rise, then a fall of 9 706,25 × 0,24 % = 23,295
        {"9687,5", "02.07.2019", "31.08.2019", "9 682,96", {"18,75", "-23,30"}},
        // 96 940,995: a rise, then a fall of 97 068,75 × 0,24 % × 17/31 = 127,755
        {"96875", "01.07.2019", "17.08.2019", "96 941,00", {"193,75", "-127,76"}},
    };
    for (const auto &c : cases) {
        const TIndexingResult r = Calculate(Rub(c.sum), D(c.start), D(c.stop), BuiltInIpcRows());
        EXPECT_EQ(tv::MoneyText(r.indexedSum), Nb(c.total)) << c.sum << " " << c.stop;
        ASSERT_EQ(r.lines.size(), c.deltas.size()) << c.sum;
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(tv::MoneyText(r.lines[i].fdelta), Nb(c.deltas[i])) << c.sum << " line " << i;
        ExpectEachLineItsOwnProduct(r);
    }
}
