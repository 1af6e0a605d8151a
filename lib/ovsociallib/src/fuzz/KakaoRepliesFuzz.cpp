// libFuzzer target: the Kakao reply readers (the local user's reply and the
// friends reply) over arbitrary JSON trees. Byte 0 picks the reader (of the
// seven loads below) and whether there is no reply at all (bit 3); byte 1
// the pictures flag (bit 0) and the friends type (bits 1-2, 0 to 3); the
// rest is the reply, parsed as JSON (texts that do not parse are skipped).
// Pictures come from a stand-in that fills the stream for some addresses.
// Whatever the tree, the request ends done or failed; a failed local-user
// load carries no text, a failed friends load the friendsInfo text; a
// filtered load keeps only the listed ids; nothing is stored twice.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/kakao/KakaoParsers.h"
#include "webtools/Log.h"

namespace {

using namespace sociallib;

void Download(CDynamicMemoryStream& stream, const std::string& url) {
    if (url.size() % 2 == 1) stream.write(url.data(), static_cast<std::uint32_t>(url.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ovwebtools::SetLogSink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    Json::Value reply;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (!ParseJsonText(text, reply)) return 0;
    const int reader = (data[0] & 7) % 7;
    const bool none = (data[0] & 8) != 0;
    const int friendsType = (data[1] >> 1) & 3;
    const std::string ids = "12,123";

    SNSRequestState request(CLIENT_SNS_KAKAO, nullptr, SNS_REQUEST_TYPE_USER_DATA, SNS_RESPONSE_NONE,
                            SNS_REQUEST_STATE_PROCESSING);
    request.m_flag = (data[1] & 1) != 0;
    const Json::Value* given = none ? nullptr : &reply;
    const bool user = reader < 4;
    if (user) {
        kakao::ReadLocalUser(given, static_cast<kakao::UserLoad>(reader), request, &Download);
    } else {
        kakao::ReadFriends(given, static_cast<kakao::FriendsLoad>(reader - 4), friendsType, ids, request,
                           &Download);
    }

    const int state = request.m_state;
    if (state != SNS_REQUEST_STATE_SUCCESS && state != SNS_REQUEST_STATE_ERROR) __builtin_trap();
    if (state == SNS_REQUEST_STATE_ERROR &&
        request.m_resultString != (user ? std::string() : std::string(kakao::kErrorFriendsInfo)))
        __builtin_trap();
    if (none && state != SNS_REQUEST_STATE_ERROR) __builtin_trap();
    if (reader - 4 == static_cast<int>(kakao::FriendsLoad::kWithIds))
        for (const auto& [id, record] : request.m_userData)
            if ((id != "12" && id != "123") || record.getValue(SNSUserData::kId) != id) __builtin_trap();
    for (const auto& [id, record] : request.m_userData)
        if (record.hasData() != request.m_flag) __builtin_trap();
    return 0;
}
