#pragma once
// Adding up the wheel. A plain wheel turns a whole notch (WHEEL_DELTA, 120)
// a message; a touchpad or a high-resolution wheel sends the same notch as
// several smaller turns (eight of 15, three of 40). Every control that acts
// on the wheel adds the turns it is given in a TWheelAccumulator and acts
// once per whole step it answers, so a notch is one notch whatever sends it.
#include <cstdint>

// The running sum of one control's wheel turns. Turns add up with their
// sign: a turn back takes away what a turn forward left. What is left of a
// step waits for the next turn, unless it is stale: a rest older than
// RestLifetimeMs, or one from before the start of a new touchpad gesture
// (WheelGestureBegins), is dropped, so a later small turn does not finish a
// step left over from a gesture long over.
class TWheelAccumulator {
public:
    static constexpr std::uint32_t RestLifetimeMs = 1000;

    // Adds a turn of Delta (WHEEL_DELTA a notch, positive away from the
    // user) and answers the whole steps completed now, StepsPerNotch steps a
    // notch (a control that scrolls lines or pixels in proportion to the
    // turn asks for its lines or pixels a notch), with the sign of the turn.
    // The part of a step left over is kept.
    int Add(int Delta, int StepsPerNotch = 1);
    // Drops the part of a step left over (a list that opens starts afresh).
    void Reset() { FRest = 0; }
    // The part of a step left over, in wheel units (less than WHEEL_DELTA
    // either way).
    int Rest() const { return FRest; }

private:
    int FRest = 0;
    std::uint32_t FAt = 0;         // tick of the last turn
    std::uint32_t FGesture = 0;    // the gesture the rest belongs to
};

// A position or a step size the wheel makes, held within int: a huge turn
// times a huge step (the system's wheel lines set to the most there is)
// answers more than a position can take, which the control's own range
// then bounds.
int WheelProduct(std::int64_t a, std::int64_t b);
int WheelMoved(int at, std::int64_t by);

// A touchpad begins a new scrolling gesture (the toolkit's scroll phase
// "begin"): the rests of every control are from an earlier gesture.
void WheelGestureBegins();
