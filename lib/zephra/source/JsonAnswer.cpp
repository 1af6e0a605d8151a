#include "lib/zephra/source/JsonAnswer.h"

#include <json/writer.h>

#include <string>
#include <string_view>

#include "webtools/JsonParse.h"

namespace zephra {

namespace {

// Deep enough for every answer of the services, shallow enough for the
// reader's recursion on a worker thread's stack.
constexpr int kMaxNesting = 256;

}  // namespace

bool ReadJsonAnswer(const char* text, std::size_t length, JsonStrictness strictness, Json::Value& value) {
    value = Json::Value();
    if (text == nullptr) return false;
    const bool strict = strictness == JsonStrictness::kStrict;
    // Comments are skipped, never kept with the value: a value carries only
    // data, so the text written from it reads back as itself (a comment's raw
    // bytes, a zero byte among them, would not).
    ovwebtools::JsonRules rules;
    rules.nestingLimit = kMaxNesting;
    rules.comments = !strict;
    rules.strictRoot = strict;
    rules.failIfExtra = strict;
    return ovwebtools::ReadJson(std::string_view(text, length), value, rules);
}

std::string StyledJsonText(const Json::Value& value) {
    // The builder's writer, not the older styled stream writer: that one cuts
    // a member name at a zero byte. Texts go out byte for byte (only quotes,
    // backslashes and control bytes escaped), so what does not decode as
    // UTF-8 is kept too.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

}  // namespace zephra
