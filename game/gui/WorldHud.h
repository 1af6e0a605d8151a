#pragma once
// The plain world HUD (contracts/WorldScreens.h): until the world HUD and
// its menu come, the world map shows their places on layout 97 (gui
// "level98"), the menu button and the promotion button with their captions.
// The menu button opens the options window; the promotion button does
// nothing yet and takes no press, so those touches reach the world grid.
// There is no invite-friends screen yet.

#include "game/contracts/WorldScreens.h"

namespace game {

struct WorldHudLayout {
    static constexpr int kLayout = 97;
    static constexpr int kOrder = 1;
    static constexpr int kMenuButton = 4;
    static constexpr int kMenuCaption = 6;
    static constexpr int kPromotionCaption = 7;
};

// The plain world HUD and no invite-friends screen.
IWorldScreens& PlainWorldScreens();

}  // namespace game
