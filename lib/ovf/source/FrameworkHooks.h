#pragma once
// Hooks through which the framework takes memory and its application object
// from the program that links it. The device shell installs its own; until
// then memory comes from the C heap and there is no application object.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace ovf {

class App;

using AllocHook = void* (*)(std::size_t size, int hint);
using FreeHook = void (*)(void* block);
using CreateAppHook = App* (*)(std::uint32_t startupValue0, std::uint32_t startupValue1);

// A block of `size` bytes from the installed hook (malloc by default); null on exhaustion.
void* FrameworkAlloc(std::size_t size, int hint);
// Returns a block from FrameworkAlloc; null is ignored.
void FrameworkFree(void* block);
// The application object the program offers the framework's delegate; null by default.
App* FrameworkCreateApp(std::uint32_t startupValue0, std::uint32_t startupValue1);

// Installs the hooks; a null hook restores the default. Install before any
// framework object exists: blocks must go back to the family that gave them.
void SetFrameworkAllocHooks(AllocHook alloc, FreeHook release);
void SetFrameworkCreateAppHook(CreateAppHook create);

// Constructs a T in a FrameworkAlloc block (hint 1); null when memory ran out.
template <class T, class... Args>
T* FrameworkNew(Args&&... args) {
    void* block = FrameworkAlloc(sizeof(T), 1);
    if (block == nullptr) return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

template <class T>
void FrameworkDelete(T* object) {
    if (object == nullptr) return;
    object->~T();
    FrameworkFree(object);
}

}  // namespace ovf
