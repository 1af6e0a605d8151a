#pragma once
// The Facebook platform class's response parsers: each takes the decoded
// reply (null: none) and the active request, writes the request's answer
// member and answers true, or records its error text on the request
// (response type 1, SNS_REQUEST_STATE_ERROR) and answers false. A reply value
// of the wrong kind counts as missing; nothing here throws on any tree.
//
// Ids: a number is kept digit for digit (64-bit integers), a text only when
// it is all digits; the friends parsers skip anything else.

#include <functional>
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"

namespace Json {
class Value;
}

namespace sociallib::facebook {

// Fills the stream with the bytes at the address (empty when they cannot be had).
using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;

bool ParseFriendsResponse(const Json::Value* reply, SNSRequestState& request);
bool ParseFriendsDataResponse(const Json::Value* reply, SNSRequestState& request);
bool ParseUserData(const Json::Value* reply, SNSRequestState& request);
bool ParseUserNamesResponse(const Json::Value* reply, SNSRequestState& request);
// Downloads the picture the reply names into m_resultData; a picture that
// cannot be downloaded fails the request.
bool ParseAvatarResponse(const Json::Value* reply, SNSRequestState& request, const Downloader& download);
bool ParseAppResponse(const Json::Value* reply, SNSRequestState& request);
bool ParseScoreResponse(const Json::Value* reply, SNSRequestState& request);
bool ParseChangeScoreResponse(const Json::Value* reply, SNSRequestState& request);
bool ParseGetUserAchievements(const Json::Value* reply, SNSRequestState& request);

// A number printed exactly, or a text of digits as it is; false otherwise.
bool NumericIdText(const Json::Value& value, std::string& text);
// True for a comma-separated list of digit texts (each not empty), and for
// the empty list.
bool IsIdList(const std::string& ids);
// A dialog's query: "key=value" pieces split at "&", both percent-decoded
// (a piece whose key or value is no valid UTF-8 after decoding is dropped);
// keys beginning "to[" collect into the "to" array, which is always there;
// a later duplicate key wins. A null query gives {"to": []}.
Json::Value ParseURLParams(const std::string* query);

// The texts the parsers record.
extern const char* const kErrorParsingDataField;
extern const char* const kErrorParsingResultField;
extern const char* const kErrorParsingResultFieldBlank;
extern const char* const kErrorOnParsing;
extern const char* const kErrorNoDataField;
extern const char* const kErrorNotFinished;
extern const char* const kErrorPictureNotDownloaded;

}  // namespace sociallib::facebook
