#pragma once
// JSON file helpers shared by larktool's verbs.

#include <json/value.h>

#include <string>

namespace larktool {

// Reads and parses a JSON file; false with a message in `error` on failure.
bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error);
// Parses JSON text; false with a message in `error` on failure.
bool ParseJson(const std::string& text, Json::Value& out, std::string& error);
// Pretty-prints a value with a trailing newline.
std::string WriteJson(const Json::Value& value);

bool ReadFileBytes(const std::string& path, std::string& out);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace larktool
