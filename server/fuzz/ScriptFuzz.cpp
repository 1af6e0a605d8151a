// libFuzzer target of the control interface's script reader: any bytes are
// refused or read into a script that writes back to the same script.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/Codec.h"
#include "server/core/Scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    Json::Value json;
    std::string error;
    if (!larkserver::ReadJson(std::string(reinterpret_cast<const char*>(data), size), json, error)) return 0;
    larkserver::Script script;
    if (!larkserver::ReadScript(json, script, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    Json::Value written = larkserver::ScriptToJson(script);
    written.removeMember("id");
    written.removeMember("used");
    larkserver::Script again;
    if (!larkserver::ReadScript(written, again, error)) std::abort();
    if (larkserver::ScriptToJson(again) != larkserver::ScriptToJson(script)) std::abort();
    return 0;
}
