#include "lib/ovsociallib/src/adapters/renren/RenrenParsers.h"

#include <json/value.h>

#include <cmath>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "lib/ovsociallib/src/SocialFiles.h"

namespace sociallib::renren {

const char* const kErrorResponseNull = "Renren iOS SNS Error: Response is null!";
const char* const kErrorUsersField = "Renren iOS SNS Error on parsing 'users' field!";
const char* const kErrorUidField = "Renren iOS SNS Error on parsing 'uid' field!";
const char* const kErrorNameField = "Renren iOS SNS Error on parsing 'name' field!";
const char* const kErrorAuthentication = "Renren iOS SNS Error: Authentication failed!";
const char* const kErrorShareCancelled = "Share was cancelled by user";
const char* const kErrorFriendsFilter = "Renren iOS SNS Error: Unknown friends filter!";

namespace {

bool Ours(const SNSRequestState& request) {
    return request.m_snsType == CLIENT_SNS_RENREN;
}

// "id", "name" and, when it is a text, "picture"; the picture's bytes when the caller asked.
SNSUserData UserRecord(const std::string& id, const std::string& name, const Json::Value* picture,
                       bool withBytes, const Downloader& download) {
    SNSUserData::Fields fields;
    fields[SNSUserData::kId] = id;
    fields[SNSUserData::kName] = name;
    if (picture != nullptr) fields[SNSUserData::kPicture] = picture->asString();
    if (!withBytes) return SNSUserData(fields);
    CDynamicMemoryStream bytes;
    if (download) download(bytes, picture != nullptr ? picture->asString() : std::string());
    return SNSUserData(fields, bytes);
}

}  // namespace

bool UserIdText(const Json::Value& id, std::string& text) {
    if (id.isString()) {
        const std::string value = id.asString();
        const std::size_t digits = value.find_first_not_of("0123456789");
        if (!value.empty() && digits == std::string::npos) {
            text = value;
        } else {
            const std::string leading = value.substr(0, digits);
            text = leading.empty() ? "0" : leading;
        }
        return true;
    }
    if (id.isBool() || !id.isNumeric()) return false;
    if (id.isUInt64()) {
        text = std::to_string(id.asUInt64());
        return true;
    }
    if (id.isInt64()) return false;  // negative
    const double value = id.asDouble();
    if (!(value >= 0) || value >= 18446744073709551616.0 || std::floor(value) != value) return false;
    text = std::to_string(static_cast<unsigned long long>(value));
    return true;
}

void Fail(SNSRequestState& request, const std::string& text) {
    request.fail(text);
}

void HandleFailure(const std::string& description, const Json::Value& userInfo, SNSRequestState& request) {
    std::string text = description;
    if (const Json::Value* message = JsonTextMember(userInfo, "error_msg")) text += " " + message->asString();
    Fail(request, text);
}

void HandleResponse(const Json::Value* response, SNSRequestState& request, const Downloader& download) {
    if (response == nullptr) return Fail(request, kErrorResponseNull);
    const Json::Value& answer = *response;
    const bool dictionary = answer.isObject();
    switch (request.m_requestType) {
        case SNS_REQUEST_TYPE_FRIENDS: {
            if (!Ours(request)) return;
            request.m_resultList.clear();
            if (!dictionary) break;
            const Json::Value* friends = JsonMember(answer, "friends_in_apps_list");
            if (friends == nullptr) friends = JsonMember(answer, "friend_list");
            if (friends == nullptr || !friends->isArray()) return Fail(request, kErrorUsersField);
            for (const Json::Value& item : *friends) {
                if (!item.isObject()) continue;
                const Json::Value* id = JsonMember(item, "user_id");
                if (id == nullptr) id = JsonMember(item, "id");
                std::string text;
                if (id != nullptr && UserIdText(*id, text)) request.m_resultList.push_back(text);
            }
            break;
        }
        case SNS_REQUEST_TYPE_FRIENDS_DATA: {
            if (!Ours(request)) return;
            request.m_userData.clear();
            if (!dictionary) return Fail(request, kErrorResponseNull);
            if (answer.empty()) break;
            const Json::Value* friends = JsonMember(answer, "friend_list");
            if (friends == nullptr || !friends->isArray()) return Fail(request, kErrorUsersField);
            for (const Json::Value& item : *friends) {
                const Json::Value* id = JsonMember(item, "user_id");
                const Json::Value* name = JsonTextMember(item, "user_name");
                const Json::Value* picture = JsonTextMember(item, "head_url");
                std::string text;
                if (id == nullptr || name == nullptr || picture == nullptr || !UserIdText(*id, text))
                    continue;
                request.m_userData.emplace(
                    text, UserRecord(text, name->asString(), picture, request.m_flag, download));
            }
            break;
        }
        case SNS_REQUEST_TYPE_USER_DATA: {
            if (!Ours(request)) return;
            request.m_userData.clear();
            if (!dictionary || answer.empty()) break;
            const Json::Value* id = JsonMember(answer, "user_id");
            std::string text;
            if (id == nullptr || !UserIdText(*id, text)) return Fail(request, kErrorUidField);
            const Json::Value* name = JsonTextMember(answer, "user_name");
            if (name == nullptr) return Fail(request, kErrorNameField);
            request.m_userData.emplace(
                text, UserRecord(text, name->asString(), JsonTextMember(answer, "head_url"), request.m_flag,
                                 download));
            break;
        }
        case SNS_REQUEST_TYPE_LIKE_OBJECT:
        case SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG:
            if (!Ours(request)) return;
            break;
        default:
            break;
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib::renren
