#pragma once
// JSON file helpers shared by larktool's verbs.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace larktool {

// Descriptions nest at most this deep.
constexpr int kMaxJsonNesting = 1000;

// Reads and parses a JSON file; false with a one-line message in `error` on
// failure (also for nesting deeper than kMaxJsonNesting).
bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error);
// Parses JSON text; false with a one-line message in `error` on failure.
bool ParseJson(const std::string& text, Json::Value& out, std::string& error);
// Pretty-prints a value with a trailing newline.
std::string WriteJson(const Json::Value& value);
// Pretty-prints a value with a trailing newline straight to `out`; false when
// the write failed.
bool WriteJson(const Json::Value& value, std::FILE* out);

// WriteJson's text of many values, with one writer made once.
class JsonTextWriter {
public:
    JsonTextWriter();
    ~JsonTextWriter();
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;
    // Appends WriteJson(value) to `text`.
    void Append(const Json::Value& value, std::string& text);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Sets `error` to "path: message" and returns false.
bool Fail(std::string& error, const std::string& path, const std::string& message);
// False (with `error` naming the member) when `obj` is not an object or has a
// member outside `allowed`.
bool CheckMembers(const Json::Value& obj, const std::string& path, std::initializer_list<const char*> allowed,
                  std::string& error);

// The path of a member; top-level members are named alone.
std::string Member(const std::string& path, const char* key);

// An integer within [low, high]. Checked as a 64-bit integer first: the JSON
// library aborts when a larger number is asked for as one.
bool IntIn(const Json::Value& v, std::int64_t low, std::int64_t high);

// A true-or-false member; a missing one keeps `out`.
bool ReadBool(const Json::Value& obj, const char* key, bool& out, const std::string& path,
              std::string& error);

// An integer member within [low, high]; a missing one keeps `out` unless required.
template <class T>
bool ReadInt(const Json::Value& obj, const char* key, std::int64_t low, std::int64_t high, T& out,
             const std::string& path, std::string& error, bool required = false) {
    const Json::Value& v = obj[key];
    if (v.isNull() && !required) return true;
    if (!IntIn(v, low, high)) {
        return Fail(error, Member(path, key),
                    "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
    }
    out = static_cast<T>(v.asInt64());
    return true;
}

// Reads a whole regular file into `out` in one piece; false when it cannot.
bool ReadFileBytes(const std::string& path, std::string& out);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool WriteFileBytes(const std::string& path, const void* bytes, std::size_t length);

}  // namespace larktool
