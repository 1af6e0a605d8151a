#pragma once
// Every record, list, event, request, command and service of the purchase
// library lives on the web tools' allocation hooks (the game installs the
// shell's), with the memory hint 4: classes derive from HookAllocated and
// containers take IapAllocator.

#include <cstddef>
#include <new>

#include "webtools/Memory.h"

namespace iap {

inline constexpr int kMemoryHint = 4;

template <class T>
using IapAllocator = ovwebtools::SAllocator<T, kMemoryHint>;

class HookAllocated {
public:
    // Null when the hooks have no memory: `new` then yields null and runs no
    // constructor, which the callers answer with 0x80000005.
    static void* operator new(std::size_t size) noexcept {
        return ovwebtools::Alloc(size, kMemoryHint, "", "");
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return ovwebtools::Alloc(size, kMemoryHint, "", "");
    }
    static void operator delete(void* block) noexcept { ovwebtools::Free(block); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ovwebtools::Free(block); }
};

}  // namespace iap
