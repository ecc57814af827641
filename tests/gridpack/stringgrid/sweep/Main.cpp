// The sweep's program runs its seeds in children of itself (see
// support/SweepChildren.h).
#include "GridSweep.h"

#include "support/SweepChildren.h"

int main(int argc, char** argv) { return KalTest::SweepProgramMain(argc, argv, GridSweep::kPrefix, GridSweep::RunSeed); }
