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

    EventValue(float value) : mTag(kFloat) { mValue.f = value; }
    EventValue(double value) : mTag(kDouble) { mValue.d = value; }
    EventValue(int value) : mTag(kInt) { mValue.i = value; }
    EventValue(unsigned int value) : mTag(kUnsigned) { mValue.u = value; }
    EventValue(long value) : mTag(kInt64) { mValue.l = value; }
    EventValue(long long value) : mTag(kInt64) { mValue.l = value; }
    EventValue(unsigned long value) : mTag(kUInt64) { mValue.ul = value; }
    EventValue(unsigned long long value) : mTag(kUInt64) { mValue.ul = value; }
    EventValue(bool value) : mTag(kBool) { mValue.b = value; }
    // Null gives the end-of-list marker.
    EventValue(const char* text) : mTag(kString) {
        if (text != nullptr) mText.emplace(text);
    }
    EventValue(std::nullptr_t) : mTag(kString) {}
    // Always an owned text, never the marker.
    EventValue(const std::string& text) : mTag(kString), mText(text) {}

    static EventValue EndOfList() { return EventValue(nullptr); }

    std::int32_t GetTag() const { return mTag; }
    bool IsEndOfList() const { return mTag == kString && !mText.has_value(); }

    float GetFloat() const { return mValue.f; }
    double GetDouble() const { return mValue.d; }
    std::int32_t GetInt() const { return mValue.i; }
    std::uint32_t GetUnsigned() const { return mValue.u; }
    std::int64_t GetInt64() const { return mValue.l; }
    std::uint64_t GetUInt64() const { return mValue.ul; }
    bool GetBool() const { return mValue.b; }
    // Null for the marker and for values that are not texts.
    const char* GetText() const { return mText ? mText->c_str() : nullptr; }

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
    } mValue{};
    std::int32_t mTag;
    std::optional<std::string> mText;
};

}  // namespace ovot
