#pragma once
// The field and text helpers the records share. Internal to the library.

#include <algorithm>
#include <string>
#include <utility>

#include "iap/Codes.h"
#include "webtools/JsonArguments.h"

namespace iap {

using TextField = ovwebtools::ArgumentWrapper<std::string>;

inline bool IsSetText(const TextField& field) {
    return field.IsSet() && !field.Get().empty();
}

// The text, or null when unset or empty.
inline const char* TextOrNull(const TextField& field) {
    return IsSetText(field) ? field.Get().c_str() : nullptr;
}

inline void ClearText(TextField& field) {
    field.Get().clear();
    field.Unset();
}

// A member of the field's type into the field; a missing, null or mistyped
// one leaves it as it was.
template <class T>
void ReadIfTyped(const ovwebtools::JsonReader& reader, const char* name, T& field) {
    T value{};
    if (reader.read(name, value) == kOk) field = std::move(value);
}

// A name that joins a folder into a file path, or a URL path into one
// segment: [A-Za-z0-9._-] only, not empty, without "..".
inline bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// The compact JSON text of what the record writes, and a newline.
template <class Record>
std::string RecordText(const Record& record) {
    ovwebtools::JsonWriter writer;
    record.write(writer);
    std::string text;
    writer.ToString(text);
    return text;
}

}  // namespace iap
