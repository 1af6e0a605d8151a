// libFuzzer target: a request's parameters read back from arbitrary bytes,
// as an adapter reads them, and the test networks serving such requests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/TestNetworks.h"

namespace {

void ReadAll(sociallib::SNSRequestState& request) {
    const int count = request.getParamCount();
    for (int i = 0; i < count && i < 64; ++i) {
        switch (request.getParamType()) {
            case sociallib::SNS_PARAM_STRING:
                request.getStringParam();
                break;
            case sociallib::SNS_PARAM_STRING_LIST:
                request.getStringArrayParam();
                break;
            case sociallib::SNS_PARAM_INT:
                request.getIntParam();
                break;
            case sociallib::SNS_PARAM_BOOL:
                request.getBoolParam();
                break;
            default:
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto n = static_cast<std::uint32_t>(size);
    sociallib::SNSRequestState request(sociallib::CLIENT_SNS_TEST, &sociallib::SNSWrapperBase::getFriends,
                                       sociallib::SNS_REQUEST_TYPE_FRIENDS, sociallib::SNS_RESPONSE_LIST,
                                       sociallib::SNS_REQUEST_STATE_PROCESSING);
    request.m_params.write(data, n);
    ReadAll(request);
    // The stream's own string readers from every kind of start.
    CDynamicMemoryStream copy(request.m_params);
    std::string text;
    while (copy.readString(text) > 0) {
    }
    copy.seek(0, 1);
    copy.readFixedString(text, 7);

    // The canned adapters read the same bytes as their parameters.
    sociallib::TestSNSWrapper test;
    sociallib::LdapWrapper ldap;
    test.getFriends(request);
    request.m_params.seek(0, 0);
    ldap.getUserData(request);
    test.getUserNames(request);
    return 0;
}
