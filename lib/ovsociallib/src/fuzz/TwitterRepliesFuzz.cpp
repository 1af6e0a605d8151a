// libFuzzer target: the Twitter answers' readers over arbitrary bytes. Byte 0
// picks the reader (even: the friend ids, odd: the user information, read as
// the engine hands it over: the answer's objects when it is an array); the
// rest is the answer. Every id is one element of "ids"; every user one object.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/twitter/TwitteriOSOVSocialLib.h"
#include "platform/social/SimNetTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json::Value root;
    const bool parsed = platform::ParseAnswerJson(answer, root);
    if ((data[0] & 1) == 0) {
        const std::vector<std::string> ids = sociallib::ReadTwitterFriendIds(answer);
        const bool list = parsed && root.isObject() && root["ids"].isArray();
        if (ids.size() != (list ? root["ids"].size() : 0u)) __builtin_trap();
        return 0;
    }
    std::vector<Json::Value> users;
    if (parsed && root.isArray())
        for (const Json::Value& user : root)
            if (user.isObject()) users.push_back(user);
    const std::vector<sociallib::TwitterLocalFriendInfo> read = sociallib::ReadTwitterUsers(users);
    if (read.size() != users.size()) __builtin_trap();
    for (const sociallib::TwitterLocalFriendInfo& info : read)
        if (info.id.size() + info.name.size() + info.imageUrl.size() > answer.size() * 2 + 64 ||
            info.friendCount != 0)
            __builtin_trap();
    return 0;
}
