#include "game/application/Game.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/SoundTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/actors/ActorServices.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/actors/PetSceneView.h"
#include "game/ads/AdServices.h"
#include "game/application/BuildingServices.h"
#include "game/application/ContentPopupsGui.h"
#include "game/application/ExternalQuestScreens.h"
#include "game/application/GameNotifications.h"
#include "game/application/GameOptionsServices.h"
#include "game/application/GameShared.h"
#include "game/application/OnlineWindows.h"
#include "game/application/QuestNotices.h"
#include "game/application/QuestScreenServices.h"
#include "game/application/QuestSideGui.h"
#include "game/application/RateGameGui.h"
#include "game/application/SNSSelectionBubbleGui.h"
#include "game/application/TableManagers.h"
#include "game/application/answers/CrmPointcuts.h"
#include "game/application/answers/ExplorationHost.h"
#include "game/application/answers/GuiServices.h"
#include "game/application/answers/MapHost.h"
#include "game/application/answers/MapQueries.h"
#include "game/application/answers/OnlineServices.h"
#include "game/application/answers/PendingPopups.h"
#include "game/application/answers/PetCamera.h"
#include "game/application/answers/PetScreen.h"
#include "game/application/answers/PlayerHost.h"
#include "game/application/answers/PlayerServices.h"
#include "game/application/answers/PopupServices.h"
#include "game/application/answers/PurchaseServices.h"
#include "game/application/answers/QuestGiverVoices.h"
#include "game/application/answers/QuestHost.h"
#include "game/application/answers/ShopHost.h"
#include "game/application/answers/ShopOpeners.h"
#include "game/application/answers/TownAudio.h"
#include "game/application/answers/TownFeatures.h"
#include "game/application/answers/TownHudServices.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/PlayerInfoServices.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownFeatures.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownHudServices.h"
#include "game/core/fonts/FontMgr.h"
#include "game/core/fonts/FontMgrServices.h"
#include "game/core/fonts/FontMgrText.h"
#include "game/core/framework/Easing.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StateDatabase.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/input/SoundMgr.h"
#include "game/core/input/SoundServices.h"
#include "game/core/input/TouchManager.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/features/FeatureServices.h"
#include "game/features/GameOptions.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/features/PendingPopupServices.h"
#include "game/features/PendingPopupsManager.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/CollectionElement.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/ElementProgressBar.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/GuiServices.h"
#include "game/gui/InGameAlert.h"
#include "game/gui/JewelTowerScreens.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PetBuildingScreens.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/TradePopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/MapServices.h"
#include "game/map/TerrainGrid.h"
#include "game/map/TowerManager.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/map/WonderManager.h"
#include "game/map/WorkerFairyManager.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/ShopWindow.h"
#include "game/market/WonderProgressGui.h"
#include "game/market/prices/MarketPriceManager.h"
#include "game/minigames/pond/PondSelection.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/online/DLCPopupManager.h"
#include "game/online/DLCThreadManager.h"
#include "game/online/InstallManager.h"
#include "game/online/OfflineCatalogue.h"
#include "game/online/OnlineServices.h"
#include "game/online/PackManager.h"
#include "game/online/SessionTrackingMgr.h"
#include "game/online/SocialNetworks.h"
#include "game/online/TrackingServices.h"
#include "game/pets/PetServices.h"
#include "game/player/GameConfig.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/PlayerServices.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "game/player/ShopServices.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestAnswers.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTownProgress.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/CoverPicture.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_LangSelection.h"
#include "game/states/GS_LevelUpState.h"
#include "game/states/GS_Loading.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_Splash.h"
#include "game/states/GS_World.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InventoryGui.h"
#include "game/states/ItemExplanationPopup.h"
#include "game/states/ItemWindows.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/PlayerInfoActions.h"
#include "game/states/StateServices.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/TownTutorial.h"
#include "game/world/WorldGrid.h"
#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/CrmPointcuts.h"
#include "lib/zephra/source/OnlineClient.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/SaveBatch.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Pellis/Sprite.h"
#include "platform/alerts/AlertPresenter.h"
#include "renderer/Driver.h"
#include "renderer/Painter.h"
#include "renderer/TextureLoader.h"

using game::DLC::PackManager;
using kesto::SystemImpl;

namespace {

// A screen's class from its aspect: under 1.4 a tablet's, from 1.6 a wide
// phone's, the 3:2 phone's between.
struct ScreenShape {
    bool tablet = false;
    bool phone32 = false;
    bool wide = false;
};

ScreenShape ShapeOf(float w, float h) {
    const float aspect = h > 0.0f ? w / h : 0.0f;
    const bool tablet = aspect < 1.4f;
    return {tablet, !tablet && aspect < 1.6f, aspect >= 1.6f};
}

// The frame of the full-screen pictures for a screen class.
std::int32_t ScreenTypeOf(const ScreenShape& shape) {
    if (shape.tablet) return game::kScreenTablet;
    return shape.wide ? game::kScreenWidePhone : game::kScreenPhone;
}

template <class TManager>
void LoadTable(PackManager& packs, const std::string& file) {
    packs.LoadFromAllPacks<TManager>(file);
}

// The game options live in the user folder; a damaged file is kept aside and
// the first-start options apply.
game::GameFeatureServices g_gameFeatures(game::GameOptions::Store{
    [](std::vector<std::uint8_t>& blob) {
        return ReadUserBlock(game::GameOptions::kSaveName, game::GameOptions::kRecordName, blob,
                             "is damaged: the first-start options apply");
    },
    [](const std::vector<std::uint8_t>& blob) {
        if (!game::save::WriteBlockFile(kesto::System::GetUserFolder(game::GameOptions::kSaveName),
                                        game::GameOptions::kRecordName, blob))
            std::fprintf(stderr, "game options: \"%s\" could not be written\n", game::GameOptions::kSaveName);
    }});

game::NullMapServices g_nullMap;
CMarketShopServices g_marketShop;
game::CQuestTownProgress g_questProgress;
game::NullGuiServices g_nullGui;
game::NullSoundServices g_nullSound;
game::NullTrackingServices g_nullTracking;
ProfilePlayerServices g_profilePlayer;
game::NullAdServices g_nullAds;
game::OwnPetServices g_ownPets;
sociallib::NullSocialLibrary g_nullSocial;
zephra::NullOnlineClient g_nullOnlineClient;

// Layout text boxes draw through it.
game::FontMgrText g_fontText;
GameShopHost g_shopHost;
GameShopOpeners g_shopOpeners;

// The shop windows, guided by the profile's tutorial step and quest 440.
game::MarketWindowFactory g_marketWindows(game::ProfileQueries(), game::QuestManagerEvents());

// The windows a jewel tower and a pet building open, and the wonder progress
// banner.
game::CJewelTowerScreens g_towerScreens;
game::CPetBuildingScreens g_petBuildingScreens;
game::CWonderBanner g_wonderBanner;
SoundGroupTownAudio g_townAudio;
const TableQuestGiverVoices g_questGiverVoices;
game::SpriteIconServices g_iconServices;

// The days manager builds its group list right after this row.
const char* const kDailyRewardDays = "dailyrewardsdaystemplate.data";
constexpr int kWorkerPolls = 1000;
constexpr std::chrono::milliseconds kWorkerPollStep{10};

// The resource folders of the data, in the order the stream manager asks them.
const struct {
    const char* folder;
    const char* pattern;
} kResourceFolders[] = {
    {"shaders", "*.*"}, {"entities", "*.*"},    {"sprites", "*"},     {"fonts", "*"},
    {"config", "xml"},  {"tilemaps", "*.*"},    {"terrain", "*.*"},   {"models", "kesto"},
    {"anims", "anim"},  {"collisions", "coll"}, {"text", "*.*"},      {"music", "*"},
    {"sounds", "*"},    {"pet_photos", "*.*"},  {"levels", "btamsa"}, {"textures_ios", "*.*"},
};

// Device language codes, in the order they are compared, and their indices.
const struct {
    const char* code;
    int language;
} kDeviceLanguages[] = {{"en", 0}, {"fr", 1}, {"de", 4}, {"es", 2},      {"it", 3},
                        {"pt", 5}, {"ja", 6}, {"ko", 7}, {"zh-Hans", 8}, {"ru", 9}};

tamsa::Record IntRecord(std::int32_t value) {
    tamsa::Record record(tamsa::Record::TYPE_INT);
    record.SetInt(value);
    return record;
}

tamsa::Record FloatRecord(float value) {
    tamsa::Record record(tamsa::Record::TYPE_FLOAT);
    record.SetFloat(value);
    return record;
}

constexpr const char* kSparks = "PS010 SparksBkg";
constexpr const char* kGameplaySession = "gameplay_session";

// The sound manager's music group.
constexpr std::uint32_t kMusicGroupMask = 1;

// The social network the update step retries while it is not supported.
constexpr int kRetriedNetwork = 6;

// A sample town visited after the intro story.
constexpr int kTrackingEventSampleTownVisit = 13051;
constexpr std::int64_t kSampleTownVisitValue = 55635;

// The launch value of a notification kind; 0 for a kind tracking does not
// report (1, 3 and every kind outside 0-7).
std::int64_t NotificationTrackingValue(int kind) {
    return kind >= 0 && kind <= 7 ? game::GetLaunchTrackingValue(kind) : 0;
}

// A singleton the data load makes and a reload throws away.
template <class T>
constexpr Game::Part DataSingleton(const char* name) {
    return {name, Game::Part::kDataLoad, Game::Part::kData, [](Game&) { T::CreateInstance(); },
            [](Game&) { T::DestroyInstance(); }};
}

// A singleton a state makes; the game deletes it with the rest.
template <class T>
constexpr Game::Part StateSingleton(const char* name, Game::Part::Life life) {
    return {name, Game::Part::kStates, life, nullptr, [](Game&) { T::DestroyInstance(); }};
}

std::string PendingPopupsPath() {
    return kesto::System::GetUserFolder(game::save::kPendingPopupsFile).c_str();
}

// Read through the file, not into memory first: a damaged one may be of any
// size. False for one that is not a file or does not decode.
bool LoadSessionFile(game::common::SessionTrackingMgr& tracker, const std::string& path, std::uint32_t now) {
    kesto::stream::FileStream file;
    if (kesto::stream::IsDirectory(path) != 0 || !file.Open(path, kesto::stream::FileStream::kRead))
        return false;
    kesto::stream::ByteReader reader(file);
    const bool loaded = tracker.Load(reader, now);
    file.Close();
    return loaded;
}

bool HoldsASetting(const tamsa::RecordDB& settings) {
    for (const char* key : {"LaunchedFirstTime", "MusicVolume", "SoundVolume", "Language",
                            "WasIntroStoryFinished", "LoadableMaxUpdates", "LoadableMaxMillis"}) {
        if (settings.Has(key)) return true;
    }
    return false;
}

}  // namespace

const std::vector<Game::TableLoad>& Game::GetTableCatalogue() {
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

Game::~Game() {
    TearDown();
    // The host reads this game's clock.
    g_gameFeatures.SetNotificationHost({});
    // The painter is the game's own, made on first use.
    delete m_painter;
}

kesto::video::Painter& Game::GetPainter() {
    if (m_painter == nullptr) m_painter = new kesto::video::Painter();
    return *m_painter;
}

void Game::DrawSolidRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1, uint32_t color) {
    game::DrawSolidRect(GetPainter(), p0, p1, color);
}

void Game::DrawSolidQuad(const kesto::core::Vector2f points[4], uint32_t color) {
    game::DrawSolidQuad(GetPainter(), points, color);
}

void Game::DrawGradientRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1,
                            const uint32_t colors[4]) {
    game::DrawGradientRect(GetPainter(), p0, p1, colors);
}

void Game::DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                         float outerY, uint32_t middleColor, uint32_t edgeColor) {
    game::DrawSolidRing(GetPainter(), centre, innerX, innerY, outerX, outerY, middleColor, edgeColor);
}

void Game::OnTouchBegan(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchBegin(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchMoved(int id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchMove(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchEnded(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchEnd(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchCancelled(int id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchCancel(static_cast<std::int32_t>(id), static_cast<float>(x),
                                  static_cast<float>(y));
    }
}

game::DLC::ITextTable* Game::GetTextTable() const {
    return m_services.texts != nullptr ? m_services.texts : StringMgr::GetInstance();
}

game::IFeatureServices& Game::Features() {
    return m_services.features != nullptr ? *m_services.features : g_gameFeatures;
}

game::IMapServices& Game::Map() {
    return m_services.map != nullptr ? *m_services.map : g_nullMap;
}

game::IGuiServices& Game::Gui() {
    if (m_ownGui == nullptr)
        m_ownGui = std::make_unique<DownloadedQuestGui>(
            [this]() -> game::IGuiServices& {
                return m_services.gui != nullptr ? *m_services.gui : g_nullGui;
            },
            [this] {
                game::GameState* current = GetCurrentState();
                return current != nullptr && (current->GetType() == game::kStateTypeWorldMap ||
                                              dynamic_cast<game::GS_Shire*>(current) != nullptr);
            });
    return *m_ownGui;
}

game::IStateServices& Game::States() {
    if (m_services.states != nullptr) return *m_services.states;
    if (m_ownStates == nullptr) m_ownStates = std::make_unique<game::GameStateServices>(*this);
    return *m_ownStates;
}

game::IShopServices& Game::ShopServices() {
    return m_services.shop != nullptr ? *m_services.shop : g_marketShop;
}

game::IOnlineServices& Game::Online() {
    return m_services.online != nullptr ? *m_services.online : *m_ownOnline;
}

game::ITrackingServices& Game::Tracking() {
    return m_services.tracking != nullptr ? *m_services.tracking : g_nullTracking;
}

game::IPlayerServices& Game::Player() {
    return m_services.player != nullptr ? *m_services.player : g_profilePlayer;
}

game::IAdServices& Game::Ads() {
    return m_services.ads != nullptr ? *m_services.ads : g_nullAds;
}

game::IPetServices& Game::Pets() {
    return m_services.pets != nullptr ? *m_services.pets : g_ownPets;
}

sociallib::ISocialLibrary& Game::Social() {
    return m_services.social != nullptr ? *m_services.social : g_nullSocial;
}

zephra::IOnlineClient& Game::OnlineClient() {
    return m_services.onlineClient != nullptr ? *m_services.onlineClient : g_nullOnlineClient;
}

void Game::SetServices(const Services& services) {
    m_services = services;
    g_gameFeatures.SetNotificationHost(game::MakeGameNotificationHost(m_services.notifications, m_clock));
    if (PackManager* packs = PackManager::GetInstance()) packs->SetTextTable(GetTextTable());
}

void Game::LoadGameData() {
    for (const Part& part : GetParts()) {
        if (part.maker == Part::kDataLoad && part.make != nullptr) part.make(*this);
    }
}

void Game::DestroyGameManagers(bool full) {
    const std::vector<Part>& parts = GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const bool goes = part->life == Part::kData || (full && part->life == Part::kPacks);
        if (goes && part->unmake != nullptr) part->unmake(*this);
    }
}

void Game::ReleasePackWorker() {
    std::shared_ptr<game::DLC::DLCThreadManager>& shared = game::DLC::DLCThreadManager::GetShared();
    if (shared) {
        m_packWorker = std::move(shared);
        shared.reset();
    }
    if (m_packWorker) m_packWorker->RequestStop();
}

void Game::StopPackWorker() {
    ReleasePackWorker();
    if (!m_packWorker) return;
    for (int i = 0; i < kWorkerPolls && m_packWorker->IsRunning(); ++i)
        std::this_thread::sleep_for(kWorkerPollStep);
}

void Game::Reload(const std::string& mapName, int mode) {
    States().ClearStateStack();
    DestroyGameManagers(false);
    if (PackManager* packs = PackManager::GetInstance()) packs->MountPacks(true);
    LoadGameData();
    sessionFlags.OnDataReloaded();
    restartPending = false;
    shireEntered = false;
    States().PushLoadingState(mapName, mode);
}

void Game::ReloadHomeMap() {
    Reload("gamemap1", 1);
}

void Game::OnPackMounted(const game::DLC::Pack& pack, bool refresh) {
    fontRefresh = true;
    if (!refresh) return;
    if (pack.kind == game::DLC::Pack::kLanguage) fontTemplatesChanged = true;
    if (pack.kind == game::DLC::Pack::kSound) {
        // An install manager left without its pack manager would leave the loads
        // below without one: the tables still load, from the base data at least.
        PackManager& packs = *PackManager::CreateInstance();
        packs.LoadFromAllPacks<TSoundGroupManager>("soundgroup.data");
        packs.LoadFromAllPacks<TSoundFileManager>("soundfiletemplate.data");
    }
}

Game::Game()
    : settings(kesto::System::GetUserFolder("gamesettings")),
      m_ownOnline(std::make_unique<OwnLocalNotifications>(m_clock)),
      m_sharingNetworks(std::make_unique<game::SharingGatedNetworks>(
          [this]() -> game::ISocialNetworks& {
              return m_services.socialNetworks != nullptr ? *m_services.socialNetworks
                                                          : game::NullSocialNetworks();
          },
          [this] { return Features().IsOptionEnabled(game::GameOptions::kAutoShare); })) {
    const std::uint64_t now = NowMs();
    stepBaseMs = now - kStepMs;
    lastFrameMs = now - kStepMs;
    createdMs = now;
}

const std::vector<Game::Part>& Game::GetParts() {
    using P = Part;
    using game::common::SessionTrackingMgr;
    static const std::vector<Part> parts = {
        // The start-up.
        {"resource folders", P::kStartUp, P::kRun, [](Game& g) { g.RegisterResourceFolders(); }, nullptr},
        // As soon as the title picture can be drawn: the rest loads behind it.
        {"launch frame", P::kStartUp, P::kRun, [](Game& g) { g.ShowLaunchFrame(); }, nullptr},
        // Before anything reads game time: the game's clock takes its ratio from it.
        {"game config", P::kStartUp, P::kRun, [](Game& g) { g.m_clock.UseConfig(CGameConfig::CreateInstance()); },
         [](Game& g) {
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
             if (g.m_dailyRewardWindow != nullptr) g.m_dailyRewardWindow->Release();
             game::GUIMgr::DestroyInstance();
         }},
        {"fonts", P::kStartUp, P::kRun,
         [](Game& g) {
             if (!game::FontMgr::HasInstance()) new game::FontMgr(g.GetSession().fontHost);
         },
         [](Game&) { game::FontMgr::DestroyInstance(); }},
        // Pictures known only as image bytes (downloaded icons, friends' portraits).
        {"picture sprites", P::kStartUp, P::kRun,
         [](Game& g) { g.m_pictureSprites = std::make_unique<game::PictureSprites>(); },
         [](Game& g) { g.m_pictureSprites.reset(); }},
        {"font services", P::kStartUp, P::kRun,
         [](Game& g) {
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
        {"online managers", P::kStartUp, P::kRun,
         [](Game& g) {
             game::IOnlineServices& online = g.Online();
             online.StartLocalNotifications();
             online.CreatePurchaseManager();
             online.CreateOperationQueues();
         },
         nullptr},
        // Before the first data load: the shop lays the catalogue over its prices.
        {"offline catalogue", P::kStartUp, P::kRun, [](Game& g) { g.LoadOfflineCatalogue(); },
         [](Game& g) {
             if (g.m_offlineStore != nullptr) g.m_offlineStore->Reset();
         }},
        {"social network manager", P::kStartUp, P::kRun, [](Game& g) { g.Online().CreateSNSManager(); },
         [](Game& g) { g.Online().DestroySNSManager(); }},
        {"session tracker", P::kStartUp, P::kRun,
         [](Game& g) {
             if (SessionTrackingMgr::GetInstance() == nullptr) new SessionTrackingMgr(g.GameSeconds());
         },
         [](Game& g) {
             g.gameplaySession = nullptr;
             SessionTrackingMgr::DestroyInstance();
         }},
        // The social library's own network numbers, in the order it wants them.
        {"social networks", P::kStartUp, P::kRun,
         [](Game& g) {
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
             g.ClassifyScreen();
             g.CheckLowMemory();
             g.LoadLayouts();
         },
         nullptr},
        {"alert box", P::kStartUp, P::kRun,
         [](Game& g) {
             g.m_alert = std::make_unique<game::InGameAlert>();
             platform::SetScriptedAlertTarget(g.m_alert.get());
         },
         [](Game& g) {
             if (platform::GetScriptedAlertTarget() == g.m_alert.get()) platform::SetScriptedAlertTarget(nullptr);
             g.m_alert.reset();
         }},
        {"device alerts", P::kStartUp, P::kRun,
         [](Game& g) {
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
             if (!game::SoundMgr::HasInstance()) new game::SoundMgr(g.m_services.soundEngine);
             game::SoundMgr::GetInstance()->Init();
             if (g.m_services.soundEngine != nullptr) g.m_services.soundEngine->SetMasterGain(0.5f, 0.0f);
         },
         [](Game&) { game::SoundMgr::DestroyInstance(); }},
        {"state database", P::kStartUp, P::kRun, [](Game&) { StateDatabase::CreateInstance(); },
         [](Game&) { StateDatabase::DestroyInstance(); }},
        {"readers and level record", P::kStartUp, P::kRun,
         [](Game&) {
             RegisterGameEntityReaders();
             game::RegisterTownElementKinds();
             // A level file that is there but does not read is kept aside,
             // as every save is.
             tamsa::RecordDB level(game::GetLevelRecordPath());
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
             g.packInstallCount = 0;
             if (!PackManager::HasInstance() && !game::DLC::InstallManager::HasInstance()) {
                 game::DLC::InstallManager::CreateInstance();
                 PackManager::CreateInstance();
                 game::DLC::DLCThreadManager::Create();
             }
             PackManager& packs = *PackManager::CreateInstance();
             packs.SetMountObserver(&g);
             packs.SetTextTable(g.GetTextTable());
         },
         // The worker works on them: they stay while it still runs.
         [](Game& g) {
             if (g.m_packWorker && g.m_packWorker->IsRunning()) return;
             g.m_packWorker.reset();
             if (PackManager* packs = PackManager::GetInstance()) packs->SetMountObserver(nullptr);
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
             game::CGroundMap::SetTerrainConditions([](int id) -> const CTerrainConditionEntity* {
                 const TTerrainConditionManager* table = TTerrainConditionManager::GetInstance();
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
             for (const TableLoad& row : GetTableCatalogue()) {
                 row.load(*PackManager::GetInstance(), std::string(row.file));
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
             g.ShopServices().RebuildShopCategories();
             g.Online().SetSNSText(0, "%player%");
             game::ISoundServices* manager = game::SoundMgr::GetInstance();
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
             g.MakeOwnAnswers();
             static_cast<GamePopupServices&>(*g.m_own.popupServices).tracking = &g.Tracking();
         },
         [](Game& g) {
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
             g.LoadSettings();
             const CGameConfig* config = CGameConfig::GetInstance();
             if (config == nullptr || !config->IsDebugMode()) g.debugOverlay = false;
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
             g.Gui().DestroyFlyingIconManager();
             game::CFlyingIconManager::DestroyInstance();
         }},
        StateSingleton<game::CWorldManager>("world", P::kRun),
        StateSingleton<game::CGameMap>("town map", P::kRun),
        {"fairies", P::kStates, P::kData, nullptr,
         [](Game& g) {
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

void Game::DiscardStates() {
    // A town state leaving now saves nothing: the shell may be gone, and the
    // game saved when it was told it ends.
    if (stateMachine != nullptr) {
        discardingStates = true;
        stateMachine->DiscardAllStates();
        stateMachine.reset();
        discardingStates = false;
    }
}

void Game::TearDown() {
    // No state sees the parts go.
    DiscardStates();
    // The popups the states left open are the stack's to delete; no update
    // of the stack comes to delete them later.
    if (game::GUIStack::HasInstance()) {
        game::GUIStack::GetInstance()->Clear();
        game::GUIStack::GetInstance()->UseSession(game::NullSession());
    }
    const std::vector<Part>& parts = GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->unmake == nullptr || (part->maker == Part::kStartUp && !m_initialised)) continue;
        part->unmake(*this);
    }
    m_initialised = false;
}

void Game::Shutdown() {
    SaveSessions();
    TearDown();
}

void Game::RegisterResourceFolders() {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& main = kesto::stream::StreamManager::GetMainGroup();
    const std::string data = kesto::GetDataFolder();
    // A folder the data lacks is only looked up later: nothing to report.
    for (const auto& row : kResourceFolders)
        streams.AddFolder(main, data + row.folder, kesto::ci_string(row.pattern));
}

void Game::CheckLowMemory() {
    std::uint64_t bytes = 0;
    const bool known = m_services.physicalMemory && m_services.physicalMemory(bytes);
    isLowMemory = !known || bytes < kLowMemoryBytes;
}

void Game::ClassifyScreen() {
    float w = screenWidth;
    float h = screenHeight;
    if (kesto::video::Driver* driver = kesto::System::GetDriver()) {
        const kesto::core::Recti& viewport = driver->GetViewport();
        w = static_cast<float>(viewport.max.x - viewport.min.x);
        h = static_cast<float>(viewport.max.y - viewport.min.y);
    }
    ClassifyScreen(w, h);
}

void Game::ClassifyScreen(float w, float h) {
    const float scale = w * 0.0020833334f;
    isHighRes = scale > 1.3f;
    const ScreenShape shape = ShapeOf(w, h);
    isTablet = shape.tablet;
    isPhone32 = shape.phone32;
    isWide = shape.wide;
    UpdateScreenLayoutTables();
    screenWidth = w;
    screenHeight = h;
    // The full-screen backdrops centre themselves on this size.
    GetFrameInfo().screenWidth = w;
    GetFrameInfo().screenHeight = h;
    isLargeScreen = w >= 2048.0f;
    isIntegerScale = scale == std::floor(scale);
    for (kesto::core::Vector2f& offset : anchorOffsets) offset = kesto::core::Vector2f(0.0f, 0.0f);
    if (isIntegerScale) return;
    const float k = isWide ? std::min(w / 960.0f, h / 640.0f) : m_services.screenScale;
    const float a = w - 960.0f * k;
    const float c = h - 640.0f * k;
    const float xs[3] = {0.0f, a / 2.0f, a};
    const float ys[3] = {0.0f, c / 2.0f, c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            anchorOffsets[row * 3 + col] = kesto::core::Vector2f(xs[col], ys[row]);
    }
}

void Game::UpdateScreenLayoutTables() {
    Gui().SetScreenLayouts(isTablet);
    Features().SetScreenLayouts(isTablet);
}

std::int32_t Game::GetScreenType() const {
    return ScreenTypeOf(ScreenShape{isTablet, isPhone32, isWide});
}

void Game::ShowLaunchFrame() {
    const auto shown = [this](bool picture) {
        if (m_services.onLaunchFrame) m_services.onLaunchFrame(picture);
    };
    kesto::video::Driver* driver = kesto::System::GetDriver();
    SystemImpl* system = kesto::System::GetImpl();
    if (driver == nullptr || system == nullptr) return shown(false);
    const kesto::core::Recti& viewport = driver->GetViewport();
    const auto w = static_cast<float>(viewport.max.x - viewport.min.x);
    const auto h = static_cast<float>(viewport.max.y - viewport.min.y);
    kesto::Pellis::Sprite* picture =
        game::SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(game::GS_Splash::kPictureFile));
    if (picture == nullptr) return shown(false);
    // Placed and painted as the splash screen does it: the splash's own
    // first frame shows the same picture again.
    const ScreenShape shape = ShapeOf(w, h);
    const std::int32_t frame = ScreenTypeOf(shape);
    const game::CoverPlacement place = game::PlaceToCover(*picture, frame, w, h, shape.wide);
    kesto::Pellis::Sprite::InitBatch();
    const auto paint = [driver, picture, frame, place] {
        driver->BeginFrame();
        game::GS_Splash::PaintPicture(*picture, frame, place);
        kesto::Pellis::Sprite::FlushBatch();
        driver->EndFrame();
    };
    paint();
    system->Present();
    shown(true);
    // A shown frame's contents are discarded; the first frame presents what
    // is drawn before it, so the picture is drawn again for it.
    paint();
}

bool Game::HasFreeSpace(std::uint64_t bytes) {
    return !m_services.hasFreeStorage || m_services.hasFreeStorage(bytes);
}

void Game::MakeOwnAnswers() {
    if (m_own.loadingStates != nullptr) return;
    m_own.buildingActions = std::make_unique<game::GameBuildingActions>(m_clock, *this);
    m_own.loadingStates = std::make_unique<game::GS_LoadingFactory>(*this);
    m_own.exploration = std::make_unique<GameExplorationHost>(
        *this, [this]() -> game::ITrackingServices& { return Tracking(); });
    m_own.elementScreens = std::make_unique<game::GameElementScreens>(*this);
    m_own.itemExplanations = game::MakeItemExplanationPopup(*this);
    m_own.playerInfo = std::make_unique<game::PlayerInfoActions>(*this);
    m_own.popupServices = std::make_unique<GamePopupServices>(*this);
    m_own.townWindows = std::make_unique<game::TutorialTownWindows>(*this);
    m_own.townHud = std::make_unique<GameTownHud>(*this);
    m_own.townFeatures = std::make_unique<GameTownFeatures>(*this);
    game::ContentPopupHost popups;
    popups.flags = &sessionFlags;
    popups.restartPending = &restartPending;
    // The shop's tabs are made with its first window; the new items' tab is
    // asked for before that.
    popups.hasNewItems = [] {
        if (GetNewItemsCategory() == nullptr) BuildMarketCategories();
        return ::HasNewItems();
    };
    popups.openNewItemsShop = [this] {
        const game::CWorldManager* world = game::CWorldManager::GetInstance();
        const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
        game::OpenBuyState(*this, 0, game::CNewContentPopupGui::kNewItemsCategory,
                           state != nullptr ? state->GetVisitMode() : 0,
                           game::CNewContentPopupGui::kShopLocation, 0, false);
    };
    m_own.contentPopups = std::make_unique<game::GameContentPopups>(std::move(popups));
    m_own.petScreen = std::make_unique<GamePetScreen>(*this);
    m_own.petCamera = std::make_unique<GamePetCamera>(m_services);
}

void Game::ConnectPendingPopups() {
    CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance();
    if (popups == nullptr) return;
    popups->SetStore([](const CPendingPopupsManager::Queue& queue) {
        namespace save = game::save;
        std::vector<std::uint8_t> blob;
        if (!save::EncodePendingPopups(queue, blob) ||
            !save::WriteBlockFile(PendingPopupsPath(), save::kPendingPopupsRecord, blob))
            std::fprintf(stderr, "pending popups: \"%s\" could not be written\n", save::kPendingPopupsFile);
    });
    popups->SetLevelUpShower([this](int level) {
        game::GS_LevelUpState::Push(*this, level, [] {
            if (CQuestManager* quests = CQuestManager::GetInstance()) quests->UpdateAvailableQuests(false);
        });
    });
}

void Game::LoadPendingPopups() {
    namespace save = game::save;
    CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance();
    if (popups == nullptr) return;
    ConnectPendingPopups();
    const std::string path = PendingPopupsPath();
    std::vector<std::uint8_t> blob;
    // A missing or unreadable file leaves the queue as it is.
    switch (save::ReadBlockFile(path, save::kPendingPopupsRecord, blob)) {
        case save::BlockRead::kLoaded:
            popups->Replace(save::DecodePendingPopups(blob));
            break;
        case save::BlockRead::kDamaged:
            save::KeepDamagedSave(path, "is damaged: the pending popups start afresh");
            break;
        case save::BlockRead::kMissing:
            break;
    }
}

void Game::TriggerSectionPointcut(const char* section) {
    OnlineClient().TriggerPointcut("enter_section", std::string(R"({"section":")") + section + "\"}");
}

void Game::ShowCrossPromotion() {
    if (m_services.showCrossPromotion) m_services.showCrossPromotion();
}

void Game::ReportTrophy(int trophy) {
    if (m_services.reportTrophy) m_services.reportTrophy(trophy);
}

game::Session Game::MakeSession() {
    // Nothing answers the ad banner, the child protection, the town
    // features or the online manager yet: their members keep the null
    // forms. The profile's answers follow the profile each load
    // makes; the managers a loading makes anew answer through forwarders.
    if (m_mapHost == nullptr)
        m_mapHost =
            std::make_unique<GameMapHost>(*this, [this]() -> game::ITrackingServices& { return Tracking(); });
    if (m_offlineStore == nullptr) {
        m_offlineStore = std::make_unique<oi::OfflineStore>();
        m_offlineCatalogue = std::make_unique<game::OfflineCatalogue>(*m_offlineStore);
    }
    MakeOwnAnswers();
    game::PlainItemWindows().SetInventoryParts(
        {.collectionRows = [](game::Session& rowSession, game::GUILayout& layout,
                              std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                              game::TouchReceiver* list,
                              game::CollectionRowHooks hooks) -> std::unique_ptr<game::CGuiElement> {
             if (collection == nullptr) return nullptr;
             return std::make_unique<game::CCollectionElement>(rowSession, layout, std::move(collection),
                                                               std::move(hooks.itemAdded), list,
                                                               std::move(hooks.noMoney));
         },
         .isFreeGift =
             [](int templateId) {
                 const CFreeGiftManager* gifts = CFreeGiftManager::GetInstance();
                 return gifts != nullptr && gifts->GetItemById(templateId) != nullptr;
             }});
    if (m_shareBubbles == nullptr) {
        game::ShareBubbleHost bubbleHost;
        bubbleHost.isNetworkAvailable = [this] { return Player().IsNetworkAvailable(); };
        bubbleHost.isChineseDevice = [this] { return chineseDevice; };
        bubbleHost.stopFrameCountdown = [this] { windowCountdown = -1; };
        m_shareBubbles = std::make_unique<game::SNSSelectionBubbles>(std::move(bubbleHost));
    }
    if (m_questDialogs == nullptr)
        m_questDialogs = std::make_unique<game::QuestDialogWindows>([this] { return QuestScreens(); });
    if (m_externalQuestScreens == nullptr) {
        m_externalQuestScreens = std::make_unique<game::ExternalQuestScreens>(
            [this] { return QuestScreens(); },
            [] {
                // The strip's one refresh, the quests' own.
                if (CQuestManager* quests = CQuestManager::GetInstance())
                    quests->GetHost().RefreshQuestSideBar();
            });
    }
    if (m_optionsServices == nullptr) {
        game::OptionsHost host;
        host.soundEngine = m_services.soundEngine;
        host.fonts = m_services.fonts != nullptr ? m_services.fonts : &g_fonts;
        const tamsa::Record& music = settings.Get("MusicVolume");
        host.musicVolume = music.GetType() == tamsa::Record::TYPE_FLOAT ? music.GetFloat() : 1.0f;
        const tamsa::Record& sound = settings.Get("SoundVolume");
        host.soundVolume = sound.GetType() == tamsa::Record::TYPE_FLOAT ? sound.GetFloat() : 1.0f;
        host.storeMusicVolume = [this](float v) { SetMusicVolume(v); };
        host.storeSoundVolume = [this](float v) { SetSoundVolume(v); };
        host.isChineseDevice = [this] { return chineseDevice; };
        host.isNetworkAvailable = [this] { return Player().IsNetworkAvailable(); };
        host.saveGame = [this] { SaveGame(); };
        host.isOptionEnabled = [this](int option) { return Features().IsOptionEnabled(option); };
        host.setOptionEnabled = [this](int option, bool on) {
            Features().SetOptionEnabled(option, on ? 1 : 0);
        };
        host.isOverlayScreenShown = [this] {
            return (m_services.isOverlayUp && m_services.isOverlayUp()) ||
                   (m_services.isInWelcomeScreen && m_services.isInWelcomeScreen());
        };
        host.openCustomerCare = [this] {
            if (m_services.openSupportPage) m_services.openSupportPage();
        };
        host.openPrivacyPolicy = [this] {
            if (m_services.openLink) m_services.openLink(kPrivacyPolicyLink);
        };
        host.requestOnlineLogin = [this](int network) {
            if (auto* world = dynamic_cast<game::GS_World*>(GetCurrentState()))
                world->RequestOnlineLogin(network);
        };
        host.reloadWorld = [this] {
            if (auto* world = dynamic_cast<game::GS_World*>(GetCurrentState())) world->ReloadWorld();
        };
        m_optionsServices = std::make_unique<game::GameOptionsServices>(std::move(host));
    }
    if (m_dailyRewardWindow == nullptr) m_dailyRewardWindow = std::make_unique<game::DailyRewardCalendar>();
    return game::Session{
        .achievementWindows = game::AchievementWindows(),
        .buildingActions = *m_own.buildingActions,
        .buyStateMaker = game::OwnBuyStateMaker(),
        .clock = m_clock,
        .dailyRewardWindow = *m_dailyRewardWindow,
        .elementBarMaker = game::ElementProgressBars(),
        .elementScreens = *m_own.elementScreens,
        .explorationHost = *m_own.exploration,
        .externalQuestScreens = *m_externalQuestScreens,
        .fairyManager = game::CurrentFairyManager(),
        .flyingIcons = game::CurrentFlyingIcons(),
        .fontHost = *this,
        .fontText = g_fontText,
        .gameHost = *this,
        .homeWorkers = game::ActorHomeWorkers(),
        .itemDrops = game::TableItemDrops(),
        .itemExplanations = *m_own.itemExplanations,
        .itemWindows = game::PlainItemWindows(),
        .keyboard = m_services.keyboard != nullptr ? *m_services.keyboard : game::NullKeyboard(),
        .loadingHost = *this,
        .loadingStateFactory = *m_own.loadingStates,
        .mapEffects = game::CurrentMapEffects(),
        .mapEffectsMaker = game::ActorMapEffectLists(),
        .mapHost = *m_mapHost,
        .mapParticleFactory = game::ActorMapParticles(),
        .mapQueries = g_mapQueries,
        .marketEntries = game::CurrentMarketEntries(),
        .marketHost = *this,
        .marketPrices = game::CurrentMarketPrices(),
        .mineUpgradeRows = game::MineUpgradeStageCells(),
        .minigameScreens = game::LotteryPondScreens(),
        .nameFilter = game::ProfileNameFilter(),
        .offlineStore = *m_offlineCatalogue,
        .onlineScreens = game::PlainOnlineScreens(),
        .optionsServices = *m_optionsServices,
        .pendingTownPopups = *m_own.contentPopups,
        .petBuildingScreens = g_petBuildingScreens,
        .petScreen = *m_own.petScreen,
        .petCamera = *m_own.petCamera,
        .petReminders = game::CurrentPetReminders(),
        .petScene = g_petScene,
        .placementWindowFactory = game::PlainPlacementWindows(),
        .playerInfoServices = *m_own.playerInfo,
        .playerQueries = game::ProfileQueries(),
        .popupServices = *m_own.popupServices,
        .purchaseServices = g_purchaseServices,
        .purse = game::ProfilePurse(),
        .questDialogs = *m_questDialogs,
        .questEvents = game::BusQuestEvents(),
        .questGiverVoices = g_questGiverVoices,
        .screenParticleFactory = game::ActorScreenParticles(),
        .shapePainter = *this,
        .shareBubbleMaker = *m_shareBubbles,
        .shopHost = g_shopHost,
        .shopOpeners = g_shopOpeners,
        .shopWindowFactory = g_marketWindows,
        .socialNetworks =
            m_services.socialNetworks != nullptr ? *m_sharingNetworks : game::NullSocialNetworks(),
        .towerScreens = g_towerScreens,
        .townActors = game::ActorTownActors(),
        .townAudio = g_townAudio,
        .townFeatures = *m_own.townFeatures,
        .townGroundMaker = game::TownGroundMaps(),
        .townHost = *this,
        .townHudServices = *m_own.townHud,
        .townStateMakers = game::TownOwnStateMakers(),
        .townSessionHooks = game::GetTownSessions(),
        .townPlayer = game::ProfileTownPlayer(),
        .townProgress = g_questProgress,
        .townWindowFactory = *m_own.townWindows,
        .tradePopupMaker = game::TradePopupWindows(),
        .tutorialTarget = game::QuestManagerTutorialTarget(),
        .wonderBanner = g_wonderBanner,
        .wonderManager = game::CurrentWonderManager(),
        .worldScreens = game::GameWorldScreens(),
        .wormRounds = game::WhackAWormRounds(),
    };
}

bool Game::TopShowsWindowsOnly() const {
    const game::GameState* top = GetCurrentState();
    return top != nullptr && top->ShowsWindowsOnly();
}

game::GameState* Game::GetCurrentState() const {
    return stateMachine != nullptr ? stateMachine->GetCurrentState() : nullptr;
}

game::Session& Game::GetSession() {
    if (session == nullptr) session = std::make_unique<game::Session>(MakeSession());
    return *session;
}

void Game::UseSession(const game::Session& fakes) {
    session = std::make_unique<game::Session>(fakes);
    if (CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance())
        downloaded->UseSession(session.get());
    if (stateMachine != nullptr) stateMachine->UseSession(*session);
    if (game::GUIMgr::HasInstance()) game::GUIMgr::GetInstance()->UseSession(*session);
    GiveWindowsTheSession();
}

void Game::CreateStateMachine() {
    if (stateMachine == nullptr) stateMachine = std::make_unique<game::GameStateMachine>(GetSession());
    GiveWindowsTheSession();
}

void Game::Init() {
    m_initialised = true;
    launchReportPending = true;
    profileLoading = true;
    sessionFlags.Reset();
    for (const Part& part : GetParts()) {
        if (part.maker != Part::kStates && part.make != nullptr) part.make(*this);
    }
}

game::TownPlayerValues Game::GetPlayerValues() const {
    game::TownPlayerValues values;
    values.networkAvailable = IsNetworkReachable();
    const CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return values;
    values.coins = player->GetMoney(CPlayer::MONEY_COINS);
    values.rubies = player->GetMoney(CPlayer::MONEY_RUBIES);
    values.energy = player->GetEnergy();
    values.level = player->GetLevel();
    values.networkAvailable = player->IsNetworkAvailable();
    return values;
}

bool Game::GetLaunchNotification(int& type) {
    return m_services.openedFromNotification && m_services.openedFromNotification(type);
}

void Game::ClearLaunchNotification() {
    if (m_services.clearOpenedFromNotification) m_services.clearOpenedFromNotification();
}

bool Game::GetLaunchTimes(game::LaunchTimes& out) const {
    out.startMs = createdMs;
    out.lastPauseMs = pausedMs;
    out.lastResumeMs = resumedMs;
    out.nowMs = NowMs();
    return true;
}

std::string Game::GetDeviceLocaleName() const {
    const char* lang = std::getenv("LANG");
    return lang != nullptr ? std::string(lang) : std::string();
}

void Game::GetQuestCounts(std::int32_t& running, std::int32_t& total) const {
    running = total = 0;
    const CQuestManager* quests = CQuestManager::GetInstance();
    if (quests == nullptr) return;
    running = static_cast<std::int32_t>(quests->GetActiveQuests().size());
    total = static_cast<std::int32_t>(quests->GetStatuses().size());
}

std::int32_t Game::CountAvailableShopItems() const {
    const CMarket* market = CMarket::GetInstance();
    return market != nullptr ? market->CountUnlockedElements() : 0;
}

void Game::TrackTownEvent(int eventId, const std::vector<game::TrackingValue>& values) {
    Tracking().SendEventValues(eventId, values);
}

void Game::TriggerLaunchPointcut() {
    OnlineClient().TriggerPointcut("launch", R"({"first_time":false,"resumed":false})");
}

void Game::RequestServerTime() {
    ::RequestServerTime(GetSession().serverTimeClient, GetSession().clock);
}

void Game::LoadTrophies() {
    // A missing file is an empty trophy list.
    std::string text;
    if (!kesto::stream::ReadWholeFile(kesto::System::GetUserFolder("trophies"), text)) text.clear();
    if (m_services.setTrophyText) m_services.setTrophyText(text);
}

void Game::LoadLayouts() {
    // The layouts scale and anchor with the screen just classified.
    game::LayoutScreen screen = game::LayoutScreen::For(screenWidth, screenHeight, m_services.screenScale);
    screen.exact = isIntegerScale;
    screen.highRes = isHighRes;
    for (int i = 0; i < game::kLayoutAnchorCount; ++i) screen.anchors[i] = anchorOffsets[i];
    game::LayoutScreen::SetCurrent(screen);
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    layouts->SetPainter(&GetPainter());
    if (session != nullptr) layouts->UseSession(*session);
    if (layouts->LoadLayouts(kesto::GetDataFolder() + "gui") == 0) Log("Game: no window layouts in \"gui\"");
}

std::array<std::uint32_t, 4> Game::ConfigKey() const {
    const std::array<std::uint32_t, 4> none{};
    return m_services.configKey != none ? m_services.configKey : iap::DefaultEnvelopeKey();
}

void Game::LoadOfflineCatalogue() {
    if (m_offlineStore == nullptr) {
        m_offlineStore = std::make_unique<oi::OfflineStore>();
        m_offlineCatalogue = std::make_unique<game::OfflineCatalogue>(*m_offlineStore);
    }
    if (m_offlineStore->IsInitialized()) return;
    if (!kesto::stream::ReadWholeFile(kesto::GetDataFolder() + "config/initialcrm.dat",
                                      m_defaultConfigSealed)) {
        Log("Game: no \"config/initialcrm.dat\": the shop keeps its table prices");
        return;
    }
    char* text = nullptr;
    std::size_t length = 0;
    if (oi::OfflineStore::DecryptBuffer(m_defaultConfigSealed.data(), m_defaultConfigSealed.size(), &text,
                                        &length, ConfigKey().data()) != 0) {
        Log("Game: \"config/initialcrm.dat\" does not open: the shop keeps its table prices");
        return;
    }
    m_defaultConfigText.assign(text, length);
    std::free(text);
    Json::Value config;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const char* begin = m_defaultConfigText.data();
    if (!reader->parse(begin, begin + m_defaultConfigText.size(), &config, &error) || !config.isObject()) {
        Log("Game: the default configuration is not a JSON object");
        return;
    }
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    m_offlineStore->Initialize(Json::writeString(compact, config["offline_store"]));
    if (!m_offlineStore->IsInitialized())
        Log("Game: the default configuration's offline catalogue does not read");
}

void Game::ReadEventParameters() {
    // Bundle files sit at the top of the shipped data.
    std::string text;
    if (!kesto::stream::ReadWholeFile(kesto::GetDataFolder() + "eventParameters.json", text)) {
        Log("Game: no \"eventParameters.json\": tracking events go without their parameters");
        return;
    }
    const CGameConfig* config = CGameConfig::GetInstance();
    if (m_services.tracking != nullptr)
        m_services.tracking->SetupEventParameters(config != nullptr ? config->clientId : std::string(), text);
}

void Game::LoadCommonParticles() {
    ps::ParticleTemplate::Install();
    // A missing or damaged file leaves the game without its particle effects.
    auto* manager = new game::ParticleManager2D("common.btamsa", m_services.screenScale);
    sparks = manager->CreateParticleSystem(kSparks);
    if (sparks == nullptr) return;
    sparks->SetTransformFlag(false);
    sparks->Play();
}

void Game::UnloadCommonParticles() {
    sparks.reset();
    g_petScene.Hide();
    // The templates pool their instances; the particle manager outlives them.
    game::ParticleManager2D::DestroyInstance();
    ps::ParticleMgr::DestroyInstance();
}

void Game::LoadSessions() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) tracker = new game::common::SessionTrackingMgr(GameSeconds());
    const std::string path = kesto::System::GetUserFolder("sessions");
    if (!kesto::stream::FileExists(path)) {
        // A first start: no sessions yet.
    } else if (kesto::stream::CheckFile(path) == kesto::stream::FileCheck::kDiffers) {
        game::save::KeepDamagedSave(path, "does not match its check file: the sessions start over");
    } else if (!LoadSessionFile(*tracker, path, GameSeconds())) {
        game::save::KeepDamagedSave(path, "does not decode: the sessions start over");
    }
    StartGameplaySession();
}

void Game::StartGameplaySession() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) return;
    gameplaySession = tracker->FindSession(kGameplaySession);
    if (gameplaySession != nullptr) {
        sessionSeconds += static_cast<std::int32_t>(gameplaySession->GetTime());
    } else {
        sessionSeconds = 0;
        gameplaySession = tracker->GetOrCreateSession(kGameplaySession);
    }
    gameplaySession->Start();
    lastGameTime = GameSeconds();
}

void Game::LoadSettings() {
    // A save set whose writer was killed while renaming is completed before
    // any save is read.
    if (!kesto::stream::FinishFileSet(kesto::System::GetUserFolder("")))
        Log("Game: an interrupted save could not be completed");
    chineseDevice = false;
    settings.Clear();
    if (!game::save::LoadSaveDatabase(settings, nullptr)) {
        Log("Game: the default settings apply");
    } else if (settings.GetCount() != 0 && !HoldsASetting(settings)) {
        // Another save's records in its place: every start writes "LaunchedFirstTime".
        settings.Clear();
        game::save::KeepDamagedSave(settings.GetName(), "holds no setting");
        Log("Game: the default settings apply");
    }

    const tamsa::Record& launched = settings.Get("LaunchedFirstTime");
    const bool firstStart = launched.GetType() == tamsa::Record::TYPE_INT ? launched.GetInt() != 0 : true;

    const tamsa::Record& music = settings.Get("MusicVolume");
    const float musicVolume = music.GetType() == tamsa::Record::TYPE_FLOAT ? music.GetFloat() : 1.0f;
    if (m_services.soundEngine != nullptr) {
        m_services.soundEngine->SetGroupGain(1, std::clamp(musicVolume, 0.0f, 2.0f), 0.0f);
    }
    const tamsa::Record& sound = settings.Get("SoundVolume");
    const float soundVolume = sound.GetType() == tamsa::Record::TYPE_FLOAT ? sound.GetFloat() : 1.0f;
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) sounds->SetSoundVolume(soundVolume, 0);

    const std::string code =
        m_services.preferredLanguage ? m_services.preferredLanguage() : std::string("en");
    int deviceLanguage = 0;
    bool known = !firstStart;
    for (const auto& row : kDeviceLanguages) {
        if (code == row.code) {
            deviceLanguage = row.language;
            known = true;
            break;
        }
    }
    if (firstStart) {
        settings.Set("LaunchedFirstTime", IntRecord(0));
        SaveSettings();
    }
    if (deviceLanguage == StringMgr::LANG_SC) chineseDevice = true;

    const tamsa::Record& stored = settings.Get("Language");
    int language = stored.GetType() == tamsa::Record::TYPE_INT ? stored.GetInt() : deviceLanguage;
    bool ok = language >= 0 && language < StringMgr::LANG_COUNT;
    if (ok && m_services.fonts != nullptr) ok = m_services.fonts->HasLanguage(language);
    if (!ok) {
        Log("Game: the chosen language has no fonts: English instead");
        language = 0;
    }
    if (game::DLC::PackManager* packs = game::DLC::PackManager::GetInstance()) packs->LoadTexts(language);
    if (m_services.fonts != nullptr) m_services.fonts->LoadLanguageFonts(language, 0);

    if (stateMachine == nullptr) return;
    if (known && ok) {
        stateMachine->PushState(new game::GS_Splash(*this));
        return;
    }
    game::GameState* selection = nullptr;
    if (m_services.makeLanguageSelection) {
        selection = m_services.makeLanguageSelection();
    } else {
        selection =
            new game::GS_LangSelection(*this, m_services.fonts != nullptr ? *m_services.fonts : g_fonts,
                                       [this] { return Player().IsNetworkAvailable(); });
    }
    if (selection == nullptr) Log("Game: no language selection screen");
    stateMachine->PushState(selection);
    Online().StartPackWorker();
}

bool Game::SaveSettings() {
    const bool saved = settings.Save();
    if (!saved) Log("Game: \"gamesettings\" could not be written");
    return saved;
}

void Game::SetLanguage(int language) {
    settings.Set("Language", IntRecord(language));
    SaveSettings();
}

void Game::SetSoundVolume(float volume) {
    settings.Set("SoundVolume", FloatRecord(volume));
    SaveSettings();
}

void Game::SetMusicVolume(float volume) {
    settings.Set("MusicVolume", FloatRecord(volume));
    SaveSettings();
}

void Game::SetIntroStoryFinished(int finished) {
    settings.Set("WasIntroStoryFinished", IntRecord(finished));
    SaveSettings();
}

bool Game::WasIntroStoryFinishedSetting() const {
    const tamsa::Record& record = settings.Get("WasIntroStoryFinished");
    return record.GetType() == tamsa::Record::TYPE_INT && record.GetInt() != 0;
}

bool Game::SaveSessions() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    tracker->Save(bytes);
    const bool saved =
        kesto::stream::WriteCheckedFile(kesto::System::GetUserFolder("sessions"), bytes.data(), bytes.size());
    if (!saved) Log("Game: \"sessions\" could not be written");
    return saved;
}

void Game::SaveGame() {
    if (discardingStates) return;
    // The files below need no order among their renames: their folders are
    // synced once at the end.
    const kesto::stream::SaveBatch batch;
    CPlayer* player = CPlayer::GetInstance();
    game::CGameMap* town = game::CGameMap::GetInstance();
    // The purse and the town are one save: the town file goes in the
    // player's set (one journal, see WriteFileSetAtomically), so a kill
    // leaves both or neither. Only the player's own loaded town is written;
    // the others refuse.
    bool townFailed = false;
    auto withTown = [town, player, &townFailed](std::vector<kesto::stream::FileContent>& files) {
        if (town == nullptr || !town->IsSavedTown()) return true;
        kesto::stream::FileContent file;
        if (!town->MakeSaveFile(file, player->GetTownSaveReset())) {
            townFailed = true;
            return false;
        }
        files.push_back(std::move(file));
        return true;
    };
    if (player != nullptr && player->IsLoaded()) {
        if (!player->Save(withTown) && townFailed) Log("Game: the town could not be written: nothing saved");
    } else if (town != nullptr && town->IsSavedTown() && !town->SaveMap(-1)) {
        Log("Game: the town could not be written");
    }
    CQuestManager* quests = CQuestManager::GetInstance();
    if (player != nullptr && player->GetTutorialStep() > 11) {
        if (quests != nullptr) quests->Save();
        if (CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance()) downloaded->Save();
    }
    SaveSessions();
    if (const game::CWorldGrid* grid = game::CWorldGrid::GetInstance()) grid->SyncWorldSize();
    if (const game::CWorldManager* world = game::CWorldManager::GetInstance()) {
        if (world->IsLoaded()) world->Save();
    }
}

bool Game::IsNetworkReachable() const {
    return m_services.isNetworkReachable && m_services.isNetworkReachable();
}

void Game::ShowBlockWarning() {
    Online().ShowBlockWarning();
}

int Game::GetGuidedItemId() {
    return Gui().GetGuidedItemId();
}

void Game::SpawnMinigameGivers() {
    Map().SpawnMinigameGivers();
}

CPlayer* Game::LoadPlayer() {
    if (m_playerHost == nullptr) m_playerHost = std::make_unique<GamePlayerHost>(*this);
    if (m_questHost == nullptr) m_questHost = std::make_unique<GameQuestHost>(*this);
    CQuestManager* quests = CQuestManager::CreateInstance();
    quests->SetServices({m_questHost.get(), m_services.tracking, session.get()});
    ConnectDownloadedQuests();
    CPlayer::Services services;
    services.host = m_playerHost.get();
    if (m_playerCrm == nullptr) m_playerCrm = std::make_unique<ClientPointcuts>(OnlineClient());
    services.crm = m_playerCrm.get();
    if (m_pendingPopups == nullptr) m_pendingPopups = std::make_unique<LevelUpPopups>();
    ConnectPendingPopups();
    services.pendingPopups = m_pendingPopups.get();
    if (m_ratePrompt == nullptr) {
        game::RateGameAnswers answers;
        answers.openStoreReview = [this] {
            if (m_services.openStoreReview) m_services.openStoreReview();
        };
        answers.questEvent = [](int kind, int object, int value) {
            if (CQuestManager* manager = CQuestManager::GetInstance())
                manager->NotifyEvent(kind, object, value);
        };
        answers.track = [this](int choice) {
            Tracking().SendEvent(game::GameRatePrompt::kTrackingEvent,
                                 {choice, game::GetTrackingLevelValue()});
        };
        answers.saveGame = [this] { SaveGame(); };
        m_ratePrompt = std::make_unique<game::GameRatePrompt>(std::move(answers));
    }
    services.ratePrompt = m_ratePrompt.get();
    services.tracking = m_services.tracking;
    services.quests = &quests->GetProgressSeam();
    services.session = session.get();
    CPlayer* player = CPlayer::LoadForGame(services);
    // The map's reward icons, made once with the profile they credit.
    if (!game::CFlyingIconManager::HasInstance())
        new game::CFlyingIconManager(session != nullptr ? *session : game::NullSession(),
                                     m_services.tracking);
    if (session != nullptr) game::CFlyingIconManager::GetInstance()->UseSession(*session);
    return player;
}

void Game::ConnectDownloadedQuests() {
    CExternalQuestManager::Services services;
    services.tracking = m_services.tracking;
    services.downloads = m_services.fileDownloads;
    services.checkDevice = m_services.checkCrossPromo;
    services.isNetworkAvailable = [this] { return IsNetworkReachable(); };
    services.isTablet = [this] { return isTablet; };
    if (m_services.deviceIds) {
        services.device = [ids = m_services.deviceIds] {
            game::FeedDevice device;
            ids(device.macAddress, device.advertisingId, device.vendorId);
            return device;
        };
    }
    services.questGiverByName = [](const std::string& name) {
        if (const TQuestGiverManager* givers = TQuestGiverManager::GetInstance())
            for (const auto& [id, giver] : givers->GetItems())
                if (giver != nullptr && giver->GetString1() == name) return static_cast<int>(id);
        return 0;
    };
    services.saveGame = [this] { SaveGame(); };
    services.session = &GetSession();
    CExternalQuestManager::CreateInstance()->SetServices(std::move(services));
}

void Game::LoadQuests(std::int32_t mode) {
    // No daily rewards yet.
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->Load();
    ConnectDownloadedQuests();
    if (CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance()) {
        downloaded->Load();
        if (mode == 1 || mode == 6) downloaded->CheckActiveQuests();
    }
}

bool Game::LoadPlayerProfile() {
    const CPlayer* player = LoadPlayer();
    return player != nullptr && player->IsLoaded();
}

void Game::HideAdBanner() {
    Ads().HideBanner();
}

void Game::ReportSampleTownVisit() {
    Tracking().SendEvent(kTrackingEventSampleTownVisit,
                         {kSampleTownVisitValue, 0, game::GetTrackingLevelValue()});
}

game::LoadingLimits Game::GetLoadingLimits() {
    game::LoadingLimits limits;
    const tamsa::Record& updates = settings.Get("LoadableMaxUpdates");
    if (updates.GetType() == tamsa::Record::TYPE_INT && updates.GetInt() > 0)
        limits.maxUpdates = updates.GetInt();
    const tamsa::Record& millis = settings.Get("LoadableMaxMillis");
    if (millis.GetType() == tamsa::Record::TYPE_INT && millis.GetInt() > 0)
        limits.maxMillis = millis.GetInt();
    return limits;
}

void Game::StopGame(const std::string& message) {
    Log(("Game: stopped: " + message).c_str());
    // The message must be readable: touches reach the alert again.
    loadingScreenActive = false;
    game::AddNativePopup(message, nullptr, std::string(), true, [this] { RequestExit(); }, {});
}

void Game::SaveOnBackground() {
    if (saveOnBackground) SaveGame();
}

void Game::OnStateChanged() {
    const std::uint64_t now = NowMs();
    stepBaseMs = now - kStepMs;
    lastFrameMs = now - kStepMs;
    pendingMs = 2 * kStepMs;
    stepsThisFrame = 0;
    Tracking().Update();
}

void Game::Frame() {
    if (cleanupCounter >= 11) {
        cleanupCounter = 9;
        if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
        kesto::anim::PurgeUnusedAnimations(kesto::anim::GetAnimationMap());
        if (kesto::System::GetDriver() != nullptr)
            kesto::video::TextureLoader::GetInstance()->UnloadUnused(5);
    }
    cleanupCounter = std::max(cleanupCounter - 1, 0);

    const std::uint64_t now = NowMs();
    m_currentTime = now;
    m_currentTimeF = static_cast<float>(now);
    const std::uint64_t elapsed = now > stepBaseMs ? now - stepBaseMs : 0;
    pendingMs = elapsed;
    SetElapsedTime(static_cast<std::uint32_t>(elapsed));
    if (countdownMs >= 1) countdownMs -= static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed));

    const std::int64_t dt = static_cast<std::int64_t>(now - lastFrameMs);
    if (dt != 0) {
        const std::int64_t magnitude = dt < 0 ? -dt : dt;
        framesPerSecond = static_cast<std::int32_t>((1000 / magnitude + 9 * framesPerSecond) / 10);
    }
    frameUpdateMs = 0;
    stepBaseMs = now;
    lastFrameMs = now;
    // What the screens' fades and pulses read; a clock set back gives a frame of 0.
    FrameInfo& frame = GetFrameInfo();
    frame.lastFrameMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(dt, 0, INT32_MAX));
    frame.nowMs = static_cast<double>(now);

    // The step size glides 90/128 of the way towards its target each frame.
    const std::int32_t before = stepMs;
    stepMs += ((targetStepMs - stepMs) * 90) >> 7;
    if (stepMs == before && stepMs != targetStepMs) stepMs += targetStepMs > stepMs ? 1 : -1;

    if (timeScaleDelayMs >= 0) {
        timeScaleDelayMs -= stepMs;
    } else if (timeScaleDurationMs >= 0) {
        targetStepMs = static_cast<std::int32_t>(timeScale * static_cast<float>(kStepMs));
        timeScaleDurationMs -= stepMs;
        if (timeScaleDurationMs < 0) {
            targetStepMs = kStepMs;
            timeScale = 1.0f;
        }
    }

    updatedThisFrame = false;
    stepsThisFrame = 0;
    // A state change restarts the count of the frame's steps; this one does not
    // restart, so states changing on every step cannot hold the frame.
    std::int32_t stepsRun = 0;
    while (pendingMs >= static_cast<std::uint64_t>(kStepMs)) {
        if (stepsThisFrame >= kStepsPerFrame || stepsRun >= kHardStepCap) {
            pendingMs = 0;
            break;
        }
        updatedThisFrame = true;
        ++stepsThisFrame;
        ++stepsRun;
        SetFrameTime(static_cast<std::uint32_t>(stepMs));
        UpdateStep();
        ++updateCount;
        frameUpdateMs += stepMs;
        simulatedMs += static_cast<std::uint64_t>(stepMs);
        pendingMs -= kStepMs;
        if (stopStepping || (m_services.isOverlayUp && m_services.isOverlayUp())) break;
    }
    stepBaseMs -= pendingMs;
    // What the steps' quest events asked to save is written once.
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->FlushPendingSave();

    renderedThisFrame = false;
    if (!paused) {
        if (SystemImpl* system = kesto::System::GetImpl()) system->Present();
        SetRenderTime(static_cast<std::uint32_t>(frameUpdateMs));
        Render();
        ++renderCount;
        renderedThisFrame = true;
        if (renderCount == 1 && m_services.onFirstFrame) m_services.onFirstFrame();
    }
    BuildUpdateNotice();

    const std::uint32_t t = GameSeconds();
    if (gameplaySession != nullptr) gameplaySession->AddTime(static_cast<float>(t - lastGameTime));
    lastGameTime = t;
}

void Game::BuildUpdateNotice() {
    if (!updateNoticePending) return;
    std::string minimum, latest;
    if (!Social().GetMinimumVersion(minimum) || !Social().GetLatestVersion(latest)) return;
    if (!GetSession().playerQueries.HasPlayer() || !Player().IsNetworkAvailable()) return;
    Online().BuildUpdateNotice();
    updateNoticePending = false;
}

std::uint32_t Game::GameSeconds() {
    return static_cast<std::uint32_t>(GetSession().clock.GetGameTime());
}

void Game::GiveWindowsTheSession() {
    if (session != nullptr && game::GUIStack::HasInstance())
        game::GUIStack::GetInstance()->UseSession(*session);
}

void Game::UpdateStep() {
    // A window stack made since the last step answers through the session
    // before any state or window runs in this one.
    GiveWindowsTheSession();
    windowCountdown = windowCountdown >= 0 ? windowCountdown - 1 : -1;
    if (sessionFlags.IsReloadRequested()) {
        ReloadHomeMap();
        return;
    }
    if (windowCountdown == 0) ShowCountdownWindow();
    if (touchLocked) {
        if (stateMachine != nullptr) stateMachine->UpdateCurrentState();
        Online().RunOperationQueues(false);
    } else if (!paused) {
        // A loading screen reads no touches.
        game::TouchManager* touches = loadingScreenActive ? nullptr : game::TouchManager::GetInstance();
        if (touches != nullptr) touches->Update();
        // The alert box takes its touches before the windows and the map.
        if (m_alert != nullptr) m_alert->Update();
        if (stateMachine != nullptr) stateMachine->UpdateCurrentState();
        if (TopShowsWindowsOnly()) game::GUIStack::GetInstance()->Update(stepMs);
        Online().RunOperationQueues(true);
        if (m_services.fonts != nullptr) m_services.fonts->Update();
    }
    UpdateManagers();
    CheckSocialNetwork();
    Features().CountPeriodicStep(static_cast<std::uint32_t>(stepMs));
    ReportResumeFromNotification();
}

void Game::ShowCountdownWindow() {
    game::CGui* window = Map().GetCountdownWindow();
    if (window == nullptr) return;
    game::GUIStack* windows = game::GUIStack::GetInstance();
    if (!windows->Contains(window)) {
        windows->AddGui(window);
        return;
    }
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) {
        sounds->PauseGroups(kMusicGroupMask, 0.0f);
        sounds->StopSounds(0.0f);
    }
}

void Game::UpdateManagers() {
    // Key events live for one update: the window stack drained them.
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance()) keys->Clear();
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) sounds->Update();
    Online().UpdatePurchases();
    Tracking().Update();
    Online().UpdateSNS();
}

void Game::CheckSocialNetwork() {
    m_socialStepMs += stepMs;
    if (m_socialStepMs <= kSocialCheckMs) return;
    m_socialStepMs = 0;
    if (Online().HasSNSManager() && !Social().IsNetworkSupported(kRetriedNetwork))
        Social().InitNetwork(kRetriedNetwork);
}

void Game::ReportResumeFromNotification() {
    int kind = 0;
    if (!m_services.resumedFromNotification || !m_services.resumedFromNotification(kind)) return;
    const game::IMapQueries& maps = g_mapQueries;
    if (!maps.HasTownMap() || maps.GetVisitMode() != 0) return;
    if (!GetSession().playerQueries.HasPlayer() || !CLevelUpEntityManager::HasInstance()) return;
    if (!game::common::SessionTrackingMgr::HasInstance()) return;

    using game::common::SessionTrackingMgr;
    SessionTrackingMgr::IncrementResumeCount();
    if (m_services.clearResumedFromNotification) m_services.clearResumedFromNotification();
    const std::uint32_t minutes = SessionTrackingMgr::GetMinutesSinceStart(GameSeconds());
    kesto::DebugPrint("TRACK_RESUME_PN: %d %d", sessionSeconds, static_cast<int>(minutes));
    const std::int32_t seconds = sessionSeconds;
    sessionSeconds = 0;
    // Kinds without a tracking value (unknown, 1, 3) are not reported.
    const std::int64_t value = NotificationTrackingValue(kind);
    if (value == 0) return;
    game::IPlayerServices& player = Player();
    Tracking().SendEvent(game::kTrackingEventResumeFromNotification,
                         {player.GetCoins(), value, Map().GetPopulation(), player.GetRubies(),
                          static_cast<std::int64_t>(SessionTrackingMgr::GetResumeCount()), seconds, minutes,
                          game::GetTrackingLevelValue()});
}

void Game::Render() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) driver->BeginFrame();
    if (stateMachine != nullptr) stateMachine->RenderCurrentState();
    // A state of windows only on the game's own machine has no map state
    // under it to draw the windows.
    if (TopShowsWindowsOnly()) {
        if (driver != nullptr) {
            driver->SetCrtRenderTarget(nullptr);
            driver->BeginScene();
        }
        game::GUIStack::GetInstance()->Render();
        if (driver != nullptr) driver->EndScene();
    }
    // The pet scene's own layer, over the screen and under the alerts.
    g_petScene.Render();
    if (m_alert != nullptr) m_alert->Render();
    if (driver != nullptr) {
        kesto::Pellis::Sprite::FlushBatch();
        game::QuadBatch::Flush();
        driver->EndFrame();
    }
}

void Game::Pause() {
    OnlineClient().CancelConfigurationRequests();
    if (!profileLoading) game::common::SessionTrackingMgr::SetSessionStartTime(GameSeconds());
    Map().ProcessPendingClicks();
    Gui().ClearFlyingIcons();
    if (session != nullptr) session->flyingIcons.ClearIcons();
    Tracking().SendEvent(game::kTrackingEventPause, {game::GetTrackingLevelValue()});
    pausedMs = NowMs();
    if (game::GUIStack::HasInstance()) game::GUIStack::GetInstance()->CancelActiveTouches();
    if (m_services.hideKeyboardForPause) m_services.hideKeyboardForPause();
    if (!firstLoadingPending) SaveGame();
    paused = true;
    if (GetSession().playerQueries.HasPlayer()) Features().PlanPushNotifications();
    Online().SaveLocalNotifications();
    PauseTownState();
    Ads().HideBanner();
}

void Game::PauseTownState() {
    game::IMapServices& map = Map();
    if (!map.HasTownState()) return;
    if (map.GetTownSubStateType() == 3) {
        map.SetTownSubStateFlags(true, true);
        return;
    }
    if (game::GUIStack::HasInstance() && !game::GUIStack::GetInstance()->Contains(map.GetMinigameWindow()))
        map.OfferMinigameResume();
}

void Game::Resume() {
    Online().RefreshLocalNotifications();
    reopenShop = true;
    ReportResume();
    resumedMs = NowMs();
    CheckGameVersion();
    StartGameplaySession();
    paused = false;
    stepBaseMs = resumedMs;
    if (game::TouchManager* touches = game::TouchManager::GetInstance()) touches->Reset();
    if (IsRefreshOnResume()) {
        Player().RefreshQuests();
        Gui().StartExternalQuestDownloads(-1);
        Map().ClearOnceShownFlag();
    } else if (stateMachine != nullptr) {
        if (game::GameState* top = stateMachine->GetCurrentState()) {
            top->SuspendState();
            top->ResumeState();
        }
    }
    mapBusy = false;
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance()) keys->Clear();
    Player().CatchUpQuests();
    Gui().CatchUpExternalQuests(-1);
}

void Game::ReportResume() {
    int kind = 0;
    if (m_services.resumedFromNotification && m_services.resumedFromNotification(kind)) return;
    if (!GetSession().playerQueries.HasPlayer() || !CLevelUpEntityManager::HasInstance()) return;
    if (gameplaySession == nullptr) return;
    using game::common::SessionTrackingMgr;
    SessionTrackingMgr::IncrementResumeCount();
    game::IPlayerServices& player = Player();
    Tracking().SendEvent(
        game::kTrackingEventResume,
        {player.GetCoins(), Map().GetLastReportedPopulation(), player.GetRubies(),
         static_cast<std::int64_t>(SessionTrackingMgr::GetResumeCount()),
         static_cast<std::int64_t>(gameplaySession->GetTime()),
         SessionTrackingMgr::GetMinutesSinceStart(GameSeconds()), game::GetTrackingLevelValue()});
}

void Game::CheckGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    std::string minimum;
    if (config != nullptr && Social().GetMinimumVersion(minimum) && minimum > config->GetGameVersion())
        updateNoticePending = true;
}

void Game::OnEnterBackground() {
    if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
}

void Game::OnEnterForeground() {
    // A login some network left open while the game was away is settled first.
    Social().ApplicationBecameActive();
    if (!(m_services.isInWelcomeScreen && m_services.isInWelcomeScreen())) Online().OnReturnToForeground();
    if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
    OnlineClient().TriggerPointcut("launch", R"({"resumed":true,"first_time":false})");
    RequestServerTime();
    Ads().OnEnterForeground();
}

void Game::OnKeyPressed(int key) {
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance())
        keys->AddEvent(key, game::KeyEventManager::kPressed);
}

void Game::OnKeyReleased(int key) {
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance())
        keys->AddEvent(key, game::KeyEventManager::kReleased);
}

void Game::SetTownActive(bool active) {
    townActive = active;
    if (active && m_services.onTownShown) m_services.onTownShown();
}

void Game::OnTerminate() {
    Map().ProcessPendingClicks();
    Gui().ClearFlyingIcons();
    if (session != nullptr) session->flyingIcons.ClearIcons();
    if (GetSession().playerQueries.HasPlayer()) Features().PlanPushNotifications();
    Tracking().OnApplicationPause();
    SaveOnBackground();
}

game::QuestScreenServices Game::QuestScreens() {
    return {.session = session.get(),
            .tracking = &Tracking(),
            .portraits = m_pictureSprites.get(),
            .openStoreLink = m_services.openGamePromoLink,
            .tablet = isTablet};
}

game::CQuestSideGui* Game::GetQuestStrip() {
    if (m_questStrip == nullptr && game::GUIMgr::HasInstance() && CQuestManager::GetInstance() != nullptr) {
        game::CQuestSideGui::SetupForScreen(IsTablet() ? 1 : 0);
        m_questStrip = std::make_unique<game::CQuestSideGui>(QuestScreens());
        // Before the layouts are loaded there is nothing to show it on.
        if (m_questStrip->GetLayout() == nullptr) m_questStrip.reset();
    }
    return m_questStrip.get();
}

bool Game::OpenQuestStrip() {
    game::CQuestSideGui* strip = GetQuestStrip();
    game::GUIStack* stack = game::GUIStack::HasInstance() ? game::GUIStack::GetInstance() : nullptr;
    if (strip == nullptr || stack == nullptr || strip->GetQuestCount() == 0) return false;
    if (!stack->Contains(strip) || strip->IsHideRequested()) {
        if (stack->Contains(strip)) stack->RemoveGui(strip);
        strip->ResetShowState();
        stack->AddGui(strip);
    }
    return true;
}

void Game::CloseQuestStrip() {
    if (IsQuestStripOpen()) m_questStrip->Hide();
}

bool Game::IsQuestStripOpen() const {
    return m_questStrip != nullptr && game::GUIStack::HasInstance() &&
           game::GUIStack::GetInstance()->Contains(m_questStrip.get()) && !m_questStrip->IsHideRequested();
}
