#pragma once
// The client's one parse boundary over jsoncpp for server answers: the
// strict form (no comments, the root an array or an object, nothing after
// it) for answers split into items, the lenient form (comments allowed, any
// root) for answers kept whole. Nesting is bounded; never throws.

#include <json/value.h>

#include <cstddef>

namespace zephra {

enum class JsonStrictness { kStrict, kLenient };

// False, with `value` null, when the text does not parse.
bool ReadJsonAnswer(const char* text, std::size_t length, JsonStrictness strictness, Json::Value& value);

}  // namespace zephra
