// The session's contracts as the running program answers them: what the
// shell gave the game (Services) and the members of the game's session.

#include <string>
#include <utility>
#include <vector>

#include "game/application/Game.h"
#include "game/application/answers/PurchaseProducts.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/input/SoundMgr.h"
#include "game/player/Player.h"
#include "game/states/TownNeighbours.h"

namespace {

// The game's forwarders answer when the online services hold a manager.
bool Answers(game::IPurchaseProducts& products) {
    // The forwarder is a real object even while the online services hold no manager, so comparing
    // its address with the null form's would report true too early. The cast singles it out and
    // asks it what stands behind it. MakeSession() hands out a ForwardPurchaseProducts, so for the
    // game's own session this branch decides.
    if (const auto* forward = dynamic_cast<const game::ForwardPurchaseProducts*>(&products))
        return forward->Answers();
    // For another kind of object, such as one passed in through UseSession(), identity decides:
    // the address of the shared null object means no answer. This relies on NullPurchaseProducts()
    // returning the same object on each call.
    return &products != &game::NullPurchaseProducts();
}
// The overload is picked by the member's declared type, so the townOnline and purchaseProducts
// rows can call the same name. The two bodies follow the same two steps, and a rule changed in one
// has to be changed in the other.
bool Answers(game::ITownOnline& town) {
    // The pointer form of dynamic_cast gives null on a mismatch, so a town that is no forwarder
    // falls through to the identity test instead of throwing, as the reference form would.
    if (const auto* forward = dynamic_cast<const game::ForwardTownOnline*>(&town)) return forward->Answers();
    // An object that is neither a forwarder nor the null form counts as real whatever it does,
    // since nothing but its address is looked at.
    return &town != &game::NullTownOnline();
}

}  // namespace

// Builds the list afresh from the state at the moment of the call. It reads the session pointer
// directly, because GetSession() would make the session and cannot be called from a const method.
// Before the session exists the rows are therefore taken from NullSession(), and the same call
// after CreateStateMachine() can give different answers.
std::vector<Game::Seam> Game::ListSeams() const {
    // These entries describe what the shell gave, not what the session holds. If s.online is set,
    // services.online stays true even when UseSession() has put a session with a null online
    // manager in place.
    const Services& s = m_services;
    // There are three kinds of entry: a pointer is compared with null, a callable hook is cast to
    // bool, and a constant true marks a part for which the game has its own default. The cast is
    // written out because brace initialisation does not apply a callable's explicit conversion to
    // bool. Sound and texts also count as answered when their singleton exists: with s.sound null
    // and a SoundMgr instance present, services.sound is true.
    std::vector<Seam> seams = {
        // The game's own feature services (the periodic workers) are the default.
        {"services.features", true},
        {"services.map", s.map != nullptr},
        // The market's shop and the game's own state services are the defaults.
        {"services.shop", true},
        {"services.states", true},
        {"services.gui", s.gui != nullptr},
        {"services.sound", s.sound != nullptr || game::SoundMgr::HasInstance()},
        {"services.online", s.online != nullptr},
        {"services.tracking", s.tracking != nullptr},
        // Unset, the game's own profile services answer (the money; the quests stay null).
        {"services.player", true},
        {"services.ads", s.ads != nullptr},
        // The game's own pet services (the reminder registry) are the default.
        {"services.pets", true},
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
        {"hooks.onLaunchFrame", static_cast<bool>(s.onLaunchFrame)},
        {"hooks.postToMainLoop", static_cast<bool>(s.postToMainLoop)},
        {"hooks.createKeyboard", static_cast<bool>(s.createKeyboard)},
        {"hooks.hideKeyboardForPause", static_cast<bool>(s.hideKeyboardForPause)},
        {"hooks.setTrophyText", static_cast<bool>(s.setTrophyText)},
        {"hooks.reportTrophy", static_cast<bool>(s.reportTrophy)},
        {"hooks.initWelcomeScreen", static_cast<bool>(s.initWelcomeScreen)},
        {"hooks.isInWelcomeScreen", static_cast<bool>(s.isInWelcomeScreen)},
        {"hooks.isOverlayUp", static_cast<bool>(s.isOverlayUp)},
        {"hooks.openedFromNotification", static_cast<bool>(s.openedFromNotification)},
        {"hooks.clearOpenedFromNotification", static_cast<bool>(s.clearOpenedFromNotification)},
        {"hooks.resumedFromNotification", static_cast<bool>(s.resumedFromNotification)},
        {"hooks.clearResumedFromNotification", static_cast<bool>(s.clearResumedFromNotification)},
        {"hooks.checkCrossPromo", static_cast<bool>(s.checkCrossPromo)},
        {"hooks.openGamePromoLink", static_cast<bool>(s.openGamePromoLink)},
        {"hooks.fileDownloads", s.fileDownloads != nullptr},
        {"hooks.notifications", s.notifications != nullptr},
        {"hooks.deviceIds", static_cast<bool>(s.deviceIds)},
        {"hooks.showCrossPromotion", static_cast<bool>(s.showCrossPromotion)},
        {"hooks.openSupportPage", static_cast<bool>(s.openSupportPage)},
        {"hooks.showLimitationScreens", static_cast<bool>(s.showLimitationScreens)},
        // The profile's age gate (the null one until the shell gives one).
        {"player.ageGate", s.ageGate != nullptr},
        {"hooks.openLink", static_cast<bool>(s.openLink)},
        {"hooks.openStoreReview", static_cast<bool>(s.openStoreReview)},
        {"hooks.publishOpenGraph", static_cast<bool>(s.publishOpenGraph)},
        {"hooks.sendCrossPromotionTracking", static_cast<bool>(s.sendCrossPromotionTracking)},
        {"hooks.hasCamera", static_cast<bool>(s.hasCamera)},
        {"hooks.openCameraView", static_cast<bool>(s.openCameraView)},
        {"hooks.isCameraViewOpen", static_cast<bool>(s.isCameraViewOpen)},
    };
    using namespace game;
    // A session member answers for real when it is not its null form.
    const Session& ctx = session != nullptr ? *session : NullSession();
    // Session members are references and cannot be tested for null, so a missing answer is
    // recognised by the address of the null form's shared object. With m_services.adBanner null,
    // MakeSession() binds NullAdBanner(), the two addresses match and the row says false.
    // townFeatures is measured against PlainFeatures() instead, and the two forwarded members go
    // through Answers(). Nothing ties this table to Session: a member added there needs a row here
    // with its own null form, or it goes unreported.
    const std::pair<const char*, bool> members[] = {
        {"achievementWindows", &ctx.achievementWindows != &NullAchievementWindows()},
        {"adBanner", &ctx.adBanner != &NullAdBanner()},
        {"buildingActions", &ctx.buildingActions != &NullBuildingActions()},
        {"buyStateMaker", &ctx.buyStateMaker != &NullBuyStateMaker()},
        {"clock", &ctx.clock != &NullGameClock()},
        {"coppaAccessor", &ctx.coppaAccessor != &NullCoppaAccessor()},
        {"dailyRewardWindow", &ctx.dailyRewardWindow != &NullDailyRewardWindow()},
        {"elementBarMaker", &ctx.elementBarMaker != &NullElementBarMaker()},
        {"elementScreens", &ctx.elementScreens != &NullElementScreens()},
        {"explorationHost", &ctx.explorationHost != &NullExplorationHost()},
        {"externalQuestScreens", &ctx.externalQuestScreens != &NullExternalQuestScreens()},
        {"fairyManager", &ctx.fairyManager != &NullFairyManager()},
        {"flyingIcons", &ctx.flyingIcons != &NullFlyingIcons()},
        {"fontHost", &ctx.fontHost != &NullFontHost()},
        {"fontText", &ctx.fontText != &NullFontText()},
        {"friendCache", &ctx.friendCache != &NullFriendCache()},
        {"friendIslandPopupMaker", &ctx.friendIslandPopupMaker != &NullFriendIslandPopupMaker()},
        {"gameHost", &ctx.gameHost != &NullGameHost()},
        {"homeWorkers", &ctx.homeWorkers != &NullHomeWorkers()},
        {"itemDrops", &ctx.itemDrops != &NullItemDrops()},
        {"itemExplanations", &ctx.itemExplanations != &NullItemExplanations()},
        {"itemWindows", &ctx.itemWindows != &NullItemWindows()},
        {"keyboard", &ctx.keyboard != &NullKeyboard()},
        {"loadingHost", &ctx.loadingHost != &NullLoadingHost()},
        {"loadingStateFactory", &ctx.loadingStateFactory != &NullLoadingStateFactory()},
        {"mapEffects", &ctx.mapEffects != &NullMapEffects()},
        {"mapEffectsMaker", &ctx.mapEffectsMaker != &NullMapEffectsMaker()},
        {"mapHost", &ctx.mapHost != &NullMapHost()},
        {"mapParticleFactory", &ctx.mapParticleFactory != &NullMapParticleFactory()},
        {"mapQueries", &ctx.mapQueries != &NullMapQueries()},
        {"marketEntries", &ctx.marketEntries != &NullMarketEntries()},
        {"marketHost", &ctx.marketHost != &NullMarketHost()},
        {"marketPrices", &ctx.marketPrices != &NullMarketPrices()},
        {"mineUpgradeRows", &ctx.mineUpgradeRows != &NullMineUpgradeRows()},
        {"minigameScreens", &ctx.minigameScreens != &NullMinigameScreens()},
        {"nameFilter", &ctx.nameFilter != &NullNameFilter()},
        {"offlineStore", &ctx.offlineStore != &NullOfflineStore()},
        {"onlineManager", &ctx.onlineManager != &NullOnlineManager()},
        {"onlineScreens", &ctx.onlineScreens != &NullOnlineScreens()},
        {"optionsServices", &ctx.optionsServices != &NullOptionsServices()},
        {"packJobRunner", &ctx.packJobRunner != &DLC::NullPackJobRunner()},
        {"pendingTownPopups", &ctx.pendingTownPopups != &NullPendingTownPopups()},
        {"petBuildingScreens", &ctx.petBuildingScreens != &NullPetBuildingScreens()},
        {"petReminders", &ctx.petReminders != &NullPetReminders()},
        {"petScene", &ctx.petScene != &NullPetScene()},
        {"petScreen", &ctx.petScreen != &NullPetScreen()},
        {"petCamera", &ctx.petCamera != &NullPetCamera()},
        {"placementWindowFactory", &ctx.placementWindowFactory != &NullPlacementWindows()},
        {"playerInfoServices", &ctx.playerInfoServices != &NullPlayerInfoServices()},
        {"playerQueries", &ctx.playerQueries != &NullPlayerQueries()},
        {"popupServices", &ctx.popupServices != &NullPopupServices()},
        {"purchaseProducts", Answers(ctx.purchaseProducts)},
        {"purchaseServices", &ctx.purchaseServices != &NullPurchaseServices()},
        {"purse", &ctx.purse != &NullPurse()},
        {"questDialogs", &ctx.questDialogs != &NullQuestDialogs()},
        {"questEvents", &ctx.questEvents != &NullQuestEvents()},
        {"questGiverVoices", &ctx.questGiverVoices != &NullQuestGiverVoices()},
        {"screenParticleFactory", &ctx.screenParticleFactory != &NullScreenParticleFactory()},
        {"serverTimeClient", &ctx.serverTimeClient != &NullServerTimeClient()},
        {"shapePainter", &ctx.shapePainter != &NullShapePainter()},
        {"shareBubbleMaker", &ctx.shareBubbleMaker != &NullShareBubbleMaker()},
        {"shopHost", &ctx.shopHost != &NullShopHost()},
        {"shopOpeners", &ctx.shopOpeners != &NullShopOpeners()},
        {"shopWindowFactory", &ctx.shopWindowFactory != &NullShopWindows()},
        {"socialNetworks", &ctx.socialNetworks != &NullSocialNetworks()},
        {"towerScreens", &ctx.towerScreens != &NullTowerScreens()},
        {"townActors", &ctx.townActors != &NullTownActors()},
        {"townAudio", &ctx.townAudio != &NullTownAudio()},
        {"townFeatures", &ctx.townFeatures != &PlainFeatures()},
        {"townGroundMaker", &ctx.townGroundMaker != &NullTownGroundMaker()},
        {"townHost", &ctx.townHost != &NullTownHost()},
        {"townHudServices", &ctx.townHudServices != &NullTownHudServices()},
        // The town's own makers make no inventory yet.
        {"townStateMakers", &ctx.townStateMakers != &NullTownStateMakers()},
        {"townSessionHooks", &ctx.townSessionHooks != &NullTownSessionHooks()},
        {"townOnline", Answers(ctx.townOnline)},
        {"townPlayer", &ctx.townPlayer != &NullTownPlayer()},
        {"townProgress", &ctx.townProgress != &NullTownProgress()},
        {"townWindowFactory", &ctx.townWindowFactory != &NullTownWindows()},
        {"tradePopupMaker", &ctx.tradePopupMaker != &NullTradePopupMaker()},
        {"trophyNotice", &ctx.trophyNotice != &NullTrophyNotice()},
        {"tutorialTarget", &ctx.tutorialTarget != &NullTutorialTarget()},
        {"wonderBanner", &ctx.wonderBanner != &NullWonderBanner()},
        {"wonderManager", &ctx.wonderManager != &NullWonderManager()},
        {"worldScreens", &ctx.worldScreens != &NullWorldScreens()},
        {"wormRounds", &ctx.wormRounds != &NullWormRounds()},
    };
    // The rows carry bare names, and the prefix keeps them apart from the services' entries: clock
    // becomes session.clock. The std::string is needed because two C strings cannot be joined with
    // +.
    for (const auto& [name, real] : members) seams.push_back({std::string("session.") + name, real});
    // The player is asked only after HasInstance() says there is one, so a call before the player
    // is made gives false. This entry comes from the player itself, not from the session.
    seams.push_back(
        {"player.offerWall", CPlayer::HasInstance() && CPlayer::GetInstance()->IsOfferWallConnected()});
    // A part that nothing answers still has its entry, with false, so a caller must read the flag
    // and not take a name's presence as an answer. The order is the same on each call: services
    // and hooks, session members, offer wall.
    return seams;
}
