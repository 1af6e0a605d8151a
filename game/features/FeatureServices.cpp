#include "game/features/FeatureServices.h"

namespace game {

void NullFeatureServices::LoadNotificationOptions() {}
void NullFeatureServices::CreatePembThreadManager() {}
void NullFeatureServices::DestroyPembThreadManager() {}

}  // namespace game
