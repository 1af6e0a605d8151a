// A town's life: loaded from its database, a house built and collected by
// taps through the map's touches on a fake clock, saved and loaded again.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/HomeWorkers.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/ElementFactory.h"
#include "game/map/House.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/TownGroundMap.h"
#include "game/map/TownInput.h"
#include "game/map/Wonder.h"
#include "game/map/WonderManager.h"
#include "game/map/Worker.h"
#include "game/map/tests/TownTestSupport.h"
#include "game/player/GameConfig.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::CGameMap;
using game::CHouse;
using game::CMapElement;

// The wonder test spells this id out as 2001 inside its JSON text, so a change here has to be made
// there too.
constexpr int kHouseTemplate = 2001;
// Half an hour is 1800 seconds or 1,800,000 ms; the tests convert it to whichever of the two they
// compare with.
constexpr int kTownLifeMinutes = 30;
constexpr int kAmount = 15;
constexpr int kXp = 3;
constexpr std::uint32_t kTownLifeHous = MakeEntityTag("HOUS");

// One module, one frame whose hit rectangle covers it, one animation.
const char* const kHouseSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 60, "height": 40}],
  "frameModules": [{"module": 0, "x": -30, "y": -40}],
  "frameRects": [{"x": -30, "y": -40, "width": 60, "height": 40}],
  "frames": [{"count": 1, "first": 0, "rects": 1}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1, "first": 0}]
})";

// The default town: a 30 x 30 record, a decoration, a record of a kind no
// element builds (kept), an element of template 591 (purged).
const char* const kDefaultTown = R"({
  "town": {"TownName": "Shipped", "MapWidth": 30, "MapHeight": 30},
  "elements": [
    {"tag": "DECO", "fields": {"ElementId": 1, "TemplateId": 1001, "TileX": 2, "TileY": 2}},
    {"tag": "TBBU", "fields": {"ElementId": 2, "TemplateId": 7777, "TileX": 20, "TileY": 20}},
    {"tag": "DECO", "fields": {"ElementId": 3, "TemplateId": 591, "TileX": 5, "TileY": 5}}],
  "expansions": [{"StartX": 0, "StartY": 0, "SizeX": 20, "SizeY": 20}]})";

// The fake wall clock in milliseconds, from which the game clock gets its seconds. It moves only
// when a test or Advance() moves it.
std::int64_t g_townLifeNowMs = 0;
// Counts the calls of the time source, so that a test can compare how often an update asks for the
// time.
int g_townLifeClockReads = 0;
std::int64_t TownLifeNow() {
    ++g_townLifeClockReads;
    return g_townLifeNowMs;
}

using UserFolder = kesto_test::UserFolderShell;

// A purse that knows just energy and inventory items. Any other entry is refused with false and
// changes nothing, so a test would notice a charge of another kind.
class TownLifeWallet : public game::IPurse {
public:
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    bool HasEnoughEnergy(int amount) override { return energy >= amount; }
    bool Apply(const game::PurseChange& change) override {
        if (change.entry == game::PurseEntry::kEnergy) energy += change.amount;
        if (change.entry == game::PurseEntry::kInventoryItem) items[change.id] += change.amount;
        return change.entry == game::PurseEntry::kEnergy || change.entry == game::PurseEntry::kInventoryItem;
    }
    // Shows up again as the owner's level in the save filled by the online save test.
    int GetLevel() const override { return 7; }
    // Enough for several collections. One tap on a finished house at stage 1 brings it to 4.
    int energy = 5;
    std::map<int, int> items;
};

// The town state: an element click is the element's tap.
class TownState : public game::ITownInput {
public:
    void OnElementPress(CMapElement*) override { ++presses; }
    // Passing the click on makes Tap() run the whole way from the finger through the map to the
    // element. The count shows that the taps arrived as clicks.
    void OnElementClick(CMapElement* element) override {
        ++clicks;
        element->OnClick();
    }
    void OnMapClick(const kesto::core::Vector2f&, const kesto::core::Vector2f&) override { ++mapClicks; }
    void OnDrag(const kesto::core::Vector2f&, const kesto::core::Vector2f&) override {}
    void OnTouchInputCancel() override { ++cancels; }
    void CloseMenu() override {}
    int presses = 0;
    int clicks = 0;
    int mapClicks = 0;
    int cancels = 0;
};

std::unique_ptr<CMapElement> TownLifeMakePlain(const CMapElementEntity& record, CGameMap* map,
                                               const game::SElementMakeContext&) {
    // Returning null tells the loader that no element can be built for this record. The town then
    // keeps the bare record and writes it back on a save.
    if (record.GetTemplateId() == 7777) return nullptr;
    return std::make_unique<towntest::PlainElement>(record, map);
}

class TownLifeTest : public ::testing::Test {
protected:
    // The order matters: the fake time is in place before the game clock is reset, and the shipped
    // files are written before their folder is added and a map is loaded.
    void SetUp() override {
        g_townLifeNowMs = 1'700'000'000'000;
        kesto::SystemImpl::SetTimeSource(&TownLifeNow);
        ResetGameClock();
        kesto::core::RandomSeedWith(42);
        // Leads the user folder to a temporary directory. Without it the saves of these tests
        // would land in the folder of whoever runs them.
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        WriteShippedData();
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        auto* templates = CTemplateManager::CreateInstance();
        auto house = std::make_shared<CProductionBuildingTemplateEntity>();
        house->SetId(kHouseTemplate);
        house->SetSizeX(2);
        house->SetSizeY(2);
        // Two steps make a house complete, so across the tests a ConstructionStep of 1 means still
        // building and 2 means built.
        house->SetBuildSteps(2);
        house->SetProductionMinutes(kTownLifeMinutes);
        house->SetProductAmount(kAmount);
        house->SetProductMoneyKind(0);
        house->SetCollectXp(kXp);
        house->SetPopulation(4);
        house->SetMapSprite("sprites/house.sprite");
        templates->Insert(kHouseTemplate, house);
        // 1001 stands in the default town and 459 is the plain island's decoration. 591 gets a
        // template as well, so its absence after a load is due to the purge and not to a missing
        // template.
        for (int id : {1001, 591, 459}) {
            auto decoration = std::make_shared<CDecorationTemplateEntity>();
            decoration->SetId(id);
            decoration->SetMapSprite("sprites/house.sprite");
            templates->Insert(id, decoration);
        }
        ASSERT_TRUE(CHouse::Register());
        game::CElementFactory::Register(MakeEntityTag("DECO"), &TownLifeMakePlain);
        game::CElementFactory::Register(MakeEntityTag("TBBU"), &TownLifeMakePlain);
    }
    void TearDown() override {
        // The map is destroyed while the templates, sprites and streams its elements use are still
        // there. The game clock is reset last, after the real time source is back.
        m_map.reset();
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
        kesto::SystemImpl::SetTimeSource(nullptr);
        ResetGameClock();
    }

    // Writes the default town as a database and the house sprite as a binary file. A failed
    // assertion in here returns only from this helper, not from the calling SetUp.
    void WriteShippedData() {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(kDefaultTown, json, error));
        tamsa::RecordDB db(m_data / "defaultisomap");
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
        ASSERT_TRUE(larktool::WriteFileBytes(m_data / "house.json", kHouseSprite));
        ASSERT_EQ(larktool::RunSprite({"build", m_data / "house.json", m_data / "house.bsprite"}), 0);
    }

    // A new town map of the home town island, loaded, over `session` (the
    // fixture's when null).
    CGameMap& Load(game::Session* session = nullptr) {
        // The old map goes before the new one is made, so a reference returned by an earlier
        // Load() is dead from here on, along with the elements taken from it.
        m_map.reset();
        m_map = std::make_unique<CGameMap>(session != nullptr ? *session : m_session, 800.0f, 600.0f);
        // The file and the island are set before LoadTown(), which needs both to choose the
        // records and the kind of island. The visit state and the input are attached after it.
        m_map->SetTownFile(CGameMap::GetGameMapName(1), false);
        m_map->SetIsland(1, 3);
        m_map->LoadTown();
        m_map->SetTownState(&visit);
        m_map->SetTownInput(&state);
        game::CIsoRenderer* iso = m_map->GetIsoRenderer();
        iso->SetScreenSize(800.0f, 600.0f);
        iso->SetDrawBackend(&backend);
        return *m_map;
    }

    // Moves the clocks on: game time and the map's frames of 100 ms.
    void Advance(int ms) {
        // Cuts the time into frames of at most 100 ms: 250 becomes 100, 100 and 50. The clock
        // moves before each update, so the frame sees the time it ends at; 0 runs no frame.
        for (int left = ms; left > 0; left -= 100) {
            const int step = std::min(left, 100);
            g_townLifeNowMs += step;
            m_map->Update(step);
        }
    }

    // A press and release on the element's hit area, the map drawn first.
    void Tap(const CMapElement& element) {
        // The layout is brought up to date first, since the tap's point is computed from the
        // origin and zoom that the draw leaves behind.
        m_map->GetCamera()->UpdateDrawables();
        m_map->GetIsoRenderer()->Draw();
        const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
        const kesto::core::Vector2f at = element.GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        // Ten units above the bottom centre, scaled by the zoom, lies inside the house sprite's 60
        // x 40 hit rectangle.
        const kesto::core::TVector2D<float> point(at.x, at.y - 10.0f * iso.GetZoom());
        // A refused press would make the rest of the test meaningless, so it fails here and no
        // release is sent.
        ASSERT_EQ(m_map->OnTouchPress(0, point), m_map.get());
        m_map->OnTouchRelease(0, point);
    }

    // Town `file` of the user folder, written from its description.
    static void WriteTown(const char* file, const std::string& description) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(description, json, error)) << error;
        tamsa::RecordDB db(kesto::System::GetUserFolder(file));
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
    }

    // Reads the file on disk and not the map in memory, so it shows what was really saved. The
    // bytes are copied into a string because the database holding them ends with this call.
    std::string Blob(const char* key) {
        tamsa::RecordDB db(kesto::System::GetUserFolder("gamemap1"));
        EXPECT_EQ(db.Load(), 1);
        const tamsa::Record::Blob& b = db.Get(key).GetBlob();
        return std::string(b.begin(), b.end());
    }

    kesto_test::TempDir m_data;
    kesto_test::TempDir m_user;
    // Built from m_user's path and so declared after it; the trailing slash makes the path usable
    // as a prefix for file names.
    UserFolder m_shell{m_user.Path() + "/"};
    towntest::FakePlayer player;
    towntest::RecordingQuests quests;
    towntest::RecordingIcons icons;
    towntest::RecordingHost host;
    maptest::VisitMode visit{0};
    maptest::RecordingBackend backend;
    TownLifeWallet wallet;
    TownState state;
    // Names the doubles above, which must be declared earlier. The map comes last in the class and
    // is therefore destroyed first.
    game::Session m_session{.flyingIcons = icons,
                            .mapHost = host,
                            .mapQueries = visit,
                            .purse = wallet,
                            .questEvents = quests,
                            .townPlayer = player};
    std::unique_ptr<CGameMap> m_map;
};

// The shipped town names 30 x 30 tiles and three elements. After loading it has 40 x 40 tiles, one
// built decoration, one record kept aside and no trace of template 591.
TEST_F(TownLifeTest, TheDefaultTownLoadsAtFortyTilesWithKeptRecordsAndWithoutTemplate591) {
    CGameMap& map = Load();
    EXPECT_EQ(map.GetTownRecord().GetMapWidth(), 40) << "the stored 30 x 30 is not used";
    EXPECT_EQ(map.GetTownRecord().GetMapHeight(), 40);
    EXPECT_EQ(map.GetTownRecord().GetIslandIndex(), 1);
    EXPECT_FALSE(map.IsReadOnly());
    EXPECT_EQ(map.GetTemplateCount(591), 0);
    EXPECT_EQ(map.FindElementByTemplateId(591), nullptr);
    // The TBBU record could not be built but is not lost: it waits here with its fields unchanged,
    // and a second round through the file must bring it back.
    ASSERT_EQ(map.GetKeptRecords().size(), 1u);
    EXPECT_EQ(map.GetKeptRecords()[0]->GetTemplateId(), 7777);
    EXPECT_TRUE(map.ArePlaceholdersBuilt());
    EXPECT_NE(map.FindElementByTemplateId(1001), nullptr);

    // Saved and loaded again, the kept record stays as it was.
    ASSERT_TRUE(map.SaveMap());
    // `map` is no longer valid after this call; the checks below go to the new map.
    CGameMap& again = Load();
    ASSERT_EQ(again.GetKeptRecords().size(), 1u);
    EXPECT_EQ(again.GetKeptRecords()[0]->GetTileX(), 20);
    EXPECT_EQ(again.GetKeptRecords()[0]->GetType(), MakeEntityTag("TBBU"));
}

TEST_F(TownLifeTest, AHouseIsBuiltAndCollectedByTapsOnTheGameClock) {
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(10);
    record.SetTileY(10);
    auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), true));
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->IsInConstruction());
    // Each tap starts one building step, and 3 seconds are enough for it to finish. After two of
    // them the house is complete and produces, which is state 0.
    for (int step = 1; step <= 2; ++step) {
        Tap(*house);
        Advance(3000);
        EXPECT_EQ(house->GetConstructionStep(), step);
    }
    ASSERT_FALSE(house->IsInConstruction());
    EXPECT_EQ(state.clicks, 2);
    EXPECT_EQ(house->GetState(), 0);

    // Exactly the production time is not enough; one second more is.
    const int seconds = kTownLifeMinutes * 60;
    // Sets the elapsed time to exactly 1800 seconds whatever the building took. With 2 seconds
    // already gone it adds 1,800,000 - 2,000 = 1,798,000 ms. Update(0) then lets the house look at
    // the clock without adding frame time.
    g_townLifeNowMs += static_cast<std::int64_t>(seconds) * 1000 - 1000 * house->GetElapsedSeconds();
    map.Update(0);
    ASSERT_EQ(house->GetElapsedSeconds(), seconds);
    EXPECT_EQ(house->GetState(), 0);
    // Readiness needs more than the production time, so 1800 seconds leave the state at 0 and 1801
    // change it to 1.
    g_townLifeNowMs += 1000;
    map.Update(0);
    ASSERT_EQ(house->GetState(), 1);
    EXPECT_TRUE(house->IsStatusIconShown());

    house->SetBonusPercent(10);
    // Drops what the building phase reported, so the lists below hold only what the collection
    // adds.
    icons.icons.clear();
    quests.events.clear();
    Tap(*house);
    // The energy is taken at the tap itself, a full second before the rewards appear.
    EXPECT_EQ(wallet.energy, 4) << "one energy at stage 1";
    EXPECT_TRUE(icons.icons.empty()) << "nothing before the action point";
    Advance(900);
    EXPECT_TRUE(icons.icons.empty());
    // Reaches 1000 ms after the tap, the action point: the quest event, the product icon and the
    // experience icon all come in this frame.
    Advance(100);
    EXPECT_EQ(quests.events, (std::vector<towntest::QuestEvent>{{2, kHouseTemplate, 1}}));
    ASSERT_EQ(icons.icons.size(), 2u);
    EXPECT_EQ(icons.icons[0].amount, 16) << "15 x 110 / 100, truncated";
    EXPECT_EQ(icons.icons[0].kind, 0);
    EXPECT_EQ(icons.icons[1].amount, kXp);
    EXPECT_EQ(icons.icons[1].kind, game::IFlyingIconManager::kExperience);
    EXPECT_EQ(house->GetState(), 1) << "producing again only at the end of the tap";
    // The tap's animation ends 2000 ms after the tap, and only then does the state go back to
    // producing.
    Advance(1000);
    EXPECT_EQ(house->GetState(), 0);
    // One second has already passed although the state has just changed: the new production counts
    // from the action point, not from the end of the tap.
    EXPECT_EQ(house->GetElapsedSeconds(), 1);
    EXPECT_EQ(wallet.energy, 4);
}

// The counterpart of the paid collection: the tap reaches the house, but an empty purse leaves
// both the product and the ready state in place.
TEST_F(TownLifeTest, WithoutEnergyATapCollectsNothing) {
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(10);
    record.SetTileY(10);
    record.SetConstructionStep(2);
    // Together with the complete construction step, this brings the house up ready at once, with
    // no need to move the clock.
    record.SetProductionReady(1);
    auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(house->GetState(), 1) << "saved as ready, restored as ready";
    wallet.energy = 0;
    Tap(*house);
    // Well past the 1000 ms at which a paid tap hands out its rewards, so a late one would be seen
    // too.
    Advance(3000);
    EXPECT_TRUE(icons.icons.empty());
    EXPECT_EQ(house->GetState(), 1);
    EXPECT_EQ(wallet.energy, 0);
}

// Equal bytes from two saves, and again after a reload, show that neither saving nor loading
// alters the town's data on the way.
TEST_F(TownLifeTest, SavingRestoresTheTownAndTwoSavesGiveTheSameBlobs) {
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(12);
    record.SetTileY(6);
    record.SetConstructionStep(1);  // in construction: the population stays as loaded
    // An arbitrary stamp that is easy to recognise after the reload. It must come back exactly and
    // not be replaced by the current time.
    record.SetProductionStart(1234.0);
    map.AddElement(CMapElement::Create(record, &map), true);
    ASSERT_TRUE(map.SaveMap());
    // Taken as copies before the second save, which writes to the same file.
    const std::string gamemap = Blob("gamemap");
    const std::string groundmap = Blob("groundmap");
    ASSERT_TRUE(map.SaveMap());
    EXPECT_EQ(Blob("gamemap"), gamemap);
    EXPECT_EQ(Blob("groundmap"), groundmap);
    EXPECT_FALSE(groundmap.empty()) << "the default town's expansion is kept";

    // Read before Load(), because that call destroys `map` and its elements.
    const std::size_t count = map.GetElements().size();
    CGameMap& again = Load();
    EXPECT_EQ(again.GetElements().size(), count);
    const auto* house = dynamic_cast<const CHouse*>(again.FindElementByTemplateId(kHouseTemplate));
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetHouseRecord().GetTileX(), 12);
    EXPECT_EQ(house->GetHouseRecord().GetProductionStart(), 1234.0);
    EXPECT_EQ(house->GetConstructionStep(), 1);
    EXPECT_EQ(again.GetTownName(), "Shipped");
    ASSERT_TRUE(again.SaveMap());
    EXPECT_EQ(Blob("gamemap"), gamemap) << "a reload changes nothing";
}

// SaveMap() can set unfinished houses of one template back to step 0, but only in what it writes.
// Each case therefore looks twice: at the live town and at the one loaded from the file.
TEST_F(TownLifeTest, ASaveResetsTheHousesOfATemplateInTheWrittenTownOnly) {
    const struct {
        // -1 asks for no reset. 1001 is a template that exists but is not the house's, so it must
        // change nothing either.
        const char* name;
        int reset;
        int writtenStep;
    } cases[] = {
        {"no reset", -1, 1}, {"another template", 1001, 1}, {"the house's template", kHouseTemplate, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the town saved by the case before, so each case begins with the shipped default
        // and not with houses left over.
        std::remove(kesto::System::GetUserFolder("gamemap1").c_str());
        CGameMap& map = Load();
        // One house still building at column 4 and one complete at column 12; the columns serve as
        // keys to tell them apart later.
        for (const auto& [x, step] : {std::pair<int, std::int8_t>{4, 1}, {12, 2}}) {
            CHouseEntity record;
            record.SetTemplateId(kHouseTemplate);
            record.SetTileX(x);
            record.SetTileY(6);
            record.SetConstructionStep(step);
            ASSERT_NE(map.AddElement(CMapElement::Create(record, &map), true), nullptr);
        }
        ASSERT_TRUE(map.SaveMap(c.reset));
        std::map<int, int> steps;  // column -> construction step
        for (const auto& element : map.GetElements()) {
            if (const auto* house = dynamic_cast<const CHouse*>(element.get()))
                steps[house->GetHouseRecord().GetTileX()] = house->GetConstructionStep();
        }
        EXPECT_EQ(steps, (std::map<int, int>{{4, 1}, {12, 2}})) << "the town on the map keeps its steps";

        steps.clear();
        // The map belongs to the fixture, so the elements stay alive through the loop although
        // Load() is called inside its header.
        for (const auto& element : Load().GetElements()) {
            if (const auto* house = dynamic_cast<const CHouse*>(element.get()))
                steps[house->GetHouseRecord().GetTileX()] = house->GetConstructionStep();
        }
        // A finished house is never reset.
        EXPECT_EQ(steps, (std::map<int, int>{{4, c.writtenStep}, {12, 2}}));
    }
}

// Two towns that must not reach the disk: the shipped one, opened as read-only, and a friend's,
// which also carries values far outside the limits to see how loading bounds them.
TEST_F(TownLifeTest, ShippedAndFriendsTownsAreNeverSaved) {
    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    m_map->SetTownFile("defaultisomap", true);
    m_map->LoadTown();
    EXPECT_FALSE(m_map->SaveMap());

    auto save = std::make_shared<COSPSaveGameEntity>();
    auto town = std::make_unique<CMapStateEntity>();
    // Ignored like the 30 of the default town: the loaded town has 40 tiles.
    town->SetMapWidth(9000);
    save->m_entity1 = std::move(town);
    // A control character inside the name and 200 more letters behind it. Loading drops the first,
    // which gives "Friend", and cuts the rest to the byte limit.
    save->SetString1(std::string("Fr\x01iend") + std::string(200, 'x'));
    // Ten elements more than the limit, so the cap is really exercised. The first also has a
    // column of 2 to the power of 30, which is brought down to 511.
    for (std::size_t i = 0; i < CGameMap::kMaxVisitedElements + 10; ++i) {
        auto e = std::make_unique<CMapElementEntity>();
        e->SetTemplateId(1001);
        e->SetTileX(i == 0 ? 1 << 30 : 3);
        save->m_mapElements.Append(std::move(e));
    }
    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    // The player's own file name is set on purpose: if the visited town could be saved, it would
    // go over the player's town.
    m_map->SetTownFile(CGameMap::GetGameMapName(1), false);
    m_map->SetVisitedSave(save);
    m_map->LoadTown();
    EXPECT_TRUE(m_map->IsReadOnly());
    EXPECT_EQ(m_map->GetTownRecord().GetMapWidth(), 40);
    EXPECT_LE(m_map->GetElements().size(), CGameMap::kMaxVisitedElements);
    EXPECT_EQ(m_map->GetElements()[0]->GetEntity().GetTileX(), 511) << "clamped to the tile range";
    EXPECT_EQ(m_map->GetTownName().substr(0, 6), "Friend");
    EXPECT_LE(m_map->GetTownName().size(), CGameMap::kMaxTownNameBytes);
    // Lifting the read-only flag is not enough, because the visited save itself forbids the
    // writing.
    m_map->SetReadOnly(false);
    EXPECT_FALSE(m_map->SaveMap()) << "a friend's town is never written";
    tamsa::RecordDB db(kesto::System::GetUserFolder("gamemap1"));
    // Loading succeeds with no records in it, since no save in this test got as far as writing
    // gamemap1.
    ASSERT_EQ(db.Load(), 1);
    EXPECT_EQ(db.GetCount(), 0u);
}

// A save that dies halfway must leave the earlier file whole. The houses are added so that the
// interrupted save differs from the one on disk.
TEST_F(TownLifeTest, AProcessKilledWhileSavingLeavesThePreviousTownLoading) {
    CGameMap& map = Load();
    ASSERT_TRUE(map.SaveMap());
    const std::string before = Blob("gamemap");
    for (int i = 0; i < 60; ++i) {
        CHouseEntity record;
        record.SetTemplateId(kHouseTemplate);
        record.SetTileX(i % 20);
        // Integer division comes first, so the rows are 0, 3 and 6: house 45 stands at column 5,
        // row 6.
        record.SetTileY(i / 20 * 3);
        map.AddElement(CMapElement::Create(record, &map), true);
    }
    // The child gets a copy of the map in memory and dies in the test's place, while both
    // processes see the same files.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Limits any file the child writes to 64 bytes. A write beyond that raises SIGXFSZ, whose
        // default action ends the process in the middle of the save.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(map.SaveMap() ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If the child came to a normal end, with 0 or 3, the save was not interrupted and the checks
    // below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Blob("gamemap"), before);
    CGameMap& again = Load();
    // The 60 houses existed only in memory, so the loaded town is the one from before them, with
    // its decoration still there.
    EXPECT_EQ(again.FindElementByTemplateId(kHouseTemplate), nullptr);
    EXPECT_NE(again.FindElementByTemplateId(1001), nullptr);
}

}  // namespace

namespace {

TEST(HouseTest, ProductionIsRaisedByTheBonusAndTruncated) {
    // Each row is amount, bonus in percent and result, worked out as amount x (100 + bonus) / 100.
    // 7 with 50 gives 10.5 and so 10, 1 with 99 stays 1, and -100 leaves nothing.
    const int cases[][3] = {{15, 10, 16}, {15, 0, 15}, {1, 99, 1}, {7, 50, 10}, {100, -100, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CHouse::ProductionWithBonus(c[0], c[1]), c[2]) << c[0] << " +" << c[1] << "%";
    }
}

// Where collecting is not allowed the house must not become ready, and a skip must not cost
// anything. Once collecting is allowed again, the time that has passed still counts.
TEST_F(TownLifeTest, AHouseIsNeverReadyWhereItCannotCollectAndNoSkipIsChargedThere) {
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(10);
    record.SetTileY(10);
    record.SetConstructionStep(2);
    record.SetProductionStart(static_cast<double>(map.GetSession().clock.GetGameTime()));
    auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
    ASSERT_NE(house, nullptr);

    // A stamp from the future counts as nothing elapsed.
    house->ResetTimeStampsToNow();
    // Moves the clock behind the stamp, which without the lower bound would give -5 seconds.
    g_townLifeNowMs -= 5000;
    EXPECT_EQ(house->GetElapsedSeconds(), 0);
    // Takes the 5 seconds back and adds ten minutes, so 20 of the 30 minutes remain.
    g_townLifeNowMs += 5000 + 600'000;
    const CMapElement::_ProgressInfo info = house->GetProgressInfo();
    EXPECT_EQ(info.total, kTownLifeMinutes * 60000);
    EXPECT_EQ(info.remaining, (kTownLifeMinutes - 10) * 60000);
    EXPECT_EQ(info.skipCost, 2) << "ceil(1200 s / 600)";
    EXPECT_TRUE(house->CanCashBoost());

    struct Case {
        const char* name;
        int visitMode;
        int tutorialStep;
    };
    // Each case breaks one condition alone: a friend's town with the tutorial at step 12, and the
    // own town with the tutorial still at step 8.
    for (const Case& c : {Case{"friend's town", 1, 12}, Case{"tutorial", 0, 8}}) {
        SCOPED_TRACE(c.name);
        visit.Set(c.visitMode);
        player.tutorialStep = c.tutorialStep;
        EXPECT_FALSE(house->CanCashBoost());
        EXPECT_EQ(house->GetProgressInfo().skipCost, 0) << "no rubies for a skip without effect";
        // The boost is asked for in spite of CanCashBoost(), and the state shows that the call
        // itself does nothing here either.
        house->CashBoost();
        EXPECT_EQ(house->GetState(), 0);
        // An hour is twice the production time, so it is the place and not the clock that keeps
        // the house from being ready.
        g_townLifeNowMs += 3'600'000;
        map.Update(17);
        EXPECT_EQ(house->GetState(), 0);
    }
    visit.Set(0);
    player.tutorialStep = 12;
    // No further time is needed: with both conditions restored, one update turns the hours already
    // passed into a ready product.
    map.Update(17);
    EXPECT_EQ(house->GetState(), 1);
    // Production ended long ago, so the plain difference would be negative; the remaining time
    // stops at 0.
    EXPECT_GE(house->GetProgressInfo().remaining, 0);
}

// Compares the number of clock reads instead of a duration, which makes the result independent of
// the machine's speed.
TEST_F(TownLifeTest, AnUpdateReadsTheClockAsOftenWithManyProducingHousesAsWithOne) {
    CGameMap& map = Load();
    // Lays the houses out ten to a row, two tiles apart to match their 2 x 2 size: house 13 stands
    // at column 6, row 2.
    const auto addHouses = [&map](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            CHouseEntity record;
            record.SetTemplateId(kHouseTemplate);
            record.SetTileX(2 * (i % 10));
            record.SetTileY(2 * (i / 10));
            record.SetConstructionStep(2);
            // Starting at the present game time keeps the houses producing during the measured
            // updates.
            record.SetProductionStart(static_cast<double>(map.GetSession().clock.GetGameTime()));
            auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
            ASSERT_NE(house, nullptr);
            ASSERT_FALSE(house->IsInConstruction());
        }
    };
    const auto readsOfAnUpdate = [&map] {
        map.Update(17);  // what a first update does once is left out
        // Reset between the two updates, so only the reads of the second one are returned.
        g_townLifeClockReads = 0;
        map.Update(17);
        return g_townLifeClockReads;
    };
    addHouses(0, 1);
    const int withOne = readsOfAnUpdate();
    // Continues the numbering after the first house, for 41 in all; this is the count that must be
    // ready at the end.
    addHouses(1, 40);
    EXPECT_EQ(readsOfAnUpdate(), withOne);

    // The time read once still makes every house ready when its production is over.
    g_townLifeNowMs += static_cast<std::int64_t>(kTownLifeMinutes) * 60'000 + 1000;
    map.Update(17);
    int ready = 0;
    for (const auto& element : map.GetElements()) {
        // The comparison adds 1 for a ready house and 0 for another.
        if (const auto* house = dynamic_cast<const CHouse*>(element.get())) ready += house->GetState() == 1;
    }
    EXPECT_EQ(ready, 41);
}

// The second value given to SetIsland() decides: with 0 the decoration is placed at tile (20, 20),
// with 1 it is not placed again.
TEST_F(TownLifeTest, APlainIslandEnteredTheFirstTimeGetsItsDecorationOnce) {
    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    m_map->SetTownFile(CGameMap::GetGameMapName(5), false);
    m_map->SetIsland(5, 0);
    m_map->LoadTown();
    EXPECT_EQ(m_map->GetIslandKind(), 1);
    // The plain island is read-only, so the decoration seen here belongs to this load and is not
    // read from an earlier save.
    EXPECT_TRUE(m_map->IsReadOnly());
    const CMapElement* decoration = m_map->FindElementByTemplateId(459);
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(decoration->GetEntity().GetTileX(), 20);
    EXPECT_EQ(decoration->GetEntity().GetTileY(), 20);

    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    m_map->SetTownFile(CGameMap::GetGameMapName(5), false);
    m_map->SetIsland(5, 1);
    m_map->LoadTown();
    EXPECT_EQ(m_map->FindElementByTemplateId(459), nullptr);
}

}  // namespace

namespace {

// Takes a town through the online save and back as a visited town, without a town file in between.
TEST_F(TownLifeTest, AnOnlineSaveFilledFromATownShowsTheSameTown) {
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(14);
    record.SetTileY(3);
    record.SetConstructionStep(2);
    map.AddElement(CMapElement::Create(record, &map), true);
    EXPECT_EQ(map.GetTownRecord().GetPopulation(), 0) << "placed built from a record: not counted yet";
    auto save = std::make_shared<COSPSaveGameEntity>();
    map.FillSaveGame(*save);
    EXPECT_EQ(save->GetString1(), "Shipped");
    EXPECT_EQ(save->GetInt1(), 7) << "the owner's level";
    ASSERT_EQ(save->m_mapElements.size(), map.GetElements().size());

    // No town file is set: the visited save alone supplies the town, which also makes it
    // read-only.
    m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
    m_map->SetVisitedSave(save);
    m_map->LoadTown();
    EXPECT_TRUE(m_map->IsReadOnly());
    EXPECT_EQ(m_map->GetVisitedPlayerLevel(), 7);
    const auto* house = dynamic_cast<const CHouse*>(m_map->FindElementByTemplateId(kHouseTemplate));
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetHouseRecord().GetTileX(), 14);
    EXPECT_EQ(m_map->GetTownRecord().GetPopulation(), 4) << "counted when the town is built";

    // A built house leaving the town takes its population along.
    m_map->RemoveElement(m_map->FindElementByTemplateId(kHouseTemplate), true);
    EXPECT_EQ(m_map->GetTownRecord().GetPopulation(), 0);
}

}  // namespace

namespace {

// The terrain is built by the real ground maker here, which the fixture's own session does not
// name. Its expansions have to survive being read into objects and written back.
TEST_F(TownLifeTest, TheTerrainKeepsTheExpansionsOfTheGroundRecord) {
    // Overlay() joins a session that names only the ground maker with the fixture's, so the other
    // doubles stay in use.
    game::Session session =
        towntest::Overlay(game::Session{.townGroundMaker = game::TownGroundMaps()}, m_session);
    CGameMap& map = Load(&session);
    const auto* ground = dynamic_cast<const game::CTownGroundMap*>(map.GetGround());
    ASSERT_NE(ground, nullptr) << "the session's maker made the terrain";
    const std::vector<const CLandExpansionEntity*> expansions = ground->GetExpansionRecords();
    ASSERT_EQ(expansions.size(), 1u);
    EXPECT_EQ(expansions[0]->GetSizeX(), 20);

    tamsa::RecordDB shipped(m_data / "defaultisomap");
    ASSERT_EQ(shipped.Load(), 1);
    // A reference into `shipped`, which therefore has to live until the comparison at the end.
    const tamsa::Record::Blob& bytes = shipped.Get("groundmap").GetBlob();
    ASSERT_TRUE(map.SaveMap());
    // Byte for byte the shipped record, although this save was written from the terrain's objects.
    EXPECT_EQ(Blob("groundmap"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace

namespace {

// Hands out a new plain worker for each request and counts the requests. It keeps no pointer, so
// the workers belong to the receiver from then on.
class Residents : public game::IHomeWorkers {
public:
    game::CWorker* CreateHomeWorker(int, const CMapElement&) override {
        ++made;
        return new game::CWorker(nullptr);
    }
    int made = 0;
};

// Tells apart the number of residents made and the flag that they were let out: the flag is set
// even where none are made.
TEST_F(TownLifeTest, ABuiltHouseLetsItsResidentsOutOnceOnlyOnTheTownIsland) {
    Residents residents;
    game::Session session = towntest::Overlay(game::Session{.homeWorkers = residents}, m_session);
    CGameMap& map = Load(&session);
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(10);
    record.SetTileY(10);
    record.SetConstructionStep(2);
    auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(residents.made, 4) << "population 4, one resident each";
    EXPECT_EQ(map.GetWorkers().size(), 4u);
    EXPECT_TRUE(house->AreResidentsSpawned());
    // The method does not look at its own flag; a direct second call makes another 4. Whoever
    // calls it has to see to it that this happens once.
    house->SpawnResidents();
    EXPECT_EQ(residents.made, 8) << "asked again, it spawns again; the map asks once";

    residents.made = 0;
    // Changed on the live map, so it affects the second house but not the residents already
    // walking about.
    map.SetOnTownIsland(false);
    record.SetTileX(20);
    auto* away = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(residents.made, 0) << "no residents off the town island";
    // The flag is set with nobody made, which keeps the residents from turning up later on this
    // map.
    EXPECT_TRUE(away->AreResidentsSpawned()) << "and none later";

    // Loaded with the town, both houses let theirs out.
    ASSERT_TRUE(map.SaveMap());
    CGameMap& again = Load(&session);
    // Two houses with 4 residents each. The flag is not carried over by the save, so the house
    // that had none before gets its own now.
    EXPECT_EQ(residents.made, 8) << "the loaded houses' residents";
    EXPECT_EQ(again.GetWorkers().size(), 8u);
}

}  // namespace

namespace {

TEST_F(TownLifeTest, ABuiltHouseDrawsItsProductionAnimationAtItsSpritesFirstRectangle) {
    // Alters the template shared by the houses, and does so before the town is loaded. SetUp makes
    // new templates for each test, so the change stays within this one.
    auto t = std::dynamic_pointer_cast<CProductionBuildingTemplateEntity>(
        CTemplateManager::GetInstance()->GetItemById(kHouseTemplate));
    ASSERT_NE(t, nullptr);
    t->SetOverlaySprite("sprites/house.sprite");
    t->SetOverlayAnimation("0");
    CGameMap& map = Load();
    CHouseEntity record;
    record.SetTemplateId(kHouseTemplate);
    record.SetTileX(10);
    record.SetTileY(10);
    // One step short of the two needed, so the same house can be looked at before and after
    // completion.
    record.SetConstructionStep(1);
    auto* house = dynamic_cast<CHouse*>(map.AddElement(CMapElement::Create(record, &map), false));
    ASSERT_NE(house, nullptr);
    // Draws the map afresh and counts the sprites placed at the upper left corner of the house's
    // first rectangle. With the anchor at (400, 300) and zoom 1, that would be (370, 260).
    const auto drawnOverHouse = [&]() {
        backend.sprites.clear();
        map.GetCamera()->UpdateDrawables();
        map.GetIsoRenderer()->Draw();
        const game::CIsoRenderer& iso = *map.GetIsoRenderer();
        const kesto::core::Vector2f at = house->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        // Rectangle 0 of frame 0 of the house sprite starts at (-30, -40).
        int count = 0;
        for (const maptest::DrawnSprite& d : backend.sprites) {
            // An exact comparison of floats, which works as long as the drawing computes the
            // position from the same values in the same way.
            if (d.x == at.x - 30.0f * iso.GetZoom() && d.y == at.y - 40.0f * iso.GetZoom()) ++count;
        }
        return count;
    };
    EXPECT_EQ(drawnOverHouse(), 0) << "not while in construction";
    house->OnConstructionFinished(true);
    EXPECT_EQ(drawnOverHouse(), 1);
}

}  // namespace

namespace {

TEST_F(TownLifeTest, AZoneSavedBeforeItsRevealIsRevealedAfterTheNextLoad) {
    CGameMap& map = Load();
    // Only notes the zone in the town record; the reveal itself waits for an update, and the save
    // comes before it.
    map.RequestZoneReveal(1234);
    ASSERT_TRUE(map.SaveMap()) << "saved before the map's next update";
    CGameMap& again = Load();
    // The waiting zone came back through the file. The next update handles it and sets the field
    // to 0, so it is not revealed once more.
    ASSERT_EQ(again.GetTownRecord().GetInt1(), 1234);
    again.Update(17);
    EXPECT_EQ(again.GetTownRecord().GetInt1(), 0) << "revealed, so no longer waiting";
}

// Two own town islands, one with a finished wonder of 5 % far from its
// house: each load's buildings take the wonder total of their own town.
TEST_F(TownLifeTest, ALoadsBuildingsTakeTheWonderTotalOfTheirOwnTown) {
    constexpr int kWonderTemplate = 4101;
    auto wonder = std::make_shared<CWonderTemplateEntity>();
    wonder->SetId(kWonderTemplate);
    wonder->SetSizeX(2);
    wonder->SetSizeY(2);
    wonder->SetBuildSteps(3);
    wonder->SetBonus(5);
    // A range of 1 around tile (30, 30) is far from the house at (2, 2), so a bonus on the house
    // has to come from the town's total.
    wonder->SetBonusRange(1);
    wonder->SetOverlaySprite("");
    wonder->SetMapSprite("sprites/house.sprite");
    CTemplateManager::GetInstance()->Insert(kWonderTemplate, wonder);
    ASSERT_TRUE(game::CWonder::Register());
    // The manager has to exist before the maps are loaded, and it outlives them: it is destroyed
    // after the last map at the end.
    game::CWonderManager::CreateInstance();
    const std::string house = R"({"tag": "HOUS", "fields": {"ElementId": 1, "TemplateId": 2001, "TileX": 2,
                                  "TileY": 2, "ConstructionStep": 2}})";
    // The wonder's ConstructionStep of 3 equals its build steps, so it counts as finished and
    // gives its 5 %.
    WriteTown("gamemap1", R"({"town": {"TownName": "Wonders", "MapWidth": 40, "MapHeight": 40},
      "elements": [)" + house +
                              R"(, {"tag": "WOND", "fields": {"ElementId": 2, "TemplateId": 4101,
        "TileX": 30, "TileY": 30, "ConstructionStep": 3}}], "expansions": []})");
    WriteTown("gamemap2", R"({"town": {"TownName": "Plain", "MapWidth": 40, "MapHeight": 40},
      "elements": [)" + house +
                              R"(], "expansions": []})");
    game::Session session =
        towntest::Overlay(game::Session{.wonderManager = game::CurrentWonderManager()}, m_session);
    const struct {
        int island;
        int houseBonus;
    } loads[] = {{2, 0}, {1, 5}, {2, 0}, {1, 5}};
    // The islands alternate so that a total left over from the load before would show: island 2
    // must give 0 again right after island 1 gave 5.
    for (const auto& l : loads) {
        SCOPED_TRACE(l.island);
        m_map.reset();
        m_map = std::make_unique<CGameMap>(session, 800.0f, 600.0f);
        m_map->SetTownFile(CGameMap::GetGameMapName(l.island), false);
        m_map->SetIsland(l.island, 3);
        m_map->LoadTown();
        ASSERT_NE(m_map->GetElementById(1), nullptr);
        EXPECT_EQ(m_map->GetElementById(1)->GetBonusPercent(), l.houseBonus);
    }
    // Removes the last map, whose session refers to the manager, before the manager itself.
    m_map.reset();
    game::CWonderManager::DestroyInstance();
}

}  // namespace

namespace {

// A layout scale other than 1, so that a zoom limit taken without the scale differs from the
// expected one.
class ScaledLayout : public game::IExplorationHost {
public:
    float GetUIScale() const override { return 2.0f; }
};

TEST_F(TownLifeTest, TheTownCameraKeepsTheConfigurationsZoomLimitsAtTheLayoutScale) {
    // The file does not exist; the values the test relies on are all set by hand, and before
    // Load(), because the camera starts from them.
    CGameConfig config(m_data / "no-config.xml");
    config.minSoftZoom = 0.5f;
    config.maxSoftZoom = 1.5f;
    config.minHardZoom = 0.4f;
    config.maxHardZoom = 1.7f;
    config.initZoom = 0.75f;
    ScaledLayout layout;
    game::Session session = towntest::Overlay(game::Session{.explorationHost = layout}, m_session);
    // Belongs to the map made here and is dead once the second map replaces it further down.
    game::CMapCamera& camera = *Load(&session).GetCamera();
    EXPECT_FLOAT_EQ(camera.GetZoom(), 1.5f) << "initZoom at the layout scale";
    // Limits are the configured values times 2: soft 0.5 to 1.5 becomes 1.0 to 3.0, hard 0.4 to
    // 1.7 becomes 0.8 to 3.4. The last case lies inside and stays as asked.
    const struct {
        float asked;
        bool hard;
        float zoom;
    } cases[] = {{10.0f, false, 3.0f},
                 {10.0f, true, 3.4f},
                 {0.1f, false, 1.0f},
                 {0.1f, true, 0.8f},
                 {2.0f, false, 2.0f}};
    for (const auto& c : cases) {
        // A copy, because ClampZoom() changes its argument in place and the asked value is still
        // needed for the message.
        float zoom = c.asked;
        camera.ClampZoom(zoom, c.hard);
        EXPECT_FLOAT_EQ(zoom, c.zoom) << c.asked << (c.hard ? " hard" : " soft");
    }

    // An island behind the curtain zooms in from the soft minimum to 0.8 at the scale.
    m_map = std::make_unique<CGameMap>(session, 800.0f, 600.0f);
    m_map->SetTownFile(CGameMap::GetGameMapName(5), false);
    m_map->SetIsland(5, 0);
    m_map->LoadTown();
    game::CMapCamera& curtained = *m_map->GetCamera();
    // A single millisecond shows the start of the zoom: at least the soft minimum, 0.5 x 2 = 1.0.
    curtained.Update(1);
    EXPECT_GE(curtained.GetZoom(), 1.0f);
    // Five seconds are enough for the zoom to end, at 0.8 x 2 = 1.6.
    curtained.Update(5000);
    EXPECT_FLOAT_EQ(curtained.GetZoom(), 1.6f);
}

}  // namespace
