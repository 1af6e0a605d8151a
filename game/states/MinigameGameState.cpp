/*
 * Sets the host's map-input flag for as long as the minigame state object exists.
 */
#include "game/states/MinigameGameState.h"

#include "game/contracts/TownHost.h"

namespace game {

MinigameGameState::MinigameGameState(ITownHost& host) : m_host(host) {
    m_host.SetMapInputActive(true);
}

MinigameGameState::~MinigameGameState() {
    m_host.SetMapInputActive(false);
}

}  // namespace game
