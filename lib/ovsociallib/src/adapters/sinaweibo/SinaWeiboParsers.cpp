/*
 * Copies an already parsed JSON answer into the result fields of a request, choosing the fields by
 * request type. HandleResult usually checks that the request belongs to this network, clears the
 * old result, copies the members that have the expected type and then sets the state. Malformed
 * list entries are skipped, while a wrong answer to a name or avatar request fails it. m_resultInt
 * is an input here: the wrapper stores the friends filter or the avatar size in it before the
 * query starts.
 */
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboParsers.h"

#include <json/value.h>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "lib/ovsociallib/src/SocialFiles.h"

namespace sociallib::sinaweibo {

// A const pointer at namespace scope has internal linkage by default. The extern declarations in
// the header make these visible to other source files, so the header must be included above.
const char* const kErrorNoManager = "Sina Weibo iOS SNS Error: sinaWeiboManager is null!";
const char* const kErrorImageOrMessage = "Sina Weibo iOS SNS Error: The image or message is null!";
const char* const kErrorLoginCancelled = "Sina Weibo iOS SNS Error: User canceled the login dialog!";
const char* const kErrorAuthentication = "Sina Weibo iOS SNS Error: Authentication failed!";
const char* const kErrorAvatarUrl = "Sina Weibo iOS SNS Error: The avatar url is null or it's not a string!";
const char* const kErrorAvatarResponse = "Sina Weibo iOS SNS Error: The response from get avatar is null!";
const char* const kErrorNameField = "Sina Weibo iOS SNS Error on parsing 'name' field!";
const char* const kErrorFriendsFilter = "Sina Weibo iOS SNS Error: Unknown friends filter!";

namespace {

bool Ours(const SNSRequestState& request) {
    return request.m_snsType == CLIENT_SNS_SINA_WEIBO;
}

void Succeed(SNSRequestState& request) {
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

// A number's decimal text: integers digit for digit, other numbers as jsoncpp prints them.
std::string NumberText(const Json::Value& value) {
    // Unsigned is tried first to cover the top half of the 64-bit range, then signed for
    // negatives: -7 fails the first test and gives "-7" from the second. Large ids never pass
    // through a double.
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    if (value.isInt64()) return std::to_string(value.asInt64());
    return value.asString();
}

// The record of one user object; `withId` adds "id" (user data, not friends data).
SNSUserData UserRecord(const Json::Value& user, bool withId, bool withPicture, const Downloader& download) {
    SNSUserData::Fields fields;
    // The members dereferenced here are not tested, so the caller must have had IsUserObject
    // accept the user. Gender alone may be missing and then becomes an empty text.
    if (withId) fields[SNSUserData::kId] = (*JsonTextMember(user, "idstr")).asString();
    fields[SNSUserData::kName] = (*JsonTextMember(user, "name")).asString();
    const Json::Value* gender = JsonTextMember(user, "gender");
    fields["gender"] = gender != nullptr ? gender->asString() : std::string();
    fields[SNSUserData::kPicture] = (*JsonTextMember(user, "profile_image_url")).asString();
    if (!withPicture) return SNSUserData(fields);
    CDynamicMemoryStream bytes;
    // Calling an empty std::function throws, hence the test. Without a downloader the record gets
    // the stream as constructed.
    if (download) download(bytes, fields[SNSUserData::kPicture]);
    return SNSUserData(fields, bytes);
}

// "idstr" is required even for friends data, whose records leave it out, because it becomes the
// key of the record.
bool IsUserObject(const Json::Value& user) {
    return JsonTextMember(user, "idstr") != nullptr && JsonTextMember(user, "name") != nullptr &&
           JsonTextMember(user, "profile_image_url") != nullptr;
}

}  // namespace

void Fail(SNSRequestState& request, const std::string& text) {
    request.fail(text);
}

void HandleFailure(const std::string& description, const Json::Value& userInfo, SNSRequestState& request) {
    std::string text = description;
    // For example, the description "failed" with an "error_msg" of "limit" gives "failed limit".
    if (const Json::Value* message = JsonTextMember(userInfo, "error_msg")) text += " " + message->asString();
    Fail(request, text);
}

void HandleResult(const Json::Value& answer, SNSRequestState& request, const std::string& currentUserId,
                  const Downloader& download) {
    switch (request.m_requestType) {
        case SNS_REQUEST_TYPE_UID:
            if (!Ours(request)) return;
            // The answer itself is not read; the id comes from the caller.
            request.m_resultString = currentUserId;
            return Succeed(request);
        case SNS_REQUEST_TYPE_FRIENDS: {
            if (!Ours(request)) return;
            request.m_resultList.clear();
            // Both a bare array and an object with an "ids" array are accepted. In [12, true,
            // "34"] only 12 is kept, as "12", because booleans and texts are skipped.
            const Json::Value* ids = answer.isArray() ? &answer : JsonMember(answer, "ids");
            if (ids != nullptr && ids->isArray())
                for (const Json::Value& id : *ids)
                    if (id.isNumeric() && !id.isBool()) request.m_resultList.push_back(NumberText(id));
            // Holds the filter stored by getFriends. With any value but 2 the list is filled but
            // the state stays as it was.
            if (request.m_resultInt == 2) Succeed(request);
            return;
        }
        case SNS_REQUEST_TYPE_FRIENDS_DATA: {
            if (!Ours(request)) return;
            request.m_userData.clear();
            const Json::Value* users = JsonMember(answer, "users");
            // Entries that lack a required text are passed over, so one bad entry does not lose
            // the others. The id goes into the key, not the record.
            if (users != nullptr && users->isArray())
                for (const Json::Value& user : *users)
                    if (IsUserObject(user))
                        request.m_userData.emplace((*JsonTextMember(user, "idstr")).asString(),
                                                   UserRecord(user, false, request.m_flag, download));
            if (request.m_resultInt == 2) Succeed(request);
            return;
        }
        case SNS_REQUEST_TYPE_USER_DATA:
            if (!Ours(request)) return;
            request.m_userData.clear();
            // The answer is one user object, not a list. If it is not usable, the request still
            // succeeds with no records. The record is built with its id because the key is read
            // back from it.
            if (IsUserObject(answer)) {
                SNSUserData record = UserRecord(answer, true, request.m_flag, download);
                request.m_userData.emplace(record.getValue(SNSUserData::kId), record);
            }
            return Succeed(request);
        case SNS_REQUEST_TYPE_USER_NAMES:
            if (!Ours(request)) return;
            request.m_userNames.clear();
            // Looser than IsUserObject: a missing picture address does not matter for a name.
            if (JsonTextMember(answer, "idstr") != nullptr && JsonTextMember(answer, "name") != nullptr)
                request.m_userNames[answer["idstr"].asString()] = answer["name"].asString();
            return Succeed(request);
        case SNS_REQUEST_TYPE_NAME: {
            if (!Ours(request)) return;
            request.m_resultString.clear();
            // Only an answer that is not an object is an error. An object without a text "name"
            // succeeds with an empty string.
            if (!answer.isObject()) return Fail(request, kErrorNameField);
            const Json::Value* name = JsonTextMember(answer, "name");
            request.m_resultString = name != nullptr ? name->asString() : std::string();
            return Succeed(request);
        }
        case SNS_REQUEST_TYPE_AVATAR: {
            if (!Ours(request)) return;
            // Reset ahead of the checks, so that a failed request does not keep earlier picture
            // bytes.
            request.m_resultData = CDynamicMemoryStream();
            if (!answer.isObject()) return Fail(request, kErrorAvatarResponse);
            // m_resultInt carries the size the caller asked for: 1 reads "avatar_large", 0 reads
            // "profile_image_url".
            const Json::Value* url =
                JsonTextMember(answer, request.m_resultInt != 0 ? "avatar_large" : "profile_image_url");
            if (url == nullptr) return Fail(request, kErrorAvatarUrl);
            if (download) download(request.m_resultData, url->asString());
            return Succeed(request);
        }
        case SNS_REQUEST_TYPE_POST_TO_WALL:
        case SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG:
        case SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL:
        case SNS_REQUEST_TYPE_GOT_ACHIEVEMENT:
            // The finished call is enough; the content of the answer is not examined.
            if (Ours(request)) Succeed(request);
            return;
        // The remaining types succeed without the network check made above.
        default:
            return Succeed(request);
    }
}

}  // namespace sociallib::sinaweibo
