/*
 * Draws demo layouts through the real graphics stack on a test driver and checks what comes out:
 * pixels read back, vertices waiting in the sprite batch, or the scale given to a sprite player.
 * The fixture starts the graphics, resets the static layout state, adds the techniques folder and
 * then creates the layout and sprite managers. The tests write sprites and textures as test files,
 * load them, and build layouts from JSON through the records helper of LayoutTest. Layouts
 * rendered by a window or a painter are handed to GUIMgr first, while the fitting test works on a
 * layout of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/contracts/Session.h"
#include "game/contracts/TutorialTarget.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/tests/LayoutTestSupport.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Painter.h"

namespace {

using gametest::Pixel;
using kesto::String;
using kesto::stream::StreamManager;

class LayoutFrameTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        game::LayoutScreen::ResetForTests();
        game::GUILayout::ResetForTests();
        ASSERT_TRUE(StreamManager::GetInstance().AddFolder(StreamManager::GetMainGroup(),
                                                           kesto_test::DataPath("techniques"), "xml"));
        game::GUIMgr::CreateInstance();
        game::SpriteMgr::CreateInstance();
    }
    void TearDown() override {
        // The layout manager goes before the base fixture takes the graphics down, the reverse of
        // the order in SetUp.
        game::GUIMgr::DestroyInstance();
        GraphicsTest::TearDown();
    }
};

TEST_F(LayoutFrameTest, ADemoLayoutDrawsItsColourBoxesAndSpritesInAHeadlessFrame) {
    PutSprite("icon.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
      "frameModules": [{"module": 0}], "frames": [{"count": 1}]})");
    PutSolidTexture("icon.tga", 8, Pixel{0, 0, 255, 255});
    // Slot 3 is what the two sprite elements below name as their "slot", so both numbers must
    // change together.
    ASSERT_TRUE(game::SpriteMgr::GetInstance()->LoadSprite(3, String("icon.bsprite"), String("")));

    auto owned = std::make_unique<game::GUILayout>();
    // The reference stays good after the move below, because moving a unique_ptr hands over the
    // pointer and leaves the object where it is.
    game::GUILayout& layout = *owned;
    game::GUIMgr::GetInstance()->AddLayout(std::move(owned));
    // Colours are written alpha first, so #FFFF0000 is opaque red. The zone covers the same
    // rectangle as the red box, so the red pixel expected below also shows that a zone paints
    // nothing over it.
    layout.SetRecords(guitest::LayoutTest::Records(R"({"elements": [
        {"type": "colour", "x": 2, "y": 2, "width": 20, "height": 12, "colour": "#FFFF0000"},
        {"type": "colour", "x": 2, "y": 40, "width": 20, "height": 12, "colour": "#FF00FF00", "visible": false},
        {"type": "sprite", "x": 40, "y": 4, "slot": 3},
        {"type": "sprite", "x": 40, "y": 40, "slot": 3, "visible": false},
        {"type": "zone", "x": 2, "y": 2, "width": 20, "height": 12}]})"));

    kesto::video::Painter painter;
    game::GUIMgr::GetInstance()->SetPainter(&painter);
    ASSERT_TRUE(m_driver->BeginFrame());
    layout.Render();
    // Painter and sprite batch are both flushed before EndFrame, so that what layout.Render()
    // queued in them belongs to this frame when the pixels are read.
    painter.Flush();
    kesto::Pellis::SpriteBatch::Instance().Flush();
    ASSERT_TRUE(m_driver->EndFrame());
    // The painter is a local of this test while the manager lives until TearDown, so the manager
    // must let go of it here.
    game::GUIMgr::GetInstance()->SetPainter(nullptr);

    const Pixel red = {255, 0, 0, 255};
    const Pixel blue = {0, 0, 255, 255};
    // A pixel nothing was drawn on has alpha 0 too, unlike an opaque black one.
    const Pixel black = {0, 0, 0, 0};
    // The red box spans x 2 to 22 and y 2 to 14: (10, 8) lies inside it and (23, 8) just past its
    // right edge.
    EXPECT_EQ(At(10, 8), red);
    EXPECT_EQ(At(23, 8), black);
    EXPECT_EQ(At(10, 46), black);  // hidden colour box
    // The 8-pixel sprite at (40, 4) spans x 40 to 48, so x 43 is blue and x 49 is untouched.
    EXPECT_EQ(At(43, 7), blue);
    EXPECT_EQ(At(49, 7), black);
    EXPECT_EQ(At(43, 43), black);  // hidden sprite
}

// The tutorial highlight of a window is the timed animation at the game's
// animation time, whatever the wall clock says.
TEST_F(LayoutFrameTest, ATutorialHighlightPaintsTheFrameOfTheGameAnimationTime) {
    // Animation 0: three frames of one unit each (a 99 ms cycle), 10 pixels apart.
    PutSprite("timed.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 4, "height": 4}],
      "frameModules": [{"module": 0}, {"module": 0, "x": 10}, {"module": 0, "x": 20}],
      "frames": [{"count": 1}, {"count": 1}, {"count": 1}],
      "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1}],
      "animations": [{"count": 3}]})");
    PutSolidTexture("timed.tga", 8, Pixel{255, 255, 255, 255});
    ASSERT_TRUE(game::SpriteMgr::GetInstance()->LoadSprite(game::kTimedAnimSpriteId, String("timed.bsprite"),
                                                           String("")));
    auto owned = std::make_unique<game::GUILayout>();
    owned->SetRecords(guitest::LayoutTest::Records(R"({"elements": [
        {"type": "box"}, {"type": "zone", "x": 90, "y": 40, "width": 20, "height": 20}]})"));
    // The index is known only once the manager has taken the layout; the tutorial target and the
    // window below both need it.
    const int layout = game::GUIMgr::GetInstance()->AddLayout(std::move(owned));

    // The tutorial points at the zone.
    struct Target : game::ITutorialTarget {
        bool HasQuestManager() const override { return true; }
        int GetTutorialLayout() const override { return layout; }
        // Elements count from 0, so the zone is element 1, after the box.
        int GetTutorialElement() const override { return 1; }
        int layout = 0;
    } target;
    // A local struct cannot use the variables of the function around it, so the index is copied
    // into its member of the same name.
    target.layout = layout;
    game::harness::HeadlessGame headless;
    game::Session session{.gameHost = headless, .tutorialTarget = target};
    headless.UseSession(session);
    game::CGui window(layout, false, false, false, 0);
    game::GUIStack::GetInstance()->AddGui(&window);
    ASSERT_TRUE(window.IsHighlightOn());

    struct Case {
        std::uint64_t animationMs;
        float x;  // of the frame painted
    };
    // The zone's middle is x 90 + 20 / 2 = 100, where frame 0 stands; frame 1 is drawn 10 further
    // right, at 110. The last two times, 505 and 565 ms, lie five whole cycles after 10 and 70 ms
    // and must give the same frames as the first cycle.
    for (const Case& c : {Case{0, 100}, Case{70, 110}, Case{99 * 5 + 10, 100}, Case{99 * 5 + 70, 110}}) {
        headless.animationMillis = c.animationMs;
        window.Render();
        const kesto::Pellis::SpriteBatch& batch = kesto::Pellis::SpriteBatch::Instance();
        // Four vertices are one quad, so the highlight is all that the window put into the batch.
        ASSERT_EQ(batch.GetVertexCount(), 4) << c.animationMs;
        EXPECT_EQ(batch.GetPositions()[0].x, c.x) << c.animationMs;
        // Empties the batch for the next case, whose vertex count would otherwise include this
        // quad.
        kesto::Pellis::SpriteBatch::Instance().Flush();
    }
    // The stack was given the address of a local window, which has to come off before it goes out
    // of scope.
    game::GUIStack::GetInstance()->RemoveGui(&window);
}

// Word 9 of a box caps the growth in percent, and the element's size caps it too: 250 gives 2.5,
// while 900 would give 9 but stops at 40 / 8 = 5. The cap can also shrink the sprite, as 50 does
// to 0.5, and without the word it keeps its own size, 1. The blue of the colour box is 0xC8 = 200,
// which would give 2 if it were taken for a cap.
TEST_F(LayoutFrameTest, ASpriteFittedIntoABoxGrowsAsFarAsTheBoxsFitWordAllows) {
    PutSprite("icon.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
      "frameModules": [{"module": 0}], "frames": [{"count": 1}]})");
    PutSolidTexture("icon.tga", 8, Pixel{0, 0, 255, 255});
    ASSERT_NE(game::SpriteCache::GetInstance()->GetSpriteDefault(String("icon.bsprite")), nullptr);
    struct Case {
        const char* element;
        float scale;  // of the layout's
    };
    // Each element 40 x 40: the 8-pixel sprite would fill it at 5.
    const Case cases[] = {
        {R"({"type": "box", "width": 40, "height": 40})", 1.0f},
        {R"({"type": "box", "width": 40, "height": 40, "words": {"9": 250}})", 2.5f},
        {R"({"type": "box", "width": 40, "height": 40, "words": {"9": 900}})", 5.0f},
        {R"({"type": "box", "width": 40, "height": 40, "words": {"9": 50}})", 0.5f},
        // Another kind's tenth word means something else (a colour box's blue).
        {R"({"type": "colour", "width": 40, "height": 40, "colour": "#FF0000C8"})", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        game::GUILayout layout;
        layout.SetRecords(guitest::LayoutTest::Records(std::string(R"({"elements": [)") + c.element + "]}"));
        game::SpritePlayer player(String("icon.bsprite"), 0.0f, 0.0f);
        game::FitIntoElement(layout, 0, player);
        // The fitted scale is multiplied by the layout's own, so the expectation does not depend
        // on the current screen.
        EXPECT_FLOAT_EQ(player.scaleX, c.scale * layout.GetScale());
        EXPECT_FLOAT_EQ(player.scaleY, c.scale * layout.GetScale());
    }
}

}  // namespace
