#pragma once
// The adapter of CLIENT_SNS_FACEBOOK: for each request kind it checks the
// login where the kind needs it, reads the request's parameters in the order
// the builder wrote them and calls the platform class's entry function,
// which finishes the request later on the main thread. Only INIT and APP_ID
// finish at once.

#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookiOSOVSocialLib.h"

namespace sociallib {

// The client package the adapters made without one use (the program sets
// its own, over --server); null: each such adapter gets a package that
// reaches no server.
void SetFacebookPackage(std::shared_ptr<platform::FacebookPackage> package,
                        FacebookiOSOVSocialLib::Settings settings = {});

class FacebookSNSWrapper : public SNSWrapperBase {
public:
    FacebookSNSWrapper();
    explicit FacebookSNSWrapper(std::shared_ptr<platform::FacebookPackage> package,
                                FacebookiOSOVSocialLib::Settings settings = {});
    ~FacebookSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void hasPermission(SNSRequestState& request) override;
    void requestPermissions(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void likeObject(SNSRequestState& request) override;
    void reservedOperation1(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void postPhotoToWallWithoutDialog(SNSRequestState& request) override;
    void postMessageToFriendsWall(SNSRequestState& request) override;
    void postMessageToFriendsWallWithoutDialog(SNSRequestState& request) override;
    void postOpenGraphAction(SNSRequestState& request) override;
    void sendGameRequestToFriends(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void gotAchievement(SNSRequestState& request) override;
    void getApp(SNSRequestState& request) override;
    void getUserScore(SNSRequestState& request) override;
    void getAppScores(SNSRequestState& request) override;
    void updateUserScore(SNSRequestState& request) override;
    void deleteUserScore(SNSRequestState& request) override;
    void getUserAchievements(SNSRequestState& request) override;
    void resetAchievement(SNSRequestState& request) override;
    bool isLoggedIn() override;
    // The platform class's main queue, once a frame.
    void update() override;
    void onApplicationBecameActive() override {}
    bool handleOpenURL(const std::string& url) override;
    std::string getAccessToken() override;
    std::string getAppSecret() override;

    FacebookiOSOVSocialLib& Platform() { return *m_platform; }

private:
    // False (the request failed as not logged in) when no session is open.
    bool Guard(SNSRequestState& request);
    FacebookiOSOVSocialLib::PostTexts ReadPost(SNSRequestState& request);

    std::shared_ptr<platform::FacebookPackage> m_package;
    std::unique_ptr<FacebookiOSOVSocialLib> m_platform;
};

}  // namespace sociallib
