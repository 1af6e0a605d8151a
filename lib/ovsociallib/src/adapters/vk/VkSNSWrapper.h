#pragma once
// The adapter of CLIENT_SNS_VK (row 12 of the adapter table): for each
// request kind it checks the login where the kind needs it, reads the
// request's parameters in the order the builder wrote them and hands the
// work to its glue with the VK function id the answer will carry; the glue or
// a web component finishes the request later. INIT, UID and APP_ID finish at
// once, and so do the refused kinds: GET_COUNTRY (never answered by VK
// here), the wall posts with a dialog, a
// friends type other than 0, 1 or 2. LOGIN shows the login screen at the
// next update, which ends it (or fails it at once without a screen); LOGOUT
// also wipes the stored login.

#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"

namespace sociallib {

class VkSNSWrapper : public SNSWrapperBase {
public:
    static constexpr const char* kNoLoginScreenText = "VK iOS SNS Error: No login screen!";

    // With the program's settings (ProgramVKSettings).
    VkSNSWrapper();
    explicit VkSNSWrapper(VKSettings settings);
    ~VkSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getCountry(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    // Message, link, name, picture, description: a wall.post on the user's wall.
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    // Friend id, message, link, name, picture, description, one more: a wall.post on the friend's wall.
    void postMessageToFriendsWallWithoutDialog(SNSRequestState& request) override;
    // Picture address, user id: the wall photo road.
    void uploadPhoto(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    bool isLoggedIn() override;
    // The glue's update, once per client update.
    void update() override;
    std::string getAccessToken() override;

    VKOVSocialLib& Glue() { return *m_glue; }

private:
    // False (the request failed as not logged in) when the user is not logged in.
    bool Guard(SNSRequestState& request);

    std::unique_ptr<VKOVSocialLib> m_glue;
};

}  // namespace sociallib
