// libFuzzer target: the welcome screen's readers of outside bytes, the
// content marker over arbitrary page text and the tag file reader. A marker
// is a piece of the page after its name that holds no quote or ";"; a tag
// read is the file's bytes, short and without control characters, fit for
// a header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/welcome/WelcomeScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string marker = game::ads::ExtractContentMarker(text);
    if (!marker.empty()) {
        if (marker.find_first_of("\";") != std::string::npos) __builtin_trap();
        if (text.find(marker) == std::string::npos || text.find("CntntVldtnIdntfr") == std::string::npos)
            __builtin_trap();
    }
    std::string tag;
    if (game::ads::ReadTagText(text, tag)) {
        if (tag != text || tag.empty()) __builtin_trap();
        for (char c : tag)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    } else if (!tag.empty()) {
        __builtin_trap();
    }
    return 0;
}
