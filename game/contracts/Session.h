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

#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/MarketPrices.h"
#include "game/contracts/NameFilter.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/QuestGiverVoices.h"
#include "game/contracts/TownFeatures.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownNeighbours.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownProgress.h"
#include "game/contracts/TutorialTarget.h"
#include "game/online/FriendCache.h"
#include "game/online/FriendIslandPopup.h"
#include "game/online/OfflineStore.h"
#include "game/online/PurchaseProducts.h"
#include "game/online/TownOnline.h"

namespace game {

struct Session {
    // The shop over the town.
    IBuyStateMaker& buyStateMaker = NullBuyStateMaker();
    // The world map's cached friends and their portraits.
    IFriendCache& friendCache = NullFriendCache();
    // The world map's friend island popup.
    IFriendIslandPopupMaker& friendIslandPopupMaker = NullFriendIslandPopupMaker();
    // A collected element's item drop, picked from the item tables.
    IItemDrops& itemDrops = NullItemDrops();
    // The popup explaining a kind of inventory item when its first arrives.
    IItemExplanations& itemExplanations = NullItemExplanations();
    // The shop prices of elements and the refresh of the unlocked entries.
    // What the loading state asks of the game object.
    ILoadingHost& loadingHost = NullLoadingHost();
    IMarketPrices& marketPrices = NullMarketPrices();
    // Player-made names (town and pet names) pass through it.
    const INameFilter& nameFilter = NullNameFilter();
    // The online store's catalogue the shop lays over its prices.
    const IOfflineStore& offlineStore = NullOfflineStore();
    // The town windows the idle tool opens when the game's flags ask.
    IPendingTownPopups& pendingTownPopups = NullPendingTownPopups();
    // Whether there is a player, its tutorial step and explored zones.
    const IPlayerQueries& playerQueries = NullPlayerQueries();
    // The purchase manager's real-money products.
    IPurchaseProducts& purchaseProducts = NullPurchaseProducts();
    // The "purchase" pointcut a shop purchase tells the marketing engine.
    IPurchaseServices& purchaseServices = NullPurchaseServices();
    // The player's money, energy, mana and items, and the one command that
    // changes them.
    IPurse& purse = NullPurse();
    // The quests' event hook and what the map asks of the active quests.
    IQuestEvents& questEvents = NullQuestEvents();
    // The character popup's voice lines.
    const IQuestGiverVoices& questGiverVoices = NullQuestGiverVoices();
    // The town screen's story scripts and pending popups.
    ITownFeatures& townFeatures = PlainFeatures();
    // What the town state asks of the game object.
    ITownHost& townHost = NullTownHost();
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
    // The window and element the tutorial points at.
    const ITutorialTarget& tutorialTarget = NullTutorialTarget();
};

// A session of null forms only: what a map, machine or window stack made
// outside a game answers. Its members cannot be changed.
Session& NullSession();

}  // namespace game
