#pragma once
// The one reading function for JSON that comes from outside the program
// (answers, messages, other players' texts, files a player can touch): it
// never throws. jsoncpp throws past its nesting limit and on a few hostile
// forms; here every such text is refused like any other that does not read.

#include <string_view>

namespace Json {
class Value;
}

namespace ovwebtools {

// What a reader accepts besides plain JSON; comments are never kept with the value.
struct JsonRules {
    // Deeper texts are refused; none of ours nests past a few levels.
    int nestingLimit = 256;
    bool comments = true;
    // Text after the value, a repeated member name, a root that is no object
    // or array: refused when set.
    bool failIfExtra = false;
    bool rejectDupKeys = false;
    bool strictRoot = false;
};

// Parses `text` into `value`; false (and a null value) when it does not read.
bool ReadJson(std::string_view text, Json::Value& value, const JsonRules& rules = {});

}  // namespace ovwebtools
