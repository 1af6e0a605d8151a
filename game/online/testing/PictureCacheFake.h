#pragma once
// A friend cache for the friends windows' tests: it keeps the picture
// addresses asked for, and a picture is "downloaded" once the test puts its
// user in `downloaded`.

#include <map>
#include <string>

#include "game/onlinecore/FriendCache.h"

namespace sociallayer_test {

struct PictureCacheFake : game::IFriendCache {
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    void RequestPictures(const std::map<std::string, game::SocialUserData>& users) override {
        for (const auto& [id, user] : users) requested[id] = user.fields.at("picture");
    }
    bool GetDownloadedUser(const std::string& userId, game::SocialUserData& user) override {
        const auto found = downloaded.find(userId);
        if (found == downloaded.end()) return false;
        user = found->second;
        return true;
    }
    Friends friends;
    std::map<std::string, std::string> requested;
    std::map<std::string, game::SocialUserData> downloaded;
};

}  // namespace sociallayer_test
