// libFuzzer target: the paying-user answer reader over arbitrary bodies: it
// reads only a JSON object, and leaves the exclusions as they were otherwise.
// The JSON reader ends a text at its first zero byte, so the object is what
// comes before it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/AdViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool banners = true, interstitials = false;
    const bool read = game::ads::ReadPayingUserAnswer(body, banners, interstitials);
    if (!read && (!banners || interstitials)) __builtin_trap();
    // An object opens with "{" after blanks and closes with "}" before them.
    if (read) {
        const std::string text = body.substr(0, body.find('\0'));
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        if (first == std::string::npos || text[first] != '{' || text[last] != '}') __builtin_trap();
    }
    return 0;
}
