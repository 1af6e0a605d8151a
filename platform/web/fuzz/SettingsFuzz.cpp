// libFuzzer target: the online settings reader over arbitrary text, as a
// changed or damaged data/config/online.json reaches it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/OnlineSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> log;
    const platform::OnlineSettings settings =
        platform::ReadOnlineSettings(text, "https://127.0.0.1:20443", log);
    // Keys are 8 characters or none; a sender is "TYPE:ID" or none; every
    // address is http or https.
    for (const std::string* key : {&settings.adServerKey, &settings.communityRequestKey})
        if (!key->empty() && key->size() != 8) __builtin_trap();
    if (!settings.customerCareSender.empty() && settings.customerCareSender.find(':') == std::string::npos)
        __builtin_trap();
    for (const std::string* address :
         {&settings.redirectServer, &settings.offerServer, &settings.gamePortal, &settings.staticImages,
          &settings.makerSite, &settings.communityWebApp})
        if (address->rfind("http", 0) != 0) __builtin_trap();
    return 0;
}
