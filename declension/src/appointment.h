// Posts, offices and a post followed by the office it is held in.
#pragma once

#include <string>
#include <string_view>

#include "common.h"

namespace deklin {

// «начальник отдела - главный бухгалтер»: both halves are declined.
std::u16string DeclineAppointment(std::u16string_view post,
                                  TCaseNumber caseNum);
// Offices are inanimate: the masculine accusative is the nominative.
std::u16string DeclineOffice(std::u16string_view office, TCaseNumber caseNum);
// The post declined and the office after it in the case the post governs
// (genitive; instrumental after «заведующий»), words the post repeats from
// the office written once. All three throw EDeclenError -1 for a case
// outside 1..6.
std::u16string DeclineFullAppointment(std::u16string_view post,
                                      std::u16string_view office,
                                      TCaseNumber caseNum);

}  // namespace deklin
