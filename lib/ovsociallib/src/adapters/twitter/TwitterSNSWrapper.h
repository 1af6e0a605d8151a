#pragma once
// The adapter of CLIENT_SNS_TWITTER (row 7 of the adapter table): it reads
// each request's parameters in the builder's order and hands the work to the
// platform class, which finishes the request from the engine's answers. INIT
// makes the platform object (which starts the automatic login) and succeeds
// at once; the network counts as initialised only when the platform object
// says so. Friends other than all (filter 2) and more than 100 user names
// are refused at once; APP_ID and LIKE are not supported.

#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/twitter/TwitteriOSOVSocialLib.h"

namespace sociallib {

class TwitterSNSWrapper : public SNSWrapperBase {
public:
    static constexpr const char* kUserNamesCapText =
        "TwitterSNSWrapper ERROR: All user data requests on Twitter are capped to 100, so even for "
        "getUserNames "
        "you will have to handle this.";

    // With the program's settings (ProgramTwitterSettings).
    TwitterSNSWrapper();
    explicit TwitterSNSWrapper(TwitterSettings settings);
    ~TwitterSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    bool isLoggedIn() override;
    void update() override;

    // Null before INIT.
    TwitteriOSOVSocialLib* Platform() { return m_platform.get(); }

private:
    // The platform object, or the request failed as not logged in without one.
    TwitteriOSOVSocialLib* Ready(SNSRequestState& request);
    void Query(SNSRequestState& request, bool sent);

    TwitterSettings m_settings;
    std::unique_ptr<TwitteriOSOVSocialLib> m_platform;
};

}  // namespace sociallib
