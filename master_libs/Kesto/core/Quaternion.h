#pragma once
// Rotation quaternion (x, y, z, w) with the interpolations keyframe animation uses.
// Every operation writes its result into the quaternion it is called on.

#include "master_libs/Kesto/core/Matrix4.h"

namespace kesto {
namespace core {

class Quaternion {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Rotation part of a matrix.
    Quaternion& operator=(const Matrix4& m);

    float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    Quaternion operator*(float s) const { return Quaternion(x * s, y * s, z * s, w * s); }
    Quaternion operator+(const Quaternion& o) const { return Quaternion(x + o.x, y + o.y, z + o.z, w + o.w); }
    Quaternion operator-(const Quaternion& o) const { return Quaternion(x - o.x, y - o.y, z - o.z, w - o.w); }
    // Hamilton product.
    Quaternion operator*(const Quaternion& o) const;
    Quaternion Conjugate() const { return Quaternion(-x, -y, -z, w); }
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    Quaternion& Slerp(const Quaternion& a, const Quaternion& b, float t);
    Quaternion& Nlerp(const Quaternion& a, const Quaternion& b, float t);
    // Inner control point at q between neighbours p and r.
    Quaternion& Spline(const Quaternion& p, const Quaternion& q, const Quaternion& r);
    // Spline interpolation between q1 and q2.
    Quaternion& InterpSpline(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2,
                             const Quaternion& q3, float t);
    Quaternion& Log();
    Quaternion& Exp();

    // Rotation matrix of this (unit) quaternion.
    void GetMatrix(Matrix4& out) const;
    // Writes the rotation into M0-M2, M4-M6, M8-M10 and zeroes M3, M7, M11;
    // the translation and M15 are left as they are. Not normalised.
    void WriteRotation(Matrix4& out) const;

    static const Quaternion Identity;
};

inline constexpr Quaternion Quaternion::Identity(0, 0, 0, 1);

}  // namespace core
}  // namespace kesto
