// The test program, or a copy of the program the window-manager tests run
// beside it when started as one (BoxCopy.h), or a start that goes no further
// than the record of the person's input before the toolkit connects
// (`--start-record <arguments>`: it prints how many presses the record has,
// -1 for none begun, and ends).
#include "display/wm/BoxCopy.h"

#include "platform/windowsystem/X11Server.h"
#include "support/SkipReport.h"

#include <QByteArray>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == BoxCopy::kOption)
        return BoxCopy::RunCopy(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--start-record") {
        X11StartInputBeginsFirst(argc - 1, argv + 1);
        std::printf("%ld\n", X11StartInputSoFar());
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return KalTest::RunAllTests(argv[0]);
}
