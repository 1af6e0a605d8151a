// libFuzzer target: an asset's metadata answer as "check_metadata" reads it.
// The output is always an object with the asset's name and the answer's
// text "hash" (empty when there is none).

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/AssetsCRMService.h"
#include "webtools/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string output = iap::ReadMetadataAnswer(body, "gems.png");
    std::string hash = "unread";
    if (ovwebtools::JsonReader(body).read("hash", hash) != 0) hash.clear();
    const ovwebtools::JsonReader reader(output);
    std::string name, written;
    if (!reader.IsObject() || reader.size() != 2 || reader.read("asset_name", name) != 0 ||
        name != "gems.png" || reader.read("icon_hash", written) != 0 || written != hash)
        __builtin_trap();
    return 0;
}
