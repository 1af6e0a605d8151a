#pragma once
// The web views' in-game links (app::LinkTarget) handed to the running
// game's link commands (game::HandleGotoLink) over its session; nothing
// while no game runs. The ad commands go to the ad hook first, when set.

#include <functional>
#include <string>
#include <utility>

#include "app/ShellServices.h"

namespace game {

class ShellLinks : public app::LinkTarget {
public:
    void OnLink(const std::string& utf8) override;
    // Answers true for a command it took.
    void SetAdLinks(std::function<bool(const std::string&)> hook) { m_adLinks = std::move(hook); }

private:
    std::function<bool(const std::string&)> m_adLinks;
};

}  // namespace game
