#include "game/gui/GuiServices.h"

namespace game {

void NullGuiServices::DestroyFlyingIconManager() {}

}  // namespace game
