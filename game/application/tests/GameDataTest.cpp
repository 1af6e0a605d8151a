// The game's data load: every table of the demo content into its manager, in
// the catalogue's order, from the base data and content packs; the teardown
// and the reload.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <typeinfo>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/application/BuildingServices.h"
#include "game/application/Game.h"
#include "game/application/TableManagers.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/FeatureServices.h"
#include "game/gui/GuiServices.h"
#include "game/input/SoundServices.h"
#include "game/input/TouchManager.h"
#include "game/map/GameMap.h"
#include "game/map/MapServices.h"
#include "game/map/Plant.h"
#include "game/map/TownElementKinds.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/DLCPopupManager.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "game/player/ShopServices.h"
#include "game/prices/MarketPriceManager.h"
#include "game/quests/QuestManager.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/StateServices.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TextVerb.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

// Every content manager, for checks over all of them.
template <class... TManagers>
struct ManagerList {
    // Names of the managers that do not exist or hold nothing.
    static std::vector<std::string> MissingOrEmpty() {
        // The comma fold in the next statement runs Check once per manager, in the order of the
        // list below, so a failed comparison prints the names in that order. An empty vector means
        // that each manager exists and holds at least one entity.
        std::vector<std::string> names;
        (Check<TManagers>(names), ...);
        return names;
    }
    // Puts an entity under an id no table uses into every manager.
    static void AddStale() {
        (TManagers::GetInstance()->Insert(kStaleId, std::make_shared<typename TManagers::TEntityClassType>()),
         ...);
    }
    // A sum fold starting at 0: each manager holding the marker adds 1, so the full list gives 45.
    // The reload test relies on that number, and a manager added to the list changes it.
    static int CountStale() { return (0 + ... + HasStale<TManagers>()); }
    // Folding with || stops at the first manager that exists. Starting from false keeps the answer
    // false when none does, which is what the teardown checks expect.
    static bool AnyExists() { return (false || ... || TManagers::HasInstance()); }

    static constexpr int kStaleId = 987654;

private:
    template <class M>
    static void Check(std::vector<std::string>& names) {
        // The null test has to come first: a manager that was never made is reported by name here,
        // and its items are not asked for.
        if (M::GetInstance() == nullptr || M::GetInstance()->GetItems().empty())
            names.push_back(typeid(M).name());
    }
    template <class M>
    static int HasStale() {
        // A missing manager counts as 0 instead of being dereferenced. AddStale has no such test,
        // so it may be called only once a load has made the managers.
        return M::GetInstance() != nullptr && M::GetInstance()->GetItemById(kStaleId) != nullptr ? 1 : 0;
    }
};

using AllManagers = ManagerList<
    CDLCPopupManager, CTemplateManager, CPetPhotoManager, CPetLevelUpPortraitManager, CPetInTownManager,
    CPetAvatarManager, CPetLevelStatsManager, CLevelUpEntityManager, TTreasureTemplateManager,
    CExpansionPriceEntityManager, CAchievementEntityManager, THexaTemplateManager, TMarketPriceManager,
    MineralSourceUpgradeDataTemplateManager, CCollectibleItemTemplateManager,
    CCollectionCategoryTemplateManager, CInventoryItemsTemplateManager, CInventoryCategoryTemplateManager,
    TSpellTemplateManager, TMinigameWorkerManager, TMinigameRewardCategoryManager, TMinigameRewardItemManager,
    TQuestTemplateManager, TQuestGiverManager, TTaskTemplateManager, TConditionTemplateManager,
    TElementRewardManager, TTerrainConditionManager, TSNSShareMsgManager, CMinigameManager,
    CMinigameEntityManager, CWormLevelEntityTemplateManager, TWormWaveTemplateManager,
    CWormEnemyEntityTemplateManager, TWhackAPerformanceTemplateManager, CDailyRewardsAddingStatsManager,
    CDailyRewardsDaysManager, CFreeGiftManager, CEncounterTemplateManager, TSoundFileManager,
    TSoundGroupManager, TSeasonManager, TDLCTemplateManager, TLanguageManager, THelpItemsManager>;

// Every neighbour the data load calls, recording the calls in order (the
// rest of each neighbour is its null form).
class Neighbours : public game::NullFeatureServices,
                   public game::NullMapServices,
                   public game::IShopServices,
                   public game::IStateServices,
                   public game::NullGuiServices,
                   public game::ISoundServices,
                   public game::NullOnlineServices {
public:
    // The overrides from here to StartOnlineWorker append to the one list, so the order of calls
    // across different services can be compared. The texts are matched literally against
    // kLoadCalls and the reload's expected list; changing one means changing the other.
    void LoadNotificationOptions() override { calls.push_back("notification options"); }
    void CreatePembThreadManager() override { calls.push_back("make pemb"); }
    void DestroyPembThreadManager() override { calls.push_back("delete pemb"); }
    void CreateWonderManager() override { calls.push_back("make wonders"); }
    void DestroyWonderManager() override { calls.push_back("delete wonders"); }
    void DestroyWorkerFairyManager() override { calls.push_back("delete fairies"); }
    void RebuildShopCategories() override { calls.push_back("shop categories"); }
    void CreateGameEventManager() override { calls.push_back("make events"); }
    void DestroyGameEventManager() override { calls.push_back("delete events"); }
    void ClearStateStack() override { calls.push_back("clear states"); }
    void PushLoadingState(const std::string& map, int mode) override {
        calls.push_back("loading " + map + " " + std::to_string(mode));
    }
    void DestroyFlyingIconManager() override { calls.push_back("delete flying icons"); }
    void LoadSoundDescription(const std::string& file) override { calls.push_back("sound " + file); }
    // Kind and text both go into the entry, so a load that hands over kind 0 with %player% is
    // noted as "sns 0 %player%", the form kLoadCalls expects.
    void SetSNSText(int kind, const std::string& text) override {
        calls.push_back("sns " + std::to_string(kind) + " " + text);
    }
    void StartOnlineWorker() override { calls.push_back("online worker"); }

    // Each assignment converts the same object to another of its base interfaces. The pointers are
    // borrowed: this object must outlive the game's use of them, which holds because the fixture's
    // members are destroyed after TearDown has destroyed the game.
    Game::Services AsServices() {
        Game::Services services;
        services.features = this;
        services.map = this;
        services.shop = this;
        services.states = this;
        services.gui = this;
        services.sound = this;
        services.online = this;
        return services;
    }

    // The list grows over the whole test. Comparisons are made against the complete vector, so a
    // test that loads twice clears it before the second load.
    std::vector<std::string> calls;
};

// One complete load, in order. The same list is expected from a first load, from a second load
// over held tables, from a load with broken tables, and as the middle part of a home map reload.
const std::vector<std::string> kLoadCalls = {"notification options",   "make events",     "make pemb",
                                             "make wonders",           "shop categories", "sns 0 %player%",
                                             "sound lh_aurik_sdd.xml", "online worker"};

// Kept at namespace scope because the log sink is a free function with no fixture to write to.
// SetUp empties it so that one test's loads do not show up in the next.
std::vector<std::string> g_loaded;
void RecordLoad(const char* line) {
    const std::string text(line);
    // Keeps the text before the first space, so a line that starts with "helpitem.data " is stored
    // as "helpitem.data". A line without a space is kept whole, as find then returns npos.
    g_loaded.push_back(text.substr(0, text.find(' ')));
}

// The bytes of a table description.
std::vector<uint8_t> Table(const std::string& json) {
    // The checks below are EXPECT and not ASSERT because a fatal assertion needs a function
    // returning void. A bad description therefore fails the test, but the bytes produced so far
    // are still returned.
    Json::Value spec;
    std::string error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    EXPECT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << error;
    return bytes;
}

// Builds a fresh data folder, stream group, pack manager and game for each test, and takes them
// down again. The managers and hooks involved are process-wide, so whatever a test leaves behind
// would reach the next one; TearDown therefore also checks that the singletons are gone.
class GameDataTest : public ::testing::Test {
protected:
    // The order matters: entity readers are registered and the tables written first, then the
    // folder is added as a stream group, then the pack manager and the game are made. No table is
    // loaded here; each test calls LoadGameData itself, after any changes to the files or packs.
    void SetUp() override {
        kesto::stream::StreamManager::ResetForTests();
        RegisterGameEntityReaders();
        Pack::SetTodaySource(&packtest::FixedToday);
        g_loaded.clear();
        DataEntityLoader::SetLogSink(&RecordLoad);

        // The demo content's tables, written from their sources.
        for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("tables"))) {
            // Fresh objects for each file, so that no bytes or error text carry over from the
            // table before.
            Json::Value spec;
            std::string error;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(larktool::ReadJsonFile(entry.path().string(), spec, error)) << error;
            ASSERT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << entry.path() << ": " << error;
            // The stem drops the folder and the extension: a source questgiver.json becomes
            // main/questgiver.data, the name under which tests replace or remove it.
            m_data.Put("main/" + entry.path().stem().string() + ".data", bytes);
        }
        // This has to follow the loop, since the group lists the folder's files when it is added.
        // A file put in or removed later needs the group added again, as the tests that change the
        // folder do.
        ASSERT_TRUE(AddGroup("main"));
        // The pointer is not kept because the manager is reached through GetInstance. Made here
        // without a host; RestartPacks makes it with the game's pack host, so that mounting a pack
        // can reach the game.
        new PackManager(m_data / "packs/");
        m_game = new Game();
        m_game->SetServices(m_neighbours.AsServices());
    }
    void TearDown() override {
        // This one call must take the table managers and the pack manager with it, as the next two
        // checks demand. The neighbours are still alive at this point, so the calls made to them
        // during the teardown are valid.
        Game::DestroyInstance();
        EXPECT_FALSE(AllManagers::AnyExists());
        EXPECT_EQ(PackManager::GetInstance(), nullptr);
        // The sink and the date source are static hooks. Left in place they would stay active for
        // whatever test runs next in the process.
        DataEntityLoader::SetLogSink(nullptr);
        Pack::SetTodaySource(nullptr);
        kesto::stream::StreamManager::ResetForTests();
    }

    // The group's name is also its folder under the temporary directory. Calling it again for
    // "main" picks up files added since, which the text test uses.
    bool AddGroup(const std::string& group) {
        return kesto::stream::StreamManager::GetInstance().AddFolder(kesto::String(group), m_data / group,
                                                                     kesto::ci_string());
    }
    // One more pack in the cache folder, its library holding the given
    // tables; the pack manager starts again over the folder.
    void AddPack(game::DLC::PackContent pack,
                 const std::vector<std::pair<std::string, std::string>>& tables) {
        // The pack was taken by value, so adding entries leaves the caller's copy as it was. The
        // bytes are copied through iterators, which keeps zero bytes inside a table; building the
        // string from a C string would cut it at the first one.
        for (const auto& table : tables) {
            const std::vector<uint8_t> bytes = Table(table.second);
            pack.entries.push_back({table.first, std::string(bytes.begin(), bytes.end()), false});
        }
        // Packs add up: after a third call the cache folder is written with all three, so the
        // earlier packs are still there for the next load.
        m_packs.push_back(pack);
        RestartPacks();
    }
    // The old manager goes before the cache is rewritten, and the new one is made after it, so it
    // starts from the files as they now are. Pointers to the old pack manager are invalid
    // afterwards; tables already loaded are not touched.
    void RestartPacks() {
        PackManager::DestroyInstance();
        packtest::WriteCache(m_data / "packs/", m_packs);
        new PackManager(m_data / "packs/", m_game->GetPackHost());
    }
    std::vector<game::DLC::PackContent> m_packs;

    // Holds both halves of the content: main/ with the base tables and packs/ with the pack cache.
    kesto_test::TempDir m_data;
    Neighbours m_neighbours;
    // Not owned by the fixture: the object is deleted through Game::DestroyInstance in TearDown,
    // after which this pointer must not be used.
    Game* m_game = nullptr;
};

TEST_F(GameDataTest, TheDemoTablesLoadIntoEveryManagerInTheCataloguesOrder) {
    // Any value but zero would do; it makes the reset to 0 by the load visible.
    m_game->packInstallCount = 5;
    m_game->LoadGameData();
    EXPECT_EQ(m_game->packInstallCount, 0);
    EXPECT_EQ(AllManagers::MissingOrEmpty(), std::vector<std::string>{});

    std::vector<std::string> catalogue;
    for (const Game::TableLoad& row : Game::GetTableCatalogue()) catalogue.push_back(row.file);
    // 73 loads from 68 different files: five of the rows name a file that another row names too,
    // because a file can fill more than one manager. Adding a table changes the first number, and
    // the second as well if its file is new.
    ASSERT_EQ(catalogue.size(), 73u);
    EXPECT_EQ(std::set<std::string>(catalogue.begin(), catalogue.end()).size(), 68u);
    EXPECT_EQ(g_loaded, catalogue);  // each load read the base file once, in order
    EXPECT_EQ(m_neighbours.calls, kLoadCalls);

    // One file, two managers: separate objects with the same values.
    const CTemplateManager& templates = *CTemplateManager::GetInstance();
    // Fatal checks, since the lines below dereference both entities.
    ASSERT_NE(templates.GetItemById(3601), nullptr);
    ASSERT_NE(TTreasureTemplateManager::GetInstance()->GetItemById(3601), nullptr);
    EXPECT_NE(templates.GetItemById(3601).get(),
              TTreasureTemplateManager::GetInstance()->GetItemById(3601).get());
    EXPECT_EQ(templates.GetItemById(3601)->GetName(),
              TTreasureTemplateManager::GetInstance()->GetItemById(3601)->GetName());
    // Both files fill it: the spell file's twelve items and the avatar file's four.
    EXPECT_EQ(CInventoryItemsTemplateManager::GetInstance()->GetItems().size(), 16u);
    EXPECT_NE(CInventoryItemsTemplateManager::GetInstance()->GetItemById(4601), nullptr);
    EXPECT_EQ(CDailyRewardsDaysManager::GetInstance()->GetMinLevels(), (std::vector<int>{1, 5, 10}));
    EXPECT_EQ(TWhackAPerformanceTemplateManager::GetInstance()->GetItemById(2)->GetString2(),
              "STR_WHACK_GREAT");

    // The price table is linked to the popups noted for the base data.
    EXPECT_EQ(CDLCPopupManager::GetInstance()->GetContentNumberForPack("main"), 1);
    // The base prices carry this same number, -3, as their pack id. The loop below would also pass
    // over an empty table, but MissingOrEmpty has already ruled that out.
    EXPECT_EQ(CDLCPopupManager::GetInstance()->GetContentNumberForPack("EXTRAS"), -3);
    // With no popup noted for the name the answer is -1. The pack test uses the same name with a
    // popup of its own and gets that popup's 9.
    EXPECT_EQ(CDLCPopupManager::GetInstance()->GetContentNumberForPack("winter"), -1);
    for (const auto& price : TMarketPriceManager::GetInstance()->GetItems())
        EXPECT_EQ(price.second->GetPackId(), -3);
}

TEST_F(GameDataTest, BrokenTablesKeepWhatReadsAndAMissingTableLeavesItsManagerEmpty) {
    // Levels 1..4, a fifth cut short, a sixth after it.
    std::vector<uint8_t> levels = Table(R"({"records": [
        {"tag": "LVUP", "fields": {"Id": 1, "Level": 1}}, {"tag": "LVUP", "fields": {"Id": 2, "Level": 2}},
        {"tag": "LVUP", "fields": {"Id": 3, "Level": 3}}, {"tag": "LVUP", "fields": {"Id": 4, "Level": 4}}]})");
    std::vector<uint8_t> fifth = Table(R"({"records": [{"tag": "LVUP", "fields": {"Id": 5, "Level": 5}}]})");
    // Two steps that belong together: a byte is taken off the end and the stated length is lowered
    // by one to match. Without the second step the record's length would be wrong instead, and the
    // test would exercise a different failure.
    fifth.pop_back();
    fifth[5] -= 1;  // the body length agrees with the cut: the last field itself is short
    const std::vector<uint8_t> sixth =
        Table(R"({"records": [{"tag": "LVUP", "fields": {"Id": 6, "Level": 6}}]})");
    // The intact sixth record after the broken fifth shows whether reading goes on past a record
    // that fails.
    levels.insert(levels.end(), fifth.begin(), fifth.end());
    levels.insert(levels.end(), sixth.begin(), sixth.end());
    m_data.Put("main/levelupinfo.data", levels);
    // A record of another class in the middle, and an id twice.
    m_data.Put("main/questgiver.data", Table(R"({"records": [
        {"tag": "QUEG", "fields": {"Id": 1, "String1": "first"}},
        {"tag": "DLCT", "fields": {"Id": 2, "String1": "not a quest giver"}},
        {"tag": "QUEG", "fields": {"Id": 3, "String1": "after"}},
        {"tag": "QUEG", "fields": {"Id": 1, "String1": "second"}}]})"));
    m_data.Remove("main/helpitem.data");
    kesto::stream::StreamManager::ResetForTests();  // the folder is listed anew
    ASSERT_TRUE(AddGroup("main"));

    m_game->LoadGameData();
    const CLevelUpEntityManager& levelTable = *CLevelUpEntityManager::GetInstance();
    // Reading stops at the record cut short: 1 to 4 are kept, and 6 is lost although its own bytes
    // are whole.
    EXPECT_EQ(levelTable.GetItems().size(), 4u);
    EXPECT_EQ(levelTable.GetItemById(6), nullptr);
    const TQuestGiverManager& givers = *TQuestGiverManager::GetInstance();
    // Four records leave two. The record of another class is passed over and reading goes on,
    // which is why 3 is there, and the second record with id 1 does not replace the first.
    EXPECT_EQ(givers.GetItems().size(), 2u);
    EXPECT_EQ(givers.GetItemById(1)->GetString1(), "first");
    EXPECT_EQ(givers.GetItemById(3)->GetString1(), "after");
    // A missing file still gives a manager, just an empty one, so code that asks for the instance
    // finds it. The file also leaves no entry in the load log.
    ASSERT_NE(THelpItemsManager::GetInstance(), nullptr);
    EXPECT_TRUE(THelpItemsManager::GetInstance()->GetItems().empty());
    EXPECT_EQ(std::count(g_loaded.begin(), g_loaded.end(), "helpitem.data"), 0);
    // Neither the broken tables nor the missing one shortens the load: the neighbours get the full
    // list of calls.
    EXPECT_EQ(m_neighbours.calls, kLoadCalls);
}

TEST_F(GameDataTest, PackRecordsOverrideTheBaseByPackIdAndASecondLoadAddsOnlyNewIds) {
    // Quest 1 is in the base table and in both packs, quest 2 in the base and this pack, and 60 in
    // this pack alone, so each kind of override shows in one load.
    AddPack(packtest::MakePack("extras_a", 3, 1, Pack::kLive),
            {{"questtemplate.data", R"({"records": [{"tag": "QETM", "fields": {"Id": 1, "TitleKey": "A1"}},
                                                    {"tag": "QETM", "fields": {"Id": 2, "TitleKey": "A2"}},
                                                    {"tag": "QETM", "fields": {"Id": 60, "TitleKey": "A60"}}]})"}});
    AddPack(packtest::MakePack("winter", 7, 1, Pack::kLive),
            {{"questtemplate.data", R"({"records": [{"tag": "QETM", "fields": {"Id": 1, "TitleKey": "W1"}},
                                                    {"tag": "QETM", "fields": {"Id": 50, "TitleKey": "W50"}}]})"},
             {"dlcpopup.data", R"({"records": [{"tag": "DPOP", "fields": {"Id": 9, "Int1": 9}}]})"},
             {"marketprice.data",
              R"({"records": [{"tag": "MKTP", "fields": {"Id": 50324, "TemplateId": 1001}}]})"}});
    m_game->LoadGameData();

    const TQuestTemplateManager& quests = *TQuestTemplateManager::GetInstance();
    // The shipped table holds 13 quests, 1 and 2 among them; the packs add 50 and 60.
    EXPECT_EQ(quests.GetItems().size(), 15u);
    EXPECT_EQ(quests.GetItemById(1)->GetTitleKey(), "W1");  // the pack of higher id
    EXPECT_EQ(quests.GetItemById(2)->GetTitleKey(), "A2");  // a pack over the base
    EXPECT_EQ(quests.GetItemById(50)->GetTitleKey(), "W50");
    EXPECT_EQ(quests.GetItemById(60)->GetTitleKey(), "A60");
    EXPECT_EQ(CDLCPopupManager::GetInstance()->GetContentNumberForPack("winter"), 9);
    // The price takes the number of its own pack's popup, 9, while a price from the base table
    // keeps -3 in the same load.
    EXPECT_EQ(TMarketPriceManager::GetInstance()->GetItemById(50324)->GetPackId(), 9);
    EXPECT_EQ(TMarketPriceManager::GetInstance()->GetItemById(1)->GetPackId(), -3);

    // Again, with one more pack: the entities held stay, only new ids come.
    const std::shared_ptr<CQuestTemplateEntity> held = quests.GetItemById(1);
    const std::shared_ptr<CTemplateEntity> arch = CTemplateManager::GetInstance()->GetItemById(1001);
    // Pack id 9 is the highest here, so in a first load its quest 1 would win. In the second load
    // quest 1 is already held and keeps "W1"; 70 is new and comes in, taking the count from 15 to
    // 16.
    AddPack(packtest::MakePack("late", 9, 1, Pack::kLive),
            {{"questtemplate.data", R"({"records": [{"tag": "QETM", "fields": {"Id": 1, "TitleKey": "L1"}},
                                                    {"tag": "QETM", "fields": {"Id": 70, "TitleKey": "L70"}}]})"},
             {"dailyrewardsdaystemplate.data",
              R"({"records": [{"tag": "DRDT", "fields": {"Id": 90, "MinLevel": 3}}]})"}});
    m_neighbours.calls.clear();
    m_game->LoadGameData();
    // The manager itself is kept as well, which is what makes the reference taken before the
    // second load still valid.
    EXPECT_EQ(TQuestTemplateManager::GetInstance(), &quests);
    EXPECT_EQ(quests.GetItemById(1), held);
    EXPECT_EQ(quests.GetItemById(70)->GetTitleKey(), "L70");
    EXPECT_EQ(quests.GetItems().size(), 16u);
    EXPECT_EQ(CTemplateManager::GetInstance()->GetItemById(1001), arch);
    // The new record's level 3 stands between 1 and 5 although it was loaded last, so the list is
    // ordered by level and not by arrival.
    EXPECT_EQ(CDailyRewardsDaysManager::GetInstance()->GetMinLevels(), (std::vector<int>{1, 3, 5, 10}));
    EXPECT_EQ(m_neighbours.calls, kLoadCalls);
}

TEST_F(GameDataTest, AReloadEmptiesAndRefillsEveryManager) {
    m_game->LoadGameData();
    AllManagers::AddStale();
    // Proves that the marker reached each of the 45 managers. Without this, a count of 0 after the
    // reload could also mean that it was never inserted.
    ASSERT_EQ(AllManagers::CountStale(), 45);
    // Kept alive across the reload for two reasons: the new entity cannot get the same address, so
    // the comparison is sound, and the old name can still be read.
    const std::shared_ptr<CTemplateEntity> arch = CTemplateManager::GetInstance()->GetItemById(1001);
    const std::shared_ptr<CExpansionPriceEntity> price =
        CExpansionPriceEntityManager::GetInstance()->GetItemById(1);
    PackManager* packs = PackManager::GetInstance();
    m_neighbours.calls.clear();

    m_game->ReloadHomeMap();
    EXPECT_EQ(AllManagers::CountStale(), 0);
    EXPECT_EQ(AllManagers::MissingOrEmpty(), std::vector<std::string>{});
    EXPECT_NE(CTemplateManager::GetInstance()->GetItemById(1001), arch);
    EXPECT_EQ(CTemplateManager::GetInstance()->GetItemById(1001)->GetName(), arch->GetName());
    EXPECT_NE(CExpansionPriceEntityManager::GetInstance()->GetItemById(1), price);  // no stale prices either
    EXPECT_EQ(PackManager::GetInstance(), packs);                                   // the pack managers stay

    // What the states made over the tables goes first, then the tables' own
    // neighbours in the reverse order of their making; the event bus stays.
    std::vector<std::string> expected = {"clear states", "delete fairies", "delete flying icons",
                                         "delete wonders", "delete pemb"};
    // The load asks for the event manager again although no "delete events" came before. The
    // service behind that call therefore has to accept that one already exists; the next test
    // checks this with the states' real service.
    expected.insert(expected.end(), kLoadCalls.begin(), kLoadCalls.end());
    expected.push_back("loading gamemap1 1");
    EXPECT_EQ(m_neighbours.calls, expected);
    EXPECT_EQ(m_game->sessionFlags.IsReloadRequested(), false);
    EXPECT_EQ(m_game->sessionFlags.IsNewContentPending(), true);
    EXPECT_FALSE(m_game->shireEntered);
}

// A state that says when it goes, and a loading state factory that records.
struct NoteState : game::GameState {
    // The log is held by reference and the destructor writes to it, so the vector must outlive the
    // state.
    explicit NoteState(std::vector<std::string>& notes, std::string stateName)
        : log(notes), name(std::move(stateName)) {}
    ~NoteState() override { log.push_back(name + " deleted"); }
    void ResumeState() override { log.push_back(name + " resumed"); }
    void SuspendState() override { log.push_back(name + " suspended"); }
    // Updating and rendering leave no entry, so the log holds transitions and deletions alone,
    // however many steps run.
    void UpdateState() override {}
    void RenderState() override {}
    std::vector<std::string>& log;
    std::string name;
};

struct RecordingLoadings : game::ILoadingStateFactory {
    // The state made here writes to the factory's own log. Tests give their other states the same
    // log, so leaving the old states and entering the loading state appear in one sequence.
    game::GameState* MakeLoadingState(const game::LoadingRequest& request) override {
        requests.push_back(request);
        return new NoteState(log, "loading " + request.mapName);
    }
    std::vector<game::LoadingRequest> requests;
    std::vector<std::string> log;
};

TEST_F(GameDataTest, TheStatesOwnServicesKeepTheEventManagerAcrossAReloadAndReloadTheMachine) {
    RecordingLoadings loadings;  // outlives the states that write to it
    game::harness::HeadlessGame::Options options;
    options.loadingStates = &loadings;
    game::harness::HeadlessGame host(options);
    // The states' own services, over the headless game's machine.
    game::GameStateServices own(host);
    // A copy of the recording neighbours with one entry replaced: the states go to the real
    // service, the rest is still recorded.
    Game::Services services = m_neighbours.AsServices();
    services.states = &own;
    m_game->SetServices(services);

    m_game->LoadGameData();
    game::GameEventManager* bus = game::GameEventManager::GetInstance();
    ASSERT_NE(bus, nullptr);
    // A listener of the quests' events, registered before the reload.
    std::vector<int> heard;
    bus->RegisterEventCallback(
        game::QuestNotice::kId, &heard,
        [&heard](game::common::EventDispatcher::EventPtr event) {
            // The unchecked cast is right because the callback is registered under
            // QuestNotice::kId and so hears notices of that type.
            heard.push_back(static_cast<const game::QuestNotice&>(*event).objectId);
        },
        false);
    host.Machine().PushState(new NoteState(loadings.log, "town"));
    host.Machine().PushState(new NoteState(loadings.log, "shop"));
    // Drops what the two pushes wrote, so the comparison below sees the reload alone.
    loadings.log.clear();

    m_game->ReloadHomeMap();
    // Every state is suspended and removed, none resumed; the bus stays, and
    // the session's quest events still reach its listeners.
    EXPECT_EQ(loadings.log, (std::vector<std::string>{"shop suspended", "shop deleted", "town suspended",
                                                      "town deleted", "loading gamemap1 resumed"}));
    EXPECT_NE(game::GameEventManager::GetInstance(), nullptr);
    EXPECT_EQ(game::GameEventManager::GetInstance(), bus);
    // The quest manager of the moment hears them through the game's listener.
    struct RecordingQuests : CQuestManager {
        void NotifyEvent(int kind, int objectId, int value) override {
            events.push_back({kind, objectId, value});
        }
        std::vector<std::vector<int>> events;
    };
    // With no quest manager around, the one built in the block below becomes the instance that the
    // game's listener finds. The block ends its life before the teardown at the end of the test.
    ASSERT_FALSE(CQuestManager::HasInstance());
    {
        RecordingQuests quests;
        // One call has to arrive twice: as 2, 2003, 1 at the quest manager, and as a notice on the
        // bus whose objectId 2003 lands in `heard`.
        m_game->GetSession().questEvents.NotifyEvent(2, 2003, 1);
        EXPECT_EQ(quests.events, (std::vector<std::vector<int>>{{2, 2003, 1}}));
    }
    EXPECT_EQ(heard, std::vector<int>{2003});
    ASSERT_EQ(loadings.requests.size(), 1u);
    EXPECT_EQ(loadings.requests[0].mode, 1);
    EXPECT_TRUE(loadings.requests[0].resetMarketAndWorld);
    EXPECT_TRUE(loadings.requests[0].introPending);
    EXPECT_EQ(host.Machine().GetStateCount(), 1u);

    m_game->DestroyGameManagers(false);
    EXPECT_EQ(game::GameEventManager::GetInstance(), bus) << "a data teardown keeps the bus";
    // The data teardown leaves the bus to its service, so the test deletes it here while that
    // service still exists.
    own.DestroyGameEventManager();
    // `own` goes before the game does.
    services.states = nullptr;
    // The test's locals are destroyed before TearDown runs. Handing over the services once more
    // replaces the pointer to `own`, so the game's destruction does not go through a dead object.
    m_game->SetServices(services);
}

// The game object as the states' host: an update step that finds the reload
// flag reloads the home map instead of updating the states.
TEST_F(GameDataTest, AStepWithTheReloadFlagReloadsTheHomeMapInsteadOfUpdating) {
    RecordingLoadings loadings;  // outlives the states that write to it
    Game::Services services = m_neighbours.AsServices();
    // Without a states service from outside, the reload works on the game's own state machine, as
    // the log below shows.
    services.states = nullptr;
    m_game->SetServices(services);
    m_game->LoadGameData();
    m_game->CreateStateMachine();
    // Must come before the reload: the game takes the loading state from this session's factory,
    // which is the recorder.
    m_game->UseSession(game::Session{.gameHost = *m_game, .loadingStateFactory = loadings});
    m_game->stateMachine->PushState(new NoteState(loadings.log, "town"));
    loadings.log.clear();

    m_game->sessionFlags.RequestReload();
    // Set so that the reload can be seen to clear it, along with the request flag.
    m_game->restartPending = true;
    m_game->Frame();  // the push left one step to run
    EXPECT_EQ(loadings.log,
              (std::vector<std::string>{"town suspended", "town deleted", "loading gamemap1 resumed"}));
    ASSERT_EQ(loadings.requests.size(), 1u);
    EXPECT_EQ(loadings.requests[0].mapName, "gamemap1");
    EXPECT_EQ(m_game->sessionFlags.IsReloadRequested(), false);
    EXPECT_EQ(m_game->sessionFlags.IsNewContentPending(), true);
    EXPECT_FALSE(m_game->restartPending);
    EXPECT_EQ(AllManagers::MissingOrEmpty(), std::vector<std::string>{});

    // The loading state still on the machine writes to `loadings` when it is deleted. That object
    // dies with the test body while the game lives on into TearDown, so the states have to go now.
    m_game->stateMachine->DiscardAllStates();
}

TEST_F(GameDataTest, TheFirstLoadMakesThePackManagersAndOnlyTheFullTeardownDeletesThem) {
    // Removes the fixture's pack manager, so that the load starts with none and has to make all
    // three objects checked below.
    PackManager::DestroyInstance();
    m_game->LoadGameData();
    ASSERT_NE(PackManager::GetInstance(), nullptr);
    EXPECT_NE(game::DLC::InstallManager::GetInstance(), nullptr);
    EXPECT_NE(game::DLC::DLCThreadManager::GetShared(), nullptr);
    m_game->DestroyGameManagers(false);
    EXPECT_FALSE(AllManagers::AnyExists());
    EXPECT_NE(PackManager::GetInstance(), nullptr);
    // The tables are already gone by now, so this also shows that a second teardown over missing
    // managers works.
    m_game->DestroyGameManagers(true);
    EXPECT_EQ(PackManager::GetInstance(), nullptr);
    EXPECT_EQ(game::DLC::InstallManager::GetInstance(), nullptr);
    EXPECT_EQ(game::DLC::DLCThreadManager::GetShared(), nullptr);

    // An install manager alone: no new worker, but a pack manager to load with.
    game::DLC::InstallManager::CreateInstance();
    m_game->LoadGameData();
    EXPECT_NE(PackManager::GetInstance(), nullptr);
    EXPECT_EQ(game::DLC::DLCThreadManager::GetShared(), nullptr);
    EXPECT_EQ(AllManagers::MissingOrEmpty(), std::vector<std::string>{});
}

TEST_F(GameDataTest, MountingAPackRefreshesFontsAndALivePackItsSoundTablesAndAStartupPackTheContent) {
    m_game->LoadGameData();
    using packtest::MakePack;
    // Turns a finished pack into one still to be downloaded: nothing received, nothing installed,
    // no library written. The pack manager then knows it at the start but does not mount it. It
    // works on a copy, as the pack is passed by value.
    auto incomplete = [](game::DLC::PackContent pack) {
        pack.state.downloaded = pack.state.installed = 0;
        pack.state.receivedBytes = 0;
        pack.receivedAll = false;
        pack.writeLibrary = false;
        return pack;
    };
    m_packs = {
        MakePack("early", 5, 1, Pack::kLive),
        incomplete(MakePack(
            "extra_sound", 4, 1, Pack::kLive,
            {{"soundgroup.data",
              Table(R"({"records": [{"tag": "SNDG", "fields": {"Id": 77, "SoundFileIds": [78]}}]})")},
             {"soundfiletemplate.data",
              Table(
                  R"({"records": [{"tag": "SFTP", "fields": {"Id": 78, "FileName": "sfx_bells.mpc"}}]})")}})),
        incomplete(MakePack("startup", 3, 1, Pack::kStartup,
                            {{"languagetemplate.data", Table(R"({"records": []})")}}))};
    // Cleared just before the restart, so that a true afterwards comes from mounting "early", the
    // one pack that is complete.
    m_game->fontRefresh = false;
    RestartPacks();
    // Mounted at the start: the fonts refresh, no table follows yet.
    EXPECT_TRUE(m_game->fontRefresh);
    EXPECT_EQ(TSoundGroupManager::GetInstance()->GetItemById(77), nullptr);

    // The live pack's download completes while the game runs: its sound tables load at once.
    PackManager& packs = *PackManager::GetInstance();
    Pack pack;
    ASSERT_TRUE(packs.FindPack("extra_sound", pack));
    // Stands in for the downloader by reporting the full size as received. That alone is not
    // enough: CheckPacks has to run for the pack to be mounted.
    packs.SetReceivedBytes("extra_sound", pack.size);
    packs.CheckPacks();
    EXPECT_TRUE(packs.IsPackMounted(4));
    // Group 77 names sound file 78, so both tables must arrive together for the group to be
    // usable.
    EXPECT_NE(TSoundGroupManager::GetInstance()->GetItemById(77), nullptr);
    EXPECT_NE(TSoundFileManager::GetInstance()->GetItemById(78), nullptr);
    // A live pack leaves the running content alone: no reload is requested and the install count
    // stays 0. The startup pack below changes all of these, and the next data load sets the count
    // back to 0.
    EXPECT_FALSE(m_game->fontTemplatesChanged);
    EXPECT_FALSE(m_game->sessionFlags.IsReloadRequested());
    EXPECT_EQ(m_game->packInstallCount, 0);

    // A startup pack while none is mounted: the whole content reloads.
    ASSERT_TRUE(packs.FindPack("startup", pack));
    packs.SetReceivedBytes("startup", pack.size);
    packs.CheckPacks();
    EXPECT_TRUE(packs.IsPackMounted(3));
    EXPECT_TRUE(m_game->fontTemplatesChanged);
    EXPECT_TRUE(m_game->sessionFlags.IsReloadRequested());
    EXPECT_TRUE(m_game->sessionFlags.IsLoadingReloadSet());
    EXPECT_EQ(m_game->packInstallCount, 1);
}

// The shell's pixel positions wait in the touch manager for the next step.
TEST_F(GameDataTest, TheShellsTouchesQueueForTheNextUpdateStep) {
    m_game->OnTouchBegan(3, 10, 20);  // no touch manager yet: dropped
    game::TouchManager touches;
    m_game->OnTouchBegan(4, 30, 40);
    m_game->OnTouchMoved(4, 31, 41);
    m_game->OnTouchEnded(4, 32, 42);
    m_game->OnTouchCancelled(5, 1, 2);
    // Began, moved, ended and the cancel of touch 5 make four. The first call does not count, as
    // it came before there was a manager to queue it.
    EXPECT_EQ(4u, touches.GetQueuedCount());
    touches.Update();
    EXPECT_EQ(nullptr, touches.FindSlot(3, false));
    const game::Touch* touch = touches.FindSlot(4, false);
    ASSERT_NE(nullptr, touch);
    // After one step touch 4 still shows its press at 30, 40, although its move and its end were
    // queued too: a quick tap is not swallowed within a single step.
    EXPECT_EQ(game::kTouchPressed, touch->phase);
    EXPECT_EQ(30.0f, touch->startPos.x);
    EXPECT_EQ(40.0f, touch->startPos.y);
}

TEST_F(GameDataTest, TheDemoMarketSellsThePricedTemplatesOfTheShippedTables) {
    m_game->LoadGameData();
    auto* market = new CMarket(game::NullSession());
    market->LoadTemplate();
    std::vector<int> ids;
    for (const CMarketElement* entry : market->GetActiveElements()) ids.push_back(entry->GetTemplateId());
    // The lantern's shop-listing field is 0; the treasure (3601) has no price,
    // nor have the avatars but 50002 and 50003 (locked below level 20). The
    // pet toys (4301-4303) and foods (4351-4353) are priced for the pet
    // windows and shown in no tab, the spell items (4521-4524; 4525 has no
    // price) for the inventory's potions. The tutorial's house (644) is
    // sold beside the cottage.
    EXPECT_EQ(
        ids, (std::vector<int>{644,  1001, 1002, 2001, 2002, 2003, 2101, 3001, 3002,  3101,  3102, 3103, 3104,
                               3105, 3106, 3201, 3701, 3702, 3901, 4151, 4251, 4301,  4302,  4303, 4351, 4352,
                               4353, 4501, 4521, 4522, 4523, 4524, 4701, 4801, 50002, 50003, 51226}));
    // The treasure's template is loaded, so its absence from the list above comes from the missing
    // price and not from a missing record.
    ASSERT_NE(CTemplateManager::GetInstance()->GetItemById(3601), nullptr);
    // The opposite case: 1003 has a price and is still not in the list, so a price alone does not
    // put a template on sale.
    EXPECT_NE(CMarketPricing::FindPriceEntity(1003), nullptr);
    market->RemoveConditionalEntries();
    EXPECT_EQ(market->FindElementByTemplateId(3002), nullptr) << "the conditional cobblestone path";
    // Built after the conditional entries are removed, so the counts below do not include 3002.
    BuildMarketCategories();
    const struct {
        int tab;
        unsigned count;
    } tabs[] = {{3, 2}, {4, 3}, {5, 2}, {6, 2}, {9, 2}, {10, 3}, {11, 1}, {12, 1}, {13, 1}};
    for (const auto& t : tabs) {
        // Tabs are numbered from 1 and the vector from 0: tab 3 is read at index 2.
        EXPECT_EQ(GetMarketCategories()[t.tab - 1]->CountElements(), t.count) << "tab " << t.tab;
    }
}

}  // namespace

TEST_F(GameDataTest, TheDemoTextsLoadInEachLanguageWithPackTextsOverTheBase) {
    const std::string root = kesto_test::DataPath("texts/");
    for (const char* language : {"texts_en", "texts_fr"}) {
        ASSERT_EQ(larktool::RunText({"build", root + language + ".json", m_data / "main/" + language}), 0);
    }
    ASSERT_TRUE(AddGroup("main"));  // the folder as it is now, with the texts
    const std::string pack = "STR_CANCEL#$#Annuler (pack)\n#$#STR_OK#$#missing(STR_OK)\n";
    game::DLC::PackContent frpack = packtest::MakePack("frpack", 3, 1, Pack::kStartup);
    // Added directly as an entry because texts are not entity records and cannot go through Table;
    // hence the empty table list in the call below.
    frpack.entries.push_back({"texts_fr", pack, false});
    AddPack(frpack, {});

    StringMgr texts;
    m_game->SetServices(m_neighbours.AsServices());  // no text table given: the string manager
    PackManager::GetInstance()->LoadTexts(StringMgr::LANG_FR);
    EXPECT_EQ(texts.GetString("STR_CANCEL"), "Annuler (pack)");
    // The key is asked for in small letters and still finds STR_OK, so lookups do not depend on
    // case.
    EXPECT_EQ(texts.GetString("str_ok"), "OK");  // untranslated in the pack: the base text
    EXPECT_EQ(texts.GetString("STR_MARKET_OFFER_ENDS"), "L'offre se termine dans\n%s");
    // Here the line break is a backslash followed by an n, two characters kept as they stand,
    // whereas the text above holds a real newline. The bytes C3 A9 are the letter é in UTF-8.
    EXPECT_EQ(texts.GetString("STR_ABOUT_001"),
              "Conception et code\\nL'\xC3\xA9"
              "quipe de Larkhollow");
    EXPECT_FALSE(texts.HasString("STR_MISSING_ID_42"));
    EXPECT_FALSE(texts.HasString("STR_NOT_TRANSLATED"));
    EXPECT_EQ(texts.GetLanguageCode(), "FR");
    std::string duration;
    // 1502 minutes are 1440 + 60 + 2, that is one day, one hour and two minutes. The parts follow
    // each other without a gap, and the space comes once, at the end.
    FormatDuration(1500 + 2, duration, " ", true, false);
    EXPECT_EQ(duration, "1 jour1 heure2 minutes ");

    // The pack holds French texts alone, so the English load must bring back the base "Cancel" and
    // leave nothing of the pack's wording.
    PackManager::GetInstance()->LoadTexts(StringMgr::LANG_EN);
    EXPECT_EQ(texts.GetString("STR_CANCEL"), "Cancel");
    // The same string is passed again: the function replaces its content, otherwise the French
    // words would still stand in front.
    FormatDuration(1500 + 2, duration, " ", true, false);
    EXPECT_EQ(duration, "1 day1 hour2 minutes ");
}

namespace {

// The spell effects started, each landing when the test says.
struct SpellEffects : game::IMapEffects {
    void SpawnParticleFx(const char*, int, int) override {}
    // Keeps the landing callback instead of running it and reports the effect as started. The test
    // can then look at the plot between the cast and the landing.
    bool CastSpellFx(const CSpellEntity&, int, int, std::function<void()> landed) override {
        flying.push_back(std::move(landed));
        return true;
    }
    std::vector<std::function<void()>> flying;
};

struct OwnTown : game::IMapQueries {
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return 0; }
};

struct QuestLog : game::IQuestEvents {
    void NotifyEvent(int kind, int objectId, int value) override {
        events.push_back({kind, objectId, value});
    }
    std::vector<std::vector<int>> events;
};

}  // namespace

TEST_F(GameDataTest, TheDemoGrowthSpellFinishesASeededDemoPlotThroughTheSpellTable) {
    constexpr int kGrowthSpell = 2, kGrowthSpellItem = 4521, kCarrots = 3101;
    m_game->LoadGameData();
    // Has to come before CMapElement::Create below, so that the record of a plot is made into a
    // CPlant, which the cast there depends on.
    game::RegisterTownElementKinds();
    game::harness::HeadlessGame host;
    game::GameBuildingActions actions(game::NullGameClock(), host);
    SpellEffects effects;
    QuestLog quests;
    // The session refers to these objects without owning them. They are declared before it and
    // outside the block, so they are still there when the map inside the block is destroyed.
    game::Session session{.buildingActions = actions, .mapEffects = effects, .questEvents = quests};
    {
        game::CGameMap map(session, 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(20);
        town.SetMapHeight(20);
        map.CreateMapObjects(town, nullptr, true);
        OwnTown own;
        map.SetTownState(&own);
        const std::shared_ptr<CTemplateEntity> field =
            CTemplateManager::GetInstance()->GetItemById(game::CPlant::kEmptyPlot);
        ASSERT_NE(field, nullptr);
        // The record is stamped with the time of the same actions object that the session gives to
        // the map, so the plot's age is reckoned on one clock.
        std::unique_ptr<CMapElementEntity> record =
            CreateMapElementEntity(*field, static_cast<double>(actions.Now()));
        record->SetTileX(4);
        record->SetTileY(4);
        // The cast gives null if the template led to an element of another kind, which the check
        // below turns into a test failure before the plot is used.
        auto* plot =
            dynamic_cast<game::CPlant*>(map.AddElement(game::CMapElement::Create(*record, &map), true));
        ASSERT_NE(plot, nullptr);
        plot->StartSeeding(kCarrots);
        plot->FinishSeeding();
        ASSERT_EQ(plot->GetShownState(), game::CPlant::kSeeded);
        ASSERT_TRUE(plot->CanReceiveSpell(kGrowthSpell));
        plot->ReceiveSpell(kGrowthSpell);
        ASSERT_EQ(effects.flying.size(), 1u) << "the effect flies onto the plot";
        EXPECT_EQ(plot->GetShownState(), game::CPlant::kSeeded) << "until it lands";
        // Runs the stored landing callback by hand. The plot and its map must still exist at this
        // point, which is why it happens inside the block.
        effects.flying.front()();
        EXPECT_EQ(plot->GetShownState(), game::CPlant::kReady);
        ASSERT_FALSE(quests.events.empty());
        // The event carries the item's id, 4521, and not the spell's id, 2. The last event is
        // compared because seeding may have reported events of its own before it.
        EXPECT_EQ(quests.events.back(), (std::vector<int>{3, kGrowthSpellItem, 1}))
            << "the quests hear the spell's item";
    }
}
