#include "server/core/SharedSettings.h"

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

namespace larkserver {

namespace {

bool Printable(const std::string& text) {
    for (const unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

}  // namespace

bool ReadSharedSettings(const std::string& path, SharedSettings& settings, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the online settings " + path + " cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 32;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !root.isObject()) {
        error = "the online settings " + path + " are not a JSON object";
        return false;
    }
    const struct {
        const char* name;
        std::string SharedSettings::*field;
        std::size_t length;  // 0: any up to 64
    } members[] = {{"customerCareSender", &SharedSettings::customerCareSender, 0},
                   {"adServerKey", &SharedSettings::adServerKey, 8},
                   {"communityRequestKey", &SharedSettings::communityRequestKey, 8}};
    for (const auto& member : members) {
        const Json::Value& value = root[member.name];
        if (value.isNull()) continue;
        const bool good =
            value.isString() && Printable(value.asString()) && !value.asString().empty() &&
            (member.length == 0 ? value.asString().size() <= 64 : value.asString().size() == member.length);
        if (!good) {
            error = std::string("the online settings' member \"") + member.name + "\" is refused";
            return false;
        }
        settings.*member.field = value.asString();
    }
    return true;
}

}  // namespace larkserver
