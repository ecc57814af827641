#include "platform/core/Allocator.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {
constexpr int kMmapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 64 * 1024 * 1024;
std::atomic<std::size_t> gReturns{0};
std::atomic<bool> gReturnsOn{true};

void GiveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    ++gReturns;
#endif
}
} // namespace

void FixAllocatorThresholds()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Setting either value also stops the allocator moving them itself.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

void ReturnFreeMemory(std::size_t Held)
{
#if defined(__GLIBC__)
    if (Held == 0 || !gReturnsOn.load(std::memory_order_relaxed))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // What the allocator keeps for reuse stays.
        if (Held > std::size_t(kTrimThreshold))
            GiveBack();
        return;
    }
    // The stores that go before the loop runs again (one large store, or a
    // form of many smaller ones closing, however small each) are one batch:
    // when together they held more than the allocator keeps for reuse, room
    // goes back once. A batch below that is only added up: its room stays
    // for the next stores.
    static std::size_t batch = 0;
    static bool pending = false;
    batch += Held;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, app, [] {
        const bool large = batch > std::size_t(kTrimThreshold);
        batch = 0;
        pending = false;
        if (large)
            GiveBack();
    });
#else
    (void)Held;
#endif
}

void SetMemoryReturns(bool On)
{
    gReturnsOn.store(On, std::memory_order_relaxed);
}

std::size_t MemoryReturnCount()
{
    return gReturns.load();
}
