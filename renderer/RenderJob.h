#pragma once
// One draw submission: a material, a geometry, an optional world transform
// and a world position, handed to the driver's queue each frame. A job only
// points at what it draws and owns none of it; its creator keeps it and
// reuses it frame after frame.

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {

class Geometry;
class Material;

class RenderJob {
public:
    virtual ~RenderJob() = default;

    virtual void SetPosition(const core::Vector3f& position) = 0;
    virtual const core::Vector3f& GetPosition() const = 0;
    // Null draws with the identity.
    virtual void SetTransform(const core::Matrix4* transform) = 0;
    virtual const core::Matrix4* GetTransform() const = 0;
    virtual void SetMaterial(const Material* material) = 0;
    virtual const Material* GetMaterial() const = 0;
    virtual void SetGeometry(Geometry* geometry) = 0;
    virtual Geometry* GetGeometry() const = 0;
    // Asks the driver to compile the job into a driver-side list; returns and
    // keeps the driver's id (-1 when the driver keeps no lists).
    virtual int Compile() = 0;
    virtual void Recompile() = 0;
    virtual void FreeBuffers() = 0;
    // How far the drawn object reaches from its position; a driver that
    // records no texture distances ignores it.
    virtual void SetRadius(float /*radius*/) {}
    // Whether the job waits in this frame's queue; false for a driver that
    // keeps no queue of its own.
    virtual bool IsQueued() const { return false; }

protected:
    RenderJob() = default;
};

// A new job from the current driver's factory (the caller owns it); null
// while there is no driver.
RenderJob* CreateRenderJob();

}  // namespace video
}  // namespace kesto
