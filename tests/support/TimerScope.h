#pragma once
// Timers a test case starts on its own locals. A timer started with no
// object of its own outlives the case that started it: a case that stops
// early (a failed ASSERT, a skip, an exception), or a long rescue timer the
// case never needed, leaves it pending, and it fires later, in another case,
// into the stack of one that has returned. A timer started through a scope
// ends with the scope: declared after the locals its timers use, the scope
// ends before them (locals end in the reverse order of their declaration),
// and a case that stops early leaves no timer behind.
#include <QObject>
#include <QTimer>

#include <utility>

namespace KalTest {

class TTimerScope {
public:
    TTimerScope() = default;
    TTimerScope(const TTimerScope&) = delete;
    TTimerScope& operator=(const TTimerScope&) = delete;

    // Runs `fn` from the loop once, `ms` from now, unless the scope has
    // ended by then.
    template <class Fn>
    void After(int ms, Fn&& fn)
    {
        QTimer::singleShot(ms, &Context, std::forward<Fn>(fn));
    }

private:
    QObject Context;
};

}  // namespace KalTest
