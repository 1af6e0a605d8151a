// libFuzzer target: a friend's "townInfo" record (JSON, the Base64 name, the
// name filter, the level clamp) over arbitrary text: a name never over 64
// bytes nor holding a control character, a level 0 (absent) or within the
// level table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/contracts/NameFilter.h"
#include "game/online/friends/FriendTowns.h"

namespace {

// Stars out "darn" (the filter's answer may be longer than its input).
class Filter : public game::INameFilter {
public:
    std::string CheckText(const std::string& text) const override {
        const std::size_t at = text.find("darn");
        return at == std::string::npos ? std::string()
                                       : text.substr(0, at) + "********" + text.substr(at + 4);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Filter filter;
    const game::sns::FriendTownLimits limits{&filter, 60};
    game::sns::FriendInfo info;
    if (!game::sns::ReadTownInfo(std::string(reinterpret_cast<const char*>(data), size), limits, info))
        return 0;
    if (info.name.size() > 64 || info.level < 0 || info.level > 60) __builtin_trap();
    for (const unsigned char c : info.name)
        if (c < 0x20 || c == 0x7F) __builtin_trap();
    return 0;
}
