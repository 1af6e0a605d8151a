#include "lib/ovsociallib/src/adapters/vk/VKUserFriend.h"

#include <json/json.h>

#include <algorithm>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

const VKProfileLogs kFriendProfileLogs = {
    "VKUserFriend::ProcessFriendsData -> Error parsing JSON no \"uid\" member",
    "VKUserFriend::ProcessFriendsList getAvatar",
};

const char* Text(const char* text) {
    return text == nullptr ? "" : text;
}

// The decimal texts of the array's integer elements, in order; others are skipped.
std::vector<std::string> IntegerIds(const Json::Value& array) {
    std::vector<std::string> ids;
    for (const Json::Value& element : array)
        if (element.type() == Json::intValue) ids.push_back(std::to_string(element.asLargestInt()));
    return ids;
}

// The active request when it is the VK one of `type`, else null.
SNSRequestState* Active(const VKOVSocialLib& glue, int type) {
    ClientSNSInterface* client = glue.Client();
    if (client == nullptr || !client->isCurrentActiveRequest(CLIENT_SNS_VK, type)) return nullptr;
    return client->getCurrentActiveRequestState();
}

}  // namespace

VKUserFriend::VKUserFriend(VKOVSocialLib& glue) : VKWebComponent(glue) {
    vonder_log("VKUserFriend::VKUserFriend()\n");
}

VKUserFriend::~VKUserFriend() {
    m_friendIds.clear();
}

int VKUserFriend::sendGetUserFriends(int functionId, bool downloadAvatars, const char* userId,
                                     const char* fields, const char* nameCase, int count, int offset,
                                     int listId, const char* order) {
    m_downloadAvatar = downloadAvatars;
    const std::string uid = *Text(userId) != '\0' ? std::string(userId) : Glue().UserId();
    std::string url = Glue().ApiUrl() + "/method/friends.get?uid=" + VKEncoded(uid);
    if (*Text(fields) != '\0') url += "&fields=" + VKEncoded(fields);
    if (*Text(nameCase) != '\0') url += "&name_case=" + VKEncoded(nameCase);
    const std::pair<const char*, int> numbers[] = {
        {"&count=", count}, {"&offset=", offset}, {"&lid=", listId}};
    for (const auto& [key, value] : numbers)
        if (value != -1) url += key + std::to_string(value);
    if (*Text(order) != '\0') url += "&order=" + VKEncoded(order);
    vonder_log("VKUserFriend::sendGetUserFriends: function %d this = %p\n", functionId,
               static_cast<void*>(this));
    url += "&access_token=" + VKEncoded(Glue().AccessToken());
    return SendRequest(functionId, this, url, "");
}

int VKUserFriend::SendGetUserFriendsPlaying(bool downloadAvatars) {
    m_downloadAvatar = downloadAvatars;
    vonder_log("VKUserFriend::SendGetUserFriendsPlaying this = %p\n", static_cast<void*>(this));
    return SendRequest(
        FUNCTION_VK_GET_USER_FRIENDS_PLAYING, this,
        Glue().ApiUrl() + "/method/friends.getAppUsers?access_token=" + VKEncoded(Glue().AccessToken()), "");
}

int VKUserFriend::SendGetUserFriendsNotPlaying(bool downloadAvatars) {
    m_downloadAvatar = downloadAvatars;
    return sendGetUserFriends(FUNCTION_VK_GET_USERS_FRIENDS_NOT_PLAYING, downloadAvatars, "", "", "", -1, -1,
                              -1, "");
}

void VKUserFriend::OnUpdateResponse(int functionId, std::string& response, bool success) {
    // Answers hold friends' names: their size only.
    vonder_log("VKUserFriend::OnUpdateResponse() response of %d bytes, isSuccess = %d\n",
               static_cast<int>(response.size()), success ? 1 : 0);
    VKWebComponent::OnUpdateResponse(functionId, response, success);
}

int VKUserFriend::OnUpdateSuccess(int functionId, std::string& response) {
    vonder_log("VKUserFriend::OnUpdateSuccess\n");
    switch (functionId) {
        case FUNCTION_VK_GET_USER_FRIENDS_DATA:
            vonder_log("VKUserFriends::OnUpdateSuccess() FUNCTION_VK_GET_USER_FRIENDS_DATA\n");
            ProcessFriendsData(response);
            break;
        case FUNCTION_VK_GET_USERS_FRIENDS_NOT_PLAYING:
            vonder_log("VKUserFriend::OnUpdateSuccess() FUNCTION_VK_GET_USERS_FRIENDS_NOT_PLAYING\n");
            if (SaveFriendsList(response) == 1) {
                SendGetUserFriendsPlaying(m_downloadAvatar);
                vonder_log("VKUserFriends::OnUpdateSuccess() FUNCTION_VK_GET_USER_FRIENDS_DATA\n");
                ProcessFriendsData(response);
            }
            break;
        case FUNCTION_VK_GET_USER_FRIENDS:
        case FUNCTION_VK_GET_USER_FRIENDS_PLAYING:
            vonder_log("VKUserFriend::OnUpdateSuccess() FUNCTION_VK_GET_USER_FRIENDS\n");
            ProcessFriendsList(response);
            break;
        default:
            break;
    }
    Glue().OnRequestSuccess(functionId, nullptr, 0);
    return 1;
}

int VKUserFriend::OnUpdateFailure(int functionId, std::string& response) {
    vonder_log("VKUserFriend::OnUpdateFailure() response of %d bytes\n", static_cast<int>(response.size()));
    // Swallowed, the friends request would never end.
    VKWebComponent::OnUpdateFailure(functionId, response);
    return 0;
}

int VKUserFriend::SaveFriendsList(const std::string& response) {
    vonder_log("VKUserFriend::SaveFriendsList(response of %d bytes)\n", static_cast<int>(response.size()));
    SNSRequestState* request = Active(Glue(), SNS_REQUEST_TYPE_FRIENDS);
    if (request == nullptr) return 1;
    m_friendIds.clear();
    vonder_log("VKUserFriend::SaveFriendsList -> parssing JSON\n");
    Json::Value root;
    if (VKReadAnswer(response, root) == VKRead::kUnparsable) {
        SetRequestError(request, "VKUserFriend::SaveFriendsList : Error parsing JSON");
        return 0;
    }
    const Json::Value* friends = VKResponseArray(root);
    if (friends == nullptr) {
        SetRequestError(request, "VKUserFriend::SaveFriendsList -> Error parsing JSON");
        return 0;
    }
    m_friendIds = IntegerIds(*friends);
    return 1;
}

void VKUserFriend::ProcessFriendsList(const std::string& response) {
    SNSRequestState* request = Active(Glue(), SNS_REQUEST_TYPE_FRIENDS);
    if (request == nullptr) return;
    vonder_log("VKUserFriend::ProcessFriendsList(response of %d bytes)\n", static_cast<int>(response.size()));
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed)
        return SetRequestError(request, "VKUserFriend::ProcessFriendsList : Error parsing JSON");
    request->m_resultList.clear();
    request->m_responseType = SNS_RESPONSE_LIST;
    const Json::Value* friends = VKResponseArray(root);
    if (friends == nullptr)
        return SetRequestError(request, "VKUser::ProcessNameFromJSON -> Error parsing JSON");
    std::vector<std::string> ids = IntegerIds(*friends);
    if (request->m_resultInt == 1) {
        std::vector<std::string> notPlaying;
        for (const std::string& id : m_friendIds)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) notPlaying.push_back(id);
        ids = std::move(notPlaying);
    }
    request->m_resultList = std::move(ids);
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void VKUserFriend::ProcessFriendsData(const std::string& response) {
    SNSRequestState* request = Active(Glue(), SNS_REQUEST_TYPE_FRIENDS_DATA);
    if (request == nullptr) return;
    vonder_log("VKUserFriend::ProcessFriendsData(response of %d bytes)\n", static_cast<int>(response.size()));
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed)
        return SetRequestError(request, "VKUserFriend::ProcessFriendsData : Error parsing JSON");
    vonder_log("VKUserFriend::ProcessFriendsData\n");
    request->m_resultList.clear();
    request->m_responseType = SNS_RESPONSE_LIST;
    const Json::Value* friends = VKResponseArray(root);
    if (friends == nullptr)
        return SetRequestError(request, "VKUserFriend::ProcessFriendsData -> Error parsing JSON");
    vonder_log("VKUserFriend::ProcessFriendsData Has \"response\"\n");
    for (const Json::Value& profile : *friends) {
        std::string id;
        SNSUserData record;
        if (VKProfileToUserData(profile, m_downloadAvatar, Glue(), kFriendProfileLogs, id, record))
            request->m_userData.emplace(id, std::move(record));
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib
