// libFuzzer target: percent-decoding of arbitrary text, and the round trip of
// arbitrary bytes through the encoder.

#include <cstddef>
#include <cstdint>
#include <string>

#include "webtools/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string decoded;
    ovwebtools::UrlDecode(text, decoded);
    if (decoded.size() > text.size()) __builtin_trap();
    std::string encoded;
    ovwebtools::UrlEncode(text, encoded);
    std::string back;
    ovwebtools::UrlDecode(encoded, back);
    if (back != text) __builtin_trap();
    return 0;
}
