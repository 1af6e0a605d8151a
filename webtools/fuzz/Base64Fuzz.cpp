// libFuzzer target: Base64 decoding of arbitrary text in both modes, into a
// buffer of exactly the announced size (AddressSanitizer sees any overrun).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "webtools/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int mode = 0; mode <= 1; ++mode) {
        const std::size_t capacity = ovwebtools::Base64DecodedSize(text, mode);
        auto buffer = std::make_unique<std::uint8_t[]>(capacity);
        if (ovwebtools::Base64Decode(text, buffer.get(), capacity, mode) > capacity) __builtin_trap();
    }
    // Any bytes survive encoding and decoding, with and without line breaks.
    for (unsigned width : {0u, 76u}) {
        std::string encoded;
        ovwebtools::Base64Encode(data, size, encoded, width);
        const std::size_t decodedSize = ovwebtools::Base64DecodedSize(encoded, 1);
        auto decoded = std::make_unique<std::uint8_t[]>(decodedSize);
        const std::size_t written = ovwebtools::Base64Decode(encoded, decoded.get(), decodedSize, 1);
        if (written != size || (size != 0 && std::memcmp(decoded.get(), data, size) != 0)) __builtin_trap();
    }
    return 0;
}
