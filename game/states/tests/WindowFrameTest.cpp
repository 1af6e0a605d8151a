/*
 * Gives window tests one GL frame to draw into and pixels to check. A fixture sets the frame up,
 * adds solid-colour sprites for the icons its windows name, then draws the window stack once; that
 * step also writes the frame out as a PNG.
 */
#include "game/states/tests/WindowFrameTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Painter.h"
#include "renderer/gl/GLCalls.h"

namespace statestest {

void WindowFrameTest::SetUp() {
    m_frameWidth = 960;
    m_frameHeight = 640;
    GraphicsTest::SetUp();
    // A failed ASSERT leaves just this function, so a derived SetUp has to check HasFatalFailure()
    // before it goes on.
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
        kesto::stream::StreamManager::GetMainGroup(), kesto_test::DataPath("techniques"), "xml"));
}

void WindowFrameTest::PutIcon(const std::string& stem, const gametest::Pixel& colour) {
    PutSprite(stem + ".bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
      "frameModules": [{"module": 0}], "frames": [{"count": 1}],
      "animationFrames": [{"frame": 0, "time": 1}], "animations": [{"count": 1}]})");
    PutSolidTexture(stem + ".tga", 8, colour);
}

void WindowFrameTest::DrawWindowStack(const std::string& name) {
    kesto::video::Painter painter;
    game::GUIMgr::GetInstance()->SetPainter(&painter);
    ClearFramebuffer();
    ASSERT_TRUE(m_driver->BeginFrame());
    game::GUIStack::GetInstance()->Render();
    // Both queues are flushed before EndFrame, so that drawing still waiting in them lands in this
    // frame.
    painter.Flush();
    kesto::Pellis::SpriteBatch::Instance().Flush();
    ASSERT_TRUE(m_driver->EndFrame());
    game::GUIMgr::GetInstance()->SetPainter(nullptr);
    // Four bytes a pixel: 960 * 640 * 4 = 2457600.
    std::vector<unsigned char> frame(static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, m_frameWidth, m_frameHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, frame.data());
    const std::string shot = std::string(LARK_STATES_SHOT_DIR) + "/" + name;
    // An EXPECT, so a PNG that cannot be written fails the test without ending this function
    // early.
    EXPECT_TRUE(app::WritePng(shot, frame, m_frameWidth, m_frameHeight)) << shot;
}

}  // namespace statestest
