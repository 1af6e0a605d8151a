#include "platform/audio/SdlAudioDevice.h"

#include <cstdio>
#include <string>

#include "platform/sdl/SdlLibrary.h"

namespace platform {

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
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: SDL audio unavailable: %s\n", sdl->GetError());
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
        std::fprintf(stderr, "audio: no SDL audio output: %s\n", sdl->GetError());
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
