// libFuzzer target: the property-list data text of the old identity
// locations. Whatever it accepts must come back from its own text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/OrvelleID.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes = "stale";
    if (!OrvelleID::ParsePropertyListData(text, bytes)) {
        if (!bytes.empty()) __builtin_trap();
        return 0;
    }
    const std::string again =
        OrvelleID::PropertyListDataText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::string reread;
    if (!OrvelleID::ParsePropertyListData(again, reread) || reread != bytes) __builtin_trap();
    return 0;
}
