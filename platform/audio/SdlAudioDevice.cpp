#include "platform/audio/SdlAudioDevice.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/sdl/SdlLibrary.h"

namespace platform {

namespace {

// ALSA's error handler type (alsa/error.h), without its headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every step of a failed open (no sound card: eight lines) on
// standard error; SDL's own error says why in one. The library stays loaded,
// so SDL's ALSA backend finds the quiet handler in the same library.
void QuietAlsa() {
    static const bool quieted = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (alsa == nullptr) return false;
        using SetHandler = int (*)(AlsaErrorHandler);
        auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(&IgnoreAlsaError) == 0;
    }();
    (void)quieted;
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::Open(int rate, Render render) {
    if (m_device != 0 || !render) return false;
    std::string why;
    const SdlLibrary* sdl = LoadSdl(&why);
    if (sdl == nullptr) {
        std::fprintf(stderr, "audio: %s\n", why.c_str());
        return false;
    }
    QuietAlsa();
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound output (%s): the game plays without sound\n", sdl->GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channels are converted by SDL when the card differs; the rate is the card's.
    m_device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
        std::fprintf(stderr, "audio: no sound output (%s): the game plays without sound\n", sdl->GetError());
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_rate = have.freq;
    m_render = std::move(render);
    return true;
}

// An open device means the library was loaded.
void SdlAudioDevice::Start() {
    if (m_device != 0) LoadSdl()->PauseAudioDevice(m_device, 0);
}

void SdlAudioDevice::Stop() {
    if (m_device == 0) return;
    const SdlLibrary* sdl = LoadSdl();
    sdl->PauseAudioDevice(m_device, 1);
    // Taking the device's lock waits for a callback that is running.
    sdl->LockAudioDevice(m_device);
    sdl->UnlockAudioDevice(m_device);
}

void SdlAudioDevice::Close() {
    if (m_device == 0) return;
    const SdlLibrary* sdl = LoadSdl();
    sdl->CloseAudioDevice(m_device);
    m_device = 0;
    m_render = nullptr;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->m_render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace platform
