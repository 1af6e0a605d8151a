#pragma once
// What the game's teardown asks of the windows: the flying-icon manager goes
// first. The null form stands in until the windows exist.

namespace game {

class IGuiServices {
public:
    virtual ~IGuiServices() = default;
    virtual void DestroyFlyingIconManager() = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullGuiServices : public IGuiServices {
public:
    void DestroyFlyingIconManager() override;
};

}  // namespace game
