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

// For the owner of a store of the user's data (a grid's cells, a tree's
// nodes) that has just freed it; Held is about how many bytes of heap the
// store held as it went, as the store itself counts them. The stores that
// go before control is back in the event loop are one batch: when together
// they held more than the allocator keeps for reuse (the 64 MB above: one
// large store, or a form of many grids of some megabytes closing), the
// heap's free room goes back to the system wherever it lies once the loop
// runs (off the main thread, or without a loop, at once for a large store).
// The allocator itself gives back only room at the heap's top, and the few
// small blocks it holds for quick reuse can split freed room from the top,
// so that a deleted table of 150 MB stayed resident. Waiting for the event
// loop spares a caller that frees one large table to build the next
// (loading file after file) the page faults of taking the same room back at
// once. Every store counts into its batch, however small (a form of two
// hundred grids of just under a megabyte each holds as much as one large
// one); a batch that stays below the limit costs an addition per store and
// gives nothing back: its room is kept for the next stores, as the
// thresholds intend.
// Does nothing where the allocator cannot give room back, or while returns
// are switched off.
void ReturnFreeMemory(std::size_t Held);

// About the heap bytes one block of Size bytes takes (its header and
// rounding included); 0 for none.
constexpr std::size_t HeapBlockBytes(std::size_t Size)
{
    return Size ? (Size + 8 + 15) / 16 * 16 : 0;
}

// Switches ReturnFreeMemory on (the default) or off for the whole process:
// for a program that manages its heap itself, and for measuring what the
// policy costs.
void SetMemoryReturns(bool On);

// How many times free room has been given back to the system so far.
std::size_t MemoryReturnCount();
