#include "datarecords/entities/EntityText.h"

#include <climits>
#include <cstdlib>

uint32_t ParseHex(const char* text) {
    // strtoul reads what "%x" reads, without the scan's undefined overflow.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
}

int ParseAnimationNumber(const std::string& text) {
    if (text.size() >= 2 && text[1] == 'x') return static_cast<int>(ParseHex(text.c_str() + 2));
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string ToBinarySpritePath(const std::string& path) {
    static const std::string kExtension = ".sprite";
    for (const char* folder : {"sprites/", "fonts/"}) {
        const std::string prefix = folder;
        if (path.size() < prefix.size() + kExtension.size()) continue;
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        if (path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) != 0) continue;
        return path.substr(prefix.size(), path.size() - prefix.size() - kExtension.size()) + ".bsprite";
    }
    return path;
}
