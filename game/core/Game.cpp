/*
 * Builds, fills and tears down the game's data managers, and passes drawing and touch input on to
 * the code that handles them. LoadGameData makes sure of the pack managers first, then creates the
 * data managers, then reads the catalogue's tables from the packs. DestroyGameManagers undoes
 * this, keeping the packs unless a full teardown is asked for. Reload runs both in turn and pushes
 * the loading state. Pack mounts come back through OnPackMounted, which sets font flags and may
 * reload the sound tables. Services given to SetServices are used where present, with fallbacks
 * otherwise.
 */
#include "game/core/Game.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "game/core/MarketPriceManager.h"
#include "game/core/TableManagers.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/input/SoundMgr.h"
#include "game/core/input/SoundServices.h"
#include "game/core/input/TouchManager.h"
#include "game/features/FeatureServices.h"
#include "game/features/PendingPopupsManager.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/GuiServices.h"
#include "game/map/MapServices.h"
#include "game/map/TowerManager.h"
#include "game/online/DLCPopupManager.h"
#include "game/online/DLCThreadManager.h"
#include "game/online/InstallManager.h"
#include "game/online/OnlineServices.h"
#include "game/player/MarketCategories.h"
#include "game/player/ShopServices.h"
#include "game/states/StateServices.h"
#include "renderer/Painter.h"

using game::DLC::PackManager;

namespace {

// Wraps the typed load in a plain function, so tables of unrelated manager types fit the same
// function pointer in a TableLoad row.
template <class TManager>
void LoadTable(PackManager& packs, const std::string& file) {
    packs.LoadFromAllPacks<TManager>(file);
}

// Fallbacks for services left null in m_services. They are shared by all Game objects and picked
// anew in each method that needs them, so a null service pointer is never followed there.
game::NullFeatureServices g_nullFeatures;
game::NullMapServices g_nullMap;
game::NullShopServices g_nullShop;
// Unlike its neighbours this is the working GameStateServices, not a null form, so Reload can
// clear and push states even when no state service was set.
game::GameStateServices g_states;
game::NullGuiServices g_nullGui;
game::NullSoundServices g_nullSound;
game::NullOnlineServices g_nullOnline;

// The days manager builds its group list right after this row.
const char* const kDailyRewardDays = "dailyrewardsdaystemplate.data";

// The longest wait for the download worker: 1000 polls of 10 ms, so about 10 seconds or a little
// more.
constexpr int kWorkerPolls = 1000;
constexpr std::chrono::milliseconds kWorkerPollStep{10};

}  // namespace

const std::vector<Game::TableLoad>& Game::GetTableCatalogue() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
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

// A full teardown, which may block while the worker finishes. It still calls the services in
// m_services, so they have to outlive this object.
Game::~Game() {
    DestroyGameManagers(true);
    // Null when nothing was ever drawn; delete accepts that.
    delete m_painter;
}

// The painter is made on first use, so a Game that draws nothing has none. This object owns it;
// callers must not keep the reference beyond the Game's life.
kesto::video::Painter& Game::GetPainter() {
    if (m_painter == nullptr) m_painter = new kesto::video::Painter();
    return *m_painter;
}

// The namespace has to be spelled out in this and the other drawing methods: an unqualified name
// would find the member itself, not the free function that takes a painter.
void Game::DrawSolidRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1, uint32_t color) {
    game::DrawSolidRect(GetPainter(), p0, p1, color);
}

// The 4 in the parameter is not enforced by the language, which passes a bare pointer; the caller
// must supply four points.
void Game::DrawSolidQuad(const kesto::core::Vector2f points[4], uint32_t color) {
    game::DrawSolidQuad(GetPainter(), points, color);
}

// `colors` is likewise a bare pointer and needs four entries.
void Game::DrawGradientRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1,
                            const uint32_t colors[4]) {
    game::DrawGradientRect(GetPainter(), p0, p1, colors);
}

void Game::DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                         float outerY, uint32_t middleColor, uint32_t edgeColor) {
    game::DrawSolidRing(GetPainter(), centre, innerX, innerY, outerX, outerY, middleColor, edgeColor);
}

// The four touch handlers only queue the event with the touch manager. Without a manager the event
// is dropped, not kept for later.
void Game::OnTouchBegan(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        // The id is cut to 32 bits here and in the other three handlers alike, so one touch
        // carries the same id from begin to end or cancel. Changing the cast in one handler would
        // break that match.
        touches->QueueTouchBegin(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchMoved(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchMove(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchEnded(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchEnd(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchCancelled(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchCancel(static_cast<std::int32_t>(id), static_cast<float>(x),
                                  static_cast<float>(y));
    }
}

// A table set through the services wins over the StringMgr. The result is null when neither
// exists.
game::DLC::ITextTable* Game::GetTextTable() const {
    return m_services.texts != nullptr ? m_services.texts : StringMgr::GetInstance();
}

// Copies the set of pointers; the services themselves stay owned by the caller. Managers that a
// service creates in LoadGameData are destroyed through the service set at teardown, so keep the
// same one between the two calls.
void Game::SetServices(const Services& services) {
    m_services = services;
    // An existing pack manager holds the earlier text table and has to be told of the new one. If
    // there is none yet, LoadGameData passes the table on.
    if (PackManager* packs = PackManager::GetInstance()) packs->SetTextTable(GetTextTable());
}

// Runs at the start and again from Reload, after DestroyGameManagers(false). The order matters:
// packs, then managers, then tables, then the steps that build on loaded tables. A new table
// manager needs a CreateInstance here, a catalogue row and a DestroyInstance in
// DestroyGameManagers.
void Game::LoadGameData() {
    game::IFeatureServices& features = m_services.features ? *m_services.features : g_nullFeatures;
    game::IMapServices& map = m_services.map ? *m_services.map : g_nullMap;
    game::IStateServices& states = m_services.states ? *m_services.states : g_states;
    game::IShopServices& shop = m_services.shop ? *m_services.shop : g_nullShop;
    game::ISoundServices* soundMgr = game::SoundMgr::GetInstance();
    // Three choices in order: the service that was set, then the SoundMgr if it exists, then the
    // null form.
    game::ISoundServices& sound = m_services.sound ? *m_services.sound : soundMgr ? *soundMgr : g_nullSound;
    game::IOnlineServices& online = m_services.online ? *m_services.online : g_nullOnline;

    // Counts afresh for each load, reloads included.
    packInstallCount = 0;

    // The pack managers are made together and deleted together, so every later
    // step finds a pack manager.
    if (!PackManager::HasInstance() && !game::DLC::InstallManager::HasInstance()) {
        // Reached on a first load or after a full teardown. A reload keeps both managers and the
        // worker, so this block is skipped then and the worker is not created a second time.
        game::DLC::InstallManager::CreateInstance();
        PackManager::CreateInstance();
        game::DLC::DLCThreadManager::Create();
    }
    // An install manager left without its pack manager would leave the loads
    // below without one: the tables still load, from the base data at least.
    PackManager& packs = *PackManager::CreateInstance();
    // From here on mounted packs are reported to OnPackMounted. The pack manager keeps a pointer
    // to this Game, which is why the full teardown sets it back to null before destroying the
    // manager.
    packs.SetMountObserver(this);
    // Set on each load, because the StringMgr or the services may have changed since the pack
    // manager was made.
    packs.SetTextTable(GetTextTable());

    // The managers are all made before the first table is read, so no row of the catalogue depends
    // on where its manager stands in this list.
    CTemplateManager::CreateInstance();
    THexaTemplateManager::CreateInstance();
    TMarketPriceManager::CreateInstance();
    TSpellTemplateManager::CreateInstance();
    TElementRewardManager::CreateInstance();
    TConditionTemplateManager::CreateInstance();
    TTaskTemplateManager::CreateInstance();
    TQuestTemplateManager::CreateInstance();
    TQuestGiverManager::CreateInstance();
    TTerrainConditionManager::CreateInstance();
    CLevelUpEntityManager::CreateInstance();
    CMarketTop10Category::CreateInstance();
    CMarketNewCategory::CreateInstance();
    CExpansionPriceEntityManager::CreateInstance();
    TMinigameWorkerManager::CreateInstance();
    TMinigameRewardCategoryManager::CreateInstance();
    TMinigameRewardItemManager::CreateInstance();
    features.LoadNotificationOptions();
    PushNotificationsMgr::CreateInstance();
    CPendingPopupsManager::CreateInstance();
    CAchievementEntityManager::CreateInstance();
    MineralSourceUpgradeDataTemplateManager::CreateInstance();
    CCollectibleItemTemplateManager::CreateInstance();
    CCollectionCategoryTemplateManager::CreateInstance();
    CInventoryItemsTemplateManager::CreateInstance();
    CInventoryCategoryTemplateManager::CreateInstance();
    TSNSShareMsgManager::CreateInstance();
    states.CreateGameEventManager();
    CMinigameManager::CreateInstance();
    CMinigameEntityManager::CreateInstance();
    CWormLevelEntityTemplateManager::CreateInstance();
    TWormWaveTemplateManager::CreateInstance();
    TWhackAPerformanceTemplateManager::CreateInstance();
    CWormEnemyEntityTemplateManager::CreateInstance();
    CDailyRewardsAddingStatsManager::CreateInstance();
    CDailyRewardsDaysManager::CreateInstance();
    CFreeGiftManager::CreateInstance();
    TTreasureTemplateManager::CreateInstance();
    CEncounterTemplateManager::CreateInstance();
    TSoundFileManager::CreateInstance();
    TSoundGroupManager::CreateInstance();
    TSeasonManager::CreateInstance();
    TDLCTemplateManager::CreateInstance();
    TLanguageManager::CreateInstance();
    THelpItemsManager::CreateInstance();
    features.CreatePembThreadManager();
    CDLCPopupManager::CreateInstance();
    CPetPhotoManager::CreateInstance();
    CPetLevelUpPortraitManager::CreateInstance();
    CPetAvatarManager::CreateInstance();
    CPetInTownManager::CreateInstance();
    CPetLevelStatsManager::CreateInstance();
    CTowerManager::CreateInstance();
    map.CreateWonderManager();

    // Each row reads its file through the pack manager into the manager type bound in its function
    // pointer.
    for (const TableLoad& row : GetTableCatalogue()) {
        row.load(*PackManager::GetInstance(), std::string(row.file));
        // Compares the text, not the pointers. The catalogue row uses the same constant, so a
        // renamed file keeps matching here.
        if (std::strcmp(row.file, kDailyRewardDays) == 0) {
            // The groups are built from the rows just loaded, so this cannot run before the load
            // above. The adding-stats table stands one row earlier in the catalogue and is in by
            // now too.
            if (CDailyRewardsDaysManager* days = CDailyRewardsDaysManager::GetInstance()) days->BuildGroups();
        }
    }

    // Comes after the loop so that the categories are rebuilt with the new tables in place.
    shop.RebuildShopCategories();
    // The marker is passed on as plain text; nothing here puts a name in its place.
    online.SetSNSText(0, "%player%");
    // The sound file and sound group tables are already loaded at this point.
    sound.LoadSoundDescription("lh_aurik_sdd.xml");
    // Started last, when the managers, tables and shop categories are ready.
    online.StartOnlineWorker();
}

// Destroys the data managers. With `full` false the pack manager, the install manager and the
// worker stay, which Reload needs to mount packs and read the tables again. With `full` true they
// go first. The destructor calls this whether or not LoadGameData ran, so each step has to cope
// with a manager that was not made.
void Game::DestroyGameManagers(bool full) {
    game::IFeatureServices& features = m_services.features ? *m_services.features : g_nullFeatures;
    game::IMapServices& map = m_services.map ? *m_services.map : g_nullMap;
    game::IStateServices& states = m_services.states ? *m_services.states : g_states;
    game::IGuiServices& gui = m_services.gui ? *m_services.gui : g_nullGui;

    if (full) {
        // The game lets go of the worker and asks it to stop; the pack managers
        // go only once it has finished, since it works on them.
        std::shared_ptr<game::DLC::DLCThreadManager> worker =
            std::move(game::DLC::DLCThreadManager::GetShared());
        // Leaves the shared slot empty, so from now on the worker is held here by the local
        // pointer, until the end of this block.
        game::DLC::DLCThreadManager::GetShared().reset();
        // Stays true when there is no worker, and the pack managers are then destroyed without
        // waiting.
        bool finished = true;
        if (worker) {
            // Only a request: the worker ends in its own time, so the loop below waits for it.
            worker->RequestStop();
            // Looks first and sleeps after, so a worker that has already stopped costs no wait.
            // One that stops after 35 ms is noticed at the fifth look, after four sleeps or about
            // 40 ms. The calling thread is blocked meanwhile.
            for (int i = 0; i < kWorkerPolls && !worker->IsFinished(); ++i)
                std::this_thread::sleep_for(kWorkerPollStep);
            // Asked once more, because the loop also ends when its polls run out, and the last
            // sleep may have been enough.
            finished = worker->IsFinished();
        }
        // If the worker is still running after the full wait, both managers are left alive, since
        // destroying them would pull them away from under it. The data managers below are
        // destroyed in either case.
        if (finished) {
            // Cleared before the manager is destroyed, so that no later mount is reported to this
            // Game.
            if (PackManager* packs = PackManager::GetInstance()) packs->SetMountObserver(nullptr);
            // The reverse of the creation order: the install manager was made first and goes last.
            PackManager::DestroyInstance();
            game::DLC::InstallManager::DestroyInstance();
        }
    }

    // LoadGameData does not create this manager, nor the worker fairy manager further down, but
    // both are cleared here so that a reload starts without them.
    gui.DestroyFlyingIconManager();
    CTemplateManager::DestroyInstance();
    THexaTemplateManager::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
    TSpellTemplateManager::DestroyInstance();
    TElementRewardManager::DestroyInstance();
    TConditionTemplateManager::DestroyInstance();
    TTaskTemplateManager::DestroyInstance();
    TQuestTemplateManager::DestroyInstance();
    TQuestGiverManager::DestroyInstance();
    TTerrainConditionManager::DestroyInstance();
    CLevelUpEntityManager::DestroyInstance();
    CMarketTop10Category::DestroyInstance();
    CMarketNewCategory::DestroyInstance();
    TMinigameWorkerManager::DestroyInstance();
    TMinigameRewardCategoryManager::DestroyInstance();
    TMinigameRewardItemManager::DestroyInstance();
    PushNotificationsMgr::DestroyInstance();
    CPendingPopupsManager::DestroyInstance();
    CAchievementEntityManager::DestroyInstance();
    MineralSourceUpgradeDataTemplateManager::DestroyInstance();
    CCollectibleItemTemplateManager::DestroyInstance();
    CCollectionCategoryTemplateManager::DestroyInstance();
    CInventoryItemsTemplateManager::DestroyInstance();
    CInventoryCategoryTemplateManager::DestroyInstance();
    TSNSShareMsgManager::DestroyInstance();
    // Goes through the state service, as the creation did; the features and map services likewise
    // destroy what they were asked to create.
    states.DestroyGameEventManager();
    CMinigameManager::DestroyInstance();
    CMinigameEntityManager::DestroyInstance();
    CWormLevelEntityTemplateManager::DestroyInstance();
    TWormWaveTemplateManager::DestroyInstance();
    TWhackAPerformanceTemplateManager::DestroyInstance();
    CWormEnemyEntityTemplateManager::DestroyInstance();
    CDailyRewardsAddingStatsManager::DestroyInstance();
    CDailyRewardsDaysManager::DestroyInstance();
    CFreeGiftManager::DestroyInstance();
    TTreasureTemplateManager::DestroyInstance();
    CEncounterTemplateManager::DestroyInstance();
    TSoundFileManager::DestroyInstance();
    TSoundGroupManager::DestroyInstance();
    TSeasonManager::DestroyInstance();
    TDLCTemplateManager::DestroyInstance();
    TLanguageManager::DestroyInstance();
    THelpItemsManager::DestroyInstance();
    features.DestroyPembThreadManager();
    CPetPhotoManager::DestroyInstance();
    CPetLevelUpPortraitManager::DestroyInstance();
    CPetLevelStatsManager::DestroyInstance();
    CPetAvatarManager::DestroyInstance();
    CPetInTownManager::DestroyInstance();
    map.DestroyWorkerFairyManager();
    CTowerManager::DestroyInstance();
    map.DestroyWonderManager();
    // Emptied like every other table, so a reload holds no stale prices or popups.
    CExpansionPriceEntityManager::DestroyInstance();
    CDLCPopupManager::DestroyInstance();
}

// Starts the game data over and opens `mapName`. Both arguments go unchanged to the loading state,
// which is pushed last, when the tables it may need are back.
void Game::Reload(const std::string& mapName, int mode) {
    game::IStateServices& states = m_services.states ? *m_services.states : g_states;
    // The states go first, so none is left on the stack while the managers are torn down and
    // rebuilt.
    states.ClearStateStack();
    // Not a full teardown: the pack manager has to survive for the mount on the next line.
    DestroyGameManagers(false);
    // Mounted before LoadGameData, so that the tables are read from the packs as they stand now.
    // Without a pack manager the step is skipped and LoadGameData makes one.
    if (PackManager* packs = PackManager::GetInstance()) packs->MountPacks(true);
    LoadGameData();
    // These flags and shireEntered are put back to fixed values, so nothing of the previous
    // session carries over into the new one.
    sessionFlags[0] = 0;
    sessionFlags[1] = 0;
    sessionFlags[2] = 1;
    shireEntered = false;
    states.PushLoadingState(mapName, mode);
}

// Shorthand for Reload with the home map's name and mode 1.
void Game::ReloadHomeMap() {
    Reload("gamemap1", 1);
}

// Called for mounted packs once LoadGameData has registered this object. A language pack mounted
// with `refresh` false sets only fontRefresh; with `refresh` true it sets fontTemplatesChanged as
// well. A sound pack with `refresh` true sets fontRefresh and reloads the two sound tables.
void Game::OnPackMounted(const game::DLC::Pack& pack, bool refresh) {
    // Set for each reported pack, whatever its kind, so it has to stay above the early return.
    // This method only raises the font flags and does not lower them.
    fontRefresh = true;
    if (!refresh) return;
    if (pack.kind == game::DLC::Pack::kLanguage) fontTemplatesChanged = true;
    if (pack.kind == game::DLC::Pack::kSound) {
        // An install manager left without its pack manager would leave the loads
        // below without one: the tables still load, from the base data at least.
        PackManager& packs = *PackManager::CreateInstance();
        // Reads the two sound tables from all packs, not just from the one that was mounted. The
        // other tables are left as they are until the next LoadGameData.
        packs.LoadFromAllPacks<TSoundGroupManager>("soundgroup.data");
        packs.LoadFromAllPacks<TSoundFileManager>("soundfiletemplate.data");
    }
}
