#include "lib/aurik/src/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace aurik {

namespace {

constexpr double kPassFraction = 0.84;  // of the lower rate's Nyquist frequency
constexpr double kStopDecibels = 80.0;  // from that Nyquist frequency up
constexpr int kMaxExactPhases = 1024;   // more: interpolated between kPhaseBits rows
constexpr int kPhaseBits = 8;
constexpr int kMaxTaps = 1024;  // bounds extreme down-sampling (192 kHz to 8 kHz)
constexpr std::size_t kCachedFilters = 16;
constexpr int kChunkFrames = 1024;  // source frames appended at most at once

// The zeroth-order modified Bessel function of the first kind, by its series.
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// What one rendering run reads: the table, the step and the source frames.
struct Run {
    const float* rows;
    int taps;
    bool exact;
    int shift;
    std::uint64_t modulus, stepWhole, stepPart;
    const float* left;
    const float* right;
    int last;  // the last window start within the frames appended
};

// Moves the position one output frame on.
inline void Step(const Run& r, int* pos, std::uint64_t* phase) {
    // Without a branch: whether the phase wraps follows no pattern a
    // processor predicts well.
    *phase += r.stepPart;
    const bool wraps = *phase >= r.modulus;
    *phase -= wraps ? r.modulus : 0;
    *pos += static_cast<int>(r.stepWhole) + static_cast<int>(wraps);
}

// The row for the phase, and for interpolated tables how far towards the next.
inline const float* Row(const Run& r, std::uint64_t phase, float* toNext) {
    if (r.exact) return r.rows + phase * static_cast<std::uint64_t>(r.taps);
    *toNext = static_cast<float>(phase & ((std::uint64_t{1} << r.shift) - 1)) /
              static_cast<float>(std::uint64_t{1} << r.shift);
    return r.rows + (phase >> r.shift) * static_cast<std::uint64_t>(r.taps);
}

using V4 = float __attribute__((vector_size(16)));

V4 Load4(const float* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float Sum4(V4 v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// Both channels share each coefficient load (a mono source has its one
// channel in both).
void DotPlain(const float* c, const float* left, const float* right, int taps, float* out) {
    V4 l0{}, l1{}, r0{}, r1{};
    for (int k = 0; k < taps; k += 8) {
        const V4 c0 = Load4(c + k);
        const V4 c1 = Load4(c + k + 4);
        l0 += c0 * Load4(left + k);
        l1 += c1 * Load4(left + k + 4);
        r0 += c0 * Load4(right + k);
        r1 += c1 * Load4(right + k + 4);
    }
    out[0] = Sum4(l0 + l1);
    out[1] = Sum4(r0 + r1);
}

int RenderPlain(const Run& r, int* pos, std::uint64_t* phase, float* out, int frames) {
    int n = 0;
    for (; n < frames && *pos <= r.last; ++n) {
        float toNext = 0.0f;
        const float* row = Row(r, *phase, &toNext);
        const float* right = r.right + *pos;
        DotPlain(row, r.left + *pos, right, r.taps, out + 2 * n);
        if (!r.exact) {
            float next[2];
            DotPlain(row + r.taps, r.left + *pos, right, r.taps, next);
            out[2 * n] += (next[0] - out[2 * n]) * toNext;
            out[2 * n + 1] += (next[1] - out[2 * n + 1]) * toNext;
        }
        Step(r, pos, phase);
    }
    return n;
}

#if defined(__x86_64__)
// The same with eight lanes and fused multiply-adds, where the processor has
// them, four output frames at a time: their eight sums (two channels of
// four frames) reduce together, straight into the stereo layout.
__attribute__((target("avx2,fma"))) inline void QuadAvx2(const float* const* rows, const int* pos,
                                                         const float* left, const float* right, int taps,
                                                         float* out) {
    __m256 sums[8];
    for (__m256& s : sums) s = _mm256_setzero_ps();
    for (int k = 0; k < taps; k += 8) {
        for (int f = 0; f < 4; ++f) {
            const __m256 c = _mm256_loadu_ps(rows[f] + k);
            sums[2 * f] = _mm256_fmadd_ps(c, _mm256_loadu_ps(left + pos[f] + k), sums[2 * f]);
            sums[2 * f + 1] = _mm256_fmadd_ps(c, _mm256_loadu_ps(right + pos[f] + k), sums[2 * f + 1]);
        }
    }
    // [l1 r1 l2 r2] and [l3 r3 l4 r4] in each half, then the halves added.
    const __m256 first = _mm256_hadd_ps(_mm256_hadd_ps(sums[0], sums[1]), _mm256_hadd_ps(sums[2], sums[3]));
    const __m256 second = _mm256_hadd_ps(_mm256_hadd_ps(sums[4], sums[5]), _mm256_hadd_ps(sums[6], sums[7]));
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_permute2f128_ps(first, second, 0x20),
                                        _mm256_permute2f128_ps(first, second, 0x31)));
}

__attribute__((target("avx2,fma"))) int RenderAvx2(const Run& r, int* posOut, std::uint64_t* phaseOut,
                                                   float* out, int frames) {
    int pos = *posOut;
    std::uint64_t phase = *phaseOut;
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        int at[4] = {pos, pos, pos, pos};
        std::uint64_t phases[4] = {phase, phase, phase, phase};
        for (int f = 1; f < 4; ++f) {
            at[f] = at[f - 1];
            phases[f] = phases[f - 1];
            Step(r, &at[f], &phases[f]);
        }
        if (at[3] > r.last) break;
        const float* rows[4];
        float toNext[4] = {0, 0, 0, 0};
        for (int f = 0; f < 4; ++f) rows[f] = Row(r, phases[f], &toNext[f]);
        QuadAvx2(rows, at, r.left, r.right, r.taps, out + 2 * n);
        if (!r.exact) {
            const float* nextRows[4] = {rows[0] + r.taps, rows[1] + r.taps, rows[2] + r.taps,
                                        rows[3] + r.taps};
            float next[8];
            QuadAvx2(nextRows, at, r.left, r.right, r.taps, next);
            for (int i = 0; i < 8; ++i) out[2 * n + i] += (next[i] - out[2 * n + i]) * toNext[i / 2];
        }
        pos = at[3];
        phase = phases[3];
        Step(r, &pos, &phase);
    }
    *posOut = pos;
    *phaseOut = phase;
    // The rest of the program is built for SSE: with the upper halves of the
    // registers left dirty, its every instruction would pay for them.
    _mm256_zeroupper();
    // The last frames, fewer than four, that the block or the source frames leave.
    return n + RenderPlain(r, posOut, phaseOut, out + 2 * n, frames - n);
}
#endif

}  // namespace

std::shared_ptr<const ResampleFilter> ResampleFilter::For(int inRate, int outRate) {
    struct Entry {
        int in, out;
        std::shared_ptr<const ResampleFilter> filter;
    };
    // Filters are never changed once built; the common pairs are kept for
    // every later voice (never destroyed: voices may outlive statics at exit).
    static auto* mutex = new std::mutex();
    static auto* cache = new std::vector<Entry>();
    std::lock_guard<std::mutex> lock(*mutex);
    for (const Entry& e : *cache)
        if (e.in == inRate && e.out == outRate) return e.filter;
    std::shared_ptr<const ResampleFilter> filter(new ResampleFilter(inRate, outRate));
    if (cache->size() < kCachedFilters) cache->push_back({inRate, outRate, filter});
    return filter;
}

ResampleFilter::ResampleFilter(int inRate, int outRate) {
    const double nyquist = 0.5 * std::min(inRate, outRate);
    const double pass = kPassFraction * nyquist;
    // Cycles per source frame.
    const double cutoff = 0.5 * (pass + nyquist) / inRate;
    const double transition = (nyquist - pass) / inRate;
    const double beta = 0.1102 * (kStopDecibels - 8.7);
    // Kaiser's estimate of the length for that stop band and transition.
    int taps = static_cast<int>(std::ceil((kStopDecibels - 7.95) / (14.36 * transition)));
    taps = std::min(kMaxTaps, (taps + 7) / 8 * 8);
    m_taps = taps;

    const int divisor = std::gcd(inRate, outRate);
    const std::uint64_t up = static_cast<std::uint64_t>(outRate / divisor);
    const std::uint64_t down = static_cast<std::uint64_t>(inRate / divisor);
    std::uint64_t step;
    int rows;
    if (up <= static_cast<std::uint64_t>(kMaxExactPhases)) {
        m_exact = true;
        m_modulus = up;
        step = down;
        rows = static_cast<int>(up);
    } else {
        m_exact = false;
        m_modulus = std::uint64_t{1} << 32;
        m_shift = 32 - kPhaseBits;
        step = static_cast<std::uint64_t>(std::llround(static_cast<double>(inRate) / outRate * 4294967296.0));
        rows = (1 << kPhaseBits) + 1;
    }
    m_stepWhole = step / m_modulus;
    m_stepPart = step % m_modulus;

    // Row r is the filter for a position r / phases of a frame after the
    // frame `taps / 2 - 1` of the window; each row sums to 1 so the level of
    // a constant never ripples with the phase.
    const int phases = m_exact ? rows : 1 << kPhaseBits;
    const double half = taps / 2.0;
    const double window = BesselI0(beta);
    m_rows.resize(static_cast<std::size_t>(rows) * taps);
    for (int r = 0; r < rows; ++r) {
        const double phase = static_cast<double>(r) / phases;
        float* row = m_rows.data() + static_cast<std::size_t>(r) * taps;
        double sum = 0.0;
        std::vector<double> h(static_cast<std::size_t>(taps));
        for (int k = 0; k < taps; ++k) {
            const double u = phase + half - 1 - k;
            const double x = 2.0 * cutoff * u;
            const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double edge = u / half;
            const double w =
                std::fabs(edge) >= 1.0 ? 0.0 : BesselI0(beta * std::sqrt(1.0 - edge * edge)) / window;
            h[k] = sinc * w;
            sum += h[k];
        }
        for (int k = 0; k < taps; ++k) row[k] = static_cast<float>(h[k] / sum);
    }
#if defined(__x86_64__)
    m_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
}

Resampler::Resampler(std::shared_ptr<const ResampleFilter> filter)
    : m_filter(std::move(filter)),
      m_taps(m_filter->m_taps),
      m_capacity(m_taps + kChunkFrames),
      m_left(static_cast<std::size_t>(m_capacity)),
      m_right(static_cast<std::size_t>(m_capacity)) {}

void Resampler::Reset(int silence) {
    m_filled = m_pos = 0;
    m_phase = 0;
    Append(nullptr, std::clamp(silence, 0, m_taps), 1);
}

int Resampler::Room() {
    if (m_pos > 0 && m_filled > m_capacity - kChunkFrames) {
        // Keep only what the window still needs, at the front.
        const int keep = std::max(0, m_filled - m_pos);
        std::copy(m_left.begin() + m_pos, m_left.begin() + m_pos + keep, m_left.begin());
        std::copy(m_right.begin() + m_pos, m_right.begin() + m_pos + keep, m_right.begin());
        m_filled = keep;
        m_pos = 0;
    }
    return m_capacity - m_filled;
}

void Resampler::Append(const float* frames, int count, int channels) {
    count = std::min(count, Room());
    float* left = m_left.data() + m_filled;
    float* right = m_right.data() + m_filled;
    if (frames == nullptr) {
        std::fill(left, left + count, 0.0f);
        std::fill(right, right + count, 0.0f);
    } else if (channels == 1) {
        std::copy(frames, frames + count, left);
        std::copy(frames, frames + count, right);
    } else {
        for (int i = 0; i < count; ++i) {
            left[i] = frames[2 * i];
            right[i] = frames[2 * i + 1];
        }
    }
    m_filled += count;
}

int Resampler::Render(float* stereo, int frames) {
    const ResampleFilter& f = *m_filter;
    const Run run{f.m_rows.data(), m_taps,       f.m_exact,     f.m_shift,      f.m_modulus,
                  f.m_stepWhole,   f.m_stepPart, m_left.data(), m_right.data(), m_filled - m_taps};
#if defined(__x86_64__)
    if (f.m_avx2) return RenderAvx2(run, &m_pos, &m_phase, stereo, frames);
#endif
    return RenderPlain(run, &m_pos, &m_phase, stereo, frames);
}

}  // namespace aurik
