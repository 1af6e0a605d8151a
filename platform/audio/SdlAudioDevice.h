#pragma once
// The sound card through SDL2's audio: stereo float frames pulled by SDL's
// audio thread from a render function. Used when the game has a window.

#include <cstdint>
#include <functional>

namespace platform {

class SdlAudioDevice {
public:
    // Fills `frames` interleaved stereo floats; called on SDL's audio thread.
    using Render = std::function<void(float* stereo, int frames)>;

    SdlAudioDevice() = default;
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the default output at about `rate` (the device may choose another,
    // see GetSampleRate), paused. False when SDL has no audio output here.
    bool Open(int rate, Render render);
    int GetSampleRate() const { return m_rate; }
    // Start and Stop pause and unpause the pulls; Stop returns once no pull runs.
    void Start();
    void Stop();
    // Closes the device; the render function is not called again.
    void Close();

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    Render m_render;
    std::uint32_t m_device = 0;
    int m_rate = 0;
};

}  // namespace platform
