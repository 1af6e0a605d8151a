#pragma once
// The community network's adapter (network 6): each request operation checks
// the community client's state, reads the request's parameters and calls the
// matching operation of the client (OVLiveOVSocialLib), which finishes the
// request when the server answers. The adapter finishes a request itself
// only when it refuses it or can answer at once. Without a community client
// every request is refused as not configured. Main thread only.

#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {

class OVLiveSNSWrapper : public SNSWrapperBase {
public:
    static constexpr const char* kNotConfiguredText =
        "OVLiveSNSWrapper ERROR: Server wasn't ever configed successfully!\n";
    static constexpr const char* kNotLoggedInText =
        "OVLiveSNSWrapper ERROR: No user is currently logged in!\n";
    static constexpr const char* kOneUserText =
        "OVLiveSNSWrapper ERROR: OVLive getUserData only supports one user at a time, if you want multiple "
        "requests queue them yourself!\n";
    static constexpr const char* kUnknownFilterText = "OVLiveSNSWrapper ERROR: Unknown friends filter!\n";

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void addFriend(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getCountry(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void sendGameRequestToFriends(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void retrievePassword(SNSRequestState& request) override;
    void sendMessageTo(SNSRequestState& request) override;
    void gotAchievement(SNSRequestState& request) override;
    void getLeaderboardRows(SNSRequestState& request) override;
    void postLeaderboardScore(SNSRequestState& request) override;
    void getCurrentPlayerLeaderboardRank(SNSRequestState& request) override;
    void getCurrentPlayerLeaderboardScore(SNSRequestState& request) override;
    bool isLoggedIn() override;
    void update() override;
    // Nothing fills it: the empty text.
    std::string getAppSecret() override;
};

}  // namespace sociallib
