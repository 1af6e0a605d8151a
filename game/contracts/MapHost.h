#pragma once
// What the town map and its elements ask of the game object: saving the
// game, the tutorial screen of the current step, the gameplay tracking
// events, the device class and the map objects' entries in the town HUD's
// menu. The session holds the game object's answer;
// the null form saves nothing, shows nothing, records nothing and is a phone
// with no popup state.

#include <vector>

namespace game {

struct TownMenuEntry;

class IMapHost {
public:
    virtual ~IMapHost() = default;
    virtual void SaveGame() = 0;
    virtual void ShowTutorialForCurrentLevel() = 0;
    // Records tracking event `eventId` with the values and the player's
    // tracking level value.
    virtual void TrackEvent(int eventId, int value1, int value2) = 0;
    // The same with any number of values; a host that records only two
    // gets the first two (0 for missing ones).
    virtual void TrackEventValues(int eventId, const std::vector<int>& values) {
        TrackEvent(eventId, values.size() > 0 ? values[0] : 0, values.size() > 1 ? values[1] : 0);
    }
    // The device classes the map's texts and icons are sized for.
    virtual bool IsTablet() const { return false; }
    virtual bool IsLargeScreen() const { return false; }
    // Screen width / 480 above 1.3.
    virtual bool IsHighRes() const { return false; }
    // Whether the current game state is a popup (the map then draws no
    // status over its elements).
    virtual bool IsPopupStateCurrent() const { return false; }
    // A map object's entry in the town HUD's menu list (see ITownHudWindow);
    // false when there is no HUD to take it.
    virtual bool AddTownMenuEntry(const TownMenuEntry& /*entry*/) { return false; }
};

// The null form.
IMapHost& NullMapHost();

}  // namespace game
