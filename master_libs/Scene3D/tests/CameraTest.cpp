/*
 * Checks the camera's matrices, frustums, screen conversions and direction vectors against values
 * worked out by hand. Most tests set up a camera through MakeCamera and call Apply, which rebuilds
 * the view, rebuilds the projection if it is marked dirty, and hands the device matrices to the
 * driver. The fixture's driver records those calls and can alter the matrices, so the logical and
 * device sets can be told apart. The last tests run with no driver and with the real one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Frustum.h"
#include "master_libs/Scene3D/Scene.h"
#include "master_libs/Scene3D/tests/SceneTestSupport.h"
#include "renderer/MatrixCache.h"
#include "renderer/testing/GLES20DriverFixture.h"

namespace {

using kesto::core::Matrix4;
using kesto::core::Quaternion;
using kesto::core::Recti;
using kesto::core::Vector3f;
using kesto::core::Vector4f;
using namespace kesto::scene;

// Used as the field of view in most tests: tan(fov / 2) is then 1, so the vertical projection
// scale is 1, the horizontal one is 1 / aspect, and the visible half height equals the depth.
constexpr float kHalfPi = 1.5707964f;
const float kSin45 = std::sqrt(0.5f);
// A quarter turn about y in the engine's convention: it turns +z to -x.
const Quaternion kQuarterY(0.0f, kSin45, 0.0f, kSin45);

void CameraExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void CameraExpectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// Keeps the homogeneous w. A caller that needs normalised coordinates has to divide by it.
Vector4f Transform(const Matrix4& m, const Vector3f& p) {
    Vector4f out;
    m.TransformVect(out, p);
    return out;
}

// Negative inside the frustum, zero on the plane and positive outside, the same sign rule that
// Scene::IsCulled uses.
float PlaneValue(const kesto::core::TPlane3D<float>& plane, const Vector3f& p) {
    return plane.normal.Dot(p) + plane.D;
}

class CameraTest : public test::SceneFixture {
protected:
    // At `position` with no rotation, looking down -z.
    std::unique_ptr<Camera> MakeCamera(float fov, float aspect, float zNear, float zFar,
                                       Vector3f position = Vector3f(0, 0, 0)) {
        auto camera = std::make_unique<Camera>(nullptr, position, Quaternion::Identity);
        // These fields are written directly, which does not mark the projection dirty. They take
        // effect because a new camera starts dirty and has not been applied yet.
        camera->fov = fov;
        camera->SetAspectRatio(aspect);
        camera->nearPlane = zNear;
        camera->farPlane = zFar;
        return camera;
    }
};

TEST_F(CameraTest, ConstructionDefaults) {
    Camera camera(nullptr, Vector3f(1, 2, 3), kQuarterY);
    EXPECT_EQ(camera.GetOwner(), nullptr);
    EXPECT_EQ(camera.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(camera.GetRotation(), kQuarterY);
    EXPECT_TRUE(camera.HasUnitScale());
    EXPECT_FLOAT_EQ(camera.GetAspectRatio(), 1.3333334f);
    EXPECT_FLOAT_EQ(camera.GetDeviceAspectRatio(), 1.3333334f);
    EXPECT_FLOAT_EQ(camera.fov, 0.7853982f);
    EXPECT_FLOAT_EQ(camera.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera.farPlane, 10000.0f);
    EXPECT_FLOAT_EQ(camera.halfHeight, 1.0f);
    // A new camera must start dirty, or its first Apply would skip building the projection.
    EXPECT_TRUE(camera.projectionDirty);
    EXPECT_FALSE(camera.orthographic);
    EXPECT_FALSE(camera.explicitRectangle);
    EXPECT_EQ(camera.rotationOffset, Quaternion::Identity);
}

TEST_F(CameraTest, ProjectsWorldPointsToTheViewport) {
    auto camera = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f);
    camera->Apply();

    struct Case {
        Recti viewport;
        Vector3f world;
        Vector3f screen;
        bool inFront;
    };
    // At depth 2 with near 1 and far 3, clip depth is (2 * 2 - 3) / 2 = 0.5 and screen depth (0.5
    // + 1) / 2 = 0.75. The point (1, 1, -2) has x = y = 0.5 after the divide, so it lands at 100 +
    // 50 = 150 and 50 - 25 = 25. Behind the camera the same sums give (-4 - 3) / -2 = 3.5, and
    // then 2.25.
    const Case cases[] = {
        {{0, 0, 200, 100}, {0, 0, -2}, {100, 50, 0.75f}, true},
        // Screen y grows downwards.
        {{0, 0, 200, 100}, {1, 1, -2}, {150, 25, 0.75f}, true},
        {{0, 0, 200, 100}, {0, 0, -3}, {100, 50, 1.0f}, true},
        // The viewport origin moves x and, counted from the bottom, y.
        {{10, 20, 210, 120}, {0, 0, -2}, {110, 30, 0.75f}, true},
        // Behind the camera: projected through, but reported.
        {{0, 0, 200, 100}, {0, 0, 2}, {100, 50, 2.25f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        // The camera is applied once before the loop, so ProjectToScreen must read the viewport at
        // the time of the call.
        driver->SetViewport(c.viewport);
        Vector3f out;
        EXPECT_EQ(camera->ProjectToScreen(out, c.world), c.inFront);
        CameraExpectNear(out, c.screen);
    }

    // A point in the camera plane leaves the output alone.
    Vector3f out(7, 8, 9);
    // In the camera's plane w is 0 and the perspective divide has no result, so the call returns
    // false before it writes anything.
    EXPECT_FALSE(camera->ProjectToScreen(out, Vector3f(1, 0, 0)));
    EXPECT_EQ(out, Vector3f(7, 8, 9));
}

TEST_F(CameraTest, DeviceAspectFollowsTheDriverOrientation) {
    // Orientations 1 and 3 swap width and height, so the device aspect is 1 / 1.5 = 0.6666667.
    // Orientations 0 and 2 keep 1.5.
    const float expected[] = {1.5f, 0.6666667f, 1.5f, 0.6666667f};
    for (int orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        driver->orientation = orientation;
        auto camera = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f);
        camera->Apply();
        // Apply clears the flag, and SetAspectRatio has to set it again, since the second Apply
        // would otherwise keep the projection for aspect 1.
        EXPECT_FALSE(camera->projectionDirty);
        camera->SetAspectRatio(1.5f);
        EXPECT_TRUE(camera->projectionDirty);
        EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 1.5f);
        EXPECT_FLOAT_EQ(camera->GetDeviceAspectRatio(), expected[orientation]);
        camera->Apply();
        // tan(fov / 2) = 1: M0 is 1 / aspect.
        EXPECT_FLOAT_EQ(camera->GetProjection()[0], 1.0f / 1.5f);
        EXPECT_FLOAT_EQ(camera->GetDeviceProjection()[0], 1.0f / expected[orientation]);
    }
}

TEST_F(CameraTest, ApplyHandsTheDeviceMatricesToTheDriverLast) {
    // With these switches the driver changes what it is given: the view's x translation goes from
    // -1 to 99 and the projection's x scale from 1 to 2. A mix-up of the logical and device sets
    // then shows in the numbers.
    driver->adjustView = true;
    driver->adjustProjection = true;
    auto camera = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f, Vector3f(1, 2, 3));
    camera->Apply();

    // Slot 1 takes the view and slot 2 the projection. Both are written twice, and the device pair
    // must come second because what the slots hold at the end is what gets drawn with.
    EXPECT_EQ(driver->setSlots, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(driver->orientationKinds, (std::vector<int>{1, 2}));
    EXPECT_EQ(driver->slots[1], camera->GetDeviceView());
    EXPECT_EQ(driver->slots[2], camera->GetDeviceProjection());
    EXPECT_EQ(driver->GetCamera(), camera.get());

    // Element 12 is the x translation. An unrotated camera at x = 1 shifts the world by -1.
    EXPECT_FLOAT_EQ(camera->GetView()[12], -1.0f);
    EXPECT_FLOAT_EQ(camera->GetDeviceView()[12], 99.0f);
    EXPECT_FLOAT_EQ(camera->GetProjection()[0], 1.0f);
    EXPECT_FLOAT_EQ(camera->GetDeviceProjection()[0], 2.0f);

    Matrix4 viewProjection;
    // The product is projection times view, made with the driver's own multiply routine. The
    // comparison below is exact, so a different routine could fail it through rounding alone.
    kesto::video::MatrixCache::Multiply(viewProjection, camera->GetProjection(), camera->GetView());
    EXPECT_EQ(camera->GetViewProjection(), viewProjection);
    Matrix4 deviceViewProjection;
    kesto::video::MatrixCache::Multiply(deviceViewProjection, camera->GetDeviceProjection(),
                                        camera->GetDeviceView());
    EXPECT_EQ(camera->GetDeviceViewProjection(), deviceViewProjection);

    // Each frustum comes from its own set and sits at the camera.
    Frustum logical, device;
    logical.SetFrom(viewProjection);
    device.SetFrom(deviceViewProjection);
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        EXPECT_EQ(camera->GetFrustum().planes[i].normal, logical.planes[i].normal);
        EXPECT_EQ(camera->GetFrustum().planes[i].D, logical.planes[i].D);
        EXPECT_EQ(camera->GetDeviceFrustum().planes[i].normal, device.planes[i].normal);
        EXPECT_EQ(camera->GetDeviceFrustum().planes[i].D, device.planes[i].D);
    }
    // The adjusted device view would place the eye somewhere else, yet both frustums must report
    // the camera's real position.
    EXPECT_EQ(camera->GetFrustum().position, Vector3f(1, 2, 3));
    EXPECT_EQ(camera->GetDeviceFrustum().position, Vector3f(1, 2, 3));

    // The projection is rebuilt only when marked dirty; the view every time.
    driver->orientationKinds.clear();
    // Written without touching projectionDirty, so the x scale stays at 1 until the flag is set
    // below. It then becomes 1 / tan(0.5), about 1.83.
    camera->fov = 1.0f;
    camera->SetPosition(Vector3f(5, 2, 3));
    camera->Apply();
    // Kind 1 is the view. Kind 2 is absent because the projection was not rebuilt.
    EXPECT_EQ(driver->orientationKinds, (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(camera->GetProjection()[0], 1.0f);
    EXPECT_FLOAT_EQ(camera->GetView()[12], -5.0f);
    camera->projectionDirty = true;
    camera->Apply();
    EXPECT_FLOAT_EQ(camera->GetProjection()[0], static_cast<float>(1.0 / std::tan(0.5)));
}

// A frame drawn after a camera went (a map's teardown, the next run in the
// same process) reads no camera that is gone.
TEST_F(CameraTest, ACameraThatGoesIsNoLongerTheDriversOnlyIfItWasIt) {
    auto kept = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f);
    auto applied = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f);
    kept->Apply();
    applied->Apply();
    // The driver holds a plain pointer, so the camera that was applied last has to clear it as it
    // goes. The driver does not fall back to the earlier camera.
    applied.reset();
    EXPECT_EQ(driver->GetCamera(), nullptr);

    kept->Apply();
    // This camera was never applied, so its destructor must leave the driver's pointer to the
    // other one alone.
    MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f).reset();
    EXPECT_EQ(driver->GetCamera(), kept.get()) << "another camera's going leaves the applied one";
}

TEST_F(CameraTest, ViewIsTheInverseOfTheCameraPlacement) {
    // A point 5 units straight ahead of a turned, moved camera lands on the view axis.
    auto camera = MakeCamera(kHalfPi, 1.0f, 1.0f, 10.0f, Vector3f(1, 2, 3));
    camera->SetRotation(kQuarterY);
    camera->Apply();
    Vector3f ahead;
    // The quarter turn takes +z to -x and so -z to +x. Five units ahead is (5, 0, 0), and with the
    // camera's position that gives (6, 2, 3).
    camera->GetAbsoluteTransform().TransformVect(ahead, Vector3f(0, 0, -5));
    CameraExpectNear(ahead, Vector3f(6, 2, 3));
    // The view matrix must undo the placement exactly, which brings the point back to five units
    // down the view axis.
    const Vector4f inView = Transform(camera->GetView(), ahead);
    CameraExpectNear(Vector3f(inView.x, inView.y, inView.z), Vector3f(0, 0, -5));
    EXPECT_FLOAT_EQ(inView.w, 1.0f);

    // The rotation offset comes in front of the node's rotation.
    const Quaternion tilt(kSin45, 0.0f, 0.0f, kSin45);
    auto offset = MakeCamera(kHalfPi, 1.0f, 1.0f, 10.0f, Vector3f(1, 2, 3));
    // The offset must act as tilt * kQuarterY. Quaternion products depend on order, so the
    // reversed product gives another view.
    offset->rotationOffset = tilt;
    offset->SetRotation(kQuarterY);
    offset->Apply();
    auto combined = MakeCamera(kHalfPi, 1.0f, 1.0f, 10.0f, Vector3f(1, 2, 3));
    combined->SetRotation(tilt * kQuarterY);
    combined->Apply();
    auto reversed = MakeCamera(kHalfPi, 1.0f, 1.0f, 10.0f, Vector3f(1, 2, 3));
    reversed->SetRotation(kQuarterY * tilt);
    reversed->Apply();
    CameraExpectNear(offset->GetView(), combined->GetView());
    // Shows that the two orders really differ here; without this, the match above could hold for
    // either order and prove nothing.
    EXPECT_GT(std::fabs(offset->GetView()[1] - reversed->GetView()[1]) +
                  std::fabs(offset->GetView()[6] - reversed->GetView()[6]),
              0.5f);
}

TEST_F(CameraTest, OrthographicFormsMapDepthFromZeroToOne) {
    auto camera = MakeCamera(kHalfPi, 2.0f, 1.0f, 5.0f);
    camera->orthographic = true;
    camera->halfHeight = 2.0f;
    camera->Apply();
    // Half height 2 and aspect 2: the view spans x in [-4, 4], y in [-2, 2].
    struct Case {
        Vector3f world;
        Vector4f clip;
    };
    // The scales are 1 / 4 for x and 1 / 2 for y, and depth is (d - 1) / (5 - 1). The point (2, 1,
    // -3) thus gives 0.5, 0.5 and 2 / 4 = 0.5. There is no perspective, so w stays 1.
    for (const Case& c : {Case{{4, 2, -1}, {1, 1, 0, 1}}, Case{{-4, -2, -5}, {-1, -1, 1, 1}},
                          Case{{2, 1, -3}, {0.5f, 0.5f, 0.5f, 1}}}) {
        const Vector4f clip = Transform(camera->GetViewProjection(), c.world);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-6f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-6f);
        EXPECT_NEAR(clip.z, c.clip.z, 1e-6f);
        EXPECT_NEAR(clip.w, c.clip.w, 1e-6f);
    }

    // The device set uses the device aspect.
    driver->orientation = 1;
    // Set again to the same value on purpose: the call works out the device aspect for the new
    // orientation, 1 / 2, and marks the projection dirty. The x scales become 1 / (2 * 2) = 0.25
    // and 1 / (2 * 0.5) = 1.
    camera->SetAspectRatio(2.0f);
    camera->Apply();
    EXPECT_FLOAT_EQ(camera->GetProjection()[0], 0.25f);
    EXPECT_FLOAT_EQ(camera->GetDeviceProjection()[0], 1.0f);

    // With a rectangle only its size counts: the projection stays centred.
    camera->explicitRectangle = true;
    camera->rectLeft = 10.0f;
    camera->rectRight = 14.0f;
    camera->rectTop = 3.0f;
    camera->rectBottom = 1.0f;
    // The rectangle fields are plain members, so the flag has to be set by hand.
    camera->projectionDirty = true;
    camera->Apply();
    Matrix4 expected;
    for (float& e : expected.M) e = 0.0f;
    // The rectangle is 14 - 10 = 4 wide and 3 - 1 = 2 high, which gives 2 / 4 and 2 / 2. Depth
    // uses -1 / (5 - 1). Elements 12 and 13 stay zero although the rectangle lies off centre.
    expected[0] = 0.5f;
    expected[5] = 1.0f;
    expected[10] = -0.25f;
    expected[14] = -0.25f;
    expected[15] = 1.0f;
    EXPECT_EQ(camera->GetProjection(), expected);
    // The rectangle replaces the aspect ratio, so the turned device gets the same matrix as the
    // logical set.
    EXPECT_EQ(camera->GetDeviceProjection(), expected);
}

TEST_F(CameraTest, HorizontalFieldOfView) {
    auto camera = MakeCamera(kHalfPi, 2.0f, 1.0f, 5.0f);
    // Rebuilds the projection alone; the view and the driver are not needed for this angle.
    camera->UpdateProjection();
    // The half width at depth 1 is tan(45 degrees) * 2 = 2, so the full angle is 2 * atan(2),
    // about 127 degrees and not twice 90.
    EXPECT_NEAR(camera->GetHorizontalFov(), 2.0 * std::atan(2.0), 1e-6);
    camera->orthographic = true;
    camera->SetAspectRatio(1.0f);
    camera->UpdateProjection();
    EXPECT_NEAR(camera->GetHorizontalFov(), kHalfPi, 1e-6);
}

TEST_F(CameraTest, RayFromScreenRunsThroughTheFrustumCorners) {
    driver->SetViewport(Recti(0, 0, 200, 100));
    auto camera = MakeCamera(kHalfPi, 1.0f, 1.0f, 3.0f);
    camera->Apply();
    const Frustum& f = camera->GetFrustum();

    Vector3f nearPoint, farPoint;
    // Screen (0, 0) is the top left, so the ray must start where the near, left and top planes
    // meet and end where the far, left and top planes meet.
    ASSERT_TRUE(camera->GetRayFromScreen(nearPoint, farPoint, 0.0f, 0.0f, false));
    for (int plane : {Frustum::kNear, Frustum::kLeft, Frustum::kTop}) {
        EXPECT_NEAR(PlaneValue(f.planes[plane], nearPoint), 0.0f, 1e-4f) << "near corner, plane " << plane;
    }
    for (int plane : {Frustum::kFar, Frustum::kLeft, Frustum::kTop}) {
        EXPECT_NEAR(PlaneValue(f.planes[plane], farPoint), 0.0f, 1e-4f) << "far corner, plane " << plane;
    }
    // At depth 3 the half width and half height are both 3.
    CameraExpectNear(farPoint, Vector3f(-3, 3, -3));
    EXPECT_LT(nearPoint.x, 0.0f);
    EXPECT_GT(nearPoint.y, 0.0f);

    // The bottom-right corner and the centre; each ray runs through the eye.
    struct Case {
        float x, y;
        Vector3f farPoint;
    };
    // Screen (50, 75) in a 200 by 100 viewport is -0.5 on both axes, and -0.5 * 3 = -1.5 at the
    // far plane.
    for (const Case& c :
         {Case{200, 100, {3, -3, -3}}, Case{100, 50, {0, 0, -3}}, Case{50, 75, {-1.5f, -1.5f, -3}}}) {
        ASSERT_TRUE(camera->GetRayFromScreen(nearPoint, farPoint, c.x, c.y, false));
        CameraExpectNear(farPoint, c.farPoint);
        // The eye is at the origin, so scaling the near point by the ratio of the depths reaches
        // the far point only if the ray passes through the eye.
        CameraExpectNear(nearPoint * (farPoint.z / nearPoint.z), farPoint);
    }

    // The device flag picks the device frustum: twice as narrow here.
    driver->adjustProjection = true;
    // The driver adjusts the projection while it is being rebuilt, so without the flag the switch
    // above would have no effect.
    camera->projectionDirty = true;
    camera->Apply();
    ASSERT_TRUE(camera->GetRayFromScreen(nearPoint, farPoint, 0.0f, 0.0f, true));
    // The doubled x scale halves the visible width, so the corner is at x = -3 / 2. The height is
    // unchanged.
    CameraExpectNear(farPoint, Vector3f(-1.5f, 3, -3));
    ASSERT_TRUE(camera->GetRayFromScreen(nearPoint, farPoint, 0.0f, 0.0f, false));
    CameraExpectNear(farPoint, Vector3f(-3, 3, -3));
}

TEST_F(CameraTest, DirectionsFollowTheWorldRotationAndTheSceneAxes) {
    Node parent;
    parent.SetScale(Vector3f(2, 2, 2));
    Camera camera(&parent, Vector3f(0, 0, 0), Quaternion::Identity);

    // No current scene: nothing is computed.
    EXPECT_EQ(camera.GetForward(), Vector3f(0, 0, 0));

    // The constructor makes this the current scene, and from here the camera has axes to turn.
    Scene scene;
    // Unit length despite the parent's scale.
    CameraExpectNear(camera.GetForward(), Vector3f(0, 0, 1));
    CameraExpectNear(camera.GetRight(), Vector3f(1, 0, 0));
    CameraExpectNear(camera.GetWorldUp(), Vector3f(0, 1, 0));

    camera.SetRotation(kQuarterY);
    CameraExpectNear(camera.GetForward(), Vector3f(-1, 0, 0));
    CameraExpectNear(camera.GetRight(), Vector3f(0, 0, 1));

    // A turn of the parent reaches the camera too.
    parent.SetRotation(kQuarterY);
    // The parent's quarter turn and the camera's own add up to a half turn, which takes +z to -z.
    CameraExpectNear(camera.GetForward(), Vector3f(0, 0, -1));

    // A zero axis stays zero instead of becoming NaN.
    Scene flat;
    // The new scene has become the current one. With a zero up axis the cross product for right is
    // zero too, so two axes have no length to divide by.
    flat.SetCoordinateSystem(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1);
    camera.SetRotation(Quaternion::Identity);
    camera.UpdateDirections();
    EXPECT_EQ(camera.GetWorldUp(), Vector3f(0, 0, 0));
    EXPECT_EQ(camera.GetRight(), Vector3f(0, 0, 0));
    // The camera's own rotation is gone but the parent still has its quarter turn, so +z goes to
    // -x.
    CameraExpectNear(camera.GetForward(), Vector3f(-1, 0, 0));
}

// Uses no fixture, so no driver exists. Apply must still fill both matrix sets, while the calls
// that need a viewport return false.
TEST(CameraWithoutDriver, BuildsItsMatricesAndPicksNothing) {
    Camera camera(nullptr, Vector3f(0, 0, 0), Quaternion::Identity);
    camera.fov = kHalfPi;
    camera.SetAspectRatio(1.0f);
    camera.nearPlane = 1.0f;
    camera.farPlane = 3.0f;
    camera.Apply();
    const Vector4f clip = Transform(camera.GetViewProjection(), Vector3f(0, 0, -2));
    // The perspective form maps depth to the range -1 to 1: (2 * 2 - 3) / 2 = 0.5 halfway in. The
    // orthographic form tested above maps it to 0 to 1.
    EXPECT_FLOAT_EQ(clip.z / clip.w, 0.5f);
    // With no driver to turn or adjust anything, the device set equals the logical one.
    EXPECT_EQ(camera.GetDeviceViewProjection(), camera.GetViewProjection());
    EXPECT_LT(PlaneValue(camera.GetDeviceFrustum().planes[Frustum::kLeft], Vector3f(0, 0, -2)), 0.0f);

    Vector3f out(7, 8, 9), farPoint;
    EXPECT_FALSE(camera.ProjectToScreen(out, Vector3f(0, 0, -2)));
    EXPECT_EQ(out, Vector3f(7, 8, 9));
    EXPECT_FALSE(camera.GetRayFromScreen(out, farPoint, 0.0f, 0.0f, true));
}

// The real driver turned to landscape.
class CameraOnGLES20 : public kesto::video::test::GLES20DriverFixture {
protected:
    void TearDown() override {
        // The pointer is static and outlives the test, so it is cleared to keep a scene from
        // carrying over into the next one.
        Scene::current = nullptr;
        kesto::video::test::GLES20DriverFixture::TearDown();
    }
};

TEST_F(CameraOnGLES20, LandscapeOrientationTurnsTheDeviceSet) {
    StartDriver(64, 48);
    // The orientation must be set before SetAspectRatio, which reads it to work out the device
    // aspect.
    m_driver->SetOrientation(1);
    Camera camera(nullptr, Vector3f(1, 2, 3), Quaternion::Identity);
    camera.SetAspectRatio(1.5f);
    EXPECT_FLOAT_EQ(camera.GetDeviceAspectRatio(), 0.6666667f);
    camera.Apply();

    EXPECT_EQ(*m_driver->GetMatrix(1), camera.GetDeviceView());
    EXPECT_EQ(*m_driver->GetMatrix(2), camera.GetDeviceProjection());
    EXPECT_EQ(m_driver->GetCamera(), &camera);
    // Screen x and y swap places in landscape.
    EXPECT_FLOAT_EQ(camera.GetView()[12], -1.0f);
    EXPECT_FLOAT_EQ(camera.GetView()[13], -2.0f);
    // The logical translation (-1, -2) shows up as sizes 2 and 1 in the device view. The signs
    // depend on which way the screen is turned, so the check ignores them.
    EXPECT_FLOAT_EQ(std::fabs(camera.GetDeviceView()[12]), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(camera.GetDeviceView()[13]), 1.0f);
    EXPECT_NE(camera.GetDeviceProjection()[0], camera.GetProjection()[0]);
}

}  // namespace
