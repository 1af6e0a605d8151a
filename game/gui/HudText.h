#pragma once
// Texts the HUD windows share: amounts with their thousands grouped.

#include <cstdint>
#include <string>

namespace game {

// Thousands separated by commas ("12,345", "-1,000"), until the language's
// number format exists.
std::string FormatGroupedNumber(std::int64_t value);

}  // namespace game
