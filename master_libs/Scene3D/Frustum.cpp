#include "master_libs/Scene3D/Frustum.h"

#include <cmath>

namespace kesto::scene {

namespace {

// Plane a + s·b from two rows (nx, ny, nz, d), scaled so the normal has unit
// length and points out of the frustum.
core::TPlane3D<float> PlaneFrom(const float* a, const float* b, float s) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = a[i] + s * b[i];
    const double length = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                    static_cast<double>(v[2]) * v[2]);
    const float k = static_cast<float>(-1.0 / length);
    return core::TPlane3D<float>(core::Vector3f(v[0] * k, v[1] * k, v[2] * k), v[3] * k);
}

}  // namespace

Frustum::Frustum() {
    for (core::TPlane3D<float>& plane : planes) {
        plane.normal.Set(0.0f, 1.0f, 0.0f);
        plane.D = -0.0f;
    }
}

void Frustum::SetFrom(const core::Matrix4& m) {
    const float r0[4] = {m[0], m[4], m[8], m[12]};
    const float r1[4] = {m[1], m[5], m[9], m[13]};
    const float r2[4] = {m[2], m[6], m[10], m[14]};
    const float r3[4] = {m[3], m[7], m[11], m[15]};
    planes[kFar] = PlaneFrom(r3, r2, -1.0f);
    planes[kNear] = PlaneFrom(r2, r2, 0.0f);
    planes[kLeft] = PlaneFrom(r3, r0, 1.0f);
    planes[kRight] = PlaneFrom(r3, r0, -1.0f);
    planes[kBottom] = PlaneFrom(r3, r1, 1.0f);
    planes[kTop] = PlaneFrom(r3, r1, -1.0f);
}

}  // namespace kesto::scene
