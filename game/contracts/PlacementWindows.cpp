/*
 * Makes objects with no window behind them through a shared factory. The objects are non-null and
 * owned by the caller, but their GetWindow is null, so that result needs a check before use.
 */
#include "game/contracts/PlacementWindows.h"

namespace game {

namespace {

class NoMapTool : public IMapToolWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void SetHintText(const std::string&) override {}
    const std::string& GetHintText() const override { return m_none; }

private:
    // A member, not a temporary, because GetHintText returns a reference to it, which stays valid
    // as long as this object lives.
    const std::string m_none;
};

class NoPanel : public IPlacementPanel {
public:
    CGui* GetWindow() override { return nullptr; }
    void FollowElement(float, float, float, float, kesto::core::Vector2f) override {}
    bool IsRotateShown() const override { return false; }
};

class NoPlacementWindows : public IPlacementWindowFactory {
public:
    std::unique_ptr<IMapToolWindow> MakeMapTool(bool, std::function<void()>) override {
        return std::make_unique<NoMapTool>();
    }
    // Ignores its arguments: IsRotateShown stays false even when rotateVisible is true, and the
    // button callback is dropped.
    std::unique_ptr<IPlacementPanel> MakePlacementPanel(int, PlacementButtonCallback, bool, bool) override {
        return std::make_unique<NoPanel>();
    }
};

}  // namespace

IPlacementWindowFactory& NullPlacementWindows() {
    static NoPlacementWindows windows;
    return windows;
}

}  // namespace game
