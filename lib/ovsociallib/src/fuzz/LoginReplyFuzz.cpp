// libFuzzer target: the login component's success and error hooks over
// arbitrary payloads: one outcome each, every kept text within its buffer.

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    community_fuzz::Input input;
    if (!community_fuzz::ReadInput(data, size, {11, 15, 16, 17, 83, 95, 127}, input)) return 0;
    community_fuzz::Setup setup;
    sociallib::OVWTLogin login(setup.context);
    community_fuzz::Feed(login, setup, input);
    using community_fuzz::Within;
    Within(login.GetSid(), 127);
    Within(login.GetSuggestedName(), 17);
    Within(login.GetErrorText1(), 49);
    Within(login.GetErrorText2(), 49);
    Within(login.GetPushInformation().text1, 31);
    Within(login.GetPushInformation().text2, 31);
    Within(login.GetPushInformation().text5, 255);
    if (login.GetTriples().size() > input.payload.size() + 1) __builtin_trap();
    for (const auto& triple : login.GetTriples()) Within(triple.text, 255);
    if (login.isLoggedIn() && login.GetUserName().empty()) __builtin_trap();
    return 0;
}
