// Frame libraries are linked whole; helpers of the same name in two frames must not
// clash ("multiple definition") and each frame must reach its own.
#include "core/Money.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::frame_a {
Money ParseMoney(const std::string &);
int MemoLines();
} // namespace tv::frame_a
namespace tv::frame_b {
Money ParseMoney(const std::string &);
int MemoLines();
} // namespace tv::frame_b

TEST(FrameNamespaces, SameNamedHelpersOfTwoFramesCoexist)
{
    EXPECT_EQ(tv::frame_a::ParseMoney("x"), tv::Money::fromRoubles(1));
    EXPECT_EQ(tv::frame_b::ParseMoney("x"), tv::Money::fromRoubles(2));
    EXPECT_EQ(tv::frame_a::MemoLines(), 1);
    EXPECT_EQ(tv::frame_b::MemoLines(), 2);
}
