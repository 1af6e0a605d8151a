// libFuzzer target: the bootstrap server's answer, which decides the
// locator's address and may answer services by name.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/Quorrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    Json::Value answer;
    std::string locator;
    if (!zephra::Quorrel::ReadBootstrapAnswer(body, answer, locator)) {
        if (!locator.empty()) __builtin_trap();  // an unread answer names no locator
        return 0;
    }
    // The address is checked before anything is sent to it.
    zephra::BaseServiceManager::IsUrlAllowed(locator + "/locate");
    zephra::BaseServiceManager::UrlForLog(locator);
    if (answer.isObject()) {
        for (const std::string& name : answer.getMemberNames()) {
            if (answer[name].isString())
                zephra::BaseServiceManager::IsUrlAllowed("https://" + answer[name].asString());
        }
    }
    return 0;
}
