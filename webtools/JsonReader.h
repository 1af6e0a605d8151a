#pragma once
// A read-only view of one JSON value, with typed reads that answer result
// codes instead of throwing. Readers on members and elements share the parsed
// document, so taking one copies nothing. Parsing is the one place jsoncpp may
// throw (its nesting limit, 256 here); it is caught there.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webtools/ResultCodes.h"

namespace Json {
class Value;
}

namespace ovwebtools {

// A member name bound to a target: what `reader >> ByName(...)` reads into and
// `writer << ByName(...)` writes from (see webtools/JsonArguments.h).
template <class T>
struct NameValuePair {
    const char* name;
    T& value;
};

template <class T>
NameValuePair<T> ByName(const char* name, T& value) {
    return {name, value};
}

class JsonReader {
public:
    // Iterates over the elements of an array, or the member values of an
    // object in member-name order (byte order).
    class Iterator {
    public:
        JsonReader operator*() const;
        // The current member's name over an object; empty over an array.
        const std::string& key() const;
        Iterator& operator++();
        Iterator operator++(int);
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

        struct Items;

    private:
        friend class JsonReader;
        std::shared_ptr<const Json::Value> m_root;
        std::shared_ptr<const Items> m_items;
        std::size_t m_index = 0;
    };

    // A reader on a null value.
    JsonReader();
    // Parses `text`; a text that does not parse (or a null pointer) gives null.
    explicit JsonReader(const std::string& text);
    explicit JsonReader(const char* text);
    // A reader on `value`, which lives inside the document `root` keeps alive
    // (null `value`: the JSON null).
    JsonReader(std::shared_ptr<const Json::Value> root, const Json::Value* value);
    JsonReader(const JsonReader& other);
    JsonReader& operator=(const JsonReader& other);
    ~JsonReader();

    // Replaces the held value with the parsed text: 0, or 0x80000002 (and a
    // null value) for a null or unparsable text.
    ResultCode parse(const std::string& text);
    ResultCode parse(const char* text);

    bool IsValid() const;  // the held value is not null
    bool IsObject() const;
    bool IsArray() const;
    // Elements of an array or members of an object; 0 for other values.
    unsigned size() const;
    // The value is an object holding a member `name` (which may be null).
    bool HasMember(const char* name) const;

    // A reader on the member; a null reader for a null name, a missing member
    // or a value that is not an object.
    JsonReader operator[](const char* name) const;
    // A reader on the element; a null reader when the value is not an array
    // or the index is out of range.
    JsonReader operator[](int index) const;

    Iterator begin() const;
    Iterator end() const;

    // Typed reads of the held value: 0x80000003 when it is null, 0x80000002
    // unless it is a JSON string / an integer that fits / a boolean / a number.
    ResultCode read(std::string& target) const;
    ResultCode read(int& target) const;
    ResultCode read(unsigned& target) const;
    ResultCode read(std::int64_t& target) const;
    ResultCode read(std::uint64_t& target) const;
    ResultCode read(bool& target) const;
    ResultCode read(double& target) const;

    // A named read: 0x80000003 when the value is null or not an object,
    // 0x80000002 when the member is missing; else the typed read of it.
    template <class T>
    ResultCode read(const char* name, T& target) const {
        if (!IsObject()) return kErrorWrongState;
        if (!HasMember(name)) return kErrorBadArgument;
        return (*this)[name].read(target);
    }

    // Every member as (name, compact JSON text of its value), replacing the
    // map's content; 0x80000003 when the value is not an object.
    ResultCode read(std::map<std::string, std::string>& members) const;
    // Appends, in member-name order, every member whose name is not in
    // [begin, end) as (name, JSON text); 0x80000003 when the value is not an
    // object, 0x80000002 for a null range or a null name in it.
    ResultCode readMembersExcept(const char* const* begin, const char* const* end,
                                 std::vector<std::pair<std::string, std::string>>& members) const;

    // The compact JSON text of the held value ("null" for none).
    std::string ToString() const;
    ResultCode ToString(std::string& text) const;

    // The held value (the JSON null when there is none).
    const Json::Value& GetValue() const;

    template <class T>
    static NameValuePair<T> ByName(const char* name, T& value) {
        return {name, value};
    }

private:
    bool Load(const char* begin, const char* end);

    std::shared_ptr<const Json::Value> m_root;
    const Json::Value* m_value = nullptr;
};

}  // namespace ovwebtools
