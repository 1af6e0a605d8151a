#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/contracts/ExplorationHost.h"
#include "game/contracts/MapParticles.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoRenderer.h"
#include "game/map/Worker.h"
#include "game/map/tests/MapTestSupport.h"

namespace {

using game::CVisualMapObject;
using kesto::core::Recti;
using kesto::core::Vector2f;
using maptest::TestObject;

// Frame 0: one 40 x 20 module from (-20, -20); hit rectangles (-20, -20) to
// (-10, -10) and (0, -20) to (20, 0); an emitter marker (width 123, template
// 7). Frame 1: the module from (0, 0), no rectangles. Animation 0 shows
// frame 1.
const char* const kVisualMapObjectHouse = R"({
  "modules": [{"x": 0, "y": 0, "width": 40, "height": 20}],
  "frameModules": [{"module": 0, "x": -20, "y": -20}, {"module": 0, "x": 0, "y": 0}],
  "frameRects": [{"x": -20, "y": -20, "width": 10, "height": 10}, {"x": 0, "y": -20, "width": 20, "height": 20},
                 {"x": 5, "y": 6, "width": 123, "height": 7}],
  "frames": [{"count": 1, "first": 0, "rects": 3}, {"count": 1, "first": 1, "rects": 0}],
  "animationFrames": [{"frame": 1, "time": 1}],
  "animations": [{"count": 1, "first": 0}]
})";

class VisualMapObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sprite = maptest::MakeSprite(kVisualMapObjectHouse);
        ASSERT_NE(m_sprite, nullptr);
        m_renderer.SetScreenSize(960, 640);
        m_renderer.SetDrawBackend(&m_backend);
    }

    // The maps the objects' session answers: no town shown until a test sets a mode.
    maptest::VisitMode m_visit{2};
    game::Session m_session{.mapQueries = m_visit};
    game::CIsoRenderer m_renderer{40, 40, 52, 26, &m_session};
    maptest::RecordingBackend m_backend;
    std::unique_ptr<maptest::TableSprite> m_sprite;
};

TEST_F(VisualMapObjectTest, TimedClickStagesFollowTheUpdates) {
    m_visit.Set(0);
    const struct {
        int total, actionPoint;
        bool accept;
        std::vector<int> atTap, at999, at1000, at1999, at2000;
    } cases[] = {
        // Long enough: a timed click.
        {2000, 1000, true, {1}, {1}, {1, 2}, {1, 2}, {1, 2, 3}},
        // total <= 2000 - action point: immediate.
        {1000, 1000, true, {2}, {2}, {2}, {2}, {2}},
        {0, 0, true, {2}, {2}, {2}, {2}, {2}},
        // A handler that refuses stage 1 starts nothing.
        {2000, 1000, false, {1}, {1}, {1}, {1}, {1}},
        // An action point past 2000 with a short total: nothing left to wait for.
        {0, 2500, true, {3}, {3}, {3}, {3}, {3}},
    };
    for (const auto& c : cases) {
        TestObject object(&m_renderer);
        object.description.total = c.total;
        object.description.actionPoint = c.actionPoint;
        object.acceptTimedClick = c.accept;
        object.OnClick();
        EXPECT_EQ(object.stages, c.atTap) << c.total << "/" << c.actionPoint;
        object.UpdatePendingClick(999);
        EXPECT_EQ(object.stages, c.at999);
        object.UpdatePendingClick(1);
        EXPECT_EQ(object.stages, c.at1000);
        object.UpdatePendingClick(999);
        EXPECT_EQ(object.stages, c.at1999);
        object.UpdatePendingClick(1);
        EXPECT_EQ(object.stages, c.at2000);
        EXPECT_FALSE(object.IsClickRunning());
    }
}

TEST_F(VisualMapObjectTest, ClicksByVisitMode) {
    maptest::VisitMode& mode = m_visit;
    mode.Set(1);
    TestObject object(&m_renderer);
    object.description.total = 2000;
    object.description.actionPoint = 1000;
    object.OnClick();
    object.UpdatePendingClick(3000);
    EXPECT_EQ(object.friendClicks, 1);
    EXPECT_TRUE(object.stages.empty());
    mode.Set(2);
    object.OnClick();
    EXPECT_EQ(object.friendClicks, 1);
    EXPECT_TRUE(object.stages.empty());
}

TEST_F(VisualMapObjectTest, PendingClicksCompleteCallbacksAndCancel) {
    m_visit.Set(0);
    TestObject object(&m_renderer);
    object.description.total = 2000;
    object.description.actionPoint = 1000;
    object.OnClick();
    object.OnClick();  // ignored while running
    EXPECT_EQ(object.hides, 1);
    EXPECT_EQ(object.stages, (std::vector<int>{1}));
    EXPECT_EQ(object.ProcessPendingClick(), 0);
    EXPECT_EQ(object.stages, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(object.IsClickRunning());

    // Past the action point, only the end is left.
    object.stages.clear();
    object.OnClick();
    object.UpdatePendingClick(1500);
    object.ProcessPendingClick();
    EXPECT_EQ(object.stages, (std::vector<int>{1, 2, 3}));

    // The callback replaces stage 3 once.
    object.stages.clear();
    int called = 0;
    object.SetCompletionCallback([&called] { ++called; });
    object.OnClick();
    object.UpdatePendingClick(2500);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(object.stages, (std::vector<int>{1, 2}));
    object.OnClick();
    object.UpdatePendingClick(2500);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(object.stages, (std::vector<int>{1, 2, 1, 2, 3}));

    // One long step past both points still acts before it ends.
    object.stages.clear();
    object.OnClick();
    object.UpdatePendingClick(5000);
    EXPECT_EQ(object.stages, (std::vector<int>{1, 2, 3}));

    object.stages.clear();
    object.OnClick();
    object.CancelPendingClick();
    object.UpdatePendingClick(2500);
    EXPECT_EQ(object.stages, (std::vector<int>{1}));
}

TEST_F(VisualMapObjectTest, HitAreaFollowsTheShownFrame) {
    TestObject object(&m_renderer);
    object.ShowSprite(m_sprite.get());
    object.SetPosition(100, 50);
    object.Draw(0, 0, 1.0f, 2);
    // Bounds of frame 0's module, then the stored rectangles.
    EXPECT_EQ(object.GetHitArea().bounds, Recti(-20, -20, 20, 0));
    ASSERT_EQ(object.GetHitArea().rects.size(), 2u);

    const struct {
        float x, y;
        bool hit;
    } points[] = {
        {85, 35, true},    // first rectangle
        {90, 40, true},    // its corner: bounds inclusive
        {95, 35, false},   // inside the bounds, between the rectangles
        {100, 30, true},   // second rectangle's left edge
        {120, 50, true},   // the bounds' corner
        {121, 50, false},  // outside the bounds
    };
    for (const auto& p : points) {
        EXPECT_EQ(object.HitTest(Vector2f(p.x, p.y), Vector2f(0, 0), 1.0f), p.hit) << p.x << "," << p.y;
    }
    // At zoom 2 around origin (10, 10) the same sprite point is hit.
    EXPECT_TRUE(object.HitTest(Vector2f(10 + 2 * 85, 10 + 2 * 35), Vector2f(10, 10), 2.0f));

    // The animation shows frame 1, which stores no rectangles: the bounds stand in.
    object.Sprite()->SetAnim(0, true);
    object.Draw(0, 0, 1.0f, 2);
    EXPECT_EQ(object.GetHitArea().bounds, Recti(0, 0, 40, 20));
    ASSERT_EQ(object.GetHitArea().rects.size(), 1u);
    EXPECT_TRUE(object.HitTest(Vector2f(120, 60), Vector2f(0, 0), 1.0f));
}

TEST_F(VisualMapObjectTest, DrawPassesTintAndInvisibleSprites) {
    TestObject ground(&m_renderer);
    ground.ShowSprite(m_sprite.get());
    ground.SetPosition(10.4f, 20.6f);
    ground.anchor = Vector2f(1, 1);
    ground.scale = Vector2f(2, 0.5f);
    for (int pass = 0; pass < CVisualMapObject::kDrawLayerCount; ++pass) ground.Draw(100, 200, 2.0f, pass);
    ASSERT_EQ(m_backend.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(m_backend.sprites[0].x, 123.0f);  // floor(100 + 2 * 11.4 + 0.5)
    EXPECT_FLOAT_EQ(m_backend.sprites[0].y, 243.0f);  // floor(200 + 2 * 21.6 + 0.5)
    EXPECT_FLOAT_EQ(m_backend.sprites[0].scaleX, 4.0f);
    EXPECT_FLOAT_EQ(m_backend.sprites[0].scaleY, 1.0f);

    m_backend.sprites.clear();
    ground.layerKind = 1;
    for (int pass = 0; pass < CVisualMapObject::kDrawLayerCount; ++pass) ground.Draw(0, 0, 1.0f, pass);
    EXPECT_EQ(m_backend.sprites.size(), 7u);
    m_backend.sprites.clear();
    ground.layerKind = 3;
    ground.Draw(0, 0, 1.0f, 2);
    EXPECT_TRUE(m_backend.sprites.empty());

    // Alpha 0: not drawn, but the hit area still follows the frame.
    ground.layerKind = 0;
    ground.Sprite()->color = 0x00FFFFFF;
    ground.Sprite()->SetAnim(0, true);
    ground.Draw(0, 0, 1.0f, 2);
    EXPECT_TRUE(m_backend.sprites.empty());
    EXPECT_EQ(ground.GetHitArea().bounds, Recti(0, 0, 40, 20));

    ground.SetIsPressed(true);
    EXPECT_EQ(ground.Sprite()->color, CVisualMapObject::kPressedColor);
    EXPECT_TRUE(ground.IsPressed());
    ground.SetIsPressed(false);
    EXPECT_EQ(ground.Sprite()->color, CVisualMapObject::kReleasedColor);
}

TEST_F(VisualMapObjectTest, ScreenGeometry) {
    TestObject object(&m_renderer, 3, 1);
    EXPECT_FALSE(object.IsOnScreen(Vector2f(0, 0), 1.0f));  // no sprite
    object.ShowSprite(m_sprite.get());
    object.SetTilePosition(2, -1);
    EXPECT_EQ(object.GetPosition(), Vector2f(78, 13));
    Vector2f centre(0, 0);
    object.GetFootprintCentre(centre);
    // (3 - 1) * 52 / 4 = 26, (1 + 3) * 26 / 4 = 26.
    EXPECT_EQ(centre, Vector2f(104, 39));

    // Frame 0 spans (-20, -20) to (20, 0) around the position.
    kesto::core::Rectf r;
    object.GetScreenRect(r, Vector2f(0, 0), 1.0f);
    EXPECT_EQ(r, kesto::core::Rectf(58, -7, 98, 13));
    object.scale = Vector2f(-1, 1);  // mirrored: the rectangle is put right again
    object.GetScreenRect(r, Vector2f(0, 0), 1.0f);
    EXPECT_EQ(r, kesto::core::Rectf(58, -7, 98, 13));
    EXPECT_TRUE(object.IsOnScreen(Vector2f(0, 0), 1.0f));
    EXPECT_FALSE(object.IsOnScreen(Vector2f(0, -13), 1.0f));  // bottom at 0
    EXPECT_FALSE(object.IsOnScreen(Vector2f(-98, 0), 1.0f));  // right at 0
    EXPECT_FALSE(object.IsOnScreen(Vector2f(902, 0), 1.0f));  // left at the width
    EXPECT_TRUE(object.IsOnScreen(Vector2f(901, 0), 1.0f));

    // Without a renderer the centre is left alone.
    TestObject loose(nullptr);
    Vector2f untouched(5, 6);
    loose.GetFootprintCentre(untouched);
    EXPECT_EQ(untouched, Vector2f(5, 6));
}

class CountingFactory : public game::IMapParticleFactory {
public:
    struct System : game::IMapParticleSystem {
        explicit System(int* plays) : m_plays(plays) {}
        void Play() override { ++*m_plays; }
        int* m_plays;
    };
    std::unique_ptr<game::IMapParticleSystem> Create(unsigned templateId) override {
        ids.push_back(templateId);
        return known ? std::make_unique<System>(&plays) : nullptr;
    }
    std::vector<unsigned> ids;
    bool known = true;
    int plays = 0;
};

TEST_F(VisualMapObjectTest, EmitterMarkersStartParticleSystems) {
    CountingFactory factory;
    game::Session session{.mapParticleFactory = factory};
    game::CIsoRenderer renderer{40, 40, 52, 26, &session};
    TestObject object(&renderer);
    object.CollectParticleEmitters();  // no sprite: nothing
    EXPECT_TRUE(factory.ids.empty());
    object.ShowSprite(m_sprite.get());
    object.CollectParticleEmitters();
    object.CollectParticleEmitters();  // the list is rebuilt, not grown
    EXPECT_EQ(factory.ids, (std::vector<unsigned>{7, 7}));
    EXPECT_EQ(factory.plays, 2);
    ASSERT_EQ(object.GetParticleEmitters().size(), 1u);
    EXPECT_EQ(object.GetParticleEmitters()[0].x, 5.0f);
    EXPECT_EQ(object.GetParticleEmitters()[0].y, 6.0f);
    factory.known = false;
    object.CollectParticleEmitters();
    EXPECT_TRUE(object.GetParticleEmitters().empty());
}

TEST_F(VisualMapObjectTest, PlacementGridLiesUnderEverythingAtItsTile) {
    // No such sprite file: the grid still places and sorts, and draws nothing.
    game::CPlacementGrid grid(&m_renderer, "iso_map/no_such_grid.bsprite");
    EXPECT_EQ(grid.drawPriority, 0);
    EXPECT_EQ(grid.GetColumnAndRow(), std::make_pair(0, 0));
    m_renderer.AddObject(&grid);
    m_renderer.Draw();
    EXPECT_TRUE(m_renderer.IsSorted());
    grid.SetColumnAndRow(4, 1);
    EXPECT_FALSE(m_renderer.IsSorted());
    EXPECT_EQ(grid.GetColumnAndRow(), std::make_pair(4, 1));
    EXPECT_EQ(grid.GetPosition(), Vector2f(78, 65));
    EXPECT_FALSE(grid.IsOnScreen(Vector2f(0, 0), 1.0f));
    m_renderer.Draw();
    EXPECT_TRUE(m_backend.sprites.empty());
    m_renderer.RemoveObject(&grid);
}

}  // namespace

namespace {

// A walker one can tap, showing a picture given in the test.
class PictureWorker : public game::CWorker {
public:
    explicit PictureWorker(game::CIsoRenderer* renderer) : CWorker(renderer) {}
    bool CanBeClicked() const override { return true; }
    void Show(kesto::Pellis::ASprite* sprite) {
        SetSprite(std::make_unique<game::SpritePlayer>(sprite, 0.0f, 0.0f));
    }
};

// A 6 x 8 figure standing on its anchor, as a small walker is drawn.
const char* const kSmallFigure = R"({
  "modules": [{"x": 0, "y": 0, "width": 6, "height": 8}],
  "frameModules": [{"module": 0, "x": -3, "y": -8}],
  "frames": [{"count": 1, "first": 0, "rects": 0}]
})";

class LayoutScale : public game::IExplorationHost {
public:
    explicit LayoutScale(float scale) : m_scale(scale) {}
    float GetUIScale() const override { return m_scale; }

private:
    float m_scale;
};

// However small its picture, a walker is picked within the 44-point square
// about its anchor; a large picture keeps its whole figure; an object whose
// figure is under the finger is picked before a walker's square.
TEST(WorkerHitArea, AtLeastTheTouchSquareAboutTheAnchorWhateverThePicture) {
    auto small = maptest::MakeSprite(kSmallFigure);
    auto large = maptest::MakeSprite(kVisualMapObjectHouse);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    for (const float layoutScale : {1.0f, 2.0f}) {
        LayoutScale host(layoutScale);
        game::Session session{.explorationHost = host};
        maptest::RecordingBackend backend;
        const float half = 22.0f * layoutScale;
        const Vector2f origin(0, 0);
        // One walker on the map at a time, both at (300, 200).
        for (const bool smallPicture : {true, false}) {
            game::CIsoRenderer renderer{40, 40, 52, 26, &session};
            renderer.SetScreenSize(960, 640);
            renderer.SetDrawBackend(&backend);
            PictureWorker walker(&renderer);
            walker.Show(smallPicture ? small.get() : large.get());
            walker.SetPosition(300, 200);
            renderer.AddObject(&walker);
            walker.Draw(0, 0, 1.0f, 2);
            const struct {
                float dx, dy;
                bool small, large;
            } taps[] = {
                {0, 0, true, true},                // the anchor itself
                {half - 1, half - 1, true, true},  // the square's corner, inside
                {-(half - 1), -(half - 1), true, true},
                {half + 2, 0, false, false},  // right of the square and of both figures
                {0, half + 2, false, false},  // below the feet
                {-20, -20, true, true},       // the square, or the large figure's first rectangle
            };
            for (const auto& t : taps) {
                const bool expected = smallPicture ? t.small : t.large;
                EXPECT_EQ(renderer.PickObject(Vector2f(300 + t.dx, 200 + t.dy)) == &walker, expected)
                    << layoutScale << (smallPicture ? " small " : " large ") << t.dx << "," << t.dy;
            }
            // The figure's own test is its picture's: the square is the picking's.
            EXPECT_EQ(walker.HitTest(Vector2f(300 + half - 1, 200), origin, 1.0f),
                      !smallPicture && half - 1 <= 20);
            // At zoom 2 the square keeps its size on the screen.
            EXPECT_TRUE(walker.HitTestTouchSquare(Vector2f(2 * 300 + half - 1, 2 * 200), origin, 2.0f));
            EXPECT_FALSE(walker.HitTestTouchSquare(Vector2f(2 * 300 + half + 2, 2 * 200), origin, 2.0f));
            // A clickable object whose figure is under the finger inside the
            // walker's square is picked: the square never hides a figure.
            TestObject house(&renderer);
            house.clickable = true;
            house.ShowSprite(large.get());
            house.SetPosition(300 + 10, 200);
            renderer.AddObject(&house);
            house.Draw(0, 0, 1.0f, 2);
            EXPECT_EQ(renderer.PickObject(Vector2f(300 + 12, 200 - 5)), &house) << layoutScale;
            renderer.RemoveObject(&house);
            renderer.RemoveObject(&walker);
        }
    }
}

}  // namespace
