// libFuzzer target: the reader of "serverConfig.sav" over arbitrary text: the
// table it fills holds no empty key or value, nothing past its buffers and no
// address off the configuration host.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string configUrl = "https://127.0.0.1:20443/ope/ServerConfig.php";
    std::map<std::string, std::string> table;
    int year = 0, day = 0;
    sociallib::OVWTServerConfig::ReadSavedText(text, configUrl, table, year, day);
    for (const auto& [key, value] : table) {
        if (key.empty() || value.empty() || key.size() > 31 || value.size() > 255) __builtin_trap();
        if (key == "VonderURL" && !sociallib::IsCommunityUrl(value, configUrl)) __builtin_trap();
    }
    // A second read of the same text adds nothing: the first value of a key wins.
    std::map<std::string, std::string> again = table;
    sociallib::OVWTServerConfig::ReadSavedText(text, configUrl, again, year, day);
    if (again != table) __builtin_trap();
    return 0;
}
