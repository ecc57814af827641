// The main block of every test program that has none of its own: the
// linker takes it from the support library only where main is missing.
#include "support/SkipReport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return KalTest::RunAllTests(argv[0]);
}
