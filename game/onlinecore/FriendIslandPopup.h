#pragma once
// The friend island popup of the world map, which belongs to the online
// layer: made by the maker the session holds, put on the window
// stack by Open, taken off it when deleted. The null maker makes none, so no
// popup opens until the online layer exists.

#include <functional>
#include <memory>
#include <string>

namespace game {

struct FriendPopupRequest {
    float x = 0.0f;  // the touch's screen position
    float y = 0.0f;
    std::string key;  // the friend's cache key
    std::string name;
    int level = 0;
};

class IFriendIslandPopup {
public:
    // Takes the popup off the window stack when it is still there.
    virtual ~IFriendIslandPopup() = default;
    // Shows the popup for the friend (again, when it is open); `onClosed` runs
    // once when the player closes it.
    virtual void Open(const FriendPopupRequest& request, std::function<void()> onClosed) = 0;
};

class IFriendIslandPopupMaker {
public:
    virtual ~IFriendIslandPopupMaker() = default;
    // A new popup, not yet shown; null when none can be made.
    virtual std::unique_ptr<IFriendIslandPopup> MakePopup() = 0;
};

// The null form.
IFriendIslandPopupMaker& NullFriendIslandPopupMaker();

}  // namespace game
