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

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    // The heap's free room as the allocator counts it: what it keeps for
    // reuse stays.
    if (mallinfo2().fordblks <= std::size_t(kTrimThreshold))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        GiveBack();
        return;
    }
    // One return for all the tables freed before the loop runs again.
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, app, [] {
        pending = false;
        GiveBack();
    });
#endif
}

std::size_t MemoryReturnCount()
{
    return gReturns.load();
}
