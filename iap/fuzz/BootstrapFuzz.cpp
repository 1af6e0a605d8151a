// libFuzzer target: the bootstrap server's answer as the partner services'
// request frame reads it (the first byte picks the status). A read that
// succeeds gives the answer's own "quorrel", which is https or plain http
// to a loopback host; a failure gives a message and leaves the address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/PartnerRequest.h"
#include "webtools/JsonReader.h"
#include "webtools/ServiceUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const int kStatuses[] = {200, 200, 200, 404, 500, 0};
    const int status = kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string quorrel = "unchanged";
    std::string message;
    const iap::Code code = iap::ReadBootstrapAnswer(status, body, quorrel, message);
    if (code != iap::kOk) {
        if (quorrel != "unchanged" || message.empty()) __builtin_trap();
        return 0;
    }
    std::string named;
    if (status != 200 || ovwebtools::JsonReader(body).read("quorrel", named) != 0 || named != quorrel ||
        !message.empty() || !ovwebtools::IsAllowedServiceUrl(quorrel))
        __builtin_trap();
    return 0;
}
