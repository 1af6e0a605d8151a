// libFuzzer target: the service locator's answer as the partner services'
// request frame reads it (the first byte picks the status), and the target
// URLs the content-list and assets requests build from the address: the
// whole body is the address, and setting either URL fails only on an
// address that begins with a zero byte (no host).

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/PartnerRequest.h"
#include "iap/fuzz/FuzzWebTools.h"
#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int status = (data[0] & 1) != 0 ? 200 : 404;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string address = "unchanged";
    std::string message;
    const iap::Code code = iap::ReadLocateAnswer(status, body, address, message);
    if (code != iap::kOk) {
        if (address != "unchanged" || message.empty()) __builtin_trap();
        return 0;
    }
    if (address != body || status != 200 || address.empty()) __builtin_trap();
    ovwebtools::UrlRequest contentList = iap_fuzz::WebTools().CreateUrlRequest();
    ovwebtools::UrlRequest asset = iap_fuzz::WebTools().CreateUrlRequest();
    // A zero byte first leaves no host: the only refusal.
    const std::uint32_t expected = address[0] == '\0' ? ovwebtools::kErrorBadArgument : ovwebtools::kOk;
    if (contentList.SetUrlFromParts(ovwebtools::UrlRequest::kHttps, address.c_str(), "configs/users/me/iap",
                                    0) != expected ||
        asset.SetUrl(address, "assets/larkhollow/gems.png", 0) != expected)
        __builtin_trap();
    return 0;
}
