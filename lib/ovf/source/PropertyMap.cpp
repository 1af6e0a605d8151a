/*
 * Stores named, typed values in a sorted map and keeps the persistent ones in a text file.
 * SetProperty checks name and text, updates the map and, for a persistent entry, calls Save, which
 * rewrites the whole file. Load parses the same line format and puts its results straight into the
 * map, so loading triggers no save. Nothing here locks, so callers must not use one map from
 * several threads while it changes.
 */
#include "lib/ovf/source/PropertyMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/FileStream.h"

namespace ovf {
namespace {

PropertyMap* g_instance = nullptr;

constexpr int kSaveFlags = 0x41a;  // write, truncate, create, base folder 1
constexpr int kLoadFlags = 0x401;

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Accepts a decimal number only when the whole text is used and the value lies in min to max;
// `out` is left alone on failure. "12" passes, "12x" does not.
bool ParseInt64(const std::string& text, long long min, long long max, long long* out) {
    // strtoll would turn an empty text into 0 with nothing left over, which would pass the checks
    // below.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    *out = value;
    return true;
}

}  // namespace

// The factories set the type together with the matching union member; readers must pick the member
// by type. The flags stay 0 until SetProperty or Load fills them in.
PropertyMap::Value PropertyMap::Value::Int32(std::int32_t value) {
    Value v;
    v.type = kInt32;
    v.data.int32 = value;
    return v;
}

PropertyMap::Value PropertyMap::Value::Int64(std::int64_t value) {
    Value v;
    v.type = kInt64;
    v.data.int64 = value;
    return v;
}

PropertyMap::Value PropertyMap::Value::Float(float value) {
    Value v;
    v.type = kFloat;
    v.data.real = value;
    return v;
}

PropertyMap::Value PropertyMap::Value::Bool(bool value) {
    Value v;
    v.type = kBool;
    v.data.boolean = value;
    return v;
}

PropertyMap::Value PropertyMap::Value::String(const std::string& value) {
    Value v;
    v.type = kString;
    v.text = value;
    return v;
}

PropertyMap* PropertyMap::GetInstance() {
    return g_instance;
}

void PropertyMap::SetInstance(PropertyMap* instance) {
    g_instance = instance;
}

PropertyMap::PropertyMap() : m_reserved(0), m_properties(), m_verbose(false), m_save(false) {}

bool PropertyMap::SetProperty(const std::string& name, const Value& value, std::uint32_t flags) {
    if (name.empty()) return false;
    // Spaces separate the fields of a saved line and line breaks separate the lines, so neither
    // may occur in a name. A text value may hold spaces because it is the last field.
    for (char c : name) {
        if (c == ' ' || c == '\t' || IsLineBreak(c)) return false;
    }
    if (value.type == kString) {
        for (char c : value.text) {
            if (IsLineBreak(c)) return false;
        }
    }
    if (m_verbose) {
        switch (value.type) {
            case kInt32:
                Println("SetProperty %s -> %d", name.c_str(), value.data.int32);
                break;
            case kInt64:
                Println("SetProperty %s -> %lld", name.c_str(), static_cast<long long>(value.data.int64));
                break;
            case kFloat:
                Println("SetProperty %s -> %f", name.c_str(), static_cast<double>(value.data.real));
                break;
            case kBool:
                Println("SetProperty %s -> %s", name.c_str(), value.data.boolean ? "true" : "false");
                break;
            case kString:
                Println("SetProperty %s -> %s", name.c_str(), value.text.c_str());
                break;
            default:
                break;
        }
    }
    auto found = m_properties.find(name);
    if (found == m_properties.end()) {
        Value stored = value;
        stored.flags = flags;
        found = m_properties.emplace(name, stored).first;
    } else {
        // The fields are copied one by one to leave the flags alone. A name first stored as
        // persistent and later set with flags 0 is therefore still saved.
        found->second.type = value.type;
        found->second.data = value.data;
        found->second.text = value.text;
    }
    // The stored flags decide here, not the argument. The outcome of Save is not passed on: the
    // value is already in memory, so the result is true even when saving is off or fails.
    if ((found->second.flags & kPersistent) != 0) Save();
    return true;
}

PropertyMap::Lookup PropertyMap::GetProperty(const std::string& name, std::uint32_t type) const {
    Lookup lookup;
    const auto found = m_properties.find(name);
    if (found == m_properties.end()) return lookup;
    // The value is filled in even when the type differs, so a caller that gets kOtherType can
    // still see what is stored.
    lookup.value = found->second;
    lookup.result = (type == kAny || type == found->second.type) ? kFound : kOtherType;
    return lookup;
}

int PropertyMap::GetIntProperty(const std::string& name, int defaultValue) const {
    const Lookup lookup = GetProperty(name, kInt32);
    // No conversion takes place: an int64 property yields the default even when its number would
    // fit an int.
    return lookup.result == kFound ? lookup.value.data.int32 : defaultValue;
}

bool PropertyMap::SetIntProperty(const std::string& name, int value, std::uint32_t flags) {
    return SetProperty(name, Value::Int32(value), flags);
}

const char* PropertyMap::TypeName(std::uint32_t type) {
    // The order must follow the Type enum, which is the index. Load compares against these same
    // words, so changing one here makes it skip the lines written with it.
    static const char* const kNames[] = {"any", "int32", "int64", "float", "bool", "string", "invalid"};
    return type <= kInvalid ? kNames[type] : "invalid";
}

std::string PropertyMap::ValueToString(const Value& value, bool withTypePrefix) {
    char number[64] = {};
    std::string text;
    switch (value.type) {
        case kInt32:
            std::snprintf(number, sizeof(number), "%d", value.data.int32);
            break;
        case kInt64:
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value.data.int64));
            break;
        case kFloat:
            std::snprintf(number, sizeof(number), "%g", static_cast<double>(value.data.real));
            break;
        case kBool:
            // Booleans are written as 1 or 0, the only two texts Load takes for them.
            std::snprintf(number, sizeof(number), "%d", value.data.boolean ? 1 : 0);
            break;
        case kString:
            text = value.text;
            break;
        default:
            return std::string();
    }
    if (value.type != kString) text = number;
    if (!withTypePrefix) return text;
    return std::string("(") + TypeName(value.type) + ") " + text;
}

bool PropertyMap::Save() {
    if (!m_save) return false;
    FileStream file;
    if (!file.Open(kFileName, kSaveFlags)) return false;
    for (const auto& [name, value] : m_properties) {
        if ((value.flags & kPersistent) == 0) continue;
        // A property "volume" of type int32 with flags 5 and value 7 becomes "volume int32 4 7";
        // Load adds bit 0 again and gets 5.
        const std::string line = name + " " + TypeName(value.type) + " " +
                                 std::to_string(value.flags & ~static_cast<std::uint32_t>(kPersistent)) +
                                 " " + ValueToString(value, false) + "\n";
        file.Write(line.data(), static_cast<int>(line.size()));
    }
    file.Close();
    return true;
}

bool PropertyMap::Load() {
    FileStream file;
    if (!file.Open(kFileName, kLoadFlags)) return false;
    const int size = file.GetSize();
    std::string contents(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // A short read returns before any parsing, so the map is still as it was.
    if (size > 0 && file.Read(contents.data(), size) != size) return false;
    file.Close();

    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        // The last line may lack its line break; it then runs to the end of the contents.
        if (end == std::string::npos) end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        // Finds the three spaces that end name, type and flags. In "title string 0 hello big
        // world" they are at 5, 12 and 14, and everything after 14 is the value, inner spaces
        // included. Once a space is missing, npos carries through to c and the line is skipped.
        const std::size_t a = line.find(' ');
        const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        const std::size_t c = b == std::string::npos ? b : line.find(' ', b + 1);
        if (c == std::string::npos || a == 0) continue;
        const std::string name = line.substr(0, a);
        const std::string typeName = line.substr(a + 1, b - a - 1);
        const std::string valueText = line.substr(c + 1);
        long long flags = 0;
        // The upper limit is the largest 32-bit value, so the later cast to the flags loses
        // nothing.
        if (!ParseInt64(line.substr(b + 1, c - b - 1), 0, 0xffffffffLL, &flags)) continue;
        Value value;
        long long number = 0;
        if (typeName == "int32" && ParseInt64(valueText, INT32_MIN, INT32_MAX, &number)) {
            value = Value::Int32(static_cast<std::int32_t>(number));
        } else if (typeName == "int64" && ParseInt64(valueText, INT64_MIN, INT64_MAX, &number)) {
            value = Value::Int64(number);
        } else if (typeName == "bool" && (valueText == "0" || valueText == "1")) {
            value = Value::Bool(valueText == "1");
        } else if (typeName == "string") {
            // An empty text is valid here: the line then ends right after the third space.
            value = Value::String(valueText);
        } else if (typeName == "float" && !valueText.empty()) {
            char* endOfNumber = nullptr;
            const float real = std::strtof(valueText.c_str(), &endOfNumber);
            // Anything left behind the number, as in "1.5x", drops the line.
            if (*endOfNumber != '\0') continue;
            value = Value::Float(real);
        } else {
            continue;
        }
        value.flags = static_cast<std::uint32_t>(flags) | kPersistent;
        // Replaces an entry of the same name together with its flags, so the last of several lines
        // for one name wins. Entries the file does not mention stay in the map.
        m_properties[name] = value;
    }
    return true;
}

}  // namespace ovf
