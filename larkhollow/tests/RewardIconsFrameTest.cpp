// Reward icons in a headless program run: once the player's town is shown,
// bursts of icons hop out of a house again and again and the older ones are
// tapped, so the last frame holds icons bouncing by the house, their copies
// flying towards the counters at (50, 10), and the collection panel that a
// collected charm slid in. The pixels are read back from the screenshot,
// which is kept beside the test binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "game/application/Game.h"
#include "game/contracts/GameHost.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/rewards/RewardIcon.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The player's town, once it is current and loaded; null before.
game::CGameMap* ShownTown(const Game& game) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr || !map->IsLoaded() || map->GetIsoRenderer() == nullptr) return nullptr;
    return dynamic_cast<game::GS_Shire*>(game.GetCurrentState()) != nullptr ? map : nullptr;
}

// Where the bursts start: over the roof of the first house of the shown
// town whose foot is at most a roof's height below the screen, else the map
// point under screen (60, 300).
kesto::core::Vector2f BurstStart(const game::CGameMap& map, bool& fromHouse) {
    constexpr float kRoof = 110.0f;
    const game::CIsoRenderer& iso = *map.GetIsoRenderer();
    const kesto::core::Vector2f origin(iso.GetOriginX(), iso.GetOriginY());
    for (const auto& element : map.GetElements()) {
        if (dynamic_cast<const game::CHouse*>(element.get()) == nullptr) continue;
        const kesto::core::Vector2f at = element->GetScreenPosition(origin, iso.GetZoom());
        if (at.x < 20.0f || at.x > 492.0f || at.y < 200.0f || at.y > 384.0f + kRoof) continue;
        fromHouse = true;
        return kesto::core::Vector2f(element->GetPosition().x,
                                     element->GetPosition().y - kRoof / iso.GetZoom());
    }
    fromHouse = false;
    return kesto::core::Vector2f((60.0f - origin.x) / iso.GetZoom(), (300.0f - origin.y) / iso.GetZoom());
}

// Runs in the shown town after every update step, by the frames rendered:
// a burst (coins, experience, a charm) every 20 steps; about a second
// before the last frame the charms waiting are tapped (the panel slides
// in), and over the last frames the resting coins and experience are
// tapped one by one, so copies are in flight in the last frame.
class Bursts {
public:
    static constexpr int kFrames = 520;

    explicit Bursts(const Game*& game) : m_game(game) {}

    bool Step() {
        game::CGameMap* map = m_game != nullptr ? ShownTown(*m_game) : nullptr;
        auto* icons = game::CFlyingIconManager::GetInstance();
        if (map == nullptr || icons == nullptr || m_game == nullptr) return false;
        game::CIsoRenderer& iso = *map->GetIsoRenderer();
        // The town's layer learns the screen from the town being made; until
        // then nothing of it counts as shown.
        if (iso.GetScreenWidth() <= 0.0f) iso.SetScreenSize(512.0f, 384.0f);
        // A town opens over the middle of its land: the camera moves once a
        // town so that its first house stands low on the screen, leaving the trails
        // to the counters a long way up.
        if (m_framed != map) {
            m_framed = map;
            for (const auto& element : map->GetElements()) {
                if (dynamic_cast<const game::CHouse*>(element.get()) == nullptr) continue;
                const kesto::core::Vector2f at = element->GetPosition();
                map->GetCamera()->SetPosition(kesto::core::Vector2f(at.x, at.y - 100.0f / iso.GetZoom()));
                break;
            }
        }
        const int frame = m_game->renderCount;
        if (++m_steps % 20 == 0) {
            const kesto::core::Vector2f start = BurstStart(*map, fromHouse);
            icons->AddIcons(420, 0, start, false, false);
            icons->AddIcons(12, 5, start, false, false);
            icons->AddItemIcon(start, 4111, 1, false);
            ++bursts;
        }
        for (const auto& icon : icons->GetIcons()) {
            const bool charm = icon->GetTemplate() != nullptr;
            const bool resting = icon->GetLifeMs() < game::CRewardIcon::kLifeMs - 2000;
            if (charm && frame >= kFrames - 60 && !m_charmTapped) icon->CollectNow();
            if (!charm && resting && frame >= kFrames - 16 && frame != m_lastTapFrame) {
                icon->CollectNow();
                m_lastTapFrame = frame;
            }
        }
        if (frame >= kFrames - 60) m_charmTapped = true;
        return false;
    }
    int bursts = 0;
    bool fromHouse = false;

private:
    const Game*& m_game;
    int m_steps = 0;
    int m_lastTapFrame = -1;
    bool m_charmTapped = false;
    const game::CGameMap* m_framed = nullptr;
};

TEST(RewardIconsFrame, IconsBounceFromAHouseTrailsFlyToTheCountersAndThePanelShows) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/reward-icons.png";
    std::remove(shot.c_str());
    const Game* shown = nullptr;
    Bursts bursts(shown);
    const std::string user = dir / "user";
    const std::string frames = std::to_string(Bursts::kFrames);
    const app::ApplicationFactory factory = [&bursts, &shown] {
        auto game = std::make_unique<Game>();
        shown = game.get();
        Game::Services services;
        // Asked after every update step: the bursts run there.
        services.isOverlayUp = [&bursts] { return bursts.Step(); };
        return larktest::WithServices(std::move(game), services);
    };
    const int result = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "512x384", "--screenshot",
         shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
        factory);
    shown = nullptr;
    ASSERT_EQ(result, 0);
    ASSERT_GT(bursts.bursts, 3) << "the town was not shown long enough";
    EXPECT_TRUE(bursts.fromHouse) << "no house of the town was shown where the icons start";

    const Shot pixels(shot);
    ASSERT_TRUE(pixels.Valid());
    ASSERT_EQ(pixels.width, 512);
    // data/sprites/jumping_icons.json: coins #f2c230, trails of coins #ffd84a.
    const Colour coin{0xf2, 0xc2, 0x30};
    const Colour trail{0xff, 0xd8, 0x4a};
    EXPECT_GT(pixels.Count(0, 0, 512, 384, coin, 8), 150) << "no coin icons";
    EXPECT_GT(pixels.Count(0, 0, 512, 384, trail, 8), 20) << "no copies flying to the counters";
    // The panel, slid in from the right edge to x 92: its dark background
    // (data/gui/level4.json, drawn about (52, 46, 29)) over the rows it spans,
    // and not below them, where the dark text of labels matches a few hundred
    // pixels at most.
    const Colour panel{0x30, 0x20, 0x18};
    EXPECT_GT(pixels.Count(100, 104, 500, 226, panel, 30), 20000) << "no collection panel";
    EXPECT_LT(pixels.Count(100, 250, 500, 384, panel, 30), 2000) << "panel colour below the panel";
}

}  // namespace
