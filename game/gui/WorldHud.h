#pragma once
// The plain world HUD (contracts/WorldScreens.h): until the world HUD and
// its menu come, the world map shows their places on layout 97 (gui
// "level98"), the menu button and the promotion button with their captions. Its buttons do
// nothing yet, so it takes no press: every touch reaches the world grid.
// There is no invite-friends screen yet.

#include "game/contracts/WorldScreens.h"

namespace game {

struct WorldHudLayout {
    static constexpr int kLayout = 97;
    static constexpr int kOrder = 1;
    static constexpr int kMenuCaption = 6;
    static constexpr int kPromotionCaption = 7;
};

// The plain world HUD and no invite-friends screen.
IWorldScreens& PlainWorldScreens();

}  // namespace game
