// The exploration reward: the ring's radius over time, the petals on its
// front, which elements it purifies, and what its end does on the map and in
// a window.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/actors/ActorServices.h"
#include "game/actors/ExplorationRewardFx.h"
#include "game/actors/FxList.h"
#include "game/actors/ParticleFx.h"
#include "game/actors/tests/ActorsTestSupport.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/TownInput.h"
#include "master_libs/Kesto/core/Random.h"

namespace actorstest {
namespace {

using game::CExplorationRewardFx;
using game::CFxList;
using game::CRingWaveFx;

// The template id shared by SetUp, which inserts the template, and Place, whose records refer to
// it.
constexpr int kDecoration = 1001;

// Counts the purifications per element id.
class PurifyElement : public game::CMapElement {
public:
    // The counts are held by reference, so the fixture's map of counts must outlive the elements.
    PurifyElement(const CMapElementEntity& record, game::CGameMap* map, std::map<int, int>& counts)
        : CMapElement(record, map), m_counts(counts) {}
    void Purify() override { ++m_counts[m_id]; }
    int m_id = 0;

private:
    std::map<int, int>& m_counts;
};

class RecordingQuests : public game::IQuestEvents {
public:
    void NotifyEvent(int kind, int objectId, int value) override {
        // An event is kept whole as {kind, objectId, value}, so one comparison covers its content,
        // the number of events and their order.
        events.push_back({kind, objectId, value});
    }
    std::vector<std::vector<int>> events;
};

// Both calls go into one list, so a test sees their order as well as their arguments.
class RecordingTown : public QuietTown {
public:
    void SetExplorationWon() override { calls.push_back("won"); }
    void PushHomePopup(const std::string& text, int number) override {
        calls.push_back("popup " + text + " " + std::to_string(number));
    }
    std::vector<std::string> calls;
};

class ExplorationRewardTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        kesto::core::RandomSeedWith(11);
        // The template has to be known before Place makes elements that name it.
        auto* templates = CTemplateManager::CreateInstance();
        auto decoration = std::make_shared<CDecorationTemplateEntity>();
        decoration->SetId(kDecoration);
        // One tile by one, so an element covers its own tile only and its distance from the ring's
        // centre has a single value.
        decoration->SetSizeX(1);
        decoration->SetSizeY(1);
        templates->Insert(kDecoration, decoration);
        m_map =
            std::make_unique<game::CGameMap>(m_session, static_cast<float>(kSize), static_cast<float>(kSize));
        CMapStateEntity town;
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        m_map->CreateMapObjects(town, nullptr, true);
        m_map->SetTownInput(&m_town);
    }
    void TearDown() override {
        // The map goes first, while the templates, the town and the counts its elements refer to
        // still exist. Leaving it to the members' destructors would be too late: m_map is declared
        // before m_town and m_purified, so those two would be destroyed ahead of it.
        m_map.reset();
        CTemplateManager::DestroyInstance();
        TTaskTemplateManager::DestroyInstance();
        ActorsTest::TearDown();
    }

    // An element of id `id` at the tile.
    void Place(int id, int column, int row) {
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECO"));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        // A failed assertion leaves this helper only; the calling test runs on without the
        // element.
        ASSERT_NE(nullptr, record);
        record->SetTemplateId(kDecoration);
        record->SetTileX(column);
        record->SetTileY(row);
        record->SetElementId(id);
        auto element = std::make_unique<PurifyElement>(*record, m_map.get(), m_purified);
        // The id is set before the map takes the element over, so that no purification is counted
        // under 0.
        element->m_id = id;
        m_map->AddElement(std::move(element), false);
    }

    CFxList& List() { return *CFxList::GetCurrent(); }

    RecordingQuests m_quests;
    // This member hides the one of ActorsTest. The map runs on this session, while m_iso was built
    // on the base's, whose host answers the screen class.
    game::Session m_session{.mapEffectsMaker = game::ActorMapEffectLists(), .questEvents = m_quests};
    std::unique_ptr<game::CGameMap> m_map;
    RecordingTown m_town;
    std::map<int, int> m_purified;
};

TEST_F(ExplorationRewardTest, TheRingGrowsToItsEndInTwoAndAHalfSeconds) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        m_host.large = large;
        const float end = large ? 3000.0f : 1500.0f;
        CExplorationRewardFx fx(m_iso.get(), 20, 20);
        // The wave belongs to the effect. Updating it directly moves the ring alone, without the
        // effect's own update.
        CRingWaveFx& wave = *fx.GetWave();
        EXPECT_EQ(end, wave.GetEndRadius());
        int t = 0;
        // The steps add up to exactly 2500 ms, and 0 checks the start. On a small screen the
        // radius grows 0.56 a millisecond: 400 ms give 100 + 224 = 324, with the front 30 behind
        // at 294.
        for (int step : {0, 400, 1100, 1000}) {
            wave.Update(step);
            t += step;
            EXPECT_NEAR(100.0f + static_cast<float>(t) * (end - 100.0f) / 2500.0f, wave.GetRadius(), 1e-2f);
            EXPECT_FLOAT_EQ(wave.GetRadius() - 30.0f, wave.GetFrontRadius());
        }
        // The end is exclusive: at 2500 ms the ring has its full radius and is not finished, one
        // millisecond later it is.
        EXPECT_FALSE(fx.IsFinished());
        wave.Update(1);
        EXPECT_TRUE(fx.IsFinished());
    }
}

TEST_F(ExplorationRewardTest, TheInnerEdgeStaysAtOnePixelUpTo1001) {
    // Radius 100 + t x 0.56 on a small screen.
    struct Case {
        int ms;
        float inner;
    };
    // The inner radius is the outer one less 1000, but at least 1. After 1607 ms the outer is
    // 999.92, so the 1 holds; after 1610 ms it is 1001.6 and the inner 1.6; at the end 1500 leaves
    // 500.
    const Case cases[] = {{0, 1.0f}, {1500, 1.0f}, {1607, 1.0f}, {1610, 1.6f}, {2500, 500.0f}};
    for (const Case& c : cases) {
        CRingWaveFx wave(m_iso.get(), 0, 0, 100.0f, 1500.0f, 2500.0f);
        wave.Update(c.ms);
        EXPECT_NEAR(c.inner, wave.GetInnerRadius(), 1e-2f) << c.ms;
    }
    // Drawn as a glow ring of half height, in screen pixels whatever the zoom.
    CRingWaveFx wave(m_iso.get(), 2, 2, 100.0f, 1500.0f, 2500.0f);
    wave.Update(2500);
    wave.Draw(10.0f, 20.0f, 2.0f, 0);
    ASSERT_EQ(1u, m_backend.rings.size());
    const RecordingBackend::Ring& ring = m_backend.rings[0];
    // The zoom moves the centre only; the radii below are the same at zoom 2 as they would be at
    // 1.
    EXPECT_EQ(wave.GetScreenPositionAt(10.0f, 20.0f, 2.0f).x, ring.centre.x);
    EXPECT_FLOAT_EQ(1500.0f, ring.outerX);
    EXPECT_FLOAT_EQ(750.0f, ring.outerY);
    EXPECT_FLOAT_EQ(500.0f, ring.innerX);
    EXPECT_FLOAT_EQ(250.0f, ring.innerY);
    EXPECT_EQ(CRingWaveFx::kMiddleColour, ring.middle);
    EXPECT_EQ(CRingWaveFx::kEdgeColour, ring.edge);
}

TEST_F(ExplorationRewardTest, TheRingPurifiesByTileDistanceAndNothingBelowZero) {
    // Elements around the tile (20, 20): ids are 100 + their distance.
    Place(100, 20, 20);
    Place(101, 21, 20);
    Place(102, 21, 21);
    Place(103, 22, 21);
    // The map's own renderer, not m_iso: the effect must stand on the tiles of the map it
    // purifies.
    game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
    auto fx = std::make_unique<CExplorationRewardFx>(&iso, 20, 20);
    CExplorationRewardFx* ring = fx.get();
    List().Add(std::move(fx));
    // Front 70 at the start: the tile 70 pixels right is 2 columns on, 1 row
    // up: radius (2) + (1) - 2 = 1... computed from the renderer's tiles.
    List().Update(0);
    const kesto::core::Vector2f p = ring->GetPosition();
    const int w = iso.GetTileWidth();
    const int h = iso.GetTileHeight();
    const int x = static_cast<int>(p.x + 70.0f);
    const int y = static_cast<int>(p.y);
    // The same integer steps as tile picking: the column is x / w + y / h and the row y / h - x /
    // w, each division cut to a whole number. The columns gained and the rows lost are added, less
    // 2.
    const int expected = ((x / w + y / h) - 20) + (20 - (y / h - x / w)) - 2;
    EXPECT_EQ(expected, ring->GetLastPurifyRadius());
    // Each ring distance d purifies d and d - 1.
    std::map<int, int> want;
    for (int d : {expected, expected - 1}) {
        // Distances below 0 have no tile and those above 3 no element here, so neither may show up
        // in the counts. An expected radius of 1 gives one purification each for 101 and 100.
        if (d >= 0 && d <= 3) want[100 + d] = 1;
    }
    EXPECT_EQ(want, m_purified);
    // A radius of 0 purifies only the own tile; a negative one nothing.
    m_purified.clear();
    // Called on the map directly, to reach radii that the ring's own start does not give.
    m_map->PurifyRing(20, 20, 0);
    EXPECT_EQ((std::map<int, int>{{100, 1}}), m_purified);
    m_purified.clear();
    m_map->PurifyRing(20, 20, -1);
    EXPECT_TRUE(m_purified.empty());
}

TEST_F(ExplorationRewardTest, TheMapEndPurifiesTellsTheQuestsKeepsTheWinAndOffersTheWayHome) {
    auto* tasks = TTaskTemplateManager::CreateInstance();
    auto task = std::make_shared<CTaskTemplateEntity>();
    task->SetId(1353);
    // The quest event names the task's target object, so the 77 must come back in the event below.
    task->SetTargetObjectId(77);
    tasks->Insert(1353, task);
    Place(100, 5, 5);
    Place(101, 35, 35);
    List().Add(std::make_unique<CExplorationRewardFx>(m_map->GetIsoRenderer(), 20, 20));
    // Runs until the ring left the list (its petals may stay).
    const auto ringLeft = [&] {
        // The ring is looked for by type because its petals are in the same list and can keep it
        // from becoming empty.
        for (const auto& effect : List().GetEffects()) {
            if (dynamic_cast<CExplorationRewardFx*>(effect.get()) != nullptr) return false;
        }
        return true;
    };
    int frames = 0;
    // The limit of 200 frames ends the loop if the ring never leaves; the count check then fails.
    for (; frames < 200 && !ringLeft(); ++frames) List().Update(17);
    // 147 frames make 2499 ms, still within the time; the 148th makes 2516.
    EXPECT_EQ(148, frames);  // 2500 ms of 17 ms frames, then the one past it
    // Both elements lay on the ring's way.
    EXPECT_GT(m_purified[100], 0);
    EXPECT_GT(m_purified[101], 0);
    EXPECT_EQ((std::vector<std::vector<int>>{{9, 77, 1}}), m_quests.events);
    // The win is kept before the popup is shown.
    EXPECT_EQ((std::vector<std::string>{"won", "popup STR_POP_EXPLORATION_WIN 789"}), m_town.calls);
    // Without task 1353 the rest still happens, without a quest event.
    TTaskTemplateManager::DestroyInstance();
    m_quests.events.clear();
    m_town.calls.clear();
    m_purified.clear();
    // This effect is in no list and never updated, so no ring passes over the elements and the
    // counts below come from OnFinished alone.
    CExplorationRewardFx again(m_map->GetIsoRenderer(), 20, 20);
    again.OnFinished();
    // The end purifies every element once.
    EXPECT_EQ((std::map<int, int>{{100, 1}, {101, 1}}), m_purified);
    EXPECT_TRUE(m_quests.events.empty());
    EXPECT_EQ(2u, m_town.calls.size());
}

TEST_F(ExplorationRewardTest, MapPetalsJoinTheMapsListAndOutliveTheRing) {
    auto fx = std::make_unique<CExplorationRewardFx>(m_map->GetIsoRenderer(), 20, 20);
    CExplorationRewardFx* ring = fx.get();
    List().Add(std::move(fx));
    // 30 frames are 510 ms, far from the ring's end, so the list still holds the ring and the
    // plain pointer to it stays valid.
    for (int i = 0; i < 30; ++i) List().Update(17);
    ASSERT_GT(List().GetEffects().size(), 1u);
    // On the map the petals are handed to the list; the ring keeps none itself.
    EXPECT_TRUE(ring->GetPetals().empty());
    for (const auto& effect : List().GetEffects()) {
        if (effect.get() == ring) continue;
        const auto* petal = dynamic_cast<const game::CFlowerFx*>(effect.get());
        ASSERT_NE(nullptr, petal);
        EXPECT_EQ("iso_map/fx/flowers.bsprite", SpriteName(petal->GetSpritePlayer()));
        // The flower sprite has 7 animations, so a petal must pick one from 0 to 6.
        EXPECT_LT(petal->GetSpritePlayer()->GetAnim(), 7);
        EXPECT_GE(petal->anchor.x, 0.0f);
        EXPECT_LT(petal->anchor.x, 30.0f);
    }
}

TEST_F(ExplorationRewardTest, AWindowEffectPurifiesNothingAndItsEndDoesNothing) {
    Place(100, 20, 20);
    for (bool dense : {false, true}) {
        SCOPED_TRACE(dense);
        // A window effect is made without a renderer; its position is kept as column and row.
        CExplorationRewardFx fx(32.0f, 40.0f, dense);
        EXPECT_TRUE(fx.IsWindowMode());
        EXPECT_EQ(std::make_pair(32, 40), fx.GetColumnAndRow());
        // Petals end on their own while the ring runs, so the largest number seen is kept and not
        // the last one.
        std::size_t most = 0;
        // 160 frames are 2720 ms, past the 2500 ms of the ring.
        for (int i = 0; i < 160; ++i) {
            fx.Update(17);
            most = std::max(most, fx.GetPetals().size());
        }
        ASSERT_TRUE(fx.IsFinished());
        // No list runs this effect, so its end is called by hand.
        fx.OnFinished();
        EXPECT_GT(most, 0u);
        for (const auto& petal : fx.GetPetals()) {
            EXPECT_EQ(dense, petal->HasSparkle());
            EXPECT_EQ(1, petal->layerKind);
        }
    }
    EXPECT_TRUE(m_purified.empty());
    EXPECT_TRUE(m_quests.events.empty());
    EXPECT_TRUE(m_town.calls.empty());
}

}  // namespace
}  // namespace actorstest
