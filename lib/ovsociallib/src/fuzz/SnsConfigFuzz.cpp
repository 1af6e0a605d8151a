// libFuzzer target: the "snsconfig.json" loader over arbitrary text, with
// every setter and device ability set, then one request per network.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovsociallib/src/ClientSNSInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sociallib::ClientSNSInterface::Settings settings;
    // Whatever file name is asked for, the fuzzed text comes back. The lambda holds a reference,
    // so text must outlive the client.
    settings.readFile = [&text](const char*) { return text; };
    std::size_t handed = 0;
    // The added 1 lets an empty value count too: "abc" adds 4, "" adds 1.
    const auto count = [&handed](const std::string& value) { handed += value.size() + 1; };
    sociallib::PlatformSetters& s = settings.setters;
    // Each setter gets its own copy of the callback, but all copies add to the one total by
    // reference.
    for (auto* setter : {&s.vkAppId, &s.vkClientId, &s.twitterApiKey, &s.twitterConsumerKey,
                         &s.twitterConsumerSecret, &s.sinaWeiboAppKey, &s.sinaWeiboAppSecret, &s.kakaoAppId,
                         &s.kakaoAppSecret, &s.renrenApiKey, &s.renrenSecretKey, &s.renrenAppId})
        *setter = count;
    settings.device.gameCenterAvailable = [] { return true; };
    settings.device.canSendMail = [] { return true; };
    settings.device.canSendText = [] { return true; };
    sociallib::ClientSNSInterface client(settings);
    for (int network = 0; network < sociallib::kNetworkCount; ++network) {
        client.initSNS(network);
        client.setSNSInitialized(network);
        client.getName(network);
    }
    // Every request is served or fails; none is left behind.
    for (int frame = 0; frame < 4 * sociallib::kNetworkCount + 4 && client.queueSize() > 0; ++frame) {
        // A finished request is removed only after an update that returns true. The frame limit
        // ends the loop even when a request never finishes; with 10 networks it would be 44
        // frames.
        if (client.update()) client.removeCurrentRequestIfDone();
    }
    // Reached with requests left only when the frames ran out, so a stuck request traps here.
    if (client.queueSize() != 0) __builtin_trap();
    return 0;
}
