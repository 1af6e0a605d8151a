#pragma once
// What the world map asks of the online layer's friend cache: the cached
// friends by key (a network name and a user id joined by a colon), in key
// order, and the portrait of a user when one is loaded. The session holds
// the online layer's answer; the null form has no friends and no portraits.

#include <map>
#include <memory>
#include <string>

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
};

// The null form.
IFriendCache& NullFriendCache();

}  // namespace game
