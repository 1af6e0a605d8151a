// The town's effects in a headless frame of the whole game: once the
// player's own town shows, a bird, a "+75" label, a petal burst and the
// exploration ring are started in the middle of the screen; the last frame,
// 12 frames later, is kept as a screenshot and read back against the same
// places read just before they started. The program then tears the town
// down with the effects still alive (AddressSanitizer watches).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/actors/BirdFx.h"
#include "game/actors/CollectFx.h"
#include "game/actors/ExplorationRewardFx.h"
#include "game/actors/FxList.h"
#include "game/actors/ParticleFx.h"
#include "game/application/Game.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/StbImage.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/TownFrame.h"
#include "renderer/gl/GLCalls.h"

namespace {

namespace gl = kesto::video::gl;
using kesto::core::Vector2f;

constexpr int kWidth = larktest::kTownFrameWidth;
constexpr int kHeight = larktest::kTownFrameHeight;

struct Box {
    int x0, y0, x1, y1;
};

// RGBA pixels, top row first.
struct Pixels {
    std::vector<unsigned char> rgba;
    int Count(const Box& b, bool (*match)(const unsigned char*)) const {
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(kHeight, b.y1); ++y)
            for (int x = std::max(0, b.x0); x < std::min(kWidth, b.x1); ++x)
                n += match(&rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4]) ? 1 : 0;
        return n;
    }
};

bool White(const unsigned char* p) {
    return p[0] > 225 && p[1] > 225 && p[2] > 225;
}
// Pink petals added onto the grass: pink to white-hot.
bool Petal(const unsigned char* p) {
    return p[0] > 220 && p[2] > 150;
}
bool RingGreen(const unsigned char* p) {
    return std::abs(p[0] - 0xCE) <= 40 && std::abs(p[1] - 0xFD) <= 30 && std::abs(p[2] - 0xAC) <= 40;
}

// Where each effect was put, in screen pixels.
struct Placed {
    larktest::TownFrames frames;
    Vector2f bird, label, burst, ring;
};

// The game, starting the effects at one frame and reading the screen first.
class EffectsGame : public larktest::TownFrameGame {
public:
    explicit EffectsGame(Placed& placed) : TownFrameGame(placed.frames), m_placed(placed) {}

private:
    bool CanStart(game::CGameMap& /*map*/) override { return game::CFxList::GetCurrent() != nullptr; }
    void Start(game::CGameMap& map) override { Start(*map.GetIsoRenderer(), *game::CFxList::GetCurrent()); }
    // The effects live on to the teardown; the ring's end, which would leave
    // for the home town, stays quiet.
    void Shown() override {
        if (game::CGameMap* map = game::CGameMap::GetInstance()) map->SetTownInput(nullptr);
    }

    void Start(game::CIsoRenderer& iso, game::CFxList& list) {
        const float ox = iso.GetOriginX();
        const float oy = iso.GetOriginY();
        const float zoom = iso.GetZoom();
        const auto toMap = [&](float sx, float sy) { return Vector2f((sx - ox) / zoom, (sy - oy) / zoom); };
        const auto tileAt = [&](float sx, float sy) { return iso.PixelToTile(toMap(sx, sy)); };

        // A white bird, faded in already, at (110, 90).
        game::CFxObject* fx = list.CreateFx(game::CFxList::kBirdRightFx, 0, 0, nullptr);
        fx->Update(2000);
        fx->GetSpritePlayer()->color = 0xFFFFFFFFu;
        const Vector2f birdAt = toMap(110.0f, 90.0f);
        fx->SetPosition(birdAt.x, birdAt.y);
        m_placed.bird = fx->GetScreenPositionAt(ox, oy, zoom);

        // The label at (390, 300).
        const Vector2f labelAt = toMap(390.0f, 300.0f);
        fx = list.Add(std::make_unique<game::CCollectFx>(19, 75, &iso, labelAt.x, labelAt.y, std::string()));
        m_placed.label = fx->GetScreenPositionAt(ox, oy, zoom);

        // The petal burst near (110, 290).
        const kesto::core::Vector2i burstTile = tileAt(110.0f, 290.0f);
        fx = list.Add(std::make_unique<game::CParticleFx>(&iso, burstTile.x, burstTile.y, "PS005 Petals"));
        m_placed.burst = fx->GetScreenPositionAt(ox + static_cast<float>(burstTile.x),
                                                 oy + static_cast<float>(burstTile.y), zoom);

        // The ring low in the middle, where its sides cross open land: the
        // town's buildings stand over the screen's middle row.
        const kesto::core::Vector2i middle = tileAt(kWidth / 2.0f, 330.0f);
        auto ring = std::make_unique<game::CExplorationRewardFx>(&iso, middle.x, middle.y);
        m_placed.ring = ring->GetScreenPositionAt(ox, oy, zoom);
        list.Add(std::move(ring));
    }

    Placed& m_placed;
};

TEST(EffectsFrame, TheOwnTownShowsABirdALabelAPetalBurstAndTheRing) {
    LARK_TEST_SET_ONLY();
    const std::string shot = std::string(EFFECTS_FRAME_DIR) + "/effects-frame.png";
    Placed placed;
    ASSERT_EQ(0, larktest::RunOverOwnTown(shot, [&placed] { return std::make_unique<EffectsGame>(placed); }));
    ASSERT_TRUE(placed.frames.started) << "the player's own town did not show";

    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight * 4, placed.frames.after.size());
    const Pixels after{placed.frames.after};
    const Pixels before{placed.frames.before};
    // The run's last frame is kept as the screenshot.
    EXPECT_TRUE(std::ifstream(shot).good());
    const auto grown = [&](const Box& box, bool (*match)(const unsigned char*)) {
        return after.Count(box, match) - before.Count(box, match);
    };
    const auto around = [](const Vector2f& p, int left, int top, int right, int bottom) {
        return Box{static_cast<int>(p.x) - left, static_cast<int>(p.y) - top, static_cast<int>(p.x) + right,
                   static_cast<int>(p.y) + bottom};
    };
    // The bird flies at most 16 pixels in 200 ms.
    EXPECT_GT(grown(around(placed.bird, 40, 30, 40, 30), White), 30) << "no bird";
    // "+75" has risen about 20 pixels.
    EXPECT_GT(grown(around(placed.label, 10, 50, 70, 20), White), 15) << "no label";
    EXPECT_GT(grown(around(placed.burst, 40, 40, 40, 40), Petal), 20) << "no petal burst";
    // The ring's middle line runs halfway between its centre and its edge, an
    // ellipse half as tall as wide. Walkers and the odd building hide a few of
    // its points, differently in each run, so most of 16 points must show it.
    // Radius at 200 ms: 100 + 0.56 x ~204; inner edge 1; middle line at half.
    constexpr int kPoints = 16;
    int shown = 0;
    for (int k = 0; k < kPoints; ++k) {
        const float angle = 6.2831855f * static_cast<float>(k) / kPoints;
        const Vector2f at(placed.ring.x + 107.0f * std::cos(angle), placed.ring.y + 53.5f * std::sin(angle));
        if (grown(around(at, 6, 3, 6, 3), RingGreen) > 8) ++shown;
    }
    EXPECT_GE(shown, 10) << "no ring";
}

}  // namespace
