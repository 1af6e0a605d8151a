// libFuzzer target: a hash answer of the assets service, split into items
// as the facade does and read by its hash reader. A hash read is 32
// hexadecimal digits the answer holds; a refusal leaves the output as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<zephra::BaseJSONServiceResponse> items;
    zephra::BaseServiceManager::ParseMessages(answer.data(), answer.size(), items,
                                              zephra::Zephra_Galdon::kMetadataType);
    std::string hash = "earlier";
    if (!zephra::Zephra_Galdon::ReadAssetHash(items, hash)) {
        if (hash != "earlier") __builtin_trap();
        return 0;
    }
    if (hash.size() != 32 || hash.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        __builtin_trap();
    // Hex digits need no escapes: the answer holds them as they are.
    if (answer.find(hash) == std::string::npos) __builtin_trap();
    return 0;
}
