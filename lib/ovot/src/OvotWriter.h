#pragma once
// Compact JSON text of a value, token after token with no spaces, as the JSON
// library's compact form writes it, except for reals: those are written in
// fixed-point with the caller's precision, trailing zeros trimmed to one.
// Beside it, the one way the client reads JSON text.

#include <string>

namespace Json {

class Value;

class OVOTWriter {
public:
    // The value's text followed by one line break; reals with `precision` digits.
    std::string write(const Value& value, int precision);
    // The same with 16 digits.
    std::string write(const Value& value) { return write(value, 16); }

private:
    void WriteValue(const Value& value, int precision);
    std::string m_document;
};

}  // namespace Json

namespace ovot {

// `text` quoted and escaped as the JSON library quotes strings (non-ASCII as \u escapes).
std::string QuoteJsonString(const std::string& text);
// The JSON text from `begin` to `end` into `root` (comments allowed when
// asked, at most 256 levels deep); false, with the parser's messages in
// `errors` and `root` null, when it is not JSON.
bool ParseJsonText(const char* begin, const char* end, Json::Value& root, std::string& errors,
                   bool comments = false);
// The compact text of `value` with three decimals, without the line break.
std::string CompactJson(const Json::Value& value);
// A real in fixed point: "%#.<precision>f", trailing zeros trimmed to one ("1.500" gives "1.50").
std::string FormatFixedReal(double value, int precision);

}  // namespace ovot
