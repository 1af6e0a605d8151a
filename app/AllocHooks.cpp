/*
 * Backs the libraries' allocation hooks with malloc, realloc and free, and hands the framework its
 * three through InstallFrameworkHooks; the WebTools hooks are not registered here. A failed
 * allocation returns null, as malloc does, and throws nothing.
 */
#include "app/AllocHooks.h"

#include <cstdlib>

#include "lib/ovf/source/FrameworkHooks.h"

namespace app {

void* WebToolsAlloc(std::size_t size, int, const char*, const char*) {
    return std::malloc(size);
}

void* WebToolsRealloc(void* block, std::size_t size, int, const char*) {
    return std::realloc(block, size);
}

void WebToolsFree(void* block) {
    std::free(block);
}

void* FrameworkAlloc(std::size_t size, int) {
    return std::malloc(size);
}

void FrameworkFree(void* block) {
    std::free(block);
}

ovf::App* FrameworkCreateApp(std::uint32_t, std::uint32_t) {
    return nullptr;
}

void InstallFrameworkHooks() {
    ovf::SetFrameworkAllocHooks(&FrameworkAlloc, &FrameworkFree);
    ovf::SetFrameworkCreateAppHook(&FrameworkCreateApp);
}

}  // namespace app
