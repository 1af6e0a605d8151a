// libFuzzer target: a key store text cut to the access token as the Game
// Center platform class cuts it, and a match's data read as the match
// encoder reads it; both must give back a piece of the text they were given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterOVSocialLib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string marker = sociallib::GCEncoding::kMarker;
    const std::string token = sociallib::GameCenterOVSocialLib::TokenOfStoredText(text);
    if (token != text && (token.empty() || text.size() < token.size() ||
                          text.compare(text.size() - token.size(), token.size(), token) != 0 ||
                          text.find(marker) + marker.size() + token.size() != text.size()))
        __builtin_trap();
    const std::optional<std::string> read = sociallib::GCEncoding::TokenOf(text);
    if (read.has_value() != (text.rfind(marker, 0) == 0)) __builtin_trap();
    if (read && marker + *read != text) __builtin_trap();
    return 0;
}
