// libFuzzer target: a locate answer, the text a manager's address becomes
// (cut at its first zero byte, as the text send cuts it), and the URLs
// built on it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::string address = answer.c_str();
    std::string url = "https://" + address + "/data";
    zephra::BaseServiceManager::AppendParam(url, "/", address);
    // An https address is always used; the check must not read past it.
    if (!address.empty() && !zephra::BaseServiceManager::IsUrlAllowed(url)) __builtin_trap();
    // The same text where a scheme is written by the server ("quorrel").
    const std::string locate = address + "/locate";
    const bool used = zephra::BaseServiceManager::IsUrlAllowed(locate);
    if (used && locate.rfind("https://", 0) != 0 && locate.rfind("http://", 0) != 0) __builtin_trap();
    const std::string logged = zephra::BaseServiceManager::UrlForLog(url + "?token=secret");
    if (logged.find("secret") != std::string::npos && address.find("secret") == std::string::npos) {
        __builtin_trap();  // the query is never logged
    }
    return 0;
}
