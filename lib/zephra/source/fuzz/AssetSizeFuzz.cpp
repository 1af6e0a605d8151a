// libFuzzer target: a size answer of the assets service, split into items
// as the facade does and read by its size reader. A size read is the first
// item's "size", a whole number from 0 up; a refusal leaves the output as it was.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<zephra::BaseJSONServiceResponse> items;
    zephra::BaseServiceManager::ParseMessages(reinterpret_cast<const char*>(data), size, items,
                                              zephra::Zephra_Galdon::kMetadataType);
    std::uint64_t read = 12345;
    if (!zephra::Zephra_Galdon::ReadAssetSize(items, read)) {
        if (read != 12345) __builtin_trap();
        return 0;
    }
    if (items.empty() || !items[0].GetJSONMessage().isObject()) __builtin_trap();
    const Json::Value& value = items[0].GetJSONMessage()["size"];
    if (!value.isUInt64() || value.type() == Json::realValue || value.asUInt64() != read) __builtin_trap();
    return 0;
}
