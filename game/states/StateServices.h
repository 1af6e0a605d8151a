#pragma once
// What the game's data load, teardown and reload ask of the game states: the
// game event manager, emptying the state stack and the loading state of a
// reload. GameStateServices is the states' own answer; the game uses it
// unless it is handed another.

#include <string>

namespace game {

class IGameHost;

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

// Over GameEventManager and the machine of `host`, whose session makes the
// loading state.
class GameStateServices : public IStateServices {
public:
    explicit GameStateServices(IGameHost& host) : m_host(host) {}
    void CreateGameEventManager() override;
    void DestroyGameEventManager() override;
    // Nothing without a machine.
    void ClearStateStack() override;
    // A reload's loading state (reset market and world, stop sounds and
    // music, no follow-up; the intro pending while it was never finished) on
    // the game's machine; nothing without a machine or a loading state.
    void PushLoadingState(const std::string& mapName, int mode) override;

private:
    IGameHost& m_host;
};

}  // namespace game
