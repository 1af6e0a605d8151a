#pragma once
// The adapter of CLIENT_SNS_RENREN (row 11 of the adapter table): for each
// request kind it checks the login where the kind needs it, reads the
// request's parameters in the builder's order and calls its platform
// object. UID, NAME, AVATAR, APP_ID, INIT and LOGOUT finish at once from the
// package's current user; the rest are finished by the platform object when
// the network or a dialog answers. LOGIN and the wall post's share dialog run
// at the next update. The platform object is made by the first INIT.
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/renren/RenreniOSOVSocialLib.h"

namespace sociallib {

class RenrenSNSWrapper : public SNSWrapperBase {
public:
    // With the program's settings (ProgramRenrenSettings).
    RenrenSNSWrapper();
    explicit RenrenSNSWrapper(RenrenSettings settings);
    ~RenrenSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void postMessageToFriendsWall(SNSRequestState& request) override;
    void sendGameRequestToFriends(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void gotAchievement(SNSRequestState& request) override;
    bool isLoggedIn() override;
    void update() override;
    std::string getAccessToken() override;
    std::string getAppSecret() override;

    // Null before INIT.
    RenreniOSOVSocialLib* Platform() { return m_platform.get(); }

private:
    // False (the request failed) without a platform object or while logged out.
    bool Guard(SNSRequestState& request);
    void ReadPost(SNSRequestState& request);
    void UserQuery(SNSRequestState& request);

    RenrenSettings m_settings;
    std::unique_ptr<RenreniOSOVSocialLib> m_platform;
};

}  // namespace sociallib
