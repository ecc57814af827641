#pragma once
// Fixed-size blocks for many small objects of one class, carved from slabs
// that are kept: a freed block goes on a list and is the next one handed
// out, a few instructions each instead of a trip to the general heap. Slabs
// grow with use, so a pool that serves a few objects keeps a few. A pool is
// not shared between threads: each user keeps its own (and usually never
// destroys it, so an object freed late at exit still has a home).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class TFixedPool {
public:
    void* Take()
    {
        if (!FFree)
            Grow();
        TBlock* b = FFree;
        FFree = b->Next;
        return b;
    }
    void Give(void* P) noexcept
    {
        auto* b = static_cast<TBlock*>(P);
        b->Next = FFree;
        FFree = b;
    }

private:
    union TBlock {
        TBlock* Next;
        alignas(T) std::byte Room[sizeof(T)];
    };
    void Grow()
    {
        const std::size_t n = std::min<std::size_t>(std::size_t(256) << FSlabs.size(), 16384);
        FSlabs.push_back(std::make_unique<TBlock[]>(n));
        TBlock* slab = FSlabs.back().get();
        for (std::size_t i = n; i-- > 0;) {
            slab[i].Next = FFree;
            FFree = &slab[i];
        }
    }
    std::vector<std::unique_ptr<TBlock[]>> FSlabs;
    TBlock* FFree = nullptr;
};
