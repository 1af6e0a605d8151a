// libFuzzer target: the web app's Base64 decoder over arbitrary text, as a
// command link hands it in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/ovlive2/ovive2/RequestData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::optional<std::string> bytes = ovlive2::DecodeLength(text, size);
    // Three bytes for every four characters at most; none unless whole groups.
    if (bytes.has_value() && (size % 4 != 0 || bytes->size() > size / 4 * 3)) __builtin_trap();
    if (!bytes.has_value() && size % 4 == 0) __builtin_trap();
    (void)ovlive2::Decode(std::string(text, size));
    return 0;
}
