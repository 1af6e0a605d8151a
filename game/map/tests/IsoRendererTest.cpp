/*
 * Puts objects into a CIsoRenderer, draws, moves, removes and picks them, and compares what comes
 * out with hand-worked values or with a plain recomputation. The fixture owns the renderer, a
 * backend that records each sprite, shade and highlight, and the objects, which the renderer knows
 * by raw pointer. An object has to be given its sprite and position and then be added before a
 * draw can show it. Besides the output, the tests read the renderer's counters of sorts, objects
 * asked in the cull and pass list builds, which show whether a draw redid work or kept earlier
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "game/core/graphics/BatchQuad.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/tests/MapTestSupport.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::CIsoRenderer;
using game::CVisualMapObject;
using kesto::core::Vector2f;
using kesto::core::Vector2i;
using maptest::TestObject;

// One 20 x 20 frame around its position, hit everywhere.
const char* const kBlock = R"({
  "modules": [{"x": 0, "y": 0, "width": 20, "height": 20}],
  "frameModules": [{"module": 0, "x": -10, "y": -10}],
  "frames": [{"count": 1}]
})";

// Milliseconds handed out by Now. Time stands still between assignments, so the shade pulse can be
// checked at exact moments.
std::int64_t g_now = 0;
std::int64_t Now() {
    return g_now;
}

class IsoRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sprite = maptest::MakeSprite(kBlock);
        ASSERT_NE(m_sprite, nullptr);
        m_renderer.SetScreenSize(960, 640);
        m_renderer.SetDrawBackend(&m_backend);
    }

    // A new object at iso (x, y), registered.
    TestObject& Add(float x, float y, int priority = 2, int layerKind = 0, int columns = 1, int rows = 1) {
        // Each object lives in its own allocation, so the returned reference and the renderer's
        // pointer stay valid when the vector grows.
        m_objects.push_back(std::make_unique<TestObject>(&m_renderer, columns, rows));
        TestObject& object = *m_objects.back();
        object.ShowSprite(m_sprite.get());
        object.SetPosition(x, y);
        // These are plain fields. Set before AddObject they need no notice, while a later change
        // has to be followed by RequestResort before the order can be relied on.
        object.drawPriority = priority;
        object.layerKind = layerKind;
        m_renderer.AddObject(&object);
        return object;
    }
    // Returns a copy, so a result taken before a draw or a removal doesn't change with the
    // renderer's list.
    std::vector<const CVisualMapObject*> Order() const {
        return std::vector<const CVisualMapObject*>(m_renderer.GetObjects().begin(),
                                                    m_renderer.GetObjects().end());
    }

    // Tiles are 52 wide and 26 high, so one column moves a point by (26, 13) and one row by (-26,
    // 13). The members are destroyed from the bottom up: the objects go first, while their sprite
    // and renderer still exist.
    CIsoRenderer m_renderer{40, 40, 52, 26};
    maptest::RecordingBackend m_backend;
    std::unique_ptr<maptest::TableSprite> m_sprite;
    std::vector<std::unique_ptr<TestObject>> m_objects;
};

// The order is decided by priority, then centre y, then centre x, then order of adding, with layer
// kind 1 after kind 0. The objects are added in a scrambled order so that adding order alone can't
// give the expected list.
TEST_F(IsoRendererTest, DepthOrder) {
    // Footprint centres of 1 x 1 objects are (x, y + 13).
    TestObject& top = Add(0, 0, 2, 1);  // layer kind 1 after every kind 0
    TestObject& tieA = Add(10, 100);    // same centre as tieB, added first
    TestObject& tieB = Add(10, 100);
    TestObject& row103 = Add(20, 90);            // y 103
    TestObject& highX = Add(500, 88);            // y 101, x 500
    TestObject& lowX = Add(-500, 88);            // y 101, x -500
    TestObject& upperY = Add(900, 87);           // y 100: before y 101 whatever its x
    TestObject& grid = Add(0, 900, 0);           // priority 0 under everything
    // The middle of 3 x 1 tiles is 1.5 columns and 0.5 rows in: x (1.5 - 0.5) * 26 = 26 and y -30
    // + (1.5 + 0.5) * 13 = -4. That is the smallest centre y here, so only the priority 0 object
    // comes before it.
    TestObject& wide = Add(0, -30, 2, 0, 3, 1);  // 3 x 1: centre (26, -4)
    m_renderer.Draw();
    const std::vector<const CVisualMapObject*> expected{&grid,   &wide, &upperY, &lowX, &highX,
                                                        &row103, &tieA, &tieB,   &top};
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(m_renderer.GetSortCount(), 1);

    // A draw without change does not sort; moving one does, once.
    m_renderer.Draw();
    EXPECT_EQ(m_renderer.GetSortCount(), 1);
    // The centre moves to y 213, past tieA and tieB at 113. The move only marks the list as
    // unsorted; the sort waits for the next draw, so the two draws below add one to the count.
    upperY.SetPosition(900, 200);
    EXPECT_FALSE(m_renderer.IsSorted());
    m_renderer.Draw();
    m_renderer.Draw();
    EXPECT_EQ(m_renderer.GetSortCount(), 2);
    EXPECT_EQ(Order().back(), &top);
    // The moved object is now last of kind 0 but still before the kind 1 object, whose centre y is
    // only 13.
    EXPECT_EQ(Order()[Order().size() - 2], &upperY);

    // Removing keeps the others' order and tells the listener first.
    std::vector<CVisualMapObject*> forgotten;
    m_renderer.SetRemoveListener([&forgotten](CVisualMapObject* o) { forgotten.push_back(o); });
    m_renderer.RemoveObject(&highX);
    EXPECT_EQ(forgotten, std::vector<CVisualMapObject*>{&highX});
    const std::vector<const CVisualMapObject*> left{&grid, &wide, &lowX,   &row103,
                                                    &tieA, &tieB, &upperY, &top};
    EXPECT_EQ(Order(), left);
}

// Checks the renderer's re-placing of moved objects against a whole sort with the same comparison.
// std::sort is not stable, so the two can be relied on to agree only if CompareDrawOrder itself
// settles ties between different objects.
TEST_F(IsoRendererTest, ObjectsThatMovedAreReplacedInTheOrderAWholeSortGives) {
    // A fixed seed repeats the same raw numbers on each run, so a failing round can be reproduced.
    std::mt19937 random(153);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few distinct places, so that ties on every key are common.
    const auto place = [&pick] { return static_cast<float>(10 * pick(8)); };
    for (int i = 0; i < 60; ++i) Add(place(), place(), pick(3), pick(4) == 0 ? 1 : 0);
    for (int round = 0; round < 40; ++round) {
        // Zero to three changes per round. With none, and no add or remove, the draw must leave
        // the order as it was.
        for (int moves = pick(4); moves > 0; --moves) {
            // Objects taken out of the renderer stay in m_objects and can be picked here too.
            // Changing one of them must not disturb the order of those still listed.
            TestObject& object =
                *m_objects[static_cast<std::size_t>(pick(static_cast<int>(m_objects.size())))];
            if (pick(3) == 0) {
                object.drawPriority = pick(3);
                // drawPriority was written directly, so the renderer learns of the change only
                // through this request; SetPosition below needs no such call.
                object.RequestResort(true);
            } else {
                object.SetPosition(place(), place());
            }
        }
        if (pick(5) == 0)
            m_renderer.RemoveObject(m_renderer.GetObjects()[static_cast<std::size_t>(pick(30))]);
        if (pick(5) == 0) Add(place(), place(), pick(3));
        m_renderer.Draw();
        // The copy starts from the renderer's own list, so the comparison is about order alone,
        // not about which objects are listed.
        std::vector<const CVisualMapObject*> whole = Order();
        std::sort(whole.begin(), whole.end(), CVisualMapObject::CompareDrawOrder);
        ASSERT_EQ(Order(), whole) << "round " << round;
    }
}

// There are seven passes. A kind 0 object is drawn in pass 2 only, a kind 1 object in all of them,
// which makes 2 + 3 + 4 = 9 sprites here.
TEST_F(IsoRendererTest, DrawCullsThenDrawsEveryPassInListOrder) {
    game::CMapCamera camera(960, 640);
    camera.AddDrawable(&m_renderer);
    TestObject& later = Add(0, 50);
    TestObject& passes = Add(0, 0, 2, 1);  // drawn in every pass
    TestObject& first = Add(0, 10);
    // At zoom 1 this lands at screen x 480 + 2000 = 2480, far beyond the width of 960, so it must
    // be missing from every pass.
    Add(2000, 0);  // off screen
    m_renderer.Draw();
    // Pass 0..1: the kind-1 object; pass 2: all three; passes 3..6: kind 1 again.
    std::vector<const game::SpritePlayer*> drawn;
    for (const maptest::DrawnSprite& s : m_backend.sprites) drawn.push_back(s.sprite);
    std::vector<const game::SpritePlayer*> expected{passes.Sprite(), passes.Sprite(), first.Sprite(),
                                                    later.Sprite(),  passes.Sprite(), passes.Sprite(),
                                                    passes.Sprite(), passes.Sprite(), passes.Sprite()};
    EXPECT_EQ(drawn, expected);
    // Camera at the origin: the screen centre is the iso origin.
    EXPECT_FLOAT_EQ(m_backend.sprites[2].x, 480.0f);
    // Entry 2 is the first sprite of pass 2, the object at iso (0, 10): x 480 + 0 and y 320 + 10.
    EXPECT_FLOAT_EQ(m_backend.sprites[2].y, 330.0f);
    EXPECT_TRUE(m_backend.shades.empty());
    EXPECT_TRUE(m_backend.highlights.empty());

    // The highlight lands on whole pixels: 480 + 10.2 = 490.2 gives 490 and 320 - 4.7 = 315.3
    // gives 315.
    m_renderer.SetHighlightPosition(Vector2f(10.2f, -4.7f));
    m_renderer.SetHighlight(true);
    m_renderer.ShowShade(1, 2, 2, 2, 1);
    m_renderer.Draw();
    // One shade and one highlight for the whole draw, not one for each of the seven passes.
    ASSERT_EQ(m_backend.shades.size(), 1u);
    EXPECT_EQ(m_backend.shades[0], m_renderer.GetCurrentShade());
    ASSERT_EQ(m_backend.highlights.size(), 1u);
    EXPECT_FLOAT_EQ(m_backend.highlights[0].first, 490.0f);
    EXPECT_FLOAT_EQ(m_backend.highlights[0].second, 315.0f);
}

// With no objects there is nothing to sort or cull, but the draw must not end before it reaches
// the shade and the highlight.
TEST_F(IsoRendererTest, EmptyListStillDrawsShadeAndHighlight) {
    m_renderer.SetHighlight(true);
    m_renderer.ShowShade(0, 0, 1, 1, 0);
    m_renderer.Draw();
    EXPECT_EQ(m_renderer.GetSortCount(), 0);
    EXPECT_EQ(m_backend.shades.size(), 1u);
    EXPECT_EQ(m_backend.highlights.size(), 1u);
    m_renderer.HideShade();
    m_renderer.Draw();
    // The backend adds up over draws, so a count that stays at 1 means the hidden shade was not
    // drawn again.
    EXPECT_EQ(m_backend.shades.size(), 1u);
}

TEST_F(IsoRendererTest, ProjectionAtNegativeCoordinates) {
    // x is (column - row) * 26 and y is (column + row) * 13, so (3, -2) gives (5 * 26, 1 * 13) =
    // (130, 13).
    EXPECT_EQ(m_renderer.TileToIso(3, -2), Vector2f(130, 13));
    EXPECT_EQ(m_renderer.TileToIso(0.5f, 0.0f), Vector2f(13, 6.5f));
    const struct {
        float x, y;
        int column, row;
        Vector2i tile;
    } cases[] = {
        {-26, 0, 0, 0, {0, 0}},                                   // trunc(-0.5) = 0
        {-52, 0, -1, 1, {-1, 1}},    {-78, -13, -2, 1, {-1, 1}},  // -1.5 - 0.5; the tile divides first
        {0, -26, -1, -1, {-1, -1}},  {130, 13, 3, -2, {2, -2}},   // 2.5 + 0.5 = 3; 130 / 52 = 2, 13 / 26 = 0
        {-130, -39, -4, 1, {-3, 1}},
    };
    // Column is y / 26 + x / 52 and row is y / 26 - x / 52, cut toward zero after the sum.
    // PixelToTile cuts each quotient first and then combines them, so the two can differ by one.
    // For (-130, -39) the column is -1.5 - 2.5 = -4, while the tile's is -1 - 2 = -3.
    for (const auto& c : cases) {
        const Vector2f iso(c.x, c.y);
        EXPECT_EQ(m_renderer.PixelToColumn(iso), c.column) << c.x << "," << c.y;
        EXPECT_EQ(m_renderer.PixelToRow(iso), c.row) << c.x << "," << c.y;
        EXPECT_EQ(m_renderer.PixelToTile(iso), c.tile) << c.x << "," << c.y;
    }
}

// A later hit takes over if its priority is higher or if it is closer; either is enough. The
// result therefore depends on the order of visiting: priority 5 at x 3 loses to a later priority 2
// at x 0, yet would win if it came second.
TEST_F(IsoRendererTest, PickReplacesByPriorityOrDistance) {
    // Origin (0, 0), zoom 1: screen points are iso points.
    const struct {
        int firstPriority, secondPriority;
        // An object at x 3 covers x -7 to 13, so both objects are hit in each case and the choice
        // between them is what is tested.
        float firstX, secondX;  // the pick is at x 0
        int expected;           // 0 first, 1 second
    } cases[] = {
        {5, 2, 0, 3, 0},  // later, farther, lower: kept
        {5, 2, 3, 0, 1},  // later and closer replaces the higher priority
        {2, 5, 0, 3, 1},  // later with a higher priority replaces the closer
        {2, 2, 0, 0, 0},  // equal: the first stays
        {0, 0, 3, 0, 1},
    };
    for (const auto& c : cases) {
        m_objects.clear();
        CIsoRenderer renderer(40, 40, 52, 26);
        renderer.SetScreenSize(960, 640);
        renderer.SetDrawBackend(&m_backend);
        for (float x : {c.firstX, c.secondX}) {
            m_objects.push_back(std::make_unique<TestObject>(&renderer));
            m_objects.back()->ShowSprite(m_sprite.get());
            m_objects.back()->SetPosition(x, 0);
            m_objects.back()->Draw(0, 0, 1.0f, 2);  // builds the hit area
            renderer.AddObject(m_objects.back().get());
        }
        // The priorities change without a resort request and this renderer never draws, so
        // PickObject meets the objects in the order they were added.
        m_objects[0]->drawPriority = c.firstPriority;
        m_objects[1]->drawPriority = c.secondPriority;
        EXPECT_EQ(renderer.PickObject(Vector2f(0, 0)), m_objects[c.expected].get())
            << c.firstPriority << "/" << c.secondPriority << " at " << c.firstX << "/" << c.secondX;
    }
    // Nothing clickable or nothing hit: null.
    m_objects.clear();
    // This empty local renderer serves only the first check; the calls after it use the fixture's
    // renderer, where Add registers the object.
    CIsoRenderer renderer(40, 40, 52, 26);
    EXPECT_EQ(renderer.PickObject(Vector2f(0, 0)), nullptr);
    TestObject& missed = Add(100, 100);
    // Builds the hit area, which covers 90 to 110 on both axes. The point (0, 0) lies outside it
    // and (100, 100) in its middle, so the null for the unclickable object below comes from the
    // flag alone.
    missed.Draw(0, 0, 1.0f, 2);
    EXPECT_EQ(m_renderer.PickObject(Vector2f(0, 0)), nullptr);
    missed.clickable = false;
    EXPECT_EQ(m_renderer.PickObject(Vector2f(100, 100)), nullptr);
    missed.clickable = true;
    EXPECT_EQ(m_renderer.PickObject(Vector2f(100, 100)), &missed);
}

// The shade's corners are relative to its own first tile and the offset carries the position, so
// moving a shade needs no new geometry.
TEST_F(IsoRendererTest, ShadeGeometryColoursAndPulse) {
    m_renderer.ShowShade(2, 1, 3, 2, 0);
    const game::BatchQuad* invalid = m_renderer.GetCurrentShade();
    ASSERT_NE(invalid, nullptr);
    EXPECT_TRUE(m_renderer.IsShadeVisible());
    EXPECT_EQ(invalid->colors[0], CIsoRenderer::kInvalidShadeColor);
    // Three columns along: (3 * 26, 3 * 13) = (78, 39). With two rows more it is ((3 - 2) * 26, (3
    // + 2) * 13) = (26, 65), and two rows alone give (-52, 26).
    EXPECT_EQ(invalid->corners[1], kesto::core::Vector4f(78, 39, 0, 1));
    EXPECT_EQ(invalid->corners[2], kesto::core::Vector4f(26, 65, 0, 1));
    EXPECT_EQ(invalid->corners[3], kesto::core::Vector4f(-52, 26, 0, 1));
    EXPECT_EQ(invalid->texCoords[0], Vector2f(-52, 26));
    // The place of tile (2, 1): (1 * 26, 3 * 13) = (26, 39).
    EXPECT_EQ(invalid->offset, Vector2f(26, 39));
    EXPECT_EQ(m_renderer.GetShadeBuildCount(), 1);

    m_renderer.ShowShade(4, 4, 3, 2, 1);  // same size: no rebuild
    EXPECT_EQ(m_renderer.GetShadeBuildCount(), 1);
    // The last argument chooses between two separate quads. The invalid one lives on while the
    // valid one is current, which is why its pointer can still be read in the pulse loop.
    EXPECT_NE(m_renderer.GetCurrentShade(), invalid);
    EXPECT_EQ(m_renderer.GetCurrentShade()->colors[2], CIsoRenderer::kValidShadeColor);
    // Size 1 x 1 differs from 3 x 2, so this time the geometry is built again.
    m_renderer.ShowShade(4, 4, 1, 1, 1);
    EXPECT_EQ(m_renderer.GetShadeBuildCount(), 2);

    // The alpha swings between 80 and 160 once per second.
    kesto::SystemImpl::SetTimeSource(&Now);
    const struct {
        std::int64_t ms;
        std::uint32_t alpha;
    } pulses[] = {{1000, 0x78}, {1250, 0xA0}, {1500, 0x78}, {1750, 0x50}};
    for (const auto& p : pulses) {
        g_now = p.ms;
        // The alpha follows the clock, not the 17 passed in: 120 + 40 * sin of one full turn per
        // second. That gives 120 at 1000 ms, 160 at 1250, 120 at 1500 and 80 at 1750.
        m_renderer.Update(17);
        // Alpha is the top byte of the colour.
        EXPECT_EQ(m_renderer.GetCurrentShade()->colors[0] >> 24, p.alpha) << p.ms;
        // The pulse may change only the alpha; the lower three bytes keep their colour, here in
        // the quad that is not current.
        EXPECT_EQ(invalid->colors[3] & 0xFFFFFFu, CIsoRenderer::kInvalidShadeColor & 0xFFFFFFu);
    }
    // The time source is set through a static call, so leaving Now in place would freeze the clock
    // for tests that run later in the same process.
    kesto::SystemImpl::SetTimeSource(nullptr);
}

// Frame 0: 20 x 20 around the anchor; frame 1: 400 wide from 10 left of it;
// frame 2: 30 wide right of it. Animation 0 shows frames 0 then 1.
const char* const kThreeFrames = R"({
  "modules": [{"x": 0, "y": 0, "width": 20, "height": 20}, {"x": 0, "y": 0, "width": 400, "height": 20},
              {"x": 0, "y": 0, "width": 30, "height": 20}],
  "frameModules": [{"module": 0, "x": -10, "y": -10}, {"module": 1, "x": -10, "y": -10},
                   {"module": 2, "x": 0, "y": -10}],
  "frames": [{"count": 1, "first": 0}, {"count": 1, "first": 1}, {"count": 1, "first": 2}],
  "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}],
  "animations": [{"count": 2, "first": 0}]
})";

// One frame, 400 wide from 10 left of the anchor.
const char* const kWideFrame = R"({
  "modules": [{"x": 0, "y": 0, "width": 400, "height": 20}],
  "frameModules": [{"module": 0, "x": -10, "y": -10}],
  "frames": [{"count": 1}]
})";

// What a cull of the whole list from scratch draws, pass by pass.
std::vector<const game::SpritePlayer*> DrawnFromScratch(const CIsoRenderer& renderer) {
    // Asks each object anew for each pass and keeps no state, so it can't share a mistake with the
    // renderer's kept lists. It still relies on the list order, so it must be called after a draw
    // has sorted it.
    std::vector<const game::SpritePlayer*> drawn;
    for (int layer = 0; layer < CVisualMapObject::kDrawLayerCount; ++layer) {
        for (const CVisualMapObject* object : renderer.GetObjects()) {
            if (!object->IsOnScreen(renderer.GetOrigin(), renderer.GetZoom())) continue;
            if ((object->GetDrawLayers() & (1u << layer)) == 0) continue;
            // Kind 0 objects belong to pass 2 alone, kind 1 objects to each pass their layer mask
            // names. The cast relies on the renderer holding nothing but TestObjects in these
            // tests.
            if (object->layerKind == 1 || layer == 2)
                drawn.push_back(static_cast<const TestObject*>(object)->Sprite());
        }
    }
    return drawn;
}

// Each case makes one change between two draws. The next draw must show it, ask only the objects
// concerned, and rebuild the pass lists exactly once.
TEST_F(IsoRendererTest, KeptPassListsFollowEveryChangeOfWhatIsOnScreen) {
    const std::unique_ptr<maptest::TableSprite> shapes = maptest::MakeSprite(kThreeFrames);
    const std::unique_ptr<maptest::TableSprite> wide = maptest::MakeSprite(kWideFrame);
    ASSERT_NE(shapes, nullptr);
    ASSERT_NE(wide, nullptr);
    // The camera at (0, 0), zoom 1: iso x is screen x - 480, so x -500 is
    // just off the left edge and 0 the screen's middle.
    struct Case {
        const char* what;
        float x;
        int frame;
        std::function<void(TestObject&, game::CMapCamera&)> change;
        int asked;  // objects asked on the draw after the change; -1: all
    };
    // The subject at x -500 sits at screen x -20 and covers -30 to -10. Shown four times as large
    // it covers -60 to 20, and with frame 1 it covers -30 to 370, so both come into view. Frame 2
    // at x -495 covers -15 to 15 and, once flipped, -45 to -15. At zoom 0.5 iso x 700 moves from
    // screen 1180 to 480 + 350 = 830.
    const Case cases[] = {
        {"moved onto the screen", -500, 0, [](TestObject& o, game::CMapCamera&) { o.SetPosition(0, 50); }, 1},
        {"moved off the screen", 0, 0, [](TestObject& o, game::CMapCamera&) { o.SetPosition(-500, 50); }, 1},
        {"moved below its neighbour", 0, 0, [](TestObject& o, game::CMapCamera&) { o.SetPosition(0, 80); },
         1},
        {"anchor moved off", 0, 0, [](TestObject& o, game::CMapCamera&) { o.anchor.x = -600; }, 1},
        {"scaled onto the screen", -500, 0,
         [](TestObject& o, game::CMapCamera&) { o.scale = Vector2f(4, 4); }, 1},
        {"a wider frame shown", -500, 0, [](TestObject& o, game::CMapCamera&) { o.Sprite()->SetFrame(1); },
         1},
        {"the animation stepped to a wider frame", -500, 0,
         [](TestObject& o, game::CMapCamera&) {
             // From here on the player changes its frame by itself with no call on the object, and
             // the renderer still has to notice.
             o.Sprite()->SetAnim(0, true);
             o.Sprite()->Update(40);
             o.Sprite()->Update(0);
         },
         1},
        {"flipped off the screen", -495, 2,
         [](TestObject& o, game::CMapCamera&) { o.Sprite()->flags = kesto::Pellis::FLIP_X; }, 1},
        {"its sprite replaced", -500, 0,
         [&wide](TestObject& o, game::CMapCamera&) { o.ShowSprite(wide.get()); }, 1},
        {"its sprite gone", 0, 0, [](TestObject& o, game::CMapCamera&) { o.ShowSprite(nullptr); }, 1},
        {"its player given another sprite", -500, 0,
         [&wide](TestObject& o, game::CMapCamera&) { o.Sprite()->SetSprite(wide.get()); }, 1},
        {"added", 0, 0, [this](TestObject&, game::CMapCamera&) { Add(0, 70); }, 1},
        {"removed", 0, 0, [this](TestObject& o, game::CMapCamera&) { m_renderer.RemoveObject(&o); }, 0},
        {"the camera moved", 0, 0,
         [](TestObject&, game::CMapCamera& camera) { camera.SetPosition(Vector2f(600, 0)); }, -1},
        {"zoomed out", 700, 0, [](TestObject&, game::CMapCamera& camera) { camera.SetZoom(0.5f); }, -1},
        {"the screen narrowed", 0, 0,
         [this](TestObject&, game::CMapCamera&) { m_renderer.SetScreenSize(400, 640); }, -1},
    };
    for (const Case& c : cases) {
        // The renderer holds raw pointers, so the last case's objects leave it before they are
        // destroyed.
        for (const std::unique_ptr<TestObject>& object : m_objects) m_renderer.RemoveObject(object.get());
        m_objects.clear();
        // Puts back the width that a case may have narrowed; the new camera likewise starts from
        // the default position and zoom.
        m_renderer.SetScreenSize(960, 640);
        game::CMapCamera camera(960, 640);
        camera.AddDrawable(&m_renderer);
        Add(-100, 60);
        TestObject& subject = Add(c.x, 50);
        subject.ShowSprite(shapes.get());
        subject.Sprite()->SetFrame(c.frame);
        Add(100, 40, 2, 1);  // drawn in every pass
        const auto draw = [this] {
            // Cleared first, so the returned list is that of a single draw.
            m_backend.sprites.clear();
            m_renderer.Draw();
            std::vector<const game::SpritePlayer*> drawn;
            for (const maptest::DrawnSprite& s : m_backend.sprites) drawn.push_back(s.sprite);
            return drawn;
        };
        // This draw takes in the newly added objects. Only the one after it is a still frame, for
        // which nobody is asked.
        draw();
        const std::vector<const game::SpritePlayer*> before = draw();
        EXPECT_EQ(m_renderer.GetLastCullCount(), 0) << c.what << ": a still frame asks nobody";
        // The counter runs on across the cases, so the checks compare with its value just before
        // the change.
        const int builds = m_renderer.GetPassListBuilds();
        c.change(subject, camera);
        const std::vector<const game::SpritePlayer*> after = draw();
        EXPECT_NE(after, before) << c.what << ": the change shows";
        EXPECT_EQ(after, DrawnFromScratch(m_renderer)) << c.what;
        // Counted after the change, so an object the case added or removed is already reflected.
        const int all = static_cast<int>(m_renderer.GetObjects().size());
        EXPECT_EQ(m_renderer.GetLastCullCount(), c.asked < 0 ? all : c.asked) << c.what;
        EXPECT_EQ(m_renderer.GetPassListBuilds(), builds + 1) << c.what;
        EXPECT_EQ(draw(), after) << c.what << ": and stays";
        EXPECT_EQ(m_renderer.GetPassListBuilds(), builds + 1) << c.what << ": without a rebuild";
    }
    // Before the sprites they use.
    for (const std::unique_ptr<TestObject>& object : m_objects) m_renderer.RemoveObject(object.get());
    // shapes and wide are locals that end with this test body, while m_objects belongs to the
    // fixture and would outlive them.
    m_objects.clear();
}

// A move can alter the sort and still leave the same objects in the same sequence. Then one object
// is asked again, but the pass lists must not be rebuilt.
TEST_F(IsoRendererTest, AnObjectThatMovesOnScreenWithoutChangingWhatIsDrawnKeepsTheLists) {
    game::CMapCamera camera(960, 640);
    camera.AddDrawable(&m_renderer);
    Add(0, 0);
    TestObject& walker = Add(100, 100);
    m_renderer.Draw();
    const int builds = m_renderer.GetPassListBuilds();
    const int sorts = m_renderer.GetSortCount();
    walker.SetPosition(110, 100);  // still after the other, still on screen
    m_renderer.Draw();
    EXPECT_EQ(m_renderer.GetSortCount(), sorts + 1);
    EXPECT_EQ(m_renderer.GetLastCullCount(), 1);
    EXPECT_EQ(m_renderer.GetPassListBuilds(), builds);
    // The backend was not cleared, so two draws of two objects make four entries. The last is the
    // walker at 480 + 110 = 590: the kept list still draws it at its new position.
    ASSERT_EQ(m_backend.sprites.size(), 4u);
    EXPECT_EQ(m_backend.sprites[3].sprite, walker.Sprite());
    EXPECT_FLOAT_EQ(m_backend.sprites[3].x, 590.0f);
}

}  // namespace
