#pragma once
// What the world map asks of the online layer's friend cache: the cached
// friends by key (a network name and a user id joined by a colon), in key
// order, and the portrait of a user when one is loaded. Windows that hold
// their own portraits ask it to download the pictures of users whose data
// has only the picture's address, and take a copy of the data once the
// picture has arrived. The session holds the online layer's answer; the
// null form has no friends and no portraits and downloads nothing.

#include <map>
#include <memory>
#include <string>

#include "game/onlinecore/SocialNetworks.h"

class CFriendCacheDataEntity;

namespace game {

class SpritePlayer;

class IFriendCache {
public:
    using Friends = std::map<std::string, std::shared_ptr<CFriendCacheDataEntity>>;

    virtual ~IFriendCache() = default;
    virtual const Friends& GetFriends() const = 0;
    // The user's loaded portrait (owned by the cache), or null.
    virtual SpritePlayer* GetLoadedPortrait(const std::string& userId) = 0;
    // Downloads the pictures of these users (by id) off the main thread; never waits.
    virtual void RequestPictures(const std::map<std::string, SocialUserData>& users) { (void)users; }
    // A copy of the user's data with its downloaded picture; false until it has arrived.
    virtual bool GetDownloadedUser(const std::string& userId, SocialUserData& user) {
        (void)userId, (void)user;
        return false;
    }
};

// The null form.
IFriendCache& NullFriendCache();

}  // namespace game
