#pragma once
// The mix bus's peak limiter, after every gain: the sum of many loud voices
// is turned down as a whole (one gain for both channels) instead of being
// clipped. It adds no delay, so a mix within full scale passes untouched,
// sample for sample: the gain drops at once to the value that keeps the
// frame within ±1, is held while the peaks go on (a low tone's period) and
// then rises smoothly back to 1.

namespace aurik {

class Limiter {
public:
    static constexpr float kCeiling = 1.0f;
    static constexpr float kHoldSeconds = 0.02f;
    static constexpr float kReleaseSeconds = 0.1f;  // the time constant of the gain's rise

    explicit Limiter(int rate = 48000) { SetRate(rate); }
    void SetRate(int rate);

    // Limits `frames` stereo frames in place.
    void Process(float* stereo, int frames);

    float GetGain() const { return m_gain; }
    // The most the gain rises from one frame to the next.
    float GetReleaseStep() const { return m_release; }

private:
    float m_gain = 1.0f;
    int m_held = 0;  // frames left before the gain may rise
    int m_holdFrames = 0;
    float m_release = 0.0f;  // the fraction of the way to 1 the gain rises per frame
};

}  // namespace aurik
