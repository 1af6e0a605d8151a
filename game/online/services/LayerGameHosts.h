#pragma once
// What the online layer's managers read of the running game.

#include "game/online/profile/UserProfileManager.h"
#include "game/online/remote/CrmActionListener.h"

namespace game::sns {

// The profile push: the player's record and money, the text tables'
// language, the own town's shop items and population (not while another
// player's town is shown) and the session tracker's play time; ready once the
// shop and the town map are loaded.
ProfileHost GameProfileHost();

// The server rewards: the player's purse and tutorial step, the shop's
// entries by price-entity name (pet food by its item type). The links and the
// new-items marker are the program's.
CrmRewardHost GameRewardHost();

}  // namespace game::sns
