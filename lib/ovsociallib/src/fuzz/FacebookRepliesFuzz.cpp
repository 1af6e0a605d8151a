// libFuzzer target: the nine Facebook response parsers over JSON trees that
// jsoncpp makes of arbitrary bytes (and over no reply); the avatar's
// download is a stand-in that fills the stream for some addresses.

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"
#include "webtools/Log.h"

namespace {

using namespace sociallib;

// These parsers share one signature and can run from a table; the avatar's also takes a download
// function, so ParseAll calls it separately.
bool (*const kParsers[])(const Json::Value*, SNSRequestState&) = {
    facebook::ParseFriendsResponse,     facebook::ParseFriendsDataResponse, facebook::ParseUserData,
    facebook::ParseUserNamesResponse,   facebook::ParseAppResponse,         facebook::ParseScoreResponse,
    facebook::ParseChangeScoreResponse, facebook::ParseGetUserAchievements,
};

// A null reply stands for no reply. Each parser gets a fresh request, so nothing one of them
// writes can change what the next one meets.
void ParseAll(const Json::Value* reply) {
    for (const auto parse : kParsers) {
        SNSRequestState request(CLIENT_SNS_FACEBOOK, nullptr, SNS_REQUEST_TYPE_NONE, SNS_RESPONSE_NONE,
                                SNS_REQUEST_STATE_PROCESSING);
        parse(reply, request);
    }
    SNSRequestState avatar(CLIENT_SNS_FACEBOOK, nullptr, SNS_REQUEST_TYPE_AVATAR, SNS_RESPONSE_NONE,
                           SNS_REQUEST_STATE_PROCESSING);
    // The address length picks the download's outcome, so the input can reach both: "a.png" (5
    // bytes) fills the stream, "ab.png" (6) leaves it empty.
    facebook::ParseAvatarResponse(reply, avatar, [](CDynamicMemoryStream& stream, const std::string& url) {
        if (url.size() % 2 == 1) stream.write(url.data(), static_cast<std::uint32_t>(url.size()));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static's initializer runs once, at the first input, and silences the log for the rest of
    // the run.
    static const bool quiet = [] {
        ovwebtools::SetLogSink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    Json::CharReaderBuilder builder;
    // Nesting deeper than this makes jsoncpp throw rather than exhaust the stack; the catch below
    // turns that into a failed parse.
    builder["stackLimit"] = 256;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value reply;
    std::string errors;
    const char* text = reinterpret_cast<const char*>(data);
    bool parsed = false;
    try {
        parsed = reader->parse(text, text + size, &reply, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    // A failed parse passes null, so a partly filled tree never reaches the parsers.
    ParseAll(parsed ? &reply : nullptr);
    return 0;
}
