// libFuzzer target: the age field's and the parent address's checks over
// arbitrary text; each accepts exactly what its pattern matches.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "game/ads/agegate/AgeGate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bounded: the patterns' matcher recurses per character.
    if (size > 256) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::regex age("(^1\\d{2}$)|(^[1-9]\\d?$)", std::regex::icase);
    static const std::regex email("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    const bool ageMatches = text.empty() || std::regex_search(text, age);
    if (game::ads::IsAllowedAge(text) != ageMatches) __builtin_trap();
    if (game::ads::IsValidParentEmail(text) != std::regex_match(text, email)) __builtin_trap();
    return 0;
}
