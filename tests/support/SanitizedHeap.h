#pragma once
// KAL_SANITIZED_HEAP is defined under the address sanitizer, whose
// allocator holds freed blocks back on purpose: resident memory under it
// says nothing about the program's own allocator, so tests of memory leave
// those figures unchecked there.
#if defined(__SANITIZE_ADDRESS__)
#define KAL_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAL_SANITIZED_HEAP 1
#endif
#endif
