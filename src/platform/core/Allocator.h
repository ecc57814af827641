#pragma once
// The general allocator's policy for large blocks.
#include <cstddef>

// Blocks up to 32 MB come from the heap and freed room stays there for the
// next ones (up to 64 MB kept at the heap's top), instead of being mapped
// and unmapped per use. The allocator otherwise moves its mapping threshold
// with what the program happened to free before, so one operation on a
// large table costs its page faults or not depending on history. Call once
// at start-up, before large allocations; does nothing where the allocator
// has no such settings.
void FixAllocatorThresholds();

// For the owner of a large structure that was just freed: when the heap
// holds more free room than the allocator keeps for reuse (the 64 MB
// above), that room goes back to the system wherever it
// lies, once control is back in the event loop (at once without one, or off
// the main thread). The allocator itself gives back only room at the heap's
// top, and the few small blocks it holds for quick reuse can split freed
// room from the top, so that a deleted table of 150 MB stayed resident.
// Waiting for the event loop spares a caller that frees one large table to
// build the next (loading file after file) the page faults of taking the
// same room back at once; the room goes when that work is done. A smaller
// structure's room is kept for the next one, as the thresholds intend.
// Does nothing where the allocator cannot give room back.
void ReturnFreeMemory();

// How many times free room has been given back to the system so far.
std::size_t MemoryReturnCount();
