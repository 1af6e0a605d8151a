#pragma once
// One parameter of a tracking event: a number, a flag or a text, with the tag
// that says which. A value made from a null text is the end-of-list marker;
// an empty text is an ordinary parameter. Texts are owned by the value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Json {
class Value;
}

namespace ovot {

class EventValue {
public:
    enum Tag : std::int32_t {
        kFloat = 0,
        kDouble = 1,
        kInt = 2,
        kUnsigned = 3,
        kInt64 = 4,
        kUInt64 = 5,
        kBool = 6,
        kString = 7,
    };

    EventValue(float value) : m_tag(kFloat) { m_value.f = value; }
    EventValue(double value) : m_tag(kDouble) { m_value.d = value; }
    EventValue(int value) : m_tag(kInt) { m_value.i = value; }
    EventValue(unsigned int value) : m_tag(kUnsigned) { m_value.u = value; }
    EventValue(long value) : m_tag(kInt64) { m_value.l = value; }
    EventValue(long long value) : m_tag(kInt64) { m_value.l = value; }
    EventValue(unsigned long value) : m_tag(kUInt64) { m_value.ul = value; }
    EventValue(unsigned long long value) : m_tag(kUInt64) { m_value.ul = value; }
    EventValue(bool value) : m_tag(kBool) { m_value.b = value; }
    // Null gives the end-of-list marker.
    EventValue(const char* text) : m_tag(kString) {
        if (text != nullptr) m_text.emplace(text);
    }
    EventValue(std::nullptr_t) : m_tag(kString) {}
    // Always an owned text, never the marker.
    EventValue(const std::string& text) : m_tag(kString), m_text(text) {}

    static EventValue EndOfList() { return EventValue(nullptr); }

    std::int32_t GetTag() const { return m_tag; }
    bool IsEndOfList() const { return m_tag == kString && !m_text.has_value(); }

    float GetFloat() const { return m_value.f; }
    double GetDouble() const { return m_value.d; }
    std::int32_t GetInt() const { return m_value.i; }
    std::uint32_t GetUnsigned() const { return m_value.u; }
    std::int64_t GetInt64() const { return m_value.l; }
    std::uint64_t GetUInt64() const { return m_value.ul; }
    bool GetBool() const { return m_value.b; }
    // Null for the marker and for values that are not texts.
    const char* GetText() const { return m_text ? m_text->c_str() : nullptr; }

    // Equal tags and equal contents: int 5 and unsigned 5 differ, the marker
    // equals only another marker.
    bool operator==(const EventValue& other) const;

    // The value as the event's JSON carries it; 64-bit numbers outside the
    // 32-bit range become their decimal text.
    void ToJsonValue(Json::Value& out) const;

private:
    union {
        float f;
        double d;
        std::int32_t i;
        std::uint32_t u;
        std::int64_t l;
        std::uint64_t ul;
        bool b;
    } m_value{};
    std::int32_t m_tag;
    std::optional<std::string> m_text;
};

}  // namespace ovot
