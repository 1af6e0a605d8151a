/*
 * Routes the framework's memory requests and application creation through three replaceable
 * function pointers. They are atomics with constant initial values, so calls work even during
 * static initialisation.
 */
#include "lib/ovf/source/FrameworkHooks.h"

#include <atomic>
#include <cstdlib>

namespace ovf {
namespace {

void* DefaultAlloc(std::size_t size, int /*hint*/) {
    // malloc(0) may return null, which callers would take for exhausted memory.
    return std::malloc(size == 0 ? 1 : size);
}
void DefaultFree(void* block) {
    std::free(block);
}
App* DefaultCreateApp(std::uint32_t, std::uint32_t) {
    return nullptr;
}

std::atomic<AllocHook> g_alloc{&DefaultAlloc};
std::atomic<FreeHook> g_free{&DefaultFree};
std::atomic<CreateAppHook> g_createApp{&DefaultCreateApp};

}  // namespace

void* FrameworkAlloc(std::size_t size, int hint) {
    return g_alloc.load()(size, hint);
}

void FrameworkFree(void* block) {
    // An installed hook therefore never receives null.
    if (block != nullptr) g_free.load()(block);
}

App* FrameworkCreateApp(std::uint32_t startupValue0, std::uint32_t startupValue1) {
    return g_createApp.load()(startupValue0, startupValue1);
}

void SetFrameworkAllocHooks(AllocHook alloc, FreeHook release) {
    g_alloc.store(alloc != nullptr ? alloc : &DefaultAlloc);
    g_free.store(release != nullptr ? release : &DefaultFree);
}

void SetFrameworkCreateAppHook(CreateAppHook create) {
    g_createApp.store(create != nullptr ? create : &DefaultCreateApp);
}

}  // namespace ovf
