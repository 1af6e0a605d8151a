#pragma once
// The one parse boundary and the one compact writer over jsoncpp, shared by
// the reader, the writer and the argument wrappers. Internal to the library.

#include <string>

namespace Json {
class Value;
}

namespace ovwebtools {

// Parses [begin, end) into `value`, nesting at most 256 deep; false (and a
// null value) when it does not parse. Never throws.
bool ParseJson(const char* begin, const char* end, Json::Value& value);
// `value` as compact JSON text (no spaces, no line breaks, UTF-8 kept).
std::string CompactJson(const Json::Value& value);

}  // namespace ovwebtools
