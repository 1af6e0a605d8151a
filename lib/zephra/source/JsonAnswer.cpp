#include "lib/zephra/source/JsonAnswer.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>
#include <string>

namespace zephra {

namespace {

// Deep enough for every answer of the services, shallow enough for the
// reader's recursion on a worker thread's stack.
constexpr int kMaxNesting = 256;

}  // namespace

bool ReadJsonAnswer(const char* text, std::size_t length, JsonStrictness strictness, Json::Value& value) {
    value = Json::Value();
    if (text == nullptr) return false;
    Json::CharReaderBuilder builder;
    const bool strict = strictness == JsonStrictness::kStrict;
    builder["allowComments"] = !strict;
    // A comment is skipped, not kept with the value: a value carries only
    // data, so the text written from it reads back as itself (a comment's raw
    // bytes, a zero byte among them, would not).
    builder["collectComments"] = false;
    builder["strictRoot"] = strict;
    builder["failIfExtra"] = strict;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["stackLimit"] = kMaxNesting;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text, text + length, &value, &errors)) return true;
    } catch (const std::exception&) {
        // jsoncpp throws past its nesting limit: an answer that does not parse.
    }
    value = Json::Value();
    return false;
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
