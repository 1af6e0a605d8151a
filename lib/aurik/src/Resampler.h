#pragma once
// A band-limited resampler: a Kaiser-windowed sinc filter in polyphase form,
// for the mixer's bus of each source rate. Its pass band is flat to 84% of
// the lower rate's Nyquist frequency and everything from that Nyquist
// frequency up is 80 dB down, so neither mirror images (going up) nor
// fold-back (going down) are heard.
//
// The filter of a rate pair is built once on the game thread and shared; the
// stream state (the last source frames and the phase) runs on across mix
// blocks. Rates in a small ratio (every common pair) get one exact phase per
// output position; any other pair interpolates between 256 phases.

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
// the filter still needs, and the phase. The owner appends source frames in
// chunks and renders output frames as far as they reach.
class Resampler {
public:
    explicit Resampler(std::shared_ptr<const ResampleFilter> filter);

    int Taps() const { return m_taps; }

    // Starts again at phase 0 with nothing appended; the first output frame
    // is centred on the frame `taps / 2 - 1` from the start, of which the
    // first `silence` are silence.
    void Reset(int silence);
    // How many frames Append takes now (at least 1024 once Render has
    // rendered all it can).
    int Room();
    // Appends `count` (at most Room) source frames of 1 or 2 interleaved
    // channels; null appends silence.
    void Append(const float* frames, int count, int channels);
    // Renders up to `frames` stereo frames as far as the appended frames
    // reach; returns how many (0: append more).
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
};

}  // namespace aurik
