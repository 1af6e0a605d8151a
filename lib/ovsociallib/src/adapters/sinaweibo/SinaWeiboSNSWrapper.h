#pragma once
// The adapter of CLIENT_SNS_SINA_WEIBO (row 10 of the adapter table): for
// each request kind it checks the login where the kind needs it, reads the
// request's parameters in the builder's order and calls one operation of its
// platform object, which finishes the request when the network answers.
// INIT, APP_ID and LOGOUT finish at once, and so do the refused kinds and a
// friend filter other than 0, 1 or 2. LOGIN and the post run at the next
// update. The platform object is made by the first INIT.
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboiOSOVSocialLib.h"

namespace sociallib {

// The pet photo camera's direct post through the platform object of the
// adapter that was initialised last: `message` with the encoded `photo`.
// False (nothing sent) without one or while logged out; its answer finishes
// the active request the way any post answer does.
bool sinaWeiboPostPhotoToWall(const std::string& message, const std::string& photo);

class SinaWeiboSNSWrapper : public SNSWrapperBase {
public:
    // With the program's settings (ProgramSinaWeiboSettings).
    SinaWeiboSNSWrapper();
    explicit SinaWeiboSNSWrapper(SinaWeiboSettings settings);
    ~SinaWeiboSNSWrapper() override;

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
    void onApplicationBecameActive() override;
    bool handleOpenURL(const std::string& url) override;
    std::string getAccessToken() override;
    std::string getAppSecret() override;

    // Null before INIT.
    SinaWeiboiOSOVSocialLib* Platform() { return m_platform.get(); }

private:
    // False (the request failed) without a platform object or while logged out.
    bool Guard(SNSRequestState& request);
    // False (the request failed as not supported or unknown) for a filter other than 2.
    static bool FilterServed(SNSRequestState& request, int filter);

    SinaWeiboSettings m_settings;
    std::unique_ptr<SinaWeiboiOSOVSocialLib> m_platform;
};

}  // namespace sociallib
