#pragma once
// The VK friends component: the friends who use the application (0,
// friends.getAppUsers), those who do not (1, friends.get then
// friends.getAppUsers, the saved ids without the application's users), all
// friends (2, friends.get) and the friends' profile records (friends.get
// with profile fields). Ids are compared whole: 123 is not 23. A failed or
// error answer to any of its calls fails the active request.

#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"

namespace sociallib {

class VKUserFriend : public VKWebComponent {
public:
    static constexpr const char* kDataFields = "uid,first_name,last_name,sex,photo";

    explicit VKUserFriend(VKOVSocialLib& glue);
    ~VKUserFriend() override;

    // GET <api>/method/friends.get?uid= (the user id, or the glue's when
    // empty), then "&fields=", "&name_case=" when given, "&count=",
    // "&offset=", "&lid=" for each that is not -1, "&order=" when given, and
    // "&access_token=". Null texts count as empty.
    int sendGetUserFriends(int functionId, bool downloadAvatars, const char* userId, const char* fields,
                           const char* nameCase, int count, int offset, int listId, const char* order);
    // 226: GET <api>/method/friends.getAppUsers?access_token=.
    int SendGetUserFriendsPlaying(bool downloadAvatars);
    // 227: friends.get with nothing optional.
    int SendGetUserFriendsNotPlaying(bool downloadAvatars);

    void OnUpdateResponse(int functionId, std::string& response, bool success) override;
    int OnUpdateSuccess(int functionId, std::string& response) override;
    int OnUpdateFailure(int functionId, std::string& response) override;

    // Keeps all friends' ids for the not-playing road; 0 after failing the request.
    int SaveFriendsList(const std::string& response);
    void ProcessFriendsList(const std::string& response);
    void ProcessFriendsData(const std::string& response);

    const std::vector<std::string>& SavedFriendIds() const { return m_friendIds; }

private:
    bool m_downloadAvatar = false;
    std::vector<std::string> m_friendIds;
};

}  // namespace sociallib
