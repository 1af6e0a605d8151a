#pragma once
// The adapter of CLIENT_SNS_KAKAO (row 15 of the adapter table): INIT makes
// the platform object with the client ID and secret the configuration
// loader handed over; each other request kind reads its parameters and
// starts one operation of the platform object, which finishes the request
// later. The kinds Kakao does not serve fail at once.
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/kakao/KakaoOVSocialLib.h"

namespace sociallib {

// The configuration loader's setters of the two client texts.
void kakaoSetClientId(const std::string& id);
void kakaoSetClientSecret(const std::string& secret);

class KakaoSNSWrapper : public SNSWrapperBase {
public:
    // The Kakao application's client ID and secret; empty until the loader sets them.
    static std::string s_clientID;
    static std::string s_clientSecret;

    // With the program's settings (ProgramKakaoSettings).
    KakaoSNSWrapper();
    explicit KakaoSNSWrapper(KakaoSettings settings);
    ~KakaoSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void postMessageToFriendsWall(SNSRequestState& request) override;
    void sendGameRequestToFriends(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void getUserScore(SNSRequestState& request) override;
    void getAppScores(SNSRequestState& request) override;
    void updateUserScore(SNSRequestState& request) override;
    void deleteUserScore(SNSRequestState& request) override;
    bool isLoggedIn() override;
    void update() override;
    bool handleOpenURL(const std::string& url) override;
    std::string getAccessToken() override;
    std::string getAppSecret() override;

    // Null before INIT.
    KakaoOVSocialLib* Platform() { return m_platform.get(); }

private:
    // False (the request failed) before INIT.
    bool Ready(SNSRequestState& request);

    KakaoSettings m_settings;
    std::unique_ptr<KakaoOVSocialLib> m_platform;
};

}  // namespace sociallib
