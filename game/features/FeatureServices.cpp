#include "game/features/FeatureServices.h"

namespace game {

void NullFeatureServices::LoadNotificationOptions() {}
void NullFeatureServices::CreatePembThreadManager() {}
void NullFeatureServices::DestroyPembThreadManager() {}
void NullFeatureServices::CountPeriodicStep() {}
void NullFeatureServices::PlanPushNotifications() {}
void NullFeatureServices::SetScreenLayouts(bool) {}

}  // namespace game
