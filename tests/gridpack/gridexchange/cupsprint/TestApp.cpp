// Tests here put grids on forms and print them to queues of a CUPS scheduler
// of their own: the toolkit's application object is there before the first
// test runs. A printer that states no paper prints on the paper of the
// locale: this program's paper category is the C locale's (A4), whatever the
// machine's, unless a test runs it under a locale of its choice and names
// that locale's paper in KALTEST_LOCALE_PAPER.
#include "support/ToolkitApp.h"

#include <QtGlobal>

#include <clocale>

namespace {
[[maybe_unused]] const bool gToolkitApp = [] {
    KalTest::EnsureToolkitApp();
    if (!qEnvironmentVariableIsSet("KALTEST_LOCALE_PAPER"))
        std::setlocale(LC_PAPER, "C");
    return true;
}();
} // namespace
