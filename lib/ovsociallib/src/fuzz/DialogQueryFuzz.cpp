// libFuzzer target: a web dialog's result query read as the platform class
// reads it (parseURLParams), and the id-list check over the same text.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json::Value params = sociallib::facebook::ParseURLParams(&text);
    if (!params["to"].isArray()) __builtin_trap();
    sociallib::facebook::IsIdList(text);
    return 0;
}
