#pragma once
// The plain placement windows (contracts/PlacementWindows.h): until their
// subsystem comes, the game's session makes the placement tool's windows
// with the plain factory, plain windows on the same layouts.

#include <functional>
#include <memory>

#include "game/contracts/PlacementWindows.h"

namespace game {

class PlainPlacementWindowFactory : public IPlacementWindowFactory {
public:
    std::unique_ptr<IMapToolWindow> MakeMapTool(bool tablet, std::function<void()> onCancel) override;
    std::unique_ptr<IPlacementPanel> MakePlacementPanel(int layout, PlacementButtonCallback onButton,
                                                        bool rotateVisible, bool passBack) override;
};

// The one plain factory.
IPlacementWindowFactory& PlainPlacementWindows();

}  // namespace game
