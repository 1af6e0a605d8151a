/*
 * Null form of the player services: balances read 0, the network is reported unavailable and quest
 * calls do nothing.
 */
#include "game/player/PlayerServices.h"

namespace game {

std::int64_t NullPlayerServices::GetCoins() const {
    return 0;
}

std::int64_t NullPlayerServices::GetRubies() const {
    return 0;
}

bool NullPlayerServices::IsNetworkAvailable() const {
    return false;
}

void NullPlayerServices::RefreshQuests() {}
void NullPlayerServices::CatchUpQuests() {}

}  // namespace game
