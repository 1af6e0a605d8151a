// libFuzzer target: the friend-list component's success and error hooks
// over arbitrary payloads: one outcome each, the entries held to the records
// the payload holds and to 500 whatever it announces, every text within
// its buffer, every reader safe on and around the list.

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    community_fuzz::Input input;
    if (!community_fuzz::ReadInput(data, size, {59, 61}, input)) return 0;
    community_fuzz::Setup setup;
    sociallib::OVWTUserFriend friends(setup.context);
    community_fuzz::Feed(friends, setup, input);
    const int records = friends.getTotalRecords();
    if (records > sociallib::OVWTUserFriend::kMaxRecords || friends.getFriendCount() > records)
        __builtin_trap();
    if (records > static_cast<int>(input.payload.size())) __builtin_trap();
    using community_fuzz::Within;
    for (int i = -1; i <= records; ++i) {
        Within(friends.getUserNumber(i), 127);
        Within(friends.getFriendName(i), 127);
        Within(friends.getFriendCountry(i), 127);
        Within(friends.getCurrentGame(i), 127);
        Within(friends.getFriendLanguage(i), 2);
        Within(friends.getFriendPicture(i), 1023);
        Within(friends.getFriendImageChangeTime(i), 31);
        if (friends.getFriendState(i) != -1 && (i < 0 || i >= friends.getFriendCount())) __builtin_trap();
        if (friends.isFlagSet(i) != 0 && friends.isFlagSet(i) != 1) __builtin_trap();
    }
    return 0;
}
