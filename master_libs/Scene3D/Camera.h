#pragma once
// A scene node with a projection. Apply hands view and projection to the
// driver and rebuilds both frustums; the "device" set is the logical one
// adjusted by the driver for the display orientation.

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Scene3D/Frustum.h"

namespace kesto::scene {

class Camera : public Node {
public:
    Camera(Node* parent, const core::Vector3f& position, const core::Quaternion& rotation);
    // The driver keeps the last camera applied: it forgets this one as it goes.
    ~Camera();

    // Device aspect = 1/a when the driver's orientation is 1 or 3.
    void SetAspectRatio(float aspect);

    void UpdateView();
    // Does nothing unless projectionDirty is set.
    void UpdateProjection();
    void Apply();

    // Screen point of the logical set as of the last Apply (x, y in viewport
    // pixels from its top-left, z depth in [0, 1]); true when the point is in
    // front of the camera. False with `out` untouched for a point in the
    // camera plane or while there is no driver.
    bool ProjectToScreen(core::Vector3f& out, const core::Vector3f& world) const;
    // Points on the near and far planes of a frustum under a screen point
    // (pixels from the viewport's top-left); false when the far and bottom
    // planes do not meet or there is no driver.
    bool GetRayFromScreen(core::Vector3f& nearPoint, core::Vector3f& farPoint, float x, float y,
                          bool useDeviceFrustum) const;

    // World up, forward and right: the current scene's axes turned by the
    // camera's world rotation, recomputed when that rotation moved.
    void UpdateDirections();
    const core::Vector3f& GetForward();
    const core::Vector3f& GetRight();

    const Frustum& GetFrustum() const { return m_frustum; }
    const Frustum& GetDeviceFrustum() const { return m_deviceFrustum; }
    const core::Matrix4& GetView() const { return m_view; }
    const core::Matrix4& GetDeviceView() const { return m_deviceView; }
    const core::Matrix4& GetProjection() const { return m_projection; }
    const core::Matrix4& GetDeviceProjection() const { return m_deviceProjection; }
    const core::Matrix4& GetViewProjection() const { return m_viewProjection; }
    const core::Matrix4& GetDeviceViewProjection() const { return m_deviceViewProjection; }
    float GetAspectRatio() const { return m_aspect; }
    float GetDeviceAspectRatio() const { return m_deviceAspect; }
    float GetHorizontalFov() const { return m_horizontalFov; }
    const core::Vector3f& GetWorldUp() const { return m_worldUp; }

    // Public settings: a change of any must be followed by projectionDirty = true.
    core::Quaternion rotationOffset{0.0f, 0.0f, 0.0f, 1.0f};
    bool orthographic = false;
    bool projectionDirty = true;
    float fov = 0.7853982f;  // vertical, radians
    float nearPlane = 0.1f;
    float farPlane = 10000.0f;
    float halfHeight = 1.0f;
    bool explicitRectangle = false;
    float rectLeft = 0.0f, rectRight = 0.0f, rectTop = 0.0f, rectBottom = 0.0f;

private:
    core::Vector3f m_worldUp{0.0f, 0.0f, 0.0f};
    core::Vector3f m_worldForward{0.0f, 0.0f, 0.0f};
    core::Vector3f m_worldRight{0.0f, 0.0f, 0.0f};
    uint8_t m_directionsStamp = 0;
    core::Matrix4 m_view;
    core::Matrix4 m_deviceView;
    core::Matrix4 m_projection;
    core::Matrix4 m_deviceProjection;
    core::Matrix4 m_viewProjection;
    core::Matrix4 m_deviceViewProjection;
    float m_aspect = 4.0f / 3.0f;
    float m_deviceAspect = 4.0f / 3.0f;
    float m_horizontalFov = 0.0f;
    Frustum m_deviceFrustum;
    Frustum m_frustum;
};

}  // namespace kesto::scene
