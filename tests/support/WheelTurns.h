#pragma once
// Turns of a touchpad or a high-resolution wheel as the toolkit hands them
// on: an angle (120 a notch), pixels, and a touchpad's gesture phase.
#include <QtCore/qnamespace.h>

#include <cstddef>
#include <vector>

namespace WheelTurns {

struct TTurn {
    int Angle, Pixels;
    Qt::ScrollPhase Phase;
};

inline std::vector<TTurn> Angles(int n, int angle, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    return std::vector<TTurn>(std::size_t(n), TTurn{angle, 0, phase});
}

// The turns between a gesture's begin and end.
inline std::vector<TTurn> Gesture(const std::vector<TTurn>& turns)
{
    std::vector<TTurn> all{{0, 0, Qt::ScrollBegin}};
    all.insert(all.end(), turns.begin(), turns.end());
    all.push_back({0, 0, Qt::ScrollEnd});
    return all;
}

} // namespace WheelTurns
