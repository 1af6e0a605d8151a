/*
 * Turns text members of entities into numbers and file names.
 */
#include "datarecords/entities/EntityText.h"

#include <cctype>
#include <climits>
#include <cstdlib>

uint32_t ParseHex(const char* text) {
    // strtoul reads what "%x" reads, without the scan's undefined overflow.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
}

int ParseAnimationNumber(const std::string& text) {
    if (text.size() >= 2 && text[1] == 'x') {
        // Some texts put one separator between the prefix and the digits ("0x?1a").
        std::size_t digits = 2;
        // Only one character is skipped: in "0x?1a" the digits start at position 3, while a second
        // separator would make the number read as 0. The cast is needed because isxdigit is
        // undefined for negative char values.
        if (digits < text.size() && !std::isxdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        return static_cast<int>(ParseHex(text.c_str() + digits));
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, "3000000000" would change its value in the cast; it is clamped
    // to INT_MAX instead.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string ToBinarySpritePath(const std::string& path) {
    static const std::string kExtension = ".sprite";
    for (const char* folder : {"sprites/", "fonts/"}) {
        const std::string prefix = folder;
        // This length test must come first: it keeps the subtractions below from wrapping and
        // stops folder and extension from overlapping. "sprites/.sprite" just passes and gives
        // ".bsprite".
        if (path.size() < prefix.size() + kExtension.size()) continue;
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        if (path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) != 0) continue;
        return path.substr(prefix.size(), path.size() - prefix.size() - kExtension.size()) + ".bsprite";
    }
    return path;
}
