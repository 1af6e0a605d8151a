#pragma once
// What the world map asks of the online layer's friend cache: the cached
// friends by key (a network name and a user id joined by a colon), in key
// order, and the portrait of a user when one is loaded. The online layer
// registers its answer; the null form has no friends and no portraits.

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

class NullFriendCache : public IFriendCache {
public:
    const Friends& GetFriends() const override { return m_none; }
    SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }

private:
    Friends m_none;
};

// The registered cache, or the null form.
IFriendCache& GetFriendCache();
// `cache` (not owned) answers from now on; null restores the null form.
void SetFriendCache(IFriendCache* cache);

}  // namespace game
