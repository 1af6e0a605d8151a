// An island's exploration on the town map: the first visit's flower and
// random elements, the encounter rolled and spawned, creatures closing in
// and struck, clearing and converting the island, losing it, and the
// curtain, danger area and zone ids that go with it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "datarecords/entities/EncounterTemplateManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CCreatureTemplateEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CSpecialElementTemplateEntity.h"
#include "datarecords/entities/gen/CTreasureTemplateEntity.h"
#include "datarecords/entities/gen/CWildThingEntity.h"
#include "datarecords/entities/gen/CWildThingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/CloudCurtain.h"
#include "game/map/Creature.h"
#include "game/map/DangerAreaFx.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IslandEncounters.h"
#include "game/map/IsoRenderer.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/SpecialElement.h"
#include "game/map/Treasure.h"
#include "game/map/WildElement.h"
#include "game/map/WorldManager.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CCreature;
using game::CGameMap;
using game::CMapElement;
using game::CTreasure;
using game::CWildElement;
using game::CWorldManager;

constexpr int kFlower = 459;
constexpr int kBat = 448;   // 1 hit point
constexpr int kFrog = 449;  // 3 hit points
constexpr int kChest = 700;
constexpr int kRock = 610;             // group 484, 2 hits, draw priority 2
constexpr int kExplorationBush = 611;  // group 485, 1 hit, draw priority 1
constexpr int kStump = 612;            // group 487 (group 486 stays empty)
constexpr int kMarker = 620;
constexpr int kExplorationIsland = 5;

// Time stands still unless a test moves it, so a time stored on the tile while entering equals the
// one read from the clock afterwards, and a span such as the 30 in the clearing test comes out
// exact.
std::int64_t ExplorationNow() {
    return 1'700'000'000'000;
}

using UserFolder = kesto_test::UserFolderShell;

class Player : public towntest::FakePlayer {
public:
    // Kept in the player and not in the map, so an id recorded on one island is still known when
    // the test enters the next one.
    void RecordId(int id) override { recorded[id] = 1; }
    std::int64_t GetMinigameStartTime() const override { return startTime; }
    std::int64_t startTime = 0;
};

class ExplorationHost : public game::IExplorationHost {
public:
    // Stores the kind at the moment of the call. The tile is passed by reference and changes
    // later, so kindsShown is a history and not the present state.
    void OnIslandChanged(const CHexaTileEntity& tile) override { kindsShown.push_back(tile.GetKind()); }
    void RefreshExploration(const CHexaTileEntity&) override { ++refreshes; }
    void LoadHomeMap() override { ++homes; }
    void ShowPopup(const char* text, std::function<void()> onOk) override {
        popups.emplace_back(text);
        // The popup's answer is kept and not run. A test can look at the state while the popup is
        // open and then press OK itself by calling ok().
        ok = std::move(onOk);
    }
    void TrackEvent(int id, const std::vector<int>& values) override { events.emplace_back(id, values); }
    std::vector<int> kindsShown;
    int refreshes = 0;
    int homes = 0;
    std::vector<std::string> popups;
    std::function<void()> ok;
    std::vector<std::pair<int, std::vector<int>>> events;
};

// Builds the smallest usable template: square, with size for both sides. The category is what
// random placement groups the wild elements by; fields of a particular type are set by the caller.
template <class T>
std::shared_ptr<T> ExplorationTemplate(int id, int category = 0, int size = 1) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetCategory(category);
    t->SetSizeX(static_cast<int16_t>(size));
    t->SetSizeY(static_cast<int16_t>(size));
    return t;
}

std::unique_ptr<CMapElement> MakePlain(const CMapElementEntity& record, CGameMap* map,
                                       const game::SElementMakeContext&) {
    return std::make_unique<towntest::PlainElement>(record, map);
}

// Collects borrowed pointers in the map's own element order. Dying creatures are included for as
// long as the map holds them, and the list is a copy, so the map may gain elements while a caller
// walks through it.
std::vector<CCreature*> Creatures(const CGameMap& map) {
    std::vector<CCreature*> out;
    for (const auto& e : map.GetElements()) {
        if (auto* c = dynamic_cast<CCreature*>(e.get())) out.push_back(c);
    }
    return out;
}

// Compares type codes, so elements already marked for removal count until an update takes them off
// the map.
int Count(const CGameMap& map, std::uint32_t code) {
    int n = 0;
    for (const auto& e : map.GetElements()) n += e->GetTypeCode() == code ? 1 : 0;
    return n;
}

// The larger of the two offsets, so a diagonal step counts as one: (23, 20) and (23, 23) are both
// 3 cells from (20, 20). Random placement is checked with the straight-line distance instead.
int CellDistance(const CMapElement& e, int column, int row) {
    const auto cell = e.GetColumnAndRow();
    return std::max(std::abs(cell.first - column), std::abs(cell.second - row));
}

class ExplorationTest : public ::testing::Test {
protected:
    // Puts the process-wide services in a known state and fills the template managers before any
    // map exists. The fixed time and the seed make each run repeat; TearDown undoes all that would
    // leak into another test.
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        kesto::SystemImpl::SetTimeSource(&ExplorationNow);
        kesto::core::RandomSeedWith(7);
        ResetGameClock();
        CTemplateManager& templates = *CTemplateManager::CreateInstance();
        templates.Insert(kFlower, ExplorationTemplate<CDecorationTemplateEntity>(kFlower));
        for (auto [id, hp] : {std::pair{kBat, 1}, std::pair{kFrog, 3}}) {
            auto creature = ExplorationTemplate<CCreatureTemplateEntity>(id);
            creature->SetHitPoints(static_cast<int8_t>(hp));
            templates.Insert(id, creature);
        }
        auto chest = ExplorationTemplate<CTreasureTemplateEntity>(kChest);
        // Four different amounts, so the chest test can tell from the amount alone which reward an
        // icon stands for.
        chest->SetCoinReward(10);
        chest->SetEnergyReward(2);
        chest->SetManaReward(1);
        chest->SetCollectXp(5);
        templates.Insert(kChest, chest);
        // The group becomes the template's category and the hits its removal steps. The priority
        // goes in through SetByte2 and later shows up in the element's occupancy flags.
        for (auto [id, group, hits, priority] :
             {std::tuple{kRock, 484, 2, 2}, std::tuple{kExplorationBush, 485, 1, 1},
              std::tuple{kStump, 487, 1, 1}}) {
            auto wild = ExplorationTemplate<CWildThingTemplateEntity>(id, group);
            wild->SetRemovalSteps(static_cast<int8_t>(hits));
            wild->SetByte2(static_cast<int8_t>(priority));
            templates.Insert(id, wild);
        }
        // Two cells on each side, so the marker can lie half on land in the special element test.
        templates.Insert(kMarker, ExplorationTemplate<CSpecialElementTemplateEntity>(kMarker, 0, 2));
        auto encounter = std::make_shared<CEntounterTemplateEntity>();
        encounter->SetId(1);
        // Deliberately not in ascending order (449 before 448), so the sorted list expected after
        // a roll proves that rolling sorts it.
        encounter->m_intList1 = {kFrog, kBat};
        encounter->m_rewardTemplateIds = {kChest};
        CEncounterTemplateManager::CreateInstance()->Insert(1, encounter);
        // TearDown empties the factory, so each test has to register the element types again
        // before a map can make them from records or templates.
        ASSERT_TRUE(CCreature::Register());
        ASSERT_TRUE(CTreasure::Register());
        ASSERT_TRUE(CWildElement::Register());
        ASSERT_TRUE(game::CSpecialElement::Register());
        ASSERT_TRUE(game::CElementFactory::Register(MakeEntityTag("DECO"), &MakePlain));
    }
    void TearDown() override {
        // The map goes first, while the templates, the shell and the session its elements were
        // built with still exist.
        m_map.reset();
        game::CElementFactory::ResetForTests();
        CEncounterTemplateManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        // The shell is a member of this fixture, so the global pointer to it must not survive the
        // test.
        kesto::System::SetShell(nullptr);
        kesto::SystemImpl::SetTimeSource(nullptr);
        ResetGameClock();
    }

    // A new town map of the island, loaded as the town state loads it.
    CGameMap& Enter(int island, int kind) {
        // The old map is destroyed before the new one is made, so map references, element pointers
        // and creature lists from an earlier Enter are dead after this call.
        m_map.reset();
        // The kind is written to the world's tile as well as passed to the map below, so both
        // agree on it. A plain island counts as a first visit and is changed to an encounter
        // island on the way in.
        m_world.GetOrCreateTileEntity(island)->SetKind(static_cast<int8_t>(kind));
        m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
        m_map->SetTownFile(CGameMap::GetGameMapName(island), false);
        m_map->SetIsland(island, kind);
        // The file and the island must be known before LoadTown, which uses them to find the saved
        // town and to decide what a first visit places.
        m_map->LoadTown();
        m_map->SetTownState(&m_visit);
        return *m_map;
    }
    CHexaTileEntity& Tile(int island = kExplorationIsland) { return *m_world.GetOrCreateTileEntity(island); }
    // Advances in whole steps, so a time that is no multiple of the step is rounded up: Run(250)
    // makes three updates of 100 ms. Small steps matter where creatures walk, since one long
    // update moves them differently.
    void Run(int ms, int step = 100) {
        for (int t = 0; t < ms; t += step) m_map->Update(step);
    }
    // Makes the element from a temporary record and puts it straight on the map, which owns it.
    // The pointer returned is good until the map removes the element.
    CMapElement* Place(std::uint32_t code, int templateId, int column, int row) {
        auto record = towntest::TownFixture::Record(code, templateId, column, row);
        return m_map->AddElement(CMapElement::Create(*record, m_map.get()), false);
    }

    kesto_test::TempDir m_user;
    // Needs the path of m_user, so it must stay declared after it. The same goes for m_session
    // below, which is built from the host, icons, visit mode and player above it.
    UserFolder m_shell{m_user.Path() + "/"};
    CWorldManager m_world;
    Player m_player;
    towntest::RecordingIcons m_icons;
    ExplorationHost m_host;
    maptest::VisitMode m_visit{0};
    game::Session m_session{
        .explorationHost = m_host, .flyingIcons = m_icons, .mapQueries = m_visit, .townPlayer = m_player};
    // Declared last and therefore destroyed first, before the session and the world it works with.
    std::unique_ptr<CGameMap> m_map;
};

TEST_F(ExplorationTest, AFirstVisitPlacesTheFlowerAndTwentyElementsTheSameForASeed) {
    std::vector<std::tuple<int, int, int>> first;
    for (int run = 0; run < 2; ++run) {
        // Seeded again for each run, because the first run has used up numbers and the second
        // would otherwise start elsewhere in the sequence.
        kesto::core::RandomSeedWith(11);
        CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
        EXPECT_EQ(Tile().GetKind(), CWorldManager::kEncounterIsland);
        EXPECT_EQ(Tile().GetKindTime(), static_cast<double>(map.GetSession().clock.GetGameTime()));
        // The flower and the 20 random elements. The flower comes first in the list and stands in
        // the middle of the 40 x 40 map.
        ASSERT_EQ(map.GetElements().size(), 21u);
        const CMapElement& flower = *map.GetElements().front();
        EXPECT_EQ(flower.GetTemplateId(), kFlower);
        EXPECT_EQ(flower.GetColumnAndRow(), std::make_pair(20, 20));
        std::vector<std::tuple<int, int, int>> placed;
        for (const auto& e : map.GetElements()) {
            EXPECT_TRUE(e->GetTemplateId() == kFlower || dynamic_cast<CWildElement*>(e.get()) != nullptr);
            placed.emplace_back(e->GetTemplateId(), e->GetColumnAndRow().first, e->GetColumnAndRow().second);
        }
        // The first run only sets the pattern and is compared with itself; the second run is the
        // real check, of template, cell and order alike.
        if (run == 0) first = placed;
        EXPECT_EQ(placed, first) << "the same seed places the same elements";
        Tile().SetKind(CWorldManager::kPlainIsland);
    }
    // A second entry of the now encounter island places nothing more.
    CGameMap& again = Enter(kExplorationIsland, CWorldManager::kEncounterIsland);
    EXPECT_EQ(again.GetElements().size(), 0u) << "nothing was saved; nothing new is spawned";
    EXPECT_TRUE(again.IsReadOnly());
}

TEST_F(ExplorationTest, AnEncounterIsRolledIntoTheTileAndSpawnedAroundTheMiddle) {
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    // Left over on purpose, so the empty list below proves that a roll also forgets the creatures
    // cleared in an earlier encounter.
    Tile().m_clearedElements = {kBat};
    game::RollIslandEncounter(Tile(), 3);
    EXPECT_EQ(Tile().GetEncounterId(), 1);
    EXPECT_EQ(Tile().m_encounterElements, (std::vector<int32_t>{kBat, kFrog})) << "ascending";
    EXPECT_TRUE(Tile().m_clearedElements.empty());
    game::RollIslandEncounter(Tile(), 3);
    EXPECT_EQ(Tile().m_encounterElements.size(), 2u) << "a second roll replaces the list";

    // Spawned twice from the same rolled list. If the second call only added, there would be four
    // creatures.
    game::SpawnIslandEncounter(map);
    game::SpawnIslandEncounter(map);
    ASSERT_EQ(Creatures(map).size(), 2u) << "the previous encounter elements went first";
    for (const CCreature* c : Creatures(map)) {
        const auto cell = c->GetColumnAndRow();
        const double d = std::hypot(cell.first - 20, cell.second - 20);
        // The square root of 800 is about 28.3, the distance from the middle (20, 20) to a corner
        // of the map; one cell more is allowed for placing on whole cells.
        EXPECT_LE(d, std::sqrt(800.0) + 1.0);
    }
}

TEST_F(ExplorationTest, RandomPlacementStaysOnTheRingAndRefusesWhatItCannotPlace) {
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kTownIsland);
    // Nothing to place counts as success, for 0 and for a negative number, and leaves the map
    // untouched. An unknown template is a failure even though a number was asked for.
    EXPECT_TRUE(game::SpawnElementsOnMap(map, 0, kRock, game::kPlaceOnRing));
    EXPECT_TRUE(game::SpawnElementsOnMap(map, -3, kRock, game::kPlaceOnRing));
    EXPECT_TRUE(map.GetElements().empty());
    EXPECT_FALSE(game::SpawnElementsOnMap(map, 2, 9999, game::kPlaceOnRing)) << "an unknown template";
    EXPECT_TRUE(map.GetElements().empty());

    ASSERT_TRUE(game::SpawnElementsOnMap(map, 30, kRock, game::kPlaceOnRing));
    ASSERT_EQ(map.GetElements().size(), 30u);
    for (const auto& e : map.GetElements()) {
        const auto cell = e->GetColumnAndRow();
        EXPECT_LE(std::hypot(cell.first - 20, cell.second - 20), std::sqrt(800.0) + 1.0);
        // The last cell of a 40-cell side is 39. A ring that reaches the corners could otherwise
        // yield a cell just outside.
        EXPECT_LE(cell.first, 39);
        EXPECT_LE(cell.second, 39);
    }
    // Every tile taken: the copies give up after ten attempts each.
    game::COccupancyGrid& grid = *map.GetOccupancyGrid();
    // 0x46 is 70, the same flags a rock sets on its cell, so the whole map looks built over. The
    // failing call must also add nothing, which the unchanged count of 30 shows.
    grid.MarkArea(0, 0, 40, 40, 0x46);
    EXPECT_FALSE(game::SpawnElementsOnMap(map, 3, kExplorationBush, game::kPlaceAnywhere));
    EXPECT_EQ(map.GetElements().size(), 30u);
}

TEST_F(ExplorationTest, CreaturesCloseInOnTheRingAndCountEveryTap) {
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    game::RollIslandEncounter(Tile(), 1);
    game::SpawnIslandEncounter(map);
    // Taken before any time passes. Creatures returns them in map order both times, so the two
    // lists can be compared by index.
    std::vector<int> before;
    for (const CCreature* c : Creatures(map)) before.push_back(CellDistance(*c, 20, 20));
    // 40 seconds bring the ring down to a radius of about 4. The creatures follow it but stay at
    // least 3 cells from the flower, so the island is not lost and the tap checks below can go on.
    Run(40000);
    ASSERT_FALSE(map.IsPaused());
    std::vector<CCreature*> creatures = Creatures(map);
    ASSERT_EQ(creatures.size(), 2u);
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        EXPECT_NEAR(creatures[i]->GetRingRadius(), 4.0f, 0.01f);
        EXPECT_LT(CellDistance(*creatures[i], 20, 20), before[i]) << "it came closer";
        EXPECT_GE(CellDistance(*creatures[i], 20, 20), 3);
    }
    auto record = towntest::TownFixture::Record(MakeEntityTag("CREA"), kBat, 1, 1);
    // Not added to the map, so the map does not update it and its 60-second step cannot disturb
    // the island. One step that long would carry the radius far below 0 without a limit.
    std::unique_ptr<CMapElement> lone = CMapElement::Create(*record, m_map.get());
    lone->Update(60000);
    EXPECT_EQ(static_cast<CCreature&>(*lone).GetRingRadius(), 0.0f) << "never below 0";

    // Three taps on the frog (3 hit points), two while it is busy.
    CCreature* frog = creatures[0]->GetTemplateId() == kFrog ? creatures[0] : creatures[1];
    // A creature takes a fresh hit at once only while it waits. The loop gives it up to 10 seconds
    // in 10 ms steps and ends early; the assertion after it catches a creature that never got
    // there.
    for (int i = 0; i < 1000 && frog->GetBehaviour() != CCreature::kWaiting; ++i) frog->Update(10);
    ASSERT_EQ(frog->GetBehaviour(), CCreature::kWaiting);
    frog->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_EQ(frog->GetHitsTaken(), 1);
    EXPECT_EQ(frog->GetBehaviour(), CCreature::kHit);
    // Only the first tap was applied at once. Of these three, two are counted and wait their turn,
    // and the last would be a fourth tap on 3 hit points: taps 3, pending 3 - 1 = 2.
    frog->OnDefaultClick(CMapElement::kClickStart);
    frog->OnDefaultClick(CMapElement::kClickStart);
    frog->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_EQ(frog->GetTaps(), 3) << "taps past the hit points are ignored";
    EXPECT_EQ(frog->GetPendingHits(), 2);
    // Each of the two updates works off one waiting hit, 1 + 1 + 1 = 3, which kills the frog. The
    // tile then lists the frog alone, since the bat is untouched.
    frog->Update(10);
    frog->Update(10);
    EXPECT_EQ(frog->GetHitsTaken(), 3) << "each arrival applies one pending hit";
    EXPECT_EQ(frog->GetBehaviour(), CCreature::kDying);
    EXPECT_EQ(Tile().m_clearedElements, (std::vector<int32_t>{kFrog}));
}

TEST_F(ExplorationTest, TheHitSoundFollowsTheHitPoints) {
    // The change lies between 1 and 2 hit points; 0 and 9 show that the values beyond both sides
    // fall in with their neighbour.
    const std::pair<int, const char*> cases[] = {
        {0, "sfx_explore_monster_hit_bat.mpc"},
        {1, "sfx_explore_monster_hit_bat.mpc"},
        {2, "sfx_explore_monster_hit_frog.mpc"},
        {9, "sfx_explore_monster_hit_frog.mpc"},
    };
    for (const auto& [hitPoints, sound] : cases)
        EXPECT_STREQ(CCreature::HitSound(hitPoints), sound) << hitPoints;
}

TEST_F(ExplorationTest, ClearingRewardsEachKillMakesTheIslandKindTwoThenATown) {
    // The clock does not move, so the span reported when the island is converted is exactly the 30
    // set here, the fourth value of the event.
    m_player.startTime = m_session.clock.GetGameTime() - 30;
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    game::RollIslandEncounter(Tile(), 1);
    // Counted after the first visit has placed the flower and the wild elements but before the
    // creatures arrive, as the base for the total further down.
    const std::size_t wild = map.GetElements().size();
    game::SpawnIslandEncounter(map);
    CCreature* bat = Creatures(map)[0]->GetTemplateId() == kBat ? Creatures(map)[0] : Creatures(map)[1];
    CCreature* frog = Creatures(map)[0] == bat ? Creatures(map)[1] : Creatures(map)[0];
    // Hits are applied directly, without taps or waiting for an animation. One is enough for the
    // bat and three for the frog.
    bat->TakeHit();
    EXPECT_EQ(bat->GetBehaviour(), CCreature::kDying);
    EXPECT_EQ(Tile().GetKind(), CWorldManager::kEncounterIsland) << "the frog is left";
    EXPECT_EQ(m_host.refreshes, 1);
    EXPECT_EQ(Count(map, MakeEntityTag("TREA")), 1) << "the reward chest";
    for (int i = 0; i < 3; ++i) frog->TakeHit();
    // The bat is still on the map, playing its death, when the frog falls. If it counted as alive,
    // the island would not be cleared by this last hit.
    EXPECT_EQ(Tile().GetKind(), CWorldManager::kClearedIsland) << "a dying creature is not left";
    EXPECT_EQ(Tile().m_clearedElements, (std::vector<int32_t>{kBat, kFrog}));
    EXPECT_EQ(Count(map, MakeEntityTag("TREA")), 2);
    // The host hears of the change of kind once, when the last creature falls, and not at the
    // bat's death, which only caused a refresh.
    EXPECT_EQ(m_host.kindsShown, (std::vector<int>{CWorldManager::kClearedIsland}));
    EXPECT_TRUE(map.FindElementByTemplateId(kFlower)->IsMarked()) << "the first island ever cleared";
    EXPECT_EQ(map.FindElementByTemplateId(kFlower)->GetMarkKind(), CMapElement::kMarkAbove)
        << "the arrow stands a full sprite height above the flower";
    // The record outlives this map because it lies with the player, who is the same on the next
    // island below.
    EXPECT_TRUE(m_player.IsIdRecorded(1193));
    // Two creatures, both dying but not yet removed as no update has run, and one chest for each:
    // 2 + 2 = 4.
    EXPECT_EQ(map.GetElements().size(), wild + 4);

    map.ConvertIslandToTown();
    EXPECT_EQ(Tile().GetKind(), CWorldManager::kTownIsland);
    ASSERT_EQ(m_host.events.size(), 1u);
    EXPECT_EQ(m_host.events[0], std::make_pair(13908, std::vector<int>{20, 4, 14285, 30, 10}));

    // The next island cleared gets no arrow.
    CGameMap& next = Enter(6, CWorldManager::kPlainIsland);
    game::RollIslandEncounter(Tile(6), 1);
    game::SpawnIslandEncounter(next);
    // The list was made before the first kill, so the chests that each death adds to the map do
    // not disturb the loop.
    for (CCreature* c : Creatures(next)) {
        while (c->GetHitsTaken() < c->GetHitPoints()) c->TakeHit();
    }
    EXPECT_EQ(Tile(6).GetKind(), CWorldManager::kClearedIsland);
    EXPECT_FALSE(next.FindElementByTemplateId(kFlower)->IsMarked());
}

TEST_F(ExplorationTest, CreaturesReachingTheMiddleLoseTheIslandOnceAndForgetItsTown) {
    // Written before entering, so there is a town file for the loss to delete later.
    std::ofstream(m_user / "gamemap5") << "town";
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    // The obstacles were placed at random and could stand in the way; with them gone both
    // creatures have free cells on their way to the flower.
    map.RemoveElementsByTemplateId(kRock);
    map.RemoveElementsByTemplateId(kExplorationBush);
    map.RemoveElementsByTemplateId(kStump);
    // One creature on each side, both 3 cells from the flower, so they arrive in the same update
    // and the checks can show that two arrivals still make one loss.
    CMapElement* a = Place(MakeEntityTag("CREA"), kFrog, 23, 20);
    CMapElement* b = Place(MakeEntityTag("CREA"), kBat, 17, 20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    map.Update(60000);  // the ring is gone: both step to 2 cells off the flower
    EXPECT_EQ(CellDistance(*a, 20, 20), 2);
    EXPECT_EQ(CellDistance(*b, 20, 20), 2);
    EXPECT_FALSE(map.IsPaused()) << "at 3 cells it is not lost yet";
    // The loss is noticed one update after the step: the long update began with the creatures at 3
    // cells, this one finds them at 2.
    map.Update(100);
    EXPECT_TRUE(map.IsPaused());
    EXPECT_TRUE(map.IsReadOnly());
    EXPECT_EQ(m_host.popups, (std::vector<std::string>{"STR_POP_EXPLORATION_LOSE"})) << "once";
    ASSERT_EQ(m_host.events.size(), 1u);
    EXPECT_EQ(m_host.events[0].first, 14499);
    // Marked but still on the map, which is why they can be read here. After the popup's OK they
    // are gone and a and b may not be touched.
    EXPECT_TRUE(a->IsMarkedForRemoval() && b->IsMarkedForRemoval());

    // The file, the island's kind and the way home all wait for the player's OK. Before it, the
    // map is merely paused and read-only behind the popup.
    ASSERT_TRUE(m_host.ok);
    m_host.ok();
    EXPECT_FALSE(std::filesystem::exists(m_user / "gamemap5"));
    EXPECT_EQ(Tile().GetKind(), CWorldManager::kPlainIsland);
    EXPECT_EQ(m_host.homes, 1);
    EXPECT_EQ(map.FindElementByTemplateId(kFrog), nullptr);
}

TEST_F(ExplorationTest, APausedMapHoldsItsDangerArea) {
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    // Six cells from the flower: close enough to make the area show, and with only two seconds of
    // running, too far away to lose the island.
    ASSERT_NE(Place(MakeEntityTag("CREA"), kFrog, 26, 20), nullptr);
    Run(2000);
    ASSERT_NE(map.GetDangerArea(), nullptr);
    const float level = map.GetDangerArea()->GetLevel();
    ASSERT_LT(level, 50.0f) << "the frog is near: the area shows";
    map.SetPaused(true);  // as a lost exploration leaves it
    Run(3000);
    // Compared exactly, without a tolerance, because a paused map must not touch the level at all,
    // however long it runs.
    EXPECT_EQ(map.GetDangerArea()->GetLevel(), level);
}

TEST_F(ExplorationTest, TheDangerAreaFollowsTheFirstFlowerOnTheMap) {
    CGameMap& map = Enter(kExplorationIsland, CWorldManager::kPlainIsland);
    maptest::RecordingBackend backend;
    map.GetIsoRenderer()->SetDrawBackend(&backend);
    // The map owns the effect, so the reference lasts as long as this map does.
    game::CDangerAreaFx& danger = *map.GetDangerArea();
    // Draws first and then reads the sprite, because the effect sets its position only while
    // drawing. The origin and zoom must match those in the lambda below, or the two places could
    // not be equal.
    const auto drawnAt = [&] {
        danger.Draw(map, 100.0f, 50.0f, 1.0f);
        return std::make_pair(danger.GetSprite()->x, danger.GetSprite()->y);
    };
    const auto at = [](const CMapElement& e) {
        const kesto::core::Vector2f s = e.GetScreenPositionAt(100.0f, 50.0f, 1.0f);
        return std::make_pair(s.x, s.y);
    };
    CMapElement* first = map.FindElementByTemplateId(kFlower);
    ASSERT_NE(first, nullptr);
    // Added after the flower of the first visit, so it comes later in the map's list and must be
    // passed over while the first one stands.
    CMapElement* second = Place(MakeEntityTag("DECO"), kFlower, 10, 12);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(drawnAt(), at(*first));
    EXPECT_EQ(drawnAt(), at(*first)) << "found again";
    // The first flower is gone after this call. An effect that held on to it from the draws above
    // would now use a dead element, so it has to look again and find the second.
    map.RemoveElement(first, true);
    EXPECT_EQ(drawnAt(), at(*second)) << "the first gone, the next one";
}

TEST_F(ExplorationTest, OnlyIslandsUnderTheCurtainHaveADangerArea) {
    const struct {
        int kind;
        bool curtain;
    } cases[] = {{CWorldManager::kPlainIsland, true},
                 {CWorldManager::kEncounterIsland, true},
                 {CWorldManager::kClearedIsland, true},
                 {CWorldManager::kTownIsland, false}};
    // The curtain and the danger area come and go together: an island that is not yet a town has
    // both, a town has neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CGameMap& map = Enter(kExplorationIsland, c.kind);
        EXPECT_EQ(map.GetCloudCurtain() != nullptr, c.curtain);
        EXPECT_EQ(map.GetDangerArea() != nullptr, c.curtain);
    }
}

TEST_F(ExplorationTest, AbandoningNeverDeletesTheHomeTownOrATownOutsideTheWorld) {
    // Island 1 is the home town, 256 and 300 lie outside the world, and 7 is an ordinary island,
    // the only one whose file may go.
    const std::pair<int, bool> cases[] = {{1, true}, {256, true}, {300, true}, {7, false}};
    for (const auto& [island, kept] : cases) {
        SCOPED_TRACE(island);
        const std::string file = m_user / CGameMap::GetGameMapName(island);
        // A real record file and not plain text, since Enter loads it. The assertion on Save
        // matters: without a file on disk, the check for island 7 would pass with nothing deleted.
        tamsa::RecordDB town(file);
        town.Set("gamemap", tamsa::Record(tamsa::Record::TYPE_BLOB));
        ASSERT_TRUE(town.Save());
        CGameMap& map = Enter(island, CWorldManager::kEncounterIsland);
        map.AbandonIsland();
        EXPECT_EQ(std::filesystem::exists(file), kept);
        // The tile falls back to a plain island in every case, even where the town file is kept.
        EXPECT_EQ(Tile(island).GetKind(), CWorldManager::kPlainIsland);
    }
}

TEST_F(ExplorationTest, AChestLandsOpensOnATapGivesItsRewardsAndFades) {
    Enter(kExplorationIsland, CWorldManager::kTownIsland);
    auto record = towntest::TownFixture::Record(MakeEntityTag("TREA"), kChest, 4, 4);
    // Added with true where Place passes false; the chest then starts out landing, the state the
    // first checks need.
    auto* chest = static_cast<CTreasure*>(m_map->AddElement(CMapElement::Create(*record, m_map.get()), true));
    EXPECT_EQ(chest->GetState(), CTreasure::kLanding);
    chest->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_FALSE(chest->IsOpened()) << "a landing chest takes no tap";
    chest->Update(10);
    EXPECT_EQ(chest->GetState(), CTreasure::kClosed);
    chest->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_EQ(chest->GetState(), CTreasure::kOpening);
    chest->Update(10);
    EXPECT_EQ(chest->GetState(), CTreasure::kOpened);
    // One icon per reward, in a fixed order. Against the amounts from SetUp: 5 is the experience
    // (kind 5), 10 the coins (kind 0), 1 the mana (kind 4) and 2 the energy (kind 2).
    ASSERT_EQ(m_icons.icons.size(), 4u);
    const int kinds[] = {5, 0, 4, 2};
    const int amounts[] = {5, 10, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_icons.icons[i].kind, kinds[i]);
        EXPECT_EQ(m_icons.icons[i].amount, amounts[i]);
    }
    // The opened chest stays for a full second and moves on only once that is exceeded, so 1000 ms
    // leave it open and the next one starts the fade. The fade itself ends on exactly 1000: 999 +
    // 1.
    chest->Update(1000);
    EXPECT_EQ(chest->GetState(), CTreasure::kOpened);
    chest->Update(1);
    EXPECT_EQ(chest->GetState(), CTreasure::kFading);
    chest->Update(999);
    EXPECT_FALSE(chest->IsMarkedForRemoval());
    chest->Update(1);
    EXPECT_TRUE(chest->IsMarkedForRemoval());

    auto landing = towntest::TownFixture::Record(MakeEntityTag("TREA"), kChest, 8, 8);
    auto* purified =
        static_cast<CTreasure*>(m_map->AddElement(CMapElement::Create(*landing, m_map.get()), true));
    // Called while the chest is still landing: it goes straight to opening and takes over from the
    // player, so the tap that follows has no effect.
    purified->Purify();
    EXPECT_EQ(purified->GetState(), CTreasure::kOpening);
    purified->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_FALSE(purified->IsOpened()) << "no tap once purified";
}

TEST_F(ExplorationTest, AWildElementFallsToItsHitsAndKeepsThemInItsRecord) {
    Enter(kExplorationIsland, CWorldManager::kTownIsland);
    auto* rock = static_cast<CWildElement*>(Place(MakeEntityTag("WILD"), kRock, 4, 4));
    auto* bush = static_cast<CWildElement*>(Place(MakeEntityTag("WILD"), kExplorationBush, 8, 8));
    // The two values differ by 64, the flag that priority 2 adds to the 6 both share.
    EXPECT_EQ(rock->GetOccupancyFlags(), 70u) << "draw priority 2";
    EXPECT_EQ(bush->GetOccupancyFlags(), 6u);
    rock->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_EQ(rock->GetHitsTaken(), 1);
    EXPECT_FALSE(rock->IsRemoved());
    // The second tap is the last the rock can take, so the third must not push the count past 2.
    // After that it needs one second, 999 + 1 ms, before it is marked for removal.
    rock->OnDefaultClick(CMapElement::kClickStart);
    rock->OnDefaultClick(CMapElement::kClickStart);
    EXPECT_EQ(rock->GetHitsTaken(), 2) << "taps past the hit points are ignored";
    EXPECT_TRUE(rock->IsRemoved());
    rock->Update(999);
    EXPECT_FALSE(rock->IsMarkedForRemoval());
    rock->Update(1);
    EXPECT_TRUE(rock->IsMarkedForRemoval());

    // A half-beaten and a beaten obstacle keep their damage over a reload.
    auto record = towntest::TownFixture::Record(MakeEntityTag("WILD"), kRock, 12, 12);
    // Two steps done out of the rock's two, so it is made already beaten. It does not go through
    // the one-second exit again: 1 ms is enough.
    static_cast<CWildThingEntity&>(*record).SetRemovalProgress(2);
    auto* beaten =
        static_cast<CWildElement*>(m_map->AddElement(CMapElement::Create(*record, m_map.get()), false));
    EXPECT_TRUE(beaten->IsRemoved());
    beaten->Update(1);
    EXPECT_TRUE(beaten->IsMarkedForRemoval()) << "it leaves at its next update";
}

TEST_F(ExplorationTest, ASpecialElementLeavesTheMapOnceWhenItsFootprintIsLand) {
    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    // Land covers the cells 0 to 9 in both directions. Of the 2 x 2 markers, the one at (4, 4)
    // lies wholly on it, the one at (9, 9) reaches into cell 10, and the one at (20, 20) is far
    // off.
    m_map->CreateMapObjects(town, std::make_unique<towntest::LandRect>(0, 0, 10, 10), true);
    CMapElement* off = Place(MakeEntityTag("SPEM"), kMarker, 20, 20);
    CMapElement* half = Place(MakeEntityTag("SPEM"), kMarker, 9, 9);
    auto* on = static_cast<game::CSpecialElement*>(Place(MakeEntityTag("SPEM"), kMarker, 4, 4));
    m_map->RefreshLandFlags();
    EXPECT_FALSE(off->IsMarkedForRemoval());
    EXPECT_FALSE(half->IsMarkedForRemoval()) << "one corner on land is not the whole footprint";
    EXPECT_TRUE(on->IsRemovedFromLand());
    EXPECT_TRUE(on->IsMarkedForRemoval());
    const game::COccupancyGrid& grid = *m_map->GetOccupancyGrid();
    // The mask leaves out the lowest bit, so the cells may keep that one; every other flag the
    // marker had set must be gone at once, before it is deleted.
    EXPECT_FALSE(grid.IsAnyInArea(4, 4, 2, 2, 0xFFFFFFFEu));
    // Something else takes the tiles before the next update deletes it.
    Place(MakeEntityTag("DECO"), kFlower, 4, 4);
    // The marker is still in the list, waiting for deletion, when the land is refreshed again. Had
    // it cleared its cells twice, the flower now standing there would lose its flags.
    m_map->RefreshLandFlags();
    m_map->Update(10);
    // The two markers off the land and the flower. The third marker is deleted by the update, so
    // on must not be used after it.
    EXPECT_EQ(m_map->GetElements().size(), 3u);
    EXPECT_TRUE(grid.IsAnyInArea(4, 4, 1, 1, 0xFFFFFFFEu)) << "its tiles were not unmarked a second time";

    m_player.tutorialStep = 6;
    EXPECT_FALSE(off->CanBeClicked());
    m_player.tutorialStep = 7;
    EXPECT_TRUE(off->CanBeClicked());
}

// An id is a base plus (column x 4096 + row) x 256 plus the island. For (1, 2) that is 4098 x 256
// above the base. A negative column is fine because the sum wraps in 32 bits, as the cast in the
// last row does.
TEST(ZoneIds, IdsComposeFromTheOriginAndIslandAndGiveTheZoneBack) {
    const struct {
        int column, row, island;
        std::uint32_t id;
    } cases[] = {
        {0, 0, 0, 0x20020000u},
        {1, 2, 0, 0x20020000u + 4098u * 256u},
        {1, 2, 9, 0x20020000u + 4098u * 256u + 9u},
        {-20, 40, 1, 0x20020000u + static_cast<std::uint32_t>((-20 * 4096 + 40) * 256) + 1u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(game::ComposeZoneId(c.column, c.row, c.island)), c.id)
            << c.column;
    }
    const game::ZoneRect rect = game::GetZoneRect(game::ComposeZoneId(-20, 40, 3));
    // Zones are 20 cells wide and high, with right and bottom just outside: columns -20 to -1 and
    // rows 40 to 59, the same bounds as the loops below.
    EXPECT_EQ(std::make_tuple(rect.left, rect.top, rect.right, rect.bottom), std::make_tuple(-20, 40, 0, 60));
    for (int column = -20; column < 0; ++column) {
        for (int row = 40; row < 60; ++row) {
            // Negative columns are the hard case: -1 has to round down to -20, while plain integer
            // division would round towards 0 and land in the neighbouring zone.
            const auto origin = game::CSpecialElement::GetZoneOrigin(column, row);
            ASSERT_EQ(game::ComposeZoneId(origin.first, origin.second, 3), game::ComposeZoneId(-20, 40, 3));
        }
    }
}

TEST(CloudCurtain, CloudsSpeedUpUncoverTheTownAndPlayTheSoundOnce) {
    game::CCloudCurtain curtain(800.0f, 600.0f, 2.0f);
    EXPECT_TRUE(curtain.IsCovering());
    EXPECT_FALSE(curtain.HasPlayedSound());
    curtain.Update(100);
    EXPECT_TRUE(curtain.HasPlayedSound());
    // After one step of 100 ms the speed term is 0.1 + 0.1 = 0.2. Cloud 0 goes left at twice that,
    // to -0.4; cloud 3 starts at the right edge and goes right at three times that, to 800.6.
    EXPECT_FLOAT_EQ(curtain.GetClouds()[0].x, -(0.1f + 0.1f) * 2.0f);
    EXPECT_FLOAT_EQ(curtain.GetClouds()[3].x, 800.0f + (0.1f + 0.1f) * 3.0f);
    float previous = curtain.GetClouds()[0].x;
    float speed = 0.0f;
    // Runs until the curtain itself says the town is uncovered. It must end because each step is
    // longer than the last; speed holds the distance of the previous step.
    while (curtain.IsCovering()) {
        curtain.Update(100);
        const float moved = previous - curtain.GetClouds()[0].x;
        EXPECT_GT(moved, speed) << "faster every frame";
        speed = moved;
        previous = curtain.GetClouds()[0].x;
    }
    EXPECT_LT(curtain.GetClouds()[0].x, -260.0f);
}

TEST(DangerArea, TheLevelEasesToTheTargetAndTheColourBlends) {
    // Red up to level 7, yellow from 20 on, and a blend between. 13.5 is the middle, (13.5 - 7) /
    // 13 = 0.5, so green is 7F; alpha and red come out one below full, at FE.
    const std::pair<float, std::uint32_t> colours[] = {
        {1.0f, 0xFFFF0000u},  {6.99f, 0xFFFF0000u}, {7.0f, 0xFFFF0000u},
        {13.5f, 0xFEFE7F00u}, {20.0f, 0xFFFFFF00u}, {49.0f, 0xFFFFFF00u},
    };
    for (const auto& [level, colour] : colours)
        EXPECT_EQ(game::CDangerAreaFx::ColourAt(level), colour) << level;

    game::CDangerAreaFx danger;
    EXPECT_EQ(danger.GetLevel(), 1.0f);
    danger.SetTarget(21.0f);
    // A change takes one second: half of the way from 1 to 21 is 1 + 10 = 11.
    danger.Update(500);
    EXPECT_NEAR(danger.GetLevel(), 11.0f, 0.01f) << "half way at half the time";
    danger.SetTarget(1.0f);
    // Halfway from 11 back to 1 gives 6. Had the effect kept its old start or its old time, the
    // level would be elsewhere.
    danger.Update(500);
    EXPECT_NEAR(danger.GetLevel(), 6.0f, 0.01f) << "a new target starts again from the current level";
    // 1001 ms since the new target, just past the end. The level must stop on the target exactly
    // and not run beyond it.
    danger.Update(501);
    EXPECT_EQ(danger.GetLevel(), 1.0f);
}

}  // namespace
