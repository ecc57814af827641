#pragma once
// Seeded random use of the string tree on a shown form; see TreeSweep.cpp.
#include <QByteArray>

#include <cstdint>

namespace TreeSweep {

inline const QByteArray kPrefix = QByteArrayLiteral("KAL_TREE_SWEEP");

// Runs one seed in this process, reporting through support/SweepChildren.h.
void RunSeed(std::uint64_t Seed);

}  // namespace TreeSweep
