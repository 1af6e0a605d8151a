#pragma once
// What the game's data load, teardown and reload ask of the game states: the
// game event manager, emptying the state stack and the loading state of a
// reload. The null form stands in until the states exist.

#include <string>

namespace game {

class IStateServices {
public:
    virtual ~IStateServices() = default;
    // Makes the game event manager unless it exists.
    virtual void CreateGameEventManager() = 0;
    virtual void DestroyGameEventManager() = 0;
    // Suspends and pops every state, top first; none is resumed.
    virtual void ClearStateStack() = 0;
    // Pushes a loading state for the map and load mode.
    virtual void PushLoadingState(const std::string& mapName, int mode) = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullStateServices : public IStateServices {
public:
    void CreateGameEventManager() override;
    void DestroyGameEventManager() override;
    void ClearStateStack() override;
    void PushLoadingState(const std::string&, int) override;
};

}  // namespace game
