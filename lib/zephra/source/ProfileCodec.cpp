#include "lib/zephra/source/ProfileCodec.h"

#include <cstring>
#include <optional>

#include "lib/zephra/source/JsonAnswer.h"

namespace zephra {

CipherKey DefaultProfileKey() {
    return {0x3B, 0x91, 0xD4, 0x6E, 0x0A, 0xC7, 0x52, 0xF8, 0x19, 0xA3, 0x6D, 0xE0, 0x84, 0x2F, 0xB5, 0x47};
}

int EncodeProfileText(const Json::Value& profile, const CipherKey& key, std::string& out) {
    out.clear();
    const std::string text = StyledJsonText(profile);
    if (text.size() < 8) return kProfileTooShort;
    out = EncipherToText(text.data(), text.size(), key);
    return out.empty() ? kProfileNotEncoded : 0;
}

int DecodeProfileText(const std::string& text, const CipherKey& key, Json::Value& profile) {
    profile = Json::Value();
    const std::optional<std::string> bytes = DecipherText(text, key);
    if (!bytes) return kProfileNotDecrypted;
    // The padding, or any zero byte before it, ends the text.
    const std::size_t length = strnlen(bytes->data(), bytes->size());
    if (!ReadJsonAnswer(bytes->data(), length, JsonStrictness::kLenient, profile)) return kProfileNotJson;
    return 0;
}

Json::Value MakeDefaultProfile() {
    const char* const kTime = "2000-01-01 00:00:00Z";
    Json::Value profile(Json::objectValue);
    profile["credential"] = "iphone:user";
    for (const char* name : {"created", "modified", "last_session", "last_purchase"}) profile[name] = kTime;
    profile["total_spent"] = 0;
    profile["total_spent_currency"] = "USD";
    profile["adid"] = "adid";
    profile["operation"] = "operation";
    Json::Value store(Json::objectValue);
    store["name"] = "store";
    store["currency"] = "USD";
    Json::Value device(Json::objectValue);
    device["id"] = "id";
    device["model"] = "model";
    device["carrier"] = "carrier";
    device["valid_stores"].append(store);
    device["valid_stores"].append(store);
    device["download_code"] = "code";
    profile["devices"].append(device);
    for (const char* name : {"level", "xp", "total_playtime"}) profile[name] = 0;
    profile["country"] = "US";
    profile["language"] = "en";
    profile["inventory"]["cash"] = 0;
    profile["inventory"]["coins"] = 0;
    return profile;
}

bool PassesProfileFilter(const std::string& name, const Json::Value& value, const Json::Value& defaults) {
    if (name.empty()) return false;
    if (name[0] == '_') return true;
    if (!defaults.isObject() || !defaults.isMember(name)) return false;
    return value.isConvertibleTo(defaults[name].type());
}

void FilterProfileMembers(Json::Value& object, const Json::Value& defaults) {
    Json::Value kept(Json::objectValue);
    if (object.isObject()) {
        for (const std::string& name : object.getMemberNames())
            if (PassesProfileFilter(name, object[name], defaults)) kept[name] = object[name];
    }
    object.swap(kept);
}

Json::Value WithoutUnderscoreMembers(const Json::Value& profile) {
    if (!profile.isObject()) return profile;
    Json::Value kept(Json::objectValue);
    for (const std::string& name : profile.getMemberNames())
        if (name.empty() || name[0] != '_') kept[name] = profile[name];
    return kept;
}

}  // namespace zephra
