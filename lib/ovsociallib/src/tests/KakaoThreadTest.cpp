// The Kakao package's own thread beside the main thread: local-user loads
// one after another, each finished while the main thread keeps updating the
// social client and reading the request. Under ThreadSanitizer any touch of
// a request from the package's thread is a reported race.
#include "lib/ovsociallib/src/adapters/kakao/KakaoSNSWrapper.h"
#include "lib/ovsociallib/src/tests/WeiboRenrenTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using KakaoDevice = NetDevice<KakaoSNSWrapper, KakaoSettings>;

class KakaoThreads : public NetServerTest {};

TEST_F(KakaoThreads, LocalUserCompletionsNeverTouchARequestBesideTheMainThread) {
    StartServer("kakao");
    KakaoSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    settings.presenter = [] {
        return platform::KakaoLoginDecision{platform::KakaoLoginDecision::kSignIn, "ann", {}};
    };
    KakaoDevice device(CLIENT_SNS_KAKAO, R"({"snsConfig":{"iPhone":{"Kakao":{"appID":"5000001"}}}})",
                       settings, [](PlatformSetters& setters) { setters.kakaoAppId = &kakaoSetClientId; });
    ASSERT_TRUE(device.Init());
    ASSERT_EQ(device.Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login).m_state, SNS_REQUEST_STATE_SUCCESS);
    const std::pair<int, SNSOperation> loads[] = {{SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid},
                                                  {SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName}};
    for (int i = 0; i < 12; ++i) {
        const auto& [type, operation] = loads[i % 2];
        const SNSRequestState done = device.Run(type, operation);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << i;
        EXPECT_EQ(done.m_resultString, i % 2 == 0 ? "11" : "Ann Lee") << i;
    }
}

}  // namespace
}  // namespace sociallib_test
