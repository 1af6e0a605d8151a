// Text drawn in a headless frame with glyph sprites whose glyphs are solid
// blocks: the colours, escapes, anchors, outline fonts and wrapped lines show
// as coloured rectangles read back from the framebuffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/WrappedTextLayout.h"
#include "game/fonts/tests/FontTestSupport.h"
#include "master_libs/Pellis/Sprite.h"

namespace {

using fonttest::FakeFont;
using game::FontMgr;
using gametest::Pixel;

const Pixel kNone = {0, 0, 0, 0};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

constexpr std::uint32_t kGreenArgb = 0xFF00FF00u;
constexpr std::uint32_t kBlueArgb = 0xFF0000FFu;

class FontDrawTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Text fonts: glyphs 4 x 6 blocks, a space 4 wide. Outline fonts: 5 x 7
        // blocks placed at (-1, -1), so each glyph has a one-pixel rim above
        // and to its left and advances by 4 all the same.
        FakeFont text;
        text.codes = fonttest::Range('0', 'z');
        text.advance = [](int) { return 4; };
        text.spaceWidth = 4;
        text.lineHeight = 6;
        FakeFont outline = text;
        outline.advance = [](int) { return 5; };
        outline.lineHeight = 7;
        outline.charSpacing = -1;
        outline.lineSpacing = -1;
        fonttest::Template t = fonttest::NamedTemplate(1, 0, "f");
        for (int slot = 0; slot < 6; ++slot) {
            const std::string name = "f" + std::to_string(slot);
            fonttest::PutFont(*m_files, name, slot == 2 || slot == 3 || slot == 5 ? outline : text);
            PutTexture(name + ".tga", 512, 8, [](std::uint32_t, std::uint32_t) { return kWhite; });
        }
        fonttest::LoadTemplates(*m_files, {t});
        StringMgr::CreateInstance();
        m_fonts = FontMgr::CreateInstance();
        ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 0));
        ASSERT_EQ(m_fonts->GetFontCount(), 6u);
        ASSERT_TRUE(m_driver->BeginFrame());
        ClearFramebuffer();
    }
    void TearDown() override {
        FontMgr::DestroyInstance();
        TLanguageManager::DestroyInstance();
        StringMgr::DestroyInstance();
        GraphicsTest::TearDown();
    }
    // Draws the batch and ends the frame, so the pixels can be read.
    void Show() {
        kesto::Pellis::Sprite::FlushBatch();
        ASSERT_TRUE(m_driver->EndFrame());
    }

    const FontMgr::FontName m_font0 = "fonts/f0.sprite";
    const FontMgr::FontName m_font1 = "fonts/f1.sprite";
    FontMgr* m_fonts = nullptr;
};

TEST_F(FontDrawTest, RedEscapeDrawsTheRestRedAndKeepsTheCallersColourRed) {
    std::uint32_t colour = kGreenArgb;
    // "Price " in green, then "#F31" is consumed and "000" is red.
    m_fonts->DrawString("Price #F31000", 2, 10, 0, m_font0, 0, &colour, 0, 1.0f, 0);
    std::uint32_t after = colour;
    m_fonts->DrawString("AB", 2, 30, 0, m_font0, 0, &colour, 0, 1.0f, 0);
    std::uint32_t black = kGreenArgb;
    m_fonts->DrawString("#F11A#F21B", 2, 45, 0, m_font0, 0, &black, 0, 1.0f, 0);
    Show();
    EXPECT_EQ(after, 0xFFFF0000u);
    EXPECT_EQ(black, kGreenArgb);  // "#F1" and "#F2" last for one call only
    for (int x : {3, 8, 21}) EXPECT_EQ(At(x, 12), kGreen) << x;
    EXPECT_EQ(At(24, 12), kNone);  // the space
    for (int x : {27, 32, 37}) EXPECT_EQ(At(x, 12), kRed) << x;
    EXPECT_EQ(At(39, 12), kNone);  // three zeros, no more
    EXPECT_EQ(At(3, 32), kRed);    // the next text in the caller's (now red) colour
    EXPECT_EQ(At(3, 47), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(7, 47), (Pixel{27, 82, 138, 255}));
}

TEST_F(FontDrawTest, AnchorsPlaceTheBlockAndAlignEachLine) {
    std::uint32_t white = 0xFFFFFFFFu;
    // Bottom-right at (40, 40): "AB" over "A", a block 8 wide and 12 high.
    m_fonts->DrawString("AB\nA", 40, 40, FontMgr::kRight | FontMgr::kBottom, m_font0, 0, &white, 0, 1.0f, 0);
    // Centred on (50, 10): "A|B" is 8 wide, no gap for the bar.
    m_fonts->DrawString("A|B", 50, 10, FontMgr::kHCenter | FontMgr::kVCenter, m_font0, 0, &white, 0, 1.0f, 0);
    Show();
    EXPECT_EQ(At(39, 39), kWhite);
    EXPECT_EQ(At(40, 39), kNone);
    EXPECT_EQ(At(39, 40), kNone);
    EXPECT_EQ(At(32, 28), kWhite);  // the top line starts 8 to the left
    EXPECT_EQ(At(31, 28), kNone);
    EXPECT_EQ(At(32, 27), kNone);
    EXPECT_EQ(At(35, 37), kNone);  // the lower line is right-aligned on its own
    EXPECT_EQ(At(36, 37), kWhite);
    for (int x = 46; x < 54; ++x) EXPECT_EQ(At(x, 7), kWhite) << x;
    EXPECT_EQ(At(45, 7), kNone);
    EXPECT_EQ(At(54, 7), kNone);
    EXPECT_EQ(At(50, 6), kNone);
    EXPECT_EQ(At(50, 12), kWhite);
    EXPECT_EQ(At(50, 13), kNone);
}

TEST_F(FontDrawTest, OutlineFontsDrawUnderTheText) {
    std::uint32_t white = 0xFFFFFFFFu;
    // Slot 0's text takes slot 2's outline, slot 1's text slot 3's.
    m_fonts->DrawString("AB", 10, 10, 0, m_font0, 0, &white, kBlueArgb, 1.0f, 0);
    m_fonts->DrawString("AB", 10, 30, 0, m_font1, 0, &white, kBlueArgb, 1.0f, 0);
    // An unknown font draws only the outline (slot 2's font).
    m_fonts->DrawString("AB", 30, 10, 0, "fonts/nothing.sprite", 0, &white, kBlueArgb, 1.0f, 0);
    // An outline colour without alpha draws no outline.
    m_fonts->DrawString("AB", 30, 30, 0, m_font0, 0, &white, 0x000000FFu, 1.0f, 0);
    Show();
    for (int y : {10, 30}) {
        EXPECT_EQ(At(9, y + 2), kBlue) << y;   // the rim left of the first glyph
        EXPECT_EQ(At(12, y - 1), kBlue) << y;  // and above it
        EXPECT_EQ(At(11, y + 2), kWhite) << y;
        EXPECT_EQ(At(17, y + 5), kWhite) << y;
    }
    EXPECT_EQ(At(29, 12), kBlue);
    EXPECT_EQ(At(31, 12), kBlue);
    EXPECT_EQ(At(29, 32), kNone);
    EXPECT_EQ(At(31, 32), kWhite);
}

TEST_F(FontDrawTest, WrappedTextDrawsItsLinesAndPages) {
    game::WrappedTextLayout layout;
    // Lines of 6 (no line spacing): "AAA " / "BB " / "C"; 16 wide at most.
    ASSERT_FLOAT_EQ(m_fonts->WrapText("AAA BB C", 16, layout, m_font0, 1, 2, 0), 18.0f);
    ASSERT_EQ(layout.lineEnds, (std::vector<int>{4, 7, -1}));
    // Right-aligned at x 60; line flags 2 move every line down by half its height.
    m_fonts->DrawWrappedText("AAA BB C", 60, 2, 0, FontMgr::kRight, layout, m_font0, FontMgr::kVCenter, 2,
                             kGreenArgb, 0, 1.0f);
    // The second page only, from y 40.
    layout.firstLine = 2;
    m_fonts->DrawWrappedText("AAA BB C", 2, 40, 0, 0, layout, m_font0, 0, 2, 0xFFFFFFFFu, 0, 1.0f);
    Show();
    EXPECT_EQ(At(59, 4), kNone);  // half a line down
    EXPECT_EQ(At(59, 5), kGreen);
    EXPECT_EQ(At(48, 5), kGreen);  // "AAA": its break space takes no room
    EXPECT_EQ(At(47, 5), kNone);
    EXPECT_EQ(At(52, 11), kGreen);  // "BB"
    EXPECT_EQ(At(51, 11), kNone);
    EXPECT_EQ(At(59, 17), kNone);  // the page had two lines: no "C"
    EXPECT_EQ(At(2, 40), kWhite);  // "C" alone on the second page
    EXPECT_EQ(At(6, 40), kNone);
    EXPECT_EQ(At(2, 46), kNone);
}

}  // namespace
