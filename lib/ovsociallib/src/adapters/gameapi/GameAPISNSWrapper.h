#pragma once
// The adapter of CLIENT_SNS_GAME_API (row 13 of the adapter table): it does
// no network work. Every request fails at once, as not supported or, for the
// achievement and leaderboard kinds, as not logged in (it never is). Its one
// behaviour of its own, checkLoginBypass (the base's becoming-active hook),
// fails a Facebook login still open when the application comes back to the
// foreground.
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {

class GameAPISNSWrapper : public SNSWrapperBase {
public:
    static constexpr const char* kLoginBypassedText =
        "Facebook iOS SNS ERROR: User bypassed login with multi-tasking.\n";

    // The base answers these with an empty text; this network refuses them.
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    // Login checked first: never logged in, so no parameter is read.
    void gotAchievement(SNSRequestState& request) override;
    void postLeaderboardScore(SNSRequestState& request) override;
    void showAchievements(SNSRequestState& request) override;
    void incrementAchievement(SNSRequestState& request) override;
    void resetAchievements(SNSRequestState& request) override;
    void showLeaderboardByID(SNSRequestState& request) override;
    void reservedOperation3(SNSRequestState& request) override;
    bool isLoggedIn() override { return false; }
    void onApplicationBecameActive() override { checkLoginBypass(); }

    void checkLoginBypass();

private:
    // False (the request failed as not logged in) while logged out.
    bool LoginChecked(SNSRequestState& request);
};

}  // namespace sociallib
