/*
 * Answers the map's requests by passing them to the game object held by reference, or to a
 * tracking service that a stored function fetches anew for each event. Both event calls add the
 * tracking level value as the last number. The state machine, the town state and its HUD are
 * looked up on each call and not kept; where one is null, the call does nothing or answers false.
 */
#include "game/application/answers/MapHost.h"

#include <cstdint>
#include <vector>

#include "game/application/Game.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownServices.h"

void GameMapHost::SaveGame() {
    m_game.SaveGame();
}

void GameMapHost::ShowTutorialForCurrentLevel() {
    if (m_game.stateMachine != nullptr) game::ShowTutorialForCurrentLevel(m_game.stateMachine->GetSession());
}

void GameMapHost::TrackEvent(int eventId, int value1, int value2) {
    m_tracking().SendEvent(eventId, {value1, value2, game::GetTrackingLevelValue()});
}

// The ints are widened to 64 bits and the level value goes last: {5, 7} at level value 12 is sent
// as {5, 7, 12}. An empty list still sends the level value.
void GameMapHost::TrackEventValues(int eventId, const std::vector<int>& values) {
    std::vector<std::int64_t> sent(values.begin(), values.end());
    sent.push_back(game::GetTrackingLevelValue());
    m_tracking().SendEvent(eventId, sent);
}

bool GameMapHost::IsTablet() const {
    return m_game.IsTablet();
}

bool GameMapHost::IsLargeScreen() const {
    return m_game.isLargeScreen;
}

bool GameMapHost::IsHighRes() const {
    return m_game.isHighRes;
}

// False also covers a missing machine and a current state of another class, since the cast gives
// null for those.
bool GameMapHost::IsPopupStateCurrent() const {
    const game::GameStateMachine* machine = m_game.stateMachine.get();
    const auto* state = machine != nullptr
                            ? dynamic_cast<const game::CompositeGameState*>(machine->GetCurrentState())
                            : nullptr;
    return state != nullptr && state->GetPushFlag() != 0;
}

bool GameMapHost::AddTownMenuEntry(const game::TownMenuEntry& entry) {
    game::GS_Shire* town = game::FindTownState(m_game.GetStateMachine());
    game::ITownHudWindow* hud = town != nullptr ? town->GetHud() : nullptr;
    return hud != nullptr && hud->AddMenuEntry(entry);
}
