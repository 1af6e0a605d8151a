#pragma once
// Six clipping planes of a camera. Normals are unit length and point out of
// the frustum, so a point q is inside a plane when n·q + d <= 0.

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Plane3D.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto::scene {

class Frustum {
public:
    enum PlaneIndex { kFar = 0, kNear, kLeft, kRight, kBottom, kTop, kPlaneCount };

    Frustum();

    // Planes from a view-projection matrix; the position is set by the caller.
    void SetFrom(const core::Matrix4& viewProjection);

    core::Vector3f position{0.0f, 0.0f, 0.0f};
    core::TPlane3D<float> planes[kPlaneCount];
};

}  // namespace kesto::scene
