#pragma once
// The value of a setting or of a record member the records do not know: a
// text, an integer kept as its decimal text, or any other JSON value kept as
// its compact JSON text. Only texts and integers can be taken as text.

#include <string>
#include <utility>

#include "webtools/ResultCodes.h"

namespace ovwebtools {

class CustomArgument {
public:
    enum class Kind { Text, Integer, Json };

    // The empty text.
    CustomArgument() = default;
    CustomArgument(const std::string& text) : m_text(text) {}  // NOLINT: a text converts implicitly
    CustomArgument(const char* text) : m_text(text != nullptr ? text : "") {}  // NOLINT
    CustomArgument(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}

    Kind GetKind() const { return m_kind; }
    bool IsText() const { return m_kind != Kind::Json; }
    // The held text whatever the kind (JSON text for other kinds).
    const std::string& GetText() const { return m_text; }
    // The text: 0, or 0x80000002 (and `text` unchanged) for a JSON kind.
    ResultCode ToString(std::string& text) const;

    bool operator==(const CustomArgument& other) const = default;

private:
    Kind m_kind = Kind::Text;
    std::string m_text;
};

// A named setting handed to the purchase store.
class CustomAttribute {
public:
    CustomAttribute(std::string key, CustomArgument value)
        : m_key(std::move(key)), m_value(std::move(value)) {}

    const std::string& key() const { return m_key; }
    const CustomArgument& value() const { return m_value; }

private:
    std::string m_key;
    CustomArgument m_value;
};

}  // namespace ovwebtools
