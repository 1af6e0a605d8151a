#include "game/states/StateServices.h"

namespace game {

void NullStateServices::CreateGameEventManager() {}
void NullStateServices::DestroyGameEventManager() {}
void NullStateServices::ClearStateStack() {}
void NullStateServices::PushLoadingState(const std::string&, int) {}

}  // namespace game
