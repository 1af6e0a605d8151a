// libFuzzer target: the user profile's field filter over any JSON object
// against the default profile. What it keeps is exactly the members that
// pass, unchanged; a member passes when its name begins with "_", or when
// the default names it and the value converts to the default's type by the
// table below (written out here, apart from jsoncpp's own test).

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/ProfileCodec.h"

namespace {

constexpr double kMinInt = -2147483648.0;
constexpr double kMaxInt = 2147483647.0;

// The default's member types are text, int, array and object.
bool Converts(const Json::Value& value, Json::ValueType to) {
    const Json::ValueType from = value.type();
    if (from == Json::nullValue) return true;
    switch (to) {
        case Json::intValue:
            switch (from) {
                case Json::intValue:
                    return value.asLargestInt() >= -2147483648LL && value.asLargestInt() <= 2147483647LL;
                case Json::uintValue:
                    return value.asLargestUInt() <= 2147483647ULL;
                case Json::realValue:
                    return value.asDouble() >= kMinInt && value.asDouble() <= kMaxInt;
                case Json::booleanValue:
                    return true;
                default:
                    return false;
            }
        case Json::stringValue:
            return from != Json::arrayValue && from != Json::objectValue;
        case Json::arrayValue:
        case Json::objectValue:
            return from == to;
        default:
            __builtin_trap();  // no such type in the default profile
    }
}

bool Passes(const std::string& name, const Json::Value& value, const Json::Value& defaults) {
    if (name.empty()) return false;
    if (name[0] == '_') return true;
    return defaults.isMember(name) && Converts(value, defaults[name].type());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The default as the profile keeps it: encoded, then read back.
    static const Json::Value defaults = [] {
        const zephra::CipherKey key = zephra::DefaultProfileKey();
        std::string text;
        Json::Value read;
        if (zephra::EncodeProfileText(zephra::MakeDefaultProfile(), key, text) != 0 ||
            zephra::DecodeProfileText(text, key, read) != 0 || read != zephra::MakeDefaultProfile())
            __builtin_trap();
        return read;
    }();
    Json::Value object;
    if (!zephra::ReadJsonAnswer(reinterpret_cast<const char*>(data), size, zephra::JsonStrictness::kLenient,
                                object) ||
        !object.isObject())
        return 0;
    Json::Value kept = object;
    zephra::FilterProfileMembers(kept, defaults);
    if (!kept.isObject()) __builtin_trap();
    for (const std::string& name : object.getMemberNames()) {
        const bool passes = Passes(name, object[name], defaults);
        if (passes != zephra::PassesProfileFilter(name, object[name], defaults)) __builtin_trap();
        if (passes != kept.isMember(name)) __builtin_trap();
        if (passes && kept[name] != object[name]) __builtin_trap();
    }
    for (const std::string& name : kept.getMemberNames())
        if (!object.isMember(name)) __builtin_trap();
    const Json::Value plain = zephra::WithoutUnderscoreMembers(object);
    for (const std::string& name : object.getMemberNames())
        if (plain.isMember(name) == (!name.empty() && name[0] == '_')) __builtin_trap();
    return 0;
}
