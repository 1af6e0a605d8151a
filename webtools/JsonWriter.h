#pragma once
// Builds one JSON value: its own root, null at first, or a member of a parent
// writer's object. Every operation answers a result code; none throws.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webtools/CustomArgument.h"
#include "webtools/JsonReader.h"
#include "webtools/ResultCodes.h"

namespace Json {
class Value;
}

namespace ovwebtools {

class JsonWriter {
public:
    // A writer on its own null root.
    JsonWriter();
    // A writer on the member `name` of the parent's value: the parent's value
    // becomes an object first and the member is created as null. The child is
    // valid while the parent keeps that object (no later write of another kind).
    JsonWriter(JsonWriter& parent, const char* name);
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter();

    Json::Value& GetValue();
    const Json::Value& GetValue() const;

    // Sets the value to a JSON string, integer, number or boolean; 0
    // (0x80000002 for a null text).
    ResultCode write(const std::string& text);
    ResultCode write(const char* text);
    ResultCode write(int value);
    ResultCode write(unsigned value);
    ResultCode write(std::int64_t value);
    ResultCode write(std::uint64_t value);
    ResultCode write(double value);
    ResultCode write(bool value);

    // Sets the member `name` of the value (made an object first), replacing
    // one of that name; 0, or 0x80000002 for a null text.
    ResultCode insert(const std::string& name, const std::string& text);
    ResultCode insert(const std::string& name, const char* text);
    ResultCode insert(const std::string& name, int value);
    ResultCode insert(const std::string& name, unsigned value);
    ResultCode insert(const std::string& name, std::int64_t value);
    ResultCode insert(const std::string& name, std::uint64_t value);
    ResultCode insert(const std::string& name, double value);
    ResultCode insert(const std::string& name, bool value);
    // Stores the value another writer built as the member `name`.
    ResultCode insert(const std::string& name, const JsonWriter& value);

    // Each entry, in name order, as a member of its kind (a text as a string,
    // an integer as an integer, JSON text as its value); stops at the first
    // entry that does not convert and returns 0x80000002.
    ResultCode insertAll(const std::map<std::string, CustomArgument>& members);
    // Each (name, JSON text) in order as a member, replacing one of that name;
    // stops at the first text that does not parse (0x80000002).
    ResultCode insertRawList(const std::vector<std::pair<std::string, std::string>>& members);

    // Lists: makes the value an empty array unless it is one, and appends the
    // value another writer built.
    ResultCode makeArray();
    ResultCode append(const JsonWriter& element);

    bool IsObject() const;
    bool IsArray() const;

    // The compact JSON text of the value.
    std::string ToString() const;
    // Replaces `text` with the compact JSON text and a newline; 0.
    ResultCode ToString(std::string& text) const;

    template <class T>
    static NameValuePair<T> ByName(const char* name, T& value) {
        return {name, value};
    }

    // Makes the value an object unless it is one.
    void MakeObject();

private:
    ResultCode InsertValue(const std::string& name, Json::Value value);

    std::unique_ptr<Json::Value> m_own;
    Json::Value* m_value = nullptr;
};

}  // namespace ovwebtools
