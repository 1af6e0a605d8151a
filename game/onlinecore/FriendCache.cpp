/*
 * One static object without state serves every caller, so the reference stays valid and the friend
 * map stays empty.
 */
#include "game/onlinecore/FriendCache.h"

namespace game {

namespace {

class NoFriends : public IFriendCache {
public:
    const Friends& GetFriends() const override { return m_none; }
    SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }

private:
    Friends m_none;
};

}  // namespace

IFriendCache& NullFriendCache() {
    static NoFriends cache;
    return cache;
}

}  // namespace game
