#include "RestoreEnvironment.h"

#include <gtest/gtest.h>

// The main() of tests without Qt: every case finds the environment as the
// previous one found it.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new tvtest::RestoreEnvironment);
    return RUN_ALL_TESTS();
}
