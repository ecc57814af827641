#pragma once
// A test's helper thread that is waited for within a time limit. A thread
// that blocks until the code under test does its part (reads bytes, cancels
// a wait, runs a queued call) would hold a plain join() for ever once that
// code regresses; here the wait ends at the limit, the failure is reported,
// and the test program ends at once, since the thread still uses the test's
// objects and can neither be joined nor left behind.
#include "support/MachineLoad.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace KalTest {

class BoundedThread {
public:
    explicit BoundedThread(std::function<void()> body)
        : FDone(std::make_shared<std::atomic<bool>>(false))
    {
        FThread = std::thread([body = std::move(body), done = FDone] {
            body();
            *done = true;
        });
    }
    ~BoundedThread()
    {
        if (FThread.joinable())
            Join(Default_Limit_Ms, "a helper thread");
    }
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    bool Done() const { return *FDone; }

    // Waits until the thread has ended, at most limitMs on a quiet machine
    // (stretched by the machine's load), running `pump` (the message loop,
    // say) meanwhile when one is given.
    void Join(int limitMs, const char* what, const std::function<void()>& pump = {})
    {
        const qint64 bound = UnderLoad(limitMs);
        QElapsedTimer t;
        t.start();
        while (!*FDone && t.elapsed() < bound) {
            if (pump)
                pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!*FDone) {
            ADD_FAILURE() << what << " still runs after " << bound
                          << " ms (a bound against a hang, stretched by the machine's load); the test program ends here";
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
        FThread.join();
    }

    static constexpr int Default_Limit_Ms = 30000;

private:
    std::shared_ptr<std::atomic<bool>> FDone;
    std::thread FThread;
};

} // namespace KalTest
