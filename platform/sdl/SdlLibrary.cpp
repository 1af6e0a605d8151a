/*
 * Opens SDL2 at run time and fills a table of function pointers that callers use in place of
 * linked symbols. LoadSdl runs Open once, Open passes each entry point through Resolve, and the
 * table is handed out only if all of them were found. A failed load is remembered as well: later
 * calls give the same error and do not try again.
 */
#include "platform/sdl/SdlLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

struct Loaded {
    SdlLibrary entries;
    std::string error;
    bool complete = false;
};

// F is deduced from the table's field, so the untyped address from dlsym takes the exact SDL
// signature. The first missing name is kept as the error and later ones do not overwrite it.
template <class F>
bool Resolve(void* handle, const char* name, F& entry, std::string& error) {
    entry = reinterpret_cast<F>(dlsym(handle, name));
    if (entry == nullptr && error.empty()) error = std::string("SDL2 has no ") + name;
    return entry != nullptr;
}

Loaded Open() {
    Loaded loaded;
    // The runtime's own name: the package of the headers need not be there.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, which must not be appended to a std::string.
        const char* why = dlerror();
        loaded.error = std::string("SDL2 could not be loaded: ") + (why != nullptr ? why : "");
        return loaded;
    }
    SdlLibrary& e = loaded.entries;
    std::string& error = loaded.error;
    bool all = true;
    // `&=` does not short-circuit, so the remaining entries are still looked up after a miss.
    all &= Resolve(handle, "SDL_InitSubSystem", e.InitSubSystem, error);
    all &= Resolve(handle, "SDL_QuitSubSystem", e.QuitSubSystem, error);
    all &= Resolve(handle, "SDL_Quit", e.Quit, error);
    all &= Resolve(handle, "SDL_GetError", e.GetError, error);
    all &= Resolve(handle, "SDL_SetHint", e.SetHint, error);
    all &= Resolve(handle, "SDL_CreateWindow", e.CreateWindow, error);
    all &= Resolve(handle, "SDL_DestroyWindow", e.DestroyWindow, error);
    all &= Resolve(handle, "SDL_GetWindowWMInfo", e.GetWindowWMInfo, error);
    all &= Resolve(handle, "SDL_GetWindowSize", e.GetWindowSize, error);
    all &= Resolve(handle, "SDL_StartTextInput", e.StartTextInput, error);
    all &= Resolve(handle, "SDL_StopTextInput", e.StopTextInput, error);
    all &= Resolve(handle, "SDL_EnableScreenSaver", e.AllowScreenSaver, error);
    all &= Resolve(handle, "SDL_DisableScreenSaver", e.BlockScreenSaver, error);
    all &= Resolve(handle, "SDL_PollEvent", e.PollEvent, error);
    all &= Resolve(handle, "SDL_OpenAudioDevice", e.OpenAudioDevice, error);
    all &= Resolve(handle, "SDL_CloseAudioDevice", e.CloseAudioDevice, error);
    all &= Resolve(handle, "SDL_PauseAudioDevice", e.PauseAudioDevice, error);
    all &= Resolve(handle, "SDL_LockAudioDevice", e.LockAudioDevice, error);
    all &= Resolve(handle, "SDL_UnlockAudioDevice", e.UnlockAudioDevice, error);
    // Kept open: SDL's threads and handlers may outlive its last caller.
    loaded.complete = all;
    return loaded;
}

}  // namespace

const SdlLibrary* LoadSdl(std::string* error) {
    // C++ runs a local static's initialiser once, even when several threads arrive together, and
    // the returned pointer refers into this object.
    static const Loaded loaded = Open();
    if (!loaded.complete) {
        if (error != nullptr) *error = loaded.error;
        return nullptr;
    }
    return &loaded.entries;
}

}  // namespace platform
