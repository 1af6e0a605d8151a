#pragma once
// The texts of requests and of the control interface: URL-encoded fields,
// path patterns and JSON. Every value is bytes: a decoded field may hold any
// byte, and the JSON texts carry them unchanged (raw bytes, not \u escapes).

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkserver {

using Fields = std::vector<std::pair<std::string, std::string>>;

// %XX decoded (a malformed escape stays as it is); '+' is a space when
// `plusIsSpace` (queries and forms), as HTML forms encode it.
std::string UrlDecode(std::string_view text, bool plusIsSpace);
// "a=1&b=x%20y&c" -> (a,1) (b,"x y") (c,""), in order; empty parts skipped.
Fields ParseFields(std::string_view text);
// Percent-encodes every byte but the unreserved ones (letters, digits, "-._~").
std::string UrlEncode(std::string_view text);
// The text for an HTML page or attribute: & < > " ' as character references.
std::string HtmlEscaped(std::string_view text);
// The MD5 digest of the bytes in hexadecimal digits of that case.
std::string Md5Hex(std::string_view bytes, bool upper);
// Decimal digits only, at most `maxDigits` of them (at most 19); false for
// anything else, an empty text included.
bool ReadDecimal(std::string_view text, std::size_t maxDigits, uint64_t& value);
// The first value of `name`, or null.
const std::string* FindField(const Fields& fields, std::string_view name);

// A path pattern: '*' stands for any run of bytes (none included), every
// other byte for itself.
bool GlobMatch(std::string_view pattern, std::string_view text);

// Compact JSON, bytes written as they are.
std::string WriteJson(const Json::Value& value);
// Strict JSON (no comments, an object or array at the root, at most 64 levels
// deep). False with the reason in `error`.
bool ReadJson(std::string_view text, Json::Value& value, std::string& error);
// The same with any value at the root (a number, a text, ...).
bool ReadJsonValue(std::string_view text, Json::Value& value, std::string& error);

}  // namespace larkserver
