/*
 * Gives the null ad services empty bodies, so calling them changes nothing.
 */
#include "game/ads/AdServices.h"

namespace game {

void NullAdServices::HideBanner() {}
void NullAdServices::OnEnterForeground() {}
void NullAdServices::DestroyAdServerManager() {}

}  // namespace game
