// The test program, or a copy of the program the window-manager tests run
// beside it when started as one (BoxCopy.h).
#include "display/wm/BoxCopy.h"

#include "support/SkipReport.h"

#include <QByteArray>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == BoxCopy::kOption)
        return BoxCopy::RunCopy(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return KalTest::RunAllTests(argv[0]);
}
