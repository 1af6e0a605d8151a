// libFuzzer target: the user component's success and error hooks over
// arbitrary payloads, the news replies through the XML and RSS readers
// among them: one outcome each, every kept text within its buffer.

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    community_fuzz::Input input;
    if (!community_fuzz::ReadInput(data, size, {52, 53, 70, 81, 85, 88, 97, 101, 115, 128, 204}, input))
        return 0;
    community_fuzz::Setup setup;
    sociallib::OVWTUser user(setup.context);
    community_fuzz::Feed(user, setup, input);
    using community_fuzz::Within;
    Within(user.getUserName(), 17);
    Within(user.getEmail(), 127);
    Within(user.getCountry(), 127);
    Within(user.getFirstName(), 127);
    Within(user.getLastName(), 127);
    Within(user.getBirthday(), 127);
    Within(user.getAvatarId(), 127);
    Within(user.getImageChangeTime(), 127);
    Within(user.getPictureUrl(), 1023);
    Within(user.getNamedAvatarId(), 31);
    Within(user.getNamedImageChangeTime(), 31);
    Within(user.getNamedPictureUrl(), 1023);
    Within(user.getAvatarData(), input.payload.size());
    for (const int list : {1, 2})
        for (const auto& channel : user.getNews(list)) Within(channel.title, input.payload.size());
    return 0;
}
