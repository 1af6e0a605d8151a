/*
 * Turns Facebook replies, already held as Json::Value trees, into the result fields of an
 * SNSRequestState. Lookups go through small helpers that answer null for a null parent, a missing
 * member or a wrong type, so parsers can chain them and test only the end. A parser returns false
 * only after handing an error text to the request; a list element lacking a required field is left
 * out and the rest are still read. A null or misshapen reply is an empty success for some parsers
 * and a failure for others. Id checks and a query-string reader stand beside them.
 */
#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/social/FacebookPackage.h"
#include "webtools/Log.h"

namespace sociallib::facebook {

const char* const kErrorParsingDataField = "Facebook iOS SNS ERROR: error on parsing data field\n";
const char* const kErrorParsingResultField = "Facebook iOS SNS ERROR: error on parsing result field\n";
// Differs from the text above only by the blank before the newline, so the two are not equal when
// compared byte for byte.
const char* const kErrorParsingResultFieldBlank = "Facebook iOS SNS ERROR: error on parsing result field \n";
const char* const kErrorOnParsing = "Facebook iOS SNS ERROR: Error on parsing.\n";
const char* const kErrorNoDataField = "Facebook iOS SNS ERROR: Data field doesn't exist.\n";
const char* const kErrorNotFinished = "Facebook iOS SNS ERROR: The request couldn't be finished.\n";
const char* const kErrorPictureNotDownloaded =
    "Facebook iOS SNS ERROR: The picture couldn't be downloaded.\n";

namespace {

// Member names are bytes: one may hold a zero byte.
const Json::Value* Member(const Json::Value* object, std::string_view key) {
    // JsonCpp's find may only be called on an object or a null value, so other types are turned
    // away first. Accepting a null pointer is what lets calls nest, as in Text(Object(picture,
    // "data"), "url").
    if (object == nullptr || !object->isObject()) return nullptr;
    // The explicit end pointer carries the key's length; a plain C string would stop at the first
    // zero byte.
    return object->find(key.data(), key.data() + key.size());
}

const Json::Value* Text(const Json::Value* object, std::string_view key) {
    const Json::Value* value = Member(object, key);
    return value != nullptr && value->isString() ? value : nullptr;
}

const Json::Value* Object(const Json::Value* object, std::string_view key) {
    const Json::Value* value = Member(object, key);
    return value != nullptr && value->isObject() ? value : nullptr;
}

// Numbers as the package delivers them: booleans count as numbers too.
bool IsNumber(const Json::Value* value) {
    return value != nullptr && (value->isNumeric() || value->isBool());
}

const Json::Value* Number(const Json::Value* object, const char* key) {
    const Json::Value* value = Member(object, key);
    return IsNumber(value) ? value : nullptr;
}

// A number's 32-bit integer value, wrapped as a C cast of its integer part
// would; 0 for what has none.
int32_t Int32Of(const Json::Value& value) {
    // A boolean becomes 1 or 0, matching IsNumber, which lets booleans through.
    if (value.isBool()) return value.asBool() ? 1 : 0;
    // Going through uint32_t keeps the low 32 bits: 4294967297 becomes 1 and 3000000000 becomes
    // -1294967296.
    if (value.isInt64()) return static_cast<int32_t>(static_cast<uint32_t>(value.asInt64()));
    if (value.isUInt64()) return static_cast<int32_t>(static_cast<uint32_t>(value.asUInt64()));
    if (value.isDouble()) {
        const double real = value.asDouble();
        // Casting a double outside the int64_t range is undefined, so NaN, infinities and
        // magnitudes from 9.2e18 up fall through to 0. The bound lies just under 2^63, about
        // 9.223e18. A fraction is cut towards zero, so 2.9 gives 2 and -2.9 gives -2.
        if (std::isfinite(real) && std::fabs(real) < 9.2e18)
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(real)));
    }
    return 0;
}

// A picture's URL: the text itself, or an object's "data"."url".
bool PictureUrl(const Json::Value* picture, std::string& url) {
    // On false, url keeps what it held. An empty text still counts as a URL here, since only the
    // type is tested.
    if (picture == nullptr) return false;
    if (picture->isString()) {
        url = picture->asString();
        return true;
    }
    const Json::Value* found = Text(Object(picture, "data"), "url");
    if (found == nullptr) return false;
    url = found->asString();
    return true;
}

// An absent member and one of another type both give an empty text, so callers that must tell them
// from a real empty string use Text instead.
std::string TextOr(const Json::Value* object, const char* key) {
    const Json::Value* value = Text(object, key);
    return value != nullptr ? value->asString() : std::string();
}

// Always returns false, so a parser can record the error and leave in a single return statement.
bool Fail(SNSRequestState& request, const char* text) {
    request.fail(text);
    return false;
}

// Prints why an element is skipped; false.
bool Skip(const char* message) {
    ovwebtools::Log(ovwebtools::kLogMinor, "%s", message);
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Walks the text one character at a time: the lead byte tells how many continuation bytes follow,
// and their low six bits are shifted into the code point. C3 A9, for example, gives (3 << 6) |
// 0x29 = 0xE9.
bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            // Leads C0 and C1 are missing from this range because they could only spell values
            // below 0x80, which one byte already covers. With C2 as the lowest lead, a two-byte
            // sequence needs no later range test.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed. A three-byte lead at index 0 of a
        // two-byte text gives 0 + 2 >= 2 and is refused before any read past the end.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Refuses longer spellings of smaller values, the surrogates D800 to DFFF, and points
        // above 10FFFF. E0 80 80 decodes to 0 and ED A0 80 to D800, so both fail; F4 90 80 80
        // reaches 110000 and fails too.
        if ((extra == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (extra == 3 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Percent escapes replaced; false for a broken escape or bytes that are no UTF-8.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must lie inside the text: "%2" fails because 0 + 2 reaches its size.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step moves past the percent sign.
        i += 2;
    }
    // The check waits for the whole result because one character may be spread over several
    // escapes: "%C3%A9" is valid only once both bytes are joined.
    return ValidUtf8(out);
}

bool IsAllDigits(const std::string& text) {
    // An empty text has no digits and is refused; IsIdList depends on this to reject empty items
    // between commas.
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// What an Objective-C text's boolValue answers: leading blanks, one sign and
// zeros skipped, then "Y", "y", "T", "t" or a digit 1-9.
bool TextIsTrue(const std::string& text) {
    // "  +007" passes the blanks, the sign and the zeros and is true at 7, while "0" runs out of
    // characters and is false. "true" and "yes" are decided by their first letter alone.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

// A digit string is taken as it is, leading zeros and any length included, while a number must be
// whole, not negative and within 64 bits. Booleans are refused explicitly. On false, text is
// unchanged.
bool NumericIdText(const Json::Value& value, std::string& text) {
    if (value.isString()) {
        if (!IsAllDigits(value.asString())) return false;
        text = value.asString();
        return true;
    }
    if (value.isBool() || !value.isUInt64()) return false;
    text = std::to_string(value.asUInt64());
    return true;
}

// An empty text counts as a valid list without ids, but an empty item does not: "12,34" passes,
// while "12," fails because the piece after the comma is empty.
bool IsIdList(const std::string& ids) {
    if (ids.empty()) return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = ids.find(',', start);
        if (!IsAllDigits(ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start)))
            return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Splits at each ampersand and collects keys that begin with "to[" into one array.
// "a=1&to%5B0%5D=5&to%5B1%5D=6" gives "a": "1" and "to": ["5", "6"]. A null query gives just an
// empty "to" array.
Json::Value ParseURLParams(const std::string* query) {
    Json::Value params(Json::objectValue);
    Json::Value recipients(Json::arrayValue);
    if (query != nullptr) {
        std::size_t start = 0;
        while (start <= query->size()) {
            const std::size_t amp = query->find('&', start);
            const std::string piece =
                query->substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            const std::size_t equals = piece.find('=');
            // A piece without an equals sign is dropped, as is one whose key or value cannot be
            // unescaped; the remaining pieces are still read.
            if (equals != std::string::npos) {
                // The value ends at a second equals sign, so "a=b=c" stores "b" under "a".
                const std::size_t next = piece.find('=', equals + 1);
                std::string key, value;
                if (Unescape(piece.substr(0, equals), key) &&
                    Unescape(piece.substr(equals + 1,
                                          next == std::string::npos ? std::string::npos : next - equals - 1),
                             value)) {
                    // The test runs on the unescaped key, so brackets written as percent escapes
                    // are recognised too. The index inside them is not used; recipients keep the
                    // order of the query. For other keys a repeat replaces the earlier value.
                    if (key.rfind("to[", 0) == 0)
                        recipients.append(value);
                    else
                        params[key] = value;
                }
            }
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    // Set last, so "to" is always an array, even when the query also carried a plain "to"
    // parameter.
    params["to"] = recipients;
    return params;
}

// Accepts either a bare array or an object with a "data" array. Other shapes leave the list empty
// and still return true, so the result alone does not tell an unexpected reply from a user without
// friends.
bool ParseFriendsResponse(const Json::Value* reply, SNSRequestState& request) {
    request.m_resultList.clear();
    if (reply == nullptr) return true;
    const Json::Value* list = reply->isArray() ? reply : Member(reply, "data");
    if (list == nullptr || !list->isArray()) return true;
    for (const Json::Value& element : *list) {
        if (!element.isObject()) continue;
        const Json::Value* id = Member(&element, "uid");
        // "id" is consulted only when "uid" is absent; a "uid" that is present but not numeric
        // drops the element.
        if (id == nullptr) id = Member(&element, "id");
        std::string text;
        if (id != nullptr && NumericIdText(*id, text)) request.m_resultList.push_back(text);
    }
    return true;
}

// A null reply is an empty success, but a reply that is not an array fails.
bool ParseFriendsDataResponse(const Json::Value* reply, SNSRequestState& request) {
    request.m_userData.clear();
    if (reply == nullptr) return true;
    if (!reply->isArray()) return Fail(request, kErrorParsingDataField);
    for (const Json::Value& element : *reply) {
        const Json::Value* uid = Number(&element, "uid");
        std::string key;
        // Number has already turned away string uids, so only whole, non-negative numbers become
        // keys here, unlike in ParseFriendsResponse, which takes digit strings too.
        if (uid == nullptr || !NumericIdText(*uid, key)) continue;
        SNSUserData::Fields fields;
        // The time and the picture are stored only when found, whereas name and gender are always
        // present and may be empty.
        if (const Json::Value* time = Number(&element, "profile_update_time"))
            fields["imageChangeTimeStr"] = std::to_string(Int32Of(*time));
        fields["name"] = TextOr(&element, "name");
        fields["gender"] = TextOr(&element, "sex");
        std::string url;
        if (PictureUrl(Member(&element, "pic"), url)) fields["picture"] = url;
        request.m_userData.emplace(key, SNSUserData(fields));
    }
    return true;
}

bool ParseUserData(const Json::Value* reply, SNSRequestState& request) {
    request.m_userData.clear();
    if (reply == nullptr || !reply->isObject()) return Fail(request, kErrorOnParsing);
    // The member names serve only to reach the entries: each record is filed under the "id" inside
    // its entry. If two entries carry the same id, the first one read stays.
    for (const std::string& key : reply->getMemberNames()) {
        const Json::Value* entry = Object(reply, key);
        const Json::Value* id = Text(entry, "id");
        const Json::Value* name = Text(entry, "name");
        if (id == nullptr || name == nullptr) continue;
        SNSUserData::Fields fields;
        fields["id"] = id->asString();
        fields["name"] = name->asString();
        fields["gender"] = TextOr(entry, "gender");
        std::string url;
        if (PictureUrl(Member(entry, "picture"), url)) fields["picture"] = url;
        request.m_userData.emplace(id->asString(), SNSUserData(fields));
    }
    return true;
}

// Does not clear m_userNames, so names are added to those already in the request, and an id
// already there keeps its name. A null reply or one that is no object adds nothing and still
// succeeds.
bool ParseUserNamesResponse(const Json::Value* reply, SNSRequestState& request) {
    if (reply == nullptr || !reply->isObject()) return true;
    for (const std::string& key : reply->getMemberNames()) {
        const Json::Value* entry = Object(reply, key);
        const Json::Value* id = Text(entry, "id");
        const Json::Value* name = Text(entry, "name");
        if (id != nullptr && name != nullptr) request.m_userNames.emplace(id->asString(), name->asString());
    }
    return true;
}

bool ParseAvatarResponse(const Json::Value* reply, SNSRequestState& request, const Downloader& download) {
    // Emptied before anything can fail, so a failed request does not carry an earlier picture.
    request.m_resultData = CDynamicMemoryStream();
    std::string url;
    if (!PictureUrl(Member(reply, "picture"), url)) return Fail(request, kErrorOnParsing);
    CDynamicMemoryStream picture;
    if (download) download(picture, url);
    // Success is judged by the bytes received, not by anything the downloader returns. The local
    // stream is moved into the request only after this test.
    if (picture.getSize() == 0) return Fail(request, kErrorPictureNotDownloaded);
    request.m_resultData = std::move(picture);
    return true;
}

bool ParseAppResponse(const Json::Value* reply, SNSRequestState& request) {
    request.m_userNames.clear();
    if (reply == nullptr || !reply->isObject()) return true;
    for (const std::string& key : reply->getMemberNames()) {
        const Json::Value* value = Member(reply, key);
        // Member cannot be null here, since the key comes from this same object. Texts are kept as
        // they are and numbers pass through Int32Of, so 2.7 becomes "2" and true becomes "1";
        // objects, arrays and nulls are left out.
        if (value->isString())
            request.m_userNames.emplace(key, value->asString());
        else if (IsNumber(value))
            request.m_userNames.emplace(key, std::to_string(Int32Of(*value)));
    }
    return true;
}

// Rows are cleared before the reply is examined, so a failure leaves none. A missing "data" array
// has its own error text, apart from the one for a reply that is no object.
bool ParseScoreResponse(const Json::Value* reply, SNSRequestState& request) {
    request.m_leaderboardRows.clear();
    if (reply == nullptr || !reply->isObject()) return Fail(request, kErrorOnParsing);
    const Json::Value* data = Member(reply, "data");
    if (data == nullptr || !data->isArray()) return Fail(request, kErrorNoDataField);
    for (const Json::Value& element : *data) {
        if (!element.isObject()) continue;
        const Json::Value* score = Number(&element, "score");
        const Json::Value* user = Object(&element, "user");
        const Json::Value* app = Object(&element, "application");
        const Json::Value* userName = Text(user, "name");
        const Json::Value* userId = Text(user, "id");
        const Json::Value* appName = Text(app, "name");
        const Json::Value* appId = Text(app, "id");
        // Each test either holds or logs through Skip, which returns false and stops the chain, so
        // an element logs at most one message: the first field found missing. Looking up names in
        // a null user or app beforehand is harmless, as Text accepts null.
        const bool whole =
            (score != nullptr ||
             Skip("One item doesn't have the score field or this field isn't an intValue in getScore in data "
                  "array!")) &&
            (user != nullptr || Skip("One item doesn't have the user field or this field isn't an "
                                     "objectValue in getScore in data "
                                     "array!")) &&
            (app != nullptr ||
             Skip(
                 "One item doesn't have the application field or this field isn't an objectValue in getScore "
                 "in data array!")) &&
            (userName != nullptr || Skip("One user field doesn't have the name field or this field isn't a "
                                         "stringValue in getScore in "
                                         "data array!")) &&
            (userId != nullptr ||
             Skip("One user field doesn't have the id field or this field isn't a stringValue in getScore in "
                  "data array!")) &&
            (appName != nullptr ||
             Skip("One application field doesn't have the name field or this field isn't a stringValue in "
                  "getScore in data array!")) &&
            (appId != nullptr ||
             Skip("One application field doesn't have the id field or this field isn't a stringValue in "
                  "getScore in data array!"));
        if (!whole) continue;
        SNSLeaderboardRowData row;
        row.m_userId = userId->asString();
        row.m_userName = userName->asString();
        row.m_score = static_cast<int64_t>(Int32Of(*score));
        row.m_appId = appId->asString();
        row.m_appName = appName->asString();
        request.m_leaderboardRows.push_back(std::move(row));
    }
    return true;
}

bool ParseChangeScoreResponse(const Json::Value* reply, SNSRequestState& request) {
    if (reply == nullptr || !reply->isObject()) return Fail(request, kErrorOnParsing);
    const Json::Value* result = Member(reply, platform::FacebookPackage::kNonJsonResultKey);
    // The result may arrive as a boolean, a number or a text: true, 1 and "true" succeed, while 0,
    // "false", a missing member or any other type ends in kErrorNotFinished.
    const bool isTrue = result != nullptr && (result->isBool()      ? result->asBool()
                                              : result->isNumeric() ? result->asDouble() != 0
                                              : result->isString()  ? TextIsTrue(result->asString())
                                                                    : false);
    return isTrue || Fail(request, kErrorNotFinished);
}

bool ParseGetUserAchievements(const Json::Value* reply, SNSRequestState& request) {
    if (reply == nullptr || !reply->isObject()) return Fail(request, kErrorOnParsing);
    const Json::Value* data = Member(reply, "data");
    if (data == nullptr || !data->isArray()) return Fail(request, kErrorNoDataField);
    // Cleared only after both shape checks, so a failed reply leaves the achievements already in
    // the request as they were.
    request.m_achievements.clear();
    for (const Json::Value& element : *data) {
        if (!element.isObject()) continue;
        const Json::Value* from = Object(&element, "from");
        const Json::Value* app = Object(&element, "application");
        const Json::Value* achievement = Object(&element, "achievement");
        // The achievement may sit directly in the element or one level down under "data"; the
        // direct one wins.
        if (achievement == nullptr) achievement = Object(Object(&element, "data"), "achievement");
        const Json::Value* likes = Object(&element, "likes");
        const Json::Value* comments = Object(&element, "comments");
        // In the order they are tested; the first missing one is printed.
        const struct {
            const Json::Value* value;
            const char* what;
            const char* kind;
        } checks[] = {
            {Text(&element, "id"), "id field", "a string"},
            {from, "from field", "an object"},
            {Text(from, "id"), "user id field", "a string"},
            {Text(from, "name"), "user name field", "a string"},
            {Text(&element, "publish_time"), "publish_time field", "a string"},
            {app, "application field", "a dictionary"},
            {Text(app, "id"), "application id field", "a string"},
            {Text(app, "name"), "application name field", "a string"},
            {achievement, "achievement field", "a dictionary"},
            {Text(achievement, "id"), "achievement id field", "a string"},
            {Text(achievement, "url"), "achievement url field", "a string"},
            {Text(achievement, "type"), "achievement type field", "a string"},
            {Text(achievement, "title"), "achievement name field", "a string"},
            {likes, "likes field", "a dictionary"},
            {Number(likes, "count"), "likes count field", "a number"},
            {comments, "comments field", "a dictionary"},
            {Number(comments, "count"), "comments count field", "a number"},
        };
        bool whole = true;
        for (const auto& check : checks) {
            if (check.value != nullptr) continue;
            ovwebtools::Log(
                ovwebtools::kLogMinor,
                "One item doesn't have the %s or this field isn't %s in getUserAchievements in data "
                "array!",
                check.what, check.kind);
            whole = false;
            break;
        }
        if (!whole) continue;
        SNSAchievementData record;
        // The slots are positional and do not follow the order of the checks: the title is in 0,
        // the element's own id in 1 and the achievement's id in 7.
        record.m_texts[0] = TextOr(achievement, "title");
        record.m_texts[1] = TextOr(&element, "id");
        record.m_texts[2] = TextOr(from, "id");
        record.m_texts[3] = TextOr(from, "name");
        record.m_texts[4] = TextOr(&element, "publish_time");
        record.m_texts[5] = TextOr(app, "id");
        record.m_texts[6] = TextOr(app, "name");
        record.m_texts[7] = TextOr(achievement, "id");
        record.m_texts[8] = TextOr(achievement, "url");
        record.m_texts[9] = TextOr(achievement, "type");
        // Number can be dereferenced without a test because both counts were among the checks
        // above; removing either check would allow a null pointer here.
        record.m_likes = Int32Of(*Number(likes, "count"));
        record.m_comments = Int32Of(*Number(comments, "count"));
        request.m_achievements.push_back(std::move(record));
    }
    return true;
}

}  // namespace sociallib::facebook
