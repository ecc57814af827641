#pragma once
// Counts how deep a handler nests in itself (a message sent again while it
// is handled) and stops it at a limit: a handler that recurses without end
// then ends as a reported failure instead of killing the test program.
#include <algorithm>

struct TNestingWatch {
    explicit TNestingWatch(int limit) : Limit(limit) {}
    // Runs `handle` one level deeper, or drops it (and notes so) at the limit.
    template <class F>
    void Pass(F&& handle) {
        if (Depth >= Limit) {
            Stopped = true;
            return;
        }
        ++Depth;
        Deepest = std::max(Deepest, Depth);
        try {
            handle();
        } catch (...) {
            --Depth;
            throw;
        }
        --Depth;
    }
    // Forgets what was seen (not the current depth).
    void Reset() {
        Deepest = Depth;
        Stopped = false;
    }
    const int Limit;
    int Depth = 0, Deepest = 0;
    bool Stopped = false;
};
