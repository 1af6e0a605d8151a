// The font manager behind the text calls of window layouts: font names by
// slot, measuring and wrapping answered by the loaded fonts, and a layout's
// text boxes and the game's alert box drawn in a headless frame, read back as
// the glyphs' solid blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/tests/FontTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/InGameAlert.h"
#include "game/gui/LayoutScreen.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Painter.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using fonttest::FakeFont;
using game::FontMgr;
using gametest::Pixel;

const Pixel kFontMgrTextNone = {0, 0, 0, 0};
const Pixel kFontMgrTextWhite = {255, 255, 255, 255};
const Pixel kFontMgrTextGreen = {0, 255, 0, 255};

class FontMgrTextTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        game::LayoutScreen::ResetForTests();
        game::GUILayout::ResetForTests();
        // Every glyph a 4 x 6 block advancing by 4, a space 4 wide (or the
        // same shape from the fixture's glyph width).
        const int w = m_glyphWidth;
        FakeFont font;
        font.codes = fonttest::Range('0', 'z');
        font.advance = [w](int) { return w; };
        font.spaceWidth = w;
        font.lineHeight = w * 3 / 2;
        for (int slot = 0; slot < 6; ++slot) {
            const std::string name = "f" + std::to_string(slot);
            fonttest::PutFont(*m_files, name, font);
            PutTexture(name + ".tga", 128u * static_cast<std::uint32_t>(w),
                       2u * static_cast<std::uint32_t>(w),
                       [](std::uint32_t, std::uint32_t) { return kFontMgrTextWhite; });
        }
        fonttest::LoadTemplates(*m_files, {fonttest::NamedTemplate(1, 0, "f")});
        StringMgr::CreateInstance();
        ASSERT_TRUE(FontMgr::CreateInstance()->LoadLanguageFonts(0, 0));
    }
    void TearDown() override {
        FontMgr::DestroyInstance();
        TLanguageManager::DestroyInstance();
        StringMgr::DestroyInstance();
        game::LayoutScreen::ResetForTests();
        GraphicsTest::TearDown();
    }
    static std::vector<game::LayoutRecord> Records(const std::string& json) {
        Json::Value spec;
        std::string error;
        std::vector<game::LayoutRecord> records;
        EXPECT_TRUE(larktool::ParseJson(json, spec, error)) << error;
        EXPECT_TRUE(larktool::LayoutFromJson(spec, records, error)) << error;
        return records;
    }

    int m_glyphWidth = 4;
    game::FontMgrText m_text;
    game::Session m_session{.fontText = m_text};
};

TEST_F(FontMgrTextTest, NamesMeasuresAndWrapsWithTheLoadedFonts) {
    // Layout font slots 0, 1 and 2 are the template's slots 0, 1 and 4.
    const struct {
        int slot;
        std::string name;
    } slots[] = {{0, "fonts/f0.sprite"}, {1, "fonts/f1.sprite"}, {2, "fonts/f4.sprite"}, {3, ""}, {-1, ""}};
    for (const auto& s : slots) EXPECT_EQ(m_text.GetFontName(s.slot, 0), s.name) << s.slot;
    EXPECT_TRUE(m_text.HasFont("FONTS/F1.SPRITE"));  // names match without regard to case
    EXPECT_FALSE(m_text.HasFont("fonts/none.sprite"));
    EXPECT_FLOAT_EQ(m_text.GetSizeFactor("fonts/f0.sprite"), 1.0f);

    EXPECT_FLOAT_EQ(m_text.GetStringWidthScaled("fonts/f0.sprite", "ABC", 0xFFFF, 2.0f), 24.0f);
    EXPECT_FLOAT_EQ(m_text.GetStringWidthScaled("fonts/f0.sprite", "ABC", 2, 1.0f), 8.0f);
    EXPECT_FLOAT_EQ(m_text.GetStringWidthScaled("fonts/none.sprite", "ABC", 0xFFFF, 1.0f), 0.0f);

    // Lines keep the break they ended at, so joined they are the text again.
    game::TextLines lines;
    ASSERT_TRUE(m_text.WrapText("AAA BB C", 16.0f, lines, "fonts/f0.sprite", false));
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"AAA ", "BB ", "C"}));
    EXPECT_FLOAT_EQ(lines.height, 18.0f);
    // At twice the scale the same width holds one word a line.
    m_text.SetFontScale("fonts/f0.sprite", 2.0f);
    ASSERT_TRUE(m_text.WrapText("AB CD", 16.0f, lines, "fonts/f0.sprite", false));
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"AB ", "CD"}));
    EXPECT_FLOAT_EQ(lines.height, 24.0f);
    // An empty text has no lines; a missing font is no font.
    EXPECT_TRUE(m_text.WrapText("", 16.0f, lines, "fonts/f0.sprite", false));
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_FALSE(m_text.WrapText("AB", 16.0f, lines, "fonts/none.sprite", false));

    // Without a font manager there is no font at all.
    FontMgr::DestroyInstance();
    EXPECT_EQ(m_text.GetFontName(0, 0), "");
    EXPECT_FALSE(m_text.HasFont("fonts/f0.sprite"));
    EXPECT_FALSE(m_text.WrapText("AB", 16.0f, lines, "fonts/f0.sprite", false));
}

TEST_F(FontMgrTextTest, ALayoutDrawsItsTextBoxesInAHeadlessFrame) {
    // The layouts draw their texts with the fonts of the layout manager's session.
    game::GUIMgr layouts;
    layouts.UseSession(m_session);
    game::GUILayout layout;
    layout.SetRecords(Records(R"({"elements": [
        {"type": "text", "x": 2, "y": 2, "width": 40, "height": 10, "colour": "#FF00FF00"},
        {"type": "text", "x": 30, "y": 20, "width": 16, "height": 40, "vAlign": "middle", "hAlign": "centre",
         "lineHAlign": "centre", "font": 1, "wrap": true},
        {"type": "text", "x": 2, "y": 54, "width": 20, "height": 8, "font": 2, "shrink": true}]})"));
    ASSERT_TRUE(m_driver->BeginFrame());
    ClearFramebuffer();
    layout.DrawText("AB", 0, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout.DrawText("AAA BB C", 1, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout.DrawText("ABCDEFGHIJ", 2, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    kesto::Pellis::Sprite::FlushBatch();
    ASSERT_TRUE(m_driver->EndFrame());

    // "AB" in the box's colour from its top left corner.
    EXPECT_EQ(At(2, 3), kFontMgrTextGreen);
    EXPECT_EQ(At(9, 7), kFontMgrTextGreen);
    EXPECT_EQ(At(10, 3), kFontMgrTextNone);
    EXPECT_EQ(At(2, 8), kFontMgrTextNone);
    // Three lines of 6 centred in the 40-high box (top at 20 + 20 - 9), each
    // line centred on the box's middle (x 38).
    const struct { int y, left, right; } rows[] = {{31, 32, 44}, {37, 34, 42}, {43, 36, 40}};
    for (const auto& r : rows) {
        EXPECT_EQ(At(r.left, r.y + 1), kFontMgrTextWhite) << r.y;
        EXPECT_EQ(At(r.right - 1, r.y + 4), kFontMgrTextWhite) << r.y;
        EXPECT_EQ(At(r.left - 1, r.y + 1), kFontMgrTextNone) << r.y;
        EXPECT_EQ(At(r.right, r.y + 1), kFontMgrTextNone) << r.y;
    }
    EXPECT_EQ(At(38, 30), kFontMgrTextNone);
    EXPECT_EQ(At(38, 49), kFontMgrTextNone);
    // Ten glyphs 40 wide shrunk to fit 20: blocks of 2 x 3.
    EXPECT_EQ(At(3, 55), kFontMgrTextWhite);
    EXPECT_EQ(At(21, 55), kFontMgrTextWhite);
    EXPECT_EQ(At(23, 55), kFontMgrTextNone);
    EXPECT_EQ(At(3, 58), kFontMgrTextNone);
}

// The alert box on a 960 x 640 frame, its font's glyphs 8 wide: the message
// is wider than the box at UI scale 0.5 and at 1.
class AlertTextTest : public FontMgrTextTest {
protected:
    void SetUp() override {
        m_frameWidth = 960;
        m_frameHeight = 640;
        m_glyphWidth = 8;
        FontMgrTextTest::SetUp();
        if (HasFatalFailure()) return;
        // The box's colour quads need the painter's techniques.
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), kesto_test::DataPath("techniques"), "xml"));
    }
};

TEST_F(AlertTextTest, AMessageWiderThanTheBoxBreaksIntoLinesInsideIt) {
    game::GUIMgr layouts;
    layouts.UseSession(m_session);
    kesto::video::Painter painter;
    layouts.SetPainter(&painter);
    const int text[3] = {0x20, 0x20, 0x20};  // the message's colour on white glyphs
    for (const auto& [width, height] : {std::pair{480, 320}, std::pair{960, 640}}) {
        game::LayoutScreen::SetCurrent(
            game::LayoutScreen::For(static_cast<float>(width), static_cast<float>(height), 1.0f));
        game::InGameAlert alert;
        alert.Show({"No internet connection available. Please make sure your device is connected to the "
                    "internet.",
                    "OK", false, ""},
                   nullptr);
        const game::InGameAlert::Box box = alert.GetBox();
        // The second frame is kept: the first left the font at its caption's scale.
        std::vector<unsigned char> frame;
        for (int i = 0; i < 2; ++i)
            frame = DrawAndKeepFrame(
                [&] {
                    alert.Render();
                    painter.Flush();
                },
                ::testing::TempDir() + "/alert-" + std::to_string(width) + ".png");
        int inside = 0, outside = 0;
        for (int y = 0; y < m_frameHeight; ++y)
            for (int x = 0; x < m_frameWidth; ++x)
                if (FrameShows(frame, x, y, text[0], text[1], text[2]))
                    ++(box.Contains(static_cast<float>(x), static_cast<float>(y)) ? inside : outside);
        EXPECT_GT(inside, 0) << width;
        EXPECT_EQ(outside, 0) << width << ": the message runs past the box";
    }
    layouts.SetPainter(nullptr);
}

}  // namespace
