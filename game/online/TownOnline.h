#pragma once
// What the town screen asks of the online layer: the purchase location the
// shop reports, the update notifications refreshed and saved, and a random
// friend from the cached friend list. The online layer registers its answer;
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

class NullTownOnline : public ITownOnline {
public:
    void SetPurchaseLocation(int) override {}
    void RefreshUpdateNotifications() override {}
    bool GetRandomCachedFriend(std::string&) override { return false; }
};

// The registered answer, or the null form.
ITownOnline& GetTownOnline();
// `online` (not owned) answers from now on; null restores the null form.
void SetTownOnline(ITownOnline* online);

}  // namespace game
