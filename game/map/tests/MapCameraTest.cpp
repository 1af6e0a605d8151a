/*
 * Drives a camera with a 960 by 640 view through touches and timed updates, and compares its
 * position, zoom and velocity with numbers worked out by hand. Presses and drags come first and an
 * update follows, after which the tests read the movement; a release then turns the last move into
 * a velocity that later updates brake. Two clocks are in play: the milliseconds passed to Update,
 * and the application's frame time, from which the speed at release is worked out. The last test
 * joins the camera to a ground map and a renderer.
 */
#include <gtest/gtest.h>

#include "game/map/GroundMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::CMapCamera;
using kesto::core::Vector2f;

// The running application gives the last frame's duration.
class MapCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_application.SetFrameTime(20);
        kesto::System::SetApplicationInfo("", &m_application, "");
    }
    // Clears the global pointer to m_application, which dies with the fixture and would otherwise
    // be left dangling for later tests.
    void TearDown() override { kesto::System::SetApplicationInfo("", nullptr, ""); }

    // One finger from `from` moved by `by` in one frame of `ms`.
    void Drag(int id, Vector2f from, Vector2f by, int ms = 20) {
        // The finger stays down afterwards, so a test that wants inertia has to call
        // OnTouchRelease itself.
        m_camera.OnTouchPress(id, from);
        m_camera.OnTouchDrag(id, Vector2f(from.x + by.x, from.y + by.y));
        m_camera.Update(ms);
    }

    kesto::NullApplication m_application;
    // The screen centre is (480, 320), the point that pinch and ScreenToWorld results below are
    // worked out from.
    CMapCamera m_camera{960, 640};
};

TEST_F(MapCameraTest, DragThenInertia) {
    // The camera moves against the finger: dragging by (-10, 4) takes the position from (0, 0) to
    // (10, -4).
    Drag(1, Vector2f(100, 100), Vector2f(-10, 4));
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(10, -4));
    m_camera.OnTouchRelease(1);
    // 10 px in a 20 ms frame: 500 px/s.
    EXPECT_EQ(m_camera.GetVelocity(), Vector2f(500, -200));
    m_camera.Update(10);  // 8000 px/s^2: 80 slower after 10 ms
    // Braking comes before the move, so the slowed speed counts: 420 px/s for 10 ms adds 4.2 to x
    // = 10, and -120 px/s adds -1.2 to y = -4.
    EXPECT_FLOAT_EQ(m_camera.GetVelocity().x, 420.0f);
    EXPECT_FLOAT_EQ(m_camera.GetVelocity().y, -120.0f);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().x, 14.2f);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().y, -5.2f);
    // At 80 px/s a step, x stops in six steps from 420 and y in two from -120. The braking has to
    // end at exactly 0 and not push an axis backwards.
    for (int i = 0; i < 10; ++i) m_camera.Update(10);
    EXPECT_EQ(m_camera.GetVelocity(), Vector2f(0, 0));
    const Vector2f still = m_camera.GetPosition();
    m_camera.Update(10);
    EXPECT_EQ(m_camera.GetPosition(), still);
}

TEST_F(MapCameraTest, InertiaNeedsARecentMoveAFrameTimeAndSpeed) {
    const struct {
        float dx;
        int restMs;
        std::uint32_t frameMs;
        bool moves;
    } cases[] = {
        {-10, 180, 20, true},   // lifted soon enough
        {-10, 200, 20, false},  // rested 200 ms
        {-10, 0, 0, false},     // no frame time: no speed
    };
    for (const auto& c : cases) {
        CMapCamera camera(960, 640);
        // The speed uses this frame time and not the 20 ms passed to Update below, so a frame time
        // of 0 gives no inertia even though the camera was dragged.
        m_application.SetFrameTime(c.frameMs);
        camera.OnTouchPress(1, Vector2f(0, 0));
        camera.OnTouchDrag(1, Vector2f(c.dx, 0));
        camera.Update(20);
        if (c.restMs > 0) camera.Update(c.restMs);
        camera.OnTouchRelease(1);
        // Read after the release, so a change of x can come from the inertia step alone and not
        // from the drag.
        const float x = camera.GetPosition().x;
        camera.Update(1);
        EXPECT_EQ(camera.GetPosition().x != x, c.moves) << c.dx << " " << c.restMs << " " << c.frameMs;
    }
    // The inertia step runs only above 0.0005 (px/s)^2: 0.02 px/s is left
    // alone, 0.03 px/s is braked (to 0 within the step).
    m_application.SetFrameTime(20);
    // Over a 20 ms frame these give 0.02 and 0.03 px/s, whose squares 0.0004 and 0.0009 lie on
    // either side of the threshold. A 1 ms step brakes by 8 px/s, far more than the faster one
    // has.
    for (const float dx : {-0.0004f, -0.0006f}) {
        CMapCamera camera(960, 640);
        camera.OnTouchPress(1, Vector2f(0, 0));
        camera.OnTouchDrag(1, Vector2f(dx, 0));
        camera.Update(20);
        camera.OnTouchRelease(1);
        ASSERT_GT(camera.GetVelocity().x, 0.0f);
        camera.Update(1);
        EXPECT_EQ(camera.GetVelocity().x == 0.0f, dx == -0.0006f) << dx;
    }
}

TEST_F(MapCameraTest, BoundsStopAnAxis) {
    // The range is half of what the map exceeds the view by: (1000 - 960) / 2 = 20 and (800 - 640)
    // / 2 = 80.
    m_camera.SetMapSize(Vector2f(1000, 800));  // +-20 by +-80 at zoom 1
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    m_camera.GetBounds(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, -20.0f);
    EXPECT_EQ(maxY, 80.0f);
    Drag(1, Vector2f(100, 100), Vector2f(-15, -10));
    m_camera.OnTouchRelease(1);
    // The drag leaves the camera at (15, 10) with (750, 500) px/s, and 20 ms of braking takes 160
    // from both. x would reach 15 + 11.8 = 26.8, so it stops at 20 and loses its speed, while y
    // goes on to 10 + 6.8 = 16.8.
    m_camera.Update(20);  // 590 px/s for 20 ms would pass x = 20
    EXPECT_EQ(m_camera.GetPosition().x, 20.0f);
    EXPECT_EQ(m_camera.GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(m_camera.GetVelocity().y, 340.0f);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().y, 16.8f);

    // A map no larger than the view pins the position at the origin.
    m_camera.SetMapSize(Vector2f(500, 500));
    m_camera.SetPosition(Vector2f(100, 50));
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(0, 0));
}

TEST_F(MapCameraTest, PinchSoftAndHardLimitsThenSpringBack) {
    // The arguments are the soft minimum and maximum, then the hard minimum and maximum.
    m_camera.SetZoomLimits(0.5f, 2.0f, 0.25f, 3.0f);
    // Fingers symmetric about the screen centre: no pan, no shift.
    m_camera.OnTouchPress(1, Vector2f(380, 320));
    m_camera.OnTouchPress(2, Vector2f(580, 320));
    m_camera.Update(20);
    const struct {
        float left, right, zoom;
    } steps[] = {
        {280, 680, 2.0f},  // twice apart: inside the soft range
        {180, 780, 2.1f},  // pinch 3: 10 % of the excess over 2
        {80, 880, 2.1f},   // pinch 4 is cut at the hard 3
        {280, 680, 1.5f},  // half as far apart: 3 / 2
    };
    // The pinch value carries over between steps before it is softened. It runs 2, 3, 4 cut to 3,
    // and then 3 * 400 / 800 = 1.5; starting from the displayed 2.1 would give 1.05 instead.
    for (const auto& s : steps) {
        m_camera.OnTouchDrag(1, Vector2f(s.left, 320));
        m_camera.OnTouchDrag(2, Vector2f(s.right, 320));
        m_camera.Update(20);
        EXPECT_FLOAT_EQ(m_camera.GetZoom(), s.zoom) << s.left;
    }
    EXPECT_FLOAT_EQ(m_camera.GetZoom(), 1.5f);
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(0, 0));

    // Out again beyond the soft maximum, then lift: 300 ms back to it.
    m_camera.OnTouchDrag(1, Vector2f(80, 320));
    m_camera.OnTouchDrag(2, Vector2f(880, 320));
    m_camera.Update(20);
    EXPECT_FLOAT_EQ(m_camera.GetZoom(), 2.1f);
    m_camera.OnTouchRelease(1);
    m_camera.OnTouchRelease(2);
    EXPECT_TRUE(m_camera.IsZooming());
    m_camera.Update(150);
    // Halfway through the 300 ms the zoom is halfway from 2.1 to 2.0.
    EXPECT_FLOAT_EQ(m_camera.GetZoom(), 2.05f);
    m_camera.Update(150);
    EXPECT_FLOAT_EQ(m_camera.GetZoom(), 2.0f);
    EXPECT_FALSE(m_camera.IsZooming());
}

TEST_F(MapCameraTest, PinchKeepsThePointUnderTheFingers) {
    m_camera.SetZoomLimits(0.5f, 4.0f, 0.25f, 4.0f);
    m_camera.OnTouchPress(1, Vector2f(0, 0));
    m_camera.OnTouchPress(2, Vector2f(200, 0));
    m_camera.Update(20);
    // The fingers' midpoint is away from the screen centre, so zooming alone would move the world
    // point below it. It starts at x = 100 - 480 = -380, and at zoom 2 the camera must stand at x
    // = -190 to keep it there.
    const Vector2f before = m_camera.ScreenToWorld(Vector2f(100, 0), nullptr);
    // Both fingers move apart about x = 100; the pan is halved: (-100 + 100) / 2.
    m_camera.OnTouchDrag(1, Vector2f(-100, 0));
    m_camera.OnTouchDrag(2, Vector2f(300, 0));
    m_camera.Update(20);
    EXPECT_FLOAT_EQ(m_camera.GetZoom(), 2.0f);
    const Vector2f after = m_camera.ScreenToWorld(Vector2f(100, 0), nullptr);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
}

TEST_F(MapCameraTest, FingersAndGestures) {
    // A third finger changes nothing.
    m_camera.OnTouchPress(1, Vector2f(100, 100));
    m_camera.OnTouchPress(2, Vector2f(300, 100));
    m_camera.OnTouchPress(3, Vector2f(500, 100));
    m_camera.OnTouchDrag(3, Vector2f(400, 100));
    m_camera.Update(20);
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(0, 0));
    // Lifting the first makes the second the panning finger, not halved.
    m_camera.OnTouchRelease(1);
    m_camera.OnTouchDrag(2, Vector2f(290, 100));
    m_camera.Update(20);
    // The full 10 pixels count again with one finger left; the halved pan of two fingers would
    // give 5.
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(10, 0));
    m_camera.OnTouchRelease(2);
    m_camera.ResetGesture();

    // A touch is a drag from 16 pixels on.
    m_camera.OnTouchPress(4, Vector2f(100, 100));
    // The straight distance from the press decides, not the path. This point is about 11.2 away
    // and the next 15.9, although the path between them already adds up to more than 16.
    EXPECT_FALSE(m_camera.OnTouchDrag(4, Vector2f(110, 105)));
    EXPECT_FALSE(m_camera.OnTouchDrag(4, Vector2f(115.9f, 100)));
    EXPECT_TRUE(m_camera.OnTouchDrag(4, Vector2f(116, 100)));
    m_camera.OnTouchRelease(4);
}

TEST_F(MapCameraTest, EasedScrollClampedAndStoppedByADrag) {
    m_camera.SetMapSize(Vector2f(1960, 1640));  // +-500 on both axes
    // The target is clamped before the easing starts, so x runs to 500 and not 800. That is why
    // the halfway point below is 250.
    m_camera.ScrollTo(Vector2f(800, -100), 1000);
    m_camera.Update(250);  // t = (1 - cos(pi / 4)) / 2
    EXPECT_NEAR(m_camera.GetPosition().x, 500 * 0.1464466f, 1e-3);
    m_camera.Update(250);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().x, 250.0f);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().y, -50.0f);
    m_camera.Update(500);
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(500, -100));
    EXPECT_FALSE(m_camera.IsScrolling());

    m_camera.ScrollTo(Vector2f(0, 0), 1000);
    m_camera.Update(500);
    // The drag takes over from (250, -50), where the scroll stood after half its time. The finger
    // stays down, so neither the scroll nor inertia moves the camera in the last update.
    Drag(1, Vector2f(100, 100), Vector2f(-5, 0));
    EXPECT_FALSE(m_camera.IsScrolling());
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(255, -50));
    m_camera.Update(500);
    EXPECT_EQ(m_camera.GetPosition(), Vector2f(255, -50));
}

class Ground : public game::IGroundMap {
public:
    int GetWidthInCells() const override { return 20; }
    int GetHeightInCells() const override { return 20; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    bool IsAreaOnGround(const game::CVisualMapObject*, int, int, int, int) const override { return true; }
};

TEST_F(MapCameraTest, GroundBoundsDrawablesAndScreenToWorld) {
    EXPECT_EQ(game::GetPlacementMargins().left, 240.0f);
    EXPECT_EQ(game::GetPlacementMargins().bottom, 480.0f);

    Ground ground;
    m_camera.SetGroundMap(&ground);
    m_camera.SetZoom(1.0f);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    m_camera.GetBounds(minX, minY, maxX, maxY);
    EXPECT_FLOAT_EQ(minX, -4593.25f);
    EXPECT_FLOAT_EQ(maxX, -736.75f);
    EXPECT_FLOAT_EQ(minY, 2024.625f);
    EXPECT_FLOAT_EQ(maxY, 2557.875f);
    // The starting position (0, 0) lies right of maxX and above minY, so clamping brings it to the
    // nearest corner of the range.
    EXPECT_FLOAT_EQ(m_camera.GetPosition().x, maxX);
    EXPECT_FLOAT_EQ(m_camera.GetPosition().y, minY);

    // The drawable outlives the cameras (its own destructor does nothing).
    game::CIsoRenderer layer(40, 40, 52, 26);
    CMapCamera camera(960, 640);
    camera.SetPosition(Vector2f(10, 20));
    camera.SetZoom(2.0f);
    camera.AddDrawable(&layer);
    camera.AddDrawable(&layer);
    EXPECT_EQ(layer.GetCamera(), &camera);
    // The origin is the screen centre minus the position times the zoom: 480 - 10 * 2 = 460 and
    // 320 - 20 * 2 = 280.
    EXPECT_EQ(layer.GetOrigin(), Vector2f(460, 280));
    EXPECT_EQ(layer.GetZoom(), 2.0f);
    // Without a layer the world point is the position plus the distance from the screen centre
    // over the zoom: 10 + 20 / 2 = 20 and 20 - 40 / 2 = 0.
    EXPECT_EQ(camera.ScreenToWorld(Vector2f(500, 280), nullptr), Vector2f(20, 0));
    layer.factorX = layer.factorY = 0.5f;
    layer.offsetX = 3;
    layer.offsetY = 4;
    layer.zoomFactor = 2;
    EXPECT_EQ(camera.ScreenToWorld(Vector2f(500, 280), &layer), Vector2f(7, -4));
    {
        CMapCamera gone(960, 640);
        gone.AddDrawable(&layer);
    }
    // The layer belonged to the camera it was added to last. Destroying that one clears the link
    // and does not hand the layer back to the earlier camera.
    EXPECT_EQ(layer.GetCamera(), nullptr);
}

}  // namespace
