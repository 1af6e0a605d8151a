#pragma once
// What the quest tests share: a user folder, a steerable game clock, the
// quest tables filled in memory, a player past the tutorial, recording forms
// of the screens, the tracking and the market, and on request a small town
// map of decorations.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/MapQueries.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/ProfileAnswers.h"
#include "game/quests/QuestAnswers.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

class CPlayer;

namespace game {
class CGameMap;
class CMapElement;
}  // namespace game

namespace questtest {

inline std::atomic<int64_t> g_nowMs{0};
inline int64_t Now() {
    return g_nowMs.load();
}

// Records every call the quest manager makes of the screens.
class FakeHost : public game::IQuestHost {
public:
    bool HasCurrentState() const override { return state; }
    bool IsTabletScreen() const override { return tablet; }
    bool IsWideScreen() const override { return wide; }
    bool IsCoppaLimited() const override { return coppa; }
    bool HasVideoCamera() const override {
        ++cameraAsks;
        return camera;
    }
    void ClearMenuHighlights() override { ++menuClears; }
    void HighlightMenuItem(int index) override { menuItems.push_back(index); }
    void ClearTutorialHighlights() override { ++tutorialClears; }
    void SetHighlightedIsland(int value) override { island = value; }
    void ClearPlantShopPreselection() override { ++plantShopClears; }
    void SetOptionsTutorialHighlight(bool on) override { options.push_back(on); }
    void RaiseWorldGuidance() override { ++worldGuidance; }
    void RefreshQuestSideBar() override { ++sideBarRefreshes; }
    void ShowQuestWindow(int questId, int show) override { windows.emplace_back(questId, show); }
    void PushCongratulations(int questId, const std::string& text, std::function<void()> onClose) override {
        congratulations.emplace_back(questId, text);
        closers.push_back(std::move(onClose));
    }
    void SpawnQuestGiver(int questId) override { givers.push_back(questId); }
    void PushQuestPretext(int questId, const std::string& text) override {
        pretexts.emplace_back(questId, text);
    }
    void PushQuestPopup(const std::string& textKey, std::function<void()> onOk) override {
        popups.push_back(textKey);
        popupOks.push_back(std::move(onOk));
    }
    void PostQuestStory(const std::string& questName) override { stories.push_back("&name=" + questName); }
    bool HasPetAtLevelTen(int templateId) const override { return pets.count(templateId) != 0; }
    bool HasTowerOnLand(int templateId) const override { return landTowers.count(templateId) != 0; }
    bool HasTowerFullyUpgraded(int templateId) const override {
        return upgradedTowers.count(templateId) != 0;
    }

    bool state = true;
    bool tablet = false;
    bool wide = false;
    bool coppa = false;
    bool camera = false;
    mutable int cameraAsks = 0;
    int menuClears = 0;
    std::vector<int> menuItems;
    int tutorialClears = 0;
    int island = -1;
    int plantShopClears = 0;
    std::vector<bool> options;
    int worldGuidance = 0;
    int sideBarRefreshes = 0;
    std::vector<std::pair<int, int>> windows;
    std::vector<std::pair<int, std::string>> congratulations;
    std::vector<std::function<void()>> closers;
    std::vector<int> givers;
    std::vector<std::pair<int, std::string>> pretexts;
    std::vector<std::string> popups;
    std::vector<std::function<void()>> popupOks;
    std::vector<std::string> stories;
    std::set<int> pets;
    std::set<int> landTowers;
    std::set<int> upgradedTowers;
};

class FakeTracking : public game::NullTrackingServices {
public:
    void SendEvent(int id, const std::vector<int64_t>& values) override { events.emplace_back(id, values); }
    int Count(int id) const;
    // The values of the last event `id`; empty when none.
    std::vector<int64_t> Last(int id) const;
    std::vector<std::pair<int, std::vector<int64_t>>> events;
};

// The market's entries on sale and its unlocked subcategory entries; the
// price records go into the price table.
class FakeMarket : public game::IMarketEntries {
public:
    void RemoveConditionalEntries() override { ++removals; }
    bool IsTemplateOnSale(int templateId) const override { return onSale.count(templateId) != 0; }
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override;

    // A price record for the template: currency, regular currency, price,
    // subcategory.
    static void Price(int templateId, int currency, int regularCurrency, int price, int subcategory = 0);
    // On sale, for coins.
    void SellForCoins(std::initializer_list<int> ids);

    std::set<int> onSale;
    std::map<int, std::vector<int>> unlocked;  // subcategory -> templates
    int removals = 0;
};

// The town state's answer to the visit mode.
class VisitMode : public game::IMapQueries {
public:
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return mode; }
    int mode = 0;
};

struct TaskRow {
    int id;
    int kind;
    int target;
    int object;
};

// Tables, clock, user folder, player and manager; a town only on request.
class QuestTest : public ::testing::Test {
protected:
    static constexpr int64_t kStart = 1000000;
    static constexpr int kDecoration = 200;
    static constexpr int kOtherDecoration = 201;

    QuestTest();
    ~QuestTest() override;
    void SetUp() override;
    void TearDown() override;

    // Table rows.
    static void AddTask(int id, int kind, int target, int object, int skipPrice = 0, int trackingValue = 0);
    static void AddCondition(int id, int kind, int value, int param);
    // A quest of the tasks and conditions; rewards coins, rubies, mana, xp.
    static CQuestTemplateEntity& AddQuest(int id, std::vector<int32_t> tasks,
                                          std::vector<int32_t> conditions = {},
                                          std::vector<int> rewards = {0, 0, 0, 0});
    // Makes the manager again (a new run), with the same services.
    void RestartManager();
    // A 40 x 40 town in the given visit mode; `count` decorations of a template.
    void MakeTown(int visitMode = 0);
    void PlaceDecorations(int templateId, int count);
    std::vector<int32_t> Progress(int questId);
    std::string Path(const std::string& name) const { return m_dir / name; }

    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;
    FakeHost m_host;
    FakeTracking m_tracking;
    FakeMarket m_market;
    VisitMode m_visit;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<CQuestManager> m_quests;
    // The game clock over a configuration of time ratio 1.
    struct RatioOne : game::IGameConfig {
        uint16_t GetTimeRatio() const override { return 1; }
    } m_ratio;
    game::GameClock m_clock{m_ratio};
    // The clock, the shop's entries, the profile's and the quest manager's
    // answers, as the game gives them.
    game::Session m_session{.clock = m_clock,
                            .marketEntries = m_market,
                            .purse = game::ProfilePurse(),
                            .questEvents = game::QuestManagerEvents(),
                            .townPlayer = game::ProfileTownPlayer()};
    std::unique_ptr<game::CGameMap> m_map;
    int m_nextTile = 0;
};

}  // namespace questtest
