// libFuzzer target: a cached profile text read back (Base64, XXTEA, JSON).
// A text that reads gives a profile that encodes and reads back as itself;
// any other answers -6 or -24 with a null profile. The input read as a
// profile's JSON text goes through the same round trip.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/ProfileCodec.h"

namespace {

// The profile encodes (or is too short to) and reads back as the same text.
void RoundTrip(const Json::Value& profile, const zephra::CipherKey& key) {
    std::string text;
    const int encoded = zephra::EncodeProfileText(profile, key, text);
    if (encoded == zephra::kProfileTooShort) {
        if (!text.empty() || zephra::StyledJsonText(profile).size() >= 8) __builtin_trap();
        return;
    }
    if (encoded != 0 || text.empty()) __builtin_trap();
    Json::Value back;
    if (zephra::DecodeProfileText(text, key, back) != 0) __builtin_trap();
    if (zephra::StyledJsonText(back) != zephra::StyledJsonText(profile)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const zephra::CipherKey key = zephra::DefaultProfileKey();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value profile;
    const int decoded = zephra::DecodeProfileText(text, key, profile);
    if (decoded == 0) {
        RoundTrip(profile, key);
    } else if ((decoded != zephra::kProfileNotDecrypted && decoded != zephra::kProfileNotJson) ||
               !profile.isNull()) {
        __builtin_trap();
    }
    Json::Value parsed;
    if (zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, parsed))
        RoundTrip(parsed, key);
    return 0;
}
