#include "game/map/MapServices.h"

namespace game {

void NullMapServices::CreateWonderManager() {}
void NullMapServices::DestroyWonderManager() {}
void NullMapServices::DestroyWorkerFairyManager() {}

}  // namespace game
