#include "frames/gsp/GspCalc.h"

#include <algorithm>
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

// The duty held exactly, in billionths of a rouble: a rate of at most four
// decimals on ten-thousandths, halved, is whole there, so nothing is rounded
// before the final figure.
using Exact = Int128;
constexpr Exact kPerRouble = 1000000000;
constexpr Exact kPerRaw = kPerRouble / Money::kScale;

Exact exactOf(Money m)
{
    return Exact(m.raw()) * kPerRaw;
}

Exact roubles(int64_t r)
{
    return Exact(r) * kPerRouble;
}

template <size_t N>
Exact byBands(const Band (&bands)[N], Money sum)
{
    for (const Band &b : bands) {
        if (b.UpTo != kNoBound && sum > Money::fromRoubles(b.UpTo))
            continue;
        Exact duty = roubles(b.Base);
        if (b.RateMantissa != 0) {
            Exact over = exactOf(sum) - roubles(b.From);
            for (int i = 0; i < b.RateScale; ++i)
                over /= 10; // exact: over is a multiple of 10^5
            duty += over * b.RateMantissa;
        }
        return duty;
    }
    return 0; // not reached: the last band is open
}

// Fixed amounts of the higher instances, roubles:
// [instance 1..3][general person, general entity, arbitration person, arbitration entity]
const int64_t kFixed[3][4] = {
    {3000, 15000, 10000, 30000},
    {5000, 20000, 20000, 50000},
    {7000, 25000, 30000, 80000},
};

} // namespace

Money CalcStateDutyByCurrentScale(const TGSPInputData &data)
{
    const Money sum = data.DebtSum;
    Exact duty = 0;
    if (data.Instance == 0) {
        if (data.CourtType == 0) {
            duty = std::min(byBands(kGeneralBands, sum), roubles(900000));
            if (data.IsConsumerProtection)
                duty = sum <= Money::fromRoubles(1000000) ? 0 : duty - roubles(25000);
            if (data.IsCourtCommand)
                duty /= 2; // exact: the duty is even in billionths
        } else if (data.CourtType == 1) {
            duty = std::min(byBands(kArbitrationBands, sum), roubles(10000000));
            if (data.IsCourtCommand)
                duty = std::max(duty / 2, roubles(8000));
        }
    } else if (data.Instance >= 1 && data.Instance <= 3 && (data.CourtType == 0 || data.CourtType == 1)) {
        const int column = data.CourtType * 2 + (data.PayerType != 0 ? 0 : 1);
        duty = roubles(kFixed[data.Instance - 1][column]);
    }
    // the one rounding, from the exact value to kopecks
    return Money::fromKopecks(roundDiv(duty, kPerRouble / 100, Rounding::HalfEven));
}

Money CalcStateDuty(const TGSPInputData &data)
{
    // Every amount of the scale stays far inside the money range for any
    // claim the type can hold, so nothing here can overflow.
    return CalcStateDutyByCurrentScale(data);
}
} // namespace tv::gsp
