#pragma once
// One playing sound in the mixer: its decoder, a band-limited resampler to
// the output rate (none when the rates agree: those frames are played as
// decoded) and short gain ramps, so gain changes, pauses, stops and jumps
// never click. The game thread writes `control` and reads `ended` under the
// mixer's lock; everything else belongs to the output thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace aurik {

class Decoder;
class Resampler;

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
    // Frames of the fade out before a jump to another position and of the
    // fade in after it (and at a start within the sound): raised cosines,
    // whose slope never exceeds that of a sine at 1/4 of the rate over them.
    static constexpr int kJumpFrames = 256;

    // Built on the game thread, where the resampler's filter is made.
    Voice(std::unique_ptr<Decoder> decoder, int outputRate);
    ~Voice();

    VoiceControl control;  // guarded by the mixer's lock
    bool ended = false;    // guarded by the mixer's lock; set once the voice is over

    // Output thread, under the mixer's lock: takes `control`.
    void Sync();
    // Output thread: adds the voice to `out` (stereo). True once it has ended.
    bool Mix(float* out, int frames);

private:
    enum class Jump { None, FadingOut, FadingIn };

    bool Fetch(float* frame);  // the next source frame; false past the end
    int Read(int frames);      // up to `frames` source frames into m_buffer; 0 past the end
    void Resample();           // the next resampled frames into m_resampled
    // Starts the sound again at source frame `frame`.
    void MoveTo(std::int64_t frame);
    // The next output frame, and whether there is one after it.
    bool Next(float* frame);
    float JumpShape();  // the jump fade's gain for this frame
    // Adds frames at a settled gain, as many as come without a check, at
    // least one; returns how many.
    int MixSteady(float* out, int frames, float gain);

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<Resampler> m_resampler;  // null at the output rate
    std::vector<float> m_buffer;
    int m_bufferFrames = 0;
    int m_bufferUsed = 0;
    int m_channels = 1;
    bool m_drained = false;          // the source ran out
    float m_next[2] = {0, 0};        // at the output rate: the frame Next gives
    std::vector<float> m_resampled;  // resampled: the frames Next gives
    int m_resampledFrames = 0;
    int m_resampledUsed = 0;
    bool m_done = false;

    float m_applied = 0.0f;  // the gain being played now
    float m_target = 0.0f;
    float m_rampTarget = -1.0f;
    float m_rampStep = 0.0f;
    std::int64_t m_seek = -1;
    Jump m_jump = Jump::None;
    int m_jumpFrame = 0;
    bool m_played = false;  // a frame has been mixed
    bool m_synced = false;
    bool m_running = false;
    bool m_loop = false;
    bool m_stop = false;
};

}  // namespace aurik
