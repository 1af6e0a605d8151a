#pragma once
// The Renren platform class's answer handling: a finished request context's
// response (any JSON value; null: none) and a failed one's error, written
// into the active request. Nothing here throws on any tree.
#include <functional>
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"

namespace Json {
class Value;
}

namespace sociallib::renren {

// Fills the stream with the bytes at the address (empty when they cannot be had).
using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;

// The response of a finished context, by the request's type; the friends,
// friends-data and user-data rows act only when the request is Renren's.
void HandleResponse(const Json::Value* response, SNSRequestState& request, const Downloader& download);
// A failed context: the description, then one blank and the user
// information's "error_msg" when that is a text.
void HandleFailure(const std::string& description, const Json::Value& userInfo, SNSRequestState& request);

// A user id as decimal text: a whole number digit for digit (64 bits), a
// text of digits as received, another text by its leading digits ("0"
// without); false for anything else (and for a fraction or a number out of
// range).
bool UserIdText(const Json::Value& id, std::string& text);

// Response type 1, the text, SNS_REQUEST_STATE_ERROR.
void Fail(SNSRequestState& request, const std::string& text);

extern const char* const kErrorResponseNull;
extern const char* const kErrorUsersField;
extern const char* const kErrorUidField;
extern const char* const kErrorNameField;
extern const char* const kErrorAuthentication;
extern const char* const kErrorShareCancelled;
extern const char* const kErrorFriendsFilter;

}  // namespace sociallib::renren
