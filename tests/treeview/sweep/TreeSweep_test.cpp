// The tree's random-use sweep (TreeSweep.cpp), its seeds run in children of
// this program so that a crash or a hang is reported with its seed and step.
//
// KAL_TREE_SWEEP_SEEDS (default 1000) seeds from KAL_TREE_SWEEP_SEED
// (default 1) on, each KAL_TREE_SWEEP_STEPS (default 150) steps; no new seed
// is begun once KAL_TREE_SWEEP_SECONDS (default 60) have passed, but for the
// first 500 (KAL_TREE_SWEEP_MIN_SEEDS), which run whatever the time; a child
// silent for KAL_TREE_SWEEP_HANG (default 30, stretched by the machine's
// load) seconds hangs. Fewer than 500 seeds run fails: the first 500 seeds hold rests
// short of the bottom under a horizontal bar that the rows at the bottom
// bring, of several kinds (a scroll to the end, the thumb, the wheel, End).
// KAL_TREE_SWEEP_SEED=<seed> KAL_TREE_SWEEP_SEEDS=1 runs one seed again.
#include "TreeSweep.h"

#include "support/SweepChildren.h"

#include <gtest/gtest.h>

TEST(TreeSweep, RandomUseKeepsTheBarsTheRangesAndTheFocusRight)
{
    KalTest::TSweepConfig config;
    config.Prefix = TreeSweep::kPrefix;
    config.Seconds = 60;
    KalTest::ExpectCleanSweep(config, 500);
}
