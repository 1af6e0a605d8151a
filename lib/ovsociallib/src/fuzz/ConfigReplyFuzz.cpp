// libFuzzer target: the community configuration's reply over arbitrary
// bytes, through the reply check into its success and error hooks: at most
// one outcome reaches the client, and the table keeps only what may steer
// the community requests.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sociallib::OVWTManager& manager = community_fuzz::Setup::Manager();
    if (size == 0 || size > (1u << 16)) return 0;
    // The first byte chooses the head: a success, an error, or the bytes alone.
    static const char* const kHeads[] = {"f|1|r|s|", "g|1|r|e|", "f|1|r|e|101|", ""};
    std::string reply =
        std::string(kHeads[data[0] % 4]) + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    sociallib::CommunitySettings settings;
    settings.serverUrl = "https://127.0.0.1:20443";
    settings.readFile = [](const char*) { return std::string("OGI:41527\nGameVer:1.0.0a\n"); };
    settings.savedConfigPath = "/nonexistent-lark-folder/serverConfig.sav";  // saving fails, nothing is left
    settings.today = [](int& year, int& day) { year = day = 0; };
    sociallib::CommunityConfig config;
    community_fuzz::CountingClient client;
    sociallib::CommunityContext context{manager, client, config, settings};
    sociallib::OVWTServerConfig component(context, "1.0.0a", 0);
    component.OnUpdateResponse(1, reply, true);
    if (client.outcomes > 1) __builtin_trap();
    if (config.loaded && !sociallib::OVWTServerConfig::HasRequiredEntries(config.table)) __builtin_trap();
    for (const auto& [key, value] : config.table) {
        if (key.empty() || value.empty()) __builtin_trap();
        if (key == "VonderURL" && !sociallib::IsCommunityUrl(value, component.GetUrl())) __builtin_trap();
    }
    return 0;
}
