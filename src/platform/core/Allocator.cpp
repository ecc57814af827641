#include "platform/core/Allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void FixAllocatorThresholds()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Setting either value also stops the allocator moving them itself.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
