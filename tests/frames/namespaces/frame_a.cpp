// A frame library's own helpers, named as another frame names its own.
#include "core/Money.h"

#include <string>

namespace tv::frame_a {

Money ParseMoney(const std::string &)
{
    return Money::fromRoubles(1);
}

struct TMemo
{
    int Lines() const { return 1; }
};

int MemoLines()
{
    return TMemo().Lines();
}

} // namespace tv::frame_a
