/*
 * Serves the player profile from the game object, setting its flags, saving and opening popups,
 * and from the town map singleton, looked up on each call. Without a map the visit mode is 2 and
 * the map name is empty. The play time is worked out here from the game's creation, pause and
 * resume times.
 */
#include "game/application/answers/PlayerHost.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/contracts/Session.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/states/GS_PopupState.h"

void GamePlayerHost::SaveGame() {
    m_game.SaveGame();
}

bool GamePlayerHost::HasTownMap() const {
    return game::CGameMap::HasInstance();
}

bool GamePlayerHost::IsLoadingTown() const {
    return m_game.loadingScreenActive || m_game.IsTouchLocked();
}

int GamePlayerHost::GetVisitMode() const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetVisitMode() : 2;
}

std::string GamePlayerHost::GetTownMapName() const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetTownFile() : std::string();
}

bool GamePlayerHost::IsNetworkReachable() const {
    return m_game.IsNetworkReachable();
}

// The null session stands in while the game has none, so the popup still gets a valid reference.
void GamePlayerHost::OpenEnergyPopup(std::int32_t energy) {
    game::CPopupGui::ShowEnergyPopup(m_game.session != nullptr ? *m_game.session : game::NullSession(),
                                     energy);
}

void GamePlayerHost::ShowGiftedValuePopup(const std::string& key, std::int32_t amount, bool rubies,
                                          std::function<void()> onConfirm) {
    game::GS_PopupState::PushReward(m_game, key, amount, rubies, true, std::move(onConfirm), 0);
}

void GamePlayerHost::ShowBlockWarning() {
    m_game.ShowBlockWarning();
}

void GamePlayerHost::SetTutorialFinished() {
    m_game.tutorialFinished = true;
}

// The flag cleared here is the game's profileLoading.
void GamePlayerHost::ClearSessionStartFlag() {
    m_game.profileLoading = false;
}

void GamePlayerHost::SetNewPlayerFlag() {
    m_game.newPlayer = true;
}

// Time since creation less the recorded pause, in whole seconds. Created at 1000, paused at 5000,
// resumed at 8000 and asked at 11500 gives 10500 - 3000 = 7500 ms, so 7. During an open pause it
// returns false and leaves `seconds` untouched.
bool GamePlayerHost::GetPlaySeconds(std::int64_t& seconds) const {
    const std::uint64_t now = NowMs();
    std::uint64_t paused = m_game.pausedMs;
    std::uint64_t resumed = m_game.resumedMs;
    if (paused != 0 && resumed == 0) return false;  // a pause that has not ended
    // Times out of order, such as a resume before its pause, would make the unsigned difference
    // below wrap round; zeroing both deducts nothing instead.
    if (resumed > now || paused < m_game.createdMs || resumed < paused) paused = resumed = 0;
    const std::int64_t played = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(m_game.createdMs) -
                                static_cast<std::int64_t>(resumed - paused);
    // If the clock now reads earlier than createdMs the difference is negative, and the answer is
    // held at 0.
    seconds = std::max<std::int64_t>(played, 0) / 1000;
    return true;
}

int GamePlayerHost::GetGuidedItemId() const {
    return m_game.GetGuidedItemId();
}

void GamePlayerHost::ReportTrophy(int trophy, bool /*tablet*/) {
    m_game.ReportTrophy(trophy);
}

// Givers belong on a town map, so without one the request is dropped.
void GamePlayerHost::SpawnMinigameGivers() {
    if (game::CGameMap::HasInstance()) m_game.SpawnMinigameGivers();
}
