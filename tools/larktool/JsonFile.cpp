#include "tools/larktool/JsonFile.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

#include "tools/larktool/VerbUtil.h"

namespace larktool {

bool Fail(std::string& error, const std::string& path, const std::string& message) {
    error = path + ": " + message;
    return false;
}

bool CheckMembers(const Json::Value& obj, const std::string& path, std::initializer_list<const char*> allowed,
                  std::string& error) {
    if (!obj.isObject()) return Fail(error, path, "expected an object");
    for (const std::string& member : obj.getMemberNames()) {
        bool known = false;
        for (const char* name : allowed) known = known || member == name;
        if (!known) return Fail(error, path, "unknown member \"" + member + "\"");
    }
    return true;
}

std::string Member(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

bool IntIn(const Json::Value& v, std::int64_t low, std::int64_t high) {
    return v.isInt64() && v.asInt64() >= low && v.asInt64() <= high;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxJsonNesting;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The library throws when the nesting passes the limit; nothing else here throws.
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &out, &error)) return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    error = "not valid JSON: " + OneLine(error);
    return false;
}

bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error) {
    std::string text;
    if (!ReadFileBytes(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    return ParseJson(text, out, error);
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, value) + "\n";
}

}  // namespace larktool
