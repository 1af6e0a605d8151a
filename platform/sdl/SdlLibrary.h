#pragma once
// SDL2, opened when the window or the sound card first needs it. Linked to
// the program, it was loaded at every start, headless ones too, with the
// fifty-odd libraries of its video and sound back ends.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>

namespace platform {

// The entry points the window and the sound card call.
struct SdlLibrary {
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo = nullptr;
    decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
    decltype(&SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&SDL_StopTextInput) StopTextInput = nullptr;
    decltype(&SDL_EnableScreenSaver) AllowScreenSaver = nullptr;
    decltype(&SDL_DisableScreenSaver) BlockScreenSaver = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
};

// The library, opened on the first call and kept to the end of the process;
// null when it or one of its entry points is missing, with the reason in
// `error` (when given).
const SdlLibrary* LoadSdl(std::string* error = nullptr);

}  // namespace platform
