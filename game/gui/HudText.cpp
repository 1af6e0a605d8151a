#include "game/gui/HudText.h"

namespace game {

std::string FormatGroupedNumber(std::int64_t value) {
    const bool negative = value < 0;
    // Through unsigned so the lowest value has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : value;
    std::string digits = std::to_string(magnitude);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return negative ? "-" + digits : digits;
}

}  // namespace game
