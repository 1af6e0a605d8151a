#pragma once
// Test support of the walking workers: a town map of 40 x 40 tiles over a
// ground whose columns from 30 on are another island (no path leads there),
// elements of any type code that record the workers' visits, a fairy
// manager whose answers the test sets, the pond screens it records, the
// player's stand-in and a seeded generator.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/tests/ActorsTestSupport.h"
#include "game/contracts/ExternalQuestScreens.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/MinigameScreens.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "game/map/Worker.h"
#include "game/states/testing/TownPlayerStandIn.h"

namespace actorstest {

// Columns from 30 on lie on island 1, the rest on island 0.
class TwoIslands : public game::IGroundMap {
public:
    static constexpr int kFarColumn = 30;
    int GetWidthInCells() const override { return 8; }
    int GetHeightInCells() const override { return 8; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    bool IsAreaOnGround(const game::CVisualMapObject*, int column, int row, int, int) const override {
        return column >= -40 && row >= -40 && column < 40 && row < 40 &&
               !(column == seaColumn && row == seaRow);
    }
    int GetIslandAt(int column, int) const override { return column >= kFarColumn ? 1 : 0; }
    int GetTileType(int column, int row) const override {
        return column == seaColumn && row == seaRow ? 1 : 0;
    }
    // A tile off the ground and of sea type.
    int seaColumn = 1000;
    int seaRow = 1000;
};

// An element that records what workers tell it.
class Spot : public game::CMapElement {
public:
    using CMapElement::CMapElement;
    void OnWorkerVisit(unsigned code) override { workerVisits.push_back(code); }
    void OnCitizenVisit(unsigned code) override { citizenVisits.push_back(code); }
    bool CanReceiveWorker() const override { return receives; }
    bool IsGrowing() const override { return growing; }
    void OnWorkerKilled() override { ++killed; }
    bool receives = true;
    bool growing = false;
    int killed = 0;
    std::vector<unsigned> workerVisits;
    std::vector<unsigned> citizenVisits;
};

class FakeFairies : public game::IFairyManager {
public:
    void AddFairies(int n, bool blond) override { added.emplace_back(n, blond); }
    int GetBlondToAssign() const override { return blondToAssign; }
    void OnFairyTurnedBlond() override { calls.push_back("blond"); }
    void OnFairyTurnedNormal() override { calls.push_back("normal"); }
    void OnFairyWentOut(bool blond) override { calls.push_back(blond ? "out blond" : "out"); }
    void OnFairyCameHome(bool blond) override { calls.push_back(blond ? "home blond" : "home"); }
    bool ShouldNextBeBlond() const override { return nextBlond; }
    int blondToAssign = 0;
    bool nextBlond = false;
    std::vector<std::pair<int, bool>> added;
    std::vector<std::string> calls;
};

// The pond selection's screens: whether one may open, and what opened.
class PondScreens : public game::IMinigameScreens {
public:
    bool CanOpenPond() const override { return free; }
    void OpenPond(game::CWorker& giver, int preferredPrize, int location, int highlighted) override {
        opened.push_back({giver.GetMinigameWorkerTemplateId(), preferredPrize, location, highlighted});
    }
    bool free = true;
    std::vector<std::vector<int>> opened;
};

// The downloaded-quest screens: what the givers' taps open, by quest id.
struct OpenedQuests : game::IExternalQuestScreens {
    bool CanPlaceGiver(const std::string&) const override { return false; }
    void CreateGiver(const CExternalQuestEntity&) override {}
    void RemoveGivers(const std::string&) override {}
    void UpdateGiver(const CExternalQuestEntity&) override {}
    void RefreshSideWindow() override {}
    bool HasCurrentState() const override { return false; }
    void PushCongratulations(const CExternalQuestEntity&, const std::string&) override {}
    void OpenQuest(const std::string& questId) override { opened.push_back(questId); }
    std::vector<std::string> opened;
};

class WorkersTest : public ActorsTest {
protected:
    static constexpr int kTemplate = 1001;
    void SetUp() override;
    void TearDown() override;
    // An element of the type code with id `id` standing on the tile (1 x 1).
    Spot* Place(std::uint32_t code, int id, int column, int row);
    // Every worker of the map runs `frames` updates of `ms`.
    void Run(int frames, int ms);

    FakeFairies m_fairies;
    PondScreens m_ponds;
    game::harness::TownPlayerStandIn m_player;
    OpenedQuests m_openedQuests;
    game::Session m_town{.externalQuestScreens = m_openedQuests,
                         .fairyManager = m_fairies,
                         .mapHost = m_host,
                         .minigameScreens = m_ponds,
                         .townPlayer = m_player};
    TwoIslands* m_ground = nullptr;
    std::unique_ptr<game::CGameMap> m_map;
};

}  // namespace actorstest
