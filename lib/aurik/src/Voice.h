#pragma once
// One playing sound in the mixer: its decoder, a linear resampler to the
// output rate and a short gain ramp, so gain changes, pauses and stops never
// click. The game thread writes `control` and reads `ended` under the
// mixer's lock; everything else belongs to the output thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace aurik {

class Decoder;

struct VoiceControl {
    float gain = 0.0f;     // the whole gain: emitter x fade x group x master
    bool running = false;  // false holds the voice where it is (after a ramp down)
    bool loop = false;
    bool stop = false;       // ramp down and end
    std::int64_t seek = -1;  // a frame to move to, or -1
};

class Voice {
public:
    // Frames over which a gain change is reached.
    static constexpr int kRampFrames = 128;

    explicit Voice(std::unique_ptr<Decoder> decoder);
    ~Voice();

    VoiceControl control;  // guarded by the mixer's lock
    bool ended = false;    // guarded by the mixer's lock; set once the voice is over

    // Output thread, under the mixer's lock: takes `control`.
    void Sync(int outputRate);
    // Output thread: adds the voice to `out` (stereo). True once it has ended.
    bool Mix(float* out, int frames);

private:
    bool Fetch(float* frame);  // the next source frame; false past the end
    void Prime();

    std::unique_ptr<Decoder> m_decoder;
    std::vector<float> m_buffer;
    int m_bufferFrames = 0;
    int m_bufferUsed = 0;
    int m_channels = 1;

    double m_step = 1.0;  // source frames per output frame
    double m_frac = 0.0;
    float m_a[2] = {0, 0};
    float m_b[2] = {0, 0};
    bool m_drained = false;  // the source ran out; m_b is silence
    bool m_done = false;

    float m_applied = 0.0f;  // the gain being played now
    float m_target = 0.0f;
    float m_rampTarget = -1.0f;
    float m_rampStep = 0.0f;
    std::int64_t m_seek = -1;
    bool m_synced = false;
    bool m_running = false;
    bool m_loop = false;
    bool m_stop = false;
};

}  // namespace aurik
