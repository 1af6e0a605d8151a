#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Frustum.h"
#include "master_libs/Scene3D/Scene.h"
#include "master_libs/Scene3D/tests/SceneTestSupport.h"

namespace {

using kesto::core::Matrix4;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using namespace kesto::scene;
using test::LoggingRenderable;
using Log = std::vector<std::string>;

constexpr float kSceneHalfPi = 1.5707964f;

void ExpectPlane(const kesto::core::TPlane3D<float>& plane, Vector3f normal, float d, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(plane.normal.x, normal.x, 1e-6f);
    EXPECT_NEAR(plane.normal.y, normal.y, 1e-6f);
    EXPECT_NEAR(plane.normal.z, normal.z, 1e-6f);
    EXPECT_NEAR(plane.D, d, 1e-6f);
}

TEST(Frustum, PlanesOfAMatrixHaveUnitNormalsPointingOut) {
    Frustum frustum;
    for (const auto& plane : frustum.planes) {
        EXPECT_EQ(plane.normal, Vector3f(0, 1, 0));
        EXPECT_TRUE(std::signbit(plane.D));
    }

    // x in [-1, 1] scaled by 2, y in [-1, 1], depth z in [0, 1]: the box
    // |x| <= 0.5, |y| <= 1, 0 <= z <= 1.
    Matrix4 m;
    m[0] = 2.0f;
    frustum.SetFrom(m);
    ExpectPlane(frustum.planes[Frustum::kFar], Vector3f(0, 0, 1), -1.0f, "far");
    ExpectPlane(frustum.planes[Frustum::kNear], Vector3f(0, 0, -1), 0.0f, "near");
    ExpectPlane(frustum.planes[Frustum::kLeft], Vector3f(-1, 0, 0), -0.5f, "left");
    ExpectPlane(frustum.planes[Frustum::kRight], Vector3f(1, 0, 0), -0.5f, "right");
    ExpectPlane(frustum.planes[Frustum::kBottom], Vector3f(0, -1, 0), -1.0f, "bottom");
    ExpectPlane(frustum.planes[Frustum::kTop], Vector3f(0, 1, 0), -1.0f, "top");
}

TEST(Renderable, CopyKeepsOnlyTheCutoffSwitch) {
    Log log;
    LoggingRenderable original("a", &log);
    original.boxMin.Set(5, 5, 5);
    original.centre.Set(1, 2, 3);
    original.radius = 4;
    original.distance = 9;
    original.cullState = kCullIntersecting;
    original.cutoffEnabled = false;
    std::unique_ptr<Renderable> copy(original.Clone());
    EXPECT_EQ(copy->boxMin, Vector3f(-1, -1, -1));
    EXPECT_EQ(copy->boxMax, Vector3f(1, 1, 1));
    EXPECT_EQ(copy->centre, Vector3f(0, 0, 0));
    EXPECT_EQ(copy->radius, 0.0f);
    EXPECT_EQ(copy->distance, 0.0f);
    EXPECT_EQ(copy->cullState, kCullInside);
    EXPECT_FALSE(copy->cutoffEnabled);
}

class SceneRender : public test::SceneFixture {};

TEST_F(SceneRender, CoordinateSystemAndCurrentScene) {
    auto first = std::make_unique<Scene>();
    EXPECT_EQ(Scene::current, first.get());
    EXPECT_EQ(first->right, Vector3f(1, 0, 0));

    first->SetCoordinateSystem(Vector3f(0, 1, 0), Vector3f(0, 0, 1), 0);
    EXPECT_EQ(first->right, Vector3f(-1, 0, 0));
    first->SetCoordinateSystem(Vector3f(0, 0, 1), Vector3f(1, 0, 0), 7);
    EXPECT_EQ(first->handedness, 7);
    EXPECT_EQ(first->right, Vector3f(0, 1, 0));

    auto second = std::make_unique<Scene>();
    EXPECT_EQ(Scene::current, second.get());
    first->Render(0);
    EXPECT_EQ(Scene::current, first.get());
    // Destroying the current scene leaves the pointer to the game.
    Scene* gone = first.get();
    first.reset();
    EXPECT_EQ(Scene::current, gone);
}

TEST_F(SceneRender, WithoutACameraEverythingIsDrawnInListOrder) {
    Log log;
    LoggingRenderable a("a", &log), b("b", &log), c("c", &log), late("late", &log), other("other", &log);
    // Far away and huge: nothing culls without a camera, and nothing is written.
    a.centre.Set(0, 0, 1e6f);
    a.distance = 5.0f;
    a.cullState = kCullIntersecting;
    b.updateResult = false;
    c.appendOnRender = &late;

    Scene scene;
    scene.renderLists[3] = {&a, &b, &c};
    scene.renderLists[0] = {&other};
    driver->SetEnabledLayers(0xF0);
    scene.Render(3);

    EXPECT_EQ(log, (Log{"a update", "a lod", "a render", "b update", "c update", "c lod", "c render"}));
    EXPECT_EQ(a.distance, 5.0f);
    EXPECT_EQ(a.cullState, kCullIntersecting);
    EXPECT_EQ(driver->GetEnabledLayers(), 1u);
    EXPECT_TRUE(driver->setSlots.empty());
    EXPECT_EQ(driver->GetCamera(), nullptr);

    // An entry added to the list while it is drawn is drawn in the same pass.
    log.clear();
    scene.renderLists[0] = {&c};
    c.appendOnRender = &late;
    scene.Render(0);
    EXPECT_EQ(log, (Log{"c update", "c lod", "c render", "late update", "late lod", "late render"}));

    // A layer id outside the 32 lists draws nothing.
    log.clear();
    scene.Render(32);
    scene.Render(-1);
    EXPECT_TRUE(log.empty());
}

// A camera at the origin looking down -z with a right-angled field of view:
// the left plane is x = z, the right x = -z.
class SceneCulling : public test::SceneFixture {
protected:
    void SetUp() override {
        test::SceneFixture::SetUp();
        camera = std::make_unique<Camera>(nullptr, Vector3f(0, 0, 0), Quaternion::Identity);
        camera->fov = kSceneHalfPi;
        camera->SetAspectRatio(1.0f);
        camera->nearPlane = 1.0f;
        camera->farPlane = 100.0f;
        scene.SetActiveCamera(camera.get());
    }

    Scene scene;
    std::unique_ptr<Camera> camera;
};

TEST_F(SceneCulling, DistanceCutoffComesBeforeTheFrustumTest) {
    Log log;
    LoggingRenderable r("r", &log);
    r.centre.Set(0, 0, -20);
    r.radius = 1.0f;
    scene.renderLists[0] = {&r};
    scene.cutoffDistance = 16.0f;
    scene.cutoffMaxRadius = 2.0f;

    scene.Render(0);
    EXPECT_EQ(r.cullState, kCullOutside);
    EXPECT_EQ(log, (Log{"r update"}));
    // The distance is the engine's bit-pattern square root, not the exact one.
    EXPECT_EQ(r.distance, kesto::core::ApproxSqrt(400.0f));
    EXPECT_NE(r.distance, 20.0f);

    struct Case {
        float maxRadius;
        bool cutoffEnabled;
    };
    for (const Case& c : {Case{0.0f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.maxRadius);
        log.clear();
        scene.cutoffMaxRadius = c.maxRadius;
        r.cutoffEnabled = c.cutoffEnabled;
        scene.Render(0);
        EXPECT_EQ(r.cullState, kCullInside);
        EXPECT_EQ(log, (Log{"r update", "r lod", "r render"}));
    }

    // Far enough that the sphere's near side is still closer than the cutoff.
    log.clear();
    r.cutoffEnabled = true;
    scene.cutoffMaxRadius = 2.0f;
    r.centre.Set(0, 0, -4);
    scene.Render(0);
    EXPECT_EQ(r.distance, 4.0f);
    EXPECT_EQ(r.cullState, kCullInside);
}

TEST_F(SceneCulling, SpheresAgainstTheDeviceFrustum) {
    struct Case {
        const char* what;
        Vector3f centre;
        float radius;
        int state;
    };
    const Case cases[] = {
        {"inside", {0, 0, -10}, 1.0f, kCullInside},
        {"crossing the left plane", {-10, 0, -10}, 1.0f, kCullIntersecting},
        {"touching the right plane from inside",
         {9, 0, -10},
         1.0f / std::sqrt(2.0f) + 0.01f,
         kCullIntersecting},
        {"outside the left plane", {-20, 0, -10}, 1.0f, kCullOutside},
        {"beyond the far plane", {0, 0, -150}, 10.0f, kCullOutside},
        {"behind the camera", {0, 0, 10}, 1.0f, kCullOutside},
        // Crossing the left plane does not save it from the top one.
        {"crossing left, above top", {-10, 30, -10}, 1.0f, kCullOutside},
    };
    Log log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingRenderable r("r", &log);
        r.centre = c.centre;
        r.radius = c.radius;
        r.cullState = 99;
        scene.renderLists[5] = {&r};
        log.clear();
        scene.Render(5);
        EXPECT_EQ(r.cullState, c.state);
        EXPECT_EQ(log.size(), c.state == kCullOutside ? 1u : 3u);
        EXPECT_EQ(scene.IsCulled(r), c.state == kCullOutside);
    }

    // The cull test uses the frustum of the display's orientation: here it
    // is twice as narrow, so a sphere inside the logical frustum is culled.
    driver->adjustProjection = true;
    camera->projectionDirty = true;
    LoggingRenderable r("r", &log);
    r.centre.Set(-7, 0, -10);
    r.radius = 0.5f;
    scene.renderLists[0] = {&r};
    scene.Render(0);
    EXPECT_EQ(r.cullState, kCullOutside);
    const auto& left = camera->GetFrustum().planes[Frustum::kLeft];
    EXPECT_LT(left.normal.Dot(r.centre) + left.D, -r.radius);
}

}  // namespace
