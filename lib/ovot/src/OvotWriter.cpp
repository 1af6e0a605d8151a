/*
 * Turns a Json::Value into compact text and hands JSON text to ReadJson under this client's
 * limits. OVOTWriter::write empties m_document, and WriteValue then walks the value recursively
 * and appends to that one string, so a writer serves one call at a time. Strings and member names
 * go through QuoteJsonString, whose output is plain ASCII, and reals through FormatFixedReal.
 * CompactJson wraps a writer of its own with three decimals and drops the closing line break.
 */
#include "lib/ovot/src/OvotWriter.h"

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "webtools/JsonParse.h"

namespace ovot {

namespace {

constexpr unsigned kReplacement = 0xFFFD;
// jsoncpp's own limit is 1000 levels; the client's texts nest a few deep.
constexpr int kNestingLimit = 256;

// One code point of UTF-8 text starting at `at`, which moves to its last
// byte; a malformed or overlong sequence gives the replacement character.
unsigned DecodeUtf8(const char*& at, const char* end) {
    const unsigned first = static_cast<unsigned char>(*at);
    if (first < 0x80) return first;
    const auto next = [&at](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(at[i])) & 0x3F;
    };
    // Two-byte form: C3 A9 gives (03 << 6) | 29 = E9.
    if (first < 0xE0) {
        // A cut sequence leaves `at` on its lead byte, so the caller's loop goes on with the byte
        // right after it.
        if (end - at < 2) return kReplacement;
        const unsigned code = ((first & 0x1F) << 6) | next(1);
        at += 1;
        // `at` has moved already, so an overlong pair such as C0 80 becomes one replacement
        // character, not two.
        return code < 0x80 ? kReplacement : code;
    }
    if (first < 0xF0) {
        if (end - at < 3) return kReplacement;
        const unsigned code = ((first & 0x0F) << 12) | (next(1) << 6) | next(2);
        at += 2;
        // Surrogate halves are no characters of their own: ED A0 80 decodes to D800 and is
        // replaced, so a lone half is never escaped.
        if (code >= 0xD800 && code <= 0xDFFF) return kReplacement;
        return code < 0x800 ? kReplacement : code;
    }
    if (first < 0xF8) {
        if (end - at < 4) return kReplacement;
        const unsigned code = ((first & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
        at += 3;
        return code < 0x10000 ? kReplacement : code;
    }
    return kReplacement;
}

void AppendEscape(std::string& out, unsigned code) {
    // Backslash, "u", four digits and the closing zero take 7 of the 8 bytes; the mask keeps the
    // digits at four.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code & 0xFFFF);
    out += text;
}

}  // namespace

std::string QuoteJsonString(const std::string& text) {
    std::string out = "\"";
    const char* end = text.data() + text.size();
    for (const char* at = text.data(); at != end; ++at) {
        switch (*at) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                // DecodeUtf8 leaves `at` on the last byte of the code point, and the loop's own
                // step then moves to the next one.
                unsigned code = DecodeUtf8(at, end);
                if (code < 0x20) {
                    AppendEscape(out, code);
                } else if (code < 0x80) {
                    out.push_back(static_cast<char>(code));
                } else if (code < 0x10000) {
                    AppendEscape(out, code);
                } else {
                    // Code points above FFFF need a surrogate pair: 1F600 less 10000 is F600,
                    // whose upper ten bits 3D give D83D and lower ten bits 200 give DE00.
                    code -= 0x10000;
                    AppendEscape(out, 0xD800 + ((code >> 10) & 0x3FF));
                    AppendEscape(out, 0xDC00 + (code & 0x3FF));
                }
            }
        }
    }
    out += "\"";
    return out;
}

std::string FormatFixedReal(double value, int precision) {
    // The compact form has no text for these either: the same stand-ins.
    if (std::isnan(value)) return "null";
    // JSON has no word for infinity; this is a well-formed number beyond the range of a double.
    if (std::isinf(value)) return value < 0 ? "-1e+9999" : "1e+9999";
    // printf treats a negative precision as absent and would print six digits. With 0 the "#" flag
    // still prints the point, so 10 becomes "10.".
    if (precision < 0) precision = 0;
    // Sized to the value: large magnitudes never cut.
    const int length = std::snprintf(nullptr, 0, "%#.*f", precision, value);
    if (length <= 0) return "null";
    // One byte more for the zero snprintf writes at the end, cut off again below.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%#.*f", precision, value);
    text.resize(static_cast<std::size_t>(length));
    if (text.empty() || text.back() != '0') return text;
    std::size_t last = text.size() - 1;
    while (last > 0 && text[last] == '0') --last;
    // Walks back from the last kept character to the point. "2.000" stops on the point itself and
    // becomes "2.0"; "1.500" stops on the 5 and becomes "1.50".
    for (std::size_t at = last + 1; at-- > 0;) {
        if (text[at] == '.') {
            if (last + 2 < text.size()) text.resize(last + 2);
            return text;
        }
        if (text[at] < '0' || text[at] > '9') return text;
    }
    return text;
}

bool ParseJsonText(const char* begin, const char* end, Json::Value& root, std::string& errors,
                   bool comments) {
    ovwebtools::JsonRules rules;
    rules.nestingLimit = kNestingLimit;
    rules.comments = comments;
    // `end` must not lie before `begin`: the length is unsigned. `errors` is left alone on
    // success.
    if (ovwebtools::ReadJson(std::string_view(begin, static_cast<std::size_t>(end - begin)), root, rules))
        return true;
    errors = "not JSON, or nested deeper than " + std::to_string(kNestingLimit);
    return false;
}

std::string CompactJson(const Json::Value& value) {
    Json::OVOTWriter writer;
    std::string text = writer.write(value, 3);
    text.pop_back();
    return text;
}

}  // namespace ovot

namespace Json {

std::string OVOTWriter::write(const Value& value, int precision) {
    // Without this a second call on the same writer would return the first text too.
    m_document.clear();
    WriteValue(value, precision);
    m_document += "\n";
    return m_document;
}

void OVOTWriter::WriteValue(const Value& value, int precision) {
    switch (value.type()) {
        case nullValue:
            m_document += "null";
            break;
        case intValue:
            m_document += std::to_string(value.asLargestInt());
            break;
        // Kept apart from the signed case, since values above the signed 64-bit maximum fit only
        // here.
        case uintValue:
            m_document += std::to_string(value.asLargestUInt());
            break;
        case realValue:
            m_document += ovot::FormatFixedReal(value.asDouble(), precision);
            break;
        case stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (value.getString(&begin, &end)) m_document += ovot::QuoteJsonString(std::string(begin, end));
            break;
        }
        case booleanValue:
            m_document += value.asBool() ? "true" : "false";
            break;
        case arrayValue: {
            m_document += "[";
            for (ArrayIndex i = 0; i < value.size(); ++i) {
                if (i > 0) m_document += ",";
                WriteValue(value[i], precision);
            }
            m_document += "]";
            break;
        }
        case objectValue: {
            m_document += "{";
            bool first = true;
            // The library keeps members sorted by name, so equal objects give equal text whatever
            // the order they were filled in.
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) m_document += ",";
                first = false;
                m_document += ovot::QuoteJsonString(it.name());
                m_document += ":";
                WriteValue(*it, precision);
            }
            m_document += "}";
            break;
        }
    }
}

}  // namespace Json
