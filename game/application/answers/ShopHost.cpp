/*
 * Looks the running game up on each call; without one the network counts as unreachable and the
 * save is skipped.
 */
#include "game/application/answers/ShopHost.h"

#include "game/application/Game.h"

bool GameShopHost::IsNetworkReachable() const {
    const Game* game = Game::GetInstance();
    return game != nullptr && game->IsNetworkReachable();
}

void GameShopHost::SaveGame() {
    if (Game* game = Game::GetInstance()) game->SaveGame();
}
