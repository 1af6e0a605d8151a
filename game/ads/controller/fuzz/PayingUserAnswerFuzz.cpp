// libFuzzer target: the paying-user answer reader over arbitrary bodies: it
// reads only a JSON object (what it reads opens with "{" after blanks; the
// JSON reader ends a text at a zero byte outside a string, so what follows
// one is not judged), and leaves the exclusions as they were otherwise.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/AdViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool banners = true, interstitials = false;
    const bool read = game::ads::ReadPayingUserAnswer(body, banners, interstitials);
    if (!read && (!banners || interstitials)) __builtin_trap();
    if (read) {
        const std::size_t first = body.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || body[first] != '{') __builtin_trap();
    }
    return 0;
}
