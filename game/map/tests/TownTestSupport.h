#pragma once
// Test support for the town map's registry and elements: a template table
// made in memory, element kinds registered with the factory (a plain
// element and a house built in steps), recording player, market, quests,
// icons, effects and host, and a town map of 40 x 40 tiles over them.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MarketPrices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "game/map/Worker.h"
#include "game/map/tests/MapTestSupport.h"

class CMapTemplateEntity;

namespace towntest {

// Template ids of the table.
constexpr int kHouse = 100;           // production building 2 x 2, 3 build clicks, population 5
constexpr int kMinigameHouse = 101;   // the same, hosting a minigame
constexpr int kQuickHouse = 102;      // 1 build click
constexpr int kDecoration = 200;      // 1 x 1, +10 % within 2 tiles
constexpr int kWideDecoration = 201;  // 2 x 2, +5 % within 2 tiles
constexpr int kLog = 300;             // wild element 3 x 1
constexpr int kWonder = 400;          // 2 x 2, +7 % within 1 tile

// A plain element of any code.
class PlainElement : public game::CMapElement {
public:
    using CMapElement::CMapElement;
};

// An element whose worker answers are set by the test.
class TargetElement : public game::CMapElement {
public:
    using CMapElement::CMapElement;
    bool IsGrowing() const override { return growing; }
    bool CanReceiveWorker() const override { return receivesWorker; }
    bool growing = false;
    bool receivesWorker = false;
};

// A worker whose answers are set by the test; it records what it is told
// and counts its deletion in `deleted` (when given).
class FakeWorker : public game::CWorker {
public:
    FakeWorker(game::CIsoRenderer* renderer, int kind, int homeId, int* deleted = nullptr)
        : CWorker(renderer), m_deleted(deleted) {
        m_kind = kind;
        m_homeId = homeId;
    }
    ~FakeWorker() override {
        if (m_deleted != nullptr) ++*m_deleted;
    }
    bool TryCallOut(int homeId) override {
        ++callOutAsks;
        return ready && homeId == m_homeId;
    }
    void OnElementRemoved(int kind, game::CMapElement* element) override {
        removals.emplace_back(kind, element);
    }
    void AbandonTarget() override { ++abandoned; }
    bool AmIAssignedToQuest(int questId) const override { return questId == quest; }
    bool AmIAssignedToQuest(const std::string& name) const override { return name == questName; }
    bool IsMinigameWorker() const override { return minigameTemplate >= 0; }
    int GetMinigameWorkerTemplateId() const override { return minigameTemplate; }
    void SetQuest(int questId) override { quest = questId; }
    void Dismiss() override { ++dismissed; }

    bool ready = false;
    int quest = -1;
    std::string questName;
    int minigameTemplate = -1;
    int callOutAsks = 0;
    int abandoned = 0;
    int dismissed = 0;
    std::vector<std::pair<int, game::CMapElement*>> removals;

private:
    int* m_deleted;
};

// A house-like building: the step lives in its record, the clicks in its
// template; a tap lasts 3000 ms with the action point at 1000 ms, pays the
// click reward at the action point and builds at the end.
class StepHouse : public game::CConstructable {
public:
    StepHouse(const CMapElementEntity& record, game::CGameMap* map, bool minigame);
    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;
    _StatusDescription GetStatusDescription() const override;
    void OnDefaultClick(EEventScheduling stage) override;
    std::vector<int> stages;
};

class FakePlayer : public game::ITownPlayer {
public:
    int GetNextInstanceId() const override { return nextId; }
    void SetNextInstanceId(int id) override { nextId = id; }
    int GetTutorialStep() const override { return tutorialStep; }
    void SetTutorialStep(int step) override { tutorialStep = step; }
    bool IsIdRecorded(int id) const override { return recorded.count(id) != 0; }
    int GetAchievementProgress(int id) const override;
    void AddAchievementProgress(int id, int amount) override { achievements[id] += amount; }
    void SetAchievementProgress(int id, int value) override { achievements[id] = value; }
    void SetPopulationValue(int population) override { populationValue = population; }
    void SetPopulationText(const std::string& text) override { populationText = text; }
    bool IsPetTutorialStep() const override { return petTutorial; }
    int GetPetTutorialStep() const override { return petTutorialStep; }
    void SetPetTutorialStep(int step) override { petTutorialStep = step; }

    int nextId = 0;
    int tutorialStep = 12;
    std::map<int, int> recorded;
    std::map<int, int> achievements;
    int populationValue = -1;
    std::string populationText;
    bool petTutorial = false;
    int petTutorialStep = -1;
};

class FakeMarket : public game::IMarketPrices {
public:
    bool FindPrice(int templateId, int& kind, int& amount) const override;
    void RefreshUnlockedItems(bool markNew) override { refreshes.push_back(markNew); }
    std::map<int, std::pair<int, int>> prices;  // template -> kind, amount
    std::vector<bool> refreshes;
};

struct QuestEvent {
    int kind;
    int object;
    int value;
    bool operator==(const QuestEvent& o) const {
        return kind == o.kind && object == o.object && value == o.value;
    }
};

class RecordingQuests : public game::IQuestEvents {
public:
    void NotifyEvent(int kind, int object, int value) override { events.push_back({kind, object, value}); }
    std::vector<QuestEvent> events;
};

struct Icon {
    int amount;
    int kind;
    bool progressCounter;
};

class RecordingIcons : public game::IFlyingIconManager {
public:
    void AddIcons(int amount, int kind, const kesto::core::Vector2f&, bool progressCounter, bool) override {
        icons.push_back({amount, kind, progressCounter});
    }
    void AddItemIcon(const kesto::core::Vector2f&, int itemTemplateId, int count, bool) override {
        items.emplace_back(itemTemplateId, count);
    }
    int Total(int kind) const;
    std::vector<Icon> icons;
    std::vector<std::pair<int, int>> items;  // template, count
};

class RecordingEffects : public game::IMapEffects {
public:
    void SpawnParticleFx(const char* name, int, int) override { particles.emplace_back(name); }
    void ShowCollectFx(int kind, int amount, int column, int row, float offsetX, float offsetY) override {
        shown.push_back({kind, amount, column, row, offsetX, offsetY});
    }
    void CreateFx(int kind, int column, int row, float offsetX, float offsetY) override {
        shown.push_back({kind, -1, column, row, offsetX, offsetY});
    }
    struct Shown {
        int kind;
        int amount;  // -1: an effect of the kind
        int column;
        int row;
        float offsetX;
        float offsetY;
    };
    std::vector<std::string> particles;
    std::vector<Shown> shown;
};

class RecordingHost : public game::IMapHost {
public:
    void SaveGame() override { ++saves; }
    void ShowTutorialForCurrentLevel() override { ++tutorials; }
    void TrackEvent(int eventId, int value1, int) override { tracked.emplace_back(eventId, value1); }
    bool IsTablet() const override { return tablet; }
    bool IsLargeScreen() const override { return largeScreen; }
    bool IsPopupStateCurrent() const override { return popup; }
    bool tablet = false;
    bool largeScreen = false;
    bool popup = false;
    int saves = 0;
    int tutorials = 0;
    std::vector<std::pair<int, int>> tracked;
};

// Picks the given items (-1: none) and records what it was asked.
class FakeDrops : public game::IItemDrops {
public:
    int PickCollectionItem(int collectionId) override {
        asked.push_back(collectionId);
        return collectionItem;
    }
    int PickInventoryItem(int group) override {
        asked.push_back(group);
        return inventoryItem;
    }
    int collectionItem = -1;
    int inventoryItem = -1;
    std::vector<int> asked;
};

// A ground whose player's land is a rectangle of tiles.
class LandRect : public game::IGroundMap {
public:
    LandRect(int column, int row, int columns, int rows) : m_c(column), m_r(row), m_w(columns), m_h(rows) {}
    int GetWidthInCells() const override { return 8; }
    int GetHeightInCells() const override { return 8; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    bool IsAreaOnGround(const game::CVisualMapObject*, int column, int row, int columns,
                        int rows) const override;

    void Set(int column, int row, int columns, int rows) {
        m_c = column;
        m_r = row;
        m_w = columns;
        m_h = rows;
    }

private:
    int m_c;
    int m_r;
    int m_w;
    int m_h;
};

// The session of `parts`' members where they are not null forms, else
// those of `base`.
game::Session Overlay(const game::Session& parts, const game::Session& base);

// Fakes of a test's own (not owned; they outlive the fixture) for the town
// fixture's session, where the fixture has none.
struct TownExtras {
    game::IPurse* purse = nullptr;
    game::IQuestEvents* questEvents = nullptr;
};

// The template table, the factory's kinds and every fake in its session; a
// town map of the player's own town (visit mode 0) made over `ground`, whose
// session holds the fixture's fakes and, for its other members, those of
// `parts` (a test's own fakes; they outlive the fixture).
class TownFixture {
public:
    explicit TownFixture(std::unique_ptr<game::IGroundMap> ground = nullptr, TownExtras extras = {});
    explicit TownFixture(const game::Session& parts, std::unique_ptr<game::IGroundMap> ground = nullptr);
    ~TownFixture();

    static std::unique_ptr<CMapElementEntity> Record(std::uint32_t code, int templateId, int column, int row,
                                                     int id = 0);
    // Made by the factory and added; null when the factory made nothing.
    game::CMapElement* Place(std::uint32_t code, int templateId, int column, int row, int id = 0,
                             bool firstPlacement = false);
    game::CGameMap& Map() { return *m_map; }

    FakePlayer player;
    FakeMarket market;
    RecordingQuests quests;
    RecordingIcons icons;
    RecordingEffects effects;
    RecordingHost host;
    FakeDrops drops;
    maptest::VisitMode visit{0};
    // What the map and its elements answer through.
    game::Session session;

private:
    std::unique_ptr<game::CGameMap> m_map;
};

}  // namespace towntest
