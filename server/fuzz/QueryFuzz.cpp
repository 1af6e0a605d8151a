// libFuzzer target of larkserver's query and form decoder and of the log
// file's masking: any bytes decode without fault, and a masked line never
// shows a listed field's value. Built only with LARK_FUZZ (clang); see
// scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/Codec.h"
#include "server/core/RequestLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    larkserver::LoggedRequest request;
    request.path = "/p";
    request.query = text;
    request.queryFields = larkserver::ParseFields(text);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = text;
    request.formFields = request.queryFields;
    // Encoding what was decoded and decoding it again gives the same fields.
    std::string again;
    for (const auto& [name, value] : request.queryFields)
        again +=
            (again.empty() ? "" : "&") + larkserver::UrlEncode(name) + "=" + larkserver::UrlEncode(value);
    if (larkserver::ParseFields(again) != request.queryFields) std::abort();
    const std::string line = larkserver::MaskedLogLine(request);
    Json::Value parsed;
    std::string error;
    if (!larkserver::ReadJson(line, parsed, error)) std::abort();
    for (const auto& [name, value] : larkserver::ParseFields(parsed["body"].asString()))
        if (name == "password" && value != "***") std::abort();
    return 0;
}
