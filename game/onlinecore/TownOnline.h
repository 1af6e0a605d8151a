#pragma once
// What the town screen asks of the online layer: the purchase location the
// shop reports, the update notifications refreshed and saved, and a random
// friend from the cached friend list. The session holds the online layer's answer;
// the null form has no purchases, nothing to refresh and no friend.

#include <string>

namespace game {

class ITownOnline {
public:
    virtual ~ITownOnline() = default;
    // Told to the in-app purchase manager when it exists.
    virtual void SetPurchaseLocation(int location) = 0;
    virtual void RefreshUpdateNotifications() = 0;
    // False when there is no valid cached friend.
    virtual bool GetRandomCachedFriend(std::string& friendId) = 0;
};

// The null form.
ITownOnline& NullTownOnline();

}  // namespace game
