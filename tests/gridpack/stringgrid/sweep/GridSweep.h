#pragma once
// Seeded random use of the string grid on a shown form; see GridSweep.cpp.
#include <QByteArray>

#include <cstdint>

namespace GridSweep {

inline const QByteArray kPrefix = QByteArrayLiteral("KAL_GRID_SWEEP");

// Runs one seed in this process, reporting through support/SweepChildren.h.
void RunSeed(std::uint64_t Seed);

}  // namespace GridSweep
