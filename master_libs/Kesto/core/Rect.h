#pragma once
// Axis-aligned rectangle given by its minimum and maximum corners.

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace core {

template <class T>
struct TRect {
    TVector2D<T> min;  // (x0, y0)
    TVector2D<T> max;  // (x1, y1)

    constexpr TRect() = default;
    constexpr TRect(T x0, T y0, T x1, T y1) : min(x0, y0), max(x1, y1) {}
    void Set(T x0, T y0, T x1, T y1) {
        min.Set(x0, y0);
        max.Set(x1, y1);
    }
    bool operator==(const TRect& o) const { return min == o.min && max == o.max; }

    // Signed sizes: a reversed rectangle gives a negative size.
    T GetWidth() const { return max.x - min.x; }
    T GetHeight() const { return max.y - min.y; }

    // Clips to `other`; a disjoint rectangle ends with zero width or height on the border.
    void ClipAgainst(const TRect& other) {
        if (other.max.x < max.x) max.x = other.max.x;
        if (other.max.y < max.y) max.y = other.max.y;
        if (other.min.x > min.x) min.x = other.min.x;
        if (other.min.y > min.y) min.y = other.min.y;
        if (min.y > max.y) min.y = max.y;
        if (min.x > max.x) min.x = max.x;
    }

    void AddInternalPoint(T x, T y) {
        if (max.x < x) max.x = x;
        if (max.y < y) max.y = y;
        if (min.x > x) min.x = x;
        if (min.y > y) min.y = y;
    }
};

using Rectf = TRect<float>;
using Recti = TRect<int>;

}  // namespace core
}  // namespace kesto
