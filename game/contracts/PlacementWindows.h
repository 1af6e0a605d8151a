#pragma once
// The two windows of the placement tool: the map tool overlay (a hint text
// and a cancel button, layout 83 on a tablet, 84 otherwise; modal, opaque,
// order 3) and the placement panel beside the element (layout 80 to place,
// 81 to move; order 3) whose released buttons are handed back with the flag
// it was made with. The session holds their factory (the game's is the
// plain one of gui/PlacementWindows.h, plain windows on the same layouts);
// the null form makes windows that are no window (GetWindow is null). The
// caller owns the windows it is handed: Close only takes them off the stack.

#include <functional>
#include <memory>
#include <string>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CGui;

struct PlacementLayouts {
    static constexpr int kMapToolTablet = 83;
    static constexpr int kMapToolPhone = 84;
    static constexpr int kPlace = 80;
    static constexpr int kMove = 81;
    // Elements of the map tool overlay.
    static constexpr int kToolIcon = 3;
    static constexpr int kToolHint = 4;
    static constexpr int kToolCancel = 5;
    // Buttons of the panel: confirm and rotate of layout 80, confirm, rotate
    // and sell of layout 81.
    static constexpr int kPlaceConfirm = 5;
    static constexpr int kPlaceRotate = 6;
    static constexpr int kMoveConfirm = 7;
    static constexpr int kMoveRotate = 8;
    static constexpr int kMoveSell = 9;
    static constexpr int kFirstButton = 5;
    static constexpr int kLastButton = 9;
};

class IMapToolWindow {
public:
    virtual ~IMapToolWindow() = default;
    virtual CGui* GetWindow() = 0;
    // The hint shown, as a text key.
    virtual void SetHintText(const std::string& key) = 0;
    virtual const std::string& GetHintText() const = 0;
};

class IPlacementPanel {
public:
    virtual ~IPlacementPanel() = default;
    virtual CGui* GetWindow() = 0;
    // Places the panel above the element's screen rectangle (left, top,
    // right, bottom), or below it without room above, centred on the
    // element's screen position, kept on the screen.
    virtual void FollowElement(float left, float top, float right, float bottom,
                               kesto::core::Vector2f elementPos) = 0;
    virtual bool IsRotateShown() const = 0;
};

// (element index of the released button, the pass-back flag).
using PlacementButtonCallback = std::function<void(int element, bool passBack)>;

class IPlacementWindowFactory {
public:
    virtual ~IPlacementWindowFactory() = default;
    // Never null.
    virtual std::unique_ptr<IMapToolWindow> MakeMapTool(bool tablet, std::function<void()> onCancel) = 0;
    // `layout` kPlace or kMove.
    virtual std::unique_ptr<IPlacementPanel> MakePlacementPanel(int layout, PlacementButtonCallback onButton,
                                                                bool rotateVisible, bool passBack) = 0;
};

// The null form.
IPlacementWindowFactory& NullPlacementWindows();

}  // namespace game
