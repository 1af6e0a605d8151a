#pragma once
// The web views' in-game links (app::LinkTarget) handed to the running
// game's link commands (game::HandleGotoLink) over its session; nothing
// while no game runs.

#include <string>

#include "app/ShellServices.h"

namespace game {

class ShellLinks : public app::LinkTarget {
public:
    void OnLink(const std::string& utf8) override;
};

}  // namespace game
