#pragma once
// The Kakao platform class's reply reading: the local user's reply and the
// friends reply, written into a request. Nothing here throws on any tree; a
// value of another type than the one read counts as missing.
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SocialFiles.h"

namespace Json {
class Value;
}

namespace sociallib::kakao {

using sociallib::Downloader;

enum class UserLoad { kId, kName, kAvatar, kData };
enum class FriendsLoad { kByType, kWithIds, kData };

// The local user's reply (null: none): good when it is an object with
// "status" 0 and the texts the load needs; the request succeeds with them,
// else it fails without a text.
void ReadLocalUser(const Json::Value* reply, UserLoad load, SNSRequestState& request,
                   const Downloader& download);

// The friends reply of a load that ended without an error (null: none).
// `friendsType` serves kByType, `ids` (comma-joined) kWithIds.
void ReadFriends(const Json::Value* reply, FriendsLoad load, int friendsType, const std::string& ids,
                 SNSRequestState& request, const Downloader& download);

// Sets only the state: SNS_REQUEST_STATE_ERROR.
void FailWithoutText(SNSRequestState& request);

extern const char* const kErrorPrefix;
extern const char* const kErrorNoAuth;
extern const char* const kErrorNoLocalUser;
extern const char* const kErrorNoStoryController;
extern const char* const kErrorFriendsInfo;
extern const char* const kErrorNoReceiver;
extern const char* const kErrorNoPlatform;

}  // namespace sociallib::kakao
