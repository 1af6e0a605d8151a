/*
 * Reads the player singleton afresh for each question, so the answers change as soon as a profile
 * exists. Until then both balances are 0 and the network counts as unavailable.
 */
#include "game/application/answers/PlayerServices.h"

#include <cstdint>

#include "game/player/Player.h"

std::int64_t ProfilePlayerServices::GetCoins() const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetMoney(CPlayer::MONEY_COINS) : 0;
}

std::int64_t ProfilePlayerServices::GetRubies() const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0;
}

bool ProfilePlayerServices::IsNetworkAvailable() const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr && player->IsNetworkAvailable();
}
