/*
 * Answers the shop's lottery questions from the pond giver on the current town map, searched anew
 * each time so that no pointer is kept from one map to the next.
 */
#include "game/application/answers/ShopOpeners.h"

#include "game/actors/MinigameGiver.h"
#include "game/contracts/Session.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"

bool GameShopOpeners::IsLotteryGiverOnMap() const {
    return Giver() != nullptr;
}

// No giver also gives false, so IsLotteryGiverOnMap is needed to tell a ready lottery from a
// missing one.
bool GameShopOpeners::IsLotteryCoolingDown() const {
    const game::CWorkerMinigameGiver* giver = Giver();
    return giver != nullptr && giver->GetRemainingCooldown() != 0;
}

// The screens come from the giver's own session. False means nothing was opened, either for want
// of a giver or because the screens refused.
bool GameShopOpeners::OpenPond(int category, int location) {
    game::CWorkerMinigameGiver* giver = Giver();
    if (giver == nullptr || !giver->GetSession().minigameScreens.CanOpenPond()) return false;
    giver->GetSession().minigameScreens.OpenPondFromShop(*giver, location, category);
    return true;
}

game::CWorkerMinigameGiver* GameShopOpeners::Giver() {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    // A pond worker of any other class becomes null here and counts as no giver.
    return map != nullptr
               ? dynamic_cast<game::CWorkerMinigameGiver*>(map->FindMinigameWorker(game::CHouse::kPondGiver))
               : nullptr;
}
