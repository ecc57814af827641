// Linked into every benchmark program: the allocator runs under the policy
// the program itself sets at start-up, for the program's code and its peers
// alike, before main makes the first large block.
#include "platform/core/Allocator.h"

namespace {
const bool kFixed = (FixAllocatorThresholds(), true);
} // namespace
