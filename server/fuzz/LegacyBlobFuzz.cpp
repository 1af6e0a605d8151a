// libFuzzer target: the older community client's blob decoder over any text
// a "b=" field may carry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/routes/Routes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view blob(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    // Six bits a character: never more bytes than 6n/8.
    if (larkserver::DecodeLegacyBlob(blob, bytes) && bytes.size() * 8 > size * 6) __builtin_trap();
    return 0;
}
