#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/tests/LayoutTestSupport.h"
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
        game::GUIMgr::DestroyInstance();
        GraphicsTest::TearDown();
    }
};

TEST_F(LayoutFrameTest, ADemoLayoutDrawsItsColourBoxesAndSpritesInAHeadlessFrame) {
    PutSprite("icon.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
      "frameModules": [{"module": 0}], "frames": [{"count": 1}]})");
    PutSolidTexture("icon.tga", 8, Pixel{0, 0, 255, 255});
    ASSERT_TRUE(game::SpriteMgr::GetInstance()->LoadSprite(3, String("icon.bsprite"), String("")));

    auto owned = std::make_unique<game::GUILayout>();
    game::GUILayout& layout = *owned;
    game::GUIMgr::GetInstance()->AddLayout(std::move(owned));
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
    painter.Flush();
    kesto::Pellis::SpriteBatch::Instance().Flush();
    ASSERT_TRUE(m_driver->EndFrame());
    game::GUIMgr::GetInstance()->SetPainter(nullptr);

    const Pixel red = {255, 0, 0, 255};
    const Pixel blue = {0, 0, 255, 255};
    const Pixel black = {0, 0, 0, 0};
    EXPECT_EQ(At(10, 8), red);
    EXPECT_EQ(At(23, 8), black);
    EXPECT_EQ(At(10, 46), black);  // hidden colour box
    EXPECT_EQ(At(43, 7), blue);
    EXPECT_EQ(At(49, 7), black);
    EXPECT_EQ(At(43, 43), black);  // hidden sprite
}

}  // namespace
