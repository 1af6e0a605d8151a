#include "game/player/PlayerServices.h"

namespace game {

void NullPlayerServices::CreateGameConfig() {}

bool NullPlayerServices::GetGameVersion(std::string&) const {
    return false;
}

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
