// libFuzzer target: an authorization answer read into a token record. An
// answer that is not a JSON object leaves the record as it was; one that is
// fills the texts from members of their type only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/Corvale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    zephra::Corvale::CorvaleToken record;
    record.accessToken = "earlier token";
    record.tokenType = "earlier type";
    record.refreshToken = "earlier refresh";
    record.credentialType = 16;
    record.activeScopes["storage"] = 7;
    const bool read = zephra::Corvale::ReadAuthorizationAnswer(answer, record);
    if (!read && (record.accessToken != "earlier token" || record.tokenType != "earlier type" ||
                  record.refreshToken != "earlier refresh" || record.approvals.has_value())) {
        __builtin_trap();  // refused, yet changed
    }
    // The scopes and the type are never the answer's to change.
    if (record.credentialType != 16 || record.activeScopes.size() != 1 || !record.expiredScopes.empty())
        __builtin_trap();
    if (read && record.approvals.has_value() && !record.approvals->GetJSONMessage().isObject())
        __builtin_trap();
    // Texts come whole: the reader never invents bytes the answer lacks.
    if (read && !record.accessToken.empty() && answer.find('"') == std::string::npos) __builtin_trap();
    return 0;
}
