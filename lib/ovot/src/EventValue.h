#pragma once
// One parameter of a tracking event: an integer, a number or a text.

#include <cstdint>
#include <string>

namespace ovot {

class EventValue {
public:
    enum class Kind { Integer, Number, Text };

    EventValue(std::int64_t value) : mKind(Kind::Integer), mInteger(value) {}
    EventValue(int value) : mKind(Kind::Integer), mInteger(value) {}
    EventValue(double value) : mKind(Kind::Number), mNumber(value) {}
    EventValue(std::string value) : mKind(Kind::Text), mText(std::move(value)) {}
    EventValue(const char* value) : mKind(Kind::Text), mText(value != nullptr ? value : "") {}

    Kind GetKind() const { return mKind; }
    std::int64_t GetInteger() const { return mInteger; }
    double GetNumber() const { return mNumber; }
    const std::string& GetText() const { return mText; }

    bool operator==(const EventValue& other) const {
        return mKind == other.mKind && mInteger == other.mInteger && mNumber == other.mNumber &&
               mText == other.mText;
    }

private:
    Kind mKind = Kind::Integer;
    std::int64_t mInteger = 0;
    double mNumber = 0.0;
    std::string mText;
};

}  // namespace ovot
