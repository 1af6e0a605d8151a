#pragma once
// One playing sound in the mixer: its decoder and short gain ramps, so gain
// changes, pauses, stops and jumps never click. It plays at its own rate: the
// mixer adds it to the output as decoded when the rates agree, else to the
// bus of its rate, which is resampled as a whole. The game thread writes
// `control` and reads `ended` under the mixer's lock; everything else
// belongs to the output thread.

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
    // Frames of the fade out before a jump to another position and of the
    // fade in after it (and at a start within the sound): raised cosines,
    // flat at both ends, so the fades add no step of their own.
    static constexpr int kJumpFrames = 256;

    explicit Voice(std::unique_ptr<Decoder> decoder);
    ~Voice();

    VoiceControl control;  // guarded by the mixer's lock
    bool ended = false;    // guarded by the mixer's lock; set once the voice is over
    int bus = -1;          // set by the mixer as it takes the voice: the bus of its rate, or -1

    int GetSampleRate() const { return m_rate; }

    // Output thread, under the mixer's lock: takes `control`.
    void Sync();
    // Output thread: adds `frames` frames of the voice, at its own rate, to
    // `out` (stereo). True once it has ended.
    bool Mix(float* out, int frames);

private:
    enum class Jump { None, FadingOut, FadingIn };

    bool Fetch(float* frame);  // the next source frame; false past the end
    // Starts the sound again at source frame `frame`.
    void MoveTo(std::int64_t frame);
    // The next frame, and whether there is one after it.
    bool Next(float* frame);
    float JumpShape();  // the jump fade's gain for this frame
    // Adds frames at a settled gain, as many as come without a check, at
    // least one; returns how many. A gain of 0 only moves on.
    int MixSteady(float* out, int frames, float gain);
    // Adds frames while the gain moves towards `target` (a ramp, a jump's
    // fades): the gains of a stretch first, frame by frame, then the frames
    // with them. Returns how many; 0 when the voice is held silent.
    int MixChanging(float* out, int frames, float target);
    // Decodes the next chunk: its frames, 0 at the end.
    int Decode();

    std::unique_ptr<Decoder> m_decoder;
    std::vector<float> m_buffer;
    const float* m_chunk = nullptr;  // the decoded chunk: m_buffer, or the decoder's own memory
    int m_bufferFrames = 0;
    int m_bufferUsed = 0;
    int m_channels = 1;
    int m_rate = 0;
    bool m_drained = false;    // the source ran out
    float m_next[2] = {0, 0};  // the frame Next gives, fetched ahead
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
