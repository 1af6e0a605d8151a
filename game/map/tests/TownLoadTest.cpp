// What a town load sets up around the town: the jewel towers (one per tower
// template, the elements on their sites given back on the home town), the
// wonder templates and total, and the names through the name filter.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/ProfanityFilter.h"
#include "game/map/ElementFactory.h"
#include "game/map/JewelTower.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TowerManager.h"
#include "game/map/WonderManager.h"
#include "game/map/tests/TownTestSupport.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::CGameMap;
using game::CMapElement;

// The ids in the town descriptions are written out as numbers, so these constants and the JSON
// text have to change together. A tower's size comes from its AddTower call in SetUp, a bush's and
// a hut's from the sizes set there.
constexpr int kBush = 1001;        // 1 x 1
constexpr int kHut = 2001;         // 2 x 2
constexpr int kNorthTower = 3001;  // site (30, 8), 2 x 2
constexpr int kSouthTower = 3002;  // site (2, 30), 3 x 3
constexpr int kWonder = 4001;
constexpr std::uint32_t kTowerTag = MakeEntityTag("JTTE");

// The home town: the north tower in place, a bush and a hut on its site and
// a hut on the south tower's site (that tower is missing), a bush beside the
// north site and one far away, and two pets.
const char* const kHomeTown = R"({
  "town": {"TownName": "darn hollow", "MapWidth": 40, "MapHeight": 40},
  "elements": [
    {"tag": "JTTE", "fields": {"ElementId": 1, "TemplateId": 3001, "TileX": 30, "TileY": 8,
                               "Short1": 2, "Short2": 2}},
    {"tag": "DECO", "fields": {"ElementId": 2, "TemplateId": 1001, "TileX": 31, "TileY": 9,
                               "Short1": 1, "Short2": 1}},
    {"tag": "DECO", "fields": {"ElementId": 3, "TemplateId": 1001, "TileX": 32, "TileY": 8,
                               "Short1": 1, "Short2": 1}},
    {"tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5, "TileY": 5,
                               "Short1": 1, "Short2": 1}},
    {"tag": "HOUS", "fields": {"ElementId": 5, "TemplateId": 2001, "TileX": 1, "TileY": 29,
                               "Short1": 2, "Short2": 2}},
    {"tag": "HOUS", "fields": {"ElementId": 6, "TemplateId": 2001, "TileX": 29, "TileY": 7,
                               "Short1": 2, "Short2": 2}},
    {"tag": "PETS", "fields": {"ElementId": 7, "TemplateId": 1001, "TileX": 10, "TileY": 10,
                               "Name": "darn dog"}},
    {"tag": "PETS", "fields": {"ElementId": 8, "TemplateId": 1001, "TileX": 12, "TileY": 10,
                               "Name": "Rex"}}],
  "expansions": []})";

// Writes each call down as a short string, so one comparison checks which calls came, in what
// order and with which argument. A load that adds the one wonder template gives "clear", "add
// 4001", "total", "check".
class Wonders : public game::IWonderManager {
public:
    void ClearWonderTemplates() override { calls.emplace_back("clear"); }
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) override {
        calls.push_back("add " + std::to_string(wonder->GetId()));
    }
    void UpdateTotalBonus() override { calls.emplace_back("total"); }
    void CheckUnlockedWonders(bool tracking) override {
        // The two forms differ so that a load which passes true fails a comparison that expects
        // plain "check".
        calls.push_back(tracking ? "check tracked" : "check");
    }
    void OnBuildingFinished(int templateId) override {
        calls.push_back("finished " + std::to_string(templateId));
    }
    std::vector<std::string> calls;
};

// The purse, and the player the town name is shown with.
class Wallet : public game::IPurse, public towntest::FakePlayer {
public:
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    bool HasEnoughEnergy(int) override { return true; }
    // Adds up inventory items per id, so two returned huts end as {2001, 2}. Energy is accepted
    // but not recorded, and any other entry is refused with false. An item change with amount 0
    // would still create a map entry and make items.empty() false.
    bool Apply(const game::PurseChange& change) override {
        if (change.entry == game::PurseEntry::kInventoryItem) items[change.id] += change.amount;
        return change.entry == game::PurseEntry::kInventoryItem || change.entry == game::PurseEntry::kEnergy;
    }
    void SetTownName(const std::string& name) override { townName = name; }
    int GetLevel() const override { return 3; }
    std::map<int, int> items;
    std::string townName;
};

// Makes the same plain element for whatever tag it is registered under and ignores the make
// context. Its signature has to stay the one the element factory takes.
std::unique_ptr<CMapElement> TownLoadMakePlain(const CMapElementEntity& record, CGameMap* map,
                                               const game::SElementMakeContext&) {
    return std::make_unique<towntest::PlainElement>(record, map);
}

// Each test writes a town file, calls Load and reads the result back from the map, the tower
// manager, the wallet and the wonder log. The stream manager, templates, element factory and tower
// manager are reached through static calls, so SetUp fills them and TearDown empties them again,
// or one test's state would reach the next.
class TownLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shell comes first because GetUserFolder, which the tests call for their town paths,
        // needs it to point into the temporary user folder.
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        // A shipped town, there before the data folder is listed.
        WriteTown(m_data / "dreamland", kHomeTown);
        // The word list is in this folder as well, put there when the members were initialised.
        // The empty last argument goes with the town being opened later by its bare name,
        // "dreamland".
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        auto* templates = CTemplateManager::CreateInstance();
        auto bush = std::make_shared<CDecorationTemplateEntity>();
        bush->SetId(kBush);
        bush->SetSizeX(1);
        bush->SetSizeY(1);
        templates->Insert(kBush, bush);
        auto hut = std::make_shared<CDecorationTemplateEntity>();
        hut->SetId(kHut);
        hut->SetSizeX(2);
        hut->SetSizeY(2);
        templates->Insert(kHut, hut);
        // Arguments are id, column, row and size. The north site covers columns 30 to 31 and rows
        // 8 to 9, the south site columns 2 to 4 and rows 30 to 32.
        AddTower(kNorthTower, 30, 8, 2);
        AddTower(kSouthTower, 2, 30, 3);
        auto wonder = std::make_shared<CWonderTemplateEntity>();
        wonder->SetId(kWonder);
        templates->Insert(kWonder, wonder);
        // The tower tag gets the plain maker too, so in most tests a tower is told by its type
        // code and template id. The test that needs real jewel towers resets the factory and
        // registers its own set.
        for (std::uint32_t tag :
             {MakeEntityTag("DECO"), MakeEntityTag("HOUS"), kTowerTag, MakeEntityTag("PETS")}) {
            game::CElementFactory::Register(tag, &TownLoadMakePlain);
        }
        CTowerManager::CreateInstance();
    }
    void TearDown() override {
        // The map goes before the tower manager, because its towers leave that manager when the
        // map is destroyed.
        m_map.reset();
        CTowerManager::DestroyInstance();
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        // The shell is a member of this fixture and dies with it, so the global pointer to it is
        // cleared here.
        kesto::System::SetShell(nullptr);
    }

    // Adds one tower template whose site is its top tile and its size. The column goes into Int2
    // and the row into Int1, the reverse of the argument order: the south tower gets Int2 = 2 and
    // Int1 = 30.
    static void AddTower(int id, int column, int row, int size) {
        auto tower = std::make_shared<CJewelTowerTemplateEntity>();
        tower->SetId(id);
        tower->SetTowerInt2(column);
        tower->SetTowerInt1(row);
        tower->SetSizeX(static_cast<int16_t>(size));
        tower->SetSizeY(static_cast<int16_t>(size));
        CTemplateManager::GetInstance()->Insert(id, tower);
    }

    // Turns a JSON description into a saved town file at the given path, replacing what the tests
    // before it in the same body wrote there. The asserts need a function returning void, and a
    // failing one ends this helper but not its caller.
    void WriteTown(const std::string& path, const char* description) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(description, json, error));
        tamsa::RecordDB db(path);
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
    }

    // A new town map of `file`, the town state attached before the load.
    CGameMap& Load(const std::string& file, int island, bool shipped = false) {
        // The old map has to be gone before the new one is constructed. With the assignment alone,
        // the new map would be built while the old one and its towers still existed. A reference
        // returned by an earlier Load is invalid from here on.
        m_map.reset();
        m_map = std::make_unique<CGameMap>(*session, 800.0f, 600.0f);
        m_map->SetTownState(&visit);
        m_map->SetTownFile(file, shipped);
        // The second argument is the level, the same 3 that the wallet's GetLevel answers.
        m_map->SetIsland(island, 3);
        m_map->LoadTown();
        return *m_map;
    }

    // Ids in the map's own element order, which lets a test check both who is left and where a
    // newly built tower was put.
    std::vector<int> ElementIds() const {
        std::vector<int> ids;
        for (const auto& e : m_map->GetElements()) ids.push_back(e->GetEntity().GetElementId());
        return ids;
    }

    // Members are initialised in the order they stand here, and later ones use earlier ones: the
    // shell takes its path from m_user, the word list is put into m_data, the filter reads that
    // list, and the sessions are built from visit, wallet and wonders.
    kesto_test::TempDir m_data;
    kesto_test::TempDir m_user;
    kesto_test::UserFolderShell m_shell{m_user.Path() + "/"};
    maptest::VisitMode visit{0};
    Wallet wallet;
    Wonders wonders;
    // The program's name filter over a word list of the test's own, whose
    // last word has no line end.
    std::string m_wordList = m_data.Put("badWordList.csv", "heck\r\ndarn");
    game::CProfanityFilter m_filter{m_wordList};
    // Designated initialisers have to follow the order of Session's own fields. The filter above
    // already exists when ProfileNameFilter is called here.
    game::Session filtered{.mapQueries = visit,
                           .nameFilter = game::ProfileNameFilter(),
                           .purse = wallet,
                           .townPlayer = wallet,
                           .wonderManager = wonders};
    game::Session unfiltered{
        .mapQueries = visit, .purse = wallet, .townPlayer = wallet, .wonderManager = wonders};
    // What the maps Load makes answer through.
    game::Session* session = &filtered;
    // Declared last and therefore destroyed first, ahead of the sessions and the objects they were
    // built from.
    std::unique_ptr<CGameMap> m_map;
};

// Loads the home town, checks what was given back, built and registered, then saves and loads
// again to show that the result is stable.
TEST_F(TownLoadTest, TheHomeTownGetsEveryTowerAndGivesBackOnlyWhatStandsOnTheirSites) {
    WriteTown(kesto::System::GetUserFolder("gamemap1"), kHomeTown);
    CGameMap& map = Load("gamemap1", 1);

    // Bush 2 at (31, 9) lies on the north site. Hut 6 at (29, 7) covers up to (30, 8) and hut 5 at
    // (1, 29) covers up to (2, 30), so each touches a site with a single corner tile, and that is
    // enough to be given back.
    EXPECT_EQ(wallet.items, (std::map<int, int>{{kBush, 1}, {kHut, 2}}))
        << "one item per element on a site: a bush and two huts";
    std::vector<int> ids = ElementIds();
    // Eight elements are saved, three are given back and the south tower is added: 8 - 3 + 1 = 6.
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5), (std::vector<int>{1, 3, 4, 7, 8}))
        << "the bushes of the same template off the sites stay";
    // The built tower is appended after the loaded elements, so it is the last one.
    const CMapElement& built = *map.GetElements().back();
    EXPECT_EQ(built.GetTypeCode(), kTowerTag);
    EXPECT_EQ(built.GetTemplateId(), kSouthTower) << "the missing tower is built";
    EXPECT_EQ(built.GetEntity().GetTileX(), 2);
    EXPECT_EQ(built.GetEntity().GetTileY(), 30);
    // 8 is the highest id in the description, so a larger one cannot clash with a loaded element.
    EXPECT_GT(built.GetEntity().GetElementId(), 8) << "with a fresh id";

    const CTowerManager& towers = *CTowerManager::GetInstance();
    ASSERT_EQ(towers.GetTemplates().size(), 2u);
    EXPECT_EQ(towers.GetTemplates()[0]->GetId(), kNorthTower);
    ASSERT_EQ(towers.GetTowers().size(), 2u);
    // The north tower is the loaded element 1 itself and not a second one built on the same site.
    // The manager holds the map's own elements, hence the pointer comparison.
    EXPECT_EQ(towers.GetTowers()[0], map.GetElementById(1));
    EXPECT_EQ(towers.GetTowers()[1], &built);
    // Bush 2 and the north tower shared tile (31, 9). Taking the bush away must not clear the tile
    // for the tower that still stands there.
    EXPECT_NE(map.GetOccupancyGrid()->GetFlags(31, 9) & 0x46u, 0u)
        << "the tower's tiles stay taken after the bush on them left";
    EXPECT_EQ(map.GetTemplateCount(kBush), 4) << "two bushes and both pets";
    EXPECT_EQ(wonders.calls, (std::vector<std::string>{"clear", "add 4001", "total", "check"}));

    // Saved without them, the next load gives nothing back again.
    ASSERT_TRUE(map.SaveMap());
    // The wallet adds up across loads, so it is emptied to see what the second load alone gives
    // back.
    wallet.items.clear();
    Load("gamemap1", 1);
    EXPECT_TRUE(wallet.items.empty());
    EXPECT_EQ(ElementIds().size(), 6u) << "no second south tower";
}

// A damaged town file without a check file: kept aside as it was, the town
// goes on with the elements it read, and the town saved next is a new file
// that reads as a town.
TEST_F(TownLoadTest, ADamagedTownIsKeptAsideAndTheElementsReadStay) {
    const std::string path = kesto::System::GetUserFolder("gamemap1");
    WriteTown(path, kHomeTown);
    tamsa::RecordDB town(path);
    ASSERT_EQ(town.Load(), 1);
    // The element record of the good file, taken whole so that each case can cut it or add to it.
    const tamsa::Record::Blob good = town.Get("gamemap").GetBlob();
    std::vector<std::uint8_t> trailing(good.begin(), good.end());
    trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x01});
    const struct {
        const char* name;
        std::vector<std::uint8_t> blob;
        const char* groundName;  // a bit flipped in "groundmap" names a record no town has
        // Counted after the load has done its tower work: 8 read, 3 given back and 1 tower built
        // makes 6. Cutting the blob's end loses the last element, the pet Rex, which leaves 7 - 3
        // + 1 = 5.
        std::size_t elements;
    } cases[] = {
        {"a record no town has", {good.begin(), good.end()}, "groundmaq", 6},
        {"last element cut", {good.begin(), good.end() - 3}, "groundmap", 5},
        {"bytes after the last element", trailing, "groundmap", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tamsa::RecordDB damaged;
        tamsa::Record record;
        record.SetBlob(c.blob.data(), c.blob.size());
        damaged.Set("gamemap", record);
        tamsa::Record ground(tamsa::Record::TYPE_BLOB);
        const std::uint8_t expansions[] = {0, 0, 0, 0};
        ground.SetBlob(expansions, sizeof expansions);
        damaged.Set(c.groundName, ground);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(damaged.ToFileBytes(bytes));
        // A check file or a kept copy left from writing the town or from the case before is
        // removed, so that the load meets nothing but the bytes written below.
        kesto::stream::RemoveFile(path + kesto::stream::kCheckSuffix);
        kesto::stream::RemoveFile(path + ".damaged");
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, bytes.data(), bytes.size()));
        // Taking the list also empties it. The result is dropped here so that the comparison after
        // the load sees that load's entries alone.
        game::save::TakeKeptAsideSaves();

        Load("gamemap1", 1);
        EXPECT_EQ(ElementIds().size(), c.elements) << "the elements read stay";
        EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{path + ".damaged"}));
        std::string kept;
        ASSERT_TRUE(kesto::stream::ReadWholeFile(path + ".damaged", kept));
        // The comparison is byte for byte: the copy holds the file as it was found, not a version
        // written again from what could be read.
        EXPECT_EQ(kept, std::string(bytes.begin(), bytes.end()));
        // Saving replaces the damaged file. The count stays the same on the next load because the
        // saved town already has both towers and nothing left on their sites.
        ASSERT_TRUE(m_map->SaveMap());
        Load("gamemap1", 1);
        EXPECT_EQ(ElementIds().size(), c.elements);
        EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
    }
}

// An element that reads but holds what the game never writes is left out,
// and the file is kept aside; the last values the game writes load.
TEST_F(TownLoadTest, AnElementTheGameNeverWritesIsLeftOutAndTheTownKeptAside) {
    const std::string path = kesto::System::GetUserFolder("gamemap1");
    // Element 4, the decoration at (5, 5), changed (made a house for a house's fields).
    const std::string element =
        R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5, "TileY": 5,)";
    // The fields text ends in a comma because the element's "Short1" and "Short2" follow it in the
    // description. The pairs mark the edges: tile 511 loads and 512 does not, orientation 3 loads
    // and 4 does not, construction step 0 loads and -1 does not.
    const struct {
        const char* what;
        const char* fields;
        bool loads;
    } cases[] = {
        {"the grid's last tile, orientation 3, mirrored",
         R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 511, "TileY": -512,
            "Orientation": 3, "Mirrored": 1, "CreationTime": 1.5e10,)",
         true},
        {"a house building at step 0, producing since now",
         R"("tag": "HOUS", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5, "TileY": 5,
            "ConstructionStep": 0, "ProductionStart": 2e10,)",
         true},
        {"a tile off the grid", R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 512,
            "TileY": 5,)",
         false},
        {"an orientation of 4", R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5,
            "TileY": 5, "Orientation": 4,)",
         false},
        {"mirrored 2",
         R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5, "TileY": 5,
            "Mirrored": 2,)",
         false},
        {"a creation time below 0",
         R"("tag": "DECO", "fields": {"ElementId": 4, "TemplateId": 1001, "TileX": 5,
            "TileY": 5, "CreationTime": -1,)",
         false},
        {"a production start no clock reaches",
         R"("tag": "HOUS", "fields": {"ElementId": 4, "TemplateId": 1001,
            "TileX": 5, "TileY": 5, "ProductionStart": 1e300,)",
         false},
        {"a construction step below 0", R"("tag": "HOUS", "fields": {"ElementId": 4, "TemplateId": 1001,
            "TileX": 5, "TileY": 5, "ConstructionStep": -1,)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string description = kHomeTown;
        description.replace(description.find(element), element.size(), c.fields);
        // The copy kept by the case before is removed together with its check file, so each case
        // starts without one and can expect the plain ".damaged" name.
        kesto::stream::RemoveFile(path + ".damaged");
        kesto::stream::RemoveFile(path + ".damaged.check");
        WriteTown(path, description.c_str());
        game::save::TakeKeptAsideSaves();
        Load("gamemap1", 1);
        const std::vector<int> ids = ElementIds();
        // Element 4 stands on no tower site in any case, so a count of 0 means that the load
        // rejected it and not that it was given back. A count above 1 would fail as well.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), c.loads ? 1 : 0);
        EXPECT_EQ(game::save::TakeKeptAsideSaves(),
                  c.loads ? std::vector<std::string>{} : std::vector<std::string>{path + ".damaged"});
    }
}

// Loads the same description in three roles. With nothing given back, a load that sets up towers
// ends with 8 + 1 = 9 elements and one that does not keeps the 8 from the file.
TEST_F(TownLoadTest, OnlyThePlayersOwnTownsSetUpTowersAndOnlyTheHomeTownGivesBack) {
    WriteTown(kesto::System::GetUserFolder("gamemap5"), kHomeTown);
    struct Case {
        const char* name;
        const char* file;
        int island;
        bool shipped;
        int visitMode;
        std::vector<std::string> wonderCalls;
        std::size_t elements;
    };
    // The last two cases use the same file, island and shipped flag. The visit mode alone, 2
    // against 1, decides whether towers and wonders are set up.
    const Case cases[] = {
        {"another island's town: towers, no refund",
         "gamemap5",
         5,
         false,
         0,
         {"clear", "add 4001", "total", "check"},
         9},
        {"a shipped town: neither", "dreamland", 1, true, 2, {}, 8},
        {"a shipped town shown as a friend's: towers, no check",
         "dreamland",
         1,
         true,
         1,
         {"clear", "add 4001", "total"},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all cases, so its log is emptied each time. The wallet needs no
        // clearing, because no case may put anything into it.
        wonders.calls.clear();
        // Set before Load, since the town load happens inside it and depends on the mode.
        visit.Set(c.visitMode);
        CGameMap& map = Load(c.file, c.island, c.shipped);
        EXPECT_TRUE(wallet.items.empty());
        EXPECT_EQ(wonders.calls, c.wonderCalls);
        EXPECT_EQ(map.GetElements().size(), c.elements);
    }
}

TEST_F(TownLoadTest, TheTowersLeaveTheManagerWithTheirMap) {
    WriteTown(kesto::System::GetUserFolder("gamemap1"), kHomeTown);
    Load("gamemap1", 1);
    // This reference stays good across both loads, as the manager is destroyed in TearDown and not
    // with a map.
    const CTowerManager& towers = *CTowerManager::GetInstance();
    ASSERT_EQ(towers.GetTowers().size(), 2u);
    // A shipped town sets up no towers: the own town's went with its map.
    visit.Set(2);
    Load("dreamland", 1, true);
    // The shipped town has a tower element of its own in the file, so the empty list also shows
    // that loading such an element in this mode does not enter it in the manager.
    EXPECT_TRUE(towers.GetTowers().empty());
    EXPECT_TRUE(towers.AreAllTowersAtLeast(2)) << "no towers: every one is";
    EXPECT_EQ(towers.FindTower(1), nullptr);
}

TEST_F(TownLoadTest, TownAndPetNamesPassTheNameFilter) {
    WriteTown(kesto::System::GetUserFolder("gamemap1"), kHomeTown);
    CGameMap& map = Load("gamemap1", 1);
    // The filter puts one star for each letter of "darn" and turns the rest of the name into
    // capitals. "darn" is the word without a line end in the list, so this also shows that the
    // list's last word is read.
    EXPECT_EQ(map.GetTownName(), "**** HOLLOW");
    EXPECT_EQ(wallet.townName, "**** HOLLOW");
    const auto* dog = dynamic_cast<const CPetBuildingEntity*>(&map.GetElementById(7)->GetEntity());
    const auto* rex = dynamic_cast<const CPetBuildingEntity*>(&map.GetElementById(8)->GetEntity());
    ASSERT_TRUE(dog != nullptr && rex != nullptr);
    EXPECT_EQ(dog->GetName(), "**** DOG");
    EXPECT_EQ(rex->GetName(), "Rex") << "a name the filter passes stays";

    // A friend's town is filtered the same way.
    auto save = std::make_shared<COSPSaveGameEntity>();
    // The save is filled from the loaded map and then given unfiltered names, so the stars seen
    // later must come from the second load and not from this one.
    map.FillSaveGame(*save);
    save->SetString1("darn friend");
    for (std::size_t i = 0; i < save->m_mapElements.size(); ++i) {
        // The cast gives null for elements that are not pets, and those are passed over. Both pets
        // are renamed, though only element 7 is checked below.
        if (auto* pet = dynamic_cast<CPetBuildingEntity*>(save->m_mapElements[i])) pet->SetName("darn cat");
    }
    // The assignment destroys the previous map, so the reference map and the pointers dog and rex
    // must not be used any more. The checks below go through m_map.
    m_map = std::make_unique<CGameMap>(*session, 800.0f, 600.0f);
    m_map->SetVisitedSave(save);
    m_map->LoadTown();
    EXPECT_EQ(m_map->GetTownName(), "**** FRIEND");
    const auto* cat = dynamic_cast<const CPetBuildingEntity*>(&m_map->GetElementById(7)->GetEntity());
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->GetName(), "**** CAT");

    // Without a filter in the session every name stays.
    session = &unfiltered;
    CGameMap& plain = Load("gamemap1", 1);
    EXPECT_EQ(plain.GetTownName(), "darn hollow");
    EXPECT_EQ(wallet.townName, "darn hollow");
    // Casting to a reference throws std::bad_cast if the element is not a pet, which fails the
    // test without a separate null check.
    EXPECT_EQ(dynamic_cast<const CPetBuildingEntity&>(plain.GetElementById(7)->GetEntity()).GetName(),
              "darn dog");
}

// With the jewel tower element itself: the saved tower keeps its level and
// goes back to its site; the missing one is made unbuilt at its own.
TEST_F(TownLoadTest, LoadedTowersAreJewelTowersOnTheirTemplateSites) {
    // SetUp registered the plain maker for the tower tag. The factory is emptied first so that
    // CJewelTower can register its own maker for that tag, and the other three tags are then put
    // back.
    game::CElementFactory::ResetForTests();
    for (std::uint32_t tag : {MakeEntityTag("DECO"), MakeEntityTag("HOUS"), MakeEntityTag("PETS")})
        game::CElementFactory::Register(tag, &TownLoadMakePlain);
    ASSERT_TRUE(game::CJewelTower::Register());
    // The tower is saved at (3, 4), away from its template's site at (30, 8), so its position
    // after the load shows which of the two is used.
    WriteTown(kesto::System::GetUserFolder("gamemap2"), R"({
      "town": {"TownName": "Nook", "MapWidth": 40, "MapHeight": 40},
      "elements": [{"tag": "JTTE", "fields": {"ElementId": 5, "TemplateId": 3001, "TileX": 3, "TileY": 4,
                                              "UpgradeLevel": 1, "UpgradeStartTime": 77}}],
      "expansions": []})");
    CGameMap& map = Load("gamemap2", 2);

    const CTowerManager& towers = *CTowerManager::GetInstance();
    ASSERT_EQ(towers.GetTowers().size(), 2u);
    const struct {
        int templateId;
        int column;
        int row;
        // The saved tower keeps level 1 from "UpgradeLevel", and -1 is the level of a tower that
        // is not built yet.
        int level;
    } expected[] = {{kNorthTower, 30, 8, 1}, {kSouthTower, 2, 30, -1}};
    for (int i = 0; i < 2; ++i) {
        const game::CJewelTower* tower = towers.GetTower(i);
        ASSERT_NE(tower, nullptr) << i;
        EXPECT_EQ(tower->GetTemplateId(), expected[i].templateId);
        EXPECT_EQ(tower->GetColumnAndRow(), std::make_pair(expected[i].column, expected[i].row));
        EXPECT_EQ(tower->GetLevel(), expected[i].level);
    }
    // The tower that was moved is still the loaded element 5, not a replacement, and its saved
    // "UpgradeStartTime" of 77 is what GetLastCollectTime answers.
    EXPECT_EQ(towers.GetTower(0), map.GetElementById(5));
    EXPECT_EQ(towers.GetTower(0)->GetLastCollectTime(), 77u);
}

}  // namespace
