// The rate caps of the decrees over the delay: hand-computed figures across both cap
// windows, the moratoria and 2026, for both statuses, with and without the 5 % limit,
// each also checked against counting the days one by one.

#include "frames/dailyfine/DailyFineModel.h"

#include "core/CalcError.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::dailyfine;

namespace {

QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// The penalty counted day by day: each day not excluded at the lesser of the key rate
// and the caps over it; rounded once, half up.
Money DayByDay(const TDailyFineInputs &in)
{
    const qint64 key = Money::parse(in.KeyRate.toStdString())->raw();
    const qint64 price = Money::parse(in.Price.toStdString())->raw(); // whole kopecks in the cases
    __int128 rateSum = 0;
    for (QDate day = in.ContractDate.addDays(1); day <= in.ActualDate; day = day.addDays(1)) {
        bool out = false;
        for (const TExcludedPeriod &p : in.Periods)
            out = out || (p.used && p.start <= day && day <= p.finish);
        if (out)
            continue;
        qint64 rate = key;
        for (const TRateCap &c : in.RateCaps)
            if (c.start <= day && day <= c.finish)
                rate = std::min<qint64>(rate, c.rate.raw());
        rateSum += rate;
    }
    const __int128 divisor = in.LawStatus == kLegalEntity ? 300 : 150;
    // price (ten-thousandths) × Σ rate (ten-thousandths of a per cent) / 100 / divisor, in kopecks
    const __int128 num = __int128(price) * rateSum;
    const __int128 den = divisor * 100 * 10000 * 100;
    __int128 kopecks = (2 * num + den) / (2 * den);
    if (in.FivePercentLimit) {
        // 5 % of the price: price × 5 / 100 in ten-thousandths, in kopecks rounded half up
        const __int128 limitNum = __int128(price) * 5; // ÷ 10 000 gives kopecks
        if (limitNum * den <= num * 10000)
            kopecks = (2 * limitNum + 10000) / 20000;
    }
    return Money::fromKopecks(qint64(kopecks));
}

QString PartsText(const TDailyFineResult &r)
{
    QStringList parts;
    for (const TFinePart &p : r.Parts)
        parts << QStringLiteral("%1–%2 %3@%4=%5%6")
                     .arg(p.First.toString(QStringLiteral("dd.MM.yyyy")), p.Last.toString(QStringLiteral("dd.MM.yyyy")))
                     .arg(p.Days)
                     .arg(QString::fromStdString(p.Rate.toPlainString()), QString::fromStdString(p.Sum.toPlainString()),
                          p.Decree.isEmpty() ? QString() : QStringLiteral(" ") + p.Decree.right(3));
    return parts.join(QStringLiteral("; "));
}

} // namespace

TEST(RateCaps, HandComputedCasesAgreeWithADayByDayCount)
{
    struct Row
    {
        const char *name;
        const char *price, *key;
        int status;
        const char *contract, *actual;
        bool limit;
        const char *fine;
        const char *parts; // empty: not checked
        bool capped;
    };
    const Row rows[] = {
        // 265 days at 7,5 % (decree No. 326) and 15 days of 2026 at 16 %
        {"742 500", "5000000", "16", kNaturalPerson, "30.06.2023", "15.01.2026", false, "742500",
         "01.07.2023–21.03.2024 265@7,5=662500 326; 01.01.2026–15.01.2026 15@16=80000", true},
        {"742 500, legal entity", "5000000", "16", kLegalEntity, "30.06.2023", "15.01.2026", false, "371250",
         "01.07.2023–21.03.2024 265@7,5=331250 326; 01.01.2026–15.01.2026 15@16=40000", true},
        {"742 500, 5 %", "5000000", "16", kNaturalPerson, "30.06.2023", "15.01.2026", true, "250000", "", true},
        {"742 500, legal entity, 5 %", "5000000", "16", kLegalEntity, "30.06.2023", "15.01.2026", true, "250000", "",
         true},
        // decree No. 479: 24 days at 20 %, then 32 days at 9,5 % up to the moratorium of 29.03.2022
        {"2022", "2000000", "20", kNaturalPerson, "31.01.2022", "31.03.2022", false, "104533,33",
         "01.02.2022–24.02.2022 24@20=64000; 25.02.2022–28.03.2022 32@9,5=40533,33 479", true},
        // the parts add up: 32 000 + 20 266,666… rounded so that the whole is 52 266,67
        {"2022, legal entity", "2000000", "20", kLegalEntity, "31.01.2022", "31.03.2022", false, "52266,67",
         "01.02.2022–24.02.2022 24@20=32000; 25.02.2022–28.03.2022 32@9,5=20266,67 479", true},
        {"2022, 5 %", "2000000", "20", kNaturalPerson, "31.01.2022", "31.03.2022", true, "100000", "", true},
        {"2022, legal entity, 5 % not reached", "2000000", "20", kLegalEntity, "31.01.2022", "31.03.2022", true,
         "52266,67", "", true},
        // the key rate below the cap: nothing bites
        {"2022 below the cap", "1000000", "8", kNaturalPerson, "15.02.2022", "10.03.2022", false, "12266,67",
         "16.02.2022–10.03.2022 23@8=12266,67", false},
        {"2023 at the cap", "4000000", "7,5", kNaturalPerson, "30.06.2023", "31.08.2023", false, "124000",
         "01.07.2023–31.08.2023 62@7,5=124000", false},
        {"2023 at the cap, legal entity", "4000000", "7,5", kLegalEntity, "30.06.2023", "31.08.2023", false, "62000",
         "", false},
        // one stretch, all of it capped: the moratorium of 22.03.2024 ends the delay
        {"2023–2024 capped", "2500000", "16", kNaturalPerson, "30.06.2023", "01.04.2024", false, "331250",
         "01.07.2023–21.03.2024 265@7,5=331250 326", true},
        {"2023–2024 capped, legal entity", "2500000", "16", kLegalEntity, "30.06.2023", "01.04.2024", false, "165625",
         "", true},
        // the moratorium of 2020: 33 days
        {"2020", "3000000", "6", kNaturalPerson, "29.02.2020", "30.04.2020", false, "39600",
         "01.03.2020–02.04.2020 33@6=39600", false},
        {"2020, legal entity, 5 %", "3000000", "6", kLegalEntity, "29.02.2020", "30.04.2020", true, "19800", "", false},
        // 2026, after every cap
        {"2026", "1000000", "16", kLegalEntity, "31.12.2025", "31.03.2026", false, "48000", "", false},
        {"2026, natural person, 5 %", "1000000", "16", kNaturalPerson, "31.12.2025", "31.03.2026", true, "50000", "",
         false},
        {"2026, natural person", "1000000", "16", kNaturalPerson, "31.12.2025", "31.03.2026", false, "96000", "",
         false},
        // through both windows and all three moratoria
        {"2019–2026", "3333333,33", "21", kNaturalPerson, "31.12.2019", "30.06.2026", false, "", "", true},
        {"2019–2026, legal entity, 5 %", "3333333,33", "21", kLegalEntity, "31.12.2019", "30.06.2026", true, "", "",
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TDailyFineInputs in;
        in.Price = QString::fromUtf8(row.price);
        in.KeyRate = QString::fromUtf8(row.key);
        in.LawStatus = row.status;
        in.ContractDate = d(row.contract);
        in.ActualDate = d(row.actual);
        in.FivePercentLimit = row.limit;
        const TDailyFineResult r = CalculateFine(ValidatedInput(in));
        if (*row.fine) {
            EXPECT_EQ(r.Fine, *Money::parse(row.fine)) << r.Fine.toPlainString();
        }
        EXPECT_EQ(r.Fine, DayByDay(in)) << r.Fine.toPlainString();
        if (*row.parts) {
            EXPECT_EQ(PartsText(r), QString::fromUtf8(row.parts));
        }
        EXPECT_EQ(r.RateCapped, row.capped);
        // the parts always add up to the penalty before the limit
        Money sum;
        int days = 0;
        for (const TFinePart &p : r.Parts) {
            sum += p.Sum;
            days += p.Days;
        }
        EXPECT_EQ(sum, r.Uncapped);
        EXPECT_EQ(days, r.Days);
    }
}

TEST(RateCaps, EditedCapsAndTheirErrors)
{
    TDailyFineInputs in;
    in.Price = QStringLiteral("5000000");
    in.KeyRate = QStringLiteral("16");
    in.ContractDate = d("30.06.2023");
    in.ActualDate = d("15.01.2026");
    // a later decree moves the end: 265 days at 7,5 % still, the moratorium covers the rest
    in.RateCaps[1].finish = d("31.01.2026");
    TDailyFineResult r = CalculateFine(ValidatedInput(in));
    // (265 + 15) × 7,5 = 2100 per-cent days: 5 000 000 × 2100 / 15 000 = 700 000
    EXPECT_EQ(r.Fine, *Money::parse("700000"));
    EXPECT_EQ(r.Fine, DayByDay(in));
    // no caps: the key rate on every day
    in.RateCaps.clear();
    r = CalculateFine(ValidatedInput(in));
    EXPECT_EQ(r.Fine, *Money::parse("1493333,33"));
    EXPECT_FALSE(r.RateCapped);
    EXPECT_EQ(r.Parts.size(), 1);

    struct Row
    {
        TRateCap cap;
        const char *message;
    };
    const Row rows[] = {
        {{QDate(), d("01.01.2024"), Money(), QString()}, "Ограничение ставки в строке 1: не указана дата начала."},
        {{d("01.01.2024"), QDate(), Money(), QString()}, "Ограничение ставки в строке 1: не указана дата окончания."},
        {{d("02.01.2024"), d("01.01.2024"), Money(), QString()},
         "Ограничение ставки в строке 1: дата окончания (01.01.2024) раньше даты начала (02.01.2024)."},
        {{d("01.01.2024"), d("02.01.2024"), *Money::parse("-1"), QString()},
         "Ограничение ставки в строке 1: ставка не может быть отрицательной."},
        // a row added and never filled in, not a cap of 0 %
        {{d("01.01.2024"), d("02.01.2024"), Money(), QString()}, "Ограничение ставки в строке 1: не указана ставка."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        in.RateCaps = {row.cap};
        try {
            ValidatedInput(in);
            ADD_FAILURE() << "accepted";
        } catch (const tv::CalcError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(row.message));
        }
    }
}

TEST(RateCaps, StoredFormAndDefaults)
{
    const QList<TRateCap> caps = DefaultRateCaps();
    ASSERT_EQ(caps.size(), 2);
    EXPECT_EQ(caps[0], (TRateCap{d("25.02.2022"), d("30.06.2023"), *Money::parse("9,5"),
                                 QStringLiteral("постановление Правительства РФ от 26.03.2022 № 479")}));
    EXPECT_EQ(caps[1], (TRateCap{d("01.07.2023"), d("31.12.2025"), *Money::parse("7,5"),
                                 QStringLiteral("постановление Правительства РФ от 18.03.2024 № 326")}));
    const QString json = EncodeRateCaps(caps);
    for (QChar c : json)
        ASSERT_LT(c.unicode(), 128) << "not ASCII";
    EXPECT_TRUE(json.contains(QStringLiteral("\"start\":\"20220225\"")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"rate\":\"9.5\"")));
    EXPECT_EQ(DecodeRateCaps(json), caps);
    EXPECT_EQ(DecodeRateCaps(EncodeRateCaps({})), QList<TRateCap>());
    for (const char *text :
         {"", "not json", "{}", "[1]", "[{\"start\":\"2022\",\"finish\":\"20230630\",\"rate\":\"9.5\"}]",
          "[{\"start\":\"20220225\",\"finish\":\"20230630\",\"rate\":9.5}]",
          "[{\"start\":\"20220225\",\"finish\":\"20230630\",\"rate\":\"много\"}]"})
        EXPECT_FALSE(DecodeRateCaps(QString::fromUtf8(text)).has_value()) << text;
}

TEST(RateCaps, ReversedDatesAreRefused)
{
    TDailyFineInputs in;
    in.Price = QStringLiteral("1000000");
    in.ContractDate = d("11.05.2024");
    in.ActualDate = d("01.05.2024");
    try {
        ValidatedInput(in);
        ADD_FAILURE() << "accepted";
    } catch (const tv::CalcError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Дата фактической передачи квартиры (01.05.2024) раньше "
                                                              "даты передачи квартиры по договору (11.05.2024)."));
    }
    // handed over on the contract date: no delay, and no penalty document either
    in.ActualDate = in.ContractDate;
    try {
        ValidatedInput(in);
        ADD_FAILURE() << "accepted";
    } catch (const tv::CalcError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Квартира передана в день, указанный в договоре "
                                 "(11.05.2024): просрочки нет, неустойка не начисляется."));
    }
    // the calculator alone still answers 0 for the day after
    TDailyFineInput calc;
    calc.Start = d("12.05.2024");
    calc.Finish = d("11.05.2024");
    EXPECT_EQ(CalculateFine(calc).Fine, Money());
}
