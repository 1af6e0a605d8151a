#pragma once
// The allocation hooks that the maker's libraries call instead of allocating
// on their own. Every hook goes straight to the C runtime heap; the hints and
// source names are accepted for the libraries' sake and not used. The hooks
// keep no state, so any thread may call them.

#include <cstddef>
#include <cstdint>

namespace ovf {
class App;
}

namespace app {

void* WebToolsAlloc(std::size_t size, int memoryHint, const char* file, const char* function);
void* WebToolsRealloc(void* block, std::size_t size, int memoryHint, const char* file);
void WebToolsFree(void* block);
void* FrameworkAlloc(std::size_t size, int memoryHint);
void FrameworkFree(void* block);
// No framework application: its own delegate, view and update thread never
// start, the program runs under AppController.
ovf::App* FrameworkCreateApp(std::uint32_t startupValue0, std::uint32_t startupValue1);

// Hands the framework hooks to the framework; call before any framework object exists.
void InstallFrameworkHooks();

}  // namespace app
