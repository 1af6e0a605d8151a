// Jewel towers: their fixed site, levels built over game time, the energy
// each level gives, coin and ruby upgrades with their popups, the land under
// them, and the tower manager's questions about the town's towers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CJewelTowerEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerUpgradeTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Purse.h"
#include "game/contracts/TowerScreens.h"
#include "game/map/GroundMapOwner.h"
#include "game/map/JewelTower.h"
#include "game/map/TowerManager.h"
#include "game/map/tests/TimerBuildingSupport.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CJewelTower;

constexpr std::uint32_t kTowerTag = MakeEntityTag("JTTE");
constexpr int kTower = 4900;
// The level templates use ids 4901 to 4903 and share the template manager with the towers, so the
// second tower's id keeps clear of them.
constexpr int kOtherTower = 4910;
constexpr int kColumn = 10;
constexpr int kRow = 12;

// One upgrade level. period is the wait between two energies and build the time to build, both in
// seconds of game time. A price of 0 means the level isn't paid in that currency.
struct LevelSpec {
    int id;
    int coins;
    int rubies;
    int energy;
    int period;
    int build;
};
// Levels 0 and 1 cost coins, level 2 rubies.
constexpr LevelSpec kLevels[] = {
    {4901, 100, 0, 5, 60, 30}, {4902, 300, 0, 8, 60, 60}, {4903, 0, 7, 12, 40, 120}};

class Wallet : public game::IPurse {
public:
    std::int32_t GetMoney(std::int32_t type) const override {
        // Type 0 is coins and type 1 rubies; other types read as an empty purse.
        return type == 0 ? coins : type == 1 ? rubies : 0;
    }
    bool Apply(const game::PurseChange& change) override {
        // Refuses anything but money, leaving both balances as they were.
        if (change.entry != game::PurseEntry::kMoney) return false;
        std::int32_t& purse = change.id == 0 ? coins : rubies;
        // A cost arrives as a negative amount, so 150 coins and -100 leave 50. The balance stops
        // at 0 instead of going negative.
        purse = std::max(0, purse + change.amount);
        return true;
    }
    std::int32_t coins = 0;
    std::int32_t rubies = 0;
};

// Stands in for the player's windows and only records what the tower asks for. Nothing is answered
// by itself: a test accepts a coin offer by calling accept.
class Screens : public game::ITowerScreens {
public:
    void OpenUpgradeWindow(CJewelTower& tower) override { opened.push_back(&tower); }
    void RemoveUpgradeWindow(const CJewelTower&) override { ++removed; }
    void ShowInsufficientCoins(int price, std::function<void()> accepted) override {
        coinOffers.push_back(price);
        // Only the newest offer's callback is kept; an earlier one is replaced.
        accept = std::move(accepted);
    }
    void ShowNoRubies(int price) override { rubyPopups.push_back(price); }
    std::vector<CJewelTower*> opened;
    int removed = 0;
    std::vector<int> coinOffers;
    std::vector<int> rubyPopups;
    std::function<void()> accept;
};

// Records every value list (the town fixture's host keeps two values).
class Host : public towntest::RecordingHost {
public:
    void TrackEventValues(int id, const std::vector<int>& values) override {
        events.emplace_back(id, values);
    }
    std::vector<std::pair<int, std::vector<int>>> events;
};

class JewelTowerTest : public ::testing::Test {
protected:
    // Templates, the tower type and the manager are set up before a test body places its first
    // tower. The levels' numbers come from kLevels, so prices and times in the tests can be
    // checked against that table.
    JewelTowerTest() {
        CTemplateManager& templates = *CTemplateManager::GetInstance();
        AddTowerTemplate(templates, kTower, kColumn, kRow);
        AddTowerTemplate(templates, kOtherTower, 20, 4);
        for (const LevelSpec& l : kLevels) {
            auto level = std::make_shared<CJewelTowerUpgradeTemplateEntity>();
            level->SetId(l.id);
            level->SetInt1(l.coins);
            level->SetInt2(l.rubies);
            level->SetInt3(l.energy);
            // The duration field carries the wait between energies, not the build time; that one
            // is in Int4 below.
            level->SetUpgradeDuration(l.period);
            level->SetInt4(l.build);
            level->SetTextId("STR_LEVEL_" + std::to_string(l.id));
            // Makes 4951 to 4953, the level ids that the tracking events are expected to carry.
            level->SetTrackingItemId(l.id + 50);
            templates.Insert(l.id, level);
        }
        CJewelTower::Register();
        CTowerManager::CreateInstance();
    }
    // Runs before the members are destroyed, so the manager and its list of towers go while the
    // town still exists. The next test starts with an empty list.
    ~JewelTowerTest() override { CTowerManager::DestroyInstance(); }

    static void AddTowerTemplate(CTemplateManager& templates, int id, int column, int row) {
        auto tower = std::make_shared<CJewelTowerTemplateEntity>();
        tower->SetId(id);
        // The column is the second number and the row the first; swapping them would move the site
        // to (12, 10).
        tower->SetTowerInt2(column);
        tower->SetTowerInt1(row);
        tower->SetSizeX(2);
        tower->SetSizeY(2);
        tower->SetTextId("STR_TOWER");
        // The tracking id and type differ from the template id, so a test can tell from an event
        // which of the three was sent.
        tower->SetTrackingItemId(id + 1);
        tower->SetTrackingItemType(id + 2);
        // The position in this list is the level: entry 0 is what an unbuilt tower, level -1,
        // builds first.
        tower->m_towerIntList1 = {kLevels[0].id, kLevels[1].id, kLevels[2].id};
        templates.Insert(id, tower);
    }

    // A tower placed anywhere goes to its template's site.
    CJewelTower& Place(int templateId = kTower) {
        game::CMapElement* element = m_town.Place(kTowerTag, templateId, 1, 1);
        auto* tower = dynamic_cast<CJewelTower*>(element);
        // An EXPECT, because gtest's fatal ASSERT macros work only in functions that return void.
        EXPECT_NE(tower, nullptr);
        // The tests enter each tower in the manager themselves, so list positions follow the order
        // of the Place calls.
        CTowerManager::GetInstance()->AddTower(element);
        return *tower;
    }
    // Runs the town map's elements for `seconds` of game time.
    void Run(CJewelTower& tower, int seconds) {
        // The clock moves first, so the update already sees the new time. Builds and energy follow
        // this clock, whereas the cool-down counts the milliseconds given to Update.
        m_clock.Advance(seconds);
        tower.Update(100);
    }
    // A tower with `level` built and its cool-down over.
    CJewelTower& Built(int level) {
        CJewelTower& tower = Place();
        m_wallet.coins = 10000;
        m_wallet.rubies = 100;
        for (int i = 0; i <= level; ++i) {
            // Upgrade starts the level without checking or taking the price, unlike TryUpgrade:
            // after Built(1) the wallet still holds its 10000 coins.
            tower.Upgrade();
            // Both waits are needed in this order. The cool-down starts once the build has ended,
            // and the level is shown only after it.
            Run(tower, kLevels[i].build);
            tower.Update(CJewelTower::kCoolDownMs);
        }
        EXPECT_EQ(tower.GetShownLevel(), level);
        return tower;
    }

    Screens m_screens;
    Host m_host;
    Wallet m_wallet;
    // The town owns the land through the unique_ptr below; this pointer is kept so that tests can
    // resize it. It has to be declared before m_town, whose initializer reads it.
    towntest::LandRect* m_land = new towntest::LandRect(0, 0, 40, 40);
    // The session is given the host, wallet and screens, so they are declared earlier and outlive
    // the town.
    towntest::TownFixture m_town{
        game::Session{.mapHost = m_host, .purse = m_wallet, .towerScreens = m_screens},
        std::unique_ptr<game::IGroundMap>(m_land)};
    timertest::FakeClock m_clock;
};

TEST_F(JewelTowerTest, ATowerStandsOnItsSiteUnbuiltAndOpensItsWindow) {
    CJewelTower& tower = Place();
    EXPECT_EQ(tower.GetColumnAndRow(), std::make_pair(kColumn, kRow))
        << "the template's site, not the record's";
    // The record said (1, 1); moving to the site also corrects the record.
    EXPECT_EQ(tower.GetEntity().GetTileX(), kColumn);
    // -1 stands for unbuilt. GetLevel rises as soon as an upgrade starts, GetShownLevel only when
    // the build and its cool-down are over.
    EXPECT_EQ(tower.GetLevel(), -1);
    EXPECT_EQ(tower.GetShownLevel(), -1);
    EXPECT_EQ(tower.GetLevelCount(), 3);
    EXPECT_FALSE(tower.IsMaxLevel());
    Run(tower, 100000);
    EXPECT_FALSE(tower.IsReadyToCollect()) << "an unbuilt tower gives no energy";
    tower.OnDefaultClick(game::CVisualMapObject::kClickStart);
    EXPECT_EQ(m_screens.opened, std::vector<CJewelTower*>{&tower});
    // A tap on a tower with nothing to collect opens the window and gives no energy.
    EXPECT_TRUE(m_town.icons.icons.empty());

    // The level texts and prices the window reads; outside the list the
    // tower's own name and no price.
    const struct {
        int level;
        const char* name;
        int coins;
        int rubies;
        bool coinLevel;
    } levels[] = {{-1, "STR_TOWER", 0, 0, false},
                  {0, "STR_LEVEL_4901", 100, 0, true},
                  {1, "STR_LEVEL_4902", 300, 0, true},
                  {2, "STR_LEVEL_4903", 0, 7, false},
                  {3, "STR_TOWER", 0, 0, false}};
    for (const auto& l : levels) {
        EXPECT_EQ(tower.GetLevelName(l.level), l.name) << l.level;
        EXPECT_EQ(tower.GetCoinPrice(l.level), l.coins) << l.level;
        EXPECT_EQ(tower.GetRubyPrice(l.level), l.rubies) << l.level;
        // IsCoinLevel is static and goes by the level number alone. It is false for -1 and 3 as
        // well, so false doesn't by itself mean a ruby price.
        EXPECT_EQ(CJewelTower::IsCoinLevel(l.level), l.coinLevel) << l.level;
    }
}

TEST_F(JewelTowerTest, ACoinUpgradeBuildsOverItsDurationThenGivesEnergyAfterThePeriod) {
    CJewelTower& tower = Place();
    m_wallet.coins = 150;
    tower.TryUpgrade();
    EXPECT_EQ(m_wallet.coins, 50);
    EXPECT_EQ(tower.GetLevel(), 0);
    EXPECT_TRUE(tower.IsBuilding());
    EXPECT_EQ(tower.GetShownLevel(), -1) << "the level shows once it is built";
    EXPECT_EQ(tower.GetSparkCount(), 4);
    EXPECT_TRUE(tower.IsClickRunning()) << "the build's progress bar runs";
    EXPECT_EQ(m_host.saves, 1);
    ASSERT_EQ(m_host.events.size(), 1u);
    EXPECT_EQ(m_host.events[0].first, CJewelTower::kCoinUpgradeEvent);
    // The price, the tower's tracking id and type, then the tracking id of the level bought: 4901
    // + 50 = 4951.
    EXPECT_EQ(m_host.events[0].second, (std::vector<int>{100, kTower + 1, kTower + 2, 4951}));
    EXPECT_EQ(m_town.quests.events.size(), 0u) << "not the last level";

    m_wallet.coins = 1000;
    // The 1000 coins make sure the refusal comes from the running build and not from the price.
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), 0) << "no upgrade while building";

    Run(tower, 29);
    EXPECT_TRUE(tower.IsBuilding());
    // 29 + 1 reaches the 30 seconds of level 0; for a build, reaching the time is enough.
    Run(tower, 1);
    EXPECT_FALSE(tower.IsBuilding());
    EXPECT_FALSE(tower.IsClickRunning());
    EXPECT_EQ(tower.GetSparkCount(), 0);
    EXPECT_EQ(tower.GetShownLevel(), -1) << "cooling down";
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), 0) << "no upgrade while cooling down";
    // The update that ended the build doesn't count toward the cool-down. It takes the full
    // kCoolDownMs from here, so 100 ms short still shows the old level.
    tower.Update(CJewelTower::kCoolDownMs - 100);
    EXPECT_EQ(tower.GetShownLevel(), -1);
    tower.Update(100);
    EXPECT_EQ(tower.GetShownLevel(), 0);

    // The first energy: build duration plus collect period after the start.
    EXPECT_FALSE(tower.IsReadyToCollect());
    Run(tower, 60);  // exactly the period after the build: not yet
    EXPECT_FALSE(tower.IsReadyToCollect());
    EXPECT_FALSE(tower.IsStatusIconShown());
    // The energy needs more than 30 + 60 = 90 seconds since the start. The cool-down updates don't
    // move the clock, so this is second 91.
    Run(tower, 1);
    EXPECT_TRUE(tower.IsReadyToCollect());
    EXPECT_TRUE(tower.IsStatusIconShown());
    EXPECT_EQ(tower.GetStatusIconAnimation(), CJewelTower::kStatusEnergy);
    tower.OnDefaultClick(game::CVisualMapObject::kClickStart);
    ASSERT_EQ(m_town.icons.icons.size(), 1u);
    EXPECT_EQ(m_town.icons.icons[0].amount, 5);
    EXPECT_EQ(m_town.icons.icons[0].kind, CJewelTower::kEnergyIcon);
    // The next period counts from the tap, not from the moment the energy became ready, so time
    // spent uncollected is not carried over.
    EXPECT_EQ(tower.GetLastCollectTime(), timertest::FakeClock::Seconds());
    EXPECT_FALSE(tower.IsReadyToCollect());
    EXPECT_FALSE(tower.IsStatusIconShown());
    EXPECT_TRUE(m_screens.opened.empty()) << "a collecting tap opens no window";
    tower.OnDefaultClick(game::CVisualMapObject::kClickStart);
    EXPECT_EQ(m_screens.opened.size(), 1u) << "not ready: the window";

    // The level and the last collect are the record's: a save keeps them.
    const auto* record = dynamic_cast<const CJewelTowerEntity*>(&tower.GetEntity());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetUpgradeLevel(), 0);
}

TEST_F(JewelTowerTest, MissingCoinsOfferTheDifferenceAndTheOfferFindsItsTowerAgain) {
    CJewelTower& tower = Place();
    m_wallet.coins = 60;
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), -1);
    EXPECT_EQ(m_screens.removed, 1) << "the window leaves for the offer";
    // The popup is handed the whole price of 100, not the 40 that are missing. Nothing has been
    // charged or saved at this point.
    EXPECT_EQ(m_screens.coinOffers, std::vector<int>{100});
    EXPECT_EQ(m_host.saves, 0);
    ASSERT_TRUE(m_screens.accept);

    // Accepted: the popup paid the missing coins, the upgrade completes.
    m_wallet.coins = 100;
    // The callback takes the full price itself: 100 - 100 = 0.
    m_screens.accept();
    EXPECT_EQ(tower.GetLevel(), 0);
    EXPECT_EQ(m_wallet.coins, 0);
    EXPECT_EQ(m_host.saves, 1);

    // An offer accepted after its tower left the town does nothing.
    CJewelTower& other = Place(kOtherTower);
    m_wallet.coins = 0;
    other.TryUpgrade();
    ASSERT_EQ(m_screens.coinOffers.size(), 2u);
    // The manager lets go of its towers before the element leaves the map, so it never lists one
    // that is gone. The reference other is not used after the removal.
    CTowerManager::GetInstance()->Clear();
    m_town.Map().RemoveElement(&other, true);
    m_wallet.coins = 100;
    // The callback has to look the tower up again and finds none. The untouched 100 coins show
    // that it gives up before paying.
    m_screens.accept();
    EXPECT_EQ(m_wallet.coins, 100);
    EXPECT_EQ(m_host.saves, 1);
}

TEST_F(JewelTowerTest, LaterLevelsCostRubiesAndTheLastRaisesItsQuestEvent) {
    CJewelTower& tower = Built(1);
    // Built has already run two upgrades, so events and saves are reset to see only what follows.
    m_host.events.clear();
    m_host.saves = 0;
    m_wallet.rubies = 6;
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), 1);
    // With 6 rubies for a price of 7 there is only a notice. Unlike the coin offer it brings no
    // callback, so the player has to try again.
    EXPECT_EQ(m_screens.rubyPopups, std::vector<int>{7});
    EXPECT_EQ(m_screens.removed, 1);
    EXPECT_TRUE(m_screens.coinOffers.empty());
    EXPECT_EQ(m_wallet.rubies, 6);

    m_wallet.rubies = 10;
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), 2);
    // 10 - 7 = 3.
    EXPECT_EQ(m_wallet.rubies, 3);
    EXPECT_EQ(m_wallet.coins, 10000) << "no coins for a ruby level";
    EXPECT_TRUE(tower.IsMaxLevel());
    EXPECT_EQ(m_town.quests.events,
              (std::vector<towntest::QuestEvent>{{CJewelTower::kLastLevelQuest, kTower, 1}}));
    ASSERT_EQ(m_host.events.size(), 1u);
    EXPECT_EQ(m_host.events[0].first, CJewelTower::kRubyUpgradeEvent);
    // This list is laid out differently from the coin event's: the price 7 comes fourth, followed
    // by the level's tracking id 4903 + 50.
    EXPECT_EQ(m_host.events[0].second, (std::vector<int>{3, kTower + 1, kTower + 2, 7, 4953}));
    EXPECT_EQ(m_host.saves, 1);

    // Ends the build and the cool-down first, so the refusal below can only come from the tower
    // being at its last level.
    Run(tower, 120);
    tower.Update(CJewelTower::kCoolDownMs);
    m_wallet.rubies = 100;
    tower.TryUpgrade();
    EXPECT_EQ(tower.GetLevel(), 2) << "the last level ends upgrading";
    EXPECT_EQ(m_wallet.rubies, 100);
}

TEST_F(JewelTowerTest, ATowerOffTheLandGivesNothingUntilItsSiteBecomesThePlayers) {
    // The site (10, 12) lies outside this land. It is shrunk before the tower is placed, because
    // the tower keeps its own land flag.
    m_land->Set(0, 0, 5, 5);
    CJewelTower& tower = Built(0);
    EXPECT_FALSE(tower.IsOnLand());
    // Far more than the 60 seconds of level 0, so only the missing land holds the energy back.
    Run(tower, 1000);
    EXPECT_FALSE(tower.IsReadyToCollect());
    tower.OnDefaultClick(game::CVisualMapObject::kClickStart);
    EXPECT_EQ(m_screens.opened.size(), 1u);
    EXPECT_TRUE(m_town.icons.icons.empty());

    m_host.events.clear();
    CTowerManager::GetInstance()->ReportNewlyOnLand(m_town.session);
    EXPECT_TRUE(m_host.events.empty()) << "still off the land";
    m_land->Set(0, 0, 40, 40);
    // The map's refresh of every element's land flag leaves the report to the manager.
    static_cast<game::IGroundMapOwner&>(m_town.Map()).OnLandChanged();
    EXPECT_FALSE(tower.IsOnLand());
    // This call sets the flag and raises the event and quest. A tower already flagged is passed
    // over, so the second call adds nothing.
    CTowerManager::GetInstance()->ReportNewlyOnLand(m_town.session);
    CTowerManager::GetInstance()->ReportNewlyOnLand(m_town.session);  // reported once
    EXPECT_TRUE(tower.IsOnLand());
    // The wait had gone on while the tower was off the land, so the energy is ready at once.
    EXPECT_TRUE(tower.IsReadyToCollect());
    EXPECT_EQ(m_town.quests.events,
              (std::vector<towntest::QuestEvent>{{CJewelTower::kOnLandQuest, kTower, 1}}));
    ASSERT_EQ(m_host.events.size(), 1u);
    EXPECT_EQ(m_host.events[0], std::make_pair(CJewelTower::kOnLandEvent, std::vector<int>{kTower + 1}));

    // Only the player's own town reports.
    m_land->Set(0, 0, 5, 5);
    // Placed at (20, 4) while the land is small, so it starts off the land and would be due for a
    // report if this were the player's own town.
    CJewelTower& other = Place(kOtherTower);
    m_land->Set(0, 0, 40, 40);
    m_town.visit.Set(1);
    CTowerManager::GetInstance()->ReportNewlyOnLand(m_town.session);
    EXPECT_FALSE(other.IsOnLand());
}

TEST_F(JewelTowerTest, TheManagerAnswersForTheTownsTowers) {
    const CTowerManager& towers = *CTowerManager::GetInstance();
    EXPECT_TRUE(towers.AreAllTowersAtLeast(2)) << "no towers";
    EXPECT_EQ(towers.CountTowersAtLevel2(), 0);
    EXPECT_EQ(towers.GetTower(0), nullptr);
    EXPECT_FALSE(towers.IsTowerAtLeast(0, 0)) << "no tower counts as unbuilt";

    CJewelTower& first = Built(2);
    // The manager's positions follow the order of adding: first is 0, second is 1 and the plain
    // element 2.
    CJewelTower& second = Place(kOtherTower);
    // An element of the list that is no tower counts as unbuilt.
    game::CMapElement* plain = m_town.Place(MakeEntityTag("DECO"), towntest::kDecoration, 2, 2);
    CTowerManager::GetInstance()->AddTower(plain);
    const struct {
        int level;
        bool all;
        bool first;
        bool second;
        bool third;
    } cases[] = {
        {-1, true, true, true, true}, {0, false, true, false, false}, {2, false, true, false, false}};
    // Unbuilt is level -1, so asking for -1 holds for each entry. From 0 up the second tower and
    // the plain element fail, and one failure is enough to make the answer for all towers false.
    for (const auto& c : cases) {
        EXPECT_EQ(towers.AreAllTowersAtLeast(c.level), c.all) << c.level;
        EXPECT_EQ(towers.IsTowerAtLeast(0, c.level), c.first) << c.level;
        EXPECT_EQ(towers.IsTowerAtLeast(1, c.level), c.second) << c.level;
        EXPECT_EQ(towers.IsTowerAtLeast(2, c.level), c.third) << c.level;
    }
    EXPECT_EQ(towers.CountTowersAtLevel2(), 1);
    EXPECT_EQ(towers.GetTower(1), &second);
    // Position 2 exists but holds no tower, so the answer is null, as it is for a position beyond
    // the list.
    EXPECT_EQ(towers.GetTower(2), nullptr);
    EXPECT_EQ(towers.FindTower(first.GetEntity().GetElementId()), &first);
    // The id belongs to a listed element, yet only towers are returned.
    EXPECT_EQ(towers.FindTower(plain->GetEntity().GetElementId()), nullptr);
    EXPECT_EQ(towers.GetTowerPosition(1).x, second.GetPosition().x);
    EXPECT_EQ(towers.GetTowerPosition(1).y, second.GetPosition().y);
}

}  // namespace
