#pragma once
// The web tools' allocation hooks: every object the library and the libraries
// over it (the purchase store) allocate goes through one settable pair of
// functions, the C heap unless the program installs its own (the shell's
// WebToolsAlloc/WebToolsFree). SAllocator puts standard containers on them.

#include <cstddef>
#include <limits>
#include <new>

namespace ovwebtools {

// (size, memory hint, file name, function name) -> block, or null when out of memory.
using AllocFunction = void* (*)(std::size_t size, int hint, const char* file, const char* function);
using FreeFunction = void (*)(void* block);

// Both or neither: a null function restores the C heap for both. Set before
// any block is allocated, so no block is freed by another family.
void SetAllocHooks(AllocFunction alloc, FreeFunction free);
void* Alloc(std::size_t size, int hint = 0, const char* file = "", const char* function = "");
void Free(void* block);

// A standard allocator over the hooks with a memory hint.
template <class T, int Hint = 0>
class SAllocator {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = SAllocator<U, Hint>;
    };

    SAllocator() = default;
    template <class U>
    SAllocator(const SAllocator<U, Hint>&) {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        void* block = Alloc(count * sizeof(T), Hint, "", "");
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) { Free(block); }

    template <class U>
    bool operator==(const SAllocator<U, Hint>&) const {
        return true;
    }
};

}  // namespace ovwebtools
