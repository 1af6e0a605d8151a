#pragma once
// Session: the contracts of one running game, as one plain struct of
// references. The game makes it once, when the managers that answer exist,
// and passes it by reference to the town map (its elements reach it through
// their map), the state machine (states reach it through theirs) and the
// window stack (windows through theirs). Every member defaults to its null
// form, so a session made with only some members set answers the rest with
// nothing; a test builds one of fakes:
//
//   FakeVoices voices;
//   game::Session session{.questGiverVoices = voices};
//
// Members are named after their contract and listed in the order of their
// headers' names; designated initializers follow that order.

#include "game/contracts/AchievementWindows.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/DailyRewardWindow.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/ExplorationHost.h"
#include "game/contracts/ExternalQuestScreens.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/FontHost.h"
#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/HomeWorkers.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/ItemWindows.h"
#include "game/contracts/Keyboard.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MapParticles.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/MarketHost.h"
#include "game/contracts/MarketPrices.h"
#include "game/contracts/MineUpgradeRows.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/NameFilter.h"
#include "game/contracts/OnlineScreens.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/PetCamera.h"
#include "game/contracts/PetReminders.h"
#include "game/contracts/PetScene.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/PlayerInfoServices.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestDialogs.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/QuestGiverVoices.h"
#include "game/contracts/ScreenParticles.h"
#include "game/contracts/ShapePainter.h"
#include "game/contracts/ShareBubble.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/ShopOpeners.h"
#include "game/contracts/ShopWindow.h"
#include "game/contracts/TowerScreens.h"
#include "game/contracts/TownActors.h"
#include "game/contracts/TownAudio.h"
#include "game/contracts/TownFeatures.h"
#include "game/contracts/TownGroundMaker.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownHudServices.h"
#include "game/contracts/TownNeighbours.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownProgress.h"
#include "game/contracts/TownWindows.h"
#include "game/contracts/TradePopup.h"
#include "game/contracts/TrophyNotice.h"
#include "game/contracts/TutorialTarget.h"
#include "game/contracts/WonderManager.h"
#include "game/contracts/WorldScreens.h"
#include "game/contracts/WormRounds.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/FriendIslandPopup.h"
#include "game/onlinecore/OfflineStore.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/onlinecore/PackJobRunner.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/onlinecore/ServerTimeClient.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/onlinecore/TownOnline.h"

namespace game {

struct Session {
    // The achievements' unlocked popup and progress overlay.
    IAchievementWindows& achievementWindows = NullAchievementWindows();
    // The ad banner the town screen hides and drives.
    IAdBanner& adBanner = NullAdBanner();
    // What the worker-driven buildings ask: clock, spells, windows, sounds, drops.
    IBuildingActions& buildingActions = NullBuildingActions();
    // The shop over the town.
    IBuyStateMaker& buyStateMaker = NullBuyStateMaker();
    // Game time: the wall clock times the game configuration's time ratio.
    const GameClock& clock = NullGameClock();
    // Whether the player is child-protected (the world map's islands).
    const ICoppaAccessor& coppaAccessor = NullCoppaAccessor();
    // The five days of the daily-reward series, shown when a reward is collected.
    IDailyRewardWindow& dailyRewardWindow = NullDailyRewardWindow();
    // The progress bars the map elements show over themselves.
    IElementBarMaker& elementBarMaker = NullElementBarMaker();
    // The windows and screens the town's buildings open.
    IElementScreens& elementScreens = NullElementScreens();
    // The island exploration's HUD, way home, popups and tracking.
    IExplorationHost& explorationHost = NullExplorationHost();
    // The downloaded quests' givers, side window and congratulation.
    IExternalQuestScreens& externalQuestScreens = NullExternalQuestScreens();
    // The count of the town's fairies and their styles.
    IFairyManager& fairyManager = NullFairyManager();
    // The reward icons flying from the map to the HUD.
    IFlyingIconManager& flyingIcons = NullFlyingIcons();
    // What the font manager asks of the game (made with it).
    IFontHost& fontHost = NullFontHost();
    // Text drawing: font names, measuring, wrapping, drawing.
    IFontText& fontText = NullFontText();
    // The world map's cached friends and their portraits.
    IFriendCache& friendCache = NullFriendCache();
    // The world map's friend island popup.
    IFriendIslandPopupMaker& friendIslandPopupMaker = NullFriendIslandPopupMaker();
    // The game object as the states see it: its machine, the screen, the frame clock.
    IGameHost& gameHost = NullGameHost();
    // The residents walking out of the houses.
    IHomeWorkers& homeWorkers = NullHomeWorkers();
    // A collected element's item drop, picked from the item tables.
    IItemDrops& itemDrops = NullItemDrops();
    // The popup explaining a kind of inventory item when its first arrives.
    IItemExplanations& itemExplanations = NullItemExplanations();
    // The inventory and plant shop windows.
    IItemWindowFactory& itemWindows = NullItemWindows();
    // The device keyboard the text fields type into.
    IKeyboard& keyboard = NullKeyboard();
    // What the loading state asks of the game object.
    ILoadingHost& loadingHost = NullLoadingHost();
    // The loading states that carry the game to a map.
    ILoadingStateFactory& loadingStateFactory = NullLoadingStateFactory();
    // The map effects the elements start.
    IMapEffects& mapEffects = NullMapEffects();
    // The maker of each town map's own effect list.
    IMapEffectsMaker& mapEffectsMaker = NullMapEffectsMaker();
    // What the town map and its elements ask of the game object.
    IMapHost& mapHost = NullMapHost();
    // The particle systems of the map objects' emitter markers.
    IMapParticleFactory& mapParticleFactory = NullMapParticleFactory();
    // Whether the maps exist and which kind of town is shown.
    const IMapQueries& mapQueries = NullMapQueries();
    // The shop's entries on sale, as the quests ask about them.
    IMarketEntries& marketEntries = NullMarketEntries();
    // The screen and memory class and the map input, as the shop asks.
    const IMarketHost& marketHost = NullMarketHost();
    // The shop prices of elements and the refresh of the unlocked entries.
    IMarketPrices& marketPrices = NullMarketPrices();
    // The rows of the mine upgrade window.
    IMineUpgradeRowMaker& mineUpgradeRows = NullMineUpgradeRows();
    // The pond selection the minigame givers and the pond house open.
    IMinigameScreens& minigameScreens = NullMinigameScreens();
    // Player-made names (town and pet names) pass through it.
    const INameFilter& nameFilter = NullNameFilter();
    // The online store's catalogue the shop lays over its prices.
    const IOfflineStore& offlineStore = NullOfflineStore();
    // The online layer's friend-town fetch, gifts, random friend and log-in handlers.
    IOnlineManager& onlineManager = NullOnlineManager();
    // The invite-friends, gift and friend windows and the send-gift state.
    IOnlineScreens& onlineScreens = NullOnlineScreens();
    // What the options window asks of the game: volumes, options, languages, links.
    IOptionsServices& optionsServices = NullOptionsServices();
    // What runs the content-pack worker's job.
    DLC::IPackJobRunner& packJobRunner = DLC::NullPackJobRunner();
    // The town windows the idle tool opens when the game's flags ask.
    IPendingTownPopups& pendingTownPopups = NullPendingTownPopups();
    // A pet building's upgrade window, and the pet screen of its visit.
    IPetBuildingScreens& petBuildingScreens = NullPetBuildingScreens();
    IPetScreen& petScreen = NullPetScreen();
    // The pet photo camera and the shell's camera screen.
    IPetCamera& petCamera = NullPetCamera();
    // The pets' wake-up reminders for the local notifications.
    IPetReminders& petReminders = NullPetReminders();
    // The 3D pet scene over the screen.
    IPetScene& petScene = NullPetScene();
    // The placement tool's map tool overlay and panel.
    IPlacementWindowFactory& placementWindowFactory = NullPlacementWindows();
    // The player info bar's shop, inventory and name entry.
    IPlayerInfoServices& playerInfoServices = NullPlayerInfoServices();
    // Whether there is a player, its tutorial step and explored zones.
    const IPlayerQueries& playerQueries = NullPlayerQueries();
    // The popups' shop and tracking events.
    IPopupServices& popupServices = NullPopupServices();
    // The purchase manager's real-money products.
    IPurchaseProducts& purchaseProducts = NullPurchaseProducts();
    // The "purchase" pointcut a shop purchase tells the marketing engine.
    IPurchaseServices& purchaseServices = NullPurchaseServices();
    // The player's money, energy, mana and items, and the one command that
    // changes them.
    IPurse& purse = NullPurse();
    // The accept and complete popups of the quest dialogue states.
    IQuestDialogs& questDialogs = NullQuestDialogs();
    // The quests' event hook and what the map asks of the active quests.
    IQuestEvents& questEvents = NullQuestEvents();
    // The character popup's voice lines.
    const IQuestGiverVoices& questGiverVoices = NullQuestGiverVoices();
    // The windows' screen particle systems (the tutorial sparkle, stars).
    IScreenParticleFactory& screenParticleFactory = NullScreenParticleFactory();
    // The online client the game clock asks for the server's time.
    IServerTimeClient& serverTimeClient = NullServerTimeClient();
    // The game's painter as the town map draws solid shapes and texts with it.
    IShapePainter& shapePainter = NullShapePainter();
    // The social networks' share bubble of the popups with a share button.
    IShareBubbleMaker& shareBubbleMaker = NullShareBubbleMaker();
    // The network and the save the shop window asks for.
    IShopHost& shopHost = NullShopHost();
    // The free-rubies offer and the lottery the shop window opens.
    IShopOpeners& shopOpeners = NullShopOpeners();
    // The shop window and the item it guides to.
    IShopWindowFactory& shopWindowFactory = NullShopWindows();
    // The social networks' logins and shares (the social-network manager).
    ISocialNetworks& socialNetworks = NullSocialNetworks();
    // A jewel tower's upgrade window and payment popups.
    ITowerScreens& towerScreens = NullTowerScreens();
    // The town's postmen, minigame givers, island items and screen particles.
    ITownActors& townActors = NullTownActors();
    // The town's sound groups and music.
    ITownAudio& townAudio = NullTownAudio();
    // The town screen's story scripts and pending popups.
    ITownFeatures& townFeatures = PlainFeatures();
    // The terrain of each town map.
    ITownGroundMaker& townGroundMaker = NullTownGroundMaker();
    // What the town state asks of the game object.
    ITownHost& townHost = NullTownHost();
    // What the town HUD and its menu bar open and read.
    ITownHudServices& townHudServices = NullTownHudServices();
    // The states the town state starts, and its pack prompts and tracking.
    ITownStateMakers& townStateMakers = NullTownStateMakers();
    ITownSessionHooks& townSessionHooks = NullTownSessionHooks();
    // The town screen's purchase location, update notifications and friend.
    ITownOnline& townOnline = NullTownOnline();
    // The player profile as the town map, its elements and the town states
    // see it: element ids, the tutorial step, achievements.
    ITownPlayer& townPlayer = NullTownPlayer();
    // The gifts, the quest manager's town calls and the daily rewards.
    ITownProgress& townProgress = NullTownProgress();
    // The town's heads-up windows and the tutorial message.
    ITownWindowFactory& townWindowFactory = NullTownWindows();
    // The trade popup window (the item explanation's).
    ITradePopupMaker& tradePopupMaker = NullTradePopupMaker();
    // Whether the shell's community trophy notice has finished.
    ITrophyNotice& trophyNotice = NullTrophyNotice();
    // The window and element the tutorial points at.
    const ITutorialTarget& tutorialTarget = NullTutorialTarget();
    // The wonder progress banner, and the wonders of the town.
    IWonderBanner& wonderBanner = NullWonderBanner();
    IWonderManager& wonderManager = NullWonderManager();
    // The world map's HUD and invite-friends screen.
    IWorldScreens& worldScreens = NullWorldScreens();
    // The whack-a-worm rounds the minigame launcher starts.
    IWormRounds& wormRounds = NullWormRounds();
};

// A session of null forms only: what a map, machine or window stack made
// outside a game answers. Its members cannot be changed.
Session& NullSession();

}  // namespace game
