#pragma once
// Engine allocation wrappers and memory-tag hooks. Every heap block of the
// program comes from the C allocator through these, including the global
// operator new and delete (GlobalNew.cpp), so any block may be released with
// kesto::Free.

#include <cstddef>

#include "master_libs/Kesto/core/CiString.h"

namespace kesto {

// Zero-filled block of `size` bytes, or null.
void* Calloc(std::size_t size);
// Uninitialised block of `size` bytes, or null.
void* Malloc(std::size_t size);
// realloc of `ptr` to `newSize`; `oldSize` is accepted for callers that know it and ignored.
void* Realloc(void* ptr, std::size_t oldSize, std::size_t newSize);
// free; null is ignored.
void Free(void* ptr);

namespace core {

// Hooks that bracket named load sections ("Textures", "Models", ...). They
// record nothing; they exist so loaders keep one bracketing discipline.
void MemTagEnter(int tag);
void MemTagSetName(const ci_string& name);
void MemTagLeave(int tag);
void MemTagAddBytes(int bytes);
void MemTagRemoveBytes(int bytes);

// Scoped form of the bracketing: enter with 2, name, and leave with -1 on every way out.
class MemTagScope {
public:
    explicit MemTagScope(const char* name) {
        MemTagEnter(2);
        MemTagSetName(ci_string(name));
    }
    ~MemTagScope() { MemTagLeave(-1); }
    MemTagScope(const MemTagScope&) = delete;
    MemTagScope& operator=(const MemTagScope&) = delete;
};

// Intrusive use count for shared engine objects. It never deletes its object:
// the owner polls GetRefCount and releases objects at zero or below.
class RefCounted {
public:
    void Grab() { ++m_refCount; }
    void Drop() { --m_refCount; }
    int GetRefCount() const { return m_refCount; }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    int m_refCount = 0;
};

}  // namespace core
}  // namespace kesto
