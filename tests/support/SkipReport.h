#pragma once
// How a test program ends when some of its cases skipped: the run is not a
// plain pass. RunAllTests runs every case and, when none failed but some
// skipped, lists each skipped case with its reason after gtest's summary,
// appends the same lines to the file named by KAL_SKIP_REPORT (a folder;
// the file is named after the program) when that is set, and returns
// kSkippedExitCode, which CTest is told to show as "Skipped". A run with a
// failure returns gtest's failure code as before.
namespace KalTest {

constexpr int kSkippedExitCode = 77;

// After testing::InitGoogleTest; argv0 names the program in the report.
int RunAllTests(const char* argv0);

} // namespace KalTest
