// libFuzzer target: the free-cash answer check over arbitrary bodies.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ads/controller/FreeCashQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // Visible only for UTF-8 text naming a network.
    if (game::ads::AnswerNamesFreeCashNetwork(body)) {
        if (!game::ads::IsUtf8Text(body)) __builtin_trap();
        bool named = false;
        for (const char* network : {"FLURRY", "BURSTLY", "TAPVIDEO", "ADCOLONY"})
            named = named || body.find(network) != std::string::npos;
        if (!named) __builtin_trap();
    }
    return 0;
}
