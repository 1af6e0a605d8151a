// libFuzzer target: the message component's success and error hooks over
// arbitrary payloads: one outcome each, at most 500 items and no more than
// the payload holds, every item text within 127 characters.

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    community_fuzz::Input input;
    if (!community_fuzz::ReadInput(data, size, {74, 75, 76, 77, 91, 92, 93}, input)) return 0;
    community_fuzz::Setup setup;
    sociallib::OVWTMessage message(setup.context);
    community_fuzz::Feed(message, setup, input);
    const auto& items = message.Items();
    if (items.size() > static_cast<std::size_t>(sociallib::OVWTMessage::kMaxItems)) __builtin_trap();
    if (items.size() > input.payload.size()) __builtin_trap();
    for (const auto& item : items)
        for (const std::string& text : item.texts) community_fuzz::Within(text, 127);
    community_fuzz::Within(message.WholeReply(), input.payload.size());
    return 0;
}
