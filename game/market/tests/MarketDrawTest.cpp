// A headless frame of shop entries in a column: icons fitted once into their
// cells (at most the layout scale), then moved by exactly the scroll at the
// scale they were fitted to, tinted by the colour given; names centred under
// the cells. The scrolled frame is kept as "market_scrolled_column.tga".

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/gl/GLCalls.h"

namespace {

using gametest::Pixel;

// Records the names drawn.
class RecordingFonts : public game::NoFontText {
public:
    struct Call {
        std::string text;
        game::TextDraw draw;
    };
    std::string GetFontName(int slot, int /*language*/) override { return "font" + std::to_string(slot); }
    void DrawString(const std::string& font, const std::string& text, const game::TextDraw& draw) override {
        // Text set in another font is dropped, so the test's count of three calls covers the font
        // of slot 0 alone. Nothing is rasterised here, which is why the rows under the cells can
        // be checked for empty pixels.
        if (font == "font0") calls.push_back({text, draw});
    }
    std::vector<Call> calls;
};

// The framebuffer as a 32-bit TGA, top row first.
void KeepFrame(const char* path, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    kesto::video::gl::ReadPixels(0, 0, size, size, kesto::video::gl::RGBA, kesto::video::gl::UNSIGNED_BYTE,
                                 rgba.data());
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    // An uncompressed true-colour TGA header: type 2, no colour map, 32 bits a pixel with 8 of
    // alpha. Width and height are 16-bit little-endian fields whose high bytes are fixed at 0
    // here, so size must stay below 256.
    const std::uint8_t header[18] = {0,
                                     0,
                                     2,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(size),
                                     0,
                                     static_cast<std::uint8_t>(size),
                                     0,
                                     32,
                                     8};
    std::fwrite(header, 1, sizeof(header), file);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // TGA stores blue first, so red and blue change places: an opaque blue pixel read as 0, 0,
        // 255, 255 is written as 255, 0, 0, 255.
        const std::uint8_t bgra[4] = {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]};
        std::fwrite(bgra, 1, 4, file);
    }
    std::fclose(file);
}

// Sets up three priced templates, 500 to 502, that share one blue icon, and a loaded market over
// them. The market takes its entries from the two tables, so both are filled before LoadTemplate
// runs.
class MarketDrawTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), kesto_test::DataPath("techniques"), "xml"));
        // A 1920-wide exact screen: icons grow up to twice their size.
        game::LayoutScreen::SetCurrent(game::LayoutScreen::For(1920.0f, 1280.0f, 2.0f));
        PutSprite("icon.bsprite", R"({"modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
          "frameModules": [{"module": 0}], "frames": [{"count": 1}],
          "animationFrames": [{"frame": 0, "time": 1}], "animations": [{"count": 1}]})");
        PutSolidTexture("icon.tga", 8, Pixel{0, 0, 255, 255});
        CTemplateManager* templates = CTemplateManager::CreateInstance();
        TMarketPriceManager* prices = TMarketPriceManager::CreateInstance();
        const char* const keys[] = {"STR_ARCH", "STR_WELL", "STR_TENT"};
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_shared<CTemplateEntity>();
            t->SetId(500 + i);
            t->SetSprite("sprites/icon.sprite");
            t->SetSpriteFolder(kesto::stream::StreamManager::GetMainGroup().c_str());
            t->SetTextId(keys[i]);
            templates->Insert(500 + i, t);
            auto r = std::make_shared<CMarketPriceEntity>();
            r->SetId(i + 1);
            r->SetTemplateId(500 + i);
            prices->Insert(i + 1, r);
        }
        ASSERT_TRUE(
            m_texts.LoadFromText("STR_ARCH#$#Rose Arch\n#$#STR_WELL#$#Mana Well\n#$#STR_TENT#$#Tent\n"));
        // m_market does not own the market: there is no delete, and TearDown gives it up through
        // CMarket::DestroyInstance.
        m_market = new CMarket(m_session);
        m_market->LoadTemplate();
        m_market->Load();
    }
    // Takes things down in the reverse order of SetUp: the market goes before the price and
    // template tables its entries came from, and the graphics base goes last.
    void TearDown() override {
        CMarket::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        game::LayoutScreen::ResetForTests();
        GraphicsTest::TearDown();
    }
    // Draws the column with its first cell's top at `top`; the last entry greyed.
    void DrawColumn(float top) {
        ClearFramebuffer();
        ASSERT_TRUE(m_driver->BeginFrame());
        for (unsigned i = 0; i < 3; ++i) {
            // Cells are 16 high and start 20 apart, which leaves a gap of 4 rows under each one.
            // With top at -10 the cells start at -10, 10 and 30, so the first is cut by the upper
            // edge.
            const float cellTop = top + 20.0f * static_cast<float>(i);
            m_market->GetActiveElements()[i]->Draw(4.0f, cellTop, 20.0f, cellTop + 16.0f, true,
                                                   i == 2 ? 0xFF777777u : 0xFFFFFFFFu);
        }
        // The batch has to be flushed while the frame is still open; sprites left in it would be
        // missing from the pixels the test reads.
        kesto::Pellis::SpriteBatch::Instance().Flush();
        ASSERT_TRUE(m_driver->EndFrame());
    }

    StringMgr m_texts;
    RecordingFonts m_fonts;
    game::Session m_session{.fontText = m_fonts};
    CMarket* m_market = nullptr;
};

TEST_F(MarketDrawTest, AScrolledColumnMovesEachIconAtItsFittedScale) {
    ASSERT_EQ(m_market->GetActiveElements().size(), 3u);
    ASSERT_NE(m_market->GetActiveElements()[0]->GetIconSprite(), nullptr) << "the icon sprite loads";
    const Pixel blue = {0, 0, 255, 255};
    // The tint multiplies the texture: 255 * 0x77 / 0xFF = 119 in blue, while red and green stay
    // 0.
    const Pixel grey = {0, 0, 119, 255};
    const Pixel none = {0, 0, 0, 0};
    // Each 8 x 8 icon fills its 16 x 16 cell: twice its size, the layout scale.
    for (float top : {2.0f, -10.0f}) {
        // The first pass fits the icons; the second draws the same entries 12 rows higher without
        // a reload, so it shows that scrolling moves them and leaves their scale alone.
        SCOPED_TRACE(testing::Message() << "column top " << top);
        m_fonts.calls.clear();
        DrawColumn(top);
        for (int i = 0; i < 3; ++i) {
            const int cellTop = static_cast<int>(top) + 20 * i;
            const Pixel colour = i == 2 ? grey : blue;
            // First and last row of the cell; with columns 4 and 19 these are its corners, so an
            // icon one pixel too small or shifted by one shows up. Rows outside the framebuffer
            // are skipped, as row -10 is in the second pass.
            for (int y : {cellTop, cellTop + 15}) {
                if (y < 0 || y >= kSize) continue;
                EXPECT_EQ(At(4, y), colour) << "cell " << i << " row " << y;
                EXPECT_EQ(At(19, y), colour) << "cell " << i << " row " << y;
                EXPECT_EQ(At(3, y), none) << "left of cell " << i;
                EXPECT_EQ(At(20, y), none) << "right of cell " << i;
            }
            if (cellTop + 16 < kSize && cellTop + 16 >= 0) {
                EXPECT_EQ(At(12, cellTop + 16), none) << "below " << i;
            }
            EXPECT_FLOAT_EQ(m_market->GetActiveElements()[i]->GetIcon()->scaleX, 2.0f);
        }
        ASSERT_EQ(m_fonts.calls.size(), 3u);
        const char* const names[] = {"Rose Arch", "Mana Well", "Tent"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_fonts.calls[i].text, names[i]);
            // x is the middle of the cell, (4 + 20) / 2 = 12, and y its lower edge: for top -10
            // the names sit at 6, 26 and 46. The greyed third entry keeps the ordinary name
            // colour.
            EXPECT_FLOAT_EQ(m_fonts.calls[i].draw.x, 12.0f);
            EXPECT_FLOAT_EQ(m_fonts.calls[i].draw.y, top + 20.0f * static_cast<float>(i) + 16.0f);
            EXPECT_EQ(m_fonts.calls[i].draw.flags, game::kTextCentre);
            EXPECT_EQ(m_fonts.calls[i].draw.colour, CMarketElement::kNameColour);
        }
    }
    KeepFrame("market_scrolled_column.tga", kSize);

    // A smaller cell later does not fit the icon again: it keeps scale 2.
    CMarketElement& first = *m_market->GetActiveElements()[0];
    // An 8 x 8 cell would call for scale 8 / 8 = 1, so reading 2 shows that the first fit was
    // kept.
    first.Draw(4.0f, -10.0f, 12.0f, -2.0f, false, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(first.GetIcon()->scaleX, 2.0f);
    // Reloaded, the icon is fitted anew.
    first.Unload();
    first.Load();
    first.Draw(4.0f, 0.0f, 12.0f, 8.0f, false, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(first.GetIcon()->scaleX, 1.0f);
}

}  // namespace
