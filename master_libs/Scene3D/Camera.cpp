/*
 * Turns a node's transform and lens settings into view, projection and frustum data, in a logical
 * set and a device set that the driver adjusts for display orientation. Apply is the centre: it
 * refreshes the view each time and the projection when it is marked dirty, multiplies them, then
 * passes both sets through the driver to build the frustums. Screen projection and picking rays
 * read those stored results, so they describe the camera as of the last Apply. The world
 * directions follow a separate path, refreshed on demand from the node's absolute transform.
 */
#include "master_libs/Scene3D/Camera.h"

#include <cmath>

#include "master_libs/Kesto/System.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"
#include "renderer/MatrixCache.h"

namespace kesto::scene {

using core::Matrix4;
using core::Vector3f;

namespace {

// Slots go to SetMatrix and GetMatrix, while the orient values go to ApplyOrientation; the numbers
// coincide but belong to different calls.
constexpr int kViewSlot = 1;
constexpr int kProjectionSlot = 2;
constexpr int kOrientView = 1;
constexpr int kOrientProjection = 2;

// Orthographic projection, centred, depth mapped to [0, 1].
void BuildOrthographic(Matrix4& m, float width, float height, float zNear, float zFar) {
    // The camera looks down negative z: with near 1 and far 11, z = -1 gives 0.1 - 0.1 = 0 and z =
    // -11 gives 1.1 - 0.1 = 1. Equal near and far planes would divide by zero.
    for (float& e : m.M) e = 0.0f;
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -1.0f / (zFar - zNear);
    m[14] = -zNear / (zFar - zNear);
    m[15] = 1.0f;
}

// The frustum of the matrices the driver now holds in its view and
// projection slots; `view` and `projection` stand in for a slot it leaves empty.
void FrustumFromDriver(Frustum& frustum, video::Driver& driver, const Matrix4& view,
                       const Matrix4& projection) {
    const Matrix4* driverView = driver.GetMatrix(kViewSlot);
    const Matrix4* driverProjection = driver.GetMatrix(kProjectionSlot);
    Matrix4 viewProjection;
    // Projection comes first in the product so that the view transform acts on a point before it.
    video::MatrixCache::Multiply(viewProjection, driverProjection != nullptr ? *driverProjection : projection,
                                 driverView != nullptr ? *driverView : view);
    frustum.SetFrom(viewProjection);
}

// Corner where the line (p, dir) meets `plane`; the line point when they are parallel.
Vector3f LineCorner(const Vector3f& p, const Vector3f& dir, const core::TPlane3D<float>& plane) {
    const float along = plane.normal.Dot(dir);
    if (along == 0.0f) return p;
    // Solves n·(p + t·dir) + D = 0 for t. With p at the origin, dir (1, 0, 0), normal (1, 0, 0)
    // and D = -2, t is 2 and the corner is (2, 0, 0).
    const float t = -(plane.normal.Dot(p) + plane.D) / along;
    return p + dir * t;
}

// A zero vector stays zero instead of being divided by its length.
void NormaliseUnlessZero(Vector3f& v) {
    const float length = v.GetLength();
    if (length != 0.0f) v = v * (1.0f / length);
}

}  // namespace

Camera::Camera(Node* parent, const Vector3f& position, const core::Quaternion& rotation)
    : Node(nullptr, parent, position, rotation, Vector3f(1.0f, 1.0f, 1.0f)) {
    // Going through the setter lets the device aspect take account of the driver's current
    // orientation.
    SetAspectRatio(4.0f / 3.0f);
}

Camera::~Camera() {
    video::Driver* driver = System::GetDriver();
    // The comparison matters: if another camera was applied later, the driver must keep that one.
    if (driver != nullptr && driver->GetCamera() == this) driver->SetCamera(nullptr);
}

void Camera::SetAspectRatio(float aspect) {
    m_aspect = aspect;
    const video::Driver* driver = System::GetDriver();
    const int orientation = driver != nullptr ? driver->GetOrientation() : 0;
    // For a quarter-turned display 4/3 becomes 3/4. The orientation is read only here, so a later
    // change reaches the device aspect only through another call.
    m_deviceAspect = (orientation == 1 || orientation == 3) ? 1.0f / aspect : aspect;
    projectionDirty = true;
}

void Camera::UpdateView() {
    UpdateAbsoluteTransform();
    const core::Quaternion q = rotationOffset * GetRotation();
    Matrix4 r;
    q.GetMatrix(r);
    const Vector3f p = GetAbsolutePosition();

    // Rᵀ·T(−p): the inverse of a rotation followed by a move to p.
    Matrix4& v = m_view;
    v.MakeIdentity();
    // The inverse of a pure rotation is its transpose, so rows and columns swap here.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) v[col * 4 + row] = r[row * 4 + col];
    }
    // With no rotation and p = (0, 0, 5), v[14] is -5: the world origin lies five units ahead
    // along negative z.
    v[12] = -(r[0] * p.x + r[1] * p.y + r[2] * p.z);
    v[13] = -(r[4] * p.x + r[5] * p.y + r[6] * p.z);
    v[14] = -(r[8] * p.x + r[9] * p.y + r[10] * p.z);

    // The driver adjusts the copy, leaving m_view as the logical view.
    m_deviceView = m_view;
    if (video::Driver* driver = System::GetDriver()) driver->ApplyOrientation(kOrientView, m_deviceView);
}

void Camera::UpdateProjection() {
    if (!projectionDirty) return;
    projectionDirty = false;

    if (!orthographic) {
        m_projection.BuildProjectionMatrixPerspectiveFov(fov, m_aspect, nearPlane, farPlane);
        m_deviceProjection.BuildProjectionMatrixPerspectiveFov(fov, m_deviceAspect, nearPlane, farPlane);
    } else if (explicitRectangle) {
        // Only the rectangle's size counts: the projection stays centred.
        BuildOrthographic(m_projection, rectRight - rectLeft, rectTop - rectBottom, nearPlane, farPlane);
        m_deviceProjection = m_projection;
    } else {
        BuildOrthographic(m_projection, 2.0f * halfHeight * m_aspect, 2.0f * halfHeight, nearPlane, farPlane);
        BuildOrthographic(m_deviceProjection, 2.0f * halfHeight * m_deviceAspect, 2.0f * halfHeight,
                          nearPlane, farPlane);
    }
    if (video::Driver* driver = System::GetDriver())
        driver->ApplyOrientation(kOrientProjection, m_deviceProjection);

    // Widens the half-angle's tangent by the aspect, not the angle itself: a vertical 90 degrees
    // at 4/3 gives 2·atan(1.333), about 106 degrees.
    m_horizontalFov =
        static_cast<float>(2.0 * std::atan(std::tan(static_cast<double>(fov) / 2.0) * m_aspect));
}

void Camera::Apply() {
    UpdateView();
    UpdateProjection();
    video::MatrixCache::Multiply(m_viewProjection, m_projection, m_view);
    video::MatrixCache::Multiply(m_deviceViewProjection, m_deviceProjection, m_deviceView);

    const Vector3f position = GetAbsolutePosition();
    video::Driver* driver = System::GetDriver();
    if (driver == nullptr) {
        m_frustum.SetFrom(m_viewProjection);
        m_deviceFrustum.SetFrom(m_deviceViewProjection);
    } else {
        // The logical pair must be in the slots before this frustum is built, because it is
        // computed from what the driver reports back.
        driver->SetMatrix(kViewSlot, &m_view);
        driver->SetMatrix(kProjectionSlot, &m_projection);
        FrustumFromDriver(m_frustum, *driver, m_view, m_projection);
        // The device set goes last: the driver draws with it.
        driver->SetMatrix(kViewSlot, &m_deviceView);
        driver->SetMatrix(kProjectionSlot, &m_deviceProjection);
        FrustumFromDriver(m_deviceFrustum, *driver, m_deviceView, m_deviceProjection);
        driver->SetCamera(this);
    }
    // SetFrom fills only the planes, so the position is set separately on both frustums.
    m_frustum.position = position;
    m_deviceFrustum.position = position;
}

bool Camera::ProjectToScreen(Vector3f& out, const Vector3f& world) const {
    const video::Driver* driver = System::GetDriver();
    if (driver == nullptr) return false;
    core::Vector4f clip;
    m_viewProjection.TransformVect(clip, world);
    // Guards the divisions by w below. A point with negative w still gets its coordinates written,
    // but the result is false.
    if (clip.w == 0.0f) return false;

    const core::Recti& viewport = driver->GetViewport();
    const double x0 = viewport.min.x, y0 = viewport.min.y;
    const double width = viewport.GetWidth(), height = viewport.GetHeight();
    const double w = clip.w;
    out.x = static_cast<float>(x0 + (clip.x / w + 1.0) * width * 0.5);
    out.y = static_cast<float>(height - (y0 + (clip.y / w + 1.0) * height * 0.5));
    out.z = static_cast<float>((clip.z / w + 1.0) * 0.5);
    return clip.w > 0.0f;
}

bool Camera::GetRayFromScreen(Vector3f& nearPoint, Vector3f& farPoint, float x, float y,
                              bool useDeviceFrustum) const {
    const video::Driver* driver = System::GetDriver();
    if (driver == nullptr) return false;
    const Frustum& f = useDeviceFrustum ? m_deviceFrustum : m_frustum;
    const core::Recti& viewport = driver->GetViewport();
    const float kx = x / static_cast<float>(viewport.GetWidth());
    const float ky = y / static_cast<float>(viewport.GetHeight());

    // Corners keep their last value when two planes do not meet.
    Vector3f topLeft, topRight, bottomLeft;
    bool met = false;
    // Finds three corners of the frustum's cross-section at one depth plane, then walks kx along
    // the top edge and ky down the left edge. With kx = ky = 0.5 that is the centre of the
    // section.
    auto cornersOf = [&](int depthPlane) {
        Vector3f p, dir;
        met = f.planes[depthPlane].GetIntersectionWithPlane(f.planes[Frustum::kTop], p, dir);
        if (met) {
            topLeft = LineCorner(p, dir, f.planes[Frustum::kLeft]);
            topRight = LineCorner(p, dir, f.planes[Frustum::kRight]);
        }
        met = f.planes[depthPlane].GetIntersectionWithPlane(f.planes[Frustum::kBottom], p, dir);
        if (met) bottomLeft = LineCorner(p, dir, f.planes[Frustum::kLeft]);
        return topLeft + (topRight - topLeft) * kx + (bottomLeft - topLeft) * ky;
    };
    // Near must run before far: both calls share the corners, and the returned flag is the one
    // left by the last call.
    nearPoint = cornersOf(Frustum::kNear);
    farPoint = cornersOf(Frustum::kFar);
    return met;
}

void Camera::UpdateDirections() {
    // Transforms are brought up to date first, so the stamp compared below reflects any turn of
    // the node or its ancestors.
    UpdateUpHierarchyTransforms();
    const Scene* scene = Scene::current;
    if (scene == nullptr) return;
    const auto rotationStamp = static_cast<uint8_t>(GetAbsoluteStamp() >> 8);
    if (rotationStamp == m_directionsStamp) return;
    m_directionsStamp = rotationStamp;

    const Matrix4& m = GetAbsoluteTransform();
    m.RotateVect(m_worldUp, scene->up);
    m.RotateVect(m_worldForward, scene->forward);
    m.RotateVect(m_worldRight, scene->right);
    // Restores unit length in case the matrix or the scene's axes carry scale.
    NormaliseUnlessZero(m_worldUp);
    NormaliseUnlessZero(m_worldForward);
    NormaliseUnlessZero(m_worldRight);
}

// Refreshes before returning, unlike GetWorldUp, which hands back the last computed value. The
// reference is to a member that a later refresh overwrites.
const Vector3f& Camera::GetForward() {
    UpdateDirections();
    return m_worldForward;
}

const Vector3f& Camera::GetRight() {
    UpdateDirections();
    return m_worldRight;
}

}  // namespace kesto::scene
