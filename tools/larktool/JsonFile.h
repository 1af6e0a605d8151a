#pragma once
// JSON file helpers shared by larktool's verbs.

#include <json/value.h>

#include <initializer_list>
#include <string>

namespace larktool {

// Reads and parses a JSON file; false with a message in `error` on failure.
bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error);
// Parses JSON text; false with a message in `error` on failure.
bool ParseJson(const std::string& text, Json::Value& out, std::string& error);
// Pretty-prints a value with a trailing newline.
std::string WriteJson(const Json::Value& value);

// Sets `error` to "path: message" and returns false.
bool Fail(std::string& error, const std::string& path, const std::string& message);
// False (with `error` naming the member) when `obj` is not an object or has a
// member outside `allowed`.
bool CheckMembers(const Json::Value& obj, const std::string& path, std::initializer_list<const char*> allowed,
                  std::string& error);

bool ReadFileBytes(const std::string& path, std::string& out);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace larktool
