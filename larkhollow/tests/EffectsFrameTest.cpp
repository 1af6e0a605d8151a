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
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/gl/GLCalls.h"

namespace {

namespace gl = kesto::video::gl;
using kesto::core::Vector2f;

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kFrames = 900;
// Frames of the own town before the effects start, and after them.
constexpr int kSettleFrames = 30;
constexpr int kShowFrames = 12;
// The run draws every 4th frame only (--draw-every); the screen is read in
// drawn frames alone, so the effects start in one and show 12 frames.
constexpr int kDrawEvery = 4;
static_assert(kShowFrames % kDrawEvery == 0);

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
    bool started = false;
    Vector2f bird, label, burst, ring;
    Pixels before;
    Pixels after;
};

// The game, starting the effects at one frame and reading the screen first.
class EffectsGame : public Game {
public:
    explicit EffectsGame(Placed& placed) : m_placed(placed) {}

    // The loadings run at their own pace: the effects start once the own
    // town has shown for a while, and the screen is read 12 frames later.
    void Frame() override {
        Game::Frame();
        const int frame = m_frame++;
        if (m_placed.started) {
            if (++m_shown != kShowFrames) return;
            ReadScreen(m_placed.after);
            // The effects live on to the teardown; the ring's end, which
            // would leave for the home town, stays quiet.
            if (game::CGameMap* map = game::CGameMap::GetInstance()) map->SetTownInput(nullptr);
            return;
        }
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        game::CFxList* list = game::CFxList::GetCurrent();
        // The intro town comes first, then the player's own.
        if (map != nullptr && map != m_lastMap) {
            m_lastMap = map;
            ++m_towns;
        }
        const bool own =
            town != nullptr && map != nullptr && map->IsLoaded() && list != nullptr && m_towns >= 2;
        m_settled = own ? m_settled + 1 : 0;
        if (m_settled < kSettleFrames || frame % kDrawEvery != 0) return;
        ReadScreen(m_placed.before);
        Start(*map->GetIsoRenderer(), *list);
        m_placed.started = true;
    }

private:
    static void ReadScreen(Pixels& out) {
        std::vector<unsigned char> raw(static_cast<std::size_t>(kWidth) * kHeight * 4);
        gl::ReadPixels(0, 0, kWidth, kHeight, gl::RGBA, gl::UNSIGNED_BYTE, raw.data());
        out.rgba.resize(raw.size());
        const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y) std::copy_n(&raw[(kHeight - 1 - y) * row], row, &out.rgba[y * row]);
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
    int m_settled = 0;
    int m_towns = 0;
    const game::CGameMap* m_lastMap = nullptr;
    int m_shown = 0;
    int m_frame = 0;  // the host's refresh, counted from 0
};

TEST(EffectsFrame, TheOwnTownShowsABirdALabelAPetalBurstAndTheRing) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(EFFECTS_FRAME_DIR) + "/effects-frame.png";
    const std::string frames = std::to_string(kFrames);
    Placed placed;
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every",
                      std::to_string(kDrawEvery).c_str(), "--size", "512x384", "--screenshot", shot.c_str(),
                      "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     [&placed] { return larktest::WithServices(std::make_unique<EffectsGame>(placed)); }));
    ASSERT_TRUE(placed.started) << "the player's own town did not show";

    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight * 4, placed.after.rgba.size());
    const Pixels& after = placed.after;
    // The run's last frame is kept as the screenshot.
    EXPECT_TRUE(std::ifstream(shot).good());
    const auto grown = [&](const Box& box, bool (*match)(const unsigned char*)) {
        return after.Count(box, match) - placed.before.Count(box, match);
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
