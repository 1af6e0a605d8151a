#pragma once
// A band-limited resampler for one voice: a Kaiser-windowed sinc filter in
// polyphase form. Its pass band is flat to 81% of the lower rate's Nyquist
// frequency; going down, everything from the output's Nyquist frequency up is
// 72 dB down, so nothing folds back; going up, every mirror image of the
// pass band is 72 dB down (from a 44.1 kHz source only the images of what
// lies above 20 kHz are let through, above 20 kHz, where they are not heard).
//
// The filter of a rate pair is built once on the game thread and shared by
// every voice at that pair; the stream state (the last frames of the source
// and the phase) is the voice's own and runs on across mix blocks and loops.
// Rates in a small ratio (every common pair) get one exact phase per output
// position; any other pair interpolates between 256 phases.

#include <cstdint>
#include <memory>
#include <vector>

namespace aurik {

class ResampleFilter {
public:
    // The filter from `inRate` to `outRate` (different rates, 8000 to 192000 Hz).
    static std::shared_ptr<const ResampleFilter> For(int inRate, int outRate);

    int Taps() const { return m_taps; }

private:
    friend class Resampler;
    ResampleFilter(int inRate, int outRate);

    int m_taps = 0;                 // per phase, a multiple of 8
    bool m_exact = false;           // one table row per output position
    std::uint64_t m_modulus = 1;    // phase units per source frame
    std::uint64_t m_stepWhole = 1;  // source frames per output frame
    std::uint64_t m_stepPart = 0;   // and phase units
    int m_shift = 0;                // interpolated: phase >> shift is the row
    std::vector<float> m_rows;      // rows x taps; interpolated tables have one row more
    bool m_avx2 = false;            // the processor has AVX2 and FMA
};

// The stream state: source frames (one array per channel) from the oldest
// the filter still needs, and the phase. The voice appends source frames in
// chunks and renders output frames as far as they reach.
class Resampler {
public:
    explicit Resampler(std::shared_ptr<const ResampleFilter> filter);

    int Taps() const { return m_taps; }

    // Starts again at phase 0 with nothing appended; the first output frame
    // is centred on the frame `taps / 2 - 1` from the start, of which the
    // first `silence` are silence.
    void Reset(int silence);
    // How many frames Append takes now.
    int Room();
    // Appends `count` (at most Room) source frames of 1 or 2 interleaved
    // channels; null appends silence.
    void Append(const float* frames, int count, int channels);
    // The source has ended after the frames appended so far: rendering stops
    // once the filter reaches past them (silence must be appended up to there).
    void MarkEnd();
    bool Finished() const { return m_ended && m_pos >= m_end; }

    // Renders up to `frames` stereo frames as far as the appended frames
    // reach; returns how many (0: append more, or Finished).
    int Render(float* stereo, int frames);

private:
    std::shared_ptr<const ResampleFilter> m_filter;
    int m_taps;
    int m_capacity;
    std::vector<float> m_left;
    std::vector<float> m_right;
    int m_filled = 0;  // frames in the arrays
    int m_pos = 0;     // the oldest frame of the filter's window
    std::uint64_t m_phase = 0;
    bool m_ended = false;
    int m_end = 0;  // with m_ended: the frame after the source's last
};

}  // namespace aurik
