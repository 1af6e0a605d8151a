#pragma once
// Keyframes and key tracks of scene clips. Key times are milliseconds; keys
// are kept in time order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamsa {

template <class V>
struct TKeyFrame {
    // How the span from this key to the next is sampled.
    enum Interpolation : std::uint32_t { HOLD = 1, LINEAR = 2, SPLINE = 3, NORMALISED_SPLINE = 4 };

    std::uint32_t time = 0;
    V value{};
    std::uint32_t kind = LINEAR;
};

template <class K>
struct TTrack {
    using Key = K;

    std::uint32_t length = 0;
    std::vector<K> keys;

    // The key a sample at `time` starts from: -1 before the first key (or
    // without keys), the last key at or after its time, otherwise the key
    // whose span holds the time. `hint` is accepted for callers that keep
    // one; the search always runs from the front.
    int FindStartKeyFrameIdx(std::uint32_t time, int& hint) const {
        (void)hint;
        const std::size_t count = keys.size();
        if (count == 0 || time < keys[0].time) return -1;
        if (time >= keys[count - 1].time) return static_cast<int>(count - 1);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (keys[i].time <= time && time < keys[i + 1].time) return static_cast<int>(i);
        }
        return -1;
    }

    // New keys are time 0, an empty value and linear.
    void SetKeyFrameCount(std::size_t count) { keys.resize(count); }
};

}  // namespace tamsa
