// libFuzzer target: a service's answer split into items by the strict reader.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<zephra::BaseJSONServiceResponse> items;
    const int result =
        zephra::BaseServiceManager::ParseMessages(reinterpret_cast<const char*>(data), size, items, 26);
    if (result != 0 && !items.empty()) __builtin_trap();  // a failed parse appends nothing
    if (result == 0 && items.empty() && size > 0 && data[0] == '{') __builtin_trap();
    for (const auto& item : items) {
        if (item.GetType() != 26) __builtin_trap();
    }
    return 0;
}
