#pragma once
// The client's one parse boundary over jsoncpp for server answers, and its
// one writer of the documents it sends as text. The strict form (no
// comments, the root an array or an object, nothing after it) is for answers
// split into items, the lenient form (comments allowed, any root) for
// answers kept whole. Nesting is bounded; never throws.

#include <json/value.h>

#include <cstddef>
#include <string>

namespace zephra {

enum class JsonStrictness { kStrict, kLenient };

// False, with `value` null, when the text does not parse.
bool ReadJsonAnswer(const char* text, std::size_t length, JsonStrictness strictness, Json::Value& value);

// jsoncpp's styled stream text: tab-indented, one member per line, ending
// with a line break; texts byte for byte, whatever their encoding.
std::string StyledJsonText(const Json::Value& value);

}  // namespace zephra
