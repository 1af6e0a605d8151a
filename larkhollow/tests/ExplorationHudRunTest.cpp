// The exploration's view in the town HUD, in a headless run of the whole
// game: once the player's own town shows, its island is made an encounter
// island with three creatures to catch and the map's exploration host says
// so; the HUD's row of the island's creatures appears, the first creature
// marked caught once the host refreshes the exploration. Later the last
// creature is caught through the map: the island is cleared and the row goes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "game/application/Game.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownWindows.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/ShireHudGui.h"
#include "game/map/GameMap.h"
#include "game/map/WorldManager.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/TownFrame.h"

namespace {

// The shipped creature (data/tables/creaturetemplate.json).
constexpr int kCreature = 3401;

struct HudRun {
    larktest::TownFrames frames;
    bool rowShown = false;
    std::size_t rowSize = 0;
    std::vector<int> animations;  // of the row after the refresh
    int rowWithArt = 0;           // creatures whose picture loaded
    int kindAfterCatch = -1;
    bool rowShownAfterCatch = true;
};

class ExplorationHudGame : public larktest::TownFrameGame {
public:
    explicit ExplorationHudGame(HudRun& run) : TownFrameGame(run.frames), m_run(run) {}

private:
    game::CShireHudGui* Hud() const {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::ITownHudWindow* hud = town != nullptr ? town->GetHud() : nullptr;
        return hud != nullptr ? dynamic_cast<game::CShireHudGui*>(hud->GetWindow()) : nullptr;
    }

    bool CanStart(game::CGameMap& map) override { return map.GetIslandTile() != nullptr && Hud() != nullptr; }

    void Start(game::CGameMap& map) override {
        CHexaTileEntity& tile = *map.GetIslandTile();
        tile.m_encounterElements = {kCreature, kCreature, kCreature};
        tile.m_clearedElements.clear();
        tile.SetKind(game::CWorldManager::kEncounterIsland);
        game::IExplorationHost& host = session->explorationHost;
        host.OnIslandChanged(tile);
        m_run.rowShown = Hud()->AreFairiesShown();
        m_run.rowSize = Hud()->GetFairies().size();
        tile.m_clearedElements = {kCreature};
        host.RefreshExploration(tile);
        for (const auto& creature : Hud()->GetFairies()) {
            m_run.animations.push_back(creature->GetAnim());
            if (creature->GetSprite() != nullptr) ++m_run.rowWithArt;
        }
    }

    void Shown() override {
        // No creature walks this map: the catch clears the island.
        game::CGameMap* map = game::CGameMap::GetInstance();
        map->OnCreatureKilled(kCreature);
        m_run.kindAfterCatch = map->GetIslandTile()->GetKind();
        m_run.rowShownAfterCatch = Hud()->AreFairiesShown();
        RequestExit();
    }

    HudRun& m_run;
};

TEST(ExplorationHudRun, TheHudShowsTheIslandsCreaturesAndTheirCatchesAndDropsThemOnceCleared) {
    const std::string shot = std::string(LARK_SHOT_DIR) + "/exploration-hud.png";
    HudRun run;
    ASSERT_EQ(0,
              larktest::RunOverOwnTown(shot, [&run] { return std::make_unique<ExplorationHudGame>(run); }));
    ASSERT_TRUE(run.frames.started) << "the player's own town did not show";
    EXPECT_TRUE(run.rowShown);
    EXPECT_EQ(run.rowSize, 3u);
    EXPECT_EQ(run.animations, (std::vector<int>{1, 0, 0})) << "the caught one first";
    EXPECT_EQ(run.rowWithArt, 3) << "the creature's HUD picture is not shipped";
    EXPECT_EQ(run.kindAfterCatch, game::CWorldManager::kClearedIsland);
    EXPECT_FALSE(run.rowShownAfterCatch);
}

}  // namespace
