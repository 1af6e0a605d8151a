#pragma once
// Base of everything a 3D scene draws. The scene's cull test writes the
// distance and the cull state; the derived class keeps the bounds.

#include "master_libs/Kesto/core/Vector.h"

namespace kesto::scene {

// Result of the scene's last cull test of a renderable.
enum CullState : int {
    kCullInside = 0,
    kCullOutside = 1,  // outside the frustum, or cut off by distance
    kCullIntersecting = 2,
};

class Renderable {
public:
    Renderable() = default;
    // A copy starts from the defaults and keeps only the cutoff switch.
    Renderable(const Renderable& other) : cutoffEnabled(other.cutoffEnabled) {}
    Renderable& operator=(const Renderable&) = delete;
    virtual ~Renderable() = default;

    virtual Renderable* Clone() const = 0;
    // False skips the renderable this frame.
    virtual bool Update() = 0;
    virtual void UpdateLOD() = 0;
    virtual void Render() = 0;
    virtual void FreeBuffers() {}

    core::Vector3f boxMin{-1.0f, -1.0f, -1.0f};
    core::Vector3f boxMax{1.0f, 1.0f, 1.0f};
    core::Vector3f centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float distance = 0.0f;
    int cullState = kCullInside;
    bool cutoffEnabled = true;
};

}  // namespace kesto::scene
