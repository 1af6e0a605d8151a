// The over-town pause menu drawn over a scene of the test scene sprite on a
// headless GL context, read back by pixels and kept as a PNG beside the
// test binary.

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/minigames/scene/SceneObject.h"
#include "game/minigames/scene/SpriteScene.h"
#include "game/minigames/scene/tests/SceneTestSprite.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

namespace gl = kesto::video::gl;
using kesto::stream::StreamManager;
using Rgb = std::array<int, 3>;

constexpr int kWidth = 960;
constexpr int kHeight = 640;

// The stream manager, caches, layouts and sprite batch are process-wide, so SetUp starts from
// reset ones and TearDown clears them again for the next test. Sprite files are served from
// memory, techniques from the test data folder.
class PauseMenuFrameTest : public kesto::video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kWidth, kHeight);
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
        ASSERT_TRUE(StreamManager::GetInstance().AddFolder(StreamManager::GetMainGroup(),
                                                           kesto_test::DataPath("techniques"), "xml"));
        kesto::video::TextureLoader::ResetForTests();
        game::SpriteCache::ResetForTests();
        game::LayoutScreen::ResetForTests();
        game::GUILayout::ResetForTests();
        // The manager must exist before AddMenuLayout, which fetches it to register the layouts.
        game::GUIMgr::CreateInstance();
        scenetest::PutSceneTestSprite(*m_files);
        AddMenuLayout();
    }
    void TearDown() override {
        // Layouts, sprites and the batch are let go before the base fixture's TearDown; the
        // texture loader, techniques and materials are reset after it.
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::Pellis::SpriteBatch::ResetForTests();
        GLES20DriverFixture::TearDown();
        kesto::video::TextureLoader::ResetForTests();
        kesto::video::TechniqueCache::ResetForTests();
        kesto::video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }

    // The demo layout of the phone's menu at its index, empty ones below it.
    void AddMenuLayout() {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(std::string(LARK_DEMO_GUI_DIR) + "/level53.json", json, error))
            << error;
        std::vector<game::LayoutRecord> records;
        ASSERT_TRUE(larktool::LayoutFromJson(json, records, error)) << error;
        game::GUIMgr& layouts = *game::GUIMgr::GetInstance();
        // A layout's index is the number of layouts added before it, so empty ones fill the table
        // until the next index is kPhoneLayout. The assert below confirms that the menu landed
        // there.
        while (layouts.GetLayoutCount() < game::MinigameMenuLayout::kPhoneLayout)
            layouts.AddLayout(std::make_unique<game::GUILayout>());
        auto menu = std::make_unique<game::GUILayout>();
        menu->SetRecords(records);
        ASSERT_EQ(layouts.AddLayout(std::move(menu)), game::MinigameMenuLayout::kPhoneLayout);
    }

    Rgb At(int x, int y) const {
        // GL returns the bottom row first, while callers count y from the top. At(40, 600) reads
        // row 640 - 1 - 600 = 39, so its red byte is at (39 * 960 + 40) * 4 = 149920.
        const std::size_t at = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {m_frame[at], m_frame[at + 1], m_frame[at + 2]};
    }
    // The sprite's rgba4444 colours come back within a step of 17.
    static bool Near(const Rgb& a, const Rgb& b) {
        for (int i = 0; i < 3; ++i) {
            // Four bits give 16 levels that lie 255 / 15 = 17 apart. A channel of 0x20 (32) kept
            // as level 2 comes back as 34, so an exact comparison would fail.
            if (std::abs(a[i] - b[i]) > 17) return false;
        }
        return true;
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    // RGBA bytes, bottom row first, filled by the test before At is used.
    std::vector<std::uint8_t> m_frame;
};

TEST_F(PauseMenuFrameTest, ThePauseMenuStandsOverTheScene) {
    game::harness::HeadlessGame headless;
    game::Session session{.gameHost = headless};
    headless.UseSession(session);

    kesto::Pellis::Sprite* sprite =
        game::SpriteCache::GetInstance()->GetSpriteDefault(kesto::String("scene_test.bsprite"));
    ASSERT_NE(sprite, nullptr);
    game::SpriteScene scene;
    game::MultiSpriteAnimatedObject& backdrop = scene.GetBackground();
    // Animation 3 of the sprite becomes animation 0 of this object, and that is the index
    // PlayLoopedAnimation gets below.
    backdrop.AddAnimation(backdrop.AddSprite(sprite), 3);
    backdrop.CreateSpritePlayer();
    backdrop.SetScale(2.0f);
    scene.PlayLoopedAnimation(0);
    game::SceneObject frog;
    frog.AddAnimation(frog.AddSprite(sprite), 0);
    frog.CreateSpritePlayer();
    // The idle frame is 64 x 64 around this point, so it spans 128 to 192 across and 288 to 352
    // down. The pixel probed at (140, 300) lies inside it.
    frog.SetPosition(kesto::core::Vector2f(160.0f, 320.0f));
    // The frog owns the action and deletes it. As the only one in track 0 it starts at once, so
    // the frog has an animation before its first update.
    frog.QueueAction(new game::PlayAnimation(0, game::PlayAnimation::kLoop), 0);

    std::vector<std::string> pauses;
    game::CMinigameMenuGui2 menu(
        session, "", "",
        [&](bool paused, bool ask) { pauses.push_back(std::to_string(paused) + std::to_string(ask)); },
        [] { return false; }, [] {}, {});
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    stack.AddGui(&menu);
    // 12 updates of 17 ms make 204 ms, which has to be enough for the menu to fade in. A menu
    // still partly faded would blend with the scene and spoil the exact colours below, hence the
    // assert after the loop.
    for (int i = 0; i < 12; ++i) {
        scene.Update(17);
        frog.Update(17);
        stack.Update(17);
    }
    ASSERT_EQ(menu.GetFadeAlpha(), 1.0f);

    kesto::video::Painter painter;
    game::GUIMgr::GetInstance()->SetPainter(&painter);
    ASSERT_TRUE(m_driver->BeginFrame());
    gl::ClearColor(0, 0, 0, 0);
    gl::Clear(gl::COLOR_BUFFER_BIT);
    scene.Draw();
    frog.Draw();
    // The scene's sprites are flushed before the menu renders; left in the batch, they could be
    // painted over it.
    kesto::Pellis::SpriteBatch::Instance().Flush();
    stack.Render();
    // What the painter and the batch still hold must reach the framebuffer before the pixels are
    // read.
    painter.Flush();
    kesto::Pellis::SpriteBatch::Instance().Flush();
    // ReadPixels writes through a bare pointer, so the buffer needs its full 960 * 640 * 4 =
    // 2457600 bytes first.
    m_frame.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    gl::ReadPixels(0, 0, kWidth, kHeight, gl::RGBA, gl::UNSIGNED_BYTE, m_frame.data());
    ASSERT_TRUE(m_driver->EndFrame());
    // The painter is a local of this test, so the manager must not keep its address.
    game::GUIMgr::GetInstance()->SetPainter(nullptr);
    // The menu is a local too, while the stack outlives the test.
    stack.RemoveGui(&menu);

    const std::string shot = std::string(LARK_SCENE_SHOT_DIR) + "/pause_menu.png";
    EXPECT_TRUE(app::WritePng(shot, m_frame, kWidth, kHeight)) << shot;
    RecordProperty("screenshot", shot);

    // The backdrop where nothing stands over it, the idle frame around the
    // object's position, the menu's panel and its three buttons.
    EXPECT_TRUE(Near(At(40, 600), {0x20, 0x40, 0x30}));
    EXPECT_TRUE(Near(At(900, 40), {0x20, 0x40, 0x30}));
    EXPECT_TRUE(Near(At(140, 300), {0x30, 0x70, 0xC0}));
    // Panel and buttons are compared exactly, as their colours do not pass through the four-bit
    // sprite texture. The buttons are probed in one column, 85 pixels apart.
    EXPECT_EQ(At(340, 150), (Rgb{0xF0, 0xE0, 0xC0}));
    EXPECT_EQ(At(365, 245), (Rgb{0x4E, 0x9A, 0x3A}));
    EXPECT_EQ(At(365, 330), (Rgb{0x3F, 0x6F, 0xB8}));
    EXPECT_EQ(At(365, 415), (Rgb{0xB8, 0x43, 0x3A}));
    EXPECT_TRUE(pauses.empty()) << "showing the over-town menu pauses nothing by itself";
}

}  // namespace
