// libFuzzer target: the "dateI" reader over arbitrary file contents.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/promotion/CrossPromotionTracker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string date;
    if (!game::ads::ReadInstallDate(text, date)) {
        if (!date.empty()) __builtin_trap();
        return 0;
    }
    // 1 to 32 characters of digits, "-", "_" and ":", found in the text.
    if (date.empty() || date.size() > 32 || text.find(date) == std::string::npos) __builtin_trap();
    for (const char c : date)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':')) __builtin_trap();
    return 0;
}
