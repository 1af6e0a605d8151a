#include "platform/audio/SdlAudioDevice.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::Open(int rate, Render render) {
    if (m_device != 0 || !render) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: SDL audio unavailable: %s\n", SDL_GetError());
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
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
        std::fprintf(stderr, "audio: no SDL audio output: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_rate = have.freq;
    m_render = std::move(render);
    return true;
}

void SdlAudioDevice::Start() {
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 0);
}

void SdlAudioDevice::Stop() {
    if (m_device == 0) return;
    SDL_PauseAudioDevice(m_device, 1);
    // Taking the device's lock waits for a callback that is running.
    SDL_LockAudioDevice(m_device);
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudioDevice::Close() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_render = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->m_render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace platform
