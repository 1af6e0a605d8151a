// Game: its parts in the order they are made (GetParts) and the table
// catalogue of the data load (GetTableCatalogue).

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/ads/AdServices.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/application/QuestNotices.h"
#include "game/application/QuestSideGui.h"
#include "game/application/TableManagers.h"
#include "game/application/answers/PopupServices.h"
#include "game/application/answers/PurchaseServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StateDatabase.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/features/FeatureServices.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/features/PendingPopupsManager.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/FontMgrServices.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GuiServices.h"
#include "game/gui/InGameAlert.h"
#include "game/gui/NativePopupMgr.h"
#include "game/input/SoundMgr.h"
#include "game/input/SoundServices.h"
#include "game/input/TouchManager.h"
#include "game/map/GameMap.h"
#include "game/map/MapServices.h"
#include "game/map/TerrainGrid.h"
#include "game/map/TowerManager.h"
#include "game/map/TownElementKinds.h"
#include "game/map/WonderManager.h"
#include "game/map/WorkerFairyManager.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/market/ShopWindow.h"
#include "game/online/services/OnlineServices.h"
#include "game/onlinecore/DLCPopupManager.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/pets/PetServices.h"
#include "game/player/GameConfig.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/player/ShopServices.h"
#include "game/prices/MarketPriceManager.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestManager.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/StateServices.h"
#include "iap/oi/OfflineStore.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/OnlineClient.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Pellis/Sprite.h"
#include "platform/alerts/AlertPresenter.h"

using game::DLC::PackManager;

namespace {

// Each manager type gives its own function, but all of them have the same signature, so the
// catalogue can hold loaders for unrelated managers in one list. The type is fixed by the template
// argument and the file name comes from the row: the row "spell.data" ends up as
// packs.LoadFromAllPacks<TSpellTemplateManager>("spell.data").
template <class TManager>
void LoadTable(PackManager& packs, const std::string& file) {
    packs.LoadFromAllPacks<TManager>(file);
}

// The last resort of "set-up over the tables", which calls a sound service through a reference and
// so needs an object even when no service was given and no SoundMgr exists.
game::NullSoundServices g_nullSound;
// CGameUtils gets only the address of this object, from the "sprites" part. Being static, it
// outlives any Game that lends it out.
game::SpriteIconServices g_iconServices;

// The days manager builds its group list right after this row.
const char* const kDailyRewardDays = "dailyrewardsdaystemplate.data";

// A singleton the data load makes and a reload throws away.
template <class T>
constexpr Game::Part DataSingleton(const char* name) {
    // The type T is compiled into both steps, so they capture nothing and ignore the Game they are
    // given. DataSingleton<CTowerManager>("towers") becomes a part named "towers", made in the
    // data load, with the life kData, whose steps call CTowerManager's CreateInstance and
    // DestroyInstance. A manager that the catalogue fills must have its part above "tables", or
    // there is no instance when its rows are loaded.
    return {name, Game::Part::kDataLoad, Game::Part::kData, [](Game&) { T::CreateInstance(); },
            [](Game&) { T::DestroyInstance(); }};
}

// A singleton a state makes; the game deletes it with the rest.
template <class T>
constexpr Game::Part StateSingleton(const char* name, Game::Part::Life life) {
    // The make step is null because a state creates the object; the list only knows when and how
    // to delete it. The life is a parameter because it differs: the market is kData like the
    // tables, while the quests and the player are kRun and stay through a reload.
    return {name, Game::Part::kStates, life, nullptr, [](Game&) { T::DestroyInstance(); }};
}

}  // namespace

// Each row pairs a file with the manager that takes it, and the "tables" part loads them from top
// to bottom. Many files may feed one manager, as most of the first rows do with CTemplateManager.
// One file may also feed two: treasuretemplate.data is loaded into CTemplateManager and, further
// down, again into TTreasureTemplateManager, so neither of the two rows is a spare. A new row
// needs a manager that already exists when "tables" runs.
const std::vector<Game::TableLoad>& Game::GetTableCatalogue() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and every Game reads the same rows.
    static const std::vector<TableLoad> catalogue = {
        {"dlcpopup.data", &LoadTable<CDLCPopupManager>},
        {"decorationtemplate.data", &LoadTable<CTemplateManager>},
        {"productionbuildingtemplate.data", &LoadTable<CTemplateManager>},
        {"resourcebuildingtemplate.data", &LoadTable<CTemplateManager>},
        {"pathtemplate.data", &LoadTable<CTemplateManager>},
        {"planttemplate.data", &LoadTable<CTemplateManager>},
        {"mineralsourcetemplate.data", &LoadTable<CTemplateManager>},
        {"customizationtemplate.data", &LoadTable<CTemplateManager>},
        {"creaturetemplate.data", &LoadTable<CTemplateManager>},
        {"wildthingtemplate.data", &LoadTable<CTemplateManager>},
        {"treasuretemplate.data", &LoadTable<CTemplateManager>},
        {"moneyitem.data", &LoadTable<CTemplateManager>},
        {"specialelementtemplate.data", &LoadTable<CTemplateManager>},
        {"timebasedbuildingtemplate.data", &LoadTable<CTemplateManager>},
        {"collectioncategorytemplate.data", &LoadTable<CTemplateManager>},
        {"collectionitemtemplate.data", &LoadTable<CTemplateManager>},
        {"jeweltowerupgradetemplate.data", &LoadTable<CTemplateManager>},
        {"jeweltowertemplate.data", &LoadTable<CTemplateManager>},
        {"petbuildingupgradetemplate.data", &LoadTable<CTemplateManager>},
        {"petbuildingtemplate.data", &LoadTable<CTemplateManager>},
        {"pettoytemplate.data", &LoadTable<CTemplateManager>},
        {"petfoodtemplate.data", &LoadTable<CTemplateManager>},
        {"petanimationtemplate.data", &LoadTable<CTemplateManager>},
        {"petmodeltemplate.data", &LoadTable<CTemplateManager>},
        {"petphototemplate.data", &LoadTable<CPetPhotoManager>},
        {"petlevelupimagetemplate.data", &LoadTable<CPetLevelUpPortraitManager>},
        {"petintowntemplate.data", &LoadTable<CPetInTownManager>},
        {"petavatartemplate.data", &LoadTable<CPetAvatarManager>},
        {"petlevelstats.data", &LoadTable<CPetLevelStatsManager>},
        {"spellinventoryitemtemplate.data", &LoadTable<CTemplateManager>},
        {"avataritemstemplate.data", &LoadTable<CTemplateManager>},
        {"levelupinfo.data", &LoadTable<CLevelUpEntityManager>},
        {"treasuretemplate.data", &LoadTable<TTreasureTemplateManager>},
        {"expansionprice.data", &LoadTable<CExpansionPriceEntityManager>},
        {"fashionhousetemplate.data", &LoadTable<CTemplateManager>},
        {"bakerytemplate.data", &LoadTable<CTemplateManager>},
        {"wondertemplate.data", &LoadTable<CTemplateManager>},
        {"achievement.data", &LoadTable<CAchievementEntityManager>},
        {"hexatemplate.data", &LoadTable<THexaTemplateManager>},
        {"marketprice.data", &LoadTable<TMarketPriceManager>},
        {"mineralsourceupgrade.data", &LoadTable<MineralSourceUpgradeDataTemplateManager>},
        {"collectionitemtemplate.data", &LoadTable<CCollectibleItemTemplateManager>},
        {"collectioncategorytemplate.data", &LoadTable<CCollectionCategoryTemplateManager>},
        {"spellinventoryitemtemplate.data", &LoadTable<CInventoryItemsTemplateManager>},
        {"inventoryitemcategorytemplate.data", &LoadTable<CInventoryCategoryTemplateManager>},
        {"avataritemstemplate.data", &LoadTable<CInventoryItemsTemplateManager>},
        {"spell.data", &LoadTable<TSpellTemplateManager>},
        {"minigameworker.data", &LoadTable<TMinigameWorkerManager>},
        {"minigamerewardcategory.data", &LoadTable<TMinigameRewardCategoryManager>},
        {"minigamerewarditem.data", &LoadTable<TMinigameRewardItemManager>},
        {"questtemplate.data", &LoadTable<TQuestTemplateManager>},
        {"questgiver.data", &LoadTable<TQuestGiverManager>},
        {"tasktemplate.data", &LoadTable<TTaskTemplateManager>},
        {"conditiontemplate.data", &LoadTable<TConditionTemplateManager>},
        {"elementreward.data", &LoadTable<TElementRewardManager>},
        {"terraincondition.data", &LoadTable<TTerrainConditionManager>},
        {"snssharemsg.data", &LoadTable<TSNSShareMsgManager>},
        {"minigametemplate.data", &LoadTable<CMinigameManager>},
        {"minigameentity.data", &LoadTable<CMinigameEntityManager>},
        {"wormlevel.data", &LoadTable<CWormLevelEntityTemplateManager>},
        {"wormwave.data", &LoadTable<TWormWaveTemplateManager>},
        {"wormenemy.data", &LoadTable<CWormEnemyEntityTemplateManager>},
        {"whackaperformance.data", &LoadTable<TWhackAPerformanceTemplateManager>},
        {"dailyrewardsaddingstatstemplate.data", &LoadTable<CDailyRewardsAddingStatsManager>},
        {kDailyRewardDays, &LoadTable<CDailyRewardsDaysManager>},
        {"freegift.data", &LoadTable<CFreeGiftManager>},
        {"entountertemplate.data", &LoadTable<CEncounterTemplateManager>},
        {"soundfiletemplate.data", &LoadTable<TSoundFileManager>},
        {"soundgroup.data", &LoadTable<TSoundGroupManager>},
        {"seasontemplate.data", &LoadTable<TSeasonManager>},
        {"dlctemplate.data", &LoadTable<TDLCTemplateManager>},
        {"languagetemplate.data", &LoadTable<TLanguageManager>},
        {"helpitem.data", &LoadTable<THelpItemsManager>},
    };
    return catalogue;
}

// A part holds its name, the phase that makes it, the life it shares, a make step and a drop step;
// either step may be null. The position in the list is a dependency: a part is made after those
// above it that it uses, and dropped before them, which is what the notes on the online worker and
// the content-pack worker count on. Moving a row therefore changes both the start and the end of
// the game. Start-up rows stand on both sides of the data load, because the later ones need the
// tables.
const std::vector<Game::Part>& Game::GetParts() {
    using P = Part;
    using game::common::SessionTrackingMgr;
    // The steps capture nothing and get their Game as an argument, so this one static list serves
    // whichever Game walks it.
    static const std::vector<Part> parts = {
        // The start-up.
        {"resource folders", P::kStartUp, P::kRun, [](Game& g) { g.RegisterResourceFolders(); }, nullptr},
        // As soon as the title picture can be drawn: the rest loads behind it.
        {"launch frame", P::kStartUp, P::kRun, [](Game& g) { g.ShowLaunchFrame(); }, nullptr},
        // Before anything reads game time: the game's clock takes its ratio from it.
        {"game config", P::kStartUp, P::kRun, [](Game& g) { g.m_clock.UseConfig(CGameConfig::CreateInstance()); },
         [](Game& g) {
             // The clock lets go of the config before it is deleted; the other way round it would
             // hold a pointer to a dead object.
             g.m_clock.UseConfig(nullptr);
             CGameConfig::DestroyInstance();
         }},
        {"local notifications", P::kStartUp, P::kRun, [](Game& g) { g.Online().CreateLocalNotificationManager(); },
         nullptr},
        {"touches", P::kStartUp, P::kRun, [](Game&) { game::TouchManager::CreateInstance(); },
         [](Game&) { game::TouchManager::DestroyInstance(); }},
        {"device keys", P::kStartUp, P::kRun, [](Game&) { game::KeyEventManager::CreateInstance(); },
         [](Game&) { game::KeyEventManager::DestroyInstance(); }},
        // The entity icons (the daily rewards' icon rows) are sprite players.
        {"sprites", P::kStartUp, P::kRun,
         [](Game&) {
             // The manager comes before the icon services are lent out, because the icons play
             // sprites. The drop step mirrors this: the services are withdrawn first, so no icon
             // is asked for once SpriteMgr is gone.
             game::SpriteMgr::CreateInstance();
             CGameUtils::SetIconServices(&g_iconServices);
         },
         [](Game&) {
             CGameUtils::SetIconServices(nullptr);
             game::SpriteMgr::DestroyInstance();
         }},
        // The font manager and the layouts answer through the session from
        // the start: the session is made here.
        {"window layouts", P::kStartUp, P::kRun,
         [](Game& g) { game::GUIMgr::CreateInstance()->UseSession(g.GetSession()); },
         [](Game& g) {
             g.m_questStrip.reset();  // on GUIMgr's layout
             // The window may not have been made in this run, hence the test. Like the quest
             // strip, it has to go while GUIMgr still exists.
             if (g.m_dailyRewardWindow != nullptr) g.m_dailyRewardWindow->Release();
             game::GUIMgr::DestroyInstance();
         }},
        {"fonts", P::kStartUp, P::kRun,
         [](Game& g) {
             // The pointer from new is not kept: the instance is reached and deleted through the
             // class's own static methods. The test keeps a manager that is already there instead
             // of making a second one.
             if (!game::FontMgr::HasInstance()) new game::FontMgr(g.GetSession().fontHost);
         },
         [](Game&) { game::FontMgr::DestroyInstance(); }},
        // Pictures known only as image bytes (downloaded icons, friends' portraits).
        {"picture sprites", P::kStartUp, P::kRun,
         [](Game& g) { g.m_pictureSprites = std::make_unique<game::PictureSprites>(); },
         [](Game& g) { g.m_pictureSprites.reset(); }},
        {"font services", P::kStartUp, P::kRun,
         [](Game& g) {
             // Font services supplied from outside win, and g_fonts only fills the gap. From here
             // on m_services.fonts is not null.
             if (g.m_services.fonts == nullptr) g.m_services.fonts = &g_fonts;
         },
         nullptr},
        // The text tables switch the number format with their language.
        {"strings", P::kStartUp, P::kRun,
         [](Game&) { StringMgr::CreateInstance()->SetNumberFormat(&game::LanguageNumberFormat()); },
         [](Game&) { StringMgr::DestroyInstance(); }},
        {"device keyboard", P::kStartUp, P::kRun,
         [](Game& g) {
             if (g.m_services.createKeyboard) g.m_services.createKeyboard();
         },
         nullptr},
        // Before the first data load (the shop lays the catalogue over its prices)
        // and before the online managers (the remote configuration starts from it).
        {"offline catalogue", P::kStartUp, P::kRun, [](Game& g) { g.LoadOfflineCatalogue(); },
         [](Game& g) {
             // This is the store's own Reset, not the smart pointer's reset. The object itself
             // stays alive, so the raw pointer the online layer was given in "online managers"
             // does not dangle.
             if (g.m_offlineStore != nullptr) g.m_offlineStore->Reset();
         }},
        {"online managers", P::kStartUp, P::kRun,
         [](Game& g) {
             game::IOnlineServices& online = g.Online();
             online.StartLocalNotifications();
            // The settings in this block belong to the concrete OnlineServices class and not to
            // the interface. With another implementation the cast gives null and the block is
            // skipped, while the purchase manager and the queues below are still created.
            if (auto* layer = dynamic_cast<game::sns::OnlineServices*>(&online)) {
                // The host is built when the layer asks for it, not now, so it reflects the game
                // at that moment. The lambda holds the Game by reference and must not be called
                // after the Game is gone.
                layer->SetPurchaseHost([&g] { return g.MakePurchaseHost(); });
                // The layer gets addresses of the Game's own members and the store's raw pointer,
                // so all three must stay in place while it uses them. They are filled by the
                // "offline catalogue" part, which therefore stands above this one.
                layer->SetInitialConfig(&g.m_defaultConfigText, &g.m_defaultConfigSealed, g.m_offlineStore.get());
                g.ConnectNotices(*layer);
             }
             // The purchase host was set above, so it is already in place when the purchase
             // manager is created.
             online.CreatePurchaseManager();
             online.CreateOperationQueues();
         },
         [](Game& g) {
             // The reverse of the make step: the queues, created last, are destroyed first.
             g.Online().DestroyOperationQueues();
             g.Online().DestroyPurchaseManager();
         }},
        {"social network manager", P::kStartUp, P::kRun, [](Game& g) { g.Online().CreateSNSManager(); },
         [](Game& g) { g.Online().DestroySNSManager(); }},
        {"session tracker", P::kStartUp, P::kRun,
         [](Game& g) {
             // The tracker starts from the game's seconds, so it belongs below "game config",
             // which gives the clock its ratio.
             if (SessionTrackingMgr::GetInstance() == nullptr) new SessionTrackingMgr(g.GameSeconds());
         },
         [](Game& g) {
             // Cleared before the tracker goes, so the Game holds no session pointer once there is
             // no tracker.
             g.gameplaySession = nullptr;
             SessionTrackingMgr::DestroyInstance();
         }},
        // The social library's own network numbers, in the order it wants them.
        {"social networks", P::kStartUp, P::kRun,
         [](Game& g) {
             // The calls run 9, 6, the community adapter, 4, 10. The numbers are not sorted on
             // purpose of tidiness; putting them in rising order would change the order the
             // library sees.
             sociallib::ISocialLibrary& social = g.Social();
             social.InitNetwork(9);
             social.InitNetwork(6);
             social.CreateCommunityAdapter();
             social.InitNetwork(4);
             social.InitNetwork(10);
         },
         nullptr},
        {"screen class and layouts", P::kStartUp, P::kRun,
         [](Game& g) {
             // The screen class and the memory check are settled before the layouts are loaded, so
             // LoadLayouts can already go by them. GUIMgr exists by now, from "window layouts".
             g.ClassifyScreen();
             g.CheckLowMemory();
             g.LoadLayouts();
         },
         nullptr},
        {"alert box", P::kStartUp, P::kRun,
         [](Game& g) {
             g.m_alert = std::make_unique<game::InGameAlert>();
             // The platform side gets a raw pointer while m_alert owns the box, so the
             // registration has to end before the box does.
             platform::SetScriptedAlertTarget(g.m_alert.get());
         },
         [](Game& g) {
             // The target is cleared only while it is still this game's box. If another target has
             // been registered since, it stays, and only the box itself is deleted.
             if (platform::GetScriptedAlertTarget() == g.m_alert.get()) platform::SetScriptedAlertTarget(nullptr);
             g.m_alert.reset();
         }},
        {"device alerts", P::kStartUp, P::kRun,
         [](Game& g) {
             // The manager takes the alert box's raw pointer, so this part must stay below "alert
             // box": it is made after the box and dropped before it.
             if (!game::NativePopupMgr::HasInstance())
                 new game::NativePopupMgr(g.m_alert.get(), g.m_services.postToMainLoop);
         },
         [](Game&) { game::NativePopupMgr::DestroyInstance(); }},
        {"sprite batch", P::kStartUp, P::kRun, [](Game&) { kesto::Pellis::Sprite::InitBatch(); },
         [](Game&) { kesto::Pellis::Sprite::ReleaseBatch(); }},
        {"quad batch", P::kStartUp, P::kRun, [](Game&) { game::QuadBatch::Init(); },
         [](Game&) { game::QuadBatch::ResetForTests(); }},
        {"random seed", P::kStartUp, P::kRun, [](Game&) { kesto::core::RandomSeed(); }, nullptr},
        {"shop's last place", P::kStartUp, P::kRun, [](Game&) {}, [](Game&) { game::ForgetLastShopPlace(); }},
        {"sound", P::kStartUp, P::kRun,
         [](Game& g) {
             // SoundMgr is made even when the engine pointer is null, so later code finds an
             // instance either way. Only the master gain below needs a real engine.
             if (!game::SoundMgr::HasInstance()) new game::SoundMgr(g.m_services.soundEngine);
             // Runs for an instance that was already there as well as for a new one.
             game::SoundMgr::GetInstance()->Init();
             if (g.m_services.soundEngine != nullptr) g.m_services.soundEngine->SetMasterGain(0.5f, 0.0f);
         },
         [](Game&) { game::SoundMgr::DestroyInstance(); }},
        {"state database", P::kStartUp, P::kRun, [](Game&) { StateDatabase::CreateInstance(); },
         [](Game&) { StateDatabase::DestroyInstance(); }},
        {"readers and level record", P::kStartUp, P::kRun,
         [](Game&) {
             // The readers and the element kinds are registered before the level record is applied
             // and well before the data load, so both are known when the first records and tables
             // arrive.
             RegisterGameEntityReaders();
             game::RegisterTownElementKinds();
             // A level file that is there but does not read is kept aside,
             // as every save is.
             tamsa::RecordDB level(game::GetLevelRecordPath());
             // The record is applied only when the file was loaded with its key. When
             // LoadSaveDatabase returns false, ApplyLevelRecord is not called and the level
             // settings stay as they were.
             if (game::save::LoadSaveDatabase(level, game::kLevelRecordKey)) game::ApplyLevelRecord(level);
         },
         nullptr},

        // The data load.
        // The pack managers are made together and deleted together, so every
        // later step finds a pack manager. An install manager left without its
        // pack manager would leave the loads without one: the tables still
        // load, from the base data at least.
        {"pack managers", P::kDataLoad, P::kPacks,
         [](Game& g) {
             // Reset at every run of this step, also when the managers below are still there from
             // the load before.
             g.packInstallCount = 0;
             // Three cases meet here. With neither manager present, both are made, along with the
             // thread manager. With only an install manager present, this block is skipped and the
             // next test makes the pack manager alone. With a pack manager present, nothing is
             // made and only the host and the text table are set again.
             if (!PackManager::HasInstance() && !game::DLC::InstallManager::HasInstance()) {
                 game::DLC::InstallManager::CreateInstance();
                 // The install manager already exists at this point, and the thread manager
                 // follows once both are there.
                 new PackManager(&g);  // reads the cache folder and mounts
                 game::DLC::DLCThreadManager::Create(g.MakePackWorkerHooks());
             }
             // After this line a pack manager exists in each of the cases, which is what allows
             // GetInstance to be dereferenced below and again in "tables".
             if (!PackManager::HasInstance()) new PackManager(&g);
             PackManager& packs = *PackManager::GetInstance();
             // Set on each load and not only for a new manager, because one kept alive by a
             // running worker comes through here too.
             packs.SetHost(&g);
             packs.SetTextTable(g.GetTextTable());
         },
         // The worker works on them: they stay while it still runs.
         [](Game& g) {
             // Returning early keeps the worker, the pack manager and the install manager
             // together. The next data load then finds them through HasInstance and goes on with
             // them instead of making new ones.
             if (g.m_packWorker && g.m_packWorker->IsRunning()) return;
             // The finished worker goes first, since it works on the two managers deleted below.
             g.m_packWorker.reset();
             // The host is taken away before the deletion, so the pack manager has no Game to call
             // back while it is being destroyed.
             if (PackManager* packs = PackManager::GetInstance()) packs->SetHost(nullptr);
             PackManager::DestroyInstance();
             game::DLC::InstallManager::DestroyInstance();
         }},
        DataSingleton<CTemplateManager>("templates"),
        DataSingleton<THexaTemplateManager>("hexa templates"),
        DataSingleton<TMarketPriceManager>("market prices"),
        DataSingleton<TSpellTemplateManager>("spells"),
        DataSingleton<TElementRewardManager>("element rewards"),
        DataSingleton<TConditionTemplateManager>("conditions"),
        DataSingleton<TTaskTemplateManager>("tasks"),
        DataSingleton<TQuestTemplateManager>("quest templates"),
        DataSingleton<TQuestGiverManager>("quest givers"),
        DataSingleton<TTerrainConditionManager>("terrain conditions"),
        // Placement reads terrain conditions from this table while it exists.
        {"placement's terrain conditions", P::kDataLoad, P::kData,
         [](Game&) {
             // The function looks the table up at every call instead of holding on to it. It
             // therefore stays valid across a reload: between the old table and the new one it
             // answers null, and no drop step is needed to unregister it.
             game::CGroundMap::SetTerrainConditions([](int id) -> const CTerrainConditionEntity* {
                 const TTerrainConditionManager* table = TTerrainConditionManager::GetInstance();
                 // The raw pointer does not keep the row alive. It is good only as long as the
                 // table holds the row, so a caller must not store it over a reload.
                 return table != nullptr ? table->GetItemById(id).get() : nullptr;
             });
         },
         nullptr},
        DataSingleton<CLevelUpEntityManager>("levels"),
        DataSingleton<CMarketTop10Category>("top 10 category"),
        DataSingleton<CMarketNewCategory>("new category"),
        // Emptied like every other table, so a reload holds no stale prices or popups.
        DataSingleton<CExpansionPriceEntityManager>("expansion prices"),
        DataSingleton<TMinigameWorkerManager>("minigame workers"),
        DataSingleton<TMinigameRewardCategoryManager>("minigame reward categories"),
        DataSingleton<TMinigameRewardItemManager>("minigame reward items"),
        {"notification options", P::kDataLoad, P::kData, [](Game& g) { g.Features().LoadNotificationOptions(); },
         nullptr},
        DataSingleton<game::PushNotificationsMgr>("push notifications"),
        DataSingleton<CPendingPopupsManager>("pending popups"),
        DataSingleton<CAchievementEntityManager>("achievements"),
        DataSingleton<MineralSourceUpgradeDataTemplateManager>("mineral source upgrades"),
        DataSingleton<CCollectibleItemTemplateManager>("collectibles"),
        DataSingleton<CCollectionCategoryTemplateManager>("collection categories"),
        DataSingleton<CInventoryItemsTemplateManager>("inventory items"),
        DataSingleton<CInventoryCategoryTemplateManager>("inventory categories"),
        DataSingleton<TSNSShareMsgManager>("share messages"),
        // The bus is made with the first data load and kept until the game
        // ends: its listeners outlive a reload.
        {"game events", P::kDataLoad, P::kRun,
         [](Game& g) {
             // The bus has to exist before ListenForQuestNotices can put its listeners on it.
             g.States().CreateGameEventManager();
             game::ListenForQuestNotices();
         },
         [](Game& g) { g.States().DestroyGameEventManager(); }},
        DataSingleton<CMinigameManager>("minigames"),
        DataSingleton<CMinigameEntityManager>("minigame entities"),
        DataSingleton<CWormLevelEntityTemplateManager>("worm levels"),
        DataSingleton<TWormWaveTemplateManager>("worm waves"),
        DataSingleton<TWhackAPerformanceTemplateManager>("whack performances"),
        DataSingleton<CWormEnemyEntityTemplateManager>("worm enemies"),
        DataSingleton<CDailyRewardsAddingStatsManager>("daily reward stats"),
        DataSingleton<CDailyRewardsDaysManager>("daily reward days"),
        DataSingleton<CFreeGiftManager>("free gifts"),
        DataSingleton<TTreasureTemplateManager>("treasures"),
        DataSingleton<CEncounterTemplateManager>("encounters"),
        DataSingleton<TSoundFileManager>("sound files"),
        DataSingleton<TSoundGroupManager>("sound groups"),
        DataSingleton<TSeasonManager>("seasons"),
        DataSingleton<TDLCTemplateManager>("pack templates"),
        DataSingleton<TLanguageManager>("languages"),
        DataSingleton<THelpItemsManager>("help items"),
        {"pemb worker", P::kDataLoad, P::kData, [](Game& g) { g.Features().CreatePembThreadManager(); },
         [](Game& g) { g.Features().DestroyPembThreadManager(); }},
        DataSingleton<CDLCPopupManager>("pack popups"),
        DataSingleton<CPetPhotoManager>("pet photos"),
        DataSingleton<CPetLevelUpPortraitManager>("pet level-up portraits"),
        DataSingleton<CPetAvatarManager>("pet avatars"),
        DataSingleton<CPetInTownManager>("pets in town"),
        DataSingleton<CPetLevelStatsManager>("pet level stats"),
        DataSingleton<CTowerManager>("towers"),
        {"map's wonders", P::kDataLoad, P::kData, [](Game& g) { g.Map().CreateWonderManager(); },
         [](Game& g) { g.Map().DestroyWonderManager(); }},
        DataSingleton<game::CWonderManager>("wonders"),
        {"tables", P::kDataLoad, P::kData,
         [](Game&) {
             // By now the managers named in the catalogue have been made by the parts above, and
             // the rows are loaded strictly in catalogue order.
             for (const TableLoad& row : GetTableCatalogue()) {
                 // The pointer is not tested here: the "pack managers" part, first in the data
                 // load, guarantees an instance.
                 row.load(*PackManager::GetInstance(), std::string(row.file));
                 // The file names are C strings, so their text is compared and not their
                 // addresses. The groups are built as soon as this one row is in, not after the
                 // loop. The row just above it, dailyrewardsaddingstatstemplate.data, is loaded by
                 // then as well, while the rows below it, such as freegift.data, are not.
                 if (std::strcmp(row.file, kDailyRewardDays) == 0) {
                     if (CDailyRewardsDaysManager* days = CDailyRewardsDaysManager::GetInstance())
                         days->BuildGroups();
                 }
             }
             // The level rules look every level from 1 to the count up.
             for (int level : CLevelUpEntityManager::GetInstance()->FindMissingLevels())
                 Log(("Game: the level table has no row for level " + std::to_string(level)).c_str());
         },
         nullptr},
        {"set-up over the tables", P::kDataLoad, P::kData,
         [](Game& g) {
             // The shop's categories are rebuilt here because the tables are full only now; this
             // part has to stay below "tables".
             g.ShopServices().RebuildShopCategories();
             g.Online().SetSNSText(0, "%player%");
             // Held as a pointer to the interface, so that it can be tested for null and used in
             // the same choice as the other two services.
             game::ISoundServices* manager = game::SoundMgr::GetInstance();
             // The first one present wins: a sound service supplied from outside, then SoundMgr,
             // then the null service. In a run without a supplied service, the "sound" part has
             // made SoundMgr, so the description goes to it.
             game::ISoundServices& sound = g.m_services.sound != nullptr ? *g.m_services.sound
                                           : manager != nullptr          ? *manager
                                                                         : g_nullSound;
             sound.LoadSoundDescription("lh_aurik_sdd.xml");
         },
         nullptr},
        // Started with the first load only; it reaches the managers, so it
        // stops before they go.
        {"online worker", P::kDataLoad, P::kRun, [](Game& g) { g.Online().StartOnlineWorker(); },
         [](Game& g) { g.Online().StopOnlineWorker(); }},

        // The rest of the start-up.
        {"event parameters", P::kStartUp, P::kRun, [](Game& g) { g.ReadEventParameters(); }, nullptr},
        {"marketing and server rewards", P::kStartUp, P::kRun,
         [](Game& g) {
             // Both are created after the data load, unlike the managers in "online managers", and
             // this part has no drop step of its own.
             g.OnlineClient().CreateMarketingManager();
             g.Online().CreateServerRewardDispatcher();
         },
         nullptr},
        {"common particles", P::kStartUp, P::kRun, [](Game& g) { g.LoadCommonParticles(); },
         [](Game& g) { g.UnloadCommonParticles(); }},
        {"state machine", P::kStartUp, P::kRun, [](Game& g) { g.CreateStateMachine(); },
         [](Game& g) { g.DiscardStates(); }},
        // The session's popup services track through the game from now on.
        {"popup services", P::kStartUp, P::kRun,
         [](Game& g) {
             // This call comes first because the next line dereferences m_own.popupServices
             // without a test.
             g.MakeOwnAnswers();
             // The cast is unchecked: it holds only as long as MakeOwnAnswers puts a
             // GamePopupServices there. Whoever changes that type must change both casts in this
             // part.
             static_cast<GamePopupServices&>(*g.m_own.popupServices).tracking = &g.Tracking();
         },
         [](Game& g) {
             // The services object is not deleted here, so its pointer to the tracker is cleared
             // instead. This part stands below "session tracker", so the pointer is gone before
             // the tracker is. The test covers a game that ends without its own answers having
             // been made.
             if (g.m_own.popupServices != nullptr)
                 static_cast<GamePopupServices&>(*g.m_own.popupServices).tracking = nullptr;
         }},
        // The session's purchase services reach the online client from now on.
        {"purchase services", P::kStartUp, P::kRun, [](Game& g) { g_purchaseServices.client = &g.OnlineClient(); },
         [](Game&) { g_purchaseServices.client = nullptr; }},
        {"native popups of the windows", P::kStartUp, P::kRun, [](Game& g) { g.Gui().CreateNativePopupManager(); },
         nullptr},
        // The settings push the first state.
        {"settings", P::kStartUp, P::kRun,
         [](Game& g) {
             // The settings are loaded first, so the check below has the last word: a debug
             // overlay they may have switched on is switched off again outside debug mode.
             g.LoadSettings();
             const CGameConfig* config = CGameConfig::GetInstance();
             // A missing config counts as not being in debug mode. Only a config that exists and
             // says debug leaves debugOverlay as it is.
             if (config == nullptr || !config->IsDebugMode()) g.debugOverlay = false;
             // The particles were loaded by the "common particles" part above. A missing template
             // is only logged, and the start goes on.
             if (g.sparks == nullptr) Log("Game: no particle template \"PS010 SparksBkg\"");
         },
         nullptr},
        {"sessions and trophies", P::kStartUp, P::kRun,
         [](Game& g) {
             g.LoadSessions();
             g.LoadTrophies();
         },
         nullptr},
        {"pet notifications", P::kStartUp, P::kRun, [](Game& g) { g.Pets().CreatePetNotificationManager(); },
         [](Game& g) { g.Pets().DestroyPetNotificationManager(); }},
        {"welcome screen", P::kStartUp, P::kRun,
         [](Game& g) {
             if (g.m_services.initWelcomeScreen) g.m_services.initWelcomeScreen();
         },
         nullptr},

        // What the states make, in the order of a game start's loading: the
        // market, the profile with its quests and the reward icons that credit
        // it, the world, the town map, its fairies; then what the town starts.
        StateSingleton<CMarket>("market", P::kData),
        StateSingleton<CQuestManager>("quests", P::kRun),
        StateSingleton<CExternalQuestManager>("downloaded quests", P::kRun),
        StateSingleton<CPlayer>("player", P::kRun),
        {"reward icons", P::kStates, P::kData, nullptr,
         [](Game& g) {
             // Two releases are needed: the manager behind the Gui services and the
             // CFlyingIconManager singleton are let go by separate calls. The icons credit the
             // player, so this part stands below "player" and goes before it.
             g.Gui().DestroyFlyingIconManager();
             game::CFlyingIconManager::DestroyInstance();
         }},
        StateSingleton<game::CWorldManager>("world", P::kRun),
        StateSingleton<game::CGameMap>("town map", P::kRun),
        {"fairies", P::kStates, P::kData, nullptr,
         [](Game& g) {
             // The same pairing as with the reward icons: one manager is released through the Map
             // services and the other through its own class. Standing below "town map", the
             // fairies go while the map still exists.
             g.Map().DestroyWorkerFairyManager();
             CWorkerFairyManager::DestroyInstance();
         }},
        {"ad server", P::kStates, P::kRun, nullptr, [](Game& g) { g.Ads().DestroyAdServerManager(); }},
        // Its job works on the pack managers and mounts packs into the tables:
        // it is asked to stop, and waited for, before any of them goes.
        {"content-pack worker's run", P::kStates, P::kPacks, nullptr, [](Game& g) { g.StopPackWorker(); }},
    };
    return parts;
}
