#pragma once
// What the placement and buy state tests share: a town map of 40 x 40 owned
// tiles from (0, 0) on a ground reaching well past it, a template table
// (houses, a decoration, a repeat-bought fence, a path), price records,
// and recording fakes of the player's money, tutorial and achievements,
// the quest events, the map host and the tracking.

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/contracts/BuildingActions.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/map/GameMap.h"
#include "game/market/ShopWindow.h"
#include "game/states/CompositeGameState.h"
#include "game/states/testing/HeadlessGame.h"

class CMapElementEntity;

namespace game {
class CGroundMap;
}  // namespace game

namespace placetest {

// The spell table of `table`, as the buildings' actions answer it; their
// other calls answer nothing.
struct SpellTable : game::IBuildingActions {
    std::int64_t Now() const override { return 0; }
    bool FindSpell(int id, game::SSpellInfo& out) const override {
        const auto it = table.find(id);
        if (it == table.end()) return false;
        out = it->second;
        return true;
    }
    const CTemplateEntity* FindMinigame(int) const override { return nullptr; }
    void OpenMineUpgrade(game::CMapElement&) override {}
    void OpenElementInfo(game::CMapElement&) override {}
    void ShowPopup(const char*) override {}
    void OpenPlantMarket(game::CMapElement&) override {}
    bool OpenMinigame(game::CMapElement&) override { return false; }
    void PlaySound(const char*) override {}
    void RandomDrops(game::CMapElement&, bool, bool) override {}
    bool CastSpellFx(game::CMapElement&, int, std::function<void(bool, int)>) override { return false; }
    std::map<int, game::SSpellInfo> table;
};

constexpr int kHouse = 100;       // 2 x 2 production building
constexpr int kSmallHouse = 101;  // 1 x 1
constexpr int kDecoration = 200;  // 1 x 1
constexpr int kFence = 300;       // 1 x 1 decoration bought again and again
constexpr int kPath = 400;        // 1 x 1 path template

// 40 x 64 grass cells (tiles -40..99 both ways), the town's 40 x 40 owned.
std::unique_ptr<game::CGroundMap> MakeGround();

// The town host: its sub-states first, then the windows.
struct TownHost : game::CompositeGameState, game::IMapQueries {
    void UpdateState() override;
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return 0; }
};

struct Fakes : game::ITownPlayer, game::IPurse, game::IQuestEvents, game::IMapHost, game::IPopupServices {
    // ITownPlayer
    int GetNextInstanceId() const override { return nextId; }
    void SetNextInstanceId(int id) override { nextId = id; }
    int GetTutorialStep() const override { return tutorialStep; }
    void SetTutorialStep(int step) override { tutorialStep = step; }
    bool IsIdRecorded(int) const override { return false; }
    int GetAchievementProgress(int id) const override;
    void AddAchievementProgress(int id, int amount) override { achievements[id] += amount; }
    void SetAchievementProgress(int id, int value) override { achievements[id] = value; }
    void SetPopulationValue(int) override {}
    void SetPopulationText(const std::string&) override {}
    // IPurse: money and inventory items.
    std::int32_t GetMoney(std::int32_t type) const override;
    bool Apply(const game::PurseChange& change) override;
    // Saves held together: `released` runs where the held save would be.
    void HoldSaves() override { ++held; }
    void ReleaseSaves() override {
        if (--held == 0 && released) released();
    }
    // IQuestEvents
    void NotifyEvent(int kind, int object, int value) override { quests.push_back({kind, object, value}); }
    void SetQuestSlotIndicator(int slot, bool on) override { slotIndicators.emplace_back(slot, on); }
    // IMapHost
    void SaveGame() override { ++saves; }
    void ShowTutorialForCurrentLevel() override { ++tutorials; }
    void TrackEvent(int, int, int) override {}
    // IPopupServices
    bool OpenShop(int category, int, int, int) override {
        shops.push_back(category);
        return true;
    }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }

    int nextId = 0;
    int tutorialStep = 12;
    std::map<int, int> achievements;
    std::int32_t coins = 1000;
    std::int32_t rubies = 10;
    std::vector<std::pair<std::int32_t, std::int32_t>> payments;  // amount, type
    std::vector<bool> paidHeld;                                   // each payment made while saves were held
    int held = 0;
    std::function<void()> released;
    std::map<int, int> items;  // inventory items held
    std::vector<std::vector<int>> quests;
    std::vector<std::pair<int, bool>> slotIndicators;
    int saves = 0;
    int tutorials = 0;
    std::vector<int> shops;
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// The plain shop window factory, guiding to `guidedItem` when one is set.
class GuidingShop : public game::PlainShopWindowFactory {
public:
    int GetGuidedItemId() const override {
        return guidedItem != 0 ? guidedItem : PlainShopWindowFactory::GetGuidedItemId();
    }
    int guidedItem = 0;
};

class TownFixture {
public:
    // `shops` (not owned) makes the shop windows instead of `shop`;
    // `pointcuts` (not owned) hear the purchases; null: nobody. `actions`
    // (not owned) answer the buildings' calls (the spell table); null: none.
    explicit TownFixture(game::IShopWindowFactory* shops = nullptr,
                         game::IPurchaseServices* pointcuts = nullptr,
                         game::IBuildingActions* actions = nullptr);
    ~TownFixture();
    // An element of the template's kind, not on the map.
    std::unique_ptr<game::CMapElement> Make(int templateId, int column = 0, int row = 0) const;
    // Made and added to the map.
    game::CMapElement* Place(int templateId, int column, int row);
    // A price record of the template (charged currency and amount, then the
    // alternative ones).
    static void AddPrice(int templateId, int currency, int amount, int regularCurrency, int regularAmount);
    // The map point that puts the centre of a `size` footprint on (column, row).
    kesto::core::Vector2f At(int column, int row, int size) const;
    // One update step of the machine, then the window stack.
    void Step() { game->Update(); }
    bool IsOccupied(int column, int row) const;

    Fakes fakes;
    GuidingShop shop;
    // What the states, the map and the windows answer through.
    // The game its constructor makes, as the session's game host.
    game::harness::LateGameHost gameHost{game};
    game::Session session;
    std::unique_ptr<game::harness::HeadlessGame> game;
    std::unique_ptr<game::CGameMap> map;
    TownHost* town = nullptr;
};

}  // namespace placetest
