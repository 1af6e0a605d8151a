// A web view's page card over a kept game frame, drawn with the game's
// drawing on a headless context and checked by its pixels: the dimmed
// frame under the backdrop, the card, the title's ink, a link's box; a
// named image; plain texts' every character.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/OverlayPainting.h"
#include "game/fonts/tests/FontTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "platform/web/WebView.h"
#include "renderer/Painter.h"

namespace {

using gametest::Pixel;
using platform::PageCardLook;

Pixel Expected(platform::Colour c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f), 255};
}

bool Near(const Pixel& a, const Pixel& b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

class OverlayPaintingTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        m_frameWidth = 160;
        m_frameHeight = 120;
        GraphicsTest::SetUp();
        // The shipped techniques: solid colours and 2D textures.
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), kesto_test::DataPath("techniques"), "xml"));
        // Glyphs are solid 4 x 6 blocks on a white texture: ink shows the text colour.
        fonttest::FakeFont text;
        text.codes = fonttest::Range('!', '|');
        text.advance = [](int) { return 4; };
        text.spaceWidth = 4;
        text.lineHeight = 6;
        for (int slot = 0; slot < 6; ++slot) {
            const std::string name = "f" + std::to_string(slot);
            fonttest::PutFont(*m_files, name, text);
            PutTexture(name + ".tga", 512, 8, [](std::uint32_t, std::uint32_t) {
                return Pixel{255, 255, 255, 255};
            });
        }
        fonttest::LoadTemplates(*m_files, {fonttest::NamedTemplate(1, 0, "f")});
        StringMgr::CreateInstance();
        ASSERT_TRUE(game::FontMgr::CreateInstance()->LoadLanguageFonts(0, 0));
    }
    void TearDown() override {
        game::FontMgr::DestroyInstance();
        TLanguageManager::DestroyInstance();
        StringMgr::DestroyInstance();
        GraphicsTest::TearDown();
    }

    game::FontMgrText m_text;
};

TEST_F(OverlayPaintingTest, APageCardOverTheKeptGameFrame) {
    // The game's frame, left in the framebuffer: green above, blue below.
    {
        kesto::video::Painter painter;
        ASSERT_TRUE(m_driver->BeginFrame());
        game::DrawSolidRect(painter, {0, 0}, {160, 60}, 0xFF00FF00u);
        game::DrawSolidRect(painter, {0, 60}, {160, 120}, 0xFF0000FFu);
        painter.Flush();
        ASSERT_TRUE(m_driver->EndFrame());
    }
    game::GameOverlayPainter painter(m_text, [] { return 0; });
    painter.KeepFrame();
    ASSERT_TRUE(painter.HasKeptFrame());
    ClearFramebuffer();

    platform::WebView view(platform::WebViewSettings(), nullptr, nullptr);
    view.LoadHtml("<title>CARD</title><p>body</p><a href='exit:'>x</a>", "");
    view.Pump();
    ASSERT_EQ(view.Page().title, "CARD");
    view.SetHidden(false);
    view.SetFrame(platform::Rect{20, 10, 120, 100});
    view.SetBackdropAlpha(0.5f);
    const platform::Size screen{160, 120};
    painter.Begin(screen);
    painter.DrawKeptFrame();
    platform::DrawPageCard(view, screen, painter);
    painter.End();

    // Outside the card: the game's frame, the right way up, under the half-dark backdrop.
    EXPECT_TRUE(Near(At(5, 20), Pixel{0, 128, 0, 255})) << At(5, 20)[1];
    EXPECT_TRUE(Near(At(150, 5), Pixel{0, 128, 0, 255}));
    EXPECT_TRUE(Near(At(5, 115), Pixel{0, 0, 128, 255})) << At(5, 115)[2];
    // Where the look lays out the card's heading, its text and its link.
    const platform::Rect frame{20, 10, 120, 100};
    const platform::PageCardParts parts = platform::LayOutPageCard(
        frame, true, platform::PageCardTextLines("body", frame.width - 2 * PageCardLook::kPadding), 1);
    ASSERT_EQ(parts.links.size(), 1u);
    // The card, where nothing is written on it: right of the heading's short title.
    const int right = static_cast<int>(parts.title.x + parts.title.width) - 4;
    EXPECT_TRUE(Near(At(right, static_cast<int>(parts.title.y) + 4), Expected(PageCardLook::kCard)));
    // Its outline at its left edge, half-way down.
    EXPECT_TRUE(Near(At(static_cast<int>(frame.x), static_cast<int>(frame.y + frame.height / 2)),
                     Expected(PageCardLook::kCardOutline)));
    // The title's ink, in its rectangle.
    int ink = 0;
    for (int y = static_cast<int>(parts.title.y); y < static_cast<int>(parts.title.y + parts.title.height);
         ++y)
        for (int x = static_cast<int>(parts.title.x); x < right; ++x)
            ink += Near(At(x, y), Expected(PageCardLook::kTitle), 6) ? 1 : 0;
    EXPECT_GE(ink, 4 * 4 * 6 / 2);  // four glyph blocks of 4 x 6, at least half of them
    // The link's button, right of its short label, in its plate's lower half.
    const platform::Rect& link = parts.links[0];
    EXPECT_TRUE(
        Near(At(static_cast<int>(link.x + link.width) - 6, static_cast<int>(link.y + link.height * 0.75f)),
             Expected(PageCardLook::kLinkBox)));

    // The record of what the card wrote: its heading, its text and its
    // caption in that order, each at its rectangle, its lines no taller
    // than the rectangle; a refresh that writes nothing records nothing.
    const std::string record = painter.DescribeDrawnTexts();
    const auto entry = [](const char* text, int element, const platform::Rect& r) {
        char head[200];
        std::snprintf(head, sizeof head,
                      "{\"text\": \"%s\", \"layout\": -1, \"element\": %d, \"box\": [%.1f, %.1f, %.1f, %.1f]",
                      text, element, r.x, r.y, r.width, r.height);
        return std::string(head);
    };
    std::size_t at = 0;
    struct Written {
        const char* text;
        platform::Rect box;
    };
    std::vector<Written> written = {{"CARD", parts.title}};
    if (parts.text.height > 0) written.push_back({"body", parts.text});  // a card this small has none
    written.push_back({"x", parts.captions[0]});
    for (std::size_t i = 0; i < written.size(); ++i) {
        at = record.find(entry(written[i].text, static_cast<int>(i), written[i].box), at);
        ASSERT_NE(at, std::string::npos) << written[i].text << " in " << record;
        const std::size_t size = record.find("\"size\": ", at);
        ASSERT_NE(size, std::string::npos);
        const float line = std::strtof(record.c_str() + size + 8, nullptr);
        EXPECT_GT(line, 0.0f) << written[i].text;
        EXPECT_LE(line, written[i].box.height + 0.5f) << written[i].text;
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(record.begin(), record.end(), '\n')), written.size() - 1)
        << record;
    painter.Begin(screen);
    painter.End();
    EXPECT_EQ(painter.DescribeDrawnTexts(), "");

    // The overlay's own frame holds no green but under the backdrop.
    EXPECT_FALSE(Near(At(80, 60), Pixel{0, 255, 0, 255}));
    painter.ForgetKeptFrame();
    EXPECT_FALSE(painter.HasKeptFrame());
}

// Over the running game (no kept frame): the game's frame, ended, stays under the overlay.
TEST_F(OverlayPaintingTest, OverlaysOverTheRunningGameKeepItsFrame) {
    kesto::video::Painter gamePainter;
    for (int frame = 0; frame < 2; ++frame) {
        // The game's frame clears the screen as always, the overlay's does not.
        ASSERT_TRUE(m_driver->BeginFrame());
        game::DrawSolidRect(gamePainter, {0, 0}, {160, 120}, frame == 0 ? 0xFF00FF00u : 0xFFFF0000u);
        gamePainter.Flush();
        ASSERT_TRUE(m_driver->EndFrame());
        game::GameOverlayPainter painter(m_text, [] { return 0; });
        painter.Begin(platform::Size{160, 120});
        painter.FillRect(platform::Rect{0, 0, 10, 10}, platform::Colour{0, 0, 1, 1});
        painter.End();
        EXPECT_TRUE(Near(At(5, 5), Pixel{0, 0, 255, 255})) << frame;
        const Pixel game = frame == 0 ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255};
        EXPECT_TRUE(Near(At(80, 60), game)) << "the game's frame under the overlay, frame " << frame;
    }
}

TEST_F(OverlayPaintingTest, NamedImagesAndRectanglesInPoints) {
    PutSolidTexture("picture.tga", 8, Pixel{255, 0, 0, 255});
    // A shipped picture's sprite puts it on the texture's left half (green); the right is red.
    PutTexture("framed.tga", 64, 8, [](std::uint32_t x, std::uint32_t) {
        return x < 32 ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255};
    });
    PutSprite("framed.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 32, "height": 8}],
      "frameModules": [{"module": 0, "x": 0, "y": 0}], "frames": [{"count": 1}]})");
    game::GameOverlayPainter painter(m_text, [] { return 0; });
    ClearFramebuffer();
    // Points are half the pixels: the screen is 80 x 60 points.
    painter.Begin(platform::Size{80, 60});
    painter.FillRect(platform::Rect{0, 0, 10, 10}, platform::Colour{0, 0, 1, 1});
    painter.DrawImage(platform::Rect{20, 20, 10, 10}, "picture.tga", 1.0f);
    painter.DrawImage(platform::Rect{50, 50, 10, 10}, "missing.tga", 1.0f);
    // A shipped picture by the name its screen gives it: its texture beside the sprite.
    painter.DrawImage(platform::Rect{60, 0, 10, 10}, "FOLDER_RES/picture.png", 1.0f);
    painter.DrawImage(platform::Rect{0, 40, 20, 10}, "FOLDER_RES/framed.png", 1.0f);
    painter.End();
    EXPECT_TRUE(Near(At(19, 19), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(21, 19), Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(50, 50), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(105, 105), Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(125, 5), Pixel{255, 0, 0, 255}));
    // The picture alone over the whole rectangle: green to its right side.
    EXPECT_TRUE(Near(At(10, 85), Pixel{0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(30, 85), Pixel{0, 255, 0, 255}));
    EXPECT_FALSE(painter.HasKeptFrame());
}

// A native screen's texts are plain: every character is measured, wrapped and
// drawn as itself, while the game's own texts keep their escapes.
TEST_F(OverlayPaintingTest, OverlayTextsDrawEveryCharacter) {
    const struct {
        const char* text;
        float width;  // of the rectangle; 6 pixels high lines
        int glyphs;
    } cases[] = {{"#", 160, 1},
                 {"A#F1B", 160, 5},
                 {"A|B", 160, 3},
                 {"#N#T12", 160, 6},
                 // Wrapped into "#F1 " and "#F1", as wide as the rectangle.
                 {"#F1 #F1", 12, 6}};
    game::GameOverlayPainter painter(m_text, [] { return 0; });
    const Pixel white{255, 255, 255, 255};
    for (const auto& c : cases) {
        ClearFramebuffer();
        painter.Begin(platform::Size{160, 120});
        painter.DrawText(platform::Rect{0, 0, c.width, 20}, c.text, platform::Colour{1, 1, 1, 1},
                         platform::TextStyle::kBody);
        painter.End();
        int ink = 0, right = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                if (!Near(At(x, y), white)) continue;
                ++ink;
                right = std::max(right, x + 1);
            }
        EXPECT_EQ(ink, c.glyphs * 4 * 6) << c.text;
        EXPECT_LE(static_cast<float>(right), c.width) << c.text;
    }
    // The game's texts after them: "#F1" and its one character still an escape.
    const std::string font = m_text.GetFontName(0, 0);
    EXPECT_FLOAT_EQ(game::FontMgr::GetInstance()->GetStringWidth("#F1xAB", -1, font.c_str()), 8.0f);
}

TEST(OverlayPainting, ShippedPicturesAreDrawnByTheTextureBesideTheirSprite) {
    const struct {
        const char* name;
        const char* texture;
    } cases[] = {{"FREEMIUMIGP_RES/window_en.png", "window_en.tga"},
                 {"close_but.png", "close_but.tga"},
                 {"https://host/igp/close.png", ""},
                 {"FOLDER/picture.tga", ""},
                 {"FOLDER/.png", ""},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(game::ShippedPictureName(c.name), c.texture) << c.name;
}

}  // namespace
