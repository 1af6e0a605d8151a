// libFuzzer target: the e-commerce partner's reply as each request kind
// reads it, error details included (the first byte picks the status, the
// second the kind). Whatever the bytes, the outcome is one of the kind's
// codes, and its output is what that code promises: the input on success
// and on a server error, a transaction record after readable details. The
// end of a transaction settles its record on every answer it does not take:
// its output is then the record (an object) with the answer's outcome.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "iap/OVEcommCRMService.h"
#include "iap/fuzz/FuzzWebTools.h"
#include "webtools/JsonReader.h"
#include "webtools/OvWebTools.h"

namespace {

constexpr const char* kInput =
    R"({"item":{"name":"gems"},"billing":{"name":"ios"},"item_id":"gems_100","transaction_receipt":"cmVjZWlwdA==",)"
    R"("items":[{"billing_methods":[{"name":"ios"}]}],"transaction_state":1})";

std::unique_ptr<iap::OVEcommCRMService::EcommRequest> Make(unsigned kind) {
    static const iap::OVEcommCRMService::CreationSettings settings;
    iap::OVEcommCRMService::EcommRequest::Origin origin;
    origin.web = &iap_fuzz::WebTools();
    origin.settings = &settings;
    origin.input = kInput;
    switch (kind % 3) {
        case 0:
            return std::make_unique<iap::OVEcommCRMService::PreBuyRegistrationRequest>(origin);
        case 1:
            return std::make_unique<iap::OVEcommCRMService::EndTransactionRequest>(origin);
        default:
            return std::make_unique<iap::OVEcommCRMService::CheckLimitationsRequest>(origin);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const int kStatuses[] = {200, 200, 403, 404, 409, 500, 0, 302};
    const int status = kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])];
    const unsigned kind = data[1];
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string sent = body;
    auto request = Make(kind);
    const iap::Code code = request->HandleReply(status, body);
    if (static_cast<iap::Code>(request->m_result.m_errorCode) != code) __builtin_trap();
    const std::string& output = request->m_outputData;
    const bool limits = kind % 3 == 2;
    // An ended transaction's answer it does not take settles its record.
    const bool settled = kind % 3 == 1 && ovwebtools::JsonReader(output).IsObject();
    const auto asInput = [&] { return output == kInput || settled; };
    switch (code) {
        case iap::kOk:
            if (status != 200 || output != (limits ? sent : std::string(kInput))) __builtin_trap();
            break;
        case iap::kPartnerRefused:
        case iap::kPartnerUnread:
            if (status == 200 && (limits || !(output.empty() || settled))) __builtin_trap();
            if (status != 200 && !asInput()) __builtin_trap();
            break;
        case iap::kPartnerError:
            if (status != 500 || !asInput()) __builtin_trap();
            break;
        case iap::kPartnerDetails:
            if (status == 200 || status == 500 || !ovwebtools::JsonReader(output).IsObject())
                __builtin_trap();
            break;
        default:
            __builtin_trap();
    }
    return 0;
}
