// Game: the bodies of its answers as the session's gameHost and townHost
// (the one-line answers are inline in Game.h) and of what its answers in
// answers/ call on it: the launch report, the shell's hooks, the quest strip.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/application/QuestScreenServices.h"
#include "game/application/QuestSideGui.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/GuiServices.h"
#include "game/map/MapServices.h"
#include "game/market/Market.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "lib/zephra/source/OnlineClient.h"

// With no accessor set the answer is false, so the game counts as not limited.
bool Game::IsChildProtectionLimited() const {
    return m_services.coppaAccessor != nullptr && m_services.coppaAccessor->IsCoppaLimited();
}

// The network flag is filled from the shell's query first, so a caller gets one even before a
// player exists. Once there is a player, its own IsNetworkAvailable() replaces that answer.
// Without a player the coins, rubies, energy and level stay as TownPlayerValues sets them up.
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

// The hook is optional and is tested before it is called. Without it the answer is false and type
// is not written, so callers must not read type after a false.
bool Game::GetLaunchNotification(int& type) {
    return m_services.openedFromNotification && m_services.openedFromNotification(type);
}

void Game::ClearLaunchNotification() {
    if (m_services.clearOpenedFromNotification) m_services.clearOpenedFromNotification();
}

// The pause and resume stamps are taken from NowMs() in Pause() and Resume(), so they can be
// compared directly with nowMs. The answer is true in every case, even before a first pause.
bool Game::GetLaunchTimes(game::LaunchTimes& out) const {
    out.startMs = createdMs;
    out.lastPauseMs = pausedMs;
    out.lastResumeMs = resumedMs;
    out.nowMs = NowMs();
    return true;
}

std::string Game::GetDeviceLocaleName() const {
    // getenv gives null when the variable is not set, and a std::string must not be built from
    // null. The value is passed on raw, for example en_US.UTF-8 with its encoding suffix.
    const char* lang = std::getenv("LANG");
    return lang != nullptr ? std::string(lang) : std::string();
}

void Game::GetQuestCounts(std::int32_t& running, std::int32_t& total) const {
    // Both counts are cleared before the manager is looked up, so a caller gets 0 of 0 rather than
    // its old values when there are no quests yet.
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

bool Game::IsMarketingReady() const {
    return m_services.onlineClient != nullptr && m_services.onlineClient->IsMarketingReady();
}

// Reports the start with resumed false; OnEnterForeground() fires the same pointcut with resumed
// true, which is what tells the two apart.
void Game::TriggerLaunchPointcut() {
    OnlineClient().TriggerPointcut("launch", R"({"first_time":false,"resumed":false})");
}

void Game::RequestServerTime() {
    ::RequestServerTime(GetSession().serverTimeClient, GetSession().clock);
}

// Without a hook the space is taken to be there, so a shell that cannot measure it does not block
// a download. IsNetworkReachable() goes the other way and answers false without its hook.
bool Game::HasFreeSpace(std::uint64_t bytes) {
    return !m_services.hasFreeStorage || m_services.hasFreeStorage(bytes);
}

game::DLC::PackWorkerHooks Game::MakePackWorkerHooks() {
    game::DLC::PackWorkerHooks hooks;
    const CGameConfig* config = CGameConfig::GetInstance();
    hooks.contentUrl =
        game::DLC::ResolveContentUrl(m_services.contentServer, config != nullptr ? config->dlcUrl : "");
    // The shell's answers are plain queries of the device; the game outlives
    // the worker (its teardown waits for it).
    hooks.hasFreeSpace = [this](std::uint64_t bytes) { return HasFreeSpace(bytes); };
    // Asked afresh at every call, so a network that drops while the worker runs shows at its next
    // query.
    hooks.isNetworkReachable = [this] { return IsNetworkReachable(); };
    // The job leaves once the game is gone, whatever its teardown did.
    hooks.gameExists = [] { return Game::HasInstance(); };
    hooks.releaseDownloadAtEnd = true;
    // These three are handed over just as the shell set them, unset ones included, so whoever runs
    // the hooks has to allow for that.
    hooks.sleep = m_services.packWorkerSleep;
    hooks.wake = m_services.packWorkerWake;
    hooks.ended = m_services.packWorkerEnded;
    return hooks;
}

// The flag is set before the two steps below, so code they call already sees the town as active.
// Nothing here remembers an earlier call: each call with true runs both steps again, while false
// changes the flag alone.
void Game::SetTownActive(bool active) {
    townActive = active;
    // The ad server's manager is made once, when a town first shows.
    if (active) Ads().CreateAdServerManager();
    if (active && m_services.onTownShown) m_services.onTownShown();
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

// The section goes into the JSON text as it is, so it must not be null and must hold no quote or
// backslash. A section named shop gives {"section":"shop"}.
void Game::TriggerSectionPointcut(const char* section) {
    OnlineClient().TriggerPointcut("enter_section", std::string(R"({"section":")") + section + "\"}");
}

void Game::ShowCrossPromotion() {
    if (m_services.showCrossPromotion) m_services.showCrossPromotion();
}

void Game::ReportTrophy(int trophy) {
    if (m_services.reportTrophy) m_services.reportTrophy(trophy);
}

// The bundle only borrows its pointers: the session and the sprites stay owned by Game, so whoever
// holds the bundle must not use them after the game has let go of them. The session and portraits
// may be null here.
game::QuestScreenServices Game::QuestScreens() {
    return {.session = session.get(),
            .tracking = &Tracking(),
            .portraits = m_pictureSprites.get(),
            .openStoreLink = m_services.openGamePromoLink,
            .tablet = isTablet};
}

// Builds the strip on first use and returns null for as long as it cannot be built. Each later
// call tries again until the GUI manager, the quest manager and the layout are all there. Game
// keeps ownership, so callers must not delete the result.
game::CQuestSideGui* Game::GetQuestStrip() {
    if (m_questStrip == nullptr && game::GUIMgr::HasInstance() && CQuestManager::GetInstance() != nullptr) {
        // The screen kind is set before the strip is constructed, so that the constructor already
        // finds it.
        game::CQuestSideGui::SetupForScreen(IsTablet() ? 1 : 0);
        m_questStrip = std::make_unique<game::CQuestSideGui>(QuestScreens());
        // Before the layouts are loaded there is nothing to show it on.
        if (m_questStrip->GetLayout() == nullptr) m_questStrip.reset();
    }
    return m_questStrip.get();
}

// True means the strip is up after the call, whether it was opened now or was open before. False
// means there is no strip, no stack or no quest to list.
bool Game::OpenQuestStrip() {
    game::CQuestSideGui* strip = GetQuestStrip();
    game::GUIStack* stack = game::GUIStack::HasInstance() ? game::GUIStack::GetInstance() : nullptr;
    if (strip == nullptr || stack == nullptr || strip->GetQuestCount() == 0) return false;
    if (!stack->Contains(strip) || strip->IsHideRequested()) {
        // A strip asked to hide can still be on the stack. It is taken off first, so it is not on
        // the stack twice, and its show state is reset before it goes back on.
        if (stack->Contains(strip)) stack->RemoveGui(strip);
        strip->ResetShowState();
        stack->AddGui(strip);
    }
    return true;
}

void Game::CloseQuestStrip() {
    // The test also vouches for m_questStrip not being null, and it fails once a hide is
    // requested, so a strip already on its way out is not hidden a second time.
    if (IsQuestStripOpen()) m_questStrip->Hide();
}

// Unlike GetQuestStrip() this never builds the strip, so asking has no side effect. A strip that
// is still on the stack but asked to hide counts as closed, which lets OpenQuestStrip() and
// CloseQuestStrip() agree about it.
bool Game::IsQuestStripOpen() const {
    return m_questStrip != nullptr && game::GUIStack::HasInstance() &&
           game::GUIStack::GetInstance()->Contains(m_questStrip.get()) && !m_questStrip->IsHideRequested();
}
