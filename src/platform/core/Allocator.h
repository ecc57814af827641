#pragma once
// The general allocator's policy for large blocks.

// Blocks up to 32 MB come from the heap and freed room stays there for the
// next ones (up to 64 MB kept at the heap's top), instead of being mapped
// and unmapped per use. The allocator otherwise moves its mapping threshold
// with what the program happened to free before, so one operation on a
// large table costs its page faults or not depending on history. Call once
// at start-up, before large allocations; does nothing where the allocator
// has no such settings.
void FixAllocatorThresholds();
