#include <gtest/gtest.h>

#include <memory>

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ExpansionFx.h"
#include "game/map/IsoRenderer.h"
#include "game/map/tests/MapTestSupport.h"

namespace {

using game::CExpansionFx;
using kesto::core::Vector2f;

// One 40 x 20 module, one frame, a looping animation.
const char* const kGrid = R"({
  "modules": [{"x": 0, "y": 0, "width": 40, "height": 20}],
  "frameModules": [{"module": 0, "x": 0, "y": 0}],
  "frames": [{"count": 1, "first": 0, "rects": 0}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1, "first": 0}]
})";

// Shows a sprite of the test's own in place of the grid file.
class GridFx : public CExpansionFx {
public:
    GridFx(game::CIsoRenderer* layer, Vector2f position, int column, int row, kesto::Pellis::ASprite* sprite)
        : CExpansionFx(layer, position, column, row) {
        SetSprite(std::make_unique<game::SpritePlayer>(sprite, 0.0f, 0.0f));
    }
    std::uint32_t GridColour() const { return GetSprite()->color; }
};

class ExpansionFxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sprite = maptest::MakeSprite(kGrid);
        ASSERT_NE(m_sprite, nullptr);
        m_layer.SetScreenSize(960, 640);
        m_layer.SetDrawBackend(&m_backend);
        m_strings.LoadFromText("STR_UI_EXPLORATION_CLICK_TO_EXPLORE#$#Tap to explore");
    }

    game::CIsoRenderer m_layer{40, 40, 52, 26};
    maptest::RecordingBackend m_backend;
    std::unique_ptr<maptest::TableSprite> m_sprite;
    StringMgr m_strings;
};

TEST_F(ExpansionFxTest, DrawsTheZoneDiamondGridAndInvitationInPassTwoOnly) {
    const Vector2f at = m_layer.TileToIso(20, -20);  // (1040, 0)
    GridFx fx(&m_layer, at, 20, -20, m_sprite.get());
    EXPECT_EQ(fx.GetColumnAndRow(), std::make_pair(20, -20));
    EXPECT_EQ(fx.drawPriority, 4);

    for (int pass = 0; pass < game::CVisualMapObject::kDrawLayerCount; ++pass) {
        if (pass != 2) fx.Draw(-1000.0f, 10.0f, 2.0f, pass);
    }
    EXPECT_TRUE(m_backend.solidQuads.empty() && m_backend.sprites.empty() && m_backend.texts.empty())
        << "only pass 2 draws";

    // Origin (-1000, 10) at zoom 2: the zone's corner is on screen at P.
    fx.Draw(-1000.0f, 10.0f, 2.0f, 2);
    const Vector2f p = fx.GetScreenPositionAt(-1000.0f, 10.0f, 2.0f);
    ASSERT_EQ(m_backend.solidQuads.size(), 1u);
    const auto& quad = m_backend.solidQuads[0];
    EXPECT_EQ(quad.colour, 0x4539F8FFu);
    const Vector2f expected[4] = {p,
                                  {p.x + 2 * 10 * 52, p.y + 2 * 10 * 26},
                                  {p.x, p.y + 2 * 20 * 26},
                                  {p.x - 2 * 10 * 52, p.y + 2 * 10 * 26}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(quad.points[k].x, expected[k].x) << "corner " << k;
        EXPECT_FLOAT_EQ(quad.points[k].y, expected[k].y) << "corner " << k;
    }
    ASSERT_EQ(m_backend.sprites.size(), 1u);
    EXPECT_EQ(fx.GridColour(), 0xFF39F8FFu);
    ASSERT_EQ(m_backend.texts.size(), 1u);
    EXPECT_EQ(m_backend.texts[0].text, "Tap to explore");
    // Under the zone's middle (p.x + 2 = 1082), kept inside the screen's
    // right edge by its margin (the recording backend measures it 0 wide).
    ASSERT_GT(p.x + 2.0f, 960.0f - 8.0f);
    EXPECT_FLOAT_EQ(m_backend.texts[0].x, 960.0f - 8.0f);
    EXPECT_FLOAT_EQ(m_backend.texts[0].y, p.y + 10 * 26 * 2.0f);
    EXPECT_EQ(m_backend.texts[0].flags, 1u);
    EXPECT_EQ(m_backend.texts[0].colour, 0xFFFFFFFFu);

    fx.SetSelected(true);
    fx.Draw(-1000.0f, 10.0f, 2.0f, 2);
    EXPECT_EQ(fx.GridColour(), 0xFF82FF39u) << "the chosen zone's grid is green";
}

TEST_F(ExpansionFxTest, LivesOnTheDrawLayerAndNeverTakesATap) {
    {
        GridFx fx(&m_layer, m_layer.TileToIso(0, 0), 0, 0, m_sprite.get());
        ASSERT_EQ(m_layer.GetObjects().size(), 1u);
        EXPECT_EQ(m_layer.GetObjects()[0], &fx);
        EXPECT_FALSE(fx.CanBeClicked());
        // The sprite covers the point, yet picking passes the marker by.
        EXPECT_EQ(m_layer.PickObject(fx.GetScreenPositionAt(0.0f, 0.0f, 1.0f) + Vector2f(5.0f, 5.0f)),
                  nullptr);
        m_layer.Draw();
        EXPECT_EQ(m_backend.solidQuads.size(), 1u) << "the layer draws it";
    }
    EXPECT_TRUE(m_layer.GetObjects().empty()) << "it leaves the layer when deleted";

    // Without its grid sprite the zone still shows while its diamond meets
    // the 960 x 640 screen: zone (20, 20) spans x -520..520, y 520..1040.
    CExpansionFx bare(&m_layer, m_layer.TileToIso(20, 20), 20, 20);
    m_backend.solidQuads.clear();
    m_layer.Draw();
    EXPECT_EQ(m_backend.solidQuads.size(), 1u) << "drawn by the layer without a sprite";
    const struct {
        float originX, originY;
        bool shown;
    } views[] = {{-500.0f, 0.0f, true},  {-530.0f, 0.0f, false}, {1470.0f, 0.0f, true},
                 {1490.0f, 0.0f, false}, {0.0f, -1030.0f, true}, {0.0f, -1050.0f, false},
                 {0.0f, 110.0f, true},   {0.0f, 130.0f, false}};
    for (const auto& v : views) {
        EXPECT_EQ(bare.IsOnScreen(Vector2f(v.originX, v.originY), 1.0f), v.shown)
            << v.originX << ", " << v.originY;
    }
}

// The invitation, centred under the zone's middle, is moved to show whole on
// the screen (8 pixels a character, 20-pixel lines, a margin of 8 inside
// each edge); one wider than the screen is centred on it.
TEST_F(ExpansionFxTest, TheInvitationIsKeptOnTheScreen) {
    m_backend.charWidth = 8.0f;
    m_backend.lineHeight = 20.0f;
    const struct {
        const char* what;
        std::size_t characters;
        float x, y;
        float wantX, wantY;
    } cases[] = {
        {"inside: left as it is", 14, 480, 300, 480, 300},
        {"past the left edge", 14, 10, 300, 8 + 56, 300},
        {"past the right edge", 14, 950, 300, 960 - 8 - 56, 300},
        {"above the top", 14, 480, -40, 480, 8},
        {"below the bottom", 14, 480, 700, 480, 640 - 8 - 20},
        {"wider than the screen", 130, 100, 300, 480, 300},
    };
    for (const auto& c : cases) {
        float x = c.x;
        float y = c.y;
        CExpansionFx::KeepOnScreen(m_backend, std::string(c.characters, 'a'), 960.0f, 640.0f, x, y);
        EXPECT_FLOAT_EQ(x, c.wantX) << c.what;
        EXPECT_FLOAT_EQ(y, c.wantY) << c.what;
    }

    // Drawn: a zone whose middle lies past the screen's left edge shows its
    // invitation whole at the left.
    const Vector2f at = m_layer.TileToIso(20, -20);
    GridFx fx(&m_layer, at, 20, -20, m_sprite.get());
    const Vector2f p = fx.GetScreenPositionAt(-1000.0f, 10.0f, 2.0f);
    fx.Draw(-1000.0f - p.x - 100.0f, 10.0f, 2.0f, 2);
    ASSERT_EQ(m_backend.texts.size(), 1u);
    EXPECT_FLOAT_EQ(m_backend.texts[0].x, 8 + 14 * 8 / 2.0f) << "\"Tap to explore\" is 14 characters";
}

}  // namespace
