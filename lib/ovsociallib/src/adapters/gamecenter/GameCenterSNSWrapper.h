#pragma once
// The adapter of CLIENT_SNS_GAME_CENTER: for each request kind it tests the
// authentication where the kind needs it, reads the request's parameters in
// the order the builder wrote them and calls the platform class, which
// finishes most requests later, from the game kit's answers.
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterOVSocialLib.h"

namespace sociallib {

// The game kit and settings the adapters made without one use (the program
// sets its own, over --server); null: each such adapter gets a kit that
// reaches no server.
void SetGameKit(std::shared_ptr<platform::GameKit> kit, GameCenterOVSocialLib::Settings settings = {});

// The availability test of the configuration loader: a kit of system 4.1 or
// later (none set: false).
bool isGameCenterAvailable();
bool isGameCenterAvailable(const platform::GameKit* kit);

class GameCenterSNSWrapper : public SNSWrapperBase {
public:
    static constexpr const char* kNotAuthenticatedText =
        "GameCenterSNSWrapper ERROR: Player is not authenticated!\n";
    static constexpr const char* kUserDataFirstText =
        "Error: you should call getUserData before trying to get a user's avatar";

    GameCenterSNSWrapper();
    GameCenterSNSWrapper(std::shared_ptr<platform::GameKit> kit, GameCenterOVSocialLib::Settings settings);
    ~GameCenterSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getFriendsData(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getUserAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void issueAchievementChallenge(SNSRequestState& request) override;
    void selectAchievementChallengeablePlayers(SNSRequestState& request) override;
    void gotAchievement(SNSRequestState& request) override;
    void issueLeaderboardChallenge(SNSRequestState& request) override;
    void selectLeaderboardChallengeablePlayers(SNSRequestState& request) override;
    void postLeaderboardScore(SNSRequestState& request) override;
    void getLeaderboards(SNSRequestState& request) override;
    void getNumberOfMatches(SNSRequestState& request) override;
    bool isLoggedIn() override;
    // The kit's answers and the platform class's main queue, once a frame.
    void update() override;
    std::string getAccessToken() override;
    std::string getAppSecret() override;
    void showAchievements(SNSRequestState& request) override;
    void incrementAchievement(SNSRequestState& request) override;
    void resetAchievements(SNSRequestState& request) override;
    void showLeaderboardByID(SNSRequestState& request) override;

    GameCenterOVSocialLib& Platform() { return *m_platform; }
    platform::GameKit& Kit() { return *m_kit; }

    // The ids joined with "," after every id but the last.
    static std::string JoinPlayers(const std::vector<std::string>& ids);

private:
    // False (the request failed with kNotAuthenticatedText) when not authenticated.
    bool Guard(SNSRequestState& request);

    std::shared_ptr<platform::GameKit> m_kit;
    std::unique_ptr<GameCenterOVSocialLib> m_platform;
};

// The adapter table's short name for it.
using GameCenterAdapter = GameCenterSNSWrapper;

}  // namespace sociallib
