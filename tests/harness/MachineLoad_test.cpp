// The tests' bounds against a hang, stretched by the machine's load: what
// /proc/loadavg says, however odd, gives a factor of 1 to 20, and a bound
// however large still fits the int the toolkit's waits take.
#include "support/MachineLoad.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MachineLoad, TheLoadLineGivesAFactorWithinItsLimits)
{
    struct Case {
        const char* line;
        int processors;
        double factor;
    };
    const Case cases[] = {
        {"", 4, 1},                                  // a file of no bytes
        {"garbage here\n", 4, 1},                    // no number first
        {"nan 0.5 0.5 1/100 42\n", 4, 1},            // no load at all
        {"-nan 0.5 0.5 1/100 42\n", 4, 1},
        {"-3.0 0.5 0.5 1/100 42\n", 4, 1},           // below a quiet machine
        {"0.00 0.00 0.00 1/100 42\n", 4, 1},
        {"16.00 8.00 4.00 9/300 42\n", 8, 2},        // twice as many tasks
        {"16.00 8.00 4.00 9/300 42\n", 0, 16},  // no processor named: one
        {"1e308 1 1 1/1 1\n", 2, 20},                 // a huge load
        {"inf 1 1 1/1 1\n", 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\", " + std::to_string(c.processors) + " processors");
        EXPECT_DOUBLE_EQ(KalTest::LoadFactorOf(QByteArray(c.line), c.processors), c.factor);
    }
}

// Every bound is at least the time asked for and at most what an int holds
// (some 24 days): a larger one wrapped round would end a wait at once or
// never.
TEST(MachineLoad, BoundsFitTheToolkitsWaits)
{
    for (const qint64 ms : {qint64(0), qint64(1), qint64(60000), qint64(INT_MAX), qint64(INT_MAX) * 100, LLONG_MAX}) {
        SCOPED_TRACE(ms);
        const qint64 bound = KalTest::UnderLoad(ms);
        EXPECT_GE(bound, std::min<qint64>(ms, INT_MAX));
        EXPECT_LE(bound, INT_MAX);
    }
    // A file of many gigabytes: its bound grows with it up to the largest
    // wait, never past it.
    const qint64 gib = qint64(1) << 30;
    for (const qint64 bytes : {qint64(0), gib, 64 * gib, LLONG_MAX}) {
        SCOPED_TRACE(bytes);
        const qint64 bound = KalTest::BoundForFile(bytes);
        EXPECT_GE(int(bound), 180000);
        EXPECT_LE(bound, INT_MAX);
    }
    EXPECT_GT(KalTest::BoundForFile(gib), KalTest::BoundForFile(0));
}

}  // namespace
