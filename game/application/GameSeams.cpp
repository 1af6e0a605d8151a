// The session's contracts as the running program answers them: what the
// shell gave the game (Services), the members of the game's session, and
// what is registered in the process-wide slots of the game libraries.

#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdBanner.h"
#include "game/ads/CoppaAccessor.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/core/fonts/FontHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontText.h"
#include "game/core/input/SoundMgr.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/PlayerInfoServices.h"
#include "game/gui/PopupServices.h"
#include "game/gui/TownWindows.h"
#include "game/map/BuildingActions.h"
#include "game/map/ElementScreens.h"
#include "game/map/ExplorationHost.h"
#include "game/map/FairyManager.h"
#include "game/map/FlyingIcons.h"
#include "game/map/HomeWorkers.h"
#include "game/map/MapEffects.h"
#include "game/map/MapHost.h"
#include "game/map/MapParticles.h"
#include "game/map/MapQueries.h"
#include "game/map/ScreenParticles.h"
#include "game/map/TowerScreens.h"
#include "game/map/TownActors.h"
#include "game/map/TownInput.h"
#include "game/map/WonderManager.h"
#include "game/map/Worker.h"
#include "game/market/MarketHost.h"
#include "game/market/ShopWindow.h"
#include "game/market/prices/MarketEntries.h"
#include "game/states/GameHost.h"
#include "game/states/LoadingStates.h"
#include "game/states/TownNeighbours.h"

namespace {

// Whether a "registered or null" slot holds a registration. The slots have
// no query of their own: the null form is found by emptying the slot for a
// moment, and what was there is put back. Main thread only, like the slots.
template <class T, class U>
bool Registered(T& (*get)(), void (*set)(U*)) {
    T* current = &get();
    set(nullptr);
    T* fallback = &get();
    set(current == fallback ? nullptr : current);
    return current != fallback;
}

// Slots whose getter answers null when nothing is registered.
template <class T, class U>
bool Registered(T* (*get)(), void (*)(U*)) {
    return get() != nullptr;
}

// Slots whose default is itself a real form (a plain window factory, the
// game's own state maker or session hooks) answer for real either way.
template <class T, class U>
bool WithRealDefault(T& (*)(), void (*)(U*)) {
    return true;
}

}  // namespace

std::vector<Game::Seam> Game::ListSeams() const {
    const Services& s = m_services;
    std::vector<Seam> seams = {
        {"services.features", s.features != nullptr},
        {"services.map", s.map != nullptr},
        // The market's shop and the game's own state services are the defaults.
        {"services.shop", true},
        {"services.states", true},
        {"services.gui", s.gui != nullptr},
        {"services.sound", s.sound != nullptr || game::SoundMgr::HasInstance()},
        {"services.online", s.online != nullptr},
        {"services.tracking", s.tracking != nullptr},
        // The default answers the profile's money only; the quests stay null.
        {"services.player", s.player != nullptr},
        {"services.ads", s.ads != nullptr},
        {"services.pets", s.pets != nullptr},
        {"services.social", s.social != nullptr},
        {"services.onlineClient", s.onlineClient != nullptr},
        {"services.texts", s.texts != nullptr || StringMgr::HasInstance()},
        {"services.soundEngine", s.soundEngine != nullptr},
        // The font manager's services are the default.
        {"services.fonts", true},
        {"hooks.preferredLanguage", static_cast<bool>(s.preferredLanguage)},
        {"hooks.hasFreeStorage", static_cast<bool>(s.hasFreeStorage)},
        {"hooks.physicalMemory", static_cast<bool>(s.physicalMemory)},
        {"hooks.isNetworkReachable", static_cast<bool>(s.isNetworkReachable)},
        // Unset, the game's own language selection state is made.
        {"hooks.makeLanguageSelection", true},
        {"hooks.onFirstFrame", static_cast<bool>(s.onFirstFrame)},
        {"hooks.postToMainLoop", static_cast<bool>(s.postToMainLoop)},
        {"hooks.createKeyboard", static_cast<bool>(s.createKeyboard)},
        {"hooks.hideKeyboardForPause", static_cast<bool>(s.hideKeyboardForPause)},
        {"hooks.setTrophyText", static_cast<bool>(s.setTrophyText)},
        {"hooks.initWelcomeScreen", static_cast<bool>(s.initWelcomeScreen)},
        {"hooks.isInWelcomeScreen", static_cast<bool>(s.isInWelcomeScreen)},
        {"hooks.isOverlayUp", static_cast<bool>(s.isOverlayUp)},
        {"hooks.openedFromNotification", static_cast<bool>(s.openedFromNotification)},
        {"hooks.clearOpenedFromNotification", static_cast<bool>(s.clearOpenedFromNotification)},
    };
    using namespace game;
    // A session member answers for real when it is not its null form.
    const Session& ctx = session != nullptr ? *session : NullSession();
    const std::pair<const char*, bool> members[] = {
        {"buyStateMaker", &ctx.buyStateMaker != &NullBuyStateMaker()},
        {"friendCache", &ctx.friendCache != &NullFriendCache()},
        {"friendIslandPopupMaker", &ctx.friendIslandPopupMaker != &NullFriendIslandPopupMaker()},
        {"itemDrops", &ctx.itemDrops != &NullItemDrops()},
        {"itemExplanations", &ctx.itemExplanations != &NullItemExplanations()},
        {"loadingHost", &ctx.loadingHost != &NullLoadingHost()},
        {"marketPrices", &ctx.marketPrices != &NullMarketPrices()},
        {"nameFilter", &ctx.nameFilter != &NullNameFilter()},
        {"offlineStore", &ctx.offlineStore != &NullOfflineStore()},
        {"pendingTownPopups", &ctx.pendingTownPopups != &NullPendingTownPopups()},
        {"playerQueries", &ctx.playerQueries != &NullPlayerQueries()},
        {"purchaseProducts", &ctx.purchaseProducts != &NullPurchaseProducts()},
        {"purchaseServices", &ctx.purchaseServices != &NullPurchaseServices()},
        {"purse", &ctx.purse != &NullPurse()},
        {"questEvents", &ctx.questEvents != &NullQuestEvents()},
        {"questGiverVoices", &ctx.questGiverVoices != &NullQuestGiverVoices()},
        {"townFeatures", &ctx.townFeatures != &PlainFeatures()},
        {"townHost", &ctx.townHost != &NullTownHost()},
        // The town's own makers make the idle tool and the shop only.
        {"townStateMakers",
         &ctx.townStateMakers != &NullTownStateMakers() && &ctx.townStateMakers != &TownOwnStateMakers()},
        {"townSessionHooks", &ctx.townSessionHooks != &NullTownSessionHooks()},
        {"townOnline", &ctx.townOnline != &NullTownOnline()},
        {"townPlayer", &ctx.townPlayer != &NullTownPlayer()},
        {"townProgress", &ctx.townProgress != &NullTownProgress()},
        {"tutorialTarget", &ctx.tutorialTarget != &NullTutorialTarget()},
    };
    for (const auto& [name, real] : members) seams.push_back({std::string("session.") + name, real});
    const std::pair<const char*, bool> slots[] = {
        {"AdBanner", Registered(&GetAdBanner, &SetAdBanner)},
        {"CoppaAccessor", Registered(&GetCoppaAccessor, &SetCoppaAccessor)},
        {"FontHost", Registered(&GetFontHost, &SetFontHost)},
        {"FontText", Registered(&GetFontText, &SetFontText)},
        {"PlacementWindowFactory", WithRealDefault(&GetPlacementWindowFactory, &SetPlacementWindowFactory)},
        {"PlayerInfoServices", Registered(&GetPlayerInfoServices, &SetPlayerInfoServices)},
        {"PopupServices", Registered(&GetPopupServices, &SetPopupServices)},
        {"TownWindowFactory", WithRealDefault(&GetTownWindowFactory, &SetTownWindowFactory)},
        {"BuildingActions", Registered(&GetBuildingActions, &SetBuildingActions)},
        {"ElementScreens", Registered(&GetElementScreens, &SetElementScreens)},
        {"ExplorationHost", Registered(&GetExplorationHost, &SetExplorationHost)},
        {"FairyManager", Registered(&GetFairyManager, &SetFairyManager)},
        {"FlyingIcons", Registered(&GetFlyingIcons, &SetFlyingIcons)},
        {"HomeWorkers", Registered(&GetHomeWorkers, &SetHomeWorkers)},
        {"MapEffects", Registered(&GetMapEffects, &SetMapEffects)},
        {"MapHost", Registered(&GetMapHost, &SetMapHost)},
        {"MapParticleFactory", Registered(&GetMapParticleFactory, &SetMapParticleFactory)},
        {"MapQueries", Registered(&GetMapQueries, &SetMapQueries)},
        {"ScreenParticleFactory", Registered(&GetScreenParticleFactory, &SetScreenParticleFactory)},
        {"TowerScreens", Registered(&GetTowerScreens, &SetTowerScreens)},
        {"TownActors", Registered(&GetTownActors, &SetTownActors)},
        {"TownAudio", Registered(&GetTownAudio, &SetTownAudio)},
        {"WonderManager", Registered(&GetWonderManager, &SetWonderManager)},
        {"WonderBanner", Registered(&GetWonderBanner, &SetWonderBanner)},
        {"MarketHost", Registered(&GetMarketHost, &SetMarketHost)},
        {"ShopWindowFactory", WithRealDefault(&GetShopWindowFactory, &SetShopWindowFactory)},
        {"MarketEntries", Registered(&GetMarketEntries, &SetMarketEntries)},
        {"GameHost", Registered(&GetGameHost, &SetGameHost)},
        {"LoadingStateFactory", Registered(&GetLoadingStateFactory, &SetLoadingStateFactory)},
    };
    for (const auto& [name, real] : slots) seams.push_back({std::string("slot.") + name, real});
    return seams;
}
