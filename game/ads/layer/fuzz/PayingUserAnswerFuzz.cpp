// libFuzzer target: the paying-user answer reader over arbitrary bodies: it
// reads only a JSON object, and leaves the exclusions as they were otherwise.

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "game/ads/layer/AdViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool banners = true, interstitials = false;
    const bool read = game::ads::ReadPayingUserAnswer(body, banners, interstitials);
    if (!read && (!banners || interstitials)) __builtin_trap();
    if (read) {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = 256;
        builder["failIfExtra"] = true;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value value;
        std::string errors;
        bool object = false;
        try {
            object =
                reader->parse(body.data(), body.data() + body.size(), &value, &errors) && value.isObject();
        } catch (const std::exception&) {
        }
        if (!object) __builtin_trap();
    }
    return 0;
}
