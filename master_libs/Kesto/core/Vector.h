/*
 * Header-only value types with public components, whose arithmetic operators return a new vector
 * and leave both operands as they were. Set overwrites a vector in place. The shared Zero and One
 * constants are defined after their class, where its type is complete.
 */
#pragma once
// Plain 2D, 3D and 4D vector values.

#include <cmath>

#include "master_libs/Kesto/core/MathUtil.h"

namespace kesto {
namespace core {

template <class T>
struct TVector2D {
    T x = 0;
    T y = 0;

    constexpr TVector2D() = default;
    constexpr TVector2D(T x_, T y_) : x(x_), y(y_) {}
    void Set(T x_, T y_) {
        x = x_;
        y = y_;
    }
    // Exact comparison: rounding differences count, -0 equals +0, and a NaN component makes a
    // vector unequal even to itself.
    bool operator==(const TVector2D& o) const { return x == o.x && y == o.y; }
    TVector2D operator+(const TVector2D& o) const { return TVector2D(x + o.x, y + o.y); }
    TVector2D operator-(const TVector2D& o) const { return TVector2D(x - o.x, y - o.y); }
    TVector2D operator*(T s) const { return TVector2D(x * s, y * s); }

    static const TVector2D Zero;
    static const TVector2D One;
};

// A class cannot hold a complete static member of its own type, so the constant is only declared
// inside. `inline` lets several source files include this definition.
template <class T>
inline const TVector2D<T> TVector2D<T>::Zero(0, 0);
template <class T>
inline const TVector2D<T> TVector2D<T>::One(1, 1);

template <class T>
struct TVector3D {
    T x = 0;
    T y = 0;
    T z = 0;

    constexpr TVector3D() = default;
    constexpr TVector3D(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    void Set(T x_, T y_, T z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    // The tolerance applies to each axis on its own, not to the distance between the points. The
    // core:: prefix is needed because this member's name hides the namespace function.
    bool Equals(const TVector3D& o, T tolerance) const {
        return core::Equals(x, o.x, tolerance) && core::Equals(y, o.y, tolerance) &&
               core::Equals(z, o.z, tolerance);
    }
    bool operator==(const TVector3D& o) const { return x == o.x && y == o.y && z == o.z; }
    TVector3D operator+(const TVector3D& o) const { return TVector3D(x + o.x, y + o.y, z + o.z); }
    TVector3D operator-(const TVector3D& o) const { return TVector3D(x - o.x, y - o.y, z - o.z); }
    TVector3D operator*(T s) const { return TVector3D(x * s, y * s, z * s); }
    T Dot(const TVector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of operands sets the sign: (1,0,0) cross (0,1,0) is (0,0,1), and swapping them
    // gives (0,0,-1).
    TVector3D Cross(const TVector3D& o) const {
        return TVector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    // The squares are summed in T and only the root is taken in double. An integer T drops the
    // fraction: (1,1,1) gives 1.
    T GetLength() const { return static_cast<T>(std::sqrt(static_cast<double>(x * x + y * y + z * z))); }

    static const TVector3D Zero;
    static const TVector3D One;
};

template <class T>
inline const TVector3D<T> TVector3D<T>::Zero(0, 0, 0);
template <class T>
inline const TVector3D<T> TVector3D<T>::One(1, 1, 1);

template <class T>
struct TVector4D {
    T x = 0;
    T y = 0;
    T z = 0;
    T w = 0;

    constexpr TVector4D() = default;
    constexpr TVector4D(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr TVector4D(const TVector3D<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    void Set(const TVector4D& o) { *this = o; }
    bool operator==(const TVector4D& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

using Vector2f = TVector2D<float>;
using Vector2i = TVector2D<int>;
using Vector3f = TVector3D<float>;
using Vector4f = TVector4D<float>;

}  // namespace core
}  // namespace kesto
