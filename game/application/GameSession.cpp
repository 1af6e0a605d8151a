// Game: the session's assembly. MakeSession is the one place the session
// is made: each member and what answers it, the null form where nothing
// does; the answers it holds that never change are made here once.

#include <memory>
#include <utility>
#include <vector>

#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/actors/ActorServices.h"
#include "game/actors/PetSceneView.h"
#include "game/application/BuildingServices.h"
#include "game/application/ContentPopupsGui.h"
#include "game/application/ExternalQuestScreens.h"
#include "game/application/Game.h"
#include "game/application/GameOptionsServices.h"
#include "game/application/GameShared.h"
#include "game/application/OnlineWindows.h"
#include "game/application/QuestNotices.h"
#include "game/application/QuestScreenServices.h"
#include "game/application/SNSSelectionBubbleGui.h"
#include "game/application/TableManagers.h"
#include "game/application/answers/ExplorationHost.h"
#include "game/application/answers/MapHost.h"
#include "game/application/answers/MapQueries.h"
#include "game/application/answers/PetCamera.h"
#include "game/application/answers/PetScreen.h"
#include "game/application/answers/PopupServices.h"
#include "game/application/answers/PurchaseProducts.h"
#include "game/application/answers/PurchaseServices.h"
#include "game/application/answers/QuestGiverVoices.h"
#include "game/application/answers/ShopHost.h"
#include "game/application/answers/ShopOpeners.h"
#include "game/application/answers/TownAudio.h"
#include "game/application/answers/TownFeatures.h"
#include "game/application/answers/TownHudServices.h"
#include "game/contracts/Session.h"
#include "game/features/FeatureServices.h"
#include "game/fonts/FontMgrServices.h"
#include "game/fonts/FontMgrText.h"
#include "game/gui/AchievementGui.h"
#include "game/gui/CollectionElement.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/ElementProgressBar.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/JewelTowerScreens.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/PetBuildingScreens.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/TradePopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/TownGroundMap.h"
#include "game/map/WonderManager.h"
#include "game/map/WorkerFairyManager.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/WonderProgressGui.h"
#include "game/minigames/pond/PondSelection.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/online/friends/FriendBubbleGui.h"
#include "game/online/friends/FriendVisitGui.h"
#include "game/online/friends/FriendsScreens.h"
#include "game/onlinecore/OfflineCatalogue.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/pets/PetServices.h"
#include "game/player/PlayerServices.h"
#include "game/player/ProfileAnswers.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestAnswers.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTownProgress.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Loading.h"
#include "game/states/GS_World.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InventoryGui.h"
#include "game/states/ItemExplanationPopup.h"
#include "game/states/ItemWindows.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/PlayerInfoActions.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/TownTutorial.h"
#include "iap/oi/OfflineStore.h"

namespace {

// The objects in this namespace need no Game to be built, and the session keeps references to
// them, so they have static lifetime. Two Game objects would share them, along with state set on
// them, such as the ads of g_shopOpeners.
game::CQuestTownProgress g_questProgress;

// Layout text boxes draw through it.
game::FontMgrText g_fontText;
GameShopHost g_shopHost;
// The layer's invite window; the other friends screens stay the plain ones.
game::sns::FriendsScreens g_friendsScreens(game::PlainOnlineScreens(), [] {
    // The list is gathered when the lambda is called, so it shows the table of that moment;
    // without a table it comes back empty. The shared pointers keep the gifts alive for the
    // caller.
    std::vector<std::shared_ptr<CFreeGiftEntity>> gifts;
    if (const CFreeGiftManager* table = CFreeGiftManager::GetInstance()) {
        for (const auto& [id, gift] : table->GetItems()) gifts.push_back(gift);
    }
    return gifts;
});
// The world map's friend island bubbles; a visit connects from the world map
// state of the moment.
game::sns::FriendBubbles g_friendBubbles([](const std::string& friendId) {
    // There is no Game to capture at file scope, so the running one is reached through the window
    // stack, which gets its session from GiveWindowsTheSession(). Without a stack the machine is
    // null and the visit is dropped.
    game::GUIStack* stack = game::GUIStack::GetInstance();
    game::GameStateMachine* machine =
        stack != nullptr ? stack->GetSession().gameHost.GetStateMachine() : nullptr;
    // The cast gives null in a state other than the world map, and for a null current state too,
    // so a call that comes at such a moment does nothing.
    if (auto* world =
            machine != nullptr ? dynamic_cast<game::GS_World*>(machine->GetCurrentState()) : nullptr)
        world->ConnectToFriend(friendId);
});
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

}  // namespace

// First the answers owned by the Game are made, then a Session of references to them is returned,
// so an owned answer has to exist before the return statement dereferences its pointer. The null
// checks let a second call reuse the same objects; replacing them would leave the references in an
// earlier Session dangling. Several answers keep this, so the Session must not be used after its
// Game is gone.
game::Session Game::MakeSession() {
    // Nothing answers the town features yet: their members keep the null forms. The online
    // services' manager answers the online manager and the server time
    // (offline when the services have none). The profile's answers follow the profile each load
    // makes; the managers a loading makes anew answer through forwarders.
    if (m_mapHost == nullptr)
        m_mapHost =
            std::make_unique<GameMapHost>(*this, [this]() -> game::ITrackingServices& { return Tracking(); });
    // The catalogue is built over the store, so the store comes first. One check covers the pair,
    // so the store is not replaced without its catalogue.
    if (m_offlineStore == nullptr) {
        m_offlineStore = std::make_unique<oi::OfflineStore>();
        m_offlineCatalogue = std::make_unique<game::OfflineCatalogue>(*m_offlineStore);
    }
    MakeOwnAnswers();
    // No check guards this call or the item windows' parts below: both go to objects shared by the
    // whole program, and a further MakeSession() sets them again, with the ads pointer the
    // services hold by then.
    g_shopOpeners.SetAds(m_services.ads);
    game::PlainItemWindows().SetInventoryParts(
        {.collectionRows = [](game::Session& rowSession, game::GUILayout& layout,
                              std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                              game::TouchReceiver* list,
                              game::CollectionRowHooks hooks) -> std::unique_ptr<game::CGuiElement> {
             // Without a collection there is no row and the caller gets null. The test has to come
             // before the pointer is moved into the element.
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
    // The callbacks read the Game when they run, so a later change of chineseDevice is seen
    // without making the bubbles anew.
    if (m_shareBubbles == nullptr) {
        game::ShareBubbleHost bubbleHost;
        bubbleHost.isNetworkAvailable = [this] { return Player().IsNetworkAvailable(); };
        bubbleHost.isChineseDevice = [this] { return chineseDevice; };
        bubbleHost.stopFrameCountdown = [this] { windowCountdown = -1; };
        m_shareBubbles = std::make_unique<game::SNSSelectionBubbles>(std::move(bubbleHost));
    }
    // QuestScreens() is called when the windows ask for it, not while the session is being made.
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
    // The host mixes two kinds of value. Pointers, volumes and the community hooks are copied here
    // once, while the lambdas look at the Game or its services when called. Since the object is
    // made a single time, a sound engine set in m_services afterwards would not reach it, but a
    // changed openLink would.
    if (m_optionsServices == nullptr) {
        game::OptionsHost host;
        host.soundEngine = m_services.soundEngine;
        host.fonts = m_services.fonts != nullptr ? m_services.fonts : &g_fonts;
        // A setting counts only when its record is a float; another type falls back to 1.0f. An
        // integer 0 would therefore give volume 1.0, not silence, so whatever stores the setting
        // has to write a float. The sound volume follows the same rule.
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
        host.startCommunity = m_services.startCommunity;
        host.logoutCommunity = m_services.logoutCommunity;
        // The request takes effect only while the world map is the current state; elsewhere the
        // cast gives null and the request is dropped, not kept for later. reloadWorld below
        // behaves the same way.
        host.requestOnlineLogin = [this](int network) {
            if (auto* world = dynamic_cast<game::GS_World*>(GetCurrentState()))
                world->RequestOnlineLogin(network);
        };
        host.reloadWorld = [this] {
            if (auto* world = dynamic_cast<game::GS_World*>(GetCurrentState())) world->ReloadWorld();
        };
        host.ads = m_services.ads;
        host.banner = m_services.adBanner;
        m_optionsServices = std::make_unique<game::GameOptionsServices>(std::move(host));
    }
    if (m_dailyRewardWindow == nullptr) m_dailyRewardWindow = std::make_unique<game::DailyRewardCalendar>();
    // One check stands for both forwarders. They hold a way to ask for the online services instead
    // of the services themselves, so the session's references stay fixed while the manager behind
    // them may change. The written return type matters: without it the lambda would return by
    // value, not by reference.
    if (m_purchaseProducts == nullptr) {
        m_purchaseProducts = std::make_unique<game::ForwardPurchaseProducts>(
            [this]() -> game::IOnlineServices& { return Online(); });
        m_townOnline = std::make_unique<game::ForwardTownOnline>(
            [this]() -> game::IOnlineServices& { return Online(); });
    }
    // Designated initialisers must follow the order in which Session declares its members.
    // Optional services fall back to a null form here, and the choice is final for this Session:
    // an adBanner given later is not picked up. onlineManager and serverTimeClient are likewise
    // bound to what Online() returns now. m_sharingNetworks must already be made when the services
    // hold social networks, because it is dereferenced.
    return game::Session{
        .achievementWindows = game::AchievementWindows(),
        .adBanner = m_services.adBanner != nullptr ? *m_services.adBanner : game::NullAdBanner(),
        .buildingActions = *m_own.buildingActions,
        .buyStateMaker = game::OwnBuyStateMaker(),
        .clock = m_clock,
        .coppaAccessor =
            m_services.coppaAccessor != nullptr ? *m_services.coppaAccessor : game::NullCoppaAccessor(),
        .dailyRewardWindow = *m_dailyRewardWindow,
        .elementBarMaker = game::ElementProgressBars(),
        .elementScreens = *m_own.elementScreens,
        .explorationHost = *m_own.exploration,
        .externalQuestScreens = *m_externalQuestScreens,
        .fairyManager = game::CurrentFairyManager(),
        .flyingIcons = game::CurrentFlyingIcons(),
        .fontHost = *this,
        .fontText = g_fontText,
        .friendCache = m_services.friendCache != nullptr ? *m_services.friendCache : Online().FriendCache(),
        .friendIslandPopupMaker = g_friendBubbles,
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
        .onlineManager = Online().OnlineManager(),
        .onlineScreens = g_friendsScreens,
        .optionsServices = *m_optionsServices,
        .packJobRunner = game::DLC::EngineWorkerJobRunner(),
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
        .purchaseProducts = *m_purchaseProducts,
        .purchaseServices = g_purchaseServices,
        .purse = game::ProfilePurse(),
        .questDialogs = *m_questDialogs,
        .questEvents = game::BusQuestEvents(),
        .questGiverVoices = g_questGiverVoices,
        .screenParticleFactory = game::ActorScreenParticles(),
        .serverTimeClient = Online().ServerTimeClient(),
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
        .townOnline = *m_townOnline,
        .townPlayer = game::ProfileTownPlayer(),
        .townProgress = g_questProgress,
        .townWindowFactory = *m_own.townWindows,
        .tradePopupMaker = game::TradePopupWindows(),
        .trophyNotice =
            m_services.trophyNotice != nullptr ? *m_services.trophyNotice : game::NullTrophyNotice(),
        .tutorialTarget = game::QuestManagerTutorialTarget(),
        .wonderBanner = g_wonderBanner,
        .wonderManager = game::CurrentWonderManager(),
        .worldScreens = game::GameWorldScreens(),
        .wormRounds = game::WhackAWormRounds(),
    };
}

// loadingStates stands for the whole group, so the members of m_own are made together or not at
// all. They receive the Game while GetSession() may still be waiting for MakeSession(). A
// constructor here must therefore not ask for the session, as that would start MakeSession() again
// before the first call has finished.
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
    m_own.townWindows = std::make_unique<game::sns::VisitTownWindows>(*this);
    m_own.townHud = std::make_unique<GameTownHud>(*this);
    m_own.townFeatures = std::make_unique<GameTownFeatures>(*this);
    game::ContentPopupHost popups;
    // The popups get the addresses of the Game's own fields, not copies, so both sides see the
    // same flags and the same restartPending.
    popups.flags = &sessionFlags;
    popups.restartPending = &restartPending;
    // The shop's tabs are made with its first window; the new items' tab is
    // asked for before that.
    popups.hasNewItems = [] {
        if (GetNewItemsCategory() == nullptr) BuildMarketCategories();
        return ::HasNewItems();
    };
    popups.openNewItemsShop = [this] {
        // The world manager or its state may be missing; visit mode 0 is passed then, so the shop
        // is opened in either case.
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

// Makes the session on first use. The reference stays good until UseSession() puts another object
// in its place, so code that keeps it must be told of the change there.
game::Session& Game::GetSession() {
    if (session == nullptr) session = std::make_unique<game::Session>(MakeSession());
    return *session;
}

// Puts a copy of the given Session in place and then tells the holders. The assignment destroys
// the former object, so nothing that uses a holder may come between it and the calls below. What
// the members refer to is not copied, and the caller must keep it alive. A new class that keeps
// the session needs its own call here.
void Game::UseSession(const game::Session& fakes) {
    session = std::make_unique<game::Session>(fakes);
    if (CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance())
        downloaded->UseSession(session.get());
    // Without a state machine there is nothing to tell: one made later gets this session through
    // CreateStateMachine(), since GetSession() returns what is already set.
    if (stateMachine != nullptr) stateMachine->UseSession(*session);
    if (game::GUIMgr::HasInstance()) game::GUIMgr::GetInstance()->UseSession(*session);
    GiveWindowsTheSession();
}

void Game::CreateStateMachine() {
    // GetSession() is evaluated only when a machine has to be made, and it makes the session too
    // if there is none. A repeated call keeps the existing machine but still hands the session to
    // a window stack made in the meantime.
    if (stateMachine == nullptr) stateMachine = std::make_unique<game::GameStateMachine>(GetSession());
    GiveWindowsTheSession();
}

void Game::GiveWindowsTheSession() {
    // Reads the pointer instead of calling GetSession(), so handing out the session does not
    // create it. Without a session or a stack nothing happens, and a stack made later gets the
    // session when one of the two callers runs again.
    if (session != nullptr && game::GUIStack::HasInstance())
        game::GUIStack::GetInstance()->UseSession(*session);
}
