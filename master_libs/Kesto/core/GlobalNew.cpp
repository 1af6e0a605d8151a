// Replaces every form of the global operators new and delete, so that all
// objects, container nodes and buffers come zero-filled from the C allocator
// and go back with free. Linked into every executable as an object library:
// a partial set would let one family allocate and another free.
//
// On exhaustion a throwing new cannot return null (that is undefined
// behaviour for its callers), and the program raises no exceptions, so it
// stops with a message instead. The nothrow forms return null as usual.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "master_libs/Kesto/core/Memory.h"

// The wrappers live here, beside the operators that forward to them, so every
// program that links the operators has them.
namespace kesto {

void* Calloc(std::size_t size) {
    return std::calloc(1, size);
}

void* Malloc(std::size_t size) {
    return std::malloc(size);
}

void* Realloc(void* ptr, std::size_t /*oldSize*/, std::size_t newSize) {
    return std::realloc(ptr, newSize);
}

void Free(void* ptr) {
    if (ptr != nullptr) std::free(ptr);
}

}  // namespace kesto

namespace {

[[noreturn]] void OutOfMemory(std::size_t size) {
    std::fprintf(stderr, "fatal: out of memory allocating %zu bytes\n", size);
    std::abort();
}

void* AllocZeroed(std::size_t size) {
    void* p = kesto::Calloc(size == 0 ? 1 : size);
    if (p == nullptr) OutOfMemory(size);
    return p;
}

void* AllocAlignedZeroed(std::size_t size, std::align_val_t align, bool nothrow) {
    const std::size_t a = static_cast<std::size_t>(align);
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    void* p = std::aligned_alloc(a, rounded);
    if (p == nullptr) {
        if (nothrow) return nullptr;
        OutOfMemory(size);
    }
    std::memset(p, 0, rounded);
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocZeroed(size);
}
void* operator new[](std::size_t size) {
    return AllocZeroed(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return kesto::Calloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return kesto::Calloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t al) {
    return AllocAlignedZeroed(size, al, false);
}
void* operator new[](std::size_t size, std::align_val_t al) {
    return AllocAlignedZeroed(size, al, false);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocAlignedZeroed(size, al, true);
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocAlignedZeroed(size, al, true);
}

void operator delete(void* p) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p) noexcept {
    kesto::Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    kesto::Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    kesto::Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    kesto::Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    kesto::Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    kesto::Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    kesto::Free(p);
}
