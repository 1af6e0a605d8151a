#include "webtools/Memory.h"

#include <atomic>
#include <cstdlib>

namespace ovwebtools {

namespace {

void* HeapAlloc(std::size_t size, int, const char*, const char*) {
    return std::malloc(size);
}

void HeapFree(void* block) {
    std::free(block);
}

std::atomic<AllocFunction> g_alloc{&HeapAlloc};
std::atomic<FreeFunction> g_free{&HeapFree};

}  // namespace

void SetAllocHooks(AllocFunction alloc, FreeFunction free) {
    if (alloc == nullptr || free == nullptr) {
        alloc = &HeapAlloc;
        free = &HeapFree;
    }
    g_alloc = alloc;
    g_free = free;
}

void* Alloc(std::size_t size, int hint, const char* file, const char* function) {
    return g_alloc.load()(size, hint, file != nullptr ? file : "", function != nullptr ? function : "");
}

void Free(void* block) {
    if (block != nullptr) g_free.load()(block);
}

}  // namespace ovwebtools
