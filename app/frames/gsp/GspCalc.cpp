#include "frames/gsp/GspCalc.h"

#include <iterator>

namespace tv::gsp {

using tv::Money;
using tv::Rounding;

namespace {

// duty = Base + Rate × (S − From) for S up to and including UpTo;
// Rate is RateMantissa / 10^RateScale (3 % is 3 / 10^2).
struct Band
{
    int64_t UpTo; // roubles; the last band has no bound
    int64_t From; // roubles
    int64_t Base; // roubles
    int64_t RateMantissa;
    int RateScale;
};

constexpr int64_t kNoBound = -1;

const Band kGeneralBands[] = {
    {100000, 0, 4000, 0, 0},
    {300000, 100000, 4000, 3, 2},
    {500000, 300000, 10000, 25, 3},
    {1000000, 500000, 15000, 2, 2},
    {3000000, 1000000, 25000, 1, 2},
    {8000000, 3000000, 45000, 7, 3},
    {24000000, 8000000, 80000, 35, 4},
    {50000000, 24000000, 136000, 3, 3},
    {100000000, 50000000, 214000, 2, 3},
    {kNoBound, 100000000, 314000, 15, 4},
};

const Band kArbitrationBands[] = {
    {100000, 0, 10000, 0, 0},           {1000000, 100000, 10000, 5, 2},     {10000000, 1000000, 55000, 3, 2},
    {50000000, 10000000, 325000, 1, 2}, {kNoBound, 50000000, 725000, 5, 3},
};

template <size_t N>
Money byBands(const Band (&bands)[N], Money sum)
{
    for (const Band &b : bands) {
        if (b.UpTo != kNoBound && sum > Money::fromRoubles(b.UpTo))
            continue;
        const Money over = sum - Money::fromRoubles(b.From);
        Money duty = Money::fromRoubles(b.Base);
        if (b.RateMantissa != 0)
            duty += over.mulDecimal(b.RateMantissa, b.RateScale, Rounding::HalfEven);
        return duty;
    }
    return Money(); // not reached: the last band is open
}

// Fixed amounts of the higher instances, roubles:
// [instance 1..3][general person, general entity, arbitration person, arbitration entity]
const int64_t kFixed[3][4] = {
    {3000, 15000, 10000, 30000},
    {5000, 20000, 20000, 50000},
    {7000, 25000, 30000, 80000},
};

Money halve(Money duty)
{
    return duty.divide(2, Rounding::HalfEven);
}

} // namespace

Money CalcStateDutyByCurrentScale(const TGSPInputData &data)
{
    const Money sum = data.DebtSum;
    Money duty;
    if (data.Instance == 0) {
        if (data.CourtType == 0) {
            duty = byBands(kGeneralBands, sum);
            const Money cap = Money::fromRoubles(900000);
            if (duty > cap)
                duty = cap;
            if (data.IsConsumerProtection) {
                if (sum <= Money::fromRoubles(1000000))
                    duty = Money();
                else
                    duty -= Money::fromRoubles(25000);
            }
            if (data.IsCourtCommand)
                duty = halve(duty);
        } else if (data.CourtType == 1) {
            duty = byBands(kArbitrationBands, sum);
            const Money cap = Money::fromRoubles(10000000);
            if (duty > cap)
                duty = cap;
            if (data.IsCourtCommand) {
                duty = halve(duty);
                const Money minimum = Money::fromRoubles(8000);
                if (duty < minimum)
                    duty = minimum;
            }
        }
    } else if (data.Instance >= 1 && data.Instance <= 3 && (data.CourtType == 0 || data.CourtType == 1)) {
        const int column = data.CourtType * 2 + (data.PayerType != 0 ? 0 : 1);
        duty = Money::fromRoubles(kFixed[data.Instance - 1][column]);
    }
    return duty.rounded(2, Rounding::HalfEven);
}

Money CalcStateDuty(const TGSPInputData &data)
{
    // Every amount of the scale stays far inside the money range for any
    // claim the type can hold, so nothing here can overflow.
    return CalcStateDutyByCurrentScale(data);
}

tv::Money ParseMoney(const QString &text)
{
    const std::optional<Money> m = Money::parse(text.toStdString());
    return m ? *m : Money();
}
} // namespace tv::gsp
