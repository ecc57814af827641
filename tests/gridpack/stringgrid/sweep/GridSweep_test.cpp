// The string grid's random-use sweep (GridSweep.cpp), its seeds run in
// children of this program so that a crash or a hang is reported with its
// seed and step.
//
// KAL_GRID_SWEEP_SEEDS (default 1000) seeds from KAL_GRID_SWEEP_SEED
// (default 1) on, each KAL_GRID_SWEEP_STEPS (default 150) steps; no new seed
// is begun once KAL_GRID_SWEEP_SECONDS (default 90) have passed, but for the
// first 500 (KAL_GRID_SWEEP_MIN_SEEDS), which run whatever the time; a child
// silent for KAL_GRID_SWEEP_HANG (default 30, stretched by the machine's
// load) seconds hangs. Fewer than 500 seeds run fails.
// KAL_GRID_SWEEP_SEED=<seed> KAL_GRID_SWEEP_SEEDS=1 runs one seed again.
#include "GridSweep.h"

#include "support/SweepChildren.h"

#include <gtest/gtest.h>

TEST(GridSweep, RandomUseKeepsTheBarsTheSizesAndTheCurrentCellRight)
{
    KalTest::TSweepConfig config;
    config.Prefix = GridSweep::kPrefix;
    config.Seconds = 90;
    KalTest::ExpectCleanSweep(config, 500);
}
