#pragma once

// State duty of a claim by the current scale of the Tax Code: first-instance
// bands of general and arbitration courts with their caps and reductions, and
// the fixed amounts of the higher instances. Exact integer arithmetic.

#include "core/Money.h"

#include <QString>

#include <cstdint>

namespace tv::gsp {

struct TGSPInputData
{
    int32_t CourtType = 0;             // 0 general courts (justices of the peace included), 1 arbitration courts
    int32_t Instance = 0;              // 0 first; 1 appeal, private complaint, cassation against a court order;
                                       // 2 cassation; 3 Supreme Court (cassation, supervision, its rulings)
    int32_t PayerType = 0;             // 0 legal entity, anything else a natural person
    bool IsCourtCommand = false;       // application for a court order
    bool IsConsumerProtection = false; // claim under consumer-protection law
    tv::Money DebtSum;                 // price of the claim
    tv::Money BasicDebt;               // not used by the scale
    tv::Money FineDebt;                // not used by the scale
    int32_t CalcType = 0;              // scale selector; only 0 exists
};

// The duty in roubles, rounded to kopecks (ties to even). Never throws:
// a court type or instance outside the known values gives 0.
tv::Money CalcStateDuty(const TGSPInputData &data);
tv::Money CalcStateDutyByCurrentScale(const TGSPInputData &data);
} // namespace tv::gsp
