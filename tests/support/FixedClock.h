#pragma once
// Holds the layer's tick count still for as long as it lives, so a timer set
// by a step falls due on the test clock alone (AdvanceTime), however long the
// machine takes between the steps; the real clock runs again afterwards.
#include "platform/controls/Messages.h"

#include <cstdint>

class TFixedClock {
public:
    explicit TFixedClock(std::int64_t at = 100000) { SetTickCountForTest(at); }
    ~TFixedClock() { SetTickCountForTest(-1); }
    TFixedClock(const TFixedClock&) = delete;
    TFixedClock& operator=(const TFixedClock&) = delete;
};
