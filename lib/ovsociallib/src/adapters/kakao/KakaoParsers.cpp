/*
 * Checks the shape of a reply before reading it, then copies its texts into the result fields of
 * the request and sets the success state last. The two readers differ in strictness: one missing
 * text fails the whole local user's reply, while a friends reply skips unusable entries and still
 * succeeds. Both build their user records through Record, where the request's m_flag decides
 * whether the picture is downloaded.
 */
#include "lib/ovsociallib/src/adapters/kakao/KakaoParsers.h"

#include <json/value.h>

#include <vector>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SocialFiles.h"

namespace sociallib::kakao {

// Joined with the package's own description at login and logout; the texts below are complete and
// already contain it.
const char* const kErrorPrefix = "Kakao error: ";
const char* const kErrorNoAuth = "Kakao error: [KAAuth sharedAuth] is null";
const char* const kErrorNoLocalUser = "Kakao error: [KALocalUser localUser] is null";
const char* const kErrorNoStoryController = "Kakao error: [KakaoSDKViewController controller] is null";
const char* const kErrorFriendsInfo = "Kakao error: friendsInfo is null or it's not a dictionary";
const char* const kErrorNoReceiver = "Kakao error: you didn't set any user to be invited!";
const char* const kErrorNoPlatform = "Kakao error: the platform object is not initialised!";

namespace {

// A missing member and an empty text look the same here, so callers test with HasTexts first.
std::string Text(const Json::Value& object, const char* key) {
    const Json::Value* member = JsonTextMember(object, key);
    return member != nullptr ? member->asString() : std::string();
}

bool HasTexts(const Json::Value& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (JsonTextMember(object, key) == nullptr) return false;
    return true;
}

// Without withPicture nothing is downloaded and the record holds the fields alone. With it but
// without a downloader, the record is made with an empty stream.
SNSUserData Record(const SNSUserData::Fields& fields, const std::string& picture, bool withPicture,
                   const Downloader& download) {
    if (!withPicture) return SNSUserData(fields);
    CDynamicMemoryStream bytes;
    if (download) download(bytes, picture);
    return SNSUserData(fields, bytes);
}

// "status" read through its integer value: a number whose whole part is 0.
bool StatusGood(const Json::Value& reply) {
    const Json::Value* status = JsonMember(reply, "status");
    if (status == nullptr || status->isBool() || !status->isNumeric()) return false;
    if (status->isIntegral()) return status->asInt64() == 0;
    // Compares the fraction directly instead of converting it: 0.4 and -0.7 have the whole part 0
    // and pass, 1.5 does not.
    return status->asDouble() > -1.0 && status->asDouble() < 1.0;
}

// Compares whole items, not substrings. For id "12" in "112,12" the first item "112" differs, from
// moves to 4 and the rest "12" matches; in "112,123" nothing does. Blanks are not trimmed, and an
// empty list holds one empty item, so it matches only an empty id.
bool Listed(const std::string& id, const std::string& ids) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = ids.find(',', from);
        if (ids.compare(from, comma == std::string::npos ? std::string::npos : comma - from, id) == 0)
            return true;
        if (comma == std::string::npos) return false;
        from = comma + 1;
    }
}

}  // namespace

void FailWithoutText(SNSRequestState& request) {
    request.m_state = SNS_REQUEST_STATE_ERROR;
}

void ReadLocalUser(const Json::Value* reply, UserLoad load, SNSRequestState& request,
                   const Downloader& download) {
    // The order matters: the null and object tests must precede the member lookup in StatusGood.
    if (reply == nullptr || !reply->isObject() || !StatusGood(*reply)) return FailWithoutText(request);
    const Json::Value& user = *reply;
    switch (load) {
        case UserLoad::kId:
            if (!HasTexts(user, {"user_id"})) return FailWithoutText(request);
            request.m_resultString = Text(user, "user_id");
            break;
        case UserLoad::kName:
            if (!HasTexts(user, {"nickname"})) return FailWithoutText(request);
            request.m_resultString = Text(user, "nickname");
            break;
        case UserLoad::kAvatar: {
            if (!HasTexts(user, {"profile_image_url"})) return FailWithoutText(request);
            const std::string picture = Text(user, "profile_image_url");
            // A user with an empty picture address still succeeds; m_resultData is then left as it
            // was.
            if (!picture.empty() && download) download(request.m_resultData, picture);
            break;
        }
        case UserLoad::kData: {
            if (!HasTexts(user, {"user_id", "nickname", "profile_image_url"}))
                return FailWithoutText(request);
            const std::string id = Text(user, "user_id");
            const std::string picture = Text(user, "profile_image_url");
            // emplace keeps a record already stored under this id.
            request.m_userData.emplace(id, Record({{SNSUserData::kId, id},
                                                   {SNSUserData::kName, Text(user, "nickname")},
                                                   {SNSUserData::kPicture, picture}},
                                                  picture, request.m_flag, download));
            break;
        }
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

// With kByType, friendsType 0 reads "app_friends_info", 1 reads "friends_info" and 2 reads both;
// another value selects no list and succeeds without results. The other loads read both lists
// whatever the type. A list that is missing or not an array is skipped.
void ReadFriends(const Json::Value* reply, FriendsLoad load, int friendsType, const std::string& ids,
                 SNSRequestState& request, const Downloader& download) {
    if (reply == nullptr || !reply->isObject()) return request.fail(kErrorFriendsInfo);
    std::vector<const char*> keys;
    if (load != FriendsLoad::kByType || friendsType == 2) {
        keys = {"friends_info", "app_friends_info"};
    } else if (friendsType == 0) {
        keys = {"app_friends_info"};
    } else if (friendsType == 1) {
        keys = {"friends_info"};
    }
    // Points into the reply instead of copying entries; the reply stays unchanged for the whole
    // call. "friends_info" entries come first when both lists are read, so their records win over
    // later ones with the same id.
    std::vector<const Json::Value*> entries;
    for (const char* key : keys) {
        const Json::Value* list = JsonMember(*reply, key);
        if (list == nullptr || !list->isArray()) continue;
        for (const Json::Value& entry : *list) entries.push_back(&entry);
    }
    for (const Json::Value* entry : entries) {
        if (!entry->isObject()) continue;
        if (load == FriendsLoad::kByType) {
            // Ids are not compared here: with type 2, one that stands in both lists is added
            // twice.
            if (HasTexts(*entry, {"user_id"})) request.m_resultList.push_back(Text(*entry, "user_id"));
            continue;
        }
        if (!HasTexts(*entry, {"user_id", "nickname", "profile_image_url"})) continue;
        const std::string id = Text(*entry, "user_id");
        if (load == FriendsLoad::kWithIds && !Listed(id, ids)) continue;
        // The first record of an id stays.
        if (request.m_userData.count(id) != 0) continue;
        // Reached only for an id not yet stored, so a duplicate costs no second download.
        const std::string picture = Text(*entry, "profile_image_url");
        SNSUserData::Fields fields{{SNSUserData::kName, Text(*entry, "nickname")},
                                   {SNSUserData::kPicture, picture}};
        // Only this load repeats the id inside the record; with kData it is found as the map's key
        // alone.
        if (load == FriendsLoad::kWithIds) fields.emplace(SNSUserData::kId, id);
        request.m_userData.emplace(id, Record(fields, picture, request.m_flag, download));
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib::kakao
