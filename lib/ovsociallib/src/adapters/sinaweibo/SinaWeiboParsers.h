#pragma once
// The Sina Weibo platform class's answer handling: a finished API request's
// parsed answer (any JSON value) and a failed one's error, written into the
// active request. Nothing here throws on any tree.
#include <functional>
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"

namespace Json {
class Value;
}

namespace sociallib::sinaweibo {

// Fills the stream with the bytes at the address (empty when they cannot be had).
using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;

// The answer of a finished request, by the request's type. A row bound to
// this network acts only when the request is Sina Weibo's; `currentUserId`
// answers a UID request.
void HandleResult(const Json::Value& answer, SNSRequestState& request, const std::string& currentUserId,
                  const Downloader& download);
// A failed request: the description, then one blank and the user
// information's "error_msg" when that is a text.
void HandleFailure(const std::string& description, const Json::Value& userInfo, SNSRequestState& request);

// Response type 1, the text, SNS_REQUEST_STATE_ERROR.
void Fail(SNSRequestState& request, const std::string& text);

extern const char* const kErrorNoManager;
extern const char* const kErrorImageOrMessage;
extern const char* const kErrorLoginCancelled;
extern const char* const kErrorAuthentication;
extern const char* const kErrorAvatarUrl;
extern const char* const kErrorAvatarResponse;
extern const char* const kErrorNameField;
extern const char* const kErrorFriendsFilter;

}  // namespace sociallib::sinaweibo
