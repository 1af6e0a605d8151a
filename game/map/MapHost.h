#pragma once
// What the town map and its elements ask of the game object: saving the
// game, the tutorial screen of the current step and the gameplay tracking
// events. The game object registers itself; the null form saves nothing,
// shows nothing and records nothing.

namespace game {

class IMapHost {
public:
    virtual ~IMapHost() = default;
    virtual void SaveGame() = 0;
    virtual void ShowTutorialForCurrentLevel() = 0;
    // Records tracking event `eventId` with the values and the player's
    // tracking level value.
    virtual void TrackEvent(int eventId, int value1, int value2) = 0;
};

// The registered game object, or the null form.
IMapHost& GetMapHost();
// `host` (not owned) answers from now on; null restores the null form.
void SetMapHost(IMapHost* host);

}  // namespace game
