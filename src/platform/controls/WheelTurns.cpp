#include "platform/controls/WheelTurns.h"

#include "platform/controls/Messages.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<std::uint32_t> gGesture{0};
}

int WheelProduct(std::int64_t a, std::int64_t b) {
    // Both within int: the product fits 64 bits.
    const std::int64_t p = std::clamp<std::int64_t>(a, INT32_MIN, INT32_MAX) * std::clamp<std::int64_t>(b, INT32_MIN, INT32_MAX);
    return int(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
}

int WheelMoved(int at, std::int64_t by) {
    return int(std::clamp<std::int64_t>(std::int64_t(at) + std::clamp<std::int64_t>(by, INT32_MIN, INT32_MAX), INT32_MIN,
                                        INT32_MAX));
}

void WheelGestureBegins() { gGesture.fetch_add(1); }

int TWheelAccumulator::Add(int Delta, int StepsPerNotch) {
    const std::uint32_t now = TickCount();
    const std::uint32_t gesture = gGesture.load();
    if (FRest != 0 && (now - FAt > RestLifetimeMs || gesture != FGesture)) FRest = 0;
    FAt = now;
    FGesture = gesture;
    // In wheel units a step: the rest is a part of one step, below
    // WHEEL_DELTA either way; the sum is taken wide so that no turn and no
    // step size overflows.
    const std::int64_t sum = std::int64_t(FRest) + std::int64_t(Delta) * std::max(StepsPerNotch, 0);
    const std::int64_t steps = sum / WHEEL_DELTA;  // towards zero: the rest keeps the sign of the sum
    FRest = int(sum - steps * WHEEL_DELTA);
    return int(std::clamp<std::int64_t>(steps, -0x7FFFFFFF, 0x7FFFFFFF));
}
