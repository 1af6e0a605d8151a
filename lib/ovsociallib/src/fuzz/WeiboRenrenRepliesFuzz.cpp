// libFuzzer target: the Sina Weibo and Renren answer handlers over arbitrary
// JSON trees. Byte 0 picks the network (bit 0: Renren), the request type
// (bits 1-4, of the list below) and whether the request is another
// network's (bit 5); byte 1 the pictures flag (bit 0), the friend filter or
// avatar size kept in the request (bits 1-2), a failure instead of an answer
// (bit 3) and no response at all (bit 4, Renren); the rest is the answer,
// parsed as JSON (texts that do not parse are skipped). The pictures come
// from a stand-in that fills the stream for some addresses. Whatever the
// tree, the request ends processing, done or failed; a failed one carries a
// text; every friend id kept is a decimal text; a request of another
// network is never touched by the network-bound rows.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/renren/RenrenParsers.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboParsers.h"
#include "webtools/Log.h"

namespace {

using namespace sociallib;

const int kTypes[] = {
    SNS_REQUEST_TYPE_UID,          SNS_REQUEST_TYPE_FRIENDS,     SNS_REQUEST_TYPE_FRIENDS_DATA,
    SNS_REQUEST_TYPE_USER_DATA,    SNS_REQUEST_TYPE_USER_NAMES,  SNS_REQUEST_TYPE_NAME,
    SNS_REQUEST_TYPE_AVATAR,       SNS_REQUEST_TYPE_LIKE_OBJECT, SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
    SNS_REQUEST_TYPE_POST_TO_WALL, SNS_REQUEST_TYPE_LIKE,
};

void Download(CDynamicMemoryStream& stream, const std::string& url) {
    if (url.size() % 2 == 1) stream.write(url.data(), static_cast<std::uint32_t>(url.size()));
}

bool IsDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '-' && c != '.' && c != 'e' && c != 'E' && c != '+') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ovwebtools::SetLogSink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    const bool renren = (data[0] & 1) != 0;
    const int type = kTypes[((data[0] >> 1) & 15) % (sizeof kTypes / sizeof kTypes[0])];
    const bool foreign = (data[0] & 32) != 0;
    const int network = foreign ? CLIENT_SNS_FACEBOOK : renren ? CLIENT_SNS_RENREN : CLIENT_SNS_SINA_WEIBO;
    Json::Value answer;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (!ParseJsonText(text, answer)) return 0;

    SNSRequestState request(network, nullptr, type, SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING);
    request.m_flag = (data[1] & 1) != 0;
    request.m_resultInt = (data[1] >> 1) & 3;
    const bool failure = (data[1] & 8) != 0;
    const bool noResponse = (data[1] & 16) != 0;
    if (renren) {
        if (failure)
            renren::HandleFailure("description", answer, request);
        else
            renren::HandleResponse(noResponse ? nullptr : &answer, request, &Download);
    } else if (failure) {
        sinaweibo::HandleFailure("description", answer, request);
    } else {
        sinaweibo::HandleResult(answer, request, "11", &Download);
    }

    const int state = request.m_state;
    if (state != SNS_REQUEST_STATE_PROCESSING && state != SNS_REQUEST_STATE_SUCCESS &&
        state != SNS_REQUEST_STATE_ERROR)
        __builtin_trap();
    if (failure && (state != SNS_REQUEST_STATE_ERROR || request.m_resultString.rfind("description", 0) != 0))
        __builtin_trap();
    if (state == SNS_REQUEST_STATE_ERROR && request.m_resultString.empty()) __builtin_trap();
    for (const std::string& id : request.m_resultList)
        if (!IsDecimal(id) || (renren && id.find_first_not_of("0123456789") != std::string::npos))
            __builtin_trap();
    // The network-bound rows leave another network's request as it was.
    const bool bound = renren
                           ? type == SNS_REQUEST_TYPE_FRIENDS || type == SNS_REQUEST_TYPE_FRIENDS_DATA ||
                                 type == SNS_REQUEST_TYPE_USER_DATA || type == SNS_REQUEST_TYPE_LIKE_OBJECT ||
                                 type == SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG
                           : type != SNS_REQUEST_TYPE_LIKE_OBJECT && type != SNS_REQUEST_TYPE_LIKE;
    if (foreign && bound && !failure && !(renren && noResponse) && state != SNS_REQUEST_STATE_PROCESSING)
        __builtin_trap();
    return 0;
}
